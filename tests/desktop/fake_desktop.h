#pragma once
// A desktop held in memory for the main window's tests: a settings file in a
// map, and a shell, message boxes, places, a privilege source, processes, a
// clipboard, a file manager and dialog windows that record what they are
// asked. Everything asked goes into one shared call log, in order, so that a
// test sees the order of a handler's steps.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/seams.h"
#include "tests/controls/fake_image_lists.h"
#include "tests/desktop/fake_window_thread.h"
#include "tests/mainwindow/fake_snapshot.h"

namespace portolan::testing {

using CallLog = std::vector<std::string>;

class FakeSettingsFile final : public SettingsFile {
 public:
  explicit FakeSettingsFile(CallLog& log) : log_(log) {}

  std::optional<std::string> ReadString(std::string_view section, std::string_view key) override {
    Log(section, "read " + std::string(key));
    const auto found = Values.find(std::string(section) + "." + std::string(key));
    return found == Values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override {
    Log(section, "write " + std::string(key) + "=" + std::string(value));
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
  // The options' keys go into the call log; the window's layout, many keys
  // read and written together, is checked by what the file holds.
  std::string LoggedSection = "Set";

 private:
  void Log(std::string_view section, std::string call) {
    if (section == LoggedSection) {
      log_.push_back(std::move(call));
    }
  }

  CallLog& log_;
};

class FakeDesktopShell final : public Shell {
 public:
  explicit FakeDesktopShell(CallLog& log) : log_(log) {}
  bool OpenDocument(const std::string& path) override {
    log_.push_back("open document " + path);
    return !Fails;
  }
  bool OpenWebAddress(const std::string& address) override {
    log_.push_back("open address " + address);
    return !Fails;
  }
  bool Fails = false;  // no program takes what is handed on

 private:
  CallLog& log_;
};

class FakeMessageBoxes final : public MessageBoxes {
 public:
  explicit FakeMessageBoxes(CallLog& log) : log_(log) {}
  void ShowMessage(const std::string& text) override { log_.push_back("message " + text); }
  bool Ask(const std::string& text, bool yesIsDefault) override {
    log_.push_back(std::string(yesIsDefault ? "ask, Yes default: " : "ask, No default: ") + text);
    if (WhileAsking) {
      WhileAsking();
    }
    if (Answers.empty()) {
      return false;
    }
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  // The answers to the next questions; No when none is left.
  std::deque<bool> Answers;
  // Runs while each question is open, as the window's timer may.
  std::function<void()> WhileAsking;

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
  std::vector<std::string> SystemDirectories() override {
    log_.push_back("system directories");
    return SystemDirs;
  }
  std::string HelpFileName() override { return "PortolanHelp.chm"; }

  std::vector<std::string> SystemDirs = {"C:\\Windows\\system32"};

 private:
  CallLog& log_;
};

class FakePrivilege final : public PrivilegeSource {
 public:
  explicit FakePrivilege(CallLog& log) : log_(log) {}
  bool EnableDebugPrivilege() override {
    log_.push_back("debug privilege");
    return false;
  }

 private:
  CallLog& log_;
};

// Processes by ID, each running an image; an ID not listed cannot be opened.
// Opening, naming the image, ending, asking whether it has ended and
// closing are logged.
class FakeProcesses final : public Processes {
 public:
  struct Process {
    std::string image;
    bool refusesEnd = false;
    // Takes the request to end and runs on; a test may end it later.
    bool ignoresEnd = false;
  };

  explicit FakeProcesses(CallLog& log) : log_(log) {}

  std::unique_ptr<RunningProcess> OpenToEnd(std::uint32_t processId) override {
    log_.push_back("open " + std::to_string(processId));
    const auto found = Running.find(processId);
    if (found == Running.end()) {
      return nullptr;
    }
    return std::make_unique<Opened>(*this, found->first);
  }
  PathLetters ImagePathLetters() const override { return Letters; }

  bool SeesEveryUsersProcesses() override { return SeesAll; }
  std::string HowToSeeAll() override { return "run it as root"; }
  bool CanRestartElevated() override { return CanRestart; }
  RestartOutcome RestartElevated() override {
    log_.push_back("restart elevated");
    return Restart;
  }

  std::map<std::uint32_t, Process> Running;
  PathLetters Letters = PathLetters::IgnoreAsciiCase;
  std::vector<std::uint32_t> Ended;
  bool SeesAll = true;
  bool CanRestart = false;
  RestartOutcome Restart = RestartOutcome::Started;

 private:
  class Opened final : public RunningProcess {
   public:
    Opened(FakeProcesses& owner, std::uint32_t id) : owner_(owner), id_(id) {}
    ~Opened() override { owner_.log_.push_back("close"); }
    std::string ImagePath() override {
      owner_.log_.push_back("image");
      return owner_.Running.at(id_).image;
    }
    bool Terminate() override {
      owner_.log_.push_back("terminate");
      if (owner_.Running.at(id_).refusesEnd) {
        return false;
      }
      if (!owner_.Running.at(id_).ignoresEnd) {
        owner_.Ended.push_back(id_);
      }
      return true;
    }
    bool HasEnded() override {
      owner_.log_.push_back("has ended?");
      return !owner_.Running.at(id_).ignoresEnd;
    }

   private:
    FakeProcesses& owner_;
    std::uint32_t id_;
  };

  CallLog& log_;
};

class FakeClipboard final : public Clipboard {
 public:
  explicit FakeClipboard(CallLog& log) : log_(log) {}
  bool PutText(const std::string& text) override {
    log_.push_back("clipboard");
    if (Fails) {
      return false;
    }
    Text = text;
    return true;
  }
  std::optional<std::string> Text;
  bool Fails = false;

 private:
  CallLog& log_;
};

// Paths that name files; any other path names none (a directory, or nothing).
class FakeFileManager final : public FileManager {
 public:
  explicit FakeFileManager(CallLog& log) : log_(log) {}
  bool IsFile(const std::string& path) override {
    log_.push_back("is file " + path);
    return Files.contains(path);
  }
  bool SelectFile(const std::string& path) override {
    log_.push_back("select " + path);
    return !Fails;
  }
  bool ShowProperties(const std::string& path) override {
    log_.push_back("properties " + path);
    return !Fails;
  }
  bool Fails = false;  // the file manager cannot be reached

  std::set<std::string> Files;

 private:
  CallLog& log_;
};

// Windows for dialogs: each attaches a peer to its form, which runs the
// test's Script when the form is shown modally; the script stands for the
// user and the modal loop. Without a script a showing ends at once.
class FakeFormWindows final : public ui::FormWindows {
 public:
  explicit FakeFormWindows(CallLog& log) : log_(log) {}

  std::unique_ptr<ui::FormWindow> MakeWindow(ui::TForm& form) override {
    log_.push_back("window " + form.Name());
    if (NoWindow) {
      return nullptr;
    }
    return std::make_unique<Window>(*this, form);
  }

  std::vector<ui::TBounds> Screens() override { return ScreenAreas; }

  std::function<void(ui::TForm&)> Script;
  bool NoWindow = false;  // the toolkit makes none
  std::vector<ui::TBounds> ScreenAreas = {{0, 0, 1920, 1040}};
  int Open = 0;           // windows not yet destroyed

 private:
  class Window final : public ui::FormWindow, ui::TPeer {
   public:
    Window(FakeFormWindows& owner, ui::TForm& form) : owner_(owner), form_(form) {
      form_.SetPeer(this);
      ++owner_.Open;
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() override {
      form_.SetPeer(nullptr);
      --owner_.Open;
    }
    void Changed(ui::TChange what) override {
      if (what == ui::TChange::ShowModal) {
        owner_.log_.push_back("show modal " + form_.Name());
        if (owner_.Script) {
          owner_.Script(form_);
        }
      } else if (what == ui::TChange::Closed) {
        owner_.log_.push_back("closed " + form_.Name());
      }
    }

   private:
    FakeFormWindows& owner_;
    ui::TForm& form_;
  };

  CallLog& log_;
};

struct FakeDesktop {
  Desktop Get() {
    return Desktop{snapshot, privilege, imageLists, systemIcons, settings, shell,
                   messages, places,    processes,  clipboard,   files,    windows, windowThread};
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
  FakeProcesses processes{calls};
  FakeClipboard clipboard{calls};
  FakeFileManager files{calls};
  FakeFormWindows windows{calls};
  FakeWindowThread windowThread;
};

}  // namespace portolan::testing
