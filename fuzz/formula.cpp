// Fuzz path of the formula engine: the input is formula text (8-bit,
// without "="). It is compiled against a small workbook; its text form must
// compile back to the same text; its token arrays are written in both
// layouts and read back, and must give the same text again; finally it is
// evaluated directly and as the value of a cell that other formulas of the
// workbook refer to, so that it can close a circle or a chain.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/blob.h"
#include "base/host_conversions.h"
#include "formula/calculator.h"
#include "formula/extern_sheet.h"
#include "formula/formula_text.h"
#include "formula/token_reader.h"
#include "formula/token_writer.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/small_workbook.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"

namespace tarnwick::fuzz {

namespace {

// Longer text only repeats what shorter text reaches.
constexpr size_t kMaxText = 4096;

std::string TextOf(const TXLSWorkbook& book, TXLSCalculator& calculator,
                   const TXLSSyntaxItem& tree) {
  std::string text;
  if (TreeText(tree, calculator.Compiler().Functions(), &book.ExternSheets(), text) != 1) return {};
  return text;
}

std::unique_ptr<TXLSBlob> BlobOf(const std::vector<uint8_t>& bytes) {
  auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) blob->Data()[i] = bytes[i];
  blob->SetDataLength(static_cast<uint32_t>(bytes.size()));
  return blob;
}

// The external sheet table a file saved now would give when read again:
// entry k holds the sheets of save index k.
std::unique_ptr<TXLSExternSheet> SavedExternSheets(TXLSWorkbook& book) {
  auto table = std::make_unique<TXLSExternSheet>(
      [&book](const std::u16string& name) { return book.SheetIdOfName(name); },
      [&book](int32_t id) { return book.IndexOfSheetId(id); },
      [&book](int32_t index) { return book.SheetNameAt(index); });
  int32_t first = 0;
  int32_t last = 0;
  for (int32_t k = 1; book.ExternSheets().GetSheetRangeBySaveIndex(k, first, last) == 1; ++k) {
    table->RegisterAt(k, first, last);
  }
  return table;
}

// Writes the tree's tokens in one layout and reads them back: a tree that
// writes must read, and give the same text. BIFF5/7 rows stop at 16383, so
// a tree whose coordinates do not fit writes error tokens that cannot be
// read back; then only the absence of harm is checked.
void CheckTokens(TXLSWorkbook& book, TXLSCalculator& calculator, const TXLSSyntaxItem& tree,
                 const std::string& text, bool biff5) {
  const THashFunc& functions = calculator.Compiler().Functions();
  book.ExternSheets().PrepareSave();
  std::vector<uint8_t> bytes;
  if (WriteTokenArray(tree, biff5, functions, &book.ExternSheets(), bytes) != 1) return;
  FuzzCheck(bytes.size() >= 2 && bytes.size() - 2 == size_t{bytes[0]} + (size_t{bytes[1]} << 8),
            "a written token array does not hold its own length");
  std::unique_ptr<TXLSBlob> blob = BlobOf(bytes);
  std::unique_ptr<TXLSExternSheet> saved = biff5 ? nullptr : SavedExternSheets(book);
  TXLSExternSheet* table = biff5 ? &book.ExternSheets() : saved.get();
  std::unique_ptr<TXLSSyntaxItem> back =
      ReadTokenArray(*blob, 0, biff5 ? 0x500 : 0x600, functions, table, nullptr);
  if (!back) {
    FuzzCheck(biff5, "a BIFF8 token array just written does not read back");
    return;
  }
  std::string again;
  FuzzCheck(TreeText(*back, functions, table, again) == 1 && again == text,
            "a token array read back gives another text");
}

}  // namespace

void RunFormulaInput(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxText) return;
  const std::string source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TXLSRef<TXLSWorkbook> book = SmallWorkbook();
  TXLSCalculator& calculator = book->EnsureCalculator();

  std::unique_ptr<TXLSCompiledFormula> formula = calculator.CompileFormula(source);
  if (formula) {
    // Text form: what it writes must compile to the same text. (Numbers of
    // 1E15 and more are written in scientific notation, which formula text
    // cannot hold; such text does not compile again.)
    const std::string text = TextOf(*book, calculator, *formula->Tree);
    if (!text.empty()) {
      if (std::unique_ptr<TXLSCompiledFormula> again = calculator.CompileFormula(text)) {
        FuzzCheck(TextOf(*book, calculator, *again->Tree) == text,
                  "text form does not compile back to itself");
      }
      CheckTokens(*book, calculator, *formula->Tree, text, false);
      CheckTokens(*book, calculator, *formula->Tree, text, true);
    }
    TXLSVariant value;
    calculator.EvaluateFormula(1, *formula, value);
    calculator.EvaluateFormula(3, *formula, value);
  }

  // As a cell value: C1 of Sheet1, which B2..B5 and Sheet2!A2 refer to.
  IXLSWorksheet& sheet = *book->Worksheets().Item(1);
  sheet.Cells()->Item(1, 3)->SetValue(TXLSVariant::Wide(u"=" + AnsiToWide(source)));
  for (int index = 1; index <= book->Worksheets().Count(); ++index) {
    IXLSWorksheet& each = *book->Worksheets().Item(index);
    for (int row = 1; row <= 5; ++row) {
      for (int col = 1; col <= 3; ++col) {
        TXLSRef<IXLSRange> cell = each.Cells()->Item(row, col);
        cell->Value();
        cell->Formula();
      }
    }
  }
}

}  // namespace tarnwick::fuzz
