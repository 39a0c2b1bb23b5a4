#pragma once
// The window's file commands: the File menu, the Texture menu and the height
// data entries of the View menu, each one QAction created once, with the
// function that sets their enabled and visible state.
#include <QObject>

#include "project_operations.h"

class QAction;

namespace zolt::app {

class MainWindow;

class FileActions : public QObject {
 public:
  explicit FileActions(MainWindow& window) : QObject(nullptr), w_(window) {}

  // Creates the actions and puts them in the window's menus.
  void Build();
  // Every action's enabled and visible state from the document.
  void Update();

  // Save Sculpted Prim / Collada: asks for the file and its kind, then
  // writes it (SaveObjectTo, filter index as in the dialog); true when the
  // project was written.
  bool SaveObject();
  bool SaveObjectTo(const QString& fn, int filterIndex);
  // The Collada Option dialog's estimate for the settings it holds.
  QString ColladaEstimate(const Settings& chosen);
  // Saves the project to its own file without a dialog when it has one,
  // otherwise as SaveObject does; true when saved.
  bool SaveProject();
  // When the project has unsaved changes, asks whether to save them: true
  // when there are none, they were saved, or the user discards them.
  bool MayDiscardChanges();

  QAction* newProject = nullptr;
  QAction* resetPoints = nullptr;
  QAction* loadBasePicture = nullptr;
  QAction* loadSculptedPrim = nullptr;
  QAction* save = nullptr;
  QAction* setup = nullptr;
  QAction* exit = nullptr;
  QAction* textureReset = nullptr;
  QAction* textureUpdate = nullptr;
  QAction* textureLoad = nullptr;
  QAction* textureSave = nullptr;
  QAction* textureDividedSave = nullptr;
  QAction* loadHeightData = nullptr;
  QAction* saveHeightData = nullptr;

 private:
  // After a save: its renamed files and warnings in one warning box.
  // sculptMap: a sculpt map save, whose box also gives its notes (the prim size).
  void ShowSaveMessages(const CommandResult& result, bool sculptMap = false);

  MainWindow& w_;
};

}  // namespace zolt::app
