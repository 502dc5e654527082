// SIGINT and SIGTERM as a request to stop: while an object of this class
// lives, the two signals are blocked and wait on a descriptor instead of
// ending the process, so that a long-running command ends cleanly between
// two steps of its work or during a wait.
#pragma once

#include <chrono>

namespace tarnwick::cli {

class TStopSignals {
 public:
  TStopSignals();
  TStopSignals(const TStopSignals&) = delete;
  TStopSignals& operator=(const TStopSignals&) = delete;
  ~TStopSignals();

  // Readable once a stop was requested; for poll() beside other descriptors.
  int Descriptor() const { return fd_; }
  // Waits up to timeout; whether a stop was requested (before or during
  // the wait). Once requested, it stays requested.
  bool WaitFor(std::chrono::milliseconds timeout);
  bool Requested();

 private:
  int fd_ = -1;
  bool requested_ = false;
};

}  // namespace tarnwick::cli
