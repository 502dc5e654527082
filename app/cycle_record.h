// What one poll cycle did, and its one line in the cycle log.
//
// A line, without its line end (one line, fields separated by blanks,
// texts in double quotes with \" and \\ escaped and control bytes as \xNN):
//
//   2027-01-04T17:02:03+01:00 trigger=button poll=complete sheet="Board"
//   cells=28/32 poll_ms=4 row1="|12. |123 |...|" row2="|124 |...|"
//   send=ok to="127.0.0.1" send_ms=1
//
// A partial or failed poll adds reason="..." after poll=partial or
// poll=failed (a failed poll has sheet="" and cells=0/32), a failed send
// adds reason="..." after to="...", and a sheet the workbook hides from its
// tabs has hidden=yes after sheet="...". row1 and row2 are the two rows of the
// message as the board shows them, the last values when the poll failed.
#pragma once

#include <chrono>
#include <string>

#include "app/send_snapshot.h"
#include "app/workbook_poll.h"

namespace tarnwick {

enum class TCycleTrigger {
  Timer,   // the countdown reached zero
  Button,  // "Poll Now"
  Start,   // the poll a front end runs as it starts
};

struct TCycleRecord {
  std::chrono::system_clock::time_point started;
  TCycleTrigger trigger = TCycleTrigger::Timer;
  TPollOutcome poll;
  std::string message;  // the board message sent, or meant to be sent
  TSendOutcome send;
  std::chrono::milliseconds pollTime{0};
  std::chrono::milliseconds sendTime{0};
};

// The cycle's log line as shown above, in the local time zone.
std::string FormatCycleLine(const TCycleRecord& record);

// The cycle's outcome in two lines for the operator (no line end at the
// end), e.g. "Poll: failed: code -2 (...)" and "Send: failed: connect
// 127.0.0.1 port 23: connection refused".
std::string CycleDetailText(const TCycleRecord& record);

// ISO 8601 local time to the second with the zone's offset from UTC:
// "2027-01-04T17:02:03+01:00".
std::string LocalTimeText(std::chrono::system_clock::time_point time);

}  // namespace tarnwick
