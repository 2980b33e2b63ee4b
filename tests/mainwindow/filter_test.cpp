// The filter box: which rows a text shows, and how the list, its selection
// and its counts follow the box through typing and refreshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "forms/portolan_texts.h"
#include "mainwindow/row_filter.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"
#include "tests/ui/recording_peer.h"

namespace portolan::testing {
namespace {

// ---- Which rows a text matches ----------------------------------------------

// A browser's connection, a database's listener, a UDP socket of a system
// service and the System process without a path.
std::vector<TMyRec> SomeRecords() {
  // Four rows with distinct process names, so each case in kFilterCases can name the rows it shows
  // by process name alone. The UDP row has an empty State and empty remote cells. System has no
  // path, description or company. Only postgres has "md", and only in Mark, which is how
  // MarkIsNotShownSoNotSearched tells whether Mark is searched.
  return {
      TMyRec{.Protocol = "TCP",
             .State = "已建立",
             .LocalIP = "10.0.0.2",
             .LocalPort = "50000",
             .RemoteIP = "142.250.1.1",
             .RemotePort = "443",
             .PID = "4242",
             .ProcessName = "chrome.exe",
             .FilePath = "C:\\Program Files\\Google\\chrome.exe",
             .FileDescription = "Google Chrome",
             .Company = "Google LLC",
             .Mark = "add"},
      TMyRec{.Protocol = "TCP",
             .State = "监听",
             .LocalIP = "0.0.0.0",
             .LocalPort = "5432",
             .RemoteIP = "0.0.0.0",
             .RemotePort = "0",
             .PID = "812",
             .ProcessName = "postgres.exe",
             .FilePath = "C:\\PG\\bin\\postgres.exe",
             .FileDescription = "PostgreSQL Server",
             .Company = "PostgreSQL Global Development Group",
             .Mark = "md"},
      TMyRec{.Protocol = "UDP",
             .State = "",
             .LocalIP = "0.0.0.0",
             .LocalPort = "5353",
             .RemoteIP = "",
             .RemotePort = "",
             .PID = "1234",
             .ProcessName = "svchost.exe",
             .FilePath = "C:\\Windows\\System32\\svchost.exe",
             .FileDescription = "Host Process",
             .Company = "Microsoft Corporation",
             .Mark = ""},
      TMyRec{.Protocol = "TCP",
             .State = "监听",
             .LocalIP = "0.0.0.0",
             .LocalPort = "445",
             .RemoteIP = "0.0.0.0",
             .RemotePort = "0",
             .PID = "4",
             .ProcessName = "System",
             .FilePath = "",
             .FileDescription = "",
             .Company = "",
             .Mark = ""},
  };
}

// One filter text and the rows it must show, checked against SomeRecords by both RowFilterTest
// tests.
struct FilterTextCase {
  std::string name;
  std::string text;
  std::set<std::string> shown;  // the process names of the rows it matches
};

// Every process name in SomeRecords: what an empty or blank text must show.
const std::set<std::string> kAll = {"chrome.exe", "postgres.exe", "svchost.exe", "System"};

// Worked cases: "44" is plain text, so it matches chrome through RemotePort "443" and System
// through LocalPort "445". ":44" is a port word and must equal a whole port, so it matches
// nothing. ":0443" still reads as port 443. "pid:12" must equal a PID, so it misses 1234. "pid:"
// has no digits, so it is plain text, and no cell holds it.
const FilterTextCase kFilterCases[] = {
    {"Empty", "", kAll},
    {"OnlySpaces", "  \t ", kAll},
    {"ProcessName", "chrome", {"chrome.exe"}},
    {"AsciiCaseIgnored", "CHROME.Exe", {"chrome.exe"}},
    {"EveryWordMustMatch", "google  chrome", {"chrome.exe"}},
    {"WordsInDifferentCells", "postgres :5432", {"postgres.exe"}},
    {"NoRowHoldsBothWords", "chrome postgres", {}},
    {"NoMatch", "nothing-like-it", {}},
    {"PortWordIsTheRemotePort", ":443", {"chrome.exe"}},
    {"PortWordIsTheLocalPort", ":5353", {"svchost.exe"}},
    {"PortWordIsExactNotAPart", ":44", {}},
    {"PortWordWithLeadingZeros", ":0443", {"chrome.exe"}},
    {"DigitsAloneArePartOfAnyText", "44", {"chrome.exe", "System"}},
    {"PidWord", "pid:1234", {"svchost.exe"}},
    {"PidWordInCapitals", "PID:812", {"postgres.exe"}},
    {"PidWordIsExact", "pid:12", {}},
    {"PidWithoutDigitsIsPlainText", "pid:", {}},
    {"Protocol", "udp", {"svchost.exe"}},
    {"Address", "142.250.", {"chrome.exe"}},
    {"StateText", "监听", {"postgres.exe", "System"}},
    {"Path", "system32", {"svchost.exe"}},
    {"DescriptionWords", "host process", {"svchost.exe"}},
    {"Company", "microsoft", {"svchost.exe"}},
    {"MarkIsNotShownSoNotSearched", "md", {}},
    {"RegularExpressionIsPlainText", "chrom.*", {}},
};

class RowFilterTest : public ::testing::TestWithParam<FilterTextCase> {};

TEST_P(RowFilterTest, ShowsTheRowsHoldingEveryWord) {
  const FilterTextCase& c = GetParam();
  // The filter is built once from the text, and every row is asked through the same object.
  const RowFilter filter(c.text);
  std::set<std::string> shown;
  for (const TMyRec& row : SomeRecords()) {
    if (filter.Matches(row)) {
      shown.insert(row.ProcessName);
    }
  }
  // A set is compared, so the order of SomeRecords plays no part.
  EXPECT_EQ(shown, c.shown) << "text \"" << c.text << "\"";
  // Active is expected exactly when the text holds a character other than space or tab, so "Empty"
  // and "OnlySpaces" are inactive and show every row.
  EXPECT_EQ(filter.Active(), c.text.find_first_not_of(" \t") != std::string::npos);
}

// A pass looks a process's texts through once: each row's own texts still
// decide for it. Every record has a sibling of the same process (sharing
// its texts) on another protocol, state, address and ports.
TEST_P(RowFilterTest, APassAnswersAsEachRowAlone) {
  const FilterTextCase& c = GetParam();
  const RowFilter filter(c.text);
  // The pass is made over the filter and answers for the same rows the filter answers for
  // directly.
  RowFilter::Pass pass(filter);
  for (const TMyRec& row : SomeRecords()) {
    // The sibling keeps PID, name, path, description and company, the process-level texts. It
    // changes the cells that belong to one connection.
    TMyRec sibling = row;
    sibling.Protocol = row.Protocol == "TCP" ? "UDP" : "TCP";
    // Code 11's state name stands in for a state no record in SomeRecords holds.
    sibling.State = TFormPortolan::TcpStateName(11);
    sibling.LocalIP = "192.168.9.9";
    sibling.LocalPort = "8080";
    sibling.RemotePort = "";
    const TMyRec& shared = sibling;
    // The order row, sibling, row asks about one process three times. With ":443", chrome's row
    // matches through RemotePort. Its sibling has RemotePort "" and LocalPort "8080", so it must
    // not match. The third ask must then say yes again, so no answer may carry over from one row
    // of the process to the next.
    for (const TMyRec* each : {&row, &shared, &row}) {
      EXPECT_EQ(pass.Matches(*each), filter.Matches(*each))
          << "text \"" << c.text << "\", " << each->ProcessName << " on " << each->Protocol << " "
          << each->LocalPort;
    }
  }
}

// Both RowFilterTest tests run over every case in kFilterCases.
INSTANTIATE_TEST_SUITE_P(Texts, RowFilterTest, ::testing::ValuesIn(kFilterCases), ParamName());

// Whether a new text can only hide rows that the older one shows.
struct NarrowCase {
  std::string name;
  std::string older;
  std::string newer;
  // The expected result of RowFilter(newer).Narrows(RowFilter(older)).
  bool narrows;
};

// Narrowing holds when every older word is still asked for, possibly with more letters. For
// example "a b" to "b c a" narrows, and "CHROM" to "chrome" narrows because case is ignored. Port
// and PID words match exactly, so ":44" to ":443" does not narrow. "pid:" is plain text while
// "pid:12" is a PID word, so that step does not narrow either.
const NarrowCase kNarrowCases[] = {
    {"FromNothing", "", "chrome", true},
    {"TypedOn", "chrom", "chrome", true},
    {"CaseOfTheNewLetters", "CHROM", "chrome", true},
    {"AWordAdded", "google", "google chrome", true},
    {"WordsReordered", "a b", "b c a", true},
    {"PortKeptAndWordAdded", ":443", ":443 tcp", true},
    {"LetterTakenBack", "chrome", "chrom", false},
    {"ToNothing", "chrome", "", false},
    {"PortTypedOnIsAnotherPort", ":44", ":443", false},
    {"PidTypedOnIsAnotherPid", "pid:1", "pid:12", false},
    {"TextBecomesPid", "pid:", "pid:12", false},
    {"WordReplaced", "alpha", "beta", false},
};

class NarrowTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowTest, OnlyWhereEveryOlderWordIsAskedFor) {
  const NarrowCase& c = GetParam();
  // The newer filter is asked whether it narrows the older one, not the other way round.
  EXPECT_EQ(RowFilter(c.newer).Narrows(RowFilter(c.older)), c.narrows) << c.older << " -> " << c.newer;
}

INSTANTIATE_TEST_SUITE_P(Texts, NarrowTest, ::testing::ValuesIn(kNarrowCases), ParamName());

// ---- The window with the box ------------------------------------------------

class FilterBoxTest : public ListTest {
 protected:
  void SetUp() override {
    // Five rows with four process names. alpha.exe appears on ports 80 and 83, so a name word and
    // a port word can pick different rows. That is also why LabAppCount is expected to read 4
    // while LabNetCount reads 5.
    Fill({Tcp("80", 5, "alpha.exe"), Tcp("81", 5, "beta.exe"), Tcp("82", 5, "gamma.exe"), Tcp("83", 2, "alpha.exe")},
         {Udp("53", "dns.exe")});
  }
  // The shown rows' process names and local ports, sorted.
  std::vector<std::string> Shown() const {
    // Walks ShownCount and ShownAt rather than every node, so hidden rows are left out.
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < form.VTS.ShownCount(); ++i) {
      // std::as_const reaches the const NodeData overload.
      const TMyRec& row = std::as_const(form.VTS).NodeData(*form.VTS.ShownAt(i));
      shown.push_back(row.ProcessName + ":" + row.LocalPort);
    }
    // Sorted, so the tree's own row order plays no part in the comparisons.
    std::sort(shown.begin(), shown.end());
    return shown;
  }
  std::string ShownCountText(std::size_t count) const {
    // The caption the window is expected to build: the count between texts::kShownBefore and
    // texts::kShownAfter.
    return std::string(texts::kShownBefore) + std::to_string(count) + std::string(texts::kShownAfter);
  }
  void SelectPort(const std::string& port) {
    // Walks the top-level rows from GetFirst through GetNextSibling. Each row on the port is
    // selected and focused, and the fixture's ports are unique, so at most one row is.
    for (ui::TTreeListNode* n = form.VTS.GetFirst(); n != nullptr; n = form.VTS.GetNextSibling(n)) {
      if (std::as_const(form.VTS).NodeData(*n).LocalPort == port) {
        form.VTS.SetSelected(n, true);
        form.VTS.SetFocusedNode(n);
      }
    }
  }
};

TEST_F(FilterBoxTest, TypingHidesRowsWithoutDeletingThemAndCountsBothWays) {
  form.EFilter.SetText("alpha");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:80", "alpha.exe:83"}));
  // The three hidden rows stay in the tree: TotalCount still counts all five.
  EXPECT_EQ(form.VTS.TotalCount(), 5U);
  EXPECT_EQ(form.LabNetCount.Caption(), "5") << "the count sentence counts the whole list";
  // Counts distinct process names over the whole list: alpha, beta, gamma and dns.
  EXPECT_EQ(form.LabAppCount.Caption(), "4");
  EXPECT_TRUE(form.LabShownCount.Visible());
  EXPECT_EQ(form.LabShownCount.Caption(), ShownCountText(2));

  // Two words, and both must hold: alpha's name and port 83, which leaves one of the two alpha
  // rows.
  form.EFilter.SetText("alpha :83");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:83"}));
  EXPECT_EQ(form.LabShownCount.Caption(), ShownCountText(1));

  form.EFilter.SetText("");
  EXPECT_EQ(Shown().size(), 5U);
  EXPECT_FALSE(form.LabShownCount.Visible()) << "no filter, no second count";
}

TEST_F(FilterBoxTest, ARefreshMergesIntoAllRowsAndShowsRowsThatStartToMatch) {
  // SetUp's rows are in states 5 and 2, so a filter on state 11's name shows none of them until
  // the refresh below.
  const std::string waiting = TFormPortolan::TcpStateName(11);
  form.EFilter.SetText(waiting);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(form.LabShownCount.Caption(), ShownCountText(0));

  // beta's connection moves to the state looked for; a new row comes in it.
  Refresh({Tcp("80", 5, "alpha.exe"), Tcp("81", 11, "beta.exe"), Tcp("82", 5, "gamma.exe"), Tcp("83", 2, "alpha.exe"),
           Tcp("90", 11, "delta.exe")},
          {Udp("53", "dns.exe")});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"beta.exe:81", "delta.exe:90"}));
  EXPECT_EQ(form.EFilter.Text(), waiting) << "the filter outlasts the refresh";
  EXPECT_EQ(form.LabNetCount.Caption(), "6");
  EXPECT_EQ(form.LabShownCount.Caption(), ShownCountText(2));
  // Rows() holds six rows against the snapshot's six, so the merge reached the hidden rows as well
  // as the shown ones.
  EXPECT_EQ(Rows().size(), 6U) << "the hidden rows were merged too";

  // A row gone from the snapshot goes, hidden or not.
  Refresh({Tcp("81", 11, "beta.exe")});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"beta.exe:81"}));
  EXPECT_EQ(form.VTS.TotalCount(), 1U);
}

TEST_F(FilterBoxTest, SelectionStaysOnAShownRowElseMovesToTheFirstShownRow) {
  // Port 83 is alpha's second row, so it stays shown under "alpha".
  SelectPort("83");
  form.EFilter.SetText("alpha");
  EXPECT_EQ(SelectedRow()->LocalPort, "83") << "still shown: kept";
  EXPECT_EQ(FocusedRow()->LocalPort, "83");

  form.EFilter.SetText("gamma");
  // Under "gamma" only port 82 is left, so the selection and focus both move to it.
  EXPECT_EQ(SelectedRow()->LocalPort, "82") << "hidden: the first shown row";
  EXPECT_EQ(FocusedRow()->LocalPort, "82");

  form.EFilter.SetText("nothing-like-it");
  EXPECT_EQ(SelectedRow(), nullptr) << "no row shown, none selected";
  // With no row selected, the end-process button is disabled.
  EXPECT_FALSE(form.BTNEndPro.Enabled());

  form.EFilter.SetText("");
  EXPECT_NE(SelectedRow(), nullptr);
  EXPECT_TRUE(form.BTNEndPro.Enabled());
}

TEST_F(FilterBoxTest, SelectionOnAShownRowOutlastsARefresh) {
  form.EFilter.SetText("alpha");
  SelectPort("83");
  // Port 83 is still in the snapshot, so its selection is kept across the merge.
  Refresh({Tcp("80", 5, "alpha.exe"), Tcp("83", 5, "alpha.exe"), Tcp("84", 5, "alpha.exe")});
  EXPECT_EQ(SelectedRow()->LocalPort, "83");
  Refresh({Tcp("80", 5, "alpha.exe"), Tcp("84", 5, "alpha.exe")});
  // Port 83 is gone, so selection and focus go to ShownAt(0), whichever row that is.
  EXPECT_EQ(form.VTS.SelectedNode(), form.VTS.ShownAt(0)) << "the selected row went: the first shown row";
  EXPECT_EQ(form.VTS.FocusedNode(), form.VTS.ShownAt(0));
}

TEST_F(FilterBoxTest, APassLongerThanOneGoShowsOnlyTheNewestTextsResult) {
  // A slice of 2 makes the five-row pass run over timer ticks instead of finishing within SetText.
  form.FFilterSliceRows = 2;
  form.EFilter.SetText("alpha");
  EXPECT_TRUE(form.TimerFilter.Enabled()) << "five rows, two a go";
  EXPECT_EQ(Shown().size(), 5U) << "nothing shown of a pass half done";

  // "gamma" does not narrow "alpha", so the pass starts again over all five rows. The old pass's
  // partial results are never shown.
  form.EFilter.SetText("gamma");  // typed while the pass runs: it starts anew
  form.TimerFilter.Tick();
  EXPECT_EQ(Shown().size(), 5U);
  form.TimerFilter.Tick();
  // Two ticks end the restarted pass, and the timer then stops itself.
  EXPECT_FALSE(form.TimerFilter.Enabled());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"gamma.exe:82"}));
}

TEST_F(FilterBoxTest, TypingOnLooksAtTheRowsShownAndTakingBackShowsTheOthersAgain) {
  // Each step from "a" to "alpha" to "alpha :83" narrows, so only the rows still shown need
  // looking at. Going back to "alpha" does not narrow, so every row is decided again and alpha:80
  // comes back.
  form.EFilter.SetText("a");
  form.EFilter.SetText("alpha");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:80", "alpha.exe:83"}));
  form.EFilter.SetText("alpha :83");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:83"}));
  form.EFilter.SetText("alpha");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:80", "alpha.exe:83"}));
  form.EFilter.SetText("");
  EXPECT_EQ(Shown().size(), 5U);
}

// A text typed on to one whose pass is still under way asks more than that
// text, but not more than the one the list shows: every row is looked at.
TEST_F(FilterBoxTest, TypingOnDuringAPassLooksAtMoreThanTheRowsShown) {
  // "alpha" is decided in full at the default slice size, so the list shows alpha's two rows.
  form.EFilter.SetText("alpha");
  form.FFilterSliceRows = 2;
  // "gamma" does not narrow "alpha", so a sliced pass over all five rows begins.
  form.EFilter.SetText("gamma");
  EXPECT_TRUE(form.TimerFilter.Enabled());
  // "gamma.exe" narrows "gamma", but the list still shows alpha's rows. If only those were looked
  // at, gamma:82 could never appear.
  form.EFilter.SetText("gamma.exe");
  while (form.TimerFilter.Enabled()) {
    form.TimerFilter.Tick();
  }
  EXPECT_EQ(Shown(), (std::vector<std::string>{"gamma.exe:82"}));
}

TEST_F(FilterBoxTest, ARefreshDuringAPassDecidesEveryRowAtOnce) {
  form.FFilterSliceRows = 2;
  form.EFilter.SetText("alpha");
  // The refresh drops 81 through 83 and adds 85 and 86, with the alpha pass still running.
  Refresh({Tcp("80", 5, "alpha.exe"), Tcp("85", 5, "alpha.exe"), Tcp("86", 5, "beta.exe")});
  // The refresh decides every row itself, so the sliced pass is over.
  EXPECT_FALSE(form.TimerFilter.Enabled());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:80", "alpha.exe:85"}));
  // A tick after the pass ended must not apply stale work over the refresh's result.
  form.TimerFilter.Tick();  // a tick already on its way changes nothing
  EXPECT_EQ(Shown(), (std::vector<std::string>{"alpha.exe:80", "alpha.exe:85"}));
}

TEST_F(FilterBoxTest, RowsFreedDuringAPassAreNotLookedAt) {
  form.FFilterSliceRows = 2;
  form.EFilter.SetText("beta");
  // Clear frees every node while the pass holds a place among them. The tick must end the pass
  // without touching the freed rows.
  form.VTS.Clear();  // as a merge deletes rows, without deciding them again
  form.TimerFilter.Tick();
  EXPECT_FALSE(form.TimerFilter.Enabled());
  EXPECT_EQ(form.VTS.ShownCount(), 0U);
}

TEST_F(FilterBoxTest, EscapeEmptiesTheBoxAndEnterOrDownGoesToTheList) {
  form.EFilter.SetText("beta");
  // Escape empties the box, and the emptied filter shows all five rows again.
  form.EFilter.KeyDown(ui::TKey::Escape);
  EXPECT_EQ(form.EFilter.Text(), "");
  EXPECT_EQ(Shown().size(), 5U);

  for (const ui::TKey key : {ui::TKey::Enter, ui::TKey::Down}) {
    // A new recorder for each key, so each key's changes are checked alone: exactly one InputFocus
    // change on the list.
    RecordingPeer list(form.VTS);
    form.EFilter.KeyDown(key);
    EXPECT_EQ(list.Changes, (std::vector<ui::TChange>{ui::TChange::InputFocus}));
  }
}

TEST_F(FilterBoxTest, TheTextIsNotStored) {
  // A copy of every stored setting, compared after typing, shows the filter text is never written.
  const auto before = desktop.settings.Values;
  form.EFilter.SetText("alpha");
  form.EFilter.SetText("beta");
  EXPECT_EQ(desktop.settings.Values, before);
}

}  // namespace
}  // namespace portolan::testing
