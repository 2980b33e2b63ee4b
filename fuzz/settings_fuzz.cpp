// The settings file's rules on any text: a key written reads back, writing
// it again changes nothing, another value replaces it, and nothing else of
// the text changes: no other key's value, and no line but the key's own
// (a new key or section only adds lines).
//
// The input is the text, then the key's name and its value (parts divided
// by kPartBreak).

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "linux/ini_file.h"

namespace portolan::fuzz {
namespace {

using linux::IniValue;
using linux::IniWithValue;

constexpr std::string_view kSection = "Set";
// Keys whose values must survive a write of another: the options' and names
// the seeds use in other sections.
constexpr std::array<std::string_view, 6> kProbes = {"ShowLocal", "AutoRefresh", "AlwaysTop",
                                                     "ShowInfo",  "A",           "Note"};
constexpr std::array<std::string_view, 2> kSections = {"Set", "Other"};

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return fold(x) == fold(y);
  });
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Where two texts differ: the part of each between their common start and end.
struct Difference {
  std::string_view Removed;
  std::string_view Added;
};
Difference Differ(std::string_view before, std::string_view after) {
  std::size_t start = 0;
  while (start < before.size() && start < after.size() && before[start] == after[start]) {
    ++start;
  }
  std::size_t end = 0;
  while (end < before.size() - start && end < after.size() - start &&
         before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
    ++end;
  }
  return {before.substr(start, before.size() - start - end), after.substr(start, after.size() - start - end)};
}

// A value as written is read back whole where it has no blanks around it
// and no quotes.
std::string Plain(std::string_view value) {
  std::string plain;
  for (const char c : value) {
    if (c != ' ' && c != '\t' && c != '"' && c != '\'' && !IsBreak(c) && c != '\0') {
      plain += c;
    }
  }
  return plain;
}

void CheckOthersKept(std::string_view before, std::string_view after, std::string_view key) {
  for (const std::string_view section : kSections) {
    for (const std::string_view probe : kProbes) {
      if (section == kSection && SameName(probe, key)) {
        continue;
      }
      Require(IniValue(before, section, probe) == IniValue(after, section, probe));
    }
  }
}

void Check(std::string_view text, std::string_view key, std::string_view value) {
  const std::string plain = Plain(value);
  const std::optional<std::string> written = IniWithValue(text, kSection, key, plain);
  if (!written) {
    return;
  }
  Require(IniValue(*written, kSection, key) == plain);
  CheckOthersKept(text, *written, key);
  // Only the key's line changes, or lines are added: nothing removed holds a
  // line break.
  const Difference changed = Differ(text, *written);
  Require(std::none_of(changed.Removed.begin(), changed.Removed.end(), IsBreak));

  const std::optional<std::string> again = IniWithValue(*written, kSection, key, plain);
  Require(again && *again == *written);

  const std::string other = plain + "2";
  const std::optional<std::string> replaced = IniWithValue(*written, kSection, key, other);
  Require(replaced && IniValue(*replaced, kSection, key) == other);
  CheckOthersKept(*written, *replaced, key);
  const Difference line = Differ(*written, *replaced);
  Require(std::none_of(line.Removed.begin(), line.Removed.end(), IsBreak) &&
          std::none_of(line.Added.begin(), line.Added.end(), IsBreak));
}

}  // namespace
}  // namespace portolan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan::fuzz;
  const auto parts = Parts(Text(data, size), 3);
  Check(parts[0], parts[1], parts[2]);
  return 0;
}
