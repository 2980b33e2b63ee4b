/*
 * Builds the header's starting columns and their on-screen order from the kColumns table. Every
 * column gets the shared options, plus visibility where the table shows it at start. The process
 * ID column alone gets a colour of its own.
 */
#include "mainwindow/columns.h"

namespace portolan {

std::vector<ui::TColumn> StartColumns() {
  constexpr ui::TColor kProcessIdColor = 0xECFFFF;
  std::vector<ui::TColumn> columns;
  columns.reserve(kColumns.size());
  for (const ColumnInfo& info : kColumns) {
    // A column hidden at start has only the shared options; CBShowInfoClick later adds or removes
    // visibility for the file columns in the same way.
    const ui::TColumnOptions options = kColumnOptions | (info.shownAtStart ? ui::coVisible : 0U);
    columns.push_back(ui::TColumn{.Text = info.header,
                                  .Width = info.width,
                                  .MinWidth = info.minWidth,
                                  .MaxWidth = info.maxWidth,
                                  .Alignment = info.alignment,
                                  .Options = options,
                                  .Color = info.column == Col::ProcessId ? kProcessIdColor : ui::clDefault});
  }
  return columns;
}

std::vector<int> StartOrder() {
  std::vector<int> order;
  order.reserve(kColumns.size());
  for (const ColumnInfo& info : kColumns) {
    // RemoteHost is skipped where it stands, last by index, and is placed right after RemotePort
    // instead. For the table as it is, the order comes out as 0 to 7, then 14, then 8 to 13.
    if (info.column == Col::RemoteHost) {
      continue;
    }
    order.push_back(ColumnIndex(info.column));
    if (info.column == Col::RemotePort) {
      order.push_back(ColumnIndex(Col::RemoteHost));
    }
  }
  return order;
}

}  // namespace portolan
