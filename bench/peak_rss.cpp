// Peak memory of one whole read, measured in a process of its own so that
// nothing else the benchmarks did counts: the resident-set high-water mark
// (getrusage) before and after the read.
//
// Usage: tarnwick_peak_rss tarnwick|freexl|bytes FILE
// Prints one line: mode, file size, cells read, the high-water marks in
// KiB, and the growth per cell beyond the file's own size.
#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/heap_reuse.h"
#include "app/workbook_stats.h"
#include "bench/bench_workbooks.h"

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s tarnwick|freexl|bytes FILE\n", argv[0]);
    return 2;
  }
  tarnwick::KeepFreedHeapForNextRead();
  const std::string mode = argv[1];
  const std::string path = argv[2];
  std::error_code error;
  const uint64_t file_size = std::filesystem::file_size(path, error);
  if (error) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const long before = PeakKiB();

  uint64_t cells = 0;
  if (mode == "tarnwick") {
    tarnwick::TWorkbookStats stats;
    if (tarnwick::CountWorkbookStats(path, stats) != 1) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    cells = stats.Cells;
  } else if (mode == "freexl") {
    const tarnwick::bench::TPeerStats stats = tarnwick::bench::ReadWithFreexl(path);
    if (stats.Result != 0) {
      std::fprintf(stderr, "the peer cannot read %s\n", path.c_str());
      return 1;
    }
    cells = stats.Cells;
  } else if (mode == "bytes") {
    cells = tarnwick::bench::ReadFileBytes(path).size() > 0 ? 1 : 0;
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  }

  const long after = PeakKiB();
  const double growth = static_cast<double>(after - before) * 1024.0;
  const double per_cell = cells ? (growth - static_cast<double>(file_size)) / cells : 0;
  std::printf("mode=%s file_bytes=%" PRIu64 " cells=%" PRIu64
              " base_kib=%ld peak_kib=%ld bytes_per_cell_above_file=%.1f\n",
              mode.c_str(), file_size, cells, before, after, per_cell);
  return 0;
}
