// What the window tests share: finding a control by its object name,
// reading a status panel, and a settings file and a cycle log of the test's
// own in the temporary folder, so that no test reads or leaves a file
// beside the test binary or in the user's folders.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <filesystem>
#include <string>

#include "app/window/main_window.h"
#include "base/host_conversions.h"

namespace tarnwick::test {

template <typename T = QWidget>
T* Control(const QWidget& form, const char* name) {
  T* control = form.findChild<T*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

inline QString PanelText(const QWidget& form, int panel) {
  auto* status = Control<QStatusBar>(form, "StatusBar1");
  return Control<QLabel>(*status, ("Panel" + std::to_string(panel)).c_str())->text();
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHostSettings(DefaultHostSettings());
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    settings_ = std::filesystem::path(testing::TempDir()) /
                (std::string("tarnwick_") + info->test_suite_name() + "_" + info->name() + ".oxp");
    log_ = settings_;
    log_.replace_extension(".log");
    std::filesystem::remove(settings_);
    std::filesystem::remove(log_);
  }
  void TearDown() override {
    std::filesystem::remove(settings_);
    std::filesystem::remove(log_);
  }

  const std::filesystem::path& SettingsPath() const { return settings_; }
  const std::filesystem::path& LogPath() const { return log_; }
  // The window of the test: its settings file and log, the board on port.
  TWindowSetup Setup(uint16_t port = kBoardPort) const {
    TWindowSetup setup;
    setup.settingsFile = settings_;
    setup.logFile = log_;
    setup.boardPort = port;
    return setup;
  }

 private:
  std::filesystem::path settings_;
  std::filesystem::path log_;
};

}  // namespace tarnwick::test
