#pragma once
// The icons that application entries (.desktop files) give the programs
// they start, so that a program shows the icon its desktop shows for it.
//
// An entry counts when it is of type Application, is not Hidden, and its Exec
// line starts the program with nothing after it but options and field codes
// ("firefox --new-window %u"): an entry that hands a script or a file to
// its program ("python3 /usr/share/tool/tool.py") is that script's entry,
// not the program's. "env VAR=value program" counts as "program". A program
// named without a path is looked for in $PATH. Programs are known by their
// path with every symbolic link resolved, as /proc/<pid>/exe shows them.
//
// Entries are read from `applications/` (and the folders below it) in each
// data directory, the user's own first; of entries with one desktop file ID
// only the first counts, and of entries for one program, the first read.
//
// Many programs are started through a script of their name that runs the
// program from elsewhere (/usr/bin/chromium runs /usr/lib/chromium/chromium):
// a program that no entry starts by its path takes the icon of the first
// entry that starts a program of its file name.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace portolan::linux {

// The program an Exec line starts, as written (a path or a bare name); none
// where the line starts nothing or hands its program more than options and
// field codes.
std::optional<std::string> ExecProgram(std::string_view exec);

// The value of a key in the "[Desktop Entry]" group of a desktop file; none
// where it is missing. Localised keys ("Icon[de]") are other keys.
std::optional<std::string> DesktopEntryValue(std::string_view text, std::string_view key);

class DesktopEntryIcons {
 public:
  // `dataDirectories` in order of precedence; `searchPath` for bare names.
  DesktopEntryIcons(std::vector<std::string> dataDirectories, std::vector<std::string> searchPath)
      : dataDirectories_(std::move(dataDirectories)), searchPath_(std::move(searchPath)) {}

  // The Icon value (a theme icon name or a file path) of the entry for the
  // program at `executable`; empty where no entry names it. The entries are
  // read at the first call.
  const std::string& IconOf(const std::string& executable);

 private:
  void ReadEntries();
  void ReadEntry(const std::string& file, std::string id);
  std::string Resolve(const std::string& program) const;

  std::vector<std::string> dataDirectories_;
  std::vector<std::string> searchPath_;
  bool read_ = false;
  std::unordered_map<std::string, std::string> icons_;   // resolved program path to Icon
  std::unordered_map<std::string, std::string> byName_;  // program file name to Icon
  std::unordered_set<std::string> seenIds_;
};

}  // namespace portolan::linux
