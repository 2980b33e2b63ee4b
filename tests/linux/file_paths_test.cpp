// Files as the file manager is told of them: which paths name files, their
// URIs, and their folders.

#include "linux/file_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/linux/fixture_tree.h"
#include "tests/param_name.h"

namespace portolan::linux {
namespace {

using testing::FixtureTree;

// A link to a file counts, and so does a FIFO, since it is no directory. A link to a directory, a
// dangling link, a missing path and the empty text do not.
TEST(FilePathsTest, OnlyWhatExistsAndIsNoDirectoryIsAFile) {
  FixtureTree tree;
  tree.Write("bin/tool", "");
  tree.Link("bin/link", tree.Path("bin/tool"));
  tree.Link("bin/dirlink", tree.Path("bin"));
  tree.Link("bin/dangling", tree.Path("bin/missing"));
  ASSERT_EQ(::mkfifo(tree.Path("bin/fifo").c_str(), 0600), 0);
  EXPECT_TRUE(IsFile(tree.Path("bin/tool")));
  EXPECT_TRUE(IsFile(tree.Path("bin/link")));
  EXPECT_TRUE(IsFile(tree.Path("bin/fifo")));
  EXPECT_FALSE(IsFile(tree.Path("bin")));
  EXPECT_FALSE(IsFile(tree.Path("bin/dirlink")));
  EXPECT_FALSE(IsFile(tree.Path("bin/dangling")));
  EXPECT_FALSE(IsFile(tree.Path("bin/missing")));
  EXPECT_FALSE(IsFile(""));
}

// uri and folder are empty where path is not absolute.
struct PathCase {
  std::string name;
  std::string path;
  std::string uri;
  std::string folder;
};

class FilePathCaseTest : public ::testing::TestWithParam<PathCase> {};

// Both functions take the same path, so each row pins them together.
TEST_P(FilePathCaseTest, UriAndFolder) {
  EXPECT_EQ(FileUri(GetParam().path), GetParam().uri);
  EXPECT_EQ(ContainingFolder(GetParam().path), GetParam().folder);
}

// Bytes outside the unreserved set, slashes aside, become %XX with upper-case hex, one escape per
// byte, so UTF-8 and stray bytes alike. The root is its own folder and also the folder of a file
// in it.
INSTANTIATE_TEST_SUITE_P(
    Paths, FilePathCaseTest,
    ::testing::ValuesIn(std::vector<PathCase>{
        {"Plain", "/usr/bin/sleep", "file:///usr/bin/sleep", "/usr/bin"},
        {"UnreservedKept", "/opt/a-b_c.d~e/x", "file:///opt/a-b_c.d~e/x", "/opt/a-b_c.d~e"},
        {"SeparatorsAndSignsEncoded", "/tmp/a b,c#d%e?f;g", "file:///tmp/a%20b%2Cc%23d%25e%3Ff%3Bg", "/tmp"},
        {"Utf8ByteByByte", "/opt/网络/x", "file:///opt/%E7%BD%91%E7%BB%9C/x", "/opt/网络"},
        {"BytesThatAreNoUtf8", "/opt/\xff\x01/x", "file:///opt/%FF%01/x", "/opt/\xff\x01"},
        {"InTheRoot", "/init", "file:///init", "/"},
        {"Root", "/", "file:///", "/"},
        {"Relative", "bin/tool", "", ""},
        {"Empty", "", "", ""},
    }),
    portolan::testing::ParamName());

}  // namespace
}  // namespace portolan::linux
