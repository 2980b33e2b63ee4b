/*
 * Builds the process details dialog from its form description and ties the handlers the
 * description names to member functions through a name table. A static_assert checks at compile
 * time that each named handler exists for its event's kind, and the constructor loads the
 * description at once, so a dialog is fully laid out and wired when it is made.
 */
#include "procinfo/form_proc_info.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "forms/proc_info_desc.h"
#include "ui/handler_table.h"

namespace portolan {
namespace {

// The dialog's handlers by the names the form description gives them.
using Notify = ui::HandlerOf<TFormProcInfo, ui::TNotifyEvent>;
using CloseHandler = ui::HandlerOf<TFormProcInfo, decltype(ui::TForm::OnClose)>;

// A handler name the description gives that is missing here, or listed under another event kind,
// makes the static_assert below fail.
constexpr ui::NamedHandler<Notify, CloseHandler> kHandlers[] = {
    {"LabLocateClick", &TFormProcInfo::LabLocateClick},
    {"BTNOKClick", &TFormProcInfo::BTNOKClick},
    {"FormClose", &TFormProcInfo::FormClose},
};

template <typename Event>
constexpr bool HasHandler(std::string_view name) {
  return ui::HasHandler<TFormProcInfo, Event>(kHandlers, name);
}

// Every handler the description names is one of the dialog's, of the kind
// of the event it is named for.
constexpr bool EveryNamedHandlerExists() {
  bool found = HasHandler<decltype(ui::TForm::OnCreate)>(forms::kFormProcInfo.onCreate) &&
               HasHandler<decltype(ui::TForm::OnCloseQuery)>(forms::kFormProcInfo.onCloseQuery) &&
               HasHandler<decltype(ui::TForm::OnClose)>(forms::kFormProcInfo.onClose);
  // Every control's click handler is checked as well as the form's own events.
  for (const ui::TControlDesc& desc : forms::kFormProcInfoControls) {
    found = found && HasHandler<decltype(ui::TControl::OnClick)>(desc.onClick);
  }
  return found;
}
static_assert(EveryNamedHandlerExists(), "the dialog's description names a handler the dialog lacks");

}  // namespace

TFormProcInfo::TFormProcInfo(ui::TComponent* owner, FileManager& files)
    : TForm(owner, forms::kFormProcInfo.name), files_(files) {
  LoadDescription();
}

void TFormProcInfo::LoadDescription() {
  LoadForm(forms::kFormProcInfo);
  ui::BindHandler(*this, kHandlers, OnCreate, forms::kFormProcInfo.onCreate);
  ui::BindHandler(*this, kHandlers, OnCloseQuery, forms::kFormProcInfo.onCloseQuery);
  ui::BindHandler(*this, kHandlers, OnClose, forms::kFormProcInfo.onClose);
  for (const ui::TControlDesc& desc : forms::kFormProcInfoControls) {
    auto* control = dynamic_cast<ui::TControl*>(FindComponent(desc.name));
    // An empty parent name means the form itself.
    auto* parent = desc.parent.empty() ? this : dynamic_cast<ui::TControl*>(FindComponent(desc.parent));
    // A control or parent the form cannot find by name throws, so the constructor fails rather
    // than showing a half-built dialog.
    if (control == nullptr || parent == nullptr) {
      throw std::logic_error("the details dialog has no control " + std::string(desc.name));
    }
    // The parent is set before the control loads its description.
    control->SetParent(parent);
    control->Load(desc);
    ui::BindHandler(*this, kHandlers, control->OnClick, desc.onClick);
  }
}

// The dialog has no message boxes of its own: a failed hand-off says nothing.
void TFormProcInfo::LabLocateClick(ui::TComponent&) { static_cast<void>(files_.SelectFile(EPath.Text())); }

void TFormProcInfo::BTNOKClick(ui::TComponent&) { Close(); }

void TFormProcInfo::FormClose(ui::TComponent&, ui::TCloseAction& action) { action = ui::TCloseAction::Free; }

}  // namespace portolan
