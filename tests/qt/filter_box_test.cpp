// The filter box of the Qt window: keys typed into it filter the rows the
// view shows, and the keys that leave it go where the window says.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "forms/portolan_texts.h"
#include "qt/look.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {


// Two of the four rows are named alpha, on ports 80 and 82, so one filter can match several rows
// and a longer one can narrow them to one. SetUp waits until the window is active so that the keys
// the tests send reach it.
class FilterBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    Start({Tcp("80", 5, "alpha"), Tcp("81", 5, "beta"), Tcp("82", 5, "alpha"), Tcp("443", 5, "gamma")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  QLineEdit& Box() const { return Find<QLineEdit>("EFilter"); }
  // Reads the process column of each row the model holds after filtering, in view order.
  QStringList ShownNames() const {
    QStringList names;
    for (int row = 0; row < Model().rowCount(); ++row) {
      names << Cell(row, kProcessSection);
    }
    return names;
  }
};

TEST_F(FilterBoxTest, TypingFiltersTheRowsTheViewShows) {
  Box().setFocus();
  QTest::keyClicks(&Box(), "alpha");
  EXPECT_EQ(Box().text(), "alpha") << "the keys in the order typed";
  EXPECT_EQ(Box().cursorPosition(), 5);
  EXPECT_EQ(ShownNames(), (QStringList{"alpha", "alpha"}));
  EXPECT_EQ(SelectedRow(), 0) << "the selection moved to the first shown row";
  // LabNetCount still counts all four rows, while LabShownCount shows only the filtered count of 2
  // between its two texts.
  EXPECT_EQ(Find<QLabel>("LabNetCount").text(), "4");
  EXPECT_TRUE(Find<QLabel>("LabShownCount").isVisible());
  EXPECT_EQ(Find<QLabel>("LabShownCount").text(),
            qt::FromText(std::string(texts::kShownBefore) + "2" + std::string(texts::kShownAfter)));

  // Appending to the text narrows the two alpha rows to the one whose fourth column is 82.
  QTest::keyClicks(&Box(), " :82");
  EXPECT_EQ(ShownNames(), (QStringList{"alpha"}));
  EXPECT_EQ(Cell(0, 3), "82");
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(FilterBoxTest, CtrlFPutsTheFocusInTheBoxAndEscapeEmptiesIt) {
  View().setFocus();
  // The shortcut is sent to the window, not to the box, while the list has the focus.
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Box().hasFocus());
  QTest::keyClicks(&Box(), "beta");
  EXPECT_EQ(ShownNames(), (QStringList{"beta"}));
  // Escape empties the box, brings back all four rows and hides the shown count, but does not
  // close the window.
  QTest::keyClick(&Box(), Qt::Key_Escape);
  EXPECT_EQ(Box().text(), "");
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_FALSE(Find<QLabel>("LabShownCount").isVisible());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(FilterBoxTest, EnterOrDownGoesToTheList) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down}) {
    Box().setFocus();
    // The call log size is taken before each key, so CallsSince sees only the calls made by that
    // key.
    const std::size_t from = calls.size();
    QTest::keyClick(&Box(), key);
    EXPECT_TRUE(View().hasFocus()) << key;
    EXPECT_EQ(CallsSince(from), CallLog{}) << "Enter in the box opens no details";
  }
}

TEST_F(FilterBoxTest, BoxFillsThePanelsFreeWidthWithItsHint) {
  const QRect box = Box().geometry();
  // QRect's right() is the last pixel inside the rectangle, so right() + 1 is the first pixel past
  // Label5, and the box starts 8 pixels after that.
  EXPECT_EQ(box.left(), Find<QLabel>("Label5").geometry().right() + 1 + 8);
  EXPECT_EQ(box.right() + 1, Find<QPushButton>("BTNOptions").geometry().left() - 6);
  EXPECT_EQ(box.height(), 22);
  EXPECT_EQ(Box().placeholderText(), qt::FromText(texts::kFilterHint));
}

}  // namespace
}  // namespace portolan::testing
