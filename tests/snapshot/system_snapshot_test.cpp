// One snapshot over scripted sources: what each record holds, the order of
// the calls, and that everything obtained is released.

#include "snapshot/system_snapshot.h"

#include <gtest/gtest.h>

#include "snapshot/process_identity.h"
#include "tests/snapshot/fake_sources.h"

namespace portolan {
namespace {

using testing::Entry;
using testing::FakeSystem;

// Shared by both registered files so that each file's version strings are found under the same
// StringFileInfo path as the keys below.
const std::vector<std::byte> kUsTranslation{std::byte{0x09}, std::byte{0x04}, std::byte{0xE4}, std::byte{0x04}};

// Every test runs once per TCP row layout the fake tables encode; the snapshot member reads the
// fake's sources, so it must stay declared after the system member.
class SystemSnapshotTest : public ::testing::TestWithParam<TcpRowLayout> {
 protected:
  SystemSnapshotTest() : system(GetParam()) {
    // PID 0x80000001 lies above the signed 32-bit range and must come out as 2147483649, not as a
    // negative number.
    system.Processes->Entries = {Entry(0, "[System Process]"), Entry(4, "System"), Entry(700, "web.exe"),
                                 Entry(0x80000001U, "high.exe")};
    // Only PID 700 gets a scripted process result here, so only its records are expected to carry
    // a path and version strings.
    system.Processes->Processes[700] = {true, true, "C:\\web\\web.exe", true, {}};
    // Reached only through the path that PID 700's lookup gives; a record gets these strings only
    // when its process yields this exact path.
    system.Versions->Files["C:\\web\\web.exe"] = {
        kUsTranslation,
        {{"\\StringFileInfo\\040904E4\\FileDescription", "Web server"},
         {"\\StringFileInfo\\040904E4\\CompanyName", "Web Co"}}};
    // A listener and a loopback connection for TCP, and System's port 137 and web.exe's port 5353
    // for UDP; SetRows encodes them in the layout under test.
    system.Tables->SetRows({TcpRow{2, {0, 0, 0, 0}, 80, {0, 0, 0, 0}, 0, 700},
                            TcpRow{5, {127, 0, 0, 1}, 49152, {127, 0, 0, 1}, 80, 0x80000001U}},
                           {UdpRow{{0, 0, 0, 0}, 137, 4}, UdpRow{{192, 168, 0, 9}, 5353, 700}});
  }

  // Its Log records every call the fake sources receive, in order, along with counts of what is
  // obtained and still live.
  FakeSystem system;
  SystemSnapshot snapshot{system.Sources};
};

TEST_P(SystemSnapshotTest, FillsEveryFieldOfBothTables) {
  snapshot.GetTcpUdpTable();
  // One record per row, in table order, with an empty mark last; PID 0x80000001 gets its name from
  // the list but no path, description or company.
  const FileTable tcp{
      {2, "0.0.0.0", "80", "0.0.0.0", "0", "700", "web.exe", "C:\\web\\web.exe", "Web server", "Web Co", ""},
      {5, "127.0.0.1", "49152", "127.0.0.1", "80", "2147483649", "high.exe", "", "", "", ""}};
  // UDP records have state 0 and empty remote fields; PID 4 is named "System" from the list but
  // gets no path.
  const FileTable udp{{0, "0.0.0.0", "137", "", "", "4", "System", "", "", "", ""},
                      {0, "192.168.0.9", "5353", "", "", "700", "web.exe", "C:\\web\\web.exe", "Web server",
                       "Web Co", ""}};
  EXPECT_EQ(snapshot.TcpTable, tcp);
  EXPECT_EQ(snapshot.UdpTable, udp);
}

TEST_P(SystemSnapshotTest, TcpIsCompleteAndReleasedBeforeUdpIsAskedFor) {
  snapshot.GetTcpUdpTable();
  const testing::Ledger& log = system.Log;
  // IndexOf gives -1 for an absent event, so this assert keeps a missing UDP read from passing the
  // less-than checks below.
  const long udpRead = log.IndexOf("read udp");
  ASSERT_GE(udpRead, 0);
  EXPECT_LT(log.IndexOf("read tcp"), udpRead);
  // The TCP block is released before UDP is read, so at most one table block is held at a time.
  EXPECT_LT(log.IndexOf("~tcp block"), udpRead);
  // The last TCP row's owner lookup is logged before the UDP read, so TCP records are complete
  // before UDP is asked for.
  EXPECT_LT(log.IndexOf("refused 2147483649"), udpRead);  // the last TCP row's lookup
  // The process snapshot is the first event, is taken once, and is closed as the very last event,
  // so both tables share it.
  EXPECT_EQ(log.IndexOf("snapshot"), 0);                   // one process snapshot serves both
  EXPECT_EQ(log.Count("snapshot"), 1);
  EXPECT_EQ(log.Events.back(), "~snapshot");
}

// Marks set between calls must not survive the next call, on records that were marked and on
// records that were not.
TEST_P(SystemSnapshotTest, EveryMarkIsEmptyAfterEachCall) {
  snapshot.GetTcpUdpTable();
  for (File_Rec& record : snapshot.TcpTable) {
    record.Mark = "ok";
  }
  // Only one UDP record is marked, so the check below also covers records left at their default.
  snapshot.UdpTable.front().Mark = "ok";
  snapshot.GetTcpUdpTable();
  for (const FileTable* table : {&snapshot.TcpTable, &snapshot.UdpTable}) {
    for (const File_Rec& record : *table) {
      EXPECT_EQ(record.Mark, "");
    }
  }
}

TEST_P(SystemSnapshotTest, FailedTcpCallStillReadsUdp) {
  // With no TCP table scripted, every TCP read is refused.
  system.Tables->Tcp.reset();
  snapshot.GetTcpUdpTable();
  EXPECT_TRUE(snapshot.TcpTable.empty());
  EXPECT_TRUE(snapshot.TcpTableFailed);
  EXPECT_EQ(snapshot.UdpTable.size(), 2U);
  EXPECT_FALSE(snapshot.UdpTableFailed);
  // Three reads is the retry limit; UDP succeeds on its first read, so it is read only once.
  EXPECT_EQ(system.Log.Count("read tcp"), 3);
  EXPECT_EQ(system.Log.Count("read udp"), 1);
}

// The first call fills both tables, so the second call must clear their old records when it fails.
TEST_P(SystemSnapshotTest, FailedTablesGiveEmptyTablesThatSayTheyFailed) {
  snapshot.GetTcpUdpTable();
  system.Tables->Tcp.reset();
  system.Tables->Udp.reset();
  snapshot.GetTcpUdpTable();
  EXPECT_TRUE(snapshot.TcpTable.empty());
  EXPECT_TRUE(snapshot.UdpTable.empty());
  EXPECT_TRUE(snapshot.TcpTableFailed);
  EXPECT_TRUE(snapshot.UdpTableFailed);
  // Live counts what was obtained and not yet released; failed reads still leave nothing held.
  EXPECT_EQ(system.Log.Live, 0);
}

TEST_P(SystemSnapshotTest, ATableWithNoRowsIsNoFailure) {
  // Empty rows still give a valid block whose count is zero, so it is read once and not retried.
  system.Tables->SetRows({}, {});
  snapshot.GetTcpUdpTable();
  EXPECT_TRUE(snapshot.TcpTable.empty());
  EXPECT_FALSE(snapshot.TcpTableFailed);
  EXPECT_FALSE(snapshot.UdpTableFailed);
  EXPECT_EQ(system.Log.Count("read tcp"), 1);
}

// A table the system refuses now and then (Wine's owner table while
// connections come and go) is asked for again, three times in all, before it
// counts as failed; the next snapshot starts afresh.
TEST_P(SystemSnapshotTest, RefusedReadsAreTriedThreeTimesInAll) {
  struct Case {
    int failures;  // refusals before the system gives the table
    bool given;
    int reads;
  };
  // Up to two refusals, the third read gives the table; with three or more refusals the table
  // fails after exactly three reads, never more.
  const Case cases[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {3, false, 3}, {7, false, 3}};
  for (const Case& c : cases) {
    // Only the events are cleared, so each case's read counts stand alone while Obtained and Live
    // keep accumulating.
    system.Log.Events.clear();
    system.Tables->TcpFailures = c.failures;
    system.Tables->UdpFailures = c.failures;
    snapshot.GetTcpUdpTable();
    EXPECT_EQ(snapshot.TcpTableFailed, !c.given) << c.failures << " failures";
    EXPECT_EQ(snapshot.UdpTableFailed, !c.given) << c.failures << " failures";
    EXPECT_EQ(snapshot.TcpTable.size(), c.given ? 2U : 0U) << c.failures << " failures";
    EXPECT_EQ(snapshot.UdpTable.size(), c.given ? 2U : 0U) << c.failures << " failures";
    EXPECT_EQ(system.Log.Count("read tcp"), c.reads) << c.failures << " failures";
    EXPECT_EQ(system.Log.Count("read udp"), c.reads) << c.failures << " failures";
    system.Tables->TcpFailures = 0;
    system.Tables->UdpFailures = 0;
  }
}

TEST_P(SystemSnapshotTest, WithoutProcessSnapshotOnlyNamesAreEmpty) {
  // Without a process snapshot only names are lost; paths and version strings come from separate
  // per-PID lookups.
  system.Processes->SnapshotTaken = false;
  snapshot.GetTcpUdpTable();
  ASSERT_EQ(snapshot.TcpTable.size(), 2U);
  const File_Rec& web = snapshot.TcpTable.front();
  EXPECT_EQ(web.ProcessName, "");
  EXPECT_EQ(web.FilePath, "C:\\web\\web.exe");
  EXPECT_EQ(web.FileDescription, "Web server");
  EXPECT_EQ(snapshot.UdpTable.back().ProcessName, "");
  // A snapshot that was never made is never closed.
  EXPECT_EQ(system.Log.Count("~snapshot"), 0);  // nothing made, nothing closed
}

TEST_P(SystemSnapshotTest, EndedProcessKeepsItsEndpointFields) {
  // PID 700 stays in the process list but has no scripted result, so its name survives while its
  // path and version fields are empty.
  system.Processes->Processes.clear();
  snapshot.GetTcpUdpTable();
  const File_Rec& web = snapshot.TcpTable.front();
  EXPECT_EQ(web.PID, "700");
  EXPECT_EQ(web.LocalPort, "80");
  EXPECT_EQ(web.FilePath, "");
  EXPECT_EQ(web.FileDescription, "");
  EXPECT_EQ(web.Company, "");
}

TEST_P(SystemSnapshotTest, RepeatedCallsReleaseEverythingTheyObtain) {
  snapshot.GetTcpUdpTable();
  // The resources obtained by one call, used below as the expected cost of every later call.
  const int perCall = system.Log.Obtained;
  EXPECT_EQ(system.Log.Live, 0);
  // Live is checked after each call, so a leak is pinned to the call that caused it.
  for (int i = 1; i < 1000; ++i) {
    snapshot.GetTcpUdpTable();
    ASSERT_EQ(system.Log.Live, 0) << "after call " << i;
  }
  // Each call obtains exactly as much as the first, so nothing is cached between calls.
  EXPECT_EQ(system.Log.Obtained, 1000 * perCall);
  EXPECT_EQ(snapshot.TcpTable.size(), 2U);
}

// A recorded snapshot in which processes own several endpoints, some of them
// in both tables, and some lookups fail: every record is what the rules for
// one row give, while each process is looked up once.
TEST_P(SystemSnapshotTest, EachProcessIsLookedUpOnceWithThePerRowResults) {
  // A second list entry for PID 700 under another name; the first entry's name must win.
  system.Processes->Entries.push_back(Entry(700, "second entry of 700.exe"));
  // PID 900 has a path yet is absent from the process list, so its name stays empty while its path
  // is found.
  system.Processes->Processes[900] = {false, true, {}, true, "C:\\late\\late.exe"};  // not in the list
  // PID 4's lookup is refused, so its records keep only the name and endpoint fields.
  system.Processes->Processes[4] = {true, false, {}, false, {}};
  system.Versions->Files["C:\\late\\late.exe"] = {kUsTranslation,
                                                  {{"\\StringFileInfo\\040904E4\\CompanyName", "Late"}}};
  const Ipv4Address any{0, 0, 0, 0};
  const Ipv4Address host{10, 0, 0, 2};
  std::vector<TcpRow> tcp;
  std::vector<UdpRow> udp;
  // PIDs repeat and include 0, 4, 0x80000001 and 900; UDP takes them in reverse, so each PID owns
  // rows at different positions in the two tables.
  const std::uint32_t pids[] = {700, 700, 4, 0x80000001U, 900, 700, 0, 900, 4, 700, 0};
  for (std::size_t i = 0; i < std::size(pids); ++i) {
    // Ports from 1000 upward keep every row distinct.
    const auto port = static_cast<std::uint16_t>(1000 + i);
    tcp.push_back({5, host, port, {93, 184, 216, 34}, 443, pids[i]});
    udp.push_back({any, port, pids[std::size(pids) - 1 - i]});
  }
  system.Tables->SetRows(tcp, udp);
  snapshot.GetTcpUdpTable();

  const auto list = system.Processes->TakeSnapshot();
  // Builds each expected record from the single-row helpers, so the batched call must match them
  // row by row.
  const auto expectOwner = [&](const File_Rec& record, std::uint32_t pid) {
    const std::string path = GetProcessPath(*system.Processes, pid);
    const VersionStrings strings = GetFileVersionStrings(*system.Versions, path);
    EXPECT_EQ(record.PID, std::to_string(pid));
    EXPECT_EQ(record.ProcessName, GetProcessName(list.get(), pid)) << pid;
    EXPECT_EQ(record.FilePath, path) << pid;
    EXPECT_EQ(record.FileDescription, strings.FileDescription) << pid;
    EXPECT_EQ(record.Company, strings.Company) << pid;
  };
  ASSERT_EQ(snapshot.TcpTable.size(), tcp.size());
  ASSERT_EQ(snapshot.UdpTable.size(), udp.size());
  for (std::size_t i = 0; i < tcp.size(); ++i) {
    expectOwner(snapshot.TcpTable[i], tcp[i].OwningPid);
    expectOwner(snapshot.UdpTable[i], udp[i].OwningPid);
  }
  // Confirms that the first of PID 700's two list entries supplies the name.
  EXPECT_EQ(snapshot.TcpTable[0].ProcessName, "web.exe") << "the first entry of an ID";
  EXPECT_EQ(snapshot.TcpTable[0].FileDescription, "Web server");
  EXPECT_EQ(snapshot.TcpTable[4].FilePath, "C:\\late\\late.exe");
  EXPECT_EQ(snapshot.TcpTable[4].Company, "");

  // The comparison above looked everything up once more, row by row.
  const testing::Ledger& log = system.Log;
  // PID 700 owns 4 TCP and 4 UDP rows; the snapshot looked it up once and the comparison 8 times,
  // for example 1 + 8 = 9.
  EXPECT_EQ(log.Count("process 700"), 1 + 8);
  EXPECT_EQ(log.Count("version size C:\\web\\web.exe"), 1 + 8);
  // PID 900 owns 2 rows in each table, so the comparison adds 4 lookups to the snapshot's single
  // one; PID 4 is counted the same way below.
  EXPECT_EQ(log.Count("limited 900"), 1 + 4);
  EXPECT_EQ(log.Count("refused 4"), 1 + 4);
}

// Each test is named after its layout, OwnerPid or Row2.
INSTANTIATE_TEST_SUITE_P(Layouts, SystemSnapshotTest,
                         ::testing::Values(TcpRowLayout::OwnerPid, TcpRowLayout::Row2),
                         [](const auto& test) { return test.param == TcpRowLayout::Row2 ? "Row2" : "OwnerPid"; });

}  // namespace
}  // namespace portolan

namespace portolan {
namespace {

using testing::FakeSystem;

const Ipv6Address kAny6{};
// The loopback and link-local addresses are both expected to carry the v6-only mark.
const Ipv6Address kLoopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const Ipv6Address kLinkLocal{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22};
const Ipv6Address kMappedHost{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 2};
const Ipv6Address kMappedPeer{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 9};

// The IPv6 tables through the Windows shapes: records after the IPv4 ones,
// with their texts, the mapped endpoints as IPv4 records, and the v6-only
// mark the list hides by.
class Ipv6SnapshotTest : public ::testing::Test {
 protected:
  Ipv6SnapshotTest() {
    system.Processes->Entries = {testing::Entry(700, "web.exe")};
    system.Tables->SetRows({TcpRow{2, {0, 0, 0, 0}, 80, {0, 0, 0, 0}, 0, 700}}, {UdpRow{{0, 0, 0, 0}, 53, 700}});
    // Row fields are local address, local scope, local port, remote address, remote scope, remote
    // port, state and PID; scope 5 shows up as "%5" in the text.
    system.Tables->SetRows6({Tcp6Row{kAny6, 0, 80, kAny6, 0, 0, 2, 700},
                             Tcp6Row{kLoopback6, 0, 8080, kLoopback6, 0, 50000, 5, 700},
                             Tcp6Row{kLinkLocal, 5, 22, kLinkLocal, 5, 60000, 5, 700},
                             Tcp6Row{kMappedHost, 0, 80, kMappedPeer, 0, 41000, 5, 700}},
                            {Udp6Row{kAny6, 0, 5353, 700}, Udp6Row{kMappedHost, 0, 68, 700}});
  }

  // Each record as "LocalIP LocalPort RemoteIP RemotePort v6|v4 [only]".
  static std::vector<std::string> Texts(const FileTable& table) {
    std::vector<std::string> texts;
    for (const File_Rec& r : table) {
      texts.push_back(r.LocalIP + " " + r.LocalPort + " " + r.RemoteIP + " " + r.RemotePort +
                      (r.Ipv6 ? " v6" : " v4") + (r.Ipv6Only ? " only" : ""));
    }
    return texts;
  }

  FakeSystem system;
  SystemSnapshot snapshot{system.Sources};
};

TEST_F(Ipv6SnapshotTest, Ipv6RecordsFollowTheIpv4OnesWithTheirTexts) {
  snapshot.GetTcpUdpTable();
  // IPv4 rows come first and IPv6 rows follow in table order; "::" gets no only-mark, while
  // loopback and link-local do, and the mapped row turns into a v4 record.
  EXPECT_EQ(Texts(snapshot.TcpTable),
            (std::vector<std::string>{"0.0.0.0 80 0.0.0.0 0 v4", ":: 80 :: 0 v6", "::1 8080 ::1 50000 v6 only",
                                      "fe80::22%5 22 fe80::22%5 60000 v6 only", "10.0.0.2 80 10.0.0.9 41000 v4"}));
  EXPECT_EQ(Texts(snapshot.UdpTable),
            (std::vector<std::string>{"0.0.0.0 53   v4", ":: 5353   v6", "10.0.0.2 68   v4"}));
  for (const FileTable* table : {&snapshot.TcpTable, &snapshot.UdpTable}) {
    for (const File_Rec& record : *table) {
      EXPECT_EQ(record.ProcessName, "web.exe");
    }
  }
  // Record 1 is the "::" listener, and it keeps the state its row carried.
  EXPECT_EQ(snapshot.TcpTable[1].State, 2);
  EXPECT_FALSE(snapshot.Tcp6TableFailed);
  EXPECT_FALSE(snapshot.Udp6TableFailed);
}

// Each table is read, released and turned into records before the next is
// asked for; the owner is looked up once for all four.
TEST_F(Ipv6SnapshotTest, TablesAreReadInTurnAndOwnersOnce) {
  snapshot.GetTcpUdpTable();
  const testing::Ledger& log = system.Log;
  long last = -1;
  // Each table's read must come after the release of the previous block, and its own release after
  // its read, giving the order tcp, tcp6, udp, udp6.
  for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
    const long read = log.IndexOf(std::string("read ") + table);
    EXPECT_GT(read, last) << table;
    EXPECT_GT(log.IndexOf("~" + std::string(table) + " block"), read) << table;
    last = log.IndexOf("~" + std::string(table) + " block");
  }
  // PID 700 owns every row but is looked up only once; that single lookup logs two refused
  // accesses.
  EXPECT_EQ(log.Count("refused 700"), 2) << "both accesses of one lookup";
  EXPECT_EQ(log.Live, 0);
}

// An IPv6 table that cannot be read fails on its own; its mapped endpoints
// are left out where the IPv4 table of the protocol failed, as that table's
// rows are.
TEST_F(Ipv6SnapshotTest, FailedTablesFailOnTheirOwn) {
  // The IPv6 TCP table fails on its own; its mapped row goes with it, while the IPv4 row stays.
  system.Tables->Tcp6.reset();
  snapshot.GetTcpUdpTable();
  EXPECT_TRUE(snapshot.Tcp6TableFailed);
  EXPECT_FALSE(snapshot.TcpTableFailed);
  EXPECT_EQ(Texts(snapshot.TcpTable), (std::vector<std::string>{"0.0.0.0 80 0.0.0.0 0 v4"}));
  EXPECT_EQ(system.Log.Count("read tcp6"), 3);

  // Tcp6 also stays reset here; with the IPv4 UDP table failed, the mapped UDP6 row is dropped as
  // well, leaving only the "::" record.
  system.Tables->Udp.reset();
  snapshot.GetTcpUdpTable();
  EXPECT_TRUE(snapshot.UdpTableFailed);
  EXPECT_FALSE(snapshot.Udp6TableFailed);
  EXPECT_EQ(Texts(snapshot.UdpTable), (std::vector<std::string>{":: 5353   v6"}));
}

}  // namespace
}  // namespace portolan
