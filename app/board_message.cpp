// Building the board message from the snapshot table.
#include "app/board_message.h"

namespace tarnwick {
namespace {

constexpr char kSTX = 0x02;
constexpr char kETX = 0x03;

// "%-4.4s" of a slot, byte for byte: a slot holds at most 3 characters, so
// the field always ends in at least one blank. (printf would stop at a zero
// byte; the slot's bytes are sent as they are.)
void AppendField(std::string& out, const TSnapshotSlot& slot) {
  std::string_view text = slot.Text();
  out.append(text);
  out.append(kBoardFieldSize - text.size(), ' ');
}

void AppendGroup(std::string& out, std::string_view group, const TCellSnapshot& snapshot,
                 TSnapshotSlot TSnapshotEntry::*slot) {
  out.push_back(kSTX);
  out.append(group);
  for (int i = 1; i <= TCellSnapshot::kEntries; ++i) AppendField(out, snapshot.Entry(i).*slot);
  out.push_back(kETX);
}

}  // namespace

std::string BuildBoardMessage(const TCellSnapshot& snapshot) {
  std::string message;
  message.reserve(kBoardMessageSize);
  AppendGroup(message, "01", snapshot, &TSnapshotEntry::first);
  AppendGroup(message, "02", snapshot, &TSnapshotEntry::second);
  return message;
}

}  // namespace tarnwick
