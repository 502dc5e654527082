// Opening a workbook file through the reader its content asks for: a ZIP
// archive goes to the OpenDocument or the Office Open XML reader, anything
// else to the .xls reader (which refuses what is no compound document).
#include "open/workbook_open.h"

#include <fstream>
#include <vector>

#include "base/host_conversions.h"
#include "base/utf8.h"
#include "model/workbook.h"
#include "ods/ods_reader.h"
#include "package/zip_archive.h"
#include "reader/workbook_reader.h"
#include "xlsx/xlsx_reader.h"

namespace tarnwick {

namespace {

// How much of a file's start tells a flat OpenDocument file.
constexpr size_t kFlatHeadBytes = 4096;

enum class TFileKind { Package, FlatOds, Other };

// The whole file when it starts as a ZIP archive or a flat OpenDocument
// spreadsheet, with kind set; empty otherwise (kind Other).
std::vector<uint8_t> WholeFileOfKind(const std::u16string& fileName, TFileKind& kind) {
  kind = TFileKind::Other;
  std::ifstream file(WideToUtf8(fileName), std::ios::binary);
  char head[kFlatHeadBytes] = {};
  file.read(head, sizeof head);
  const size_t got = static_cast<size_t>(file.gcount());
  if (TZipArchive::HasSignature(reinterpret_cast<const uint8_t*>(head), got))
    kind = TFileKind::Package;
  else if (LooksLikeFlatOds(std::string_view(head, got)))
    kind = TFileKind::FlatOds;
  else
    return {};
  file.clear();
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return bytes;
}

}  // namespace

int OpenWorkbook(TXLSWorkbook& workbook, const std::u16string& fileName) {
  workbook.SetReadReport({});
  int format = kFormatOpenDocument;
  TFileKind kind;
  std::vector<uint8_t> bytes = WholeFileOfKind(fileName, kind);
  const int result =
      kind == TFileKind::Package ? ReadPackageWorkbook(workbook, std::move(bytes), format)
      : kind == TFileKind::FlatOds
          ? ReadFlatOdsWorkbook(
                workbook,
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
          : ReadWorkbookFile(workbook, fileName, format);
  if (result == kReadOk) {
    workbook.SetFileFormat(format);
    workbook.SetLoadedFormat(format);
    workbook.SetFileName(WideToAnsi(fileName));
  }
  return result;
}

int ReadPackageWorkbook(TXLSWorkbook& workbook, std::vector<uint8_t> bytes, int& format) {
  std::string reason;
  const std::unique_ptr<TZipArchive> archive = TZipArchive::Open(std::move(bytes), reason);
  if (!archive) {
    workbook.SetReadReport({"damaged ZIP archive: " + reason, 0});
    return kReadMalformed;
  }
  if (IsOpenDocumentSpreadsheet(*archive)) {
    format = kFormatOpenDocument;
    return ReadOdsWorkbook(workbook, *archive);
  }
  format = kFormatOfficeOpenXml;
  return ReadXlsxWorkbook(workbook, *archive);
}

}  // namespace tarnwick
