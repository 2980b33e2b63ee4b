#pragma once
// The Linux window as the program makes it, over the quiet desktop and the
// benchmark's own snapshots: the form, its peers and the window's thread,
// all on the thread that makes it. Errors go to stderr.

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "bench/list/quiet_desktop.h"
#include "mainwindow/form_portolan.h"
#include "qt/desktop_icons.h"
#include "qt/form_peers.h"
#include "qt/image_lists.h"
#include "qt/window_thread.h"

namespace portolan::bench {

class ReportingErrors final : public qt::ErrorReporter {
 public:
  void Report(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

struct QtBenchWindow {
  explicit QtBenchWindow(SnapshotMaker& snapshots)
      : desktop(quiet.Get(snapshots)),
        form(Desktop{desktop.snapshots, desktop.privilege, imageLists, icons, desktop.settings, desktop.shell,
                     desktop.messages, desktop.places, desktop.processes, desktop.clipboard, desktop.files,
                     desktop.windows, windowThread}) {
    windowThread.SetErrors(&errors);
    window = qt::MakeWindow(form, context);
  }

  // In the order they are made; the window goes first, the desktop last.
  QuietDesktop quiet;
  qt::QtImageLists imageLists;
  qt::DesktopIcons icons{linux::DesktopEntryIcons({}, {})};
  qt::QtWindowThread windowThread;
  Desktop desktop;
  TFormPortolan form;
  ReportingErrors errors;
  qt::ExecMenuPresenter menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  std::unique_ptr<qt::FormPeer> window;
};

// Runs the event loop until the window's refresh is over and painted.
inline void RunUntilMerged(const TFormPortolan& form) {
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

}  // namespace portolan::bench
