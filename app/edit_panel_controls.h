#pragma once
// The edit panel of the window: the tabs, the edit view with its scroll
// bars, the control rows under it (one per tab), and the routing of the
// mouse, the wheel and the keys to the active editor or a command.
#include <QObject>
#include <QPoint>

#include "edit_input.h"

class QEvent;

namespace zolt::app {

class MainWindow;

class EditPanelControls : public QObject {
 public:
  explicit EditPanelControls(MainWindow& window) : QObject(nullptr), w_(window) {}

  // Creates the panel's controls (the right side of the window) and
  // connects them.
  void Build();
  // The window's event filter for the panel: the keys (Space, the arrows on
  // GRAVON, the zoom keys in text boxes), the wheel, the collapse strip and
  // the bars' releases. True when the event was taken.
  bool FilterEvent(QObject* watched, QEvent* event);

  void LayoutTabArea();
  void RefreshEditView();
  void EditPaneUpdate();
  void RefreshPenType();
  void RefreshPenHeightLabel();
  void RefreshPenWidthLabel();
  void RefreshEditLevelBox();
  void RefreshSideButton();
  void TrackBarThicknessChange();
  void TrackBarPenChange(int which);
  void CBEvChange(int index);
  void TabChange(int index);
  void SideClick();
  void ScrollBarSet();
  void ScrollBarUpdate();
  void ScrollBarChange(bool horizontal, int value);
  void ScrollStep(int dx, int dy);
  void ImageMouseDown(Qt::MouseButton button, ShiftState shift, int x, int y, QPoint global);
  void ImageMouseMove(Qt::MouseButtons buttons, ShiftState shift, int x, int y);
  void ImageMouseUp(Qt::MouseButton button, ShiftState shift, int x, int y);
  void WheelAt(QPoint globalPos, int delta);
  void GravonKey(int key, Qt::KeyboardModifiers mods);

 private:
  MainWindow& w_;
};

}  // namespace zolt::app
