#pragma once
// How the main window was left, kept in the settings file's section "Window"
// beside the options, by the same rules: the window's normal place and
// client size, whether it was maximised, each column's width (one key per
// column index) and the order the columns stood in, and the sort. It is
// written once, as the window closes, and read once, before the window is
// first shown.
//
// Each entry that is missing, no integer, or out of its range falls back to
// the window's own value for that entry alone: the place (the two corner
// coordinates together) to the place the form's position gives, a width to
// the column's own, the order to the columns' own order. A client size below
// the window's least size is raised to it; a place that leaves the window's
// caption on no screen is given up for the position's place. The order
// copes with a column table that grew or shrank since it was written: the
// columns it does not name follow in their own order, and those that are no
// more are passed by.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/seams.h"
#include "ui/form.h"
#include "ui/tree_list.h"

namespace portolan {

inline constexpr std::string_view kWindowSection = "Window";

struct WindowLayout {
  ui::TNormalPlace place;
  ui::TWindowState state = ui::TWindowState::Normal;
  std::vector<int> widths;  // of each column, by its index
  std::vector<int> order;   // each column's index once, in the order shown
  int sortColumn = -1;
  ui::TSortDirection sortDirection = ui::TSortDirection::Ascending;
  bool operator==(const WindowLayout&) const = default;
};

// What a stored layout must keep to.
struct LayoutLimits {
  int minClientWidth = 0;
  int minClientHeight = 0;
  std::span<const ui::TColumn> columns;  // their width limits
  std::span<const ui::TBounds> screens;  // none known: every place is taken
  // Whether the list can be sorted by a column.
  bool (*sortable)(int column) = nullptr;
};

// The largest coordinate or size taken from the file.
inline constexpr int kLargestCoordinate = 32000;

// Whether the window's caption, the top strip of its frame at its corner,
// lies on one of the screens wide enough to be taken with the mouse.
bool CaptionOnScreen(const ui::TNormalPlace& place, std::span<const ui::TBounds> screens);

// The stored layout, each entry checked against the limits, or `defaults`'s.
WindowLayout ReadWindowLayout(SettingsFile& file, const WindowLayout& defaults, const LayoutLimits& limits);

// Writes every entry; false, stopping there, where the file cannot be
// written.
bool WriteWindowLayout(SettingsFile& file, const WindowLayout& layout);

// The key of a column's width.
std::string ColumnWidthKey(int column);

}  // namespace portolan
