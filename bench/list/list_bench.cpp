// Times the connection list on synthetic snapshots: first one filter pass
// over 100,000 rows, and a new filter text taken by the window (the pass
// and the rows shown to the list); then the first fill, a
// refresh with an unchanged snapshot, and a refresh in which a tenth of the
// TCP rows changed state, a tenth of all rows vanished and as many are new,
// at 1,000, 10,000 and 100,000 endpoints; each refresh also with the plain
// linear search, in the same run; then the figures of the toolkit's view of
// the list (view_figures.h). The refreshes light their changes, as the
// window does by default; at 100,000 endpoints the changed refresh is also
// timed with highlights off, and the ratio printed. Ending highlights is
// timed as the tick that ends them: all of a changed refresh's at each
// size, and those of 1,000 changed rows in lists of 10,000 and 100,000
// rows, whose times should be alike. Prints one figure a line as `name: value unit`;
// times are medians in milliseconds, with the cost per endpoint in
// nanoseconds. Then a refresh of 10,000 rows over 2,000 remote addresses
// while their host names are looked up, each lookup taking 50 ms, against
// the same refresh without names.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/list/quiet_desktop.h"
#include "bench/list/synthetic_tables.h"
#include "bench/list/view_figures.h"
#include "mainwindow/form_portolan.h"
#include "mainwindow/row_filter.h"
#include "tests/desktop/fake_host_lookup.h"
#include "tests/mainwindow/linear_entry_finder.h"

namespace portolan {
namespace {

using bench::Changed;
using bench::PreparedSnapshot;
using bench::Synthetic;
using bench::Tables;

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

using FinderFactory = std::function<std::unique_ptr<EntryFinder>()>;

struct Figures {
  double fill = 0;
  double unchanged = 0;
  double changed = 0;
};

Figures Measure(const Tables& base, const Tables& changed, const FinderFactory& finder, int runs,
                bool highlights = true) {
  std::vector<double> fills;
  std::vector<double> unchanged;
  std::vector<double> changes;
  for (int run = 0; run < runs; ++run) {
    PreparedSnapshot snapshot;
    bench::QuietDesktop desktop;
    TFormPortolan form(desktop.Get(snapshot), finder());
    form.NHighlightChanges.SetChecked(highlights);
    snapshot.Prepare(base.tcp, base.udp);
    fills.push_back(Milliseconds([&] { form.FillList(); }));
    snapshot.Prepare(base.tcp, base.udp);
    unchanged.push_back(Milliseconds([&] { form.RefreshList(); }));
    snapshot.Prepare(changed.tcp, changed.udp);
    changes.push_back(Milliseconds([&] { form.RefreshList(); }));
  }
  return {Median(fills), Median(unchanged), Median(changes)};
}

void Print(const std::string& name, double value, const char* unit) {
  std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

std::size_t LitRows(const TFormPortolan& form) {
  std::size_t lit = 0;
  const auto& tree = std::as_const(form.VTS);
  for (const ui::TTreeListNode* n = tree.GetFirst(); n != nullptr; n = tree.GetNextSibling(n)) {
    if (tree.NodeData(*n).Lit.Kind() != Highlight::None) {
      ++lit;
    }
  }
  return lit;
}

struct Ending {
  double milliseconds = 0;
  std::size_t rows = 0;  // the highlights ended
};

// The list filled from `base`, then refreshed with `changed`, which lights
// rows, then once more with nothing new; the ticks until the highlights are
// due, and the one that ends them, timed.
Ending TimeEnding(const Tables& base, const Tables& changed, int runs) {
  std::vector<double> times;
  std::size_t rows = 0;
  for (int run = 0; run < runs; ++run) {
    PreparedSnapshot snapshot;
    bench::QuietDesktop desktop;
    TFormPortolan form(desktop.Get(snapshot), std::make_unique<HashedEntryFinder>());
    snapshot.Prepare(base.tcp, base.udp);
    form.FillList();
    snapshot.Prepare(changed.tcp, changed.udp);
    form.RefreshList();
    snapshot.Prepare(changed.tcp, changed.udp);
    form.RefreshList();
    rows = LitRows(form);
    const int interval = form.TimerHighlight.Interval();
    const int ticks = (form.FHighlightTime + interval - 1) / interval;
    for (int tick = 1; tick < ticks; ++tick) {
      form.TimerHighlight.Tick();
    }
    times.push_back(Milliseconds([&] { form.TimerHighlight.Tick(); }));
    if (LitRows(form) != 0) {
      std::fprintf(stderr, "highlights left after their time\n");
    }
  }
  return {Median(times), rows};
}

// The base with the state of its first `count` TCP connections changed.
Tables FewChanged(const Tables& base, std::size_t count) {
  Tables changed = base;
  for (std::size_t i = 0; i < count && i < changed.tcp.size(); ++i) {
    changed.tcp[i].State = changed.tcp[i].State % 12 + 1;
  }
  return changed;
}

void PrintEndingFigures(const Tables& base, const Tables& changed, const std::string& n, int runs) {
  const Ending all = TimeEnding(base, changed, runs);
  Print("end_highlights_" + n, all.milliseconds, "ms");
  Print("end_highlights_rows_" + n, static_cast<double>(all.rows), "rows");
  Print("end_highlights_per_row_" + n, all.milliseconds * 1e6 / static_cast<double>(std::max<std::size_t>(all.rows, 1)),
        "ns");
  if (base.tcp.size() + base.udp.size() >= 10000) {
    const Ending few = TimeEnding(base, FewChanged(base, 1000), runs);
    Print("end_highlights_of_1000_rows_in_" + n, few.milliseconds, "ms");
  }
}

// One pass of a filter over the rows of a filled list, each row's record
// asked whether it matches, as the window's pass asks (a process's texts
// looked through once): a word no row holds (every text of every row looked
// through), a word of one program's rows, a port and a process ID.
// Then a new text in the filter box, to the rows shown in the list: one
// that hides all but one program's rows, then the empty one.
void PrintFilterFigures() {
  constexpr std::uint32_t kRows = 100000;
  constexpr int kRuns = 21;
  const Tables base = Synthetic(kRows);
  PreparedSnapshot snapshot;
  bench::QuietDesktop desktop;
  TFormPortolan form(desktop.Get(snapshot));
  snapshot.Prepare(base.tcp, base.udp);
  form.FillList();
  std::vector<const TMyRec*> rows;
  const auto& tree = std::as_const(form.VTS);
  for (const ui::TTreeListNode* node = tree.GetFirst(); node != nullptr; node = tree.GetNextSibling(node)) {
    rows.push_back(&tree.NodeData(*node));
  }
  const std::string n = std::to_string(rows.size());
  const std::pair<const char*, const char*> words[] = {
      {"no_match", "nowhere"}, {"one_program", "program42.exe"}, {"port", ":443"}, {"pid", "pid:1168"}};
  for (const auto& [name, text] : words) {
    const RowFilter filter(text);
    std::size_t matched = 0;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
      times.push_back(Milliseconds([&] {
        RowFilter::Pass pass(filter);
        for (const TMyRec* row : rows) {
          matched += pass.Matches(*row) ? 1U : 0U;
        }
      }));
    }
    Print(std::string("filter_pass_") + name + "_" + n, Median(times), "ms");
    Print(std::string("filter_pass_") + name + "_matched_" + n, static_cast<double>(matched / kRuns), "rows");
  }
  form.FFilterSliceRows = rows.size();  // the whole pass at once, as there is no timer here
  std::vector<double> narrowing;
  std::vector<double> widening;
  for (int run = 0; run < kRuns; ++run) {
    narrowing.push_back(Milliseconds([&] { form.EFilter.SetText("program42.exe"); }));
    widening.push_back(Milliseconds([&] { form.EFilter.SetText(""); }));
  }
  Print("filter_text_to_rows_shown_narrowing_" + n, Median(narrowing), "ms");
  Print("filter_text_to_rows_shown_widening_" + n, Median(widening), "ms");
}

// Every TCP endpoint's remote address one of `addresses`, chosen by the
// endpoint's own serial (its local port), so that a kept endpoint keeps it.
void SpreadRemoteAddresses(FileTable& tcp, std::uint32_t addresses) {
  for (File_Rec& entry : tcp) {
    const std::uint32_t serial = static_cast<std::uint32_t>(std::stoul(entry.LocalPort)) - 1024;
    const std::uint32_t address = serial % addresses;
    entry.RemoteIP = "10.0." + std::to_string(address / 250) + "." + std::to_string(address % 250 + 1);
  }
}

struct NameFigures {
  double refresh = 0;     // median, ms
  double slowest = 0;     // the slowest refresh, ms
  double delivered = 0;   // the window thread's time in the names' batches, ms in all
  std::size_t batches = 0;
};

// Fills the list, then refreshes it again and again, 50 ms apart, the
// snapshot alternating between the base and the changed tables; between
// two refreshes the window's thread runs the batches of names that came.
NameFigures MeasureNames(const Tables& base, const Tables& changed, bool names, int refreshes) {
  constexpr std::chrono::milliseconds kLookupTime{50};
  PreparedSnapshot snapshot;
  bench::QuietDesktop desktop;
  Desktop given = desktop.Get(snapshot);
  auto lookup = std::make_shared<testing::FakeHostLookup>();
  lookup->SetDelay(kLookupTime);
  if (names) {
    given.hostNames = lookup;
  }
  TFormPortolan form(given);
  snapshot.Prepare(base.tcp, base.udp);
  form.FillList();
  NameFigures figures;
  std::vector<double> times;
  for (int run = 0; run < refreshes; ++run) {
    std::this_thread::sleep_for(kLookupTime);
    figures.delivered += Milliseconds([&] {
      while (desktop.WindowThread().RunNext(std::chrono::milliseconds(0))) {
        ++figures.batches;
      }
    });
    const Tables& next = run % 2 == 0 ? changed : base;
    snapshot.Prepare(next.tcp, next.udp);
    times.push_back(Milliseconds([&] { form.RefreshList(); }));
  }
  figures.slowest = *std::max_element(times.begin(), times.end());
  figures.refresh = Median(times);
  return figures;
}

void PrintNameFigures() {
  constexpr std::uint32_t kRows = 10000;
  constexpr std::uint32_t kAddresses = 2000;
  constexpr int kRefreshes = 41;
  Tables base = Synthetic(kRows);
  Tables changed = Changed(base, kRows);
  SpreadRemoteAddresses(base.tcp, kAddresses);
  SpreadRemoteAddresses(changed.tcp, kAddresses);
  const NameFigures without = MeasureNames(base, changed, false, kRefreshes);
  const NameFigures with = MeasureNames(base, changed, true, kRefreshes);
  const std::string n = std::to_string(kRows) + "_over_" + std::to_string(kAddresses);
  Print("names_refresh_without_" + n, without.refresh, "ms");
  Print("names_refresh_with_" + n, with.refresh, "ms");
  Print("names_refresh_with_over_without_" + n, with.refresh / without.refresh, "x");
  Print("names_slowest_refresh_with_" + n, with.slowest, "ms");
  Print("names_batches_" + n, static_cast<double>(with.batches), "batches");
  Print("names_batches_time_" + n, with.delivered, "ms");
}

}  // namespace
}  // namespace portolan

int main(int argc, char** argv) {
  using namespace portolan;
  const FinderFactory hashed = [] { return std::make_unique<HashedEntryFinder>(); };
  const FinderFactory linear = [] { return std::make_unique<testing::LinearEntryFinder>(); };
  struct Size {
    std::uint32_t endpoints;
    int runs;
    int referenceRuns;
  };
  // The filter's and the names' figures first: they take seconds, the rest
  // minutes.
  PrintFilterFigures();
  PrintNameFigures();
  Figures at10000;
  for (const Size size : {Size{1000, 21, 5}, Size{10000, 9, 3}, Size{100000, 5, 1}}) {
    const Tables base = Synthetic(size.endpoints);
    const Tables changed = Changed(base, size.endpoints);
    const std::string n = std::to_string(size.endpoints);
    const Figures fast = Measure(base, changed, hashed, size.runs);
    Print("fill_" + n, fast.fill, "ms");
    Print("refresh_unchanged_" + n, fast.unchanged, "ms");
    Print("refresh_changed_" + n, fast.changed, "ms");
    const double perEndpoint = 1e6 / size.endpoints;
    Print("fill_per_endpoint_" + n, fast.fill * perEndpoint, "ns");
    Print("refresh_unchanged_per_endpoint_" + n, fast.unchanged * perEndpoint, "ns");
    Print("refresh_changed_per_endpoint_" + n, fast.changed * perEndpoint, "ns");
    const Figures reference = Measure(base, changed, linear, size.referenceRuns);
    Print("reference_refresh_unchanged_" + n, reference.unchanged, "ms");
    Print("reference_refresh_changed_" + n, reference.changed, "ms");
    Print("reference_over_hashed_unchanged_" + n, reference.unchanged / fast.unchanged, "x");
    Print("reference_over_hashed_changed_" + n, reference.changed / fast.changed, "x");
    PrintEndingFigures(base, changed, n, size.runs);
    if (size.endpoints == 10000) {
      at10000 = fast;
    } else if (size.endpoints == 100000) {
      Print("growth_fill_100000_over_10000", fast.fill / at10000.fill, "x");
      Print("growth_refresh_unchanged_100000_over_10000", fast.unchanged / at10000.unchanged, "x");
      Print("growth_refresh_changed_100000_over_10000", fast.changed / at10000.changed, "x");
      const Figures off = Measure(base, changed, hashed, size.runs, false);
      Print("refresh_changed_highlights_off_100000", off.changed, "ms");
      Print("refresh_changed_highlights_on_over_off_100000", fast.changed / off.changed, "x");
    }
  }
  bench::PrintViewFigures(argc, argv);
  return 0;
}
