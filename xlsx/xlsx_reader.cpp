// The order of a read: package, relationships, workbook, styles, strings,
// then each worksheet with its comments.
#include "xlsx/xlsx_reader.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "model/read_result.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "package/content_types.h"
#include "package/part_stream.h"
#include "package/relationships.h"
#include "package/zip_archive.h"
#include "xlsx/comments_part.h"
#include "xlsx/shared_strings_part.h"
#include "xlsx/styles_part.h"
#include "xlsx/workbook_part.h"
#include "xlsx/worksheet_part.h"

namespace tarnwick {

namespace {

// Turns an opened package into a filled workbook, each step finding its parts through the
// relationships of the one before. Checks that can refuse the file run first, while the workbook
// still has its old contents; after the reset, a failure keeps what was already read and reports
// the reason. Styles and shared strings come before the worksheets because cells refer to both by
// index.
constexpr std::string_view kStrictRelationships = "http://purl.oclc.org/ooxml/";
constexpr std::string_view kBinaryWorkbookType = "application/vnd.ms-excel.sheet.binary";

// For use before the reset: only the read report changes, with no cells counted as passed over.
int Refuse(TXLSWorkbook& workbook, int code, std::string reason) {
  workbook.SetReadReport({std::move(reason), 0});
  return code;
}

}  // namespace

int ReadXlsxWorkbook(TXLSWorkbook& workbook, const TZipArchive& opened) {
  const TZipArchive* const archive = &opened;
  std::string reason;
  TContentTypes types;
  if (!types.Read(*archive, reason))
    return Refuse(workbook, kReadNoWorkbookStream, "not an Office Open XML package: " + reason);
  const std::vector<TRelationship> package = ReadRelationships(*archive, "", reason);
  const TRelationship* document = FindRelationshipOfType(package, "/officeDocument");
  if (!document) {
    // With no main document found, the first relationship's type still tells a strict package from
    // one that has no workbook at all.
    if (!package.empty() && package.front().Type.starts_with(kStrictRelationships))
      return Refuse(workbook, kReadUnsupportedFormat, "strict Office Open XML is not read");
    return Refuse(workbook, kReadNoWorkbookStream, "no office document in the package");
  }
  if (document->Type.starts_with(kStrictRelationships))
    return Refuse(workbook, kReadUnsupportedFormat, "strict Office Open XML is not read");
  if (types.TypeOf(document->Target).starts_with(kBinaryWorkbookType))
    return Refuse(workbook, kReadUnsupportedFormat, "binary .xlsb workbooks are not read");
  const TZipEntry* workbook_entry = archive->Find(document->Target);
  if (!workbook_entry)
    return Refuse(workbook, kReadNoWorkbookStream, "no part " + document->Target);

  TWorkbookPart book;
  TXmlResult result = ReadWorkbookPart(*archive, *workbook_entry, book);
  if (!result.ok()) return Refuse(workbook, kReadMalformed, result.Reason);
  if (book.Strict)
    return Refuse(workbook, kReadUnsupportedFormat, "strict Office Open XML is not read");
  const std::vector<TRelationship> parts = ReadRelationships(*archive, document->Target, reason);

  // The point of no return: the old contents go here, so later failures must leave through stop
  // and not Refuse.
  workbook.Reset();
  TXLSReadReport report;
  // Captures report by reference, so the passed-over cells counted up to the failure are reported
  // with it.
  const auto stop = [&](const TXmlResult& failed) {
    report.StopReason = failed.Reason;
    workbook.SetReadReport(report);
    return kReadMalformed;
  };
  workbook.SetDate1904(book.Date1904);

  const TRelationship* styles_relationship = FindRelationshipOfType(parts, "/styles");
  const TZipEntry* styles_entry =
      styles_relationship ? archive->Find(styles_relationship->Target) : nullptr;
  int32_t cell_xf_count = 1;
  // Called even when the entry is null, since the default fonts and XFs must exist before cells
  // refer to them.
  result = ReadStyles(*archive, styles_entry, workbook.Styles(), cell_xf_count);
  if (!result.ok()) return stop(result);

  TSharedStrings strings;
  // A workbook without this part is accepted: strings stays empty, and a cell with a shared index
  // then finds no text and is stored blank.
  if (const TRelationship* relationship = FindRelationshipOfType(parts, "/sharedStrings")) {
    if (const TZipEntry* entry = archive->Find(relationship->Target)) {
      result = ReadSharedStrings(*archive, *entry, strings);
      if (!result.ok()) return stop(result);
      // The cells take at most these texts: room for them at once.
      workbook.Strings().Reserve(static_cast<uint32_t>(strings.Count()));
    }
  }

  // Worksheets only, in tab order; chart and dialog sheets are not sheets
  // of the collection.
  std::vector<std::pair<IXLSWorksheet*, const TZipEntry*>> sheets;
  // All sheets are added and named before any is read, because formulas are compiled during the
  // read and may name a later sheet.
  for (const TWorkbookSheet& sheet : book.Sheets) {
    const TRelationship* relationship = FindRelationship(parts, sheet.RelationshipId);
    if (!relationship || !relationship->Type.ends_with("/worksheet")) continue;
    IXLSWorksheet* added = workbook.Sheets().Add();
    if (!added) break;
    added->SetName(sheet.Name);
    added->SetSheetHidden(!sheet.State.empty() && sheet.State != "visible");
    // A null entry is kept too, so that sheets has the same length and order as what was added to
    // the collection.
    sheets.emplace_back(added, archive->Find(relationship->Target));
  }

  // Holds strings by reference, so strings must outlive the loop below.
  const TWorksheetContext context{strings, workbook.EnsureCalculator(), cell_xf_count,
                                  book.Date1904, TPartStream::kAbsoluteBound};
  bool stored = false;
  for (const auto& [sheet, entry] : sheets) {
    // A listed sheet whose part is absent stays in the workbook, empty.
    if (!entry) continue;
    const TWorksheetResult read = ReadWorksheet(*archive, *entry, context, *sheet);
    // Added before the result is tested, so that a sheet that fails halfway still counts.
    report.PassedOverCells += read.PassedOver;
    stored = true;
    if (!read.Xml.ok()) {
      // Cells read before the failure stay in the workbook, so the stamp has to advance on this
      // path as well.
      workbook.AdvanceRecalcStamp();
      return stop(read.Xml);
    }
    const std::vector<TRelationship> sheet_parts = ReadRelationships(*archive, entry->Name, reason);
    if (const TRelationship* comments = FindRelationshipOfType(sheet_parts, "/comments")) {
      if (const TZipEntry* comments_entry = archive->Find(comments->Target)) {
        result = ReadComments(*archive, *comments_entry, *sheet);
        if (!result.ok()) {
          workbook.AdvanceRecalcStamp();
          return stop(result);
        }
      }
    }
  }
  if (stored) workbook.AdvanceRecalcStamp();
  workbook.SetReadReport(report);

  // As the BIFF reader takes the window's tabs: positions in the sheet
  // collection.
  TXLSWorkSheets& collection = workbook.Sheets();
  // Item counts from 1, hence the added 1. The remainder keeps the position within 16 bits: 65537
  // becomes 1 and selects the second sheet.
  if (IXLSWorksheet* first = collection.Item(static_cast<int>(book.FirstVisibleTab % 0x10000) + 1))
    first->SetFirstVisibleTab();
  // Compared unsigned before the cast, so a huge value such as 4294967295 activates nothing
  // instead of turning negative.
  if (book.ActiveTab < sheets.size()) {
    if (IXLSWorksheet* active = collection.Item(static_cast<int>(book.ActiveTab) + 1))
      active->Activate();
  }
  return kReadOk;
}

}  // namespace tarnwick
