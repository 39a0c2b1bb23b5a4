/*
 * Centres a window on the primary screen by its current size, so size it first; without a screen
 * or window nothing happens.
 */
#include "screen.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace zolt::app {

void CentreOnScreen(QWidget* window, bool wholeScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !window) return;
  QRect r(QPoint(0, 0), window->size());
  r.moveCenter((wholeScreen ? screen->geometry() : screen->availableGeometry()).center());
  window->move(r.topLeft());
}

}  // namespace zolt::app
