// The benchmark workbooks' folder, the plain file read and the peer reader.
#include "bench/bench_workbooks.h"

#include "package/part_stream.h"
#include "package/zip_archive.h"

#include <freexl.h>

#include <cstdio>
#include <cstdlib>

namespace tarnwick::bench {

// A dot anywhere in name counts as an extension: "num" becomes num.xls in the folder, while
// "mixed.ods" is kept as it is. A folder variable that is set but empty counts as unset; otherwise
// the path would start at the root, as "/num.xls".
std::string WorkbookPath(const std::string& name) {
  const char* folder = std::getenv("TARNWICK_BENCH_WORKBOOKS");
  const bool has_extension = name.find('.') != std::string::npos;
  return std::string(folder && *folder ? folder : TARNWICK_BENCH_WORKBOOKS) + "/" + name +
         (has_extension ? "" : ".xls");
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    // ftell gives -1 when it fails, so this test turns away a failed call along with an empty
    // file, and bytes stays empty for both.
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<size_t>(size));
      // The second resize cuts the buffer to the count fread returned, so a short read leaves no
      // zero-filled tail.
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
  }
  std::fclose(file);
  return bytes;
}

TPeerStats ReadWithFreexl(const std::string& path) {
  TPeerStats stats;
  const void* handle = nullptr;
  stats.Result = freexl_open(path.c_str(), &handle);
  if (stats.Result != FREEXL_OK) return stats;
  unsigned int sheets = 0;
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
  for (unsigned int sheet = 0; sheet < sheets; ++sheet) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    // A sheet that cannot be selected or measured adds nothing to the counts, and Result stays
    // FREEXL_OK because it records the open alone.
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
      continue;
    }
    for (unsigned int row = 0; row < rows; ++row) {
      for (unsigned short col = 0; col < columns; ++col) {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(handle, row, col, &value) != FREEXL_OK) continue;
        switch (value.type) {
          case FREEXL_CELL_INT:
            ++stats.Cells;
            ++stats.Nums;
            stats.NumSum += value.value.int_value;
            break;
          case FREEXL_CELL_DOUBLE:
            ++stats.Cells;
            ++stats.Nums;
            stats.NumSum += value.value.double_value;
            break;
          // FreeXL hands dates and times over as text, so they count as texts and stay out of
          // NumSum. Cells holding 2, 0.5 and "a" give Cells 3, Nums 2, NumSum 2.5 and Strs 1.
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            ++stats.Cells;
            ++stats.Strs;
            break;
          default:
            break;
        }
      }
    }
  }
  freexl_close(handle);
  return stats;
}

}  // namespace tarnwick::bench

namespace tarnwick::bench {

uint64_t InflateEveryPart(const std::string& path) {
  std::string reason;
  const std::unique_ptr<TZipArchive> archive = TZipArchive::Open(ReadFileBytes(path), reason);
  if (!archive) return 0;
  uint64_t total = 0;
  // Only the lengths are summed. Each part is pulled until Next returns something other than Ok.
  for (const TZipEntry& entry : archive->Entries()) {
    TPartStream stream(*archive, entry);
    const uint8_t* data = nullptr;
    size_t length = 0;
    while (stream.Next(data, length) == TPartStatus::Ok) total += length;
  }
  return total;
}

}  // namespace tarnwick::bench
