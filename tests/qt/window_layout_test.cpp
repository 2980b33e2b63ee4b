// The Qt window left moved, resized, maximised, with a column widened, a
// header dragged and another sort, comes back so at the next start from the
// same settings file.

#include <QScreen>

#include "mainwindow/columns.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {

// The header texts of the list's columns, in the order given.
QStringList HeadersOf(std::initializer_list<Col> columns) {
  QStringList texts;
  for (const Col column : columns) {
    texts << QString::fromStdString(std::string(kColumns[static_cast<std::size_t>(ColumnIndex(column))].header));
  }
  return texts;
}

class WindowLayoutTest : public WindowTest {
 protected:
  // The window of the next start goes before its form.
  ~WindowLayoutTest() override { window.reset(); }

  // Closes the window as the user does, answering Yes.
  void CloseWindow() {
    messages.Answers = {true};
    window->close();
    ASSERT_EQ(form.CloseAction(), ui::TCloseAction::Free);
  }

  std::optional<TFormPortolan> nextStart;
};

TEST_F(WindowLayoutTest, TheNextStartShowsTheWindowAsItWasLeft) {
  Start({Tcp("80", 5, "b"), Tcp("81", 5, "a")});
  window->move(150, 90);
  window->resize(900, 520);
  Header().resizeSection(Model().SectionOf(ColumnIndex(Col::RemoteIP)), 210);
  // The remote port's header dragged to the front.
  Header().moveSection(Header().visualIndex(Model().SectionOf(ColumnIndex(Col::RemotePort))), 0);
  ASSERT_EQ(HeaderTexts().mid(0, 3), HeadersOf({Col::RemotePort, Col::Process, Col::Protocol}));
  ClickHeader(Model().SectionOf(ColumnIndex(Col::LocalPort)));
  window->showMaximized();
  QTest::qWait(10);
  ASSERT_TRUE(window->isMaximized());
  CloseWindow();
  window.reset();

  snapshot.SetNext({Tcp("80", 5, "b"), Tcp("81", 5, "a")}, {});
  TFormPortolan& next = nextStart.emplace(Desktop{snapshot, privilege, imageLists, icons, settings, shell, messages,
                                                  places, processes, clipboard, files, windows, windowThread});
  next.DoCreate();
  window = std::make_unique<qt::FormPeer>(next, context);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(HeaderTexts().mid(0, 3), HeadersOf({Col::RemotePort, Col::Process, Col::Protocol}));
  EXPECT_EQ(Header().sectionSize(Model().SectionOf(ColumnIndex(Col::RemoteIP))), 210);
  EXPECT_EQ(Header().sortIndicatorSection(), Model().SectionOf(ColumnIndex(Col::LocalPort)));
  EXPECT_EQ(next.VTS.Header().SortDirection(), ui::TSortDirection::Descending);
  EXPECT_EQ(Cell(0, Model().SectionOf(ColumnIndex(Col::LocalPort))), "81");
  // Back from maximised, the window stands where it was left.
  window->showNormal();
  QTest::qWait(10);
  EXPECT_EQ(window->pos(), QPoint(150, 90));
  EXPECT_EQ(window->size(), QSize(900, 520));
  EXPECT_NE(SettingsText().find("[Window]"), std::string::npos) << SettingsText();
}

}  // namespace
}  // namespace portolan::testing
