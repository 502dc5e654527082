// XF records: the 43-digit keys of BIFF8 and BIFF5 bodies, the BIFF5
// conversion, the font numbering that skips 4 and short bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_body.h"
#include "styles/xf_key.h"
#include "styles/xf_list.h"
#include "support/biff_builder.h"

namespace tarnwick {
namespace {

using test::BodyOf;
using test::ByteWriter;
using test::kBiff5;
using test::kBiff8;

// Turns XF record bodies into 43-digit keys and checks them digit by digit. Biff8Xf and Biff5Xf
// lay out the 20-byte and 16-byte bodies, and XfCase pairs a body with its expected key. Each case
// goes through ReadXF on an empty list and through XFKeyFromRecord directly, and both must give
// the same key. BIFF5 bodies have to come out in the BIFF8 field layout, so one key format serves
// both versions. The last test reads many records into one list to check indexes and use counts.
std::vector<uint8_t> Biff8Xf(uint16_t font, uint16_t format, uint16_t flags, uint8_t alignment,
                             uint8_t rotation, uint8_t indent, uint8_t used, uint32_t border1,
                             uint32_t border2, uint16_t fill) {
  ByteWriter w;
  w.U16(font).U16(format).U16(flags).U8(alignment).U8(rotation).U8(indent).U8(used);
  w.U32(border1).U32(border2).U16(fill);
  return w.Data();
}

std::vector<uint8_t> Biff5Xf(uint16_t font, uint16_t format, uint16_t flags, uint8_t alignment,
                             uint8_t orientation, uint32_t at8, uint32_t at12) {
  ByteWriter w;
  w.U16(font).U16(format).U16(flags).U8(alignment).U8(orientation).U32(at8).U32(at12);
  return w.Data();
}

struct XfCase {
  const char* what;
  int version;
  std::vector<uint8_t> body;
  std::u16string key;
};

TEST(XfRecordTest, BodiesGiveTheirKeys) {
  // The low four bits of the flags word become digit 9 and the upper twelve the parent, so 0xFFF4
  // gives 4 and 0FFF. The top six bits of border word 2 are split off as the fill pattern:
  // 0x04123456 gives 00123456 and 01. Fields that a short body does not reach read as zero.
  const std::vector<XfCase> cases = {
      // font 5 -> 4, format 14, locked, parent 0, own flags 0x05 in bits
      // 2-7 of byte 9, fill pattern 1 in the top bits of border word 2.
      {"biff8 cell XF", kBiff8,
       Biff8Xf(5, 14, 0x0001, 0x20, 0x2D, 0x12, 0x05 << 2, 0x11223344, 0x04123456, 0x20C0),
       u"0004000E10000202D1211223344001234560120C005"},
      // style XF, parent 0xFFF, every own flag, every border bit.
      {"biff8 style XF", kBiff8, Biff8Xf(3, 164, 0xFFF4, 0, 0, 0, 0xFC, 0, 0xFFFFFFFF, 0),
       u"000300A440FFF0000000000000003FFFFFF3F00003F"},
      {"biff8 font 4 stays", kBiff8, Biff8Xf(4, 0, 0, 0, 0, 0, 0, 0, 0, 0),
       u"0004000000000000000000000000000000000000000"},
      {"biff8 font 6 lowered", kBiff8, Biff8Xf(6, 0, 0, 0, 0, 0, 0, 0, 0, 0),
       u"0005000000000000000000000000000000000000000"},
      {"biff8 stacked text", kBiff8, Biff8Xf(0, 0, 0x0003, 0, 0xFF, 0, 0, 0, 0, 0),
       u"000000003000000FF00000000000000000000000000"},
      // font 1, format 22, locked, parent 1, orientation 2 and every own
      // flag in byte 7; fill and bottom border at 8, the other lines at 12.
      {"biff5 cell XF", kBiff5, Biff5Xf(1, 22, 0x0011, 0x21, 0xFE, 0x555120C0, 0x091120D1),
       u"0001001610001215A0009115132000015101120C03F"},
      {"biff5 orientation 0", kBiff5, Biff5Xf(0, 0, 0, 0, 0, 0, 0),
       u"0000000000000000000000000000000000000000000"},
      {"biff5 orientation 1", kBiff5, Biff5Xf(0, 0, 0, 0, 1, 0, 0),
       u"000000000000000FF00000000000000000000000000"},
      {"biff5 orientation 2", kBiff5, Biff5Xf(0, 0, 0, 0, 2, 0, 0),
       u"0000000000000005A00000000000000000000000000"},
      {"biff5 orientation 3", kBiff5, Biff5Xf(0, 0, 0, 0, 3, 0, 0),
       u"000000000000000B400000000000000000000000000"},
      {"biff5 font 5 lowered", kBiff5, Biff5Xf(5, 0, 0, 0, 0, 0, 0),
       u"0004000000000000000000000000000000000000000"},
      {"biff8 short body", kBiff8, ByteWriter().U16(5).U16(14).Data(),
       u"0004000E00000000000000000000000000000000000"},
      {"biff5 short body", kBiff5, ByteWriter().U16(1).U16(15).U16(1).U8(0).U8(2).Data(),
       u"0001000F10000005A00000000000000000000000000"},
  };
  for (const XfCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the typed test data: a lost or doubled digit stops here instead of appearing as a
    // wrong field.
    ASSERT_EQ(c.key.size(), 43u);
    TXLSXFList xfs;
    EXPECT_EQ(xfs.ReadXF(BodyOf(c.body), c.version), 1);
    ASSERT_EQ(xfs.Count(), 1);
    EXPECT_EQ(xfs.KeyAt(0), c.key);
    EXPECT_EQ(XFKeyFromRecord(BodyOf(c.body), c.version), c.key);
  }
}

TEST(XfRecordTest, BiffFiveOrientationMapsToRotation) {
  const struct {
    uint8_t orientation;
    uint32_t rotation;
  } cases[] = {{0, 0}, {1, 255}, {2, 90}, {3, 180}, {0xFE, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::u16string key =
        XFKeyFromRecord(BodyOf(Biff5Xf(0, 0, 0, 0, c.orientation, 0, 0)), kBiff5);
    EXPECT_EQ(ReadHexField(key, xf_key::kRotation), c.rotation);
    EXPECT_EQ(ReadHexField(key, xf_key::kIndent), 0u);
  }
}

TEST(XfRecordTest, EachRecordTakesTheNextIndex) {
  TXLSXFList xfs;
  for (uint16_t format = 0; format < 20; ++format) {
    // The format differs in each record, which makes it a marker for the index the record was
    // stored at.
    EXPECT_EQ(xfs.ReadXF(BodyOf(Biff8Xf(0, format, 0, 0, 0, 0, 0, 0, 0, 0)), kBiff8), 1);
  }
  EXPECT_EQ(xfs.XFRecordsRead(), 20);
  ASSERT_EQ(xfs.Count(), 20);
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(ReadHexField(xfs.KeyAt(i), xf_key::kNumFormat), i);
  // Counted entries start with one use, fixed ones with none.
  EXPECT_EQ(xfs.EntryAt(15)->UseCount, 0);
  // The first 16 entries are fixed, so index 16 is the first whose uses are counted.
  EXPECT_EQ(xfs.EntryAt(16)->UseCount, 1);
}

}  // namespace
}  // namespace tarnwick
