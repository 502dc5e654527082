// A test-only writer of ZIP archives and Office Open XML packages. Tests
// build archives with the entries they need, stored or deflated, with data
// descriptors or Zip64 records, and damage them through the offsets Build
// reports (with PutLe16 / PutLe32 of cfb_writer.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarnwick::test {

struct ZipEntryData {
  std::string name;
  std::string data;
  bool deflate = true;
  bool data_descriptor = false;  // flag bit 3, sizes 0 in the local header
  // The uncompressed size the central directory states, when not the real one.
  int64_t stated_size = -1;
};

struct ZipOptions {
  bool zip64 = false;  // Zip64 end records and extra fields for every entry
  std::string comment;
};

struct ZipLayout {
  std::vector<uint64_t> local_offsets;
  std::vector<uint64_t> central_offsets;  // of each entry's central header
  uint64_t directory_offset = 0;
  uint64_t end_offset = 0;  // of the (classic) end record
};

std::vector<uint8_t> BuildZip(const std::vector<ZipEntryData>& entries,
                              const ZipOptions& options = {}, ZipLayout* layout = nullptr);

// An .xlsx package: content types, the relationships, xl/workbook.xml with
// one sheet per entry of sheets (name, worksheet XML), styles and shared
// strings when given, and extra parts (name, data) as they are.
struct XlsxParts {
  std::vector<std::pair<std::string, std::string>> sheets;
  std::string workbook_pr;                  // attributes of <workbookPr>
  std::string styles;                       // the whole styles.xml, or empty for none
  std::vector<std::string> shared_strings;  // the <si> elements' inner XML
  std::map<std::string, std::string> extra_parts;
};

std::vector<uint8_t> BuildXlsx(const XlsxParts& parts);

// <worksheet><sheetData>rows</sheetData>after</worksheet>.
std::string WorksheetXml(const std::string& rows, const std::string& after = "");

}  // namespace tarnwick::test
