// A test-only writer of BIFF record streams. Tests build the workbook stream
// of a hand-made workbook record by record (valid, or damaged on purpose) and
// wrap it in a compound file with the compound-file writer beside this one.
// Only the fields a reader looks at are given as arguments; everything else
// is written as a plausible constant.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test {

// BiffBuilder::Formula without a saved result.
inline constexpr double kNoSavedResult = std::numeric_limits<double>::quiet_NaN();

// Appends little-endian values to a byte vector; used for record bodies.
class ByteWriter {
 public:
  ByteWriter& U8(uint8_t v);
  ByteWriter& U16(uint16_t v);
  ByteWriter& U32(uint32_t v);
  ByteWriter& F64(double v);
  // The 8 bytes of a FORMULA record's result that hold none.
  ByteWriter& NoSavedResult();
  // Each character as one byte (its low 8 bits).
  ByteWriter& Latin1(std::u16string_view text);
  // Each character as two bytes, UTF-16LE.
  ByteWriter& Utf16(std::u16string_view text);
  ByteWriter& Raw(std::span<const uint8_t> bytes);

  const std::vector<uint8_t>& Data() const { return data_; }
  size_t Size() const { return data_.size(); }

 private:
  std::vector<uint8_t> data_;
};

// Record ids used by the builder, for tests that write records by hand.
namespace biff {
inline constexpr uint16_t kFormula = 0x0006;
inline constexpr uint16_t kEof = 0x000A;
inline constexpr uint16_t kFilePass = 0x002F;
inline constexpr uint16_t kDateMode = 0x0022;
inline constexpr uint16_t kFont = 0x0031;
inline constexpr uint16_t kContinue = 0x003C;
inline constexpr uint16_t kWindow1 = 0x003D;
inline constexpr uint16_t kBoundSheet = 0x0085;
inline constexpr uint16_t kMulRk = 0x00BD;
inline constexpr uint16_t kMulBlank = 0x00BE;
inline constexpr uint16_t kXf = 0x00E0;
inline constexpr uint16_t kMergedCells = 0x00E5;
inline constexpr uint16_t kSst = 0x00FC;
inline constexpr uint16_t kLabelSst = 0x00FD;
inline constexpr uint16_t kBlank = 0x0201;
inline constexpr uint16_t kNumber = 0x0203;
inline constexpr uint16_t kLabel = 0x0204;
inline constexpr uint16_t kRk = 0x027E;
inline constexpr uint16_t kFormat = 0x041E;
inline constexpr uint16_t kShrFmla = 0x04BC;
inline constexpr uint16_t kBof = 0x0809;

inline constexpr uint16_t kBiff5 = 0x0500;
inline constexpr uint16_t kBiff8 = 0x0600;

inline constexpr uint16_t kGlobals = 0x0005;
inline constexpr uint16_t kWorksheet = 0x0010;
inline constexpr uint16_t kChart = 0x0020;

// Largest record body the producers write (BIFF8); CONTINUE splits follow it.
inline constexpr size_t kMaxBody = 8224;
}  // namespace biff

// One merged area, 0-based and inclusive.
struct CellArea {
  uint16_t first_row;
  uint16_t last_row;
  uint16_t first_col;
  uint16_t last_col;
};

// One MULRK entry.
struct RkCell {
  uint16_t xf;
  uint32_t rk;
};

// Builds one workbook stream. The version given at construction (kBiff8 or
// kBiff5) decides the string layouts of LABEL, BOUNDSHEET, FONT and FORMAT;
// Bof writes whatever version it is given, so a test can mix them.
class BiffBuilder {
 public:
  explicit BiffBuilder(uint16_t version = biff::kBiff8) : version_(version) {}

  // A record with the given body as it is, however long.
  BiffBuilder& Record(uint16_t id, std::span<const uint8_t> body);
  // A record whose body is cut into a first record of at most `limit` bytes
  // and CONTINUE records of at most `limit` bytes each.
  BiffBuilder& RecordWithContinue(uint16_t id, std::span<const uint8_t> body,
                                  size_t limit = biff::kMaxBody);

  // BOF: version, substream type, then build and year fields (BIFF8 adds
  // the history and lowest-version words).
  BiffBuilder& Bof(uint16_t version, uint16_t type);
  BiffBuilder& Eof();

  // BOUNDSHEET: stream position (0 unless patched, see BoundSheetPositionAt),
  // visibility (0 visible, 1 hidden), sheet type (0 worksheet, 2 chart,
  // 6 module) and the name as a short string.
  BiffBuilder& BoundSheet(std::u16string_view name, uint8_t type = 0, uint8_t visibility = 0);
  // The stream offset of the position field of the n-th BOUNDSHEET written
  // (0-based), for PatchU32.
  size_t BoundSheetPositionAt(size_t n) const { return boundsheet_offsets_.at(n); }

  // SST with total and unique counts equal to strings.size(). Each string is
  // written 8-bit when every character is below 256, UTF-16 otherwise. The
  // record is cut at `limit` body bytes into CONTINUE records; a string
  // header never straddles a cut, and a cut inside the characters of a
  // string starts the CONTINUE with that string's option byte again.
  BiffBuilder& Sst(const std::vector<std::u16string>& strings, size_t limit = biff::kMaxBody);

  BiffBuilder& LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index);
  BiffBuilder& Number(uint16_t row, uint16_t col, uint16_t xf, double value);
  BiffBuilder& Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk);
  BiffBuilder& MulRk(uint16_t row, uint16_t first_col, const std::vector<RkCell>& cells);
  BiffBuilder& Blank(uint16_t row, uint16_t col, uint16_t xf);
  BiffBuilder& MulBlank(uint16_t row, uint16_t first_col, const std::vector<uint16_t>& xfs);
  // LABEL: BIFF8 writes a 16-bit count, an option byte (0 8-bit, 1 UTF-16)
  // and the characters; BIFF5 a 16-bit count and 8-bit characters.
  BiffBuilder& Label(uint16_t row, uint16_t col, uint16_t xf, std::u16string_view text);
  // FORMULA with a cached numeric result (NaN: none, the empty-text result
  // python3-xlwt writes for every formula), option flags 0, then the token
  // length and the tokens.
  BiffBuilder& Formula(uint16_t row, uint16_t col, uint16_t xf, std::span<const uint8_t> tokens,
                       double cached = kNoSavedResult);
  // SHRFMLA for the area, use count `uses`, then the token length and tokens.
  BiffBuilder& ShrFmla(const CellArea& area, uint8_t uses, std::span<const uint8_t> tokens);
  BiffBuilder& MergedCells(const std::vector<CellArea>& areas);

  // FONT: height in twips, weight (400 normal, 700 bold), name; the rest 0.
  BiffBuilder& Font(uint16_t height, std::u16string_view name, uint16_t weight = 400);
  // XF: file font index, number format id, a cell XF (parent 0) or a style
  // XF (style flag, parent 0xFFF), and the own-attribute flags (the six bits
  // that BIFF8 keeps in bits 2-7 of byte 9). Borders and fill are 0, the
  // fill colours 64/65.
  BiffBuilder& Xf(uint16_t font, uint16_t format, bool style = false, uint8_t used_attribs = 0);
  // FORMAT: id and text (BIFF8: 16-bit count and option byte; BIFF5: 8-bit
  // count).
  BiffBuilder& Format(uint16_t id, std::u16string_view text);
  // WINDOW1 with the given active tab and first visible tab.
  BiffBuilder& Window1(uint16_t active_tab, uint16_t first_visible_tab = 0);
  BiffBuilder& DateMode(bool is_1904);
  // FILEPASS with its body as given.
  BiffBuilder& FilePass(std::span<const uint8_t> body);

  // Overwrites 4 bytes already written at a stream offset.
  BiffBuilder& PatchU32(size_t offset, uint32_t value);
  size_t Size() const { return stream_.size(); }
  const std::vector<uint8_t>& Bytes() const { return stream_; }
  uint16_t Version() const { return version_; }

  // The RK form of a value when one exists exactly (integers in 30 bits,
  // those divided by 100, and doubles whose low 34 bits are zero, also after
  // multiplying by 100); returns false otherwise.
  static bool EncodeRk(double value, uint32_t& rk);

 private:
  // BIFF8 short or long string: count (8 or 16 bit), option byte,
  // characters; BIFF5: count and 8-bit characters.
  void PutString(ByteWriter& w, std::u16string_view text, bool long_count) const;
  bool Biff8() const { return version_ >= biff::kBiff8; }

  uint16_t version_;
  std::vector<uint8_t> stream_;
  std::vector<size_t> boundsheet_offsets_;
};

// The builder's stream in a compound file, named "Workbook" for a BIFF8
// builder and "Book" for a BIFF5 one, with nothing else beside it.
std::vector<uint8_t> WorkbookFile(const BiffBuilder& builder);

}  // namespace tarnwick::test
