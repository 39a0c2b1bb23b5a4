// Reading pictures off the GUI thread: the window lives on while a base
// picture is read (timers run, it repaints), Escape gives the reading of a
// base picture or a sculpt map up and leaves the project as it was; special
// files named at start or dropped give the error box.
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <memory>

#include "grid_init.h"
#include "picture.h"
#include "sculpt_map_writer.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

class FakeHost : public MainWindowHost {
 public:
  QStringList messages;
  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return {}; }
  void Message(QWidget*, Box, const QString&, const QString& text) override { messages << text; }
  bool Ask(QWidget*, const QString&, const QString& text, const QString&, const QString&) override {
    messages << text;
    return false;
  }
};

// Counts the paint events of every widget while it is installed.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

class BackgroundReadingTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeHost* host_ = nullptr;

  std::unique_ptr<MainWindow> Open(const QString& file = {}) {
    MainWindowOptions o = TestWindowOptions(dir_.path(), &host_);
    o.openFile = file;
    return ShowTestWindow(std::move(o));
  }

  // A photograph large enough that its decoding outlasts a few turns of the
  // event loop (6000 x 6000 pixels of noise).
  QString BigPhoto() {
    const QString fn = dir_.filePath("big.jpg");
    if (QFileInfo::exists(fn)) return fn;
    Picture pic;
    pic.SetSize(6000, 6000);
    unsigned v = 1;
    for (int y = 0; y < pic.Height(); ++y) {
      std::uint8_t* p = pic.ScanLine(y);
      for (int x = 0; x < pic.Width() * 4; ++x) p[x] = static_cast<std::uint8_t>((v = v * 1103515245u + 12345u) >> 24);
    }
    pic.SaveToFile(fn.toStdString());
    return fn;
  }

 private slots:
  void init() { QFile::remove(dir_.filePath("settings.ini")); }

  void theWindowLivesOnWhileAPictureIsRead() {
    auto w = Open();
    QVERIFY(w);
    const QString fn = BigPhoto();
    PaintCounter counter;
    bool loading = false, timerRan = false;
    // Queued before the reading starts: it runs while the reading goes on.
    QTimer::singleShot(0, w.get(), [&] {
      timerRan = loading;
      qApp->installEventFilter(&counter);
      w->statusBar()->repaint();
      w->update();
    });
    loading = true;
    QVERIFY(w->LoadBasePicture(fn));
    loading = false;
    qApp->removeEventFilter(&counter);
    QVERIFY(timerRan);
    QVERIFY(counter.paints > 0);
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:big.jpg"));
    QVERIFY2(host_->messages.isEmpty(), qPrintable(host_->messages.join("|")));
  }

  void escapeGivesUpTheReadingAndKeepsTheProject() {
    auto w = Open();
    QVERIFY(w);
    const QString fn = BigPhoto();
    const std::vector<std::uint8_t> before = w->Doc().textureSource.Bytes();
    QTimer::singleShot(0, w.get(), [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
    QVERIFY(!w->LoadBasePicture(fn));
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:Initial Data"));
    QVERIFY(w->Doc().textureSource.Bytes() == before);
    QCOMPARE(host_->messages.size(), 1);
    QVERIFY2(host_->messages[0].contains("Reading was cancelled."), qPrintable(host_->messages[0]));
    // The next reading runs to its end.
    QVERIFY(w->LoadBasePicture(fn));
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:big.jpg"));
  }

  void aSculptMapIsReadOffTheGuiThreadAndEscapeKeepsTheProject() {
    auto w = Open();
    QVERIFY(w);
    auto map = NewDocument();
    GridInit(*map, stitchPlane, 33, 33);
    std::string mapName = dir_.filePath("plane_sp.png").toStdString();
    QVERIFY(SaveSculptMap(*map, mapName).ok());
    // The reading waits at a gate until the test opens it: the first one is
    // given up before it starts, and runs to its end afterwards.
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> open = gate->get_future().share();
    auto ended = std::make_shared<std::atomic<int>>(0);
    const auto run = w->Doc().readFile;
    QVERIFY(run);
    w->Doc().readFile = [run, open, ended](const std::function<void()>& work) {
      run([open, ended, work] {
        open.wait();
        work();
        ++*ended;
      });
    };

    auto before = std::make_unique<ControlGrid>(w->Doc().grid);
    const QString type = w->StatusText(0);
    QTimer::singleShot(0, w.get(), [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
    QVERIFY(!w->SculptLoad(QString::fromStdString(mapName)));
    gate->set_value();
    QTRY_COMPARE(ended->load(), 1);  // the given-up reading ran on, unwatched
    QCOMPARE(MaxDiff(*before, w->Doc().grid), 0.0);
    QCOMPARE(w->StatusText(0), type);
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:Initial Data"));
    QVERIFY(!w->IsModified());
    QCOMPARE(host_->messages.size(), 1);
    QVERIFY2(host_->messages[0].contains("Reading was cancelled."), qPrintable(host_->messages[0]));
    // A give-up is no fault of the file: no hint at another command.
    QVERIFY2(!host_->messages[0].contains("Load Base Picture"), qPrintable(host_->messages[0]));

    // A reading that runs to its end takes the map into the project.
    QVERIFY(w->SculptLoad(QString::fromStdString(mapName)));
    QCOMPARE(ended->load(), 2);
    QVERIFY(MaxDiff(map->grid, w->Doc().grid) < 1.0 / 127);
    QCOMPARE(w->StatusText(0), QString("Type:Plane"));
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:plane_sp.png"));
    QCOMPARE(host_->messages.size(), 1);
  }

  void specialFilesNamedAtStartGiveTheErrorBox() {
    QDir(dir_.path()).mkdir("folder.tga");
    const QString fifo = dir_.filePath("pipe.png");
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    for (const auto& [name, kind] : {std::pair{dir_.filePath("folder.tga"), QString("a folder")}, {fifo, QString("a FIFO")}}) {
      auto w = Open(name);
      QVERIFY(w);
      QCOMPARE(w->StatusText(0), QString("Type:Normal"));
      QCOMPARE(w->StatusText(2), QString("Sculpted Prim:Initial Data"));
      QCOMPARE(host_->messages.size(), 1);
      QCOMPARE(host_->messages[0], "Cannot read \"" + name + "\": it is not a regular file (" + kind + ")");
    }
  }

  void droppedSpecialFilesGiveTheErrorBox() {
    QDir(dir_.path()).mkdir("dropped.png");
    const QString fifo = dir_.filePath("dropped.jpg");
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    auto w = Open();
    QVERIFY(w);
    w->OpenDroppedFile(dir_.filePath("dropped.png"), {});
    w->OpenDroppedFile(fifo, {});
    QCOMPARE(host_->messages,
             QStringList({"Cannot read \"" + dir_.filePath("dropped.png") + "\": it is not a regular file (a folder)",
                          "Cannot read \"" + fifo + "\": it is not a regular file (a FIFO)"}));
    QCOMPARE(w->StatusText(2), QString("Sculpted Prim:Initial Data"));
  }
};

QTEST_MAIN(BackgroundReadingTest)
#include "background_reading_test.moc"
