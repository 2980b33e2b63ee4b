#include "win32/windows_desktop.h"

namespace portolan::win32 {

WindowsDesktop::WindowsDesktop(std::string title)
    : sources_(MakeSystemSources()),
      snapshot_(sources_),
      imageLists_(ui::MakeImageListPeer()),
      icons_(MakeSystemIcons()),
      settings_(places_.ProgramDirectory() + kSettingsFileName),
      messages_(std::move(title)) {}

Desktop WindowsDesktop::Get() {
  return Desktop{snapshot_,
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
                 windows_};
}

void WindowsDesktop::SetMainWindow(HWND window, peers::PeerContext& context) {
  shell_.SetOwner(window);
  messages_.SetOwner(window);
  windows_.SetOwner(window, &context);
}

}  // namespace portolan::win32
