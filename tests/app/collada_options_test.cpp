// Collada Option's Second Life fields: "LOD Pixel Error", the land impact
// budget and "Name the levels for the Second Life uploader" follow the
// settings and are written back on OK only; "Estimate" asks the project's
// estimate for the controls' values and shows it. In the window, a glTF save
// with the uploader's names writes NAME_LOD0 .. NAME_PHYS and its status bar
// gives the download weight.
#include <QCheckBox>
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>

#include "collada_dialog.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

void WhileOpen(QDialog& dlg, std::function<void()> inside) {
  QTimer::singleShot(0, &dlg, [&dlg, inside] {
    inside();
    if (dlg.isVisible()) dlg.reject();
  });
}

template <typename T>
T* Child(QWidget& parent, const char* name) {
  return parent.findChild<T*>(QString::fromLatin1(name));
}

// Answers the save dialog and Collada Option without showing them; asks the
// dialog's estimate as the Estimate button would.
class SaveHost : public MainWindowHost {
 public:
  QString file;
  QString estimate;
  QStringList messages;
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int& fi) override {
    fi = 5;  // glTF Binary File
    return file;
  }
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override { messages << text; }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return true; }
  bool ColladaOptions(QWidget*, Settings& s) override {
    s.SaveLOD = true;
    s.SaveCubePhisics = true;
    s.SlNames = true;
    if (colladaEstimate) estimate = colladaEstimate(s);
    return true;
  }
};

}  // namespace

class ColladaOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void fieldsFollowTheSettingsAndOk_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
  }
  void fieldsFollowTheSettingsAndOk() {
    QFETCH(bool, confirm);
    Settings s;
    s.LodPixelError = 2.5;
    s.MaxLandImpact = 7;
    s.SlNames = true;
    ColladaDialog dlg(s);
    WhileOpen(dlg, [&] {
      auto* px = Child<QDoubleSpinBox>(dlg, "LodPixelError");
      auto* li = Child<QDoubleSpinBox>(dlg, "MaxLandImpact");
      auto* names = Child<QCheckBox>(dlg, "SlNames");
      QVERIFY(px && li && names);
      QCOMPARE(px->value(), 2.5);
      QCOMPARE(li->value(), 7.0);
      QVERIFY(names->isChecked());
      QCOMPARE(names->text(), QStringLiteral("Name the levels for the Second Life uploader"));
      QTest::mouseClick(dlg.DefaultButton(), Qt::LeftButton);
      QCOMPARE(px->value(), 1.0);
      QCOMPARE(li->value(), 0.0);
      QVERIFY(!names->isChecked());
      px->setValue(4.0);
      QTest::mouseClick(confirm ? dlg.OkButton() : dlg.CancelButton(), Qt::LeftButton);
    });
    QCOMPARE(dlg.Execute(), confirm);
    QCOMPARE(s.LodPixelError, confirm ? 4.0 : 2.5);
    QCOMPARE(s.MaxLandImpact, confirm ? 0.0 : 7.0);
    QCOMPARE(s.SlNames, !confirm);
  }

  void estimateUsesTheControlsValues() {
    Settings s;
    ColladaDialog dlg(s);
    QVERIFY(!Child<QPushButton>(dlg, "EstimateButton")->isEnabled());  // no project to estimate
    Settings seen;
    int calls = 0;
    dlg.SetEstimator([&](const Settings& chosen) {
      seen = chosen;
      ++calls;
      return QStringLiteral("Second Life download weight about 3.1 at 1.0 x 1.0 x 0.1 m");
    });
    WhileOpen(dlg, [&] {
      auto* button = Child<QPushButton>(dlg, "EstimateButton");
      QVERIFY(button->isEnabled());
      Child<QDoubleSpinBox>(dlg, "LodPixelError")->setValue(3.0);
      Child<QCheckBox>(dlg, "SaveLod")->setChecked(false);
      QTest::mouseClick(button, Qt::LeftButton);
      QTRY_COMPARE(Child<QLabel>(dlg, "Estimate")->text(),
                   QStringLiteral("Second Life download weight about 3.1 at 1.0 x 1.0 x 0.1 m"));
      QCOMPARE(calls, 1);
      QCOMPARE(seen.LodPixelError, 3.0);
      QVERIFY(!seen.SaveLOD);
      QCOMPARE(s.LodPixelError, 1.0);  // the settings wait for OK
    });
    QVERIFY(!dlg.Execute());
  }

  void windowSaveNamesTheLevelsAndGivesTheWeight() {
    QTemporaryDir dir;
    SaveHost* host = nullptr;
    auto w = ShowTestWindow(TestWindowOptions<SaveHost>(dir.path(), &host));
    QVERIFY(w);
    host->file = dir.path() + "/house.glb";
    Trigger(*w, "ActFileSaveObject");
    QVERIFY2(host->estimate.startsWith("Second Life download weight about "), qPrintable(host->estimate));
    QVERIFY2(host->messages.isEmpty(), qPrintable(host->messages.join("\n")));
    QStringList files = QDir(dir.path()).entryList({"*.glb"}, QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"house.glb", "house_LOD0.glb", "house_LOD1.glb", "house_LOD2.glb", "house_PHYS.glb"}));
    QTRY_VERIFY2(w->statusBar()->currentMessage().contains("; Second Life download weight about "),
                 qPrintable(w->statusBar()->currentMessage()));
    QVERIFY(w->statusBar()->currentMessage().contains("land impact is at least that"));
  }
};

QTEST_MAIN(ColladaOptionsTest)
#include "collada_options_test.moc"
