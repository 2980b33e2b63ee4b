/*
 * Reads and writes the main window's layout as keys of the "Window" section through the settings
 * file. Reading goes through LayoutReader, which turns a key into an integer only when it parses
 * and lies in the given range and otherwise yields nothing, so each entry falls back on its own
 * default alone; ReadPlace settles the corner and client size, ParseOrder the column order.
 * Writing gathers every key into one list and hands it to the file in a single WriteStrings call.
 */
#include "mainwindow/window_layout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "mainwindow/settings.h"

namespace portolan {
namespace {

constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kMaximized = "Maximized";
constexpr std::string_view kColumnOrder = "ColumnOrder";
constexpr std::string_view kSortColumn = "SortColumn";
constexpr std::string_view kSortDescending = "SortDescending";

// The caption's strip: as high as a caption, and as much of its width as
// must lie on a screen for the mouse to take it.
constexpr int kCaptionHeight = 20;
// At least this many pixels of the caption's width must overlap a screen horizontally for
// CaptionOnScreen to count it.
constexpr int kCaptionGrip = 40;

class LayoutReader {
 public:
  explicit LayoutReader(SettingsFile& file) : file_(file) {}

  // The key's integer where it lies in [low, high].
  std::optional<int> Integer(std::string_view key, int low, int high) {
    const std::optional<std::string> text = file_.ReadString(kWindowSection, key);
    const std::optional<std::int32_t> value = text ? ParseIniInteger(*text) : std::nullopt;
    // A missing key, text that is no integer, and a value outside [low, high] all give nothing
    // alike; for example a stored Width of "0" against a low of 1 falls back to the default width.
    if (!value || *value < low || *value > high) {
      return std::nullopt;
    }
    return *value;
  }

  std::optional<std::string> Text(std::string_view key) { return file_.ReadString(kWindowSection, key); }

 private:
  SettingsFile& file_;
};

// Strips spaces and tabs from both ends, so " 3 " becomes "3"; text of blanks alone becomes empty.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The columns as the text names them, then those it does not name; none
// where an item is no column index or names a column twice.
std::optional<std::vector<int>> ParseOrder(std::string_view text, std::size_t count) {
  std::vector<int> order;
  std::vector<bool> named(count, false);
  std::size_t start = 0;
  // The `<=` lets the loop take one more item after a trailing comma, so an empty item at the end
  // or between commas goes to ParseIniInteger like any other. With a count of 3, "2,0" gives 2 and
  // 0, then the unnamed 1, so [2,0,1]; "5,1" passes 5 by and gives [1,0,2].
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const std::optional<std::int32_t> column = ParseIniInteger(Trimmed(text.substr(start, end - start)));
    // A negative item spoils the whole order, unlike an index past the table, which is only passed
    // by.
    if (!column || *column < 0) {
      return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(*column);
    if (index < count) {
      if (named[index]) {
        return std::nullopt;
      }
      named[index] = true;
      order.push_back(*column);
    }
    start = end + 1;
  }
  for (std::size_t column = 0; column < count; ++column) {
    if (!named[column]) {
      order.push_back(static_cast<int>(column));
    }
  }
  return order;
}

ui::TNormalPlace ReadPlace(LayoutReader& reader, const ui::TNormalPlace& defaults, const LayoutLimits& limits) {
  ui::TNormalPlace place = defaults;
  const std::optional<int> left = reader.Integer(kLeft, -kLargestCoordinate, kLargestCoordinate);
  const std::optional<int> top = reader.Integer(kTop, -kLargestCoordinate, kLargestCoordinate);
  // The corner is taken only with both coordinates valid; one alone keeps the default corner.
  if (left && top) {
    place.Corner = ui::TPoint{*left, *top};
  }
  // A width outside [1, kLargestCoordinate] takes the default, and the result is then raised to
  // the least width: a stored 200 against a least of 300 gives 300.
  place.ClientWidth = std::max(reader.Integer(kWidth, 1, kLargestCoordinate).value_or(defaults.ClientWidth),
                               limits.minClientWidth);
  place.ClientHeight = std::max(reader.Integer(kHeight, 1, kLargestCoordinate).value_or(defaults.ClientHeight),
                                limits.minClientHeight);
  // The check comes after the size is settled, because the caption's horizontal overlap uses the
  // final ClientWidth.
  if (place.Corner && !CaptionOnScreen(place, limits.screens)) {
    place.Corner = defaults.Corner;
  }
  return place;
}

}  // namespace

// Column 2's key is "ColumnWidth2".
std::string ColumnWidthKey(int column) { return "ColumnWidth" + std::to_string(column); }

bool CaptionOnScreen(const ui::TNormalPlace& place, std::span<const ui::TBounds> screens) {
  if (!place.Corner || screens.empty()) {
    return true;
  }
  const ui::TPoint corner = *place.Corner;
  return std::any_of(screens.begin(), screens.end(), [&](const ui::TBounds& screen) {
    const int left = std::max(corner.X, screen.Left);
    // The horizontal overlap of caption and screen: with the corner at X 1900, a width of 800 and
    // a screen from 0 to 1920, left is 1900 and right 1920, so 20 pixels, short of kCaptionGrip.
    const int right = std::min(corner.X + place.ClientWidth, screen.Left + screen.Width);
    // The caption's 20 rows from the corner's Y down must lie wholly inside the screen vertically.
    const bool captionInside = corner.Y >= screen.Top && corner.Y + kCaptionHeight <= screen.Top + screen.Height;
    return captionInside && right - left >= kCaptionGrip;
  });
}

WindowLayout ReadWindowLayout(SettingsFile& file, const WindowLayout& defaults, const LayoutLimits& limits) {
  LayoutReader reader(file);
  WindowLayout layout = defaults;
  layout.place = ReadPlace(reader, defaults.place, limits);
  // Any 32-bit integer is accepted, nonzero meaning maximised; a missing key leaves the default
  // state.
  if (const std::optional<int> maximized = reader.Integer(kMaximized, INT32_MIN, INT32_MAX)) {
    layout.state = *maximized != 0 ? ui::TWindowState::Maximized : ui::TWindowState::Normal;
  }
  for (std::size_t i = 0; i < layout.widths.size() && i < limits.columns.size(); ++i) {
    const ui::TColumn& column = limits.columns[i];
    // The std::max keeps the range non-empty: where MaxWidth is below MinWidth, only MinWidth
    // itself is accepted.
    const std::optional<int> width = reader.Integer(ColumnWidthKey(static_cast<int>(i)), column.MinWidth,
                                                    std::max(column.MinWidth, column.MaxWidth));
    layout.widths[i] = width.value_or(defaults.widths[i]);
  }
  // A missing key keeps the default order; a text ParseOrder rejects falls back to it too.
  if (const std::optional<std::string> text = reader.Text(kColumnOrder)) {
    layout.order = ParseOrder(*text, defaults.order.size()).value_or(defaults.order);
  }
  const std::optional<int> sortColumn = reader.Integer(kSortColumn, 0, kLargestCoordinate);
  // The stored column is used only where a sortable test is given and accepts it; otherwise the
  // default sort column stays.
  if (sortColumn && limits.sortable != nullptr && limits.sortable(*sortColumn)) {
    layout.sortColumn = *sortColumn;
  }
  if (const std::optional<int> descending = reader.Integer(kSortDescending, INT32_MIN, INT32_MAX)) {
    layout.sortDirection = *descending != 0 ? ui::TSortDirection::Descending : ui::TSortDirection::Ascending;
  }
  return layout;
}

bool WriteWindowLayout(SettingsFile& file, const WindowLayout& layout) {
  std::vector<SettingsValue> keys;
  // A place without a corner writes no Left or Top keys.
  if (layout.place.Corner) {
    keys.emplace_back(kLeft, std::to_string(layout.place.Corner->X));
    keys.emplace_back(kTop, std::to_string(layout.place.Corner->Y));
  }
  keys.emplace_back(kWidth, std::to_string(layout.place.ClientWidth));
  keys.emplace_back(kHeight, std::to_string(layout.place.ClientHeight));
  keys.emplace_back(kMaximized, layout.state == ui::TWindowState::Maximized ? "1" : "0");
  for (std::size_t i = 0; i < layout.widths.size(); ++i) {
    keys.emplace_back(ColumnWidthKey(static_cast<int>(i)), std::to_string(layout.widths[i]));
  }
  std::string order;
  for (const int column : layout.order) {
    // Joins with commas and no blanks, e.g. [2,0,1] as "2,0,1", the form ParseOrder reads back.
    order += (order.empty() ? "" : ",") + std::to_string(column);
  }
  keys.emplace_back(kColumnOrder, order);
  keys.emplace_back(kSortColumn, std::to_string(layout.sortColumn));
  keys.emplace_back(kSortDescending, layout.sortDirection == ui::TSortDirection::Descending ? "1" : "0");
  return file.WriteStrings(kWindowSection, keys);
}

}  // namespace portolan
