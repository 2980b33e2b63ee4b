/*
 * Asks the session bus's FileManager1 service to show a file, and falls back to opening the file's
 * containing folder. The fallback runs at once when no bus is connected, or later from the call's
 * finished handler when the call ends in an error.
 */
#include "qt/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

#include "linux/file_paths.h"

namespace portolan::qt {
namespace {

constexpr char kService[] = "org.freedesktop.FileManager1";
constexpr char kObject[] = "/org/freedesktop/FileManager1";
constexpr char kInterface[] = "org.freedesktop.FileManager1";

bool OpenFolder(const std::string& path) {
  const std::string folder = linux::ContainingFolder(path);
  // A path with no containing folder, or a folder the desktop cannot open, answers false.
  return !folder.empty() &&
         QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(linux::FileUri(folder))));
}

}  // namespace

bool QtFileManager::IsFile(const std::string& path) { return linux::IsFile(path); }

bool QtFileManager::SelectFile(const std::string& path) { return Show("ShowItems", path); }

bool QtFileManager::ShowProperties(const std::string& path) { return Show("ShowItemProperties", path); }

bool QtFileManager::Show(const char* method, const std::string& path) {
  const std::string uri = linux::FileUri(path);
  if (uri.empty()) {
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return OpenFolder(path);
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kInterface, method);
  // The files as URIs, and no startup notification ID.
  call << QStringList{QString::fromLatin1(uri)} << QString();
  // The watcher is a child of calls_, so the watchers of unanswered calls are deleted with the
  // manager.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &calls_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path, watcher]() noexcept {
    watcher->deleteLater();
    // Nothing is reported back, not even a failure to open the folder.
    try {
      if (watcher->isError()) {
        static_cast<void>(OpenFolder(path));
      }
    } catch (...) {
    }
  });
  // True means only that the call was sent; its outcome is never reported.
  return true;
}

}  // namespace portolan::qt
