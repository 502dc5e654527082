#!/bin/sh
# Runs the benchmarks and the peak-memory runner of a build configured with
# -DTARNWICK_BENCH=ON and prints the figures as ratios: Tarnwick against the
# libfreexl peer and against a plain read of the file's bytes, all from the
# same run. Makes the workbooks first when the build has none.
#
# Usage: bench/run_bench.sh BUILD_DIR [extra tarnwick_bench arguments]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_bench.sh BUILD_DIR}" && pwd)
shift
workbooks="${TARNWICK_BENCH_WORKBOOKS:-$build/bench-workbooks}"
[ -s "$workbooks/mixed.ods" ] || sh "$here/make_workbooks.sh" "$workbooks"

# SheetJS, the .xlsx peer, from the npm registry into a scratch folder
# outside the repository (TARNWICK_SHEETJS_DIR), installed on first use.
sheetjs="${TARNWICK_SHEETJS_DIR:-/tmp/tarnwick-sheetjs}"
[ -f "$sheetjs/node_modules/xlsx/package.json" ] ||
  npm install --prefix "$sheetjs" --no-audit --no-fund xlsx >/dev/null

results="$build/bench-results.json"
# Six runs of every case, in random order across the cases, so that a
# stretch of a busier machine falls on the peer and on Tarnwick alike; the
# report takes their medians, as single runs of the large workbooks vary
# with what else the machine is doing.
TARNWICK_BENCH_WORKBOOKS="$workbooks" "$build/bin/tarnwick_bench" \
  --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results" --benchmark_out_format=json "$@" >/dev/null

memory="$build/bench-memory.txt"
: >"$memory"
for name in num mixed cells_1k cells_100k cells_1m; do
  for mode in tarnwick freexl; do
    "$build/bin/tarnwick_peak_rss" "$mode" "$workbooks/$name.xls" | sed "s/^/name=$name /" >>"$memory"
  done
done

for name in num.xlsx mixed.xlsx mixed.ods; do
  "$build/bin/tarnwick_peak_rss" tarnwick "$workbooks/$name" | sed "s/^/name=$name /" >>"$memory"
done

peer="$build/bench-sheetjs.txt"
: >"$peer"
for name in num mixed board; do
  NODE_PATH="$sheetjs/node_modules" node "$here/sheetjs_read.js" "$workbooks/$name.xlsx" 6 >>"$peer"
done

/usr/bin/python3 "$here/report.py" "$results" "$memory" "$peer"
