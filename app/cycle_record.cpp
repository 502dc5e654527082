// Formatting a cycle's log line.
#include "app/cycle_record.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "app/board_text.h"

namespace tarnwick {
namespace {

// Turns the record of a finished cycle into one log line or into a two-line text for the operator.
// FormatCycleLine passes sheet names, reasons, rows and addresses through Quoted, so a quote or
// line end inside them cannot break the line, and takes the rows from ShownBoard. CycleDetailText
// tells the same outcome without escaping or timings.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes; as
    // unsigned they are copied unchanged, which keeps UTF-8 text whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* TriggerName(TCycleTrigger trigger) {
  switch (trigger) {
    case TCycleTrigger::Timer:
      return "timer";
    case TCycleTrigger::Button:
      return "button";
    case TCycleTrigger::Start:
      return "start";
  }
  // Reached only by a value outside the enumerators. Without a default label, a compiler can warn
  // when a new trigger lacks its case.
  return "?";
}

const char* PollName(TPollResult result) {
  switch (result) {
    case TPollResult::Complete:
      return "complete";
    case TPollResult::Partial:
      return "partial";
    case TPollResult::Failed:
      return "failed";
  }
  return "?";
}

}  // namespace

std::string LocalTimeText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  // The sign is printed apart from the digits because hours can be zero: -1800 seconds give -30
  // minutes and "-00:30", where dividing alone would lose the minus.
  const int offset = static_cast<int>(local.tm_gmtoff / 60);  // minutes, within a day
  char zone[24];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                std::abs(offset) % 60);
  return std::string(text) + zone;
}

std::string CycleDetailText(const TCycleRecord& record) {
  const TPollOutcome& poll = record.poll;
  std::string text = std::string("Poll: ") + PollName(poll.result);
  if (poll.result != TPollResult::Complete) text += ": " + poll.reason;
  // A partial poll has its reason in front of the sheet, hence the "; " instead of ", "; a failed
  // one names no sheet.
  if (poll.result != TPollResult::Failed) {
    text += (poll.result == TPollResult::Complete ? ", sheet \"" : "; sheet \"") + poll.sheet +
            (poll.sheetHidden ? "\" (hidden), " : "\", ") + std::to_string(poll.cellsWithValue) +
            " of 32 cells with a value";
  }
  text += "\nSend: ";
  text += record.send.sent ? "sent to " + record.send.address : "failed: " + record.send.reason;
  return text;
}

std::string FormatCycleLine(const TCycleRecord& record) {
  std::string line = LocalTimeText(record.started);
  line += " trigger=";
  line += TriggerName(record.trigger);
  line += " poll=";
  line += PollName(record.poll.result);
  if (record.poll.result != TPollResult::Complete) line += " reason=" + Quoted(record.poll.reason);
  line += " sheet=" + Quoted(record.poll.sheet);
  if (record.poll.sheetHidden) line += " hidden=yes";
  line += " cells=" + std::to_string(record.poll.cellsWithValue) + "/32";
  line += " poll_ms=" + std::to_string(record.pollTime.count());
  // The fallback stands for two empty rows, so the split below also works for bytes that are no
  // board message: end is 0 and both rows come out empty.
  const std::string rows = ShownBoard(record.message).value_or("\n\n");
  const size_t end = rows.find('\n');
  line += " row1=" + Quoted(rows.substr(0, end));
  // Leaves out both line ends: with 81 characters per row, rows has 164 bytes and end is 81, so
  // row 2 starts at 82 and takes 164 - 81 - 2 = 81. A line end within a field cannot mislead the
  // search, as ShownBoard writes it as "^J".
  line += " row2=" + Quoted(rows.substr(end + 1, rows.size() - end - 2));
  line += record.send.sent ? " send=ok" : " send=failed";
  line += " to=" + Quoted(record.send.address);
  // The key "reason" can occur twice in a line; its place after poll= or to= tells which step
  // failed.
  if (!record.send.sent) line += " reason=" + Quoted(record.send.reason);
  line += " send_ms=" + std::to_string(record.sendTime.count());
  return line;
}

}  // namespace tarnwick
