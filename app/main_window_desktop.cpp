// The window as a desktop program: files dropped on it, the recent files,
// the autosave of unsaved work and its recovery at the next start.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSessionManager>
#include <QStandardPaths>
#include <QStatusBar>

#include "autosave.h"
#include "file_util.h"
#include "main_window.h"
#include "save_set.h"
#include "settings.h"
#include "sculpt_map_reader.h"
#include "undo_ring.h"

namespace zolt::app {

namespace {

constexpr int kRecentMax = 8;

QString Lower(const QString& fn) { return QFileInfo(fn).suffix().toLower(); }

bool IsPictureSuffix(const QString& ext) {
  return ext == "tga" || ext == "png" || ext == "bmp" || ext == "jpg" || ext == "jpeg" || ext == "psd";
}

// What a file of a kind ZOLT does not open is answered with.
QString UnknownKindText(const QString& name) {
  return QObject::tr("\"%1\" is no kind of file ZOLT opens. ZOLT opens sculpt maps and ZOLT project texts "
                     "(.tga .png .bmp .obj .txt) with File > Load Sculpted Prim, and pictures (.jpg .jpeg .png "
                     ".tga .bmp .psd) with File > Load Base Picture.")
      .arg(name);
}

}  // namespace

void MainWindow::BuildDesktop() {
  setAcceptDrops(true);

  // Recent files, in a section of their own in the settings.
  LoadRecent();
  MenuRecent_ = new QMenu(tr("Open Re&cent"), this);  // the R belongs to &Reset Points
  MenuRecent_->menuAction()->setObjectName("ActFileOpenRecent");
  // After Load Sculpted Prim when the File menu has it, else at its top.
  QAction* before = nullptr;
  const QList<QAction*> items = MenuFile->actions();
  for (int k = 0; k < items.size(); ++k)
    if (items[k]->objectName() == "ActFileLoadObject" && k + 1 < items.size()) before = items[k + 1];
  if (!before && !items.isEmpty()) before = items.first();
  MenuFile->insertMenu(before, MenuRecent_);
  connect(MenuRecent_, &QMenu::aboutToShow, this, &MainWindow::RebuildRecentMenu);
  RebuildRecentMenu();

  // The autosave: a folder in the user's state folder, written while the
  // project has unsaved changes; one found now is offered at the first showing.
  autosaveDir_ = opts_.stateDir.isEmpty()
                     ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/autosave"
                     : opts_.stateDir + "/autosave";
  restorePending_ = ProbeAutosave(autosaveDir_.toStdString()).state != AutosaveState::None;
  bool ok = false;
  const int envSeconds = qEnvironmentVariableIntValue("ZOLT_AUTOSAVE_SECONDS", &ok);
  autosaveTimer_.setInterval(1000 * std::max(1, ok && envSeconds > 0 ? envSeconds : opts_.autosaveSeconds));
  connect(&autosaveTimer_, &QTimer::timeout, this, [this] { AutosaveNow(); });
  autosaveTimer_.start();
  // A session that ends with the window open keeps the work.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { AutosaveNow(); });
}

void MainWindow::SetModified(bool modified) {
  if (!modified) {
    MarkSaved();
    return;
  }
  UndoMarkUnsaved(*doc_);
  RefreshModified();
}

void MainWindow::RefreshModified() {
  const bool modified = IsModified();
  setWindowModified(modified);
  if (!modified && !restorePending_ && !autosaveDir_.isEmpty()) RemoveAutosave(autosaveDir_.toStdString());
}

bool MainWindow::AutosaveNow() {
  if (!IsModified() || restorePending_ || ZoltType() == ntNone) return false;
  try {
    return WriteAutosave(Project(), autosaveDir_.toStdString());
  } catch (const std::exception& e) {
    // Never a dialog in the middle of work: one note in the status bar.
    if (!autosaveFailedShown_) {
      autosaveFailedShown_ = true;
      statusBar()->showMessage(tr("Autosave failed: %1").arg(QString::fromStdString(e.what())), 15000);
    }
    return false;
  }
}

void MainWindow::EndSession() {
  AutosaveNow();
  StoreSettings();
  QCoreApplication::exit(0);
}

void MainWindow::OfferRestore() {
  if (!restorePending_) return;
  restorePending_ = false;
  const std::string dir = autosaveDir_.toStdString();
  const AutosaveProbe probe = ProbeAutosave(dir);
  if (probe.state == AutosaveState::None) return;
  if (probe.state == AutosaveState::Unusable) {
    const std::string aside = SetAsideAutosave(dir);
    host_->Message(this, MainWindowHost::boxWarning, "ZOLT",
                   tr("Unsaved work from an earlier session was found, but it cannot be restored: %1.\n"
                      "It has been kept as %2.")
                       .arg(QString::fromStdString(probe.reason), QString::fromStdString(aside.empty() ? dir : aside)));
    return;
  }
  if (!host_->Ask(this, "ZOLT",
                  tr("ZOLT was not closed properly last time, and a project with unsaved changes was kept.\n"
                     "Restore it?"),
                  tr("Restore"), tr("Discard"))) {
    RemoveAutosave(dir);
    return;
  }
  std::string note;  // a texture that could not be read (left white)
  try {
    note = RestoreAutosave(Project(), dir);
  } catch (const std::exception& e) {
    const std::string aside = SetAsideAutosave(dir);
    ShowError(tr("The kept project cannot be restored: %1.\nIt has been kept as %2.")
                  .arg(QString::fromStdString(e.what()), QString::fromStdString(aside.empty() ? dir : aside)));
    return;
  }
  StatusPanel[statusPrim]->setText("Sculpted Prim:" + tr("Restored"));
  ShowReadProject();
  // None of its history's states is saved anywhere: the restored project
  // counts as changed wherever Undo goes.
  SetModified(true);
  EditPaneUpdate();
  if (!note.empty()) statusBar()->showMessage(QString::fromStdString(note), kNoteMilliseconds);
}

// ---------------------------------------------------------------------------
// Recent files

void MainWindow::LoadRecent() {
  recent_.clear();
  for (int k = 1; k <= kRecentMax; ++k) {
    auto v = store_->Read("Recent", "File" + std::to_string(k));
    if (v && !v->empty()) recent_ << QString::fromStdString(*v);
  }
}

void MainWindow::StoreRecent() {
  for (int k = 1; k <= kRecentMax; ++k)
    store_->Write("Recent", "File" + std::to_string(k),
                  k <= recent_.size() ? recent_[k - 1].toStdString() : std::string());
}

void MainWindow::AddRecentFile(const QString& fn) {
  const QString abs = QFileInfo(fn).absoluteFilePath();
  recent_.removeAll(abs);
  recent_.prepend(abs);
  while (recent_.size() > kRecentMax) recent_.removeLast();
  StoreRecent();
}

void MainWindow::ClearRecentFiles() {
  recent_.clear();
  StoreRecent();
}

void MainWindow::RebuildRecentMenu() {
  MenuRecent_->clear();
  int n = 0;
  for (const QString& fn : recent_) {
    // Only what Load Sculpted Prim reopens: a sculpt map, an OBJ, a project
    // text (not a tile list, not a COLLADA document).
    const std::string file = fn.toStdString(), ext = LowerCase(ExtractFileExt(file));
    if (ext != ".tga" && ext != ".png" && ext != ".bmp" && ext != ".obj" && ext != ".txt") continue;
    if (ext == ".txt" && IsTileListFile(file)) continue;
    ++n;
    QString label = QFileInfo(fn).fileName();
    label.replace("&", "&&");
    QAction* a = MenuRecent_->addAction(QString("&%1 %2").arg(n).arg(label));
    a->setToolTip(fn);
    a->setData(fn);
    a->setEnabled(QFileInfo(fn).isFile());  // a file that is gone is shown, disabled
    connect(a, &QAction::triggered, this, [this, fn] {
      if (!MayDiscardChanges()) return;
      SculptLoad(fn);
      doc_->settings.SclpFile = fn.toStdString();
    });
  }
  if (n) MenuRecent_->addSeparator();
  QAction* clear = MenuRecent_->addAction(tr("Clear Menu"));
  clear->setObjectName("ActFileClearRecent");
  clear->setEnabled(n > 0);
  connect(clear, &QAction::triggered, this, &MainWindow::ClearRecentFiles);
}

// ---------------------------------------------------------------------------
// Dropped files

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls() && !e->mimeData()->urls().isEmpty() && e->mimeData()->urls().first().isLocalFile())
    e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  e->acceptProposedAction();
  if (urls.size() > 1) statusBar()->showMessage(tr("Several files were dropped; only the first one is opened."), 8000);
  const QString fn = urls.first().toLocalFile();
  const QPoint global = mapToGlobal(e->position().toPoint());
  // The menu of a dropped picture must not run inside the drop itself.
  QTimer::singleShot(0, this, [this, fn, global] { OpenDroppedFile(fn, global); });
}

void MainWindow::OpenDroppedFile(const QString& fn, QPoint globalPos) {
  const QFileInfo fi(fn);
  // A folder, FIFO or device: refused before anything opens it.
  if (!SpecialFileKind(fn.toStdString()).empty()) {
    try {
      CheckRegularFile(fn.toStdString());
    } catch (const std::exception& e) {
      host_->Message(this, MainWindowHost::boxError, "ZOLT", QString::fromStdString(e.what()));
    }
    return;
  }
  if (!fi.isFile()) {
    host_->Message(this, MainWindowHost::boxError, "ZOLT", tr("\"%1\" no longer exists.").arg(fn));
    return;
  }
  const QString ext = Lower(fn);
  enum { asPrim, asPicture, unknown } kind = unknown;
  if (ext == "txt" || ext == "obj") {
    kind = asPrim;
  } else if (IsPictureSuffix(ext)) {
    kind = asPicture;
    if (ext == "tga" || ext == "png" || ext == "bmp") {
      const SculptMapInfo info = ProbeSculptMap(fn.toStdString());
      if (info.ok) {
        if (info.zoltTga) {
          kind = asPrim;
        } else {
          const int choice = host_->Choose(this, globalPos, {tr("Open as Sculpted Prim"), tr("Use as Base Picture")});
          if (choice < 0) return;
          kind = choice == 0 ? asPrim : asPicture;
        }
      }
    }
  }
  switch (kind) {
    case asPrim:
      if (!MayDiscardChanges()) return;
      SculptLoad(fn);
      doc_->settings.SclpFile = fn.toStdString();
      break;
    case asPicture:
      if (!MayDiscardChanges()) return;
      LoadBasePicture(fn);
      break;
    case unknown: host_->Message(this, MainWindowHost::boxError, "ZOLT", UnknownKindText(fi.fileName())); break;
  }
}

void MainWindow::OpenStartFile(const QString& fn) {
  const QString ext = Lower(fn);
  bool picture = false;
  if (ext == "tga" || ext == "png" || ext == "bmp")
    picture = !ProbeSculptMap(fn.toStdString()).ok;  // read as the command line reads it
  else if (IsPictureSuffix(ext))
    picture = true;  // a photograph's format: never a sculpt map
  else if (ext != "txt" && ext != "obj") {
    host_->Message(this, MainWindowHost::boxError, "ZOLT", UnknownKindText(QFileInfo(fn).fileName()));
    return;
  }
  if (picture) {
    LoadBasePicture(fn);
    return;
  }
  SculptLoad(fn);
  doc_->settings.SclpFile = fn.toStdString();
}

}  // namespace zolt::app
