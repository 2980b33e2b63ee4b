// Portolan.exe on Windows: one instance at a time, the main window over the
// machine's own desktop, and the message loop until the window closes.

#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <string>

#include "forms/portolan_texts.h"
#include "mainwindow/form_portolan.h"
#include "win32/handles.h"
#include "win32/peers/context.h"
#include "win32/peers/form_peers.h"
#include "win32/windows_desktop.h"

namespace {

using namespace portolan;

// The name another instance's mutex is found by.
constexpr const char* kInstanceMutex = "Portolan";

std::string ErrorText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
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

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  const std::string title(texts::kApplicationTitle);
  // Held until the process ends, so that a second start finds it.
  const win32::KernelHandle instance(CreateMutexA(nullptr, FALSE, kInstanceMutex));
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    MessageBoxA(nullptr, std::string(texts::kAlreadyRunning).c_str(), title.c_str(), MB_OK);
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
