#pragma once
// The main window as data: the form, its controls in the order they are
// made (which is also the order aligned controls line up in), the
// connection list, the row menu and the timer, each with the handler of its
// events by name. Positions and sizes are pixels at 96 dots per inch. The
// check boxes' states here are the options' defaults, for a settings file
// without them.

#include <array>

#include "forms/colors.h"
#include "forms/picture_names.h"
#include "forms/portolan_texts.h"
#include "ui/control.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/timer.h"
#include "ui/tree_list.h"

namespace portolan::forms {

inline constexpr ui::TColor kButtonFace = 0xF0F4F4;
inline constexpr ui::TColor kMailLinkColor = 0x783C3C;
inline constexpr ui::TColor kSelectionColor = 0x408000;
inline constexpr ui::TFont kCheckBoxFont{.Color = ui::clBlack};

inline constexpr ui::TFormDesc kFormPortolan{
    .name = "FormPortolan",
    .caption = texts::kCaption,
    .clientWidth = 746,
    .clientHeight = 433,
    .minWidth = 672,
    .minHeight = 200,
    // The bottom panel's buttons whole: the end-process button's right edge
    // and the panel's edge.
    .minClientWidth = 744,
    .stayOnTop = true,
    .color = ui::clBtnFace,
    .borderStyle = ui::TBorderStyle::Sizeable,
    .position = ui::TFormPosition::DesktopCenter,
    .onCreate = "FormCreate",
    .onCloseQuery = "FormCloseQuery",
    .onClose = "FormClose",
};

// A label of the count sentence: as wide as its text, as high as the panel.
constexpr ui::TControlDesc CountLabel(std::string_view name, std::string_view caption, ui::TFont font = {}) {
  return {.name = name,
          .parent = "PTop",
          .align = ui::TAlign::Left,
          .caption = caption,
          .font = font,
          .autoSize = true,
          .centreVertically = true};
}

constexpr ui::TControlDesc GlyphButton(std::string_view name, std::string_view parent, ui::TAlign align,
                                       ui::TBounds bounds, std::string_view caption, ui::TPicture glyph,
                                       std::string_view onClick) {
  return {.name = name,
          .parent = parent,
          .align = align,
          .bounds = bounds,
          .caption = caption,
          .color = kButtonFace,
          .picture = glyph,
          .highlightColor = kButtonHighlight,
          .hotTrackColor = kButtonHotTrack,
          .onClick = onClick};
}

constexpr ui::TControlDesc OptionBox(std::string_view name, ui::TBounds bounds, std::string_view caption, int tag,
                                     bool checked, std::string_view onClick) {
  return {.name = name,
          .parent = "PBottom",
          .bounds = bounds,
          .caption = caption,
          .font = kCheckBoxFont,
          .tag = tag,
          .checked = checked,
          .onClick = onClick};
}

inline constexpr std::array kFormPortolanControls = {
    ui::TControlDesc{
        .name = "PTop", .align = ui::TAlign::Top, .bounds = {0, 0, 746, 34}, .color = kPanelColor, .bevelWidth = 1},
    CountLabel("Label1", texts::kCountsBefore),
    CountLabel("LabAppCount", "0", ui::TFont{.Color = ui::clRed, .Bold = true}),
    CountLabel("Label3", texts::kCountsBetween),
    CountLabel("LabNetCount", "0", ui::TFont{.Color = ui::clBlue, .Bold = true}),
    CountLabel("Label5", texts::kCountsAfter),
    [] {
      ui::TControlDesc shown = CountLabel("LabShownCount", {}, ui::TFont{.Color = ui::clGray});
      shown.margins = {.Left = 8};
      shown.visible = false;
      return shown;
    }(),
    GlyphButton("BTNHomePage", "PTop", ui::TAlign::Right, {0, 1, 86, 32}, texts::kHomePageButton, kGlyphHomePage,
                "BTNHomePageClick"),
    GlyphButton("BTNHelp", "PTop", ui::TAlign::Right, {0, 1, 74, 32}, texts::kHelpButton, kGlyphHelp, "BTNHelpClick"),
    [] {
      ui::TControlDesc options = GlyphButton("BTNOptions", "PTop", ui::TAlign::Right, {0, 1, 74, 32},
                                             texts::kOptionsButton, kGlyphOptions, "BTNOptionsClick");
      options.altKey = 'O';
      return options;
    }(),
    ui::TControlDesc{.name = "LabLimited",
                     .parent = "PTop",
                     .align = ui::TAlign::Left,
                     .caption = texts::kLimitedNote,
                     .font = ui::TFont{.Color = ui::clGray},
                     .visible = false,
                     .autoSize = true,
                     .centreVertically = true,
                     .cursor = ui::TCursor::HandPoint,
                     .onClick = "LabLimitedClick"},
    // The filter box takes the panel's width that the labels and buttons
    // leave, at an edit box's height.
    ui::TControlDesc{.name = "EFilter",
                     .parent = "PTop",
                     .align = ui::TAlign::Client,
                     .margins = {.Left = 8, .Top = 5, .Right = 6, .Bottom = 5},
                     .color = ui::clWindow,
                     .textHint = texts::kFilterHint,
                     .ctrlKey = 'F',
                     .onChange = "EFilterChange",
                     .onKeyDown = "EFilterKeyDown"},
    ui::TControlDesc{.name = "Image1",
                     .parent = "PTop",
                     .bounds = {512, 8, kManageGlyph.Width, kManageGlyph.Height},
                     .visible = false,
                     .picture = kManageGlyph},
    ui::TControlDesc{.name = "PBottom",
                     .align = ui::TAlign::Bottom,
                     .bounds = {0, 405, 746, 28},
                     .color = kPanelColor,
                     .bevelWidth = 1},
    OptionBox("CBShowLocal", {8, 6, 145, 17}, texts::kShowLocal, 1, true, "CBShowLocalClick"),
    OptionBox("CBAutoRefresh", {157, 6, 124, 17}, texts::kAutoRefresh, 2, false, "CBAutoRefreshClick"),
    OptionBox("CBAlwaysTop", {282, 6, 182, 17}, texts::kAlwaysTop, 3, true, "CBAlwaysTopClick"),
    GlyphButton("BTNRefresh", "PBottom", ui::TAlign::None, {553, 1, 80, 26}, texts::kRefreshButton, kGlyphRefresh,
                "BTNRefreshClick"),
    GlyphButton("BTNEndPro", "PBottom", ui::TAlign::None, {633, 1, 110, 26}, texts::kEndProcessButton, kGlyphEndProcess,
                "BTNEndProClick"),
    OptionBox("CBShowInfo", {755, 6, 166, 17}, texts::kShowInfo, 4, false, "CBShowInfoClick"),
    ui::TControlDesc{.name = "Label6",
                     .parent = "PBottom",
                     .bounds = {950, 8, 31, 14},
                     .caption = texts::kEmailLabel,
                     .alignment = ui::TAlignment::RightJustify},
    ui::TControlDesc{.name = "RzURLLabel1",
                     .parent = "PBottom",
                     .bounds = {984, 7, 0, 14},
                     .caption = texts::kMailAddress,
                     .font = ui::TFont{.Name = "Verdana", .Color = kMailLinkColor, .Underline = true},
                     .autoSize = true,
                     .cursor = ui::TCursor::HandPoint,
                     .onClick = "RzURLLabel1Click"},
};

inline constexpr ui::TTreeDesc kVTS{
    .control = {.name = "VTS", .align = ui::TAlign::Client, .color = ui::clWhite},
    .look = {.DefaultNodeHeight = 22,
             .Color = ui::clWhite,
             .GridLineColor = ui::clActiveCaption,
             .SelectionColor = kSelectionColor,
             .HeaderHeight = 20,
             .HeaderFont = {.Name = "MS Sans Serif", .Height = -13, .Color = ui::clBlack},
             .HeaderColor = ui::clWhite,
             .IncrementalSearchTimeout = 200},
    .autoSort = true,
    .sortColumn = 1,  // the process name
    .sortDirection = ui::TSortDirection::Ascending,
    .onGetText = "VTSGetText",
    .onGetImageIndex = "VTSGetImageIndex",
    .onCompareNodes = "VTSCompareNodes",
    .onHeaderClick = "VTSHeaderClick",
    .onAfterCellPaint = "VTSAfterCellPaint",
    .onGetPopupMenu = "VTSGetPopupMenu",
    .onColumnClick = "VTSColumnClick",
    .onDblClick = "VTSDblClick",
    .onFreeNode = "VTSFreeNode",
    .onChange = "VTSChange",
    .onGetRowColors = "VTSGetRowColors",
};

// The options menu PmOptions: a check item for each option, in the order of
// the options' check boxes, each tagged as its check box and checked as it
// is whenever the menu opens. An option without a check box has its item
// here alone. Below them, shown only to a program that does not see every
// user's processes and can start itself again so, the item that does.
constexpr ui::TMenuItemDesc OptionItem(std::string_view name, std::string_view caption, int tag,
                                       bool checked = false) {
  return {.name = name, .caption = caption, .checkItem = true, .checked = checked, .tag = tag,
          .onClick = "NOptionClick"};
}

inline constexpr std::array kPmOptionsItems = {
    OptionItem("NShowLocal", texts::kShowLocal, 1),
    OptionItem("NAutoRefresh", texts::kAutoRefresh, 2),
    OptionItem("NAlwaysTop", texts::kAlwaysTop, 3),
    OptionItem("NShowInfo", texts::kShowInfo, 4),
    OptionItem("NShowIPv6", texts::kShowIPv6, 5, true),
    OptionItem("NHighlightChanges", texts::kHighlightChanges, 6, true),
    OptionItem("NResolveNames", texts::kResolveNames, 7, true),
    ui::TMenuItemDesc{.name = "NRestartLine", .caption = texts::kMenuLine},
    ui::TMenuItemDesc{
        .name = "NRestartElevated", .caption = texts::kMenuRestartElevated, .onClick = "NRestartElevatedClick"},
};

// The row menu PmTree, its items in order.
inline constexpr std::array kPmTreeItems = {
    ui::TMenuItemDesc{.name = "NProcInfo", .caption = texts::kMenuProcInfo, .onClick = "NProcInfoClick"},
    ui::TMenuItemDesc{.name = "N1", .caption = texts::kMenuLine},
    ui::TMenuItemDesc{.name = "NEndProc", .caption = texts::kMenuEndProcess, .onClick = "NEndProcClick"},
    ui::TMenuItemDesc{.name = "N3", .caption = texts::kMenuLine},
    ui::TMenuItemDesc{.name = "NCopy", .caption = texts::kMenuCopy, .onClick = "NCopyClick"},
    ui::TMenuItemDesc{.name = "NLocate", .caption = texts::kMenuLocate, .onClick = "NLocateClick"},
    ui::TMenuItemDesc{.name = "NProperty", .caption = texts::kMenuProperties, .onClick = "NPropertyClick"},
};

inline constexpr ui::TTimerDesc kTimer1{
    .name = "Timer1", .enabled = false, .interval = 10000, .onTimer = "Timer1Timer"};

// Carries on a filter pass too long for one go, between other events.
inline constexpr ui::TTimerDesc kTimerFilter{
    .name = "TimerFilter", .enabled = false, .interval = 1, .onTimer = "TimerFilterTimer"};

// Looks once, a while after a process was asked to end, whether it has.
inline constexpr ui::TTimerDesc kTimerEndCheck{
    .name = "TimerEndCheck", .enabled = false, .interval = 2000, .onTimer = "TimerEndCheckTimer"};

// Ends the highlights of rows that are due, a little after their time.
inline constexpr ui::TTimerDesc kTimerHighlight{
    .name = "TimerHighlight", .enabled = false, .interval = 250, .onTimer = "TimerHighlightTimer"};

}  // namespace portolan::forms
