// The Linux window while snapshots take 2 s each (the real window with its
// Qt peers, on Qt's offscreen platform unless another is named): the time
// from the process's start to the window's first paint, which comes before
// the first snapshot is in; and, at 10,000 and 100,000 rows, the longest
// time the window's thread is busy without coming back to its event loop
// during a refresh, from the click to the merged list painted. Prints one
// figure a line as `name: value unit`.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/list/quiet_desktop.h"
#include "bench/list/slow_snapshot.h"
#include "bench/list/synthetic_tables.h"
#include "mainwindow/form_portolan.h"
#include "qt/desktop_icons.h"
#include "qt/form_peers.h"
#include "qt/image_lists.h"
#include "qt/window_thread.h"

namespace portolan::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kSnapshotTime{2000};
constexpr int kRuns = 3;

// Seconds since the machine booted, as the kernel counts a process's start.
double BootSeconds() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// When this process started, in seconds since boot; 0 where unknown.
double ProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  if (end == std::string::npos) {
    return 0;
  }
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) {
      return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  return 0;
}

class ReportingErrors final : public qt::ErrorReporter {
 public:
  void Report(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

// Notes the first paint of a widget.
class FirstPaint final : public QObject {
 public:
  double At = 0;  // seconds since boot

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && At == 0) {
      At = BootSeconds();
    }
    return QObject::eventFilter(watched, event);
  }
};

// The longest stretch the thread spent between waking and waiting again.
class BusyWatch final : public QObject {
 public:
  BusyWatch() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { awake_ = Clock::now(); });
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      longest_ = std::max(longest_, Clock::now() - awake_);
    });
  }
  void Reset() {
    longest_ = {};
    awake_ = Clock::now();
  }
  double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  Clock::time_point awake_ = Clock::now();
  Clock::duration longest_{};
};

// Runs the event loop until the window's refresh is over and painted.
void RunUntilMerged(const TFormPortolan& form) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!form.Refreshing()) {
      loop.quit();
    }
  });
  check.start(20);
  loop.exec();
  QApplication::processEvents();
}

void Print(const std::string& name, double value, const char* unit) {
  std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

int Run(int argc, char** argv) {
  const double started = ProcessStart();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  SlowSnapshot snapshots(kSnapshotTime);
  snapshots.Prepare(Synthetic(1000).tcp, {});
  QuietDesktop quiet;
  qt::QtImageLists imageLists;
  qt::DesktopIcons icons(linux::DesktopEntryIcons({}, {}));
  qt::QtWindowThread windowThread;
  const Desktop desktop = quiet.Get(snapshots);
  TFormPortolan form(Desktop{desktop.snapshots, desktop.privilege, imageLists, icons, desktop.settings,
                             desktop.shell, desktop.messages, desktop.places, desktop.processes, desktop.clipboard,
                             desktop.files, desktop.windows, windowThread});
  ReportingErrors errors;
  qt::ExecMenuPresenter menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  windowThread.SetErrors(&errors);
  const std::unique_ptr<qt::FormPeer> window = qt::MakeWindow(form, context);
  FirstPaint firstPaint;
  window->installEventFilter(&firstPaint);
  window->show();
  while (firstPaint.At == 0) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (started > 0) {
    Print("start_to_first_paint", (firstPaint.At - started) * 1000, "ms");
  }
  Print("first_paint_before_first_snapshot", form.Refreshing() ? 1 : 0, "(1: yes)");
  RunUntilMerged(form);

  BusyWatch busy;
  for (const std::uint32_t rows : {10000U, 100000U}) {
    const Tables base = Synthetic(rows);
    const Tables changed = Changed(base, rows);
    snapshots.Prepare(base.tcp, base.udp);
    form.BTNRefresh.Click();
    RunUntilMerged(form);
    std::vector<double> longest;
    for (int run = 0; run < kRuns; ++run) {
      const Tables& next = run % 2 == 0 ? changed : base;
      snapshots.Prepare(next.tcp, next.udp);
      busy.Reset();
      QTimer::singleShot(0, [&form] { form.BTNRefresh.Click(); });
      RunUntilMerged(form);
      longest.push_back(busy.LongestMs());
    }
    Print("window_thread_longest_busy_" + std::to_string(rows), *std::max_element(longest.begin(), longest.end()),
          "ms");
  }
  return 0;
}

}  // namespace
}  // namespace portolan::bench

int main(int argc, char** argv) { return portolan::bench::Run(argc, argv); }
