#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "mainwindow/row_commands.h"
#include "win32/row_command_seams.h"

namespace portolan::win32 {
namespace {

// The shell may hand a verb to an extension that needs COM on the calling
// thread: initialised here unless it is already, and only then uninitialised.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }

 private:
  HRESULT result_;
};

}  // namespace

bool WindowsFileManager::IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The result is not examined: the explorer tells the user itself what it
// cannot do.
// Without the system's own error box: the window tells the user.
bool WindowsFileManager::SelectFile(const std::string& path) {
  const ComApartment com;
  const std::string parameters = ExplorerSelectParameters(path);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "open";
  info.lpFile = "explorer.exe ";
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) != FALSE;
}

bool WindowsFileManager::ShowProperties(const std::string& path) {
  const ComApartment com;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = "properties";
  info.lpFile = path.c_str();
  return ShellExecuteExA(&info) != FALSE;
}

}  // namespace portolan::win32
