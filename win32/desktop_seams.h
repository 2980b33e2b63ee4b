#pragma once
// The main window's desktop on Windows: the shell's hand-offs, message
// boxes and the places of the program and the system.

#include <windows.h>

#include <string>

#include "desktop/seams.h"

namespace portolan::win32 {

// Documents and addresses handed to the programs the shell gives them.
class ShellHandOff final : public Shell {
 public:
  // The window that owns what the shell shows; none before it exists.
  void SetOwner(HWND owner) { owner_ = owner; }

  // ShellExecuteA with the verb "open".
  bool OpenDocument(const std::string& path) override;
  // ShellExecuteA with the address's default verb: a web page, a mail.
  bool OpenWebAddress(const std::string& address) override;

 private:
  HWND owner_ = nullptr;
};

// MessageBoxA, captioned with the application's title, owned by the main
// window once there is one.
class MessageBoxDialogs final : public MessageBoxes {
 public:
  explicit MessageBoxDialogs(std::string title) : title_(std::move(title)) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  void ShowMessage(const std::string& text) override;
  // Yes and No with the question icon; No is the default button unless
  // `yesIsDefault`.
  bool Ask(const std::string& text, bool yesIsDefault) override;
  // An error that reached the message loop, with the error icon.
  void ShowError(const std::string& text);

 private:
  std::string title_;
  HWND owner_ = nullptr;
};

// The running executable's full path; empty where the system does not say.
std::string ProgramPath();

// The running executable's directory and the system's.
class ProgramPlaces final : public Places {
 public:
  // GetModuleFileNameA's directory, with its backslash.
  std::string ProgramDirectory() override;
  // GetSystemDirectoryA's answer, up to its first zero byte.
  std::string SystemDirectory() override;
  std::string HelpFileName() override { return "PortolanHelp.chm"; }
};

}  // namespace portolan::win32
