// The stages of a read, one at a time: the record loop alone (framing and
// CONTINUE groups, no handlers) over a workbook stream held in memory; SST
// decoding; storing and reading cells through the range interface;
// evaluating formula cells; and one SUM over a whole, mostly empty sheet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_workbooks.h"
#include "formula/calculator.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "reader/compound_file.h"
#include "reader/record_loop.h"
#include "reader/sst_reader.h"

namespace tarnwick::bench {
namespace {

// Compared with the id of a whole group, so a match brings the SST body together with the CONTINUE
// bodies that follow it.
constexpr uint16_t kRecordSst = 252;

// The workbook stream of a file, read out of its compound document.
std::vector<uint8_t> WorkbookStream(const std::string& name) {
  // Stays empty when the file does not open or has no such stream; the callers take that as the
  // reason to skip the benchmark.
  std::vector<uint8_t> bytes;
  std::unique_ptr<TCompoundFile> root = TCompoundFile::Open(WorkbookPath(name));
  if (!root) return bytes;
  std::unique_ptr<TCompoundStream> stream = root->OpenStream(u"workbook");
  if (!stream) return bytes;
  bytes.resize(stream->Available());
  // Cut to the count Read returned, so that the record loop is not fed zero bytes past the real
  // data.
  bytes.resize(stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return bytes;
}

// Feeds the record loop from memory, so that no file access is timed. It keeps a reference to the
// vector and a position that only moves forward: the vector must outlive it, and a second pass
// over the bytes needs a new source.
class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    // Never more than what is left, so at_ cannot pass the end. Ten bytes read four at a time give
    // 4, 4, 2 and then 0 on every later call.
    const size_t n = std::min<size_t>(count, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<uint32_t>(n);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// Takes every group and does nothing with it but count; optionally keeps
// the bodies of the SST group.
class TCountingDispatcher : public IRecordGroupDispatcher {
 public:
  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    ++groups;
    // Only the first SST group with a body is kept; once sst is filled, later ones are just
    // counted.
    if (id == kRecordSst && sst.empty()) {
      for (uint32_t i = 0;; ++i) {
        // The group is walked by index until Blob gives null, which marks its end. The bodies are
        // copied so that they outlast this call, in order, one vector to a body.
        const TXLSBlob* body = group.Blob(i);
        if (!body) break;
        sst.emplace_back(body->Data(), body->Data() + body->DataLength());
      }
    }
    return {};
  }
  int SubstreamState() const override { return 0; }

  uint64_t groups = 0;
  std::vector<std::vector<uint8_t>> sst;
};

void RecordLoop(benchmark::State& state, const std::string& name) {
  const std::vector<uint8_t> stream = WorkbookStream(name);
  if (stream.empty()) {
    state.SkipWithError("no workbook stream");
    return;
  }
  uint64_t groups = 0;
  for (auto _ : state) {
    // Both objects are made anew in each pass: a used source is already at its end, and a used
    // dispatcher would add this pass's groups to the last one's.
    TMemorySource source(stream);
    TCountingDispatcher dispatcher;
    benchmark::DoNotOptimize(RunRecordLoop(source, dispatcher));
    groups = dispatcher.groups;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["groups"] = static_cast<double>(groups);
}

void SstDecode(benchmark::State& state) {
  const std::vector<uint8_t> stream = WorkbookStream("mixed");
  TMemorySource source(stream);
  TCountingDispatcher collector;
  // The bodies are gathered once, before timing starts. An empty stream ends here too, as it
  // leaves no SST to decode.
  if (!RunRecordLoop(source, collector).Ok() || collector.sst.empty()) {
    state.SkipWithError("no SST in mixed");
    return;
  }
  uint32_t completed = 0;
  for (auto _ : state) {
    // The group is built again from the kept copies, so each pass decodes fresh blobs. This
    // copying is timed along with ReadSST. Body i goes back to index i, because a string may run
    // on from one body into the next.
    TXLSBlobArray group;
    for (uint32_t i = 0; i < collector.sst.size(); ++i) {
      const std::vector<uint8_t>& bytes = collector.sst[i];
      auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
      std::memcpy(blob->Data(), bytes.data(), bytes.size());
      blob->SetDataLength(static_cast<uint32_t>(bytes.size()));
      group.SetBlob(i, std::move(blob));
    }
    TXLSSharedStrings strings;
    uint32_t announced = 0;
    completed = 0;
    ReadSST(group, strings, completed, announced);
    benchmark::DoNotOptimize(strings);
  }
  state.counters["strings"] = completed;
  state.counters["bodies"] = static_cast<double>(collector.sst.size());
}

// A sheet of state.range(0) numbers, 16 to a row, stored through the range
// interface as the reader stores cells.
void CellStoreWrite(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TXLSRef<TXLSWorkbook> workbook(new TXLSWorkbook());
    IXLSWorksheet* sheet = workbook->Sheets().Add();
    // Declared after the workbook so that it is released first: the sheet owns its Cells range,
    // and a reference to it must not outlive its owner.
    const TXLSRef<IXLSRange> all = sheet->Cells();
    for (int i = 0; i < cells; ++i) {
      // Item counts from 1, hence the additions: i = 17 goes to row 2, column 2 with the value
      // 8.5. The largest run, 1000000 cells, ends at row 62500, column 16, within the 65536 rows
      // of an .xls sheet.
      all->Item(i / 16 + 1, i % 16 + 1)->SetValue(TXLSVariant::Double(i * 0.5));
    }
    benchmark::DoNotOptimize(sheet->CellHeap().CellCount());
  }
  state.SetItemsProcessed(state.iterations() * cells);
}

// Reads back the same layout that CellStoreWrite stores. The sheet is filled once, outside the
// timed loop, so only the lookups through Item and the value reads are measured; the sum gives
// each value a use.
void CellStoreRead(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  TXLSRef<TXLSWorkbook> workbook(new TXLSWorkbook());
  IXLSWorksheet* sheet = workbook->Sheets().Add();
  const TXLSRef<IXLSRange> all = sheet->Cells();
  for (int i = 0; i < cells; ++i) {
    all->Item(i / 16 + 1, i % 16 + 1)->SetValue(TXLSVariant::Double(i * 0.5));
  }
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < cells; ++i) sum += all->Item(i / 16 + 1, i % 16 + 1)->Value().AsDouble();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * cells);
}

// Holds the workbook for as long as its formula positions are needed. The callers take a result of
// 1 as success and check it before they use the rest.
struct TOpened {
  TXLSRef<TXLSWorkbook> workbook{new TXLSWorkbook()};
  std::vector<std::pair<int, int>> formulas;  // 1-based positions on sheet 1
  int result = 0;
};

TOpened OpenWithFormulas(const std::string& name) {
  TOpened opened;
  const std::string path = WorkbookPath(name);
  opened.result = OpenWorkbook(*opened.workbook, std::u16string(path.begin(), path.end()));
  if (IXLSWorksheet* sheet = opened.workbook->Worksheets().Item(1)) {
    sheet->CellHeap().VisitCells(0, 0, MaxRow, MaxCol, [&](TXLSCellRef& cell) {
      // The cell heap counts rows and columns from 0 and Item counts from 1, so a formula at Row
      // 0, Col 2 is kept as (1, 3).
      if (cell.Kind == ckFormula) opened.formulas.emplace_back(cell.Row + 1, cell.Col + 1);
      return 1;
    });
  }
  return opened;
}

// Every formula cell of the workbook read once after its cached values
// went stale: each is evaluated again, the cells it refers to read.
void FormulaEval(benchmark::State& state, const std::string& name) {
  TOpened opened = OpenWithFormulas(name);
  if (opened.result != 1 || opened.formulas.empty()) {
    state.SkipWithError(("no formulas in " + name).c_str());
    return;
  }
  // Item(1) is not null here, since formulas can only have been filled from that sheet.
  const TXLSRef<IXLSRange> cells = opened.workbook->Worksheets().Item(1)->Cells();
  for (auto _ : state) {
    // Needed in every pass: without it, passes after the first would read the values cached by the
    // one before and time no evaluation.
    opened.workbook->AdvanceRecalcStamp();
    for (const auto& [row, col] : opened.formulas) {
      benchmark::DoNotOptimize(cells->Item(row, col)->Value());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(opened.formulas.size()));
  state.counters["formulas"] = static_cast<double>(opened.formulas.size());
}

// =SUM(A1:IV65535) in A65536 of a sheet where only some cells exist.
void AreaSum(benchmark::State& state, const std::string& name) {
  TOpened opened = OpenWithFormulas(name);
  // Exactly one formula is required, so that the recalculation timed below is that of the sum
  // alone.
  if (opened.result != 1 || opened.formulas.size() != 1) {
    state.SkipWithError(("no single sum in " + name).c_str());
    return;
  }
  IXLSWorksheet* sheet = opened.workbook->Worksheets().Item(1);
  const TXLSRef<IXLSRange> sum = sheet->Cells()->Item(65536, 1);
  double value = 0;
  for (auto _ : state) {
    opened.workbook->AdvanceRecalcStamp();
    value = sum->Value().AsDouble();
    benchmark::DoNotOptimize(value);
  }
  // The sum's own cell is taken off: 1001 stored cells count as 1000. The rate is thus per
  // existing cell and not per position of the area, which has 65535 * 256 = 16776960 of them.
  const double existing = sheet->CellHeap().CellCount() - 1;
  state.counters["cells"] = existing;
  state.counters["cells_per_s"] =
      benchmark::Counter(existing, benchmark::Counter::kIsIterationInvariantRate);
}

// The names are string literals, so the pointers handed to RegisterBenchmark stay valid until the
// benchmarks run, long after this function has returned.
int Register() {
  for (const char* name : {"num", "mixed", "cells_1m"}) {
    benchmark::RegisterBenchmark((std::string("RecordLoop/") + name).c_str(), RecordLoop, name);
  }
  benchmark::RegisterBenchmark("SstDecode/mixed", SstDecode);
  benchmark::RegisterBenchmark("CellStoreWrite", CellStoreWrite)
      ->Arg(1000)
      ->Arg(100000)
      ->Arg(1000000);
  benchmark::RegisterBenchmark("CellStoreRead", CellStoreRead)
      ->Arg(1000)
      ->Arg(100000)
      ->Arg(1000000);
  for (const char* name : {"formulas_1k", "formulas_10k", "formulas_100k", "mixed"}) {
    benchmark::RegisterBenchmark((std::string("FormulaEval/") + name).c_str(), FormulaEval, name);
  }
  for (const char* name : {"area_1k", "area_10k", "area_100k"}) {
    benchmark::RegisterBenchmark((std::string("AreaSum/") + name).c_str(), AreaSum, name);
  }
  return 0;
}
// Initialising this constant runs Register before main, so the benchmarks are known by the time
// the library looks for those to run.
const int registered = Register();

}  // namespace
}  // namespace tarnwick::bench
