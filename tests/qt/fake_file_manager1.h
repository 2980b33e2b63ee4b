#pragma once
// A file manager of the test's own on the session bus: it owns the name
// org.freedesktop.FileManager1 on a connection of its own while it lives,
// answers the interface's three methods and notes each call.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace portolan::testing {

struct FileManagerCall {
  QString Method;
  QStringList Uris;
  QString StartupId;
  bool operator==(const FileManagerCall&) const = default;
};

class FakeFileManager1 : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  FakeFileManager1()
      : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "portolan-fake-file-manager")) {
    registered_ =
        bus_.registerObject("/org/freedesktop/FileManager1", this, QDBusConnection::ExportAllSlots) &&
        bus_.registerService("org.freedesktop.FileManager1");
  }
  FakeFileManager1(const FakeFileManager1&) = delete;
  FakeFileManager1& operator=(const FakeFileManager1&) = delete;
  ~FakeFileManager1() override {
    bus_.unregisterService("org.freedesktop.FileManager1");
    bus_.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("portolan-fake-file-manager");
  }

  // Whether it holds the name.
  bool Registered() const { return registered_; }

  std::vector<FileManagerCall> Calls;

 public slots:
  void ShowFolders(const QStringList& uris, const QString& startupId) {
    Calls.push_back({"ShowFolders", uris, startupId});
  }
  void ShowItems(const QStringList& uris, const QString& startupId) {
    Calls.push_back({"ShowItems", uris, startupId});
  }
  void ShowItemProperties(const QStringList& uris, const QString& startupId) {
    Calls.push_back({"ShowItemProperties", uris, startupId});
  }

 private:
  QDBusConnection bus_;
  bool registered_ = false;
};

}  // namespace portolan::testing
