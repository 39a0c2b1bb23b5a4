#pragma once
// Setup: the preferences the user may change, each control bound to one
// setting. PrmGet copies the settings into the controls, PrmSet copies them
// back; Execute does PrmSet only when the dialog is closed with OK.
#include <QDialog>

#include "settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace zolt::app {

class SetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SetupDialog(Settings& settings, QWidget* parent = nullptr);

  // Settings to controls.
  void PrmGet();
  // Controls to settings (recomputes the rotation step angle).
  void PrmSet();
  // PrmGet, the modal dialog, PrmSet after OK. True when confirmed.
  bool Execute();

  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }

 private:
  Settings& settings_;
  // "File"
  QComboBox* tgaSaveSize_;
  QCheckBox* autoRename_;
  QCheckBox* autoMaximize_;
  QCheckBox* copyProtection_;
  QCheckBox* outputDorve_;
  // "Edit"
  QDoubleSpinBox* gaussRadius_;
  QComboBox* gridRadian_;
  QComboBox* relocation_;
  QCheckBox* fixedEdge_;
  // "View"
  QComboBox* pointSize_;
  QCheckBox* smartScrollbar_;
  // Below the groups.
  QCheckBox* manualTexture_;
  QCheckBox* showDirections_;
  QCheckBox* heightNormalized_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace zolt::app
