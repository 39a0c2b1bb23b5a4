/*
 * Shows fixed instructions in a read-only text view, with a check box tied to one flag in the
 * caller's Settings. The constructor builds the controls once, and each showing loads the box from
 * the flag again. A click on the box stores the flag at once, however the dialog is then closed.
 * The Settings object is held by reference and must outlive the dialog.
 */
#include "directions_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "screen.h"

namespace zolt::app {

// Adjacent literals join into one string, so only \n ends a line: a step written over two source
// lines is still one paragraph, which the view wraps.
QString DirectionsDialog::DirectionsText() {
  return QStringLiteral(
      "1. CROP YOUR PICTURE CLOSE TO THE OBJECT, RIGHT AT ITS TOP AND BOTTOM EDGES.\n"
      "\n"
      "2. OPEN IT WITH FILE > LOAD BASE PICTURE.\n"
      "\n"
      "3. ON THE GRAVON TAB, DRAG THE POINTS THAT LIE ON WHITE AREAS AT THE SIDES IN "
      "UNTIL THEY SIT ON THE EDGE OF THE PICTURE.\n"
      "\n"
      "4. SET THE THICKNESS WITH THE \"OVERALL THICKNESS\" BAR AND THE DEPTH OF THE "
      "RELIEF WITH THE \"RELIEF HEIGHT\" BAR.\n"
      "\n"
      "5. IF DARK PARTS SHOULD STAND OUT INSTEAD OF BRIGHT ONES, FLIP THE HEIGHT DATA.\n"
      "\n"
      "6. SAVE ALL THREE FILES: THE .TXT PROJECT DATA, THE .TGA SCULPT MAP AND THE .PNG "
      "TEXTURE.\n"
      "\n"
      "7. OPEN THE .PNG IN A PAINT PROGRAM, PAINT OVER THE WHITE AREAS AT THE SIDES AND ON "
      "THE BACK, AND SAVE IT AGAIN AS .PNG.\n"
      "\n"
      "8. UPLOAD THE SCULPT MAP AND THE TEXTURE TO SECOND LIFE AND PUT THEM ON A SCULPTED "
      "PRIM.");
}

DirectionsDialog::DirectionsDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("Directions"));

  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setPlainText(DirectionsText());
  text_->setWordWrapMode(QTextOption::WordWrap);
  const QFontMetrics fm(text_->font());
  // Wide and tall enough for all eight steps without a scroll bar.
  text_->setMinimumSize(fm.horizontalAdvance(QLatin1Char('M')) * 46, fm.lineSpacing() * 23);

  dontShow_ = new QCheckBox(QStringLiteral("Don't show this Dialog"), this);
  dontShow_->setObjectName(QStringLiteral("DontShow"));
  // A click, not a programmatic change, decides whether it comes back.
  connect(dontShow_, &QCheckBox::clicked, this,
          [this](bool checked) { settings_.ShowDirectionsDlg = !checked; });

  auto* buttons = new QDialogButtonBox(this);
  okButton_ = buttons->addButton(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  // Stretch 1 gives all extra height to the text; the row with the box and button keeps its own.
  layout->addWidget(text_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(dontShow_);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
}

void DirectionsDialog::showEvent(QShowEvent* event) {
  // The box is the inverse of the flag: ShowDirectionsDlg true shows it unticked. setChecked emits
  // no clicked signal, so loading the box doesn't write the flag back.
  dontShow_->setChecked(!settings_.ShowDirectionsDlg);
  // Centred on the screen rather than on the main window.
  CentreOnScreen(this);
  QDialog::showEvent(event);
}

}  // namespace zolt::app
