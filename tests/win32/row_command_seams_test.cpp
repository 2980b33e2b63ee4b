// The row commands on Windows itself, in Wine: the main window over a fake
// desktop but for the real process, clipboard and file seams. A child
// process started by the test is ended by the end-process command, and kept
// where its ID no longer runs the row's program; the copy command's report
// is read back from the clipboard; the file rule meets real files and
// directories; the explorer is started for a file, and ended by the test.

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/form_portolan.h"
#include "mainwindow/row_commands.h"
#include "snapshot/process_identity.h"
#include "tests/desktop/fake_desktop.h"
#include "tests/param_name.h"
#include "win32/handles.h"
#include "win32/row_command_seams.h"
#include "win32/system_sources.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

std::string OwnPath() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

// The folder of this test program, without a separator at its end.
std::string OwnFolder() {
  const std::string path = OwnPath();
  return path.substr(0, path.find_last_of('\\'));
}

std::string ChildPath() { return OwnFolder() + "\\waiting_child.exe"; }

// A process of the waiting program, ended by the test if nothing else ends it.
class Child {
 public:
  Child() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::string program = ChildPath();
    std::string commandLine = "\"" + program + "\"";
    if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info) != FALSE) {
      process_ = win32::KernelHandle(info.hProcess);
      const win32::KernelHandle thread(info.hThread);
      id_ = info.dwProcessId;
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (process_ && Running()) {
      TerminateProcess(process_.Get(), 1);
      WaitForSingleObject(process_.Get(), 5000);
    }
  }

  bool Started() const { return static_cast<bool>(process_); }
  DWORD Id() const { return id_; }
  bool Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
  // Its exit code once it has ended, waiting up to five seconds; none while
  // it still runs.
  std::optional<DWORD> ExitCode() const {
    if (WaitForSingleObject(process_.Get(), 5000) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return code;
  }

 private:
  win32::KernelHandle process_;
  DWORD id_ = 0;
};

// The image path a snapshot gives a process, once the process has started
// far enough to name it.
std::string SnapshotPath(DWORD processId) {
  const std::unique_ptr<ProcessSource> processes = win32::MakeProcessSource();
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::string path = GetProcessPath(*processes, processId);
    if (!path.empty()) {
      return path;
    }
    Sleep(100);
  }
  return {};
}

// The main window over a fake desktop with the real row command seams.
class WindowsCommandTest : public ::testing::Test {
 protected:
  void Start(const File_Rec& entry) {
    fake.snapshot.SetNext({entry}, {});
    form.DoCreate();
    ASSERT_NE(form.VTS.FocusedNode(), nullptr);
    from_ = fake.calls.size();
  }
  Strings Calls() const { return fake.CallsSince(from_); }

  FakeDesktop fake;
  win32::RowCommandSeams seams;
  TFormPortolan form{Desktop{fake.snapshot, fake.privilege, fake.imageLists, fake.systemIcons, fake.settings,
                             fake.shell, fake.messages, fake.places, seams.processes, seams.clipboard,
                             seams.files, fake.windows, fake.windowThread}};

 private:
  std::size_t from_ = 0;
};

File_Rec ProgramRow(const std::string& path, DWORD processId) {
  return File_Rec{.State = 5,
                  .LocalIP = "127.0.0.1",
                  .LocalPort = "50000",
                  .RemoteIP = "127.0.0.1",
                  .RemotePort = "50001",
                  .PID = std::to_string(processId),
                  .ProcessName = path.substr(path.find_last_of('\\') + 1),
                  .FilePath = path,
                  .FileDescription = "网络连接测试程序",
                  .Company = "港口地图公司",
                  .Mark = {}};
}

// ---- Ending a process ------------------------------------------------------------------

TEST_F(WindowsCommandTest, EndsTheChildProcessOfTheRow) {
  Child child;
  ASSERT_TRUE(child.Started());
  const std::string path = SnapshotPath(child.Id());
  ASSERT_TRUE(SameIgnoringAsciiCase(path, ChildPath())) << path;
  // The seam names the image as the snapshot did.
  if (const std::unique_ptr<RunningProcess> opened = seams.processes.OpenToEnd(child.Id())) {
    EXPECT_TRUE(SameIgnoringAsciiCase(opened->ImagePath(), path)) << opened->ImagePath();
  } else {
    ADD_FAILURE() << "the child cannot be opened to be ended";
  }
  Start(ProgramRow(path, child.Id()));

  form.NEndProc.Click();

  EXPECT_EQ(child.ExitCode(), std::optional<DWORD>(0));
  EXPECT_EQ(Calls(), Strings{"snapshot"});
  // The later look finds it ended through the handle kept: nothing to say.
  ASSERT_TRUE(form.TimerEndCheck.Enabled());
  form.TimerEndCheck.Tick();
  EXPECT_EQ(Calls(), Strings{"snapshot"});
  EXPECT_FALSE(form.TimerEndCheck.Enabled());
}

// The row's program has ended and its ID now runs another program: that
// one is left running.
TEST_F(WindowsCommandTest, KeepsAProcessWhoseIdNowRunsAnotherProgram) {
  Child child;
  ASSERT_TRUE(child.Started());
  ASSERT_FALSE(SnapshotPath(child.Id()).empty());
  Start(ProgramRow(OwnPath(), child.Id()));

  form.NEndProc.Click();

  EXPECT_EQ(Calls(), (Strings{"message 无法结束进程!\n该进程ID现在属于另一个程序。", "snapshot"}));
  Sleep(200);
  EXPECT_TRUE(child.Running());
}

TEST(WindowsProcesses, AnIdOfNoProcessOpensNothing) {
  win32::WindowsProcesses processes;
  EXPECT_EQ(processes.OpenToEnd(0xFFFFFFF0U), nullptr);
}

// ---- The clipboard ---------------------------------------------------------------------

// What the clipboard holds in a format: the bytes up to the first zero
// character; none where it holds nothing in that format.
template <typename Char>
std::optional<std::basic_string<Char>> ClipboardText(UINT format) {
  if (OpenClipboard(nullptr) == FALSE) {
    ADD_FAILURE() << "the clipboard cannot be opened";
    return std::nullopt;
  }
  std::optional<std::basic_string<Char>> text;
  if (HANDLE data = GetClipboardData(format)) {
    if (const auto* chars = static_cast<const Char*>(GlobalLock(data))) {
      text = std::basic_string<Char>(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

std::wstring FromCodePage936(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(936, 0, text.data(), size, nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(936, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

TEST_F(WindowsCommandTest, TheCopyCommandLeavesTheReportOnTheClipboard) {
  ASSERT_TRUE(seams.clipboard.PutText("what the clipboard held"));
  const File_Rec row = ProgramRow("C:\\程序\\app.exe", 1234);
  Start(row);

  form.NCopy.Click();

  TMyRec shown;
  shown.Protocol = "TCP";
  shown.State = "已建立";
  shown.LocalIP = row.LocalIP;
  shown.LocalPort = row.LocalPort;
  shown.RemoteIP = row.RemoteIP;
  shown.RemotePort = row.RemotePort;
  shown.PID = row.PID;
  shown.ProcessName = row.ProcessName;
  shown.FilePath = row.FilePath;
  shown.FileDescription = row.FileDescription;
  const std::string report = RowReport(shown);
  ASSERT_EQ(report.substr(0, 4), "\xA8\x44\xA8\x44");  // the bars in GBK
  EXPECT_EQ(ClipboardText<char>(CF_TEXT), report);
  const std::optional<std::wstring> wide = ClipboardText<wchar_t>(CF_UNICODETEXT);
  ASSERT_TRUE(wide);
  EXPECT_EQ(*wide, FromCodePage936(report));
  EXPECT_EQ(wide->front(), L'\u2015');
  EXPECT_EQ(wide->substr(wide->size() - 2), L"\r\n");
}

TEST(WindowsClipboard, AnEmptyTextEmptiesIt) {
  win32::WindowsClipboard clipboard;
  ASSERT_TRUE(clipboard.PutText("something"));
  ASSERT_TRUE(clipboard.PutText(""));
  EXPECT_EQ(ClipboardText<char>(CF_TEXT), std::string());
  EXPECT_EQ(ClipboardText<wchar_t>(CF_UNICODETEXT), std::wstring());
}

// ---- Files -------------------------------------------------------------------------------

struct FileCase {
  const char* name;
  std::string (*path)();
  bool isFile;
};

const FileCase kFileCases[] = {
    {"AFile", [] { return OwnPath(); }, true},
    {"AFileInOtherLetterCase", [] { return UpperAscii(OwnPath()); }, true},
    {"ADirectory", [] { return OwnFolder(); }, false},
    {"ADirectoryWithItsSeparator", [] { return OwnFolder() + "\\"; }, false},
    {"AMissingFile", [] { return OwnFolder() + "\\no such file.exe"; }, false},
    {"AFileInAMissingDirectory", [] { return OwnFolder() + "\\missing\\waiting_child.exe"; }, false},
    {"NoPath", [] { return std::string(); }, false},
};

class FileRuleTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileRuleTest, OnlyAnExistingFileThatIsNoDirectoryIsAFile) {
  win32::WindowsFileManager files;
  EXPECT_EQ(files.IsFile(GetParam().path()), GetParam().isFile) << GetParam().path();
}

INSTANTIATE_TEST_SUITE_P(Paths, FileRuleTest, ::testing::ValuesIn(kFileCases), ParamName());

// ---- The explorer ------------------------------------------------------------------------

std::set<DWORD> ExplorerIds() {
  std::set<DWORD> ids;
  const win32::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = snapshot ? Process32First(snapshot.Get(), &entry) : FALSE; more != FALSE;
       more = Process32Next(snapshot.Get(), &entry)) {
    if (SameIgnoringAsciiCase(entry.szExeFile, "explorer.exe")) {
      ids.insert(entry.th32ProcessID);
    }
  }
  return ids;
}

// The explorers started since it was made, ended when it goes: Wine's
// explorer stays for ever, holding on to the test's output. Wine's desktop,
// also an explorer, is there before: asking for it starts it.
class NewExplorers {
 public:
  NewExplorers() : before_((GetDesktopWindow(), ExplorerIds())) {}
  NewExplorers(const NewExplorers&) = delete;
  NewExplorers& operator=(const NewExplorers&) = delete;
  ~NewExplorers() {
    for (const DWORD id : Ids()) {
      const win32::KernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
      if (process) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 5000);
      }
    }
  }
  std::set<DWORD> Ids() const {
    std::set<DWORD> started;
    for (const DWORD id : ExplorerIds()) {
      if (!before_.contains(id)) {
        started.insert(id);
      }
    }
    return started;
  }
  // Waits up to five seconds for one to start.
  bool Started() const {
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (!Ids().empty()) {
        return true;
      }
      Sleep(100);
    }
    return false;
  }

 private:
  std::set<DWORD> before_;
};

TEST(WindowsFileManager, SelectingAFileStartsTheExplorer) {
  win32::WindowsFileManager files;
  const NewExplorers explorers;
  files.SelectFile(ChildPath());
  EXPECT_TRUE(explorers.Started());
  EXPECT_EQ(explorers.Ids().size(), 1U);
}

}  // namespace
}  // namespace portolan::testing
