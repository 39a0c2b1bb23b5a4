// The window's saves as a user meets them: the format a typed name asks for,
// no file replaced unasked (numbered sets with Auto Rename, a question with
// "File OverWrite", a plain re-save of the project's own files), and Open
// Recent listing only what reopens.
#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "main_window.h"
#include "test_window.h"

using namespace zolt;
using namespace zolt::app;

namespace {

// Answers the window's dialogs without showing any.
class SaveHost : public MainWindowHost {
 public:
  QString nextFile;
  int nextFilter = -1;  // -1 keeps the preselected filter
  QStringList messages;
  int errors = 0;
  int asked = 0;
  QString question;
  bool answer = false;
  int newPoints = 33;
  std::function<void(Settings&)> colladaSet;

  QString OpenFile(QWidget*, const QString&, const QString&, const QString&, int&) override { return nextFile; }
  QString SaveFile(QWidget*, const QString&, const QString&, const QString&, int& fi) override {
    if (nextFilter >= 0) fi = nextFilter;
    return nextFile;
  }
  void Message(QWidget*, Box kind, const QString&, const QString& text) override {
    messages << text;
    errors += kind == boxError;
  }
  bool Ask(QWidget*, const QString&, const QString& text, const QString&, const QString&) override {
    ++asked;
    question = text;
    return answer;
  }
  bool NewProject(QWidget*, Settings&, int& type, int& w, int& h) override {
    type = 0;
    w = h = newPoints;
    return true;
  }
  bool ColladaOptions(QWidget*, Settings& s) override {
    s.SaveLOD = false;
    s.SaveCubePhisics = false;
    s.SaveOBJ2 = false;
    if (colladaSet) colladaSet(s);
    return true;
  }
  bool Setup(QWidget*, Settings&) override { return false; }
};

// Every file of a folder with its bytes (the window's settings and state aside).
QMap<QString, QByteArray> Files(const QString& dir) {
  QMap<QString, QByteArray> out;
  for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile file(f.filePath());
    if (file.open(QIODevice::ReadOnly)) out[f.fileName()] = file.readAll();
  }
  return out;
}

bool Put(const QString& fn, const QByteArray& bytes) {
  QFile f(fn);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class SaveFlowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> state_;  // settings and autosave
  SaveHost* host_ = nullptr;

  std::unique_ptr<MainWindow> Open() {
    state_ = std::make_unique<QTemporaryDir>();
    auto w = ShowTestWindow(TestWindowOptions(state_->path(), &host_));
    if (w) w->UpdateActions();
    return w;
  }

  void Run(MainWindow& w, const char* action, const QString& file, int filter = -1) {
    host_->nextFile = file;
    host_->nextFilter = filter;
    QAction* a = w.Action(action);
    QVERIFY2(a, action);
    w.UpdateActions();
    QVERIFY2(a->isEnabled(), action);
    a->trigger();
  }

 private slots:
  // Save Sculpted Prim / Collada and Texture Save: a typed name with a known
  // extension (any case) saves in that format whatever filter is selected;
  // without one the selected filter's format.
  void typedExtensionChoosesTheFormat_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("written");
    const char* kFilters[] = {"TGA", "PNG", "OBJ", "Collada", "Text"};
    const struct {
      const char* typed;
      QStringList written;
    } kNames[] = {{"s.tga", {"s.tga"}},
                  {"s.PNG", {"s.png"}},
                  {"s.obj", {"s.mtl", "s.obj", "s.png"}},
                  {"s.Dae", {"s-tx.png", "s.dae"}},
                  {"s.TXT", {"s.txt"}}};
    const QStringList kNone[] = {{"s.tga"}, {"s.png"}, {"s.mtl", "s.obj", "s.png"}, {"s-tx.png", "s.dae"}, {"s.txt"}};
    for (int f = 0; f < 5; ++f) {
      for (const auto& n : kNames)
        QTest::addRow("%s filter, %s", kFilters[f], n.typed) << "ActFileSaveObject" << f << n.typed << n.written;
      QTest::addRow("%s filter, s", kFilters[f]) << "ActFileSaveObject" << f << "s" << kNone[f];
    }
    for (int f = 0; f < 2; ++f) {
      const char* name = f == 0 ? "PNG" : "TGA";
      QTest::addRow("texture %s filter, t.TGA", name) << "ActTextureSave" << f << "t.TGA" << QStringList{"t.tga"};
      QTest::addRow("texture %s filter, t.png", name) << "ActTextureSave" << f << "t.png" << QStringList{"t.png"};
      QTest::addRow("texture %s filter, t", name)
          << "ActTextureSave" << f << "t" << QStringList{f == 0 ? "t.png" : "t.tga"};
    }
  }
  void typedExtensionChoosesTheFormat() {
    QFETCH(QString, action);
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QStringList, written);
    auto w = Open();
    QVERIFY(w);
    QTemporaryDir out;
    Run(*w, action.toLatin1().constData(), out.filePath(typed), filter);
    QCOMPARE(host_->errors, 0);
    QCOMPARE(Files(out.path()).keys(), written);
  }

  // Over the save kinds x Auto Rename on and off: files of an earlier set
  // (not the project's own) stay byte for byte; with Auto Rename the new set
  // is numbered whole, with "File OverWrite" the window asks and "No" writes
  // nothing, "Yes" replaces the set. A second save to the project's own
  // files replaces them: no number, no question.
  void noSilentOverwrite_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("numbered");
    const struct {
      const char* what;
      const char* action;
      int filter;
      const char* chosen;
      int points;
      QStringList set, numbered;
    } kCases[] = {
        {"sculpt map", "ActFileSaveObject", 0, "m.tga", 33, {"m.tga"}, {"m_001.tga"}},
        {"divided maps", "ActFileSaveObject", 1, "big.png", 65, {"big-01.png", "big-02.png", "big-03.png",
                                                                  "big-04.png", "big.txt"},
         {"big_001-01.png", "big_001-02.png", "big_001-03.png", "big_001-04.png", "big_001.txt"}},
        {"OBJ", "ActFileSaveObject", 2, "o.obj", 33, {"o.mtl", "o.obj", "o.png"},
         {"o_001.mtl", "o_001.obj", "o_001.png"}},
        {"COLLADA", "ActFileSaveObject", 3, "c.dae", 33, {"c-tx.png", "c.dae"}, {"c_001-tx.png", "c_001.dae"}},
        {"project text", "ActFileSaveObject", 4, "p.txt", 33, {"p.txt"}, {"p_001.txt"}},
        {"texture", "ActTextureSave", 0, "t.png", 33, {"t.png"}, {"t_001.png"}},
        {"divided texture", "ActTextureDividedSave", 0, "d.png", 65, {"d-11.png", "d-12.png", "d-21.png", "d-22.png"},
         {"d_001-11.png", "d_001-12.png", "d_001-21.png", "d_001-22.png"}},
        {"height data", "ActViewSaveHeightData", 0, "h.tga", 33, {"h.tga"}, {"h_001.tga"}},
    };
    for (const auto& c : kCases)
      QTest::newRow(c.what) << c.action << c.filter << c.chosen << c.points << c.set << c.numbered;
  }
  void noSilentOverwrite() {
    QFETCH(QString, action);
    QFETCH(int, filter);
    QFETCH(QString, chosen);
    QFETCH(int, points);
    QFETCH(QStringList, set);
    QFETCH(QStringList, numbered);
    const QByteArray act = action.toLatin1();
    for (const bool autoRename : {true, false}) {
      QTemporaryDir out;
      auto w = Open();
      QVERIFY(w);
      host_->newPoints = points;
      if (points != 33) Run(*w, "ActFileNewProject", "");
      w->Doc().settings.FileOverWrite = !autoRename;
      // An earlier set (half of it is enough to make the set's names taken).
      for (int k = 0; k < set.size(); k += 2)
        QVERIFY(Put(out.filePath(set[k]), set[k].endsWith(".txt") ? QByteArray("earlier list\r\n") : "earlier"));
      const auto earlier = Files(out.path());

      Run(*w, act.constData(), out.filePath(chosen), filter);
      if (autoRename) {
        QCOMPARE(host_->asked, 0);
        auto now = Files(out.path());
        for (auto it = earlier.begin(); it != earlier.end(); ++it) QCOMPARE(now.take(it.key()), it.value());
        QCOMPARE(now.keys(), numbered);
        QVERIFY2(host_->messages.size() == 1 && host_->messages[0].startsWith("Renamed \""),
                 qPrintable(host_->messages.join("\n")));
      } else {
        QCOMPARE(host_->asked, 1);  // answered No
        QVERIFY2(host_->question.contains(set[0]), qPrintable(host_->question));
        QCOMPARE(Files(out.path()), earlier);
        if (set.size() > 1 && set.last() == "big.txt") {
          // A tile list over a text that is no tile list: refused even when
          // the user agrees; the message names the file.
          host_->answer = true;
          Run(*w, act.constData(), out.filePath(chosen), filter);
          QCOMPARE(Files(out.path()), earlier);
          QVERIFY2(host_->messages.join("\n").contains("big.txt"), qPrintable(host_->messages.join("\n")));
          continue;
        }
        host_->answer = true;
        Run(*w, act.constData(), out.filePath(chosen), filter);
        QCOMPARE(host_->asked, 2);
        QCOMPARE(Files(out.path()).keys(), set);
        for (const QString& f : set) QVERIFY2(!Files(out.path())[f].startsWith("earlier"), qPrintable(f));
      }
      // Saved again to the files the project was just saved to: replaced,
      // no number, no question (Save Sculpted Prim writes the project's own
      // files; a texture or height data is no project file).
      if (action != "ActFileSaveObject") continue;
      const int asked = host_->asked;
      host_->messages.clear();
      const auto before = Files(out.path()).keys();
      const QString again = autoRename ? QString(chosen).replace(".", "_001.") : chosen;
      Run(*w, act.constData(), out.filePath(again), filter);
      QCOMPARE(host_->asked, asked);
      QCOMPARE(Files(out.path()).keys(), before);
      // Nothing but a sculpt map's prim size to set in Second Life.
      const QStringList others = host_->messages.filter(QRegularExpression("^(?!Set the prim size in Second Life)"));
      QVERIFY2(others.isEmpty(), qPrintable(host_->messages.join("\n")));
    }
  }

  // Open Recent after a COLLADA save, a divided-map save and an OBJ save:
  // only the OBJ is listed, and every entry opens.
  void openRecentListsWhatReopens() {
    QTemporaryDir out;
    auto w = Open();
    QVERIFY(w);
    w->ClearRecentFiles();
    Run(*w, "ActFileSaveObject", out.filePath("house.dae"), 3);
    QVERIFY(w->RecentFiles().isEmpty());
    host_->newPoints = 65;
    Run(*w, "ActFileNewProject", "");
    Run(*w, "ActFileSaveObject", out.filePath("big.tga"), 0);
    QVERIFY(QFileInfo(out.filePath("big.txt")).isFile());
    QVERIFY(w->RecentFiles().isEmpty());
    Run(*w, "ActFileSaveObject", out.filePath("prim.obj"), 2);
    QCOMPARE(w->RecentFiles(), QStringList{out.filePath("prim.obj")});
    // A list the earlier version put there (a tile list, a document) is not shown.
    w->AddRecentFile(out.filePath("big.txt"));
    w->AddRecentFile(out.filePath("house.dae"));
    QMenu* menu = w->RecentMenu();
    emit menu->aboutToShow();
    QStringList shown;
    for (QAction* a : menu->actions())
      if (!a->data().toString().isEmpty()) shown << a->data().toString();
    QCOMPARE(shown, QStringList{out.filePath("prim.obj")});
    host_->newPoints = 33;
    Run(*w, "ActFileNewProject", "");
    for (QAction* a : menu->actions())
      if (!a->data().toString().isEmpty()) a->trigger();
    QCOMPARE(w->Doc().grid.columns, 65);  // the OBJ of the 65 x 65 project came back
    QCOMPARE(host_->errors, 0);
  }
};

}  // namespace

QTEST_MAIN(SaveFlowsTest)
#include "save_flows_test.moc"
