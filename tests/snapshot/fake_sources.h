/*
 * Fakes stand in for the four sources the snapshot code reads: endpoint tables, the process list
 * and process handles, file version blocks, and the process's access token. Every fake writes to
 * one shared Ledger. Reads and queries append event strings in call order. Each resource handed
 * out (table block, process snapshot, process handle, token) owns a Held, which counts it as live
 * and logs its name when made and "~name" when destroyed. Tests configure the fakes through public
 * fields before calling the code under test, then check events, order and that Live is back at
 * zero. FakeSystem builds all four over one Ledger and moves them into SnapshotSources.
 */
#pragma once
// Scripted snapshot sources that record what was asked of them, in order,
// and count the resources they handed out and got back.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "snapshot/table_rows.h"
#include "snapshot/windows_endpoints.h"
#include "snapshot/windows_sources.h"

namespace portolan::testing {

// The calls made, in order, and the resources not yet released.
struct Ledger {
  // Count and IndexOf match entries here by exact string equality.
  std::vector<std::string> Events;
  // Live goes down when a Held is destroyed, while Obtained never does. Live at zero means every
  // resource handed out was released.
  int Live = 0;
  int Obtained = 0;

  void Log(std::string event) { Events.push_back(std::move(event)); }
  int Count(const std::string& event) const {
    int count = 0;
    for (const std::string& e : Events) {
      count += e == event ? 1 : 0;
    }
    return count;
  }
  // Position of the first event, or -1.
  long IndexOf(const std::string& event) const {
    // A linear scan returns the earliest match, so repeated events report their first position.
    for (std::size_t i = 0; i < Events.size(); ++i) {
      if (Events[i] == event) {
        return static_cast<long>(i);
      }
    }
    return -1;
  }
};

// One resource handed out: logged "<name>" when made, "~<name>" when freed.
class Held {
 public:
  Held(Ledger& ledger, std::string name) : ledger_(ledger), name_(std::move(name)) {
    ++ledger_.Live;
    ++ledger_.Obtained;
    ledger_.Log(name_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // A block named "tcp block" logs "~tcp block" here, which lets tests see when and in what order
  // resources were released.
  ~Held() {
    --ledger_.Live;
    ledger_.Log("~" + name_);
  }

 private:
  Ledger& ledger_;
  std::string name_;
};

// The block owns its own copy of the bytes, so Bytes() stays valid only while the block lives.
class FakeBlock final : public TableBlock {
 public:
  FakeBlock(Ledger& ledger, std::string name, std::vector<std::byte> bytes)
      : held_(ledger, std::move(name)), bytes_(std::move(bytes)) {}
  std::span<const std::byte> Bytes() const override { return bytes_; }

 private:
  Held held_;
  std::vector<std::byte> bytes_;
};

// Tcp and Udp start with no value and fail until SetRows is called. Tcp6 and Udp6 start as encoded
// empty tables, so IPv6 reads succeed with no rows.
class FakeTables final : public EndpointTableSource {
 public:
  explicit FakeTables(Ledger& ledger, TcpRowLayout layout = TcpRowLayout::OwnerPid)
      : ledger_(ledger), layout_(layout) {}

  TcpRowLayout TcpLayout() const override { return layout_; }
  std::unique_ptr<TableBlock> ReadTcpTable() override { return Read("tcp", Tcp, TcpFailures); }
  std::unique_ptr<TableBlock> ReadUdpTable() override { return Read("udp", Udp, UdpFailures); }
  std::unique_ptr<TableBlock> ReadTcp6Table() override { return Read("tcp6", Tcp6, Tcp6Failures); }
  std::unique_ptr<TableBlock> ReadUdp6Table() override { return Read("udp6", Udp6, Udp6Failures); }

  void SetRows(const std::vector<TcpRow>& tcp, const std::vector<UdpRow>& udp) {
    // The TCP table is encoded with the fake's own layout, so the bytes agree with what
    // TcpLayout() reports.
    Tcp = EncodeTcpTable(tcp, layout_);
    Udp = EncodeUdpTable(udp);
  }

  void SetRows6(const std::vector<Tcp6Row>& tcp, const std::vector<Udp6Row>& udp) {
    Tcp6 = EncodeTcp6Table(tcp);
    Udp6 = EncodeUdp6Table(udp);
  }

  std::optional<std::vector<std::byte>> Tcp;  // no value: every call fails
  std::optional<std::vector<std::byte>> Udp;
  std::optional<std::vector<std::byte>> Tcp6 = EncodeTcp6Table({});
  std::optional<std::vector<std::byte>> Udp6 = EncodeUdp6Table({});
  int TcpFailures = 0;  // calls that fail before the table is given
  int UdpFailures = 0;
  int Tcp6Failures = 0;
  int Udp6Failures = 0;

 private:
  // The order is: log, then spend a failure, then check for a missing table. With TcpFailures = 2,
  // the first two ReadTcpTable calls return null and the third returns a block. Each call logs
  // "read tcp".
  std::unique_ptr<TableBlock> Read(const std::string& name,
                                   const std::optional<std::vector<std::byte>>& bytes, int& failures) {
    ledger_.Log("read " + name);
    if (failures > 0) {
      --failures;
      return nullptr;
    }
    if (!bytes) {
      return nullptr;
    }
    // The block copies the bytes, so changing the optional afterwards does not affect blocks
    // already handed out.
    return std::make_unique<FakeBlock>(ledger_, name + " block", *bytes);
  }

  Ledger& ledger_;
  TcpRowLayout layout_;
};

inline ProcessEntry Entry(std::uint32_t pid, const std::string& exe) {
  ProcessEntry entry;
  entry.ProcessId = pid;
  // At most ExeFile's size characters are copied. A name exactly that long leaves no zero byte
  // inside the array.
  std::memcpy(entry.ExeFile.data(), exe.data(), std::min(exe.size(), entry.ExeFile.size()));
  return entry;
}

// What one process lets the fake answer.
struct FakeProcess {
  // The defaults let both kinds of open succeed and the module listing work, so only the paths
  // decide the answer.
  bool OpensForModules = true;
  bool ModulesListed = true;
  std::optional<std::string> ModulePath;   // no value: the name query fails
  bool OpensLimited = true;
  std::optional<std::string> ImagePath;    // the limited query's answer
};

class FakeProcesses final : public ProcessSource {
 public:
  explicit FakeProcesses(Ledger& ledger) : ledger_(ledger) {}

  // The list refers to Entries instead of copying it, so it sees later edits and must not outlive
  // this fake.
  std::unique_ptr<ProcessList> TakeSnapshot() override {
    if (!SnapshotTaken) {
      ledger_.Log("no snapshot");
      return nullptr;
    }
    return std::make_unique<List>(ledger_, Entries);
  }

  std::unique_ptr<ProcessHandle> Open(std::uint32_t pid, ProcessAccess access) override {
    const bool limited = access == ProcessAccess::LimitedQuery;
    const auto found = Processes.find(pid);
    // The requested access picks which flag is checked. An unknown pid or a refused open logs
    // "refused <pid>" and hands out nothing.
    if (found == Processes.end() || !(limited ? found->second.OpensLimited : found->second.OpensForModules)) {
      ledger_.Log("refused " + std::to_string(pid));
      return nullptr;
    }
    // The handle's name records the kind of open, for example "limited 42" or "process 42". It
    // keeps a reference into Processes.
    return std::make_unique<Handle>(ledger_, (limited ? "limited " : "process ") + std::to_string(pid),
                                    found->second);
  }

  bool SnapshotTaken = true;
  std::vector<ProcessEntry> Entries;
  std::map<std::uint32_t, FakeProcess> Processes;

 private:
  static bool Copy(const std::optional<std::string>& path, PathBuffer& name) {
    if (!path) {
      return false;
    }
    // A too-long name fills the buffer without a zero byte.
    std::memcpy(name.data(), path->data(), std::min(path->size() + 1, name.size()));
    return true;
  }

  class List final : public ProcessList {
   public:
    List(Ledger& ledger, const std::vector<ProcessEntry>& entries) : held_(ledger, "snapshot"), entries_(entries) {}
    bool First(ProcessEntry& entry) override {
      // Resetting the cursor makes each First start a fresh walk from the first entry.
      next_ = 0;
      return Next(entry);
    }
    bool Next(ProcessEntry& entry) override {
      if (next_ >= entries_.size()) {
        return false;
      }
      entry = entries_[next_++];
      return true;
    }

   private:
    Held held_;
    const std::vector<ProcessEntry>& entries_;
    std::size_t next_ = 0;
  };

  class Handle final : public ProcessHandle {
   public:
    Handle(Ledger& ledger, std::string name, const FakeProcess& process)
        : held_(ledger, std::move(name)), process_(process) {}
    bool FirstModule(std::uintptr_t& module) override {
      // The same module value is always reported, and ModuleFileName answers only for that value.
      module = 0x400000;
      return process_.ModulesListed;
    }
    bool ModuleFileName(std::uintptr_t module, PathBuffer& name) override {
      return module == 0x400000 && Copy(process_.ModulePath, name);
    }
    bool FullImageName(PathBuffer& name) override { return Copy(process_.ImagePath, name); }

   private:
    Held held_;
    const FakeProcess& process_;
  };

  Ledger& ledger_;
};

// A file's version information: an optional translation value and named
// values, each key the full sub-block path.
struct FakeVersionInfo {
  std::vector<std::byte> Translation;
  // The map keeps keys sorted, so Encode writes the values in key order, not insertion order.
  std::map<std::string, std::string> Values;  // stored with a zero after each text
  bool Unreadable = false;
  bool LastTextUnterminated = false;  // the block ends right after the last text
};

// Blocks are laid out as a list of (key, zero, value-length byte, value).
class FakeVersions final : public VersionSource {
 public:
  explicit FakeVersions(Ledger& ledger) : ledger_(ledger) {}

  std::uint32_t InfoSize(const std::string& path) override {
    ledger_.Log("version size " + path);
    const auto found = Files.find(path);
    // Unreadable is not checked here. An unreadable file still reports a nonzero size, and only
    // ReadInfo fails.
    return found == Files.end() ? 0 : static_cast<std::uint32_t>(Encode(found->second).size());
  }

  bool ReadInfo(const std::string& path, std::span<std::byte> block) override {
    const auto found = Files.find(path);
    if (found == Files.end() || found->second.Unreadable) {
      return false;
    }
    const std::vector<std::byte> bytes = Encode(found->second);
    // At most the block's size is copied, so a smaller block gets a truncated encoding.
    std::memcpy(block.data(), bytes.data(), std::min(bytes.size(), block.size()));
    return true;
  }

  // The walk goes over entries of key, zero, one length byte and value. For "ab\0\x03xyz" at
  // offset 0: keyLength is 2, the length byte at 3 reads 3, the value starts at 4 and the next
  // entry at 7. It fails if the key's zero and the length byte do not fit in the block.
  bool QueryValue(std::span<const std::byte> block, const std::string& subBlock, VersionValue& value) override {
    ledger_.Log("query " + subBlock);
    std::size_t at = 0;
    while (at < block.size()) {
      const auto* key = reinterpret_cast<const char*>(block.data() + at);
      const auto keyLength = static_cast<std::size_t>(std::find(key, key + (block.size() - at), '\0') - key);
      if (at + keyLength + 2 > block.size()) {
        return false;
      }
      const auto length = std::to_integer<std::size_t>(block[at + keyLength + 1]);
      const std::size_t first = at + keyLength + 2;
      if (std::string(key, keyLength) == subBlock) {
        // The span runs from the value's start to the end of the block, with the length beside it.
        // The caller has to apply the length itself.
        value = {block.subspan(first), length};
        return true;
      }
      at = first + length;
    }
    return false;
  }

  std::map<std::string, FakeVersionInfo> Files;

 private:
  static void Append(std::vector<std::byte>& out, const std::string& key, std::span<const std::byte> value) {
    for (char c : key) {
      out.push_back(static_cast<std::byte>(c));
    }
    out.push_back(std::byte{0});
    // Only the low 8 bits of the value's size are stored.
    out.push_back(static_cast<std::byte>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }

  static std::vector<std::byte> Encode(const FakeVersionInfo& info) {
    std::vector<std::byte> out;
    if (!info.Translation.empty()) {
      Append(out, "\\VarFileInfo\\Translation", info.Translation);
    }
    for (const auto& [key, text] : info.Values) {
      // Each text is stored with its zero, so "App" gets a length byte of 4.
      Append(out, key, std::as_bytes(std::span(text.data(), text.size() + 1)));
    }
    if (info.LastTextUnterminated && !info.Values.empty()) {
      // This removes the last text's zero. Its length byte still counts that zero, so the value
      // claims one byte past the end of the block.
      out.pop_back();
    }
    return out;
  }

  Ledger& ledger_;
};

class FakeToken final : public AccessToken {
 public:
  FakeToken(Ledger& ledger, std::map<std::string, Luid> known, std::uint32_t adjustError)
      : held_(ledger, "token"), ledger_(ledger), known_(std::move(known)), adjustError_(adjustError) {}

  bool LookupPrivilege(const std::string& name, Luid& luid) override {
    const auto found = known_.find(name);
    if (found == known_.end()) {
      return false;
    }
    luid = found->second;
    return true;
  }

  std::uint32_t AdjustPrivilege(const Luid& luid, std::uint32_t attributes) override {
    // With the default Known entry, enabling logs "adjust 20 2". The returned number is the
    // adjustment's error, and 0 is treated as success by the tests.
    ledger_.Log("adjust " + std::to_string(luid.LowPart) + " " + std::to_string(attributes));
    return adjustError_;
  }

 private:
  Held held_;
  Ledger& ledger_;
  std::map<std::string, Luid> known_;
  std::uint32_t adjustError_;
};

class FakePrivileges final : public TokenSource {
 public:
  explicit FakePrivileges(Ledger& ledger) : ledger_(ledger) {}

  std::unique_ptr<AccessToken> OpenOwnToken() override {
    if (!TokenOpens) {
      return nullptr;
    }
    // Known and AdjustError are copied at open time, so later edits do not reach an open token. A
    // refused open logs nothing.
    return std::make_unique<FakeToken>(ledger_, Known, AdjustError);
  }

  bool TokenOpens = true;
  std::map<std::string, Luid> Known{{"SeDebugPrivilege", Luid{20, 0}}};
  std::uint32_t AdjustError = 0;

 private:
  Ledger& ledger_;
};

// All four fakes over one ledger, behind the snapshot's sources.
struct FakeSystem {
  // Log is declared first, so it is built first and destroyed last. That leaves the ledger alive
  // when the Held objects inside Sources are destroyed.
  Ledger Log;
  FakeTables* Tables;
  FakeProcesses* Processes;
  FakeVersions* Versions;
  FakePrivileges* Privilege;
  SnapshotSources Sources;

  explicit FakeSystem(TcpRowLayout layout = TcpRowLayout::OwnerPid) {
    auto tables = std::make_unique<FakeTables>(Log, layout);
    auto processes = std::make_unique<FakeProcesses>(Log);
    auto versions = std::make_unique<FakeVersions>(Log);
    auto privilege = std::make_unique<FakePrivileges>(Log);
    // The raw pointers are taken before the unique_ptrs are moved away. Tests use them to
    // configure each fake afterwards.
    Tables = tables.get();
    Processes = processes.get();
    Versions = versions.get();
    Privilege = privilege.get();
    Sources = {MakeWindowsEndpoints({std::move(tables), std::move(processes), std::move(versions)}),
               MakeTokenPrivilege(std::move(privilege))};
  }
};

}  // namespace portolan::testing
