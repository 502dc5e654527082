// Fuzz path of the worksheet part: the bytes as the XML of one worksheet
// (stored in a package of their own), read into the second of two sheets
// with a few shared strings and a styles table; every cell then read back.
// The XML scanner the part is read with must give the same events and the
// same status whatever the pieces it is fed in.
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/read_back.h"
#include "fuzz/stored_archive.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "package/part_stream.h"
#include "package/xml_scanner.h"
#include "package/zip_archive.h"
#include "xlsx/shared_strings_part.h"
#include "xlsx/styles_part.h"
#include "xlsx/worksheet_part.h"

namespace tarnwick::fuzz {

namespace {

// Every event as text, adjacent texts joined.
class TRecorder final : public IXmlPartHandler {
 public:
  bool Start(std::string_view name, const char** attrs) override {
    Flush();
    events_ += '<';
    events_ += name;
    for (; attrs[0]; attrs += 2) {
      events_ += ' ';
      events_ += attrs[0];
      events_ += '=';
      events_ += attrs[1];
    }
    events_ += '>';
    return true;
  }
  bool End(std::string_view name) override {
    Flush();
    events_ += "</";
    events_ += name;
    return true;
  }
  bool Text(std::string_view text) override {
    text_ += text;
    return true;
  }
  std::string Events() {
    Flush();
    return std::move(events_);
  }

 private:
  void Flush() {
    if (text_.empty()) return;
    events_ += "[" + text_ + "]";
    text_.clear();
  }
  std::string events_;
  std::string text_;
};

void CheckSplits(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  TRecorder whole;
  const TXmlStatus status = ScanXmlText(text, text.size() + 1, whole).Status;
  const std::string events = whole.Events();
  for (const size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
    if (piece == 1 && bytes.size() > 4096) continue;
    TRecorder split;
    FuzzCheck(ScanXmlText(text, piece, split).Status == status,
              "the scanner's status depends on the pieces");
    if (status == TXmlStatus::Ok)
      FuzzCheck(split.Events() == events, "the scanner's events depend on the pieces");
  }
}

}  // namespace

void RunWorksheetInput(std::span<const uint8_t> bytes) {
  if (bytes.size() > 0xFFFF0000u) return;
  CheckSplits(bytes);
  std::string reason;
  const auto archive = TZipArchive::Open(StoredArchive(bytes, "s.xml"), reason);
  FuzzCheck(archive != nullptr, "the stored archive does not open");
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  book->Reset();
  int32_t cell_xfs = 0;
  ReadStyles(*archive, nullptr, book->Styles(), cell_xfs);
  book->Sheets().Add()->SetName(u"Sheet1");
  IXLSWorksheet* sheet = book->Sheets().Add();
  sheet->SetName(u"Two");
  TSharedStrings strings;
  for (const std::u16string_view text : {u"", u"one", u"two words", u"\u03b1\u03b2"})
    strings.Add(text);
  const TWorksheetContext context{strings, book->EnsureCalculator(), 4, (bytes.size() & 1) != 0,
                                  8 << 20};
  ReadWorksheet(*archive, archive->Entries().front(), context, *sheet);
  book->AdvanceRecalcStamp();
  ReadBackSheetCells(*book, 2);
}

}  // namespace tarnwick::fuzz
