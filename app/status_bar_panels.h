#pragma once
// The window's status bar: the panels of the type, the ratio, the sculpted
// prim's and the texture's files, the progress bar and the words of the
// Second Life level shown.
#include <QObject>


namespace zolt::app {

class MainWindow;

class StatusBarPanels : public QObject {
 public:
  explicit StatusBarPanels(MainWindow& window) : QObject(nullptr), w_(window) {}

  // Creates the panels in the window's status bar.
  void Build();

  void LayoutStatusBar();
  void RefreshTypePanels();
  void ShowInitialStatus();
  void Progress(int pos, int max);

 private:
  MainWindow& w_;
};

}  // namespace zolt::app
