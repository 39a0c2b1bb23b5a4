#pragma once
// The window's View and Help commands: zoom and position of the edit view,
// the view grid, the preview's level of detail and mesh overlay, the user
// guide and the version box. Each command is one QAction created once.
#include <QObject>

class QAction;

namespace zolt::app {

class MainWindow;

class ViewActions : public QObject {
 public:
  explicit ViewActions(MainWindow& window) : QObject(nullptr), w_(window) {}

  // Creates the actions and puts them in the View and Help menus and the
  // scroll bars' context menu.
  void Build();
  // Every action's enabled and checked state from the document and the tab.
  void Update();

  QAction* zoomUp = nullptr;
  QAction* zoomDown = nullptr;
  QAction* resetZoom = nullptr;
  QAction* resetPos = nullptr;
  QAction* gridSteps[4] = {};  // None, 1, 4, 8
  QAction* levels[3] = {};     // Near, Middle, Far
  QAction* slLevels[4] = {};   // the Second Life levels: Lowest, Low, Medium, High
  QAction* dispMesh = nullptr;
  QAction* shaded = nullptr;  // the preview lit ("View Shaded")
  QAction* about = nullptr;
  QAction* guide = nullptr;

 private:
  MainWindow& w_;
};

}  // namespace zolt::app
