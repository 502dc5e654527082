#!/bin/sh
# Writes random workbooks with xlwt, re-saves each through LibreOffice
# (BIFF8, after a recalculation) and Gnumeric (BIFF8 and BIFF5/7), and
# compares what tarnwick-cli reads from every one of them, and from the
# committed fixtures, with python3-xlrd's view. Not part of CI: it needs
# python3-xlwt, python3-xlrd, python3-uno, libreoffice-calc and gnumeric.
#
#   run_crosscheck.sh [OUTDIR [SEEDS]]    (default /tmp/tarnwick-crosscheck, 3)
#
# TARNWICK_CLI names the tarnwick-cli to run (default: the first
# build*/bin/tarnwick-cli of the tree).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-/tmp/tarnwick-crosscheck}"
seeds="${2:-3}"
py=/usr/bin/python3

rm -rf "$out"
mkdir -p "$out/xlwt" "$out/libreoffice" "$out/gnumeric8" "$out/gnumeric5"
$py "$here/make_workbooks.py" "$out/xlwt" "$seeds"
$py "$here/resave_libreoffice.py" "$out/libreoffice" "$out"/xlwt/*.xls >/dev/null
for f in "$out"/xlwt/*.xls; do
  b="$(basename "$f")"
  ssconvert --recalc --export-type=Gnumeric_Excel:excel_biff8 "$f" "$out/gnumeric8/$b" 2>/dev/null
  ssconvert --recalc --export-type=Gnumeric_Excel:excel_biff7 "$f" "$out/gnumeric5/$b" 2>/dev/null
done

status=0
for set in fixtures xlwt libreoffice gnumeric8 gnumeric5; do
  if [ "$set" = fixtures ]; then files="$here/../fixtures/*.xls"; else files="$out/$set/*.xls"; fi
  echo "== $set"
  # shellcheck disable=SC2086
  $py "$here/crosscheck.py" --quiet $files || status=1
done
exit $status
