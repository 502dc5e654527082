// What the benchmarks and the peak-memory runner share: where the benchmark
// workbooks are, the plain read of a file's bytes that every figure is
// measured against, and the peer reader (libfreexl) reading every cell of
// the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::bench {

// The workbook of that name (".xls" added to a name without extension) in
// the folder that
// make_workbooks.sh filled: $TARNWICK_BENCH_WORKBOOKS, else the build's
// bench-workbooks folder.
std::string WorkbookPath(const std::string& name);

// The file's bytes, read whole with one read call; empty when it cannot be
// read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The floor of an .xlsx read: the file's bytes read, its directory read and
// every part inflated with the reader's own inflater, nothing parsed.
// Returns the inflated bytes (0 when the file is no ZIP archive).
uint64_t InflateEveryPart(const std::string& path);

// What the peer found: cells with a value, numbers with their sum, texts.
struct TPeerStats {
  int Result = 0;  // freexl_open's result, 0 on success
  uint64_t Cells = 0;
  uint64_t Nums = 0;
  double NumSum = 0;
  uint64_t Strs = 0;
};

// Opens the file with libfreexl and reads every cell of every worksheet
// (freexl_select_active_worksheet, freexl_worksheet_dimensions,
// freexl_get_cell_value over all rows and columns), then closes it. The
// peer gives the results cached in the file for formula cells.
TPeerStats ReadWithFreexl(const std::string& path);

}  // namespace tarnwick::bench
