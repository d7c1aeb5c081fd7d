// A file of settings by name, with one operation that reads or writes everything.
#pragma once

#include <string>

class TRWFile {
 public:
  virtual ~TRWFile() = default;

  // Reads (Save false) or writes (Save true) everything.
  virtual void RW(bool Save) = 0;
  // A different name is stored and read at once (RW(false)); always true.
  bool SetFileName(const std::string& Name);
  const std::string& GetFileName() const { return FileName; }

 protected:
  std::string FileName;
};
