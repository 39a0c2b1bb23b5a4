#include "splash_screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include "screen.h"

namespace zolt::app {

namespace {
constexpr int kWidth = 512;
constexpr int kHeight = 256;
}  // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  // The picture drawn at twice the size on a screen of pixel ratio above 1.
  if (qApp->devicePixelRatio() > 1) {
    picture_ = QPixmap(QStringLiteral(":/splash/splash@2x.png"));
    picture_.setDevicePixelRatio(2);
  }
  if (picture_.isNull()) picture_ = QPixmap(QStringLiteral(":/splash/splash.png"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("ZOLT 4"));
  if (picture_.isNull()) {
    picture_ = QPixmap(kWidth, kHeight);
    picture_.fill(QColor(48, 58, 80));
    QPainter g(&picture_);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPixelSize(72);
    f.setBold(true);
    g.setFont(f);
    g.drawText(picture_.rect(), Qt::AlignCenter, QStringLiteral("ZOLT 4"));
  }
  // The main window's activation may reach us either as our own loss of
  // activation or, when the window system never activated the splash, as
  // the application's focus moving to another of its windows.
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
          &SplashScreen::OnFocusWindowChanged);
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.drawPixmap(0, 0, picture_);
}

void SplashScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) wasActive_ = true;
    else if (wasActive_) close();
  }
  QWidget::changeEvent(event);
}

void SplashScreen::OnFocusWindowChanged(QWindow* window) {
  if (window && window != windowHandle()) close();
}

SplashScreen* ShowSplash() {
  auto* splash = new SplashScreen;
  CentreOnScreen(splash, true);
  splash->show();
  splash->raise();
  // Painted now, before the main window's construction keeps the event loop
  // busy: let the window system map it, then draw it at once.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  splash->repaint();
  return splash;
}

}  // namespace zolt::app
