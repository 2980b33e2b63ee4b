// The Linux program as a user starts it: a first instance that a second
// start finds, and a start without a display.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <string>

#include "linux/single_instance.h"
#include "qt/instance_channel.h"
#include "tests/linux/fixture_tree.h"

namespace portolan::testing {
namespace {

// The environment of a start: its own configuration and runtime directories.
QProcessEnvironment Environment(const linux::testing::FixtureTree& files) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(files.Path("config")));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(files.Path("runtime")));
  std::filesystem::create_directories(files.Path("runtime"));
  return environment;
}

TEST(ProgramTest, ASecondStartFindsTheFirst) {
  linux::testing::FixtureTree files;
  QProcess first;
  QProcessEnvironment environment = Environment(files);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  first.setProcessEnvironment(environment);
  first.start(PORTOLAN_PROGRAM, {});
  ASSERT_TRUE(first.waitForStarted(5000));
  const std::string socket = files.Path("runtime/portolan.socket");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromStdString(socket)); }, 20000))
      << first.readAllStandardError().toStdString();

  // What a second start finds: the lock taken, and the first answering.
  EXPECT_EQ(linux::InstanceLock(files.Path("runtime/portolan.lock")).Current(),
            linux::InstanceLock::State::HeldElsewhere);
  EXPECT_TRUE(qt::RequestActivation(socket, 5000));
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(10000));
  // Its lock went with it.
  EXPECT_EQ(linux::InstanceLock(files.Path("runtime/portolan.lock")).Current(), linux::InstanceLock::State::Held);
}

TEST(ProgramTest, WithoutADisplayItSaysSoAndPrintsTheEndpoints) {
  linux::testing::FixtureTree files;
  QProcess program;
  QProcessEnvironment environment = Environment(files);
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(variable);
  }
  program.setProcessEnvironment(environment);
  program.start(PORTOLAN_PROGRAM, {});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString told = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(told.count('\n'), 1) << told.toStdString();
  EXPECT_TRUE(told.startsWith("portolan: no display")) << told.toStdString();
  const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front().toStdString(),
            "Protocol\tState\tLocalIP\tLocalPort\tRemoteIP\tRemotePort\tPID\tProcessName\tFilePath\t"
            "FileDescription\tCompany\tMark");
  // No window came, so no instance was started either.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(files.Path("runtime/portolan.socket"))));
}

}  // namespace
}  // namespace portolan::testing
