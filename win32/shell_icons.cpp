#include <windows.h>
#include <shellapi.h>

#include <array>

#include "controls/system_icons.h"

namespace portolan {
namespace {

class ShellFileInfo final : public SystemIcons {
 public:
  // With SHGFI_USEFILEATTRIBUTES the shell answers as for a normal file of
  // that name without looking for it; the small-icon flag is passed whatever
  // the list's size, as an index means the same icon in both lists.
  std::int32_t IconIndex(const std::string& path) override {
    SHFILEINFOA info{};
    const DWORD_PTR found = SHGetFileInfoA(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                                           SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    return found != 0 ? info.iIcon : -1;
  }

  // Without SHGFI_USEFILEATTRIBUTES the shell reads the file: a program
  // gets the picture of its own resources. Only an existing file is asked
  // for, so that a missing one gets the icon of its name instead.
  std::int32_t FileIconIndex(const std::string& path) override {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return -1;
    }
    SHFILEINFOA info{};
    const DWORD_PTR found =
        SHGetFileInfoA(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return found != 0 ? info.iIcon : -1;
  }

  ui::NativeImageList SystemImageList(bool small) override {
    constexpr std::array<UINT, 2> kSizeFlags = {SHGFI_LARGEICON, SHGFI_SMALLICON};
    SHFILEINFOA info{};
    return SHGetFileInfoA("", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | kSizeFlags[small ? 1 : 0]);
  }
};

}  // namespace

std::unique_ptr<SystemIcons> MakeSystemIcons() { return std::make_unique<ShellFileInfo>(); }

}  // namespace portolan
