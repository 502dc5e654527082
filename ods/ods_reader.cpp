// The order of a read: the manifest (encryption), `styles.xml`, then
// `content.xml` with its automatic styles and every table.
#include "ods/ods_reader.h"

#include <string>
#include <string_view>

#include "model/read_result.h"
#include "model/workbook.h"
#include "ods/content_part.h"
#include "ods/data_styles.h"
#include "package/part_stream.h"
#include "package/xml_part.h"
#include "package/zip_archive.h"

namespace tarnwick {

namespace {

// Its 46 bytes also set how much of the mimetype entry is read.
constexpr std::string_view kSpreadsheetType = "application/vnd.oasis.opendocument.spreadsheet";

// What the manifest says: the media type of the package root, and whether
// any entry is encrypted.
class TManifestHandler final : public IXmlPartHandler {
 public:
  bool Start(std::string_view name, const char** attrs) override {
    if (name == "file-entry") {
      const char* path = FindAttribute(attrs, "full-path");
      const char* type = FindAttribute(attrs, "media-type");
      // Only the entry for "/" speaks for the package as a whole; the media types of single parts
      // are passed over.
      if (path && type && std::string_view(path) == "/") root_type = type;
    } else if (name == "encryption-data") {
      // One encrypted entry is enough to mark the whole package as encrypted.
      encrypted = true;
    }
    return true;
  }
  bool End(std::string_view) override { return true; }

  std::string root_type;
  bool encrypted = false;
};

// The first bytes of the `mimetype` entry, at most the spreadsheet type's
// length and one more.
std::string MimeType(const TZipArchive& archive) {
  // A package without this entry gives an empty text, which equals no media type, so the caller
  // goes on to the manifest.
  const TZipEntry* entry = archive.Find("mimetype");
  if (!entry) return {};
  TPartStream stream(archive, *entry);
  std::string text;
  const uint8_t* data = nullptr;
  size_t length = 0;
  // The one byte beyond the type's length keeps a longer type from passing as equal: a mimetype
  // ending in "spreadsheet-template" is cut to 47 bytes, ends in "-" and fails the comparison.
  while (text.size() <= kSpreadsheetType.size() && stream.Next(data, length) == TPartStatus::Ok)
    text.append(reinterpret_cast<const char*>(data),
                std::min(length, kSpreadsheetType.size() + 1 - text.size()));
  return text;
}

TManifestHandler ReadManifest(const TZipArchive& archive) {
  TManifestHandler manifest;
  // Without a manifest the handler keeps its defaults: an empty root type and no encryption.
  if (const TZipEntry* entry = archive.Find("META-INF/manifest.xml"))
    (void)ReadXmlPart(archive, *entry, manifest);
  return manifest;
}

class TStylesHandler final : public IXmlPartHandler {
 public:
  explicit TStylesHandler(TOdsStyles& styles) : styles_(styles) {}
  bool Start(std::string_view name, const char** attrs) override {
    styles_.Start(name, attrs);
    return true;
  }
  bool End(std::string_view name) override {
    styles_.End(name);
    return true;
  }
  bool Text(std::string_view text) override {
    styles_.Text(text);
    return true;
  }

 private:
  // Held by reference because the same collector goes on to the read of content.xml, so it must
  // outlive this handler.
  TOdsStyles& styles_;
};

// Ends a read: the recalculation stamp moved once for the cells stored,
// the report and the code.
int Finish(TXLSWorkbook& workbook, TXLSReadReport report, const TOdsContentResult& read) {
  // Done before the result is judged, so cells stored ahead of a failure also move the stamp.
  if (read.StoredAny) workbook.AdvanceRecalcStamp();
  report.PassedOverCells = read.PassedOver;
  // An XML failure takes the one reason field ahead of cut repeats; either of them makes the
  // result kReadMalformed.
  if (!read.Xml.ok())
    report.StopReason = read.Xml.Reason;
  else if (read.RepeatsCut)
    report.StopReason =
        "content.xml: repeated cells beyond the read's bound: later copies left out";
  workbook.SetReadReport(report);
  return read.Xml.ok() && !read.RepeatsCut ? kReadOk : kReadMalformed;
}

}  // namespace

bool IsOpenDocumentSpreadsheet(const TZipArchive& archive) {
  // The manifest is parsed only when the mimetype entry does not settle the question.
  return MimeType(archive) == kSpreadsheetType ||
         ReadManifest(archive).root_type == kSpreadsheetType;
}

int ReadOdsWorkbook(TXLSWorkbook& workbook, const TZipArchive& archive) {
  // Encryption and a missing content.xml are tested ahead of Reset(), so that both refusals change
  // only the read report.
  if (ReadManifest(archive).encrypted) {
    workbook.SetReadReport({"the OpenDocument package is encrypted", 0});
    return kReadEncrypted;
  }
  const TZipEntry* content = archive.Find("content.xml");
  if (!content) {
    workbook.SetReadReport({"no content.xml in the OpenDocument package", 0});
    return kReadNoWorkbookStream;
  }

  workbook.Reset();
  TOdsStyles styles;
  TXLSReadReport report;
  // styles.xml may be absent, but when present it must be read first, as the read of content.xml
  // takes the styles collected here.
  if (const TZipEntry* entry = archive.Find("styles.xml")) {
    TStylesHandler handler(styles);
    const TXmlResult read = ReadXmlPart(archive, *entry, handler);
    // By now the workbook has been reset, so this failure leaves it without any cells from the
    // package.
    if (!read.ok()) {
      report.StopReason = read.Reason;
      workbook.SetReadReport(report);
      return kReadMalformed;
    }
  }
  return Finish(workbook, report, ReadOdsContent(archive, *content, styles, workbook));
}

bool LooksLikeFlatOds(std::string_view head) {
  // The UTF-8 byte order mark, three bytes, would otherwise stand where the first "<" is expected.
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const size_t start = head.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || head[start] != '<') return false;
  // A plain text search, not an XML parse: the media type must follow the first "document", and
  // both must lie within the bytes given.
  const size_t root = head.find("document");
  return root != std::string_view::npos &&
         head.find(kSpreadsheetType, root) != std::string_view::npos;
}

int ReadFlatOdsWorkbook(TXLSWorkbook& workbook, std::string_view text) {
  // There is no refusal ahead of this reset, unlike in a package read, so the former contents go
  // even when the text turns out malformed.
  workbook.Reset();
  TOdsStyles styles;
  return Finish(workbook, {}, ReadOdsFlatContent(text, styles, workbook));
}

}  // namespace tarnwick
