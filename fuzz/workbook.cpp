// Fuzz path of the whole read: the bytes as a workbook file opened from
// memory (a compound document or an Office Open XML package; or, when they
// are neither, as a bare workbook
// stream, which lets the fuzzer reach the records without first having to
// build a container around them). Every existing cell of every sheet is
// then read through its range, Value and Formula, turned into board text
// as the poll does, and the board message is built from the first sheet.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/board_message.h"
#include "app/cell_snapshot.h"
#include "app/cell_text.h"
#include "base/byte_source.h"
#include "fuzz/fuzz_inputs.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "open/workbook_open.h"
#include "package/zip_archive.h"
#include "reader/workbook_reader.h"

namespace tarnwick::fuzz {

namespace {

constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Bytes in memory as a workbook stream.
class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    const size_t n = std::min<size_t>(count, bytes_.size() - position_);
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<uint32_t>(n);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// Cells of the walk whose values are also turned into board text, and the
// formula text read in all. Beyond them the conversions only repeat
// themselves, and a sheet of thousands of cells sharing one long text or
// one long shared formula would spend the run's time converting it.
constexpr size_t kTextsPerInput = 4096;
constexpr size_t kFormulaTextPerInput = 1 << 20;

struct TTextBudget {
  size_t texts = 0;
  size_t formulaText = 0;
};

void ReadCell(IXLSRange& cell, TSnapshotSlot& slot, TTextBudget& budget) {
  slot.Assign(" ");
  const TXLSVariant value = cell.Value();
  FuzzCheck(value.Type() != VarType::Array, "one cell reads as an array");
  if (budget.texts++ < kTextsPerInput) {
    if (const std::optional<std::string> text = CellValueToText(value)) slot.Assign(*text);
    FuzzCheck(slot.Text().size() <= 3, "a slot holds more than 3 characters");
  }
  if (budget.formulaText < kFormulaTextPerInput) {
    const TXLSVariant formula = cell.Formula();
    budget.formulaText += formula.AsWide().size() + formula.AsAnsi().size() + 1;
  }
}

void ReadWorkbook(TXLSWorkbook& book) {
  IXLSWorkSheets& sheets = book.Worksheets();
  TSnapshotSlot slot;
  TTextBudget budget;
  for (int index = 1; index <= sheets.Count(); ++index) {
    IXLSWorksheet* sheet = sheets.Item(index);
    FuzzCheck(sheet != nullptr, "a sheet within the count is missing");
    // The coordinates first: reading a formula cell must not meet a walk
    // of the store in progress.
    std::vector<std::pair<int, int>> cells;
    book.ForEachSheetCell(index, 0, 0, 65535, 255, [&](int row, int col) {
      cells.emplace_back(row, col);
      return true;
    });
    for (const auto& [row, col] : cells) {
      TXLSRef<IXLSRange> cell = sheet->Cells()->Item(row + 1, col + 1);
      FuzzCheck(bool(cell), "an existing cell has no range");
      ReadCell(*cell, slot, budget);
    }
    sheet->UsedRange();
  }
  if (sheets.Count() < 1) return;
  // What the poll reads, into the table the board message is built from.
  TCellSnapshot snapshot;
  budget.texts = 0;
  for (int i = 1; i <= TCellSnapshot::kEntries; ++i) {
    ReadCell(*sheets.Item(1)->Cells()->Item(2, i), snapshot.Entry(i).first, budget);
    ReadCell(*sheets.Item(1)->Cells()->Item(3, i), snapshot.Entry(i).second, budget);
  }
  FuzzCheck(BuildBoardMessage(snapshot).size() == kBoardMessageSize,
            "a board message of a wrong size");
}

}  // namespace

void RunWorkbookInput(std::span<const uint8_t> bytes) {
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  int result = 0;
  if (bytes.size() >= sizeof kCompoundSignature &&
      std::equal(std::begin(kCompoundSignature), std::end(kCompoundSignature), bytes.begin())) {
    int fileFormat = 0;
    result =
        ReadCodeNumber(ReadWorkbookBuffer(*book, {bytes.begin(), bytes.end()}, fileFormat).Code());
  } else if (TZipArchive::HasSignature(bytes.data(), bytes.size())) {
    int fileFormat = 0;
    result = ReadPackageWorkbook(*book, {bytes.begin(), bytes.end()}, fileFormat);
  } else {
    TMemorySource source(bytes);
    TXLSReader reader(*book);
    result = ReadCodeNumber(reader.ReadStream(source).Code());
  }
  FuzzCheck(result == kReadOk || result == kReadMalformed || result == kReadNoCompoundFile ||
                result == kReadNoWorkbookStream || result == kReadEncrypted ||
                result == kReadUnterminated || result == kReadUnsupportedFormat,
            "the read gave an unknown result code");
  ReadWorkbook(*book);
}

}  // namespace tarnwick::fuzz
