// The remote host column over a scripted lookup on real workers: names come
// in batches and only their rows are painted again, each address is asked
// once, listeners, UDP rows and wildcards are never asked, the option off
// asks nothing and empties the column, a refresh or the window's end while
// lookups run, and the column's place and sort.
//
// Threads: the test's thread is the window's; it runs what the workers post,
// as the message loop would.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/columns.h"
#include "tests/desktop/fake_host_lookup.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"
#include "tests/ui/recording_peer.h"

namespace portolan::testing {
namespace {

using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

constexpr int kHostColumn = ColumnIndex(Col::RemoteHost);

// A TCP connection from local port `port` to `remote`, in `state`.
File_Rec To(const std::string& remote, const std::string& port, std::int32_t state = 5) {
  File_Rec entry = Tcp(port, state);
  entry.RemoteIP = remote;
  return entry;
}

class HostNamesTest : public ::testing::Test {
 protected:
  HostNamesTest() {
    lookup->SetName("192.0.2.1", "one.example");
    lookup->SetName("192.0.2.2", "Two.example");
    lookup->SetName("2001:db8::3", "three.example");
    peer->OnChange = [this](ui::TChange what) {
      if (what == ui::TChange::RowTexts) {
        Strings rows;
        for (const ui::TTreeListNode* node : form->VTS.RowsToRepaint()) {
          rows.push_back(std::as_const(form->VTS).NodeData(*node).LocalPort);
        }
        repainted.push_back(rows);
      }
    };
  }

  static Desktop WithNames(FakeDesktop& fake, std::shared_ptr<HostLookup> names) {
    Desktop desktop = fake.Get();
    desktop.hostNames = std::move(names);
    return desktop;
  }
  void Fill(FileTable tcp, FileTable udp = {}) {
    desktop.snapshot.SetNext(std::move(tcp), std::move(udp));
    form->DoCreate();
  }
  void Refresh(FileTable tcp, FileTable udp = {}) {
    desktop.snapshot.SetNext(std::move(tcp), std::move(udp));
    form->BTNRefresh.Click();
  }
  // Runs what the workers post until `done` holds; false if it never did.
  bool RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (!desktop.windowThread.RunNext(FakeHostLookup::kPatience)) {
        return false;
      }
    }
    return true;
  }
  // Runs what the workers post until nothing more comes for a while.
  void Drain() {
    while (desktop.windowThread.RunNext(milliseconds(100))) {
    }
  }
  // The host column of the row from local port `port`.
  std::string Host(const std::string& port) {
    for (ui::TTreeListNode* node = form->VTS.GetFirst(); node != nullptr; node = form->VTS.GetNextSibling(node)) {
      if (std::as_const(form->VTS).NodeData(*node).LocalPort == port) {
        return form->VTS.GetText(node, kHostColumn);
      }
    }
    ADD_FAILURE() << "no row from port " << port;
    return {};
  }
  std::vector<std::string> HostColumn() {
    std::vector<std::string> hosts;
    for (ui::TTreeListNode* node = form->VTS.GetFirst(); node != nullptr; node = form->VTS.GetNextSibling(node)) {
      hosts.push_back(form->VTS.GetText(node, kHostColumn));
    }
    return hosts;
  }
  std::size_t AllCalls() {
    std::size_t calls = 0;
    for (const char* address : {"192.0.2.1", "192.0.2.2", "2001:db8::3", "0.0.0.0", "::", "10.0.0.9", ""}) {
      calls += lookup->Calls(address);
    }
    return calls;
  }

  std::shared_ptr<FakeHostLookup> lookup = std::make_shared<FakeHostLookup>();
  FakeDesktop desktop;
  std::optional<TFormPortolan> form{std::in_place, WithNames(desktop, lookup)};
  std::optional<RecordingPeer> peer{std::in_place, form->VTS};
  std::vector<Strings> repainted;  // the local ports of the rows of each repaint notice
};

TEST_F(HostNamesTest, NamesFillOnlyTheRowsOfTheirAddresses) {
  lookup->SetOpen(false);
  Fill({To("192.0.2.1", "1"), To("192.0.2.2", "2"), To("192.0.2.1", "3"), To("2001:db8::3", "4"),
        To("192.0.2.9", "5"), To("0.0.0.0", "6", 2), To("192.0.2.1", "7", 2)},
       {Udp("8")});
  ASSERT_TRUE(lookup->WaitRunning(4));
  EXPECT_EQ(HostColumn(), Strings(8, "")) << "nothing is shown before its answer";
  lookup->SetOpen(true);
  ASSERT_TRUE(RunUntil([&] { return Host("4") == "three.example" && Host("2") == "Two.example" && Host("1") != ""; }));
  ASSERT_TRUE(lookup->WaitDone(4));
  Drain();
  EXPECT_EQ(Host("1"), "one.example");
  EXPECT_EQ(Host("3"), "one.example");
  EXPECT_EQ(Host("5"), "") << "an address without a name";
  EXPECT_EQ(Host("6"), "") << "a listener";
  EXPECT_EQ(Host("7"), "") << "a listener, whatever its address";
  EXPECT_EQ(Host("8"), "") << "a UDP row";
  // Each batch painted its own rows again, in one notice, and nothing else.
  std::multiset<std::string> painted;
  for (const Strings& batch : repainted) {
    EXPECT_FALSE(batch.empty());
    painted.insert(batch.begin(), batch.end());
  }
  EXPECT_EQ(painted, (std::multiset<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(lookup->Calls("0.0.0.0"), 0U);
  EXPECT_EQ(lookup->Calls("192.0.2.1"), 1U) << "asked once for three rows, one of them a listener";
}

TEST_F(HostNamesTest, ARefreshAsksOnlyForAddressesNotSeen) {
  Fill({To("192.0.2.1", "1")});
  ASSERT_TRUE(RunUntil([&] { return Host("1") == "one.example"; }));
  Refresh({To("192.0.2.1", "1"), To("192.0.2.1", "2"), To("192.0.2.2", "3")});
  EXPECT_EQ(Host("2"), "one.example") << "a new row of a known address shows its name at once";
  ASSERT_TRUE(RunUntil([&] { return Host("3") == "Two.example"; }));
  EXPECT_EQ(lookup->Calls("192.0.2.1"), 1U);
  EXPECT_EQ(lookup->Calls("192.0.2.2"), 1U);
}

// Rows deleted while their lookup runs, and rows added meanwhile: the names
// that come fill the rows there are.
TEST_F(HostNamesTest, ARefreshWhileLookupsRun) {
  lookup->SetOpen(false);
  Fill({To("192.0.2.1", "1"), To("192.0.2.2", "2")});
  ASSERT_TRUE(lookup->WaitRunning(2));
  Refresh({To("192.0.2.2", "2"), To("2001:db8::3", "3"), To("192.0.2.1", "4")});
  lookup->SetOpen(true);
  ASSERT_TRUE(RunUntil([&] { return Host("2") != "" && Host("3") != "" && Host("4") != ""; }));
  EXPECT_EQ(Host("4"), "one.example");
  EXPECT_EQ(lookup->Calls("192.0.2.1"), 1U);
}

struct StoredNamesCase {
  std::string name;
  std::optional<std::string> stored;
  bool on;
};

class ResolveNamesStoredTest : public HostNamesTest, public ::testing::WithParamInterface<StoredNamesCase> {};

TEST_P(ResolveNamesStoredTest, TheOptionIsReadLikeTheOthers) {
  if (GetParam().stored) {
    desktop.settings.Values["Set.ResolveNames"] = *GetParam().stored;
  }
  Fill({To("192.0.2.1", "1")});
  EXPECT_EQ(form->NResolveNames.Checked(), GetParam().on);
  if (GetParam().on) {
    ASSERT_TRUE(RunUntil([&] { return Host("1") == "one.example"; }));
  } else {
    EXPECT_FALSE(desktop.windowThread.RunNext(milliseconds(100)));
    EXPECT_EQ(AllCalls(), 0U);
  }
}

INSTANTIATE_TEST_SUITE_P(Stored, ResolveNamesStoredTest,
                         ::testing::Values(StoredNamesCase{"Missing", std::nullopt, true}, StoredNamesCase{"Off", "0", false},
                                           StoredNamesCase{"On", "1", true}, StoredNamesCase{"NoInteger", "no", true}),
                         ParamName());

// Off, no lookup is made, not even for a refresh's new rows, and the column
// is empty; on again, the rows there are are asked for.
TEST_F(HostNamesTest, TheOptionOffAsksNothingAndEmptiesTheColumn) {
  Fill({To("192.0.2.1", "1")});
  ASSERT_TRUE(RunUntil([&] { return Host("1") == "one.example"; }));
  form->NResolveNames.Click();
  EXPECT_FALSE(form->NResolveNames.Checked());
  EXPECT_EQ(desktop.settings.Values["Set.ResolveNames"], "0");
  EXPECT_EQ(Host("1"), "");
  Refresh({To("192.0.2.1", "1"), To("192.0.2.2", "2")});
  EXPECT_FALSE(desktop.windowThread.RunNext(milliseconds(100)));
  EXPECT_EQ(lookup->Calls("192.0.2.2"), 0U);
  EXPECT_EQ(HostColumn(), Strings(2, ""));
  form->NResolveNames.Click();
  EXPECT_EQ(desktop.settings.Values["Set.ResolveNames"], "1");
  EXPECT_EQ(Host("1"), "one.example") << "a name known before";
  ASSERT_TRUE(RunUntil([&] { return Host("2") == "Two.example"; }));
}

// Turned off while lookups wait: those not started are never made.
TEST_F(HostNamesTest, TurningTheOptionOffDropsTheLookupsWaiting) {
  lookup->SetOpen(false);
  FileTable rows;
  for (int i = 1; i <= 10; ++i) {
    rows.push_back(To("198.51.100." + std::to_string(i), std::to_string(i)));
  }
  Fill(rows);
  ASSERT_TRUE(lookup->WaitRunning(NameResolver::kMaxLookups));
  form->NResolveNames.Click();
  lookup->SetOpen(true);
  ASSERT_TRUE(lookup->WaitDone(NameResolver::kMaxLookups));
  Drain();
  std::size_t calls = 0;
  for (int i = 1; i <= 10; ++i) {
    calls += lookup->Calls("198.51.100." + std::to_string(i));
  }
  EXPECT_EQ(calls, NameResolver::kMaxLookups);
}

TEST_F(HostNamesTest, ClosingWhileLookupsRunNeitherWaitsNorDelivers) {
  lookup->SetOpen(false);
  Fill({To("192.0.2.1", "1"), To("192.0.2.2", "2")});
  ASSERT_TRUE(lookup->WaitRunning(2));
  peer.reset();
  const auto before = std::chrono::steady_clock::now();
  form.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  lookup->SetOpen(true);
  ASSERT_TRUE(lookup->WaitDone(2));
  EXPECT_FALSE(desktop.windowThread.RunNext(milliseconds(100)));
}

// The column sorts by its text, ASCII letters folded; rows move as their
// names come.
TEST_F(HostNamesTest, TheColumnSortsAsText) {
  form->VTS.Header().SetSortColumn(kHostColumn);
  form->VTS.Header().SetSortDirection(ui::TSortDirection::Ascending);
  Fill({To("192.0.2.1", "1"), To("192.0.2.9", "2"), To("192.0.2.2", "3")});
  ASSERT_TRUE(lookup->WaitDone(3));
  ASSERT_TRUE(RunUntil([&] { return Host("1") != "" && Host("3") != ""; }));
  EXPECT_EQ(HostColumn(), (Strings{"", "one.example", "Two.example"}));
  form->VTS.Header().SetSortDirection(ui::TSortDirection::Descending);
  EXPECT_EQ(HostColumn(), (Strings{"Two.example", "one.example", ""}));
}

// The column stands last in the table, so that every other keeps its
// number, and is shown right after the remote port.
TEST_F(HostNamesTest, TheColumnIsLastAndShownAfterTheRemotePort) {
  EXPECT_EQ(kHostColumn, kColumnCount - 1);
  EXPECT_EQ(form->VTS.Header().Columns()[static_cast<std::size_t>(kHostColumn)].Text, "远程主机");
  const std::vector<int> shown = form->VTS.Header().ShownColumns();
  const auto port = std::find(shown.begin(), shown.end(), ColumnIndex(Col::RemotePort));
  ASSERT_NE(port, shown.end());
  ASSERT_NE(port + 1, shown.end());
  EXPECT_EQ(*(port + 1), kHostColumn);
  EXPECT_EQ(shown.back(), ColumnIndex(Col::Manage));
}

}  // namespace
}  // namespace portolan::testing
