#pragma once
// What the windows ask of the desktop they run on, each named for what
// a window needs. Every platform layer implements them; tests use fakes.
// None of them reports an error but where a result says so.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "controls/system_icons.h"
#include "snapshot/endpoint_snapshot.h"
#include "snapshot/sources.h"
#include "ui/form_window.h"
#include "ui/image_list.h"

namespace portolan {

// The settings file, read and written by keys; it is never read or written
// whole, and comes into being with the first key written.
// A key of the settings file and its value.
using SettingsValue = std::pair<std::string, std::string>;

class SettingsFile {
 public:
  SettingsFile() = default;
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;
  // The value of a key, without the blanks around it; none where the file,
  // the section or the key is missing.
  virtual std::optional<std::string> ReadString(std::string_view section, std::string_view key) = 0;
  // False where the file cannot be written.
  virtual bool WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
  // Writes several keys of one section; false where any could not be
  // written. One key after the other, unless the file can do better.
  virtual bool WriteStrings(std::string_view section, std::span<const SettingsValue> values) {
    return std::all_of(values.begin(), values.end(),
                       [&](const SettingsValue& v) { return WriteString(section, v.first, v.second); });
  }
  // Where the file is, as the user should be told.
  virtual std::string Path() const = 0;

 protected:
  ~SettingsFile() = default;
};

// The desktop's handing on of documents and addresses to the programs that
// show them; false where the hand-off could not be made (no program for it,
// the document missing), without the system's own error message.
class Shell {
 public:
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  // Opens a file with the program the desktop gives its type.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Opens a web or mail address with the desktop's default program for it.
  virtual bool OpenWebAddress(const std::string& address) = 0;

 protected:
  ~Shell() = default;
};

// Message boxes, captioned with the application's title.
class MessageBoxes {
 public:
  MessageBoxes() = default;
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;
  // A message with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // A question with Yes and No buttons and the question icon; true only for
  // Yes. `yesIsDefault` chooses the button that Enter presses.
  virtual bool Ask(const std::string& text, bool yesIsDefault) = 0;

 protected:
  ~MessageBoxes() = default;
};

// Where the program and the system live.
class Places {
 public:
  Places() = default;
  Places(const Places&) = delete;
  Places& operator=(const Places&) = delete;
  // The directory of the running executable, ending in its separator.
  virtual std::string ProgramDirectory() = 0;
  // The directory of the operating system's own programs.
  virtual std::string SystemDirectory() = 0;
  // Every directory whose programs belong to the operating system: a
  // process whose image lies in one of them is a system process. Where the
  // system has one such directory, it is the one above.
  virtual std::vector<std::string> SystemDirectories() { return {SystemDirectory()}; }
  // The help, as a path within the program's directory.
  virtual std::string HelpFileName() = 0;

 protected:
  ~Places() = default;
};

// Whether a file system tells apart names that differ only in the case of
// ASCII letters: Windows does not, Linux does.
enum class PathLetters { IgnoreAsciiCase, Exact };

// A running process, opened so that it may be ended; it stays open, and its
// process ID taken, while the object lives.
class RunningProcess {
 public:
  RunningProcess() = default;
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  virtual ~RunningProcess() = default;
  // The full path of the process's executable as the system names it now;
  // empty where it cannot be read.
  virtual std::string ImagePath() = 0;
  // Ends the process with exit code 0; false where the system refuses.
  virtual bool Terminate() = 0;
  // Whether the process has ended, asked without waiting: a process asked to
  // end may take its time, or ignore the request.
  virtual bool HasEnded() = 0;
};

// How starting the program again with every user's processes in sight went.
enum class RestartOutcome {
  Started,   // the new instance runs; this one is to end
  Declined,  // the user said no when the system asked
  Failed,    // the system refused
};

// The machine's processes, as far as the window ends them.
class Processes {
 public:
  Processes() = default;
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;
  // The process of this ID, opened both to be ended and to name its image;
  // null where it cannot be opened so (it has ended, or access is refused).
  virtual std::unique_ptr<RunningProcess> OpenToEnd(std::uint32_t processId) = 0;
  // How the system's file names compare: whether two paths that differ in
  // the case of ASCII letters name one file.
  virtual PathLetters ImagePathLetters() const = 0;
  // Whether the program sees every user's processes, their programs' paths
  // included; true where nothing keeps it from them.
  virtual bool SeesEveryUsersProcesses() { return true; }
  // How the user comes to see them all, for a program that does not.
  virtual std::string HowToSeeAll() { return {}; }
  // Whether the program can start itself again with the rights that show
  // every user's processes, the user asked by the system.
  virtual bool CanRestartElevated() { return false; }
  // Starts the program again so. The new instance waits for this one to
  // end before it takes the single-instance name.
  virtual RestartOutcome RestartElevated() { return RestartOutcome::Failed; }

 protected:
  ~Processes() = default;
};

// The clipboard the desktop's programs share.
class Clipboard {
 public:
  Clipboard() = default;
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;
  // Replaces what the clipboard holds with this plain text; false where the
  // clipboard could not be changed.
  virtual bool PutText(const std::string& text) = 0;

 protected:
  ~Clipboard() = default;
};

// The desktop's file manager, as far as it shows the program files of the
// list's rows.
class FileManager {
 public:
  FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;
  // Whether the path names an existing file that is not a directory.
  virtual bool IsFile(const std::string& path) = 0;
  // Opens the window of the file's folder with the file selected; the file
  // is not looked for first. False where the hand-off could not be made; a
  // file manager that answers later says nothing of a failure.
  virtual bool SelectFile(const std::string& path) = 0;
  // Shows the file's Properties sheet; false as above.
  virtual bool ShowProperties(const std::string& path) = 0;

 protected:
  ~FileManager() = default;
};

// Makes the window's snapshot of the machine's endpoints, which it takes
// anew at every refresh, each time on a thread of its own. That thread may
// outlive the window and this desktop: a snapshot made here owns, or
// shares, everything it reads through.
class SnapshotMaker {
 public:
  SnapshotMaker() = default;
  SnapshotMaker(const SnapshotMaker&) = delete;
  SnapshotMaker& operator=(const SnapshotMaker&) = delete;
  virtual std::unique_ptr<EndpointSnapshot> MakeSnapshot() = 0;

 protected:
  ~SnapshotMaker() = default;
};

// The window's thread, and work kept off it. The window's thread runs the
// message loop and owns every window, component and row; work that waits
// for the system runs aside and hands its result back with Post.
class WindowThread {
 public:
  WindowThread() = default;
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // Hands a call to the window's thread, which runs it between its other
  // events, in the order handed, also while a message box or dialog is
  // open. Called from any thread; never waits for the window's thread. A
  // call that throws is reported as an event's error is.
  virtual void Post(std::function<void()> call) = 0;

  // Runs the work on a new thread that nobody waits for, and returns at
  // once; where no thread can be had, runs it here before returning. The
  // work must not throw.
  virtual void RunAside(std::function<void()> work) {
    try {
      std::thread(work).detach();
    } catch (const std::system_error&) {
      work();
    }
  }

 protected:
  ~WindowThread() = default;
};

// The system's answer to which host name an address has, asked on a
// resolver's worker, never on the window's thread: a call may wait for the
// network for seconds. Workers share the object and may outlive the window.
class HostLookup {
 public:
  HostLookup() = default;
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;
  virtual ~HostLookup() = default;
  // The name of a numeric IPv4 or IPv6 address; none where the address has
  // no name, is no address, or the system could not tell. Called from
  // several threads at once.
  virtual std::optional<std::string> NameOf(const std::string& address) = 0;
};

// Everything the main window is given to work with; all of it outlives the
// window.
struct Desktop {
  SnapshotMaker& snapshots;
  PrivilegeSource& privilege;
  ui::ImageListPeer& imageLists;
  SystemIcons& systemIcons;
  SettingsFile& settings;
  Shell& shell;
  MessageBoxes& messages;
  Places& places;
  Processes& processes;
  Clipboard& clipboard;
  FileManager& files;
  ui::FormWindows& windows;  // the windows of the dialogs the window opens
  WindowThread& windowThread;
  // The host names of remote addresses; none: the window looks up none.
  std::shared_ptr<HostLookup> hostNames{};
};

}  // namespace portolan
