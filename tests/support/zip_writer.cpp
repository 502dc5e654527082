// Writing ZIP archives and small .xlsx packages for tests.
#include "support/zip_writer.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace tarnwick::test {

namespace {

// Bits above the low 16 are dropped, which Le32 and callers with wider values must allow for.
void Le16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
// The low half goes first, so the signature 0x04034B50 comes out as the bytes 50 4B 03 04.
void Le32(std::vector<uint8_t>& out, uint32_t value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}
void Le64(std::vector<uint8_t>& out, uint64_t value) {
  Le32(out, static_cast<uint32_t>(value));
  Le32(out, static_cast<uint32_t>(value >> 32));
}
void Bytes(std::vector<uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give bare deflate data without zlib's header and checksum, the form a ZIP
  // entry holds.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // With deflateBound's room for the output, a single deflate call with Z_FINISH reaches the end
  // of the stream; the string is then cut to what was written.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// Works in one pass over a growing buffer: the entries with their local headers, then the central
// directory, then the end records. Offsets are taken from out.size() just before each header is
// appended, so nothing may be put in front of the archive afterwards.
std::vector<uint8_t> BuildZip(const std::vector<ZipEntryData>& entries, const ZipOptions& options,
                              ZipLayout* layout) {
  ZipLayout where;
  std::vector<uint8_t> out;
  struct Written {
    uint32_t crc;
    uint64_t compressed, size;
  };
  // Kept by entry index, because the central directory repeats these values after all the data is
  // out.
  std::vector<Written> written;
  for (const ZipEntryData& entry : entries) {
    const std::string data = entry.deflate ? RawDeflate(entry.data) : entry.data;
    // The checksum covers the data before compression, also when a different size is stated.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                    static_cast<uInt>(entry.data.size())));
    // A negative stated_size means the real length. Any other value is written unchecked: 3 bytes
    // of data with a stated size of 100 are declared as 100 in the local header or descriptor and
    // in the directory.
    const uint64_t size =
        entry.stated_size >= 0 ? static_cast<uint64_t>(entry.stated_size) : entry.data.size();
    where.local_offsets.push_back(out.size());
    Le32(out, 0x04034B50);
    Le16(out, options.zip64 ? 45 : 20);
    // Bit 3 tells a reader that the checksum and sizes follow the data; the local fields below are
    // then 0.
    Le16(out, entry.data_descriptor ? 8 : 0);
    Le16(out, entry.deflate ? 8 : 0);
    Le32(out, 0);
    Le32(out, entry.data_descriptor ? 0 : crc);
    Le32(out, entry.data_descriptor ? 0 : static_cast<uint32_t>(data.size()));
    Le32(out, entry.data_descriptor ? 0 : static_cast<uint32_t>(size));
    Le16(out, static_cast<uint32_t>(entry.name.size()));
    Le16(out, 0);
    Bytes(out, entry.name);
    Bytes(out, data);
    if (entry.data_descriptor) {
      // This signature is followed by the three values that the local header left at 0.
      Le32(out, 0x08074B50);
      Le32(out, crc);
      Le32(out, static_cast<uint32_t>(data.size()));
      Le32(out, static_cast<uint32_t>(size));
    }
    written.push_back({crc, data.size(), size});
  }
  where.directory_offset = out.size();
  for (size_t k = 0; k < entries.size(); ++k) {
    const ZipEntryData& entry = entries[k];
    where.central_offsets.push_back(out.size());
    Le32(out, 0x02014B50);
    Le16(out, options.zip64 ? 45 : 20);
    Le16(out, options.zip64 ? 45 : 20);
    Le16(out, entry.data_descriptor ? 8 : 0);
    Le16(out, entry.deflate ? 8 : 0);
    Le32(out, 0);
    Le32(out, written[k].crc);
    // All ones in a 32-bit field sends the reader to the Zip64 extra field, here even for sizes
    // that would fit.
    Le32(out, options.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(written[k].compressed));
    Le32(out, options.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(written[k].size));
    Le16(out, static_cast<uint32_t>(entry.name.size()));
    // 28 is the whole extra field: 2 bytes of id, 2 of length and three 8-byte values.
    Le16(out, options.zip64 ? 28 : 0);
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, 0);
    Le32(out, 0);
    Le32(out, options.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(where.local_offsets[k]));
    Bytes(out, entry.name);
    if (options.zip64) {
      // Id 1 marks Zip64 data, and 24 counts only the values after it. Their order is fixed:
      // uncompressed size, compressed size, local header offset.
      Le16(out, 1);
      Le16(out, 24);
      Le64(out, written[k].size);
      Le64(out, written[k].compressed);
      Le64(out, where.local_offsets[k]);
    }
  }
  // Taken before the Zip64 records are appended, as they are not part of the directory.
  const uint64_t directory_size = out.size() - where.directory_offset;
  if (options.zip64) {
    const uint64_t zip64_end = out.size();
    Le32(out, 0x06064B50);
    // Counts the bytes after this field: the record's 56 less the 4 of its signature and the 8 of
    // the field itself.
    Le64(out, 44);
    Le16(out, 45);
    Le16(out, 45);
    Le32(out, 0);
    Le32(out, 0);
    Le64(out, entries.size());
    Le64(out, entries.size());
    Le64(out, directory_size);
    Le64(out, where.directory_offset);
    // The locator, which sits right before the classic end record, so that a reader going
    // backwards from there finds the Zip64 record by its offset.
    Le32(out, 0x07064B50);
    Le32(out, 0);
    Le64(out, zip64_end);
    Le32(out, 1);
  }
  where.end_offset = out.size();
  Le32(out, 0x06054B50);
  Le16(out, 0);
  Le16(out, 0);
  // With Zip64 the counts, size and offset are all ones here, and the real values stand in the
  // Zip64 end record.
  Le16(out, options.zip64 ? 0xFFFF : static_cast<uint32_t>(entries.size()));
  Le16(out, options.zip64 ? 0xFFFF : static_cast<uint32_t>(entries.size()));
  Le32(out, options.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(directory_size));
  Le32(out, options.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(where.directory_offset));
  Le16(out, static_cast<uint32_t>(options.comment.size()));
  Bytes(out, options.comment);
  if (layout) *layout = where;
  return out;
}

// Both arguments are pasted in as they are, so they must already be well-formed, escaped XML.
std::string WorksheetXml(const std::string& rows, const std::string& after) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheetData>" +
         rows + "</sheetData>" + after + "</worksheet>";
}

// The workbook and its relationships grow together as sheets, styles and strings are added, so
// that every id used in one exists in the other. Names and XML are not escaped.
std::vector<uint8_t> BuildXlsx(const XlsxParts& parts) {
  const std::string ns = "http://schemas.openxmlformats.org/";
  const std::string rel = ns + "officeDocument/2006/relationships/";
  std::string types =
      "<?xml version=\"1.0\"?><Types xmlns=\"" + ns +
      "package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
      "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
      "officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
  std::string root_rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + ns +
                          "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  std::string workbook =
      "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" +
      ns + "officeDocument/2006/relationships\"><workbookPr " + parts.workbook_pr + "/><sheets>";
  std::string workbook_rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"" + ns + "package/2006/relationships\">";
  std::vector<ZipEntryData> entries;
  for (size_t k = 0; k < parts.sheets.size(); ++k) {
    // Sheets count from rId10, which leaves rId1 to the styles and rId2 to the shared strings. The
    // first sheet is rId10 with sheetId 1 in sheet1.xml.
    const std::string id = "rId" + std::to_string(k + 10);
    const std::string part = "worksheets/sheet" + std::to_string(k + 1) + ".xml";
    workbook += "<sheet name=\"" + parts.sheets[k].first + "\" sheetId=\"" + std::to_string(k + 1) +
                "\" r:id=\"" + id + "\"/>";
    workbook_rels +=
        "<Relationship Id=\"" + id + "\" Type=\"" + rel + "worksheet\" Target=\"" + part + "\"/>";
    entries.push_back({"xl/" + part, parts.sheets[k].second});
  }
  workbook += "</sheets></workbook>";
  if (!parts.styles.empty()) {
    workbook_rels += "<Relationship Id=\"rId1\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
    entries.push_back({"xl/styles.xml", parts.styles});
  }
  if (!parts.shared_strings.empty()) {
    // This target starts at the package root, while the styles target is relative to xl/; readers
    // have to resolve both forms.
    workbook_rels += "<Relationship Id=\"rId2\" Type=\"" + rel +
                     "sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
    std::string strings =
        "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "spreadsheetml/2006/main\">";
    for (const std::string& item : parts.shared_strings) strings += "<si>" + item + "</si>";
    entries.push_back({"xl/sharedStrings.xml", strings + "</sst>"});
  }
  workbook_rels += "</Relationships>";
  // Inserted last because the workbook texts are complete only now, but placed at the front of the
  // archive.
  entries.insert(entries.begin(), {{"[Content_Types].xml", types},
                                   {"_rels/.rels", root_rels},
                                   {"xl/workbook.xml", workbook},
                                   {"xl/_rels/workbook.xml.rels", workbook_rels}});
  // An extra part with the name of a generated one replaces its content and keeps its place; other
  // names go to the end. A test can thus swap even "[Content_Types].xml".
  for (const auto& [name, data] : parts.extra_parts) {
    bool replaced = false;
    for (ZipEntryData& entry : entries)
      if (entry.name == name) {
        entry.data = data;
        replaced = true;
      }
    if (!replaced) entries.push_back({name, data});
  }
  return BuildZip(entries);
}

}  // namespace tarnwick::test
