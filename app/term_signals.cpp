#include "term_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zolt::app {

namespace {

// The writing end of the socket pair, for the handler; -1 while none.
volatile std::sig_atomic_t writeFd = -1;

// Async-signal-safe: one write() of one byte, errno kept.
void OnTermSignal(int sig) {
  const int saved = errno;
  const int fd = writeFd;
  if (fd >= 0) {
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
  }
  errno = saved;
}

}  // namespace

TermSignals::TermSignals(QObject* parent) : QObject(parent) {
  if (writeFd >= 0) return;  // another object listens already
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) return;
  // The handler must never block on a full socket.
  ::fcntl(fds_[0], F_SETFL, ::fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(fds_[1], F_SETFL, ::fcntl(fds_[1], F_GETFL) | O_NONBLOCK);
  notifier_ = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TermSignals::Read);
  writeFd = fds_[0];
  struct sigaction sa {};
  sa.sa_handler = OnTermSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, &oldTerm_);
  ::sigaction(SIGHUP, &sa, &oldHup_);
  installed_ = true;
}

TermSignals::~TermSignals() {
  if (installed_) {
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
    writeFd = -1;
  }
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

void TermSignals::Read() {
  unsigned char b = 0;
  while (::read(fds_[1], &b, 1) == 1) emit terminationRequested(b);
}

}  // namespace zolt::app
