// Stop requests through a signalfd.
#include "tools/stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::cli {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

TStopSignals::TStopSignals() {
  const sigset_t set = StopSet();
  // Blocked before the descriptor exists: a signal arriving in between stays pending and is read
  // later, where unblocked it would end the process.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  // Without the descriptor the signals keep their usual effect.
  if (fd_ < 0) sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

TStopSignals::~TStopSignals() {
  if (fd_ >= 0) close(fd_);
  const sigset_t set = StopSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool TStopSignals::WaitFor(std::chrono::milliseconds timeout) {
  if (requested_) return true;
  // With fd_ at -1 poll skips the entry, and the call is a plain wait.
  pollfd entry{fd_, POLLIN, 0};
  const int ready = poll(&entry, 1, static_cast<int>(timeout.count()));
  if (ready < 0 && errno != EINTR) return false;
  return Requested();
}

bool TStopSignals::Requested() {
  if (requested_) return true;
  signalfd_siginfo info;
  // Reading consumes the signal, so requested_ keeps the answer for later calls. SFD_NONBLOCK
  // makes the read fail at once when nothing is waiting.
  requested_ = read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info);
  return requested_;
}

}  // namespace tarnwick::cli
