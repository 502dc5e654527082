// The .xlsx peer: SheetJS (npm "xlsx") reading a workbook as its users do,
// XLSX.readFile and then sheet_to_json of every sheet, timed over several
// runs in this one process. Prints one line: name, runs, the median and the
// best CPU milliseconds, and the cells it returned.
//
// Usage: NODE_PATH=DIR/node_modules node sheetjs_read.js FILE [RUNS]
'use strict';
const XLSX = require('xlsx');

const file = process.argv[2];
const runs = Number(process.argv[3] || 6);
const times = [];
let cells = 0;
for (let run = 0; run < runs; ++run) {
  const start = process.cpuUsage();
  const workbook = XLSX.readFile(file);
  cells = 0;
  for (const name of workbook.SheetNames) {
    const rows = XLSX.utils.sheet_to_json(workbook.Sheets[name], {header: 1});
    for (const row of rows) for (const value of row) if (value !== undefined) ++cells;
  }
  const used = process.cpuUsage(start);
  times.push((used.user + used.system) / 1000);
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(`file=${require('path').basename(file)} runs=${runs} median_ms=${median.toFixed(1)} ` +
            `best_ms=${times[0].toFixed(1)} cells=${cells}`);
