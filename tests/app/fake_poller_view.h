// A front end for the poller tests: holds the settings texts, records every
// call in order, and remembers the timer and button state at each activity
// text.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/poller_view.h"

namespace tarnwick::test {

class TFakePollerView : public IPollerView {
 public:
  struct Activity {
    std::string text;
    bool timerEnabled;
    bool buttonEnabled;
  };

  void SetPanelText(int panel, const std::string& text) override {
    panels.at(static_cast<size_t>(panel)) = text;
    log.push_back("panel" + std::to_string(panel) + " " + text);
    if (panel == kActivityPanel) activities.push_back({text, timerEnabled, buttonEnabled});
  }
  void PumpMessages() override {
    log.push_back("pump");
    if (onPump) onPump();
  }
  std::string PollRateText() const override { return pollRateText; }
  std::string AddressText() const override { return addressText; }
  std::string FileNameText() const override { return fileNameText; }
  void SetTimerEnabled(bool enabled) override {
    timerEnabled = enabled;
    log.push_back(enabled ? "timer on" : "timer off");
  }
  void SetButtonEnabled(bool enabled) override {
    buttonEnabled = enabled;
    log.push_back(enabled ? "button on" : "button off");
  }

  // How many activity texts equal text.
  int CountActivity(const std::string& text) const {
    int count = 0;
    for (const Activity& activity : activities) count += activity.text == text;
    return count;
  }

  std::string pollRateText = "20";
  std::string addressText = "127.0.0.1";
  std::string fileNameText;
  bool timerEnabled = true;
  bool buttonEnabled = true;
  // Runs at every pump, as events the front end handles then would.
  std::function<void()> onPump;

  std::array<std::string, 3> panels;
  std::vector<std::string> log;
  std::vector<Activity> activities;
};

}  // namespace tarnwick::test
