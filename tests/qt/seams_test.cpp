// The seams of the Linux program that need Qt: image lists and program
// icons, pictures, colours and fonts, the shell, message boxes, the error
// reporter, and the channel between two starts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controls/image_list_ex.h"
#include "forms/picture_names.h"
#include "qt/desktop_icons.h"
#include "qt/desktop_services.h"
#include "qt/component_peers.h"
#include "qt/errors.h"
#include "qt/image_lists.h"
#include "linux/handles.h"
#include "linux/instance_socket.h"
#include "qt/instance_channel.h"
#include "qt/look.h"
#include "qt/picture_cache.h"
#include "qt/window_thread.h"
#include "tests/qt/desktop_fixture.h"
#include "tests/qt/qt_printers.h"
#include "tests/qt/url_recorder.h"

namespace portolan::testing {
namespace {

// The centre pixel is at size / 2, so (8, 8) for 16; a null icon gives an invalid QColor, which
// fails a comparison instead of crashing.
QColor CentreOf(const QIcon* icon, int size = 16) {
  return icon == nullptr ? QColor() : icon->pixmap(size).toImage().pixelColor(size / 2, size / 2);
}

// Sizes are compared first; both images are then brought to ARGB32 so that images stored in
// different formats compare by their pixels alone.
bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return false;
  }
  const QImage left = a.convertToFormat(QImage::Format_ARGB32);
  const QImage right = b.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      if (left.pixel(x, y) != right.pixel(x, y)) {
        return false;
      }
    }
  }
  return true;
}

// ---- Image lists and program icons -------------------------------------------

TEST(ImageListsTest, ListsHoldIconsOfTheirSizeByHandle) {
  qt::QtImageLists lists;
  const ui::NativeImageList list = lists.Create(16, 16);
  ASSERT_NE(list, 0U);
  std::int32_t width = 0;
  std::int32_t height = 0;
  EXPECT_TRUE(lists.IconSize(list, width, height));
  EXPECT_EQ(std::pair(width, height), std::pair(16, 16));
  EXPECT_EQ(lists.Count(list), 0);

  QPixmap red(16, 16);
  red.fill(Qt::red);
  // AddImage returns the new index, 0 for the first icon, and -1 for a null icon, which is not
  // added.
  EXPECT_EQ(qt::AddImage(list, QIcon(red)), 0);
  EXPECT_EQ(qt::AddImage(list, QIcon()), -1);
  // CopyIcon hands out a separate icon that is destroyed here after being added, and the list's
  // own copy at index 1 still shows red.
  const ui::NativeIcon copy = lists.CopyIcon(list, 0);
  ASSERT_NE(copy, 0U);
  EXPECT_EQ(lists.AddIcon(list, copy), 1);
  lists.DestroyIcon(copy);
  EXPECT_EQ(lists.Count(list), 2);
  EXPECT_EQ(CentreOf(qt::ImageAt(list, 1)), QColor(Qt::red));
  // An index past the end gives a 0 handle, a negative one a null pointer, and a zero width no
  // list at all.
  EXPECT_EQ(lists.CopyIcon(list, 2), 0U);
  EXPECT_EQ(qt::ImageAt(list, -1), nullptr);
  EXPECT_EQ(lists.Create(0, 16), 0U);
  lists.Destroy(list);
}

class DesktopIconsTest : public ::testing::Test {
 protected:
  DesktopFixture desktop;
  // Members are built in declaration order, so the fixture's desktop exists before the icons read
  // its entries.
  qt::DesktopIcons icons{desktop.Entries()};
};

TEST_F(DesktopIconsTest, EachDistinctIconOnceAtOneIndexInBothLists) {
  EXPECT_EQ(icons.IconIndex(desktop.ToolPath()), 0);
  // Any program without an entry shares the one generic index, 1, and asking again for a known
  // path returns its first index.
  EXPECT_EQ(icons.IconIndex("/usr/lib/unknown/program"), 1);
  EXPECT_EQ(icons.IconIndex("/opt/another"), 1);
  EXPECT_EQ(icons.IconIndex(desktop.ToolPath()), 0);
  // A row whose program is unknown shows a page, as under Windows.
  EXPECT_EQ(icons.IconIndex(""), 2);
  EXPECT_EQ(icons.IconIndex(""), 2);

  const ui::NativeImageList small = icons.SystemImageList(true);
  const ui::NativeImageList large = icons.SystemImageList(false);
  // The same index refers to the same picture in both lists, 16 pixels in the small one and 32 in
  // the large one.
  EXPECT_EQ(qt::ImageSize(small), QSize(16, 16));
  EXPECT_EQ(qt::ImageSize(large), QSize(32, 32));
  EXPECT_EQ(CentreOf(qt::ImageAt(small, 0)), kEntryIconColour);
  EXPECT_EQ(CentreOf(qt::ImageAt(large, 0), 32), kEntryIconColour);
  EXPECT_EQ(CentreOf(qt::ImageAt(small, 1)), kGenericIconColour);
  EXPECT_NE(qt::ImageAt(small, 2), nullptr);
  EXPECT_EQ(qt::ImageAt(small, 3), nullptr);
}

TEST_F(DesktopIconsTest, AnEntryMayNameAnIconFileOrAnIconTheThemeLacks) {
  // Both programs need files in the fixture's bin folder, and owner_all makes them executable for
  // the owner.
  desktop.Files().Write("bin/viewer", "");
  desktop.Files().Write("bin/player", "");
  std::filesystem::permissions(desktop.Files().Path("bin/viewer"), std::filesystem::perms::owner_all);
  std::filesystem::permissions(desktop.Files().Path("bin/player"), std::filesystem::perms::owner_all);
  QImage green(16, 16, QImage::Format_ARGB32);
  green.fill(Qt::green);
  std::filesystem::create_directories(desktop.Files().Path("pictures"));
  ASSERT_TRUE(green.save(QString::fromStdString(desktop.Files().Path("pictures/viewer.png"))));
  // The viewer entry names an absolute picture file rather than a theme icon name, and that file's
  // green must be what is shown.
  desktop.Files().Write("data/applications/viewer.desktop",
                        "[Desktop Entry]\nType=Application\nExec=viewer\nIcon=" +
                            desktop.Files().Path("pictures/viewer.png") + "\n");
  // The player entry names an icon no theme holds, so its program falls back to the generic icon.
  desktop.Files().Write("data/applications/player.desktop",
                        "[Desktop Entry]\nType=Application\nExec=player\nIcon=no-such-icon\n");
  // A new DesktopIcons is built because the fixture's own was made before these entries were
  // written.
  qt::DesktopIcons fresh(desktop.Entries());
  EXPECT_EQ(
      CentreOf(qt::ImageAt(fresh.SystemImageList(true), fresh.IconIndex(desktop.Files().Path("bin/viewer")))),
      QColor(Qt::green));
  EXPECT_EQ(
      CentreOf(qt::ImageAt(fresh.SystemImageList(true), fresh.IconIndex(desktop.Files().Path("bin/player")))),
      kGenericIconColour);
}

// The portable program icon list over the Qt lists and the desktop's icons.
TEST_F(DesktopIconsTest, TheProgramIconListCopiesEachIconOnce) {
  qt::QtImageLists lists;
  // The program icon list copies into its own list in the order first asked: /usr/bin/a and
  // /usr/bin/b share the generic icon at 0, the tool takes 1, and the empty path's page takes 2.
  TImageListEx list(nullptr, lists, icons);
  EXPECT_EQ(list.GetIconIndex("/usr/bin/a"), 0);
  EXPECT_EQ(list.GetIconIndex("/usr/bin/b"), 0);
  EXPECT_EQ(list.GetIconIndex(desktop.ToolPath()), 1);
  EXPECT_EQ(list.GetIconIndex(""), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(CentreOf(qt::ImageAt(list.Handle(), 1)), kEntryIconColour);
}

// ---- Pictures, colours, fonts ----------------------------------------------------

TEST(PicturesTest, EveryPictureOfTheFormsIsBuiltIn) {
  qt::Pictures pictures;
  for (const ui::TPicture& picture : {forms::kGlyphHomePage, forms::kGlyphHelp, forms::kGlyphRefresh,
                                      forms::kGlyphEndProcess, forms::kManageGlyph}) {
    // Every picture the forms name must be built in at the width and height it declares; an
    // unknown name gives a null pixmap.
    EXPECT_EQ(pictures.Picture(picture).size(), QSize(picture.Width, picture.Height)) << picture.Name;
  }
  EXPECT_TRUE(pictures.Picture(ui::TPicture{"NO_SUCH_PICTURE", 1, 1}).isNull());
  // A glyph strip's left half for the normal button, its right half for the disabled one.
  const QIcon glyph = pictures.Glyph(forms::kGlyphRefresh);
  // The refresh strip is at least 32 pixels wide: its left 16 become the normal icon and the next
  // 16 the disabled one.
  const QImage strip = pictures.Picture(forms::kGlyphRefresh).toImage();
  EXPECT_TRUE(SamePixels(glyph.pixmap(16, QIcon::Normal).toImage(), strip.copy(0, 0, 16, 16)));
  EXPECT_TRUE(SamePixels(glyph.pixmap(16, QIcon::Disabled).toImage(), strip.copy(16, 0, 16, 16)));
  // The two halves must differ, or the two checks above could pass with either half in either
  // state.
  EXPECT_FALSE(SamePixels(strip.copy(0, 0, 16, 16), strip.copy(16, 0, 16, 16)));
  // The program's own icon must offer every size from 16 to 256.
  const QList<QSize> sizes = qt::ProgramIcon().availableSizes();
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
  }
}

TEST(LookTest, ColoursFontsAndAlignments) {
  // The colour value is read with red in the low byte: 0x408000 gives red 0x00, green 0x80 = 128
  // and blue 0x40 = 64.
  EXPECT_EQ(qt::ToQColor(0x408000), QColor(0, 128, 64));
  // clActiveCaption maps to a fixed colour, clWindow follows the palette's Base, and clDefault
  // gives an invalid colour.
  EXPECT_EQ(qt::ToQColor(ui::clActiveCaption), QColor(153, 180, 209));
  EXPECT_EQ(qt::ToQColor(ui::clWindow), QApplication::palette().color(QPalette::Base));
  EXPECT_FALSE(qt::ToQColor(ui::clDefault).isValid());
  // A negative Height stands for a size in pixels, so -13 becomes a pixel size of 13.
  const QFont font =
      qt::ToQFont(ui::TFont{.Name = "Verdana", .Height = -13, .Bold = true, .Underline = true});
  EXPECT_EQ(font.family(), "Verdana");
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.underline());
  EXPECT_EQ(qt::ToQAlignment(ui::TAlignment::Center), Qt::AlignHCenter);
  // Text is taken as UTF-8.
  EXPECT_EQ(qt::FromText("网络"), QString::fromUtf8("网络"));
}

// ---- Shell and message boxes ----------------------------------------------------------

TEST(ShellTest, DocumentsAndAddressesGoToTheDesktop) {
  // Only the file, https and mailto schemes are recorded, so nothing is opened on the desktop
  // during the test.
  UrlRecorder recorder({"file", "https", "mailto"});
  qt::QtShell shell;
  // A document path becomes a file URL, while web and mail addresses are passed on as they are, in
  // the order opened.
  shell.OpenDocument("/opt/portolan/help/index.html");
  shell.OpenWebAddress("https://portolan.example.org/");
  shell.OpenWebAddress("mailto:portolan@example.org");
  EXPECT_EQ(recorder.Opened,
            (QList<QUrl>{QUrl("file:///opt/portolan/help/index.html"), QUrl("https://portolan.example.org/"),
                         QUrl("mailto:portolan@example.org")}));
}

// What a box showed, and the key that answered it.
struct Answered {
  QString title;
  QString text;
  // The fields start as NoIcon and NoButton, so a box that was never inspected fails every
  // comparison.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  QWidget* parent = nullptr;
  QStringList buttons{};  // their texts, whatever the locale
};

// Sorting removes the dependence on the order the style lays the buttons out.
QStringList ButtonTexts(const QMessageBox& box) {
  QStringList texts;
  for (const QAbstractButton* button : box.buttons()) {
    texts << button->text();
  }
  texts.sort();
  return texts;
}

struct AskCase {
  std::string name;
  bool yesIsDefault;
  Qt::Key key;
  bool answer;
};

class AskTest : public ::testing::TestWithParam<AskCase> {};

// A zero-time single shot runs inside Ask's modal event loop: it reads the box while it shows,
// then answers it with the case's key.
TEST_P(AskTest, AQuestionWithYesAndNo) {
  qt::QtMessageBoxes boxes("Portolan");
  Answered answered;
  // The key is captured by value, since the lambda may run after GetParam's result has gone out of
  // scope.
  QTimer::singleShot(0, [&answered, key = GetParam().key] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    answered = {box->windowTitle(), box->text(), box->icon(), box->standardButton(box->defaultButton()), nullptr,
                ButtonTexts(*box)};
    QTest::keyClick(box, key);
  });
  EXPECT_EQ(boxes.Ask("您确认要退出网络连接查看器?", GetParam().yesIsDefault), GetParam().answer);
  EXPECT_EQ(answered.title, "Portolan");
  EXPECT_EQ(answered.text, "您确认要退出网络连接查看器?");
  EXPECT_EQ(answered.icon, QMessageBox::Question);
  // The default button follows yesIsDefault, which decides what Return answers; Escape always
  // answers No, and Y answers Yes whatever the default.
  EXPECT_EQ(answered.defaultButton, GetParam().yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
  EXPECT_EQ(answered.buttons, (QStringList{"否(&N)", "是(&Y)"}));
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Keys, AskTest,
                         ::testing::ValuesIn(std::vector<AskCase>{
                             {"EnterTakesYesWhereYesIsTheDefault", true, Qt::Key_Return, true},
                             {"EnterTakesNoWhereNoIsTheDefault", false, Qt::Key_Return, false},
                             {"EscapeIsNo", true, Qt::Key_Escape, false},
                             {"TheYesKey", false, Qt::Key_Y, true},
                         }),
                         [](const ::testing::TestParamInfo<AskCase>& tested) { return tested.param.name; });

TEST(MessageBoxesTest, AMessageWithOkInFrontOfTheWindow) {
  QWidget window;
  window.show();
  qt::QtMessageBoxes boxes("Portolan");
  // After SetParent the box must be parented to this window and carry a single button.
  boxes.SetParent(&window);
  Answered answered;
  QTimer::singleShot(0, [&answered] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    answered = {box->windowTitle(),  box->text(),      box->icon(), box->standardButton(box->defaultButton()),
                box->parentWidget(), ButtonTexts(*box)};
    EXPECT_EQ(box->buttons().size(), 1);
    QTest::keyClick(box, Qt::Key_Return);
  });
  boxes.ShowMessage("The program already start");
  EXPECT_EQ(answered.title, "Portolan");
  EXPECT_EQ(answered.text, "The program already start");
  EXPECT_EQ(answered.parent, &window);
  EXPECT_EQ(answered.buttons, QStringList{"确定"});
}

// The second start's box has no window of its own program to stand in
// front of: it stays above every other window.
TEST(MessageBoxesTest, AMessageSetToStayOnTopIsAboveEveryWindow) {
  // Both settings are tried, so the flag must come from SetStayOnTop and not be always on or
  // always off.
  for (const bool onTop : {true, false}) {
    qt::QtMessageBoxes boxes("Portolan");
    boxes.SetStayOnTop(onTop);
    // It starts as the opposite of the expected value, so a box that never showed fails the check.
    bool staysOnTop = !onTop;
    QTimer::singleShot(0, [&staysOnTop] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      QTest::keyClick(box, Qt::Key_Return);
    });
    boxes.ShowMessage("The program already start");
    EXPECT_EQ(staysOnTop, onTop);
  }
}

TEST(ErrorsTest, AnErrorIsShownOnceTheEventIsOverAndOnceWhileItShows) {
  qt::MessageBoxErrors errors("Portolan");
  std::vector<QString> shown;
  // The answer reschedules itself until two boxes have been closed; each run closes whichever box
  // is modal at that moment.
  std::function<void()> answer = [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back(box->text());
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      EXPECT_EQ(box->windowTitle(), "Portolan");
      QTest::keyClick(box, Qt::Key_Return);
    }
    if (shown.size() < 2) {
      QTimer::singleShot(0, answer);
    }
  };
  // Guard returns true when the call returns and false when it throws; no box shows until the
  // event loop runs.
  EXPECT_TRUE(qt::Guard(errors, [] {}));
  EXPECT_FALSE(qt::Guard(errors, [] { throw std::runtime_error("first"); }));
  // The repeated "first" is not shown a second time, and an exception that is not a std::exception
  // is shown as "Unknown exception", so two boxes come of three failures.
  EXPECT_FALSE(qt::Guard(errors, [] { throw std::runtime_error("first"); }));
  EXPECT_FALSE(qt::Guard(errors, [] { throw 42; }));
  EXPECT_TRUE(shown.empty());
  QTimer::singleShot(0, answer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, 5000));
  EXPECT_EQ(shown, (std::vector<QString>{"first", "Unknown exception"}));
}

// A timer whose every tick fails, ticking as fast as it can: one box, and
// no tick while it is open (a tick inside the box's event loop would meet
// the same error and, unguarded, open a box inside the box).
TEST(ErrorsTest, ATimerThatFailsOnEveryTickShowsOneBoxAndWaitsWhileItIsOpen) {
  qt::MessageBoxErrors errors("Portolan");
  qt::ExecMenuPresenter menus;
  qt::Pictures pictures;
  qt::PeerContext context{errors, menus, pictures};
  ui::TTimer timer(nullptr, "Timer1");
  // A 1 ms interval makes ticks due all the time, including while the error box is open.
  timer.SetInterval(1);
  int ticks = 0;
  timer.OnTimer = [&](ui::TComponent&) {
    ++ticks;
    throw std::runtime_error("the tables cannot be read");
  };
  const qt::TimerPeer peer(timer, context);
  int boxes = 0;
  int ticksAtOpen = 0;
  // It starts at -1, so the check below fails if the box was never closed by the user timer.
  int ticksWhileOpen = -1;
  QPointer<QWidget> seen;
  QElapsedTimer open;
  // Finds the box, leaves it open for 300 ms of ticks, then closes it.
  QTimer user;
  user.setInterval(5);
  // Every 5 ms: a modal widget not seen before counts as a new box and starts the clock; the same
  // box after 300 ms is closed, with the timer disabled first so no new failure follows.
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) {
      return;
    }
    if (box != seen) {
      seen = box;
      ++boxes;
      ticksAtOpen = ticks;
      open.start();
    } else if (open.elapsed() > 300) {
      ticksWhileOpen = ticks - ticksAtOpen;
      timer.SetEnabled(false);
      user.stop();
      QTest::keyClick(box, Qt::Key_Return);
    }
  });
  user.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !user.isActive(); }, 10000));
  // The short wait lets the closed box's event loop return before BoxOpen is checked.
  QTest::qWait(50);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(ticksWhileOpen, 0);
  EXPECT_GE(ticks, 1);
  EXPECT_FALSE(errors.BoxOpen());
}

// ---- The channel between two starts ----------------------------------------------

// Calls posted from another thread run on the window's thread, in the
// order posted, once its event loop runs; a call that throws is reported
// and the next ones still run.
TEST(WindowThreadTest, CallsFromAnotherThreadRunInOrderOnTheWindowsThread) {
  // A local reporter that only collects the texts it is given.
  struct Errors final : qt::ErrorReporter {
    void Report(const std::string& text) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
  } errors;
  qt::QtWindowThread windowThread;
  windowThread.SetErrors(&errors);
  // This thread is the one that owns windowThread and runs the event loop.
  const std::thread::id windowsThread = std::this_thread::get_id();
  std::vector<int> ran;  // the window thread's only
  bool elsewhere = false;
  std::thread worker([&] {
    windowThread.Post([&] { ran.push_back(1); });
    windowThread.Post([] { throw std::runtime_error("no tables"); });
    windowThread.Post([&] {
      ran.push_back(2);
      elsewhere = std::this_thread::get_id() != windowsThread;
    });
  });
  // Joining first means all three calls are posted before any has had a chance to run.
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the event loop";

  // qWaitFor runs the event loop; the throwing call is reported, and the third still runs after
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(errors.Texts, std::vector<std::string>{"no tables"});
}

TEST(InstanceChannelTest, ASecondStartReachesTheFirst) {
  linux::testing::FixtureTree files;
  const std::string socket = files.Path("portolan.socket");
  // A plain file left at the socket path must not stop the server from listening there.
  files.Write("portolan.socket", "left by an instance that ended");
  int activated = 0;
  qt::InstanceServer server(socket, [&] { ++activated; });
  ASSERT_TRUE(server.Listening());
  // The second start blocks while it asks; the first answers from its loop.
  // The asking thread owns its own socket and only reads `socket`; the
  // server and `activated` stay on this thread.
  std::future<bool> asked = std::async(std::launch::async, [&] { return qt::RequestActivation(socket); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated == 1; }, 5000));
  EXPECT_TRUE(asked.get());
  // A stray connection that asks nothing changes nothing.
  QLocalSocket stray;
  stray.connectToServer(QString::fromStdString(socket));
  ASSERT_TRUE(stray.waitForConnected(2000));
  // A line that is not a request must not activate anything.
  stray.write("hello\n");
  stray.flush();
  QTest::qWait(50);
  EXPECT_EQ(activated, 1);
  // With no server at the path, the 200 ms request fails and returns false.
  EXPECT_FALSE(qt::RequestActivation(files.Path("nobody.socket"), 200));
}

// A raw client of the socket, as a hostile program of the user's makes them.
linux::UniqueFd ConnectRaw(const std::string& path) {
  linux::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // address{} zeroes sun_path, so a path shorter than sun_path stays NUL-terminated after the
  // copy.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Whether the server hung up on the client.
bool HungUp(const linux::UniqueFd& client) {
  char byte = 0;
  // With MSG_DONTWAIT, recv returns 0 only at the end of the stream; an open connection with
  // nothing to read gives -1, so false.
  return ::recv(client.Get(), &byte, 1, MSG_DONTWAIT) == 0;
}

TEST(InstanceChannelTest, IdleClientsAreFewAndDroppedAndKeepNoRequestOut) {
  linux::testing::FixtureTree files;
  const std::string socket = files.Path("portolan.socket");
  int activated = 0;
  qt::InstanceServer server(socket, [&] { ++activated; });
  ASSERT_TRUE(server.Listening());
  std::vector<linux::UniqueFd> idle;
  // Fifty idle clients are far more than the server keeps; processing events between connects lets
  // it accept them one by one.
  for (int i = 0; i < 50; ++i) {
    idle.push_back(ConnectRaw(socket));
    QCoreApplication::processEvents();  // the queue holds a few: a connect waits while it is full
  }
  // The 46th client being hung up shows that the server dropped earlier clients to make room for
  // newer ones.
  ASSERT_TRUE(QTest::qWaitFor([&] { return HungUp(idle[45]); }, 5000)) << "the first clients make room";
  EXPECT_EQ(server.Clients(), linux::kMostInstanceClients);

  // Even with the client limit reached, a real request is served.
  std::future<bool> asked = std::async(std::launch::async, [&] { return qt::RequestActivation(socket); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated == 1; }, 5000));
  EXPECT_TRUE(asked.get());
  // The rest run out of time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Clients() == 0; },
                              static_cast<int>(linux::kInstanceClientTime.count()) + 3000));
  EXPECT_TRUE(HungUp(idle.back()));
}

// With no descriptor left for a client the server rests and takes it then:
// it neither closes nor removes its socket.
TEST(InstanceChannelTest, ARequestWhileDescriptorsRunOutIsServedOnceOneIsFree) {
  linux::testing::FixtureTree files;
  const std::string socket = files.Path("portolan.socket");
  int activated = 0;
  qt::InstanceServer server(socket, [&] { ++activated; });
  ASSERT_TRUE(server.Listening());
  const linux::UniqueFd client = ConnectRaw(socket);
  // The request is written in full, 9 bytes, before descriptors run out, so only accepting the
  // connection is left to the server.
  ASSERT_EQ(::send(client.Get(), "activate\n", 9, 0), 9);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The soft limit is lowered to at most 256 so that descriptors run out quickly; the hard limit
  // stays, so it can be raised again.
  const rlimit few{std::min<rlim_t>(limit.rlim_cur, 256), limit.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  {
    std::vector<linux::UniqueFd> taken;
    // Descriptors are opened on /dev/null until an open fails, which leaves the process with none
    // free.
    while (taken.empty() || taken.back()) {
      taken.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    QTest::qWait(200);
    // With no descriptor to spare, the request must stay pending rather than be served or lost.
    EXPECT_EQ(activated, 0);
  }
  // Leaving the block closed every taken descriptor, and the old limit is back; the server must
  // still be listening with its socket file in place, then serve the request and hang up.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_TRUE(server.Listening());
  EXPECT_TRUE(std::filesystem::exists(socket));
  ASSERT_TRUE(QTest::qWaitFor([&] { return activated == 1; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return HungUp(client); }, 2000));
}

}  // namespace
}  // namespace portolan::testing
