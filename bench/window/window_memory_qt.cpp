// The Linux window's resident memory (the real window with its Qt peers, on
// Qt's offscreen platform unless another is named): with an empty list, at
// 100,000 rows of a few processes, and after three refreshes in which a
// tenth of the TCP rows changed state, a tenth of all rows vanished and as
// many are new. The snapshots are made by the system's own snapshot from
// generated endpoint rows, so that the tables are built as a user's are.
// Besides the resident size it prints the bytes the C library's allocator
// hands out, which tells live data from memory it keeps for later.
// Prints one figure a line as `name: value unit`.

#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/heap_settings.h"
#include "bench/window/qt_bench_window.h"
#include "mainwindow/form_portolan.h"
#include "snapshot/system_snapshot.h"

namespace portolan::bench {
namespace {

constexpr std::uint32_t kRows = 100000;
constexpr std::uint32_t kProcesses = 6;
constexpr int kRefreshes = 3;

// Endpoint rows of a few processes, three in four TCP. Each generation
// after the first changes the state of a tenth of the TCP rows and puts a
// new endpoint in place of another tenth.
class GeneratedRows final : public EndpointSource {
 public:
  std::uint32_t Rows = 0;
  std::uint32_t Generation = 0;

  std::unique_ptr<EndpointReading> BeginReading() override { return std::make_unique<Reading>(Rows, Generation); }

 private:
  class Reading final : public EndpointReading {
   public:
    Reading(std::uint32_t rows, std::uint32_t generation) : rows_(rows), generation_(generation) {}

    std::optional<std::vector<EndpointRow>> ReadTable(Transport transport, AddressFamily family) override {
      std::vector<EndpointRow> rows;
      if (family == AddressFamily::Ipv6) {
        return rows;
      }
      const bool tcp = transport == Transport::Tcp;
      for (std::uint32_t serial = 0; serial < rows_; ++serial) {
        if ((serial % 4 != 3) == tcp) {
          rows.push_back(Row(serial, tcp));
        }
      }
      return rows;
    }

    OwnerIdentity Owner(std::uint32_t processId) override {
      const std::string n = std::to_string(processId);
      return {"daemon-" + n, "/usr/lib/vendor-" + n + "/bin/daemon-" + n,
              "Network daemon number " + n + " of the vendor", "Vendor " + n + " Software Foundation"};
    }

   private:
    EndpointRow Row(std::uint32_t serial, bool tcp) const {
      const std::uint32_t endpoint = serial % 10 == 5 ? serial + generation_ * rows_ : serial;
      EndpointRow row;
      row.Local = IpAddress::V4({192, 168, static_cast<std::uint8_t>(endpoint / 60000 % 256),
                                 static_cast<std::uint8_t>(endpoint % 200 + 1)});
      row.LocalPort = static_cast<std::uint16_t>(1024 + endpoint % 60000);
      row.OwningPid = 1000 + serial % kProcesses;
      if (tcp) {
        row.State = 1 + (serial + (serial % 10 == 0 ? generation_ : 0)) % 12;
        row.Remote = IpAddress::V4({10, static_cast<std::uint8_t>(endpoint % 250),
                                    static_cast<std::uint8_t>(endpoint / 250 % 250), 7});
        row.RemotePort = serial % 3 == 0 ? 443 : 80;
      }
      return row;
    }

    std::uint32_t rows_;
    std::uint32_t generation_;
  };
};

class GeneratedSnapshots final : public SnapshotMaker {
 public:
  GeneratedRows Rows;

  std::unique_ptr<EndpointSnapshot> MakeSnapshot() override { return std::make_unique<SystemSnapshot>(sources_); }

 private:
  class NoPrivilege final : public PrivilegeSource {
   public:
    bool EnableDebugPrivilege() override { return false; }
  };
  class Borrowed final : public EndpointSource {
   public:
    explicit Borrowed(EndpointSource& source) : source_(source) {}
    std::unique_ptr<EndpointReading> BeginReading() override { return source_.BeginReading(); }

   private:
    EndpointSource& source_;
  };

  SnapshotSources sources_{std::make_unique<Borrowed>(Rows), std::make_unique<NoPrivilege>()};
};

// The process's resident memory in bytes, from the kernel's status file.
double ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::stod(line.substr(6)) * 1024;
    }
  }
  return 0;
}

// The allocator's blocks in use, those it maps on their own included.
double AllocatedBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

void Print(const std::string& name, double value, const char* unit) {
  std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
  std::fflush(stdout);
}

struct Memory {
  double resident = 0;
  double allocated = 0;
};

Memory PrintMemory(const std::string& name) {
  const Memory now{ResidentBytes(), AllocatedBytes()};
  Print("memory_resident_" + name, now.resident / (1024 * 1024), "MiB");
  Print("memory_allocated_" + name, now.allocated / (1024 * 1024), "MiB");
  return now;
}

void PrintPerRow(const std::string& name, const Memory& rows, const Memory& empty) {
  Print("memory_resident_per_row_" + name, (rows.resident - empty.resident) / kRows / 1024, "KiB");
  Print("memory_allocated_per_row_" + name, (rows.allocated - empty.allocated) / kRows / 1024, "KiB");
}

int Run(int argc, char** argv) {
  linux::KeepLargeBlocksMapped();  // as the program does
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  GeneratedSnapshots snapshots;
  QtBenchWindow made(snapshots);
  TFormPortolan& form = made.form;
  const std::unique_ptr<qt::FormPeer>& window = made.window;
  window->show();
  RunUntilMerged(form);
  const Memory empty = PrintMemory("empty");

  snapshots.Rows.Rows = kRows;
  form.BTNRefresh.Click();
  RunUntilMerged(form);
  const std::string n = std::to_string(kRows);
  PrintPerRow(n, PrintMemory(n), empty);

  for (int refresh = 1; refresh <= kRefreshes; ++refresh) {
    snapshots.Rows.Generation = static_cast<std::uint32_t>(refresh);
    form.BTNRefresh.Click();
    RunUntilMerged(form);
  }
  const std::string refreshed = n + "_after_" + std::to_string(kRefreshes) + "_refreshes";
  PrintPerRow(refreshed, PrintMemory(refreshed), empty);
  Print("memory_rows_" + refreshed, static_cast<double>(form.VTS.TotalCount()), "rows");
  return 0;
}

}  // namespace
}  // namespace portolan::bench

int main(int argc, char** argv) { return portolan::bench::Run(argc, argv); }
