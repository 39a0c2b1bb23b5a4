/*
 * Keeps a number that leaves the range in the field as Intermediate while it is typed, then clamps
 * it in fixup. Both steps take the prefix and suffix off first, because the limits apply to the
 * bare number. Text that holds no number is left to QDoubleSpinBox.
 */
#include "range_spin_box.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace zolt::app {

RangeSpinBox::RangeSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void RangeSpinBox::SetLimits(double minimum, double maximum, double step, int decimals) {
  // The decimals come first because setRange rounds the limits to the current precision: at 2
  // decimals a limit of 0.125 would lose its last digit.
  setDecimals(decimals);
  setRange(minimum, maximum);
  setSingleStep(step);
  setToolTip(QObject::tr("From %1 to %2; a number beyond is set to the nearest of the two.")
                 .arg(locale().toString(minimum, 'f', decimals), locale().toString(maximum, 'f', decimals)));
}

bool RangeSpinBox::Number(const QString& text, double& value) const {
  QString t = text;
  if (!prefix().isEmpty() && t.startsWith(prefix())) t.remove(0, prefix().size());
  if (!suffix().isEmpty() && t.endsWith(suffix())) t.chop(suffix().size());
  t = t.trimmed();
  bool ok = false;
  value = locale().toDouble(t, &ok);
  // Second try with a decimal point, so that "2.75" is read even where the locale writes a comma.
  if (!ok) value = QLocale::c().toDouble(t, &ok);
  return ok;
}

QValidator::State RangeSpinBox::validate(QString& text, int& pos) const {
  const QValidator::State state = QDoubleSpinBox::validate(text, pos);
  if (state != QValidator::Invalid) return state;
  // A number of the field's precision that lies outside the range is kept
  // while typing; fixup brings it into the range when the field is left.
  QString t = text;
  if (!prefix().isEmpty() && t.startsWith(prefix())) t.remove(0, prefix().size());
  if (!suffix().isEmpty() && t.endsWith(suffix())) t.chop(suffix().size());
  const QString point = QRegularExpression::escape(locale().decimalPoint());
  const QString sign = minimum() < 0 ? "[+-]?" : "[+]?";
  const QRegularExpression number(
      QString("^\\s*%1[0-9]*((%2|\\.)[0-9]{0,%3})?\\s*$").arg(sign, point).arg(decimals()));
  return number.match(t).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void RangeSpinBox::fixup(QString& text) const {
  double v = 0;
  if (Number(text, v)) {
    // With a range of 1 to 2 and 3 decimals, "2.75" becomes "2.000".
    text = prefix() + textFromValue(std::clamp(v, minimum(), maximum())) + suffix();
    return;
  }
  QDoubleSpinBox::fixup(text);
}

}  // namespace zolt::app
