// Times the connection list on synthetic snapshots: first one filter pass
// over 100,000 rows, and a new filter text taken by the window (the pass
// and the rows shown to the list); then the first fill, a
// refresh with an unchanged snapshot, and a refresh in which a tenth of the
// TCP rows changed state, a tenth of all rows vanished and as many are new,
// at 1,000, 10,000 and 100,000 endpoints; each refresh also with the plain
// linear search, in the same run; then the figures of the toolkit's view of
// the list (view_figures.h). Prints one figure a line as `name: value unit`;
// times are medians in milliseconds, with the cost per endpoint in
// nanoseconds.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/list/quiet_desktop.h"
#include "bench/list/synthetic_tables.h"
#include "bench/list/view_figures.h"
#include "mainwindow/form_portolan.h"
#include "mainwindow/row_filter.h"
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

Figures Measure(const Tables& base, const Tables& changed, const FinderFactory& finder, int runs) {
  std::vector<double> fills;
  std::vector<double> unchanged;
  std::vector<double> changes;
  for (int run = 0; run < runs; ++run) {
    PreparedSnapshot snapshot;
    bench::QuietDesktop desktop;
    TFormPortolan form(desktop.Get(snapshot), finder());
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
  // The filter's figures first: they take seconds, the rest minutes.
  PrintFilterFigures();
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
    if (size.endpoints == 10000) {
      at10000 = fast;
    } else if (size.endpoints == 100000) {
      Print("growth_fill_100000_over_10000", fast.fill / at10000.fill, "x");
      Print("growth_refresh_unchanged_100000_over_10000", fast.unchanged / at10000.unchanged, "x");
      Print("growth_refresh_changed_100000_over_10000", fast.changed / at10000.changed, "x");
    }
  }
  bench::PrintViewFigures(argc, argv);
  return 0;
}
