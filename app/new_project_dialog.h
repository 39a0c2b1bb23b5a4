#pragma once
// New Project: the project type and the grid size in cells.
//
// With "single prim" (setting "Mesh Size Type" 0) the height follows the
// width so that width x height is 1024 cells, one sculpt map; with "single
// prim and multiple prims" (1) any height whose product with the width makes
// 1, 2, 4, ..., 64 sculpt maps of 1024 cells is accepted.
#include <functional>

#include <QDialog>
#include <QString>

#include "settings.h"

class QComboBox;
class QPushButton;

namespace zolt::app {

class NewProjectDialog : public QDialog {
  Q_OBJECT
 public:
  explicit NewProjectDialog(Settings& settings, QWidget* parent = nullptr);

  // PType: project type index (0 Normal .. 4 Half Cylinder); PWidth, PHeight:
  // the current size in cells. True when confirmed with OK; SType, SWidth and
  // SHeight (in points, cells + 1) then hold the choice.
  bool Execute(int PType, int PWidth, int PHeight);

  bool isCancel = false;  // the dialog was left with Cancel
  int SType = 0;
  int SWidth = 0;
  int SHeight = 0;

  // Shows the refusal "You can't select W x H"; a message box unless replaced
  // (the tests catch the text instead).
  std::function<void(const QString& text)> Warn;

  QComboBox* TypeBox() const { return typeBox_; }
  QComboBox* WidthBox() const { return widthBox_; }
  QComboBox* HeightBox() const { return heightBox_; }
  QComboBox* SelectBox() const { return selectBox_; }
  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }

  // OK: closes only when the size rule allows it.
  void accept() override;
  // Cancel, Escape and the close box all leave without a result.
  void reject() override;

 private:
  void WidthChanged();
  void SelectChanged(int index);
  bool CloseQuery();

  Settings& settings_;
  QComboBox* typeBox_;  // "Project Type"
  QComboBox* widthBox_;  // "Size" (width)
  QComboBox* heightBox_;  // "x" (height)
  QComboBox* selectBox_;  // "You can select"
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace zolt::app
