/*
 * Implements the native image-list and icon handles as heap objects cast to handle values: a list
 * is an ImageList of one size with its icons, an icon a heap QIcon. NewImageList and CopyIcon make
 * handles, DeleteImageList and DestroyIcon free them; a zero handle stands for none, and the
 * readers answer -1, null, 0 or false for a list they cannot reach. QtImageLists maps the ui
 * layer's peer interface onto these functions.
 */
#include "qt/image_lists.h"

#include <memory>
#include <vector>

namespace portolan::qt {
namespace {

struct ImageList {
  QSize size;
  std::vector<QIcon> images;
};

ImageList* ListOf(ui::NativeImageList list) { return reinterpret_cast<ImageList*>(list); }
QIcon* OwnedIcon(ui::NativeIcon icon) { return reinterpret_cast<QIcon*>(icon); }

}  // namespace

ui::NativeImageList NewImageList(QSize size) {
  // An empty size gives no list: 16×0 returns 0.
  if (size.isEmpty()) {
    return 0;
  }
  // Ownership passes from the unique_ptr to the handle until DeleteImageList.
  return reinterpret_cast<ui::NativeImageList>(std::make_unique<ImageList>(ImageList{size, {}}).release());
}

void DeleteImageList(ui::NativeImageList list) { delete ListOf(list); }

std::int32_t AddImage(ui::NativeImageList list, const QIcon& icon) {
  ImageList* images = ListOf(list);
  if (images == nullptr || icon.isNull()) {
    return -1;
  }
  images->images.push_back(icon);
  // The index is the icon's position: the first icon added is 0, the next 1.
  return static_cast<std::int32_t>(images->images.size() - 1);
}

const QIcon* ImageAt(ui::NativeImageList list, std::int32_t index) {
  const ImageList* images = ListOf(list);
  // Negative indexes are rejected before the cast to size_t.
  if (images == nullptr || index < 0 || static_cast<std::size_t>(index) >= images->images.size()) {
    return nullptr;
  }
  // The pointer points into the vector and becomes invalid once a later AddImage reallocates it.
  return &images->images[static_cast<std::size_t>(index)];
}

// The caller borrows the icon; the handle keeps owning it.
const QIcon* IconOf(ui::NativeIcon icon) { return OwnedIcon(icon); }

QSize ImageSize(ui::NativeImageList list) {
  const ImageList* images = ListOf(list);
  return images == nullptr ? QSize() : images->size;
}

ui::NativeImageList QtImageLists::Create(std::int32_t width, std::int32_t height) {
  return NewImageList(QSize(width, height));
}

void QtImageLists::Destroy(ui::NativeImageList list) { DeleteImageList(list); }

std::int32_t QtImageLists::Count(ui::NativeImageList list) {
  const ImageList* images = ListOf(list);
  return images == nullptr ? 0 : static_cast<std::int32_t>(images->images.size());
}

bool QtImageLists::IconSize(ui::NativeImageList list, std::int32_t& width, std::int32_t& height) {
  const ImageList* images = ListOf(list);
  if (images == nullptr) {
    return false;
  }
  width = images->size.width();
  height = images->size.height();
  return true;
}

std::int32_t QtImageLists::AddIcon(ui::NativeImageList list, ui::NativeIcon icon) {
  const QIcon* added = IconOf(icon);
  // The icon is copied into the list; the handle stays the caller's to destroy.
  return added == nullptr ? -1 : AddImage(list, *added);
}

ui::NativeIcon QtImageLists::CopyIcon(ui::NativeImageList list, std::int32_t index) {
  const QIcon* image = ImageAt(list, index);
  // Each call makes a new heap icon that the caller frees with DestroyIcon; an index out of range
  // gives 0.
  return image == nullptr ? 0 : reinterpret_cast<ui::NativeIcon>(std::make_unique<QIcon>(*image).release());
}

void QtImageLists::DestroyIcon(ui::NativeIcon icon) { delete OwnedIcon(icon); }

}  // namespace portolan::qt

namespace portolan::ui {

std::unique_ptr<ImageListPeer> MakeImageListPeer() { return std::make_unique<qt::QtImageLists>(); }

}  // namespace portolan::ui
