/*
 * Lets the user edit the export options held in a Settings object that belongs to the caller. The
 * constructor only builds the widgets and connects the buttons; Execute fills them from the
 * settings, runs the dialog and writes the values back if it was accepted. Callers should
 * therefore open it through Execute, since showing it directly would neither load nor store
 * anything.
 */
#include "collada_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "range_spin_box.h"

namespace zolt::app {

// Keeps a reference to the settings, not a copy, so they have to outlive the dialog.
ColladaDialog::ColladaDialog(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Collada Option"));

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
  // The position in this list is the number stored in OptimizeMesh, so reordering entries changes
  // the meaning of saved values, and adding one needs a wider range check in Execute.
  optimize_->addItems({QStringLiteral("Not optimize vertices"),
                       QStringLiteral("Optimize vertices - Keep UVMap"),
                       QStringLiteral("Optimize vertices")});

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Scale"), scale_);
  form->addRow(QStringLiteral("Hard Angle"), hardAngle_);
  form->addRow(saveObj2_);
  form->addRow(saveLod_);
  form->addRow(saveCube_);
  form->addRow(optimize_);

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  // The reset role neither accepts nor rejects, so the dialog stays open after the defaults are
  // filled in.
  defaultButton_ = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(defaultButton_, &QPushButton::clicked, this, &ColladaDialog::SetDefaults);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Changes the widgets only. The settings keep their old values until the dialog is accepted, so
// Cancel still undoes this.
void ColladaDialog::SetDefaults() {
  hardAngle_->setValue(75.0);
  scale_->setValue(1.0);
  optimize_->setCurrentIndex(0);
  saveLod_->setChecked(true);
  saveObj2_->setChecked(false);
  saveCube_->setChecked(true);
}

bool ColladaDialog::Execute() {
  Settings& s = settings_;
  // Loading on every run discards edits left over from an earlier, cancelled one.
  hardAngle_->setValue(s.HardAngle);
  scale_->setValue(s.Scale);
  // A stored number outside 0 to 2 selects the first entry; accepting the dialog then stores 0 in
  // its place.
  optimize_->setCurrentIndex(s.OptimizeMesh >= 0 && s.OptimizeMesh <= 2 ? s.OptimizeMesh : 0);
  saveLod_->setChecked(s.SaveLOD);
  saveObj2_->setChecked(s.SaveOBJ2);
  saveCube_->setChecked(s.SaveCubePhisics);
  // Blocks until the dialog closes. Cancelling leaves the settings untouched, and the result tells
  // the caller whether to go on.
  if (exec() != QDialog::Accepted) return false;
  s.HardAngle = hardAngle_->value();
  s.Scale = scale_->value();
  s.OptimizeMesh = optimize_->currentIndex();
  s.SaveLOD = saveLod_->isChecked();
  s.SaveOBJ2 = saveObj2_->isChecked();
  s.SaveCubePhisics = saveCube_->isChecked();
  return true;
}

}  // namespace zolt::app
