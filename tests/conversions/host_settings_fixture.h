// Pins the host settings for a test and puts the defaults back afterwards,
// so that no test depends on the machine's locale or on another test.
#pragma once

#include <gtest/gtest.h>

#include "base/host_conversions.h"

namespace tarnwick {

class HostSettingsTest : public testing::Test {
 protected:
  void SetUp() override { SetHostSettings(DefaultHostSettings()); }
  void TearDown() override { SetHostSettings(DefaultHostSettings()); }

  static void Use(void (*change)(THostSettings&)) {
    THostSettings settings = DefaultHostSettings();
    change(settings);
    SetHostSettings(settings);
  }
};

}  // namespace tarnwick
