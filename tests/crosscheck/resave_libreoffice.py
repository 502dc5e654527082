#!/usr/bin/python3
"""Re-saves workbooks through LibreOffice Calc (a black box) as "MS Excel 97",
after a full recalculation, so that the cached formula results are
LibreOffice's own. (A plain `soffice --convert-to` keeps the results cached
in the input, and xlwt caches an empty text for every formula.)

  resave_libreoffice.py OUTDIR FILE.xls...

Starts its own headless soffice with a private profile (through the helper
of tests/fixtures/make_libreoffice.py) and stops it at the end.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from make_libreoffice import office, pv  # noqa: E402

FORMULA = 16  # com.sun.star.sheet.CellFlags.FORMULA


def retype_formulas(doc):
    """Sets every formula again. A formula cell loaded from an .xls keeps the
    result type cached there (xlwt caches an empty text for every formula),
    and the export writes that type even after a recalculation."""
    sheets = doc.getSheets()
    for i in range(sheets.getCount()):
        ranges = sheets.getByIndex(i).queryContentCells(FORMULA)
        for address in ranges.getRangeAddresses():
            block = sheets.getByIndex(i).getCellRangeByPosition(
                address.StartColumn, address.StartRow, address.EndColumn, address.EndRow)
            for r in range(address.EndRow - address.StartRow + 1):
                for c in range(address.EndColumn - address.StartColumn + 1):
                    cell = block.getCellByPosition(c, r)
                    if cell.getFormula().startswith("="):
                        cell.setFormula(cell.getFormula())


def main(argv):
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    with office() as desktop:
        for path in argv[2:]:
            url = "file://" + os.path.abspath(path)
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (pv("Hidden", True),))
            retype_formulas(doc)
            doc.calculateAll()
            target = os.path.join(os.path.abspath(out), os.path.basename(path))
            doc.storeToURL("file://" + target, (pv("FilterName", "MS Excel 97"),))
            doc.close(True)
            print("%s -> %s" % (path, target))


if __name__ == "__main__":
    main(sys.argv)
