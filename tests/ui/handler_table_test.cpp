// The binding of a form's events to its handlers by name: the right handler
// of the right kind is called, an empty name binds nothing, and a name the
// table has no handler of that kind for is caught, at compile time where
// the names are constants and as a fault where they are not.

#include "ui/handler_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/form.h"

namespace portolan::ui {
namespace {

class TFormTwo final : public TForm {
 public:
  TFormTwo() : TForm(nullptr, "FormTwo") {}

  void OkClick(TComponent&) { calls.push_back("OkClick"); }
  void CancelClick(TComponent&) { calls.push_back("CancelClick"); }
  void TwoCloseQuery(TComponent&, bool& canClose) {
    calls.push_back("TwoCloseQuery");
    canClose = false;
  }

  std::vector<std::string> calls;
};

using Notify = HandlerOf<TFormTwo, TNotifyEvent>;
using CloseQuery = HandlerOf<TFormTwo, decltype(TForm::OnCloseQuery)>;

constexpr NamedHandler<Notify, CloseQuery> kHandlers[] = {
    {"OkClick", &TFormTwo::OkClick},
    {"CancelClick", &TFormTwo::CancelClick},
    {"TwoCloseQuery", &TFormTwo::TwoCloseQuery},
};

// What a form checks of its own description before it is ever run.
static_assert(HasHandler<TFormTwo, TNotifyEvent>(kHandlers, "OkClick"));
static_assert(HasHandler<TFormTwo, TNotifyEvent>(kHandlers, ""));
static_assert(HasHandler<TFormTwo, decltype(TForm::OnCloseQuery)>(kHandlers, "TwoCloseQuery"));
static_assert(!HasHandler<TFormTwo, TNotifyEvent>(kHandlers, "OKClick"), "names are matched exactly");
static_assert(!HasHandler<TFormTwo, TNotifyEvent>(kHandlers, "Ok"), "no prefix of a name");
static_assert(!HasHandler<TFormTwo, TNotifyEvent>(kHandlers, "TwoCloseQuery"), "a handler of another kind");
static_assert(!HasHandler<TFormTwo, decltype(TForm::OnCloseQuery)>(kHandlers, "OkClick"), "of another kind");

TEST(HandlerTable, EachNameBindsItsOwnHandler) {
  TFormTwo form;
  TNotifyEvent ok;
  TNotifyEvent cancel;
  BindHandler(form, kHandlers, ok, "OkClick");
  BindHandler(form, kHandlers, cancel, "CancelClick");
  BindHandler(form, kHandlers, form.OnCloseQuery, "TwoCloseQuery");
  ok(form);
  cancel(form);
  bool canClose = true;
  form.OnCloseQuery(form, canClose);
  EXPECT_EQ(form.calls, (std::vector<std::string>{"OkClick", "CancelClick", "TwoCloseQuery"}));
  EXPECT_FALSE(canClose) << "the handler's arguments are the event's own";
}

TEST(HandlerTable, AnEmptyNameLeavesTheEventAsItWas) {
  TFormTwo form;
  TNotifyEvent unbound;
  BindHandler(form, kHandlers, unbound, "");
  EXPECT_FALSE(unbound);
  bool earlier = false;
  TNotifyEvent bound = [&earlier](TComponent&) { earlier = true; };
  BindHandler(form, kHandlers, bound, "");
  bound(form);
  EXPECT_TRUE(earlier);
}

TEST(HandlerTable, ANameWithoutAHandlerOfTheEventsKindIsAFault) {
  struct Case {
    const char* name;
  };
  for (const Case c : {Case{"OkClik"}, Case{"okclick"}, Case{"TwoCloseQuery"}, Case{" OkClick"}}) {
    TFormTwo form;
    TNotifyEvent event;
    try {
      BindHandler(form, kHandlers, event, c.name);
      ADD_FAILURE() << c.name << " was bound";
    } catch (const std::logic_error& fault) {
      EXPECT_EQ(std::string(fault.what()), "FormTwo has no handler " + std::string(c.name) + " of that kind");
    }
    EXPECT_FALSE(event) << c.name;
  }
}

}  // namespace
}  // namespace portolan::ui
