// Writing trees as token arrays in both layouts, and reading them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/formula.h"
#include "formula_test_support.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeSheets;

// Checks token arrays byte for byte and by round trip, in the BIFF8 and BIFF5 layouts. Formula
// text is compiled to a tree, or a tree is built by hand, and one shared compiler writes it after
// its layout has been set. The round trip reads the bytes back and compares the formatted text.
// BIFF8 3-D references also depend on the sheet table, which must have been prepared for saving
// first.
class TokenWriterTest : public ::testing::Test {
 protected:
  TokenWriterTest() : sheets_({u"Sheet1", u"Sheet2", u"Sheet3"}), table_(sheets_.Table()) {}

  // The written bytes (length field included), or empty on failure.
  Bytes Write(const std::string& text, int32_t format) {
    auto tree = compiler_.CompileText(text);
    EXPECT_TRUE(tree) << text;
    if (!tree) return {};
    return WriteTree(*tree, format);
  }
  // The layout stays set on the shared compiler, so it is set before each write. An empty result
  // can only mean failure, because a written array starts with its two-byte length.
  Bytes WriteTree(const TXLSSyntaxItem& tree, int32_t format) {
    compiler_.SetTokenFormat(format);
    std::unique_ptr<TXLSBlob> blob;
    if (compiler_.WriteTokens(tree, blob) != 1) return {};
    return Bytes(blob->Data(), blob->Data() + blob->DataLength());
  }

  // Declaration order matters: the table is built from the sheets, and the compiler holds a raw
  // pointer to the table.
  FakeSheets sheets_;
  std::unique_ptr<TXLSExternSheet> table_;
  TXLSFormula compiler_{table_.get()};
};

TEST_F(TokenWriterTest, Biff8Bytes) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  // The leading length leaves itself out: A1+$B$2 is 5 + 5 + 1 = 11. Relative flags sit in the
  // column's high byte, 0x80 for the row and 0x40 for the column, so A$1 gives 0x40. The same cell
  // or area takes another token class by context: 0x25 under SUM, 0x44 under ABS, 0x64 under
  // MMULT.
  const Case cases[] = {
      {"A1+$B$2", {11, 0, 0x64, 0, 0, 0, 0xC0, 0x64, 1, 0, 1, 0, 0x03}},
      {"SUM(A1:B2)", {13, 0, 0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x42, 1, 4, 0}},
      {"ABS(A$1)", {8, 0, 0x44, 0, 0, 0, 0x40, 0x41, 24, 0}},
      {"MMULT(A1;B1)", {13, 0, 0x64, 0, 0, 0, 0xC0, 0x64, 0, 0, 1, 0xC0, 0x41, 165, 0}},
      {"-1%", {11, 0, 0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x13, 0x14}},
      {"\"a\"", {5, 0, 0x17, 1, 1, 'a', 0}},
      {"(1)", {10, 0, 0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x15}},
      {"PI()", {3, 0, 0x41, 19, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.text, kTokensBiff8), c.bytes) << c.text;
}

TEST_F(TokenWriterTest, Biff5Bytes) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  // Here the flags share the row word and the column is one byte: $B2 as a last corner gives row
  // 0x8001, column 1.
  const Case cases[] = {
      {"A1+$B$2", {9, 0, 0x64, 0, 0xC0, 0, 0x64, 1, 0, 1, 0x03}},
      {"SUM(A1:$B2)", {11, 0, 0x25, 0, 0xC0, 1, 0x80, 0, 1, 0x42, 1, 4, 0}},
      {"\"ab\"", {4, 0, 0x17, 2, 'a', 'b'}},
      {"Sheet2:Sheet3!C2",
       {18, 0, 0x7A, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0x01, 0xC0, 0x02}},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.text, kTokensBiff5), c.bytes) << c.text;
}

TEST_F(TokenWriterTest, Biff8ThreeDReferencesNeedASaveIndex) {
  auto tree = compiler_.CompileText("Sheet2:Sheet3!A1");
  ASSERT_TRUE(tree);
  EXPECT_TRUE(WriteTree(*tree, kTokensBiff8).empty());
  table_->PrepareSave();
  // Save indexes count from 1, the written index from 0.
  const int32_t ixti = table_->GetSaveIndex(tree->Reference->ExternIndex) - 1;
  EXPECT_EQ(WriteTree(*tree, kTokensBiff8),
            (Bytes{7, 0, 0x7A, static_cast<uint8_t>(ixti), 0, 0, 0, 0, 0xC0}));
}

TEST_F(TokenWriterTest, CoordinatesOutsideTheLayoutWriteErrorTokens) {
  struct Case {
    int32_t refKind;
    int32_t row;
    int32_t col;
    int32_t format;
    Bytes bytes;
  };
  // Coordinates are clamped before writing, even in error tokens: row -3, column 300 becomes 0 and
  // 255. In BIFF5, row 16383 becomes 16382 (0x3FFE), and with both relative flags 0xFFFE.
  const Case cases[] = {
      {kRefCell, 65535, 0, kTokensBiff8, {5, 0, 0x6A, 0xFE, 0xFF, 0, 0xC0}},
      {kRefCell, -3, 300, kTokensBiff8, {5, 0, 0x6A, 0, 0, 0xFF, 0xC0}},
      {kRefCell, 65534, 255, kTokensBiff8, {5, 0, 0x64, 0xFE, 0xFF, 0xFF, 0xC0}},
      {kRefCell, 16383, 0, kTokensBiff5, {4, 0, 0x6A, 0xFE, 0xFF, 0}},
      {kRefCell, 16382, 0, kTokensBiff5, {4, 0, 0x64, 0xFE, 0xFF, 0}},
      {kRefArea, 0, 256, kTokensBiff8, {9, 0, 0x6B, 0, 0, 0, 0, 0xFF, 0xC0, 0, 0xC0}},
  };
  for (const Case& c : cases) {
    TXLSSyntaxItem ref(kNodeReference);
    ref.Reference = std::make_unique<TXLSRangeItem>();
    ref.Reference->RefKind = c.refKind;
    ref.Reference->FirstRow = c.row;
    ref.Reference->FirstCol = c.col;
    EXPECT_EQ(WriteTree(ref, c.format), c.bytes) << c.row << "," << c.col;
  }
  // 3-D references take the 3-D error forms.
  auto tree = compiler_.CompileText("Sheet1!A1");
  ASSERT_TRUE(tree);
  tree->Reference->FirstRow = 70000;
  const Bytes biff5 = WriteTree(*tree, kTokensBiff5);
  ASSERT_EQ(biff5.size(), 20u);
  EXPECT_EQ(biff5[2], 0x7C);
}

TEST_F(TokenWriterTest, TreesWithoutTokensFail) {
  // These compile; the wrong argument count is rejected only on writing.
  for (const char* text : {"ABS(1;2)", "PI(1)", "MOD(1)"})
    EXPECT_TRUE(Write(text, kTokensBiff8).empty()) << text;
  // The string token holds its length in one byte, so 255 characters is the limit.
  EXPECT_TRUE(Write("\"" + std::string(256, 'x') + "\"", kTokensBiff8).empty());
  EXPECT_FALSE(Write("\"" + std::string(255, 'x') + "\"", kTokensBiff8).empty());
  TXLSSyntaxItem unknownFunction(kNodeFunction);
  unknownFunction.Code = 255;
  EXPECT_TRUE(WriteTree(unknownFunction, kTokensBiff8).empty());
  TXLSSyntaxItem unknownKind(4);
  EXPECT_TRUE(WriteTree(unknownKind, kTokensBiff8).empty());
  // A 3-D reference whose sheets are gone has no BIFF5 form.
  auto tree = compiler_.CompileText("Sheet3!A1");
  ASSERT_TRUE(tree);
  // Deleted after compiling, so the tree still holds a reference to the lost sheet.
  sheets_.Delete(3);
  EXPECT_TRUE(WriteTree(*tree, kTokensBiff5).empty());
  // More than 65535 bytes of tokens.
  std::string sum = "SUM(A1:B2";
  for (int i = 0; i < 254; ++i) sum += ";A1:B2";
  // 41 such sums of about 2300 bytes each, nested 41 deep.
  std::unique_ptr<TXLSSyntaxItem> left = compiler_.CompileText(sum + ")");
  // One sum is 255 areas of 9 bytes plus a 4-byte call, 2299 bytes; 41 of them and 40 joining
  // calls make 94419.
  for (int i = 0; i < 40; ++i) {
    auto node = std::make_unique<TXLSSyntaxItem>(kNodeFunction);
    node->Code = 4;
    node->AddChild(std::move(left));
    node->AddChild(compiler_.CompileText(sum + ")"));
    left = std::move(node);
  }
  EXPECT_TRUE(WriteTree(*left, kTokensBiff8).empty());
}

TEST_F(TokenWriterTest, WrittenArraysReadBackInBothLayouts) {
  // Texts must already be in the formatter's own spelling, with quoted sheet names, since they are
  // compared exactly. IU16383 is on the last row BIFF5 accepts.
  const char* texts[] = {
      "A1+B1",
      "SUM(A1:B3)",
      "$A$1*2-C$3/$D4",
      "\"a\"\"b\"&C3",
      "IF(A1>0;1;2)",
      "-A1%",
      "(1+2)*3^2",
      "A1<>B1",
      "+A1<=B1",
      "A1>=B1",
      "A1=B1",
      "A1<B1",
      "A1>B1",
      "'Sheet1':'Sheet3'!A1:B2",
      "'Sheet2'!B2+SUM('Sheet3'!A1)",
      "AVERAGE()",
      "PI()",
      "AND(TRUE();NOT(FALSE()))",
      "SUM(Z1;AA1;IU16383)",
      "ROUND(1.25;1)",
      "CONCATENATE(\"x\";1.25)",
  };
  // The sheet spans used above must be in the table before PrepareSave, or their BIFF8 references
  // would have no save index.
  table_->FindOrAddByNames(u"Sheet1", u"Sheet3");
  table_->FindOrAddByNames(u"Sheet2", u"");
  table_->FindOrAddByNames(u"Sheet3", u"");
  table_->PrepareSave();
  for (int32_t format : {kTokensBiff8, kTokensBiff5}) {
    const int32_t version = format == kTokensBiff5 ? 0x500 : 0x600;
    for (const char* text : texts) {
      const Bytes bytes = Write(text, format);
      ASSERT_FALSE(bytes.empty()) << text;
      // Twenty filler bytes stand for the fields before the token length in a FORMULA record, so
      // reading starts at a non-zero offset that points at the length field.
      Bytes record(20, 0);
      record.insert(record.end(), bytes.begin(), bytes.end());
      auto tree = compiler_.ReadTokens(*test::BlobOf(record), 20, version);
      ASSERT_TRUE(tree) << text << " format " << format;
      std::string back;
      ASSERT_EQ(compiler_.FormulaTextAnsi(*tree, back), 1) << text;
      EXPECT_EQ(back, text) << "format " << format;
    }
  }
}

}  // namespace
}  // namespace tarnwick
