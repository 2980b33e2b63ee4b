// The commands on the selected row: ending its process, the report on the
// clipboard, locating its file, its Properties sheet, and the details dialog,
// over a fake desktop.

#include "mainwindow/row_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/columns.h"
#include "procinfo/form_proc_info.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

const std::string kCannotEnd = "message 无法结束进程!";
const std::string kSystemProcess = "message 系统进程，不能结束。";
const std::string kQuestion = "ask, No default: 这是系统进程，结束该进程可能引起系统无法运行，仍要结束?";
const std::string kApp = "C:\\Apps\\app.exe";
const std::string kSvchost = "C:\\Windows\\system32\\svchost.exe";

// A TCP row of a program with this path and process ID.
File_Rec Program(const std::string& path, const std::string& pid = "100") {
  File_Rec entry = Tcp("80");
  entry.FilePath = path;
  entry.PID = pid;
  return entry;
}

// A window whose list holds one selected row; the calls logged after its
// creation are the command's.
class RowCommandTest : public ListTest {
 protected:
  void Start(const File_Rec& entry) { Start(FileTable{entry}); }
  void Start(FileTable tcp, FileTable udp = {}) {
    Fill(std::move(tcp), std::move(udp));
    ASSERT_NE(FocusedRow(), nullptr);
    from_ = desktop.calls.size();
  }
  Strings Calls() const { return desktop.CallsSince(from_); }
  // Selects and focuses the row of this process ID.
  void Select(const std::string& pid) {
    const auto& tree = std::as_const(form.VTS);
    for (ui::TTreeListNode* node = tree.GetFirst(); node != nullptr; node = tree.GetNextSibling(node)) {
      if (tree.NodeData(*node).PID == pid) {
        form.VTS.SetSelected(node, true);
        form.VTS.SetFocusedNode(node);
        return;
      }
    }
    ADD_FAILURE() << "no row of process " << pid;
  }

 private:
  std::size_t from_ = 0;
};

// ---- No selected row -----------------------------------------------------------------

struct CommandCase {
  const char* name;
  void (*click)(TFormPortolan& form);
};

const CommandCase kCommands[] = {
    {"ProcInfo", [](TFormPortolan& form) { form.NProcInfo.Click(); }},
    {"EndProc", [](TFormPortolan& form) { form.NEndProc.Click(); }},
    {"EndProButton", [](TFormPortolan& form) { form.BTNEndPro.Click(); }},
    {"Copy", [](TFormPortolan& form) { form.NCopy.Click(); }},
    {"Locate", [](TFormPortolan& form) { form.NLocate.Click(); }},
    {"Property", [](TFormPortolan& form) { form.NProperty.Click(); }},
};

class NoSelectedRowTest : public RowCommandTest, public ::testing::WithParamInterface<CommandCase> {};

// A row focused but no longer shown selected (the user clicked below the
// rows), and a refresh that took every row away.
TEST_P(NoSelectedRowTest, TheCommandActsOnlyOnTheSelectedRow) {
  desktop.processes.Running[100] = {kApp};
  desktop.files.Files = {kApp};
  Start(Program(kApp));
  ui::TTreeListNode* row = form.VTS.FocusedNode();
  form.VTS.SetSelected(row, false);
  ASSERT_EQ(form.VTS.FocusedNode(), row);
  GetParam().click(form);
  EXPECT_EQ(Calls(), Strings{});
  EXPECT_FALSE(form.BTNEndPro.Enabled());

  Refresh({});
  ASSERT_EQ(form.VTS.SelectedNode(), nullptr);
  EXPECT_FALSE(form.BTNEndPro.Enabled());
  const std::size_t afterRefresh = desktop.calls.size();
  GetParam().click(form);
  EXPECT_EQ(desktop.CallsSince(afterRefresh), Strings{});
  EXPECT_FALSE(desktop.clipboard.Text);
  EXPECT_TRUE(desktop.processes.Ended.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, NoSelectedRowTest, ::testing::ValuesIn(kCommands), ParamName());

// ---- End process ---------------------------------------------------------------------

struct EndCase {
  const char* name;
  std::string path;                  // the row's
  std::optional<std::string> image;  // of the process of ID 100; none: it cannot be opened
  Strings calls;                     // after the command's click
  bool ended = false;                // process 100
  std::deque<bool> answers{};
  std::string pid = "100";  // the row's
  bool refusesEnd = false;
  PathLetters letters = PathLetters::IgnoreAsciiCase;  // of the system's file names
};

// The process asked to end stays open for the later look at it.
const Strings kEnded = {"open 100", "image", "terminate", "snapshot"};
const Strings kRefusedAndRefreshed = {"open 100", "image", "close", kCannotEnd, "snapshot"};
// The message says why in a second line.
const Strings kOtherProgramRefreshed = {"open 100", "image", "close", kCannotEnd + "\n该进程ID现在属于另一个程序。",
                                        "snapshot"};
const Strings kReplacedRefreshed = {"open 100", "image", "close",
                                    kCannotEnd + "\n该行读取之后，程序文件已被删除或替换。", "snapshot"};

Strings Asked(const Strings& then) {
  Strings calls = {kQuestion};
  calls.insert(calls.end(), then.begin(), then.end());
  return calls;
}

const EndCase kEndCases[] = {
    {.name = "EmptyPathIsASystemProcess",
     .path = "",
     .image = "",
     .calls = {kSystemProcess},
     .answers = {true}},
    {.name = "OutsideTheSystemDirectoryNoQuestion",
     .path = kApp,
     .image = kApp,
     .calls = kEnded,
     .ended = true},
    {.name = "SystemDirectoryAnsweredNo",
     .path = kSvchost,
     .image = kSvchost,
     .calls = {kQuestion},
     .answers = {false}},
    {.name = "SystemDirectoryAnsweredYes",
     .path = kSvchost,
     .image = kSvchost,
     .calls = Asked(kEnded),
     .ended = true,
     .answers = {true}},
    {.name = "SystemDirectoryInOtherLetterCase",
     .path = "c:\\WINDOWS\\sYsTeM32\\svchost.exe",
     .image = "c:\\WINDOWS\\sYsTeM32\\svchost.exe",
     .calls = {kQuestion}},
    {.name = "SubdirectoryOfTheSystemDirectory",
     .path = "C:\\Windows\\System32\\drivers\\umdf.exe",
     .image = "C:\\Windows\\System32\\drivers\\umdf.exe",
     .calls = {kQuestion}},
    {.name = "PrefixBeforeTheSystemDirectory",
     .path = "\\\\?\\C:\\Windows\\System32\\lsass.exe",
     .image = "\\\\?\\C:\\Windows\\System32\\lsass.exe",
     .calls = {kQuestion}},
    {.name = "NeighbourOfTheSystemDirectory",
     .path = "C:\\Windows\\SysWOW64\\app.exe",
     .image = "C:\\Windows\\SysWOW64\\app.exe",
     .calls = kEnded,
     .ended = true},
    {.name = "OpenRefusedNoRefresh", .path = kApp, .image = std::nullopt, .calls = {"open 100", kCannotEnd}},
    {.name = "ProcessIdNotANumber", .path = kApp, .image = kApp, .calls = {kCannotEnd}, .pid = "1o0"},
    {.name = "ProcessIdBeyond32Bits",
     .path = kApp,
     .image = kApp,
     .calls = {kCannotEnd},
     .pid = "4294967396"},
    // The row's process has ended and its ID went to another program.
    {.name = "ReusedProcessIdRunsAnotherImage",
     .path = kApp,
     .image = "C:\\Other\\other.exe",
     .calls = kOtherProgramRefreshed},
    {.name = "ImageLongerThanThePath", .path = kApp, .image = kApp + ".old", .calls = kOtherProgramRefreshed},
    // Linux names the image of a process whose file went "<path> (deleted)".
    {.name = "ProgramFileDeletedOrReplaced",
     .path = "/opt/app/sleeper",
     .image = "/opt/app/sleeper (deleted)",
     .calls = kReplacedRefreshed,
     .letters = PathLetters::Exact},
    {.name = "AnotherProgramDeleted",
     .path = "/opt/app/sleeper",
     .image = "/opt/app/other (deleted)",
     .calls = kOtherProgramRefreshed,
     .letters = PathLetters::Exact},
    {.name = "ImageThatCannotBeRead", .path = kApp, .image = "", .calls = kRefusedAndRefreshed},
    {.name = "ImageInOtherLetterCase",
     .path = kApp,
     .image = "c:\\APPS\\App.EXE",
     .calls = kEnded,
     .ended = true},
    // Linux tells /opt/app/Sleeper and /opt/app/sleeper apart: an ID reused
    // by the one is not ended for a row of the other.
    {.name = "ExactLettersOtherCaseIsAnotherProgram",
     .path = "/opt/app/Sleeper",
     .image = "/opt/app/sleeper",
     .calls = kOtherProgramRefreshed,
     .letters = PathLetters::Exact},
    {.name = "ExactLettersSameBytesEnded",
     .path = "/opt/app/Sleeper",
     .image = "/opt/app/Sleeper",
     .calls = kEnded,
     .ended = true,
     .letters = PathLetters::Exact},
    {.name = "TerminationRefused",
     .path = kApp,
     .image = kApp,
     .calls = {"open 100", "image", "terminate", "close", kCannotEnd, "snapshot"},
     .refusesEnd = true},
};

class EndProcessTest : public RowCommandTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndProcessTest, AsksOpensChecksEndsAndRefreshes) {
  const EndCase& c = GetParam();
  if (c.image) {
    desktop.processes.Running[100] = {*c.image, c.refusesEnd};
  }
  desktop.processes.Letters = c.letters;
  desktop.messages.Answers = c.answers;
  Start(Program(c.path, c.pid));
  const int taken = snapshot.Taken;

  form.NEndProc.Click();

  EXPECT_EQ(Calls(), c.calls);
  EXPECT_EQ(desktop.processes.Ended,
            c.ended ? std::vector<std::uint32_t>{100} : std::vector<std::uint32_t>{});
  EXPECT_EQ(snapshot.Taken - taken, c.calls.back() == "snapshot" ? 1 : 0);
  EXPECT_TRUE(form.BTNRefresh.Enabled());
  // Only a process asked to end is looked at again.
  EXPECT_EQ(form.TimerEndCheck.Enabled(), c.ended);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndProcessTest, ::testing::ValuesIn(kEndCases), ParamName());

// ---- The look a while after the request to end ---------------------------------------

// Logs each time the timer is switched on or off: switched on, it counts its
// period anew.
class TimerLog final : public ui::TPeer {
 public:
  TimerLog(ui::TTimer& timer, CallLog& log) : timer_(timer), log_(log) { timer_.SetPeer(this); }
  TimerLog(const TimerLog&) = delete;
  TimerLog& operator=(const TimerLog&) = delete;
  ~TimerLog() { timer_.SetPeer(nullptr); }
  void Changed(ui::TChange what) override {
    if (what == ui::TChange::Enabled) {
      log_.push_back(timer_.Name() + (timer_.Enabled() ? " on" : " off"));
    }
  }

 private:
  ui::TTimer& timer_;
  CallLog& log_;
};

const std::string kNoResponse = kCannotEnd + "\n进程未响应结束请求";

struct EndCheckCase {
  const char* name;
  bool ignoresEnd;  // process 100 runs on after the request
  Strings calls;    // of the timer's tick
};

const EndCheckCase kEndCheckCases[] = {
    {"EndedInTime", false, {"has ended?", "close"}},
    // Nothing harder than the request follows: the user is told, and the
    // process left running.
    {"IgnoresTheRequest", true, {"has ended?", kNoResponse, "close"}},
};

class EndCheckTest : public RowCommandTest, public ::testing::WithParamInterface<EndCheckCase> {};

TEST_P(EndCheckTest, OneLookAWhileLaterTellsOfAProcessThatRunsOn) {
  const EndCheckCase& c = GetParam();
  desktop.processes.Running[100] = {.image = kApp, .ignoresEnd = c.ignoresEnd};
  EXPECT_FALSE(form.TimerEndCheck.Enabled());
  EXPECT_EQ(form.TimerEndCheck.Interval(), 2000);
  Start(Program(kApp));

  form.NEndProc.Click();
  ASSERT_EQ(Calls(), kEnded);
  ASSERT_TRUE(form.TimerEndCheck.Enabled());
  form.TimerEndCheck.Tick();
  EXPECT_EQ(Calls(), [&] {
    Strings calls = kEnded;
    calls.insert(calls.end(), c.calls.begin(), c.calls.end());
    return calls;
  }());
  EXPECT_FALSE(form.TimerEndCheck.Enabled());

  // One look only: a stray tick after it says nothing more.
  const Strings once = Calls();
  form.TimerEndCheck.Tick();
  EXPECT_EQ(Calls(), once);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndCheckTest, ::testing::ValuesIn(kEndCheckCases), ParamName());

// A second request while the first is still to be looked at: the look is at
// the second process, counted from the second request; the first is let go.
// A request that fails keeps the pending look as it was.
TEST_F(RowCommandTest, ALaterRequestReplacesThePendingLookAndAFailedOneKeepsIt) {
  desktop.processes.Running[100] = {.image = kApp, .ignoresEnd = true};
  desktop.processes.Running[200] = {.image = kApp, .ignoresEnd = true};
  desktop.processes.Running[300] = {.image = kApp, .refusesEnd = true};
  Start(FileTable{Program(kApp, "100"), Program(kApp, "200"), Program(kApp, "300")});
  const TimerLog timer(form.TimerEndCheck, desktop.calls);

  Select("100");
  form.NEndProc.Click();
  Select("200");
  form.NEndProc.Click();
  Select("300");
  form.NEndProc.Click();
  form.TimerEndCheck.Tick();

  EXPECT_EQ(Calls(), (Strings{"open 100", "image", "terminate", "TimerEndCheck on", "snapshot",
                              "open 200", "image", "terminate", "TimerEndCheck off", "close", "TimerEndCheck on",
                              "snapshot", "open 300", "image", "terminate", "close", kCannotEnd, "snapshot",
                              "TimerEndCheck off", "has ended?", kNoResponse, "close"}));
}

// The window goes while a look is pending: the process is let go with it,
// unlooked at and unended.
TEST(EndCheck, APendingLookGoesWithTheWindow) {
  FakeDesktop desktop;
  desktop.processes.Running[100] = {.image = kApp, .ignoresEnd = true};
  desktop.snapshot.SetNext(FileTable{Program(kApp)}, {});
  {
    TFormPortolan form{desktop.Get()};
    form.DoCreate();
    form.NEndProc.Click();
    ASSERT_TRUE(form.TimerEndCheck.Enabled());
    desktop.calls.clear();
  }
  EXPECT_EQ(desktop.calls, Strings{"close"});
  EXPECT_TRUE(desktop.processes.Ended.empty());
}

struct SystemDirectoryCase {
  const char* name;
  Strings directories;
  std::string path;
  bool asks;
};

const Strings kLinuxDirectories = {"/usr/sbin", "/sbin", "/usr/lib/systemd", "/usr/libexec"};

const SystemDirectoryCase kSystemDirectoryCases[] = {
    {"FirstOfSeveral", kLinuxDirectories, "/usr/sbin/sshd", true},
    {"LastOfSeveral", kLinuxDirectories, "/usr/libexec/polkitd", true},
    {"SubdirectoryOfOne", kLinuxDirectories, "/usr/lib/systemd/user/helper", true},
    {"OutsideAll", kLinuxDirectories, "/usr/bin/curl", false},
    {"NoDirectories", {}, "/usr/sbin/sshd", false},
    // A directory the system could not name stands for none, not for every path.
    {"EmptyDirectoryMatchesNothing", {"", "C:\\Windows\\system32"}, "C:\\Apps\\app.exe", false},
    {"EmptyDirectoryBesideAMatch", {"", "C:\\Windows\\system32"}, "C:\\WINDOWS\\SYSTEM32\\x.exe", true},
};

class SystemDirectoryTest : public RowCommandTest,
                            public ::testing::WithParamInterface<SystemDirectoryCase> {};

TEST_P(SystemDirectoryTest, AsksOnlyForAProgramInOneOfThem) {
  const SystemDirectoryCase& c = GetParam();
  desktop.places.SystemDirs = c.directories;
  desktop.processes.Running[100] = {c.path};
  Start(Program(c.path));
  form.NEndProc.Click();
  EXPECT_EQ(Calls(), c.asks ? Strings{kQuestion} : kEnded);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemDirectoryTest, ::testing::ValuesIn(kSystemDirectoryCases), ParamName());

// The question keeps the user from the window, not the timer: the row may
// go while it is open. The answer still ends the process asked about.
TEST_F(RowCommandTest, EndsTheProcessAskedAboutWhenTheRowGoesDuringTheQuestion) {
  const std::string path = "C:\\Windows\\system32\\spoolsv.exe";
  desktop.processes.Running[100] = {path};
  desktop.messages.Answers = {true};
  desktop.messages.WhileAsking = [&] { Refresh({}); };
  Start(Program(path));

  form.NEndProc.Click();

  EXPECT_EQ(Calls(), Asked({"snapshot", "open 100", "image", "terminate", "snapshot"}));
  EXPECT_EQ(desktop.processes.Ended, std::vector<std::uint32_t>{100});
}

// ---- The row report ------------------------------------------------------------------

// U+2015, the horizontal bar, in the code page of the build.
#ifdef _WIN32
constexpr std::string_view kBarBytes = "\xA8\x44";
#else
constexpr std::string_view kBarBytes = "\xE2\x80\x95";
#endif

std::string Bars() {
  std::string bars;
  for (int i = 0; i < 23; ++i) {
    bars += kBarBytes;
  }
  return bars;
}

File_Rec Empty() { return File_Rec{}; }

struct ReportCase {
  const char* name;
  bool udp;
  File_Rec entry;
  Strings values;  // of lines 2 to 11
};

const ReportCase kReportCases[] = {
    {"TcpRow",
     false,
     Tcp("80"),
     {"app.exe", "App", "C:\\Apps\\app.exe", "100", "TCP", "10.0.0.2", "80", "10.0.0.9", "443", "已建立"}},
    // A UDP row has no remote end and no state: those labels stand alone.
    {"UdpRow",
     true,
     Udp("137"),
     {"app.exe", "App", "C:\\Apps\\app.exe", "100", "UDP", "10.0.0.2", "137", "", "", ""}},
    {"RowWithEmptyFields", true, Empty(), {"", "", "", "", "UDP", "", "", "", "", ""}},
};

class ReportTest : public RowCommandTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTest, FourteenLinesEachEndedByCrLf) {
  const ReportCase& c = GetParam();
  if (c.udp) {
    Start({}, {c.entry});
  } else {
    Start(c.entry);
  }
  form.NCopy.Click();

  const Strings labels = {"程序名称:", "程序说明:", "路径:",     "PID:",      "网络协议:",
                          "本机地址:", "本地端口:", "目标地址:", "目标端口:", "状态:"};
  std::string expected = Bars() + "\r\n";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    expected += labels[i] + c.values[i] + "\r\n";
  }
  expected += "生成:Portolan\r\n主页:https://portolan.example.org/\r\n" + Bars() + "\r\n";
  EXPECT_EQ(Calls(), Strings{"clipboard"});
  EXPECT_EQ(desktop.clipboard.Text, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReportTest, ::testing::ValuesIn(kReportCases), ParamName());

TEST(RowReport, TheBarLineIsTwentyThreeHorizontalBars) {
  const std::string report = RowReport(TMyRec{});
  const std::string line = Bars() + "\r\n";
  EXPECT_EQ(report.substr(0, line.size()), line);
  EXPECT_EQ(report.substr(report.size() - line.size()), line);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 14);
}

TEST_F(RowCommandTest, AClipboardThatCannotBeChangedIsNotReported) {
  desktop.clipboard.Fails = true;
  Start(Tcp("80"));
  form.NCopy.Click();
  EXPECT_EQ(Calls(), Strings{"clipboard"});
}

// ---- Locate and Properties ------------------------------------------------------------

struct LocateCase {
  const char* name;
  std::string path;
  bool isFile;
  Strings calls;
};

const LocateCase kLocateCases[] = {
    {"ExistingFile", "C:\\Apps\\app.exe", true, {"is file C:\\Apps\\app.exe", "select C:\\Apps\\app.exe"}},
    {"PathWithAComma", "C:\\A,B\\app.exe", true, {"is file C:\\A,B\\app.exe", "select C:\\A,B\\app.exe"}},
    {"MissingFile", "C:\\Apps\\gone.exe", false, {"is file C:\\Apps\\gone.exe"}},
    {"Directory", "C:\\Apps", false, {"is file C:\\Apps"}},
    {"NoPath", "", false, {}},
};

class LocateTest : public RowCommandTest, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, SelectsOnlyAnExistingFile) {
  const LocateCase& c = GetParam();
  if (c.isFile) {
    desktop.files.Files = {c.path};
  }
  Start(Program(c.path));
  form.NLocate.Click();
  EXPECT_EQ(Calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Paths, LocateTest, ::testing::ValuesIn(kLocateCases), ParamName());

TEST(ExplorerSelectParameters, PutThePathInDoubleQuotes) {
  EXPECT_EQ(ExplorerSelectParameters("C:\\A,B\\app.exe"), "/select, \"C:\\A,B\\app.exe\"");
  EXPECT_EQ(ExplorerSelectParameters("C:\\程序 文件\\app.exe"), "/select, \"C:\\程序 文件\\app.exe\"");
}

TEST_F(RowCommandTest, PropertiesOfTheFileThePathColumnShowsWhetherOrNotItExists) {
  Start(Program("C:\\Apps\\gone.exe"));
  form.NProperty.Click();
  EXPECT_EQ(Calls(), Strings{"properties C:\\Apps\\gone.exe"});

  // What the column shows is what the shell is given.
  const auto rowText = form.VTS.OnGetText;
  form.VTS.OnGetText = [&](ui::TTreeListBase& sender, ui::TTreeListNode* node, int column, ui::TTextType type,
                           std::string& text) {
    rowText(sender, node, column, type, text);
    if (column == ColumnIndex(Col::FilePath)) {
      text = "D:\\shown.exe";
    }
  };
  form.NProperty.Click();
  EXPECT_EQ(Calls(), (Strings{"properties C:\\Apps\\gone.exe", "properties D:\\shown.exe"}));
}

TEST_F(RowCommandTest, PropertiesOfARowWithoutAPathAsksNothing) {
  Start(Program(""));
  form.NProperty.Click();
  EXPECT_EQ(Calls(), Strings{});
}

// ---- The details dialog --------------------------------------------------------------

class DetailsTest : public RowCommandTest {
 protected:
  // Opens the dialog of the focused row; `user` acts in it while it is shown.
  void Open(std::function<void(TFormProcInfo&)> user) {
    desktop.windows.Script = [this, user](ui::TForm& shown) {
      auto& dialog = dynamic_cast<TFormProcInfo&>(shown);
      EXPECT_EQ(form.FindComponent("FormProcInfo"), &dialog);  // the main window owns it
      EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::None);
      ++shown_;
      user(dialog);
    };
    form.NProcInfo.Click();
  }
  int Shown() const { return shown_; }

 private:
  int shown_ = 0;
};

struct Labels {
  std::string exe;
  std::string description;
  std::string pid;
  std::string company;
  std::string path;
  bool operator==(const Labels&) const = default;
};

Labels LabelsOf(const TFormProcInfo& dialog) {
  return {dialog.LabExe.Caption(), dialog.LabExeDes.Caption(), dialog.LabPID.Caption(),
          dialog.Labcomp.Caption(), dialog.EPath.Text()};
}

TEST_F(DetailsTest, ShowsTheFocusedRowsProgramAndClosesWithOK) {
  Start(Tcp("80"));
  Open([&](TFormProcInfo& dialog) {
    EXPECT_EQ(LabelsOf(dialog), (Labels{"app.exe", "App  ", "PID:100", "Maker ", "C:\\Apps\\app.exe"}));
    dialog.BTNOK.Click();
    EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::Free);
  });
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(Calls(), (Strings{"window FormProcInfo", "show modal FormProcInfo", "closed FormProcInfo"}));
  // Released once closed, its window first.
  EXPECT_EQ(form.FindComponent("FormProcInfo"), nullptr);
  EXPECT_EQ(desktop.windows.Open, 0);
}

TEST_F(DetailsTest, EmptyDescriptionAndCompanyLeaveTheirSpaces) {
  File_Rec entry = Tcp("80");
  entry.FileDescription.clear();
  entry.Company.clear();
  entry.PID = "4294967295";
  Start(entry);
  Open([&](TFormProcInfo& dialog) {
    EXPECT_EQ(LabelsOf(dialog), (Labels{"app.exe", "  ", "PID:4294967295", " ", "C:\\Apps\\app.exe"}));
  });
  EXPECT_EQ(Shown(), 1);
}

TEST_F(DetailsTest, NoDialogForARowWithoutAPath) {
  Start(Program(""));
  Open([](TFormProcInfo&) {});
  form.VTS.DblClick();
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(Calls(), Strings{});
}

TEST_F(DetailsTest, EachOpeningMakesAndFillsAFreshDialog) {
  File_Rec other = Program("C:\\Tools\\tool.exe", "200");
  other.ProcessName = "tool.exe";
  other.LocalPort = "81";
  Start({Tcp("80"), other});
  Select("100");
  Open([&](TFormProcInfo& dialog) {
    EXPECT_EQ(dialog.LabPID.Caption(), "PID:100");
    dialog.Close();  // the close box or Escape
    EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::Free);
  });
  Select("200");
  Open([&](TFormProcInfo& dialog) {
    EXPECT_EQ(LabelsOf(dialog), (Labels{"tool.exe", "App  ", "PID:200", "Maker ", "C:\\Tools\\tool.exe"}));
  });
  // A double click opens it too.
  form.VTS.DblClick();
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(form.FindComponent("FormProcInfo"), nullptr);
  EXPECT_EQ(desktop.windows.Open, 0);
}

// The dialog holds copies of the row's texts: a refresh underneath, as the
// timer makes one, changes nothing in it.
TEST_F(DetailsTest, KeepsItsTextsWhenTheRowGoesWhileItIsOpen) {
  Start(Tcp("80"));
  Open([&](TFormProcInfo& dialog) {
    Refresh({});
    ASSERT_TRUE(Rows().empty());
    EXPECT_EQ(LabelsOf(dialog), (Labels{"app.exe", "App  ", "PID:100", "Maker ", "C:\\Apps\\app.exe"}));
  });
}

TEST_F(DetailsTest, LocateHandsOnThePathShownWithoutLookingForTheFile) {
  Start(Tcp("80"));
  Open([&](TFormProcInfo& dialog) {
    dialog.LabLocate.Click();
    dialog.EPath.SetText("D:\\moved\\app.exe");
    dialog.LabLocate.Click();
    EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::None);  // it stays open
  });
  EXPECT_EQ(Calls(), (Strings{"window FormProcInfo", "show modal FormProcInfo", "select C:\\Apps\\app.exe",
                              "select D:\\moved\\app.exe"}));
}

// The picture is a copy of the program icon list's image for the path, held
// while the dialog lives.
TEST_F(DetailsTest, ShowsTheIconTheListShowsForThePath) {
  File_Rec tool = Program("C:\\Tools\\tool", "200");
  Start({Tcp("80"), tool});
  Select("100");
  const int listIndex = form.FIconList->GetIconIndex("C:\\Apps\\app.exe");
  ASSERT_GE(listIndex, 0);
  const int picture = desktop.imageLists.PictureOf(form.FIconList->GetIcon(listIndex).Handle());
  const std::size_t icons = desktop.imageLists.LiveIcons();

  Open([&](TFormProcInfo& dialog) {
    EXPECT_EQ(desktop.imageLists.PictureOf(dialog.Image1.Icon().Handle()), picture);
    EXPECT_EQ(dialog.Image1.Bounds(), (ui::TBounds{16, 16, 16, 16}));
  });
  EXPECT_EQ(desktop.imageLists.LiveIcons(), icons);

  Select("200");
  Open([&](TFormProcInfo& dialog) {
    EXPECT_EQ(dialog.EPath.Text(), "C:\\Tools\\tool");
    EXPECT_TRUE(dialog.Image1.Icon().Empty());  // the shell has none for it
  });
  EXPECT_EQ(Shown(), 2);
}

TEST_F(DetailsTest, WithoutAWindowNothingIsShownAndTheDialogIsReleased) {
  desktop.windows.NoWindow = true;
  Start(Tcp("80"));
  Open([](TFormProcInfo&) {});
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(Calls(), Strings{"window FormProcInfo"});
  EXPECT_EQ(form.FindComponent("FormProcInfo"), nullptr);
}

}  // namespace
}  // namespace portolan::testing
