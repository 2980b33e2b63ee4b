// Reading a documented table call into a block of the process heap: one
// call while the table stays about as large as last time, again only with
// the size answered when the block was too small.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "win32/endpoint_tables.h"

namespace portolan::win32 {
namespace {

// Tests ReadSizedTable against GrowingTable, a fake table call that fills a block only when its
// room suffices and otherwise answers the size it needs. The caller's `needed` value is carried
// from one call to the next, so each test follows how many reads a snapshot takes, the room each
// read is given, and what `needed` holds afterwards. Further cases cover the bounded retries,
// other errors, the order flag being passed on, and the headroom TableRoom adds.
constexpr std::size_t kRowBytes = 4;

// A table of 4-byte rows that grows by `growth` rows after each of its
// first `growths` answers.
struct GrowingTable {
  explicit GrowingTable(ULONG startRows, int growthCount = 0, ULONG rowsPerGrowth = 1)
      : rows(startRows), growths(growthCount), growth(rowsPerGrowth) {}

  ULONG rows;
  int growths;
  ULONG growth;
  int reads = 0;
  std::vector<ULONG> rooms;  // the room each read was given

  // A 4-byte header plus four bytes per row, so 3 rows need 16 bytes and 5000 rows need 20004.
  ULONG Bytes() const { return static_cast<ULONG>(4 + kRowBytes * rows); }

  // Only the row count is written into the header; when the block is missing or too small, the
  // size is answered instead and the block is left alone.
  DWORD Read(void* block, ULONG* size) {
    ++reads;
    rooms.push_back(*size);
    const bool fits = block != nullptr && *size >= Bytes();
    if (fits) {
      std::memcpy(block, &rows, sizeof rows);
    } else {
      *size = Bytes();
    }
    // Growth comes after the answer, so the size just reported can already be too small for the
    // next read.
    if (growths > 0) {
      --growths;
      rows += growth;
    }
    return fits ? NO_ERROR : ERROR_INSUFFICIENT_BUFFER;
  }

  TableRead Reader() {
    // The order flag is ignored here; OrderIsPassedOn checks it with its own reader.
    return [this](void* block, ULONG* size, BOOL) { return Read(block, size); };
  }
};

DWORD RowsOf(const TableBlock& block) {
  DWORD rows = 0;
  std::memcpy(&rows, block.Bytes().data(), sizeof rows);
  return rows;
}

TEST(ReadSizedTableTest, ASmallTableTakesOneCallFromTheStart) {
  GrowingTable table{3};
  ULONG needed = 0;
  const auto block = ReadSizedTable(table.Reader(), TRUE, kRowBytes, needed);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(table.reads, 1);
  EXPECT_EQ(RowsOf(*block), 3U);
  EXPECT_EQ(needed, table.Bytes());
}

TEST(ReadSizedTableTest, LaterSnapshotsStartFromTheSizeNeededLastTime) {
  // 20004 bytes is more than the room given with no size known, so the first read only learns the
  // size.
  GrowingTable table{5000};
  ULONG needed = 0;
  ASSERT_NE(ReadSizedTable(table.Reader(), TRUE, kRowBytes, needed), nullptr);
  EXPECT_EQ(table.reads, 2) << "the first read learns the size";
  EXPECT_EQ(needed, table.Bytes());

  // Each size is within the headroom over the size needed just before; 4000 rows leave 16004, and
  // 4400 rows need 17604.
  for (const ULONG rows : {5000U, 5300U, 4000U, 4400U}) {
    table.rows = rows;
    table.reads = 0;
    const auto block = ReadSizedTable(table.Reader(), TRUE, kRowBytes, needed);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(table.reads, 1) << rows << " rows";
    EXPECT_EQ(RowsOf(*block), rows);
    EXPECT_EQ(needed, table.Bytes()) << "a smaller table needs less room next time";
  }
}

TEST(ReadSizedTableTest, ATableThatOutgrewItsRoomIsReadAgainWithTheSizeAnswered) {
  GrowingTable table{5000};
  ULONG needed = 0;
  ASSERT_NE(ReadSizedTable(table.Reader(), TRUE, kRowBytes, needed), nullptr);
  // 80004 bytes outgrows the room set from 20004. The table then grows to 20001 rows (80008
  // bytes), and the headroom on the answered size still covers it.
  table.rows = 20000;
  table.reads = 0;
  table.rooms.clear();
  table.growths = 1;  // it grows once more between the answer and the next read
  const auto block = ReadSizedTable(table.Reader(), TRUE, kRowBytes, needed);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(table.reads, 2);
  EXPECT_GE(table.rooms[1], 4 + kRowBytes * 20000) << "room for the answered size";
  EXPECT_EQ(RowsOf(*block), 20001U);
  EXPECT_GE(block->Bytes().size(), table.Bytes()) << "the block is the whole heap allocation";
}

TEST(ReadSizedTableTest, GivesUpAfterBoundedTries) {
  // Each read answers its size and then grows by 400000 bytes, more than any headroom.
  GrowingTable table{100000, 1000, 100000};  // outgrows every room it is given
  ULONG needed = 0;
  EXPECT_EQ(ReadSizedTable(table.Reader(), TRUE, kRowBytes, needed), nullptr);
  EXPECT_EQ(table.reads, kTableReadTries);
}

TEST(ReadSizedTableTest, AnotherErrorGivesNoTableAtOnce) {
  int reads = 0;
  const auto failing = [&reads](void*, ULONG* size, BOOL) {
    ++reads;
    *size = 0;
    return static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY);
  };
  ULONG needed = 4000;
  EXPECT_EQ(ReadSizedTable(failing, FALSE, kRowBytes, needed), nullptr);
  EXPECT_EQ(reads, 1) << "the snapshot asks again";
  EXPECT_EQ(needed, 4000U) << "a failed call teaches nothing of the size";
}

TEST(ReadSizedTableTest, OrderIsPassedOn) {
  // -5 is neither TRUE nor FALSE, so seeing TRUE proves the flag reached the reader.
  BOOL seen = -5;
  const auto reader = [&seen](void*, ULONG*, BOOL order) {
    seen = order;
    return static_cast<DWORD>(ERROR_NOT_SUPPORTED);
  };
  ULONG needed = 0;
  ReadSizedTable(reader, TRUE, kRowBytes, needed);
  EXPECT_EQ(seen, TRUE);
}

TEST(TableRoomTest, HeadroomGrowsWithTheTableAndNeverWraps) {
  EXPECT_GT(TableRoom(0, 28), 4U + 28U * 2500U) << "the first read of a busy desktop's table";
  EXPECT_GT(TableRoom(100000, 28), 100000U + 100000U / 10U);
  // Near the top of ULONG, the room stops at the maximum instead of wrapping.
  EXPECT_EQ(TableRoom(0xFFFFFFF0U, 28), 0xFFFFFFFFU);
}

}  // namespace
}  // namespace portolan::win32
