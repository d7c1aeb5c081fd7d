// Environment variables set for one test and given back their values after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TScopedEnvironment {
 public:
  TScopedEnvironment() = default;
  TScopedEnvironment(const TScopedEnvironment&) = delete;
  TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;
  ~TScopedEnvironment() {
    for (auto It = Saved.rbegin(); It != Saved.rend(); ++It)
      if (It->second)
        setenv(It->first.c_str(), It->second->c_str(), 1);
      else
        unsetenv(It->first.c_str());
  }

  // An empty Value unsets the variable.
  void Set(const std::string& Name, const std::string& Value) {
    const char* Old = std::getenv(Name.c_str());
    Saved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
    if (Value.empty())
      unsetenv(Name.c_str());
    else
      setenv(Name.c_str(), Value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};
