/*
 * Edits the Collada export settings through a set of controls that are filled each time the dialog
 * is shown and read back only on OK. Execute loads the controls from the settings, runs the dialog
 * and stores the result through TakeControls. The estimate button uses the same TakeControls on a
 * copy, so trying out values never reaches the real settings. The caller's Settings object is held
 * by reference and must outlive the dialog.
 */
#include "collada_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "range_spin_box.h"

namespace zolt::app {

ColladaDialog::ColladaDialog(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Collada Option"));

  // The local keeps the RangeSpinBox type because SetLimits cannot be reached through the
  // QDoubleSpinBox member.
  auto* scale = new RangeSpinBox(this);
  scale->setObjectName(QStringLiteral("Scale"));
  scale->SetLimits(1.0, 64.0, 0.1, 3);
  scale_ = scale;
  auto* hardAngle = new RangeSpinBox(this);
  hardAngle->setObjectName(QStringLiteral("HardAngle"));
  hardAngle->SetLimits(0.0, 180.0, 1.0, 3);
  hardAngle_ = hardAngle;
  saveObj2_ = new QCheckBox(QStringLiteral("Save .dae and .obj File"), this);
  saveObj2_->setObjectName(QStringLiteral("SaveObj2"));
  saveLod_ = new QCheckBox(QStringLiteral("Save lowest/low/medium/high LoD"), this);
  saveLod_->setObjectName(QStringLiteral("SaveLod"));
  saveCube_ = new QCheckBox(QStringLiteral("Save Cube Physics Shape"), this);
  saveCube_->setObjectName(QStringLiteral("SaveCube"));
  optimize_ = new QComboBox(this);
  optimize_->setObjectName(QStringLiteral("OptimizeMesh"));
  // The position in this list is the stored value: OptimizeMesh 0, 1 or 2. Reordering the items
  // would change the meaning of settings already saved, and a fourth item needs the range check in
  // Execute widened.
  optimize_->addItems({QStringLiteral("Not optimize vertices"),
                       QStringLiteral("Optimize vertices - Keep UVMap"),
                       QStringLiteral("Optimize vertices")});

  auto* pixelError = new RangeSpinBox(this);
  pixelError->setObjectName(QStringLiteral("LodPixelError"));
  pixelError->SetLimits(0.1, 100.0, 0.1, 1);
  lodPixelError_ = pixelError;
  auto* maxLi = new RangeSpinBox(this);
  maxLi->setObjectName(QStringLiteral("MaxLandImpact"));
  maxLi->SetLimits(0.0, 10000.0, 1.0, 1);
  maxLi->setToolTip(QStringLiteral("The smallest pixel error whose download weight is at most this; 0: none"));
  maxLandImpact_ = maxLi;
  slNames_ = new QCheckBox(QStringLiteral("Name the levels for the Second Life uploader"), this);
  slNames_->setObjectName(QStringLiteral("SlNames"));
  saveNormalMap_ = new QCheckBox(QStringLiteral("Save normal map"), this);
  saveNormalMap_->setObjectName(QStringLiteral("SaveNormalMap"));
  saveNormalMap_->setToolTip(QStringLiteral("NAME-nm.png beside the texture, or inside every .glb level: the "
                                            "picture's relief detail for a low-poly mesh"));
  estimateButton_ = new QPushButton(QStringLiteral("Estimate"), this);
  estimateButton_->setObjectName(QStringLiteral("EstimateButton"));
  // Stays grey until SetEstimator hands over something to call.
  estimateButton_->setEnabled(false);
  estimate_ = new QLabel(this);
  estimate_->setObjectName(QStringLiteral("Estimate"));
  estimate_->setWordWrap(true);
  // A word-wrapped label has no natural width of its own, so this keeps a long estimate from
  // breaking into a narrow column.
  estimate_->setMinimumWidth(320);
  connect(estimateButton_, &QPushButton::clicked, this, &ColladaDialog::ShowEstimate);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Scale"), scale_);
  form->addRow(QStringLiteral("Hard Angle"), hardAngle_);
  form->addRow(saveObj2_);
  form->addRow(saveLod_);
  form->addRow(saveCube_);
  form->addRow(optimize_);
  form->addRow(QStringLiteral("LOD Pixel Error"), lodPixelError_);
  form->addRow(QStringLiteral("Max Land Impact"), maxLandImpact_);
  form->addRow(slNames_);
  form->addRow(saveNormalMap_);
  form->addRow(estimateButton_, estimate_);

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  // A button with the reset role emits neither accepted nor rejected, so the dialog stays open and
  // the click needs its own connection below.
  defaultButton_ = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(defaultButton_, &QPushButton::clicked, this, &ColladaDialog::SetDefaults);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The user cannot resize the window; it follows the layout's size hint and so adjusts when the
  // estimate text changes.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Sets the same ten controls that Execute fills and TakeControls reads. A new control has to be
// added in all three, or it would keep its old value here.
void ColladaDialog::SetDefaults() {
  hardAngle_->setValue(75.0);
  scale_->setValue(1.0);
  optimize_->setCurrentIndex(0);
  saveLod_->setChecked(true);
  saveObj2_->setChecked(false);
  saveCube_->setChecked(true);
  lodPixelError_->setValue(1.0);
  maxLandImpact_->setValue(0.0);
  slNames_->setChecked(false);
  saveNormalMap_->setChecked(false);
}

// Call before Execute; an empty function greys the button again.
void ColladaDialog::SetEstimator(Estimator e) {
  estimator_ = std::move(e);
  estimateButton_->setEnabled(static_cast<bool>(estimator_));
}

// Overwrites just the fields that have a control and leaves the rest of s alone, so s must already
// hold a full set of settings.
void ColladaDialog::TakeControls(Settings& s) const {
  s.HardAngle = hardAngle_->value();
  s.Scale = scale_->value();
  s.OptimizeMesh = optimize_->currentIndex();
  s.SaveLOD = saveLod_->isChecked();
  s.SaveOBJ2 = saveObj2_->isChecked();
  s.SaveCubePhisics = saveCube_->isChecked();
  s.LodPixelError = lodPixelError_->value();
  s.MaxLandImpact = maxLandImpact_->value();
  s.SlNames = slNames_->isChecked();
  s.SaveNormalMap = saveNormalMap_->isChecked();
}

void ColladaDialog::ShowEstimate() {
  if (!estimator_) return;
  // The estimator gets a complete Settings: the stored values for fields without a control, the
  // unsaved choices for the others.
  Settings s = settings_;
  TakeControls(s);
  // Building the levels of a large grid takes a moment.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The estimator runs on this thread, so the window does not respond until it returns.
  const QString text = estimator_(s);
  QApplication::restoreOverrideCursor();
  estimate_->setText(text);
}

bool ColladaDialog::Execute() {
  Settings& s = settings_;
  hardAngle_->setValue(s.HardAngle);
  scale_->setValue(s.Scale);
  // An index outside the list would leave the box with no choice, and OK would then store -1. A
  // stored 3, for example, shows item 0; OK writes 0, Cancel leaves the 3.
  optimize_->setCurrentIndex(s.OptimizeMesh >= 0 && s.OptimizeMesh <= 2 ? s.OptimizeMesh : 0);
  saveLod_->setChecked(s.SaveLOD);
  saveObj2_->setChecked(s.SaveOBJ2);
  saveCube_->setChecked(s.SaveCubePhisics);
  lodPixelError_->setValue(s.LodPixelError);
  maxLandImpact_->setValue(s.MaxLandImpact);
  slNames_->setChecked(s.SlNames);
  saveNormalMap_->setChecked(s.SaveNormalMap);
  // An estimate from an earlier showing belongs to other values.
  estimate_->clear();
  // Cancel, Escape and the window's close button all end here, before any setting is touched.
  if (exec() != QDialog::Accepted) return false;
  TakeControls(s);
  return true;
}

}  // namespace zolt::app
