// The connection list as the owner-data ListView shows it, in Wine: rows,
// cells, icons, the sort arrow, the selection across refreshes, clicks,
// type-ahead, tips, the management glyph, and a list of 100,000 rows.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "forms/colors.h"
#include "forms/picture_names.h"
#include "forms/portolan_texts.h"
#include "desktop/system_snapshots.h"
#include "tests/hosts_file.h"
#include "tests/param_name.h"
#include "tests/win32/peers/window_fixture.h"
#include "win32/host_names.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

// Drives a started main window through the window fixture and reads the owner-data ListView back
// by its own messages (item count, header texts, cell text, item images, painted pixels),
// comparing what it shows with the tree behind it, form->VTS. Native columns and tree columns
// differ, so the list peer's TreeColumn and NativeColumn map between them wherever both sides are
// compared. Most tests call Start on a fixed table of rows, then act through Refresh, clicks or
// window messages and read the control again. A parameterised suite checks the sort arrow after
// runs of header clicks, and the last test builds its own form over the machine's real snapshot
// sources.
const Strings kShownHeaders = {"进程", "协议", "本地IP", "本地端口", "目标IP", "目标端口", "远程主机", "状态", "管理"};

// Three TCP rows: the first fills the description and company that the info columns show, the
// second is built with a third Row argument and shows as 等待关闭 in row 1, and the third has its file
// path replaced.
FileTable MixedRows() {
  File_Rec described = Row("notepad.exe", "80");
  described.FileDescription = "记事本";
  described.Company = "葡萄酒公司";
  File_Rec closing = Row("regedit.exe", "443", 8);
  File_Rec missing = Row("tool.exe", "8080");
  missing.FilePath = "C:\\no such folder\\tool.exe";
  return {described, closing, missing};
}

// One UDP row; sorted by process (notepad, regedit, tool, winver) it lands in native row 3, which
// the first test reads as UDP.
FileTable MixedUdp() { return {Udp("53", "winver.exe")}; }

// Every shown cell of every row, as the control gives it and as the tree does.
void ExpectCellsAsTheTree(WindowTest& test, TFormPortolan& form, win32::peers::ListViewPeer& peer, int rows,
                          int columns, const std::function<std::string(int, int)>& cell) {
  // For each row and native column, the control's cell must equal the tree's text in the tree
  // column TreeColumn maps it to; rows must not exceed the item count, since NodeAt is asked for
  // each row; test goes unused.
  for (int row = 0; row < rows; ++row) {
    for (int native = 0; native < columns; ++native) {
      EXPECT_EQ(cell(row, native),
                form.VTS.GetText(form.VTS.NodeAt(static_cast<std::size_t>(row)), peer.TreeColumn(native)))
          << "row " << row << ", column " << native;
    }
  }
  (void)test;
}

TEST_F(WindowTest, ListShowsEveryRowInTheShownColumns) {
  Start(MixedRows(), MixedUdp());
  // Three TCP rows plus one UDP row.
  EXPECT_EQ(ItemCount(), 4);
  EXPECT_EQ(HeaderTexts(), kShownHeaders);
  ExpectCellsAsTheTree(*this, *form, ListPeer(), 4, NativeColumns(),
                       [this](int row, int column) { return CellText(row, column); });
  EXPECT_EQ(CellText(0, 0), "notepad.exe");
  EXPECT_EQ(CellText(0, 7), "已建立");
  EXPECT_EQ(CellText(1, 7), "等待关闭");
  EXPECT_EQ(CellText(3, 1), "UDP");
  EXPECT_EQ(CellText(3, 4), "") << "a UDP row has no remote address";
  // Column 8 is the last of the nine shown headers, 管理.
  EXPECT_EQ(CellText(0, 8), "") << "the manage column shows its glyph, no text";

  // The first click adds the three file columns as native 9 to 11, making 12; the second click at
  // the end takes them away again.
  Click(form->CBShowInfo);
  EXPECT_EQ(NativeColumns(), 12);
  EXPECT_EQ(HeaderText(9), "文件路径");
  EXPECT_EQ(HeaderText(10), "文件说明");
  EXPECT_EQ(HeaderText(11), "公司");
  EXPECT_EQ(CellText(0, 9), "C:\\windows\\notepad.exe");
  EXPECT_EQ(CellText(0, 10), "记事本");
  EXPECT_EQ(CellText(0, 11), "葡萄酒公司");
  ExpectCellsAsTheTree(*this, *form, ListPeer(), 4, NativeColumns(),
                       [this](int row, int column) { return CellText(row, column); });

  Click(form->CBShowInfo);
  EXPECT_EQ(HeaderTexts(), kShownHeaders);
}

// Windows sockets' own lookup, asked only for the loopback address, which
// the hosts file names: its name fills the rows of that address as it
// comes, and no other row's.
TEST_F(WindowTest, TheLoopbacksNameFromTheHostsFileFillsItsRows) {
  const std::optional<std::string> name = HostsFileName(kHostsFile, "127.0.0.1");
  ASSERT_TRUE(name) << "the hosts file names no loopback address";
  // Set before Start, so the window resolves names with the system lookup rather than the
  // fixture's.
  hostNames = std::make_shared<win32::SystemHostLookup>();
  File_Rec loopback = Row("notepad.exe", "80");
  loopback.LocalIP = "127.0.0.1";
  loopback.RemoteIP = "127.0.0.1";
  File_Rec listener = Row("regedit.exe", "81", 2);
  listener.RemoteIP = "0.0.0.0";
  Start({loopback, listener}, MixedUdp());
  // The header text proves NativeColumn picked the 远程主机 column.
  const int host = ListPeer().NativeColumn(ColumnIndex(Col::RemoteHost));
  EXPECT_EQ(HeaderText(host), "远程主机");
  // Wine may keep a new thread waiting for many seconds while the cores are busy.
  const DWORD deadline = GetTickCount() + 120000;
  // The name arrives from the lookup; running queued window-thread work and pumping lets the
  // result reach the cell, up to the deadline.
  while (CellText(0, host).empty() && GetTickCount() < deadline) {
    windowThread.RunNext(std::chrono::milliseconds(50));
    Pump();
  }
  EXPECT_EQ(CellText(0, host), *name);
  EXPECT_EQ(CellText(1, host), "") << "a listener";
  EXPECT_EQ(CellText(2, host), "") << "a UDP row";
  EXPECT_TRUE(errors.Shown.empty());
}

// The icon of each program, from the window's icon list, whose native list
// the control draws from: each program that exists shows its own icon.
TEST_F(WindowTest, ProcessColumnShowsEachProgramsIcon) {
  Start(MixedRows(), MixedUdp());
  ASSERT_NE(form->FIconList, nullptr);
  // The control draws from the form's own icon list, so the indices compared below belong to that
  // list.
  EXPECT_EQ(static_cast<ui::NativeImageList>(SendMessageA(List(), LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
            form->FIconList->Handle());
  std::vector<int> images;
  for (int row = 0; row < ItemCount(); ++row) {
    // The tree node at the same index is the record behind native row row; std::as_const selects
    // the const NodeData.
    const TMyRec& record =
        std::as_const(form->VTS).NodeData(*form->VTS.NodeAt(static_cast<std::size_t>(row)));
    images.push_back(CellImage(row));
    EXPECT_EQ(images.back(), form->FIconList->GetIconIndex(record.FilePath)) << record.ProcessName;
    EXPECT_GE(images.back(), 0) << record.ProcessName;
  }
  // Rows 0 and 1 are notepad.exe and regedit.exe under the default process sort.
  EXPECT_NE(images[0], images[1]) << "notepad.exe and regedit.exe, two programs with icons of their own";
}

// One run of header clicks: clicks are header texts, clicked in order; arrowColumn is the native
// column the arrow should end on and up says ascending.
struct SortCase {
  const char* name;
  Strings clicks;  // header texts
  int arrowColumn;
  bool up;
};

class SortArrowTest : public WindowTest, public ::testing::WithParamInterface<SortCase> {
 protected:
  // Sends the header's HDN_ITEMCLICKW notification to the list, as the header would on a click; an
  // unknown text fails the ASSERT, which returns from this helper only.
  void ClickHeader(const std::string& text) {
    const Strings headers = HeaderTexts();
    const auto found = std::find(headers.begin(), headers.end(), text);
    ASSERT_NE(found, headers.end()) << text;
    NMHEADERW click{};
    click.hdr.hwndFrom = Header();
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(Header()));
    click.hdr.code = HDN_ITEMCLICKW;
    click.iItem = static_cast<int>(found - headers.begin());
    SendMessageA(List(), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    Pump();
  }
};

TEST_P(SortArrowTest, HeaderClicksMoveTheArrowAndSortTheRows) {
  const SortCase& c = GetParam();
  Start(MixedRows(), MixedUdp());
  // Every case starts from the default sort: native column 0 ascending.
  ASSERT_EQ(SortArrow(), (std::pair<int, bool>{0, true}));
  for (const std::string& header : c.clicks) {
    ClickHeader(header);
  }
  EXPECT_EQ(SortArrow(), (std::pair<int, bool>{c.arrowColumn, c.up}));
  // The arrow's native column must map to the tree's sort column.
  EXPECT_EQ(form->VTS.Header().SortColumn(), ListPeer().TreeColumn(c.arrowColumn));
  // The control shows the rows in the tree's new order.
  for (int row = 0; row < ItemCount(); ++row) {
    // Each row's cell in the arrow column must equal the tree's text for that row, so the control
    // follows the tree's new order.
    EXPECT_EQ(CellText(row, c.arrowColumn), form->VTS.GetText(form->VTS.NodeAt(static_cast<std::size_t>(row)),
                                                              form->VTS.Header().SortColumn()));
  }
}

// Traced: 进程 is already ascending, so one click makes it descending; from descending, 本地端口 starts
// ascending, and from ascending, 状态 starts descending, since clicking 管理 leaves the sort alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SortArrowTest,
    ::testing::Values(SortCase{"ProcessOnceSortsDescending", {"进程"}, 0, false},
                      SortCase{"ProcessTwiceSortsAscending", {"进程", "进程"}, 0, true},
                      SortCase{"AnotherColumnFlipsTheDirection", {"进程", "本地端口"}, 3, true},
                      SortCase{"ThatColumnAgain", {"进程", "本地端口", "本地端口"}, 3, false},
                      SortCase{"ManageColumnIsIgnored", {"管理"}, 0, true},
                      SortCase{"StateAfterManage", {"管理", "状态"}, 7, false}),
    ParamName{});

// The selected row keeps its selection and the focus, found anew by the
// control, when a refresh moves it; when it vanishes, the first row takes them.
TEST_F(WindowTest, SelectionFollowsItsRowAcrossRefreshes) {
  // Sorted by process: b, c, d; row 1 is c.exe.
  FileTable rows = {Row("b.exe", "2"), Row("c.exe", "3"), Row("d.exe", "4")};
  Start(rows);
  SelectRow(1);
  ASSERT_EQ(CellText(NativeSelected(), 0), "c.exe");
  const ui::TTreeListNode* chosen = form->VTS.SelectedNode();
  ASSERT_EQ(form->VTS.FocusedNode(), chosen);

  // a.exe sorts first, moving c.exe to native row 2; the same node pointer must stay selected and
  // focused.
  rows.push_back(Row("a.exe", "1"));
  Refresh(rows);
  EXPECT_EQ(ItemCount(), 4);
  EXPECT_EQ(form->VTS.SelectedNode(), chosen);
  EXPECT_EQ(NativeSelected(), 2);
  EXPECT_EQ(NativeFocused(), 2);
  EXPECT_EQ(CellText(2, 0), "c.exe");

  // c.exe is gone, so selection and focus fall to row 0.
  Refresh({Row("a.exe", "1"), Row("b.exe", "2"), Row("d.exe", "4")});
  EXPECT_EQ(ItemCount(), 3);
  EXPECT_EQ(NativeSelected(), 0);
  EXPECT_EQ(NativeFocused(), 0);
  EXPECT_EQ(form->VTS.SelectedNode(), form->VTS.NodeAt(0));
}

// A cell's pixel as the list paints it, 0xRRGGBB.
std::uint32_t CellPixel(const Pixels& painting, const RECT& cell, int x) {
  // A negative x counts from the cell's right edge, so -4 reads four pixels inside it; y is the
  // cell's middle line.
  return painting.At(x < 0 ? cell.right + x : cell.left + x, (cell.top + cell.bottom) / 2);
}

// Packs a TColor into 0xRRGGBB, the form Pixels gives, so the two can be compared.
std::uint32_t Rgb(ui::TColor color) {
  return (std::uint32_t{ui::RedOf(color)} << 16) | (std::uint32_t{ui::GreenOf(color)} << 8) | ui::BlueOf(color);
}

// A refresh that adds, changes and removes rows paints them green, yellow
// and red. The selected row keeps the selection's colour, the same as on a
// plain row, and shows its highlight as a stripe at its left edge.
TEST_F(WindowTest, ARefreshPaintsAddedChangedAndGoneRowsInTheirColours) {
  // Set before Start so the window colours the changes of each refresh.
  highlightChanges = true;
  Start({Row("a.exe", "1", 2), Row("b.exe", "2"), Row("c.exe", "3")});
  SelectRow(0);
  // a.exe changes its third field, b.exe goes and d.exe comes; the gone row is still listed, so
  // four rows: a (changed), b (gone), c (plain), d (added).
  Refresh({Row("a.exe", "1", 5), Row("c.exe", "3"), Row("d.exe", "4")});
  ASSERT_EQ(ItemCount(), 4);
  ASSERT_EQ(CellText(NativeSelected(), 0), "a.exe");
  // LVM_GETSUBITEMRECT takes the subitem index in top and the rectangle kind in left on input.
  const auto cell = [this](int row, int nativeColumn) {
    RECT rect{};
    rect.top = nativeColumn;
    rect.left = LVIR_BOUNDS;
    SendMessageA(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return rect;
  };
  // Native column 3 is 本地端口.
  constexpr int kLocalPort = 3;
  Pixels painting = PaintedClient(List());
  struct Expected {
    int row;
    ui::TColor colour;
  };
  for (const Expected e : {Expected{1, forms::kGoneRowColor}, Expected{2, ui::clWhite},
                           Expected{3, forms::kAddedRowColor}}) {
    // Sampled four pixels inside the right edge of the local port cell, beside its text.
    EXPECT_EQ(CellPixel(painting, cell(e.row, kLocalPort), -4), Rgb(e.colour)) << CellText(e.row, 0);
  }
  // The selected changed row shows the selection colour instead of the changed colour, and its
  // stripe three pixels inside the left edge of column 0.
  const std::uint32_t selection = CellPixel(painting, cell(0, kLocalPort), -4);
  EXPECT_NE(selection, Rgb(forms::kChangedRowColor));
  EXPECT_EQ(CellPixel(painting, cell(0, 0), 3), Rgb(forms::kChangedStripeColor));

  // With the selection moved to the plain row 2, that row takes the same selection colour and no
  // stripe, and row 0 shows the changed colour again.
  SelectRow(2);
  Pump();
  painting = PaintedClient(List());
  EXPECT_EQ(CellPixel(painting, cell(2, kLocalPort), -4), selection);
  EXPECT_NE(CellPixel(painting, cell(2, 0), 3), Rgb(forms::kChangedStripeColor));
  EXPECT_EQ(CellPixel(painting, cell(0, kLocalPort), -4), Rgb(forms::kChangedRowColor));
}

// Rows come and go above the view: the selected row stays at its height.
TEST_F(WindowTest, ARefreshKeepsTheSelectedRowAtItsHeight) {
  FileTable rows;
  // Three hundred b.exe rows with ports 1000 to 1299.
  for (int i = 0; i < 300; ++i) {
    rows.push_back(Row("b.exe", std::to_string(1000 + i)));
  }
  Start(rows);
  const auto rowTop = [this](int row) {
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageA(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    return bounds.top;
  };
  // LVM_SCROLL takes pixels here, so this scrolls about 120 rows.
  SendMessageA(List(), LVM_SCROLL, 0, 120 * (rowTop(1) - rowTop(0)));
  Pump();
  const int top = static_cast<int>(SendMessageA(List(), LVM_GETTOPINDEX, 0, 0));
  // Above 100, so rows 10 and 11 lie above the view.
  ASSERT_GT(top, 100);
  SelectRow(top + 3);
  const std::string selected = CellText(top + 3, 3);
  const int height = rowTop(top + 3);

  // Two rows go above it, five come that sort before every row.
  for (const int row : {10, 11}) {
    const std::string port = CellText(row, 3);
    std::erase_if(rows, [&](const File_Rec& entry) { return entry.LocalPort == port; });
  }
  // Net three rows more above it: two gone, five added. The selected row goes from top + 3 to top
  // + 6, and the top index from top to top + 3, so its pixel height stays the same.
  for (int i = 1; i <= 5; ++i) {
    rows.push_back(Row("a.exe", std::to_string(i)));
  }
  Refresh(rows);
  ASSERT_EQ(NativeSelected(), top + 6);
  EXPECT_EQ(CellText(NativeSelected(), 3), selected);
  EXPECT_EQ(rowTop(NativeSelected()), height);
  EXPECT_EQ(SendMessageA(List(), LVM_GETTOPINDEX, 0, 0), top + 3);
}

TEST_F(WindowTest, MouseAndKeysMoveTheTreesSelection) {
  Start(MixedRows(), MixedUdp());
  // A click on row 2, column 1 moves both the tree's selection and its focus.
  ClickCell(2, 1);
  EXPECT_EQ(form->VTS.SelectedNode(), form->VTS.NodeAt(2));
  EXPECT_EQ(form->VTS.FocusedNode(), form->VTS.NodeAt(2));
  EXPECT_EQ(NativeSelected(), 2);

  SetFocus(List());
  // The down key moves them one row, to row 3.
  SendMessageA(List(), WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  EXPECT_EQ(form->VTS.SelectedNode(), form->VTS.NodeAt(3));
  EXPECT_EQ(form->VTS.FocusedNode(), form->VTS.NodeAt(3));
}

TEST_F(WindowTest, DraggedColumnWidthReachesTheTreeWithinItsLimits) {
  Start(MixedRows(), MixedUdp());
  // Sets a header item's width as the end of a drag would, then pumps so the tree hears of it.
  const auto setWidth = [&](int native, int width) {
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    item.cxy = width;
    SendMessageA(Header(), HDM_SETITEMA, static_cast<WPARAM>(native), reinterpret_cast<LPARAM>(&item));
    Pump();
  };
  setWidth(0, 200);
  // In this layout native column 0 is tree column 1.
  EXPECT_EQ(form->VTS.Header().Columns()[1].Width, 200);
  EXPECT_EQ(SendMessageA(List(), LVM_GETCOLUMNWIDTH, 0, 0), 200);

  const int manage = ListPeer().NativeColumn(ColumnIndex(Col::Manage));
  // The manage column asks for 90; tree column 9 keeps 40 and the control is set back to it.
  setWidth(manage, 90);
  EXPECT_EQ(form->VTS.Header().Columns()[9].Width, 40);
  EXPECT_EQ(SendMessageA(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(manage), 0), 40);
}

// Typed letters find the next row whose sort column begins with them; a
// pause longer than the timeout starts a new search.
TEST_F(WindowTest, TypingSearchesTheSortColumn) {
  // Sorted by process; "br" must pass beta.exe by and stop on bravo.exe.
  Start({Row("alpha.exe", "1"), Row("beta.exe", "2"), Row("bravo.exe", "3"), Row("charlie.exe", "4")});
  SetFocus(List());
  const auto type = [&](const std::string& letters) {
    for (const char letter : letters) {
      // Posted, so the letters pass through the queue and Pump dispatches them in order.
      PostMessageA(List(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(letter)), 0);
    }
    Pump();
  };
  type("br");
  EXPECT_EQ(CellText(NativeFocused(), 0), "bravo.exe");
  EXPECT_EQ(form->VTS.SelectedNode(), form->VTS.NodeAt(2));
  // The 400 ms pause is meant to outlast the search timeout, so "C" starts afresh; it finds
  // charlie.exe in spite of the case.
  Sleep(400);
  type("C");
  EXPECT_EQ(CellText(NativeFocused(), 0), "charlie.exe");
  Sleep(400);
  type("zz");
  EXPECT_EQ(CellText(NativeFocused(), 0), "charlie.exe") << "nothing found: the focus stays";
}

TEST_F(WindowTest, CutCellsTipTheirWholeText) {
  File_Rec longName = Row("a-program-whose-name-is-far-too-long-for-its-column.exe", "1");
  Start({longName, Row("b.exe", "2")});
  // Only a cell cut short by its column has a tip; a short cell, another column and a row past the
  // end give an empty one.
  EXPECT_EQ(ListPeer().CellTip(0, 0), longName.ProcessName);
  EXPECT_EQ(ListPeer().CellTip(1, 0), "");
  EXPECT_EQ(ListPeer().CellTip(0, 1), "");
  EXPECT_EQ(ListPeer().CellTip(5, 0), "") << "no row";
}

// The control's own painting, with the glyph of the manage column painted
// after each cell.
TEST_F(WindowTest, ManageCellsShowTheGlyph) {
  Start(MixedRows(), MixedUdp());
  // Wide enough that the manage column is whole in view.
  RECT frame{};
  // Widens the window by 300 pixels so the manage column lies whole in the client area.
  GetWindowRect(Window(*form), &frame);
  SetWindowPos(Window(*form), nullptr, 0, 0, frame.right - frame.left + 300, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  RECT client{};
  GetClientRect(List(), &client);
  // A top-down 32-bit DIB (negative height) the size of the client area, so pixel (x, y) is at y *
  // width + x.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(dc, canvas);
  // The list paints its client area into the memory DC; GdiFlush makes sure the bits are written
  // before they are read.
  SendMessageA(List(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const auto pixel = [&](int x, int y) {
    // A 32-bit DIB pixel read as a uint32 gives 0x00RRGGBB; the mask drops the top byte.
    return static_cast<const std::uint32_t*>(bits)[y * client.right + x] & 0xFFFFFF;
  };

  // Loaded from the program's resources as a DIB section, so its bits can be read directly.
  const HBITMAP glyph = static_cast<HBITMAP>(LoadImageA(
      GetModuleHandleA(nullptr), forms::kManageGlyph.Name.data(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(glyph, nullptr);
  DIBSECTION section{};
  GetObjectA(glyph, sizeof section, &section);
  const int manage = ListPeer().NativeColumn(ColumnIndex(Col::Manage));
  for (int row = 0; row < ItemCount(); ++row) {
    RECT cell{};
    cell.top = manage;
    cell.left = LVIR_BOUNDS;
    SendMessageA(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    int same = 0;
    for (int y = 0; y < forms::kManageGlyph.Height; ++y) {
      for (int x = 0; x < forms::kManageGlyph.Width; ++x) {
        // Read as a bottom-up 24-bit bitmap: screen row y is stored row Height - 1 - y, and its
        // three bytes, blue, green, red, are packed like the canvas pixel.
        const auto* source = static_cast<const std::uint8_t*>(section.dsBm.bmBits) +
                             (forms::kManageGlyph.Height - 1 - y) * section.dsBm.bmWidthBytes + x * 3;
        const std::uint32_t expected = source[0] | (source[1] << 8) | (source[2] << 16);
        // The glyph is expected at 12 pixels right and 3 down from the cell's top-left corner, and
        // each of its pixels must match.
        same += pixel(cell.left + 12 + x, cell.top + 3 + y) == expected ? 1 : 0;
      }
    }
    EXPECT_EQ(same, forms::kManageGlyph.Width * forms::kManageGlyph.Height) << "row " << row;
  }
  // The canvas is put back out of the DC before it is deleted, since a bitmap selected into a DC
  // cannot be deleted.
  DeleteObject(glyph);
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
}

// A hundred thousand rows: the control takes their number, shows their cells,
// and keeps the selected row across a refresh that changes a tenth of them.
TEST_F(WindowTest, HundredThousandRowsFillAndRefresh) {
  constexpr int kRows = 100000;
  FileTable rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    // Even entries notepad.exe and odd regedit.exe, with local ports 10000 + i, so each port names
    // one entry.
    File_Rec entry = Row(i % 2 == 0 ? "notepad.exe" : "regedit.exe", std::to_string(10000 + i));
    entry.RemotePort = std::to_string(i);
    rows.push_back(std::move(entry));
  }
  Start(rows);
  ASSERT_EQ(ItemCount(), kRows);
  // The row of entry 1, which the refresh keeps: found through the list
  // itself, its local port (the ListView's column 3) read once through the
  // ListView.
  const std::string chosenPort = "10001";
  // A linear search of the tree for port 10001, entry 1, wherever the sort placed it.
  int chosenRow = 0;
  while (chosenRow < kRows && form->VTS.GetText(form->VTS.NodeAt(static_cast<std::size_t>(chosenRow)),
                                                ColumnIndex(Col::LocalPort)) != chosenPort) {
    ++chosenRow;
  }
  ASSERT_LT(chosenRow, kRows);
  EXPECT_EQ(CellText(chosenRow, 3), chosenPort);
  SelectRow(chosenRow);
  const ui::TTreeListNode* chosen = form->VTS.SelectedNode();
  ASSERT_EQ(chosen, form->VTS.NodeAt(static_cast<std::size_t>(chosenRow)));

  // Every tenth entry (0, 10, 20...) gets a new port and the last 5000 entries are dropped; entry
  // 1 is neither.
  for (int i = 0; i < kRows; i += 10) {
    rows[static_cast<std::size_t>(i)].LocalPort = "new" + std::to_string(i);
  }
  rows.resize(kRows - 5000);
  Refresh(rows);
  // The control's item count follows the tree's, 95,000.
  EXPECT_EQ(ItemCount(), static_cast<int>(form->VTS.TotalCount()));
  EXPECT_EQ(ItemCount(), kRows - 5000);
  ASSERT_EQ(form->VTS.SelectedNode(), chosen);
  EXPECT_EQ(NativeSelected(), static_cast<int>(form->VTS.Index(chosen)));
  EXPECT_EQ(CellText(NativeSelected(), 3), chosenPort);
  const int last = ItemCount() - 1;
  // The last row checks the far end of the list, with native column 0 against tree column 1.
  EXPECT_EQ(CellText(last, 0), form->VTS.GetText(form->VTS.NodeAt(static_cast<std::size_t>(last)), 1));
}

// ---- Over the machine's own endpoints -----------------------------------------

class OwnListener {
 public:
  // Binds to port 0 on the loopback, so the system picks a free port; getsockname reads back
  // which.
  OwnListener() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    listen(socket_, 1);
    int size = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  OwnListener(const OwnListener&) = delete;
  OwnListener& operator=(const OwnListener&) = delete;
  // WSACleanup only pairs a WSAStartup that succeeded.
  ~OwnListener() {
    closesocket(socket_);
    if (started_) {
      WSACleanup();
    }
  }
  std::string Port() const { return std::to_string(port_); }

 private:
  bool started_ = false;
  SOCKET socket_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
};

TEST(RealSnapshotWindowTest, WindowShowsTheMachinesEndpoints) {
  // Listening before the form takes its snapshot, and alive until the checks end.
  const OwnListener listener;
  SnapshotSources sources = MakeSystemSources();
  SystemSnapshots snapshots;
  FakeWindowThread windowThread;
  CallLog calls;
  TempFolder folder;
  std::unique_ptr<ui::ImageListPeer> imageLists = ui::MakeImageListPeer();
  std::unique_ptr<SystemIcons> icons = MakeSystemIcons();
  win32::IniSettingsFile settings(folder.Path() + "Portolan.ini");
  FakeDesktopShell shell(calls);
  FakeMessageBoxes messages(calls);
  FakePlaces places(calls);
  FakeProcesses processes(calls);
  FakeClipboard clipboard(calls);
  FakeFileManager files(calls);
  FakeFormWindows windows(calls);
  RecordingErrors errors;
  RecordingMenus menus;
  win32::peers::PeerContext context{errors, menus, win32::peers::Dpi(96)};
  TFormPortolan form(Desktop{snapshots, *sources.Privilege, *imageLists, *icons, settings, shell, messages,
                             places, processes, clipboard, files, windows, windowThread});
  // DoCreate builds the form over the real snapshot sources; the peers are made after it, from the
  // form as it stands.
  form.DoCreate();
  const win32::peers::FormPeers peers(form, context);
  const HWND list = peers.WindowOf(form.VTS);

  // The control's count, the tree's total and the net count label must all agree.
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(count, static_cast<int>(form.VTS.TotalCount()));
  EXPECT_EQ(WindowText(peers.WindowOf(form.LabNetCount)), std::to_string(count));
  bool found = false;
  for (std::size_t row = 0; row < form.VTS.TotalCount(); ++row) {
    const TMyRec& record = std::as_const(form.VTS).NodeData(*form.VTS.NodeAt(row));
    // The test's own listener must appear as a row on its port in state 监听.
    found = found || (record.LocalPort == listener.Port() && record.State == "监听");
  }
  EXPECT_TRUE(found) << "the test's own listener on port " << listener.Port();
  EXPECT_TRUE(errors.Shown.empty());
}

}  // namespace
}  // namespace portolan::testing
