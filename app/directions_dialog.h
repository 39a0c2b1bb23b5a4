#pragma once
// Directions: the eight steps from a photograph to a textured sculpted prim,
// shown at start-up until the user ticks "Don't show this Dialog".
#include <QDialog>

#include "settings.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace zolt::app {

class DirectionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DirectionsDialog(Settings& settings, QWidget* parent = nullptr);

  // The eight numbered steps, as the dialog shows them.
  static QString DirectionsText();

  QCheckBox* DontShowBox() const { return dontShow_; }
  QPlainTextEdit* TextView() const { return text_; }
  QPushButton* OkButton() const { return okButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Settings& settings_;
  QPlainTextEdit* text_;
  QCheckBox* dontShow_;
  QPushButton* okButton_;
};

}  // namespace zolt::app
