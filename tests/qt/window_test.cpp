// The main window with its Qt peers over a fake snapshot: the window, its
// layout and texts, the list's cells, icons and glyphs, the header, the
// selection across refreshes, a hundred thousand rows, the options and the
// settings file, the timer, closing, and errors kept out of the event loop.

#include <QHelpEvent>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

#include "forms/colors.h"
#include "forms/portolan_texts.h"
#include "linux/host_names.h"
#include "mainwindow/columns.h"
#include "qt/look.h"
#include "tests/hosts_file.h"
#include "tests/param_name.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {

const QStringList kStartHeaders = {"进程",     "协议",     "本地IP", "本地端口", "目标IP",
                                   "目标端口", "远程主机", "状态",   "管理"};

// The colour most of a rectangle's pixels have.
QColor MostOf(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      ++counts[image.pixel(x, y)];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? QColor() : QColor(most->first);
}

bool Holds(const QImage& image, const QRect& area, const QColor& colour) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour) {
        return true;
      }
    }
  }
  return false;
}

// ---- The window --------------------------------------------------------------

TEST_F(WindowTest, TheWindowAsItStarts) {
  Start({Tcp("80")});
  EXPECT_EQ(window->windowTitle(), "Portolan V1.0(网络连接查看器)");
  EXPECT_EQ(window->size(), QSize(746, 433));
  // The least height holds for the whole window, frame and all; the least
  // width is the client's that shows the bottom panel's buttons whole.
  const QSize frame = window->frameGeometry().size() - window->size();
  EXPECT_EQ(window->minimumSize().height() + frame.height(), 200);
  EXPECT_EQ(window->minimumSize().width(), 744);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  const QPoint offCentre = window->frameGeometry().center() - window->screen()->availableGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 1);
  EXPECT_TRUE(errors.Texts.empty());
}

// Every control's widget stands at the control's bounds, as the portable
// layout placed them, and follows them when the window is resized.
TEST_F(WindowTest, EveryControlStandsWhereTheFormPutsIt) {
  Start({Tcp("80")});
  const std::function<void(const ui::TControl&)> check = [&](const ui::TControl& parent) {
    for (const ui::TControl* control : parent.Controls()) {
      const QWidget& widget = Find(control->Name().c_str());
      const ui::TBounds& b = control->Bounds();
      EXPECT_EQ(widget.geometry(), QRect(b.Left, b.Top, b.Width, b.Height)) << control->Name();
      EXPECT_EQ(widget.isVisibleTo(window.get()), control->Visible()) << control->Name();
      check(*control);
    }
  };
  check(form);
  EXPECT_EQ(Find("VTS").geometry(), QRect(0, 34, 746, 371));
  EXPECT_EQ(Find("BTNHomePage").geometry(), QRect(659, 1, 86, 32));
  // The file details box lies beyond the first width.
  EXPECT_TRUE(Find("CBShowInfo").visibleRegion().isEmpty());

  window->resize(930, 500);
  EXPECT_EQ(form.ClientWidth(), 930);
  EXPECT_EQ(form.ClientHeight(), 500);
  check(form);
  EXPECT_EQ(Find("VTS").geometry(), QRect(0, 34, 930, 438));
  EXPECT_EQ(Find("CBShowInfo").visibleRegion().boundingRect(), QRect(0, 0, 166, 17));
}

TEST_F(WindowTest, TheCountSentenceIsMeasuredAndLinedUp) {
  Start({Tcp("80"), Tcp("81", 5, "second.exe")}, {Udp("53")});
  const char* names[] = {"Label1", "LabAppCount", "Label3", "LabNetCount", "Label5"};
  const QStringList texts = {"当前有", "2", "个程序已连接或尝试连接网络，共建立", "3", "个连接。"};
  int left = 1;
  for (int i = 0; i < 5; ++i) {
    const QLabel& label = Find<QLabel>(names[i]);
    EXPECT_EQ(label.text(), texts[i]);
    EXPECT_EQ(label.width(), label.fontMetrics().horizontalAdvance(texts[i])) << names[i];
    EXPECT_EQ(label.x(), left) << names[i];
    EXPECT_EQ(label.height(), 32);
    EXPECT_TRUE(label.alignment().testFlag(Qt::AlignVCenter));
    left += label.width();
  }
  const QLabel& programs = Find<QLabel>("LabAppCount");
  EXPECT_TRUE(programs.font().bold());
  EXPECT_EQ(programs.palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(Find<QLabel>("LabNetCount").palette().color(QPalette::WindowText), QColor(0, 0, 255));

  // A longer number moves the words after it.
  Refresh({Tcp("80"), Tcp("81", 5, "second.exe")}, {Udp("53"), Udp("54"), Udp("55"), Udp("56"), Udp("57"),
                                                    Udp("58"), Udp("59"), Udp("60"), Udp("61"), Udp("62")});
  const QLabel& rows = Find<QLabel>("LabNetCount");
  EXPECT_EQ(rows.text(), "12");
  EXPECT_EQ(Find<QLabel>("Label5").x(), rows.x() + rows.fontMetrics().horizontalAdvance("12"));
}

// The window shows at once, its list empty and the reading text in the
// count sentence's place, while the first snapshot is still being taken on
// a thread of its own; it fills when the snapshot lands.
TEST_F(WindowTest, TheWindowShowsBeforeTheFirstSnapshotIsIn) {
  windowThread.RealThreads = true;
  snapshot.Log = nullptr;  // the worker must not write the test's log
  snapshot.Hold();
  Start({Tcp("80"), Tcp("81", 5, "second.exe")});
  ASSERT_TRUE(snapshot.WaitUntilHeld());

  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Find<QLabel>("Label1").text(), "正在读取网络连接…");
  for (const char* name : {"LabAppCount", "Label3", "LabNetCount", "Label5"}) {
    EXPECT_FALSE(Find<QLabel>(name).isVisible()) << name;
  }
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_FALSE(Find<QPushButton>("BTNRefresh").isEnabled());

  snapshot.Release();
  ASSERT_TRUE(windowThread.RunNext());

  EXPECT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Find<QLabel>("Label1").text(), "当前有");
  EXPECT_TRUE(Find<QLabel>("LabNetCount").isVisible());
  EXPECT_EQ(Find<QLabel>("LabNetCount").text(), "2");
  EXPECT_EQ(Find<QLabel>("Label5").x(),
            Find<QLabel>("LabNetCount").x() + Find<QLabel>("LabNetCount").width());
  EXPECT_TRUE(Find<QPushButton>("BTNRefresh").isEnabled());
}

TEST_F(WindowTest, ButtonsShowCaptionsAndTheirGlyphsHalves) {
  Start({Tcp("80")});
  const std::pair<const char*, QString> buttons[] = {
      {"BTNHomePage", "主页"}, {"BTNHelp", "帮助"}, {"BTNRefresh", "刷新"}, {"BTNEndPro", "结束进程"}};
  for (const auto& [name, caption] : buttons) {
    const QPushButton& button = Find<QPushButton>(name);
    EXPECT_EQ(button.text(), caption);
    const QImage normal = button.icon().pixmap(16, QIcon::Normal).toImage();
    const QImage greyed = button.icon().pixmap(16, QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), QSize(16, 16)) << name;
    EXPECT_NE(normal, greyed) << name;
  }
  // The button is off while a refresh runs.
  std::optional<bool> enabledDuringRefresh;
  snapshot.OnTake = [&] { enabledDuringRefresh = Find<QPushButton>("BTNRefresh").isEnabled(); };
  QTest::mouseClick(&Find<QPushButton>("BTNRefresh"), Qt::LeftButton);
  EXPECT_EQ(enabledDuringRefresh, false);
  EXPECT_TRUE(Find<QPushButton>("BTNRefresh").isEnabled());
  EXPECT_EQ(snapshot.Taken, 2);
}

TEST_F(WindowTest, HelpHomePageAndMailGoToTheShell) {
  Start({Tcp("80")});
  const std::size_t before = calls.size();
  QTest::mouseClick(&Find<QPushButton>("BTNHelp"), Qt::LeftButton);
  QTest::mouseClick(&Find<QPushButton>("BTNHomePage"), Qt::LeftButton);
  window->resize(1200, 433);
  QTest::mouseClick(&Find<QLabel>("RzURLLabel1"), Qt::LeftButton);
  EXPECT_EQ(CallsSince(before), (CallLog{"open document " + places.ProgramDirectory() + "help/index.html",
                                         "open address " + std::string(texts::kHomePage),
                                         "open address mailto:" + std::string(texts::kMailAddress)}));
}

// ---- The list's cells ----------------------------------------------------------

TEST_F(WindowTest, ShowsEveryShownColumnAndTheProgramsIconOfTcpAndUdpRows) {
  // The first row, selected, shows its icon under the selection's colour.
  Start({Program(Tcp("80"), "tool", desktopFixture.ToolPath()), Program(Tcp("81"), "first", "/bin/first")},
        {Program(Udp("53"), "other", "/usr/lib/other/other")});
  EXPECT_EQ(HeaderTexts(), kStartHeaders);
  ASSERT_EQ(Model().rowCount(), 3);
  ClickCell(RowWith(kProcessSection, "first"), kLocalPortSection);
  const int tcp = RowWith(kProcessSection, "tool");
  const int udp = RowWith(kProcessSection, "other");
  EXPECT_EQ(RowTexts(tcp), (QStringList{"tool", "TCP", "10.0.0.2", "80", "10.0.0.9", "443", "", "已建立", ""}));
  EXPECT_EQ(RowTexts(udp), (QStringList{"other", "UDP", "10.0.0.2", "53", "", "", "", "", ""}));

  // The entry's icon for the program it starts, the generic one for another.
  const auto icon = [&](int row, int section) {
    return Model().index(row, section).data(Qt::DecorationRole).value<QIcon>();
  };
  EXPECT_EQ(icon(tcp, kProcessSection).pixmap(16).toImage().pixelColor(8, 8), kEntryIconColour);
  EXPECT_EQ(icon(udp, kProcessSection).pixmap(16).toImage().pixelColor(8, 8), kGenericIconColour);
  for (int section = 1; section < Model().columnCount(); ++section) {
    EXPECT_TRUE(icon(tcp, section).isNull()) << section;
  }
  // Both stand at the left of the process cell on screen, before the name.
  const QImage shown = View().viewport()->grab().toImage();
  for (const auto& [row, colour] : {std::pair{tcp, kEntryIconColour}, std::pair{udp, kGenericIconColour}}) {
    const QRect cell = View().visualRect(Model().index(row, kProcessSection));
    EXPECT_TRUE(Holds(shown, QRect(cell.left(), cell.top(), 24, cell.height()), colour)) << row;
  }
  EXPECT_TRUE(errors.Texts.empty());
}

// The system's own lookup, asked only for the loopback address, which the
// hosts file names: the name comes aside and the view hears of its rows
// alone, in one notice each.
class HostNameWindowTest : public WindowTest {
 protected:
  HostNameWindowTest() : WindowTest(CommandSeams{.hostNames = std::make_shared<linux::SystemHostLookup>()}) {}
};

TEST_F(HostNameWindowTest, TheLoopbacksNameFromTheHostsFileFillsItsRows) {
  const std::optional<std::string> name = HostsFileName(kHostsFile, "127.0.0.1");
  ASSERT_TRUE(name) << "the hosts file names no loopback address";
  File_Rec listener = Loopback("80");
  listener.State = 2;
  listener.RemoteIP = "0.0.0.0";
  Start({Loopback("81"), listener, Loopback("82")}, {Udp("53")});
  constexpr int kHostSection = 6;
  ASSERT_EQ(HeaderTexts()[kHostSection], "远程主机");
  QSignalSpy changed(&Model(), &QAbstractItemModel::dataChanged);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        windowThread.RunNext(std::chrono::milliseconds(10));
        return Cell(RowWith(kLocalPortSection, "81"), kHostSection) != "";
      },
      10000));
  EXPECT_EQ(Cell(RowWith(kLocalPortSection, "81"), kHostSection), QString::fromStdString(*name));
  EXPECT_EQ(Cell(RowWith(kLocalPortSection, "82"), kHostSection), QString::fromStdString(*name));
  EXPECT_EQ(Cell(RowWith(kLocalPortSection, "80"), kHostSection), "");
  EXPECT_EQ(Cell(RowWith(kLocalPortSection, "53"), kHostSection), "");
  std::set<int> rows;
  for (const QList<QVariant>& notice : changed) {
    const auto first = notice[0].value<QModelIndex>();
    const auto last = notice[1].value<QModelIndex>();
    EXPECT_EQ(first.row(), last.row());
    EXPECT_EQ(first.column(), 0);
    EXPECT_EQ(last.column(), Model().columnCount() - 1);
    rows.insert(first.row());
  }
  EXPECT_EQ(changed.size(), 2);
  EXPECT_EQ(rows, (std::set<int>{RowWith(kLocalPortSection, "81"), RowWith(kLocalPortSection, "82")}));
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(WindowTest, ColumnTwoShowsTheSecurityLevelAndTheRowsLookAsTheFormSays) {
  Start({Tcp("80")});
  form.VTS.Header().SetColumnOptions(ColumnIndex(Col::SecurityLevel), ui::coVisible);
  EXPECT_EQ(Model().columnCount(), 10);
  EXPECT_EQ(Cell(0, 1), "未启用");
  EXPECT_EQ(View().verticalHeader()->defaultSectionSize(), 22);
  EXPECT_EQ(View().verticalHeader()->sectionSize(0), 22);
  EXPECT_EQ(Header().height(), 20);
  EXPECT_EQ(Header().sectionSize(kProcessSection), 120);
  EXPECT_EQ(Header().sectionSize(Model().columnCount() - 1), 40);
}

TEST_F(WindowTest, EveryRowsManageCellShowsTheGlyphUnscaled) {
  Start({Tcp("80"), Tcp("81"), Tcp("82")});
  // Wide enough that the manage column is whole on screen.
  window->resize(1000, window->height());
  QCoreApplication::processEvents();
  const QImage glyph = pictures.Picture(ui::TPicture{"IMAGE_MANAGE", 19, 18}).toImage();
  ASSERT_EQ(glyph.size(), QSize(19, 18));
  const QImage shown = View().viewport()->grab().toImage();
  for (int row = 1; row < 3; ++row) {  // the first row is selected
    const QRect cell = View().visualRect(Model().index(row, kManageSection));
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 19; ++x) {
        ASSERT_EQ(shown.pixel(cell.left() + 12 + x, cell.top() + 3 + y), glyph.pixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(WindowTest, GridLinesAndTheSelectionInTheListsColours) {
  Start({Tcp("80"), Tcp("81")});
  const QImage shown = View().viewport()->grab().toImage();
  const QRect unselected = View().visualRect(Model().index(1, kLocalPortSection));
  const QColor grid(153, 180, 209);  // the desktop's active caption colour
  EXPECT_EQ(shown.pixelColor(unselected.right() + 1, unselected.center().y()), grid);
  EXPECT_EQ(shown.pixelColor(unselected.center().x(), unselected.bottom() + 1), grid);
  EXPECT_EQ(MostOf(shown, unselected), QColor(Qt::white));
  // The selected row: the green blended over the white, framed in green.
  const QRect selected = View().visualRect(Model().index(0, kLocalPortSection));
  ASSERT_EQ(SelectedRow(), 0);
  const QColor blend = MostOf(shown, selected);
  EXPECT_LT(blend.red(), 255);
  EXPECT_GT(blend.green(), blend.red());
  EXPECT_GT(blend.green(), blend.blue());
  EXPECT_EQ(shown.pixelColor(selected.center().x(), selected.top()), QColor(0, 128, 64));
}

// A refresh that adds, changes and removes rows paints them green, yellow
// and red. The selected row keeps the selection's colour, the same as on a
// plain row, and shows its highlight as a stripe at its left edge.
TEST_F(WindowTest, ARefreshPaintsAddedChangedAndGoneRowsInTheirColours) {
  form.NHighlightChanges.SetChecked(true);
  Start({Tcp("80", 2), Tcp("81"), Tcp("82")});
  const auto select = [this](const char* port) {
    ui::TTreeListNode* node = form.VTS.ShownAt(static_cast<std::size_t>(RowWith(kLocalPortSection, port)));
    form.VTS.SetSelected(node, true);
    form.VTS.SetFocusedNode(node);
  };
  // Wide enough that the manage column is whole on screen.
  window->resize(1000, window->height());
  select("80");
  Refresh({Tcp("80", 5), Tcp("82"), Tcp("83")});
  ASSERT_EQ(Cell(SelectedRow(), kLocalPortSection), "80");
  const auto cellOf = [this](const char* port, int section) {
    return View().visualRect(Model().index(RowWith(kLocalPortSection, port), section));
  };
  QImage shown = View().viewport()->grab().toImage();
  struct Expected {
    const char* port;
    ui::TColor colour;
  };
  const Expected expected[] = {{"81", forms::kGoneRowColor}, {"82", ui::clWhite}, {"83", forms::kAddedRowColor}};
  for (const Expected& e : expected) {
    for (const int section : {kProcessSection, kLocalPortSection, kManageSection}) {
      EXPECT_EQ(MostOf(shown, cellOf(e.port, section)), qt::ToQColor(e.colour)) << e.port << " " << section;
    }
  }
  const QRect changed = cellOf("80", kProcessSection);
  const QColor selection = MostOf(shown, cellOf("80", kLocalPortSection));
  EXPECT_NE(selection, qt::ToQColor(forms::kChangedRowColor));
  EXPECT_EQ(shown.pixelColor(changed.left() + 3, changed.center().y()), qt::ToQColor(forms::kChangedStripeColor));
  const QColor iconAfterStripe = shown.pixelColor(changed.left() + 3 + 5, changed.center().y());
  EXPECT_EQ(shown.pixelColor(changed.center().x(), changed.top()), QColor(0, 128, 64));

  // The plain row selected: the same selection colour, and the icon at the
  // cell's left, where no stripe pushes it aside.
  select("82");
  shown = View().viewport()->grab().toImage();
  EXPECT_EQ(MostOf(shown, cellOf("82", kLocalPortSection)), selection);
  const QRect plainFirst = cellOf("82", kProcessSection);
  EXPECT_EQ(shown.pixelColor(plainFirst.left() + 3, plainFirst.center().y()),
            iconAfterStripe);
  EXPECT_EQ(MostOf(shown, cellOf("80", kLocalPortSection)), qt::ToQColor(forms::kChangedRowColor));

  // Once the highlights end, the view shows plain rows and the gone one has gone.
  Refresh({Tcp("80", 5), Tcp("82"), Tcp("83")});
  const int ticks = (form.FHighlightTime + form.TimerHighlight.Interval() - 1) / form.TimerHighlight.Interval();
  for (int tick = 0; tick < ticks; ++tick) {
    form.TimerHighlight.Tick();
  }
  EXPECT_EQ(RowWith(kLocalPortSection, "81"), -1);
  shown = View().viewport()->grab().toImage();
  EXPECT_EQ(MostOf(shown, cellOf("83", kLocalPortSection)), QColor(Qt::white));
  EXPECT_EQ(MostOf(shown, cellOf("80", kLocalPortSection)), QColor(Qt::white));
}

TEST_F(WindowTest, ACutCellTellsItsTextInATooltip) {
  const std::string longName = "a-program-whose-name-is-far-too-long-for-its-column";
  Start({Tcp("80", 5, "short"), Tcp("81", 5, longName)});
  const auto ask = [&](int row) {
    const QPoint at = CellCentre(row, kProcessSection);
    QHelpEvent event(QEvent::ToolTip, at, View().viewport()->mapToGlobal(at));
    QApplication::sendEvent(View().viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(ask(RowWith(kProcessSection, "short")), "");
  EXPECT_EQ(ask(RowWith(kProcessSection, QString::fromStdString(longName))),
            QString::fromStdString(longName));
  QToolTip::hideText();
}

// ---- The header ----------------------------------------------------------------

// The arrow points up for an ascending sort, as on Windows.
TEST_F(WindowTest, HeaderClicksSortThroughTheListAndItsIndicatorFollows) {
  Start({Tcp("80", 5, "b"), Tcp("81", 5, "a")}, {Udp("53", "c")});
  // The header draws its descending order as the up arrow (SortUp) and its
  // ascending order as the down arrow.
  const auto up = std::string("▲");
  const auto down = std::string("▼");
  const auto indicator = [&] {
    return std::pair{Header().sortIndicatorSection(), Header().sortIndicatorOrder() == Qt::DescendingOrder ? up : down};
  };
  EXPECT_EQ(indicator(), std::pair(kProcessSection, up));
  EXPECT_EQ(Cell(0, kProcessSection), "a");

  ClickHeader(kProcessSection);
  EXPECT_EQ(form.VTS.Header().SortDirection(), ui::TSortDirection::Descending);
  EXPECT_EQ(indicator(), std::pair(kProcessSection, down));
  EXPECT_EQ(Cell(0, kProcessSection), "c");

  // A new column: the direction turns over again, as the list decides.
  ClickHeader(kProtocolSection);
  EXPECT_EQ(form.VTS.Header().SortColumn(), ColumnIndex(Col::Protocol));
  EXPECT_EQ(indicator(), std::pair(kProtocolSection, up));
  EXPECT_EQ(Cell(0, kProtocolSection), "TCP");
  EXPECT_EQ(Cell(2, kProtocolSection), "UDP");

  // The manage column does not sort, whatever the header would show.
  ClickHeader(kManageSection);
  EXPECT_EQ(form.VTS.Header().SortColumn(), ColumnIndex(Col::Protocol));
  EXPECT_EQ(indicator(), std::pair(kProtocolSection, up));
  EXPECT_FALSE(View().isSortingEnabled());
}

TEST_F(WindowTest, ColumnWidthsGoToTheListWithinTheirLimits) {
  Start({Tcp("80")});
  Header().resizeSection(kLocalPortSection, 150);
  EXPECT_EQ(form.VTS.Header().Columns()[ColumnIndex(Col::LocalPort)].Width, 150);
  Header().resizeSection(kLocalPortSection, 3);
  EXPECT_EQ(form.VTS.Header().Columns()[ColumnIndex(Col::LocalPort)].Width, 10);
  EXPECT_EQ(Header().sectionSize(kLocalPortSection), 10);
  EXPECT_EQ(Header().sectionResizeMode(kManageSection), QHeaderView::Fixed);
  Header().resizeSection(kManageSection, 90);
  EXPECT_EQ(Header().sectionSize(kManageSection), 40);
  // A refresh keeps the widths.
  Refresh({Tcp("80"), Tcp("81")});
  EXPECT_EQ(Header().sectionSize(kLocalPortSection), 10);
}

// ---- Selection, focus and scroll position across a refresh -------------------

TEST_F(WindowTest, TheSelectedRowStaysSelectedWhereverARefreshMovesIt) {
  Start({Tcp("80", 5, "b"), Tcp("81", 5, "d"), Tcp("82", 5, "f")});
  ClickCell(RowWith(kProcessSection, "d"), kLocalPortSection);
  ASSERT_EQ(SelectedRow(), 1);
  EXPECT_EQ(FocusedName(), "d");

  // Two new rows come before it.
  Refresh({Tcp("80", 5, "b"), Tcp("81", 5, "d"), Tcp("82", 5, "f"), Tcp("83", 5, "a"), Tcp("84", 5, "c")});
  EXPECT_EQ(SelectedRow(), 3);
  EXPECT_EQ(Cell(SelectedRow(), kProcessSection), "d");
  EXPECT_EQ(View().currentIndex().row(), 3);
  EXPECT_EQ(View().currentIndex().column(), kLocalPortSection);

  // Its endpoint goes: the list selects its first row.
  Refresh({Tcp("80", 5, "b"), Tcp("82", 5, "f")});
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Cell(0, kProcessSection), "b");
  EXPECT_TRUE(errors.Texts.empty());
}

// Rows come and go above the view: the selected row, where it is in view,
// stays at its height, else the first row in view stays first; the
// horizontal position stays.
TEST_F(WindowTest, ARefreshKeepsTheSelectedOrFirstRowInViewWhereItWas) {
  FileTable many;
  for (int port = 1000; port < 1300; ++port) {
    many.push_back(Tcp(std::to_string(port)));
  }
  Start(many);
  Header().resizeSection(kLocalPortSection, 400);
  QApplication::processEvents();  // the scroll bars' ranges for the new width
  View().verticalScrollBar()->setValue(120);
  View().horizontalScrollBar()->setValue(30);
  ASSERT_EQ(View().horizontalScrollBar()->value(), 30);
  ClickCell(123, kLocalPortSection);
  ASSERT_EQ(SelectedRow(), 123);
  const QString selected = Cell(123, kLocalPortSection);
  const int height = View().visualRect(Model().index(SelectedRow(), 0)).top();

  // Two rows go above it, five come that sort before every row.
  for (const int row : {10, 11}) {
    const std::string port = Cell(row, kLocalPortSection).toStdString();
    std::erase_if(many, [&](const File_Rec& entry) { return entry.LocalPort == port; });
  }
  for (int port = 1; port <= 5; ++port) {
    many.push_back(Tcp(std::to_string(port), 5, "aaa.exe"));
  }
  Refresh(many);
  ASSERT_EQ(SelectedRow(), 126);
  EXPECT_EQ(Cell(SelectedRow(), kLocalPortSection), selected);
  EXPECT_EQ(View().visualRect(Model().index(SelectedRow(), 0)).top(), height);
  EXPECT_EQ(View().verticalScrollBar()->value(), 123);
  EXPECT_EQ(View().horizontalScrollBar()->value(), 30);

  // The selected row out of view: the first row in view stays first.
  View().verticalScrollBar()->setValue(200);
  const QString first = Cell(200, kLocalPortSection);
  many.push_back(Tcp("6", 5, "aaa.exe"));
  Refresh(many);
  EXPECT_EQ(Cell(View().verticalScrollBar()->value(), kLocalPortSection), first);
  EXPECT_EQ(View().verticalScrollBar()->value(), 201);
  EXPECT_EQ(Model().rowCount(), 304);
}

TEST_F(WindowTest, AHundredThousandRowsFillAndRefresh) {
  FileTable tcp;
  FileTable udp;
  for (int serial = 0; serial < 100000; ++serial) {
    const std::string port = std::to_string(serial);
    File_Rec entry = serial % 4 == 3 ? Udp(port) : Tcp(port);
    entry.ProcessName = "program" + std::to_string(serial % 150);
    (serial % 4 == 3 ? udp : tcp).push_back(std::move(entry));
  }
  Start(tcp, udp);
  EXPECT_EQ(Model().rowCount(), 100000);
  EXPECT_EQ(Find<QLabel>("LabNetCount").text(), "100000");
  View().scrollToBottom();
  const QImage bottom = View().viewport()->grab().toImage();
  EXPECT_FALSE(bottom.isNull());
  EXPECT_EQ(Cell(99999, kProcessSection).left(7), "program");

  ClickCell(View().rowAt(View().viewport()->height() / 2), kLocalPortSection);
  const QString selectedPort = Cell(SelectedRow(), kLocalPortSection);
  tcp.resize(tcp.size() - 5000);
  Refresh(tcp, udp);
  EXPECT_EQ(Model().rowCount(), 95000);
  ASSERT_GE(SelectedRow(), 0);
  EXPECT_EQ(Cell(SelectedRow(), kLocalPortSection), selectedPort);
  EXPECT_TRUE(errors.Texts.empty());
}

// ---- Type-ahead ----------------------------------------------------------------

TEST_F(WindowTest, TypedLettersFindARowByItsStartWithinTheTimeout) {
  Start({Tcp("80", 5, "alpha"), Tcp("81", 5, "beta"), Tcp("82", 5, "bravo"), Tcp("83", 5, "charlie")});
  View().setFocus();
  QTest::keyClicks(&View(), "br");
  EXPECT_EQ(Cell(SelectedRow(), kProcessSection), "bravo");
  EXPECT_EQ(View().currentIndex().row(), SelectedRow());
  // After a pause a new search begins.
  QTest::qWait(form.VTS.Look().IncrementalSearchTimeout + 100);
  QTest::keyClicks(&View(), "ch");
  EXPECT_EQ(Cell(SelectedRow(), kProcessSection), "charlie");
}

// Typing looks in the column the rows are sorted by, not in the column of
// the cell last clicked.
TEST_F(WindowTest, TypedLettersLookInTheSortColumn) {
  Start({Tcp("41", 5, "alpha"), Tcp("32", 5, "beta"), Tcp("23", 5, "bravo"), Tcp("14", 5, "charlie")});
  ClickCell(0, kLocalPortSection);
  QTest::keyClicks(&View(), "br");
  EXPECT_EQ(Cell(SelectedRow(), kProcessSection), "bravo");
  QTest::qWait(form.VTS.Look().IncrementalSearchTimeout + 100);
  form.VTS.Header().SetSortColumn(ColumnIndex(Col::LocalPort));
  QTest::keyClicks(&View(), "3");
  EXPECT_EQ(Cell(SelectedRow(), kProcessSection), "beta");
  QTest::qWait(form.VTS.Look().IncrementalSearchTimeout + 100);
  QTest::keyClicks(&View(), "c");
  EXPECT_EQ(Cell(SelectedRow(), kProcessSection), "beta") << "no port begins with c";
}

// A control of a kind the peers have no peer for is a fault of the program,
// found as the window is made; it is not left out where the user would
// never see it (nor its children).
class TOddControl final : public ui::TControl {
 public:
  using TControl::TControl;
};

TEST(FormPeerTest, AControlOfAKindWithoutAPeerIsAFault) {
  struct Case {
    const char* name;
    bool inPanel;
  };
  for (const Case c : {Case{"on the form", false}, Case{"in a panel", true}}) {
    ui::TForm form(nullptr, "OddForm");
    ui::TControl& panel = form.Create<ui::TPanel>("Panel");
    panel.SetParent(&form);
    form.Create<TOddControl>("OddOne").SetParent(c.inPanel ? &panel : &form);
    qt::Pictures pictures;
    RecordingErrors errors;
    ScriptedMenus menus;
    qt::PeerContext context{errors, menus, pictures};
    try {
      const qt::FormPeer window(form, context);
      ADD_FAILURE() << c.name << ": peers made";
    } catch (const std::logic_error& fault) {
      EXPECT_EQ(std::string(fault.what()), "no Qt peer for the control OddOne") << c.name;
    }
    EXPECT_EQ(panel.Peer(), nullptr) << c.name << ": nothing is left attached";
  }
}

// ---- Keys of the list ------------------------------------------------------------

// Home and End go to the first and last row, whatever cell has the focus;
// Enter opens the details of the selected row, as a double click does, and
// nothing once the selection is gone.
TEST_F(WindowTest, HomeEndAndEnterActOnRows) {
  Start({Tcp("80", 5, "alpha"), Tcp("81", 5, "beta"), Tcp("82", 5, "gamma")});
  ClickCell(1, kLocalPortSection);
  View().setFocus();
  QTest::keyClick(&View(), Qt::Key_End);
  EXPECT_EQ(FocusedName(), "gamma");
  EXPECT_EQ(SelectedRow(), 2);
  QTest::keyClick(&View(), Qt::Key_Home);
  EXPECT_EQ(FocusedName(), "alpha");
  EXPECT_EQ(SelectedRow(), 0);

  const std::size_t from = calls.size();
  QTest::keyClick(&View(), Qt::Key_Return);
  EXPECT_EQ(CallsSince(from), (CallLog{"window FormProcInfo", "show modal FormProcInfo"}));

  form.VTS.SetSelected(form.VTS.SelectedNode(), false);
  const std::size_t unselected = calls.size();
  QTest::keyClick(&View(), Qt::Key_Enter);
  EXPECT_EQ(CallsSince(unselected), CallLog{});
  EXPECT_TRUE(errors.Texts.empty());
}

// ---- Options -------------------------------------------------------------------

class OptionTest;

struct OptionCase {
  std::string name;
  const char* box;
  std::string written;  // the key's line in the settings file after the click
  std::function<void(OptionTest&)> effect;
};

class OptionTest : public WindowTest, public ::testing::WithParamInterface<OptionCase> {
 public:
  using WindowTest::Find;
  using WindowTest::form;
  using WindowTest::HeaderTexts;
  using WindowTest::Model;
  using WindowTest::snapshot;
  using WindowTest::window;
};

TEST_P(OptionTest, EachBoxWritesItsKeyAndHasItsEffect) {
  Start({Tcp("80"), Loopback("81")}, {Udp("53")});
  window->resize(1000, 433);  // the file details box in view
  EXPECT_EQ(SettingsText(), "(no file)");
  ClickBox(GetParam().box);
  EXPECT_EQ(SettingsText(), "[Set]\n" + GetParam().written + "\n");
  GetParam().effect(*this);
  EXPECT_TRUE(errors.Texts.empty());
}

// The effects of the options, each after its box was clicked.
void LocalConnectionsGo(OptionTest& fixture) {
  EXPECT_EQ(fixture.snapshot.Taken, 2);
  EXPECT_EQ(fixture.Model().rowCount(), 2);  // the loopback connection is gone
  EXPECT_FALSE(fixture.Find<QCheckBox>("CBShowLocal").isChecked());
}

void TheTimerRuns(OptionTest& fixture) {
  const QTimer& timer = fixture.window->TimerOf(fixture.form.Timer1)->Native();
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 10000);
}

void TheWindowLeavesTheTopmostBand(OptionTest& fixture) {
  EXPECT_FALSE(fixture.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(fixture.window->isVisible());
}

void TheFileColumnsShow(OptionTest& fixture) {
  EXPECT_EQ(fixture.HeaderTexts(), (QStringList{"进程", "协议", "本地IP", "本地端口", "目标IP", "目标端口",
                                                "远程主机", "状态", "管理", "文件路径", "文件说明", "公司"}));
  EXPECT_EQ(fixture.Model().index(0, 9).data().toString(), "C:\\Apps\\app.exe");
}

INSTANTIATE_TEST_SUITE_P(Boxes, OptionTest,
                         ::testing::ValuesIn(std::vector<OptionCase>{
                             {"ShowLocal", "CBShowLocal", "ShowLocal=0", LocalConnectionsGo},
                             {"AutoRefresh", "CBAutoRefresh", "AutoRefresh=1", TheTimerRuns},
                             {"AlwaysTop", "CBAlwaysTop", "AlwaysTop=0", TheWindowLeavesTheTopmostBand},
                             {"ShowInfo", "CBShowInfo", "ShowInfo=1", TheFileColumnsShow},
                         }),
                         ParamName());

TEST_F(WindowTest, TheSettingsFileSetsTheBoxesAtStartAndAStateSetInCodeIsNotReportedBack) {
  ASSERT_TRUE(settings.WriteString("Set", "AlwaysTop", "0"));
  ASSERT_TRUE(settings.WriteString("Set", "ShowInfo", "1"));
  Start({Tcp("80")});
  EXPECT_FALSE(Find<QCheckBox>("CBAlwaysTop").isChecked());
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(Find<QCheckBox>("CBShowInfo").isChecked());
  EXPECT_EQ(Model().columnCount(), 12);

  // Set in code: shown, and the handler runs once, not again for the box.
  const std::string before = SettingsText();
  form.CBShowInfo.SetChecked(false);
  EXPECT_FALSE(Find<QCheckBox>("CBShowInfo").isChecked());
  EXPECT_EQ(Model().columnCount(), 9);
  EXPECT_EQ(SettingsText(), "[Set]\nAlwaysTop=0\nShowInfo=0\n");
  EXPECT_EQ(snapshot.Taken, 1);
  EXPECT_NE(before, SettingsText());
}

TEST_F(WindowTest, ASettingsFileThatCannotBeWrittenIsToldAndTheBoxKeepsItsState) {
  std::filesystem::create_directories(settings.Path());  // a directory in the file's place
  Start({Tcp("80")});
  const std::size_t before = calls.size();
  ClickBox("CBAutoRefresh");
  EXPECT_TRUE(Find<QCheckBox>("CBAutoRefresh").isChecked());
  EXPECT_EQ(CallsSince(before).back(), "message Unable to write to " + settings.Path());
}

TEST_F(WindowTest, TheTimersTickRefreshes) {
  Start({Tcp("80")});
  ClickBox("CBAutoRefresh");
  const QTimer& timer = window->TimerOf(form.Timer1)->Native();
  ASSERT_TRUE(timer.isActive());
  form.Timer1.SetInterval(20);
  EXPECT_EQ(timer.interval(), 20);
  snapshot.SetNext({Tcp("80"), Tcp("81")}, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return snapshot.Taken >= 2; }, 2000));
  EXPECT_EQ(Model().rowCount(), 2);
  // The timer runs again after the refresh, which stopped it while it ran.
  EXPECT_TRUE(timer.isActive());
  ClickBox("CBAutoRefresh");
  EXPECT_FALSE(timer.isActive());
}

// ---- Closing and errors ----------------------------------------------------------

TEST_F(WindowTest, ClosingAsksAndOnlyYesCloses) {
  Start({Tcp("80")});
  bool closed = false;
  window->OnClosed = [&] { closed = true; };
  messages.Answers = {false, true};
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(closed);
  EXPECT_EQ(calls.back(), "ask, Yes default: 您确认要退出网络连接查看器?");
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(closed);
  EXPECT_EQ(form.CloseAction(), ui::TCloseAction::Free);
}

TEST_F(WindowTest, AnExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
  Start({Tcp("80")});
  form.BTNHelp.OnClick = [](ui::TComponent&) { throw std::runtime_error("the help is gone"); };
  QTest::mouseClick(&Find<QPushButton>("BTNHelp"), Qt::LeftButton);
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"the help is gone"});
  // A failing snapshot: the refresh's error is told, the button comes back.
  snapshot.OnTake = [] { throw std::runtime_error("no tables"); };
  QTest::mouseClick(&Find<QPushButton>("BTNRefresh"), Qt::LeftButton);
  EXPECT_EQ(errors.Texts.back(), "no tables");
  EXPECT_TRUE(Find<QPushButton>("BTNRefresh").isEnabled());
  EXPECT_TRUE(window->isVisible());
}

// The first snapshot, taken while the window is made, fails: the error box
// tells it, the window opens all the same with an empty list, and the next
// refresh fills it.
TEST_F(WindowTest, AnErrorWhileTheWindowIsMadeIsShownAndTheWindowOpens) {
  snapshot.OnTake = [] { throw std::runtime_error("no tables"); };
  snapshot.SetNext({Tcp("80")}, {});
  // The box shows once the making is over: it is answered when it comes.
  QString shown;
  std::function<void()> answer = [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box != nullptr && box->isVisible()) {
        shown = box->text();
        box->accept();
        return;
      }
    }
    QTimer::singleShot(10, answer);
  };
  QTimer::singleShot(0, answer);
  qt::MessageBoxErrors boxErrors("Portolan");
  qt::PeerContext boxContext{boxErrors, menus, pictures};
  const std::unique_ptr<qt::FormPeer> made = qt::MakeWindow(form, boxContext);
  ASSERT_NE(made, nullptr);
  made->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(made.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
  EXPECT_EQ(shown, "no tables");
  EXPECT_TRUE(made->isVisible());
  auto* view = made->findChild<QTableView*>("VTS");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model()->rowCount(), 0);

  snapshot.OnTake = nullptr;
  form.BTNRefresh.Click();
  EXPECT_EQ(view->model()->rowCount(), 1);
}

}  // namespace
}  // namespace portolan::testing
