// Form1 under the offscreen platform: its controls as laid out on the form,
// the countdown shown by a tick, and a "Poll Now" cycle without a workbook
// against a loopback listener.
#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <string>
#include <vector>

#include "app/board_message.h"
#include "app/window/filename_edit.h"
#include "support/loopback_listener.h"
#include "window/window_test_support.h"

namespace tarnwick {
namespace {

using test::Control;
using test::PanelText;
using MainWindowTest = test::WindowTest;

TEST_F(MainWindowTest, IsTheFixedSizeFormWithItsCaption) {
  TForm1 form(Setup());
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Tarnwick 1.2.1 Marrowfen");
  EXPECT_EQ(form.size(), QSize(481, 179));
  // Equal limits are what keep the window from being resized.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_EQ(form.font().family(), "MS Sans Serif") << "requested; the platform may substitute";
  EXPECT_EQ(form.font().pointSize(), 8);
}

TEST_F(MainWindowTest, ControlsSitWhereTheFormPutsThem) {
  struct Case {
    const char* name;
    QRect place;
    const char* text;  // nullptr: no text to compare
  };
  const Case cases[] = {
      {"Label1", {24, 12, 127, 13}, "Excel Workbook Filename:"},
      {"Label2", {104, 40, 46, 13}, "Poll Rate:"},
      {"Label3", {228, 40, 37, 13}, "Minutes"},
      {"Label4", {96, 68, 54, 13}, "IP Address:"},
      {"JvFilenameEdit1", {156, 8, 309, 21}, ""},
      {"SpinEdit1", {156, 36, 65, 22}, "20"},
      {"Edit1", {156, 64, 121, 21}, "192.168.1.100"},
      {"Button1", {12, 108, 75, 25}, "Poll Now"},
      {"StatusBar1", {0, 160, 481, 19}, nullptr},
  };
  TForm1 form(Setup());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* control = Control(form, c.name);
    ASSERT_NE(control, nullptr);
    // A geometry is relative to the parent, so the places in the table hold only for direct
    // children of the form.
    EXPECT_EQ(control->parentWidget(), &form);
    EXPECT_EQ(control->geometry(), c.place);
    if (!c.text) continue;
    if (auto* label = qobject_cast<QLabel*>(control)) {
      EXPECT_EQ(label->text(), c.text);
      // The font may be a substitute with wider letters, yet the caption must not be cut off at
      // the label's width.
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), c.place.width())
          << "a substituted font is condensed to fit";
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      EXPECT_EQ(edit->text(), c.text);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      EXPECT_EQ(spin->text(), c.text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      EXPECT_EQ(button->text(), c.text);
    } else {
      // A control of a kind not handled above must fail here, or its text would go unchecked.
      ADD_FAILURE() << "no text to compare";
    }
  }
}

TEST_F(MainWindowTest, StartsWithItsPanelsSpinEditAndRunningTimer) {
  TForm1 form(Setup());
  const int widths[] = {125, 300, 50};
  // These are the texts before any tick: the countdown has not been loaded from the spin edit yet,
  // hence 0 minutes.
  const char* texts[] = {"Next Poll - 0 minutes", "", ""};
  auto* status = Control<QStatusBar>(form, "StatusBar1");
  for (int i = 0; i < 3; ++i) {
    auto* panel = Control<QLabel>(*status, ("Panel" + std::to_string(i)).c_str());
    EXPECT_EQ(panel->minimumWidth(), widths[i]);
    EXPECT_EQ(panel->maximumWidth(), widths[i]);
    EXPECT_EQ(panel->text(), texts[i]);
  }

  auto* spin = Control<QSpinBox>(form, "SpinEdit1");
  EXPECT_EQ(spin->minimum(), 1);
  EXPECT_EQ(spin->maximum(), 999);
  EXPECT_EQ(spin->value(), 20);
  // The line edit inside the spin box; three characters are just enough for the maximum of 999.
  EXPECT_EQ(spin->findChild<QLineEdit*>()->maxLength(), 3);

  auto* timer = form.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(MainWindowTest, TabOrderRunsThroughTheFourInputs) {
  TForm1 form(Setup());
  std::vector<QString> order;
  QWidget* start = Control(form, "JvFilenameEdit1");
  QWidget* widget = start;
  do {
    // The focus chain also holds labels and inner widgets. The spin box's own line edit has the
    // spin box as its focus proxy and is skipped, so SpinEdit1 counts once. isVisibleTo works
    // although the form is never shown.
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
        widget->isVisibleTo(&form)) {
      order.push_back(widget->objectName());
    }
    // The chain is a ring, so the walk ends on returning to its start; the limit of 16 stops a
    // list that grows too long.
    widget = widget->nextInFocusChain();
  } while (widget != start && order.size() < 16);
  EXPECT_EQ(order, (std::vector<QString>{"JvFilenameEdit1", "SpinEdit1", "Edit1", "Button1"}));
}

TEST_F(MainWindowTest, BrowseDialogOpensExistingWorkbooks) {
  TForm1 form(Setup());
  auto* edit = Control<TFilenameEdit>(form, "JvFilenameEdit1");
  ASSERT_NE(edit->BrowseAction(), nullptr);
  EXPECT_TRUE(edit->actions().contains(edit->BrowseAction()));
  // The dialog is only created and never run, so its settings can be read without blocking the
  // test.
  std::unique_ptr<QFileDialog> dialog = edit->CreateBrowseDialog();
  EXPECT_EQ(dialog->nameFilters(),
            (QStringList{"All files (*.*)", "Excel Workbooks (*.xls *.xlsx *.xlsm)",
                         "OpenDocument Spreadsheets (*.ods *.fods)"}));
  EXPECT_EQ(dialog->defaultSuffix(), "xls");
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
}

TEST_F(MainWindowTest, TickShowsTheCountdown) {
  TForm1 form(Setup());
  // Calls the tick by name instead of waiting a second for the timer; the assertion fails if the
  // form has no such invokable method.
  ASSERT_TRUE(QMetaObject::invokeMethod(&form, "Timer1Timer"));
  // 20 minutes are 1200 seconds, and one tick leaves 1199, shown as 19:59. The first panel still
  // says 20 minutes.
  EXPECT_EQ(PanelText(form, 2), "19:59");
  EXPECT_EQ(PanelText(form, 0), "Next Poll - 20 minutes");
  EXPECT_TRUE(form.findChild<QTimer*>("Timer1")->isActive());

  TForm1 slowest(Setup());
  // Set before the first tick, which is when the countdown takes up the rate. 999 gives the
  // longest text the first panel has to hold.
  Control<QSpinBox>(slowest, "SpinEdit1")->setValue(999);
  ASSERT_TRUE(QMetaObject::invokeMethod(&slowest, "Timer1Timer"));
  EXPECT_EQ(PanelText(slowest, 2), "998:59");
  EXPECT_EQ(PanelText(slowest, 0), "Next Poll - 999 minutes");
  auto* panel = Control<QLabel>(*Control(slowest, "StatusBar1"), "Panel0");
  // 125 is the fixed width of that panel.
  EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(panel->text()), 125);
}

// The listener keeps the connection in its queue, so the cycle can run to its end on this thread
// before the test reads what was sent.
TEST_F(MainWindowTest, PollNowRunsOneCycle) {
  test::TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TForm1 form(Setup(listener.port()));
  form.show();
  // The spaces around the address must not keep the cycle from reaching the listener.
  Control<QLineEdit>(form, "Edit1")->setText(" 127.0.0.1 ");
  auto* button = Control<QPushButton>(form, "Button1");
  auto* timer = form.findChild<QTimer*>("Timer1");

  // Runs in the cycle's message pump, while the cycle is under way.
  bool pumped = false, buttonDuringCycle = true, timerDuringCycle = true;
  QString activityDuringCycle;
  // Queued before the click, as the click returns only when the cycle is over. The callback then
  // has to run inside the cycle, where events are processed.
  QTimer::singleShot(0, &form, [&] {
    pumped = true;
    buttonDuringCycle = button->isEnabled();
    timerDuringCycle = timer->isActive();
    activityDuringCycle = PanelText(form, 1);
  });
  button->click();

  EXPECT_TRUE(pumped);
  EXPECT_FALSE(buttonDuringCycle);
  EXPECT_FALSE(timerDuringCycle);
  EXPECT_EQ(activityDuringCycle, "Polling workbook...");
  // No workbook named: the poll's failure and the send's outcome both stay.
  EXPECT_EQ(PanelText(form, 1),
            "Error: Could not open file or invalid # of sheets. Last values sent.");
  // After the cycle the countdown is back at its starting text, and the button and timer are
  // enabled again.
  EXPECT_EQ(PanelText(form, 0), "Next Poll - 0 minutes");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(timer->isActive());
  // The blank table of start-up goes out.
  EXPECT_EQ(listener.TakeReceived(), BuildBoardMessage(TCellSnapshot()));
  // An empty queue now shows that the cycle made one connection and no second.
  EXPECT_FALSE(listener.TakeReceived().has_value());
}

}  // namespace
}  // namespace tarnwick
