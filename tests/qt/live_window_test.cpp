// The main window over the live Linux backend: the test's own sockets in the
// list, with this program's name, path and icon.

#include "desktop/system_snapshots.h"
#include "mainwindow/columns.h"
#include "tests/linux/live_sockets.h"
#include "tests/qt/window_fixture.h"

namespace portolan::testing {
namespace {


struct LiveSnapshotMember {
  SystemSnapshots snapshot;
};

class LiveWindowTest : protected LiveSnapshotMember, public WindowFixture {
 protected:
  LiveWindowTest() : WindowFixture(LiveSnapshotMember::snapshot) {}

  // The row of an endpoint on the local port, with the remote address; -1
  // for none.
  int OwnRow(const std::string& protocol, const std::string& port, const std::string& remote = "") const {
    for (int row = 0; row < Model().rowCount(); ++row) {
      if (Cell(row, 1) == QString::fromStdString(protocol) &&
          Cell(row, kLocalPortSection) == QString::fromStdString(port) &&
          Cell(row, kRemoteIPSection) == QString::fromStdString(remote)) {
        return row;
      }
    }
    return -1;
  }

  linux::testing::LocalSockets sockets;
  linux::testing::OwnIdentity own;
};

TEST_F(LiveWindowTest, ShowsTheTestsOwnTcpAndUdpEndpointsWithItsNameAndIcon) {
  Show();
  EXPECT_EQ(static_cast<std::size_t>(Model().rowCount()), form.VTS.TotalCount());
  EXPECT_GE(Model().rowCount(), 4);
  const QString name = QString::fromStdString(own.Name);
  const int listener = OwnRow("TCP", sockets.ListenPort(), "0.0.0.0");
  const int udp = OwnRow("UDP", sockets.UdpPort());
  ASSERT_GE(listener, 0);
  ASSERT_GE(udp, 0);
  EXPECT_EQ(RowTexts(listener),
            (QStringList{name, "TCP", "127.0.0.1", QString::fromStdString(sockets.ListenPort()), "0.0.0.0",
                         "0", "", "监听", ""}));
  EXPECT_EQ(RowTexts(udp), (QStringList{name, "UDP", "127.0.0.1", QString::fromStdString(sockets.UdpPort()),
                                        "", "", "", "", ""}));
  // No application entry starts the test: the generic icon, on both rows.
  for (const int row : {listener, udp}) {
    const QIcon icon = Model().index(row, kProcessSection).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(16).toImage().pixelColor(8, 8), kGenericIconColour) << row;
  }
  // The path and the process ID, in the columns the form hides at start.
  form.CBShowInfo.SetChecked(true);
  form.VTS.Header().SetColumnOptions(ColumnIndex(Col::ProcessId), ui::coVisible);
  EXPECT_EQ(Cell(listener, 0), QString::fromStdString(own.Pid));
  EXPECT_EQ(Cell(listener, Model().SectionOf(ColumnIndex(Col::FilePath))), QString::fromStdString(own.Path));
  EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(LiveWindowTest, ARefreshFindsANewSocketAndLetsAClosedOneGo) {
  Show();
  const std::string closed = sockets.UdpPort();
  sockets.Udp = linux::UniqueFd();
  const linux::UniqueFd fresh = linux::testing::BoundSocket(SOCK_DGRAM);
  const std::string opened = std::to_string(linux::testing::PortOf(fresh.Get()));
  QTest::mouseClick(&Find<QPushButton>("BTNRefresh"), Qt::LeftButton);
  EXPECT_EQ(OwnRow("UDP", closed), -1);
  const int row = OwnRow("UDP", opened);
  ASSERT_GE(row, 0);
  form.VTS.Header().SetColumnOptions(ColumnIndex(Col::Remark), ui::coVisible);
  EXPECT_EQ(Cell(row, Model().SectionOf(ColumnIndex(Col::Remark))), "add");
  EXPECT_EQ(static_cast<std::size_t>(Model().rowCount()), form.VTS.TotalCount());
}

}  // namespace
}  // namespace portolan::testing
