#pragma once
// Reads a file on a worker thread while the window stays alive: the event
// loop runs on (repaints, timers), the mouse and the keyboard are held off the
// window so that no other command starts, and Escape gives up the reading.
//
//   doc.readFile = [&](const std::function<void()>& work) { reading.Run(work); };
#include <QObject>

#include <functional>

#include "error.h"

class QEvent;

namespace zolt::app {

// The user gave a reading up (Escape): no fault of the file.
class ReadingCancelled : public ZoltError {
 public:
  ReadingCancelled() : ZoltError("Reading was cancelled.") {}
};

class BackgroundReading : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundReading(QObject* parent = nullptr) : QObject(parent) {}

  // Runs work on a thread of its own and returns when it is done, rethrowing
  // what it threw. Escape meanwhile makes it throw ReadingCancelled at
  // once; work then runs on to its end unwatched, so it must
  // own everything it touches. Throws nothing else of its own.
  void Run(const std::function<void()>& work);
  // True while Run waits.
  bool Busy() const { return busy_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool busy_ = false;
  bool cancelled_ = false;
};

}  // namespace zolt::app
