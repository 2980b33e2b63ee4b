// Reading files: a buffer used again from file to file costs each file its
// own bytes, whatever it held before; only regular files are read.

#include "linux/proc_files.h"

#include <gtest/gtest.h>

#include "linux/process_ending.h"
#include "tests/linux/fixture_tree.h"
#include "tests/param_name.h"

namespace portolan::linux {
namespace {

using testing::FixtureTree;
using testing::UnwrittenFifo;

// A text that counts every byte written into it: appended, or filled with
// zeros where it is made longer.
class CountingText {
 public:
  // The buffer offers the members that ReadFileAt is called with here; clear and reserve add
  // nothing to the count, since they write no bytes.
  void clear() { text_.clear(); }
  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  std::size_t size() const { return text_.size(); }
  char* data() { return text_.data(); }
  void resize(std::size_t bytes) {
    // Only growth is counted, as the zeros it fills in: resizing from 10 to 4106 bytes counts
    // 4096, and shrinking counts 0.
    written_ += bytes > text_.size() ? bytes - text_.size() : 0;
    text_.resize(bytes);
  }
  void append(const char* bytes, std::size_t count) {
    written_ += count;
    text_.append(bytes, count);
  }

  // Returns the bytes written since the last take and starts again at zero, so each file's read is
  // measured alone.
  std::size_t TakeWritten() { return std::exchange(written_, 0); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::size_t written_ = 0;
};

// Cycles through 23 successive characters from first: with 'A', byte 0 is 'A', byte 22 is 'W' and
// byte 23 is 'A' again.
std::string Pattern(std::size_t bytes, char first) {
  std::string text(bytes, first);
  for (std::size_t i = 0; i < bytes; ++i) {
    text[i] = static_cast<char>(first + static_cast<char>(i % 23));
  }
  return text;
}

TEST(ReadFileTest, AReusedBufferCostsEachFileItsOwnBytes) {
  FixtureTree tree;
  // 3 << 20 is 3145728 bytes, many chunks long.
  const std::string large = Pattern(std::size_t{3} << 20, 'A');
  tree.Write("large", large);
  std::vector<std::string> small;
  for (std::size_t i = 0; i < 200; ++i) {
    // Sizes 0 to 39 repeat, so empty files are among them (i = 0, 40, 80, …).
    small.push_back(Pattern(i % 40, 'a'));
    tree.Write("small" + std::to_string(i), small.back());
  }
  OpenDirectory directory(tree.Root());
  CountingText counted;
  std::string plain;
  // The limit is one past the size, so the whole file fits; the same call takes a CountingText and
  // a plain std::string.
  ASSERT_TRUE(ReadFileAt(directory.Fd(), "large", large.size() + 1, counted));
  ASSERT_TRUE(ReadFileAt(directory.Fd(), "large", large.size() + 1, plain));
  EXPECT_EQ(counted.Text(), large);
  EXPECT_EQ(plain, large);
  // Reading the 3145728 bytes may write at most one chunk more than that.
  EXPECT_LE(counted.TakeWritten(), large.size() + kReadChunk);

  std::size_t written = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < small.size(); ++i) {
    const std::string name = "small" + std::to_string(i);
    // Each small file goes into the buffers that still hold the large file, with a limit far above
    // its size.
    ASSERT_TRUE(ReadFileAt(directory.Fd(), name.c_str(), large.size(), counted));
    ASSERT_TRUE(ReadFileAt(directory.Fd(), name.c_str(), large.size(), plain));
    EXPECT_EQ(counted.Text(), small[i]);
    EXPECT_EQ(plain, small[i]) << "nothing of the large file is left";
    written += counted.TakeWritten();
    // Each file adds its size plus one chunk: a 5-byte file allows 5 + kReadChunk, so filling in
    // zeros up to the large file's length would fail the check.
    bytes += small[i].size() + kReadChunk;
  }
  EXPECT_LE(written, bytes) << "each small file at most its size and one chunk";
}

TEST(ReadFileTest, ALimitGivesTheFirstBytes) {
  FixtureTree tree;
  // Three chunks and 5 bytes, so the limits below fall at a chunk boundary, inside the third chunk
  // and at the end.
  const std::string text = Pattern(3 * kReadChunk + 5, 'k');
  tree.Write("file", text);
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, kReadChunk, 2 * kReadChunk + 7, text.size()}) {
    EXPECT_EQ(ReadFile(tree.Path("file"), limit), text.substr(0, limit)) << limit;
  }
}

TEST(ReadFileTest, OnlyRegularFilesAreRead) {
  FixtureTree tree;
  tree.Write("directory/file", "x");
  std::filesystem::create_symlink(tree.Path("directory/file"), tree.Path("link"));
  // ReadFile must return nothing for the FIFO, and afterwards fifo.Done() must still be false.
  UnwrittenFifo fifo(tree, "fifo");
  EXPECT_EQ(ReadFile(tree.Path("fifo")), std::nullopt);
  EXPECT_FALSE(fifo.Done()) << "the FIFO was waited on";
  EXPECT_EQ(ReadFile(tree.Path("directory")), std::nullopt);
  // Character devices are refused, whether they read as empty or without end; the 16-byte limit
  // bounds /dev/zero.
  EXPECT_EQ(ReadFile("/dev/null"), std::nullopt);
  EXPECT_EQ(ReadFile("/dev/zero", 16), std::nullopt);
  EXPECT_EQ(ReadFile(tree.Path("missing")), std::nullopt);
  EXPECT_EQ(ReadFile(tree.Path("link")), "x") << "a link to a regular file is followed";
  EXPECT_EQ(ReadFile(tree.Path("directory/file")), "x");
}

TEST(ReadFileTest, FilesOfProcAreRegularAndTellNoSize) {
  // Files of /proc give a size of 0, so the read must go on to the end of the file rather than
  // stop at the size.
  const auto status = ReadFile("/proc/self/status");
  ASSERT_TRUE(status);
  // Finding a line after the first shows that more than an empty or cut text was read.
  EXPECT_NE(status->find("\nPid:"), std::string::npos);
}

}  // namespace
}  // namespace portolan::linux

namespace portolan::linux {
namespace {

// The effective capabilities of /proc/self/status: CAP_SYS_PTRACE is bit 19.
struct CapabilityCase {
  const char* name;
  const char* status;
  bool mayTrace;
};

// 0x80000 is exactly bit 19; 0x70000 holds bits 16 to 18 only; 0xF0000 holds bits 16 to 19; in the
// permitted-set case, only CapPrm has the bit, so the answer is no.
const CapabilityCase kCapabilityCases[] = {
    {"None", "Name:\tportolan\nCapInh:\t0000000000000000\nCapEff:\t0000000000000000\n", false},
    {"PtraceOnly", "Name:\tportolan\nCapEff:\t0000000000080000\nCapBnd:\t000001ffffffffff\n", true},
    {"Root", "Name:\tportolan\nCapEff:\t000001ffffffffff\n", true},
    {"OtherBitsOnly", "Name:\tportolan\nCapEff:\t0000000000070000\n", false},
    {"UpperCaseDigits", "Name:\tportolan\nCapEff:\t00000000000F0000\n", true},
    {"PermittedIsNotEffective", "Name:\tportolan\nCapPrm:\t0000000000080000\nCapEff:\t0000000000000000\n", false},
    {"NoField", "Name:\tportolan\n", false},
    {"EmptyField", "Name:\tportolan\nCapEff:\n", false},
    {"TooShort", "Name:\tportolan\nCapEff:\t8000\n", false},
    {"NotHexadecimal", "Name:\tportolan\nCapEff:\t00000000000x0000\n", false},
};

class CapabilityTest : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(CapabilityTest, OnlyTheEffectivePtraceBitLetsItSeeEveryProcess) {
  // The status text is passed directly, so no file is read.
  EXPECT_EQ(MayTraceEveryProcess(GetParam().status), GetParam().mayTrace);
}

INSTANTIATE_TEST_SUITE_P(Status, CapabilityTest, ::testing::ValuesIn(kCapabilityCases), portolan::testing::ParamName());

}  // namespace
}  // namespace portolan::linux
