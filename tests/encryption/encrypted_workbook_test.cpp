// Whole reads of encrypted workbooks: those encrypted with the default
// password read exactly like their unencrypted twins (LibreOffice's
// structure-protected workbook, and streams the test encryptor builds for
// each RC4 method with values across 1024-byte block boundaries); any other
// encryption, and every damaged or cut FILEPASS, ends the read with -4
// before a sheet exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "model/cell_ref.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "reader/rc4_decryptor.h"
#include "reader/workbook_reader.h"
#include "support/biff_builder.h"
#include "support/cfb_writer.h"
#include "support/fixtures.h"
#include "support/rc4_encryptor.h"
#include "support/value_printer.h"

namespace tarnwick {
namespace {

using test::BiffBuilder;
using test::FilePassBody;
using test::Rc4Params;
using test::ValueText;
namespace biff = test::biff;

struct ReadResult {
  TXLSRef<TXLSWorkbook> book{new TXLSWorkbook};
  int result = 0;
};

ReadResult ReadFixture(const std::string& name) {
  ReadResult read;
  const std::string path = test::FixturePath(name);
  read.result = OpenWorkbook(*read.book, std::u16string(path.begin(), path.end()));
  return read;
}

ReadResult ReadBytes(std::vector<uint8_t> file) {
  ReadResult read;
  int format = 0;
  read.result = ReadCodeNumber(ReadWorkbookBuffer(*read.book, std::move(file), format).Code());
  return read;
}

std::string Text(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

// Every sheet's name and, for each existing cell, its coordinates, its
// effective XF and its value as the range interface gives it.
std::vector<std::string> Contents(TXLSWorkbook& book) {
  std::vector<std::string> lines;
  IXLSWorkSheets& sheets = book.Worksheets();
  for (int i = 1; i <= sheets.Count(); ++i) {
    IXLSWorksheet& sheet = *sheets.Item(i);
    lines.push_back("sheet " + Text(sheet.Name()));
    std::vector<std::pair<int, int>> cells;
    sheet.CellHeap().VisitCells(0, 0, MaxRow, MaxCol, [&](TXLSCellRef& cell) {
      cells.emplace_back(cell.Row, cell.Col);
      return 1;
    });
    for (auto [row, col] : cells) {
      lines.push_back(std::to_string(row) + "," + std::to_string(col) + " xf " +
                      std::to_string(sheet.GetEffectiveXF(row, col)) + " " +
                      ValueText(sheet.Cells()->Item(row + 1, col + 1)->Value()));
    }
  }
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(EncryptedWorkbook, StructureProtectedLibreOfficeWorkbookReadsLikeItsTwin) {
  ReadResult encrypted = ReadFixture("lo_structure_protected.xls");
  ReadResult plain = ReadFixture("lo_structure_unprotected.xls");
  ASSERT_EQ(encrypted.result, 1);
  ASSERT_EQ(plain.result, 1);
  const std::vector<std::string> contents = Contents(*plain.book);
  EXPECT_EQ(Contents(*encrypted.book), contents);
  EXPECT_EQ(encrypted.book->FileFormat(), 2);
  // The twin holds what its producer wrote, so the comparison is not empty.
  EXPECT_TRUE(Contains(contents, "sheet Guarded"));
  EXPECT_TRUE(Contains(contents, "1,0 xf 15 s:Hello"));
  EXPECT_TRUE(Contains(contents, "1,1 xf 15 n:12.5"));
  EXPECT_TRUE(Contains(contents, "1,2 xf 15 n:25"));
  EXPECT_TRUE(Contains(contents, "2,0 xf 21 d:45366"));
}

TEST(EncryptedWorkbook, WorkbookWithARealPasswordIsRefused) {
  ReadResult read = ReadFixture("lo_password_secret.xls");
  EXPECT_EQ(read.result, kReadEncrypted);
  EXPECT_EQ(read.book->Worksheets().Count(), 0);
}

std::u16string LongText(size_t count, char16_t first) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text += static_cast<char16_t>(first + i % 26);
  return text;
}

// A plain workbook of two sheets whose records cross many 1024-byte blocks:
// an SST of several blocks cut into CONTINUE records, a LABEL of 2500
// characters, UTF-16 text, numbers, a date format and a formula.
BiffBuilder PlainWorkbook(uint16_t version = biff::kBiff8) {
  BiffBuilder b(version);
  b.Bof(version, biff::kGlobals);
  b.Window1(0);
  for (int i = 0; i < 5; ++i) b.Font(200, u"Arial");
  b.Format(164, u"d/m/yyyy");
  for (int i = 0; i < 16; ++i) b.Xf(0, 0, true);
  b.Xf(0, 0);                 // 16: General
  b.Xf(0, 164, false, 0x01);  // 17: date, its own number format
  b.BoundSheet(u"First");
  b.BoundSheet(u"Second");
  std::vector<std::u16string> strings;
  for (int i = 0; i < 60; ++i)
    strings.push_back(LongText(90 + i, static_cast<char16_t>(u'a' + i % 3)));
  strings.push_back(u"\u00C5ngstr\u00F6m \u20AC \u4E2D\u6587");
  b.Sst(strings, 1500);
  b.Eof();

  b.Bof(version, biff::kWorksheet);
  b.Label(1, 0, 16, LongText(2500, u'A'));
  b.Number(1, 1, 16, 12.5);
  b.Rk(1, 2, 16, 0x192);  // 100 as an integer RK
  b.LabelSst(2, 0, 16, 5);
  b.LabelSst(2, 1, 16, 60);
  b.Number(2, 2, 17, 45366);
  const uint8_t tokens[] = {0x1E, 3, 0, 0x1E, 4, 0, 0x03};  // 3 + 4
  b.Formula(2, 3, 16, tokens, 7);
  b.Eof();

  b.Bof(version, biff::kWorksheet);
  b.MulRk(1, 0, {{16, 0x3FF00000}, {16, 0x193}, {16, 0xFFFFFFFE}});
  b.Label(2, 4, 16, u"\u0416\u0443\u043A \u2603");
  b.Eof();
  return b;
}

struct MethodCase {
  const char* name;
  Rc4Params params;
};

std::vector<MethodCase> Methods() {
  Rc4Params md5;
  md5.method = Rc4Params::Method::kRc4;
  Rc4Params capi40;
  capi40.key_bits = 40;
  Rc4Params capi40_as_zero;
  capi40_as_zero.key_bits = 0;
  capi40_as_zero.major = 2;
  Rc4Params capi56;
  capi56.key_bits = 56;
  capi56.major = 3;
  Rc4Params capi128;
  capi128.key_bits = 128;
  return {{"RC4 (MD5)", md5},
          {"CryptoAPI 40-bit", capi40},
          {"CryptoAPI key size 0, version 2", capi40_as_zero},
          {"CryptoAPI 56-bit, version 3", capi56},
          {"CryptoAPI 128-bit", capi128}};
}

TEST(EncryptedWorkbook, EachMethodReadsExactlyLikeThePlainStream) {
  const BiffBuilder plain = PlainWorkbook();
  ASSERT_GT(plain.Size(), 8 * TRC4Decryptor::kBlockSize);
  ReadResult expected = ReadBytes(test::WorkbookFile(plain));
  ASSERT_EQ(expected.result, 1);
  const std::vector<std::string> contents = Contents(*expected.book);
  ASSERT_EQ(contents.size(), 13u);
  EXPECT_EQ(contents[0], "sheet First");
  EXPECT_EQ(contents[1], "1,0 xf 16 s:" + WideToUtf8(LongText(2500, u'A')));
  EXPECT_TRUE(
      Contains(contents, "2,1 xf 16 s:" + WideToUtf8(u"\u00C5ngstr\u00F6m \u20AC \u4E2D\u6587")));
  EXPECT_TRUE(Contains(contents, "2,2 xf 17 d:45366"));
  EXPECT_TRUE(Contains(contents, "2,3 xf 16 n:7"));
  EXPECT_TRUE(Contains(contents, "sheet Second"));

  for (const MethodCase& c : Methods()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> stream = test::EncryptStream(plain.Bytes(), c.params);
    // The long label is not in the clear.
    const std::vector<uint8_t> clear = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_EQ(std::search(stream.begin(), stream.end(), clear.begin(), clear.end()), stream.end());
    ReadResult read = ReadBytes(test::EncryptedWorkbookFile(stream));
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(Contents(*read.book), contents);
    EXPECT_EQ(read.book->Worksheets().Item(1)->Index(), 1);
  }
}

// Each refusal ends the read at the FILEPASS, right after the globals BOF:
// -4 and no sheet, nothing decrypted with a wrong key handed on.
void ExpectRefused(const std::vector<uint8_t>& stream) {
  ReadResult read = ReadBytes(test::EncryptedWorkbookFile(stream));
  EXPECT_EQ(read.result, kReadEncrypted);
  EXPECT_EQ(read.book->Worksheets().Count(), 0);
}

TEST(EncryptedWorkbook, AnotherPasswordIsRefused) {
  const BiffBuilder plain = PlainWorkbook();
  for (MethodCase c : Methods()) {
    SCOPED_TRACE(c.name);
    c.params.password = u"secret";
    ExpectRefused(test::EncryptStream(plain.Bytes(), c.params));
  }
}

TEST(EncryptedWorkbook, ADamagedVerifierIsRefused) {
  const BiffBuilder plain = PlainWorkbook();
  for (const MethodCase& c : Methods()) {
    SCOPED_TRACE(c.name);
    test::FilePassLayout at;
    std::vector<uint8_t> body = FilePassBody(c.params, &at);
    body[at.encrypted_verifier_hash + 3] ^= 0x40;
    ExpectRefused(test::EncryptStream(plain.Bytes(), c.params, body));
  }
}

TEST(EncryptedWorkbook, EveryTruncationOfTheFilePassIsRefused) {
  const BiffBuilder plain = PlainWorkbook();
  for (const MethodCase& c : Methods()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> body = FilePassBody(c.params);
    for (size_t length = 0; length < body.size(); ++length) {
      SCOPED_TRACE(length);
      ExpectRefused(test::EncryptStream(plain.Bytes(), c.params, std::span(body).first(length)));
    }
  }
}

TEST(EncryptedWorkbook, MethodsThatAreNotDecryptedAreRefused) {
  const BiffBuilder plain = PlainWorkbook();
  Rc4Params params;
  // XOR obfuscation: type 0, key, verifier.
  const uint8_t xor_body[] = {0, 0, 0x1F, 0xA4, 0x3C, 0x88};
  ExpectRefused(test::EncryptStream(plain.Bytes(), params, xor_body));
  // An RC4 CryptoAPI header that names another cipher.
  test::FilePassLayout at;
  std::vector<uint8_t> other_cipher = FilePassBody(params, &at);
  test::PutLe32(other_cipher, at.key_bits - 8, 0x6610);
  ExpectRefused(test::EncryptStream(plain.Bytes(), params, other_cipher));
  // BIFF5 workbooks know no RC4: a FILEPASS there is refused whatever it
  // holds.
  const BiffBuilder biff5 = PlainWorkbook(biff::kBiff5);
  ReadResult read =
      ReadBytes(test::EncryptedWorkbookFile(test::EncryptStream(biff5.Bytes(), params)));
  EXPECT_EQ(read.result, kReadEncrypted);
  EXPECT_EQ(read.book->Worksheets().Count(), 0);
}

}  // namespace
}  // namespace tarnwick
