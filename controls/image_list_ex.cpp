#include "controls/image_list_ex.h"

#include <algorithm>

namespace portolan {
namespace {

// The system index of the file's own icon, or of the icon for its name
// where the file has none to give; -1 for none at all.
std::int32_t GetSysIconIndex(SystemIcons& shell, const std::string& fileName) {
  const std::int32_t own = shell.FileIconIndex(fileName);
  if (own >= 0) {
    return own;
  }
  const std::int32_t index = shell.IconIndex(fileName);
  return index >= 0 ? index : -1;
}

// Makes the shell's small or large system list the handle of `imageList`,
// which takes its icon size from it, and keeps the list from ever
// destroying it.
void AttachSysImageList(ui::TImageList& imageList, SystemIcons& shell, bool small) {
  imageList.SetHandle(shell.SystemImageList(small));
  imageList.SetShareImages(true);
}

}  // namespace

std::int32_t TImageListEx::GetIconIndex(const std::string& fileName) {
  const auto known = FPathIndexes.find(fileName);
  if (known != FPathIndexes.end()) {
    return known->second;
  }
  const std::int32_t sysIndex = GetSysIconIndex(shell_, fileName);
  const std::int32_t own = SysToOwnIndex(sysIndex);
  // A copy that failed is tried again at the next request.
  if (own >= 0 || sysIndex < 0) {
    FPathIndexes.emplace(fileName, own);
  }
  return own;
}

void TImageListEx::Loaded() {
  TImageList::Loaded();
  FLoadedCount = Count();
}

void TImageListEx::NeedSysImageList() {
  if (FSysImageList != nullptr) {
    return;
  }
  FSysImageList = &Create<ui::TImageList>(Peer());
  FSysImageList->SetWidth(Width());
  FSysImageList->SetHeight(Height());
  // Only a width of 16 means small icons; the height does not count.
  AttachSysImageList(*FSysImageList, shell_, Width() == 16);
}

std::int32_t TImageListEx::AddSysIcon(std::int32_t sysIndex) {
  const ui::TIcon icon = FSysImageList->GetIcon(sysIndex);
  return AddIcon(icon);
}

std::int32_t TImageListEx::SysToOwnIndex(std::int32_t sysIndex) {
  if (sysIndex < 0) {
    return -1;
  }
  NeedSysImageList();
  const auto found = std::find(FSysIndexes.begin(), FSysIndexes.end(), sysIndex);
  if (found != FSysIndexes.end()) {
    return FLoadedCount + static_cast<std::int32_t>(found - FSysIndexes.begin());
  }
  const std::int32_t own = AddSysIcon(sysIndex);
  if (own >= 0) {
    FSysIndexes.push_back(sysIndex);
  }
  return own;
}

}  // namespace portolan
