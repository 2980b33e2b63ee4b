/*
 * Setting the check box in code fires OnClick only when the state changes, and each Click flips
 * the state and fires, with or without a handler.
 */
#include "ui/check_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace portolan::ui {
namespace {

TEST(CheckBox, StateSetInCodeRunsTheClickHandlerOnlyWhenItChanges) {
  TCheckBox box(nullptr, "box");
  box.Load({.checked = true});
  std::vector<bool> seen;
  box.OnClick = [&](TComponent& sender) { seen.push_back(dynamic_cast<TCheckBox&>(sender).Checked()); };

  box.SetChecked(true);
  EXPECT_TRUE(seen.empty());
  box.SetChecked(false);
  box.Click();
  box.Click();

  // SetChecked(false) fires once and the two clicks fire once each, giving false, true, false.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(box.Checked());
}

TEST(CheckBox, WithoutHandlerTheStateStillChanges) {
  TCheckBox box(nullptr, "box");
  box.Click();
  EXPECT_TRUE(box.Checked());
}

}  // namespace
}  // namespace portolan::ui
