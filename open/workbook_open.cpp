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

// The whole file when it starts as a ZIP archive; empty otherwise.
std::vector<uint8_t> ZipFileBytes(const std::u16string& fileName) {
  std::ifstream file(WideToUtf8(fileName), std::ios::binary);
  uint8_t head[4] = {};
  if (!file.read(reinterpret_cast<char*>(head), sizeof head) ||
      !TZipArchive::HasSignature(head, sizeof head))
    return {};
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
  int format = kFormatOfficeOpenXml;
  std::vector<uint8_t> zip = ZipFileBytes(fileName);
  const int result = zip.empty() ? ReadWorkbookFile(workbook, fileName, format)
                                 : ReadPackageWorkbook(workbook, std::move(zip), format);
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
