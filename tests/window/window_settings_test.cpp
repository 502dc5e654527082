// Form1's settings keeper: the three settings restored once the event loop
// runs, saved after an edit, when the window goes or a stop signal closes
// it, and kept across a restart of the window object; and where a second
// window opens.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <filesystem>
#include <memory>

#include "app/settings_file.h"
#include "app/window/main_window.h"
#include "app/window/quit_signals.h"
#include "app/window/window_slot.h"
#include "window/window_test_support.h"

namespace tarnwick {
namespace {

using test::Control;
using WindowSettingsTest = test::WindowTest;

// Holds copies of what the controls show, so expected and actual settings can be compared field by
// field.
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

TSettingsValues Stored(const std::filesystem::path& file) {
  TSettingsValues values{"none", 1, "none"};
  LoadSettings(file, values);
  return values;
}

// A value edited to its end is written at once, without closing the window:
// on Return (or when the field loses the focus), or a short while after the
// last change.
TEST_F(WindowSettingsTest, AnEditIsWrittenWithoutClosing) {
  struct Case {
    const char* what;
    bool pressReturn;
  };
  for (const Case c :
       {Case{"Return in the field", true}, Case{"the delay after a change", false}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SettingsPath());
    TWindowSetup setup = Setup();
    setup.saveDelayMs = c.pressReturn ? 600000 : 0;
    TForm1 form(setup);
    form.show();
    QCoreApplication::processEvents();
    auto* address = Control<QLineEdit>(form, "Edit1");
    address->setText("10.0.0.7");
    Control<QSpinBox>(form, "SpinEdit1")->setValue(7);
    if (c.pressReturn) {
      EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "not before the edit ends";
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QCoreApplication::sendEvent(address, &press);
    } else {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    const TSettingsValues stored = Stored(SettingsPath());
    EXPECT_EQ(stored.address, "10.0.0.7");
    EXPECT_EQ(stored.pollRate, 7);
  }
}

// SIGTERM, SIGINT and SIGHUP close the window cleanly, and the settings
// edited but not yet written are kept.
TEST_F(WindowSettingsTest, AStopSignalClosesTheWindowAndKeepsTheSettings) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(SettingsPath());
    TWindowSetup setup = Setup();
    setup.saveDelayMs = 600000;
    TForm1 form(setup);
    const TQuitSignals quit;
    QObject::connect(&quit, &TQuitSignals::Requested, &form, &QWidget::close);
    form.show();
    QCoreApplication::processEvents();
    Control<QLineEdit>(form, "Edit1")->setText("10.0.0.8");
    QCoreApplication::processEvents();
    ASSERT_FALSE(std::filesystem::exists(SettingsPath()));

    ASSERT_EQ(raise(signal), 0);
    for (int i = 0; i < 100 && form.isVisible(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Stored(SettingsPath()).address, "10.0.0.8");
  }
}

// Windows on one desktop take slots 0, 1, ...; window n opens n steps
// down and right of the first, and a slot given up is taken again.
TEST_F(WindowSettingsTest, ASecondWindowOpensOffsetFromTheFirst) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "tarnwick_window_slots";
  std::filesystem::remove_all(folder);
  auto first = std::make_unique<TWindowSlot>(folder);
  const TWindowSlot second(folder);
  EXPECT_EQ(first->Index(), 0);
  EXPECT_EQ(second.Index(), 1);

  TWindowSetup setup = Setup();
  setup.placeIndex = first->Index();
  const TForm1 one(setup);
  setup.placeIndex = second.Index();
  const TForm1 two(setup);
  EXPECT_EQ(two.pos() - one.pos(), QPoint(32, 32));

  first.reset();
  EXPECT_EQ(TWindowSlot(folder).Index(), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarnwick
