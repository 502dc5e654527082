// Cell comments: BIFF8 texts collected from the drawing, object and
// text-object records ahead of the NOTE records that name them by object
// id; BIFF5 texts inside the NOTE records.
#include <gtest/gtest.h>

#include <functional>

#include "reader/note_tracker.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

constexpr uint16_t kNote = 28;

// The tracker tells drawings apart by the second word, 0xF004 here against 0xF00D in TextBox; the
// record type is the same for both. A shape opens the sequence that a comment text needs.
void Shape(BiffBuilder& b) {
  b.Record(kRecordMsoDrawing, ByteWriter().U16(0x000F).U16(0xF004).U32(0).Data());
}

// Counts as a text box only straight after an object; with no object before it, the TXO that
// follows is not collected.
void TextBox(BiffBuilder& b) {
  b.Record(kRecordMsoDrawing, ByteWriter().U16(0).U16(0xF00D).U32(0).Data());
}

// OBJ of a note object: the common sub-record (type 0x15) with the id at 6.
void Obj(BiffBuilder& b, uint16_t id) {
  // The sub-record's declared size 0x12 covers the 18 bytes after its two header words: 0x19, the
  // id, 0x4011 and 12 zeros. The last two zero words are the closing sub-record.
  ByteWriter w;
  w.U16(0x15).U16(0x12).U16(0x19).U16(id).U16(0x4011);
  for (int i = 0; i < 12; ++i) w.U8(0);
  w.U16(0).U16(0);
  b.Record(kRecordObj, w.Data());
}

// TXO with the text in its first CONTINUE and the formatting runs in a
// second one.
void Txo(BiffBuilder& b, std::u16string_view text, bool wide) {
  // An 18-byte body: the character count sits at offset 10 and the byte length of the formatting
  // runs, 16, at offset 12. That 16 must match the second CONTINUE below.
  b.Record(kRecordTxo, ByteWriter()
                           .U16(0x212)
                           .U16(0)
                           .U32(0)
                           .U16(0)
                           .U16(static_cast<uint16_t>(text.size()))
                           .U16(16)
                           .U32(0)
                           .Data());
  ByteWriter chars;
  // The option byte opens the CONTINUE body: 1 for UTF-16, 0 for one byte per character. Text
  // outside Latin-1 needs wide set.
  chars.U8(wide ? 1 : 0);
  if (wide)
    chars.Utf16(text);
  else
    chars.Latin1(text);
  b.Record(biff::kContinue, chars.Data());
  // Two runs of 8 bytes each: one from character 0, and a closing one placed at the text's length.
  b.Record(biff::kContinue,
           ByteWriter().U32(0).U32(0).U16(static_cast<uint16_t>(text.size())).U16(0).U32(0).Data());
}

// Writes the four records in the order the tracker demands, but no NOTE: the text stays attached
// to no cell until Note8 names the same id.
void Comment(BiffBuilder& b, uint16_t id, std::u16string_view text, bool wide = false) {
  Shape(b);
  Obj(b, id);
  TextBox(b);
  Txo(b, text, wide);
}

// Row and column count from 0, while CommentAt counts from 1. The id is at offset 6, followed by a
// one-character author "a" and a padding byte.
void Note8(BiffBuilder& b, uint16_t row, uint16_t col, uint16_t id) {
  b.Record(kNote,
           ByteWriter().U16(row).U16(col).U16(0).U16(id).U16(1).U8(0).Latin1(u"a").U8(0).Data());
}

// Two outcomes must be kept apart: "" means a NOTE made a comment without finding a text, "no
// comment" means no NOTE took effect on that cell.
TEST(CellComments, TextsReachTheirNotesByObjectId) {
  struct Case {
    const char* name;
    std::function<void(BiffBuilder&)> records;
    std::string a1;
    std::string b2;
  };
  const std::vector<Case> cases = {
      {"one comment",
       [](BiffBuilder& b) {
         Comment(b, 1, u"First note");
         Note8(b, 0, 0, 1);
       },
       "First note", "no comment"},
      {"UTF-16 text, notes in another order",
       [](BiffBuilder& b) {
         Comment(b, 1, u"one");
         Comment(b, 2, u"Zweite Notiz αβ", true);
         Note8(b, 1, 1, 2);
         Note8(b, 0, 0, 1);
       },
       "one", "Zweite Notiz αβ"},
      {"a note whose object had no text gets an empty comment",
       [](BiffBuilder& b) {
         Comment(b, 1, u"kept");
         Note8(b, 0, 0, 7);
       },
       "", "no comment"},
      {"a record between the object and its text box breaks the sequence",
       [](BiffBuilder& b) {
         Shape(b);
         Obj(b, 1);
         // Any record with a body between OBJ and the text box will do here; the number itself is
         // not checked.
         b.Number(5, 5, 15, 1);
         TextBox(b);
         Txo(b, u"lost", false);
         Note8(b, 0, 0, 1);
       },
       "", "no comment"},
      {"an object without its drawing is not a comment",
       [](BiffBuilder& b) {
         Obj(b, 1);
         TextBox(b);
         Txo(b, u"lost", false);
         Note8(b, 0, 0, 1);
       },
       "", "no comment"},
      {"a second drawing before the object starts again",
       [](BiffBuilder& b) {
         Shape(b);
         Shape(b);
         Obj(b, 3);
         TextBox(b);
         Txo(b, u"again", false);
         Note8(b, 0, 0, 3);
       },
       "again", "no comment"},
      {"empty records are not seen",
       [](BiffBuilder& b) {
         Shape(b);
         Obj(b, 1);
         // Unlike the NUMBER record in the case above, a record with no body leaves the sequence
         // standing, so the text is still collected.
         b.Record(0x0200, {});
         TextBox(b);
         Txo(b, u"seen", false);
         Note8(b, 0, 0, 1);
       },
       "seen", "no comment"},
      {"a text object without its text",
       [](BiffBuilder& b) {
         Shape(b);
         Obj(b, 1);
         TextBox(b);
         // No CONTINUE follows, so there is no text to store for id 1. The next comment must still
         // be collected from a fresh start.
         b.Record(kRecordTxo, std::vector<uint8_t>(18));
         Comment(b, 2, u"next");
         Note8(b, 0, 0, 1);
         Note8(b, 1, 1, 2);
       },
       "", "next"},
      {"a short OBJ carries no id",
       [](BiffBuilder& b) {
         Shape(b);
         // Nine bytes: the id at offsets 6 and 7 is complete, yet the object is refused. The
         // ten-byte OBJ in the NoteTracker test is accepted.
         b.Record(kRecordObj, ByteWriter().U16(0x15).U16(0x12).U16(0x19).U16(1).U8(0).Data());
         TextBox(b);
         Txo(b, u"lost", false);
         Note8(b, 0, 0, 1);
       },
       "", "no comment"},
      {"cut notes are passed over",
       [](BiffBuilder& b) {
         Comment(b, 1, u"text");
         // Seven bytes, so the object id is cut in half and no comment is made, not even an empty
         // one.
         b.Record(kNote, ByteWriter().U16(0).U16(0).U16(0).U8(1).Data());
       },
       "no comment", "no comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOutcome read = ReadOneSheet(c.records);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(CommentAt(read.Sheet(1), 1, 1), c.a1);
    EXPECT_EQ(CommentAt(read.Sheet(1), 2, 2), c.b2);
  }
}

TEST(CellComments, NoteOnAnEmptyCellCreatesTheCellWithoutAValue) {
  ReadOutcome read = ReadOneSheet([](BiffBuilder& b) {
    Comment(b, 1, u"empty cell");
    Note8(b, 2, 6, 1);
    // Column index 300 is past BIFF8's last, 255. The cell count of 1 below shows that this note
    // creates no cell.
    Note8(b, 2, 300, 1);  // beyond the sheet
  });
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(CommentAt(read.Sheet(1), 3, 7), "empty cell");
  EXPECT_EQ(ValueAt(read.Sheet(1), 3, 7), "Null");
  EXPECT_EQ(read.Sheet(1).CellHeap().CellCount(), 1u);
}

TEST(CellComments, TextsBelongToTheirSheet) {
  BiffBuilder b;
  WriteGlobals(b, biff::kBiff8, {u"One", u"Two"});
  b.Bof(biff::kBiff8, biff::kWorksheet);
  Comment(b, 1, u"sheet one");
  Note8(b, 0, 0, 1);
  b.Eof();
  b.Bof(biff::kBiff8, biff::kWorksheet);
  // Names id 1 again with no text on this sheet; a text carried over from the first sheet would
  // show up here.
  Note8(b, 0, 0, 1);
  b.Eof();
  ReadOutcome read = ReadBuilt(b);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(CommentAt(read.Sheet(1), 1, 1), "sheet one");
  EXPECT_EQ(CommentAt(read.Sheet(2), 1, 1), "");
}

TEST(CellComments, Biff5NotesCarryTheirText) {
  ReadOutcome read = ReadOneSheet(
      [](BiffBuilder& b) {
        b.Record(kNote, ByteWriter().U16(1).U16(2).U16(5).Latin1(u"Notiz").Data());
        // Declares 50 characters but holds 3, so A1 gets no comment at all.
        b.Record(kNote, ByteWriter().U16(0).U16(0).U16(50).Latin1(u"cut").Data());  // too short
        // The drawing records mean nothing in BIFF5.
        Comment(b, 1, u"ignored");
        // A declared length of 0 is a whole record, not a cut one: it makes an empty comment.
        b.Record(kNote, ByteWriter().U16(3).U16(3).U16(0).Data());
      },
      biff::kBiff5);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(CommentAt(read.Sheet(1), 2, 3), "Notiz");
  EXPECT_EQ(CommentAt(read.Sheet(1), 1, 1), "no comment");
  EXPECT_EQ(CommentAt(read.Sheet(1), 4, 4), "");
}

// Walks the states directly: 0 waiting, 1 after a shape, 2 after an object, 3 after its text box,
// and back to 0 once the TXO is taken.
TEST(NoteTracker, StatesFollowTheDrawingRecords) {
  // Builds a record group as the tracker receives it: blob 0 is the record's own body, later blobs
  // are its CONTINUE bodies.
  auto group = [](std::vector<std::vector<uint8_t>> bodies) {
    auto g = std::make_unique<TXLSBlobArray>();
    for (uint32_t i = 0; i < bodies.size(); ++i) {
      auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bodies[i].size()));
      std::copy(bodies[i].begin(), bodies[i].end(), blob->Data());
      blob->SetDataLength(static_cast<uint32_t>(bodies[i].size()));
      g->SetBlob(i, std::move(blob));
    }
    return g;
  };
  TXLSNoteTracker tracker;
  // The same bytes as Shape writes, since the little-endian 0xF004000F is the words 0x000F and
  // 0xF004.
  const auto shape = group({ByteWriter().U32(0xF004000F).U32(0).Data()});
  const auto textbox = group({ByteWriter().U32(0xF00D0000).U32(0).Data()});
  const auto obj = group({ByteWriter().U16(0x15).U16(0x12).U16(0x19).U16(9).U16(0).Data()});
  const auto txo = group({std::vector<uint8_t>(18), ByteWriter().U8(0).Latin1(u"hi").Data()});
  tracker.Track(kRecordMsoDrawing, *shape);
  EXPECT_EQ(tracker.State(), 1);
  tracker.Track(kRecordObj, *obj);
  EXPECT_EQ(tracker.State(), 2);
  EXPECT_EQ(tracker.ObjectId(), 9u);
  tracker.Track(kRecordMsoDrawing, *shape);  // not a text box: a new drawing
  EXPECT_EQ(tracker.State(), 1);
  tracker.Track(kRecordObj, *obj);
  tracker.Track(kRecordMsoDrawing, *textbox);
  EXPECT_EQ(tracker.State(), 3);
  tracker.Track(kRecordTxo, *txo);
  EXPECT_EQ(tracker.State(), 0);
  // The current id is cleared with the state, but the text stays stored under 9 until NewSheet
  // drops it.
  EXPECT_EQ(tracker.ObjectId(), 0u);
  EXPECT_EQ(tracker.Text(9), u"hi");
  tracker.NewSheet();
  EXPECT_EQ(tracker.Text(9), u"");
}

}  // namespace
}  // namespace tarnwick::test
