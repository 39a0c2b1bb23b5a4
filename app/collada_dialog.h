#pragma once
// Collada Option: scale, hard angle, which files and levels to write, and how
// far to merge vertices. The settings change only when the dialog closes
// with OK; "Default" resets the controls, not the settings.
#include <QDialog>

#include "settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace zolt::app {

class ColladaDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ColladaDialog(Settings& settings, QWidget* parent = nullptr);

  // Shows the dialog with the current settings; true (settings updated) after OK.
  bool Execute();

  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QPushButton* DefaultButton() const { return defaultButton_; }

 private:
  void SetDefaults();

  Settings& settings_;
  QDoubleSpinBox* scale_;
  QDoubleSpinBox* hardAngle_;
  QCheckBox* saveObj2_;
  QCheckBox* saveLod_;
  QCheckBox* saveCube_;
  QComboBox* optimize_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* defaultButton_;
};

}  // namespace zolt::app
