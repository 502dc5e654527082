// Stop signals through a socket pair: the handler writes the signal number,
// the event loop reads it.
#include "app/window/quit_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace tarnwick {
namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
int g_pair[2] = {-1, -1};

void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(g_pair[0], &number, 1);
  errno = saved;
}

}  // namespace

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pair) != 0) return;
  notifier_ = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TQuitSignals::Take);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

TQuitSignals::~TQuitSignals() {
  if (!notifier_) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  delete notifier_;
  close(g_pair[0]);
  close(g_pair[1]);
  g_pair[0] = g_pair[1] = -1;
}

void TQuitSignals::Take() {
  unsigned char number = 0;
  while (read(g_pair[1], &number, 1) == 1) emit Requested(number);
}

}  // namespace tarnwick
