#pragma once
// The Windows implementations of the seams the row commands use: ending a
// process, the clipboard, and the explorer for a program's file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/seams.h"

namespace portolan::win32 {

// The argument of a start in a running instance's place: the new instance
// waits a while for the old one to end instead of refusing to run beside it.
inline constexpr std::string_view kRestartSwitch = "/restart";

// Opens a process with the rights to end it and to name its image, both on
// the one handle: the process checked is the process ended.
class WindowsProcesses final : public Processes {
 public:
  std::unique_ptr<RunningProcess> OpenToEnd(std::uint32_t processId) override;
  PathLetters ImagePathLetters() const override { return PathLetters::IgnoreAsciiCase; }
  // The extended tables name other users' programs to an elevated program
  // only.
  bool SeesEveryUsersProcesses() override;
  std::string HowToSeeAll() override;
  bool CanRestartElevated() override { return true; }
  // The shell's runas verb on this executable, with kRestartSwitch.
  RestartOutcome RestartElevated() override;
};

// Puts text as CF_TEXT, the bytes as they are (the ANSI code page), and as
// CF_UNICODETEXT converted from the ANSI code page, so that programs that
// read Unicode do not convert it through the keyboard's language.
class WindowsClipboard final : public Clipboard {
 public:
  bool PutText(const std::string& text) override;
};

// The file system's attributes and the shell's explorer and Properties.
class WindowsFileManager final : public FileManager {
 public:
  bool IsFile(const std::string& path) override;
  bool SelectFile(const std::string& path) override;
  bool ShowProperties(const std::string& path) override;
};

// All three, for the program's Desktop; they live as long as its window.
struct RowCommandSeams {
  WindowsProcesses processes;
  WindowsClipboard clipboard;
  WindowsFileManager files;
};

}  // namespace portolan::win32
