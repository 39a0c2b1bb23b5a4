/*
 * Runs a callable on a detached thread while a nested event loop keeps the window repainting. A 10
 * ms timer polls a shared flag and ends the loop once the work is done or Escape was pressed,
 * which the application-wide event filter notes. What the callable threw is carried over and
 * rethrown on the calling thread.
 */
#include "background_reading.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "error.h"

namespace zolt::app {

namespace {

// What the worker and the waiting window share; the worker may outlive Run.
struct Reading {
  std::atomic<bool> done{false};
  // Written before done is set, so a thread that sees done true also sees the exception.
  std::exception_ptr error;
};

bool IsInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

void BackgroundReading::Run(const std::function<void()>& work) {
  if (busy_) {  // a reading inside a reading: no second loop
    work();
    return;
  }
  auto reading = std::make_shared<Reading>();
  // work is captured by copy, because after a cancel the caller's function object may be gone
  // while this thread still runs.
  std::thread([reading, work] {
    try {
      work();
    } catch (...) {
      reading->error = std::current_exception();
    }
    reading->done = true;
  }).detach();

  QEventLoop loop;
  QTimer poll;
  poll.setInterval(10);
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (reading->done || cancelled_) loop.quit();
  });
  busy_ = true;
  // A cancelled run leaves by the throw below with this still true, so it must be cleared before
  // the filter goes in.
  cancelled_ = false;
  qApp->installEventFilter(this);
  poll.start();
  if (!reading->done) loop.exec();
  qApp->removeEventFilter(this);
  busy_ = false;
  // Work that finished counts as finished even if Escape was pressed too.
  if (!reading->done && cancelled_) throw ReadingCancelled();
  cancelled_ = false;
  if (reading->error) std::rethrow_exception(reading->error);
}

bool BackgroundReading::eventFilter(QObject* watched, QEvent* event) {
  // The main window cannot be closed under a reading either.
  const bool closing = event->type() == QEvent::Close && qobject_cast<QMainWindow*>(watched) != nullptr;
  if (!busy_ || !(IsInput(event->type()) || closing)) return QObject::eventFilter(watched, event);
  // A close event starts out accepted; swallowing it alone would still let the window close.
  if (closing) event->ignore();
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelled_ = true;
  return true;  // held off the window while the file is read
}

}  // namespace zolt::app
