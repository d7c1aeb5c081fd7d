/*
 * Stores a new settings file name and reads it at once.
 */
#include "framework/files/uRWFile.h"

bool TRWFile::SetFileName(const std::string& Name) {
  if (Name == FileName) return true;
  FileName = Name;
  RW(false);
  return true;
}
