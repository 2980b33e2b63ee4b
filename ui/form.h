#pragma once
// A form: a window whose client area holds controls. Its bounds are its
// client area; the minimum size holds for the whole window, frame
// included. A close request asks the close-query handler, then tells the
// close handler, which chooses what closing does; a form that closes tells
// its peer, which takes the window away.

#include <functional>
#include <optional>
#include <string_view>

#include "ui/control.h"

namespace portolan::ui {

enum class TBorderStyle { Sizeable, Dialog };
enum class TFormPosition { DesktopCenter, OwnerFormCenter };
enum class TCloseAction { None, Hide, Free };
enum class TWindowState { Normal, Maximized };

// Where a form's window stands while it is neither maximised nor minimised:
// the top-left corner of its frame on the desktop, and its client size.
// Without a corner the window is placed as the form's position says.
struct TNormalPlace {
  std::optional<TPoint> Corner;
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool operator==(const TNormalPlace&) const = default;
};

struct TFormDesc {
  std::string_view name{};
  std::string_view caption{};
  int clientWidth = 0;
  int clientHeight = 0;
  int minWidth = 0;  // of the whole window
  int minHeight = 0;
  int minClientWidth = 0;  // of the client area, whatever the frame
  bool stayOnTop = false;
  TColor color = clBtnFace;
  TFont font{};
  TBorderStyle borderStyle = TBorderStyle::Sizeable;
  TFormPosition position = TFormPosition::DesktopCenter;
  std::string_view onCreate{};
  std::string_view onCloseQuery{};
  std::string_view onClose{};
};

class TForm : public TControl {
 public:
  using TControl::TControl;

  int ClientWidth() const { return Bounds().Width; }
  int ClientHeight() const { return Bounds().Height; }
  // The user resized the window.
  void SetClientSize(int width, int height) { SetBounds({Bounds().Left, Bounds().Top, width, height}); }
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MinClientWidth() const { return minClientWidth_; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  TFormPosition Position() const { return position_; }

  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool stayOnTop) {
    if (stayOnTop != stayOnTop_) {
      stayOnTop_ = stayOnTop;
      Changed(TChange::StayOnTop);
    }
  }

  // Runs the create handler; the program does this once, before the window
  // is shown.
  void DoCreate() {
    if (OnCreate) {
      OnCreate(*this);
    }
  }

  // The window's normal place and whether it is maximised. The program sets
  // them before the window is first shown (SetPlacement); the peer reports
  // the user's moves, resizes and maximising (PlacementShown), which tells
  // the peer nothing back.
  const TNormalPlace& NormalPlace() const { return normalPlace_; }
  TWindowState WindowState() const { return windowState_; }
  // A maximised form keeps its client size until its peer reports the
  // maximised one.
  void SetPlacement(const TNormalPlace& place, TWindowState state) {
    normalPlace_ = place;
    windowState_ = state;
    SetClientSize(place.ClientWidth, place.ClientHeight);
    Changed(TChange::Placement);
  }
  void PlacementShown(const TNormalPlace& place, TWindowState state) {
    normalPlace_ = place;
    windowState_ = state;
  }

  // A request to close: the close button, the system menu, Alt+F4, the end
  // of the session, or code. Answers whether the form closed.
  bool Close() {
    bool canClose = true;
    if (OnCloseQuery) {
      OnCloseQuery(*this, canClose);
    }
    if (!canClose) {
      return false;
    }
    TCloseAction action = TCloseAction::Hide;
    if (OnClose) {
      OnClose(*this, action);
    }
    if (action == TCloseAction::None) {
      return false;
    }
    closeAction_ = action;
    Changed(TChange::Closed);
    return true;
  }
  // How the form last closed: None while it has not.
  TCloseAction CloseAction() const { return closeAction_; }

  // Shows the form as a modal window, placed as its position says: its
  // native peer runs the window, keeping the user's input from the other
  // windows, and returns once the form has closed. Without a peer nothing is
  // shown and it returns at once.
  void ShowModal() {
    closeAction_ = TCloseAction::None;
    Changed(TChange::ShowModal);
  }

  TNotifyEvent OnCreate;
  std::function<void(TComponent& sender, bool& canClose)> OnCloseQuery;
  std::function<void(TComponent& sender, TCloseAction& action)> OnClose;

  void LoadForm(const TFormDesc& desc) {
    TControl::Load(TControlDesc{.bounds = {0, 0, desc.clientWidth, desc.clientHeight},
                                .caption = desc.caption,
                                .color = desc.color,
                                .font = desc.font});
    normalPlace_ = TNormalPlace{std::nullopt, desc.clientWidth, desc.clientHeight};
    minWidth_ = desc.minWidth;
    minHeight_ = desc.minHeight;
    minClientWidth_ = desc.minClientWidth;
    stayOnTop_ = desc.stayOnTop;
    borderStyle_ = desc.borderStyle;
    position_ = desc.position;
  }

 private:
  int minWidth_ = 0;
  int minHeight_ = 0;
  int minClientWidth_ = 0;
  bool stayOnTop_ = false;
  TBorderStyle borderStyle_ = TBorderStyle::Sizeable;
  TFormPosition position_ = TFormPosition::DesktopCenter;
  TCloseAction closeAction_ = TCloseAction::None;
  TNormalPlace normalPlace_;
  TWindowState windowState_ = TWindowState::Normal;
};

}  // namespace portolan::ui
