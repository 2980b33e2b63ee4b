// portolan-screenshot FILE.png [--live] [--details DETAILS.png]
// [--options OPTIONS.png] [--filter FILTER.png] [--changes CHANGES.png]:
// draws the main window off
// screen (Qt's offscreen platform) and writes it to a PNG file; with
// --filter also the window with ":443" typed into its filter box; with
// --details also the details
// dialog of a row, as a double click opens it: the sample's web browser, or
// the first row with a program path; with --options also the window as an
// ordinary user sees it (the note on hidden processes shown) with its
// options menu open; with --changes also the window after a refresh in
// which endpoints came, went and changed state, its rows highlighted.
// The window shows a fixed sample of a Linux machine's endpoints, so that
// every run draws the same picture, or with --live the machine's own; its
// options are the defaults, whatever the user's settings file holds.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/system_snapshots.h"
#include "forms/portolan_texts.h"
#include "mainwindow/form_portolan.h"
#include "qt/errors.h"
#include "qt/form_peers.h"
#include "qt/linux_desktop.h"
#include "snapshot/system_snapshot.h"

namespace {

using portolan::File_Rec;

struct Program {
  const char* pid;
  const char* name;
  const char* path;
  const char* description;
  const char* company;
};

constexpr Program kSshd{"812", "sshd", "/usr/sbin/sshd",
                        "secure shell (SSH) server, for secure access from remote machines",
                        "Debian OpenSSH Maintainers"};
constexpr Program kResolved{"431", "systemd-resolved", "/usr/lib/systemd/systemd-resolved",
                            "systemd DNS resolver", "Debian systemd Maintainers"};
constexpr Program kCups{"905", "cupsd", "/usr/sbin/cupsd", "Common UNIX Printing System(tm) - server",
                        "Debian Printing Team"};
constexpr Program kAvahi{"620", "avahi-daemon", "/usr/sbin/avahi-daemon", "Avahi mDNS/DNS-SD daemon",
                         "Utopia Maintenance Team"};
constexpr Program kChromium{"4318", "chromium", "/usr/lib/chromium/chromium", "web browser",
                            "Debian Chromium Team"};
constexpr Program kFirefox{"3902", "firefox-esr", "/usr/lib/firefox-esr/firefox-esr",
                           "Mozilla Firefox web browser - Extended Support Release (ESR)",
                           "Debian Mozilla Team"};
constexpr Program kNetworkManager{"588", "NetworkManager", "/usr/sbin/NetworkManager",
                                  "network management framework (daemon and userspace tools)",
                                  "Utopia Maintenance Team"};
constexpr Program kChrony{"702", "chronyd", "/usr/sbin/chronyd",
                          "Versatile implementation of the Network Time Protocol", "Vincent Blut"};
constexpr Program kPython{"5127", "python3.11", "/usr/bin/python3.11",
                          "Interactive high-level object-oriented language (version 3.11)", "Matthias Klose"};
constexpr Program kSsh{"5310", "ssh", "/usr/bin/ssh",
                       "secure shell (SSH) client, for secure access to remote machines",
                       "Debian OpenSSH Maintainers"};
constexpr Program kUnknown{"0", "", "", "", ""};

File_Rec Endpoint(const Program& program, std::int32_t state, const char* local, const char* localPort,
                  const char* remote = "", const char* remotePort = "") {
  return File_Rec{.State = state,
                  .LocalIP = local,
                  .LocalPort = localPort,
                  .RemoteIP = remote,
                  .RemotePort = remotePort,
                  .PID = program.pid,
                  .ProcessName = program.name,
                  .FilePath = program.path,
                  .FileDescription = program.description,
                  .Company = program.company,
                  .Mark = {}};
}

// An endpoint of an IPv6 socket; `ipv6Only` where it takes no IPv4 traffic.
File_Rec Endpoint6(const Program& program, std::int32_t state, const char* local, const char* localPort,
                   const char* remote, const char* remotePort, bool ipv6Only) {
  File_Rec entry = Endpoint(program, state, local, localPort, remote, remotePort);
  entry.Ipv6 = true;
  entry.Ipv6Only = ipv6Only;
  return entry;
}

// TCP states as the tables number them.
constexpr std::int32_t kListen = 2;
constexpr std::int32_t kEstablished = 5;
constexpr std::int32_t kCloseWait = 8;
constexpr std::int32_t kTimeWait = 11;

class SampleSnapshot final : public portolan::EndpointSnapshot {
 public:
  // While `later` holds: the sample a while on, some connections opened,
  // closed or changed.
  explicit SampleSnapshot(const std::atomic<bool>& later) : later_(later) {}

  void GetTcpUdpTable() override {
    TakeSample();
    if (later_) {
      std::erase_if(TcpTable, [](const File_Rec& entry) {
        return entry.LocalPort == "40588" || entry.LocalPort == "52114";
      });
      std::erase_if(UdpTable, [](const File_Rec& entry) { return entry.LocalPort == "40321"; });
      for (File_Rec& entry : TcpTable) {
        if (entry.LocalPort == "53320") {
          entry.State = kTimeWait;
        } else if (entry.LocalPort == "40622") {
          entry.State = kCloseWait;
        }
      }
      TcpTable.push_back(Endpoint(kChromium, kEstablished, "192.168.1.20", "40644", "140.82.121.4", "443"));
      TcpTable.push_back(Endpoint(kSsh, kEstablished, "192.168.1.20", "52120", "198.51.100.23", "22"));
      UdpTable.push_back(Endpoint(kChromium, 0, "192.168.1.20", "59104"));
    }
  }

 private:
  void TakeSample() {
    TcpTable = {
        Endpoint(kSshd, kListen, "0.0.0.0", "22", "0.0.0.0", "0"),
        Endpoint(kSshd, kEstablished, "192.168.1.20", "22", "192.168.1.7", "51522"),
        Endpoint6(kSshd, kListen, "::", "22", "::", "0", false),
        Endpoint(kResolved, kListen, "127.0.0.53", "53", "0.0.0.0", "0"),
        Endpoint(kCups, kListen, "127.0.0.1", "631", "0.0.0.0", "0"),
        Endpoint(kChromium, kEstablished, "192.168.1.20", "40622", "142.250.185.78", "443"),
        Endpoint(kChromium, kEstablished, "192.168.1.20", "40630", "151.101.1.69", "443"),
        Endpoint(kChromium, kTimeWait, "192.168.1.20", "40588", "142.250.185.78", "443"),
        Endpoint(kFirefox, kEstablished, "192.168.1.20", "53312", "34.107.221.82", "80"),
        Endpoint(kFirefox, kCloseWait, "192.168.1.20", "53320", "185.199.108.153", "443"),
        Endpoint6(kFirefox, kEstablished, "2001:db8:5::20", "53330", "2a04:4e42::347", "443", true),
        Endpoint(kPython, kListen, "0.0.0.0", "8000", "0.0.0.0", "0"),
        Endpoint(kSsh, kEstablished, "192.168.1.20", "52114", "203.0.113.10", "22"),
        Endpoint(kUnknown, kTimeWait, "192.168.1.20", "45678", "93.184.216.34", "443"),
    };
    UdpTable = {
        Endpoint(kResolved, 0, "127.0.0.53", "53"),
        Endpoint(kAvahi, 0, "0.0.0.0", "5353"),
        Endpoint(kAvahi, 0, "0.0.0.0", "40321"),
        Endpoint(kChromium, 0, "224.0.0.251", "5353"),
        Endpoint(kNetworkManager, 0, "192.168.1.20", "68"),
        Endpoint(kChrony, 0, "127.0.0.1", "323"),
        Endpoint6(kChrony, 0, "::1", "323", "", "", true),
    };
  }

  const std::atomic<bool>& later_;
};

// Every option at its default: nothing is read, nothing is kept.
class DefaultSettings final : public portolan::SettingsFile {
 public:
  std::optional<std::string> ReadString(std::string_view, std::string_view) override { return std::nullopt; }
  bool WriteString(std::string_view, std::string_view, std::string_view) override { return true; }
  std::string Path() const override { return {}; }
};

class NoPrivilege final : public portolan::PrivilegeSource {
 public:
  bool EnableDebugPrivilege() override { return false; }
};

// The row the details are drawn of: that of the program named, else the
// first with a path; null where no row has one.
portolan::ui::TTreeListNode* DetailsRow(const portolan::TFormPortolan& form, std::string_view program) {
  const auto& tree = std::as_const(form.VTS);
  portolan::ui::TTreeListNode* withPath = nullptr;
  for (portolan::ui::TTreeListNode* node = tree.GetFirst(); node != nullptr;
       node = tree.GetNextSibling(node)) {
    const portolan::TMyRec& row = tree.NodeData(*node);
    if (row.ProcessName == program) {
      return node;
    }
    if (withPath == nullptr && !row.FilePath.empty()) {
      withPath = node;
    }
  }
  return withPath;
}

// Opens the details of the row as a double click does, and draws the dialog
// from within its modal loop before closing it.
bool ShootDetails(portolan::TFormPortolan& form, const std::string& file) {
  portolan::ui::TTreeListNode* row = DetailsRow(form, kFirefox.name);
  if (row == nullptr) {
    std::fputs("portolan-screenshot: no row has a program path\n", stderr);
    return false;
  }
  form.VTS.SetSelected(row, true);
  form.VTS.SetFocusedNode(row);
  bool saved = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      saved = dialog->grab().save(QString::fromStdString(file), "PNG");
      dialog->close();
    }
  });
  form.VTS.DblClick();
  if (!saved) {
    std::fprintf(stderr, "portolan-screenshot: cannot write %s\n", file.c_str());
  }
  return saved;
}

// Opens the options menu as a click on its button does, and draws the
// window with the open menu over it, from within the menu's loop, with the
// note an ordinary user sees.
bool ShootOptions(portolan::TFormPortolan& form, QWidget& window, const std::string& file) {
  form.LabLimited.SetVisible(true);
  QApplication::processEvents();
  bool saved = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      return;
    }
    QPixmap shot = window.grab();
    {
      QPainter painter(&shot);
      menu->render(&painter, window.mapFromGlobal(menu->pos()));
    }
    saved = shot.save(QString::fromStdString(file), "PNG");
    menu->close();
  });
  form.BTNOptions.Click();
  if (!saved) {
    std::fprintf(stderr, "portolan-screenshot: cannot write %s\n", file.c_str());
  }
  return saved;
}

class SampleSnapshots final : public portolan::SnapshotMaker {
 public:
  std::unique_ptr<portolan::EndpointSnapshot> MakeSnapshot() override {
    return std::make_unique<SampleSnapshot>(Later);
  }
  // The snapshots taken from now on are of the sample a while on.
  std::atomic<bool> Later{false};
};

// The host names of the sample's remote addresses, as a resolver might give
// them; no query leaves the machine.
class SampleNames final : public portolan::HostLookup {
 public:
  std::optional<std::string> NameOf(const std::string& address) override {
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"192.168.1.7", "laptop.lan"},
        {"142.250.185.78", "fra16s48-in-f14.1e100.net"},
        {"151.101.1.69", "www.example.net"},
        {"34.107.221.82", "82.221.107.34.bc.googleusercontent.com"},
        {"2a04:4e42::347", "www.example.org"},
        {"203.0.113.10", "build.example.com"},
    };
    for (const auto& [known, name] : kNames) {
      if (known == address) {
        return std::string(name);
      }
    }
    return std::nullopt;
  }
};

// Runs the event loop a while, for the names looked up aside to come.
void WaitForNames() {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 500) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// Runs the event loop until the first snapshot has been merged.
void WaitForTheList(const portolan::TFormPortolan& form) {
  QElapsedTimer waited;
  waited.start();
  while (form.Refreshing() && waited.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
}

// The window showing the rows of the filter text, drawn; the box is emptied
// again after.
bool ShootFilter(portolan::TFormPortolan& form, QWidget& window, const std::string& file) {
  form.EFilter.SetText(":443");
  QApplication::processEvents();
  const bool saved = window.grab().save(QString::fromStdString(file), "PNG");
  if (!saved) {
    std::fprintf(stderr, "portolan-screenshot: cannot write %s\n", file.c_str());
  }
  form.EFilter.SetText({});
  QApplication::processEvents();
  return saved;
}

// The window after a refresh that finds the sample a while on, drawn.
bool ShootChanges(portolan::TFormPortolan& form, SampleSnapshots& sample, QWidget& window,
                  const std::string& file) {
  sample.Later = true;
  form.BTNRefresh.Click();
  WaitForTheList(form);
  QApplication::processEvents();
  const bool saved = window.grab().save(QString::fromStdString(file), "PNG");
  if (!saved) {
    std::fprintf(stderr, "portolan-screenshot: cannot write %s\n", file.c_str());
  }
  return saved;
}

struct ShotFiles {
  std::string window;
  std::string details;
  std::string options;
  std::string filter;
  std::string changes;
};

int Shoot(const ShotFiles& files, bool live) {
  using namespace portolan;
  qt::LinuxDesktop linuxDesktop;
  SampleSnapshots sample;
  NoPrivilege noPrivilege;
  SnapshotSources sources = live ? MakeSystemSources() : SnapshotSources{};
  SystemSnapshots system;
  DefaultSettings settings;
  Desktop desktop = linuxDesktop.Get(live ? static_cast<SnapshotMaker&>(system) : sample,
                                     live ? *sources.Privilege : noPrivilege);
  Desktop withDefaults{desktop.snapshots, desktop.privilege, desktop.imageLists, desktop.systemIcons,
                       settings,          desktop.shell,     desktop.messages,   desktop.places,
                       desktop.processes, desktop.clipboard, desktop.files,      desktop.windows,
                       desktop.windowThread,
                       live ? desktop.hostNames : std::make_shared<SampleNames>()};
  TFormPortolan form(withDefaults);
  form.DoCreate();
  WaitForTheList(form);
  WaitForNames();
  qt::MessageBoxErrors errors{std::string(texts::kApplicationTitle)};
  qt::ExecMenuPresenter menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  qt::FormPeer window(form, context);
  linuxDesktop.SetWindow(window, context);
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromStdString(files.window), "PNG")) {
    std::fprintf(stderr, "portolan-screenshot: cannot write %s\n", files.window.c_str());
    return 1;
  }
  if (!files.filter.empty() && !ShootFilter(form, window, files.filter)) {
    return 1;
  }
  if (!files.details.empty() && !ShootDetails(form, files.details)) {
    return 1;
  }
  if (!files.options.empty() && !ShootOptions(form, window, files.options)) {
    return 1;
  }
  return files.changes.empty() || live || ShootChanges(form, sample, window, files.changes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const bool live = std::erase(arguments, "--live") > 0;
  const auto fileAfter = [&arguments](std::string_view flag) {
    std::string value;
    if (const auto found = std::find(arguments.begin(), arguments.end(), flag);
        found != arguments.end() && found + 1 != arguments.end()) {
      value = *(found + 1);
      arguments.erase(found, found + 2);
    }
    return value;
  };
  ShotFiles files;
  files.details = fileAfter("--details");
  files.options = fileAfter("--options");
  files.filter = fileAfter("--filter");
  files.changes = fileAfter("--changes");
  if (arguments.size() != 1 || arguments.front().starts_with("--")) {
    std::fputs(
        "usage: portolan-screenshot FILE.png [--live] [--details DETAILS.png] [--options OPTIONS.png]"
        " [--filter FILTER.png] [--changes CHANGES.png]\n",
        stderr);
    return 2;
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  portolan::qt::PrepareApplication();
  try {
    files.window = std::string(arguments.front());
    return Shoot(files, live);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "portolan-screenshot: %s\n", error.what());
    return 1;
  }
}
