// The Qt view of 100,000 rows (the real window, on Qt's offscreen platform
// unless another is named): after a refresh of the list, the time until the
// view shows the new rows, that is the model's one notification, the
// selection, focus and scroll position put back, and the repaint of the
// visible page. The list's own merge is not counted: its notices are held
// back until the clock starts. Then a key typed into the filter box, until
// the view has painted the rows the new text shows: "program4" becomes
// "program42", which keeps the rows of 2 of the 21 programs shown, and the
// Backspace that shows them all again.

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/list/quiet_desktop.h"
#include "bench/list/synthetic_tables.h"
#include "bench/list/view_figures.h"
#include "mainwindow/form_portolan.h"
#include "qt/desktop_icons.h"
#include "qt/form_peers.h"
#include "qt/image_lists.h"

namespace portolan::bench {
namespace {

constexpr std::uint32_t kRows = 100000;
constexpr int kRuns = 15;

// Counts the paint events of a widget.
class PaintCounter final : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++Paints;
    }
    return QObject::eventFilter(watched, event);
  }
};

class ReportingErrors final : public qt::ErrorReporter {
 public:
  void Report(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One refresh by the list with its notices held, then the time from
// letting them go until the view has painted.
double TimedViewRefresh(TFormPortolan& form, QWidget& viewport, PaintCounter& counter) {
  form.VTS.BeginUpdate();
  form.RefreshList();
  const int paints = counter.Paints;
  const auto start = std::chrono::steady_clock::now();
  form.VTS.EndUpdate();
  while (counter.Paints == paints) {
    QCoreApplication::processEvents();
  }
  const auto end = std::chrono::steady_clock::now();
  viewport.update();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// A key typed into the box, until the view has painted what it shows then.
double TimedKey(QLineEdit& box, Qt::Key key, PaintCounter& counter) {
  const int paints = counter.Paints;
  const auto start = std::chrono::steady_clock::now();
  QTest::keyClick(&box, key);
  while (counter.Paints == paints) {
    QCoreApplication::processEvents();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `after` names the list's state in the figures' names.
void MeasureFilterKeys(QWidget& window, PaintCounter& counter, const char* after) {
  auto* box = window.findChild<QLineEdit*>("EFilter");
  box->setFocus();
  box->clear();
  QTest::keyClicks(box, "program4");
  QCoreApplication::processEvents();
  std::vector<double> narrowing;
  std::vector<double> widening;
  for (int run = 0; run < kRuns; ++run) {
    narrowing.push_back(TimedKey(*box, Qt::Key_2, counter));
    widening.push_back(TimedKey(*box, Qt::Key_Backspace, counter));
  }
  std::printf("qt_filter_key_to_view_narrowing_%u%s: %.3f ms\n", kRows, after, Median(narrowing));
  std::printf("qt_filter_key_to_view_widening_%u%s: %.3f ms\n", kRows, after, Median(widening));
  std::fflush(stdout);
}

void Measure() {
  const Tables base = Synthetic(kRows);
  const Tables changed = Changed(base, kRows);
  PreparedSnapshot snapshot;
  QuietDesktop quiet;
  qt::QtImageLists imageLists;
  qt::DesktopIcons icons(linux::DesktopEntryIcons({}, {}));
  Desktop desktop = quiet.Get(snapshot);
  TFormPortolan form(Desktop{desktop.snapshots, desktop.privilege, imageLists, icons, desktop.settings,
                             desktop.shell, desktop.messages, desktop.places, desktop.processes, desktop.clipboard,
                             desktop.files, desktop.windows, desktop.windowThread});
  snapshot.Prepare(base.tcp, base.udp);
  form.DoCreate();
  ReportingErrors errors;
  qt::ExecMenuPresenter menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  qt::FormPeer window(form, context);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fputs("qt_view: the window was not shown\n", stderr);
    return;
  }
  QWidget& viewport = *window.findChild<QTableView*>("VTS")->viewport();
  PaintCounter counter;
  viewport.installEventFilter(&counter);
  QCoreApplication::processEvents();

  std::vector<double> changes;
  std::vector<double> unchanged;
  for (int run = 0; run < kRuns; ++run) {
    // Each changed refresh changes rows; the one after it changes them back.
    snapshot.Prepare(run % 2 == 0 ? changed.tcp : base.tcp, run % 2 == 0 ? changed.udp : base.udp);
    changes.push_back(TimedViewRefresh(form, viewport, counter));
    snapshot.Prepare(run % 2 == 0 ? changed.tcp : base.tcp, run % 2 == 0 ? changed.udp : base.udp);
    unchanged.push_back(TimedViewRefresh(form, viewport, counter));
  }
  std::printf("qt_view_refresh_changed_%u: %.3f ms\n", kRows, Median(changes));
  std::printf("qt_view_refresh_unchanged_%u: %.3f ms\n", kRows, Median(unchanged));
  std::fflush(stdout);
  // Right after the refreshes above, their highlights are under way and
  // the rows that went stay as gone rows beside the 100,000.
  MeasureFilterKeys(window, counter, "_during_highlights");
  // A few seconds later (the timer's ticks, and one more refresh merged)
  // they have ended: the list holds its 100,000 rows.
  snapshot.Prepare(base.tcp, base.udp);
  form.RefreshList();
  for (int tick = 0; tick < 1000 && form.TimerHighlight.Enabled(); ++tick) {
    form.TimerHighlightTimer(form.TimerHighlight);
  }
  QCoreApplication::processEvents();
  MeasureFilterKeys(window, counter, "");
}

}  // namespace

void PrintViewFigures(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  Measure();
}

}  // namespace portolan::bench
