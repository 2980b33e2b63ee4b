#pragma once
// The connection list's fifteen columns, in one table: header text, width
// and its limits, whether the column is shown at start, alignment, what a
// cell shows and how the column sorts. Everything else names a column
// through this table.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "forms/portolan_texts.h"
#include "mainwindow/my_rec.h"
#include "mainwindow/row_compare.h"
#include "ui/tree_list.h"

namespace portolan {

// The columns by index, which is also their place.
enum class Col : int {
  ProcessId,
  Process,
  SecurityLevel,
  Protocol,
  LocalIP,
  LocalPort,
  RemoteIP,
  RemotePort,
  State,
  Manage,
  FilePath,
  FileDescription,
  Company,
  Remark,
  RemoteHost,  // the last, so that the columns before keep their numbers
};
inline constexpr int kColumnCount = 15;

constexpr int ColumnIndex(Col column) { return static_cast<int>(column); }

// What a cell shows: one field of the row, the window's fixed security
// level text, nothing (the management glyph is painted instead), or the
// host name of the row's remote address, which the window's resolver keeps
// rather than the row.
enum class CellKind { Field, SecurityLevel, Nothing, HostName };

// A field of a row as text.
using FieldText = std::string_view (*)(const TMyRec&);
template <auto Field>
std::string_view TextOf(const TMyRec& row) {
  return row.*Field;
}

struct ColumnInfo {
  Col column;
  std::string_view header;
  int width;
  bool shownAtStart;
  ui::TAlignment alignment;
  CellKind cell;
  FieldText field;                                     // the cell's text, where it is a field
  int (*compare)(std::string_view, std::string_view);  // the sort, by `field`; null: no sort
  int minWidth = 10;
  int maxWidth = 10000;
};

inline constexpr ui::TAlignment kLeft = ui::TAlignment::LeftJustify;

inline constexpr std::array<ColumnInfo, kColumnCount> kColumns = {{
    {Col::ProcessId, texts::kHeaderProcessId, 24, false, kLeft, CellKind::Field, TextOf<&TMyRec::PID>, nullptr},
    {Col::Process, texts::kHeaderProcess, 120, true, kLeft, CellKind::Field, TextOf<&TMyRec::ProcessName>,
     CompareFoldedText},
    {Col::SecurityLevel, texts::kHeaderSecurityLevel, 80, false, kLeft, CellKind::SecurityLevel, nullptr, nullptr},
    {Col::Protocol, texts::kHeaderProtocol, 60, true, kLeft, CellKind::Field, TextOf<&TMyRec::Protocol>,
     CompareFoldedText},
    {Col::LocalIP, texts::kHeaderLocalIP, 100, true, kLeft, CellKind::Field, TextOf<&TMyRec::LocalIP>, CompareIpText},
    {Col::LocalPort, texts::kHeaderLocalPort, 80, true, kLeft, CellKind::Field, TextOf<&TMyRec::LocalPort>,
     ComparePortText},
    {Col::RemoteIP, texts::kHeaderRemoteIP, 130, true, kLeft, CellKind::Field, TextOf<&TMyRec::RemoteIP>, CompareIpText},
    {Col::RemotePort, texts::kHeaderRemotePort, 110, true, kLeft, CellKind::Field, TextOf<&TMyRec::RemotePort>,
     ComparePortText},
    {Col::State, texts::kHeaderState, 80, true, kLeft, CellKind::Field, TextOf<&TMyRec::State>, CompareFoldedText},
    {Col::Manage, texts::kHeaderManage, 40, true, ui::TAlignment::Center, CellKind::Nothing, nullptr, nullptr, 40,
     40},
    {Col::FilePath, texts::kHeaderFilePath, 260, false, kLeft, CellKind::Field, TextOf<&TMyRec::FilePath>,
     CompareFoldedText},
    {Col::FileDescription, texts::kHeaderFileDescription, 150, false, kLeft, CellKind::Field,
     TextOf<&TMyRec::FileDescription>, CompareFoldedText},
    {Col::Company, texts::kHeaderCompany, 80, false, kLeft, CellKind::Field, TextOf<&TMyRec::Company>, CompareFoldedText},
    {Col::Remark, texts::kHeaderRemark, 50, false, kLeft, CellKind::Field, TextOf<&TMyRec::Mark>, nullptr},
    {Col::RemoteHost, texts::kHeaderRemoteHost, 100, true, kLeft, CellKind::HostName, nullptr, CompareFoldedText},
}};

constexpr bool ColumnsInOrder() {
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (ColumnIndex(kColumns[i].column) != static_cast<int>(i)) {
      return false;
    }
  }
  return true;
}
static_assert(ColumnsInOrder(), "each column stands at its own index");

// The table's entry for a column index; null for -1 and indexes past the last.
constexpr const ColumnInfo* FindColumn(int column) {
  return column >= 0 && column < kColumnCount ? &kColumns[static_cast<std::size_t>(column)] : nullptr;
}

// The options every column has besides being shown: its header can be
// clicked, its divider dragged, the header itself dragged to another place.
// The file detail columns are those the
// show-info option shows and hides.
inline constexpr ui::TColumnOptions kColumnOptions = ui::coAllowClick | ui::coResizable | ui::coDraggable;
inline constexpr std::array kFileColumns = {Col::FilePath, Col::FileDescription, Col::Company};

// The header's columns as the window starts.
std::vector<ui::TColumn> StartColumns();

// The columns' order on screen as the window starts: by index, but the
// remote host right after the remote port.
std::vector<int> StartOrder();

}  // namespace portolan
