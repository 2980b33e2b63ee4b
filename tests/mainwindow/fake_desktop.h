#pragma once
// A desktop held in memory for the main window's tests: a settings file in a
// map, and a shell, message boxes, places and a privilege source that record
// what they are asked. Everything asked goes into one shared call log, in
// order, so that a test sees the order of a handler's steps.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mainwindow/desktop.h"
#include "tests/controls/fake_image_lists.h"
#include "tests/mainwindow/fake_snapshot.h"

namespace portolan::testing {

using CallLog = std::vector<std::string>;

class FakeSettingsFile final : public SettingsFile {
 public:
  explicit FakeSettingsFile(CallLog& log) : log_(log) {}

  std::optional<std::string> ReadString(std::string_view section, std::string_view key) override {
    log_.push_back("read " + std::string(key));
    const auto found = Values.find(std::string(section) + "." + std::string(key));
    return found == Values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override {
    log_.push_back("write " + std::string(key) + "=" + std::string(value));
    if (ReadOnly) {
      return false;
    }
    Values[std::string(section) + "." + std::string(key)] = value;
    return true;
  }
  std::string Path() const override { return "C:\\Portolan\\Portolan.ini"; }

  // "section.key" to value.
  std::map<std::string, std::string> Values;
  bool ReadOnly = false;

 private:
  CallLog& log_;
};

class FakeDesktopShell final : public Shell {
 public:
  explicit FakeDesktopShell(CallLog& log) : log_(log) {}
  void OpenDocument(const std::string& path) override { log_.push_back("open document " + path); }
  void OpenWebAddress(const std::string& address) override { log_.push_back("open address " + address); }

 private:
  CallLog& log_;
};

class FakeMessageBoxes final : public MessageBoxes {
 public:
  explicit FakeMessageBoxes(CallLog& log) : log_(log) {}
  void ShowMessage(const std::string& text) override { log_.push_back("message " + text); }
  bool Ask(const std::string& text, bool yesIsDefault) override {
    log_.push_back(std::string(yesIsDefault ? "ask, Yes default: " : "ask, No default: ") + text);
    if (Answers.empty()) {
      return false;
    }
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  // The answers to the next questions; No when none is left.
  std::deque<bool> Answers;

 private:
  CallLog& log_;
};

class FakePlaces final : public Places {
 public:
  explicit FakePlaces(CallLog& log) : log_(log) {}
  std::string ProgramDirectory() override {
    log_.push_back("program directory");
    return "C:\\Portolan\\";
  }
  std::string SystemDirectory() override {
    log_.push_back("system directory");
    return "C:\\Windows\\system32";
  }
  std::string HelpFileName() override { return "PortolanHelp.chm"; }

 private:
  CallLog& log_;
};

class FakePrivilege final : public PrivilegeSource {
 public:
  explicit FakePrivilege(CallLog& log) : log_(log) {}
  std::unique_ptr<AccessToken> OpenOwnToken() override {
    log_.push_back("debug privilege");
    return nullptr;
  }

 private:
  CallLog& log_;
};

struct FakeDesktop {
  Desktop Get() {
    return Desktop{snapshot, privilege, imageLists, systemIcons, settings, shell, messages, places};
  }
  // The calls logged from `from` on.
  CallLog CallsSince(std::size_t from) const {
    return CallLog(calls.begin() + static_cast<long>(from), calls.end());
  }

  CallLog calls;
  FakeSnapshot snapshot{&calls};
  FakePrivilege privilege{calls};
  FakeImageLists imageLists;
  FakeShell systemIcons{imageLists};
  FakeSettingsFile settings{calls};
  FakeDesktopShell shell{calls};
  FakeMessageBoxes messages{calls};
  FakePlaces places{calls};
};

}  // namespace portolan::testing
