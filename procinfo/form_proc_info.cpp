#include "procinfo/form_proc_info.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "forms/form_proc_info.h"

namespace portolan {
namespace {

// The dialog's handlers by the names the form description gives them.
using Notify = void (TFormProcInfo::*)(ui::TComponent&);
using CloseHandler = void (TFormProcInfo::*)(ui::TComponent&, ui::TCloseAction&);

struct NamedHandler {
  std::string_view name;
  std::variant<Notify, CloseHandler> handler;
};

const NamedHandler kHandlers[] = {
    {"LabLocateClick", &TFormProcInfo::LabLocateClick},
    {"BTNOKClick", &TFormProcInfo::BTNOKClick},
    {"FormClose", &TFormProcInfo::FormClose},
};

template <typename Member>
Member FindHandler(std::string_view name) {
  for (const NamedHandler& entry : kHandlers) {
    if (const Member* member = std::get_if<Member>(&entry.handler); member != nullptr && entry.name == name) {
      return *member;
    }
  }
  throw std::logic_error("the details dialog has no handler " + std::string(name) + " of that kind");
}

}  // namespace

TFormProcInfo::TFormProcInfo(ui::TComponent* owner, FileManager& files)
    : TForm(owner, forms::kFormProcInfo.name), files_(files) {
  LoadDescription();
}

void TFormProcInfo::LoadDescription() {
  LoadForm(forms::kFormProcInfo);
  if (!forms::kFormProcInfo.onClose.empty()) {
    OnClose = [this, m = FindHandler<CloseHandler>(forms::kFormProcInfo.onClose)](
                  ui::TComponent& sender, ui::TCloseAction& action) { (this->*m)(sender, action); };
  }
  for (const ui::TControlDesc& desc : forms::kFormProcInfoControls) {
    auto* control = dynamic_cast<ui::TControl*>(FindComponent(desc.name));
    auto* parent = desc.parent.empty() ? this : dynamic_cast<ui::TControl*>(FindComponent(desc.parent));
    if (control == nullptr || parent == nullptr) {
      throw std::logic_error("the details dialog has no control " + std::string(desc.name));
    }
    control->SetParent(parent);
    control->Load(desc);
    if (!desc.onClick.empty()) {
      control->OnClick = [this, m = FindHandler<Notify>(desc.onClick)](ui::TComponent& sender) {
        (this->*m)(sender);
      };
    }
  }
}

// The dialog has no message boxes of its own: a failed hand-off says nothing.
void TFormProcInfo::LabLocateClick(ui::TComponent&) { static_cast<void>(files_.SelectFile(EPath.Text())); }

void TFormProcInfo::BTNOKClick(ui::TComponent&) { Close(); }

void TFormProcInfo::FormClose(ui::TComponent&, ui::TCloseAction& action) { action = ui::TCloseAction::Free; }

}  // namespace portolan
