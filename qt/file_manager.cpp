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

void OpenFolder(const std::string& path) {
  const std::string folder = linux::ContainingFolder(path);
  if (!folder.empty()) {
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(linux::FileUri(folder))));
  }
}

}  // namespace

bool QtFileManager::IsFile(const std::string& path) { return linux::IsFile(path); }

void QtFileManager::SelectFile(const std::string& path) { Show("ShowItems", path); }

void QtFileManager::ShowProperties(const std::string& path) { Show("ShowItemProperties", path); }

void QtFileManager::Show(const char* method, const std::string& path) {
  const std::string uri = linux::FileUri(path);
  if (uri.empty()) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    OpenFolder(path);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kInterface, method);
  // The files as URIs, and no startup notification ID.
  call << QStringList{QString::fromLatin1(uri)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), &calls_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path, watcher]() noexcept {
    watcher->deleteLater();
    // Nothing is reported back, not even a failure to open the folder.
    try {
      if (watcher->isError()) {
        OpenFolder(path);
      }
    } catch (...) {
    }
  });
}

}  // namespace portolan::qt
