// The window as a newcomer meets it: the question before unsaved work is
// lost (Save, Discard, Cancel), the zoom keys, the notes that say why a
// photograph looks like noise or the texture stays white, the file kinds
// the dialogs offer, number fields that keep what is typed, and a status bar
// and preview handle that can be read.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "collada_dialog.h"
#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "project.h"
#include "setup_dialog.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Answers the window's dialogs without showing any and records them.
class FakeHost : public MainWindowHost {
 public:
  struct Call {
    bool save;
    QString title, filters;
  };
  QList<Call> calls;
  QString nextFile;     // the next file dialog's answer ("" cancels)
  int nextFilter = -1;  // its filter; -1 keeps the preselected one
  QStringList messages;
  int asked = 0;
  Unsaved unsaved = unsavedCancel;
  int newCalls = 0;

  QString OpenFile(QWidget*, const QString& t, const QString& f, const QString&, int& fi) override {
    return Answer(false, t, f, fi);
  }
  QString SaveFile(QWidget*, const QString& t, const QString& f, const QString&, int& fi) override {
    return Answer(true, t, f, fi);
  }
  void Message(QWidget*, Box, const QString&, const QString& text) override { messages << text; }
  bool Ask(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
  Unsaved AskUnsaved(QWidget*, const QString&, const QString&) override {
    ++asked;
    return unsaved;
  }
  // A dropped picture of a map's size: "Open as Sculpted Prim".
  int Choose(QWidget*, QPoint, const QStringList&) override { return 0; }
  bool NewProject(QWidget*, Settings&, int& type, int& w, int& h) override {
    ++newCalls;
    type = 0;
    w = h = 17;
    return true;
  }
  int Calls(const QString& title) const {
    int n = 0;
    for (const Call& c : calls) n += c.title == title;
    return n;
  }

 private:
  QString Answer(bool save, const QString& t, const QString& f, int& fi) {
    calls << Call{save, t, f};
    if (nextFilter >= 0) fi = nextFilter;
    const QString fn = nextFile;
    nextFile.clear();  // one answer per dialog
    return fn;
  }
};

// The patterns of one "Name (*.a *.b)" entry of a Qt filter list.
QStringList Patterns(const QString& entry) {
  const int open = entry.indexOf('('), close = entry.lastIndexOf(')');
  return entry.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
}

// Whether a file dialog showing `entry` on a case-sensitive file system
// lists `name`.
bool Lists(const QString& entry, const QString& name) {
  for (const QString& p : Patterns(entry))
    if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
  return false;
}

}  // namespace

class WindowHabitsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeHost* host_ = nullptr;

  QString Path(const QString& name) const { return dir_.filePath(name); }

  std::unique_ptr<MainWindow> Open(const QString& file = {}, bool active = false) {
    MainWindowOptions o = TestWindowOptions(dir_.path(), &host_);
    o.openFile = file;
    auto w = ShowTestWindow(std::move(o), active);
    if (w) w->UpdateActions();
    return w;
  }

  void Run(MainWindow& w, const char* action, const QString& file = {}, int filter = -1) {
    host_->nextFile = file;
    host_->nextFilter = filter;
    QAction* a = w.Action(action);
    QVERIFY2(a, action);
    w.UpdateActions();
    a->trigger();
  }

  // One change of the project, as a command makes it.
  static void Edit(MainWindow& w) {
    w.Action("ActEditFlipHeightData")->trigger();
    QVERIFY(w.IsModified());
  }

  // A sculpt map picture ZOLT did not write: a photograph of a map's size.
  QString PhotoMap(const QString& name) {
    const QString fn = Path(name);
    Photo(64, 64).save(fn);
    return fn;
  }

 private slots:
  void init() {
    EmptyFolder(dir_.path());
  }

  // ---- Save, Discard or Cancel before unsaved changes are lost.

  void unsavedQuestion_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");  // save-own, save-as, save-cancelled, discard, cancel
    for (const char* action : {"ActFileExit", "ActFileNewProject", "ActFileLoadObject", "ActFileLoadBasePicture"})
      for (const char* answer : {"save-own", "save-as", "save-cancelled", "discard", "cancel"})
        QTest::newRow(qPrintable(QString("%1 %2").arg(action, answer))) << action << answer;
  }
  void unsavedQuestion() {
    QFETCH(QString, action);
    QFETCH(QString, answer);
    // A project of its own file (a project text) or a fresh one.
    const QString own = Path("own.txt");
    if (answer == "save-own") {
      auto doc = NewDocument();
      ZoltProject p(*doc);
      p.ProjectInit(ntPlane1, true, 17, 17);
      p.Active().ExportToFile(doc->grid, own.toStdString());
    }
    auto w = Open(answer == "save-own" ? own : QString());
    QVERIFY(w);
    QCOMPARE(w->ProjectFile(), answer == "save-own" ? own : QString());
    const QByteArray before = ReadAll(own);
    Edit(*w);
    const auto grid = std::make_unique<ControlGrid>(w->Doc().grid);

    host_->unsaved = answer.startsWith("save") ? MainWindowHost::unsavedSave
                     : answer == "discard"     ? MainWindowHost::unsavedDiscard
                                               : MainWindowHost::unsavedCancel;
    const QString saveAs = Path("saved-as.txt");
    if (answer == "save-as") {
      host_->nextFile = saveAs;
      host_->nextFilter = 4;  // ZOLT Text File
    }
    QAction* a = w->Action(qPrintable(action));
    a->trigger();
    QCOMPARE(host_->asked, 1);

    const QString saveTitle = "Save Sculpted Prim / Collada";
    bool goesOn = true;
    if (answer == "save-own") {
      QCOMPARE(host_->Calls(saveTitle), 0);  // saved to its own file, no dialog
      QVERIFY(ReadAll(own) != before);
    } else if (answer == "save-as") {
      QCOMPARE(host_->Calls(saveTitle), 1);
      QVERIFY(QFileInfo(saveAs).isFile());
    } else if (answer == "save-cancelled") {
      QCOMPARE(host_->Calls(saveTitle), 1);
      goesOn = false;
    } else if (answer == "cancel") {
      QCOMPARE(host_->Calls(saveTitle), 0);
      goesOn = false;
    }
    // Whether the command went on: the window closed, or its own dialog came.
    if (action == "ActFileExit")
      QTRY_COMPARE(w->isVisible(), !goesOn);
    else if (action == "ActFileNewProject")
      QCOMPARE(host_->newCalls, goesOn ? 1 : 0);
    else
      QCOMPARE(host_->Calls(action == "ActFileLoadObject" ? "Load Sculpted Prim Picture / ZOLT Template"
                                                           : "Load Base Picture"),
               goesOn ? 1 : 0);
    if (!goesOn) {
      // Nothing lost: the same grid, still unsaved.
      QVERIFY(w->IsModified());
      QVERIFY(w->isVisible());
      for (int i = 0; i < grid->columns; ++i)
        for (int j = 0; j < grid->rows; ++j) QCOMPARE(w->Doc().grid.P(i, j)[0], grid->P(i, j)[0]);
    }
    if (answer.startsWith("save") && goesOn && action != "ActFileNewProject") QVERIFY(!w->IsModified());
  }

  void ownFileIsNeverAPhotograph() {
    // A photograph loaded as a sculpt map is no file to write the project
    // over; a map ZOLT wrote is.
    auto w = Open(PhotoMap("photo.png"));
    QVERIFY(w);
    QCOMPARE(w->ProjectFile(), QString());
    Run(*w, "ActFileSaveObject", Path("mine.png"), 1);
    QCOMPARE(w->ProjectFile(), Path("mine.png"));
    Run(*w, "ActFileLoadObject", Path("mine.png"));
    QCOMPARE(w->ProjectFile(), Path("mine.png"));
  }

  // ---- Zoom In and Zoom Out.

  void zoomKeysActOnPress_data() {
    QTest::addColumn<QString>("focus");  // where the keyboard is
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("direction");  // 1 in, -1 out, 0 the key stays the text box's
    const int C = Qt::ControlModifier, K = Qt::KeypadModifier;
    for (const char* focus : {"edit view", "slider"}) {
      QTest::newRow(qPrintable(QString(focus) + " Ctrl+=")) << focus << int(Qt::Key_Equal) << C << 1;
      QTest::newRow(qPrintable(QString(focus) + " Ctrl++")) << focus << int(Qt::Key_Plus) << C << 1;
      QTest::newRow(qPrintable(QString(focus) + " keypad +")) << focus << int(Qt::Key_Plus) << K << 1;
      QTest::newRow(qPrintable(QString(focus) + " Ctrl+-")) << focus << int(Qt::Key_Minus) << C << -1;
      QTest::newRow(qPrintable(QString(focus) + " keypad -")) << focus << int(Qt::Key_Minus) << K << -1;
    }
    QTest::newRow("text box Ctrl+=") << "text box" << int(Qt::Key_Equal) << C << 0;
    QTest::newRow("text box keypad -") << "text box" << int(Qt::Key_Minus) << K << 0;
    QTest::newRow("text box keypad +") << "text box" << int(Qt::Key_Plus) << K << 0;
  }
  void zoomKeysActOnPress() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, direction);
    auto w = Open({}, true);
    QVERIFY(w);
    w->SetTabIndex(tabGravon);
    QWidget* target = focus == "edit view" ? static_cast<QWidget*>(w->EditPanel)
                      : focus == "slider"  ? static_cast<QWidget*>(w->ThicknessSlider)
                                           : static_cast<QWidget*>(w->SizeBox[0]);
    if (direction < 0) w->Action("ActViewZoomUp")->trigger();  // room to zoom out
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    const double z0 = w->Editor().zoomX;
    const double size0 = w->SizeBox[0]->value();
    // The press alone zooms; the release is not waited for.
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const double z1 = w->Editor().zoomX;
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (direction > 0) QVERIFY2(z1 > z0, qPrintable(QString("%1 -> %2").arg(z0).arg(z1)));
    if (direction < 0) QVERIFY2(z1 < z0, qPrintable(QString("%1 -> %2").arg(z0).arg(z1)));
    if (direction == 0) {
      QCOMPARE(w->Editor().zoomX, z0);
      QCOMPARE(w->SizeBox[0]->value(), size0);  // nothing the box refuses went in
    }
  }

  void zoomEntriesShowTheirKeys() {
    auto w = Open();
    QVERIFY(w);
    QAction* in = w->Action("ActViewZoomUp");
    QAction* out = w->Action("ActViewZoomDown");
    QCOMPARE(in->text(), QString("Zoom &In"));
    QCOMPARE(out->text(), QString("Zoom &Out"));
    QCOMPARE(in->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
    QCOMPARE(out->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QVERIFY(in->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Plus)));
  }

  // ---- Photographs read as sculpt maps, and the file named at start.

  void photographReadAsAMapIsNamed_data() {
    QTest::addColumn<QString>("how");  // start, load, drop
    QTest::newRow("start") << "start";
    QTest::newRow("load") << "load";
    QTest::newRow("drop") << "drop";
  }
  void photographReadAsAMapIsNamed() {
    QFETCH(QString, how);
    const QString photo = PhotoMap("coffee.png");
    auto w = Open(how == "start" ? photo : QString());
    QVERIFY(w);
    if (how == "load") Run(*w, "ActFileLoadObject", photo);
    if (how == "drop") w->OpenDroppedFile(photo, QPoint());  // opened as a sculpted prim
    const QString note = w->statusBar()->currentMessage();
    QVERIFY2(note.contains("coffee.png") && note.contains("Load Base Picture"), qPrintable(note));
    // A map ZOLT wrote reads without a note.
    Run(*w, "ActFileSaveObject", Path("ours.tga"), 0);
    Run(*w, "ActFileSaveObject", Path("ours.png"), 1);
    for (const char* ours : {"ours.tga", "ours.png"}) {
      w->statusBar()->clearMessage();
      Run(*w, "ActFileLoadObject", Path(ours));
      QCOMPARE(w->statusBar()->currentMessage(), QString());
    }
  }

  void photographAtStartMakesItsRelief_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::newRow("jpg") << "astronaut.jpg" << "JPG";
    QTest::newRow("JPEG") << "astronaut.JPEG" << "JPG";
    QTest::newRow("png not a map's size") << "cat.png" << "PNG";
  }
  void photographAtStartMakesItsRelief() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    const QString fn = Path(name);
    QVERIFY(Photo(300, 200).save(fn, qPrintable(format)));
    auto w = Open(fn);
    QVERIFY(w);
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->messages.join("\n")));
    QCOMPARE(w->StatusText(3), "Texture:" + name);
    QCOMPARE(QString::fromStdString(w->Doc().settings.BaseFile), fn);
    QCOMPARE(w->StatusText(0), QString("Type:Normal"));
    // The relief follows the picture: the heights are not all alike.
    const std::uint8_t* hd = w->Doc().heights.Layer(0);
    QVERIFY(*std::max_element(hd, hd + kHeightCells) > *std::min_element(hd, hd + kHeightCells));
  }

  void unknownKindAtStartIsNamed() {
    QFile notes(Path("notes.doc"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    auto w = Open(notes.fileName());
    QVERIFY(w);
    QCOMPARE(host_->messages.size(), 1);
    QVERIFY(host_->messages[0].contains("notes.doc"));
    QVERIFY(host_->messages[0].contains(".jpg") && host_->messages[0].contains(".txt"));
    QCOMPARE(w->StatusText(0), QString("Type:Normal"));
    QCOMPARE(w->StatusText(1), QString("32x32"));
    QVERIFY(!w->IsModified());
  }

  // ---- Texture > Update with nothing to take colours from.

  void textureUpdateSaysWhatToLoad() {
    auto w = Open();
    QVERIFY(w);
    w->Doc().settings.ManualTextureUpdate = true;
    Run(*w, "ActTextureUpdate");
    QCOMPARE(host_->messages.size(), 1);
    QVERIFY(host_->messages[0].contains("Load Base Picture"));
    // With a picture loaded there is nothing to say.
    const QString photo = Path("cat.jpg");
    QVERIFY(Photo(300, 200).save(photo));
    w->LoadBasePicture(photo);
    Run(*w, "ActTextureUpdate");
    QCOMPARE(host_->messages.size(), 1);
  }

  void automaticUpdateSaysItOnce() {
    auto w = Open();
    QVERIFY(w);
    w->Doc().settings.ManualTextureUpdate = false;
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    w->AutoUpdateTexture();  // as after an edit on GRAVON
    QVERIFY(w->statusBar()->currentMessage().contains("Load Base Picture"));
    w->statusBar()->clearMessage();
    w->AutoUpdateTexture();
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    QVERIFY(host_->messages.isEmpty());
  }

  // ---- Open dialogs list every spelling of the picture kinds.

  void openDialogsListBothLetterCases_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("listed");  // in the first ("All Files") entry
    const QStringList pictures = {"cat.jpeg", "IMG_0042.JPG", "coffee.jpg", "A.PNG", "b.Tga", "c.PSD", "d.bmp"};
    QTest::newRow("base picture") << "ActFileLoadBasePicture" << pictures;
    QTest::newRow("texture") << "ActTextureLoad" << pictures;
    QTest::newRow("height data") << "ActViewLoadHeightData" << (QStringList(pictures) << "T.RAW");
    QTest::newRow("sculpted prim") << "ActFileLoadObject" << QStringList{"MAP.TGA", "m.png", "P.OBJ", "p.TXT"};
  }
  void openDialogsListBothLetterCases() {
    QFETCH(QString, action);
    QFETCH(QStringList, listed);
    auto w = Open();
    QVERIFY(w);
    Run(*w, qPrintable(action));
    QCOMPARE(host_->calls.size(), 1);
    const QStringList entries = host_->calls[0].filters.split(";;");
    QVERIFY(entries[0].startsWith("All Files ("));
    for (const QString& name : listed) {
      // "b.Tga" (mixed case) is the one spelling that stays unlisted.
      const bool mixed = name.endsWith(".Tga");
      QCOMPARE(Lists(entries[0], name), !mixed);
    }
    // Every entry gives each extension in both cases.
    for (const QString& e : entries)
      for (const QString& p : Patterns(e)) QVERIFY2(Patterns(e).contains(p.toUpper()), qPrintable(e));
    if (action != "ActFileLoadObject") {
      const QString jpeg = entries.filter("JPEG File").value(0);
      QVERIFY(Lists(jpeg, "x.jpeg") && Lists(jpeg, "X.JPG"));
    }
  }

  // ---- Number fields keep the digits and show their range.

  void numberFieldsClampWhenLeft_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // after the field is left
    QTest::addColumn<double>("value");
    QTest::newRow("gauss radius above") << "Setup" << "GaussRadius" << "2.75" << "2.000" << 2.0;
    QTest::newRow("gauss radius below") << "Setup" << "GaussRadius" << "0.5" << "1.000" << 1.0;
    QTest::newRow("gauss radius inside") << "Setup" << "GaussRadius" << "1.75" << "1.750" << 1.75;
    QTest::newRow("collada scale above") << "Collada" << "Scale" << "100" << "64.000" << 64.0;
    QTest::newRow("hard angle above") << "Collada" << "HardAngle" << "200.5" << "180.000" << 180.0;
  }
  void numberFieldsClampWhenLeft() {
    QFETCH(QString, dialog);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, value);
    Settings s;
    std::unique_ptr<QDialog> dlg;
    if (dialog == "Setup") {
      auto setup = std::make_unique<SetupDialog>(s);
      setup->PrmGet();
      dlg = std::move(setup);
    } else {
      dlg = std::make_unique<ColladaDialog>(s);
    }
    dlg->show();
    dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* box = dlg->findChild<QDoubleSpinBox*>(field);
    QVERIFY(box);
    QVERIFY(box->toolTip().contains(QLocale().toString(box->minimum(), 'f', box->decimals())));
    QVERIFY(box->toolTip().contains(QLocale().toString(box->maximum(), 'f', box->decimals())));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QLineEdit* edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(box, typed);
    QCOMPARE(edit->text(), typed);  // no digit dropped while typing
    QTest::keyClick(box, Qt::Key_Tab);  // the field is left
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(edit->text(), QLocale().toString(value, 'f', 3));
    QCOMPARE(shown, QLocale::c().toString(value, 'f', 3));
    QCOMPARE(box->value(), value);
  }

  // ---- Status bar and the preview handle.

  void statusPanelsHoldTheirLongestValues() {
    auto w = Open();
    QVERIFY(w);
    w->resize(900, 624);
    for (int k : {0, 1}) {
      QLabel* l = w->StatusPanel[k];
      for (const QString& t : {QString("Type:Plane with border"), QString("256x256")})
        if ((k == 0) == t.startsWith("Type"))
          QVERIFY2(l->fontMetrics().horizontalAdvance(t) <= l->contentsRect().width() - 6, qPrintable(t));
    }
    // A long file name: the panel keeps its width, the text and the path stay whole.
    const QString name = "a-photograph-with-a-very-long-name-taken-on-holiday-in-the-mountains-0042.jpg";
    const QString fn = Path(name);
    QVERIFY(Photo(300, 200).save(fn));
    const int width2 = w->StatusPanel[2]->width();
    QVERIFY(w->LoadBasePicture(fn));
    QCOMPARE(w->StatusText(2), "Sculpted Prim:" + name);
    QCOMPARE(w->StatusPanel[2]->width(), width2);
    QCOMPARE(w->StatusPanel[2]->toolTip(), QDir::toNativeSeparators(fn));
    QCOMPARE(w->StatusPanel[3]->toolTip(), QDir::toNativeSeparators(fn));
  }

  void previewHandleSaysWhatItDoes() {
    auto w = Open();
    QVERIFY(w);
    QWidget* strip = w->CollapseStrip;
    QCOMPARE(strip->toolTip(), QString("Hide preview"));
    // The handle shows an arrow: more than one colour on it.
    auto colours = [&] {
      const QImage img = strip->grab().toImage();
      QSet<QRgb> seen;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) seen.insert(img.pixel(x, y));
      return seen.size();
    };
    QVERIFY(colours() > 2);
    QTest::mouseClick(strip, Qt::LeftButton);
    QCOMPARE(strip->toolTip(), QString("Show preview"));
    QVERIFY(!w->PreviewView()->isVisible());
    QTest::mouseClick(strip, Qt::LeftButton);
    QCOMPARE(strip->toolTip(), QString("Hide preview"));
  }
};

QTEST_MAIN(WindowHabitsTest)
#include "window_habits_test.moc"
