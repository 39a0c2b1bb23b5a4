/*
 * Builds the preferences dialog and moves values between its controls and a Settings object held
 * by reference. The constructor only creates and lays out the controls; they hold no settings
 * until PrmGet fills them. Execute ties the steps together: load, run modally, and write back only
 * after OK, so a cancelled dialog leaves the settings as they were. Several lists stand for
 * numbers through the order or text of their entries, so loading and storing must be changed
 * together with the lists.
 */
#include "setup_dialog.h"

#include <cmath>
#include <numbers>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "range_spin_box.h"

namespace zolt::app {

namespace {

// "Grid Radian" holds steps per full turn; the list shows degrees per step.
constexpr int kGridRadianSteps[] = {360, 72, 64, 36, 32, 24, 16, 12, 10, 8, 6, 5};
// Entry k is 360 divided by kGridRadianSteps[k], for example 360 / 64 = 5.625, so both arrays need
// the same length and order. PrmSet parses these texts back into numbers: keep them plain, with a
// dot and no degree sign.
const char* const kGridRadianDegrees[] = {"1",  "5",  "5.625", "10", "11.25", "15",
                                          "22.5", "30", "36",    "45", "60",    "72"};

// The parent owns the box. The object name lets it be found with findChild.
QCheckBox* Check(const char* text, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromLatin1(text), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QComboBox* List(const QStringList& items, const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems(items);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// The reference is kept, so the Settings object must outlive the dialog.
SetupDialog::SetupDialog(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Setup"));

  // +- File ----------------------+ +- Edit ------------------------------+
  // | TGA Save Size [64x64]       | | Smooth Gauss Radius [1.500]         |
  // | [x] Auto Rename ...         | | Grid Radian [10] ...                |
  // +-----------------------------+ +-------------------------------------+
  // +- View ----------------------+
  // | Control Point Size [3] ...  |
  // +-----------------------------+
  // [x] Texture updated manually ...                          [OK] [Cancel]
  auto* fileGroup = new QGroupBox(QStringLiteral("File"), this);
  // The order matters: PrmGet and PrmSet treat index 0 as 64 and index 1 as 128.
  tgaSaveSize_ = List({QStringLiteral("64x64"), QStringLiteral("128x128")}, "TgaSaveSize", fileGroup);
  autoRename_ = Check("Auto Rename", "AutoRename", fileGroup);
  autoMaximize_ = Check("Auto Maximize", "AutoMaximize", fileGroup);
  copyProtection_ = Check("Copy Protection by transparent", "CopyProtection", fileGroup);
  outputDorve_ = Check("Output text for DORVE", "OutputDorve", fileGroup);
  auto* fileForm = new QFormLayout(fileGroup);
  fileForm->addRow(QStringLiteral("TGA Save Size"), tgaSaveSize_);
  fileForm->addRow(autoRename_);
  fileForm->addRow(autoMaximize_);
  fileForm->addRow(copyProtection_);
  fileForm->addRow(outputDorve_);

  auto* editGroup = new QGroupBox(QStringLiteral("Edit"), this);
  auto* gauss = new RangeSpinBox(editGroup);
  gauss->setObjectName(QStringLiteral("GaussRadius"));
  gauss->SetLimits(1.0, 2.0, 0.1, 3);
  gaussRadius_ = gauss;
  QStringList degrees;
  for (const char* d : kGridRadianDegrees) degrees << QString::fromLatin1(d);
  gridRadian_ = List(degrees, "GridRadian", editGroup);
  // The index is itself the stored RearrangeType, 0 to 2, so inserting or reordering entries
  // changes what saved values mean.
  relocation_ = List({QStringLiteral("None"), QStringLiteral("by Linear"), QStringLiteral("by Parent")},
                     "RelocationToLod", editGroup);
  fixedEdge_ = Check("Fixed Edge of Half Sphere / Half Cylinder", "FixedEdge", editGroup);
  auto* editForm = new QFormLayout(editGroup);
  editForm->addRow(QStringLiteral("Smooth Gauss Radius"), gaussRadius_);
  editForm->addRow(QStringLiteral("Grid Radian"), gridRadian_);
  editForm->addRow(QStringLiteral("Relocation to LOD"), relocation_);
  editForm->addRow(fixedEdge_);

  auto* viewGroup = new QGroupBox(QStringLiteral("View"), this);
  pointSize_ = List({QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("9")}, "ControlPointSize",
                    viewGroup);
  smartScrollbar_ = Check("Smart Scrollbar", "SmartScrollbar", viewGroup);
  auto* viewForm = new QFormLayout(viewGroup);
  viewForm->addRow(QStringLiteral("Control Point Size"), pointSize_);
  viewForm->addRow(smartScrollbar_);

  manualTexture_ = Check("Texture updated manually", "ManualTexture", this);
  showDirections_ = Check("Show Directions Dialog When software is booted ", "ShowDirections", this);
  heightNormalized_ = Check("Height data is normalized automatically ", "HeightNormalized", this);

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  // Added by role with its own text, so the caption is this literal; RejectRole is what makes it
  // emit rejected().
  cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* groups = new QGridLayout;
  groups->addWidget(fileGroup, 0, 0);
  groups->addWidget(editGroup, 0, 1);
  groups->addWidget(viewGroup, 1, 0);
  auto* checks = new QVBoxLayout;
  checks->addWidget(manualTexture_);
  checks->addWidget(showDirections_);
  checks->addWidget(heightNormalized_);
  checks->addStretch(1);
  groups->addLayout(checks, 1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addWidget(buttons);
  // Holds the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Loads each control from the settings. A value that a control cannot represent is shown as the
// nearest fallback or as no selection, and that decides what PrmSet later writes.
void SetupDialog::PrmGet() {
  const Settings& s = settings_;
  // Any size other than 64 shows as 128x128, and OK then stores 128.
  tgaSaveSize_->setCurrentIndex(s.TgaSize == 64 ? 0 : 1);
  // The box states the opposite of the setting: renaming is on when overwriting is off. PrmSet
  // inverts it again.
  autoRename_->setChecked(!s.FileOverWrite);
  autoMaximize_->setChecked(s.AutoMaximize);
  copyProtection_->setChecked(s.SculptTransparent);
  outputDorve_->setChecked(s.OutputTextForDorve);

  // The spin box clamps to 1.0 to 2.0 and rounds to three decimals, so a stored 2.5 appears as 2
  // and OK writes 2 back.
  gaussRadius_->setValue(s.GaussRadius);
  // A step count missing from the table leaves -1, an empty selection, which PrmSet takes as "keep
  // the stored value".
  int radian = -1;
  for (int k = 0; k < int(std::size(kGridRadianSteps)); ++k)
    if (kGridRadianSteps[k] == s.GridRadian) radian = k;
  gridRadian_->setCurrentIndex(radian);
  relocation_->setCurrentIndex(s.RearrangeType >= 0 && s.RearrangeType <= 2 ? s.RearrangeType : -1);
  fixedEdge_->setChecked(s.FixedEdge);

  // Sizes other than 6 and 9 select the first entry, 3.
  pointSize_->setCurrentIndex(s.PointerSize == 6 ? 1 : s.PointerSize == 9 ? 2 : 0);
  smartScrollbar_->setChecked(s.SmartScrollBar);

  manualTexture_->setChecked(s.ManualTextureUpdate);
  showDirections_->setChecked(s.ShowDirectionsDlg);
  heightNormalized_->setChecked(s.HeightDataNormalized);
}

void SetupDialog::PrmSet() {
  Settings& s = settings_;
  s.TgaSize = tgaSaveSize_->currentIndex() == 0 ? 64 : 128;
  s.FileOverWrite = !autoRename_->isChecked();
  s.AutoMaximize = autoMaximize_->isChecked();
  s.SculptTransparent = copyProtection_->isChecked();
  s.OutputTextForDorve = outputDorve_->isChecked();

  s.GaussRadius = gaussRadius_->value();
  // With nothing selected, both the step count and its angle stay untouched, so they remain
  // consistent with each other.
  if (gridRadian_->currentIndex() >= 0) {
    bool ok = false;
    double degrees = gridRadian_->currentText().toDouble(&ok);
    if (!ok || degrees <= 0) degrees = 36;
    // Turns degrees per step back into steps per turn: "11.25" gives 360 / 11.25 = 32, and the
    // angle below becomes 2 pi / 32, about 0.196 radians. Rounding to the nearest integer keeps a
    // quotient just under a whole number from being cut down by the int conversion.
    s.GridRadian = int(std::nearbyint(360.0 / degrees));
    s.RotationStepAngle = 2 * std::numbers::pi / s.GridRadian;
  }
  // An empty selection (-1) is not stored, so a value outside 0 to 2 survives OK.
  if (relocation_->currentIndex() >= 0) s.RearrangeType = relocation_->currentIndex();
  s.FixedEdge = fixedEdge_->isChecked();

  const QString size = pointSize_->currentText();
  s.PointerSize = size == QLatin1String("6") ? 6 : size == QLatin1String("9") ? 9 : 3;
  s.SmartScrollBar = smartScrollbar_->isChecked();
  s.UseDirect2D = false;  // only the QPainter view exists: that renderer is never on

  s.ManualTextureUpdate = manualTexture_->isChecked();
  s.ShowDirectionsDlg = showDirections_->isChecked();
  s.HeightDataNormalized = heightNormalized_->isChecked();
}

// Reloading on each call discards edits left in the controls by an earlier cancelled run.
bool SetupDialog::Execute() {
  PrmGet();
  if (exec() != QDialog::Accepted) return false;
  PrmSet();
  return true;
}

}  // namespace zolt::app
