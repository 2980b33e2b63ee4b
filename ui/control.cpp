/*
 * Keeps the parent and child links between controls and the layout of aligned children. Bounds,
 * alignment, visibility and loading all feed back into AlignControls, on the control itself or on
 * its parent. AlignControls places each child through SetBounds, which calls back into
 * AlignControls, so a flag stops the layout from running again inside itself.
 */
#include "ui/control.h"

#include <algorithm>
#include <array>
#include <utility>

namespace portolan::ui {

// Children are only unlinked here, not freed, because their owner frees them.
TControl::~TControl() {
  for (TControl* child : children_) {
    child->parent_ = nullptr;
  }
  if (parent_ != nullptr) {
    std::erase(parent_->children_, this);
  }
}

void TControl::SetParent(TControl* parent) {
  if (parent == parent_) {
    return;
  }
  // The old parent lays out its remaining children again before the control joins the new one.
  if (parent_ != nullptr) {
    std::erase(parent_->children_, this);
    parent_->AlignControls();
  }
  parent_ = parent;
  if (parent_ != nullptr) {
    parent_->children_.push_back(this);
    parent_->AlignControls();
  }
}

void TControl::SetBounds(const TBounds& bounds) {
  if (bounds == bounds_) {
    return;
  }
  // Only a change of size moves this control's own aligned children. A move alone leaves their
  // coordinates, which are relative to this control, as they are.
  const bool resized = bounds.Width != bounds_.Width || bounds.Height != bounds_.Height;
  bounds_ = bounds;
  Changed(TChange::Bounds);
  if (resized) {
    AlignControls();
  }
  // An aligned control that changes its own bounds makes its parent lay everything out again.
  // During a layout the parent's flag ends this call at once.
  if (parent_ != nullptr && align_ != TAlign::None) {
    parent_->AlignControls();
  }
}

void TControl::SetAlign(TAlign align) {
  if (align != align_) {
    align_ = align;
    if (parent_ != nullptr) {
      parent_->AlignControls();
    }
  }
}

TRect TControl::AlignRect() const {
  // With a bevel of 2 on a 100 by 50 control, this gives {2, 2, 98, 48}.
  return TRect{bevelWidth_, bevelWidth_, bounds_.Width - bevelWidth_, bounds_.Height - bevelWidth_};
}

void TControl::SetEnabled(bool enabled) {
  if (enabled != enabled_) {
    enabled_ = enabled;
    Changed(TChange::Enabled);
  }
}

void TControl::SetVisible(bool visible) {
  if (visible != visible_) {
    visible_ = visible;
    Changed(TChange::Visible);
    if (parent_ != nullptr && align_ != TAlign::None) {
      parent_->AlignControls();
    }
  }
}

void TControl::SetCaption(std::string caption) {
  if (caption != caption_) {
    caption_ = std::move(caption);
    Changed(TChange::Caption);
  }
}

// Fields are assigned directly here, so the peer is not told of any of them.
void TControl::Load(const TControlDesc& desc) {
  align_ = desc.align;
  margins_ = desc.margins;
  bounds_ = desc.bounds;
  caption_ = desc.caption;
  color_ = desc.color;
  font_ = desc.font;
  cursor_ = desc.cursor;
  tag_ = desc.tag;
  visible_ = desc.visible;
  enabled_ = desc.enabled;
  bevelWidth_ = desc.bevelWidth;
  tabOrder_ = desc.tabOrder;
  // The control first lays out its own children at the loaded size, then its parent places it.
  AlignControls();
  if (parent_ != nullptr) {
    parent_->AlignControls();
  }
}

void TControl::Click() {
  if (OnClick) {
    OnClick(*this);
  }
}

void TControl::AlignControls() {
  // A child's new bounds come back here through SetBounds: one pass is enough.
  if (aligning_) {
    return;
  }
  aligning_ = true;
  TRect space = AlignRect();
  constexpr std::array kOrder = {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client};
  for (const TAlign align : kOrder) {
    for (TControl* child : children_) {
      // Hidden children take no space, and the ones that follow close up the gap.
      if (child->align_ != align || !child->visible_) {
        continue;
      }
      const TBounds& own = child->bounds_;
      const TMargins& m = child->margins_;
      // The place with the margins round it.
      const int width = own.Width + m.Left + m.Right;
      // For example, a Top child 20 high with margins of 2 above and 3 below takes a band of 25.
      // Its top edge lands at space.Top + 2, and space.Top then moves down by 25.
      const int height = own.Height + m.Top + m.Bottom;
      TRect outer;
      switch (align) {
        case TAlign::Top:
          outer = {space.Left, space.Top, space.Right, space.Top + height};
          space.Top += height;
          break;
        case TAlign::Bottom:
          outer = {space.Left, space.Bottom - height, space.Right, space.Bottom};
          space.Bottom -= height;
          break;
        case TAlign::Left:
          outer = {space.Left, space.Top, space.Left + width, space.Bottom};
          space.Left += width;
          break;
        case TAlign::Right:
          outer = {space.Right - width, space.Top, space.Right, space.Bottom};
          space.Right -= width;
          break;
        case TAlign::Client:
        // kOrder never holds None. It is listed only so that the switch covers every value.
        case TAlign::None:
          outer = space;
          break;
      }
      TBounds placed{outer.Left + m.Left, outer.Top + m.Top, outer.Width() - m.Left - m.Right,
                     outer.Height() - m.Top - m.Bottom};
      // When the remaining space is smaller than the margins, the size is clamped to zero rather
      // than left negative.
      placed.Width = std::max(placed.Width, 0);
      placed.Height = std::max(placed.Height, 0);
      child->SetBounds(placed);
    }
  }
  aligning_ = false;
}

}  // namespace portolan::ui
