// SIGTERM, SIGINT and SIGHUP as a request to close the window cleanly: while
// the object lives, the three signals are caught and reported on the event
// loop through Requested, instead of ending the process where it stands.
// One object at a time.
#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

namespace tarnwick {

class TQuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit TQuitSignals(QObject* parent = nullptr);
  // Gives the signals their previous handlers back.
  ~TQuitSignals() override;

 signals:
  // Emitted on the event loop once per signal that came.
  void Requested(int signal);

 private:
  void Take();

  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_[3];
};

}  // namespace tarnwick
