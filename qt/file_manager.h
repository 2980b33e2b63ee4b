#pragma once
// The desktop's file manager, asked over the session bus through the
// org.freedesktop.FileManager1 interface that the desktops' file managers
// answer to: ShowItems opens a file's folder with the file selected,
// ShowItemProperties shows the file's properties. Without a session bus, or
// where nothing on it answers to that name (nor can be started for it), the
// file's folder is opened with the desktop's default program for folders
// instead (QDesktopServices). Nothing waits for the file manager: its answer
// arrives through the event loop, and only an error there leads to the
// folder.

#include <QObject>
#include <string>

#include "desktop/seams.h"

namespace portolan::qt {

class QtFileManager final : public FileManager {
 public:
  QtFileManager() = default;

  bool IsFile(const std::string& path) override;
  // A path that is not absolute names no file the file manager could show:
  // nothing is done.
  bool SelectFile(const std::string& path) override;
  bool ShowProperties(const std::string& path) override;

 private:
  bool Show(const char* method, const std::string& path);

  QObject calls_;  // the watchers of the calls not answered yet go with it
};

}  // namespace portolan::qt
