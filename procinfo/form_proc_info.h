#pragma once
// The process details dialog, as far as it is portable: the icon, name,
// description, process ID, company and path of one row's program, and a
// link that selects the program file in the file manager. The main window
// makes one for each showing, fills it with copies of the row's texts and
// shows it modally; it is released once it has closed.

#include "desktop/seams.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/glyph_button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/shape.h"

namespace portolan {

class TFormProcInfo final : public ui::TForm {
 public:
  // The locate link hands its path to `files`, which outlives the dialog.
  TFormProcInfo(ui::TComponent* owner, FileManager& files);

  // Selects the file of the path shown, whether or not it is still there.
  void LabLocateClick(ui::TComponent& sender);
  void BTNOKClick(ui::TComponent& sender);
  // However the dialog closes, it is released.
  void FormClose(ui::TComponent& sender, ui::TCloseAction& action);

  // ---- Components, as the form description lays them out ----------------
  ui::TPanel Panel1{this, "Panel1"};
  ui::TImage Image1{this, "Image1"};  // the program's icon
  ui::TShape Shape1{this, "Shape1"};
  ui::TShape Shape2{this, "Shape2"};
  ui::TGlyphButton BTNEndProc{this, "BTNEndProc"};  // never shown
  ui::TGlyphButton BTNOK{this, "BTNOK"};
  ui::TLabel LabExe{this, "LabExe"};        // the executable's name
  ui::TLabel LabExeDes{this, "LabExeDes"};  // its description
  ui::TLabel LabPID{this, "LabPID"};
  ui::TLabel Labcomp{this, "Labcomp"};  // its company
  ui::TLabel Label5{this, "Label5"};
  ui::TEdit EPath{this, "EPath"};  // the image path
  ui::TLabel LabLocate{this, "LabLocate"};

 private:
  void LoadDescription();

  FileManager& files_;
};

}  // namespace portolan
