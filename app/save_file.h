#pragma once
// The window's own files (settings exports, autosaves, anything not written by
// the engine) are saved through SaveFileDurably: QSaveFile writes a temporary
// file beside the target and renames it into place; this adds what QSaveFile
// leaves out, so that a power cut leaves the old file or the new one.
#include <QByteArray>
#include <QString>

namespace zolt::app {

// Writes data to fileName through QSaveFile. The temporary file is flushed to
// disk (fsync) before commit() renames it, and the folder after the rename;
// commit() flushes the file too but ignores a failure, and never flushes the
// folder. Returns false with a message naming the file in *error (when given)
// on any failure; the old file is then untouched.
bool SaveFileDurably(const QString& fileName, const QByteArray& data, QString* error = nullptr);

}  // namespace zolt::app
