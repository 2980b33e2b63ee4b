#pragma once
// An edit box: one line of text. Its text is its caption; a change notifies
// TChange::Caption like any caption and runs the change handler, whether the
// user typed it or code set it; setting the text it already has runs
// nothing. The user may select and copy the text, and change it unless the
// box is read-only: the native peer then hands the new text back through
// SetText. A flat box has no 3-D frame. A box may show a hint in grey while
// it is empty, and take the focus from anywhere in its window with Ctrl and
// a letter.
//
// A box with a key handler hears of the keys that end typing in it (Escape,
// Enter, Down) instead of the window or the box itself: what they do is the
// handler's to say. A box without one leaves them to the window, as the
// Escape that closes a dialog.

#include <functional>
#include <string>
#include <utility>

#include "ui/control.h"

namespace portolan::ui {

enum class TKey { Escape, Enter, Down };

class TEdit final : public TControl {
 public:
  using TControl::TControl;

  const std::string& Text() const { return Caption(); }
  void SetText(std::string text) {
    if (text == Caption()) {
      return;
    }
    SetCaption(std::move(text));
    if (OnChange) {
      OnChange(*this);
    }
  }
  bool ReadOnly() const { return readOnly_; }
  bool Flat() const { return flat_; }
  const std::string& TextHint() const { return textHint_; }
  // The capital letter that with Ctrl puts the focus in the box; 0 for none.
  char CtrlKey() const { return ctrlKey_; }

  // Asks the peer to put the keyboard focus in the box.
  void SetFocus() { Changed(TChange::InputFocus); }

  // The peer hands on a key pressed in the box: only while a key handler is
  // assigned, and only these keys.
  bool WantsKeys() const { return static_cast<bool>(OnKeyDown); }
  void KeyDown(TKey key) {
    if (OnKeyDown) {
      OnKeyDown(*this, key);
    }
  }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    readOnly_ = desc.readOnly;
    flat_ = desc.flat;
    textHint_ = desc.textHint;
    ctrlKey_ = desc.ctrlKey;
  }

  // The text changed.
  TNotifyEvent OnChange;
  std::function<void(TComponent& sender, TKey key)> OnKeyDown;

 private:
  bool readOnly_ = false;
  bool flat_ = false;
  std::string textHint_;
  char ctrlKey_ = 0;
};

}  // namespace portolan::ui
