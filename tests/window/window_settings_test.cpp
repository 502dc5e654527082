// Form1's settings keeper: the three settings restored once the event loop
// runs, saved when the window goes, and kept across a restart of the window
// object.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <filesystem>
#include <memory>

#include "app/settings_file.h"
#include "app/window/main_window.h"
#include "window/window_test_support.h"

namespace tarnwick {
namespace {

using test::Control;
using WindowSettingsTest = test::WindowTest;

struct Shown {
  QString fileName;
  int pollRate;
  QString address;
};

Shown ShownSettings(const TForm1& form) {
  return {Control<QLineEdit>(form, "JvFilenameEdit1")->text(),
          Control<QSpinBox>(form, "SpinEdit1")->value(), Control<QLineEdit>(form, "Edit1")->text()};
}

void ExpectShown(const TForm1& form, const Shown& expected) {
  const Shown shown = ShownSettings(form);
  EXPECT_EQ(shown.fileName, expected.fileName);
  EXPECT_EQ(shown.pollRate, expected.pollRate);
  EXPECT_EQ(shown.address, expected.address);
}

TEST_F(WindowSettingsTest, FirstStartKeepsTheDefaultsAndLeavesAFile) {
  {
    TForm1 form(Setup());
    QCoreApplication::processEvents();
    ExpectShown(form, {"", 20, "192.168.1.100"});
    EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
  }
  TSettingsValues values{"x", 1, "y"};
  const TSettingsPresence found = LoadSettings(SettingsPath(), values);
  EXPECT_TRUE(found.fileName && found.pollRate && found.address);
  EXPECT_EQ(values.fileName, "");
  EXPECT_EQ(values.pollRate, 20);
  EXPECT_EQ(values.address, "192.168.1.100");
}

TEST_F(WindowSettingsTest, SettingsSurviveARestart) {
  const Shown changed{QString::fromUtf8("/data/B\u00fcro/tafel.xls"), 7, "10.0.0.42"};
  {
    TForm1 form(Setup());
    QCoreApplication::processEvents();
    Control<QLineEdit>(form, "JvFilenameEdit1")->setText(changed.fileName);
    Control<QSpinBox>(form, "SpinEdit1")->setValue(changed.pollRate);
    Control<QLineEdit>(form, "Edit1")->setText(changed.address);
  }
  TForm1 restarted(Setup());
  // Nothing is read before the event loop runs.
  ExpectShown(restarted, {"", 20, "192.168.1.100"});
  QCoreApplication::processEvents();
  ExpectShown(restarted, changed);
}

TEST_F(WindowSettingsTest, StoredPollRateIsBroughtIntoRange) {
  struct Case {
    int stored;
    int shown;
  };
  for (const Case c : {Case{0, 1}, Case{5000, 999}, Case{-3, 1}, Case{999, 999}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(SaveSettings(SettingsPath(), {"book.xls", c.stored, "10.1.1.1"}));
    auto form = std::make_unique<TForm1>(Setup());
    QCoreApplication::processEvents();
    ExpectShown(*form, {"book.xls", c.shown, "10.1.1.1"});
  }
}

}  // namespace
}  // namespace tarnwick
