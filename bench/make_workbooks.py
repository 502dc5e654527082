#!/usr/bin/python3
"""Writes the benchmark workbooks with python3-xlwt.

make_workbooks.sh re-saves every one of them with LibreOffice, so that the
records the benchmarks read are those a real producer writes (MULRK runs,
shared formulas, an SST cut into CONTINUE records). Every value comes from a
fixed seed: two runs write the same cells.

Usage: make_workbooks.py OUTDIR
"""

import random
import sys

import xlwt

COLUMNS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def number(rng, position):
    """An integer, a two-decimal fraction or an arbitrary double, by the
    position of the cell in a cycle of 5 (2 integers, 2 fractions, 1
    double): the forms a producer writes as RK, RK times 100 and NUMBER."""
    kind = (0, 0, 1, 1, 2)[position % 5]
    if kind == 0:
        return rng.randint(-100000, 100000)
    if kind == 1:
        return rng.randint(-1000000, 1000000) / 100.0
    return rng.uniform(-1e6, 1e6)


def write_numbers(path, rows, cols, seed):
    """rows x cols numbers, the three forms mixed cell by cell."""
    rng = random.Random(seed)
    book = xlwt.Workbook()
    sheet = book.add_sheet("Numbers")
    for r in range(rows):
        row = sheet.row(r)
        for c in range(cols):
            row.set_cell_number(c, number(rng, r + c))
        if r % 1000 == 999:
            sheet.flush_row_data()
    book.save(path)


SYLLABLES = ["ka", "ren", "to", "mi", "sul", "ve", "dor", "an", "fi", "lo", "qua", "zer",
             "bel", "nor", "ith", "pa", "gro", "ste", "wyn", "cal"]
LATIN1 = "éàüöñçøåß"
WIDE = ["αβγδεζηθ", "абвгдежз", "日本語文字列表計算", "שלוםעולם", "ĀćĘłŒšŽ"]


def unique_strings(rng, count):
    """count distinct texts of 4 to 40 characters; one in ten holds
    characters outside Latin-1 (so the SST mixes 8-bit and UTF-16 strings),
    some more hold Latin-1 accents."""
    texts = []
    seen = set()
    while len(texts) < count:
        words = [rng.choice(SYLLABLES) + rng.choice(SYLLABLES) for _ in range(rng.randint(1, 5))]
        text = " ".join(words)
        if len(texts) % 10 == 9:
            alphabet = rng.choice(WIDE)
            text = "".join(rng.choice(alphabet) for _ in range(rng.randint(2, 8))) + " " + text
        elif len(texts) % 7 == 0:
            text = rng.choice(LATIN1) + text
        text = text[:40]
        if text not in seen:
            seen.add(text)
            texts.append(text)
    return texts


def write_mixed(path, rows, seed):
    """rows x 16: columns A..H numbers; I..N texts; O and P a text or a
    formula, so that every 5 rows hold 40 numbers, 32 texts and 8
    formulas (50%, 40%, 10%)."""
    rng = random.Random(seed)
    texts = unique_strings(rng, 20000)
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Mixed")
    for r in range(rows):
        n = r + 1
        row = sheet.row(r)
        for c in range(8):
            row.set_cell_number(c, number(rng, r + c))
        for c in range(8, 14):
            row.write(c, rng.choice(texts))
        if r % 5 < 2:
            row.write(14, rng.choice(texts))
            row.write(15, xlwt.Formula("SUM(A%d:H%d)" % (n, n)))
        else:
            row.write(14, xlwt.Formula("A%d+B%d" % (n, n) if r % 2 else "A%d*2+C%d" % (n, n)))
            row.write(15, xlwt.Formula("SUM(A%d:H%d)" % (n, n)))
        if r % 1000 == 999:
            sheet.flush_row_data()
    book.save(path)


def write_board(path):
    """The board's two rows on the first of two sheets, as an operator keeps
    it: a header row, numbers, texts and dates in row 2, formulas over row 2
    and over the second sheet in row 3; the second sheet a small table."""
    book = xlwt.Workbook(encoding="utf-8")
    board = book.add_sheet("Board")
    data = book.add_sheet("Results")
    date = xlwt.easyxf(num_format_str="d/m/yyyy")
    money = xlwt.easyxf(num_format_str="0.00")
    for c in range(16):
        board.write(0, c, "Lane %d" % (c + 1))
    row2 = [12.5, 1234, 0.1, -7, "Hello", "AB", 45366, 3.14159,
            1e-05, 42, "Ok", 0.3333333333333333, 7, 8, "Go", 99.95]
    for c, value in enumerate(row2):
        style = date if c == 6 else money if c == 15 else xlwt.Style.default_style
        board.write(1, c, value, style)
    row3 = ["A2+B2", "SUM(A2:D2)", "A2*2+C2", "Results!B2+Results!B3", "IF(A2>10,1,2)",
            "SUM(Results!B2:B9)", "G2+1", "H2*2", "MAX(A2:D2)", "MIN(A2:D2)",
            "AVERAGE(A2:D2)", "L2*3", "M2+N2", "COUNT(A2:P2)", "ABS(D2)", "P2/2"]
    for c, text in enumerate(row3):
        board.write(2, c, xlwt.Formula(text), date if c == 6 else xlwt.Style.default_style)
    data.write(0, 0, "Run")
    data.write(0, 1, "Score")
    for r in range(1, 9):
        data.write(r, 0, "Run %d" % r)
        data.write(r, 1, r * 11.5)
    book.save(path)


def write_formulas(path, count, seed):
    """count formula cells over 2 number columns: each row holds A and B
    numbers and 8 formulas C..J of the board's kinds."""
    rng = random.Random(seed)
    book = xlwt.Workbook()
    sheet = book.add_sheet("Formulas")
    forms = ["A%d+B%d", "A%d*2+B%d", "SUM(A%d:B%d)", "A%d-B%d",
             "MAX(A%d:B%d)", "A%d/2+B%d", "MIN(A%d:B%d)", "AVERAGE(A%d:B%d)"]
    for r in range(count // 8):
        n = r + 1
        row = sheet.row(r)
        row.set_cell_number(0, number(rng, r))
        row.set_cell_number(1, number(rng, r + 1))
        for c, form in enumerate(forms):
            row.write(2 + c, xlwt.Formula(form % (n, n)))
        if r % 1000 == 999:
            sheet.flush_row_data()
    book.save(path)


def write_sparse_area(path, cells, seed):
    """cells numbers scattered over A1:IV65535 of an otherwise empty sheet,
    and in A65536 the sum over that whole area."""
    rng = random.Random(seed)
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sparse")
    placed = set()
    while len(placed) < cells:
        placed.add((rng.randrange(65535), rng.randrange(256)))
    for r, c in sorted(placed):
        sheet.write(r, c, number(rng, 0))
    sheet.write(65535, 0, xlwt.Formula("SUM(A1:IV65535)"))
    book.save(path)


def main():
    out = sys.argv[1]
    write_numbers(out + "/num.xls", 65000, 16, 1)
    write_mixed(out + "/mixed.xls", 65000, 2)
    write_board(out + "/board.xls")
    for name, rows in (("cells_1k", 50), ("cells_100k", 5000), ("cells_1m", 50000)):
        write_numbers(out + "/%s.xls" % name, rows, 20, 3)
    for name, count in (("formulas_1k", 1000), ("formulas_10k", 10000), ("formulas_100k", 100000)):
        write_formulas(out + "/%s.xls" % name, count, 4)
    for name, count in (("area_1k", 1000), ("area_10k", 10000), ("area_100k", 100000)):
        write_sparse_area(out + "/%s.xls" % name, count, 5)


if __name__ == "__main__":
    main()
