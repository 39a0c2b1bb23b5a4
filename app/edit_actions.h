#pragma once
// The window's Edit commands: the Edit menu, GRAVON's context menu (the same
// commands with plain captions), the pens of ZOLT (its context menu and the
// three pen buttons). Each command is one QAction created once.
#include <QObject>

class QAction;
class QMenu;

namespace zolt::app {

class MainWindow;

class EditActions : public QObject {
 public:
  explicit EditActions(MainWindow& window) : QObject(nullptr), w_(window) {}

  // Creates the actions and puts them in the Edit menu and the context menus.
  void Build();
  // Every action's enabled and checked state from the document and the tab.
  void Update();

  QAction* undo = nullptr;
  QAction* redo = nullptr;
  QAction* alignH = nullptr;
  QAction* alignV = nullptr;
  QAction* eqCol = nullptr;   // Equal Columns
  QAction* eqInt = nullptr;   // Equal Intervals
  QAction* eqDist = nullptr;  // Equal Distance
  QAction* lock = nullptr;
  QAction* unlock = nullptr;
  QAction* lockRev = nullptr;
  QAction* unlockAll = nullptr;
  QAction* selAll = nullptr;
  QAction* selNone = nullptr;
  QAction* selRev = nullptr;
  QAction* gauss = nullptr;  // Gauss Smooth
  QAction* sm1 = nullptr;    // Moving Average
  QAction* sm2 = nullptr;    // Horizontal Moving Average
  QAction* sm3 = nullptr;    // Vertical Moving Average
  QAction* magnet = nullptr;
  QAction* flip = nullptr;  // Flip Height Data
  QAction* wrap = nullptr;
  QAction* rotate = nullptr;  // Rotate Object (the Side button)
  QAction* penMenu[3] = {};    // the pens in ZOLT's context menu (checked: the pen in use)
  QAction* penButton[3] = {};  // the pens of the three buttons
  QAction* pick = nullptr;     // Height Pick
  // The submenus, in the Edit menu and in GRAVON's context menu.
  QMenu* align = nullptr;
  QMenu* smooth = nullptr;
  QMenu* popupAlign = nullptr;
  QMenu* popupSmooth = nullptr;

 private:
  MainWindow& w_;
};

}  // namespace zolt::app
