// Application entries and the icons they give programs: the Exec line's
// program, the entry's keys, and the index over data directories.

#include "linux/desktop_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/linux/fixture_tree.h"

namespace portolan::linux {
namespace {

using namespace std::string_literals;
using testing::CaseName;
using testing::FixtureTree;

// Program is the program ExecProgram should name, none where the line starts no program of its
// own; CaseName makes Name the test's name.
struct ExecCase {
  std::string Name;
  std::string Exec;
  std::optional<std::string> Program;
};

class ExecProgramTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecProgramTest, NamesTheProgramTheEntryStarts) {
  EXPECT_EQ(ExecProgram(GetParam().Exec), GetParam().Program);
}

// The table expects env and its assignments to be stepped over, whether env is named bare or by
// path. It expects none where the line runs a script or a shell line, gives an option a value, has
// env start nothing, or opens a quote that is never closed or holds nothing.
INSTANTIATE_TEST_SUITE_P(Lines, ExecProgramTest,
                         ::testing::ValuesIn(std::vector<ExecCase>{
                             {"BareName", "firefox", "firefox"},
                             {"FieldCodes", "firefox %u", "firefox"},
                             {"PathOptionsAndFieldCodes", "/usr/bin/foo --new-window -x %U %i %c %k",
                              "/usr/bin/foo"},
                             {"QuotedPathWithBlanks", "\"/opt/My App/app\" %F", "/opt/My App/app"},
                             {"EscapedQuoteInAQuotedPath", R"("/opt/say \"hi\"/app")", "/opt/say \"hi\"/app"},
                             {"ThroughEnv", "env LANG=C GDK_BACKEND=x11 /usr/bin/tool %f", "/usr/bin/tool"},
                             {"ThroughEnvByPath", "/usr/bin/env A=1 tool", "tool"},
                             {"BlanksAround", "  \ttool  ", "tool"},
                             {"AScriptForItsInterpreter", "python3 /usr/share/tool/tool.py", std::nullopt},
                             {"AShellLine", "sh -c \"exec tool\"", std::nullopt},
                             {"AnOptionsValue", "tool --profile work", std::nullopt},
                             {"EnvAlone", "env A=1", std::nullopt},
                             {"QuoteLeftOpen", "\"/opt/app", std::nullopt},
                             {"Empty", "", std::nullopt},
                             {"EmptyQuotedProgram", "\"\" %u", std::nullopt},
                         }),
                         CaseName());

// The same keys also stand in a comment, an action group and a later group, so only values from
// [Desktop Entry] itself pass the checks below.
TEST(DesktopEntryValueTest, ReadsTheEntryGroupsOwnKeysOnly) {
  const std::string text =
      "# Icon=comment\n"
      "[Desktop Action new]\nExec=tool --new\nIcon=action\n"
      "[Desktop Entry]\n"
      "Icon[de]=german\n"
      "Name = My\\sTool\\\\x\n"
      "Icon=tool\n"
      "Exec=tool %U\n"
      "[X-Other]\nType=Link\n";
  // Icon[de] comes first but is another key.
  EXPECT_EQ(DesktopEntryValue(text, "Icon"), "tool");
  EXPECT_EQ(DesktopEntryValue(text, "Exec"), "tool %U");
  EXPECT_EQ(DesktopEntryValue(text, "Name"), "My Tool\\x");
  EXPECT_EQ(DesktopEntryValue(text, "Type"), std::nullopt);
  // Key names match with their case.
  EXPECT_EQ(DesktopEntryValue(text, "icon"), std::nullopt);
}

// Data directories in a fixture tree: `user` before `system`, programs in
// `bin` (on the search path) and `lib`.
class DesktopEntryIconsTest : public ::testing::Test {
 protected:
  // A program is a file of mode 0755, a shell script by default.
  void Program(const std::string& relative, const std::string& text = "#!/bin/sh\n") {
    tree.Write(relative, text);
    ASSERT_EQ(::chmod(tree.Path(relative).c_str(), 0755), 0);
  }
  void Entry(const std::string& relative, const std::string& body) {
    tree.Write(relative, "[Desktop Entry]\nType=Application\nName=X\n" + body);
  }
  // User before system, then a third directory that no test makes, and bin as the only search path
  // for bare program names.
  DesktopEntryIcons Icons() const {
    return DesktopEntryIcons({tree.Path("user"), tree.Path("system"), tree.Path("missing")},
                             {tree.Path("bin")});
  }

  FixtureTree tree;
};

// Programs are reached through a link on the search path, by absolute path with options, and
// through an entry in a subdirectory of applications.
TEST_F(DesktopEntryIconsTest, AProgramGetsTheIconOfTheEntryThatStartsIt) {
  Program("lib/editor/editor-bin");
  tree.Link("bin/editor", "../lib/editor/editor-bin");
  Program("lib/viewer");
  Program("bin/other");
  Entry("system/applications/editor.desktop", "Exec=editor %F\nIcon=accessories-text-editor\n");
  Entry("system/applications/viewer.desktop",
        "Exec=" + tree.Path("lib/viewer") + " --fullscreen\nIcon=" + tree.Path("icons/viewer.png") + "\n");
  Entry("system/applications/kde/other.desktop", "Exec=other\nIcon=other\n");

  DesktopEntryIcons icons = Icons();
  // The link resolved, as /proc/<pid>/exe shows the program.
  EXPECT_EQ(icons.IconOf(tree.Path("lib/editor/editor-bin")), "accessories-text-editor");
  // An Icon that is a path is answered as written.
  EXPECT_EQ(icons.IconOf(tree.Path("lib/viewer")), tree.Path("icons/viewer.png"));
  EXPECT_EQ(icons.IconOf(tree.Path("bin/other")), "other");
  // A program that no entry starts gets the empty text.
  EXPECT_EQ(icons.IconOf(tree.Path("lib/unknown")), "");
}

TEST_F(DesktopEntryIconsTest, TheUsersEntryOfAnIdComesFirstAndMayHideTheSystems) {
  Program("bin/mail");
  Program("bin/chat");
  Entry("user/applications/mail.desktop", "Exec=mail\nIcon=my-mail\n");
  Entry("system/applications/mail.desktop", "Exec=mail\nIcon=system-mail\n");
  Entry("user/applications/chat.desktop", "Hidden=true\n");
  Entry("system/applications/chat.desktop", "Exec=chat\nIcon=chat\n");

  DesktopEntryIcons icons = Icons();
  EXPECT_EQ(icons.IconOf(tree.Path("bin/mail")), "my-mail");
  // Hidden=true in the user's entry hides the id, so the system's chat entry is not taken either.
  EXPECT_EQ(icons.IconOf(tree.Path("bin/chat")), "");
}

TEST_F(DesktopEntryIconsTest, EntriesThatDoNotStartTheProgramItselfDoNotCount) {
  Program("bin/python3");
  Program("bin/tool");
  // A line that runs a script names no program, so python3 gets no icon from it.
  Entry("system/applications/a-script.desktop", "Exec=python3 /usr/share/script.py\nIcon=script\n");
  Entry("system/applications/b-link.desktop", "Exec=tool\nIcon=link\n");
  // b-link is written over as a Link entry: it names tool in Exec but does not count.
  tree.Write("system/applications/b-link.desktop",
             "[Desktop Entry]\nType=Link\nURL=x\nExec=tool\nIcon=link\n");
  // c-no-icon starts tool but gives no icon, so it does not count.
  Entry("system/applications/c-no-icon.desktop", "Exec=tool\n");
  Entry("system/applications/d-tool.desktop", "Exec=tool\nIcon=tool\n");
  Entry("system/applications/e-tool.desktop", "Exec=tool %u\nIcon=later-tool\n");
  // A whole entry, but its name lacks the .desktop ending.
  tree.Write("system/applications/f-not-an-entry.txt",
             "[Desktop Entry]\nType=Application\nExec=tool\nIcon=txt\n");

  DesktopEntryIcons icons = Icons();
  EXPECT_EQ(icons.IconOf(tree.Path("bin/python3")), "");
  // The first entry read, by its file's name, of those that count.
  EXPECT_EQ(icons.IconOf(tree.Path("bin/tool")), "tool");
}

TEST_F(DesktopEntryIconsTest, AProgramStartedThroughAScriptOfItsNameTakesTheScriptsEntry) {
  Program("bin/browser");
  Program("lib/browser/browser");
  Entry("system/applications/browser.desktop", "Exec=browser %U\nIcon=browser\n");

  DesktopEntryIcons icons = Icons();
  // The entry of bin/browser, a script with the same file name, is taken.
  EXPECT_EQ(icons.IconOf(tree.Path("lib/browser/browser")), "browser");
  EXPECT_EQ(icons.IconOf(tree.Path("lib/browser/browser-helper")), "");
}

// Each odd file sorts before e-tool, so the index must pass all of them to reach the entry that
// counts.
TEST_F(DesktopEntryIconsTest, UnreadableAndOddFilesArePassedOver) {
  Program("bin/tool");
  // Opened to read in the usual way, this FIFO would keep the index waiting.
  testing::UnwrittenFifo fifo(tree, "system/applications/a-fifo.desktop");
  // A NUL, a 0xFF byte, an unclosed group header and an unclosed quote.
  tree.Write("system/applications/b-broken.desktop", "\0\xFF[Desktop Entry\nExec=\"tool\n"s);
  tree.Link("system/applications/c-loop.desktop", "c-loop.desktop");
  std::filesystem::create_directories(tree.Path("system/applications/d-dir.desktop"));
  Entry("system/applications/e-tool.desktop", "Exec=tool\nIcon=tool\n");

  DesktopEntryIcons icons = Icons();
  EXPECT_EQ(icons.IconOf(tree.Path("bin/tool")), "tool");
  // Done answers true where five seconds passed first and the rescuer thread opened the FIFO to
  // write.
  EXPECT_FALSE(fifo.Done()) << "an entry's reader waited for a writer";
}

}  // namespace
}  // namespace portolan::linux
