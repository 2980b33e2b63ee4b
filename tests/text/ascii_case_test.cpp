// The one ASCII case rule of the program's byte texts: only a to z change,
// wherever they stand, also as the trail byte of a GBK character, and no
// other byte (the lead bytes of GBK, UTF-8 sequences, digits, signs).

#include "text/ascii_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace portolan {
namespace {

static_assert(UpperAscii('a') == 'A' && UpperAscii('z') == 'Z' && UpperAscii('`') == '`' && UpperAscii('{') == '{');

TEST(AsciiCaseTest, OnlyTheLettersAToZAreRaised) {
  struct Case {
    std::string text;
    std::string upper;
  };
  const Case cases[] = {
      {"c:\\windows\\system32", "C:\\WINDOWS\\SYSTEM32"},
      {"Already UPPER 09 !@`{~", "ALREADY UPPER 09 !@`{~"},
      {"\x81\x61\xB5\x7A", "\x81\x41\xB5\x5A"},                    // GBK trail bytes a and z raised
      {"\xE8\xBF\x9B\xE7\xA8\x8B.exe", "\xE8\xBF\x9B\xE7\xA8\x8B.EXE"},  // UTF-8 bytes stay
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
  }
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool letter = byte >= 'a' && byte <= 'z';
    EXPECT_EQ(UpperAscii(c), letter ? static_cast<char>(byte - 32) : c) << byte;
  }
}

TEST(AsciiCaseTest, TextsCompareButForTheCaseOfAsciiLetters) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
    bool starts;  // whether a begins with b
  };
  const Case cases[] = {
      {"Explorer.EXE", "explorer.exe", true, true},
      {"explorer.exe", "explorer", false, true},
      {"explorer", "explorer.exe", false, false},
      {"\xB5\x61", "\xB5\x41", true, true},  // the trail byte's case counts as any letter's
      {"\xE4", "\xC4", false, false},        // Latin-1 letters are not ASCII ones
      {"[", "{", false, false},
      {"", "", true, true},
      {"abc", "", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameIgnoringAsciiCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    EXPECT_EQ(StartsIgnoringAsciiCase(c.a, c.b), c.starts) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace portolan
