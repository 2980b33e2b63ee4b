// The component layer's controls: how aligned children are laid out, and
// the click, tick, close and modal semantics the form's handlers rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/controls/fake_image_lists.h"
#include "tests/ui/recording_peer.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/glyph_button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/menu.h"
#include "ui/panel.h"
#include "ui/timer.h"

namespace portolan::ui {
namespace {

class Layout : public ::testing::Test {
 protected:
  // Creates a panel owned by the form, parented to the given control or else to the form, and sets
  // its alignment and bounds; the assertions that follow read the bounds with no explicit layout
  // call in between.
  TControl& Child(const char* name, TAlign align, TBounds bounds, TControl* parent = nullptr) {
    TPanel& child = form.Create<TPanel>(name);
    child.SetParent(parent != nullptr ? parent : &form);
    child.Load({.align = align, .bounds = bounds});
    return child;
  }

  TForm form{nullptr, "form"};
};

TEST_F(Layout, SidesFillInwardsInTheOrderTheChildrenCame) {
  form.SetClientSize(400, 300);
  // Only the height of a Top child counts; its x, y and width are replaced, giving 0, 0, 400, 30.
  TControl& top = Child("top", TAlign::Top, {9, 9, 9, 30});
  TControl& bottom = Child("bottom", TAlign::Bottom, {0, 0, 0, 20});
  TControl& client = Child("client", TAlign::Client, {});
  TControl& right1 = Child("right1", TAlign::Right, {0, 0, 50, 0});
  TControl& right2 = Child("right2", TAlign::Right, {0, 0, 40, 0});
  TControl& left = Child("left", TAlign::Left, {0, 0, 60, 0});
  TControl& fixed = Child("fixed", TAlign::None, {5, 6, 7, 8});

  EXPECT_EQ(top.Bounds(), (TBounds{0, 0, 400, 30}));
  // Bottom sits at 300 - 20 = 280; Left takes 60 of the band between 30 and 280, which is 250
  // high.
  EXPECT_EQ(bottom.Bounds(), (TBounds{0, 280, 400, 20}));
  EXPECT_EQ(left.Bounds(), (TBounds{0, 30, 60, 250}));
  // Right children stack inwards in creation order: right1 sits at 400 - 50 = 350 and right2 at
  // 350 - 40 = 310.
  EXPECT_EQ(right1.Bounds(), (TBounds{350, 30, 50, 250}));
  EXPECT_EQ(right2.Bounds(), (TBounds{310, 30, 40, 250}));
  // Client was created before the left and right children, yet it fills what they leave, from 60
  // to 310.
  EXPECT_EQ(client.Bounds(), (TBounds{60, 30, 250, 250}));
  EXPECT_EQ(fixed.Bounds(), (TBounds{5, 6, 7, 8}));

  // Resizing lays the children out again: bottom moves to 100 - 20 = 80, and the client becomes
  // 500 - 60 - 90 = 350 wide and 80 - 30 = 50 high.
  form.SetClientSize(500, 100);
  EXPECT_EQ(bottom.Bounds(), (TBounds{0, 80, 500, 20}));
  EXPECT_EQ(client.Bounds(), (TBounds{60, 30, 350, 50}));
  EXPECT_EQ(fixed.Bounds(), (TBounds{5, 6, 7, 8}));
}

TEST_F(Layout, MarginsKeepSpaceFreeRoundAnAlignedChild) {
  form.SetClientSize(400, 40);
  TPanel& left = form.Create<TPanel>("left");
  left.SetParent(&form);
  left.Load({.align = TAlign::Left, .margins = {.Left = 8, .Right = 2}, .bounds = {0, 0, 50, 0}});
  TPanel& right = form.Create<TPanel>("right");
  right.SetParent(&form);
  right.Load({.align = TAlign::Right, .bounds = {0, 0, 60, 0}});
  TPanel& client = form.Create<TPanel>("client");
  client.SetParent(&form);
  client.Load({.align = TAlign::Client, .margins = {.Left = 4, .Top = 9, .Right = 6, .Bottom = 9}});

  // Left starts at its left margin of 8, and its right margin of 2 pushes the client's band to
  // start at 60.
  EXPECT_EQ(left.Bounds(), (TBounds{8, 0, 50, 40}));
  EXPECT_EQ(right.Bounds(), (TBounds{340, 0, 60, 40}));
  // The client lies in the band from 60 to 340, inset by its margins: x = 60 + 4 = 64, width = 280
  // - 10 = 270, height = 40 - 18 = 22.
  EXPECT_EQ(client.Bounds(), (TBounds{64, 9, 270, 22})) << "between 60 and 340, inside its margins";
  left.SetVisible(false);
  // With left hidden the band starts at 0, so x = 4 and width = 340 - 4 - 6 = 330.
  EXPECT_EQ(client.Bounds(), (TBounds{4, 9, 330, 22})) << "a hidden child's margins go with it";
  form.SetClientSize(70, 40);
  // At width 70 the right panel sits at 10, so the client's band shrinks below its margins and its
  // width is clamped at 0.
  EXPECT_EQ(client.Bounds().Width, 0) << "no negative width";
}

TEST_F(Layout, AHiddenChildGivesUpItsPlaceAndAnEdgeNarrowsTheSpace) {
  form.SetClientSize(200, 100);
  TControl& panel = Child("panel", TAlign::Client, {});
  // A bevel width of 1 narrows the panel's inner space by 1 on every side, so its children start
  // at 1, 1 and are 100 - 2 = 98 high.
  panel.Load({.align = TAlign::Client, .bevelWidth = 1});
  TControl& first = Child("first", TAlign::Left, {0, 0, 30, 0}, &panel);
  TControl& second = Child("second", TAlign::Left, {0, 0, 20, 0}, &panel);
  EXPECT_EQ(first.Bounds(), (TBounds{1, 1, 30, 98}));
  EXPECT_EQ(second.Bounds(), (TBounds{31, 1, 20, 98}));

  first.SetVisible(false);
  EXPECT_EQ(second.Bounds(), (TBounds{1, 1, 20, 98}));
  first.SetVisible(true);
  first.SetWidth(45);  // a label measured anew
  // After the width change, second is placed at 1 + 45 = 46.
  EXPECT_EQ(second.Bounds(), (TBounds{46, 1, 20, 98}));
}

TEST_F(Layout, TooSmallASpaceGivesEmptyNotNegativeSizes) {
  form.SetClientSize(50, 20);
  TControl& top = Child("top", TAlign::Top, {0, 0, 0, 30});
  TControl& client = Child("client", TAlign::Client, {});
  // A Top child keeps its own height even when that exceeds the space; the client's remaining
  // height is clamped at 0.
  EXPECT_EQ(top.Bounds().Height, 30);
  EXPECT_EQ(client.Bounds().Height, 0);
}

// A button's Click called in code ignores Enabled and passes the button itself as the sender.
TEST(Clicks, AButtonClickedInCodeRunsEvenWhileDisabled) {
  TGlyphButton button(nullptr, "button");
  int clicks = 0;
  button.OnClick = [&](TComponent& sender) {
    EXPECT_EQ(&sender, &button);
    ++clicks;
  };
  button.SetEnabled(false);
  button.Click();
  EXPECT_EQ(clicks, 1);
}

// A menu item ignores Click while disabled, and a caption of "-" makes it a separator line.
TEST(Clicks, AMenuItemRunsItsCommandOnlyWhileEnabled) {
  TMenuItem item(nullptr, "item");
  item.Load({.caption = "&Open"});
  int clicks = 0;
  item.OnClick = [&](TComponent&) { ++clicks; };
  item.Click();
  item.SetEnabled(false);
  item.Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(item.IsLine());
  item.Load({.caption = "-"});
  EXPECT_TRUE(item.IsLine());
}

TEST(Clicks, ACheckBoxShowsItsNewStateBeforeItsHandlerRuns) {
  TCheckBox box(nullptr, "box");
  std::vector<std::string> seen;
  testing::RecordingPeer peer(box);
  peer.OnChange = [&](TChange what) { seen.push_back(what == TChange::Checked ? "shown" : "other"); };
  box.OnClick = [&](TComponent&) { seen.push_back("handler"); };
  box.Click();
  // The peer is told of the new checked state before OnClick runs.
  EXPECT_EQ(seen, (std::vector<std::string>{"shown", "handler"}));
  EXPECT_TRUE(box.Checked());
}

TEST(Edit, EveryNewTextIsShownThenRunsTheChangeHandlerOnce) {
  TEdit edit(nullptr, "edit");
  std::vector<std::string> seen;
  testing::RecordingPeer peer(edit);
  peer.OnChange = [&](TChange what) { seen.push_back(what == TChange::Caption ? "shown " + edit.Text() : "other"); };
  edit.OnChange = [&](TComponent&) { seen.push_back("handler " + edit.Text()); };
  edit.SetText("a");  // as the peer hands a key typed on
  // Setting the same text again neither notifies the peer nor runs the handler, while setting it
  // to empty counts as a change.
  edit.SetText("a");  // the same text: nothing
  edit.SetText("");   // set in code
  EXPECT_EQ(seen, (std::vector<std::string>{"shown a", "handler a", "shown ", "handler "}));
}

TEST(Timer, TicksOnlyWhileEnabledAndTellsThePeerEachChange) {
  TTimer timer(nullptr, "timer");
  timer.Load({.enabled = false, .interval = 10000});
  testing::RecordingPeer peer(timer);
  int ticks = 0;
  timer.OnTimer = [&](TComponent&) { ++ticks; };
  // A tick while disabled runs no handler.
  timer.Tick();
  timer.SetEnabled(true);
  timer.Tick();
  timer.SetEnabled(false);
  // Each SetEnabled is reported to the peer, even when it re-enables, and so is the interval
  // change.
  timer.SetEnabled(true);  // the period starts anew
  timer.SetInterval(500);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(peer.Changes,
            (std::vector<TChange>{TChange::Enabled, TChange::Enabled, TChange::Enabled, TChange::Interval}));
}

TEST(Form, ACloseAsksFirstThenLetsTheHandlerChooseWhatClosingDoes) {
  TForm form(nullptr, "form");
  testing::RecordingPeer peer(form);
  bool allow = false;
  TCloseAction chosen = TCloseAction::Hide;
  form.OnCloseQuery = [&](TComponent&, bool& canClose) { canClose = allow; };
  form.OnClose = [&](TComponent&, TCloseAction& action) { action = chosen; };

  // A refused close query makes Close return false.
  EXPECT_FALSE(form.Close());
  allow = true;
  chosen = TCloseAction::None;
  // An OnClose action of None cancels the close without notifying the peer.
  EXPECT_FALSE(form.Close());
  EXPECT_TRUE(peer.Changes.empty());
  chosen = TCloseAction::Free;
  // Only a close that goes through sends the peer a single Closed change and keeps the chosen
  // action.
  EXPECT_TRUE(form.Close());
  EXPECT_EQ(form.CloseAction(), TCloseAction::Free);
  EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Closed}));
}

// The peer's modal loop stands in a handler: it ends with the form's close.
TEST(Form, AModalShowingStartsOpenAndLastsUntilTheFormCloses) {
  TForm form(nullptr, "dialog");
  form.OnClose = [](TComponent&, TCloseAction& action) { action = TCloseAction::Free; };
  testing::RecordingPeer peer(form);
  std::vector<TCloseAction> atShow;
  peer.OnChange = [&](TChange what) {
    if (what == TChange::ShowModal) {
      // Every ShowModal starts with the close action at None, even after an earlier close left it
      // at Free.
      atShow.push_back(form.CloseAction());
      form.Close();
    }
  };
  form.ShowModal();
  form.ShowModal();
  EXPECT_EQ(atShow, (std::vector<TCloseAction>{TCloseAction::None, TCloseAction::None}));
  EXPECT_EQ(form.CloseAction(), TCloseAction::Free);
  EXPECT_EQ(peer.Changes,
            (std::vector<TChange>{TChange::ShowModal, TChange::Closed, TChange::ShowModal, TChange::Closed}));
}

TEST(Image, HoldsOneIconAtATimeAndReleasesItWithItself) {
  testing::FakeImageLists lists;
  {
    TImage image(nullptr, "image");
    testing::RecordingPeer peer(image);
    EXPECT_TRUE(image.Icon().Empty());
    image.SetIcon(TIcon(lists, lists.MakeIcon(7)));
    const NativeIcon first = image.Icon().Handle();
    image.SetIcon(TIcon(lists, lists.MakeIcon(8)));
    EXPECT_NE(image.Icon().Handle(), first);
    // Replacing the icon releases the previous one, so only one icon is live at a time.
    EXPECT_EQ(lists.LiveIcons(), 1U);
    EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Invalidate, TChange::Invalidate}));
  }
  // Destroying the image releases the icon it held.
  EXPECT_EQ(lists.LiveIcons(), 0U);
}

TEST(Components, AnOwnerFindsWhatItHoldsByNameAndOutlivesNone) {
  auto owner = std::make_unique<TComponent>(nullptr, "owner");
  TLabel kept(owner.get(), "kept");
  TLabel& made = owner->Create<TLabel>("made");
  EXPECT_EQ(owner->FindComponent("kept"), &kept);
  EXPECT_EQ(owner->FindComponent("made"), &made);
  EXPECT_EQ(owner->FindComponent("none"), nullptr);
  // Resetting the owner frees the label it created and detaches the label it did not create, which
  // outlives it with no owner.
  owner.reset();  // frees what it made, lets go of the rest
  EXPECT_EQ(kept.Owner(), nullptr);
}

}  // namespace
}  // namespace portolan::ui
