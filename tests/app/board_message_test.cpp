// The board message built from the snapshot table, byte for byte.
#include "app/board_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cell_snapshot.h"

namespace tarnwick {
namespace {

// An explicit count keeps each expected row at its full width. A row is 64 characters, so the
// blanks beside a text must make up exactly what the text leaves.
std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// Joins the two fields of the message: the byte 0x02, a two-digit field number, the row, the byte
// 0x03. With 64-character rows each field is 1 + 2 + 64 + 1 = 68 bytes, 136 in all. The control
// bytes and the digits stand in separate literals because a hex escape takes all the hex digits
// that follow it, so "\x0201" would be read as one escape.
std::string Frame(const std::string& row2, const std::string& row3) {
  return "\x02"
         "01" +
         row2 +
         "\x03\x02"
         "02" +
         row3 + "\x03";
}

// One text to store before the message is built. The entry number counts from 1, and the flag
// picks the entry's second slot, which lands in row 02, instead of the first, which lands in row
// 01.
struct SlotText {
  int entry;
  bool second;
  std::string text;
};

struct MessageCase {
  const char* name;
  std::vector<SlotText> slots;
  std::string expected;
};

class BoardMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(BoardMessageTest, BuildsTheFramedFields) {
  TCellSnapshot snapshot;
  for (const SlotText& slot : GetParam().slots) {
    TSnapshotEntry& entry = snapshot.Entry(slot.entry);
    (slot.second ? entry.second : entry.first).Assign(slot.text);
  }
  std::string message = BuildBoardMessage(snapshot);
  EXPECT_EQ(message.size(), kBoardMessageSize);
  EXPECT_EQ(message, GetParam().expected);
}

std::vector<SlotText> AllSecondSlots(const std::string& text) {
  std::vector<SlotText> slots;
  for (int i = 1; i <= TCellSnapshot::kEntries; ++i) slots.push_back({i, true, text});
  return slots;
}

// The second slots are filled with single blanks first, which must look the same as empty ones, so
// only the three first slots show: "12. ", "ABC " and "7   " give 12 characters, and 52 blanks
// fill the row.
std::vector<SlotText> WorkedExample() {
  std::vector<SlotText> slots = AllSecondSlots(" ");
  slots.push_back({1, false, "12."});
  slots.push_back({2, false, "ABC"});
  slots.push_back({3, false, "7"});
  return slots;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoardMessageTest,
    testing::Values(
        MessageCase{"BlankTable", {}, Frame(Blanks(64), Blanks(64))},
        MessageCase{
            "ThreeCharacterSlot", {{1, false, "ABC"}}, Frame("ABC " + Blanks(60), Blanks(64))},
        MessageCase{
            "LastEntryOfSecondGroup", {{16, true, "xyz"}}, Frame(Blanks(64), Blanks(60) + "xyz ")},
        MessageCase{"SingleBlankLikeEmpty", AllSecondSlots(" "), Frame(Blanks(64), Blanks(64))},
        MessageCase{"LongerTextKeepsThree",
                    {{2, false, "Hello"}},
                    Frame(Blanks(4) + "Hel " + Blanks(56), Blanks(64))},
        MessageCase{"ControlBytesUnchanged",
                    {{1, false, std::string("\x03\x02", 2)}, {2, false, std::string("a\0b", 3)}},
                    Frame(std::string("\x03\x02  a\0b ", 8) + Blanks(56), Blanks(64))},
        MessageCase{"WorkedExample", WorkedExample(),
                    Frame("12. ABC 7   " + Blanks(52), Blanks(64))}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// Keeps one reference to a slot across several assignments, to show that a new text replaces the
// old one completely: "12.5" is cut to "12.", and an empty text clears it.
TEST(CellSnapshotTest, SlotsStartEmptyAndKeepAtMostThreeCharacters) {
  TCellSnapshot snapshot;
  for (int i = 1; i <= TCellSnapshot::kEntries; ++i) {
    EXPECT_EQ(snapshot.Entry(i).first.Text(), "");
    EXPECT_EQ(snapshot.Entry(i).second.Text(), "");
  }
  TSnapshotSlot& slot = snapshot.Entry(5).first;
  slot.Assign("AB");
  EXPECT_EQ(slot.Text(), "AB");
  slot.Assign("12.5");
  EXPECT_EQ(slot.Text(), "12.");
  slot.Assign("");
  EXPECT_EQ(slot.Text(), "");
  EXPECT_THROW(snapshot.Entry(0), std::out_of_range);
  EXPECT_THROW(snapshot.Entry(17), std::out_of_range);
}

}  // namespace
}  // namespace tarnwick
