// The main window as its description lays it out, and as it follows a new
// size.

#include <gtest/gtest.h>

#include "mainwindow/settings.h"
#include "tests/mainwindow/list_fixture.h"

namespace portolan::testing {
namespace {

using ui::TBounds;

class LayoutTest : public ListTest {
 protected:
  LayoutTest() { Fill({}); }
};

TEST_F(LayoutTest, TheWindowAsItStarts) {
  EXPECT_EQ(form.Caption(), "Portolan V1.0(网络连接查看器)");
  EXPECT_EQ(form.ClientWidth(), 746);
  EXPECT_EQ(form.ClientHeight(), 433);
  EXPECT_EQ(form.MinWidth(), 672);
  EXPECT_EQ(form.MinHeight(), 200);
  EXPECT_EQ(form.MinClientWidth(), 744);
  EXPECT_EQ(form.BorderStyle(), ui::TBorderStyle::Sizeable);
  EXPECT_EQ(form.Position(), ui::TFormPosition::DesktopCenter);
}

TEST_F(LayoutTest, PanelsAtTopAndBottomTheListBetween) {
  EXPECT_EQ(form.PTop.Bounds(), (TBounds{0, 0, 746, 34}));
  EXPECT_EQ(form.PBottom.Bounds(), (TBounds{0, 405, 746, 28}));
  EXPECT_EQ(form.VTS.Bounds(), (TBounds{0, 34, 746, 371}));
  // Inside the panel's one-pixel edge, home page rightmost, help to its left.
  EXPECT_EQ(form.BTNHomePage.Bounds(), (TBounds{659, 1, 86, 32}));
  EXPECT_EQ(form.BTNHelp.Bounds(), (TBounds{585, 1, 74, 32}));
  EXPECT_EQ(form.BTNOptions.Bounds(), (TBounds{511, 1, 74, 32}));
  EXPECT_EQ(form.BTNRefresh.Bounds(), (TBounds{553, 1, 80, 26}));
  EXPECT_EQ(form.BTNEndPro.Bounds(), (TBounds{633, 1, 110, 26}));
  EXPECT_EQ(form.CBShowInfo.Bounds(), (TBounds{755, 6, 166, 17}));  // beyond the first width
}

// The peers measure the labels' texts; the sentence then lines up.
TEST_F(LayoutTest, TheCountSentenceLinesUpAsItsLabelsGrow) {
  const int widths[] = {36, 7, 200, 7, 48};
  ui::TLabel* labels[] = {&form.Label1, &form.LabAppCount, &form.Label3, &form.LabNetCount, &form.Label5};
  for (std::size_t i = 0; i < std::size(labels); ++i) {
    EXPECT_TRUE(labels[i]->AutoSize());
    labels[i]->SetWidth(widths[i]);
  }
  form.LabAppCount.SetWidth(21);  // "123"

  int left = 1;
  for (ui::TLabel* label : labels) {
    EXPECT_EQ(label->Bounds().Left, left) << label->Name();
    EXPECT_EQ(label->Bounds().Top, 1);
    EXPECT_EQ(label->Bounds().Height, 32);
    left += label->Bounds().Width;
  }
  EXPECT_EQ(form.Label5.Bounds().Left, 1 + 36 + 21 + 200 + 7);
}

TEST_F(LayoutTest, ANewSizeStretchesTheListAndKeepsTheBottomControlsInPlace) {
  form.SetClientSize(900, 500);
  EXPECT_EQ(form.PTop.Bounds(), (TBounds{0, 0, 900, 34}));
  EXPECT_EQ(form.PBottom.Bounds(), (TBounds{0, 472, 900, 28}));
  EXPECT_EQ(form.VTS.Bounds(), (TBounds{0, 34, 900, 438}));
  EXPECT_EQ(form.BTNHomePage.Bounds(), (TBounds{813, 1, 86, 32}));
  EXPECT_EQ(form.BTNRefresh.Bounds(), (TBounds{553, 1, 80, 26}));
}

// At the least width the bottom panel's buttons lie whole inside its edge.
TEST_F(LayoutTest, TheLeastWidthShowsTheBottomButtonsWhole) {
  form.SetClientSize(form.MinClientWidth(), form.ClientHeight());
  const int inside = form.PBottom.AlignRect().Right;
  for (const ui::TGlyphButton* button : {&form.BTNRefresh, &form.BTNEndPro}) {
    EXPECT_LE(button->Bounds().Left + button->Bounds().Width, inside) << button->Name();
  }
  form.SetClientSize(form.MinClientWidth() - 1, form.ClientHeight());
  EXPECT_GT(form.BTNEndPro.Bounds().Left + form.BTNEndPro.Bounds().Width, form.PBottom.AlignRect().Right);
}

// Each option: its key's tag on its check box, the box's default, and a
// check item of the box's caption and tag in the options menu, in order;
// then the options of the menu alone, each checked in a new window.
TEST_F(LayoutTest, EachOptionHasItsBoxKeyDefaultAndMenuItem) {
  struct Option {
    const ui::TCheckBox* box;
    bool defaultValue;
  };
  const Option options[] = {
      {&form.CBShowLocal, true}, {&form.CBAutoRefresh, false}, {&form.CBAlwaysTop, true}, {&form.CBShowInfo, false}};
  FakeDesktop freshDesktop;
  const TFormPortolan fresh(freshDesktop.Get());
  struct ItemAlone {
    const ui::TMenuItem* item;
    std::string_view caption;
    std::string_view key;
  };
  const ItemAlone alone[] = {{&fresh.NShowIPv6, "显示IPv6连接", "ShowIPv6"},
                             {&fresh.NHighlightChanges, "高亮显示变化", "HighlightChanges"},
                             {&fresh.NResolveNames, "解析主机名", "ResolveNames"}};
  // The check boxes' items, the items of the options without a box, then a
  // line and the item that starts the program again as an administrator.
  const std::vector<ui::TMenuItem*>& items = fresh.PmOptions.Items();
  ASSERT_EQ(items.size(), std::size(options) + std::size(alone) + 2);
  for (std::size_t i = 0; i < std::size(alone); ++i) {
    const ui::TMenuItem& item = *items[std::size(options) + i];
    SCOPED_TRACE(alone[i].key);
    EXPECT_EQ(&item, alone[i].item);
    EXPECT_EQ(item.Caption(), alone[i].caption);
    ASSERT_NE(FindOption(item.Tag()), nullptr);
    EXPECT_EQ(FindOption(item.Tag())->key, alone[i].key);
    EXPECT_TRUE(item.IsCheckItem());
    EXPECT_TRUE(item.Checked());
  }
  EXPECT_TRUE(items[std::size(options) + std::size(alone)]->IsLine());
  EXPECT_EQ(items.back()->Caption(), "以管理员身份重新运行");
  EXPECT_FALSE(items.back()->IsCheckItem());
  for (std::size_t i = 0; i < std::size(options); ++i) {
    const ui::TCheckBox& box = *options[i].box;
    SCOPED_TRACE(box.Name());
    EXPECT_EQ(box.Tag(), kOptionKeys[i].tag);
    EXPECT_EQ(box.Checked(), options[i].defaultValue);
    EXPECT_EQ(items[i]->Caption(), box.Caption());
    EXPECT_EQ(items[i]->Tag(), box.Tag());
    EXPECT_TRUE(items[i]->IsCheckItem());
    EXPECT_TRUE(items[i]->Enabled());
  }
}

TEST_F(LayoutTest, TheOptionsButtonLeftOfHelpOpensWithAltO) {
  EXPECT_EQ(form.BTNOptions.Caption(), "选项");
  EXPECT_EQ(form.BTNOptions.AltKey(), 'O');
  EXPECT_EQ(form.BTNOptions.Glyph().Name, "GLYPH_OPTIONS");
  EXPECT_LT(form.BTNOptions.Bounds().Left + form.BTNOptions.Bounds().Width, form.BTNHelp.Bounds().Left + 1);
}

TEST_F(LayoutTest, CountNumbersStandOutAndTheMailLinkLooksLikeOne) {
  EXPECT_TRUE(form.LabAppCount.Font().Bold);
  EXPECT_EQ(form.LabAppCount.Font().Color, ui::clRed);
  EXPECT_TRUE(form.LabNetCount.Font().Bold);
  EXPECT_EQ(form.LabNetCount.Font().Color, ui::clBlue);
  EXPECT_TRUE(form.RzURLLabel1.Font().Underline);
  EXPECT_EQ(form.RzURLLabel1.Font().Name, "Verdana");
  EXPECT_EQ(form.RzURLLabel1.Cursor(), ui::TCursor::HandPoint);
  EXPECT_FALSE(form.Timer1.Enabled());
  EXPECT_EQ(form.Timer1.Interval(), 10000);
}

}  // namespace
}  // namespace portolan::testing
