// The main window's desktop on Windows, in Wine: the settings file through
// the private-profile functions, message boxes as the user sees them, and the
// program's and the system's places.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>

#include "tests/param_name.h"
#include "tests/win32/dialog_watch.h"
#include "tests/win32/temp_folder.h"
#include "win32/desktop_seams.h"
#include "win32/settings_file.h"

namespace portolan::testing {
namespace {

// One row of the read table. A none in value stands for a key the reader reports as absent, which
// is not the same as a key present with an empty value.
struct IniCase {
  const char* name;
  std::optional<std::string> file;   // the file's bytes; none: no file
  std::optional<std::string> value;  // what reading Set.ShowLocal answers
};

class IniReadTest : public ::testing::TestWithParam<IniCase> {
 protected:
  // This member is declared before path. Members initialise in declaration order, so the folder
  // exists by the time path is built from it.
  TempFolder folder;
  std::string path = folder.Path() + "Portolan.ini";
};

TEST_P(IniReadTest, ReadsAKeyAsWindowsDoes) {
  const IniCase& c = GetParam();
  // Where file is none, nothing is written, so the reader meets no file at all (the NoFile case).
  if (c.file) {
    // Binary mode writes the bytes exactly as given. Without it the stream would turn each bare
    // "\n" into "\r\n", and the LineEndsOfUnix case would no longer test Unix line ends.
    std::ofstream(path, std::ios::binary) << *c.file;
  }
  win32::IniSettingsFile settings(path);
  // Optionals are compared, so an absent key and an empty value stay apart: NoKey expects none and
  // EmptyValue expects "".
  EXPECT_EQ(settings.ReadString("Set", "ShowLocal"), c.value);
}

// The expectations pin down the reading rules. Blanks around the key and the value are dropped
// ("ShowLocal =   1  " gives "1"), surrounding quotes are dropped, section and key match in any
// case, and a 3000-character value comes back whole. ManyKeysNoneOfThem has two 401-character
// keys, neither of them ShowLocal.
INSTANTIATE_TEST_SUITE_P(Files, IniReadTest,
                         ::testing::Values(IniCase{"NoFile", std::nullopt, std::nullopt},
                                           IniCase{"NoSection", "[Other]\r\nShowLocal=1\r\n", std::nullopt},
                                           IniCase{"NoKey", "[Set]\r\nAutoRefresh=1\r\n", std::nullopt},
                                           IniCase{"Value", "[Set]\r\nShowLocal=0\r\n", "0"},
                                           IniCase{"EmptyValue", "[Set]\r\nShowLocal=\r\n", ""},
                                           IniCase{"BlanksAround", "[Set]\r\nShowLocal =   1  \r\n", "1"},
                                           IniCase{"Quoted", "[Set]\r\nShowLocal=\"0x0\"\r\n", "0x0"},
                                           IniCase{"KeyInOtherCase", "[set]\r\nshowlocal=yes\r\n", "yes"},
                                           IniCase{"LineEndsOfUnix", "[Set]\nShowLocal=2\n", "2"},
                                           IniCase{"ChineseValue", "[Set]\r\nShowLocal=是\r\n", "是"},
                                           IniCase{"LongValue",
                                                   "[Set]\r\nShowLocal=" + std::string(3000, '7') + "\r\n",
                                                   std::string(3000, '7')},
                                           IniCase{"ManyKeysNoneOfThem",
                                                   "[Set]\r\n" + std::string(400, 'k') + "1=1\r\n" +
                                                       std::string(400, 'k') + "2=2\r\n",
                                                   std::nullopt}),
                         ParamName{});

TEST(IniWriteTest, WrittenKeysReadBackAndTheFileComesWithTheFirst) {
  TempFolder folder;
  const std::string path = folder.Path() + "Portolan.ini";
  win32::IniSettingsFile settings(path);
  // Path() answers the path given to the constructor, unchanged.
  EXPECT_EQ(settings.Path(), path);
  // INVALID_FILE_ATTRIBUTES means nothing exists at the path yet, so constructing the settings
  // object creates no file.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(settings.WriteString("Set", "ShowLocal", "0"));
  EXPECT_TRUE(settings.WriteString("Set", "AutoRefresh", "1"));
  // ShowLocal is written a second time, and the read below must answer the newer "1".
  EXPECT_TRUE(settings.WriteString("Set", "ShowLocal", "1"));
  EXPECT_EQ(settings.ReadString("Set", "ShowLocal"), "1");
  EXPECT_EQ(settings.ReadString("Set", "AutoRefresh"), "1");
  std::ifstream file(path, std::ios::binary);
  std::string text;
  std::array<char, 512> block{};
  // The file is read in 512-byte blocks. The gcount() test keeps the last short block: for a
  // 40-byte file the first read fails yet reports 40, those bytes are appended, and the next read
  // reports 0, which ends the loop.
  while (file.read(block.data(), block.size()) || file.gcount() > 0) {
    text.append(block.data(), static_cast<std::size_t>(file.gcount()));
  }
  // The bytes on disk are checked as well as the reads, so the key must be stored under its
  // section as "name=value" with no blanks.
  EXPECT_NE(text.find("[Set]"), std::string::npos);
  EXPECT_NE(text.find("ShowLocal=1"), std::string::npos);
}

TEST(IniWriteTest, FileThatCannotBeWrittenAnswersFalse) {
  TempFolder folder;
  const std::string path = folder.Path() + "Portolan.ini";
  // A directory made at the file's path makes every write there fail. CreateDirectoryA answers
  // nonzero on success.
  ASSERT_NE(CreateDirectoryA(path.c_str(), nullptr), FALSE);
  win32::IniSettingsFile settings(path);
  EXPECT_FALSE(settings.WriteString("Set", "ShowLocal", "0"));
  // A failed write leaves nothing to read back.
  EXPECT_EQ(settings.ReadString("Set", "ShowLocal"), std::nullopt);
  // The directory made above is empty, which RemoveDirectoryA requires.
  RemoveDirectoryA(path.c_str());
}

// ---- Message boxes ---------------------------------------------------------------

struct AskCase {
  const char* name;
  bool yesIsDefault;
  // The button id the watcher posts to the box, standing for the user's click.
  int answer;
};

class AskTest : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskTest, QuestionHasYesNoTheTitleAndTheDefaultButton) {
  const AskCase& c = GetParam();
  win32::MessageBoxDialogs boxes("Portolan");
  // The watcher must start before Ask, because the box blocks this thread until it is answered.
  // Process 0 makes it look only at this thread's windows.
  DialogWatch watch(GetCurrentThreadId(), 0, c.answer);
  const bool yes = boxes.Ask("您确认要退出网络连接查看器?", c.yesIsDefault);
  // Seen() first joins the watcher, so the box has been read and answered by now.
  const std::optional<SeenDialog>& seen = watch.Seen();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->Caption, "Portolan");
  EXPECT_EQ(seen->Text, "您确认要退出网络连接查看器?");
  EXPECT_TRUE(seen->Yes);
  EXPECT_TRUE(seen->No);
  EXPECT_FALSE(seen->Ok);
  // The watcher takes the default from the button whose style is BS_DEFPUSHBUTTON. With
  // yesIsDefault false, No must carry that style.
  EXPECT_EQ(seen->DefaultButton, c.yesIsDefault ? IDYES : IDNO);
  // Ask answers true only when the box returned IDYES.
  EXPECT_EQ(yes, c.answer == IDYES);
}

INSTANTIATE_TEST_SUITE_P(Questions, AskTest,
                         ::testing::Values(AskCase{"YesDefaultAnsweredYes", true, IDYES},
                                           AskCase{"YesDefaultAnsweredNo", true, IDNO},
                                           AskCase{"NoDefaultAnsweredYes", false, IDYES},
                                           AskCase{"NoDefaultAnsweredNo", false, IDNO}),
                         ParamName{});

TEST(MessageBoxTest, MessageHasOneOkButtonAndTheTitle) {
  win32::MessageBoxDialogs boxes("Portolan");
  for (const bool error : {false, true}) {
    // A new watcher is made on each pass, since each one answers only the first dialog it finds
    // and then ends.
    DialogWatch watch(GetCurrentThreadId(), 0, IDOK);
    if (error) {
      boxes.ShowError("无法结束进程!");
    } else {
      boxes.ShowMessage("无法结束进程!");
    }
    const std::optional<SeenDialog>& seen = watch.Seen();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->Caption, "Portolan");
    EXPECT_EQ(seen->Text, "无法结束进程!");
    EXPECT_TRUE(seen->Ok);
    // One OK button and no Yes button.
    EXPECT_FALSE(seen->Yes);
  }
}

// ---- Places ------------------------------------------------------------------------

TEST(PlacesTest, ProgramDirectoryHoldsTheProgram) {
  win32::ProgramPlaces places;
  const std::string directory = places.ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '\\');
  std::string own(MAX_PATH, '\0');
  // GetModuleFileNameA answers the count of characters copied, so the resize cuts off the trailing
  // zeros.
  own.resize(GetModuleFileNameA(nullptr, own.data(), MAX_PATH));
  EXPECT_EQ(own.substr(0, directory.size()), directory);
  // No backslash may follow the directory in the module's own path, so the directory is exactly
  // the one holding the executable, not one of its parents.
  EXPECT_EQ(own.find('\\', directory.size()), std::string::npos) << "the name follows the directory";
  // The help file is answered as a bare name, without the directory.
  EXPECT_EQ(places.HelpFileName(), "PortolanHelp.chm");
}

TEST(PlacesTest, SystemDirectoryIsTheSystems) {
  win32::ProgramPlaces places;
  // This is an exact compare, letter case included, and it expects no trailing backslash, unlike
  // ProgramDirectory.
  EXPECT_EQ(places.SystemDirectory(), "C:\\windows\\system32");
}

}  // namespace
}  // namespace portolan::testing
