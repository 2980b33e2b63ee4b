#pragma once
// Sets (or unsets) environment variables for as long as the object lives,
// then puts back what was there.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace portolan::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        ::unsetenv(it->first.c_str());
      }
    }
  }

  // None unsets the variable.
  ScopedEnvironment& Set(const std::string& name, const std::optional<std::string>& value) {
    const char* was = std::getenv(name.c_str());
    saved_.emplace_back(name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
    return *this;
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace portolan::testing
