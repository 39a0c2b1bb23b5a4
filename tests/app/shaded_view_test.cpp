// View > "Shaded" in the window: off at the first start, the preview lit when
// it is on (with the normal map of the shown mesh when "Save Normal Map" is
// on too), the choice kept in the settings; Collada Option's "Save normal
// map" box.
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "collada_dialog.h"
#include "preview_pane.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

class ShadedViewTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  std::unique_ptr<MainWindow> Open() { return ShowTestWindow(TestWindowOptions<QuietHost>(dir_.path())); }

 private slots:
  void shadedLightsThePreviewAndIsKept();
  void colladaOptionSavesNormalMap();
};

void ShadedViewTest::shadedLightsThePreviewAndIsKept() {
  QFile::remove(dir_.filePath("settings.ini"));
  {
    auto w = Open();
    QVERIFY(w);
    PreviewPane* pane = w->PreviewView();
    QAction* shaded = w->Action("ActViewShaded");
    QVERIFY(shaded);
    w->UpdateActions();
    QVERIFY(shaded->isCheckable());
    QVERIFY(!shaded->isChecked());
    QVERIFY(!pane->Shaded());
    QVERIFY(!w->Doc().settings.ViewShaded);
    QTRY_VERIFY(w->MeshBuilds() > 0);
    const QImage off = pane->GrabFrame();

    shaded->trigger();
    QVERIFY(w->Doc().settings.ViewShaded);
    QVERIFY(pane->Shaded());
    w->UpdateActions();
    QVERIFY(shaded->isChecked());
    if (pane->GlAvailable()) QVERIFY(pane->GrabFrame() != off);
    QVERIFY(!pane->HasNormalMap());  // "Save Normal Map" is off

    // With "Save Normal Map" the next mesh brings its normal map along.
    w->Doc().settings.SaveNormalMap = true;
    const int builds = w->MeshBuilds();
    shaded->trigger();  // off: no map
    QTRY_VERIFY(w->MeshBuilds() > builds);
    QVERIFY(!pane->HasNormalMap());
    shaded->trigger();  // on again
    QTRY_VERIFY(pane->HasNormalMap());
    w->Doc().settings.SaveNormalMap = false;
    w->close();
  }
  // The next start is lit again.
  auto w = Open();
  QVERIFY(w);
  QVERIFY(w->Doc().settings.ViewShaded);
  QVERIFY(w->PreviewView()->Shaded());
}

void ShadedViewTest::colladaOptionSavesNormalMap() {
  for (bool confirm : {false, true}) {
    Settings s;
    QVERIFY(!s.SaveNormalMap);
    ColladaDialog dlg(s);
    QTimer::singleShot(0, &dlg, [&] {
      auto* box = dlg.findChild<QCheckBox*>(QStringLiteral("SaveNormalMap"));
      QVERIFY(box);
      QCOMPARE(box->text(), QStringLiteral("Save normal map"));
      QVERIFY(!box->isChecked());
      box->setChecked(true);
      QTest::mouseClick(dlg.DefaultButton(), Qt::LeftButton);
      QVERIFY(!box->isChecked());  // Default: off
      box->setChecked(true);
      QTest::mouseClick(confirm ? dlg.OkButton() : dlg.CancelButton(), Qt::LeftButton);
    });
    QCOMPARE(dlg.Execute(), confirm);
    QCOMPARE(s.SaveNormalMap, confirm);
  }
}

QTEST_MAIN(ShadedViewTest)
#include "shaded_view_test.moc"
