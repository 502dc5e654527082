// The main window, Form1: the three settings, "Poll Now", the status bar of
// three panels and the one-second timer. It only shows and wires: the timer
// and the button call the poll cycle, which talks back through IPollerView.
// Controls carry the object names of the form (Label1, JvFilenameEdit1,
// SpinEdit1, Edit1, Button1, StatusBar1 with Panel0..Panel2, Timer1).
//
// The three settings are restored from the settings file once, when the
// event loop first runs after the window was created. They are saved when a
// changed value has been edited to the end (the field loses the focus or
// takes Return, or saveDelayMs pass after the last change), when the window
// is closed or destroyed, when the session ends, and through
// StoreLastShownSettings when the process ends otherwise.
//
// Every cycle ends with its line in the cycle log, when there is one, and
// its outcome in the tooltip of the activity panel.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/cycle_log.h"
#include "app/poll_cycle.h"
#include "app/poller_view.h"
#include "app/send_snapshot.h"
#include "app/settings_file.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;

namespace tarnwick {

class TFilenameEdit;

struct TWindowSetup {
  std::filesystem::path settingsFile;            // the program passes DefaultSettingsFilePath()
  std::optional<std::filesystem::path> logFile;  // the cycle log; none when empty
  uint16_t boardPort = kBoardPort;               // tests pass a free loopback port
  int connectTimeoutMs = kConnectTimeoutMs;
  int saveDelayMs = 2000;
  int placeIndex = 0;  // window n opens n steps down and right of the centre
};

class TForm1 : public QWidget, private IPollerView {
  Q_OBJECT

 public:
  explicit TForm1(TWindowSetup setup, QWidget* parent = nullptr);
  // Saves the settings.
  ~TForm1() override;

  // Writes the settings as last shown from a copy the window keeps, without
  // touching a widget: for a process that ends without closing the window
  // (Qt ends it with exit() when the display connection is lost).
  void StoreLastShownSettings();

 protected:
  // Saves the settings.
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void Timer1Timer();
  void Button1Click();

 private:
  void SetPanelText(int panel, const std::string& text) override;
  void PumpMessages() override;
  std::string PollRateText() const override;
  std::string AddressText() const override;
  std::string FileNameText() const override;
  void SetTimerEnabled(bool enabled) override;
  void SetButtonEnabled(bool enabled) override;

  // The settings keeper: the file's values into the controls, and the
  // controls' values into the file.
  void RestoreSettings();
  TSettingsValues ShownSettings() const;
  void StoreSettings();
  void StoreSettingsIfChanged();
  // The cycle's line into the log, its outcome into the panel's tooltip.
  void CycleEnded(const TCycleRecord& record);

  TFilenameEdit* JvFilenameEdit1;
  QSpinBox* SpinEdit1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QStatusBar* StatusBar1;
  std::array<QLabel*, 3> panels_;
  QTimer* Timer1;
  QTimer* save_timer_;
  std::filesystem::path settings_file_;
  std::optional<TSettingsValues> stored_;  // as the file holds them, once known
  TSettingsValues last_shown_;             // the controls' values after each change
  std::optional<TCycleLog> log_;
  TPollCycle cycle_;
};

}  // namespace tarnwick
