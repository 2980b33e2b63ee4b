#pragma once
// The root of the component layer. A component has a name and may have an
// owner; the owner finds the components it holds by name, and frees those
// made through Create, the last created first, when it is freed itself.
//
// A component tells one optional native peer when its state changes, and
// the peer reads the new state from the component. The peer only mirrors
// what the component holds and turns the user's input into the component's
// own calls; every decision stays with the component and its handlers. A
// peer detaches itself (SetPeer(nullptr)) before it is destroyed and must
// not outlive its component.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portolan::ui {

// What changed; the peer reads the component's new state.
enum class TChange {
  Caption,
  Checked,
  Enabled,
  Visible,
  Bounds,
  Interval,    // a timer's interval
  Popup,       // a popup menu asks to be shown where its place says
  Rows,        // a tree list's rows: their number, order or content
  Selection,   // a tree list's selected or focused row
  Header,      // a tree list's sort column or direction
  Columns,     // a tree list's column settings
  Invalidate,  // a request to repaint
  RowTexts,    // a tree list's rows to paint again (RowsToRepaint), their texts changed
  InputFocus,  // a control asks for the keyboard focus
  StayOnTop,   // a form's place in the topmost band
  Placement,   // a form's place on the desktop, normal size or window state
  Closed,      // a form was closed
  ShowModal,   // a form asks to be shown as a modal window until it closes
  ViewWanted,  // a tree list begins an update: the peer tells it what it shows
};

class TPeer {
 public:
  TPeer() = default;
  TPeer(const TPeer&) = delete;
  TPeer& operator=(const TPeer&) = delete;
  virtual void Changed(TChange what) = 0;

 protected:
  ~TPeer() = default;
};

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr, std::string_view name = {}) : owner_(owner), name_(name) {
    if (owner_ != nullptr) {
      owner_->held_.push_back(this);
    }
  }
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() {
    while (!owned_.empty()) {
      owned_.pop_back();
    }
    for (TComponent* component : held_) {
      component->owner_ = nullptr;  // outlives its owner: it is on its own now
    }
    if (owner_ != nullptr) {
      std::erase(owner_->held_, this);
    }
  }

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }

  // The component of this name that this one owns, or null.
  TComponent* FindComponent(std::string_view name) const {
    for (TComponent* component : held_) {
      if (component->name_ == name) {
        return component;
      }
    }
    return nullptr;
  }

  // Every component whose owner this is, in the order they were made.
  const std::vector<TComponent*>& Components() const { return held_; }

  TPeer* Peer() const { return peer_; }
  void SetPeer(TPeer* peer) { peer_ = peer; }

  // Runs once the component's settings have been read from a form description.
  virtual void Loaded() {}

  // Makes a component owned by this one: T's constructor takes the owner
  // first, then `args`.
  template <typename T, typename... Args>
  T& Create(Args&&... args) {
    auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
    T& made = *component;
    owned_.push_back(std::move(component));
    return made;
  }

 protected:
  void Changed(TChange what) const {
    if (peer_ != nullptr) {
      peer_->Changed(what);
    }
  }

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> held_;  // every component whose owner this is
  std::vector<std::unique_ptr<TComponent>> owned_;
  TPeer* peer_ = nullptr;
};

// The handler of a plain event: it learns only which component sent it.
using TNotifyEvent = std::function<void(TComponent& sender)>;

}  // namespace portolan::ui
