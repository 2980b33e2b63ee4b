// The Linux window while snapshots take 2 s each (the real window with its
// Qt peers, on Qt's offscreen platform unless another is named): the time
// from the process's start to the window's first paint, which comes before
// the first snapshot is in; and, at 10,000 and 100,000 rows, the longest
// time the window's thread spends on one event of its loop during a
// refresh, from the click to the merged list painted. Prints one
// figure a line as `name: value unit`.

#include <unistd.h>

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
#include <vector>

#include "bench/list/slow_snapshot.h"
#include "bench/list/synthetic_tables.h"
#include "bench/window/qt_bench_window.h"
#include "mainwindow/form_portolan.h"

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

// Notes the first paint of any widget of the application.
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

// The application, timing each event it hands out from the event loop
// (not those sent while one is handled): the longest is the longest time
// the window's thread did not come back to its loop.
class TimedApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) {
      return QApplication::notify(receiver, event);
    }
    ++depth_;
    const Clock::time_point start = Clock::now();
    bool handled = false;
    try {
      handled = QApplication::notify(receiver, event);
    } catch (...) {
      --depth_;
      throw;
    }
    longest_ = std::max(longest_, Clock::now() - start);
    --depth_;
    return handled;
  }
  void ResetLongest() { longest_ = {}; }
  double LongestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }

 private:
  int depth_ = 0;
  Clock::duration longest_{};
};

void Print(const std::string& name, double value, const char* unit) {
  std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

int Run(int argc, char** argv) {
  const double started = ProcessStart();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  TimedApplication application(argc, argv);
  const double applicationMade = BootSeconds();
  SlowSnapshot snapshots(kSnapshotTime);
  snapshots.Prepare(Synthetic(1000).tcp, {});
  QtBenchWindow made(snapshots);
  TFormPortolan& form = made.form;
  const std::unique_ptr<qt::FormPeer>& window = made.window;
  const double windowMade = BootSeconds();
  FirstPaint firstPaint;
  application.installEventFilter(&firstPaint);
  window->show();
  while (firstPaint.At == 0) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  application.removeEventFilter(&firstPaint);
  if (started > 0) {
    Print("start_to_application_made", (applicationMade - started) * 1000, "ms");
    Print("start_to_window_made", (windowMade - started) * 1000, "ms");
    Print("start_to_first_paint", (firstPaint.At - started) * 1000, "ms");
  }
  Print("first_paint_before_first_snapshot", form.Refreshing() ? 1 : 0, "(1: yes)");
  RunUntilMerged(form);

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
      application.ResetLongest();
      QTimer::singleShot(0, [&form] { form.BTNRefresh.Click(); });
      RunUntilMerged(form);
      longest.push_back(application.LongestMs());
    }
    Print("window_thread_longest_busy_" + std::to_string(rows), *std::max_element(longest.begin(), longest.end()),
          "ms");
  }
  return 0;
}

}  // namespace
}  // namespace portolan::bench

int main(int argc, char** argv) { return portolan::bench::Run(argc, argv); }
