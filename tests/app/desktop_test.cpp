// The window as a desktop program: dropped files, the recent files, the
// autosave and its recovery after the program was killed.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <cstring>
#include <memory>

#include "autosave.h"
#include "edit_view.h"
#include "main_window.h"
#include "preview_pane.h"
#include "project.h"
#include "sculpt_map_writer.h"
#include "term_signals.h"
#include "test_window.h"
#include "picture.h"

using namespace zolt;
using namespace zolt::app;

namespace {

class FakeHost : public MainWindowHost {
 public:
  QStringList messages, questions;
  bool answer = true;
  int choice = 0;
  int chooseCalls = 0;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override { messages << text; }
  bool Ask(QWidget*, const QString&, const QString& text, const QString&, const QString&) override {
    questions << text;
    return answer;
  }
  int Choose(QWidget*, QPoint, const QStringList&) override {
    ++chooseCalls;
    return choice;
  }
};

std::unique_ptr<MainWindow> OpenWindow(const QString& dir, FakeHost*& host, int autosaveSeconds = 120) {
  MainWindowOptions o = TestWindowOptions(dir, &host);
  o.autosaveSeconds = autosaveSeconds;
  return ShowTestWindow(std::move(o));
}

// Writes the bytes as the file's whole content; false when it cannot.
bool WriteBytes(const QString& fn, const QByteArray& bytes) {
  QFile f(fn);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The grid points and both height layers, to compare two projects.
QByteArray Snapshot(Document& d) {
  QByteArray b;
  b.append(reinterpret_cast<const char*>(&d.grid.columns), sizeof d.grid.columns);
  b.append(reinterpret_cast<const char*>(&d.grid.rows), sizeof d.grid.rows);
  for (int i = 0; i < d.grid.columns; ++i)
    for (int j = 0; j < d.grid.rows; ++j)
      b.append(reinterpret_cast<const char*>(&d.grid.points[CellIndex(i, j)]), sizeof(Vec3));
  b.append(reinterpret_cast<const char*>(d.heights.data), sizeof d.heights.data);
  return b;
}

void Drop(QWidget* target, const QList<QUrl>& urls) {
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  delete mime;
}

// A sculpt map written by another program: a PNG of a 32 x 32 map without
// the author text.
QString ForeignSculptMap(const QString& dir) {
  auto doc = NewDocument();
  ZoltProject p(*doc);
  p.ProjectInit(ntPlane1, true, 33, 33);
  std::string name = (dir + "/ours.png").toStdString();
  SaveSculptMap(*doc, name);
  Picture pic;
  pic.LoadFromFile(name);
  pic.Author.clear();
  const std::string foreign = (dir + "/foreign.png").toStdString();
  pic.SaveToFile(foreign);
  return QString::fromStdString(foreign);
}

// A picture that is no sculpt map: 100 x 60 grey gradient.
QString Photo(const QString& dir) {
  Picture pic;
  pic.SetSize(100, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      std::uint8_t* p = pic.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x * 2);
      p[3] = 255;
    }
  const std::string fn = (dir + "/photo.png").toStdString();
  pic.SaveToFile(fn);
  return QString::fromStdString(fn);
}

QString ProjectText(const QString& dir, ProjectType type) {
  auto doc = NewDocument();
  ZoltProject p(*doc);
  p.ProjectInit(type, true, 17, 17);
  const QString fn = dir + "/project.txt";
  p.Active().ExportToFile(doc->grid, fn.toStdString());
  return fn;
}

}  // namespace

class DesktopTest : public QObject {
  Q_OBJECT

  // Opens a window on `dir` whose autosave a child left with the document it
  // had in expected.bin: Restore is asked, and the restored grid and heights
  // are that document's, on a Plane project.
  void RestoreAndCompare(const QString& dir, std::unique_ptr<MainWindow>& w) {
    QFile expected(dir + "/expected.bin");
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray want = expected.readAll();

    FakeHost* host = nullptr;
    w = OpenWindow(dir, host);
    QVERIFY(w);
    QTRY_COMPARE(host->questions.size(), 1);
    QVERIFY(host->questions[0].contains("Restore"));
    QTRY_VERIFY(w->IsModified());
    const QByteArray got = Snapshot(w->Doc());
    QCOMPARE(got.size(), want.size());
    const int heightsAt = want.size() - int(sizeof w->Doc().heights.data);
    QCOMPARE(got.mid(heightsAt), want.mid(heightsAt));  // the heights exactly
    const auto* a = reinterpret_cast<const double*>(got.constData() + 8);
    const auto* b = reinterpret_cast<const double*>(want.constData() + 8);
    for (int k = 0; k < (heightsAt - 8) / 8; ++k) QVERIFY2(std::abs(a[k] - b[k]) < 1e-9, qPrintable(QString("%1: %2 %3").arg(k).arg(a[k], 0, 'g', 17).arg(b[k], 0, 'g', 17)));
    QCOMPARE(w->StatusText(0), QString("Type:Plane"));
    // The texture comes back with the work: the base picture's colours.
    QCOMPARE(w->Doc().textureKind, TextureKind::BasePicture);
    const Bitmap& tx = w->Doc().images.TextureBitmap;
    int white = 0;
    for (int y = 0; y < tx.Height(); y += 7)
      for (int x = 0; x < tx.Width(); x += 7) white += tx.Pixel(x, y)[0] == 255 && tx.Pixel(x, y)[1] == 255;
    QVERIFY2(white < (tx.Width() / 7) * (tx.Height() / 7) / 4, qPrintable(QString::number(white)));
  }

 private slots:
  void droppedFilesOpenByKind() {
    QTemporaryDir dir;
    FakeHost* host = nullptr;
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    // A project text opens as Load Sculpted Prim does.
    Drop(w->EditView(), {QUrl::fromLocalFile(ProjectText(dir.path(), ntPlane2))});
    QTRY_COMPARE(w->StatusText(0), QString("Type:Plane with border"));
    // A sculpt map of another program asks, and opens as the choice says.
    const QString foreign = ForeignSculptMap(dir.path());
    host->choice = 0;
    Drop(w->PreviewView(), {QUrl::fromLocalFile(foreign)});
    QTRY_COMPARE(host->chooseCalls, 1);
    QTRY_COMPARE(w->StatusText(0), QString("Type:Plane"));
    QCOMPARE(w->StatusText(1), QString("32x32"));
    host->choice = 1;
    Drop(w->EditView(), {QUrl::fromLocalFile(foreign)});
    QTRY_COMPARE(w->StatusText(3), QString("Texture:foreign.png"));
    QCOMPARE(host->chooseCalls, 2);
    // Any other picture is a base picture, with the names it proposes.
    const QString photo = Photo(dir.path());
    Drop(w->EditView(), {QUrl::fromLocalFile(photo)});
    QTRY_COMPARE(w->StatusText(3), QString("Texture:photo.png"));
    QCOMPARE(QString::fromStdString(w->Doc().settings.SclpFile), dir.path() + "/photo_sp.tga");
    QCOMPARE(host->chooseCalls, 2);
  }

  void badDropsChangeNothing() {
    QTemporaryDir dir;
    FakeHost* host = nullptr;
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    const QByteArray before = Snapshot(w->Doc());
    const QString unknown = dir.path() + "/notes.xyz";
    QVERIFY(WriteBytes(unknown, "hello"));
    struct Case {
      QList<QUrl> urls;
    };
    const QList<QList<QUrl>> cases = {
        {QUrl::fromLocalFile(dir.path())},                        // a folder
        {QUrl::fromLocalFile(unknown)},                           // an unknown kind
        {QUrl::fromLocalFile(dir.path() + "/vanished.txt")},      // gone before it was read
    };
    int expected = 0;
    for (const auto& urls : cases) {
      Drop(w->EditView(), urls);
      ++expected;
      QTRY_COMPARE(host->messages.size(), expected);
      QCOMPARE(Snapshot(w->Doc()), before);
    }
    // Several files: the first one counts, and the status bar says so.
    const QString txt = ProjectText(dir.path(), ntPlane1);
    Drop(w->EditView(), {QUrl::fromLocalFile(txt), QUrl::fromLocalFile(unknown)});
    QTRY_COMPARE(w->StatusText(0), QString("Type:Plane"));
    QVERIFY(w->statusBar()->currentMessage().contains("first"));
  }

  void recentFilesKeepOrderLimitAndMissingFiles() {
    QTemporaryDir dir;
    FakeHost* host = nullptr;
    QStringList names;
    {
      auto w = OpenWindow(dir.path(), host);
      QVERIFY(w);
      for (int k = 0; k < 10; ++k) {
        const QString fn = dir.path() + QString("/p%1.txt").arg(k);
        QFile f(fn);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        names << fn;
        w->AddRecentFile(fn);
      }
      w->AddRecentFile(names[5]);  // opened again: to the top
      QCOMPARE(w->RecentFiles().size(), 8);
      QCOMPARE(w->RecentFiles().first(), names[5]);
      QCOMPARE(w->RecentFiles().at(1), names[9]);
      QVERIFY(!w->RecentFiles().contains(names[0]));
      w->close();
    }
    QFile::remove(names[9]);
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    QCOMPARE(w->RecentFiles().first(), names[5]);  // kept in the settings
    QMenu* menu = w->RecentMenu();
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    QVERIFY(items.size() >= 9);
    QVERIFY(items[0]->isEnabled());
    QVERIFY(!items[1]->isEnabled());  // p9.txt no longer exists
    QAction* clear = menu->findChild<QAction*>("ActFileClearRecent");
    QVERIFY(clear && clear->isEnabled());
    clear->trigger();
    QVERIFY(w->RecentFiles().isEmpty());
  }

  void autosaveAfterAChangeAndGoneAfterASave() {
    QTemporaryDir dir;
    FakeHost* host = nullptr;
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    QVERIFY(!w->IsModified());
    QVERIFY(!w->AutosaveNow());  // nothing to keep
    QAction* flip = w->Action("ActEditFlipHeightData");
    QVERIFY(flip);
    flip->trigger();
    QVERIFY(w->IsModified());
    QVERIFY(w->windowTitle().contains("[*]") || w->isWindowModified());
    QVERIFY(w->AutosaveNow());
    QCOMPARE(ProbeAutosave(w->AutosaveDir().toStdString()).state, AutosaveState::Usable);
    w->SetModified(false);  // what a save does
    QCOMPARE(ProbeAutosave(w->AutosaveDir().toStdString()).state, AutosaveState::None);
  }

  void killedProgramOffersTheRestore() {
    QTemporaryDir dir;
    // The child makes a change, waits for one autosave and kills itself.
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--autosave-child", dir.path()});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    std::unique_ptr<MainWindow> w;
    RestoreAndCompare(dir.path(), w);
  }

  // SIGTERM or SIGHUP (logout, shutdown, a closed terminal) with unsaved
  // changes: the work is in the autosave when the program has ended.
  void terminationKeepsTheWork_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
  }
  void terminationKeepsTheWork() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({"--term-child", dir.path()});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    child.start();
    QVERIFY(child.waitForStarted(60000));
    // The child says when its change is made and no autosave is written yet.
    QByteArray said;
    while (!said.contains("ready") && child.state() == QProcess::Running) {
      child.waitForReadyRead(1000);
      said += child.readAllStandardOutput();
    }
    QVERIFY2(said.contains("ready"), said.constData());
    QCOMPARE(ProbeAutosave((dir.path() + "/state/autosave").toStdString()).state, AutosaveState::None);
    QVERIFY(::kill(static_cast<pid_t>(child.processId()), signal) == 0);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    std::unique_ptr<MainWindow> w;
    RestoreAndCompare(dir.path(), w);
    if (QTest::currentTestFailed()) return;
    // The restored work counts as unsaved wherever Undo goes.
    w->UpdateActions();
    QVERIFY(!w->Action("ActEditUndo")->isEnabled());
  }

  // A kept project whose texture cannot be read comes back with a white
  // texture, and the status bar says why.
  void restoreWithAnUnreadableTextureSaysSo() {
    QTemporaryDir dir;
    const QString state = dir.path() + "/state/autosave";
    {
      auto doc = NewDocument();
      ZoltProject project(*doc);
      project.ProjectInit(ntPlane1, true, 33, 33);
      QVERIFY(Photo(96, 64).save(dir.path() + "/photo.png"));
      project.Active().LoadBasePicture(doc->grid, (dir.path() + "/photo.png").toStdString());
      project.Active().RebuildFromHeights(doc->grid);
      project.Active().PaintTexture(doc->grid, false);
      QVERIFY(WriteAutosave(project, state.toStdString()));
    }
    QVERIFY(WriteBytes(state + "/project-tx.png", "not a picture"));
    FakeHost* host = nullptr;
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    QTRY_COMPARE(host->questions.size(), 1);
    QTRY_VERIFY(w->IsModified());
    QCOMPARE(w->StatusText(0), QString("Type:Plane"));
    QVERIFY(host->messages.isEmpty());
    QVERIFY2(w->statusBar()->currentMessage().contains("project-tx.png"), qPrintable(w->statusBar()->currentMessage()));
    QCOMPARE(w->Doc().textureKind, TextureKind::Blank);
    // The note stays readable after the redraws the restore asked for: the
    // progress bar does not come over it, and comes back when it goes.
    QTRY_VERIFY(!w->isMesh && !w->isTexturePaint);
    QVERIFY(!w->ProgressBar->isVisible());
    w->statusBar()->clearMessage();
    QVERIFY(w->ProgressBar->isVisible());
  }

  void unusableAutosaveIsKeptAside() {
    QTemporaryDir dir;
    const QString state = dir.path() + "/state/autosave";
    QVERIFY(QDir().mkpath(state));
    QVERIFY(WriteBytes(state + "/autosave.ini", "ZOLT autosave 99\ntype=1\n"));
    FakeHost* host = nullptr;
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    QTRY_COMPARE(host->messages.size(), 1);
    QVERIFY(host->messages[0].contains("newer version"));
    QVERIFY(host->questions.isEmpty());
    QVERIFY(!QFile::exists(state + "/autosave.ini"));
    QVERIFY(QFile::exists(state + "-unusable-1/autosave.ini"));
  }

  void autosaveIntoAnUnwritableFolderFailsQuietly() {
    QTemporaryDir dir;
    // The state folder's place is taken by a file: nothing can be written.
    QVERIFY(QDir().mkpath(dir.path() + "/state"));
    QFile block(dir.path() + "/state/autosave");
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    FakeHost* host = nullptr;
    auto w = OpenWindow(dir.path(), host);
    QVERIFY(w);
    w->Action("ActEditFlipHeightData")->trigger();
    QVERIFY(!w->AutosaveNow());
    QVERIFY(!w->AutosaveNow());
    QVERIFY(host->messages.isEmpty());
    QVERIFY(w->statusBar()->currentMessage().contains("Autosave failed"));
  }
};

// The children's window: the Plane project text in `dir` open, the autosave
// every `autosaveSeconds`.
static MainWindowOptions ChildOptions(const QString& dir, int autosaveSeconds) {
  MainWindowOptions o;
  o.settingsFile = dir + "/settings.ini";
  o.stateDir = dir + "/state";
  o.showDirections = false;
  o.autosaveSeconds = autosaveSeconds;
  o.openFile = ProjectText(dir, ntPlane1);
  return o;
}

// The children's change: Flip Height Data and every point one step to the
// right; the document it leaves goes to expected.bin (false when it cannot).
static bool ChangeAndRecord(MainWindow& w, const QString& dir) {
  // A base picture, so that the autosave has a texture to keep.
  if (!Photo(96, 64).save(dir + "/photo.png") || !w.LoadBasePicture(dir + "/photo.png")) return false;
  w.Action("ActEditFlipHeightData")->trigger();
  w.Editor().SelectAll(w.Doc().grid, true);
  QTest::keyClick(w.EditPanel, Qt::Key_Right);
  return WriteBytes(dir + "/expected.bin", Snapshot(w.Doc()));
}

// The child of killedProgramOffersTheRestore: a Plane project changed by a
// command, kept by the autosave (one second here), then the process is
// killed without closing anything.
static int AutosaveChild(const QString& dir) {
  MainWindow w(ChildOptions(dir, 1));
  w.show();
  if (!ChangeAndRecord(w, dir)) return 3;
  const std::string state = w.AutosaveDir().toStdString();
  for (int k = 0; k < 600 && ProbeAutosave(state).state != AutosaveState::Usable; ++k) QTest::qWait(50);
  if (ProbeAutosave(state).state != AutosaveState::Usable) return 4;
  std::raise(SIGKILL);
  return 5;
}

// The child of terminationKeepsTheWork: a Plane project changed by a
// command, no autosave due for two minutes; it waits for SIGTERM or SIGHUP
// as the program does.
static int TermChild(const QString& dir) {
  MainWindow w(ChildOptions(dir, 120));
  TermSignals term;
  if (!term.Installed()) return 6;
  QObject::connect(&term, &TermSignals::terminationRequested, &w, [&w](int) { w.EndSession(); });
  w.show();
  if (!ChangeAndRecord(w, dir)) return 3;
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  return QApplication::exec();
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--autosave-child") == 0) return AutosaveChild(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--term-child") == 0) return TermChild(argv[2]);
  DesktopTest t;
  return QTest::qExec(&t, argc, argv);
}

#include "desktop_test.moc"
