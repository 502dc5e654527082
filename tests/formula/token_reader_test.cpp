// Reading FORMULA and SHRFMLA token arrays in both layouts, valid and
// damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/formula.h"
#include "formula/token_reader.h"
#include "formula_test_support.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<uint8_t>;
using test::FakeSheets;
using test::FormulaRecord;
using test::SharedRecord;

// The version picks the token layout. In the BIFF8 arrays below a cell is a 16-bit row and a
// 16-bit column field whose top bits are flags; in the BIFF5 ones the flags sit on top of a 14-bit
// row and the column is one byte.
constexpr int32_t kBiff8 = 0x600;
constexpr int32_t kBiff5 = 0x500;

// The left operand is taken by value, extended and returned, so joining pieces leaves the caller's
// arrays unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class TokenReaderTest : public ::testing::Test {
 protected:
  // The table is built from sheets_, and compiler_ takes a raw pointer to the table, so the
  // members must stay declared in the order sheets_, table_, compiler_: they are initialised in
  // that order and destroyed in reverse.
  TokenReaderTest() : sheets_({u"Sheet1", u"Sheet2", u"Sheet3"}), table_(sheets_.Table()) {}

  // Wraps the tokens in a FORMULA record whose 16-bit length field starts at offset 20 and returns
  // null when they cannot be read. The record is a temporary that dies at the return, so callers
  // work with a tree that has outlived its bytes.
  std::unique_ptr<TXLSSyntaxItem> Read(const Bytes& tokens, int32_t version = kBiff8) {
    return compiler_.ReadTokens(*FormulaRecord(tokens), 20, version);
  }
  // The text form, "<unreadable>" or "<no text>".
  std::string TextOf(const Bytes& tokens, int32_t version = kBiff8) {
    // Keeps two failures apart: a null tree means the tokens were rejected, while a result other
    // than 1 from FormulaTextAnsi means they were read but cannot be written as text.
    auto tree = Read(tokens, version);
    if (!tree) return "<unreadable>";
    std::string text;
    return compiler_.FormulaTextAnsi(*tree, text) == 1 ? text : "<no text>";
  }

  FakeSheets sheets_;
  std::unique_ptr<TXLSExternSheet> table_;
  TXLSFormula compiler_{table_.get()};
};

TEST_F(TokenReaderTest, RelativeCellsAddedGiveAnAdditionNode) {
  // ptgRefV A1, ptgRefV B1, ptgAdd; both coordinates relative.
  auto tree = Read({0x44, 0x00, 0x00, 0x00, 0xC0, 0x44, 0x00, 0x00, 0x01, 0xC0, 0x03});
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Kind, kNodeAdd);
  ASSERT_EQ(tree->Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    const TXLSSyntaxItem& ref = tree->Child(i);
    EXPECT_EQ(ref.Kind, kNodeReference);
    // The node keeps the raw token id with its class bits, 0x44 here rather than the base id 0x24.
    EXPECT_EQ(ref.Code, 0x44);
    EXPECT_EQ(ref.Parent, tree.get());
    ASSERT_TRUE(ref.Reference);
    EXPECT_EQ(ref.Reference->RefKind, kRefCell);
    EXPECT_EQ(ref.Reference->FirstRow, 0);
    EXPECT_EQ(ref.Reference->FirstCol, i);
    // A single cell fills the last column as well as the first, so it can be treated as a one-cell
    // area.
    EXPECT_EQ(ref.Reference->LastCol, i);
    EXPECT_FALSE(ref.Reference->FirstRowAbsolute);
    EXPECT_FALSE(ref.Reference->FirstColAbsolute);
    EXPECT_FALSE(ref.Reference->LastRowAbsolute);
  }
  std::string text;
  ASSERT_EQ(compiler_.FormulaTextAnsi(*tree, text), 1);
  EXPECT_EQ(text, "A1+B1");
}

TEST_F(TokenReaderTest, TokenTableInBiff8Layouts) {
  struct Case {
    const char* what;
    Bytes tokens;
    const char* text;
  };
  const Case cases[] = {
      {"area with the SUM attribute",
       {0x25, 0, 0, 2, 0, 0x00, 0xC0, 0x00, 0xC0, 0x19, 0x10, 0, 0},
       "SUM(A1:A3)"},
      {"lone reference-class cell", {0x24, 4, 0, 0x02, 0x00}, "SUM($C$5)"},
      {"lone value-class cell", {0x44, 4, 0, 0x02, 0x80}, "$C5"},
      {"lone array-class area", {0x65, 0, 0, 1, 0, 0, 0x40, 1, 0x40}, "A$1:B$2"},
      {"ptgRefN reads as a plain reference", {0x2C, 1, 0, 3, 0xC0}, "SUM(D2)"},
      {"ptgAreaN reads as a plain area", {0x4D, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0}, "A1:B2"},
      {"ptgFuncVar SUM of two", {0x1E, 1, 0, 0x1E, 2, 0, 0x42, 2, 4, 0}, "SUM(1;2)"},
      {"ptgFunc of a fixed count", {0x1E, 5, 0, 0x41, 24, 0}, "ABS(5)"},
      {"ptgFunc without arguments", {0x21, 19, 0}, "PI()"},
      {"ptgInt is unsigned", {0x1E, 0xFF, 0xFF}, "65535"},
      {"ptgNum", {0x1F, 0, 0, 0, 0, 0, 0, 0x04, 0x40}, "2.5"},
      {"ptgBool reads as TRUE or FALSE", {0x1D, 1, 0x1D, 0, 0x42, 2, 36, 0}, "AND(TRUE();FALSE())"},
      {"compressed ptgStr", {0x17, 3, 0, 'a', '"', 'b'}, "\"a\"\"b\""},
      {"UTF-16 ptgStr", {0x17, 2, 1, 'h', 0, 'i', 0}, "\"hi\""},
      {"operators in token order",
       {0x1E, 1, 0, 0x1E, 2, 0, 0x05, 0x1E, 3, 0, 0x07, 0x13, 0x15, 0x14, 0x1E, 4, 0, 0x0E},
       "(-1*2^3)%<>4"},
      {"comparisons and concatenation",
       {0x1E, 1, 0, 0x1E, 2,    0, 0x09, 0x1E, 3,    0, 0x0A, 0x1E, 4,    0,   0x0B,
        0x1E, 5, 0, 0x0C, 0x1E, 6, 0,    0x0D, 0x17, 1, 0,    'x',  0x08, 0x12},
       "+1<2<=3=4>=5>6&\"x\""},
      {"choose jump table skipped",
       {0x1E, 1,    0,    0x19, 0x04, 1,    0, 0xAA, 0xAA, 0xBB, 0xBB, 0x1E, 7,
        0,    0x19, 0x08, 3,    0,    0x1E, 8, 0,    0x42, 3,    100,  0},
       "CHOOSE(1;7;8)"},
      {"3-D cell through entry 1", {0x3A, 0, 0, 2, 0, 1, 0xC0}, "SUM('Sheet1'!B3)"},
      {"3-D area through entry 2",
       {0x5B, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0},
       "'Sheet2':'Sheet3'!$A$1:$B$10"},
  };
  ASSERT_EQ(table_->RegisterAt(1, 1, 1), 1);
  ASSERT_EQ(table_->RegisterAt(2, 2, 3), 2);
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.tokens), c.text) << c.what;
}

// Here the two flags share the row field: 0x80 in its high byte is a relative row, 0x40 a relative
// column, and the low 14 bits are the row. FF BF is 0xBFFF, so the row is 0x3FFF = 16383 and
// relative, the column is absolute, and the text is $A16384. An area stores both row fields first
// and then the two column bytes.
TEST_F(TokenReaderTest, TokenTableInBiff5Layouts) {
  struct Case {
    const char* what;
    Bytes tokens;
    const char* text;
  };
  // A BIFF5 3-D token holds a 16-bit workbook index, eight skipped bytes, then the first and last
  // sheet as 16-bit numbers from 0. Sheets 1 and 2 in the token therefore print as Sheet2 and
  // Sheet3.
  const Case cases[] = {
      {"cell: flags in the row field", {0x44, 0x01, 0xC0, 0x02}, "C2"},
      {"absolute cell", {0x44, 0x01, 0x00, 0x02}, "$C$2"},
      {"14-bit row", {0x44, 0xFF, 0xBF, 0x00}, "$A16384"},
      {"area", {0x45, 0, 0x80, 2, 0x40, 0, 1}, "$A1:B$3"},
      {"8-bit ptgStr", {0x17, 2, 'o', 'k'}, "\"ok\""},
      {"3-D cell on sheets 2 to 3",
       {0x3A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0x01, 0xC0, 0x02},
       "SUM('Sheet2':'Sheet3'!C2)"},
      {"3-D area on sheet 1",
       {0x7B, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 1, 0xC0, 0, 1},
       "'Sheet1'!A1:B2"},
  };
  // No sheet entries are registered beforehand, since reading a BIFF5 3-D token adds the entry it
  // needs.
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.tokens, kBiff5), c.text) << c.what;
}

TEST_F(TokenReaderTest, Biff5ThreeDReferencesRegisterTheirSheets) {
  // The token names sheets 2 and 0, counted from 0, so the registered range must come back as 1 to
  // 3, counted from 1 and put in ascending order.
  const Bytes tokens{0x3A, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0x01, 0xC0, 0x02};
  auto tree = Read(tokens, kBiff5);
  ASSERT_TRUE(tree);
  // The reference is the child, not the root, because the lone reference-class token 0x3A is
  // wrapped in SUM.
  const TXLSRangeItem& ref = *tree->Child(0).Reference;
  EXPECT_EQ(ref.RefKind, kRef3dCell);
  int32_t first = 0, last = 0;
  ASSERT_EQ(table_->GetSheetRange(ref.ExternIndex, first, last), 1);
  EXPECT_EQ(first, 1);  // first and last sheet come in either order
  EXPECT_EQ(last, 3);
  // The same sheets again reuse the entry.
  auto again = Read(tokens, kBiff5);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Child(0).Reference->ExternIndex, ref.ExternIndex);

  // Sheets that do not exist still read, with no entry, and have no text.
  auto missing =
      Read({0x5A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 7, 0, 0x01, 0xC0, 0x02}, kBiff5);
  ASSERT_TRUE(missing);
  // Sheet 7 is beyond the three sheets of the fixture. The value-class token 0x5A gets no SUM, so
  // the reference hangs on the root itself.
  EXPECT_EQ(missing->Reference->ExternIndex, -1);
  std::string text;
  EXPECT_EQ(compiler_.FormulaTextAnsi(*missing, text), -1);
}

// Every node, its reference item and its child links, compared field by
// field.
void ExpectSameTree(const TXLSSyntaxItem& a, const TXLSSyntaxItem& b, const std::string& what) {
  // Both trees are walked in step. A failed EXPECT lets the comparison go on, so one run can
  // report several differing fields of a node.
  EXPECT_EQ(a.Kind, b.Kind) << what;
  EXPECT_EQ(a.Text, b.Text) << what;
  EXPECT_EQ(a.Number, b.Number) << what;
  EXPECT_EQ(a.Code, b.Code) << what;
  // This has to be fatal: if just one side had a reference item, the block below would dereference
  // null.
  ASSERT_EQ(a.Reference == nullptr, b.Reference == nullptr) << what;
  if (a.Reference) {
    const TXLSRangeItem& x = *a.Reference;
    const TXLSRangeItem& y = *b.Reference;
    EXPECT_EQ(x.RefKind, y.RefKind) << what;
    EXPECT_EQ(x.ExternIndex, y.ExternIndex) << what;
    EXPECT_EQ(x.FirstRow, y.FirstRow) << what;
    EXPECT_EQ(x.LastRow, y.LastRow) << what;
    EXPECT_EQ(x.FirstCol, y.FirstCol) << what;
    EXPECT_EQ(x.LastCol, y.LastCol) << what;
    EXPECT_EQ(x.FirstRowAbsolute, y.FirstRowAbsolute) << what;
    EXPECT_EQ(x.LastRowAbsolute, y.LastRowAbsolute) << what;
    EXPECT_EQ(x.FirstColAbsolute, y.FirstColAbsolute) << what;
    EXPECT_EQ(x.LastColAbsolute, y.LastColAbsolute) << what;
  }
  // Equal counts are a precondition of the loop, which indexes the children of both trees with the
  // count of the first. A fatal failure leaves just this call, and the callers further up continue
  // with their next child.
  ASSERT_EQ(a.Count(), b.Count()) << what;
  for (int32_t i = 0; i < a.Count(); ++i) {
    // Parent links are checked against each tree's own node, as the two trees never share
    // addresses.
    EXPECT_EQ(a.Child(i).Parent, &a) << what;
    EXPECT_EQ(b.Child(i).Parent, &b) << what;
    ExpectSameTree(a.Child(i), b.Child(i), what);
  }
}

TEST_F(TokenReaderTest, UnreadableArrays) {
  struct Case {
    const char* what;
    Bytes tokens;
    int32_t version;
  };
  const Case cases[] = {
      {"ptgExp alone", {0x01, 0, 0, 0, 0}, kBiff8},
      {"ptgFunc of a variable-count function", {0x1E, 1, 0, 0x41, 4, 0}, kBiff8},
      {"ptgFunc of an unknown id", {0x41, 0xFF, 0}, kBiff8},
      {"ptgFuncVar with too few operands", {0x1E, 1, 0, 0x42, 2, 4, 0}, kBiff8},
      {"operator on an empty stack", {0x03}, kBiff8},
      {"operator with one operand", {0x1E, 1, 0, 0x06}, kBiff8},
      {"unary operator on an empty stack", {0x13}, kBiff8},
      {"two nodes left", {0x1E, 1, 0, 0x1E, 2, 0}, kBiff8},
      {"no node left", {}, kBiff8},
      {"only an attribute", {0x19, 0x10, 0, 0}, kBiff8},
      {"ptgBool without its byte", {0x1D}, kBiff8},
      {"ptgErr", {0x1C, 7}, kBiff8},
      {"ptgMissArg", {0x16}, kBiff8},
      {"ptgName", {0x23, 1, 0, 0, 0}, kBiff8},
      {"ptgRefErr", {0x2A, 0, 0, 0, 0}, kBiff8},
      {"ptgUnion", {0x24, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0x10}, kBiff8},
      {"id above the operand range", {0x80}, kBiff8},
      {"3-D reference to an unregistered entry", {0x3A, 4, 0, 0, 0, 0, 0}, kBiff8},
      {"BIFF5 3-D reference into another workbook",
       {0x3A, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       kBiff5},
      {"BIFF5 3-D reference without first sheet",
       {0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0},
       kBiff5},
      {"BIFF5 3-D reference without last sheet",
       {0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0},
       kBiff5},
  };
  for (const Case& c : cases) EXPECT_FALSE(Read(c.tokens, c.version)) << c.what;
}

// The ids the reader knows, looked up in one table: every other id, with
// room enough behind it for any token's operand bytes, is unreadable.
TEST_F(TokenReaderTest, EveryOtherTokenIdIsUnreadable) {
  auto known = [](int id) {
    if ((id >= 0x03 && id <= 0x0E) || (id >= 0x12 && id <= 0x15)) return true;
    if (id == 0x17 || id == 0x19 || id == 0x1D || id == 0x1E || id == 0x1F) return true;
    if (id < 0x20 || id >= 0x80) return false;
    const int base = 0x20 | (id & 0x1F);
    return base == 0x21 || base == 0x22 || base == 0x24 || base == 0x25 || base == 0x2C ||
           base == 0x2D || base == 0x3A || base == 0x3B;
  };
  int unknown = 0;
  for (int id = 0; id < 256; ++id) {
    if (known(id)) continue;
    ++unknown;
    Bytes tokens(16, 0);
    tokens[0] = static_cast<uint8_t>(id);
    EXPECT_FALSE(Read(tokens)) << "id " << id;
    EXPECT_FALSE(Read(tokens, kBiff5)) << "id " << id;
  }
  EXPECT_EQ(unknown, 256 - 12 - 4 - 5 - 3 * 8);
}

TEST_F(TokenReaderTest, UnknownFunctionIdsReadWithoutAName) {
  // ptgFuncVar carries its own argument count, 1 here, so the operands can be taken off the stack
  // without knowing function 255. ptgFunc with the same id is unreadable because its count has to
  // come from the function list. The missing name only matters when text is asked for.
  auto tree = Read({0x1E, 1, 0, 0x42, 1, 0xFF, 0x00});
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Kind, kNodeFunction);
  EXPECT_EQ(tree->Code, 255);
  EXPECT_EQ(tree->Text, "");
  ASSERT_EQ(tree->Count(), 1);
  std::string text;
  EXPECT_EQ(compiler_.FormulaTextAnsi(*tree, text), -1);
}

// Every token that runs past the record's end fails, whatever the length
// field claims: each cut of a valid array is unreadable, in both layouts.
TEST_F(TokenReaderTest, EveryTruncationIsUnreadable) {
  ASSERT_EQ(table_->RegisterAt(1, 1, 2), 1);
  // The array strings together tokens with operands of different sizes, among them a UTF-16
  // string, an 8-byte number and a jump table, so that cuts fall inside each kind of operand as
  // well as between tokens.
  const Bytes biff8 = Bytes{0x3B, 0, 0, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0} +
                      Bytes{0x17, 2, 1, 'a', 0, 'b', 0} +
                      Bytes{0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F} +
                      Bytes{0x19, 0x04, 1, 0, 1, 0, 2, 0} + Bytes{0x42, 3, 100, 0};
  const Bytes biff5 =
      Bytes{0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0, 1} +
      Bytes{0x17, 2, 'a', 'b'} + Bytes{0x1E, 1, 0} + Bytes{0x42, 3, 100, 0};
  for (const auto& [tokens, version] : {std::pair{biff8, kBiff8}, std::pair{biff5, kBiff5}}) {
    // The uncut array has to read first; otherwise the failures below would prove nothing.
    ASSERT_TRUE(Read(tokens, version));
    for (size_t cut = 0; cut < tokens.size(); ++cut) {
      const Bytes shorter(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(cut));
      // The second argument is the length written into the record, kept at the full size while the
      // bytes are fewer. A cut between two tokens must therefore fail too, even where the tokens
      // before it form a complete formula.
      EXPECT_FALSE(compiler_.ReadTokens(*FormulaRecord(shorter, static_cast<int>(tokens.size())),
                                        20, version))
          << "version " << version << " cut at " << cut;
    }
  }
  // The length field itself must be there.
  EXPECT_FALSE(compiler_.ReadTokens(*test::BlobOf(Bytes(21, 0)), 20, kBiff8));
}

TEST_F(TokenReaderTest, TheLengthFieldEndsTheArray) {
  // Bytes after the length are not tokens.
  EXPECT_EQ(TextOf(Bytes{0x1E, 1, 0, 0x01, 0x02}), "<unreadable>");
  // With a length of 3 the array ends after ptgInt 1. The same bytes with their full length of 5
  // fail above, because 0x01 is then read as a token.
  auto tree = compiler_.ReadTokens(*FormulaRecord({0x1E, 1, 0, 0x01, 0x02}, 3), 20, kBiff8);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Number, 1);
}

TEST_F(TokenReaderTest, DeeplyNestedArraysAreUnreadableWithinTheDepthLimit) {
  // A left-leaning chain of additions as deep as a 64 KiB array allows.
  Bytes chain;
  // 16000 operands of 3 bytes and 15999 additions make 63999 bytes, which still fits the 16-bit
  // length field. Each addition takes the previous one as its left child, so the tree is 16000
  // nodes deep.
  const int terms = 16000;
  for (int i = 0; i < terms; ++i) {
    chain.insert(chain.end(), {0x1E, 1, 0});
    if (i > 0) chain.push_back(0x03);
  }
  ASSERT_LE(chain.size(), 65535u);
  EXPECT_FALSE(Read(chain));

  // Parentheses nest one node per byte.
  Bytes parens{0x1E, 1, 0};
  parens.resize(60000, 0x15);
  EXPECT_FALSE(Read(parens));

  Bytes deepest{0x1E, 1, 0};
  // One number under kMaxTreeDepth - 1 parentheses is a path of exactly kMaxTreeDepth nodes, the
  // deepest that is accepted. The text has one digit and two characters per parenthesis, and one
  // more 0x15 tips the array over the limit.
  deepest.resize(3 + kMaxTreeDepth - 1, 0x15);
  auto tree = Read(deepest);
  ASSERT_TRUE(tree);
  std::string text;
  ASSERT_EQ(compiler_.FormulaTextAnsi(*tree, text), 1);
  EXPECT_EQ(text.size(), 1 + 2 * (kMaxTreeDepth - 1u));
  deepest.push_back(0x15);
  EXPECT_FALSE(Read(deepest));

  // Many operands never combined: wide, not deep, and left on the stack.
  Bytes wide;
  // Fails for a different reason than the arrays above: 20000 nodes remain where one is required.
  for (int i = 0; i < 20000; ++i) wide.insert(wide.end(), {0x1E, 1, 0});
  EXPECT_FALSE(Read(wide));
}

TEST_F(TokenReaderTest, SharedFormulaOffsetsInBiff8) {
  struct Case {
    const char* what;
    Bytes tokens;
    int32_t row;
    int32_t col;
    const char* text;
  };
  // Relative coordinates are added to the cell's row and column, modulo 65536 rows and 256
  // columns; absolute ones are taken as they stand. From cell 5,3 the offsets -1 and +1 give row
  // 4, column 4, or E5. From 0,0 the offsets -1 and -1 wrap to row 65535, column 255, or IV65536.
  // Plain ptgRef ignores the cell even when its flags say relative.
  const Case cases[] = {
      // Row offset -1 (16-bit), column offset +1 (low byte of the field).
      {"ptgRefN", {0x4C, 0xFF, 0xFF, 0x01, 0xC0}, 5, 3, "E5"},
      {"ptgRefN negative column", {0x6C, 0x02, 0x00, 0xFE, 0xC0}, 0, 2, "A3"},
      {"ptgRefN absolute coordinates", {0x4C, 0x02, 0x00, 0x07, 0x00}, 9, 9, "$H$3"},
      {"ptgRefN absolute row only", {0x4C, 0x02, 0x00, 0x01, 0x40}, 9, 9, "K$3"},
      {"ptgRefN wraps rows and columns", {0x4C, 0xFF, 0xFF, 0xFF, 0xC0}, 0, 0, "IV65536"},
      {"reference-class ptgRefN wrapped in SUM", {0x2C, 0x00, 0x00, 0x00, 0xC0}, 4, 4, "SUM(E5)"},
      {"ptgAreaN", {0x2D, 0, 0, 1, 0, 0, 0xC0, 0x01, 0x80}, 10, 2, "SUM(C11:$B12)"},
      {"plain ptgRef stays absolute", {0x44, 0x02, 0x00, 0x01, 0xC0}, 9, 9, "B3"},
  };
  for (const Case& c : cases) {
    auto tree = compiler_.ReadSharedTokens(*SharedRecord(c.tokens), 8, kBiff8, c.row, c.col);
    ASSERT_TRUE(tree) << c.what;
    std::string text;
    ASSERT_EQ(compiler_.FormulaTextAnsi(*tree, text), 1) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

TEST_F(TokenReaderTest, SharedFormulaOffsetsInBiff5) {
  struct Case {
    const char* what;
    Bytes tokens;
    int32_t row;
    int32_t col;
    const char* text;
  };
  // The row offset is sign-extended from bit 13: 00 A0 is 0xA000, whose low 14 bits 0x2000 mean
  // -8192, so cell row 8192 leads to row 0. The sum still wraps at 65536 rows, not at the 16384
  // that the field can hold. An absolute row is read unsigned from the same bits.
  const Case cases[] = {
      // Row offset as signed 14 bits in the row field, column as a signed byte.
      {"ptgRefN back one row and column", {0x4C, 0xFF, 0xFF, 0xFF}, 3, 3, "C3"},
      {"ptgRefN forward", {0x4C, 0x02, 0xC0, 0x01}, 3, 3, "E6"},
      {"ptgRefN most negative row offset", {0x4C, 0x00, 0xA0, 0x00}, 8192, 0, "$A1"},
      {"ptgRefN wraps at 65536 rows", {0x4C, 0xFF, 0xFF, 0x00}, 0, 5, "F65536"},
      {"ptgRefN absolute", {0x4C, 0x05, 0x00, 0x03}, 3, 3, "$D$6"},
      {"ptgAreaN", {0x4D, 0x00, 0xC0, 0x01, 0x80, 0x00, 0x02}, 2, 2, "C3:$C4"},
  };
  for (const Case& c : cases) {
    auto tree = compiler_.ReadSharedTokens(*SharedRecord(c.tokens), 8, kBiff5, c.row, c.col);
    ASSERT_TRUE(tree) << c.what;
    std::string text;
    ASSERT_EQ(compiler_.FormulaTextAnsi(*tree, text), 1) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// The cells of a shared formula are placed from one tree read for the cell
// 0,0; every placed tree must be the one reading the tokens for that cell
// gives, in both layouts, for cells near the edges where offsets wrap.
TEST_F(TokenReaderTest, PlacedSharedTreesEqualTreesReadForTheCell) {
  struct Case {
    const char* what;
    Bytes tokens;
    int32_t version;
  };
  // Plain references stand beside the relative-offset ones because both can carry relative flags,
  // yet only ptgRefN and ptgAreaN may move with the cell. Placing by the flags alone would shift
  // the plain ones as well.
  const Case cases[] = {
      {"ptgRefN added", {0x4C, 0xFF, 0xFF, 0x01, 0xC0, 0x4C, 0x02, 0x00, 0xFE, 0x80, 0x03}, kBiff8},
      {"ptgRefN absolute parts", {0x4C, 0x02, 0x00, 0x07, 0x00, 0x4C, 2, 0, 1, 0x40, 0x05}, kBiff8},
      {"reference-class ptgRefN", {0x2C, 0x00, 0x00, 0x00, 0xC0}, kBiff8},
      {"ptgAreaN in SUM", {0x2D, 0, 0, 1, 0, 0, 0xC0, 0x0E, 0x80, 0x42, 1, 4, 0}, kBiff8},
      {"ptgAreaN wrapping", {0x6D, 0xFE, 0xFF, 0x03, 0, 0xFF, 0xC0, 0x02, 0xC0}, kBiff8},
      {"plain ptgRef and ptgArea",
       {0x44, 2, 0, 1, 0xC0, 0x25, 0, 0, 3, 0, 1, 0xC0, 2, 0xC0, 0x03},
       kBiff8},
      {"constants, text and a function",
       {0x1F, 0, 0,   0, 0,   0, 0,    0x04, 0x40, 0x4C, 1,    0,    0,  0xC0, 0x05, 0x17,
        2,    1, 'h', 0, 'i', 0, 0x08, 0x1E, 3,    0,    0x13, 0x41, 24, 0,    0x15, 0x03},
       kBiff8},
      {"attributes skipped", {0x4C, 0, 0, 1, 0xC0, 0x19, 0x10, 0, 0, 0x1E, 2, 0, 0x05}, kBiff8},
      {"BIFF5 ptgRefN added", {0x4C, 0xFF, 0xFF, 0xFF, 0x4C, 0x02, 0xC0, 0x01, 0x03}, kBiff5},
      {"BIFF5 ptgRefN extremes", {0x4C, 0x00, 0xE0, 0x80, 0x4C, 0xFF, 0xDF, 0x7F, 0x05}, kBiff5},
      {"BIFF5 ptgAreaN", {0x4D, 0x00, 0xC0, 0x01, 0x80, 0x00, 0x02}, kBiff5},
      {"BIFF5 absolute ptgRefN", {0x4C, 0x05, 0x00, 0x03}, kBiff5},
  };
  // The cells sit at the ends of the row and column ranges and around the sign limits of the BIFF5
  // offsets. For example, offsets -8192 and -128 read at 0,0 give row 57344 and column 128; placed
  // at 5,3 they must give 57349 and 131, the same as adding the offsets to 5,3 directly.
  const TXLSSharedBase cells[] = {{0, 0},       {5, 3},     {1, 255},     {65535, 0},
                                  {65535, 255}, {8192, 17}, {16383, 128}, {300, 254}};
  for (const Case& c : cases) {
    auto record = SharedRecord(c.tokens);
    // One shape serves all the cells of the loop, so placing must leave it unchanged; a shift left
    // behind by one cell would show up in the next.
    auto shape = compiler_.ReadSharedShape(*record, 8, c.version);
    ASSERT_TRUE(shape) << c.what;
    for (const TXLSSharedBase& cell : cells) {
      const std::string what =
          std::string(c.what) + " at " + std::to_string(cell.Row) + "," + std::to_string(cell.Col);
      auto read = compiler_.ReadSharedTokens(*record, 8, c.version, cell.Row, cell.Col);
      auto placed = compiler_.PlaceSharedShape(*shape, cell.Row, cell.Col);
      ASSERT_TRUE(read) << what;
      ASSERT_TRUE(placed) << what;
      // Checked here because ExpectSameTree compares the parent links of children but not that of
      // the root.
      EXPECT_EQ(placed->Parent, nullptr) << what;
      ExpectSameTree(*placed, *read, what);
    }
  }
}

// Arrays that cannot be read, and those with 3-D references (resolved as
// each cell reads them), give no shape.
TEST_F(TokenReaderTest, SharedShapesOfUnreadableAndSheetArrays) {
  // With the entry registered the 3-D arrays are readable, as the first check shows, so the
  // missing shape is due to the 3-D token itself. The second array hides that token behind another
  // operand inside a SUM.
  ASSERT_EQ(table_->RegisterAt(1, 1, 1), 1);
  EXPECT_TRUE(
      compiler_.ReadSharedTokens(*SharedRecord({0x3A, 0, 0, 2, 0, 1, 0xC0}), 8, kBiff8, 1, 1));
  EXPECT_FALSE(compiler_.ReadSharedShape(*SharedRecord({0x3A, 0, 0, 2, 0, 1, 0xC0}), 8, kBiff8));
  EXPECT_FALSE(compiler_.ReadSharedShape(
      *SharedRecord({0x1E, 1, 0, 0x3B, 0, 0, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0x42, 2, 4, 0}), 8,
      kBiff8));
  // The last two arrays are plain failures: an addition with one operand, and a ptgRefN that ends
  // before its column field.
  EXPECT_FALSE(compiler_.ReadSharedShape(*SharedRecord({0x1E, 1, 0, 0x03}), 8, kBiff8));
  EXPECT_FALSE(compiler_.ReadSharedShape(*SharedRecord({0x4C, 1, 0}), 8, kBiff8));
}

}  // namespace
}  // namespace tarnwick
