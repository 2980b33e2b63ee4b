#pragma once
// The process details dialog as data: the form and its controls in the
// order they are made, each with the handler of its click by name. Every
// control lies on the panel that fills the dialog. Positions and sizes are
// pixels at 96 dots per inch.

#include <array>

#include "forms/colors.h"
#include "forms/proc_info_texts.h"
#include "ui/control.h"
#include "ui/form.h"

namespace portolan::forms {

inline constexpr ui::TColor kProcInfoLineColor = 0xDBD3C4;
inline constexpr ui::TColor kProcInfoPathColor = 0xEBEBEB;
inline constexpr ui::TColor kProcInfoButtonFace = 0xEEDAD1;

inline constexpr ui::TFormDesc kFormProcInfo{
    .name = "FormProcInfo",
    .caption = texts::procinfo::kCaption,
    .clientWidth = 425,
    .clientHeight = 237,
    .color = ui::clBtnFace,
    .borderStyle = ui::TBorderStyle::Dialog,
    .position = ui::TFormPosition::OwnerFormCenter,
    .onClose = "FormClose",
};

// A label whose text the main window fills in: as wide as its text.
constexpr ui::TControlDesc FilledLabel(std::string_view name, int top, ui::TFont font = {},
                                       bool enabled = true) {
  return {.name = name,
          .parent = "Panel1",
          .bounds = {80, top, 0, 14},
          .font = font,
          .enabled = enabled,
          .autoSize = true};
}

constexpr ui::TControlDesc Line(std::string_view name, int top) {
  return {.name = name, .parent = "Panel1", .bounds = {8, top, 409, 1}, .penColor = kProcInfoLineColor};
}

constexpr ui::TControlDesc DialogButton(std::string_view name, ui::TBounds bounds, std::string_view caption,
                                        int tabOrder, bool visible, std::string_view onClick) {
  return {.name = name,
          .parent = "Panel1",
          .bounds = bounds,
          .caption = caption,
          .color = kProcInfoButtonFace,
          .visible = visible,
          .highlightColor = kButtonHighlight,
          .hotTrackColor = kButtonHotTrack,
          .tabOrder = tabOrder,
          .onClick = onClick};
}

inline constexpr std::array kFormProcInfoControls = {
    ui::TControlDesc{.name = "Panel1",
                     .align = ui::TAlign::Client,
                     .bounds = {0, 0, 425, 237},
                     .color = kPanelColor},
    // The program's icon.
    ui::TControlDesc{.name = "Image1", .parent = "Panel1", .bounds = {16, 16, 16, 16}},
    Line("Shape1", 114),
    Line("Shape2", 198),
    // Never shown.
    DialogButton("BTNEndProc", {208, 203, 97, 26}, texts::procinfo::kEndProcess, 2, false, {}),
    DialogButton("BTNOK", {321, 202, 97, 26}, texts::procinfo::kOK, 0, true, "BTNOKClick"),
    FilledLabel("LabExe", 16, ui::TFont{.Bold = true}),  // the executable's name
    FilledLabel("LabExeDes", 45, {}, false),             // its description, greyed
    FilledLabel("LabPID", 69),
    FilledLabel("Labcomp", 91),  // its company
    ui::TControlDesc{.name = "Label5",
                     .parent = "Panel1",
                     .bounds = {10, 121, 54, 14},
                     .caption = texts::procinfo::kPathLabel},
    ui::TControlDesc{.name = "EPath",
                     .parent = "Panel1",
                     .bounds = {8, 140, 409, 20},
                     .color = kProcInfoPathColor,
                     .tabOrder = 1,
                     .readOnly = true,
                     .flat = true},
    // A link: selects the file in the file manager.
    ui::TControlDesc{.name = "LabLocate",
                     .parent = "Panel1",
                     .bounds = {12, 179, 48, 14},
                     .caption = texts::procinfo::kLocateFile,
                     .font = ui::TFont{.Color = ui::clBlue, .Underline = true},
                     .cursor = ui::TCursor::HandPoint,
                     .onClick = "LabLocateClick"},
};

}  // namespace portolan::forms
