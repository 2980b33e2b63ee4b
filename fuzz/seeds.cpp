// portolan-fuzz-seeds DIRECTORY: writes the seed inputs of every fuzz
// target, made from the fixtures the tests use, into DIRECTORY/<target>/,
// and empties DIRECTORY/../work/<target>/, where a run keeps what it finds.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fuzz/dpkg_index_key.h"
#include "fuzz/fuzz_input.h"
#include "linux/package_index_file.h"
#include "snapshot/table_rows.h"
#include "tests/linux/diag_messages.h"

namespace portolan::fuzz {
namespace {

using Seeds = std::map<std::string, std::string>;  // name to content

// Copies the bytes one for one, zero bytes included, because seeds are stored as strings while the
// encoders and test helpers give byte vectors.
std::string AsText(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Seeds for the table_rows target: the same TCP rows in both layouts, the UDP, TCP6 and UDP6
// tables, and two raw inputs that no encoder made.
Seeds TableRows() {
  const std::vector<TcpRow> tcp{{5, {192, 168, 1, 20}, 49152, {93, 184, 216, 34}, 443, 0x80000001U},
                                {2, {0, 0, 0, 0}, 80, {0, 0, 0, 0}, 0, 4},
                                {11, {127, 0, 0, 1}, 5432, {127, 0, 0, 1}, 40000, 700}};
  const std::vector<UdpRow> udp{{{127, 0, 0, 1}, 53, 16}, {{0, 0, 0, 0}, 65535, 0xFFFFFFFFU}};
  const Ipv6Address loopback6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Ipv6Address linkLocal{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Ipv6Address mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
  const std::vector<Tcp6Row> tcp6{{loopback6, 0, 8080, loopback6, 0, 50000, 5, 700},
                                  {{}, 0, 22, {}, 0, 0, 2, 4},
                                  {linkLocal, 2, 443, linkLocal, 2, 60000, 5, 9},
                                  {mapped, 0, 80, mapped, 0, 40000, 5, 700}};
  const std::vector<Udp6Row> udp6{{loopback6, 0, 53, 16}, {linkLocal, 3, 546, 0}};
  // no-rows is four zero bytes, and huge-count is four 0xFF bytes followed by 24 'A's, 28 bytes in
  // all.
  return {
      {"tcp-owner-pid", AsText(EncodeTcpTable(tcp, TcpRowLayout::OwnerPid))},
      {"tcp-row2", AsText(EncodeTcpTable(tcp, TcpRowLayout::Row2))},
      {"udp", AsText(EncodeUdpTable(udp))},
      {"tcp6", AsText(EncodeTcp6Table(tcp6))},
      {"udp6", AsText(EncodeUdp6Table(udp6))},
      {"no-rows", std::string(4, '\0')},
      {"huge-count", std::string(4, '\xFF') + std::string(24, 'A')},
  };
}

Seeds DiagDumps() {
  using namespace linux::testing;
  const linux::KernelEndpoint first{1, Ipv4Address{10, 0, 0, 1}, 1000, Ipv4Address{10, 0, 0, 1}, 2000, 7001};
  const linux::KernelEndpoint second{10, Ipv4Address{10, 0, 0, 1}, 3000, Ipv4Address{0, 0, 0, 0}, 0, 7002};
  const IpAddress loopback6(Ipv6Address{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1);
  const linux::KernelEndpoint third{10, loopback6, 8080, IpAddress(Ipv6Address{}, 1), 0, 7003, true};
  // The first byte picks the datagram size of the cut run.
  const auto cut = [](char size, const linux::testing::Bytes& bytes) {
    // The target cuts at 8 times the first byte plus one, so '\x7F' gives 1024-byte datagrams and
    // '\x0A' gives 88-byte ones. The target's whole-input parse reads this byte too.
    return std::string(1, size) + AsText(bytes);
  };
  // Beyond plain lists, these seeds give an IPv4 endpoint the AF_INET6 family, lead with
  // ErrorMessage(0), end on an error instead of a done message, or end on a done message that
  // carries -EINTR.
  return {
      {"two-sockets", cut('\x7F', Joined({SocketMessage(first), SocketMessage(second), DoneMessage()}))},
      {"small-datagrams", cut('\x0A', Joined({SocketMessage(first), SocketMessage(second), DoneMessage()}))},
      {"ipv6-passed",
       cut('\x7F', Joined({SocketMessage(first, AF_INET6), SocketMessage(second), DoneMessage()}))},
      {"ipv6-v6only", cut('\x7F', Joined({SocketMessage(third), SocketMessage(first), DoneMessage()}))},
      {"acknowledged", cut('\x7F', Joined({ErrorMessage(0), SocketMessage(first), DoneMessage()}))},
      {"error", cut('\x7F', Joined({SocketMessage(first), ErrorMessage(-EPERM)}))},
      {"done-with-error", cut('\x7F', Joined({SocketMessage(first), DoneMessage(-EINTR)}))},
  };
}

// Every field except the address:port texts, the state and the inode is fixed, and the row ends in
// a newline.
std::string ProcNetLine(const std::string& local, const std::string& remote, const std::string& state,
                        const std::string& inode) {
  return "   0: " + local + " " + remote + " " + state +
         " 00000000:00000000 00:00000000 00000000     0        0 " + inode +
         " 1 0000000000000000 100 0 0 10 0\n";
}

Seeds ProcNet() {
  const std::string heading =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  // time-wait is written by hand because its timer field and its shorter tail differ from
  // ProcNetLine's fixed text. cut keeps 110 of the row's 129 characters, which ends it partway
  // through the sixteen zeros after the inode and drops the newline.
  return {
      {"tcp", heading + ProcNetLine("0100007F:0050", "00000000:0000", "0A", "12345") +
                  ProcNetLine("FE01A8C0:FFFF", "0302010A:8000", "01", "7")},
      {"udp", heading + ProcNetLine("00000000:0035", "00000000:0000", "07", "0")},
      {"tcp6", heading + ProcNetLine("00000000000000000000000001000000:1F90",
                                     "00000000000000000000000000000000:0000", "0A", "4242") +
                   ProcNetLine("0000000000000000FFFF00000100007F:0050", "0000000000000000FFFF00000100007F:9C40",
                               "01", "4243")},
      {"time-wait", heading +
                        "   1: 0100007F:0050 0100007F:D431 06 00000000:00000000 03:00001770 00000000     0 "
                        "       0 0 3 0000000000000000\n"},
      {"cut", heading + ProcNetLine("0100007F:0050", "00000000:0000", "0A", "12345").substr(0, 110)},
  };
}

Seeds ProcTexts() {
  // The bracketed name in stat itself holds closing brackets, CapBnd has a one-digit value, and
  // the exe target ends in " (deleted)".
  return {
      {"stat", "9 (a) b) c) R 0 1 1 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 1 0 123456789012 1 2\n"},
      {"socket-link", "socket:[7001]"},
      {"status", "Name:\tx\nCapInh:\t0000000000000000\nCapEff:\t000001ffffffffff\nCapBnd:\t0\n"},
      {"exe-link", "/opt/app/bin/old (deleted)"},
  };
}

std::string Stanza(const std::string& package, const std::string& status, const std::string& maintainer,
                   const std::string& description) {
  // A blank line ends each stanza, and the Description runs on over indented lines, one of them a
  // lone dot and one holding a colon.
  return "Package: " + package + "\nStatus: " + status +
         "\nPriority: optional\nArchitecture: amd64\nMaintainer: " + maintainer +
         "\nVersion: 1.0-1\nDescription: " + description +
         "\n a longer text\n .\n over lines: with colons\n\n";
}

Seeds DpkgStatus() {
  using namespace std::string_literals;
  const std::string tool =
      Stanza("tool", "install ok installed", "Jane Doe <jane@example.org>", "does the work");
  std::string crlf;
  for (const char c : tool) {
    crlf += c == '\n' ? "\r\n" : std::string(1, c);
  }
  // The s suffix makes std::string literals, so the zero bytes stay inside the maintainer and the
  // description. installed mixes an installed, a config-files-only and a held package.
  return {
      {"installed", tool +
                        Stanza("removed", "deinstall ok config-files", "Gone <g@example.org>", "was here") +
                        Stanza("held", "hold ok installed", "<only@mail.example.org>", "kept back")},
      {"zero-byte", Stanza("tool", "install ok installed", "Jane\0 Doe"s, "does\0 the work"s)},
      {"crlf", crlf},
  };
}

Seeds DpkgDatabase() {
  const std::string status =
      Stanza("tool", "install ok installed", "Jane Doe <jane@example.org>", "does the work");
  const auto input = [&](const std::string& list, const std::string& path) {
    // The parts follow the order in which the dpkg_database target splits them with Parts: the
    // status text, the contents of tool.list, then the path to look up.
    return status + std::string(kPartBreak) + list + std::string(kPartBreak) + path;
  };
  return {
      {"listed", input("/.\n/usr\n/usr/bin\n/usr/bin/tool\n", "/usr/bin/tool")},
      {"crlf-list", input("/usr\r\n/usr/bin/tool\r\n", "/usr/bin/tool")},
      {"not-listed", input("/usr/bin/other\n", "/usr/bin/tool")},
  };
}

Seeds VersionValues() {
  // The tests' block of named values: key, zero, value length, value.
  const auto value = [](const std::string& key, const std::string& text) {
    // The length takes a single byte. The longest value here is 11 bytes.
    return key + std::string(1, '\0') + std::string(1, static_cast<char>(text.size())) + text;
  };
  const std::string translation = std::string("\x09\x04\xE4\x04", 4);
  // The sized constructors keep the zeros. The named values each end in one (10 + 1 and 6 + 1
  // bytes), unterminated drops it, and package-block is four bytes followed by two zero-ended
  // texts, 13 + 1 + 8 + 1 = 23.
  return {
      {"named-values",
       value("\\VarFileInfo\\Translation", translation) +
           value("\\StringFileInfo\\040904E4\\FileDescription", std::string("Web server\0", 11)) +
           value("\\StringFileInfo\\040904E4\\CompanyName", std::string("Web Co\0", 7))},
      {"unterminated", value("\\VarFileInfo\\Translation", translation) +
                           value("\\StringFileInfo\\040904E4\\FileDescription", "Web server")},
      {"package-block", std::string("\x09\x04\xE9\xFD", 4) + std::string("does the work\0Jane Doe\0", 23)},
  };
}

Seeds DpkgIndex() {
  // The second package has no list name. Each path hash is added with 0 and with 2, the positions
  // of the two packages that do have a list, so five paths give ten entries.
  const std::vector<linux::ListedPackage> packages{{{"does the work", "Jane Doe"}, "tool.list"},
                                                   {{"no list", ""}, ""},
                                                   {{"a library", "Thing Team"}, "libthing:amd64.list"}};
  std::vector<linux::ListedPath> paths;
  for (const char* path : {"/.", "/usr", "/usr/bin", "/usr/bin/tool", "/usr/lib/libthing.so.1"}) {
    paths.push_back({linux::ListedPathHash(path), 0});
    paths.push_back({linux::ListedPathHash(path), 2});
  }
  // FuzzIndexKey is the key that the dpkg_index target passes to Open. empty-index holds that key
  // with no packages and no paths.
  return {
      {"index", linux::EncodeIndex(FuzzIndexKey(), packages, paths)},
      {"empty-index", linux::EncodeIndex(FuzzIndexKey(), {}, {})},
  };
}

bool WriteAll(const std::filesystem::path& directory, const Seeds& seeds) {
  std::filesystem::create_directories(directory);
  // Each file is truncated first. The first write that fails returns false, and the target's later
  // seeds are left unwritten.
  for (const auto& [name, content] : seeds) {
    std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
      return false;
    }
  }
  return true;
}

// A settings text, the key's name and its value.
Seeds Settings() {
  const auto input = [](const std::string& text, const std::string& key, const std::string& value) {
    return text + std::string(kPartBreak) + key + std::string(kPartBreak) + value;
  };
  // Covers CRLF, a lone CR at the end, CR-only lines, a text without [Set] and without a final
  // newline, a lower-case section and key with a quoted, padded value and a line without '=', and
  // an empty text.
  return {
      {"options", input("[Set]\nShowLocal=0\nAutoRefresh=1\nAlwaysTop=1\nShowInfo=0\n", "ShowInfo", "1")},
      {"crlf-new-key", input("[Set]\r\nAutoRefresh=1\r\n", "ShowLocal", "0")},
      {"crlf-lone-cr-at-the-end", input("[Set]\r\nAutoRefresh=1\r", "ShowLocal", "0")},
      {"cr-lines", input("[Other]\rA=1\r[Set]\rShowLocal=1\rA=2\r", "AlwaysTop", "0")},
      {"new-section", input("\xEF\xBB\xBF; mine\n[Other]\nNote=x", "ShowLocal", "0")},
      {"quoted-and-comments", input("# top\n[set]\n; why\n  showlocal = \"1\" \nnonsense\n", "ShowLocal", "0")},
      {"empty", input("", "A", "1")},
  };
}

}  // namespace
}  // namespace portolan::fuzz

int main(int argc, char** argv) {
  using namespace portolan::fuzz;
  if (argc != 2) {
    std::fputs("usage: portolan-fuzz-seeds DIRECTORY\n", stderr);
    return 2;
  }
  const std::filesystem::path seeds = argv[1];
  // For fuzz/seeds the work directory is fuzz/work. With a trailing slash, the parent is the seeds
  // directory itself.
  const std::filesystem::path work = seeds.parent_path() / "work";
  // std::map visits the targets in name order, so a failure skips every target that sorts after
  // it.
  const std::map<std::string, Seeds> targets{
      {"table_rows", TableRows()},         {"diag_dump", DiagDumps()},    {"proc_net", ProcNet()},
      {"proc_texts", ProcTexts()},         {"dpkg_status", DpkgStatus()}, {"dpkg_database", DpkgDatabase()},
      {"version_values", VersionValues()}, {"dpkg_index", DpkgIndex()},    {"settings", Settings()},
  };
  std::error_code error;
  for (const auto& [target, content] : targets) {
    // Each call that takes an error_code clears error when it succeeds, so the check below sees
    // the result of create_directories.
    std::filesystem::remove_all(work / target, error);
    std::filesystem::create_directories(work / target, error);
    if (error || !WriteAll(seeds / target, content)) {
      std::fprintf(stderr, "portolan-fuzz-seeds: cannot write the seeds of %s\n", target.c_str());
      return 1;
    }
  }
  return 0;
}
