/*
 * Asks for the type and size of a new project in a modal dialog. Execute fills the boxes, blocks
 * in exec() and, on OK, leaves the answer in SType, SWidth and SHeight. While
 * settings_.MeshSizeType is 0 the height follows from the width; otherwise the user picks both. OK
 * goes through accept, which closes the dialog only if CloseQuery approves the size.
 */
#include "uNewDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zolt::app {

namespace {

// Both size boxes share this list, and their texts are parsed back as numbers, so entries must be
// plain decimals.
const char* const kSizes[] = {"8", "16", "32", "64", "128", "256"};

// Selects the item whose text is the number n; no selection when none is.
void SelectNumber(QComboBox* box, int n) { box->setCurrentIndex(box->findText(QString::number(n))); }

// The selected item's number, or fallback when nothing (or no number) is selected.
int SelectedNumber(const QComboBox* box, int fallback) {
  bool ok = false;
  const int n = box->currentText().toInt(&ok);
  return ok ? n : fallback;
}

}  // namespace

TNewDlg::TNewDlg(Settings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("New Project"));

  ComboBox1 = new QComboBox(this);
  // The position in this list is the project type that Execute takes and returns, so reordering
  // changes its meaning.
  ComboBox1->addItems({QStringLiteral("Normal"), QStringLiteral("Plane"),
                       QStringLiteral("Plane with border"), QStringLiteral("Half Sphere"),
                       QStringLiteral("Half Cylinder")});
  ComboBox2 = new QComboBox(this);
  ComboBox3 = new QComboBox(this);
  for (const char* s : kSizes) {
    ComboBox2->addItem(QString::fromLatin1(s));
    ComboBox3->addItem(QString::fromLatin1(s));
  }
  ComboBox4 = new QComboBox(this);
  ComboBox4->addItems({QStringLiteral("single prim"), QStringLiteral("single prim and multiple prims"),
                       QStringLiteral("all")});
  ComboBox1->setObjectName(QStringLiteral("ProjectType"));
  ComboBox2->setObjectName(QStringLiteral("SizeWidth"));
  ComboBox3->setObjectName(QStringLiteral("SizeHeight"));
  ComboBox4->setObjectName(QStringLiteral("YouCanSelect"));

  // Project Type
  // Size [ 32 ] x [ 32 ]
  // You can select [ single prim ]
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Project Type"), ComboBox1);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(ComboBox2, 1);
  sizeRow->addWidget(new QLabel(QStringLiteral("x"), this));
  sizeRow->addWidget(ComboBox3, 1);
  form->addRow(QStringLiteral("Size"), sizeRow);
  form->addRow(QStringLiteral("You can select"), ComboBox4);

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  cancelButton_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TNewDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TNewDlg::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Only the user's choices run the rules; Execute's own selections do not.
  connect(ComboBox2, &QComboBox::activated, this, [this] { WidthChanged(); });
  connect(ComboBox4, &QComboBox::activated, this, &TNewDlg::SelectChanged);

  Warn = [this](const QString& text) {
    QMessageBox::warning(this, windowTitle(), text, QMessageBox::Ok);
  };
}

bool TNewDlg::Execute(int PType, int PWidth, int PHeight) {
  // Only two choices are offered; "all" goes the first time.
  const int all = ComboBox4->findText(QStringLiteral("all"));
  if (all >= 0) ComboBox4->removeItem(all);

  ComboBox1->setCurrentIndex(PType >= 0 && PType < ComboBox1->count() ? PType : -1);
  // The item index is the setting itself: 0 is "single prim".
  ComboBox4->setCurrentIndex(settings_.MeshSizeType);
  ComboBox3->setEnabled(settings_.MeshSizeType != 0);
  SelectNumber(ComboBox2, PWidth);
  WidthChanged();
  // Comes after WidthChanged so that PHeight replaces the derived height.
  SelectNumber(ComboBox3, PHeight);

  // reject leaves this true; without the reset, OK after an earlier Cancel would skip the size
  // check.
  isCancel = false;
  if (exec() != QDialog::Accepted) return false;

  SType = ComboBox1->currentIndex();
  // The boxes count cells and the result is one more: 32 gives 33. Passing 33 back as PWidth would
  // select nothing.
  SWidth = SelectedNumber(ComboBox2, 32) + 1;
  SHeight = SelectedNumber(ComboBox3, 32) + 1;
  return true;
}

// With one sculpt map the height is whatever makes 1024 cells (none for 256).
void TNewDlg::WidthChanged() {
  if (settings_.MeshSizeType != 0) return;
  const int w = SelectedNumber(ComboBox2, 32);
  // Width 8 gives 128 and 64 gives 16; 256 gives 4, which is not listed, so the height is cleared.
  SelectNumber(ComboBox3, w > 0 ? 1024 / w : 0);
}

void TNewDlg::SelectChanged(int index) {
  // Must be set before WidthChanged, which does nothing unless it reads 0 here.
  settings_.MeshSizeType = index;
  ComboBox3->setEnabled(index != 0);
  if (index == 0) WidthChanged();
}

bool TNewDlg::CloseQuery() {
  const int w = SelectedNumber(ComboBox2, 32);
  bool ok = false;
  // An empty height is refused outright; otherwise the fallback of 32 would let 256 x nothing pass
  // as 8 x 1024 cells.
  if (ComboBox3->currentIndex() >= 0) {
    const int h = SelectedNumber(ComboBox3, 32);
    const int cells = w * h;
    // 16 x 32 is 512 cells and fails; 64 x 64 is 4096, so n is 4, accepted only when MeshSizeType
    // is not 0. The largest choice, 256 x 256, gives 64.
    if (cells % 1024 == 0) {
      const int n = cells / 1024;
      ok = settings_.MeshSizeType == 0
               ? n == 1
               : (n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32 || n == 64);
    }
  }
  if (!ok) {
    const QString height =
        ComboBox3->currentIndex() >= 0 ? ComboBox3->currentText() : QStringLiteral("?");
    Warn(QStringLiteral("You can't select ") + ComboBox2->currentText() + QStringLiteral(" x ") +
         height);
  }
  return ok;
}

void TNewDlg::accept() {
  // Returning without the base call keeps the dialog open for another choice.
  if (!isCancel && !CloseQuery()) return;
  QDialog::accept();
}

void TNewDlg::reject() {
  isCancel = true;
  QDialog::reject();
}

}  // namespace zolt::app
