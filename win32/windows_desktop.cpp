/*
 * Holds the Windows implementations behind the program's Desktop and hands them out by reference,
 * so a Desktop from Get is usable only while this object lives. SetMainWindow, once the form's
 * window exists, gives that window to the shell, the message boxes, the window list and the posted
 * calls. Only from then on do queued calls start to run.
 */
#include "win32/windows_desktop.h"

namespace portolan::win32 {

WindowsDesktop::WindowsDesktop(std::string title)
    : sources_(MakeSystemSources()),
      imageLists_(ui::MakeImageListPeer()),
      icons_(MakeSystemIcons()),
      settings_(places_.ProgramDirectory() + kSettingsFileName),
      messages_(std::move(title)) {}

Desktop WindowsDesktop::Get() {
  return Desktop{snapshots_,
                 *sources_.Privilege,
                 *imageLists_,
                 *icons_,
                 settings_,
                 shell_,
                 messages_,
                 places_,
                 rowCommands_.processes,
                 rowCommands_.clipboard,
                 rowCommands_.files,
                 windows_,
                 windowThread_,
                 hostNames_};
}

void WindowsDesktop::SetMainWindow(HWND window, peers::PeerContext& context) {
  shell_.SetOwner(window);
  messages_.SetOwner(window);
  windows_.SetOwner(window, &context);
  // The context's error display becomes where the exceptions of posted calls are shown.
  windowThread_.SetWindow(window, context.errors);
}

}  // namespace portolan::win32
