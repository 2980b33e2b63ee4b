#pragma once
// The component layer's plain drawing types: colours, fonts, rectangles,
// and the canvas a list cell is painted on after the list has drawn it.

#include <cstdint>
#include <string>
#include <string_view>

namespace portolan::ui {

// A colour as 0x00BBGGRR, or a system colour: 0xFF000000 plus the index of
// a colour of the desktop's scheme, which the native peer looks up.
using TColor = std::uint32_t;

inline constexpr TColor kSystemColorFlag = 0xFF000000;
constexpr bool IsSystemColor(TColor color) { return (color & kSystemColorFlag) == kSystemColorFlag; }
constexpr int SystemColorIndex(TColor color) { return static_cast<int>(color & 0xFF); }
constexpr std::uint8_t RedOf(TColor color) { return static_cast<std::uint8_t>(color & 0xFF); }
constexpr std::uint8_t GreenOf(TColor color) { return static_cast<std::uint8_t>((color >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(TColor color) { return static_cast<std::uint8_t>((color >> 16) & 0xFF); }

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clGray = 0x808080;
// The desktop scheme's colours, by their index in it.
inline constexpr TColor clActiveCaption = kSystemColorFlag | 2;
inline constexpr TColor clWindow = kSystemColorFlag | 5;
inline constexpr TColor clWindowText = kSystemColorFlag | 8;
inline constexpr TColor clBtnFace = kSystemColorFlag | 15;

// A font: a face name, a height in pixels (negative: the height of the
// characters without their leading), a colour and a style.
struct TFont {
  std::string_view Name = "Arial";
  int Height = -11;
  TColor Color = clWindowText;
  bool Bold = false;
  bool Underline = false;

  bool operator==(const TFont&) const = default;
};

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// Where a control stands within its parent, and its size.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TBounds&) const = default;
};

enum class TAlignment { LeftJustify, RightJustify, Center };

// A picture of the program's own, by its resource name; the native peers
// load it by that name.
struct TPicture {
  std::string_view Name{};
  int Width = 0;
  int Height = 0;
  bool operator==(const TPicture&) const = default;
};

// What a handler may draw on after the native control has painted.
class TCanvas {
 public:
  TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  // Draws the picture unscaled and opaque with its top-left corner at (x, y).
  virtual void Draw(int x, int y, const TPicture& picture) = 0;

 protected:
  ~TCanvas() = default;
};

}  // namespace portolan::ui
