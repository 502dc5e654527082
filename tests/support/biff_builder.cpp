// Record layouts of the test-only BIFF stream writer.
#include "support/biff_builder.h"

#include "support/cfb_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace tarnwick::test {

namespace {

// Empty text fits, so it is written in the 8-bit form.
bool FitsLatin1(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

// The high 32 bits of a double when its low 34 bits are zero.
bool HighWordRk(double value, uint32_t& rk) {
  // The mask covers the low word and the two lowest bits of the high word, because an RK keeps its
  // flags in those two bits. Both stay 0 here, meaning a double that is not divided by 100: 0.125
  // gives 0x3FC00000.
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  if ((bits & 0x3FFFFFFFFull) != 0) return false;
  rk = static_cast<uint32_t>(bits >> 32);
  return true;
}

bool SmallInteger(double value, int32_t& n) {
  // The range is that of a signed 30-bit integer, -2^29 to 2^29 - 1. The negated comparison also
  // turns NaN away, before the cast that could not represent it.
  if (!(value >= -536870912.0 && value <= 536870911.0) || value != std::floor(value)) return false;
  n = static_cast<int32_t>(value);
  return true;
}

}  // namespace

ByteWriter& ByteWriter::U8(uint8_t v) {
  data_.push_back(v);
  return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v) {
  // Low byte first whatever the host's byte order: 0x0809 becomes 09 08. U32 and F64 build on this
  // order.
  data_.push_back(static_cast<uint8_t>(v));
  data_.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

ByteWriter& ByteWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v));
  return U16(static_cast<uint16_t>(v >> 16));
}

ByteWriter& ByteWriter::NoSavedResult() {
  // A last word of 0xFFFF cannot occur in a finite double, so a reader can tell these 8 bytes from
  // a number; the leading 3 then selects the empty-text result.
  return U8(3).U8(0).U8(0).U8(0).U8(0).U8(0).U16(0xFFFF);
}

ByteWriter& ByteWriter::F64(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  U32(static_cast<uint32_t>(bits));
  return U32(static_cast<uint32_t>(bits >> 32));
}

ByteWriter& ByteWriter::Latin1(std::u16string_view text) {
  // Characters above 0xFF lose their high byte, U+03A9 becoming A9, so callers that must keep them
  // use Utf16.
  for (char16_t c : text) U8(static_cast<uint8_t>(c));
  return *this;
}

ByteWriter& ByteWriter::Utf16(std::u16string_view text) {
  for (char16_t c : text) U16(static_cast<uint16_t>(c));
  return *this;
}

ByteWriter& ByteWriter::Raw(std::span<const uint8_t> bytes) {
  // The bytes must not come from this writer's own Data(), since inserting may move the vector's
  // storage.
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

BiffBuilder& BiffBuilder::Record(uint16_t id, std::span<const uint8_t> body) {
  // The size field has 16 bits, so a longer body would get a wrong length and every later record
  // would be misread. Bodies above kMaxBody are let through for tests that want them.
  if (body.size() > 0xFFFF) throw std::length_error("record body longer than 65535 bytes");
  ByteWriter header;
  header.U16(id).U16(static_cast<uint16_t>(body.size()));
  stream_.insert(stream_.end(), header.Data().begin(), header.Data().end());
  stream_.insert(stream_.end(), body.begin(), body.end());
  return *this;
}

BiffBuilder& BiffBuilder::RecordWithContinue(uint16_t id, std::span<const uint8_t> body,
                                             size_t limit) {
  // An empty body still yields one record. The limit must be at least 1, as the loop advances by
  // it. With the default limit, 20000 bytes become records of 8224, 8224 and 3552 bytes.
  size_t first = std::min(body.size(), limit);
  Record(id, body.subspan(0, first));
  for (size_t pos = first; pos < body.size(); pos += limit) {
    Record(biff::kContinue, body.subspan(pos, std::min(limit, body.size() - pos)));
  }
  return *this;
}

BiffBuilder& BiffBuilder::Bof(uint16_t version, uint16_t type) {
  ByteWriter w;
  w.U16(version).U16(type);
  // The layout follows the argument and not version_: 16 body bytes from BIFF8 on, 8 before.
  if (version >= biff::kBiff8) {
    w.U16(0x0DBB).U16(0x07CC).U32(0).U32(0x00000006);
  } else {
    w.U16(0x096C).U16(0x07C9);
  }
  return Record(biff::kBof, w.Data());
}

BiffBuilder& BiffBuilder::Eof() {
  return Record(biff::kEof, {});
}

// The count is in characters, not bytes, and is cut to its field: 256 characters with a short
// count would be written as 0. Callers keep names to 255 characters.
void BiffBuilder::PutString(ByteWriter& w, std::u16string_view text, bool long_count) const {
  if (long_count) {
    w.U16(static_cast<uint16_t>(text.size()));
  } else {
    w.U8(static_cast<uint8_t>(text.size()));
  }
  if (!Biff8()) {
    w.Latin1(text);
  } else if (FitsLatin1(text)) {
    w.U8(0).Latin1(text);
  } else {
    w.U8(1).Utf16(text);
  }
}

BiffBuilder& BiffBuilder::BoundSheet(std::u16string_view name, uint8_t type, uint8_t visibility) {
  // Must be taken before Record appends anything: the 4 bytes skip the record header, and the
  // position is the first field of the body.
  boundsheet_offsets_.push_back(stream_.size() + 4);
  ByteWriter w;
  w.U32(0).U8(visibility).U8(type);
  PutString(w, name, false);
  return Record(biff::kBoundSheet, w.Data());
}

BiffBuilder& BiffBuilder::Sst(const std::vector<std::u16string>& strings, size_t limit) {
  // The bodies are collected first and written at the end, because a record header needs the final
  // length. One body exists from the start, so an empty list still gives a record with its two
  // counts.
  std::vector<ByteWriter> records(1);
  records[0].U32(static_cast<uint32_t>(strings.size())).U32(static_cast<uint32_t>(strings.size()));
  for (const std::u16string& s : strings) {
    const bool wide = !FitsLatin1(s);
    const size_t char_size = wide ? 2 : 1;
    // The 3-byte header and the first character stay together.
    const size_t head = 3 + (s.empty() ? 0 : char_size);
    // The limit must be at least 5, room for a header and one wide character in an empty body.
    if (records.back().Size() + head > limit) records.emplace_back();
    records.back().U16(static_cast<uint16_t>(s.size())).U8(wide ? 1 : 0);
    size_t done = 0;
    while (true) {
      // The division rounds down, so a wide character is never split. With limit 20 and ten wide
      // characters, the first body has 8 + 3 bytes used and room for 4; the CONTINUE holds the
      // option byte and the other 6.
      const size_t room = (limit - records.back().Size()) / char_size;
      const size_t n = std::min(room, s.size() - done);
      const std::u16string_view part = std::u16string_view(s).substr(done, n);
      if (wide) {
        records.back().Utf16(part);
      } else {
        records.back().Latin1(part);
      }
      done += n;
      // Tested after writing, so an empty string passes once with n = 0 and a string that ends
      // exactly at the limit opens no extra CONTINUE.
      if (done == s.size()) break;
      records.emplace_back();
      records.back().U8(wide ? 1 : 0);
    }
  }
  Record(biff::kSst, records[0].Data());
  for (size_t i = 1; i < records.size(); ++i) Record(biff::kContinue, records[i].Data());
  return *this;
}

BiffBuilder& BiffBuilder::LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index) {
  ByteWriter w;
  w.U16(row).U16(col).U16(xf).U32(index);
  return Record(biff::kLabelSst, w.Data());
}

BiffBuilder& BiffBuilder::Number(uint16_t row, uint16_t col, uint16_t xf, double value) {
  ByteWriter w;
  w.U16(row).U16(col).U16(xf).F64(value);
  return Record(biff::kNumber, w.Data());
}

BiffBuilder& BiffBuilder::Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk) {
  ByteWriter w;
  w.U16(row).U16(col).U16(xf).U32(rk);
  return Record(biff::kRk, w.Data());
}

BiffBuilder& BiffBuilder::MulRk(uint16_t row, uint16_t first_col,
                                const std::vector<RkCell>& cells) {
  ByteWriter w;
  w.U16(row).U16(first_col);
  for (const RkCell& c : cells) w.U16(c.xf).U32(c.rk);
  // The last column closes the record and is derived from the count: first_col 2 with 3 cells
  // gives 4. At least one cell is needed, or it would lie before the first column. MulBlank works
  // the same way.
  w.U16(static_cast<uint16_t>(first_col + cells.size() - 1));
  return Record(biff::kMulRk, w.Data());
}

BiffBuilder& BiffBuilder::Blank(uint16_t row, uint16_t col, uint16_t xf) {
  ByteWriter w;
  w.U16(row).U16(col).U16(xf);
  return Record(biff::kBlank, w.Data());
}

BiffBuilder& BiffBuilder::MulBlank(uint16_t row, uint16_t first_col,
                                   const std::vector<uint16_t>& xfs) {
  ByteWriter w;
  w.U16(row).U16(first_col);
  for (uint16_t xf : xfs) w.U16(xf);
  w.U16(static_cast<uint16_t>(first_col + xfs.size() - 1));
  return Record(biff::kMulBlank, w.Data());
}

BiffBuilder& BiffBuilder::Label(uint16_t row, uint16_t col, uint16_t xf, std::u16string_view text) {
  ByteWriter w;
  w.U16(row).U16(col).U16(xf);
  PutString(w, text, true);
  return Record(biff::kLabel, w.Data());
}

BiffBuilder& BiffBuilder::Formula(uint16_t row, uint16_t col, uint16_t xf,
                                  std::span<const uint8_t> tokens, double cached) {
  ByteWriter w;
  w.U16(row).U16(col).U16(xf);
  // NaN compares unequal even to itself, so kNoSavedResult can be recognised only by isnan.
  if (std::isnan(cached))
    w.NoSavedResult();
  else
    w.F64(cached);
  w.U16(0).U32(0);
  w.U16(static_cast<uint16_t>(tokens.size())).Raw(tokens);
  return Record(biff::kFormula, w.Data());
}

BiffBuilder& BiffBuilder::ShrFmla(const CellArea& area, uint8_t uses,
                                  std::span<const uint8_t> tokens) {
  ByteWriter w;
  w.U16(area.first_row).U16(area.last_row);
  // Columns take one byte each here, unlike the rows, so the area must end at column 255 or
  // before.
  w.U8(static_cast<uint8_t>(area.first_col)).U8(static_cast<uint8_t>(area.last_col));
  w.U8(0).U8(uses).U16(static_cast<uint16_t>(tokens.size())).Raw(tokens);
  return Record(biff::kShrFmla, w.Data());
}

BiffBuilder& BiffBuilder::MergedCells(const std::vector<CellArea>& areas) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(areas.size()));
  for (const CellArea& a : areas)
    w.U16(a.first_row).U16(a.last_row).U16(a.first_col).U16(a.last_col);
  return Record(biff::kMergedCells, w.Data());
}

BiffBuilder& BiffBuilder::Font(uint16_t height, std::u16string_view name, uint16_t weight) {
  ByteWriter w;
  w.U16(height).U16(0).U16(0x7FFF).U16(weight).U16(0).U8(0).U8(0).U8(0).U8(0);
  // The name has an 8-bit count in both versions; only the option byte differs.
  PutString(w, name, false);
  return Record(biff::kFont, w.Data());
}

BiffBuilder& BiffBuilder::Xf(uint16_t font, uint16_t format, bool style, uint8_t used_attribs) {
  // In 0xFFF5 bit 0 is the lock, bit 2 the style flag and the top 12 bits the parent 0xFFF; 0x0001
  // is the lock alone with parent 0.
  const uint16_t protection = style ? 0xFFF5 : 0x0001;  // locked; style flag and parent 0xFFF
  const uint8_t attribs = static_cast<uint8_t>(used_attribs << 2);
  ByteWriter w;
  w.U16(font).U16(format).U16(protection).U8(0x20);
  if (Biff8()) {
    // BIFF8 bodies have 20 bytes and BIFF5 bodies 16, with the flags at byte 9 and byte 7.
    w.U8(0).U8(0).U8(attribs).U32(0).U32(0).U16(0x20C0);
  } else {
    w.U8(attribs).U32(0x000020C0).U32(0);
  }
  return Record(biff::kXf, w.Data());
}

BiffBuilder& BiffBuilder::Format(uint16_t id, std::u16string_view text) {
  ByteWriter w;
  w.U16(id);
  PutString(w, text, Biff8());
  return Record(biff::kFormat, w.Data());
}

BiffBuilder& BiffBuilder::Window1(uint16_t active_tab, uint16_t first_visible_tab) {
  ByteWriter w;
  w.U16(0).U16(0).U16(0x4000).U16(0x2000).U16(0x0038);
  w.U16(active_tab).U16(first_visible_tab).U16(1).U16(0x0258);
  return Record(biff::kWindow1, w.Data());
}

BiffBuilder& BiffBuilder::DateMode(bool is_1904) {
  ByteWriter w;
  w.U16(is_1904 ? 1 : 0);
  return Record(biff::kDateMode, w.Data());
}

BiffBuilder& BiffBuilder::FilePass(std::span<const uint8_t> body) {
  return Record(biff::kFilePass, body);
}

BiffBuilder& BiffBuilder::PatchU32(size_t offset, uint32_t value) {
  // Patching overwrites in place and never grows the stream, so offsets noted earlier stay valid.
  if (offset + 4 > stream_.size()) throw std::out_of_range("patch beyond the stream");
  for (int i = 0; i < 4; ++i) stream_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return *this;
}

bool BiffBuilder::EncodeRk(double value, uint32_t& rk) {
  int32_t n = 0;
  // Bit 1 of an RK marks an integer and bit 0 a division by 100. The forms are tried in a fixed
  // order, integers first: 5 gives (5 << 2) | 2 = 0x16. The cast to unsigned lets negative numbers
  // shift into place.
  if (SmallInteger(value, n)) {
    rk = (static_cast<uint32_t>(n) << 2) | 2;
    return true;
  }
  const double hundred = value * 100.0;
  // Multiplying by 100 can round, so the form is accepted only if dividing returns the very same
  // double. 1.5 gives (150 << 2) | 3 = 0x25B, although its high word alone would do too.
  if (SmallInteger(hundred, n) && static_cast<double>(n) / 100.0 == value) {
    rk = (static_cast<uint32_t>(n) << 2) | 3;
    return true;
  }
  if (HighWordRk(value, rk)) return true;
  // The same check for a double times 100. It can fail after rk was written, so rk counts only
  // when the result is true.
  if (HighWordRk(hundred, rk) && std::bit_cast<double>(uint64_t{rk} << 32) / 100.0 == value) {
    rk |= 1;
    return true;
  }
  return false;
}

std::vector<uint8_t> WorkbookFile(const BiffBuilder& builder) {
  CfbWriter writer;
  // The name depends on the version given to the constructor, not on what Bof wrote.
  writer.AddStream(builder.Version() >= biff::kBiff8 ? "Workbook" : "Book", builder.Bytes());
  return writer.Build();
}

}  // namespace tarnwick::test
