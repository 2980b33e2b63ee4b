// The file manager of the Linux window, over a session bus and without one.
// CTest runs the OnBus tests under dbus-run-session, on a private bus that
// starts no service of the machine, where a test registers its own
// org.freedesktop.FileManager1; and the WithoutBus tests with
// DBUS_SESSION_BUS_ADDRESS naming no bus. By hand:
//
//   dbus-run-session --config-file=tests/qt/session_bus.conf --
//     build/linux/tests/qt/qt_file_manager_test --gtest_filter='*OnBus*'
//   DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
//     build/linux/tests/qt/qt_file_manager_test --gtest_filter='*WithoutBus*'
//
// (each of the two commands on one line).

#include "qt/file_manager.h"

#include <QDBusConnection>
#include <QTest>
#include <string>
#include <vector>

#include "linux/file_paths.h"
#include "tests/param_name.h"
#include "tests/qt/fake_file_manager1.h"
#include "tests/qt/url_recorder.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {

constexpr char kPath[] = "/opt/网络 工具/tool";
constexpr char kUri[] = "file:///opt/%E7%BD%91%E7%BB%9C%20%E5%B7%A5%E5%85%B7/tool";
constexpr char kFolder[] = "/opt/网络 工具";

// The two requests, and the method of the file manager each is.
struct RequestCase {
  std::string name;
  bool (qt::QtFileManager::*request)(const std::string&);
  QString method;
  friend void PrintTo(const RequestCase& tested, std::ostream* out) { *out << tested.name; }
};

const std::vector<RequestCase> kRequests = {
    {"Select", &qt::QtFileManager::SelectFile, "ShowItems"},
    {"Properties", &qt::QtFileManager::ShowProperties, "ShowItemProperties"},
};

QStringList Opened(const UrlRecorder& recorder) {
  QStringList folders;
  for (const QUrl& url : recorder.Opened) {
    folders << url.toLocalFile();
  }
  return folders;
}

// Lets the event loop run for a while, in which nothing must happen.
void LetTheLoopRun() { QTest::qWait(200); }

// ---- On a session bus -----------------------------------------------------------

class OnBusTest : public ::testing::TestWithParam<RequestCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
  }
  void Request(const std::string& path) { (files.*GetParam().request)(path); }

  UrlRecorder recorder{{"file"}};
  qt::QtFileManager files;
};

TEST_P(OnBusTest, TheFileManagerIsAskedForTheFilesUriWithoutAStartupId) {
  FakeFileManager1 fileManager;
  ASSERT_TRUE(fileManager.Registered());
  Request(kPath);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.Calls.empty(); }, 5000));
  EXPECT_EQ(fileManager.Calls, (std::vector<FileManagerCall>{{GetParam().method, {kUri}, ""}}));
  LetTheLoopRun();
  EXPECT_EQ(fileManager.Calls.size(), 1U);
  EXPECT_TRUE(recorder.Opened.empty()) << "the file manager answered";
}

TEST_P(OnBusTest, WithoutAFileManagerOnTheBusTheFolderOpens) {
  Request(kPath);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.Opened.empty(); }, 5000));
  LetTheLoopRun();
  EXPECT_EQ(Opened(recorder), QStringList{kFolder});
}

TEST_P(OnBusTest, APathThatIsNotAbsoluteAsksNothing) {
  FakeFileManager1 fileManager;
  ASSERT_TRUE(fileManager.Registered());
  Request("bin/tool");
  Request("");
  LetTheLoopRun();
  EXPECT_TRUE(fileManager.Calls.empty());
  EXPECT_TRUE(recorder.Opened.empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, OnBusTest, ::testing::ValuesIn(kRequests), ParamName());

// The window's locate and properties commands, through the bus.
struct QtFileManagerMember {
  qt::QtFileManager qtFiles;
};

class OnBusWindowTest : protected QtFileManagerMember, public WindowTest {
 protected:
  OnBusWindowTest() : WindowTest(CommandSeams{.files = &qtFiles}) {}
};

TEST_F(OnBusWindowTest, LocateAndPropertiesOfTheRowsProgram) {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
  FakeFileManager1 fileManager;
  ASSERT_TRUE(fileManager.Registered());
  Start({Program(Tcp("80"), "tool", desktopFixture.ToolPath())});
  const QString uri = QString::fromStdString(linux::FileUri(desktopFixture.ToolPath()));
  for (const char* item : {"NLocate", "NProperty"}) {
    menus.Choose = item;
    RightClickAt(CellCentre(0, 0));
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return fileManager.Calls.size() == 2; }, 5000));
  EXPECT_EQ(fileManager.Calls,
            (std::vector<FileManagerCall>{{"ShowItems", {uri}, ""}, {"ShowItemProperties", {uri}, ""}}));
}

// ---- Without a session bus --------------------------------------------------------

class WithoutBusTest : public ::testing::TestWithParam<RequestCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected())
        << "run with DBUS_SESSION_BUS_ADDRESS naming no bus";
  }
  void Request(const std::string& path) { (files.*GetParam().request)(path); }

  UrlRecorder recorder{{"file"}};
  qt::QtFileManager files;
};

TEST_P(WithoutBusTest, TheFolderOpensAtOnce) {
  Request(kPath);
  EXPECT_EQ(Opened(recorder), QStringList{kFolder});
  Request("/init");
  EXPECT_EQ(Opened(recorder), (QStringList{kFolder, "/"}));
  Request("bin/tool");
  EXPECT_EQ(recorder.Opened.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Requests, WithoutBusTest, ::testing::ValuesIn(kRequests), ParamName());

}  // namespace
}  // namespace portolan::testing
