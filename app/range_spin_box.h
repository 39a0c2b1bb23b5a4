#pragma once
// A number field that keeps what is typed and shows its range.
//
// A plain QDoubleSpinBox refuses a keystroke that makes the number leave its
// range: typing "2.75" into a field of 1 to 2 leaves "2." and the 7 and 5
// are lost without a word. This one keeps the typed number while the field
// is being edited and, when the field is left (or Enter is pressed), sets
// the nearest end of the range and shows it. The tooltip names the range.
#include <QDoubleSpinBox>

namespace zolt::app {

class RangeSpinBox : public QDoubleSpinBox {
 public:
  explicit RangeSpinBox(QWidget* parent = nullptr);

  // Range, step and decimals in one call; the tooltip follows.
  void SetLimits(double minimum, double maximum, double step, int decimals);

  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;

 private:
  // The number in text (prefix and suffix taken off); false when none.
  bool Number(const QString& text, double& value) const;
};

}  // namespace zolt::app
