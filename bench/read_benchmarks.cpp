// Whole reads, side by side on the same files: the plain read of the file's
// bytes (the floor), Tarnwick opening the workbook and reading every
// existing cell's value through the range interface (formulas evaluated),
// and the peer reader reading every cell; for the .xlsx and .ods twins the
// floor is inflating every part (SheetJS, the .xlsx peer, runs beside these in
// run_bench.sh). Then the poll of a board workbook: open, the 32 reads of
// rows 2 and 3, close.
#include <benchmark/benchmark.h>

#include <string>

#include "app/heap_reuse.h"
#include "app/workbook_stats.h"
#include "bench/bench_workbooks.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"

namespace tarnwick::bench {
namespace {

// The executables keep freed heap memory for the next read (one poll after
// another); this process does the same, for every reader it runs.
[[maybe_unused]] const bool kHeapKept = KeepFreedHeapForNextRead();

// Every whole-read case runs over these, so each ratio comes from one run.
const char* const kWorkbooks[] = {
    "num",         "mixed",        "board",         "cells_1k", "cells_100k", "cells_1m",
    "formulas_1k", "formulas_10k", "formulas_100k", "area_1k",  "area_10k",   "area_100k",
};

void FileBytes(benchmark::State& state, const std::string& name) {
  const std::string path = WorkbookPath(name);
  size_t size = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  if (size == 0) state.SkipWithError(("cannot read " + path).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The .xlsx twins of num, mixed and board, of the cells series (whose
// per-cell costs show whether a read's cost grows with its cells alone),
// and the .ods twin of mixed (LibreOffice's), read whole beside the floor
// of inflating every part.
const char* const kPackageWorkbooks[] = {"num.xlsx",      "mixed.xlsx",      "board.xlsx",
                                         "cells_1k.xlsx", "cells_100k.xlsx", "cells_1m.xlsx",
                                         "mixed.ods"};

void InflateFloor(benchmark::State& state, const std::string& name) {
  const std::string path = WorkbookPath(name);
  uint64_t inflated = 0;
  for (auto _ : state) {
    inflated = InflateEveryPart(path);
    benchmark::DoNotOptimize(inflated);
  }
  if (inflated == 0) state.SkipWithError(("cannot inflate " + path).c_str());
  state.counters["inflated_bytes"] = static_cast<double>(inflated);
}

void Tarnwick(benchmark::State& state, const std::string& name) {
  const std::string path = WorkbookPath(name);
  TWorkbookStats stats;
  int result = 0;
  for (auto _ : state) {
    result = CountWorkbookStats(path, stats);
    benchmark::DoNotOptimize(stats);
  }
  if (result != 1) state.SkipWithError(("cannot open " + path).c_str());
  state.counters["cells"] = static_cast<double>(stats.Cells);
  state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(stats.Cells),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void Freexl(benchmark::State& state, const std::string& name) {
  const std::string path = WorkbookPath(name);
  TPeerStats stats;
  for (auto _ : state) {
    stats = ReadWithFreexl(path);
    benchmark::DoNotOptimize(stats);
  }
  if (stats.Result != 0) state.SkipWithError(("the peer cannot open " + path).c_str());
  state.counters["cells"] = static_cast<double>(stats.Cells);
  state.counters["cells_per_s"] = benchmark::Counter(static_cast<double>(stats.Cells),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// What one poll does with the workbook, as the poll step does it.
void BoardPoll(benchmark::State& state, const std::string& file) {
  const std::string path = WorkbookPath(file);
  const std::u16string name(path.begin(), path.end());
  int read = 0;
  for (auto _ : state) {
    TXLSRef<TXLSWorkbook> workbook(new TXLSWorkbook());
    OpenWorkbook(*workbook, name);
    read = 0;
    for (int column = 1; column <= 16; ++column) {
      for (int row = 2; row <= 3; ++row) {
        IXLSWorksheet* sheet = workbook->Worksheets().Item(1);
        if (!sheet) continue;
        if (TXLSRef<IXLSRange> cell = sheet->Cells()->Item(row, column)) {
          const TXLSVariant value = cell->Value();
          benchmark::DoNotOptimize(value);
          if (!value.IsNull()) ++read;
        }
      }
    }
    workbook->Close();
  }
  if (read == 0) state.SkipWithError(("no values in " + path).c_str());
  state.counters["values"] = read;
}

int Register() {
  for (const char* name : kWorkbooks) {
    benchmark::RegisterBenchmark((std::string("FileBytes/") + name).c_str(), FileBytes, name);
    benchmark::RegisterBenchmark((std::string("Tarnwick/") + name).c_str(), Tarnwick, name);
    benchmark::RegisterBenchmark((std::string("Freexl/") + name).c_str(), Freexl, name);
  }
  for (const char* name : kPackageWorkbooks) {
    benchmark::RegisterBenchmark((std::string("FileBytes/") + name).c_str(), FileBytes, name);
    benchmark::RegisterBenchmark((std::string("InflateFloor/") + name).c_str(), InflateFloor, name);
    benchmark::RegisterBenchmark((std::string("Tarnwick/") + name).c_str(), Tarnwick, name);
  }
  benchmark::RegisterBenchmark("BoardPoll", BoardPoll, "board");
  benchmark::RegisterBenchmark("BoardPoll/xlsx", BoardPoll, "board.xlsx");
  return 0;
}
const int registered = Register();

}  // namespace
}  // namespace tarnwick::bench
