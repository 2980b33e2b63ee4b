// The rules that name an endpoint's process, run against scripted sources.

#include "snapshot/process_identity.h"

#include <gtest/gtest.h>

#include "tests/param_name.h"
#include "tests/snapshot/fake_sources.h"

namespace portolan {
namespace {

using testing::Entry;
using testing::FakeProcess;
using testing::FakeSystem;
using testing::FakeVersionInfo;

TEST(GetProcessNameTest, FirstEntryOfTheIdWins) {
  FakeSystem system;
  // Two entries carry pid 800, and the first one in walk order is returned. An id missing from the
  // list gives an empty name.
  system.Processes->Entries = {Entry(4, "System"), Entry(800, "first.exe"), Entry(800, "second.exe")};
  const auto snapshot = system.Processes->TakeSnapshot();
  EXPECT_EQ(GetProcessName(snapshot.get(), 800), "first.exe");
  EXPECT_EQ(GetProcessName(snapshot.get(), 4), "System");  // each call walks from the first entry again
  EXPECT_EQ(GetProcessName(snapshot.get(), 5), "");
}

TEST(GetProcessNameTest, NameFillingAllCharactersWithoutZeroIsTakenWhole) {
  FakeSystem system;
  // The name fills ExeFile exactly with no zero byte, and all kExeFileChars characters must still
  // come back.
  system.Processes->Entries = {Entry(9, std::string(kExeFileChars, 'n'))};
  const auto snapshot = system.Processes->TakeSnapshot();
  EXPECT_EQ(GetProcessName(snapshot.get(), 9), std::string(kExeFileChars, 'n'));
}

TEST(GetProcessNameTest, NoSnapshotGivesEmptyName) { EXPECT_EQ(GetProcessName(nullptr, 4), ""); }

struct PathCase {
  const char* name;
  FakeProcess process;
  std::string path;
};

class GetProcessPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(GetProcessPathTest, GivesThePathOrEmptyAndClosesTheProcess) {
  FakeSystem system;
  // Only pid 42 is scripted, with the case's answers for both kinds of open.
  system.Processes->Processes[42] = GetParam().process;
  EXPECT_EQ(GetProcessPath(*system.Processes, 42), GetParam().path);
  // Live back at zero shows that every handle opened while looking up the path was closed again.
  EXPECT_EQ(system.Log.Live, 0);
}

// The path is 3 + 1500 + 6 = 1509 characters, longer than the 1024 the cut cases expect.
const std::string kLongPath = "C:\\" + std::string(1500, 'd') + "\\x.exe";

// In ModuleNameCutAt1024 the limited open is refused, so the answer can only come from the module
// name. When the module open is refused or no modules are listed, the limited query's image path
// is used. When both opens are refused the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Processes, GetProcessPathTest,
    ::testing::Values(
        PathCase{"ModuleName", {true, true, "C:\\Windows\\app.exe", true, "C:\\other.exe"}, "C:\\Windows\\app.exe"},
        PathCase{"ModuleNameCutAt1024", {true, true, kLongPath, false, {}}, kLongPath.substr(0, 1024)},
        PathCase{"RefusedFallsBackToLimitedQuery", {false, true, "unused", true, "C:\\svc.exe"}, "C:\\svc.exe"},
        PathCase{"NoModulesFallsBackToLimitedQuery", {true, false, "unused", true, "C:\\svc.exe"}, "C:\\svc.exe"},
        PathCase{"LimitedNameCutAt1024", {false, false, {}, true, kLongPath}, kLongPath.substr(0, 1024)},
        PathCase{"NameUnreadableEverywhere", {true, true, {}, true, {}}, ""},
        PathCase{"RefusedEverywhere", {false, true, "x", false, "y"}, ""}),
    testing::ParamName());

TEST(GetProcessPathTest, EndedProcessGivesEmptyPath) {
  FakeSystem system;
  // No process is scripted for pid 7, so every open is refused.
  EXPECT_EQ(GetProcessPath(*system.Processes, 7), "");
}

std::vector<std::byte> Translation(std::initializer_list<int> bytes) {
  std::vector<std::byte> out;
  for (int b : bytes) {
    out.push_back(static_cast<std::byte>(b));
  }
  return out;
}

// The first two bytes are read little-endian as the language and the next two as the code page,
// each as four upper-case hex digits. So 09 04 E4 04 gives 0409 then 04E4, and AB CD EF 01 gives
// CDAB then 01EF.
TEST(TranslationKeyTest, LanguageThenCodePageInUpperCaseHex) {
  const std::pair<std::vector<std::byte>, const char*> cases[] = {
      {Translation({0x09, 0x04, 0xE4, 0x04}), "040904E4"},
      {Translation({0x04, 0x08, 0xB0, 0x04}), "080404B0"},
      {Translation({0xAB, 0xCD, 0xEF, 0x01}), "CDAB01EF"},
  };
  for (const auto& [bytes, key] : cases) {
    std::byte entry[4];
    std::copy(bytes.begin(), bytes.end(), entry);
    EXPECT_EQ(TranslationKey(entry), key);
  }
}

// This is the string-value prefix for the translation entry 09 04 E4 04, which every named value
// below is keyed under.
const std::string kUs = "\\StringFileInfo\\040904E4\\";

struct VersionCase {
  const char* name;
  FakeVersionInfo info;
  std::string description;
  std::string company;
};

class GetFileVersionStringsTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(GetFileVersionStringsTest, ReadsTheFirstTranslationsStrings) {
  FakeSystem system;
  system.Versions->Files["C:\\app.exe"] = GetParam().info;
  const VersionStrings strings = GetFileVersionStrings(*system.Versions, "C:\\app.exe");
  EXPECT_EQ(strings.FileDescription, GetParam().description);
  EXPECT_EQ(strings.Company, GetParam().company);
}

const auto kUsEntry = Translation({0x09, 0x04, 0xE4, 0x04});

// CompanyWithoutDescription shows the company is not read without a description. In
// OnlyTheFirstOfSeveralTranslations the first entry gives key 080404B0, which has no strings, so
// the US strings are ignored. Lower-case hex in the key and a translation under four bytes also
// give nothing.
INSTANTIATE_TEST_SUITE_P(
    Files, GetFileVersionStringsTest,
    ::testing::Values(
        VersionCase{"Both", {kUsEntry, {{kUs + "FileDescription", "App"}, {kUs + "CompanyName", "Co"}}}, "App", "Co"},
        VersionCase{"DescriptionOnly", {kUsEntry, {{kUs + "FileDescription", "App"}}}, "App", ""},
        VersionCase{"CompanyWithoutDescription", {kUsEntry, {{kUs + "CompanyName", "Co"}}}, "", ""},
        VersionCase{"NoTranslation", {{}, {{kUs + "FileDescription", "App"}}}, "", ""},
        VersionCase{"TranslationShorterThanAnEntry",
                    {Translation({0x09, 0x04}), {{kUs + "FileDescription", "App"}}},
                    "",
                    ""},
        VersionCase{"OnlyTheFirstOfSeveralTranslations",
                    {Translation({0x04, 0x08, 0xB0, 0x04, 0x09, 0x04, 0xE4, 0x04}),
                     {{kUs + "FileDescription", "App"}, {kUs + "CompanyName", "Co"}}},
                    "",
                    ""},
        VersionCase{"KeyLettersAreUpperCase", {kUsEntry, {{"\\StringFileInfo\\040904e4\\FileDescription", "x"}}}, "", ""},
        VersionCase{"Unreadable", {kUsEntry, {{kUs + "FileDescription", "App"}}, true}, "", ""}),
    testing::ParamName());

TEST(GetFileVersionStringsTest, EmptyPathTouchesNoFile) {
  FakeSystem system;
  EXPECT_EQ(GetFileVersionStrings(*system.Versions, "").FileDescription, "");
  // InfoSize logs every call, so an empty log shows the file was never even sized.
  EXPECT_TRUE(system.Log.Events.empty());
}

TEST(GetFileVersionStringsTest, CompanyIsAskedForOnlyAfterADescription) {
  FakeSystem system;
  system.Versions->Files["a"] = {kUsEntry, {{kUs + "CompanyName", "Co"}}};
  GetFileVersionStrings(*system.Versions, "a");
  EXPECT_EQ(system.Log.Count("query " + kUs + "FileDescription"), 1);
  // The description lookup is logged once and the company lookup never is, since no description
  // was found.
  EXPECT_EQ(system.Log.Count("query " + kUs + "CompanyName"), 0);
}

TEST(GetFileVersionStringsTest, TextWithoutZeroEndsAtTheBlocksEnd) {
  FakeSystem system;
  system.Versions->Files["a"] = {kUsEntry, {{kUs + "FileDescription", "App"}}, false, true};
  // The text's zero is missing at the block's end, and the description is still read as "App".
  EXPECT_EQ(GetFileVersionStrings(*system.Versions, "a").FileDescription, "App");
}

struct PrivilegeCase {
  const char* name;
  bool tokenOpens;
  bool privilegeKnown;
  std::uint32_t adjustError;
  bool enabled;
  int adjustments;
};

class EnableDebugPrivilegeTest : public ::testing::TestWithParam<PrivilegeCase> {};

TEST_P(EnableDebugPrivilegeTest, IsTrueOnlyWhenTheAdjustmentLeavesNoError) {
  FakeSystem system;
  system.Privilege->TokenOpens = GetParam().tokenOpens;
  if (!GetParam().privilegeKnown) {
    system.Privilege->Known.clear();
  }
  system.Privilege->AdjustError = GetParam().adjustError;
  EXPECT_EQ(EnableDebugPrivilege(*system.Sources.Privilege), GetParam().enabled);
  // Attributes 2 are logged with LowPart 20 from the default Known entry. Only one adjustment is
  // tried, and none when the token or the privilege is missing. Error 1300 still counts one
  // attempt but gives false.
  EXPECT_EQ(system.Log.Count("adjust 20 2"), GetParam().adjustments);
  EXPECT_EQ(system.Log.Live, 0);
}

INSTANTIATE_TEST_SUITE_P(Tokens, EnableDebugPrivilegeTest,
                         ::testing::Values(PrivilegeCase{"Enabled", true, true, 0, true, 1},
                                           PrivilegeCase{"TokenLacksPrivilege", true, true, 1300, false, 1},
                                           PrivilegeCase{"PrivilegeUnknown", true, false, 0, false, 0},
                                           PrivilegeCase{"TokenRefused", false, true, 0, false, 0}),
                         testing::ParamName());

TEST(SetPrivilegeTest, DisablingSetsNoAttributes) {
  FakeSystem system;
  const auto token = system.Privilege->OpenOwnToken();
  EXPECT_TRUE(SetPrivilege(*token, "SeDebugPrivilege", false));
  // Disabling logs attributes 0 and succeeds, because AdjustError defaults to 0.
  EXPECT_EQ(system.Log.Count("adjust 20 0"), 1);
}

}  // namespace
}  // namespace portolan
