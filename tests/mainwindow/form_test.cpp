// The main window's start-up, options, refresh, close, help and home page,
// over a fake desktop.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/portolan_texts.h"
#include "mainwindow/columns.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"
#include "tests/ui/recording_peer.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

bool Shown(const TFormPortolan& form, Col column) {
  // Looks up the column through ColumnIndex and reads the header column's Visible.
  return form.VTS.Header().Columns()[static_cast<std::size_t>(ColumnIndex(column))].Visible();
}

bool FileColumnsShown(const TFormPortolan& form) {
  // The three file columns are expected to show or hide together. The two EXPECTs check
  // description and company against the path column, and the path column's state is returned.
  const bool path = Shown(form, Col::FilePath);
  EXPECT_EQ(Shown(form, Col::FileDescription), path);
  EXPECT_EQ(Shown(form, Col::Company), path);
  return path;
}

// Notes each change of a component's enabled state in the desktop's log.
class EnabledLog final : public ui::TPeer {
 public:
  // The logger sets itself as the component's peer and receives its change notices until it is
  // destroyed. The callback reads the enabled state as it stands after the change.
  EnabledLog(ui::TComponent& component, CallLog& log, std::function<bool()> enabled)
      : component_(component), log_(log), enabled_(std::move(enabled)) {
    component_.SetPeer(this);
  }
  // Copying is deleted because the component holds this object's address as its peer.
  EnabledLog(const EnabledLog&) = delete;
  EnabledLog& operator=(const EnabledLog&) = delete;
  // Detaches from the component so the component is not left pointing at a destroyed logger.
  ~EnabledLog() { component_.SetPeer(nullptr); }
  void Changed(ui::TChange what) override {
    // Other changes are ignored. Each Enabled change adds "<Name> on" or "<Name> off" to the
    // shared log, in order among the desktop's own calls.
    if (what == ui::TChange::Enabled) {
      log_.push_back(component_.Name() + (enabled_() ? " on" : " off"));
    }
  }

 private:
  ui::TComponent& component_;
  CallLog& log_;
  std::function<bool()> enabled_;
};

// The options menu's item of a settings key.
ui::TMenuItem& ItemOf(TFormPortolan& form, const std::string& key) {
  // Any key other than the first three falls through to NShowInfo.
  return key == "ShowLocal"     ? form.NShowLocal
         : key == "AutoRefresh" ? form.NAutoRefresh
         : key == "AlwaysTop"   ? form.NAlwaysTop
                                : form.NShowInfo;
}

// The check box of a settings key.
ui::TCheckBox& BoxOf(TFormPortolan& form, const std::string& key) {
  // As in ItemOf, any key other than the first three gives CBShowInfo.
  return key == "ShowLocal"     ? form.CBShowLocal
         : key == "AutoRefresh" ? form.CBAutoRefresh
         : key == "AlwaysTop"   ? form.CBAlwaysTop
                                : form.CBShowInfo;
}

using FormTest = ListTest;

// ---- Start-up ----------------------------------------------------------------

TEST_F(FormTest, CreationTakesItsStepsInOrder) {
  Fill({Tcp("1")});

  // Start-up reads the directories, then every setting, then asks for the debug privilege, and
  // takes the first snapshot last.
  EXPECT_EQ(desktop.calls,
            (Strings{"program directory", "system directory", "system directories", "read ShowLocal",
                     "read AutoRefresh", "read AlwaysTop", "read ShowInfo", "read ShowIPv6", "read HighlightChanges",
                     "read ResolveNames", "debug privilege",
                     "snapshot"}));
  // FLoading is expected to be clear once creation is done.
  EXPECT_FALSE(form.FLoading);
  EXPECT_EQ(form.FAppDir, "C:\\Portolan\\");
  EXPECT_EQ(form.FSysDirUpper, "C:\\WINDOWS\\SYSTEM32");
  EXPECT_EQ(form.FSysDirsUpper, (Strings{"C:\\WINDOWS\\SYSTEM32"}));
  EXPECT_EQ(form.FHomePage, texts::kHomePage);
  ASSERT_NE(form.FIconList, nullptr);
  EXPECT_EQ(form.VTS.StateImages(), form.FIconList);
  EXPECT_EQ(form.FSecurityLevelText, "未启用");
  EXPECT_EQ(form.FMsgConfirmExit, "您确认要退出网络连接查看器?");
  EXPECT_EQ(form.FMsgCannotEnd, "无法结束进程!");
  EXPECT_EQ(form.FMsgSystemProcess, "系统进程，不能结束。");
  EXPECT_EQ(form.FMsgConfirmSystemEnd, "这是系统进程，结束该进程可能引起系统无法运行，仍要结束?");
  EXPECT_EQ(form.LabNetCount.Caption(), "1");
}

// The note above the list shows only where the program cannot see every
// user's processes; a click on it tells how to see them all.
TEST_F(FormTest, TheLimitedNoteShowsWhereOtherUsersProcessesAreHidden) {
  for (const bool seesAll : {false, true}) {
    SCOPED_TRACE(seesAll ? "sees all" : "limited");
    // A fresh desktop and window for each pass, with DoCreate called directly instead of through
    // Fill.
    FakeDesktop limited;
    limited.processes.SeesAll = seesAll;
    TFormPortolan window(limited.Get());
    window.DoCreate();
    EXPECT_EQ(window.LabLimited.Visible(), !seesAll);
    EXPECT_EQ(window.LabLimited.Caption(), "以普通用户运行，部分进程不可见");
    EXPECT_EQ(window.LabLimited.Font().Color, ui::clGray);
    // Calls are counted from here, so only the click's calls are compared.
    const std::size_t from = limited.calls.size();
    window.LabLimited.Click();
    EXPECT_EQ(limited.CallsSince(from), Strings{"message run it as root"});
  }
}

// The options menu offers a start as an administrator only to a program
// that does not see every user's processes and can start itself so.
TEST_F(FormTest, TheRestartItemShowsWhereItCanShowMore) {
  struct Case {
    bool seesAll;
    bool canRestart;
    bool shown;
  };
  // The item shows only in the first case: not seeing every process and able to restart. Seeing
  // everything or being unable to restart hides it.
  for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "sees all " << c.seesAll << ", can restart " << c.canRestart);
    FakeDesktop machine;
    machine.processes.SeesAll = c.seesAll;
    machine.processes.CanRestart = c.canRestart;
    TFormPortolan window(machine.Get());
    window.DoCreate();
    EXPECT_EQ(window.NRestartLine.Visible(), c.shown);
    EXPECT_EQ(window.NRestartElevated.Visible(), c.shown);
  }
}

// Started: this window closes without the exit question, the new instance
// in its place. Declined: nothing happens. Refused: the user is told.
TEST_F(FormTest, TheRestartClosesThisWindowOnlyOnceTheNewOneRuns) {
  struct Case {
    RestartOutcome outcome;
    Strings calls;
    bool closed;
  };
  // Only Started closes the window. Failed adds one message after the restart call, and no case
  // asks the exit question.
  const Case cases[] = {
      {RestartOutcome::Started, {"restart elevated"}, true},
      {RestartOutcome::Declined, {"restart elevated"}, false},
      {RestartOutcome::Failed, {"restart elevated", "message 无法以管理员身份重新运行。"}, false},
  };
  for (const Case& c : cases) {
    // The last expected call labels the case.
    SCOPED_TRACE(c.calls.back());
    FakeDesktop machine;
    machine.processes.SeesAll = false;
    machine.processes.CanRestart = true;
    machine.processes.Restart = c.outcome;
    TFormPortolan window(machine.Get());
    window.DoCreate();
    // The calls are taken from here, after creation, so only the click's calls count.
    const std::size_t from = machine.calls.size();
    window.NRestartElevated.Click();
    EXPECT_EQ(machine.CallsSince(from), c.calls);
    // A started restart frees this window; otherwise the close action stays None.
    EXPECT_EQ(window.CloseAction(), c.closed ? ui::TCloseAction::Free : ui::TCloseAction::None);
  }
}

TEST_F(FormTest, FirstStartWithoutSettingsKeepsTheDefaultsAndWritesNothing) {
  Fill({});

  // With no settings, ShowLocal and AlwaysTop start checked, and AutoRefresh and ShowInfo start
  // unchecked.
  EXPECT_TRUE(form.CBShowLocal.Checked());
  EXPECT_FALSE(form.CBAutoRefresh.Checked());
  EXPECT_TRUE(form.CBAlwaysTop.Checked());
  EXPECT_FALSE(form.CBShowInfo.Checked());
  // The defaults are not written back.
  EXPECT_TRUE(desktop.settings.Values.empty());
  EXPECT_TRUE(form.StayOnTop());
  EXPECT_FALSE(form.Timer1.Enabled());
  EXPECT_FALSE(FileColumnsShown(form));
}

struct StoredCase {
  const char* name;
  const char* key;
  // std::nullopt leaves the key out of the settings entirely.
  std::optional<std::string> value;
  bool checked;  // the check box after start-up
};

class StoredOptionTest : public ListTest, public ::testing::WithParamInterface<StoredCase> {
 protected:
  ui::TCheckBox& Box() { return BoxOf(form, GetParam().key); }
};

// Each stored option reaches its check box at start-up, and with it the
// option's effect; what equals the form's default runs no handler and
// writes nothing.
TEST_P(StoredOptionTest, TakesEffectAtStartUp) {
  const StoredCase& c = GetParam();
  if (c.value) {
    // Keys are stored under the "Set." prefix.
    desktop.settings.Values[std::string("Set.") + c.key] = *c.value;
  }
  // Taken before Fill, so the comparison below shows what start-up wrote.
  const auto before = desktop.settings.Values;
  // One loopback row, which ShowLocal decides whether the list holds.
  Fill({Loopback("1")});

  EXPECT_EQ(Box().Checked(), c.checked);
  const std::string key = c.key;
  if (key == "ShowLocal") {
    EXPECT_EQ(Rows().size(), c.checked ? 1U : 0U);
  } else if (key == "AutoRefresh") {
    EXPECT_EQ(form.Timer1.Enabled(), c.checked);
  } else if (key == "AlwaysTop") {
    EXPECT_EQ(form.StayOnTop(), c.checked);
  } else {
    EXPECT_EQ(FileColumnsShown(form), c.checked);
  }
  // One snapshot in all, however many handlers ran at start-up.
  EXPECT_EQ(snapshot.Taken, 1);
  // The defaults are true for ShowLocal and AlwaysTop and false otherwise. A handler runs only
  // when the read value differs from its default, and it writes "1" or "0". For example,
  // AutoRefresh "2" is checked, differs from the default false, and is written back as "1".
  // ShowLocal "no" stays at the default true and keeps its stored "no".
  const bool differs = c.checked != (key == "ShowLocal" || key == "AlwaysTop");
  auto after = before;
  if (differs) {
    after[std::string("Set.") + c.key] = c.checked ? "1" : "0";  // the handler writes it once more
  }
  EXPECT_EQ(desktop.settings.Values, after);
}

// What each stored text is expected to become: texts that are not integers ("no", "yes", "") keep
// the default. "0x10" and "-1" count as on, "0x0" and "0X0" as off. "99999999999" leaves ShowInfo
// off.
INSTANTIATE_TEST_SUITE_P(Values, StoredOptionTest,
                         ::testing::Values(StoredCase{"ShowLocalOff", "ShowLocal", "0", false},
                                           StoredCase{"ShowLocalMissing", "ShowLocal", std::nullopt, true},
                                           StoredCase{"ShowLocalNoInteger", "ShowLocal", "no", true},
                                           StoredCase{"AutoRefreshOn", "AutoRefresh", "1", true},
                                           StoredCase{"AutoRefreshTwo", "AutoRefresh", "2", true},
                                           StoredCase{"AutoRefreshYes", "AutoRefresh", "yes", false},
                                           StoredCase{"AutoRefreshHex", "AutoRefresh", "0x10", true},
                                           StoredCase{"AutoRefreshNegative", "AutoRefresh", "-1", true},
                                           StoredCase{"AlwaysTopHexZero", "AlwaysTop", "0x0", false},
                                           StoredCase{"AlwaysTopUpperHexZero", "AlwaysTop", "0X0", false},
                                           StoredCase{"AlwaysTopEmpty", "AlwaysTop", "", true},
                                           StoredCase{"ShowInfoOn", "ShowInfo", "1", true},
                                           StoredCase{"ShowInfoOff", "ShowInfo", "0", false},
                                           StoredCase{"ShowInfoTooLarge", "ShowInfo", "99999999999", false}),
                         ParamName());

TEST_F(FormTest, StoredOptionsRunTheirHandlersBeforeTheFirstFill) {
  // ShowLocal off and AutoRefresh on both differ from their defaults, so both handlers run during
  // start-up.
  desktop.settings.Values = {{"Set.ShowLocal", "0"}, {"Set.AutoRefresh", "1"}};
  // Logs each change to Timer1's enabled state among the desktop's calls.
  EnabledLog timer(form.Timer1, desktop.calls, [this] { return form.Timer1.Enabled(); });
  Fill({Loopback("1"), Tcp("2")});

  // The show-local handler refreshes nothing while the window is made; the
  // timer is off while the first snapshot is taken, as during every refresh.
  EXPECT_EQ(desktop.calls,
            (Strings{"program directory", "system directory", "system directories", "read ShowLocal",
                     "read AutoRefresh", "read AlwaysTop", "read ShowInfo", "read ShowIPv6", "read HighlightChanges",
                     "read ResolveNames", "write ShowLocal=0",
                     "write AutoRefresh=1", "Timer1 on", "debug privilege", "Timer1 off", "snapshot",
                     "Timer1 on"}));
  // Only the TCP row is listed, because ShowLocal is off and hides the loopback row.
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"2"}));
}

TEST_F(FormTest, AnUnwritableSettingsFileAtStartUpIsSilentAndEveryOptionApplies) {
  desktop.settings.Values = {
      {"Set.ShowLocal", "0"}, {"Set.AutoRefresh", "1"}, {"Set.AlwaysTop", "0"}, {"Set.ShowInfo", "1"}};
  // Every write fails, yet the loop below expects no call starting with "message" during start-up.
  desktop.settings.ReadOnly = true;
  Fill({});

  EXPECT_FALSE(form.CBShowLocal.Checked());
  EXPECT_TRUE(form.Timer1.Enabled());
  EXPECT_FALSE(form.StayOnTop());
  EXPECT_TRUE(FileColumnsShown(form));
  for (const std::string& call : desktop.calls) {
    // rfind with position 0 is a prefix test: no call may begin with "message".
    EXPECT_NE(call.rfind("message", 0), 0U) << call;
  }
}

// ---- Options while the window runs ---------------------------------------------

struct OptionCase {
  const char* name;
  const char* key;
};

class OptionClickTest : public ListTest, public ::testing::WithParamInterface<OptionCase> {
 protected:
  ui::TCheckBox& Box() { return BoxOf(form, GetParam().key); }
  // The option's effect as the window shows it.
  bool Effect() {
    // Each option's effect is read from what the window shows. ShowLocal is judged by whether the
    // loopback row from Fill is listed.
    const std::string key = GetParam().key;
    if (key == "ShowLocal") {
      return !Rows().empty();
    }
    if (key == "AutoRefresh") {
      return form.Timer1.Enabled();
    }
    if (key == "AlwaysTop") {
      return form.StayOnTop();
    }
    return FileColumnsShown(form);
  }
  void ClickTwice(bool readOnly) {
    Fill({Loopback("1")});
    // ReadOnly is set only after Fill, so start-up's writes still succeed.
    desktop.settings.ReadOnly = readOnly;
    // Both values are taken before any click: first the opposite of the current state, then the
    // current state again, so two clicks return the box to where it started.
    for (const bool checked : {!Box().Checked(), Box().Checked()}) {
      const std::size_t from = desktop.calls.size();
      const int taken = snapshot.Taken;
      Box().Click();
      SCOPED_TRACE(checked ? "checked" : "unchecked");
      EXPECT_EQ(Box().Checked(), checked);
      EXPECT_EQ(Effect(), checked);
      // Only ShowLocal takes a new snapshot when clicked.
      const bool refreshes = std::string(GetParam().key) == "ShowLocal";
      EXPECT_EQ(snapshot.Taken, taken + (refreshes ? 1 : 0));
      // The expected order: the write, then any snapshot, then the failure message. The user is
      // told only after the effect has happened.
      Strings expected = {"write " + std::string(GetParam().key) + (checked ? "=1" : "=0")};
      if (refreshes) {
        expected.push_back("snapshot");
      }
      if (readOnly) {
        expected.push_back("message Unable to write to C:\\Portolan\\Portolan.ini");
      }
      EXPECT_EQ(desktop.CallsSince(from), expected);
    }
  }
};

TEST_P(OptionClickTest, WritesItsKeyAndTakesEffect) { ClickTwice(false); }

// The option's item in the options menu is its check box seen elsewhere:
// checked as the box whenever the menu opens, below its button, and a
// click on it is a click on the box, with the box's effect and key.
TEST_P(OptionClickTest, ItsMenuItemMirrorsAndClicksItsBox) {
  Fill({Loopback("1")});
  RecordingPeer menu(form.PmOptions);
  ui::TMenuItem& item = ItemOf(form, GetParam().key);
  // Item, box, item: each click source is followed by opening the menu, where the item must agree
  // with the box.
  for (const bool byBox : {false, true, false}) {
    SCOPED_TRACE(byBox ? "box clicked" : "item clicked");
    if (byBox) {
      Box().Click();
    } else {
      item.Click();
    }
    // Cleared just before opening, so only the menu's own Popup change is checked.
    menu.Changes.clear();
    form.BTNOptions.Click();
    EXPECT_EQ(menu.Changes, std::vector<ui::TChange>{ui::TChange::Popup});
    EXPECT_EQ(form.PmOptions.Place().kind, ui::TPopupPlace::Kind::BelowControl);
    EXPECT_EQ(form.PmOptions.Place().control, &form.BTNOptions);
    EXPECT_EQ(item.Checked(), Box().Checked());
    EXPECT_EQ(Effect(), Box().Checked());
    // The stored key follows whichever of the two was clicked.
    EXPECT_EQ(desktop.settings.Values["Set." + std::string(GetParam().key)], Box().Checked() ? "1" : "0");
  }
}

// A settings file that cannot be written still lets the option work; the
// user hears of it once, after the effect.
TEST_P(OptionClickTest, AnUnwritableFileKeepsTheEffectAndSaysSoOnce) { ClickTwice(true); }

INSTANTIATE_TEST_SUITE_P(Boxes, OptionClickTest,
                         ::testing::Values(OptionCase{"ShowLocal", "ShowLocal"},
                                           OptionCase{"AutoRefresh", "AutoRefresh"},
                                           OptionCase{"AlwaysTop", "AlwaysTop"},
                                           OptionCase{"ShowInfo", "ShowInfo"}),
                         ParamName());

TEST_F(FormTest, SaveSettingWritesOnlyTheKeyOfItsTagAsItsBoxOrItemStands) {
  Fill({});
  // The box is unchecked and the store emptied, so the only key present afterwards is one that
  // SaveSetting wrote.
  form.CBAlwaysTop.SetChecked(false);
  desktop.settings.Values.clear();
  // Each call returns true, but only tag 3 writes a key here: AlwaysTop, from its box. Tags 0 and
  // 8 leave the store as it is.
  EXPECT_TRUE(form.SaveSetting(3));
  EXPECT_TRUE(form.SaveSetting(0));
  EXPECT_TRUE(form.SaveSetting(8));
  EXPECT_EQ(desktop.settings.Values, (std::map<std::string, std::string>{{"Set.AlwaysTop", "0"}}));
  form.NShowIPv6.SetChecked(false);
  // Tags 5 and 7 write ShowIPv6 and ResolveNames from their menu items' checks.
  EXPECT_TRUE(form.SaveSetting(5));
  EXPECT_EQ(desktop.settings.Values["Set.ShowIPv6"], "0");
  form.NResolveNames.SetChecked(false);
  EXPECT_TRUE(form.SaveSetting(7));
  EXPECT_EQ(desktop.settings.Values["Set.ResolveNames"], "0");
}

// ---- Refresh ---------------------------------------------------------------------

class RefreshButtonTest : public ListTest {
 protected:
  RefreshButtonTest() {
    // With AutoRefresh on, Timer1 takes part in every refresh.
    desktop.settings.Values["Set.AutoRefresh"] = "1";
    Fill({Tcp("1")});
  }
  // Members are initialized before the constructor body, so both loggers attach before Fill. They
  // are destroyed before the base's form, which detaches them while it still exists.
  EnabledLog button{form.BTNRefresh, desktop.calls, [this] { return form.BTNRefresh.Enabled(); }};
  EnabledLog timer{form.Timer1, desktop.calls, [this] { return form.Timer1.Enabled(); }};
};

TEST_F(RefreshButtonTest, ButtonAndTimerAreOffWhileTheRefreshRuns) {
  const std::size_t from = desktop.calls.size();
  form.BTNRefresh.Click();
  // The button and the timer go off before the snapshot and come back on after it, in that order.
  EXPECT_EQ(desktop.CallsSince(from),
            (Strings{"BTNRefresh off", "Timer1 off", "snapshot", "BTNRefresh on", "Timer1 on"}));
}

TEST_F(RefreshButtonTest, AFailedRefreshStillTurnsBothOnAgain) {
  // The snapshot throws, and the exception passes out of Click. Both controls must still be turned
  // back on.
  snapshot.OnTake = [] { throw std::runtime_error("no memory"); };
  const std::size_t from = desktop.calls.size();
  EXPECT_THROW(form.BTNRefresh.Click(), std::runtime_error);
  EXPECT_EQ(desktop.CallsSince(from),
            (Strings{"BTNRefresh off", "Timer1 off", "snapshot", "BTNRefresh on", "Timer1 on"}));
  EXPECT_TRUE(form.BTNRefresh.Enabled());
  EXPECT_TRUE(form.Timer1.Enabled());
}

TEST_F(RefreshButtonTest, TheTimersTickRefreshesAndADisabledTimerDoesNot) {
  const int taken = snapshot.Taken;
  form.Timer1.Tick();
  EXPECT_EQ(snapshot.Taken, taken + 1);
  // Clicking turns auto-refresh off, so the next tick takes no snapshot.
  form.CBAutoRefresh.Click();  // off
  form.Timer1.Tick();
  EXPECT_EQ(snapshot.Taken, taken + 1);
}

TEST_F(RefreshButtonTest, WithoutAutoRefreshTheTimerStaysOff) {
  form.CBAutoRefresh.Click();
  const std::size_t from = desktop.calls.size();
  form.BTNRefresh.Click();
  // With auto-refresh off, the refresh leaves the timer alone and only the button is toggled.
  EXPECT_EQ(desktop.CallsSince(from), (Strings{"BTNRefresh off", "snapshot", "BTNRefresh on"}));
}

TEST_F(RefreshButtonTest, AClickInCodeRefreshesAlsoWhileTheButtonIsDisabled) {
  form.BTNRefresh.SetEnabled(false);
  const int taken = snapshot.Taken;
  // Click from code runs the handler even while the button is disabled.
  form.BTNRefresh.Click();
  EXPECT_EQ(snapshot.Taken, taken + 1);
}

// ---- Close, help, home page, mail ------------------------------------------------

TEST_F(FormTest, AnsweringNoKeepsTheWindowAndItsRows) {
  Fill({Tcp("1"), Tcp("2")});
  RecordingPeer peer(form);
  // The one queued answer is "no" to the exit question.
  desktop.messages.Answers = {false};

  EXPECT_FALSE(form.Close());

  // The question is asked with Yes as the default button.
  EXPECT_EQ(desktop.calls.back(), "ask, Yes default: 您确认要退出网络连接查看器?");
  EXPECT_EQ(form.CloseAction(), ui::TCloseAction::None);
  // No change reaches the form, and its rows stay.
  EXPECT_TRUE(peer.Changes.empty());
  EXPECT_EQ(Rows().size(), 2U);
}

TEST_F(FormTest, AnsweringYesClosesAndFreesTheWindow) {
  Fill({Tcp("1")});
  RecordingPeer peer(form);
  desktop.messages.Answers = {true};

  EXPECT_TRUE(form.Close());

  EXPECT_EQ(form.CloseAction(), ui::TCloseAction::Free);
  // Closed is the only change the form reports.
  EXPECT_EQ(peer.Changes, (std::vector<ui::TChange>{ui::TChange::Closed}));
}

TEST_F(FormTest, HelpHomePageAndMailGoToTheShell) {
  Fill({});
  const std::size_t from = desktop.calls.size();
  form.BTNHelp.Click();
  form.BTNHomePage.Click();
  form.RzURLLabel1.Click();
  // Help first asks for the program directory and opens the help file under it. The other two go
  // to the shell as addresses.
  EXPECT_EQ(desktop.CallsSince(from), (Strings{"program directory", "open document C:\\Portolan\\PortolanHelp.chm",
                                               "open address " + std::string(texts::kHomePage),
                                               "open address mailto:" + std::string(texts::kMailAddress)}));
}

// A hand-off that cannot be made says, in one message, what could not be
// opened; one that is made says nothing.
struct HandOffCase {
  const char* name;
  // Each click is a lambda with no captures, stored as a plain function pointer.
  void (*click)(TFormPortolan& form);
  std::string handOff;  // the call
  std::string opened;   // what the message names
};

// Locate and Properties act on the list's row and name C:\Apps\app.exe, which the test puts in the
// desktop's file list.
const HandOffCase kHandOffCases[] = {
    {"Help", [](TFormPortolan& form) { form.BTNHelp.Click(); }, "open document C:\\Portolan\\PortolanHelp.chm",
     "C:\\Portolan\\PortolanHelp.chm"},
    {"HomePage", [](TFormPortolan& form) { form.BTNHomePage.Click(); }, "open address " + std::string(texts::kHomePage),
     std::string(texts::kHomePage)},
    {"Mail", [](TFormPortolan& form) { form.RzURLLabel1.Click(); },
     "open address mailto:" + std::string(texts::kMailAddress), "mailto:" + std::string(texts::kMailAddress)},
    {"Locate", [](TFormPortolan& form) { form.NLocate.Click(); }, "select C:\\Apps\\app.exe", "C:\\Apps\\app.exe"},
    {"Properties", [](TFormPortolan& form) { form.NProperty.Click(); }, "properties C:\\Apps\\app.exe",
     "C:\\Apps\\app.exe"},
};

class HandOffTest : public ListTest, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOffTest, AFailedHandOffSaysWhatCouldNotBeOpened) {
  desktop.files.Files = {"C:\\Apps\\app.exe"};
  Fill({Tcp("1")});
  // The same window is used for the successful hand-off first and then for the failing one.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "fails" : "made");
    desktop.shell.Fails = fails;
    desktop.files.Fails = fails;
    const std::size_t from = desktop.calls.size();
    GetParam().click(form);
    Strings calls = desktop.CallsSince(from);
    // The directory lookup and file checks vary between cases, so they are dropped, leaving only
    // the hand-off and any message.
    std::erase_if(calls,
                  [](const std::string& call) { return call == "program directory" || call.starts_with("is file "); });
    Strings expected = {GetParam().handOff};
    if (fails) {
      // A failed hand-off adds exactly one message, naming what could not be opened.
      expected.push_back("message 无法打开：" + GetParam().opened);
    }
    EXPECT_EQ(calls, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(HandOffs, HandOffTest, ::testing::ValuesIn(kHandOffCases), ParamName());

}  // namespace
}  // namespace portolan::testing
