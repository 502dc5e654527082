// Form1 end to end: pointed at a fixture workbook and at a loopback board,
// "Poll Now" reads the workbook and sends what its rows 2 and 3 give.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <string>

#include "app/window/main_window.h"
#include "support/fixtures.h"
#include "support/loopback_listener.h"
#include "window/window_test_support.h"

namespace tarnwick {
namespace {

using test::Control;
using test::PanelText;
using WindowWorkbookTest = test::WindowTest;

TEST_F(WindowWorkbookTest, PollNowSendsTheWorkbooksRowsTwoAndThree) {
  test::TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TForm1 form(Setup(listener.port()));
  form.show();
  Control<QLineEdit>(form, "JvFilenameEdit1")
      ->setText(QString::fromStdString(test::FixturePath("lo_board.xls")));
  Control<QLineEdit>(form, "Edit1")->setText("127.0.0.1");

  QString activityInPollPump;
  QTimer::singleShot(0, &form, [&] { activityInPollPump = PanelText(form, 1); });
  Control<QPushButton>(form, "Button1")->click();

  EXPECT_EQ(activityInPollPump, "Polling workbook...");
  EXPECT_EQ(PanelText(form, 1), "Sending Data Complete.");
  // Sixteen fields of four bytes per row, each the cell's first three
  // characters and blanks.
  const std::string row2 = "12. 123 0.1 -7  0.0 1E- 1E2 0.3 Hel AB          Tru 3/1 3/1 0.3 ";
  const std::string row3 = "124 124 25. AB  3/1 Fal 1:4 =A2 0       Hel 5   7   Big     3.1 ";
  ASSERT_EQ(row2.size(), 64u);
  ASSERT_EQ(row3.size(), 64u);
  EXPECT_EQ(listener.TakeReceived(),
            std::optional<std::string>("\x02" + std::string("01") + row2 + "\x03" + "\x02" + "02" +
                                       row3 + "\x03"));
}

// An .xlsx workbook is polled and sent as its .xls twin is.
TEST_F(WindowWorkbookTest, AnXlsxWorkbookSendsWhatItsXlsTwinSends) {
  test::TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TForm1 form(Setup(listener.port()));
  Control<QLineEdit>(form, "Edit1")->setText("127.0.0.1");
  std::optional<std::string> sent[2];
  const char* const files[] = {"lo_numbers_rk.xlsx", "lo_numbers_rk.xls"};
  for (int k = 0; k < 2; ++k) {
    Control<QLineEdit>(form, "JvFilenameEdit1")
        ->setText(QString::fromStdString(test::FixturePath(files[k])));
    Control<QPushButton>(form, "Button1")->click();
    EXPECT_EQ(PanelText(form, 1), "Sending Data Complete.") << files[k];
    sent[k] = listener.TakeReceived();
  }
  ASSERT_TRUE(sent[0].has_value());
  EXPECT_EQ(sent[0]->substr(3, 8), "1   2   ");
  EXPECT_EQ(sent[0], sent[1]);
}

// A failed poll leaves the table as the last good poll left it, and the
// same cycle sends it again.
TEST_F(WindowWorkbookTest, AFailedPollSendsTheLastTable) {
  test::TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TForm1 form(Setup(listener.port()));
  auto* file = Control<QLineEdit>(form, "JvFilenameEdit1");
  Control<QLineEdit>(form, "Edit1")->setText("127.0.0.1");
  auto* button = Control<QPushButton>(form, "Button1");

  file->setText(QString::fromStdString(test::FixturePath("gnumeric_chart_sheet_first.xls")));
  button->click();
  const std::optional<std::string> first = listener.TakeReceived();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->substr(3, 8), "12. 3   ");

  file->setText(QString::fromStdString(test::FixturePath("no_such_workbook.xls")));
  button->click();
  EXPECT_EQ(PanelText(form, 1),
            "Error: Could not open file or invalid # of sheets. Last values sent.");
  EXPECT_EQ(listener.TakeReceived(), first);
}

}  // namespace
}  // namespace tarnwick
