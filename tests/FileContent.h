// Whole-file reads and writes for tests, outside the code under test.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline void WriteFileBytes(const std::string& Name, const std::string& Bytes) {
  std::ofstream(Name, std::ios::binary | std::ios::trunc) << Bytes;
}

inline std::string ReadFileBytes(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::ostringstream Content;
  Content << In.rdbuf();
  return Content.str();
}
