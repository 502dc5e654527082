// Opening a workbook file through the reader its content asks for: a ZIP
// archive goes to the OpenDocument or the Office Open XML reader, anything
// else to the .xls reader (which refuses what is no compound document).
#include "open/workbook_open.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/host_conversions.h"
#include "base/regular_file.h"
#include "base/utf8.h"
#include "model/workbook.h"
#include "ods/ods_reader.h"
#include "package/zip_archive.h"
#include "reader/compound_file.h"
#include "reader/workbook_reader.h"
#include "xlsx/xlsx_reader.h"

namespace tarnwick {

namespace {

// How much of a file's start tells a flat OpenDocument file.
constexpr size_t kFlatHeadBytes = 4096;

enum class TFileKind { Package, FlatOds, TooLarge, Other };

// The whole file when it starts as a ZIP archive or a flat OpenDocument
// spreadsheet, with kind set; empty otherwise: kind TooLarge for such a
// file larger than any workbook the readers hold, Other for anything else
// (the .xls reader then opens the file itself and says what it is). The
// file is opened as every reader opens one (TRegularFile), and only its
// head is read before its kind is known.
std::vector<uint8_t> WholeFileOfKind(const std::u16string& fileName, TFileKind& kind) {
  kind = TFileKind::Other;
  TRegularFile file(WideToUtf8(fileName));
  if (file.Failure()) return {};
  uint8_t head[kFlatHeadBytes];
  const ssize_t read = file.Read(head, sizeof head);
  if (read <= 0) return {};
  const auto got = static_cast<size_t>(read);
  if (TZipArchive::HasSignature(head, got))
    kind = TFileKind::Package;
  else if (LooksLikeFlatOds(std::string_view(reinterpret_cast<const char*>(head), got)))
    kind = TFileKind::FlatOds;
  else
    return {};
  if (file.Size() > TCompoundFile::kMaxFileBytes) {
    kind = TFileKind::TooLarge;
    return {};
  }
  std::vector<uint8_t> bytes(std::max<size_t>(static_cast<size_t>(file.Size()), got));
  std::memcpy(bytes.data(), head, got);
  const ssize_t rest = file.Read(bytes.data() + got, bytes.size() - got);
  if (rest < 0) return {};
  bytes.resize(got + static_cast<size_t>(rest));
  return bytes;
}

}  // namespace

int OpenWorkbook(TXLSWorkbook& workbook, const std::u16string& fileName) {
  workbook.SetReadReport({});
  int format = kFormatOpenDocument;
  TFileKind kind;
  std::vector<uint8_t> bytes = WholeFileOfKind(fileName, kind);
  if (kind == TFileKind::TooLarge) {
    workbook.SetReadReport({"file larger than any workbook the reader holds", 0});
    return kReadNoCompoundFile;
  }
  const int result =
      kind == TFileKind::Package ? ReadPackageWorkbook(workbook, std::move(bytes), format)
      : kind == TFileKind::FlatOds
          ? ReadFlatOdsWorkbook(
                workbook,
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
          : ReadCodeNumber(ReadWorkbookFile(workbook, fileName, format).Code());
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
