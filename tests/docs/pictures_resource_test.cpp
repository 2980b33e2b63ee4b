/*
 * Loads the program's own resources through Windows and checks what comes out. MAINICON is drawn
 * at each size onto a known background and sampled at chosen pixels. Its icon directory must pick
 * a distinct image for each size, with only the 256-pixel image PNG-compressed. The glyph bitmaps
 * must load as 24-bit bottom-up DIB sections with the expected bottom-left colour. Handles are
 * held by unique_ptr types with Windows deleters, so an early return or a failed assertion still
 * frees them.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <type_traits>
#include <vector>

#include "tests/param_name.h"

// The pictures compiled into a program as resources and loaded by Windows
// itself, as the windows will load them.

namespace portolan {
namespace {

// Each deleter calls the release that fits its handle kind: DestroyIcon for icons, DeleteObject
// for bitmaps and brushes, DeleteDC for memory DCs.
struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct GdiDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiDeleter>;
using OwnedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiDeleter>;
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct Rgb {
  int Red, Green, Blue;
  bool operator==(const Rgb&) const = default;
};

// The canvas colour behind each drawn icon; a drawn pixel of exactly this colour counts as
// background.
constexpr Rgb kBackground{1, 2, 3};

// An icon image of the size asked for, drawn by Windows onto a plain
// background: its pixels, top row first.
std::vector<Rgb> DrawnIcon(int size) {
  // Loads MAINICON from the test executable at exactly size by size; on any failure the empty
  // result makes the caller's size assertion fail.
  const OwnedIcon icon(static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  if (!icon) {
    return {};
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  // A negative height makes a top-down DIB, so the first row of bits is the top row, the order the
  // pixels are returned in.
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const OwnedBitmap canvas(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc || !canvas) {
    return {};
  }
  const HGDIOBJ old = SelectObject(dc.get(), canvas.get());
  const RECT all{0, 0, size, size};
  const OwnedBrush brush(CreateSolidBrush(RGB(kBackground.Red, kBackground.Green, kBackground.Blue)));
  FillRect(dc.get(), &all, brush.get());
  // DI_NORMAL draws through the icon's mask, so transparent pixels keep the background colour.
  DrawIconEx(dc.get(), 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL);
  // Flushes GDI's batched drawing, so bits holds the finished picture before it is read.
  GdiFlush();
  SelectObject(dc.get(), old);
  std::vector<Rgb> pixels;
  const auto* words = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < size * size; ++i) {
    // Each 32-bit word holds blue in its low byte, then green, then red: 0x00010203 reads back as
    // red 1, green 2, blue 3, the background.
    pixels.push_back({static_cast<int>((words[i] >> 16) & 0xFF), static_cast<int>((words[i] >> 8) & 0xFF),
                      static_cast<int>(words[i] & 0xFF)});
  }
  return pixels;
}

struct IconCase {
  const char* name;
  int Size;
  // A pixel where the background shows through.
  int ClearX, ClearY;
  // A pixel of a known colour (the pixel art of the two small images), if any.
  std::optional<std::pair<int, int>> Shown;
  Rgb ShownColour;
};

// Each case names a pixel that must stay clear, and for 16 and 32 pixels one pixel of known
// colour; the larger sizes check only the clear pixel and the coverage.
const std::vector<IconCase> kIconCases = {
    {"Icon16", 16, 7, 0, std::pair{0, 0}, {40, 52, 66}},
    {"Icon32Black", 32, 0, 0, std::pair{1, 2}, {0, 0, 0}},
    {"Icon32White", 32, 31, 31, std::pair{2, 2}, {255, 255, 255}},
    {"Icon48", 48, 0, 47, std::nullopt, {}},
    {"Icon256", 256, 0, 255, std::nullopt, {}},
};

class ProgramIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(ProgramIcon, LoadsInItsOwnSize) {
  const IconCase& test = GetParam();
  const std::vector<Rgb> pixels = DrawnIcon(test.Size);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(test.Size * test.Size));
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * test.Size + x)]; };
  EXPECT_EQ(at(test.ClearX, test.ClearY), kBackground);
  if (test.Shown) {
    EXPECT_EQ(at(test.Shown->first, test.Shown->second), test.ShownColour);
  }
  int shown = 0;
  for (const Rgb& pixel : pixels) {
    shown += pixel == kBackground ? 0 : 1;
  }
  // More than a quarter of the pixels must differ from the background: over 64 of 256 at 16
  // pixels, over 16384 of 65536 at 256.
  EXPECT_GT(shown, test.Size * test.Size / 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramIcon, ::testing::ValuesIn(kIconCases), testing::ParamName{});

// Each size a window may ask for finds an image of its own in the icon
// directory, and Windows reads each image, the PNG-compressed one included.
TEST(ProgramIconDirectory, EachSizeHasAnImageWindowsReads) {
  const HMODULE module = GetModuleHandleW(nullptr);
  // 14 is the resource type of an icon group, which lists the images and their sizes;
  // LookupIconIdFromDirectoryEx picks from it the image id that best fits each size asked for.
  const HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(directory, nullptr);
  std::vector<int> ids;
  for (const int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    ids.push_back(id);
    // 3 is the resource type of a single icon image, found here by that id.
    const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_NE(image, nullptr);
    const DWORD length = SizeofResource(module, image);
    auto* bits = static_cast<BYTE*>(LockResource(LoadResource(module, image)));
    ASSERT_NE(bits, nullptr);
    // 0x89 followed by PNG opens a PNG stream; only the 256-pixel image is expected to start this
    // way.
    const bool png = length > 4 && bits[0] == 0x89 && bits[1] == 'P' && bits[2] == 'N' && bits[3] == 'G';
    EXPECT_EQ(png, size == 256);
    // 0x00030000 is the format version this call expects for icon data; a created icon shows that
    // Windows reads the image, PNG or not.
    const OwnedIcon icon(CreateIconFromResourceEx(bits, length, TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR));
    ASSERT_TRUE(icon);
    ICONINFO info{};
    // GetIconInfo returns new colour and mask bitmaps that the caller must delete, so both are
    // owned at once.
    ASSERT_TRUE(GetIconInfo(icon.get(), &info));
    const OwnedBitmap colour(info.hbmColor);
    const OwnedBitmap mask(info.hbmMask);
    BITMAP header{};
    ASSERT_NE(GetObjectW(colour.get(), sizeof(header), &header), 0);
    EXPECT_EQ(header.bmWidth, size);
    EXPECT_EQ(header.bmHeight, size);
  }
  // After sorting, unique leaving the end unchanged means no two sizes were served by the same
  // image.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

struct BitmapCase {
  const char* name;
  const wchar_t* Resource;
  int Width, Height;
  bool KeyedBottomLeft;
};

const std::vector<BitmapCase> kBitmapCases = {
    {"HomePage", L"GLYPH_HOMEPAGE", 32, 16, true}, {"Help", L"GLYPH_HELP", 32, 16, true},
    {"Refresh", L"GLYPH_REFRESH", 32, 16, true},   {"EndProcess", L"GLYPH_ENDPROCESS", 32, 16, true},
    {"Options", L"GLYPH_OPTIONS", 32, 16, true},   {"Manage", L"MANAGE", 19, 18, false},
};

class PictureBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(PictureBitmap, LoadsWithItsSizeDepthAndKeyColour) {
  const BitmapCase& test = GetParam();
  const OwnedBitmap bitmap(static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), test.Resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  ASSERT_TRUE(bitmap);
  DIBSECTION section{};
  ASSERT_EQ(GetObjectW(bitmap.get(), sizeof(section), &section), static_cast<int>(sizeof(section)));
  EXPECT_EQ(section.dsBm.bmWidth, test.Width);
  EXPECT_EQ(section.dsBm.bmHeight, test.Height);
  EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
  // A bottom-up section: its first bytes are the bottom-left pixel, blue first.
  const auto* bottom_left = static_cast<const unsigned char*>(section.dsBm.bmBits);
  // A 24-bit pixel is stored blue, green, red.
  const Rgb colour{bottom_left[2], bottom_left[1], bottom_left[0]};
  // Keyed pictures must have magenta at bottom-left; MANAGE must have white there.
  if (test.KeyedBottomLeft) {
    EXPECT_EQ(colour, (Rgb{255, 0, 255}));
  } else {
    EXPECT_EQ(colour, (Rgb{255, 255, 255}));
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureBitmap, ::testing::ValuesIn(kBitmapCases), testing::ParamName{});

}  // namespace
}  // namespace portolan
