#include "win32/desktop_seams.h"

#include <shellapi.h>

#include <array>
#include <vector>

namespace portolan::win32 {

namespace {

// ShellExecuteEx without the system's own error box.
bool ExecuteQuietly(HWND owner, const char* verb, const std::string& file) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) != FALSE;
}

}  // namespace

bool ShellHandOff::OpenDocument(const std::string& path) { return ExecuteQuietly(owner_, "open", path); }

bool ShellHandOff::OpenWebAddress(const std::string& address) { return ExecuteQuietly(owner_, nullptr, address); }

void MessageBoxDialogs::ShowMessage(const std::string& text) {
  MessageBoxA(owner_, text.c_str(), title_.c_str(), MB_OK);
}

bool MessageBoxDialogs::Ask(const std::string& text, bool yesIsDefault) {
  const UINT flags = MB_YESNO | MB_ICONQUESTION | (yesIsDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2);
  return MessageBoxA(owner_, text.c_str(), title_.c_str(), flags) == IDYES;
}

void MessageBoxDialogs::ShowError(const std::string& text) {
  MessageBoxA(owner_, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

std::string ProgramPath() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      return std::string(path.data(), length);
    }
    path.resize(path.size() * 2);  // cut: ask again with room
  }
}

std::string ProgramPlaces::ProgramDirectory() {
  const std::string path = ProgramPath();
  // The last backslash that is a character of its own, not the second byte
  // of a Chinese one.
  std::size_t end = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) != FALSE) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      end = i + 1;
    }
  }
  return path.substr(0, end);
}

std::string ProgramPlaces::SystemDirectory() {
  // The size given is one less than the buffer's, as it always has been.
  std::array<char, 256> buffer{};
  GetSystemDirectoryA(buffer.data(), 255);
  return std::string(buffer.data());
}

}  // namespace portolan::win32
