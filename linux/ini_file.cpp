#include "linux/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "linux/handles.h"
#include "linux/owned_files.h"
#include "linux/proc_files.h"
#include "text/ascii_case.h"

namespace portolan::linux {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";
// A line ends with CR LF, LF or CR alone, as the profile functions read it.
constexpr std::string_view kLineBreaks = "\r\n";

// The line break that starts at `at`: CR LF, LF or CR; empty at the end.
std::string_view LineBreakAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) {
    return {};
  }
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
    return text.substr(at, 2);
  }
  return text.substr(at, 1);
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the text: its content from `begin` to `end` (without the line
// break) and where the next line begins.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
  LineKind kind = LineKind::Other;
  std::string_view name;   // of a section or a key, trimmed
  std::string_view value;  // of a key, as written after the "="
  std::size_t nameAt = 0;  // where a key's name starts in the text
};

Line Classify(std::string_view text, std::size_t begin) {
  Line line;
  line.begin = begin;
  line.end = std::min(text.find_first_of(kLineBreaks, begin), text.size());
  line.next = line.end + LineBreakAt(text, line.end).size();
  std::string_view content = text.substr(begin, line.end - begin);
  if (begin == 0 && content.starts_with(kByteOrderMark)) {
    content.remove_prefix(kByteOrderMark.size());
  }
  const std::string_view trimmed = Trim(content);
  if (trimmed.empty()) {
    line.kind = LineKind::Blank;
  } else if (trimmed.front() == ';' || trimmed.front() == '#') {
    line.kind = LineKind::Comment;
  } else if (trimmed.front() == '[') {
    const std::size_t close = trimmed.rfind(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::Section;
      line.name = Trim(trimmed.substr(1, close - 1));
    }
  } else if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
    const std::string_view name = Trim(trimmed.substr(0, equals));
    if (!name.empty()) {
      line.kind = LineKind::Key;
      line.name = name;
      line.value = trimmed.substr(equals + 1);
      line.nameAt = static_cast<std::size_t>(name.data() - text.data());
    }
  }
  return line;
}

// Where the key stands and where a new key of the section would go.
struct Found {
  bool section = false;
  std::optional<Line> key;
  std::size_t insertAt = 0;  // after the section's last line that holds something
};

Found Find(std::string_view text, std::string_view section, std::string_view key) {
  Found found;
  bool inSection = false;
  for (std::size_t at = 0; at < text.size();) {
    const Line line = Classify(text, at);
    at = line.next;
    if (line.kind == LineKind::Section) {
      if (found.section) {
        break;  // only the first section of the name counts
      }
      inSection = SameIgnoringAsciiCase(line.name, section);
      found.section = inSection;
      found.insertAt = line.next;
    } else if (inSection && line.kind == LineKind::Key && SameIgnoringAsciiCase(line.name, key)) {
      found.key = line;
      break;
    } else if (inSection && line.kind != LineKind::Blank && line.kind != LineKind::Comment) {
      found.insertAt = line.next;
    }
  }
  return found;
}

bool WritableName(std::string_view name) {
  return !name.empty() && Trim(name) == name &&
         name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool SameDirectory(const OwnedDirectory& a, const OwnedDirectory& b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a.Fd(), &first) == 0 && ::fstat(b.Fd(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool EndsWithLineBreak(std::string_view text) { return !text.empty() && (text.back() == '\n' || text.back() == '\r'); }

// Whether the last line of a text that ends with a line break holds nothing.
bool LastLineBlank(std::string_view text) {
  std::string_view body = text.substr(0, text.size() - 1);
  if (text.ends_with("\r\n")) {
    body.remove_suffix(1);
  }
  const std::size_t lastBreak = body.find_last_of(kLineBreaks);
  return Trim(lastBreak == std::string_view::npos ? body : body.substr(lastBreak + 1)).empty();
}

// The line break the text uses: that of its first line (LF in a text of one line).
std::string_view LineBreakOf(std::string_view text) {
  const std::string_view first = LineBreakAt(text, text.find_first_of(kLineBreaks));
  return first.empty() ? "\n" : first;
}

}  // namespace

std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key) {
  const Found found = Find(text, section, key);
  if (!found.key) {
    return std::nullopt;
  }
  return std::string(Unquoted(Trim(found.key->value)));
}

std::optional<std::string> IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                                        std::string_view value) {
  if (!WritableName(section) || section.find(']') != std::string_view::npos || !WritableName(key) ||
      key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
      key.front() == '#' || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  const Found found = Find(text, section, key);
  const std::string_view lineBreak = LineBreakOf(text);
  std::string changed(text);
  if (found.key) {
    if (Unquoted(Trim(found.key->value)) == value) {
      return changed;
    }
    // The key keeps its spelling and indentation; the rest of its line goes.
    const std::size_t nameEnd = found.key->nameAt + found.key->name.size();
    changed.replace(nameEnd, found.key->end - nameEnd, "=" + std::string(value));
  } else if (found.section) {
    std::string line = std::string(key) + "=" + std::string(value) + std::string(lineBreak);
    if (found.insertAt == text.size() && !text.empty() && !EndsWithLineBreak(text)) {
      line.insert(0, lineBreak);
    }
    changed.insert(found.insertAt, line);
  } else {
    if (!text.empty() && !EndsWithLineBreak(text)) {
      changed += lineBreak;
    }
    if (!changed.empty() && !LastLineBlank(changed)) {
      changed += lineBreak;  // a blank line between sections
    }
    changed += "[" + std::string(section) + "]" + std::string(lineBreak);
    changed += std::string(key) + "=" + std::string(value) + std::string(lineBreak);
  }
  return changed;
}

std::optional<std::string> ReadIniValue(const std::string& path, std::string_view section,
                                        std::string_view key) {
  const std::optional<std::string> text = ReadFile(path, kLargestIniFile + 1);
  if (!text || text->size() > kLargestIniFile) {
    return std::nullopt;
  }
  return IniValue(*text, section, key);
}

bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
  const std::pair<std::string, std::string> one(key, value);
  return WriteIniValues(path, section, {&one, 1});
}

bool WriteIniValues(const std::string& path, std::string_view section,
                    std::span<const std::pair<std::string, std::string>> values) {
  // A key that cannot be written makes no directory either.
  if (path.empty() || !std::all_of(values.begin(), values.end(), [&](const auto& v) {
        return IniWithValue({}, section, v.first, v.second).has_value();
      })) {
    return false;
  }
  const std::optional<OwnedFile> place = LocateOwnedFile(path, true);
  if (!place) {
    return false;
  }
  const DirectoryLock lock(place->Directory);
  // Found again under the lock: another writer may have replaced the file.
  const std::optional<OwnedFile> file = lock.Held() ? LocateOwnedFile(path, false) : std::nullopt;
  if (!file || !SameDirectory(file->Directory, place->Directory)) {
    return false;
  }
  std::string text;
  if (file->Exists) {
    // A read-only file keeps its settings, as a profile write into it fails;
    // the mode tells, since root may write anything.
    if ((file->Mode & S_IWUSR) == 0) {
      return false;
    }
    std::optional<std::string> read = ReadOwnedFile(*file, kLargestIniFile);
    if (!read) {
      return false;
    }
    text = std::move(*read);
  }
  std::string changed = text;
  for (const auto& [key, value] : values) {
    std::optional<std::string> next = IniWithValue(changed, section, key, value);
    // A file grown too large would read as holding no key at all.
    if (!next || next->size() > kLargestIniFile) {
      return false;
    }
    changed = std::move(*next);
  }
  if (file->Exists && changed == text) {
    return true;
  }
  return ReplaceOwnedFile(*file, changed, file->Exists ? file->Mode : 0600);
}

}  // namespace portolan::linux
