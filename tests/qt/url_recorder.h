#pragma once
// Takes the addresses QDesktopServices would hand to the desktop, for the
// schemes it is installed for, while it lives.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace portolan::testing {

class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  explicit UrlRecorder(const QStringList& schemes) : schemes_(schemes) {
    for (const QString& scheme : schemes_) {
      QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
  }
  ~UrlRecorder() override {
    for (const QString& scheme : schemes_) {
      QDesktopServices::unsetUrlHandler(scheme);
    }
  }

  QList<QUrl> Opened;

 public slots:
  void Open(const QUrl& url) { Opened.push_back(url); }

 private:
  QStringList schemes_;
};

}  // namespace portolan::testing
