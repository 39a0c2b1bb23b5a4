// The real dialogs behind MainWindowHost: Qt's own file dialogs (not the
// desktop's native ones) and message boxes.
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "collada_dialog.h"
#include "main_window.h"
#include "new_project_dialog.h"
#include "setup_dialog.h"

namespace zolt::app {

// The three results are taken from the dialog's fields after Execute returned true; on false this
// function assigns nothing to them.
bool MainWindowHost::NewProject(QWidget* parent, Settings& settings, int& type, int& width, int& height) {
  NewProjectDialog dlg(settings, parent);
  if (!dlg.Execute(type, width, height)) return false;
  type = dlg.SType;
  width = dlg.SWidth;
  height = dlg.SHeight;
  return true;
}

bool MainWindowHost::ColladaOptions(QWidget* parent, Settings& settings) {
  ColladaDialog dlg(settings, parent);
  // Must come before Execute. If colladaEstimate is empty, the dialog keeps its Estimate button
  // grey.
  dlg.SetEstimator(colladaEstimate);
  return dlg.Execute();
}

// The plain form for hosts that supply only Ask: yes means discard, anything else cancel, and
// unsavedSave is never returned. DialogHost replaces it with a question of three buttons.
MainWindowHost::Unsaved MainWindowHost::AskUnsaved(QWidget* parent, const QString& title, const QString& text) {
  return Ask(parent, title, text, QObject::tr("Discard"), QObject::tr("Cancel")) ? unsavedDiscard : unsavedCancel;
}

bool MainWindowHost::Setup(QWidget* parent, Settings& settings) {
  SetupDialog dlg(settings, parent);
  return dlg.Execute();
}

namespace {

// Supplies the file, message and question windows; NewProject, ColladaOptions, Setup and Choose
// come from the base class, which already shows real dialogs.
class DialogHost : public MainWindowHost {
 public:
  QString OpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& start,
                   int& filterIndex) override {
    return Run(parent, title, filters, start, filterIndex, QFileDialog::AcceptOpen);
  }
  QString SaveFile(QWidget* parent, const QString& title, const QString& filters, const QString& start,
                   int& filterIndex) override {
    return Run(parent, title, filters, start, filterIndex, QFileDialog::AcceptSave);
  }
  void Message(QWidget* parent, Box kind, const QString& title, const QString& text) override {
    // Any kind other than error and warning gets the information icon.
    QMessageBox::Icon icon = kind == boxError     ? QMessageBox::Critical
                             : kind == boxWarning ? QMessageBox::Warning
                                                  : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
  }
  bool Ask(QWidget* parent, const QString& title, const QString& text, const QString& yes,
           const QString& no) override {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* y = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* n = box.addButton(no, QMessageBox::RejectRole);
    // Enter and Escape both answer no, so a stray key cannot confirm the question. Closing the box
    // counts as its escape button, hence also as no.
    box.setDefaultButton(n);
    box.setEscapeButton(n);
    box.exec();
    return box.clickedButton() == y;
  }
  Unsaved AskUnsaved(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QObject::tr("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QObject::tr("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    save->setObjectName("SaveButton");
    discard->setObjectName("DiscardButton");
    cancel->setObjectName("CancelButton");
    box.setObjectName("UnsavedQuestion");
    // Enter saves and Escape or closing the box cancels; losing the changes takes a deliberate
    // choice of Discard.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Only the two named buttons lead on; every other way out is a cancel.
    return box.clickedButton() == save      ? unsavedSave
           : box.clickedButton() == discard ? unsavedDiscard
                                            : unsavedCancel;
  }

 private:
  // Shared by opening and saving. filterIndex goes in as the filter to preselect and comes out as
  // the one the user left selected: with two filters and 1 passed in, the second is preselected,
  // and switching to the first returns 0. A cancelled dialog returns an empty string and leaves
  // filterIndex as it was.
  static QString Run(QWidget* parent, const QString& title, const QString& filters, const QString& start,
                     int& filterIndex, QFileDialog::AcceptMode mode) {
    QFileDialog dlg(parent, title);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(mode);
    // Opening insists on a file that exists, while saving must accept a name that does not exist
    // yet.
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The window asks itself, after the dialog, about every file of the set
    // the save would replace (a sculpt map's tiles, an OBJ's material ...),
    // and only when "File OverWrite" is on; with Auto Rename nothing is
    // replaced. The dialog's own question knows only the typed name.
    if (mode == QFileDialog::AcceptSave) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList list = filters.split(";;");
    dlg.setNameFilters(list);
    // An index outside the list, such as -1, is passed over and the dialog keeps its own initial
    // filter.
    if (filterIndex >= 0 && filterIndex < list.size()) dlg.selectNameFilter(list[filterIndex]);
    if (!start.isEmpty()) dlg.selectFile(start);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    // indexOf gives -1 for a filter text not found in the list; the caller then gets 0 rather than
    // an invalid index.
    filterIndex = std::max(0, static_cast<int>(list.indexOf(dlg.selectedNameFilter())));
    return dlg.selectedFiles().first();
  }
};

}  // namespace

// Shows the choices as a popup menu and returns the position of the one picked, or -1 if the menu
// was dismissed.
int MainWindowHost::Choose(QWidget* parent, QPoint globalPos, const QStringList& choices) {
  QMenu menu(parent);
  // The position travels as the action's data, so two choices with the same caption still give
  // different results.
  for (int k = 0; k < choices.size(); ++k) menu.addAction(choices[k])->setData(k);
  QAction* a = menu.exec(globalPos);
  // The action belongs to the menu, so its data is read before the menu goes out of scope.
  return a ? a->data().toInt() : -1;
}

std::unique_ptr<MainWindowHost> NewDialogHost() { return std::make_unique<DialogHost>(); }

}  // namespace zolt::app
