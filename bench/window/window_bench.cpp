// Times the main window's share of a refresh under Wine, at 1,000, 10,000 and
// 100,000 rows: from a list the refresh has brought up to date to the
// ListView holding the new number of rows and having painted its visible
// page again. Also the cost of one cell's text asked for by the ListView
// (LVM_GETITEMTEXTA, which comes back as LVN_GETDISPINFOA and VTSGetText)
// for a visible cell, of VTSGetText alone, and of a message the ListView
// answers by itself (LVM_GETITEMCOUNT), for comparison. Then, at 100,000
// rows, a key typed into the filter box until the ListView has painted the
// rows the new text shows: "program4" becomes "program42", which hides the
// rows of all but two of the programs it showed, and the Backspace that
// shows them again. Then, with snapshots that take 2 s each on a thread of
// their own and come back through the form's window messages: the time
// from the process's start to the window's first paint, before the first
// snapshot is in, and at 10,000 and 100,000 rows the longest time the
// window's thread is busy without waiting for messages during a refresh.
// Prints one figure a line as `name: value unit`; times are medians, the
// busy times maxima.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/list/quiet_desktop.h"
#include "bench/list/slow_snapshot.h"
#include "bench/list/synthetic_tables.h"
#include "mainwindow/form_portolan.h"
#include "win32/peers/context.h"
#include "win32/peers/form_peers.h"
#include "win32/peers/window_thread.h"

namespace portolan {
namespace {

using bench::PreparedSnapshot;

class NoErrors final : public win32::peers::ErrorDisplay {
 public:
  void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

class NoMenus final : public win32::peers::MenuPresenter {
 public:
  UINT Choose(HMENU, HWND, POINT) override { return 0; }
};

constexpr std::uint32_t kPrograms = 150;

// The main window over the benchmarks' quiet desktop, made and filled from
// the snapshots as they are prepared, with its native peers, not yet shown.
// `thread` stands for the window's thread where the benchmark posts the
// snapshots' results as the program does; without it they land at once.
class BenchWindow {
 public:
  explicit BenchWindow(SnapshotMaker& snapshots, WindowThread* thread = nullptr)
      : given_(quiet_.Get(snapshots)),
        form_(Desktop{given_.snapshots, given_.privilege, *imageLists_, *icons_, given_.settings, given_.shell,
                      given_.messages, given_.places, given_.processes, given_.clipboard, given_.files,
                      given_.windows, thread != nullptr ? *thread : given_.windowThread}) {
    form_.DoCreate();
    peers_.emplace(form_, context_);
  }

  TFormPortolan& Form() { return form_; }
  win32::peers::FormPeers& Peers() { return *peers_; }
  NoErrors& Errors() { return errors_; }

 private:
  bench::QuietDesktop quiet_;
  Desktop given_;
  std::unique_ptr<ui::ImageListPeer> imageLists_ = ui::MakeImageListPeer();
  std::unique_ptr<SystemIcons> icons_ = MakeSystemIcons();
  TFormPortolan form_;
  NoErrors errors_;
  NoMenus menus_;
  win32::peers::PeerContext context_{errors_, menus_, win32::peers::Dpi(96)};
  std::optional<win32::peers::FormPeers> peers_;  // made once the form is
};

File_Rec Endpoint(std::uint32_t serial) {
  const std::uint32_t program = serial % kPrograms;
  File_Rec entry;
  entry.State = static_cast<std::int32_t>(1 + serial % 12);
  entry.LocalIP = "192.168." + std::to_string(serial / 60000 % 256) + "." + std::to_string(serial % 200 + 1);
  entry.LocalPort = std::to_string(1024 + serial % 60000);
  entry.RemoteIP = "10." + std::to_string(serial % 250) + "." + std::to_string(serial / 250 % 250) + ".7";
  entry.RemotePort = serial % 3 == 0 ? "443" : "80";
  entry.PID = std::to_string(1000 + program * 4);
  entry.ProcessName = "program" + std::to_string(program) + ".exe";
  entry.FilePath = "C:\\Program Files\\Vendor " + std::to_string(program) + "\\" + entry.ProcessName;
  return entry;
}

// Two snapshots that a refresh alternates between: the second lacks every
// tenth endpoint, has every seventh in another state, and holds a twentieth
// more that are new; so each refresh changes the number of rows.
std::pair<FileTable, FileTable> Snapshots(std::uint32_t count) {
  FileTable first;
  FileTable second;
  for (std::uint32_t serial = 0; serial < count; ++serial) {
    File_Rec entry = Endpoint(serial);
    first.push_back(entry);
    if (serial % 10 == 9) {
      continue;
    }
    if (serial % 7 == 0) {
      entry.State = entry.State % 12 + 1;
    }
    second.push_back(std::move(entry));
  }
  for (std::uint32_t serial = count; serial < count + count / 20; ++serial) {
    second.push_back(Endpoint(serial));
  }
  return {first, second};
}

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Print(const std::string& name, double value, const char* unit) {
  std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

struct Figures {
  double window = 0;    // ms: count, selection and the visible page
  double refresh = 0;   // ms: the whole refresh, the window's share included
  double cellText = 0;  // ns: one visible cell through the ListView
  double getText = 0;   // ns: VTSGetText alone
  double message = 0;   // ns: a message the ListView answers without the window
};

// A character typed into the filter box, until the pass is done and the list
// has painted what it shows.
double TimedKey(HWND box, HWND list, const TFormPortolan& form, WPARAM key) {
  return Milliseconds([&] {
    SendMessageA(box, WM_CHAR, key, 1);
    MSG message{};
    while (form.TimerFilter.Enabled() && GetMessageA(&message, nullptr, 0, 0) > 0) {
      DispatchMessageA(&message);
    }
    UpdateWindow(list);
  });
}

void PrintFilterKeys(std::uint32_t count, int runs) {
  const auto [first, second] = Snapshots(count);
  PreparedSnapshot snapshot;
  snapshot.Prepare(first, {});
  BenchWindow shown(snapshot);
  TFormPortolan& form = shown.Form();
  win32::peers::FormPeers& peers = shown.Peers();
  peers.Show(SW_SHOWNOACTIVATE);
  const HWND list = peers.WindowOf(form.VTS);
  const HWND box = peers.WindowOf(form.EFilter);
  UpdateWindow(list);
  SetFocus(box);
  for (const char key : std::string("program4")) {
    SendMessageA(box, WM_CHAR, static_cast<WPARAM>(key), 1);
  }
  std::vector<double> narrowing;
  std::vector<double> widening;
  for (int run = 0; run < runs; ++run) {
    narrowing.push_back(TimedKey(box, list, form, '2'));
    widening.push_back(TimedKey(box, list, form, VK_BACK));
  }
  const std::string n = std::to_string(count);
  Print("filter_key_to_view_narrowing_" + n, Median(narrowing), "ms");
  Print("filter_key_to_view_widening_" + n, Median(widening), "ms");
}

Figures Measure(std::uint32_t count, int runs) {
  const auto [first, second] = Snapshots(count);
  PreparedSnapshot snapshot;
  snapshot.Prepare(first, {});
  BenchWindow shown(snapshot);
  TFormPortolan& form = shown.Form();
  win32::peers::FormPeers& peers = shown.Peers();
  peers.Show(SW_SHOWNOACTIVATE);
  const HWND list = peers.WindowOf(form.VTS);
  UpdateWindow(list);

  std::vector<double> window;
  std::vector<double> refresh;
  for (int run = 0; run < runs; ++run) {
    snapshot.Prepare(run % 2 == 0 ? second : first, {});
    form.VTS.BeginUpdate();
    form.RefreshList();
    window.push_back(Milliseconds([&] {
      form.VTS.EndUpdate();
      UpdateWindow(list);
    }));
    if (SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(form.VTS.TotalCount())) {
      std::fputs("the list's count is not the tree's\n", stderr);
    }
    snapshot.Prepare(run % 2 == 0 ? first : second, {});
    refresh.push_back(Milliseconds([&] {
      SendMessageA(peers.WindowOf(form.BTNRefresh), BM_CLICK, 0, 0);
      UpdateWindow(list);
    }));
  }

  // Every cell of the visible page, asked for again and again.
  const int visible = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
  const HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  constexpr int kRounds = 200;
  std::array<char, 512> text{};
  int asked = 0;
  const double throughList = Milliseconds([&] {
    for (int round = 0; round < kRounds; ++round) {
      for (int row = top; row < top + visible; ++row) {
        for (int column = 0; column < columns; ++column) {
          LVITEMA item{};
          item.iSubItem = column;
          item.pszText = text.data();
          item.cchTextMax = static_cast<int>(text.size());
          SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
          ++asked;
        }
      }
    }
  });
  // A message the ListView answers alone, for the cost of the message itself.
  LRESULT counted = 0;
  const double message = Milliseconds([&] {
    for (int i = 0; i < asked; ++i) {
      counted += SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
    }
  });
  if (counted == 0) {
    std::fputs("no rows\n", stderr);
  }
  int direct = 0;
  std::size_t length = 0;
  const double alone = Milliseconds([&] {
    for (int round = 0; round < kRounds; ++round) {
      for (int row = top; row < top + visible; ++row) {
        for (int column : {1, 3, 4, 5, 6, 7, 8, 9}) {
          length += form.VTS.GetText(form.VTS.NodeAt(static_cast<std::size_t>(row)), column).size();
          ++direct;
        }
      }
    }
  });
  if (length == 0) {
    std::fputs("no text\n", stderr);
  }
  return {Median(window), Median(refresh), throughList * 1e6 / std::max(asked, 1),
          alone * 1e6 / std::max(direct, 1), message * 1e6 / std::max(asked, 1)};
}

using Clock = std::chrono::steady_clock;

// Handles messages until `done` holds; answers the longest stretch spent
// handling messages without waiting for the next one.
double LongestBusy(const std::function<bool()>& done) {
  Clock::duration longest{};
  while (!done()) {
    const Clock::time_point awake = Clock::now();
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    longest = std::max(longest, Clock::now() - awake);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return std::chrono::duration<double, std::milli>(longest).count();
}

// Milliseconds from the process's start to now.
double SinceProcessStart() {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 1e4;
}

// Notes the first WM_PAINT of a window.
LRESULT CALLBACK NotePaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR painted) {
  if (message == WM_PAINT && *reinterpret_cast<double*>(painted) == 0) {
    *reinterpret_cast<double*>(painted) = SinceProcessStart();
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// The window over snapshots that take 2 s: its first paint, then refreshes
// of 10,000 and 100,000 rows.
void MeasureBusy() {
  bench::SlowSnapshot snapshots(std::chrono::milliseconds(2000));
  snapshots.Prepare(Snapshots(1000).first, {});
  // Outlives the window, whose snapshots post through it.
  win32::peers::PostedCalls windowThread;
  BenchWindow shown(snapshots, &windowThread);
  TFormPortolan& form = shown.Form();
  win32::peers::FormPeers& peers = shown.Peers();
  windowThread.SetWindow(peers.FormWindow(), shown.Errors());
  double painted = 0;
  SetWindowSubclass(peers.FormWindow(), NotePaint, 1, reinterpret_cast<DWORD_PTR>(&painted));
  peers.Show(SW_SHOWNOACTIVATE);
  LongestBusy([&] { return painted != 0; });
  Print("start_to_first_paint", painted, "ms");
  Print("first_paint_before_first_snapshot", form.Refreshing() ? 1 : 0, "(1: yes)");
  LongestBusy([&] { return !form.Refreshing(); });
  for (const std::uint32_t rows : {10000U, 100000U}) {
    const auto [first, second] = Snapshots(rows);
    snapshots.Prepare(first, {});
    form.BTNRefresh.Click();
    LongestBusy([&] { return !form.Refreshing(); });
    double longest = 0;
    for (int run = 0; run < 3; ++run) {
      snapshots.Prepare(run % 2 == 0 ? second : first, {});
      PostMessageA(peers.WindowOf(form.BTNRefresh), BM_CLICK, 0, 0);
      bool clicked = false;
      longest = std::max(longest, LongestBusy([&] {
                           clicked = clicked || form.Refreshing();
                           return clicked && !form.Refreshing();
                         }));
    }
    Print("window_thread_longest_busy_" + std::to_string(rows), longest, "ms");
  }
  RemoveWindowSubclass(peers.FormWindow(), NotePaint, 1);
}

}  // namespace
}  // namespace portolan

int main() {
  using namespace portolan;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // First: its first paint is timed from the process's start.
  MeasureBusy();
  struct Size {
    std::uint32_t rows;
    int runs;
  };
  Figures at1000;
  for (const Size size : {Size{1000, 21}, Size{10000, 11}, Size{100000, 7}}) {
    const Figures figures = Measure(size.rows, size.runs);
    const std::string n = std::to_string(size.rows);
    Print("window_update_" + n, figures.window, "ms");
    Print("refresh_with_window_" + n, figures.refresh, "ms");
    Print("cell_text_through_list_" + n, figures.cellText, "ns");
    Print("vts_get_text_" + n, figures.getText, "ns");
    Print("list_message_alone_" + n, figures.message, "ns");
    if (size.rows == 1000) {
      at1000 = figures;
    } else {
      Print("window_update_" + n + "_over_1000", figures.window / at1000.window, "x");
      Print("cell_text_through_list_" + n + "_over_1000", figures.cellText / at1000.cellText, "x");
    }
  }
  PrintFilterKeys(100000, 15);
  return 0;
}
