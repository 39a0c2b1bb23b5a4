// SaveFileDurably: the window's saves leave the complete new file or the old one.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "file_size_limit.h"
#include "save_file.h"

using zolt::app::SaveFileDurably;
using zolt::test::FileSizeLimit;

namespace {

// A file that can't be opened reads as empty, so a comparison with non-empty expected bytes also
// fails when the file is missing.
QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class SaveFileTest : public QObject {
  Q_OBJECT

 private slots:
  void writesCompleteFileAndNoTemporary() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString f = dir.filePath("a.ini");
    QByteArray data(2 * 1024 * 1024 + 5, '\0');
    // The low byte of i * 13 repeats every 256 bytes; i >> 11 changes the pattern every 2048, so a
    // misplaced block shows up: byte 0 is 0, byte 2048 is 1.
    for (int i = 0; i < data.size(); ++i) data[i] = char((i * 13) ^ (i >> 11));
    QString error;
    // Saved first so that the second save has to replace an existing, shorter file.
    QVERIFY2(SaveFileDurably(f, "old", &error), qPrintable(error));
    QVERIFY2(SaveFileDurably(f, data, &error), qPrintable(error));
    QCOMPARE(ReadAll(f), data);
    // Hidden files are listed too, so a leftover temporary with a dot name would fail this.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});
  }

  void failureLeavesOldFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("fileSizeLimit");  // 0: none
    // The save is 1048576 bytes, so it passes the 4096 limit after the first part.
    QTest::newRow("write fails part way") << "old.txt" << 4096;
    QTest::newRow("a folder has the name") << "taken" << 0;
    QTest::newRow("no such folder") << "missing/old.txt" << 0;
  }
  void failureLeavesOldFile() {
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(SaveFileDurably(dir.filePath("old.txt"), "old contents"));
    // The inner folder keeps "taken" from being empty.
    QVERIFY(QDir(dir.path()).mkpath("taken/inner"));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QString error;
    bool saved;
    {
      // Set after the setup files are written, and destroyed at the closing brace before the
      // results are read.
      std::optional<FileSizeLimit> limit;
      if (fileSizeLimit != 0) {
        limit.emplace(rlim_t(fileSizeLimit));
        QVERIFY(limit->ok());
      }
      saved = SaveFileDurably(dir.filePath(target), QByteArray(1 << 20, 'n'), &error);
    }
    QVERIFY(!saved);
    QVERIFY2(error.contains(dir.filePath(target)), qPrintable(error));
    QCOMPARE(ReadAll(dir.filePath("old.txt")), QByteArray("old contents"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
  }
};

QTEST_GUILESS_MAIN(SaveFileTest)
#include "save_file_test.moc"
