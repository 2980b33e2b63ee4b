// Error boxes while a timer keeps ticking inside a box's own message loop:
// never a box inside a box, no tick while one is open, each error once
// while it shows or waits, and again once its box has been closed.

#include "ui/error_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/param_name.h"

namespace portolan::ui {
namespace {

using Texts = std::vector<std::string>;

// A box's message loop: while a box is open, it runs `ticksPerBox` timer
// ticks; a tick that runs reports the error its refresh meets.
struct BoxCase {
  const char* name;
  Texts TickErrors;  // the error of each tick that runs, in turn ("" for none)
  int TicksPerBox;
  Texts Shown;
};

class ErrorBoxesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ErrorBoxesTest, OneBoxAtATimeAndNoTickWhileItIsOpen) {
  const BoxCase& c = GetParam();
  Texts shown;
  int depth = 0;
  int deepest = 0;
  int ticksRun = 0;
  std::size_t nextError = 0;
  ErrorBoxes* boxes = nullptr;
  const auto tick = [&] {
    ++ticksRun;
    const std::string error = c.TickErrors[nextError++ % c.TickErrors.size()];
    if (!error.empty()) {
      boxes->Report(error);
    }
  };
  ErrorBoxes errorBoxes([&](const std::string& text) {
    shown.push_back(text);
    deepest = std::max(deepest, ++depth);
    for (int i = 0; i < c.TicksPerBox; ++i) {
      boxes->RunTick(tick);
      // What else the loop may run: a paint or a click that fails alike.
      boxes->Report(text);
      boxes->Report("from a paint");
    }
    --depth;
  });
  boxes = &errorBoxes;

  errorBoxes.RunTick(tick);

  EXPECT_EQ(shown, c.Shown);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(ticksRun, 1) << "a tick ran while a box was open";
  EXPECT_FALSE(errorBoxes.Open());
  // Closed, the same error shows again at the next tick.
  errorBoxes.RunTick(tick);
  EXPECT_EQ(shown.size(), c.Shown.size() * 2);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, ErrorBoxesTest,
    ::testing::ValuesIn(std::vector<BoxCase>{
        {"TheSameErrorOnEveryTick", {"refresh failed"}, 1000, {"refresh failed", "from a paint"}},
        {"TwoErrorsInTurn", {"first", "second"}, 10, {"first", "from a paint"}},
        {"ABoxClosedAtOnce", {"refresh failed"}, 0, {"refresh failed"}},
    }),
    testing::ParamName());

TEST(ErrorBoxesTest, ABoxThatFailsLeavesNoneOpen) {
  int shown = 0;
  ErrorBoxes boxes([&](const std::string&) {
    ++shown;
    throw std::runtime_error("no box");
  });
  EXPECT_THROW(boxes.Report("first"), std::runtime_error);
  EXPECT_FALSE(boxes.Open());
  EXPECT_THROW(boxes.Report("first"), std::runtime_error);
  EXPECT_EQ(shown, 2);
  bool ticked = false;
  boxes.RunTick([&] { ticked = true; });
  EXPECT_TRUE(ticked);
}

}  // namespace
}  // namespace portolan::ui
