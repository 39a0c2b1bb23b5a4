#pragma once
// SIGTERM and SIGHUP (logout, shutdown, a closed terminal) as a Qt signal.
//
// The signal handler only writes the signal's number into one end of a
// socket pair; a socket notifier on the other end brings it into the event
// loop, where the window can do what a handler must not (write the
// autosave). This is the one process-wide value of the program: a signal
// handler has no other way to reach anything.
#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace zolt::app {

class TermSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers of SIGTERM and SIGHUP; only one object at a time
  // (a second one installs nothing and never reports).
  explicit TermSignals(QObject* parent = nullptr);
  // Puts the earlier handlers back.
  ~TermSignals() override;
  bool Installed() const { return installed_; }

 signals:
  // In the event loop, after SIGTERM or SIGHUP arrived.
  void terminationRequested(int signal);

 private:
  void Read();

  int fds_[2] = {-1, -1};
  bool installed_ = false;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction oldTerm_ {};
  struct sigaction oldHup_ {};
};

}  // namespace zolt::app
