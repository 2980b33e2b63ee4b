// The two table readers on fixtures: netlink dumps replayed from recorded
// messages and /proc/net texts, through the endpoint source into the rows a
// snapshot reads.

#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "linux/diag_dump.h"
#include "linux/endpoint_source.h"
#include "linux/proc_net.h"
#include "tests/linux/diag_messages.h"
#include "tests/linux/fixture_tree.h"

namespace portolan::linux {
namespace {

using testing::Bytes;
using testing::FixtureTree;

// The same heading is written at the top of the net/udp fixtures as well, and ParseProcNetTable
// skips it, since only the data lines come back as endpoints.
constexpr std::string_view kTcpHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// A /proc/net line; addresses and ports as the kernel prints them.
std::string ProcNetLine(std::string_view local, std::string_view remote, std::string_view state,
                        std::string_view inode) {
  // The queues, timers, retransmits, uid and timeout are zero, which puts the inode tenth among
  // the whitespace-separated fields, followed by the reference count, the socket's address and the
  // remaining fields of a real line.
  return "   0: " + std::string(local) + " " + std::string(remote) + " " + std::string(state) +
         " 00000000:00000000 00:00000000 00000000     0        0 " + std::string(inode) +
         " 1 0000000000000000 100 0 0 10 0\n";
}

// The tables as a snapshot reads them, with the kernel's answer for each
// protocol (null: netlink refused) and a proc root. Each table is read by a
// reading of its own.
class Tables {
 public:
  // dumps_ is declared before source_, so it is already filled when the factory, which reads it
  // through this, runs; each call builds a new RecordedDump over the stored datagrams, so every
  // reading replays the same recording.
  Tables(std::map<DiagProtocol, std::vector<Bytes>> dumps, const std::string& procRoot)
      : dumps_(std::move(dumps)),
        source_(MakeEndpointSource({procRoot, procRoot + "/no-dpkg", "/", ""},
                                   [this](DiagProtocol protocol) -> std::unique_ptr<DiagTransport> {
                                     const auto dump = dumps_.find(protocol);
                                     return dump == dumps_.end() ? nullptr
                                                                 : std::make_unique<RecordedDump>(dump->second);
                                   })) {}

  std::optional<std::vector<EndpointRow>> Tcp(AddressFamily family = AddressFamily::Ipv4) {
    // Each call starts a reading of its own, so calling Tcp twice reads the table twice.
    return source_->BeginReading()->ReadTable(Transport::Tcp, family);
  }
  std::optional<std::vector<EndpointRow>> Udp(AddressFamily family = AddressFamily::Ipv4) {
    return source_->BeginReading()->ReadTable(Transport::Udp, family);
  }

 private:
  std::map<DiagProtocol, std::vector<Bytes>> dumps_;
  std::unique_ptr<EndpointSource> source_;
};

KernelEndpoint Socket(std::uint8_t state, IpAddress local, std::uint16_t localPort, IpAddress remote,
                      std::uint16_t remotePort, std::uint64_t inode = 0) {
  return {state, local, localPort, remote, remotePort, inode};
}

// An OwningPid of 0 is what a row gets when no visible process holds its inode.
EndpointRow TcpRow(std::uint32_t state, IpAddress local, std::uint16_t localPort, IpAddress remote,
                   std::uint16_t remotePort, std::uint32_t pid) {
  EndpointRow row;
  row.State = state;
  row.Local = local;
  row.LocalPort = localPort;
  row.Remote = remote;
  row.RemotePort = remotePort;
  row.OwningPid = pid;
  return row;
}

// A UDP row's remote address is the unspecified one of its family.
EndpointRow UdpRow(IpAddress local, std::uint16_t localPort, std::uint32_t pid) {
  EndpointRow row;
  row.Local = local;
  row.LocalPort = localPort;
  row.Remote.Family = local.Family;
  row.OwningPid = pid;
  return row;
}

// ---- States ------------------------------------------------------------------

struct StateCase {
  const char* Name;
  std::uint8_t Kernel;
  std::optional<std::uint32_t> Table;  // nullopt: the row is left out
};

// NewSynReceived shares table number 4 with SynReceived; kernel states 0, 13 and 255 have no table
// number, so both readers must leave those rows out.
const StateCase kStates[] = {
    {"Established", 1, 5},
    {"SynSent", 2, 3},
    {"SynReceived", 3, 4},
    {"FinWait1", 4, 6},
    {"FinWait2", 5, 7},
    {"TimeWait", 6, 11},
    {"Close", 7, 1},
    {"CloseWait", 8, 8},
    {"LastAck", 9, 10},
    {"Listen", 10, 2},
    {"Closing", 11, 9},
    {"NewSynReceived", 12, 4},
    {"Unused0", 0, std::nullopt},
    {"BoundInactive", 13, std::nullopt},
    {"Unused255", 255, std::nullopt},
};

class KernelStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(KernelStateTest, BothReadersGiveTheTableNumber) {
  const StateCase& c = GetParam();
  const Ipv4Address loopback{127, 0, 0, 1};
  const std::vector<Bytes> dump{testing::Joined(
      {testing::SocketMessage(Socket(c.Kernel, loopback, 8080, loopback, 40000)), testing::DoneMessage()})};
  // Two uppercase hex digits and the terminator, for example 10 gives "0A" and 255 gives "FF".
  char state[3];
  std::snprintf(state, sizeof state, "%02X", c.Kernel);
  FixtureTree proc;
  proc.Write("net/tcp", std::string(kTcpHeading) + ProcNetLine("0100007F:1F90", "0100007F:9C40", state, "0"));

  Tables netlink({{DiagProtocol::Tcp, dump}}, proc.Root());
  // With no recorded dumps every netlink request is refused, so these rows can come only from
  // /proc/net.
  Tables procNet({}, proc.Root());
  for (Tables* tables : {&netlink, &procNet}) {
    const auto rows = tables->Tcp();
    ASSERT_TRUE(rows);
    // An unmapped state still yields a table, but with no rows rather than nullopt.
    if (!c.Table) {
      EXPECT_TRUE(rows->empty());
      continue;
    }
    ASSERT_EQ(rows->size(), 1U);
    EXPECT_EQ((*rows)[0], TcpRow(*c.Table, loopback, 8080, loopback, 40000, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(States, KernelStateTest, ::testing::ValuesIn(kStates), testing::CaseName());

// ---- Addresses and ports -----------------------------------------------------------

struct EndpointCase {
  const char* Name;
  const char* ProcNetLocal;  // as a little-endian machine prints it
  const char* ProcNetRemote;
  Ipv4Address Local;
  std::uint16_t LocalPort;
  Ipv4Address Remote;
  std::uint16_t RemotePort;
};

const EndpointCase kEndpoints[] = {
    {"AnyAddressListener", "00000000:0016", "00000000:0000", {0, 0, 0, 0}, 22, {0, 0, 0, 0}, 0},
    {"Loopback", "0100007F:0050", "0100007F:D431", {127, 0, 0, 1}, 80, {127, 0, 0, 1}, 54321},
    {"HighPorts", "FE01A8C0:FFFF", "0302010A:8000", {192, 168, 1, 254}, 65535, {10, 1, 2, 3}, 32768},
    {"TopAddress", "FFFFFFFF:0001", "FF0000E0:0100", {255, 255, 255, 255}, 1, {224, 0, 0, 255}, 256},
};

class EndpointTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointTest, BothReadersGiveAddressesAndPortsInNetworkOrder) {
  if constexpr (std::endian::native != std::endian::little) {
    GTEST_SKIP() << "the /proc/net fixtures are written as a little-endian machine prints them";
  }
  const EndpointCase& c = GetParam();
  const KernelEndpoint socket = Socket(1, c.Local, c.LocalPort, c.Remote, c.RemotePort);
  const std::vector<Bytes> dump{testing::Joined({testing::SocketMessage(socket), testing::DoneMessage()})};
  FixtureTree proc;
  proc.Write("net/tcp", std::string(kTcpHeading) + ProcNetLine(c.ProcNetLocal, c.ProcNetRemote, "01", "0"));
  // The UDP line carries state 07 and a nonzero remote, yet the expected row is UdpRow's, which
  // sets only the local side and the remote family, so both readers must leave the rest out.
  proc.Write("net/udp", std::string(kTcpHeading) + ProcNetLine(c.ProcNetLocal, c.ProcNetRemote, "07", "0"));

  Tables netlink({{DiagProtocol::Tcp, dump}, {DiagProtocol::Udp, dump}}, proc.Root());
  Tables procNet({}, proc.Root());
  for (Tables* tables : {&netlink, &procNet}) {
    // Kernel state 1 becomes table state 5, as in kStates.
    EXPECT_EQ(tables->Tcp(), (std::vector{TcpRow(5, c.Local, c.LocalPort, c.Remote, c.RemotePort, 0)}));
    EXPECT_EQ(tables->Udp(), (std::vector{UdpRow(c.Local, c.LocalPort, 0)}));
  }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, EndpointTest, ::testing::ValuesIn(kEndpoints), testing::CaseName());

// ---- Owners ------------------------------------------------------------------

TEST(KernelTablesTest, RowsCarryTheOwnerOfTheirInodeOrZero) {
  FixtureTree proc;
  // Each process lists the targets of its open descriptors; a row's owner is the process with a
  // socket:[inode] target equal to the row's inode.
  testing::AddProcess(proc, {42, "/usr/bin/server", "", "", {"/dev/null", "socket:[7001]"}});
  testing::AddProcess(proc, {43, "/usr/bin/client", "", "", {"socket:[7002]"}});
  const Ipv4Address any{0, 0, 0, 0};
  const std::vector<Bytes> dump{testing::Joined({
      testing::SocketMessage(Socket(10, any, 80, any, 0, 7001)),
      testing::SocketMessage(Socket(6, any, 81, any, 0, 0)),     // time wait: no file
      testing::SocketMessage(Socket(1, any, 82, any, 0, 9999)),  // nobody visible holds it
      testing::DoneMessage(),
  })};
  const std::vector<Bytes> udp{
      testing::Joined({testing::SocketMessage(Socket(7, any, 53, any, 0, 7002)), testing::DoneMessage()})};
  Tables tables({{DiagProtocol::Tcp, dump}, {DiagProtocol::Udp, udp}}, proc.Root());

  // Rows keep the dump's order; states 10, 6 and 1 map to 2, 11 and 5, and the inodes 0 and 9999
  // match no process, so both owners are 0.
  EXPECT_EQ(tables.Tcp(), (std::vector{TcpRow(2, any, 80, any, 0, 42), TcpRow(11, any, 81, any, 0, 0),
                                       TcpRow(5, any, 82, any, 0, 0)}));
  // The message's state 7 and the owner's inode 7002 give a UDP row owned by 43.
  EXPECT_EQ(tables.Udp(), (std::vector{UdpRow(any, 53, 43)}));
}

// ---- Netlink dumps that are not plain --------------------------------------------

const Ipv4Address kHost{10, 0, 0, 1};
const KernelEndpoint kFirst = Socket(1, kHost, 1000, kHost, 2000);
const KernelEndpoint kSecond = Socket(10, kHost, 3000, Ipv4Address{0, 0, 0, 0}, 0);

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Overwrites the first four bytes, the netlink header's nlmsg_len, in host byte order as netlink
// uses it.
Bytes WithLength(Bytes message, std::uint32_t length) {
  std::memcpy(message.data(), &length, sizeof length);
  return message;
}

struct DumpCase {
  const char* Name;
  std::vector<Bytes> Datagrams;
  // An engaged empty vector means the dump completed with no sockets, which is not the same as a
  // refusal.
  std::optional<std::vector<KernelEndpoint>> Sockets;  // nullopt: refused
};

// A Done ends the dump and whatever follows it is ignored; an acknowledgement with error 0 is
// skipped; a negative error, or a Done that carries one, refuses the whole dump even after sockets
// were read; a recording that ends without Done keeps what was read.
std::vector<DumpCase> DumpCases() {
  using namespace testing;
  const Bytes first = SocketMessage(kFirst);
  const Bytes second = SocketMessage(kSecond);
  using Sockets = std::vector<KernelEndpoint>;
  // A message whose length covers its header but not its body is skipped; a length below the
  // header, above what the datagram holds, or a header cut short discards the rest of that
  // datagram, and reading goes on with the next datagram, as in LengthPastDatagram, where the
  // later Done still gives an empty list.
  return {
      {"SeveralDatagrams", {first, Joined({second, DoneMessage()})}, Sockets{kFirst, kSecond}},
      {"NothingAfterDone", {Joined({first, DoneMessage(), second})}, Sockets{kFirst}},
      {"Ipv6Passed", {Joined({SocketMessage(kFirst, AF_INET6), second, DoneMessage()})}, Sockets{kSecond}},
      {"ShortBodyPassed",
       {Joined({Cut(WithLength(first, 40), 40), second, DoneMessage()})},
       Sockets{kSecond}},
      {"TruncatedEndsItsDatagram",
       {Joined({first, Cut(second, 50)}), Joined({second, DoneMessage()})},
       Sockets{kFirst, kSecond}},
      {"LengthPastDatagram", {Joined({WithLength(first, 4096), second}), DoneMessage()}, Sockets{}},
      {"LengthBelowHeader",
       {Joined({WithLength(first, 8), second}), Joined({second, DoneMessage()})},
       Sockets{kSecond}},
      {"HeaderCut", {Cut(first, 10), DoneMessage()}, Sockets{}},
      {"RecordingEndsBeforeDone", {first, Cut(second, 30)}, Sockets{kFirst}},
      {"AcknowledgementPassed", {Joined({ErrorMessage(0), first, DoneMessage()})}, Sockets{kFirst}},
      {"ErrorRefuses", {Joined({first, ErrorMessage(-EPERM)})}, std::nullopt},
      {"ErrorFirstRefuses", {ErrorMessage(-ENOENT)}, std::nullopt},
      {"DoneWithErrorRefuses", {Joined({first, DoneMessage(-EINTR)})}, std::nullopt},
  };
}

class DumpTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpTest, KeepsWholeIpv4MessagesOnly) {
  RecordedDump dump(GetParam().Datagrams);
  EXPECT_EQ(DumpSockets(dump, DiagProtocol::Tcp), GetParam().Sockets);
}

INSTANTIATE_TEST_SUITE_P(Dumps, DumpTest, ::testing::ValuesIn(DumpCases()), testing::CaseName());

TEST(DumpRequestTest, AsksForIpv4SocketsOfEveryListedState) {
  struct Asked {
    DiagProtocol Protocol;
    std::uint8_t Number;
    std::uint32_t States;
  };
  for (const Asked asked :
       {Asked{DiagProtocol::Tcp, IPPROTO_TCP, 0x1FFEU}, Asked{DiagProtocol::Udp, IPPROTO_UDP, ~0U}}) {
    // A lone Done lets the dump succeed with no sockets, leaving only the request it sent to
    // inspect.
    RecordedDump dump({testing::DoneMessage()});
    ASSERT_TRUE(DumpSockets(dump, asked.Protocol));
    // The request is the header and inet_diag_req_v2 alone, with no attributes after them.
    ASSERT_EQ(dump.Request().size(), sizeof(nlmsghdr) + sizeof(inet_diag_req_v2));
    nlmsghdr header{};
    inet_diag_req_v2 request{};
    std::memcpy(&header, dump.Request().data(), sizeof header);
    std::memcpy(&request, dump.Request().data() + sizeof header, sizeof request);
    EXPECT_EQ(header.nlmsg_type, SOCK_DIAG_BY_FAMILY);
    EXPECT_EQ(header.nlmsg_flags, NLM_F_REQUEST | NLM_F_DUMP);
    EXPECT_EQ(request.sdiag_family, AF_INET);
    EXPECT_EQ(request.sdiag_protocol, asked.Number);
    EXPECT_EQ(request.idiag_states, asked.States);
  }
}

// ---- Falling back to /proc/net ----------------------------------------------------

TEST(KernelTablesTest, RefusedNetlinkFallsBackToProcNetPerTable) {
  FixtureTree proc;
  proc.Write("net/tcp", std::string(kTcpHeading) + ProcNetLine("0100007F:0050", "00000000:0000", "0A", "0"));
  proc.Write("net/udp", std::string(kTcpHeading) + ProcNetLine("00000000:0035", "00000000:0000", "07", "0"));
  const std::vector<Bytes> udp{testing::Joined({testing::SocketMessage(kFirst), testing::DoneMessage()})};
  // Only TCP's netlink answer is an error, so only TCP falls back; the UDP file's port-53 line
  // must not appear.
  Tables tables({{DiagProtocol::Tcp, {testing::ErrorMessage(-EPERM)}}, {DiagProtocol::Udp, udp}},
                proc.Root());

  ASSERT_TRUE(tables.Tcp());
  // Each Tcp call is a new reading, so the fallback is taken again here.
  EXPECT_EQ(tables.Tcp()->size(), 1U) << "an error answer reads /proc/net/tcp";
  EXPECT_EQ(tables.Udp(), (std::vector{UdpRow(kHost, 1000, 0)})) << "UDP still comes from netlink";
}

TEST(KernelTablesTest, NoNetlinkAndNoProcNetGiveNoTable) {
  FixtureTree proc;
  // The proc root is empty and every netlink request is refused, so neither table has a source.
  Tables tables({}, proc.Root());
  EXPECT_EQ(tables.Tcp(), std::nullopt);
  EXPECT_EQ(tables.Udp(), std::nullopt);
}

TEST(KernelTablesTest, AFifoInPlaceOfProcNetIsNoTableAndNotWaitedOn) {
  FixtureTree proc;
  // The FIFO has no writer, so the reader must turn it down without waiting for data, and this
  // must not stop net/udp from being read.
  testing::UnwrittenFifo tcp(proc, "net/tcp");
  proc.Write("net/udp", std::string(kTcpHeading) + ProcNetLine("00000000:0035", "00000000:0000", "07", "0"));
  Tables tables({}, proc.Root());
  EXPECT_EQ(tables.Tcp(), std::nullopt);
  EXPECT_FALSE(tcp.Done()) << "the FIFO was waited on";
  ASSERT_TRUE(tables.Udp());
  EXPECT_EQ(tables.Udp()->size(), 1U);
}

// ---- /proc/net lines that are not plain -------------------------------------------

TEST(ProcNetTest, LeavesOutEveryLineThatDoesNotParse) {
  if constexpr (std::endian::native != std::endian::little) {
    GTEST_SKIP() << "the fixtures are written as a little-endian machine prints them";
  }
  const std::string good = ProcNetLine("0100007F:0050", "00000000:0000", "0A", "12345");
  // Besides the malformed fields, every cut line is rejected: a line must hold the reference count
  // and the socket's address after its inode, and an address of 32 hex digits is rejected here.
  const std::string text =
      std::string(kTcpHeading) + good +
      ProcNetLine("00000000000000000000000001000000:0050", "00000000000000000000000000000000:0000", "0A",
                  "1") +
      ProcNetLine("0100007F0050", "00000000:0000", "0A", "1") +    // no colon
      ProcNetLine("0100007G:0050", "00000000:0000", "0A", "1") +   // not hexadecimal
      ProcNetLine("0100007F:00500", "00000000:0000", "0A", "1") +  // a port of five digits
      ProcNetLine("0100007F:0050", "00000000:0000", "A", "1") +    // a state of one digit
      ProcNetLine("0100007F:0050", "00000000:0000", "0A", "-1") +  // a negative inode
      ProcNetLine("0100007F:0050", "00000000:0000", "0A", "x") +
      "   1: 0100007F:0050 00000000:0000 0A 00000000:00000000\n" +  // cut short
      good.substr(0, good.find(" 12345") + 4) + "\n" +              // cut inside its inode
      good.substr(0, good.find(" 12345") + 6) + "\n" +              // cut right after its inode
      good.substr(0, good.find(" 1 0000")) + " 1\n" +               // the socket's address missing
      "\n" + "garbage\n" + "   2 0100007F:0050 00000000:0000 0A 0:0 0:0 0 0 0 1\n" +
      good.substr(0, good.size() - 1);  // the last line without its newline
  // The parser returns the kernel's state, here 0A as 10, not the table number; the good first
  // line and the unterminated last line give the two matches.
  const KernelEndpoint expected{10, Ipv4Address{127, 0, 0, 1}, 80, Ipv4Address{0, 0, 0, 0}, 0, 12345};
  EXPECT_EQ(ParseProcNetTable(text), (std::vector<KernelEndpoint>{expected, expected}));
}

}  // namespace
}  // namespace portolan::linux
