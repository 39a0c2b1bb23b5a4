// The dialogs, the splash window and the edit-view cursors, driven through
// their real widgets. Every test builds its own Settings, so nothing here
// reads or writes the user's settings.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <numbers>

#include "grid_rule.h"
#include "about_dialog.h"
#include "collada_dialog.h"
#include "cursors.h"
#include "directions_dialog.h"
#include "new_project_dialog.h"
#include "resources.h"
#include "settings.h"
#include "setup_dialog.h"
#include "splash_screen.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Runs `inside` once the modal dialog is up; whatever happens in it, the
// dialog is closed afterwards so that a failed check cannot hang the test.
void WhileOpen(QDialog& dlg, std::function<void()> inside) {
  // The zero delay timer fires only when an event loop runs, so a test calls this first and
  // Execute afterwards. The dialog is the timer's context object, so the call is dropped if the
  // dialog dies before it. The lambdas passed in capture locals by reference, which works because
  // Execute runs in the same function.
  QTimer::singleShot(0, &dlg, [&dlg, inside] {
    inside();
    // A failed QVERIFY returns from `inside` alone, so control still arrives here. A dialog that
    // OK or Cancel has already closed is left as it is and keeps its result.
    if (dlg.isVisible()) dlg.reject();
  });
}

// The user picks an item: the selection changes and the box reports it.
void Choose(QComboBox* box, const QString& text) {
  // findText matches the whole text and its case by default, so "5.625" must be spelled as the
  // list has it. A miss ends Choose, not the test that called it.
  const int index = box->findText(text);
  QVERIFY2(index >= 0, qPrintable(text));
  box->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for a user's choice. Without this
  // line, code that listens to activated would not react.
  emit box->activated(index);
}

// A click on the box itself (its middle may be empty space right of the label).
void Click(QCheckBox* box) {
  // Child gives null for an unknown name; checking here turns that into a failed check with a
  // message.
  QVERIFY(box);
  const bool before = box->isChecked();
  // Seven pixels from the left edge, at half height, lies on the indicator itself in a left to
  // right layout.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
  // A click that does not land, for instance on a disabled box, would otherwise pass unnoticed and
  // make later checks misleading.
  QVERIFY(box->isChecked() != before);
}

// Looks the widget up by its objectName at any depth below `parent`. The warning puts the missing
// name in the log before the caller goes on with a null pointer.
template <class T>
T* Child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(QString::fromLatin1(name));
  if (!w) qWarning("no child %s", name);
  return w;
}

// The values the Setup dialog may write, in one comparable list.
QVariantList SetupValues(const Settings& s) {
  // The round trip and Cancel tests compare through this list only. A setting the Setup dialog
  // newly writes must be added here, or those tests will not notice when it is lost or changed.
  return {s.TgaSize, s.FileOverWrite, s.AutoMaximize, s.SculptTransparent, s.OutputTextForDorve,
          s.GaussRadius, s.GridRadian, s.RotationStepAngle, s.RearrangeType, s.FixedEdge,
          s.PointerSize, s.SmartScrollBar, s.SimplifiedDisplay, s.UseDirect2D,
          s.ManualTextureUpdate, s.ShowDirectionsDlg, s.HeightDataNormalized, s.MeshSizeType};
}

// The order matters here: colladaDefault compares the result with a list written out by hand.
QVariantList ColladaValues(const Settings& s) {
  return {s.HardAngle, s.Scale, s.OptimizeMesh, s.SaveLOD, s.SaveOBJ2, s.SaveCubePhisics};
}

// Settings away from every default, each inside what the controls can show.
Settings Unusual() {
  // UseDirect2D keeps its default because setupHiddenBoxes expects OK to store false there, so
  // true could not come back from a round trip.
  Settings s;
  s.TgaSize = 128;
  s.FileOverWrite = true;
  s.AutoMaximize = false;
  s.SculptTransparent = false;
  s.OutputTextForDorve = false;
  s.GaussRadius = 1.2;
  s.GridRadian = 8;
  // Has to agree with GridRadian above: eight steps per turn give 2 * pi / 8, or 45 degrees. A
  // dialog that recomputes the angle from the steps then gets the same value.
  s.RotationStepAngle = 2 * std::numbers::pi / 8;
  s.RearrangeType = 2;
  s.FixedEdge = false;
  // Has to be a size the list offers, because setupRoundTrip expects the box to show it; an
  // unlisted size such as 5 would come back as 3.
  s.PointerSize = 9;
  s.SmartScrollBar = false;
  s.SimplifiedDisplay = true;
  s.ManualTextureUpdate = false;
  s.ShowDirectionsDlg = false;
  s.HeightDataNormalized = false;
  // QDoubleSpinBox rounds to its number of decimals. Half a degree here and one decimal in Scale
  // are coarse enough for colladaDefault to expect the values back unchanged.
  s.HardAngle = 30.5;
  s.Scale = 12.3;
  s.OptimizeMesh = 2;
  s.SaveLOD = false;
  s.SaveOBJ2 = true;
  s.SaveCubePhisics = false;
  return s;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase first. A slot
// ending in _data is not a test: it builds the table whose rows the slot of the same name reads
// with QFETCH, one run for each row.
class DialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Points QStandardPaths at separate test locations, away from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // Done before any test because the splash and cursor tests read their pictures from ":/"
    // paths.
    InitResources();
  }

  void newProjectSizes_data();
  void newProjectSizes();
  void newProjectSwitchBackResetsHeight();
  void newProjectCancel();
  void setupGridRadian_data();
  void setupGridRadian();
  void setupOkStores();
  void setupRoundTrip();
  void setupCancelChangesNothing();
  void setupHiddenBoxes();
  void colladaDefault_data();
  void colladaDefault();
  void directionsCheckBox();
  void aboutBox();
  void splashClosesWhenAnotherWindowActivates();
  void cursors();
  void screenshots();
};

// Width (and, with several prims, height) chosen by the user, then OK.
void DialogsTest::newProjectSizes_data() {
  // The refusal's second line states the rule.
  const QString kSingleRule = QString::fromStdString(GridSizeRule(true));
  // The rule text comes from GridSizeRule and is not spelled out, so rewording the rule leaves the
  // rows valid. True goes with the rows of MeshSizeType 0, false with those of type 1.
  const QString kSeveralRule = QString::fromStdString(GridSizeRule(false));
  QTest::addColumn<int>("meshSizeType");
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");  // empty: left as the width rule set it
  QTest::addColumn<QString>("shownHeight");
  QTest::addColumn<QString>("warning");  // empty: accepted
  // The results count grid points, one more than the size chosen: 16 gives 17 and 64 gives 65.
  QTest::addColumn<int>("sWidth");
  QTest::addColumn<int>("sHeight");

  // With one prim, width times height comes to 1024 in these rows: 16 x 64 and 128 x 8. A width of
  // 256 would need a height of 4; the row for it expects an empty height box and a "?" in the
  // refusal.
  QTest::newRow("single 16 gives 64") << 0 << "16" << "" << "64" << "" << 17 << 65;
  QTest::newRow("single 128 gives 8") << 0 << "128" << "" << "8" << "" << 129 << 9;
  QTest::newRow("single 256 has no height") << 0 << "256" << "" << "" << "You can't select 256 x ?\n" + kSingleRule << 0 << 0;
  QTest::newRow("several 64 x 128") << 1 << "64" << "128" << "128" << "" << 65 << 129;
  QTest::newRow("several 256 x 256") << 1 << "256" << "256" << "256" << "" << 257 << 257;
  QTest::newRow("several 256 x 8") << 1 << "256" << "8" << "8" << "" << 257 << 9;
  // The size columns of refused rows hold 0 as filler, since newProjectSizes compares them for
  // accepted rows only.
  QTest::newRow("several 8 x 8 refused") << 1 << "8" << "8" << "8" << "You can't select 8 x 8\n" + kSeveralRule << 0 << 0;
  QTest::newRow("several 8 x 64 refused") << 1 << "8" << "64" << "64" << "You can't select 8 x 64\n" + kSeveralRule << 0 << 0;
  QTest::newRow("several 16 x 8 refused") << 1 << "16" << "8" << "8" << "You can't select 16 x 8\n" + kSeveralRule << 0 << 0;
}

void DialogsTest::newProjectSizes() {
  QFETCH(int, meshSizeType);
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(QString, shownHeight);
  QFETCH(QString, warning);
  QFETCH(int, sWidth);
  QFETCH(int, sHeight);

  Settings s;
  s.MeshSizeType = meshSizeType;
  NewProjectDialog dlg(s);
  QStringList warnings;
  // Collects the refusal text in a list, so the test can compare it and has no message box to
  // answer.
  dlg.Warn = [&](const QString& text) { warnings << text; };
  bool stillOpen = false;
  WhileOpen(dlg, [&] {
    QCOMPARE(dlg.SelectBox()->count(), 2);  // "all" is never offered
    // With one prim the height follows from the width, so the user cannot pick it.
    QCOMPARE(dlg.HeightBox()->isEnabled(), meshSizeType != 0);
    Choose(dlg.WidthBox(), width);
    // The width comes first, since choosing it may set the height, as in the single prim rows; a
    // height picked earlier could be overwritten.
    if (!height.isEmpty()) Choose(dlg.HeightBox(), height);
    QCOMPARE(dlg.HeightBox()->currentText(), shownHeight);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    // Read inside the callback, straight after the click. WhileOpen rejects a dialog that is still
    // open, so after Execute a refused and an accepted size would both show a closed window.
    stillOpen = dlg.isVisible();
  });
  // Opens with type 0 and 32 x 32. For a refused size the dialog stays open after OK, and it is
  // WhileOpen's reject that makes this return false.
  const bool ok = dlg.Execute(0, 32, 32);

  QCOMPARE(ok, warning.isEmpty());
  QCOMPARE(stillOpen, !warning.isEmpty());
  if (warning.isEmpty()) {
    QVERIFY(warnings.isEmpty());
    QCOMPARE(dlg.SWidth, sWidth);
    QCOMPARE(dlg.SHeight, sHeight);
    QCOMPARE(dlg.SType, 0);
  } else {
    QCOMPARE(warnings, QStringList{warning});
    // Set by the reject from WhileOpen, since the refused OK did not close the dialog.
    QVERIFY(dlg.isCancel);
  }
}

// Several prims back to one: the height follows the width again, and the
// choice is remembered in "Mesh Size Type" at once.
void DialogsTest::newProjectSwitchBackResetsHeight() {
  Settings s;
  s.MeshSizeType = 1;
  NewProjectDialog dlg(s);
  // No size in this test should be refused, so a warning at any point counts as a failure.
  dlg.Warn = [](const QString& text) { QFAIL(qPrintable(text)); };
  WhileOpen(dlg, [&] {
    // These three values are the arguments of Execute(3, 64, 128) below: type index 3 and a size
    // that is allowed only with several prims.
    QCOMPARE(dlg.TypeBox()->currentText(), QStringLiteral("Half Sphere"));
    QCOMPARE(dlg.WidthBox()->currentText(), QStringLiteral("64"));
    QCOMPARE(dlg.HeightBox()->currentText(), QStringLiteral("128"));
    Choose(dlg.SelectBox(), QStringLiteral("single prim"));
    // Checked before OK is clicked: this choice goes into the settings without waiting for it.
    QCOMPARE(s.MeshSizeType, 0);
    QVERIFY(!dlg.HeightBox()->isEnabled());
    // The height falls from 128 to 16, because 64 x 16 is 1024.
    QCOMPARE(dlg.HeightBox()->currentText(), QStringLiteral("16"));
    Choose(dlg.TypeBox(), QStringLiteral("Plane"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  });
  QVERIFY(dlg.Execute(3, 64, 128));
  QCOMPARE(dlg.SType, 1);
  QCOMPARE(dlg.SWidth, 65);
  QCOMPARE(dlg.SHeight, 17);

  // Reused: still two choices, and it opens with one prim now.
  WhileOpen(dlg, [&] {
    QCOMPARE(dlg.SelectBox()->count(), 2);
    QCOMPARE(dlg.SelectBox()->currentIndex(), 0);
    QVERIFY(!dlg.HeightBox()->isEnabled());
    // The second Execute passes 32 x 32, and a width of 32 gives a height of 32, hence 33 points
    // below.
    QCOMPARE(dlg.HeightBox()->currentText(), QStringLiteral("32"));
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  });
  QVERIFY(dlg.Execute(0, 32, 32));
  QCOMPARE(dlg.SHeight, 33);
}

void DialogsTest::newProjectCancel() {
  Settings s;
  NewProjectDialog dlg(s);
  // Marker values that Execute(0, 32, 32) could not produce: OK would give type 0 and 33 points.
  // If they survive, Cancel wrote nothing.
  dlg.SType = 4;
  dlg.SWidth = dlg.SHeight = 99;
  // Cancel even with a size that OK would refuse: no warning, no result.
  dlg.Warn = [](const QString& text) { QFAIL(qPrintable(text)); };
  WhileOpen(dlg, [&] {
    Choose(dlg.WidthBox(), QStringLiteral("256"));
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
  });
  QVERIFY(!dlg.Execute(0, 32, 32));
  QVERIFY(dlg.isCancel);
  QCOMPARE(dlg.SType, 4);
  QCOMPARE(dlg.SWidth, 99);
  // Escape leaves the same way.
  WhileOpen(dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
  QVERIFY(!dlg.Execute(0, 32, 32));
  QVERIFY(dlg.isCancel);
}

// Steps per turn are shown as degrees per step and stored back as steps.
void DialogsTest::setupGridRadian_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<int>("result");

  // Degrees are 360 divided by the steps: 36 steps show as 10, and choosing 5.625 stores 360 /
  // 5.625 = 64.
  QTest::newRow("36 shows 10, 5.625 stores 64") << 36 << "10" << "5.625" << 64;
  QTest::newRow("360 shows 1, 72 stores 5") << 360 << "1" << "72" << 5;
  QTest::newRow("32 shows 11.25, 22.5 stores 16") << 32 << "11.25" << "22.5" << 16;
  // 360 / 7 is about 51.43, which the list does not offer. The box stays empty, and writing back
  // must not replace the stored 7.
  QTest::newRow("7 shows nothing and stays") << 7 << "" << "" << 7;
  QTest::newRow("5 shows 72, 1 stores 360") << 5 << "72" << "1" << 360;
}

void DialogsTest::setupGridRadian() {
  QFETCH(int, stored);
  QFETCH(QString, shown);
  QFETCH(QString, chosen);
  QFETCH(int, result);

  Settings s;
  s.GridRadian = stored;
  SetupDialog dlg(s);
  // PrmGet loads the controls from the settings and PrmSet writes them back. Calling them directly
  // tests the conversion without opening the dialog.
  dlg.PrmGet();
  auto* box = Child<QComboBox>(dlg, "GridRadian");
  QVERIFY(box);
  QCOMPARE(box->currentText(), shown);
  if (!chosen.isEmpty()) Choose(box, chosen);
  dlg.PrmSet();
  QCOMPARE(s.GridRadian, result);
  // Recomputed when a step is chosen; untouched otherwise.
  QCOMPARE(s.RotationStepAngle, chosen.isEmpty() ? Settings{}.RotationStepAngle
                                                  : 2 * std::numbers::pi / result);
}

void DialogsTest::setupOkStores() {
  Settings s;
  SetupDialog dlg(s);
  WhileOpen(dlg, [&] {
    // The default of 36 steps, shown as degrees.
    QCOMPARE(Child<QComboBox>(dlg, "GridRadian")->currentText(), QStringLiteral("10"));
    Choose(Child<QComboBox>(dlg, "GridRadian"), QStringLiteral("5.625"));
    Choose(Child<QComboBox>(dlg, "TgaSaveSize"), QStringLiteral("128x128"));
    Choose(Child<QComboBox>(dlg, "ControlPointSize"), QStringLiteral("6"));
    Choose(Child<QComboBox>(dlg, "RelocationToLod"), QStringLiteral("None"));
    Click(Child<QCheckBox>(dlg, "AutoRename"));
    Click(Child<QCheckBox>(dlg, "HeightNormalized"));
    Child<QDoubleSpinBox>(dlg, "GaussRadius")->setValue(1.9);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  });
  QVERIFY(dlg.Execute());
  QCOMPARE(s.GridRadian, 64);
  QCOMPARE(s.RotationStepAngle, 2 * std::numbers::pi / 64);
  QCOMPARE(s.TgaSize, 128);
  QCOMPARE(s.PointerSize, 6);
  QCOMPARE(s.RearrangeType, 0);
  QVERIFY(s.FileOverWrite);  // "Auto Rename" cleared
  QVERIFY(!s.HeightDataNormalized);
  QCOMPARE(s.GaussRadius, 1.9);
}

// Every control shows its own setting and writes the same value back.
void DialogsTest::setupRoundTrip() {
  // Two starting points are needed: with the defaults alone, a control that ignores its setting
  // and shows a fixed value could still pass.
  for (const Settings& start : {Settings{}, Unusual()}) {
    Settings s = start;
    SetupDialog dlg(s);
    dlg.PrmGet();
    QCOMPARE(Child<QCheckBox>(dlg, "AutoRename")->isChecked(), !s.FileOverWrite);
    QCOMPARE(Child<QComboBox>(dlg, "TgaSaveSize")->currentIndex(), s.TgaSize == 64 ? 0 : 1);
    QCOMPARE(Child<QComboBox>(dlg, "ControlPointSize")->currentText(), QString::number(s.PointerSize));
    dlg.PrmSet();
    // Compares the whole list, so two controls that write into each other's setting are caught as
    // well.
    QCOMPARE(SetupValues(s), SetupValues(start));
  }
  // A marker size the list does not offer shows "3" and is stored as 3.
  Settings s;
  s.PointerSize = 5;
  SetupDialog dlg(s);
  dlg.PrmGet();
  QCOMPARE(Child<QComboBox>(dlg, "ControlPointSize")->currentText(), QStringLiteral("3"));
  dlg.PrmSet();
  QCOMPARE(s.PointerSize, 3);
}

void DialogsTest::setupCancelChangesNothing() {
  // Starting away from the defaults makes the choices below real changes: the map size goes from
  // 128 to 64 and the steps from 8 to 64.
  const Settings start = Unusual();
  Settings s = start;
  SetupDialog dlg(s);
  WhileOpen(dlg, [&] {
    Choose(Child<QComboBox>(dlg, "TgaSaveSize"), QStringLiteral("64x64"));
    Choose(Child<QComboBox>(dlg, "GridRadian"), QStringLiteral("5.625"));
    for (const char* name : {"AutoRename", "AutoMaximize", "CopyProtection", "OutputDorve", "FixedEdge",
                             "SmartScrollbar", "ManualTexture", "ShowDirections", "HeightNormalized"})
      Click(Child<QCheckBox>(dlg, name));
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
  });
  QVERIFY(!dlg.Execute());
  QCOMPARE(SetupValues(s), SetupValues(start));
}

// "Simplified Display" and "use Direct2D" are never seen; Direct2D is never
// on and Simplified Display keeps its value.
void DialogsTest::setupHiddenBoxes() {
  Settings s;
  s.UseDirect2D = true;
  s.SimplifiedDisplay = true;
  SetupDialog dlg(s);
  WhileOpen(dlg, [&] {
    // Neither box exists: nothing of them can be seen or clicked.
    QVERIFY(!dlg.findChild<QCheckBox*>("UseDirect2D"));
    // Uses findChild directly because null is the expected answer here, and Child would log a
    // warning for it.
    QVERIFY(!dlg.findChild<QCheckBox*>("SimplifiedDisplay"));
    // Shows that the dialog is up and its boxes can be found by name, so the two nulls above mean
    // that those boxes are absent.
    QVERIFY(Child<QCheckBox>(dlg, "SmartScrollbar")->isVisible());
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  });
  QVERIFY(dlg.Execute());
  QVERIFY(!s.UseDirect2D);
  QVERIFY(s.SimplifiedDisplay);
}

// "Default" sets the controls only; the settings follow on OK, never on Cancel.
void DialogsTest::colladaDefault_data() {
  QTest::addColumn<bool>("confirm");
  QTest::newRow("Default then Cancel") << false;
  QTest::newRow("Default then OK") << true;
}

void DialogsTest::colladaDefault() {
  QFETCH(bool, confirm);
  // Each of the six Collada values differs from what "Default" sets, so a control the button
  // misses shows up.
  const Settings start = Unusual();
  Settings s = start;
  ColladaDialog dlg(s);
  WhileOpen(dlg, [&] {
    QCOMPARE(Child<QDoubleSpinBox>(dlg, "Scale")->value(), 12.3);
    QCOMPARE(Child<QDoubleSpinBox>(dlg, "HardAngle")->value(), 30.5);
    QCOMPARE(Child<QComboBox>(dlg, "OptimizeMesh")->currentIndex(), 2);
    QTest::mouseClick(dlg.DefaultButton(), Qt::LeftButton);
    QCOMPARE(Child<QDoubleSpinBox>(dlg, "HardAngle")->value(), 75.0);
    QCOMPARE(Child<QDoubleSpinBox>(dlg, "Scale")->value(), 1.0);
    QCOMPARE(Child<QComboBox>(dlg, "OptimizeMesh")->currentText(), QStringLiteral("Not optimize vertices"));
    QVERIFY(Child<QCheckBox>(dlg, "SaveLod")->isChecked());
    QVERIFY(!Child<QCheckBox>(dlg, "SaveObj2")->isChecked());
    QVERIFY(Child<QCheckBox>(dlg, "SaveCube")->isChecked());
    QCOMPARE(ColladaValues(s), ColladaValues(start));  // not yet
    QTest::mouseClick(confirm ? dlg.OkButton() : dlg.CancelButton(), Qt::LeftButton);
  });
  QCOMPARE(dlg.Execute(), confirm);
  // The literal list follows the order of ColladaValues: hard angle, scale, optimize, then the
  // three save flags.
  if (confirm)
    QCOMPARE(ColladaValues(s), (QVariantList{75.0, 1.0, 0, true, false, true}));
  else
    QCOMPARE(ColladaValues(s), ColladaValues(start));
}

void DialogsTest::directionsCheckBox() {
  Settings s;
  DirectionsDialog dlg(s);
  QCOMPARE(dlg.windowTitle(), QStringLiteral("Directions"));
  const QString text = dlg.TextView()->toPlainText();
  QVERIFY(dlg.TextView()->isReadOnly());
  QCOMPARE(text, text.toUpper());
  for (int step = 1; step <= 8; ++step) QVERIFY(text.contains(QStringLiteral("%1. ").arg(step)));
  // Together with the loop above, this fixes the numbered steps at exactly eight.
  QVERIFY(!text.contains(QStringLiteral("9. ")));

  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  QVERIFY(!dlg.DontShowBox()->isChecked());
  // The box is the inverse of the setting: checked means do not show. Each click is stored at
  // once, before OK; the third leaves the setting off, so the check after OK can tell that closing
  // did not restore it.
  Click(dlg.DontShowBox());
  QVERIFY(!s.ShowDirectionsDlg);
  Click(dlg.DontShowBox());
  QVERIFY(s.ShowDirectionsDlg);
  Click(dlg.DontShowBox());
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  QVERIFY(!dlg.isVisible());
  QVERIFY(!s.ShowDirectionsDlg);
  // Opened again (from the menu), it shows the setting as it is.
  dlg.show();
  QVERIFY(dlg.DontShowBox()->isChecked());
  dlg.accept();
}

void DialogsTest::aboutBox() {
  AboutDialog dlg;
  QCOMPARE(dlg.windowTitle(), QStringLiteral("Version Information"));
  QCOMPARE(dlg.VersionLabel()->text(), QStringLiteral("ZOLT Ver. " ZOLT_VERSION));
  QStringList texts;
  // Joins the text of all labels, so the check does not depend on which label holds which line.
  for (const QLabel* label : dlg.findChildren<QLabel*>()) texts << label->text();
  const QString all = texts.join('\n');
  for (const char* needle : {"TORVA PROJECT", "Relief sculpted prim editor", "https://www.qt.io",
                             "http://www.libpng.org/pub/png/libpng.html", "https://zlib.net",
                             "https://libjpeg-turbo.org"})
    QVERIFY2(all.contains(QLatin1String(needle)), needle);

  QList<QUrl> opened;
  // Takes the place of opening the address, so the test starts no browser and can compare what
  // would have been opened.
  dlg.OpenUrl = [&](const QUrl& url) { opened << url; };
  // Emits the signal a click on the link would cause, which spares finding the link's position
  // inside the label.
  emit dlg.LinkLabel()->linkActivated(AboutDialog::LinkUrl().toString());
  QCOMPARE(opened, QList<QUrl>{AboutDialog::LinkUrl()});
}

void DialogsTest::splashClosesWhenAnotherWindowActivates() {
  // A QPointer turns null when its object is deleted. The last check relies on that, because the
  // splash window has to be deleted, not just hidden, when another window becomes active.
  QPointer<SplashScreen> splash = ShowSplash();
  QVERIFY(splash);
  QVERIFY(splash->isVisible());
  QCOMPARE(splash->size(), QSize(512, 256));
  QVERIFY(!(splash->windowFlags() & Qt::WindowTitleHint));
  const QImage own(QStringLiteral(":/splash/splash.png"));
  QCOMPARE(own.size(), QSize(512, 256));
  // Both sides are brought to one format first, since QImage does not treat images of different
  // formats as equal and a pixmap may store its pixels differently from the file.
  QCOMPARE(splash->Picture().toImage().convertToFormat(QImage::Format_RGB32),
           own.convertToFormat(QImage::Format_RGB32));
  const QRect screen = splash->screen()->geometry();
  QCOMPARE(splash->geometry().center(), screen.center());
  // Nothing else active: it stays.
  QCoreApplication::processEvents();
  QVERIFY(splash);

  QWidget main;
  main.setWindowTitle(QStringLiteral("main"));
  main.resize(300, 200);
  main.show();
  main.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&main));
  // Waits with the event loop running, because the deletion may come some time after the
  // activation.
  QTRY_VERIFY(splash.isNull());
}

void DialogsTest::cursors() {
  const struct {
    CursorKind kind;
    Qt::CursorShape shape;
  } standard[] = {{crDefault, Qt::ArrowCursor},       {crSizeAll, Qt::SizeAllCursor},
                  {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeNESW, Qt::SizeBDiagCursor},
                  {crSizeNS, Qt::SizeVerCursor},     {crSizeWE, Qt::SizeHorCursor}};
  // Kinds that map to a standard Qt shape have no picture, which an empty resource name says.
  for (const auto& c : standard) {
    QCOMPARE(CursorFor(c.kind).shape(), c.shape);
    QVERIFY(CursorResourceName(c.kind).isEmpty());
  }

  // Must follow the order of the enum from crRoturn to crBtEW. The loop collects the names in that
  // order, and the comparison at the end catches a missing, extra or swapped one.
  const QStringList names = {"ROTURN", "RONWSE", "RONESW", "HAND1",  "HAND2", "RONS",
                             "ROEW",   "BTNWSE", "BTNESW", "BTNS",   "BTEW"};
  QStringList seen;
  for (int k = crRoturn; k <= crBtEW; ++k) {
    const auto kind = CursorKind(k);
    const QString name = CursorResourceName(kind);
    seen << name;
    const QImage picture(QStringLiteral(":/cursors/%1.png").arg(name));
    QVERIFY2(!picture.isNull(), qPrintable(name));
    QCOMPARE(picture.size(), QSize(32, 32));
    QVERIFY(picture.hasAlphaChannel());
    // Some of it is see-through, some of it solid, and the corner is clear.
    int clear = 0, solid = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int a = qAlpha(picture.pixel(x, y));
        clear += a == 0;
        solid += a == 255;
      }
    // Out of 32 x 32 = 1024 pixels. Partly transparent pixels, such as smoothed edges, count in
    // neither sum, so the two need not add up to the total.
    QVERIFY2(clear > 200 && solid > 60, qPrintable(name));
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);

    const QCursor cursor = CursorFor(kind);
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    QVERIFY(!cursor.pixmap().isNull());
    QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    QVERIFY(QRect(0, 0, 32, 32).contains(cursor.hotSpot()));
    // The hot spot lies on the drawing, not in empty space.
    QVERIFY2(qAlpha(picture.pixel(cursor.hotSpot())) > 0, qPrintable(name));
    // The same drawing at twice the size, for screens of pixel ratio 2.
    const QImage big(QStringLiteral(":/cursors/%1@2x.png").arg(name));
    QCOMPARE(big.size(), QSize(64, 64));
    // The hot spot is given in the coordinates of the small picture, so it is doubled here: (10,
    // 12) would be looked up at (20, 24).
    QVERIFY2(qAlpha(big.pixel(cursor.hotSpot() * 2)) > 0, qPrintable(name));
  }
  QCOMPARE(seen, names);
}

// Pictures of every window for a person to look at: set ZOLT_SCREENSHOT_DIR.
void DialogsTest::screenshots() {
  const QString dir = qEnvironmentVariable("ZOLT_SCREENSHOT_DIR");
  if (dir.isEmpty()) QSKIP("ZOLT_SCREENSHOT_DIR not set");
  QDir().mkpath(dir);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zolt.png")));
  Settings s;
  // For windows that are shown without a modal loop: waits until the window is really on screen,
  // saves the picture and hides it again. A failed check leaves only this lambda, so the remaining
  // pictures are still taken.
  auto shoot = [&](QWidget& w, const QString& name) {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(dir + "/" + name + ".png"));
    w.hide();
  };
  NewProjectDialog newDlg(s);
  // Execute blocks while the dialog is open, so the picture is taken from inside. WhileOpen then
  // rejects the dialog, and the result is of no interest.
  WhileOpen(newDlg, [&] { QVERIFY(newDlg.grab().save(dir + "/new-project.png")); });
  newDlg.Execute(0, 32, 32);
  SetupDialog setup(s);
  // Execute is not called for this dialog, so its controls are filled by hand before the picture.
  setup.PrmGet();
  shoot(setup, "setup");
  ColladaDialog collada(s);
  WhileOpen(collada, [&] { QVERIFY(collada.grab().save(dir + "/collada.png")); });
  collada.Execute();
  AboutDialog about;
  shoot(about, "about");
  DirectionsDialog directions(s);
  shoot(directions, "directions");
  QPointer<SplashScreen> splash = ShowSplash();
  QVERIFY(splash->grab().save(dir + "/splash.png"));
  splash->close();
}

// Supplies main with the QApplication that the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
