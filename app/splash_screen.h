#pragma once
// The start-up picture: a borderless 512 x 256 window in the middle of the
// screen that goes away by itself as soon as another window of the program
// becomes active (the main window, once it is shown). No timer.
#include <QPixmap>
#include <QWidget>

class QWindow;

namespace zolt::app {

class SplashScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SplashScreen(QWidget* parent = nullptr);

  // The picture it shows (":/splash/splash.png"; a plain panel with the
  // program's name if the resource is missing).
  const QPixmap& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void OnFocusWindowChanged(QWindow* window);

  QPixmap picture_;
  bool wasActive_ = false;
};

// Creates the splash, centres it on the primary screen, shows it and paints
// it at once; it deletes itself when it closes. The returned pointer is only
// for watching it (wrap it in a QPointer).
SplashScreen* ShowSplash();

}  // namespace zolt::app
