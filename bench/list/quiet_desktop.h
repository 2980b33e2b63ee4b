/*
 * Implements every desktop seam on one object, each with an empty, zero or refusing answer, and
 * hands it out through Get, which puts this same object in every seam of a Desktop beside the
 * caller's snapshot maker and its own fake window thread. The bases are private, so code outside
 * the class can reach the object as a seam only through the Desktop that Get returns. The list
 * code then runs with nothing outside it answering slowly, so its timings are its own.
 */
#pragma once
// A desktop that answers everything with nothing, for timing the list alone:
// no settings are stored, no icons exist, no process can be opened, nothing
// is shown.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/seams.h"
#include "tests/desktop/fake_window_thread.h"

namespace portolan::bench {

class QuietDesktop final : SettingsFile,
                           Shell,
                           MessageBoxes,
                           Places,
                           PrivilegeSource,
                           ui::ImageListPeer,
                           SystemIcons,
                           Processes,
                           Clipboard,
                           FileManager,
                           ui::FormWindows {
 public:
  // A snapshot is taken and merged before the click that asked for it
  // returns.
  Desktop Get(SnapshotMaker& snapshots) {
    // Each `*this` converts to the interface that its slot of the Desktop takes. That conversion
    // is allowed only inside the class because the inheritance is private.
    return Desktop{snapshots, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this, *this,
                   windowThread_};
  }
  // The window's thread, whose posted calls wait until the benchmark runs them.
  testing::FakeWindowThread& WindowThread() { return windowThread_; }

 private:
  // Calls posted to the window thread pile up here until the benchmark drains them with
  // `WindowThread().RunNext`, as MeasureNames does between two refreshes.
  testing::FakeWindowThread windowThread_;
  // Reads find nothing, and writes report success without keeping anything, so no setting carries
  // over from one form or run to the next.
  std::optional<std::string> ReadString(std::string_view, std::string_view) override { return std::nullopt; }
  bool WriteString(std::string_view, std::string_view, std::string_view) override { return true; }
  std::string Path() const override { return {}; }
  bool OpenDocument(const std::string&) override { return true; }
  bool OpenWebAddress(const std::string&) override { return true; }
  void ShowMessage(const std::string&) override {}
  bool Ask(const std::string&, bool) override { return false; }
  std::string ProgramDirectory() override { return {}; }
  std::string SystemDirectory() override { return {}; }
  std::string HelpFileName() override { return {}; }
  bool EnableDebugPrivilege() override { return false; }
  // Every image list and every icon handle is 0, every count is 0, and every icon index is -1.
  ui::NativeImageList Create(std::int32_t, std::int32_t) override { return 0; }
  void Destroy(ui::NativeImageList) override {}
  std::int32_t Count(ui::NativeImageList) override { return 0; }
  bool IconSize(ui::NativeImageList, std::int32_t&, std::int32_t&) override { return false; }
  std::int32_t AddIcon(ui::NativeImageList, ui::NativeIcon) override { return -1; }
  ui::NativeIcon CopyIcon(ui::NativeImageList, std::int32_t) override { return 0; }
  void DestroyIcon(ui::NativeIcon) override {}
  std::int32_t IconIndex(const std::string&) override { return -1; }
  ui::NativeImageList SystemImageList(bool) override { return 0; }
  std::unique_ptr<RunningProcess> OpenToEnd(std::uint32_t) override { return nullptr; }
  PathLetters ImagePathLetters() const override { return PathLetters::Exact; }
  bool PutText(const std::string&) override { return false; }
  bool IsFile(const std::string&) override { return false; }
  bool SelectFile(const std::string&) override { return true; }
  bool ShowProperties(const std::string&) override { return true; }
  std::unique_ptr<ui::FormWindow> MakeWindow(ui::TForm&) override { return nullptr; }
};

}  // namespace portolan::bench
