/*
 * Runs a modal dialog that picks a project type and a grid size, and hands the size back in
 * points. Execute loads the widgets from its arguments and the shared settings, blocks in exec,
 * and copies the selections out after OK. While the dialog is open, WidthChanged and SelectChanged
 * keep the height in step with the single-map mode. OK passes through accept and CloseQuery, which
 * can keep the dialog open; reject skips that check. The mode lives in settings_.MeshSizeType, not
 * in the dialog, so a change of it outlasts the dialog, even after Cancel.
 */
#include "new_project_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "document.h"
#include "grid_rule.h"

namespace zolt::app {

namespace {

const char* const kSizes[] = {"8", "16", "32", "64", "128", "256"};

// Selects the item whose text is the number n; no selection when none is.
void SelectNumber(QComboBox* box, int n) { box->setCurrentIndex(box->findText(QString::number(n))); }

// The selected item's number, or fallback when nothing (or no number) is selected.
int SelectedNumber(const QComboBox* box, int fallback) {
  // toInt clears ok for the empty text of a box without a selection, so that case yields fallback
  // and not 0.
  bool ok = false;
  const int n = box->currentText().toInt(&ok);
  return ok ? n : fallback;
}

}  // namespace

NewProjectDialog::NewProjectDialog(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("New Project"));

  typeBox_ = new QComboBox(this);
  typeBox_->addItems({QStringLiteral("Normal"), QStringLiteral("Plane"),
                       QStringLiteral("Plane with border"), QStringLiteral("Half Sphere"),
                       QStringLiteral("Half Cylinder")});
  widthBox_ = new QComboBox(this);
  heightBox_ = new QComboBox(this);
  for (const char* s : kSizes) {
    widthBox_->addItem(QString::fromLatin1(s));
    heightBox_->addItem(QString::fromLatin1(s));
  }
  selectBox_ = new QComboBox(this);
  selectBox_->addItems({QStringLiteral("single prim"), QStringLiteral("single prim and multiple prims"),
                       QStringLiteral("all")});
  typeBox_->setObjectName(QStringLiteral("ProjectType"));
  widthBox_->setObjectName(QStringLiteral("SizeWidth"));
  heightBox_->setObjectName(QStringLiteral("SizeHeight"));
  selectBox_->setObjectName(QStringLiteral("YouCanSelect"));

  // Project Type
  // Size [ 32 ] x [ 32 ]
  // You can select [ single prim ]
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Project Type"), typeBox_);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(widthBox_, 1);
  sizeRow->addWidget(new QLabel(QStringLiteral("x"), this));
  sizeRow->addWidget(heightBox_, 1);
  form->addRow(QStringLiteral("Size"), sizeRow);
  form->addRow(QStringLiteral("You can select"), selectBox_);

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &NewProjectDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &NewProjectDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The layout holds the dialog at its size hint, so the user can't resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Only the user's choices run the rules; Execute's own selections do not.
  connect(widthBox_, &QComboBox::activated, this, [this] { WidthChanged(); });
  connect(selectBox_, &QComboBox::activated, this, &NewProjectDialog::SelectChanged);

  Warn = [this](const QString& text) {
    QMessageBox::warning(this, windowTitle(), text, QMessageBox::Ok);
  };
}

bool NewProjectDialog::Execute(int PType, int PWidth, int PHeight) {
  // Only two choices are offered; "all" goes the first time.
  const int all = selectBox_->findText(QStringLiteral("all"));
  // From the second call on, findText gives -1 and nothing is removed.
  if (all >= 0) selectBox_->removeItem(all);

  // An out-of-range PType leaves the box blank; SType is then -1 if OK comes without a choice.
  typeBox_->setCurrentIndex(PType >= 0 && PType < typeBox_->count() ? PType : -1);
  selectBox_->setCurrentIndex(settings_.MeshSizeType);
  heightBox_->setEnabled(settings_.MeshSizeType != 0);
  SelectNumber(widthBox_, PWidth);
  WidthChanged();
  // Set after WidthChanged, so the caller's height replaces the derived one; CloseQuery still
  // tests the pair on OK.
  SelectNumber(heightBox_, PHeight);

  isCancel = false;
  if (exec() != QDialog::Accepted) return false;

  SType = typeBox_->currentIndex();
  // Cells become points: 32 cells give 33. A blank width counts as 32 here as it does in
  // CloseQuery, so the size returned is the size checked.
  SWidth = SelectedNumber(widthBox_, 32) + 1;
  SHeight = SelectedNumber(heightBox_, 32) + 1;
  return true;
}

// With one sculpt map the height is whatever makes 1024 cells (none for 256).
void NewProjectDialog::WidthChanged() {
  if (settings_.MeshSizeType != 0) return;
  const int w = SelectedNumber(widthBox_, 32);
  // Width 64 selects 16 and width 8 selects 128. Width 256 would need 4, which kSizes lacks, so
  // the height goes blank.
  SelectNumber(heightBox_, w > 0 ? kMapCells / w : 0);
}

void NewProjectDialog::SelectChanged(int index) {
  settings_.MeshSizeType = index;
  heightBox_->setEnabled(index != 0);
  // A height chosen freely may not fit one map: 32 x 64 goes back to 32 x 32.
  if (index == 0) WidthChanged();
}

bool NewProjectDialog::CloseQuery() {
  const int w = SelectedNumber(widthBox_, 32);
  bool ok = false;
  const bool singleMap = settings_.MeshSizeType == 0;
  // A blank height never reaches the rule; ok stays false and the size is refused.
  if (heightBox_->currentIndex() >= 0) ok = GridSizeAllowed(w, SelectedNumber(heightBox_, 32), singleMap);
  if (!ok) {
    const QString height =
        heightBox_->currentIndex() >= 0 ? heightBox_->currentText() : QStringLiteral("?");
    // The refusal, then the rule it follows.
    Warn(QStringLiteral("You can't select ") + widthBox_->currentText() + QStringLiteral(" x ") + height +
         QStringLiteral("\n") + QString::fromStdString(GridSizeRule(singleMap)));
  }
  return ok;
}

void NewProjectDialog::accept() {
  // Returning without the base call keeps exec running, so the user can correct the size.
  if (!isCancel && !CloseQuery()) return;
  QDialog::accept();
}

void NewProjectDialog::reject() {
  isCancel = true;
  QDialog::reject();
}

}  // namespace zolt::app
