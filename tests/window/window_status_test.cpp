// What the window tells the operator: the poll's and the send's outcome in
// the activity panel and its tooltip, a line in the cycle log for every
// cycle, events handled while the board does not answer, and no second
// cycle from a "Poll Now" clicked meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "support/biff_builder.h"
#include "support/fixtures.h"
#include "support/loopback_listener.h"
#include "window/window_test_support.h"

namespace tarnwick {
namespace {

using test::Control;
using test::PanelText;
using WindowStatusTest = test::WindowTest;

// Reads the tooltip of the same label whose text PanelText(form, 1) returns. The text is the short
// message, the tooltip the longer report with a Poll line and a Send line.
QString PanelHint(const QWidget& form) {
  return Control<QLabel>(*Control<QStatusBar>(form, "StatusBar1"), "Panel1")->toolTip();
}

// A log that does not exist gives an empty list, because the stream fails to open and the first
// getline ends the loop. Callers therefore see a cycle that was not logged as a wrong line count.
std::vector<std::string> LogLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A workbook whose stream ends inside its worksheet, after one cell.
std::string CutWorkbook() {
  // The globals substream is closed with Eof but the worksheet is not, and that missing Eof is
  // what makes the read partial. The single number is the "1 of 32 cells with a value" in the
  // expected tooltip.
  test::BiffBuilder book;
  book.Bof(test::biff::kBiff8, test::biff::kGlobals).BoundSheet(u"Cut").Eof();
  book.Bof(test::biff::kBiff8, test::biff::kWorksheet).Number(1, 0, 0, 12.5);
  const std::vector<uint8_t> bytes = test::WorkbookFile(book);
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "tarnwick_window_cut.xls";
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before its path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

TEST_F(WindowStatusTest, PanelAndTooltipTellThePollAndTheSend) {
  test::TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  // Needed before the table of cases, since the expected tooltips contain its port number.
  test::TRefusingPort refusing;
  const std::string cut = CutWorkbook();
  struct Case {
    const char* what;
    std::string file;
    bool boardListens;
    const char* panel;
    // Compared in full, while logPart only has to occur somewhere in the log line.
    std::string hint;
    const char* logPart;
  };
  // The cases pair a poll outcome with a send outcome: failed and sent, partial and sent, failed
  // and refused, complete and refused. A failed poll still sends, so its panel text joins two
  // messages, the second being "Last values sent." or the connection error. The 32 cells are
  // sixteen in each of rows 2 and 3.
  const Case cases[] = {
      {"missing file", test::FixturePath("no_such_workbook.xls"), true,
       "Error: Could not open file or invalid # of sheets. Last values sent.",
       "Poll: failed: code -2 (not a compound document, or the file cannot be read): file "
       "cannot be opened\n"
       "Send: sent to 127.0.0.1",
       " poll=failed reason=\"code -2 "},
      {"partial read", cut, true, "Poll Partial: file read only in part. Sending Data Complete.",
       "Poll: partial: code 100 (the workbook stream ends inside a substream): workbook stream "
       "ends inside a substream; sheet \"Cut\", 1 "
       "of 32 cells with a value\nSend: sent to 127.0.0.1",
       " poll=partial reason=\"code 100 "},
      {"missing file, refused connection", test::FixturePath("no_such_workbook.xls"), false,
       "Error: Could not open file or invalid # of sheets. Error sending data. Check IP.",
       "Poll: failed: code -2 (not a compound document, or the file cannot be read): file "
       "cannot be opened\nSend: "
       "failed: connect 127.0.0.1 port " +
           std::to_string(refusing.port()) + ": connection refused",
       " poll=failed reason=\"code -2 "},
      {"refused connection", test::FixturePath("lo_board.xls"), false,
       "Error sending data. Check IP.",
       "Poll: complete, sheet \"Board\", 29 of 32 cells with a value\nSend: failed: connect "
       "127.0.0.1 port " +
           std::to_string(refusing.port()) + ": connection refused",
       " send=failed to=\"127.0.0.1\" reason=\"connect 127.0.0.1 port "},
  };
  // The forms of this loop share one log file, which is not removed between cases, so the expected
  // line count runs from 1 to 4.
  size_t cycles = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm1 form(Setup(c.boardListens ? listener.port() : refusing.port()));
    QCoreApplication::processEvents();  // the settings of the form before are restored
    // The fields are filled only after the event pass above. Settings restored later, during the
    // cycle, would replace this file name and address with those of the previous case.
    Control<QLineEdit>(form, "JvFilenameEdit1")->setText(QString::fromStdString(c.file));
    Control<QLineEdit>(form, "Edit1")->setText("127.0.0.1");
    // click() calls the handler directly, so the cycle is over when it returns and the results can
    // be checked at once.
    Control<QPushButton>(form, "Button1")->click();

    EXPECT_EQ(PanelText(form, 1), c.panel);
    auto* panel = Control<QLabel>(*Control<QStatusBar>(form, "StatusBar1"), "Panel1");
    // Measured with the label's own font, so a font condensed for a long message counts as such.
    // The longest text is that of the failed poll with a refused connection.
    EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(panel->text()), 300)
        << "a substituted font is condensed to fit";
    EXPECT_EQ(PanelHint(form).toStdString(), c.hint);
    const std::vector<std::string> lines = LogLines(LogPath());
    // Must stop the test on a mismatch, because lines.back() below needs at least one line.
    ASSERT_EQ(lines.size(), ++cycles);
    EXPECT_NE(lines.back().find(" trigger=button "), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(c.logPart), std::string::npos) << lines.back();
    listener.TakeReceived();
  }
  std::filesystem::remove(cut);
}

// A board that takes no connection: while the connect waits, the window
// handles its events (a timer posted during the wait fires before it ends),
// and a "Poll Now" then, clicked or called, starts no second cycle.
TEST_F(WindowStatusTest, HandlesEventsWhileTheBoardDoesNotAnswer) {
  test::TSilentListener silent;
  ASSERT_TRUE(silent.full()) << "the listen queue never filled";
  for (const bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "timed cycle" : "Poll Now");
    // Both passes use the same log path, and the check for one cycle below needs the log to start
    // empty.
    std::filesystem::remove(LogPath());
    TWindowSetup setup = Setup(silent.port());
    // Bounds the wait for the silent board. The same number is expected in the tooltip as "no
    // answer within 500 ms".
    setup.connectTimeoutMs = 500;
    TForm1 form(setup);
    form.show();
    QCoreApplication::processEvents();
    Control<QLineEdit>(form, "JvFilenameEdit1")
        ->setText(QString::fromStdString(test::FixturePath("lo_board.xls")));
    Control<QLineEdit>(form, "Edit1")->setText("127.0.0.1");
    // Goes with the 60 ticks of the timed pass, which at this rate make exactly one cycle.
    Control<QSpinBox>(form, "SpinEdit1")->setValue(1);
    auto* button = Control<QPushButton>(form, "Button1");

    int pumpsWhileSending = 0;
    QString panelWhenPostedFired;
    QTimer watcher;
    // With an interval of 0 the timer fires whenever events are handled, so it serves as a counter
    // of event passes.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (PanelText(form, 1) != "Sending Data...") return;
      // Counts each pass during the send but goes on only at the second, so the clicks below
      // happen once however long the wait lasts.
      if (++pumpsWhileSending != 2) return;
      // The second pump comes from the connect's wait.
      QTimer::singleShot(0, &form, [&] { panelWhenPostedFired = PanelText(form, 1); });
      // Tries both ways in: click() does nothing on a disabled button, while calling the slot by
      // name bypasses the button, so the form itself has to turn down the second cycle.
      button->click();
      QMetaObject::invokeMethod(&form, "Button1Click");
    });
    watcher.start();
    if (timed) {
      // The slot runs directly on this thread, so each tick, including the one that polls and
      // sends, is finished before the next. No real minute has to pass.
      for (int tick = 0; tick < 60; ++tick) QMetaObject::invokeMethod(&form, "Timer1Timer");
    } else {
      button->click();
    }
    watcher.stop();
    // Gives a cycle that was merely postponed by the extra clicks a chance to run, so that it
    // would show as a second log line.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();

    EXPECT_GE(pumpsWhileSending, 2);
    // The posted timer recorded the panel when it fired. An empty text would mean it never fired,
    // and the error text that it had to wait for the end of the cycle.
    EXPECT_EQ(panelWhenPostedFired, "Sending Data...");
    EXPECT_EQ(PanelText(form, 1), "Error sending data. Check IP.");
    EXPECT_NE(PanelHint(form).indexOf("no answer within 500 ms"), -1)
        << PanelHint(form).toStdString();
    const std::vector<std::string> lines = LogLines(LogPath());
    ASSERT_EQ(lines.size(), 1u) << "one cycle";
    EXPECT_NE(lines[0].find(timed ? " trigger=timer " : " trigger=button "), std::string::npos)
        << lines[0];
    EXPECT_TRUE(button->isEnabled());
  }
}

}  // namespace
}  // namespace tarnwick
