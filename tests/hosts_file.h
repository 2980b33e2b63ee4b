#pragma once
// The name a hosts file gives an address: the first name of the first line
// that names it, as the system's resolver answers it. Comments and blank
// lines are passed by; none where no line names the address.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace portolan::testing {

inline std::optional<std::string> HostsFileName(const std::string& path, const std::string& address) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string first;
    std::string name;
    if (words >> first >> name && first == address) {
      return name;
    }
  }
  return std::nullopt;
}

// Where the system's resolver reads its hosts file: under Wine, the Linux
// machine's own.
#ifdef _WIN32
inline constexpr const char* kHostsFile = "Z:\\etc\\hosts";
#else
inline constexpr const char* kHostsFile = "/etc/hosts";
#endif

}  // namespace portolan::testing
