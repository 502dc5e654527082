#!/usr/bin/python3
"""Writes tests/fixtures/gnumeric_biff5_long_label.xls and its note: a BIFF5
workbook from Gnumeric (ssconvert, a black box) whose LABEL texts are
longer than one record, so that their characters run on into CONTINUE
records. Input: a workbook written with python3-xlwt.

  make_gnumeric_biff5_long_label.py [FIXTURES_DIR]
"""
import os
import subprocess
import sys
import tempfile

import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fixtures")
sys.path.insert(0, FIXTURES)
import sidecar  # noqa: E402

LONG = "start-" + "abcdefghij" * 400 + "-end"  # 4010 characters: two CONTINUE records
LONGER = "x" * 6000 + "|last"  # 6005 characters: three CONTINUE records

NOTE = """# gnumeric_biff5_long_label.xls

Producer: Gnumeric ssconvert (excel_biff7), BIFF5/7, from a python3-xlwt
workbook. One worksheet "Long". Gnumeric writes a LABEL record of at most
2080 bytes and lets longer texts run on into CONTINUE records; in BIFF5
the characters simply go on at the first byte of each CONTINUE body.

| cell | content | record | our reader reports | slot |
|---|---|---|---|---|
| A2 | "start-" + "abcdefghij" x 400 + "-end" (4010 characters) | LABEL 2080 + CONTINUE 2080 + CONTINUE 1858 | the whole text | sta |
| B2 | "short" | LABEL | short | sho |
| A3 | "x" x 6000 + "|last" (6005 characters) | LABEL 2080 + 3 CONTINUE | the whole text | xxx |
| B3 | 42 | NUMBER or RK | 42 | 42 |
"""


def main(argv):
    out = argv[1] if len(argv) > 1 else FIXTURES
    path = os.path.join(out, "gnumeric_biff5_long_label.xls")
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "long_label.xls")
        book = xlwt.Workbook()
        sheet = book.add_sheet("Long")
        sheet.write(1, 0, LONG)
        sheet.write(1, 1, "short")
        sheet.write(2, 0, LONGER)
        sheet.write(2, 1, 42)
        book.save(source)
        subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff7", source, path],
                       check=True, stderr=subprocess.DEVNULL)
    sidecar.write(path, NOTE)


if __name__ == "__main__":
    main(sys.argv)
