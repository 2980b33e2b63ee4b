#pragma once
// What every peer of a window shares: where errors go, how a popup menu is
// shown, and the program's pictures.

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "qt/errors.h"
#include "qt/picture_cache.h"

namespace portolan::qt {

// Shows a popup menu and answers the action chosen, or null. The program's
// presenter blocks in the menu's own event loop; tests choose without one.
class MenuPresenter {
 public:
  MenuPresenter() = default;
  MenuPresenter(const MenuPresenter&) = delete;
  MenuPresenter& operator=(const MenuPresenter&) = delete;
  virtual QAction* Exec(QMenu& menu, const QPoint& at) = 0;

 protected:
  ~MenuPresenter() = default;
};

class ExecMenuPresenter final : public MenuPresenter {
 public:
  QAction* Exec(QMenu& menu, const QPoint& at) override { return menu.exec(at); }
};

struct PeerContext {
  ErrorReporter& errors;
  MenuPresenter& menus;
  Pictures& pictures;
};

}  // namespace portolan::qt
