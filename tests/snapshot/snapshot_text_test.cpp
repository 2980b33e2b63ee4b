// The snapshot as text with host names: one more field on every line, the
// name only where a TCP connection's remote address has one.

#include "snapshot/snapshot_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace portolan::testing {
namespace {

class TableSnapshot final : public EndpointSnapshot {
 public:
  // Refreshing does nothing, so the tables the test fills in are written as they stand.
  void GetTcpUdpTable() override {}
};

File_Rec Record(std::int32_t state, const std::string& remote) {
  File_Rec record;
  record.State = state;
  record.LocalIP = "10.0.0.2";
  record.LocalPort = "80";
  record.RemoteIP = remote;
  record.RemotePort = "443";
  return record;
}

std::string Written(const EndpointSnapshot& snapshot, const std::map<std::string, std::string>* names) {
  // The unique_ptr closes the temporary file when Written returns.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  EXPECT_NE(file, nullptr);
  EXPECT_TRUE(WriteSnapshotText(snapshot, file.get(), true, names));
  // The file has to be rewound before reading, or fgetc would start at the end and read nothing.
  std::rewind(file.get());
  std::string text;
  for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) {
    text += static_cast<char>(c);
  }
  return text;
}

TEST(SnapshotTextTest, NamesEndTheLinesOfConnectionsToNamedAddresses) {
  TableSnapshot snapshot;
  // The name shows only on the first line. The state-2 TCP line and the UDP line to the same
  // address get an empty host field, and so does the unnamed 192.0.2.9.
  snapshot.TcpTable = {Record(5, "192.0.2.1"), Record(5, "192.0.2.9"), Record(2, "192.0.2.1")};
  snapshot.UdpTable = {Record(0, "192.0.2.1")};
  const std::map<std::string, std::string> names = {{"192.0.2.1", "one.example"}};
  const std::string head =
      "Protocol\tState\tLocalIP\tLocalPort\tRemoteIP\tRemotePort\tPID\tProcessName\tFilePath\tFileDescription\t"
      "Company\tMark";
  // These are the six empty fields from PID through Mark, since the records leave them unset.
  const std::string rest = "\t\t\t\t\t\t";
  EXPECT_EQ(Written(snapshot, &names), head + "\tRemoteHost\n" +                           //
                                           "TCP\t5\t10.0.0.2\t80\t192.0.2.1\t443" + rest + "\tone.example\n" +  //
                                           "TCP\t5\t10.0.0.2\t80\t192.0.2.9\t443" + rest + "\t\n" +             //
                                           "TCP\t2\t10.0.0.2\t80\t192.0.2.1\t443" + rest + "\t\n" +             //
                                           "UDP\t0\t10.0.0.2\t80\t192.0.2.1\t443" + rest + "\t\n");
  // Without names, the lines are as they always were.
  EXPECT_EQ(Written(snapshot, nullptr).substr(0, head.size() + 1), head + "\n");
  // Without names no host text is written anywhere.
  EXPECT_EQ(Written(snapshot, nullptr).find("one.example"), std::string::npos);
}

}  // namespace
}  // namespace portolan::testing
