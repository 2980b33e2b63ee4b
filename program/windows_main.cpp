// Portolan.exe on Windows: one instance at a time, the main window over the
// machine's own desktop, and the message loop until the window closes.

#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "forms/portolan_texts.h"
#include "mainwindow/form_portolan.h"
#include "win32/handles.h"
#include "win32/peers/context.h"
#include "win32/peers/form_peers.h"
#include "win32/peers/window.h"
#include "win32/row_command_seams.h"
#include "win32/windows_desktop.h"

namespace {

using namespace portolan;

// The name another instance's mutex is found by.
constexpr const char* kInstanceMutex = "Portolan";
// How long a start in a running instance's place waits for it to end.
constexpr DWORD kRestartWait = 10000;
constexpr DWORD kRestartPoll = 100;

std::string ErrorText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

// The single-instance name, held until the process ends so that a second
// start finds it (null where the system made none: the program runs all the
// same); nothing while another instance holds it. A start in another
// instance's place asks again until that one has ended or the wait is over.
std::optional<win32::KernelHandle> TakeInstanceName(bool inPlaceOfAnother) {
  const DWORD start = GetTickCount();
  for (;;) {
    const HANDLE name = CreateMutexA(nullptr, FALSE, kInstanceMutex);
    const bool heldElsewhere = GetLastError() == ERROR_ALREADY_EXISTS;
    win32::KernelHandle owned(name);
    if (!heldElsewhere) {
      return owned;
    }
    if (!inPlaceOfAnother || GetTickCount() - start >= kRestartWait) {
      return std::nullopt;
    }
    owned = {};
    Sleep(kRestartPoll);
  }
}

// The running instance's window comes to the front, and the message stays
// above it and every other window.
void TellAlreadyRunning(const std::string& title) {
  if (const HWND running = FindWindowA(win32::peers::kFormClassName, nullptr)) {
    SetForegroundWindow(running);
  }
  MessageBoxA(nullptr, std::string(texts::kAlreadyRunning).c_str(), title.c_str(),
              MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
}

int RunMainWindow(const std::string& title, int showCommand) {
  win32::WindowsDesktop desktop(title);
  // Errors that reach a window procedure, shown as message boxes.
  win32::peers::ModalErrorBoxes errors([&desktop](const std::string& text) { desktop.Messages().ShowError(text); });
  win32::peers::TrackedMenus menus;
  win32::peers::PeerContext context{errors, menus, win32::peers::Dpi::OfScreen()};
  TFormPortolan form(desktop.Get());
  try {
    form.DoCreate();
  } catch (...) {
    // As the default error handler does: told, and the window comes all the same.
    errors.ShowError(ErrorText());
  }
  win32::peers::FormPeers peers(form, context);
  desktop.SetMainWindow(peers.FormWindow(), context);
  peers.Show(showCommand);
  return peers.RunMessageLoop();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int showCommand) {
  const std::string title(texts::kApplicationTitle);
  const bool inPlaceOfAnother = commandLine != nullptr && std::string_view(commandLine) == win32::kRestartSwitch;
  const std::optional<win32::KernelHandle> instance = TakeInstanceName(inPlaceOfAnother);
  if (!instance.has_value()) {
    TellAlreadyRunning(title);
    return 0;
  }
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    return RunMainWindow(title, showCommand);
  } catch (...) {
    MessageBoxA(nullptr, ErrorText().c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
}
