// The record body buffer: its bounded little-endian reads, its texts and
// the three forms of length-prefixed strings, and the record group on the
// hash table.
#include "base/blob.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/blob_array.h"

namespace tarnwick {
namespace {

std::unique_ptr<TXLSBlob> BlobOf(const std::vector<uint8_t>& bytes) {
  auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(blob->Data(), bytes.data(), bytes.size());
  blob->SetDataLength(static_cast<uint32_t>(bytes.size()));
  return blob;
}

TEST(Blob, CapacityAndClampedDataLength) {
  TXLSBlob none(0);
  EXPECT_EQ(none.Capacity(), 0u);
  EXPECT_EQ(none.Data(), nullptr);
  none.SetDataLength(5);
  EXPECT_EQ(none.DataLength(), 0u);
  EXPECT_EQ(none.ReadLong(0), 0u);

  TXLSBlob blob(10);
  EXPECT_EQ(blob.Capacity(), 10u);
  EXPECT_NE(blob.Data(), nullptr);
  EXPECT_EQ(blob.DataLength(), 0u);
  blob.SetDataLength(11);
  EXPECT_EQ(blob.DataLength(), 10u);
  blob.SetDataLength(4);
  EXPECT_EQ(blob.DataLength(), 4u);
}

// A blob can read bytes it does not own; Own copies them into a buffer of
// its own, after which the lender's bytes may change.
TEST(Blob, BorrowedBytesAndTheirCopy) {
  uint8_t lent[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  TXLSBlob blob(2);
  blob.Borrow(lent + 1, 4, 77);
  EXPECT_EQ(blob.Data(), lent + 1);
  EXPECT_EQ(blob.Capacity(), 4u);
  EXPECT_EQ(blob.DataLength(), 4u);
  EXPECT_EQ(blob.StreamOffset(), 77u);
  EXPECT_EQ(blob.ReadLong(0), 0x05040302u);
  EXPECT_EQ(blob.ReadByte(4), 0);  // the lender's next byte is not the body's

  ASSERT_TRUE(blob.Own());
  EXPECT_NE(blob.Data(), lent + 1);
  std::memset(lent, 0xEE, sizeof lent);
  EXPECT_EQ(blob.ReadLong(0), 0x05040302u);
  EXPECT_EQ(blob.DataLength(), 4u);
  EXPECT_EQ(blob.StreamOffset(), 77u);
  const uint8_t* own = blob.Data();
  EXPECT_TRUE(blob.Own());  // nothing left to copy
  EXPECT_EQ(blob.Data(), own);

  // Renewed after a Borrow, the blob writes into a buffer of its own again.
  blob.Borrow(lent, 6, 0);
  blob.Renew(3);
  EXPECT_NE(blob.Data(), lent);
  EXPECT_EQ(blob.Capacity(), 3u);
  EXPECT_EQ(blob.DataLength(), 0u);
}

TEST(Blob, LittleEndianReads) {
  const auto blob = BlobOf({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFF,
                            0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF});
  EXPECT_EQ(blob->ReadByte(0), 0x01);
  EXPECT_EQ(blob->ReadByte(8), 0xFF);
  EXPECT_EQ(blob->ReadWord(0), 0x0201);
  EXPECT_EQ(blob->ReadWord(7), 0xFF08);
  EXPECT_EQ(blob->ReadLong(1), 0x05040302u);
  EXPECT_EQ(static_cast<int32_t>(blob->ReadLong(8)), -1);
  EXPECT_EQ(blob->ReadDouble(12), -1.0);
}

// A value that does not lie wholly inside DataLength reads as 0, also when
// the buffer's capacity would hold it.
TEST(Blob, ReadsPastDataLengthGiveZero) {
  auto blob = std::make_unique<TXLSBlob>(16);
  std::memset(blob->Data(), 0xAB, 16);
  blob->SetDataLength(6);
  struct Case {
    uint32_t offset;
    uint32_t byte, word, dword;
    bool has4;
  };
  const Case cases[] = {
      {0, 0xAB, 0xABAB, 0xABABABAB, true},
      {2, 0xAB, 0xABAB, 0xABABABAB, true},
      {3, 0xAB, 0xABAB, 0, false},
      {4, 0xAB, 0xABAB, 0, false},
      {5, 0xAB, 0, 0, false},
      {6, 0, 0, 0, false},
      {0xFFFFFFFF, 0, 0, 0, false},
      {0xFFFFFFFE, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(blob->ReadByte(c.offset), c.byte);
    EXPECT_EQ(blob->ReadWord(c.offset), c.word);
    EXPECT_EQ(blob->ReadLong(c.offset), c.dword);
    EXPECT_EQ(blob->Has(c.offset, 4), c.has4);
  }
  EXPECT_EQ(blob->ReadDouble(0), 0.0);
  EXPECT_TRUE(blob->Has(6, 0));
  EXPECT_FALSE(blob->Has(7, 0));
  EXPECT_FALSE(blob->Has(1, std::numeric_limits<uint32_t>::max()));
}

TEST(Blob, TextsTakeOnlyTheBytesPresent) {
  // "A", e-acute and the euro sign of Windows-1252, then UTF-16 "Zé" and an
  // odd byte.
  const auto blob = BlobOf({'A', 0xE9, 0x80, 'Z', 0x00, 0xE9, 0x00, 0x41});
  EXPECT_EQ(blob->ReadAnsiText(0, 3), u"A\u00E9\u20AC");
  EXPECT_EQ(blob->ReadAnsiText(1, 0), u"");
  EXPECT_EQ(blob->ReadAnsiText(6, 10), std::u16string(u"\0A", 2));
  EXPECT_EQ(blob->ReadAnsiText(8, 1), u"");
  EXPECT_EQ(blob->ReadWideText(3, 4), u"Z\u00E9");
  EXPECT_EQ(blob->ReadWideText(3, 5), u"Z\u00E9");  // odd last byte ignored
  EXPECT_EQ(blob->ReadWideText(3, 0), u"");
  EXPECT_EQ(blob->ReadWideText(3, 100), u"Z\u00E9");  // 5 bytes present
  EXPECT_EQ(blob->ReadWideText(7, 2), u"");
  EXPECT_EQ(blob->ReadWideText(100, 2), u"");
}

// The three forms the handlers use, each also cut short by the body's end:
// the text holds what is present and the position moves as the count says.
TEST(Blob, ReadStringForms) {
  using Bytes = std::vector<uint8_t>;
  struct Case {
    const char* name;
    Bytes bytes;
    bool short_length;
    bool has_options;
    std::u16string text;
    uint32_t end;
  };
  const Case cases[] = {
      {"BIFF8 16-bit count, UTF-16",
       {3, 0, 1, 'a', 0, 'b', 0, 0xAC, 0x20, 'x'},
       false,
       true,
       u"ab\u20AC",
       9},
      {"BIFF8 16-bit count, 8-bit", {3, 0, 0, 'a', 'b', 0x80, 'x'}, false, true, u"ab\u20AC", 6},
      {"BIFF8 8-bit count, UTF-16", {2, 1, 'h', 0, 'i', 0}, true, true, u"hi", 6},
      {"BIFF8 8-bit count, 8-bit", {2, 0, 'h', 'i'}, true, true, u"hi", 4},
      {"BIFF8 other option bits ignored", {1, 0, 0x0C, 'q'}, false, true, u"q", 4},
      {"BIFF5 8-bit count", {2, 1, 'h'}, true, false, u"\x01h", 3},
      {"BIFF5 16-bit count", {2, 0, 'h', 'i'}, false, false, u"hi", 4},
      {"empty", {0, 0, 1}, false, true, u"", 3},
      {"UTF-16 cut short", {4, 0, 1, 'a', 0, 'b'}, false, true, u"a", 11},
      {"8-bit cut short", {200, 0, 'a', 'b'}, true, true, u"ab", 202},
      {"count cut short", {7}, false, true, u"", 3},
      {"nothing", {}, true, true, u"", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto blob = BlobOf(c.bytes);
    uint32_t position = 0;
    EXPECT_EQ(blob->ReadString(position, c.short_length, c.has_options), c.text);
    EXPECT_EQ(position, c.end);
  }
}

TEST(Blob, ReadStringStartsAtPositionAndSaturates) {
  const auto blob = BlobOf({0xFF, 0xFF, 2, 0, 0, 'o', 'k', 0xFF, 0xFF, 0x01});
  uint32_t position = 2;
  EXPECT_EQ(blob->ReadString(position, false, true), u"ok");
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(blob->ReadString(position, false, true), u"");
  EXPECT_EQ(position, 7u + 3 + 2 * 0xFFFF);
  position = std::numeric_limits<uint32_t>::max() - 1;
  EXPECT_EQ(blob->ReadString(position, false, true), u"");
  EXPECT_EQ(position, std::numeric_limits<uint32_t>::max());
}

TEST(BlobArray, PositionsKeyedByDecimalText) {
  TXLSBlobArray group;
  EXPECT_EQ(group.Blob(0), nullptr);
  group.SetBlob(0, nullptr);  // an empty record holds no blob
  group.SetBlob(1, BlobOf({1}));
  group.SetBlob(12, BlobOf({2, 3}));
  EXPECT_EQ(group.Count(), 3u);
  EXPECT_EQ(group.Blob(0), nullptr);
  ASSERT_NE(group.Blob(1), nullptr);
  EXPECT_EQ(group.Blob(1)->ReadByte(0), 1);
  EXPECT_EQ(group.Blob(2), nullptr);
  EXPECT_TRUE(group.Contains(u"12"));
  EXPECT_EQ(group.Blob(12)->ReadWord(0), 0x0302);

  group.SetBlob(12, BlobOf({9}));  // replaces (and destroys) the body there
  EXPECT_EQ(group.Count(), 3u);
  EXPECT_EQ(group.Blob(12)->DataLength(), 1u);
  EXPECT_EQ(group.Blob(12)->ReadByte(0), 9);
  group.SetBlob(1, nullptr);
  EXPECT_EQ(group.Blob(1), nullptr);
}

}  // namespace
}  // namespace tarnwick
