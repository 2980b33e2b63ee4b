// The program's hashed merge against the plain linear search, over random
// snapshot sequences with repeated keys, loopback connections, state
// changes and the user changing the sort, the selection and the show-local
// option in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/mainwindow/linear_entry_finder.h"
#include "tests/mainwindow/list_fixture.h"

namespace portolan::testing {
namespace {

class SnapshotGenerator {
 public:
  explicit SnapshotGenerator(unsigned seed) : random_(seed) {}

  // Draws the PID, local address, port and name from small fixed pools, so equal keys turn up
  // often. About 70% of entries also get a path, description and company. Only TCP entries get a
  // state and a remote end. Every draw advances the one engine, so changing the order of draws
  // changes every sequence a seed gives.
  File_Rec Entry(bool tcp) {
    static constexpr const char* kPids[] = {"0", "4", "100", "200"};
    static constexpr const char* kAddresses[] = {"127.0.0.1", "10.0.0.2", "0.0.0.0", "192.168.0.10"};
    static constexpr const char* kPorts[] = {"80", "443", "8080", "53", "9"};
    static constexpr const char* kNames[] = {"a.exe", "ab", "ab.exe", "System", "", "svchost.exe"};
    File_Rec entry;
    entry.PID = Pick(kPids);
    entry.LocalIP = Pick(kAddresses);
    entry.LocalPort = Pick(kPorts);
    entry.ProcessName = Pick(kNames);
    if (Chance(70)) {
      entry.FilePath = (Chance(50) ? "C:\\A\\" : "D:\\B\\") + entry.ProcessName;
      entry.FileDescription = "desc " + entry.ProcessName;
      entry.Company = Chance(50) ? "Maker" : "";
    }
    if (tcp) {
      // `random_() % 14` gives states 0 through 13.
      entry.State = static_cast<std::int32_t>(random_() % 14);
      entry.RemoteIP = Pick(kAddresses);
      entry.RemotePort = Pick(kPorts);
    }
    return entry;
  }

  // The next snapshot: most entries stay, some change state or details,
  // some go, some come, sometimes in another order.
  FileTable Next(const FileTable& previous, bool tcp) {
    FileTable next;
    for (const File_Rec& entry : previous) {
      // Each earlier entry is dropped with a 15% chance. Kept entries may change state (TCP only,
      // 20%) or be renamed (5%). A renamed entry keeps its PID, addresses and ports, so it should
      // match its old row rather than appear as new.
      if (Chance(15)) {
        continue;
      }
      File_Rec kept = entry;
      if (tcp && Chance(20)) {
        kept.State = static_cast<std::int32_t>(random_() % 14);
      }
      if (Chance(5)) {
        kept.ProcessName = "renamed.exe";
      }
      next.push_back(kept);
    }
    // Between 0 and 7 fresh entries are appended, each made by Entry.
    const std::size_t added = random_() % 8;
    for (std::size_t i = 0; i < added; ++i) {
      next.push_back(Entry(tcp));
    }
    if (Chance(20)) {
      // The shuffle uses the same engine, so the new order is fixed by the seed too.
      std::shuffle(next.begin(), next.end(), random_);
    }
    return next;
  }

  // True when a draw mod 100 falls below percent, so Chance(0) is never true and Chance(100)
  // always is.
  bool Chance(unsigned percent) { return random_() % 100 < percent; }
  // Returns 0 for a count of 0 instead of dividing by zero. Callers still check for emptiness
  // before indexing, as the duplicate step does.
  std::size_t Below(std::size_t count) { return count == 0 ? 0 : random_() % count; }

 private:
  template <std::size_t N>
  const char* Pick(const char* const (&values)[N]) {
    return values[random_() % N];
  }

  std::mt19937 random_;
};

// The desktops are declared before the forms, so each is built before the form that takes it and
// destroyed after it. Only the reference form gets a LinearEntryFinder.
struct Pair {
  FakeDesktop fastDesktop;
  FakeDesktop referenceDesktop;
  TFormPortolan fast{fastDesktop.Get()};
  TFormPortolan reference{referenceDesktop.Get(), std::make_unique<LinearEntryFinder>()};

  void SetNext(const FileTable& tcp, const FileTable& udp) {
    // Both desktops get the same tables, so the next refresh of each form sees identical input.
    fastDesktop.snapshot.SetNext(tcp, udp);
    referenceDesktop.snapshot.SetNext(tcp, udp);
  }
  template <typename Action>
  void Both(Action action) {
    action(fast);
    action(reference);
  }
};

void ExpectSame(const Pair& pair, int step) {
  SCOPED_TRACE("step " + std::to_string(step));
  // Rows are compared with ASSERT, so later checks are skipped for that step. The snapshot tables
  // are compared too, which covers the marks that matching leaves on their entries.
  ASSERT_EQ(RowsOf(pair.fast), RowsOf(pair.reference));
  EXPECT_EQ(SelectedIndex(pair.fast), SelectedIndex(pair.reference));
  const auto focused = [](const TFormPortolan& form) {
    // The focused row is compared by its index, with -1 when nothing is focused.
    return form.VTS.FocusedNode() == nullptr ? -1 : static_cast<long>(form.VTS.Index(form.VTS.FocusedNode()));
  };
  EXPECT_EQ(focused(pair.fast), focused(pair.reference));
  EXPECT_EQ(pair.fast.LabAppCount.Caption(), pair.reference.LabAppCount.Caption());
  EXPECT_EQ(pair.fast.LabNetCount.Caption(), pair.reference.LabNetCount.Caption());
  ASSERT_NE(pair.fast.LastSnapshot(), nullptr);
  ASSERT_NE(pair.reference.LastSnapshot(), nullptr);
  EXPECT_EQ(pair.fast.LastSnapshot()->TcpTable, pair.reference.LastSnapshot()->TcpTable);
  EXPECT_EQ(pair.fast.LastSnapshot()->UdpTable, pair.reference.LastSnapshot()->UdpTable);
}

class MergeAgainstReference : public ::testing::TestWithParam<unsigned> {};

TEST_P(MergeAgainstReference, SameRowsOrderMarkersSelectionAndCounts) {
  SnapshotGenerator generator(GetParam());
  FileTable tcp;
  FileTable udp;
  for (int i = 0; i < 30; ++i) {
    tcp.push_back(generator.Entry(true));
    udp.push_back(generator.Entry(false));
  }
  Pair pair;
  pair.SetNext(tcp, udp);
  pair.Both([](TFormPortolan& form) { form.DoCreate(); });
  ExpectSame(pair, 0);

  // A fatal failure inside ExpectSame only returns from that helper, so the loop checks
  // HasFatalFailure itself to stop at the first divergence.
  for (int step = 1; step <= 150 && !HasFatalFailure(); ++step) {
    if (generator.Chance(10)) {
      const bool show = generator.Chance(50);
      pair.Both([&](TFormPortolan& form) { form.CBShowLocal.SetChecked(show); });
    }
    if (generator.Chance(10)) {
      // Below(16) - 1 gives a column from -1 through 14.
      const int column = static_cast<int>(generator.Below(16)) - 1;
      const auto direction =
          generator.Chance(50) ? ui::TSortDirection::Ascending : ui::TSortDirection::Descending;
      pair.Both([&](TFormPortolan& form) {
        form.VTS.Header().SetSortColumn(column);
        form.VTS.Header().SetSortDirection(direction);
      });
    }
    if (generator.Chance(30)) {
      // The index is drawn from the fast form's count alone. The last ExpectSame has shown both
      // forms hold the same rows.
      const std::size_t index = generator.Below(pair.fast.VTS.TotalCount());
      const bool select = generator.Chance(80);
      pair.Both([&](TFormPortolan& form) {
        ui::TTreeListNode* node = NodeAt(form, index);
        form.VTS.SetSelected(node, select);
        form.VTS.SetFocusedNode(node);
      });
    }
    if (generator.Chance(20)) {
      // Occasionally the same keys twice in a row.
      const std::size_t at = generator.Below(tcp.size());
      if (!tcp.empty()) {
        tcp.push_back(tcp[at]);
      }
    }
    if (generator.Chance(25)) {
      // Time passes: some highlights fade and the rows of gone endpoints
      // leave, as they do between refreshes. Without it the gone rows pile
      // up, and the lists are mostly old red rows.
      const int ticks = static_cast<int>(generator.Below(static_cast<std::size_t>(HighlightTicks(pair.fast)) + 1));
      pair.Both([&](TFormPortolan& form) {
        for (int i = 0; i < ticks; ++i) {
          form.TimerHighlight.Tick();
        }
      });
    }
    // With a 3% chance the TCP table empties. Later steps then grow it again only from Entry,
    // because Next keeps nothing of an empty table.
    tcp = generator.Chance(3) ? FileTable{} : generator.Next(tcp, true);
    udp = generator.Next(udp, false);
    pair.SetNext(tcp, udp);
    pair.Both([](TFormPortolan& form) { form.BTNRefresh.Click(); });
    ExpectSame(pair, step);
  }
}

// Range excludes its end, so seeds 1 through 8 run.
INSTANTIATE_TEST_SUITE_P(Seeds, MergeAgainstReference, ::testing::Range(1U, 9U));

// The index is let go after each merge: a released finder finds nothing,
// and one built again finds the new tables' entries.
TEST(HashedEntryFinderTest, FindsNothingOnceReleasedAndAgainOnceReset) {
  FileTable tcp{Tcp("80"), Tcp("443")};
  FileTable udp{Udp("53")};
  TMyRec tcpRow;
  tcpRow.PID = "100";
  tcpRow.LocalIP = "10.0.0.2";
  tcpRow.LocalPort = "443";
  tcpRow.RemoteIP = "10.0.0.9";
  tcpRow.RemotePort = "443";
  TMyRec udpRow = tcpRow;
  udpRow.LocalPort = "53";
  HashedEntryFinder finder;
  // The finder returns pointers into the tables given to Reset. The checks below compare
  // addresses, not values.
  finder.Reset(tcp, udp);
  EXPECT_EQ(finder.FindTcp(tcpRow), &tcp[1]);
  EXPECT_EQ(finder.FindUdp(udpRow), &udp[0]);

  finder.Release();
  EXPECT_EQ(finder.FindTcp(tcpRow), nullptr);
  EXPECT_EQ(finder.FindUdp(udpRow), nullptr);
  // Looking ahead after Release must not bring back any entry.
  finder.AnticipateTcp(tcpRow);  // nothing to look ahead in
  EXPECT_EQ(finder.FindTcp(tcpRow), nullptr);

  FileTable nextTcp{Tcp("443"), Tcp("8080")};
  FileTable nextUdp;
  // After a Reset with an empty UDP table, UDP lookups find nothing while TCP finds the new
  // table's entry.
  finder.Reset(nextTcp, nextUdp);
  finder.AnticipateTcp(tcpRow);
  EXPECT_EQ(finder.FindTcp(tcpRow), &nextTcp[0]);
  EXPECT_EQ(finder.FindUdp(udpRow), nullptr);
}

}  // namespace
}  // namespace portolan::testing
