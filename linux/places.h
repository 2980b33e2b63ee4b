#pragma once
// Where the program, the system and the user's own files live on Linux: the
// program's directory, the system's programs, and the user's directories by
// the XDG base directory rules (a variable counts only when it holds an
// absolute path).

#include <string>
#include <string_view>
#include <vector>

#include "desktop/seams.h"

namespace portolan::linux {

// The home folder the password database names for the effective user;
// empty where it names none or no absolute path. What the program writes
// for itself goes there: $HOME may name another user's folder.
std::string AccountHomeDirectory();

// The user's home folder: $HOME, or the account's; empty where neither is
// an absolute path.
std::string HomeDirectory();

// A base directory of the user: the variable's value, or `underHome` in the
// home folder; empty where there is neither.
std::string UserDirectory(const char* variable, std::string_view underHome);

// Where application entries and icon themes are looked for, the user's own
// first: $XDG_DATA_HOME (~/.local/share), then each of $XDG_DATA_DIRS
// (/usr/local/share and /usr/share).
std::vector<std::string> DataDirectories();

// The directories of $PATH, in order.
std::vector<std::string> ExecutableSearchPath();

// $XDG_RUNTIME_DIR, the user's private directory for sockets and locks;
// empty where it is not set.
std::string RuntimeDirectory();

// The directory of a running executable, from its /proc/<pid>/exe link.
std::string ExecutableDirectory(const std::string& exeLink = "/proc/self/exe");

class LinuxPlaces final : public Places {
 public:
  // The directory of /proc/self/exe, ending in "/".
  std::string ProgramDirectory() override;
  // The system's own programs: /usr/sbin.
  std::string SystemDirectory() override;
  // Those of the administrator and of the system's services too: /usr/sbin,
  // /sbin, /usr/lib/systemd and /usr/libexec.
  std::vector<std::string> SystemDirectories() override;
  // The help pages copied beside the program: help/index.html.
  std::string HelpFileName() override;
};

}  // namespace portolan::linux
