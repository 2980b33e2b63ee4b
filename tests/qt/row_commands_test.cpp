// The row commands of the real window with the Linux seams: the menu driven
// by keys ends a process the test started, refuses a process ID that now
// belongs to another program, asks first for the system's programs, and
// copies the report to Qt's clipboard; a double click opens the details
// dialog as a modal Qt dialog, which every way of closing asks the form to
// close. The file manager stays the fixture's fake here.

#include "mainwindow/row_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/portolan_texts.h"
#include "linux/process_ending.h"
#include "qt/desktop_services.h"
#include "qt/dialog_peer.h"
#include "tests/linux/child_process.h"
#include "tests/param_name.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {

using linux::testing::ChildProcess;


// The Qt windows of dialogs; the form behind the dialog now shown is noted,
// for a test to look at while the dialog shows.
class NotingFormWindows final : public ui::FormWindows {
 public:
  std::unique_ptr<ui::FormWindow> MakeWindow(ui::TForm& form) override {
    ++Made;
    Shown = &form;
    return Qt.MakeWindow(form);
  }
  qt::QtFormWindows Qt;
  ui::TForm* Shown = nullptr;  // valid only while its dialog shows
  int Made = 0;
};

// Runs `script` on the modal dialog once it shows, from within its event
// loop. A dialog the script leaves open is ended, so that no test hangs on it.
class WhileModal {
 public:
  explicit WhileModal(std::function<void(QDialog&)> script) : script_(std::move(script)) { Arm(); }
  bool Ran = false;
  bool LeftOpen = false;

 private:
  void Arm() {
    QTimer::singleShot(10, &context_, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        if (++tries_ < 500) {
          Arm();
        }
        return;
      }
      script_(*dialog);
      Ran = true;
      if (dialog->isVisible()) {
        LeftOpen = true;
        dialog->done(QDialog::Rejected);
      }
    });
  }

  std::function<void(QDialog&)> script_;
  int tries_ = 0;
  QObject context_;
};

// The Linux seams of the row commands, made before the window.
struct LinuxCommandSeams {
  linux::LinuxProcesses linuxProcesses;
  qt::QtClipboard qtClipboard;
  NotingFormWindows dialogs;
};

class RowCommandsTest : protected LinuxCommandSeams, public WindowTest {
 protected:
  RowCommandsTest() : WindowTest(CommandSeams{&linuxProcesses, &qtClipboard, nullptr, &dialogs}) {}

  void StartWith(FileTable tcp) {
    Start(std::move(tcp));
    dialogs.Qt.SetOwner(window.get(), &context);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Opens the row menu of the first row with a right click and types the
  // keys on it, as the user does.
  void TypeOnRowMenu(const std::vector<Qt::Key>& keys) {
    menus.RunMenu = true;
    bool typed = false;
    QTimer::singleShot(0, [&] {
      QWidget* menu = QApplication::activePopupWidget();
      ASSERT_NE(menu, nullptr);
      for (const Qt::Key key : keys) {
        QTest::keyClick(menu, key);
      }
      typed = true;
    });
    RightClickAt(CellCentre(0, kProcessSection));
    EXPECT_TRUE(typed);
  }

  long Count(const std::string& call) const { return std::ranges::count(calls, call); }
};

File_Rec Running(const ChildProcess& child, const std::string& path) {
  File_Rec entry = Program(Tcp("80"), "sleep", path);
  entry.PID = child.PidText();
  return entry;
}

const std::string kCannotEnd = "message " + std::string(texts::kMsgCannotEnd);
// With its second line: the row's process ID runs another program now.
const std::string kCannotEndOther = kCannotEnd + "\n" + std::string(texts::kReasonOtherProgram);

// ---- End process ------------------------------------------------------------

TEST_F(RowCommandsTest, TheEndProcessKeyEndsTheRowsProcessAndRefreshes) {
  ChildProcess child = ChildProcess::Sleeper();
  StartWith({Running(child, child.Image())});
  const long snapshots = Count("snapshot");
  TypeOnRowMenu({Qt::Key_E});
  EXPECT_EQ(child.WaitForEnd(), SIGTERM);
  EXPECT_EQ(Count(kCannotEnd), 0);
  EXPECT_EQ(Count("snapshot"), snapshots + 1);
}

TEST_F(RowCommandsTest, AnIdThatNowBelongsToAnotherProgramIsNotEnded) {
  ChildProcess child = ChildProcess::Sleeper();
  StartWith({Running(child, "/usr/bin/the-rows-program")});
  const long snapshots = Count("snapshot");
  TypeOnRowMenu({Qt::Key_E});
  EXPECT_EQ(Count(kCannotEndOther), 1);
  EXPECT_EQ(Count("snapshot"), snapshots + 1) << "the stale row goes with a refresh";
  EXPECT_TRUE(child.Running());
}

// A program in one of the system's directories is ended only after a
// question, whose default answer, No, leaves it running.
struct DirectoryCase {
  std::string name;
  std::string path;
  bool asks;
  friend void PrintTo(const DirectoryCase& tested, std::ostream* out) { *out << tested.path; }
};

class SystemDirectoryTest : public RowCommandsTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(SystemDirectoryTest, TheSystemsProgramsAskFirst) {
  ChildProcess child = ChildProcess::Sleeper();
  StartWith({Running(child, GetParam().path)});
  menus.Choose = "NEndProc";
  RightClickAt(CellCentre(0, kProcessSection));
  EXPECT_EQ(Count("ask, No default: " + std::string(texts::kMsgConfirmSystemEnd)), GetParam().asks ? 1 : 0);
  EXPECT_EQ(Count(kCannotEndOther), GetParam().asks ? 0 : 1) << "answered No, nothing else is done";
  EXPECT_TRUE(child.Running());
}

INSTANTIATE_TEST_SUITE_P(Directories, SystemDirectoryTest,
                         ::testing::ValuesIn(std::vector<DirectoryCase>{
                             {"UsrSbin", "/usr/sbin/sshd", true},
                             {"Sbin", "/sbin/agetty", true},
                             {"Systemd", "/usr/lib/systemd/systemd-resolved", true},
                             {"Libexec", "/usr/libexec/tool", true},
                             {"UsrBin", "/usr/bin/tool", false},
                         }),
                         ParamName());

// ---- Copy ---------------------------------------------------------------------

TEST_F(RowCommandsTest, TheReportGoesToTheClipboardAsUtf8TextWithCrLf) {
  ChildProcess child = ChildProcess::Sleeper();
  StartWith({Running(child, "/usr/bin/网络工具")});
  QGuiApplication::clipboard()->setText("before");
  // Past the information item, the end-process item and a line.
  TypeOnRowMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  const QMimeData* held = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->hasText());
  const std::string text = held->text().toUtf8().toStdString();
  EXPECT_EQ(text, RowReport(RowsOf(form).front()));
  const QStringList lines = held->text().split("\r\n");
  ASSERT_EQ(lines.size(), 15) << "14 lines, each ended by CR LF";
  EXPECT_EQ(lines.last(), "");
  EXPECT_EQ(held->text().count('\n'), 14);
  EXPECT_EQ(lines[3], "路径:/usr/bin/网络工具");
  EXPECT_EQ(lines[4], QString::fromStdString("PID:" + child.PidText()));
}

// ---- The details dialog ------------------------------------------------------------

File_Rec Tool(const DesktopFixture& desktop) {
  File_Rec entry = Program(Tcp("80"), "tool", desktop.ToolPath());
  entry.PID = "4321";
  entry.FileDescription = "A tool";
  entry.Company = "Tool makers";
  return entry;
}

// A control's widget on the dialog; a failure where there is none.
template <typename Widget>
Widget* Child(const QDialog& dialog, const char* name) {
  auto* found = dialog.findChild<Widget*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void ClickOk(QDialog& dialog) {
  if (auto* ok = Child<QPushButton>(dialog, "BTNOK")) {
    QTest::mouseClick(ok, Qt::LeftButton);
  }
}

QColor PixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(RowCommandsTest, ADoubleClickShowsTheRowsDetailsInAModalDialog) {
  StartWith({Tool(desktopFixture)});
  WhileModal script([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "进程详细信息");
    EXPECT_EQ(dialog.parentWidget(), window.get());
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.size(), QSize(425, 237));
    EXPECT_EQ(dialog.minimumSize(), QSize(425, 237)) << "not resizable";
    EXPECT_EQ(dialog.maximumSize(), QSize(425, 237));
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    const QPoint offCentre = dialog.frameGeometry().center() - window->frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << "centred over the main window";

    const auto* name = Child<QLabel>(dialog, "LabExe");
    const auto* description = Child<QLabel>(dialog, "LabExeDes");
    const auto* pid = Child<QLabel>(dialog, "LabPID");
    const auto* company = Child<QLabel>(dialog, "Labcomp");
    const auto* pathLabel = Child<QLabel>(dialog, "Label5");
    const auto* path = Child<QLineEdit>(dialog, "EPath");
    const auto* link = Child<QLabel>(dialog, "LabLocate");
    const auto* ok = Child<QPushButton>(dialog, "BTNOK");
    const auto* endProcess = Child<QPushButton>(dialog, "BTNEndProc");
    ASSERT_TRUE(name && description && pid && company && pathLabel && path && link && ok && endProcess);
    EXPECT_EQ(name->text(), "tool");
    EXPECT_TRUE(name->font().bold());
    EXPECT_EQ(name->geometry(), QRect(80, 16, QFontMetrics(name->font()).horizontalAdvance("tool"), 14));
    EXPECT_EQ(description->text(), "A tool  ");
    EXPECT_FALSE(description->isEnabled());
    EXPECT_EQ(description->palette().color(QPalette::Disabled, QPalette::WindowText),
              QApplication::palette().color(QPalette::Disabled, QPalette::WindowText))
        << "greyed";
    EXPECT_EQ(pid->text(), "PID:4321");
    EXPECT_EQ(company->text(), "Tool makers ");
    EXPECT_EQ(pathLabel->text(), "文件路径: ");
    EXPECT_EQ(path->text().toStdString(), desktopFixture.ToolPath());
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_FALSE(path->hasFrame());
    EXPECT_EQ(link->text(), "定位文件");
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ok->text(), "确定");
    EXPECT_EQ(dialog.focusWidget(), ok) << "OK takes the focus first";
    EXPECT_TRUE(endProcess->isHidden());

    // As painted: the panel, the separators, the path's field, and the
    // program's icon (the test desktop's red) whole in its 16 x 16 square.
    const QImage shot = dialog.grab().toImage();
    const QColor panel(236, 245, 248);
    EXPECT_EQ(PixelAt(shot, 400, 100), panel);
    EXPECT_EQ(PixelAt(shot, 200, 114), QColor(196, 211, 219));
    EXPECT_EQ(PixelAt(shot, 200, 198), QColor(196, 211, 219));
    EXPECT_EQ(PixelAt(shot, 200, 115), panel);
    EXPECT_EQ(PixelAt(shot, 400, 150), QColor(235, 235, 235));
    EXPECT_EQ(PixelAt(shot, 16, 16), kEntryIconColour);
    EXPECT_EQ(PixelAt(shot, 31, 31), kEntryIconColour);
    EXPECT_EQ(PixelAt(shot, 32, 32), panel);
    EXPECT_EQ(PixelAt(shot, 15, 15), panel);

    ClickOk(dialog);
  });
  DoubleClickCell(0, kLocalPortSection);
  EXPECT_TRUE(script.Ran);
  EXPECT_FALSE(script.LeftOpen);
  EXPECT_EQ(dialogs.Made, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(errors.Texts.empty());
}

// Every way of closing the dialog is a close request to its form, which
// closes it; the dialog then goes.
struct CloseCase {
  std::string name;
  std::function<void(QDialog&)> close;
  friend void PrintTo(const CloseCase& tested, std::ostream* out) { *out << tested.name; }
};

class DialogCloseTest : public RowCommandsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogCloseTest, TheFormClosesAndTheDialogGoes) {
  StartWith({Tool(desktopFixture)});
  QPointer<QDialog> shown;
  ui::TCloseAction closeAction = ui::TCloseAction::None;
  WhileModal script([&](QDialog& dialog) {
    shown = &dialog;
    GetParam().close(dialog);
    closeAction = dialogs.Shown->CloseAction();
  });
  DoubleClickCell(0, kLocalPortSection);
  EXPECT_TRUE(script.Ran);
  EXPECT_FALSE(script.LeftOpen);
  EXPECT_EQ(closeAction, ui::TCloseAction::Free);
  EXPECT_TRUE(shown.isNull()) << "the dialog is destroyed";
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCloseTest,
                         ::testing::ValuesIn(std::vector<CloseCase>{
                             {"OkButton", ClickOk},
                             {"EnterOnTheFocusedOk",
                              [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); }},
                             {"Escape", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
                             {"CloseBox", [](QDialog& dialog) { dialog.close(); }},
                         }),
                         ParamName());

TEST_F(RowCommandsTest, AFormThatRefusesToCloseKeepsItsDialog) {
  StartWith({Tool(desktopFixture)});
  WhileModal script([&](QDialog& dialog) {
    ui::TForm& details = *dialogs.Shown;
    details.OnCloseQuery = [](ui::TComponent&, bool& canClose) { canClose = false; };
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    details.OnCloseQuery = nullptr;
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
  });
  DoubleClickCell(0, kLocalPortSection);
  EXPECT_TRUE(script.Ran);
  EXPECT_FALSE(script.LeftOpen);
}

TEST_F(RowCommandsTest, TheLinkLocatesThePathShownAndTheDialogStays) {
  StartWith({Tool(desktopFixture)});
  WhileModal script([&](QDialog& dialog) {
    if (auto* link = Child<QLabel>(dialog, "LabLocate")) {
      QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  const std::size_t from = calls.size();
  DoubleClickCell(0, kLocalPortSection);
  EXPECT_TRUE(script.Ran);
  EXPECT_EQ(CallsSince(from), CallLog{"select " + desktopFixture.ToolPath()});
}

TEST_F(RowCommandsTest, EachOpeningMakesAFreshDialogWithTheRowsTextsOfThen) {
  StartWith({Tool(desktopFixture)});
  std::vector<QString> descriptions;
  const auto readAndClose = [&](QDialog& dialog) {
    if (const auto* description = Child<QLabel>(dialog, "LabExeDes")) {
      descriptions.push_back(description->text());
    }
    QTest::keyClick(&dialog, Qt::Key_Escape);
  };
  {
    WhileModal first(readAndClose);
    DoubleClickCell(0, kLocalPortSection);
  }
  File_Rec changed = Tool(desktopFixture);
  changed.LocalPort = "81";
  changed.FileDescription = "Another tool";
  Refresh({changed});
  {
    WhileModal second(readAndClose);
    DoubleClickCell(0, kLocalPortSection);
  }
  EXPECT_EQ(descriptions, (std::vector<QString>{"A tool  ", "Another tool  "}));
  EXPECT_EQ(dialogs.Made, 2);
}

}  // namespace
}  // namespace portolan::testing
