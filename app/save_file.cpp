/*
 * Saves a file in an order that survives a power cut: the data reaches the disk before the rename,
 * and the folder entry after it. The first step that fails ends the save.
 */
#include "save_file.h"

#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "error.h"
#include "file_util.h"

namespace zolt::app {

namespace {

bool Fail(QString* error, const QString& fileName, const QString& why) {
  // One arg call fills both places, so a "%2" inside the file name is not replaced.
  if (error) *error = QStringLiteral("Cannot write \"%1\": %2").arg(fileName, why);
  return false;
}

}  // namespace

bool SaveFileDurably(const QString& fileName, const QByteArray& data, QString* error) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return Fail(error, fileName, file.errorString());
  // On the failures below the QSaveFile's destructor drops the temporary file.
  if (file.write(data) != data.size() || !file.flush()) return Fail(error, fileName, file.errorString());
  // fsync covers only what the kernel holds, hence the flush before it. EINTR means a signal
  // interrupted the call, so it is repeated.
  int rc;
  do rc = ::fsync(file.handle());
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return Fail(error, fileName, QString::fromLocal8Bit(std::strerror(errno)));
  if (!file.commit()) return Fail(error, fileName, file.errorString());
  try {
    SyncFileFolder(QFile::encodeName(fileName).toStdString());
  } catch (const ZoltError& e) {
    if (error) *error = QString::fromStdString(e.what());
    return false;
  }
  return true;
}

}  // namespace zolt::app
