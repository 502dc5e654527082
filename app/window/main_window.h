// The main window, Form1: the three settings, "Poll Now", the status bar of
// three panels and the one-second timer. It only shows and wires: the timer
// and the button call the poll cycle, which talks back through IPollerView.
// Controls carry the object names of the form (Label1, JvFilenameEdit1,
// SpinEdit1, Edit1, Button1, StatusBar1 with Panel0..Panel2, Timer1).
//
// The three settings are restored from the settings file once, when the
// event loop first runs after the window was created, and saved into it
// when the window is destroyed.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>

#include "app/poll_cycle.h"
#include "app/poller_view.h"
#include "app/send_snapshot.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTimer;

namespace tarnwick {

class TFilenameEdit;

class TForm1 : public QWidget, private IPollerView {
  Q_OBJECT

 public:
  // The settings live in settingsFile (the program passes
  // DefaultSettingsFilePath()); the board is reached on boardPort (tests
  // pass a free loopback port).
  explicit TForm1(std::filesystem::path settingsFile, uint16_t boardPort = kBoardPort,
                  QWidget* parent = nullptr);
  // Saves the settings.
  ~TForm1() override;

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
  void StoreSettings();

  TFilenameEdit* JvFilenameEdit1;
  QSpinBox* SpinEdit1;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QStatusBar* StatusBar1;
  std::array<QLabel*, 3> panels_;
  QTimer* Timer1;
  std::filesystem::path settings_file_;
  TPollCycle cycle_;
};

}  // namespace tarnwick
