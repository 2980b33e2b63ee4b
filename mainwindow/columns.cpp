#include "mainwindow/columns.h"

namespace portolan {

std::vector<ui::TColumn> StartColumns() {
  constexpr ui::TColor kProcessIdColor = 0xECFFFF;
  std::vector<ui::TColumn> columns;
  columns.reserve(kColumns.size());
  for (const ColumnInfo& info : kColumns) {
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

}  // namespace portolan
