// The details dialog as its description lays it out, and its own handlers.

#include "procinfo/form_proc_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/desktop/fake_desktop.h"
#include "tests/param_name.h"
#include "tests/ui/recording_peer.h"

namespace portolan::testing {
namespace {

using ui::TBounds;

// Members are built in the order declared, so calls exists before files records into it, and files
// exists before dialog is given it; the dialog is made with no owner.
class DialogTest : public ::testing::Test {
 protected:
  CallLog calls;
  FakeFileManager files{calls};
  TFormProcInfo dialog{nullptr, files};
};

// Panel1 is the form's only direct control and covers the whole 425 by 237 client area, so every
// other control is placed in panel coordinates.
TEST_F(DialogTest, TheWindowAsItOpens) {
  EXPECT_EQ(dialog.Name(), "FormProcInfo");
  EXPECT_EQ(dialog.Caption(), "进程详细信息");
  EXPECT_EQ(dialog.ClientWidth(), 425);
  EXPECT_EQ(dialog.ClientHeight(), 237);
  EXPECT_EQ(dialog.BorderStyle(), ui::TBorderStyle::Dialog);
  EXPECT_EQ(dialog.Position(), ui::TFormPosition::OwnerFormCenter);
  EXPECT_EQ(dialog.Font(), (ui::TFont{.Name = "Arial", .Height = -11}));
  EXPECT_EQ(dialog.Color(), ui::clBtnFace);
  EXPECT_EQ(dialog.Controls(), std::vector<ui::TControl*>{&dialog.Panel1});
  EXPECT_EQ(dialog.Panel1.Bounds(), (TBounds{0, 0, 425, 237}));
  EXPECT_EQ(dialog.Panel1.Color(), 0xF8F5ECU);  // RGB 236, 245, 248
  // Twelve is the number of entries in kPlaces, so a control added to the panel without a row in
  // that table fails here.
  EXPECT_EQ(dialog.Panel1.Controls().size(), 12U);
}

// The expected state of one panel control; tabOrder is -1 for every entry except EPath, BTNOK and
// BTNEndProc.
struct PlaceCase {
  const char* name;
  TBounds bounds;
  const char* caption;
  bool visible;
  bool enabled;
  int tabOrder;
};

// Each name is looked up with FindComponent and also becomes the test's parameter name through
// ParamName, so names must be unique and usable as identifiers.
const PlaceCase kPlaces[] = {
    {"Image1", {16, 16, 16, 16}, "", true, true, -1},
    {"LabExe", {80, 16, 0, 14}, "", true, true, -1},
    {"LabExeDes", {80, 45, 0, 14}, "", true, false, -1},  // greyed
    {"LabPID", {80, 69, 0, 14}, "", true, true, -1},
    {"Labcomp", {80, 91, 0, 14}, "", true, true, -1},
    {"Shape1", {8, 114, 409, 1}, "", true, true, -1},
    {"Label5", {10, 121, 54, 14}, "文件路径: ", true, true, -1},
    {"EPath", {8, 140, 409, 20}, "", true, true, 1},
    {"LabLocate", {12, 179, 48, 14}, "定位文件", true, true, -1},
    {"Shape2", {8, 198, 409, 1}, "", true, true, -1},
    {"BTNOK", {321, 202, 97, 26}, "确定", true, true, 0},  // takes the focus first
    {"BTNEndProc", {208, 203, 97, 26}, "结束进程", false, true, 2},
};

// Each case gets a fresh dialog from DialogTest, so no case sees changes made by another.
class PlaceTest : public DialogTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, OnThePanelWhereTheDescriptionPutsIt) {
  const PlaceCase& c = GetParam();
  // The cast gives null when no component has the name or when it is not a control; the ASSERT
  // stops the case before the pointer is used.
  const auto* control = dynamic_cast<const ui::TControl*>(dialog.FindComponent(c.name));
  ASSERT_NE(control, nullptr);
  // The parent is checked as well as the bounds, because the same bounds on the form itself would
  // put the control in a different place.
  EXPECT_EQ(control->Parent(), &dialog.Panel1);
  EXPECT_EQ(control->Bounds(), c.bounds);
  EXPECT_EQ(control->Caption(), c.caption);
  EXPECT_EQ(control->Visible(), c.visible);
  EXPECT_EQ(control->Enabled(), c.enabled);
  EXPECT_EQ(control->TabOrder(), c.tabOrder);
}

INSTANTIATE_TEST_SUITE_P(Controls, PlaceTest, ::testing::ValuesIn(kPlaces), ParamName());

TEST_F(DialogTest, TheLooksOfTheControls) {
  // The four the main window fills are as wide as their texts, as the peer measures them.
  for (const ui::TLabel* label : {&dialog.LabExe, &dialog.LabExeDes, &dialog.LabPID, &dialog.Labcomp}) {
    EXPECT_TRUE(label->AutoSize()) << label->Name();
  }
  // Label5 keeps its fixed width of 54 from the table and does not size itself to its text.
  EXPECT_FALSE(dialog.Label5.AutoSize());
  EXPECT_TRUE(dialog.LabExe.Font().Bold);
  EXPECT_EQ(dialog.LabExe.Font().Height, -11);
  // The expected font sets only Color and Underline, so every other field must equal the default
  // of TFont.
  EXPECT_EQ(dialog.LabLocate.Font(), (ui::TFont{.Color = ui::clBlue, .Underline = true}));
  EXPECT_EQ(dialog.LabLocate.Cursor(), ui::TCursor::HandPoint);
  EXPECT_TRUE(dialog.EPath.ReadOnly());
  EXPECT_TRUE(dialog.EPath.Flat());
  EXPECT_EQ(dialog.EPath.Color(), 0xEBEBEBU);  // RGB 235, 235, 235
  for (const ui::TShape* line : {&dialog.Shape1, &dialog.Shape2}) {
    EXPECT_EQ(line->PenColor(), 0xDBD3C4U) << line->Name();  // RGB 196, 211, 219
  }
  for (const ui::TGlyphButton* button : {&dialog.BTNOK, &dialog.BTNEndProc}) {
    EXPECT_EQ(button->Color(), 0xEEDAD1U) << button->Name();
    EXPECT_EQ(button->HighlightColor(), 0xF48D6AU) << button->Name();
    EXPECT_EQ(button->HotTrackColor(), 0x3CC7FFU) << button->Name();
    EXPECT_TRUE(button->Glyph().Name.empty()) << button->Name();
  }
}

// OK, the close box and Escape all close it, and it is released however it closed.
TEST_F(DialogTest, ClosesWithOKAndIsReleasedHoweverItCloses) {
  RecordingPeer peer(dialog);
  // Clicking OK before the dialog is shown still closes it, recorded as Closed, and sets the close
  // action to Free.
  dialog.BTNOK.Click();
  EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::Free);
  // ShowModal sets the action back to None, which shows that Free is set by each close and not
  // left over from the first one.
  dialog.ShowModal();
  EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::None);
  EXPECT_TRUE(dialog.Close());
  EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::Free);
  EXPECT_EQ(peer.Changes,
            (std::vector<ui::TChange>{ui::TChange::Closed, ui::TChange::ShowModal, ui::TChange::Closed}));
}

// Of the three clicks only LabLocate's reaches the file manager, with the edit's text passed
// through unchanged; BTNEndProc and LabExe add no call, and none of them closes the dialog.
TEST_F(DialogTest, TheLinkSelectsTheFileOfThePathShown) {
  dialog.EPath.SetText("C:\\Apps\\app.exe");
  dialog.LabLocate.Click();
  dialog.BTNEndProc.Click();  // has no handler
  dialog.LabExe.Click();
  EXPECT_EQ(calls, CallLog{"select C:\\Apps\\app.exe"});
  EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::None);
}

}  // namespace
}  // namespace portolan::testing
