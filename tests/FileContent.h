// Whole-file reads and writes and file times for tests, outside the code under test.
#pragma once

#include <chrono>
#include <filesystem>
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

// Moves the file's time into the past, so that any later write shows.
inline void AgeFile(const std::string& Name) {
  std::filesystem::last_write_time(Name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}
