#pragma once
// The real main window with its Qt peers, over a fake snapshot, in a desktop
// of its own: the settings file in a temporary configuration directory
// ($XDG_CONFIG_HOME), the programs' icons from the test desktop, a shell and
// message boxes that note what they are asked, errors noted, and popup menus
// shown through a presenter the test scripts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/places.h"
#include "linux/proc_files.h"
#include "linux/settings_file.h"
#include "mainwindow/form_portolan.h"
#include "qt/desktop_icons.h"
#include "qt/form_peers.h"
#include "qt/image_lists.h"
#include "qt/tree_model.h"
#include "tests/desktop/fake_desktop.h"
#include "tests/linux/fixture_tree.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/qt/desktop_fixture.h"
#include "tests/qt/qt_printers.h"
#include "tests/scoped_environment.h"

namespace portolan::testing {

// The list's sections as the window starts: the model's columns of the
// shown columns, in their order.
constexpr int kProcessSection = 0;
constexpr int kProtocolSection = 1;
constexpr int kLocalPortSection = 3;
constexpr int kRemoteIPSection = 4;
constexpr int kManageSection = 8;

class RecordingErrors final : public qt::ErrorReporter {
 public:
  void Report(const std::string& text) override { Texts.push_back(text); }
  std::vector<std::string> Texts;
};

// A popup menu as shown: each item's text, or "-" for a separator,
// whether it is enabled, and whether it is checked.
struct ShownItem {
  QString Text;
  bool Enabled = true;
  bool Checked = false;
  bool operator==(const ShownItem&) const = default;
};
using ShownMenu = std::vector<ShownItem>;

// Notes each menu shown and chooses the action named `Choose` (none where
// empty); with `RunMenu` set, runs the menu's own event loop instead, for
// the test to drive with keys.
class ScriptedMenus final : public qt::MenuPresenter {
 public:
  QAction* Exec(QMenu& menu, const QPoint& at) override {
    ShownMenu shown;
    for (QAction* action : menu.actions()) {
      shown.push_back(
          {action->isSeparator() ? QString("-") : action->text(), action->isEnabled(), action->isChecked()});
    }
    Shown.push_back(shown);
    At.push_back(at);
    if (RunMenu) {
      return menu.exec(at);
    }
    for (QAction* action : menu.actions()) {
      if (!Choose.isEmpty() && action->objectName() == Choose) {
        return action;
      }
    }
    return nullptr;
  }
  std::vector<ShownMenu> Shown;
  std::vector<QPoint> At;  // where each was shown, on the screen
  QString Choose;
  bool RunMenu = false;
};

// The configuration directory of a test, named by $XDG_CONFIG_HOME.
struct ConfigHome {
  ConfigHome() { environment.Set("XDG_CONFIG_HOME", files.Path("config")); }
  linux::testing::FixtureTree files;
  ScopedEnvironment environment;
};

inline File_Rec Program(File_Rec entry, const std::string& name, const std::string& path) {
  entry.ProcessName = name;
  entry.FilePath = path;
  return entry;
}

// The seams of the row commands that a test gives the window instead of the
// fixture's fakes, each where it is not null; they outlive the fixture.
struct CommandSeams {
  Processes* processes = nullptr;
  Clipboard* clipboard = nullptr;
  FileManager* files = nullptr;
  ui::FormWindows* windows = nullptr;
  // The host names; none looked up where null.
  std::shared_ptr<HostLookup> hostNames{};
};

// The window over the snapshots given, whose maker must outlive the
// fixture. Its thread is the test's: by default a snapshot is taken and
// merged before the click that asked for it returns. Highlighted changes
// start off, as if that were the option's default, so that a row whose
// endpoint went away goes at once; a test may switch them on before Show.
class WindowFixture : public ::testing::Test {
 protected:
  explicit WindowFixture(SnapshotMaker& snapshots, CommandSeams seams = {})
      : form{Desktop{snapshots, privilege, imageLists, icons, settings, shell, messages, places,
                     seams.processes != nullptr ? *seams.processes : processes,
                     seams.clipboard != nullptr ? *seams.clipboard : clipboard,
                     seams.files != nullptr ? *seams.files : files,
                     seams.windows != nullptr ? *seams.windows : windows, windowThread, seams.hostNames}} {
    form.NHighlightChanges.SetChecked(false);
  }
  ~WindowFixture() override { window.reset(); }

  // Makes the window, whose create handler takes the first snapshot, and
  // shows it.
  void Show() {
    form.DoCreate();
    window = std::make_unique<qt::FormPeer>(form, context);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  template <typename Widget = QWidget>
  Widget& Find(const char* name) const {
    Widget* found = window->findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  QTableView& View() const { return Find<QTableView>("VTS"); }
  const qt::TreeModel& Model() const { return static_cast<const qt::TreeModel&>(*View().model()); }
  QHeaderView& Header() const { return *View().horizontalHeader(); }

  QString Cell(int row, int section) const { return Model().index(row, section).data().toString(); }
  // The texts of a row in the shown columns.
  QStringList RowTexts(int row) const {
    QStringList texts;
    for (int section = 0; section < Model().columnCount(); ++section) {
      texts << Cell(row, section);
    }
    return texts;
  }
  QStringList HeaderTexts() const {
    QStringList texts;
    for (int section = 0; section < Model().columnCount(); ++section) {
      texts << Model().headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return texts;
  }
  // The row whose cell in a shown column holds the text; -1 for none.
  int RowWith(int section, const QString& text) const {
    for (int row = 0; row < Model().rowCount(); ++row) {
      if (Cell(row, section) == text) {
        return row;
      }
    }
    return -1;
  }
  // The process name of the list's focused row.
  std::string FocusedName() const {
    const TMyRec* row = std::as_const(form.VTS).GetNodeData(form.VTS.FocusedNode());
    return row != nullptr ? row->ProcessName : "(no focused row)";
  }
  int SelectedRow() const {
    const QModelIndexList rows = View().selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }

  QPoint CellCentre(int row, int section) const {
    return View().visualRect(Model().index(row, section)).center();
  }
  void ClickCell(int row, int section, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(View().viewport(), button, {}, CellCentre(row, section));
  }
  // The first click of a double click, then the second.
  void DoubleClickCell(int row, int section) {
    ClickCell(row, section);
    QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, CellCentre(row, section));
  }
  // A right click: the press selects, the context menu event asks for the menu.
  void RightClickAt(QPoint at) {
    QTest::mousePress(View().viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(View().viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, View().viewport()->mapToGlobal(at));
    QApplication::sendEvent(View().viewport(), &event);
  }
  void ClickHeader(int section) {
    QHeaderView& header = Header();
    const QPoint at(header.sectionViewportPosition(section) + header.sectionSize(section) / 2,
                    header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
  }
  // A click on a check box's indicator.
  void ClickBox(const char* name) {
    QCheckBox& box = Find<QCheckBox>(name);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
  }

  CallLog CallsSince(std::size_t from) const {
    return CallLog(calls.begin() + static_cast<long>(from), calls.end());
  }
  std::string SettingsText() const { return linux::ReadFile(settings.Path()).value_or("(no file)"); }

  ConfigHome home;
  DesktopFixture desktopFixture;
  CallLog calls;
  FakePrivilege privilege{calls};
  qt::QtImageLists imageLists;
  qt::DesktopIcons icons{desktopFixture.Entries()};
  linux::IniSettingsFile settings{linux::UserSettingsPath()};
  FakeDesktopShell shell{calls};
  FakeMessageBoxes messages{calls};
  linux::LinuxPlaces places;
  FakeProcesses processes{calls};
  FakeClipboard clipboard{calls};
  FakeFileManager files{calls};
  FakeFormWindows windows{calls};
  FakeWindowThread windowThread;
  TFormPortolan form;
  RecordingErrors errors;
  ScriptedMenus menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  std::unique_ptr<qt::FormPeer> window;
};

// The snapshot of a WindowTest, made before the window.
struct FakeSnapshotMember {
  FakeSnapshot snapshot;
};

class WindowTest : protected FakeSnapshotMember, public WindowFixture {
 protected:
  explicit WindowTest(CommandSeams seams = {}) : WindowFixture(FakeSnapshotMember::snapshot, seams) {
    snapshot.Log = &calls;
  }

  // Makes the window, whose first fill takes these tables, and shows it.
  void Start(FileTable tcp, FileTable udp = {}) {
    snapshot.SetNext(std::move(tcp), std::move(udp));
    Show();
  }
  void Refresh(FileTable tcp, FileTable udp = {}) {
    snapshot.SetNext(std::move(tcp), std::move(udp));
    form.BTNRefresh.Click();
  }
};

}  // namespace portolan::testing
