#pragma once
// Synthetic endpoint tables for the list's benchmarks: three endpoints in
// four TCP, 150 programs, a few of them without a path; and a snapshot that
// hands over prepared tables without copying them.

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <memory>

#include "desktop/seams.h"
#include "snapshot/endpoint_snapshot.h"

namespace portolan::bench {

// Makes the window's snapshot object and puts prepared tables straight into
// it, so that only the list's own work is timed: taking the snapshot then
// does nothing, and the previous tables are released outside the timing.
// Prepare only while no snapshot is being taken; the maker outlives the
// window.
class PreparedSnapshot final : public SnapshotMaker {
 public:
  void Prepare(const FileTable& tcp, const FileTable& udp) {
    nextTcp_ = tcp;
    nextUdp_ = udp;
    if (made_ != nullptr) {
      std::swap(made_->TcpTable, nextTcp_);
      std::swap(made_->UdpTable, nextUdp_);
    }
  }
  std::unique_ptr<EndpointSnapshot> MakeSnapshot() override {
    auto made = std::make_unique<Prepared>();
    made_ = made.get();
    return made;
  }

 private:
  class Prepared final : public EndpointSnapshot {
   public:
    void GetTcpUdpTable() override {}
  };

  Prepared* made_ = nullptr;
  FileTable nextTcp_;
  FileTable nextUdp_;
};

struct Tables {
  FileTable tcp;
  FileTable udp;
};

inline constexpr int kPrograms = 150;

inline File_Rec Endpoint(std::uint32_t serial, bool tcp) {
  const std::uint32_t program = serial % kPrograms;
  File_Rec entry;
  entry.LocalIP = "192.168." + std::to_string(serial / 60000 % 256) + "." + std::to_string(serial % 200 + 1);
  entry.LocalPort = std::to_string(1024 + serial % 60000);
  entry.PID = std::to_string(1000 + program * 4 + serial % 3);
  entry.ProcessName = "program" + std::to_string(program) + ".exe";
  if (program % 20 != 0) {  // a few processes whose path cannot be read
    entry.FilePath = "C:\\Program Files\\Vendor " + std::to_string(program) + "\\" + entry.ProcessName;
    entry.FileDescription = "Network program number " + std::to_string(program);
    entry.Company = "Vendor " + std::to_string(program) + " Corporation";
  }
  if (tcp) {
    entry.State = static_cast<std::int32_t>(1 + serial % 12);
    entry.RemoteIP = "10." + std::to_string(serial % 250) + "." + std::to_string(serial / 250 % 250) + ".7";
    entry.RemotePort = serial % 3 == 0 ? "443" : "80";
  }
  return entry;
}

// Every entry of a process takes the texts of the process's first entry, as
// a snapshot shares them.
inline void ShareProcessTexts(Tables& tables) {
  std::unordered_map<std::string, const File_Rec*> first;
  for (FileTable* table : {&tables.tcp, &tables.udp}) {
    for (File_Rec& entry : *table) {
      const auto [found, added] = first.try_emplace(entry.PID, &entry);
      if (!added) {
        const File_Rec& process = *found->second;
        entry.PID = process.PID;
        entry.ProcessName = process.ProcessName;
        entry.FilePath = process.FilePath;
        entry.FileDescription = process.FileDescription;
        entry.Company = process.Company;
      }
    }
  }
}

// Three endpoints in four are TCP.
inline Tables Synthetic(std::uint32_t count) {
  Tables tables;
  for (std::uint32_t serial = 0; serial < count; ++serial) {
    (serial % 4 == 3 ? tables.udp : tables.tcp).push_back(Endpoint(serial, serial % 4 != 3));
  }
  ShareProcessTexts(tables);
  return tables;
}

// Every tenth entry changes state, every tenth (another one) vanishes, and
// as many new endpoints arrive.
inline Tables Changed(const Tables& base, std::uint32_t count) {
  Tables changed;
  std::uint32_t serial = count;
  for (const auto& [from, to, tcp] :
       {std::tuple{&base.tcp, &changed.tcp, true}, std::tuple{&base.udp, &changed.udp, false}}) {
    for (std::size_t i = 0; i < from->size(); ++i) {
      File_Rec entry = (*from)[i];
      if (i % 10 == 5) {
        continue;
      }
      if (tcp && i % 10 == 0) {
        entry.State = entry.State % 12 + 1;
      }
      to->push_back(std::move(entry));
      if (i % 10 == 7) {
        to->push_back(Endpoint(serial++, tcp));
      }
    }
  }
  ShareProcessTexts(changed);
  return changed;
}

}  // namespace portolan::bench
