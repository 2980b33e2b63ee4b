// The row menu of the main window: shown on a right click and on a left
// click in the manage column, its items set from the row's path, an item
// chosen by the presenter or with keys on the open menu; and the double
// click.

#include <QTimer>

#include "tests/param_name.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {


ShownMenu RowMenu(bool hasPath) {
  return {{"进程信息", hasPath},  {"-", true},           {"结束进程(&E)", hasPath}, {"-", true},
          {"拷贝到剪贴板", true}, {"定位文件", hasPath}, {"属性(&R)", hasPath}};
}

File_Rec WithoutPath(File_Rec entry) {
  entry.FilePath.clear();
  return entry;
}

class MenuTest : public WindowTest {
 protected:
  MenuTest() {
    for (ui::TMenuItem* item : form.PmTree.Items()) {
      item->OnClick = [this, item](ui::TComponent&) { Clicked.push_back(item->Name()); };
    }
  }
  void StartWithTwoRows() {
    Start({Tcp("80", 5, "with"), WithoutPath(Tcp("81", 5, "without"))});
    withPath = RowWith(kProcessSection, "with");
    withoutPath = RowWith(kProcessSection, "without");
  }

  std::vector<std::string> Clicked;
  int withPath = -1;
  int withoutPath = -1;
};

TEST_F(MenuTest, ARightClickSelectsTheRowAndShowsItsMenu) {
  StartWithTwoRows();
  RightClickAt(CellCentre(withoutPath, kLocalPortSection));
  EXPECT_EQ(SelectedRow(), withoutPath);
  EXPECT_EQ(FocusedName(), "without");
  RightClickAt(CellCentre(withPath, kProcessSection));
  EXPECT_EQ(menus.Shown, (std::vector<ShownMenu>{RowMenu(false), RowMenu(true)}));
  EXPECT_EQ(SelectedRow(), withPath);
}

TEST_F(MenuTest, ARightClickBelowTheRowsShowsNoMenu) {
  StartWithTwoRows();
  RightClickAt(QPoint(50, View().viewport()->height() - 5));
  EXPECT_TRUE(menus.Shown.empty());
}

// At the focused cell, wherever the mouse pointer is.
TEST_F(MenuTest, TheMenuKeyShowsTheFocusedRowsMenuAtItsCell) {
  StartWithTwoRows();
  ClickCell(withoutPath, kLocalPortSection);
  QCursor::setPos(0, 0);
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), View().mapToGlobal(QPoint()));
  QApplication::sendEvent(&View(), &event);
  EXPECT_EQ(menus.Shown, std::vector<ShownMenu>{RowMenu(false)});
  ASSERT_EQ(menus.At.size(), 1U);
  EXPECT_EQ(menus.At[0], View().viewport()->mapToGlobal(CellCentre(withoutPath, kLocalPortSection)));
}

// Alt+O, wherever the focus is, opens the options menu below its button,
// each option's item checked as its box, the IPv6 option's item (which has
// no box) as it stands; an item chosen clicks its box.
TEST_F(MenuTest, AltOOpensTheOptionsMenuBelowItsButton) {
  StartWithTwoRows();
  ClickCell(withPath, kLocalPortSection);
  menus.Choose = "NShowInfo";
  // Shortcuts reach the active window only.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(&View(), Qt::Key_O, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !menus.Shown.empty(); }, 2000));
  EXPECT_EQ(menus.Shown, (std::vector<ShownMenu>{{{"显示本地连接", true, true},
                                                  {"自动刷新", true, false},
                                                  {"始终保持在其他窗口前端", true, true},
                                                  {"显示文件详细信息", true, false},
                                                  {"显示IPv6连接", true, true},
                                                  {"高亮显示变化", true, false},
                                                  {"解析主机名", true, true}}}));
  const QWidget& button = Find("BTNOptions");
  EXPECT_EQ(menus.At[0], button.mapToGlobal(button.rect().bottomLeft() + QPoint(0, 1)));
  EXPECT_TRUE(form.CBShowInfo.Checked());
  EXPECT_TRUE(Find<QCheckBox>("CBShowInfo").isChecked());
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(MenuTest, ALeftClickInTheManageColumnShowsTheMenuOfThatRow) {
  StartWithTwoRows();
  ClickCell(withPath, kLocalPortSection);
  EXPECT_TRUE(menus.Shown.empty());
  ClickCell(withoutPath, kManageSection);
  ClickCell(withPath, kManageSection);
  EXPECT_EQ(menus.Shown, (std::vector<ShownMenu>{RowMenu(false), RowMenu(true)}));
}

TEST_F(MenuTest, TheChosenItemIsClickedAndOnlyWhileEnabled) {
  StartWithTwoRows();
  menus.Choose = "NCopy";
  RightClickAt(CellCentre(withPath, kProcessSection));
  menus.Choose = "NLocate";
  RightClickAt(CellCentre(withoutPath, kProcessSection));
  EXPECT_EQ(Clicked, std::vector<std::string>{"NCopy"});
}

// The open menu is driven as the user drives it: with the arrow keys,
// Return, an accelerator, Escape.
struct KeyCase {
  std::string name;
  bool onRowWithPath;
  std::vector<int> keys;
  std::vector<std::string> clicked;
};

class MenuKeysTest : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeysTest, KeysOnTheOpenMenuChooseItsItems) {
  StartWithTwoRows();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  menus.RunMenu = true;
  const std::vector<int> keys = GetParam().keys;
  bool typed = false;
  QTimer::singleShot(0, [&] {
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    for (const int key : keys) {
      QTest::keyClick(menu, static_cast<Qt::Key>(key));
    }
    typed = true;
  });
  ClickCell(GetParam().onRowWithPath ? withPath : withoutPath, kManageSection);
  EXPECT_TRUE(typed);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(Clicked, GetParam().clicked);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::ValuesIn(std::vector<KeyCase>{
        {"FirstItem", true, {Qt::Key_Down, Qt::Key_Return}, {"NProcInfo"}},
        {"PastTheSeparator", true, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {"NEndProc"}},
        {"Accelerator", true, {Qt::Key_R}, {"NProperty"}},
        {"GreyedItemsArePassedOver", false, {Qt::Key_Down, Qt::Key_Return}, {"NCopy"}},
        {"GreyedAcceleratorDoesNothing", false, {Qt::Key_E, Qt::Key_Escape}, {}},
        {"Escape", true, {Qt::Key_Down, Qt::Key_Escape}, {}},
    }),
    ParamName());

TEST_F(MenuTest, ADoubleClickOpensTheDetailsOfARowWithAPath) {
  StartWithTwoRows();
  DoubleClickCell(withPath, kLocalPortSection);
  EXPECT_EQ(Clicked, std::vector<std::string>{"NProcInfo"});
  DoubleClickCell(withoutPath, kLocalPortSection);
  EXPECT_EQ(Clicked, std::vector<std::string>{"NProcInfo"});
}

}  // namespace
}  // namespace portolan::testing
