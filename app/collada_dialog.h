#pragma once
// Collada Option: scale, hard angle, which files and levels to write, and how
// far to merge vertices. The settings change only when the dialog closes
// with OK; "Default" resets the controls, not the settings.
#include <QDialog>
#include <QString>
#include <functional>

#include "settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace zolt::app {

class ColladaDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ColladaDialog(Settings& settings, QWidget* parent = nullptr);

  // Shows the dialog with the current settings; true (settings updated) after OK.
  bool Execute();

  // What "Estimate" shows: the Second Life estimate of the project for
  // settings holding the dialog's choices (none: no estimate).
  using Estimator = std::function<QString(const Settings&)>;
  void SetEstimator(Estimator e);

  QPushButton* OkButton() const { return okButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QPushButton* DefaultButton() const { return defaultButton_; }

 private:
  void SetDefaults();
  void ShowEstimate();
  // The settings with the controls' values.
  void TakeControls(Settings& s) const;

  Settings& settings_;
  QDoubleSpinBox* scale_;
  QDoubleSpinBox* hardAngle_;
  QCheckBox* saveObj2_;
  QCheckBox* saveLod_;
  QCheckBox* saveCube_;
  QComboBox* optimize_;
  QDoubleSpinBox* lodPixelError_;
  QDoubleSpinBox* maxLandImpact_;
  QCheckBox* slNames_;
  QCheckBox* saveNormalMap_;
  QPushButton* estimateButton_;
  QLabel* estimate_;
  Estimator estimator_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* defaultButton_;
};

}  // namespace zolt::app
