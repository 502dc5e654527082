#!/bin/sh
# Makes the benchmark workbooks: python3-xlwt writes them (make_workbooks.py)
# and LibreOffice re-saves each one as "MS Excel 97", so the benchmarks read
# what a real producer writes; LibreOffice also saves num, mixed, board and
# the cells series as .xlsx. The workbooks are 12-17 MB each and are not
# committed; they go to OUTDIR (default: bench-workbooks in the current
# folder, normally a build folder).
#
# Needs python3-xlwt and libreoffice-calc from Debian. Takes a few minutes.
#
# Usage: bench/make_workbooks.sh [OUTDIR]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$PWD/bench-workbooks}
mkdir -p "$out"
out=$(cd "$out" && pwd)
raw="$out/xlwt"
profile=$(mktemp -d /tmp/tarnwick-bench-lo.XXXXXX)
trap 'rm -rf "$profile"' EXIT

rm -rf "$raw"
mkdir -p "$raw"
echo "Writing with python3-xlwt into $raw"
/usr/bin/python3 "$here/make_workbooks.py" "$raw"

echo "Re-saving with LibreOffice into $out"
# A private profile, so a running office or the user's settings play no part.
soffice --headless --norestore "-env:UserInstallation=file://$profile" \
  --convert-to 'xls:MS Excel 97' --outdir "$out" "$raw"/*.xls >/dev/null

for file in "$raw"/*.xls; do
  name=$(basename "$file")
  [ -s "$out/$name" ] || { echo "LibreOffice did not write $name" >&2; exit 1; }
done

# The .xlsx twins of the two large workbooks, the board workbook and the
# cells series, saved by LibreOffice from the same .xls files.
echo "Saving the .xlsx twins with LibreOffice into $out"
soffice --headless --norestore "-env:UserInstallation=file://$profile" \
  --convert-to xlsx --outdir "$out" "$out/num.xls" "$out/mixed.xls" "$out/board.xls" \
  "$out/cells_1k.xls" "$out/cells_100k.xls" "$out/cells_1m.xls" >/dev/null
for name in num mixed board cells_1k cells_100k cells_1m; do
  [ -s "$out/$name.xlsx" ] || { echo "LibreOffice did not write $name.xlsx" >&2; exit 1; }
done
# The OpenDocument twin of the mixed workbook.
soffice --headless --norestore "-env:UserInstallation=file://$profile" \
  --convert-to ods --outdir "$out" "$out/mixed.xls" >/dev/null
[ -s "$out/mixed.ods" ] || { echo "LibreOffice did not write mixed.ods" >&2; exit 1; }
ls -l "$out"/*.xls "$out"/*.xlsx "$out"/*.ods
