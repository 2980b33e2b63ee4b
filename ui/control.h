#pragma once
// A control: a component with a place on screen. It has bounds within its
// parent, an alignment that may fix them, an enabled and a visible state, a
// colour, a font, a caption, a tag and a click handler. A control whose
// children are aligned arranges them whenever its own size or a child's
// changes, as its native peer shows them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/component.h"
#include "ui/graphics.h"

namespace portolan::ui {

// How a control is placed: at its bounds, or along a side of its parent's
// space that the controls before it left, or in all that is left.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

enum class TCursor { Default, HandPoint };

// A colour that means "as the parent or the native control shows it".
inline constexpr TColor clDefault = 0x1FFFFFFF;

// Space an aligned control keeps free round itself, inside the place its
// alignment gives it.
struct TMargins {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TMargins&) const = default;
};

// One control of a form description. Fields left out keep their defaults.
struct TControlDesc {
  std::string_view name{};
  std::string_view parent{};  // empty: the form
  TAlign align = TAlign::None;
  TMargins margins{};  // aligned controls
  TBounds bounds{};
  std::string_view caption{};
  TColor color = clDefault;
  TFont font{};
  int tag = 0;
  bool visible = true;
  bool enabled = true;
  bool checked = false;                            // check boxes
  bool autoSize = false;                           // labels: as wide as their caption
  TAlignment alignment = TAlignment::LeftJustify;  // labels: text within the bounds
  bool centreVertically = false;                   // labels
  TPicture picture{};                              // glyph buttons and images
  TCursor cursor = TCursor::Default;
  TColor highlightColor = clDefault;  // glyph buttons: the focus frame
  TColor hotTrackColor = clDefault;   // glyph buttons: under the mouse
  char altKey = 0;                    // glyph buttons: Alt and this capital letter click the button
  int bevelWidth = 0;                 // panels: a raised edge inside the bounds
  int tabOrder = -1;                  // controls that take the focus: their place in the Tab order
  bool readOnly = false;              // edit boxes
  bool flat = false;                  // edit boxes: no 3-D frame
  std::string_view textHint{};        // edit boxes: shown in grey while the box is empty
  char ctrlKey = 0;                   // edit boxes: Ctrl and this capital letter put the focus in the box
  TColor penColor = clBlack;          // shapes: the colour of their outline
  std::string_view onClick{};         // the handler's name
  std::string_view onChange{};        // edit boxes: the change handler's name
  std::string_view onKeyDown{};       // edit boxes: the key handler's name
};

class TControl : public TComponent {
 public:
  TControl(TComponent* owner, std::string_view name) : TComponent(owner, name) {}
  ~TControl() override;

  TControl* Parent() const { return parent_; }
  // Moves the control into another parent's children, last; null takes it out.
  void SetParent(TControl* parent);
  const std::vector<TControl*>& Controls() const { return children_; }

  const TBounds& Bounds() const { return bounds_; }
  void SetBounds(const TBounds& bounds);
  void SetWidth(int width) { SetBounds({bounds_.Left, bounds_.Top, width, bounds_.Height}); }
  void SetHeight(int height) { SetBounds({bounds_.Left, bounds_.Top, bounds_.Width, height}); }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  const TMargins& Margins() const { return margins_; }
  // The space inside the control that aligned children share, in its own
  // coordinates.
  TRect AlignRect() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  TColor Color() const { return color_; }
  const TFont& Font() const { return font_; }
  TCursor Cursor() const { return cursor_; }
  int Tag() const { return tag_; }
  int BevelWidth() const { return bevelWidth_; }
  // A control that takes the keyboard focus: its place in the order the Tab
  // key walks, the lowest taking the focus first when its form is shown; -1
  // for a control that takes no focus.
  int TabOrder() const { return tabOrder_; }

  // Takes every setting of the description but its name, parent and handler.
  virtual void Load(const TControlDesc& desc);

  // A click: runs the click handler, whatever the enabled state. Controls
  // with a click of their own (a check box turns over) override it.
  virtual void Click();
  TNotifyEvent OnClick;

 protected:
  // Lays the aligned children out in AlignRect, in the order they became
  // children: the top ones downwards, the bottom ones upwards, then the left
  // and the right ones inwards, and the client one in what is left.
  void AlignControls();

 private:
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
  TBounds bounds_;
  TAlign align_ = TAlign::None;
  TMargins margins_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  TColor color_ = clDefault;
  TFont font_;
  TCursor cursor_ = TCursor::Default;
  int tag_ = 0;
  int bevelWidth_ = 0;
  int tabOrder_ = -1;
  bool aligning_ = false;
};

}  // namespace portolan::ui
