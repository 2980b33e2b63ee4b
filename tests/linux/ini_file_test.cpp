// The settings file's ini rules on texts, and the file written key by key:
// missing, malformed, CR LF, huge, unwritable, linked, in use.

#include "linux/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "linux/proc_files.h"
#include "tests/linux/fixture_tree.h"

namespace portolan::linux {
namespace {

using namespace std::string_literals;
using testing::CaseName;
using testing::FixtureTree;

// ---- Reading a key from a text --------------------------------------------

struct ReadCase {
  std::string Name;
  std::string Text;
  std::optional<std::string> Expected;  // of Set.ShowLocal
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

// Each row reads ShowLocal of section Set. None is expected where the key stands nowhere, or only
// outside the first section of that name.
TEST_P(IniReadTest, FindsTheKeyAsTheProfileFunctionsDo) {
  EXPECT_EQ(IniValue(GetParam().Text, "Set", "ShowLocal"), GetParam().Expected);
}

// 5 << 20 is 5,242,880 bytes of x, used by the huge-line row and by the large-file test, which
// shows it fits under kLargestIniFile.
const std::string kHugeLine(std::size_t{5} << 20, 'x');

// Names match in any case with blanks trimmed, and one pair of matching quotes is taken off a
// value. CR, LF and CR LF each end a line, and LF CR is two breaks. The first section and first
// key of a name count, text after a section's bracket is ignored, and a leading byte order mark is
// passed over. A line without '=' is no key, and noise does not stop the search.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniReadTest,
    ::testing::ValuesIn(std::vector<ReadCase>{
        {"Plain", "[Set]\nShowLocal=0\n", "0"},
        {"CrLfLines", "[Set]\r\nAutoRefresh=1\r\nShowLocal=0\r\n", "0"},
        {"NoLineBreakAtTheEnd", "[Set]\nShowLocal=0", "0"},
        {"NamesInAnyCase", "[sET]\nshowLOCAL=1\n", "1"},
        {"BlanksAroundNamesAndValue", "  [ Set ]  \n\t ShowLocal \t=  1 \t\n", "1"},
        {"QuotedValue", "[Set]\nShowLocal=\" 1 \"\n", " 1 "},
        {"SingleQuotedValue", "[Set]\nShowLocal='0'\n", "0"},
        {"UnbalancedQuoteKept", "[Set]\nShowLocal=\"0\n", "\"0"},
        {"EqualsSignInTheValue", "[Set]\nShowLocal=a=b\n", "a=b"},
        {"EmptyValue", "[Set]\nShowLocal=\n", ""},
        {"FirstKeyOfTheNameCounts", "[Set]\nShowLocal=1\nshowlocal=0\n", "1"},
        {"FirstSectionOfTheNameCounts", "[Set]\nA=1\n[Other]\n[set]\nShowLocal=0\n", std::nullopt},
        {"KeyOfAnotherSection", "[Other]\nShowLocal=0\n[Set]\nA=1\n", std::nullopt},
        {"KeyBeforeAnySection", "ShowLocal=0\n[Set]\n", std::nullopt},
        {"CommentedOut", "[Set]\n;ShowLocal=0\n# ShowLocal=1\n", std::nullopt},
        {"TextAfterTheSectionName", "[Set] ; options\nShowLocal=0\n", "0"},
        {"SectionWithoutItsBracket", "[Set\nShowLocal=0\n", std::nullopt},
        {"ByteOrderMark", "\xEF\xBB\xBF[Set]\nShowLocal=0\n", "0"},
        {"LoneCrEndsALine", "[Set]\rShowLocal=0\r", "0"},
        {"LoneCrBeforeTheKeyInACrLfFile", "[Set]\r\nA=1\rShowLocal=0\r\n", "0"},
        {"CrBeforeCrLf", "[Set]\r\r\nShowLocal=0\r\r\n", "0"},
        {"LfCrIsTwoLineBreaks", "[Set]\n\rShowLocal=0\n\r", "0"},
        {"LoneCrEndsTheSection", "[Other]\rA=1\r[Set]\rShowLocal=0", "0"},
        {"LineWithoutEqualsSign", "[Set]\nShowLocal\n", std::nullopt},
        {"BinaryNoiseAround", "\x01\xFF\x00garbage]\n[=\n=\n[Set]\n\xFE\x00=1\nShowLocal=0\n"s, "0"},
        {"HugeLineBefore", "[Set]\nNote=" + kHugeLine + "\nShowLocal=0\n", "0"},
        {"Empty", "", std::nullopt},
    }),
    CaseName());

// ---- Writing a key into a text ---------------------------------------------

struct WriteCase {
  std::string Name;
  // Before is the text given and After the whole text expected back; the section is always Set.
  std::string Before;
  std::string Key;
  std::string Value;
  std::string After;
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

// Besides the exact text, the result must read back the written value. Keys A and AutoRefresh,
// where they are not the key written, must read as before.
TEST_P(IniWriteTest, ChangesOnlyTheKeysLine) {
  const WriteCase& c = GetParam();
  // IniWithValue answers the changed text, or none where it refuses; every row here expects a
  // text.
  const std::optional<std::string> after = IniWithValue(c.Before, "Set", c.Key, c.Value);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, c.After);
  EXPECT_EQ(IniValue(*after, "Set", c.Key), c.Value);
  // The other keys keep their values.
  for (const char* other : {"A", "AutoRefresh"}) {
    if (c.Key != other) {
      EXPECT_EQ(IniValue(*after, "Set", other), IniValue(c.Before, "Set", other)) << other;
    }
  }
}

// An existing key's line becomes key=value, keeping the key's spelling and indent but losing its
// quotes, the blanks round '=' and any trailing comment. A new key follows the last key line of
// the first section of the name, ahead of blank and comment lines. A missing section is appended
// after one blank line, not two. New lines use the text's own line break, and a value already held
// leaves the text as it was.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniWriteTest,
    ::testing::ValuesIn(std::vector<WriteCase>{
        {"IntoNothing", "", "ShowLocal", "0", "[Set]\nShowLocal=0\n"},
        {"ReplacesTheValueKeepingTheKeysSpelling", "[set]\n  showlocal = 1 \nA=2\n", "ShowLocal", "0",
         "[set]\n  showlocal=0\nA=2\n"},
        {"ReplacesAQuotedValue", "[Set]\nShowLocal=\"1\"\n", "ShowLocal", "0", "[Set]\nShowLocal=0\n"},
        {"KeepsCrLf", "[Set]\r\nShowLocal=1\r\n", "ShowLocal", "0", "[Set]\r\nShowLocal=0\r\n"},
        {"NewKeyInACrLfFile", "[Set]\r\nA=1\r\n", "ShowLocal", "0", "[Set]\r\nA=1\r\nShowLocal=0\r\n"},
        {"NewKeyAfterTheSectionsLastKey", "[Set]\nA=1\n\n; colours\n[Look]\nB=2\n", "ShowLocal", "0",
         "[Set]\nA=1\nShowLocal=0\n\n; colours\n[Look]\nB=2\n"},
        {"NewKeyInAnEmptySection", "[Set]\n[Look]\n", "ShowLocal", "0", "[Set]\nShowLocal=0\n[Look]\n"},
        {"NewKeyAtAnEndWithoutLineBreak", "[Set]\nA=1", "ShowLocal", "0", "[Set]\nA=1\nShowLocal=0\n"},
        {"NewKeyInTheFirstSectionOfTheName", "[Set]\nA=1\n[set]\nShowLocal=1\n", "ShowLocal", "0",
         "[Set]\nA=1\nShowLocal=0\n[set]\nShowLocal=1\n"},
        {"NewSectionAfterALine", "[Look]\nB=2\n", "ShowLocal", "0", "[Look]\nB=2\n\n[Set]\nShowLocal=0\n"},
        {"NewSectionAfterAnEndWithoutLineBreak", "; mine\n[Look]\nB=2", "ShowLocal", "0",
         "; mine\n[Look]\nB=2\n\n[Set]\nShowLocal=0\n"},
        {"NewSectionAfterABlankLine", "[Look]\nB=2\n\n", "ShowLocal", "0",
         "[Look]\nB=2\n\n[Set]\nShowLocal=0\n"},
        {"KeepsTheByteOrderMark", "\xEF\xBB\xBF[Set]\nShowLocal=1\n", "ShowLocal", "0",
         "\xEF\xBB\xBF[Set]\nShowLocal=0\n"},
        {"KeepsCommentsAndStrayLines", "# top\n[Set]\n; why\nnonsense\nShowLocal=1 ; old\n", "ShowLocal", "0",
         "# top\n[Set]\n; why\nnonsense\nShowLocal=0\n"},
        // A last line ended by a lone CR in a CR LF file: the new key goes on
        // a line of its own, and the last key keeps its value.
        {"NewKeyAfterALoneCrAtTheEnd", "[Set]\r\nAutoRefresh=1\r", "ShowLocal", "0",
         "[Set]\r\nAutoRefresh=1\rShowLocal=0\r\n"},
        {"NewKeyInACrFile", "[Set]\rA=1\r", "ShowLocal", "0", "[Set]\rA=1\rShowLocal=0\r"},
        {"ReplacesInACrFile", "[Set]\rShowLocal=1\rA=2\r", "ShowLocal", "0", "[Set]\rShowLocal=0\rA=2\r"},
        {"NewSectionInACrFile", "[Look]\rB=2", "ShowLocal", "0", "[Look]\rB=2\r\r[Set]\rShowLocal=0\r"},
        {"TheSameValueChangesNothing", "[Set]\nShowLocal = \"0\"\n", "ShowLocal", "0",
         "[Set]\nShowLocal = \"0\"\n"},
    }),
    CaseName());

struct RefusedCase {
  std::string Name;
  std::string Section;
  std::string Key;
  std::string Value;
};

class IniRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// IniWithValue answers none, not a changed text, where a name or value could break the line it
// goes on or be read back as something else.
TEST_P(IniRefusedTest, WhatCannotStandOnOneLineIsNotWritten) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(IniWithValue("[Set]\nA=1\n", c.Section, c.Key, c.Value), std::nullopt);
}

// A value of 1\n[Evil] would start a section of its own. The NUL row builds its string with a
// length of 2, since the literal alone would end before the NUL.
INSTANTIATE_TEST_SUITE_P(Names, IniRefusedTest,
                         ::testing::ValuesIn(std::vector<RefusedCase>{
                             {"LineBreakInTheValue", "Set", "A", "1\n[Evil]"},
                             {"CarriageReturnInTheValue", "Set", "A", "1\r"},
                             {"NulInTheValue", "Set", "A", std::string("1\0", 2)},
                             {"EqualsSignInTheKey", "Set", "A=B", "1"},
                             {"EmptyKey", "Set", "", "1"},
                             {"BlankAroundTheKey", "Set", " A", "1"},
                             {"KeyLikeASection", "Set", "[A]", "1"},
                             {"KeyLikeAComment", "Set", ";A", "1"},
                             {"BracketInTheSection", "S]et", "A", "1"},
                             {"EmptySection", "", "A", "1"},
                         }),
                         CaseName());

// ---- The file --------------------------------------------------------------

class IniFileTest : public ::testing::Test {
 protected:
  // A file that cannot be read gives (none), which no expected text equals, not even the empty
  // one.
  std::string Read(const std::string& path) const { return ReadFile(path).value_or("(none)"); }
  // Only the permission bits and the setuid, setgid and sticky bits stay; the file type is masked
  // off.
  mode_t Mode(const std::string& path) const {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }
  // Entry names are sorted, so a file left beside the settings file shows in the comparison.
  std::vector<std::string> Names(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  FixtureTree tree;
};

// The path's directories do not exist at first.
TEST_F(IniFileTest, AMissingFileReadsAsNothingAndComesWithTheFirstKey) {
  const std::string path = tree.Path("config/portolan/Portolan.ini");
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), std::nullopt);
  // The read made no directory.
  EXPECT_FALSE(std::filesystem::exists(tree.Path("config")));

  // The write makes both directories and the file.
  ASSERT_TRUE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  EXPECT_EQ(Read(path), "[Set]\nShowLocal=0\n");
  // The key is found again in any case.
  EXPECT_EQ(ReadIniValue(path, "Set", "showlocal"), "0");
  // Made for the user alone, as settings directories are.
  EXPECT_EQ(Mode(tree.Path("config")), 0700U);
  EXPECT_EQ(Mode(tree.Path("config/portolan")), 0700U);
  EXPECT_EQ(Mode(path), 0600U);
}

TEST_F(IniFileTest, WritingKeepsEverythingElseTheLineEndsAndThePermissions) {
  // A file as Windows writes it: byte order mark, comment, CR LF, a blank line and a second
  // section.
  const std::string windows =
      "\xEF\xBB\xBF; made on Windows\r\n[Set]\r\nShowLocal=1\r\n\r\n[Mine]\r\nX=y\r\n";
  tree.Write("Portolan.ini", windows);
  const std::string path = tree.Path("Portolan.ini");
  // A mode other than the usual one, to see it kept when the file is replaced.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  // AutoRefresh is new and goes after ShowLocal, the section's last key, before the blank line;
  // then ShowLocal changes in place.
  ASSERT_TRUE(WriteIniValue(path, "Set", "AutoRefresh", "1"));
  ASSERT_TRUE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  EXPECT_EQ(
      Read(path),
      "\xEF\xBB\xBF; made on Windows\r\n[Set]\r\nShowLocal=0\r\nAutoRefresh=1\r\n\r\n[Mine]\r\nX=y\r\n");
  EXPECT_EQ(Mode(path), 0640U);
  // The new text was written beside the file and took its place: nothing is left over.
  EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"Portolan.ini"});
}

// Several keys go in one replacement of the file, all of them or none.
TEST_F(IniFileTest, SeveralKeysAreWrittenAtOnceOrNotAtAll) {
  tree.Write("Portolan.ini", "[Set]\nShowLocal=0\n[Window]\nWidth=500\n");
  const std::string path = tree.Path("Portolan.ini");
  // The inode tells later whether the file was replaced by a new one or left as it was.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  // The second pair's key holds '=', so the valid Width change is not written either.
  const std::vector<std::pair<std::string, std::string>> refused = {{"Width", "640"}, {"Bad=Key", "1"}};
  EXPECT_FALSE(WriteIniValues(path, "Window", refused));
  EXPECT_EQ(Read(path), "[Set]\nShowLocal=0\n[Window]\nWidth=500\n");

  // Width comes twice: the later 800 stands, and Height is added once, after it.
  const std::vector<std::pair<std::string, std::string>> keys = {{"Width", "640"}, {"Height", "480"}, {"Width", "800"}};
  ASSERT_TRUE(WriteIniValues(path, "Window", keys));
  EXPECT_EQ(Read(path), "[Set]\nShowLocal=0\n[Window]\nWidth=800\nHeight=480\n");
  EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"Portolan.ini"});
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A new inode shows the text went in through a new file renamed over the old one.
  EXPECT_NE(after.st_ino, before.st_ino);

  // Nothing to change: the file is left as it is.
  ASSERT_TRUE(WriteIniValues(path, "Window", keys));
  struct stat again {};
  ASSERT_EQ(::stat(path.c_str(), &again), 0);
  // The same keys again change nothing, so the inode stays.
  EXPECT_EQ(again.st_ino, after.st_ino);
}

TEST_F(IniFileTest, AKeyAlreadyHeldIsNotWrittenAgain) {
  tree.Write("Portolan.ini", "[Set]\nShowLocal=0\n");
  const std::string path = tree.Path("Portolan.ini");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  EXPECT_TRUE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // An unchanged value makes no new file, so the inode stays.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(IniFileTest, ALinkStaysALinkAndItsTargetIsWritten) {
  tree.Write("dotfiles/portolan.ini", "[Set]\nShowLocal=1\n");
  // A relative link to an existing file, then an absolute one to a file not yet made.
  tree.Link("config/Portolan.ini", "../dotfiles/portolan.ini");
  tree.Link("config/Dangling.ini", tree.Path("dotfiles/new.ini"));

  ASSERT_TRUE(WriteIniValue(tree.Path("config/Portolan.ini"), "Set", "ShowLocal", "0"));
  ASSERT_TRUE(WriteIniValue(tree.Path("config/Dangling.ini"), "Set", "ShowInfo", "1"));
  // Both links stay links after the write, and the target of the dangling one is made with the
  // key.
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("config/Portolan.ini")));
  EXPECT_EQ(Read(tree.Path("dotfiles/portolan.ini")), "[Set]\nShowLocal=0\n");
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("config/Dangling.ini")));
  EXPECT_EQ(Read(tree.Path("dotfiles/new.ini")), "[Set]\nShowInfo=1\n");
}

TEST_F(IniFileTest, ALargeButNotTooLargeFileIsReadAndWrittenWhole) {
  // A little over 5 MiB, which must be read and rewritten in full.
  const std::string big = "[Set]\nNote=" + kHugeLine + "\nShowLocal=1\n";
  tree.Write("Portolan.ini", big);
  const std::string path = tree.Path("Portolan.ini");
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), "1");
  ASSERT_TRUE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  EXPECT_EQ(Read(path), "[Set]\nNote=" + kHugeLine + "\nShowLocal=0\n");
}

TEST_F(IniFileTest, AFileTooLargeForSettingsIsNeitherReadNorTouched) {
  tree.Write("Portolan.ini", "[Set]\nShowLocal=0\n");
  const std::string path = tree.Path("Portolan.ini");
  // truncate grows the file to one byte past kLargestIniFile, filling it with zero bytes.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kLargestIniFile + 1)), 0);
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), std::nullopt);
  EXPECT_FALSE(WriteIniValue(path, "Set", "ShowLocal", "1"));
  // The refused write left the size as it was.
  EXPECT_EQ(std::filesystem::file_size(path), kLargestIniFile + 1);
}

// One key more would take the file past the size limit, after which every key
// would read as missing: that write is refused and the file stays readable.
TEST_F(IniFileTest, AWriteThatWouldGrowTheFilePastTheLimitIsRefused) {
  const std::string head = "[Set]\nShowLocal=1\nNote=";
  // head, a filler of kLargestIniFile - head.size() - 4 bytes and the line break make
  // kLargestIniFile - 3 bytes, leaving room for 3 more.
  const std::string text = head + std::string(kLargestIniFile - head.size() - 4, 'x') + "\n";
  tree.Write("Portolan.ini", text);
  const std::string path = tree.Path("Portolan.ini");
  ASSERT_EQ(ReadIniValue(path, "Set", "ShowLocal"), "1");

  // AutoRefresh=1 and its line break are 14 bytes, 11 past the limit.
  EXPECT_FALSE(WriteIniValue(path, "Set", "AutoRefresh", "1"));
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), "1");
  EXPECT_EQ(std::filesystem::file_size(path), text.size());
  // A change that keeps within the limit is still written.
  EXPECT_TRUE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), "0");
}

// Writers in several processes, each setting keys of its own: every key
// written is there at the end, none lost to another writer's read of the
// file before it.
TEST_F(IniFileTest, WritersInSeveralProcessesLoseNoKey) {
  // 4 writers of 25 keys each give 100 keys named W<writer>K<key>, such as W2K17.
  constexpr int kWriters = 4;
  constexpr int kKeysEach = 25;
  const std::string path = tree.Path("Portolan.ini");
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child writes its keys and leaves by _exit, so the test framework's copied state and the
    // exit handlers do not run. It exits 0 only where every write answered true.
    if (pid == 0) {
      bool all = true;
      for (int key = 0; key < kKeysEach; ++key) {
        // The call comes before && all, so a failed write does not skip the ones after it.
        all = WriteIniValue(path, "Set", "W" + std::to_string(writer) + "K" + std::to_string(key), "1") && all;
      }
      ::_exit(all ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (const pid_t pid : writers) {
    int status = 0;
    // Each child is waited for before the file is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  // One read after all writers have ended: each of the 100 keys must read 1.
  const std::string text = ReadFile(path).value_or("");
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int key = 0; key < kKeysEach; ++key) {
      const std::string name = "W" + std::to_string(writer) + "K" + std::to_string(key);
      EXPECT_EQ(IniValue(text, "Set", name), "1") << name << " lost";
    }
  }
}

struct UnwritableCase {
  std::string Name;
  std::function<std::string(const FixtureTree&)> Make;  // answers the settings path
};

class UnwritableIniTest : public ::testing::TestWithParam<UnwritableCase> {};

// Each case makes its own tree, as this test does not use the IniFileTest fixture.
TEST_P(UnwritableIniTest, ReadsNothingAndAnswersFalse) {
  FixtureTree tree;
  const std::string path = GetParam().Make(tree);
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), std::nullopt);
  EXPECT_FALSE(WriteIniValue(path, "Set", "ShowLocal", "0"));
}

// A directory where the file goes, a file where its directory goes, the empty path, and a link to
// itself, which never resolves.
INSTANTIATE_TEST_SUITE_P(Places, UnwritableIniTest,
                         ::testing::ValuesIn(std::vector<UnwritableCase>{
                             {"ADirectoryInTheFilesPlace",
                              [](const FixtureTree& tree) {
                                std::filesystem::create_directories(tree.Path("Portolan.ini"));
                                return tree.Path("Portolan.ini");
                              }},
                             {"AFileInTheDirectorysPlace",
                              [](const FixtureTree& tree) {
                                tree.Write("portolan", "not a directory");
                                return tree.Path("portolan/Portolan.ini");
                              }},
                             {"NoPathAtAll", [](const FixtureTree&) { return std::string(); }},
                             {"ALinkThatLoops",
                              [](const FixtureTree& tree) {
                                tree.Link("Portolan.ini", "Portolan.ini");
                                return tree.Path("Portolan.ini");
                              }},
                         }),
                         CaseName());

TEST_F(IniFileTest, AFifoInTheFilesPlaceIsNotWaitedOn) {
  testing::UnwrittenFifo fifo(tree, "Portolan.ini");
  const std::string path = tree.Path("Portolan.ini");
  // Neither the read nor the write may block on the FIFO.
  EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), std::nullopt);
  EXPECT_FALSE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  // Done answers true where five seconds passed first and the rescuer thread opened the FIFO to
  // write.
  EXPECT_FALSE(fifo.Done()) << "a reader waited for a writer";
}

// A read-only file refuses a profile write on Windows, whoever writes: its
// mode is its owner's word, for root too.
TEST_F(IniFileTest, AReadOnlyFileKeepsItsSettingsAlsoForRoot) {
  // 0044 gives the owner no bit at all. Each mode gets a fresh file, and the directory goes after
  // each round, so nothing left by one round counts in the next.
  for (const mode_t mode : {0444U, 0400U, 0044U}) {
    tree.Write("locked/Portolan.ini", "[Set]\nShowLocal=1\n");
    ASSERT_EQ(::chmod(tree.Path("locked/Portolan.ini").c_str(), mode), 0);
    EXPECT_FALSE(WriteIniValue(tree.Path("locked/Portolan.ini"), "Set", "ShowLocal", "0")) << mode;
    EXPECT_EQ(Read(tree.Path("locked/Portolan.ini")), "[Set]\nShowLocal=1\n") << mode;
    // The mode is kept, and no file is left beside it.
    EXPECT_EQ(Mode(tree.Path("locked/Portolan.ini")), mode);
    EXPECT_EQ(Names(tree.Path("locked")), std::vector<std::string>{"Portolan.ini"});
    tree.Remove("locked");
  }
}

TEST_F(IniFileTest, AReadOnlyDirectoryKeepsItsSettings) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes into any directory";
  }
  tree.Write("sealed/Portolan.ini", "[Set]\nShowLocal=1\n");
  // 0555 leaves the file readable but forbids new entries, so neither a file beside it nor a new
  // settings file can be made.
  ASSERT_EQ(::chmod(tree.Path("sealed").c_str(), 0555), 0);
  EXPECT_FALSE(WriteIniValue(tree.Path("sealed/Portolan.ini"), "Set", "ShowLocal", "0"));
  EXPECT_FALSE(WriteIniValue(tree.Path("sealed/New.ini"), "Set", "ShowLocal", "0"));
  // The directory's mode is set back after this, so the tree can be removed.
  EXPECT_EQ(Read(tree.Path("sealed/Portolan.ini")), "[Set]\nShowLocal=1\n");
  ::chmod(tree.Path("sealed").c_str(), 0755);
}

}  // namespace
}  // namespace portolan::linux
