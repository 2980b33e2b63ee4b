// portolan: the main window on Linux. One instance runs per user; a second
// start says so, asks the first to come to the front, and ends. Without a
// display it says so in one line and prints the machine's endpoints as
// portolan-snapshot does.

#include <QApplication>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "desktop/system_snapshots.h"
#include "forms/portolan_texts.h"
#include "linux/heap_settings.h"
#include "linux/single_instance.h"
#include "mainwindow/form_portolan.h"
#include "qt/desktop_services.h"
#include "qt/errors.h"
#include "qt/form_peers.h"
#include "qt/instance_channel.h"
#include "qt/linux_desktop.h"
#include "snapshot/snapshot_text.h"
#include "snapshot/system_snapshot.h"

namespace {

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

// A platform named outright counts as a display (offscreen, vnc...).
bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

int PrintEndpoints() {
  std::fputs("portolan: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); the endpoints follow\n",
             stderr);
  portolan::SnapshotSources sources = portolan::MakeSystemSources();
  portolan::EnableDebugPrivilege(*sources.Privilege);
  portolan::SystemSnapshot snapshot(sources);
  snapshot.GetTcpUdpTable();
  return portolan::WriteSnapshotText(snapshot, stdout) ? 0 : 1;
}

int RunWindow(QApplication& application) {
  using namespace portolan;
  const linux::InstancePlaces instance = linux::UserInstancePlaces();
  if (!instance.Unguarded.empty()) {
    std::fprintf(stderr, "portolan: %s; running without the single-instance guard\n", instance.Unguarded.c_str());
  }
  const linux::InstanceLock lock(instance.Lock);
  qt::LinuxDesktop linuxDesktop;
  if (lock.Current() == linux::InstanceLock::State::HeldElsewhere) {
    // The first window comes to the front first; the box then stands above
    // it, which may stay on top, and every other window.
    qt::RequestActivation(instance.Socket);
    qt::QtMessageBoxes boxes{std::string(texts::kApplicationTitle)};
    boxes.SetStayOnTop(true);
    boxes.ShowMessage(std::string(texts::kAlreadyRunning));
    return 0;
  }

  // The window's snapshots have sources of their own; these serve the
  // privilege alone.
  SnapshotSources sources = MakeSystemSources();
  SystemSnapshots snapshots;
  TFormPortolan form(linuxDesktop.Get(snapshots, *sources.Privilege));
  qt::MessageBoxErrors errors{std::string(texts::kApplicationTitle)};
  qt::ExecMenuPresenter menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  const std::unique_ptr<qt::FormPeer> made = qt::MakeWindow(form, context);
  qt::FormPeer& window = *made;
  linuxDesktop.SetWindow(window, context);
  errors.SetParent(&window);
  window.OnClosed = [] { QCoreApplication::quit(); };
  std::optional<qt::InstanceServer> server;
  if (lock.Current() == linux::InstanceLock::State::Held) {
    server.emplace(instance.Socket, [&window] { qt::BringToFront(window); });
  }
  // The end of the session asks as the close button does; No keeps it going.
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &window, [&](QSessionManager& session) {
    if (!session.allowsInteraction()) {
      return;
    }
    bool closed = false;
    qt::Guard(errors, [&] { closed = form.Close(); });
    session.release();
    if (!closed) {
      session.cancel();
    }
  });
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  portolan::linux::KeepLargeBlocksMapped();
  if (!HasDisplay()) {
    return PrintEndpoints();
  }
  QApplication application(argc, argv);
  portolan::qt::PrepareApplication();
  return RunWindow(application);
}
