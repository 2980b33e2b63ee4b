#pragma once
// The image lists and icons of the Qt build. A native image list is a list
// of icons of one size and a native icon a QIcon, each reached through the
// handle the component layer holds, as it holds a Windows image list: a list
// lives from its making to its destruction by whoever made it, and any peer
// reads a list by its handle.

#include <QIcon>
#include <QSize>
#include <cstdint>

#include "ui/image_list.h"

namespace portolan::qt {

ui::NativeImageList NewImageList(QSize size);
void DeleteImageList(ui::NativeImageList list);
// The new image's index; the icon is drawn at the list's size.
std::int32_t AddImage(ui::NativeImageList list, const QIcon& icon);
// The image at `index`; null where there is none.
const QIcon* ImageAt(ui::NativeImageList list, std::int32_t index);
QSize ImageSize(ui::NativeImageList list);
// The icon of a native icon handle, as CopyIcon makes it; null for none.
const QIcon* IconOf(ui::NativeIcon icon);

// A list made and destroyed with the object.
class OwnedImageList {
 public:
  explicit OwnedImageList(QSize size) : list_(NewImageList(size)) {}
  OwnedImageList(const OwnedImageList&) = delete;
  OwnedImageList& operator=(const OwnedImageList&) = delete;
  ~OwnedImageList() { DeleteImageList(list_); }
  ui::NativeImageList Handle() const { return list_; }

 private:
  ui::NativeImageList list_;
};

class QtImageLists final : public ui::ImageListPeer {
 public:
  ui::NativeImageList Create(std::int32_t width, std::int32_t height) override;
  void Destroy(ui::NativeImageList list) override;
  std::int32_t Count(ui::NativeImageList list) override;
  bool IconSize(ui::NativeImageList list, std::int32_t& width, std::int32_t& height) override;
  std::int32_t AddIcon(ui::NativeImageList list, ui::NativeIcon icon) override;
  ui::NativeIcon CopyIcon(ui::NativeImageList list, std::int32_t index) override;
  void DestroyIcon(ui::NativeIcon icon) override;
};

}  // namespace portolan::qt
