/*
 * Maps programs to the icon that their desktop application entries name. IconOf triggers
 * ReadEntries once, at the first call. ReadEntries walks each data directory's applications folder
 * in sorted order and hands every .desktop file to ReadEntry. ReadEntry keeps only the first file
 * for each desktop file ID and filters entries by Type, Hidden, Icon and Exec. It then resolves
 * the program through Resolve and files the icon under the resolved path and under file names.
 * DesktopEntryValue and ExecProgram parse the key-value text and the Exec line, and a lookup by
 * path comes before a lookup by file name.
 */
#include "linux/desktop_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

constexpr std::string_view kEntryGroup = "Desktop Entry";
// An application entry is a few kilobytes; a larger file is no entry.
constexpr std::size_t kLargestEntry = std::size_t{1} << 20;
// Folders below applications/ deeper than this are not read.
constexpr int kDeepestFolder = 4;

// Blanks are spaces, tabs and carriage returns, so a CRLF line compares like an LF line, and
// all-blank text gives an empty view; "  Icon=x\r" gives "Icon=x".
std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  // A non-blank character exists here, so find_last_not_of cannot return npos.
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A string value with its escapes \s, \n, \t, \r and \\ replaced.
std::string Unescaped(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept as it stands.
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    // The index now points at the escaped character, so the loop's own increment moves past it;
    // "a\sb" becomes "a b".
    switch (value[++i]) {
      case 's':
        text += ' ';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case '\\':
        text += '\\';
        break;
      default:
        // An unknown escape such as \" keeps both characters, which ExecArguments later reads as a
        // literal quote inside a quoted argument.
        text += '\\';
        text += value[i];  // kept for the quoting rules of Exec
        break;
    }
  }
  return text;
}

// The arguments of an Exec line: separated by blanks, a quoted argument in
// double quotes with \", \`, \$ and \\ inside. None where a quote is left
// open.
std::optional<std::vector<std::string>> ExecArguments(std::string_view exec) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (true) {
    // Only spaces and tabs separate arguments; blanks at the end, or a line of blanks only, reach
    // the end here and return what has been gathered, possibly nothing.
    while (at < exec.size() && (exec[at] == ' ' || exec[at] == '\t')) {
      ++at;
    }
    if (at == exec.size()) {
      return arguments;
    }
    std::string argument;
    if (exec[at] == '"') {
      ++at;
      for (; at < exec.size() && exec[at] != '"'; ++at) {
        // Inside quotes a backslash takes whatever character follows it literally, not just the
        // four listed; "\"a\\\"b\"" gives the single argument a"b.
        if (exec[at] == '\\' && at + 1 < exec.size()) {
          ++at;
        }
        argument += exec[at];
      }
      // The line ended inside quotes, so the whole Exec line is rejected rather than guessed at.
      if (at == exec.size()) {
        return std::nullopt;
      }
      ++at;
    } else {
      // An unquoted argument runs to the next blank with quotes and backslashes kept, so a"b stays
      // one argument.
      for (; at < exec.size() && exec[at] != ' ' && exec[at] != '\t'; ++at) {
        argument += exec[at];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

bool FieldCode(std::string_view argument) {
  // Exactly two characters, '%' then one listed letter; "%%" and "%f2" are not field codes.
  return argument.size() == 2 && argument[0] == '%' &&
         std::string_view("fFuUickdDnNvm").find(argument[1]) != std::string_view::npos;
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string RealPath(const std::string& path) {
  // realpath with a null buffer returns memory from malloc, hence the free deleter; a missing file
  // or a broken link gives the empty string, which callers take as unresolved.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

bool RunnableFile(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts, and access checks execute
  // permission.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// "env LANG=C firefox --new-window %u" splits into five arguments; the env step skips to
// "firefox", the first one without '='. The remaining ones are an option and a field code, so
// "firefox" is returned. "python3 /usr/share/tool/tool.py" fails because the path is neither an
// option nor a field code, and a lone "-" fails too because it is one character long.
std::optional<std::string> ExecProgram(std::string_view exec) {
  const std::optional<std::vector<std::string>> arguments = ExecArguments(exec);
  if (!arguments || arguments->empty()) {
    return std::nullopt;
  }
  auto at = arguments->begin();
  if (BaseName(*at) == "env") {
    at = std::find_if(at + 1, arguments->end(),
                      [](const std::string& a) { return a.find('=') == std::string::npos; });
    if (at == arguments->end()) {
      return std::nullopt;
    }
  }
  const bool plain = std::all_of(at + 1, arguments->end(), [](const std::string& argument) {
    return FieldCode(argument) || (argument.size() > 1 && argument.front() == '-');
  });
  // An empty quoted program ("") starts nothing.
  if (!plain || at->empty()) {
    return std::nullopt;
  }
  return *at;
}

// The first matching key inside a [Desktop Entry] group wins. Keys and values are compared after
// trimming, so "Icon = x" gives "x". Lines without '=' and lines starting with '#' are passed
// over.
std::optional<std::string> DesktopEntryValue(std::string_view text, std::string_view key) {
  bool inEntry = false;
  while (!text.empty()) {
    const std::size_t lineFeed = text.find('\n');
    const std::string_view line = TrimBlanks(text.substr(0, lineFeed));
    text = lineFeed == std::string_view::npos ? std::string_view() : text.substr(lineFeed + 1);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      // Any other header, or one without a closing ']', ends the entry group until a matching
      // header appears again.
      inEntry = line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == kEntryGroup;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (inEntry && equals != std::string_view::npos && TrimBlanks(line.substr(0, equals)) == key) {
      return Unescaped(TrimBlanks(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

const std::string& DesktopEntryIcons::IconOf(const std::string& executable) {
  // The returned reference points into the maps or at this static; the maps change only during the
  // first call, so it stays valid while the object lives.
  static const std::string kNone;
  if (!read_) {
    ReadEntries();
    // Set even when nothing was found, so a system without entries is not walked again.
    read_ = true;
  }
  if (const auto found = icons_.find(executable); found != icons_.end()) {
    return found->second;
  }
  // Fallback by file name, so /usr/lib/chromium/chromium finds an entry whose Exec resolves to the
  // same file name.
  const auto named = byName_.find(std::string(BaseName(executable)));
  return named == byName_.end() ? kNone : named->second;
}

void DesktopEntryIcons::ReadEntries() {
  namespace fs = std::filesystem;
  for (const std::string& data : dataDirectories_) {
    const fs::path applications = fs::path(data) / "applications";
    std::error_code error;
    std::vector<fs::path> files;
    // A missing applications folder sets the error at construction and skips that directory; an
    // error while walking stops the walk, but files found so far are still read.
    for (fs::recursive_directory_iterator
             entry(applications, fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error)) {
      // Depth 0 is the content of applications/ itself; a folder at depth 4 is listed but not
      // entered.
      if (entry.depth() >= kDeepestFolder) {
        entry.disable_recursion_pending();
      }
      if (entry->path().extension() == ".desktop" && entry->is_regular_file(error)) {
        files.push_back(entry->path());
      }
    }
    // Sorting makes "the first entry read" for one program independent of the directory listing
    // order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      // The desktop file ID: the path below applications/, "/" made "-".
      std::string id = file.lexically_relative(applications).string();
      std::replace(id.begin(), id.end(), '/', '-');
      ReadEntry(file.string(), std::move(id));
    }
  }
}

void DesktopEntryIcons::ReadEntry(const std::string& file, std::string id) {
  // The ID is claimed before the file is checked, so a hidden or non-application entry in a
  // preferred directory still masks the same ID further down.
  if (!seenIds_.insert(std::move(id)).second) {
    return;  // the same entry in a directory that comes first
  }
  const std::optional<std::string> text = ReadFile(file, kLargestEntry + 1);
  // A missing Type compares unequal to "Application", so such files are dropped, as is any text
  // over kLargestEntry.
  if (!text || text->size() > kLargestEntry || DesktopEntryValue(*text, "Type") != "Application" ||
      DesktopEntryValue(*text, "Hidden") == "true") {
    return;
  }
  const std::optional<std::string> icon = DesktopEntryValue(*text, "Icon");
  const std::optional<std::string> exec = DesktopEntryValue(*text, "Exec");
  const std::optional<std::string> program = exec ? ExecProgram(*exec) : std::nullopt;
  if (!icon || icon->empty() || !program) {
    return;
  }
  std::string resolved = Resolve(*program);
  if (resolved.empty()) {
    return;
  }
  // try_emplace keeps the first icon per key; both the name written in Exec and the resolved
  // file's name are recorded, so a script and the binary it runs are both found.
  byName_.try_emplace(std::string(BaseName(*program)), *icon);
  byName_.try_emplace(std::string(BaseName(resolved)), *icon);
  icons_.try_emplace(std::move(resolved), *icon);
}

std::string DesktopEntryIcons::Resolve(const std::string& program) const {
  if (program.find('/') != std::string::npos) {
    // An absolute path is resolved through its links; a relative path with a slash, such as
    // "bin/tool", gives nothing.
    return program.front() == '/' ? RealPath(program) : std::string();
  }
  // A bare name takes the first directory in searchPath_ that holds a regular executable file of
  // that name.
  for (const std::string& directory : searchPath_) {
    const std::string candidate = directory + "/" + program;
    if (RunnableFile(candidate)) {
      return RealPath(candidate);
    }
  }
  return {};
}

}  // namespace portolan::linux
