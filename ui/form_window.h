#pragma once
// The native windows of forms that a program makes while it runs, such as
// its dialogs. A form made at start-up gets its peers from the program; a
// form made later by a handler asks the toolkit for them here, then shows
// itself (ShowModal), and the peers mirror it as for any form.

#include <memory>
#include <vector>

#include "ui/form.h"

namespace portolan::ui {

// The native window of one form, with the peers of the form and of every
// control on it: attached while the object lives, detached and gone with it.
class FormWindow {
 public:
  FormWindow() = default;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  virtual ~FormWindow() = default;
};

// The toolkit's maker of form windows.
class FormWindows {
 public:
  FormWindows() = default;
  FormWindows(const FormWindows&) = delete;
  FormWindows& operator=(const FormWindows&) = delete;
  // A native window for the form and its controls, all of which outlive the
  // window; null where none can be made, and the form is then shown nowhere.
  virtual std::unique_ptr<FormWindow> MakeWindow(TForm& form) = 0;
  // The work area of each screen of the desktop as it is now, in the
  // forms' units; none where the toolkit cannot tell.
  virtual std::vector<TBounds> Screens() { return {}; }

 protected:
  ~FormWindows() = default;
};

}  // namespace portolan::ui
