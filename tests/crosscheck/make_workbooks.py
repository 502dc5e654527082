#!/usr/bin/python3
"""Writes random and hand-picked workbooks with python3-xlwt (a black box)
for crosscheck.py to compare: numbers of every kind (RK integers and x100
values at the edges of their ranges, tiny, huge, negative zero), texts
(quotes, apostrophes, a leading "=", characters outside Latin-1 and
outside the BMP, empty texts, texts longer than a record, thousands of
distinct texts), formulas (arithmetic, comparisons, "&", aggregates and
logic over ranges, references to other sheets), dates and times in many
formats, merged cells, logical constants and sheet names our collection
refuses.

  make_workbooks.py OUTDIR [SEEDS]

SEEDS (default 3) random workbooks xlwt_random_<seed>.xls and the fixed
ones xlwt_texts.xls, xlwt_sheet_names.xls are written to OUTDIR.
"""
import datetime
import os
import random
import sys

import xlwt

RK_EDGES = [
    0, 1, -1, 2, 536870911, 536870912, -536870912, -536870913, 1073741823, 1073741824,
    -1073741824, 2147483647, 2147483648, -2147483648, 5368709.11, 5368709.12, -5368709.12,
    -5368709.13, 0.01, -0.01, 0.07, 12.34, 99.99, 1234567.89, 0.5, 1.5, 2.0 ** -20, 3.0 ** 0.5,
    1e-300, 5e-324, 2.2250738585072014e-308, 1e300, 1.7976931348623157e308, -1e300, 1e15,
    1e16, 123456789012345.6, 0.1 + 0.2, -0.0, 1e20, 1e-5, 1 / 3,
]

TEXTS = [
    "plain", "with \"double\" quotes", "it's", "'leading apostrophe", "''two", "=A1",
    "=1+2", "=", "'=", " leading space", "trailing space ", "tab\there", "line\nfeed",
    "cr\r\nlf", "Ünïcödé Latin-1 àéîõü ÿ", "€ š Ÿ Œ ‰ — “curly” ‘single’ •", "Ελληνικά",
    "Кириллица", "中文字符", "日本語のテキスト", "한국어", "emoji 😀 outside the BMP 𝄞",
    "mixed A中B€C", "\u0080\u0085\u009f C1 controls", "backslash \\ here", "x" * 255,
    "semi;colon,comma", "#N/A", "TRUE", "12.5", "  ", "%", "\u00a0nbsp",
]

DATE_FORMATS = [
    "yyyy-mm-dd", "d/m/yy", "dd/mm/yyyy", "m/d/yyyy h:mm", "hh:mm:ss", "h:mm AM/PM",
    "[h]:mm", "mmm d, yyyy", "d-mmm", "h:m", "d/m/y", "0 \"Pass\"", "0.00", "#,##0.00",
    "General", "yy", "ss.0", "mm:ss", "dddd", "[$-409]mmmm d, yyyy",
]


def numbers_sheet(book, rng, rows, cols):
    sheet = book.add_sheet("Numbers")
    for r in range(rows):
        for c in range(cols):
            pick = rng.random()
            if pick < 0.3:
                value = rng.choice(RK_EDGES)
            elif pick < 0.5:
                value = rng.randint(-10 ** 6, 10 ** 6)
            elif pick < 0.65:
                value = rng.randint(-10 ** 7, 10 ** 7) / 100
            elif pick < 0.8:
                value = rng.uniform(-1e6, 1e6)
            elif pick < 0.9:
                value = rng.choice([-1, 1]) * 10 ** rng.uniform(-300, 300)
            elif pick < 0.95:
                continue
            else:
                value = rng.choice([True, False])
            sheet.write(r, c, value)
    return sheet


def operands_sheet(book, rng):
    """Moderate numbers, texts and gaps that the formulas refer to."""
    sheet = book.add_sheet("Operands")
    for r in range(20):
        for c in range(6):
            pick = rng.random()
            if pick < 0.7:
                sheet.write(r, c, rng.choice([rng.randint(-50, 50), round(rng.uniform(-100, 100), 2)]))
            elif pick < 0.85:
                sheet.write(r, c, rng.choice(["abc", "Abc", "10", "", "x"]))
    return sheet


def random_formula(rng, depth=0):
    ref = "%s%d" % ("ABCDEF"[rng.randrange(6)], rng.randint(1, 20))
    if depth > 2 or rng.random() < 0.3:
        return rng.choice([ref, ref, str(rng.randint(0, 9)), "%.2f" % rng.uniform(-10, 10),
                           "Operands!" + ref])
    a = random_formula(rng, depth + 1)
    b = random_formula(rng, depth + 1)
    area = "%s%d:%s%d" % ("ABC"[rng.randrange(3)], rng.randint(1, 10), "DEF"[rng.randrange(3)],
                          rng.randint(10, 20))
    return rng.choice([
        "(%s+%s)" % (a, b), "(%s-%s)" % (a, b), "(%s*%s)" % (a, b), "(%s/%s)" % (a, b),
        "SUM(%s)" % area, "AVERAGE(%s)" % area, "MIN(%s)" % area, "MAX(%s)" % area,
        "COUNT(%s)" % area, "ABS(%s)" % a, "ROUND(%s,1)" % a, "-%s" % a, "(%s)^2" % a,
        "IF(%s>%s,%s,%s)" % (a, b, a, b), "MOD(%s,7)" % a, "SIGN(%s)" % a,
        "SUM(%s,%s)" % (a, b), "MAX(%s,%s,%s)" % (area, a, b),
    ])


def write_formula(sheet, row, col, text):
    try:
        formula = xlwt.Formula(text)
    except Exception:  # xlwt's parser refuses a few forms (TRUE(), ...)
        sheet.write(row, col, "xlwt refused " + text)
        return
    sheet.write(row, col, formula)


def formulas_sheet(book, rng, count):
    sheet = book.add_sheet("Formulas")
    fixed = [
        "Operands!A1+Operands!B1", "Operands!A1*2-Operands!C3/4", "Operands!A1>Operands!B1",
        "Operands!A1<=Operands!B1", "Operands!A1=Operands!A1", "Operands!A1<>Operands!B2",
        "\"a\"&\"b\"", "\"x\"&Operands!A1", "\"q\"\"uote\"&\"'s\"", "1&2", "\"€uro\"&\"中\"",
        "SUM(Operands!A1:F20)", "AVERAGE(Operands!A1:F20)", "MIN(Operands!A1:F20)",
        "MAX(Operands!A1:F20)", "COUNT(Operands!A1:F20)", "AND(Operands!A1>0,Operands!B1>0)",
        "OR(Operands!A1>0,Operands!B1>0)", "AND(1,0)", "OR(0,0)", "NOT(1)",
        "IF(Operands!A1>0,\"pos\",\"neg\")", "ROUND(Operands!A1/3,2)", "ABS(-3.5)",
        "ABS(Operands!A2)", "SQRT(16)", "PI()", "SIN(1)", "COS(1)", "TAN(1)", "ATAN(1)",
        "LOG10(1000)", "UPPER(\"abc\")", "LOWER(\"ABC\")", "MOD(10,3)", "MOD(-10,3)",
        "SIGN(-2)", "2^10", "2^0.5", "50%", "-(-3)", "1/3", "0.1+0.2", "0.1+0.2-0.3",
        "1E+300*10", "1/0", "TRUE()", "FALSE()", "1<2", "\"a\"<\"b\"", "\"a\"=\"A\"",
        "LEN(\"abc\")", "EXP(1)", "INT(2.5)", "NOW()", "TODAY()", "ISBLANK(Operands!Z99)",
        "SUM(1,2,3)", "AVERAGE(1,2,4)", "Numbers!A1", "Numbers!B2+0", "Dates!A1+1",
        "Operands!A1:A3", "SUM(Numbers!A1:B2)",
    ]
    for i, text in enumerate(fixed):
        write_formula(sheet, i, 0, text)
    for i in range(count):
        write_formula(sheet, i, 1, random_formula(rng))
    for i in range(20):
        sheet.write(i, 2, xlwt.Formula("A%d+B%d" % (i + 1, i + 1)))
    return sheet


def dates_sheet(book, rng, rows):
    sheet = book.add_sheet("Dates")
    styles = [xlwt.easyxf(num_format_str=f) for f in DATE_FORMATS]
    for r in range(rows):
        for c, style in enumerate(styles):
            pick = rng.random()
            if pick < 0.4:
                value = datetime.date(1900, 3, 1) + datetime.timedelta(days=rng.randint(0, 60000))
            elif pick < 0.7:
                value = datetime.datetime(2024, 3, 15) + datetime.timedelta(
                    seconds=rng.randint(-10 ** 9, 10 ** 9))
            elif pick < 0.85:
                value = datetime.time(rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59))
            else:
                value = rng.choice([0, 1, 59, 60, 61, 0.5, 45366, 45366.572916666664, -1, 2958465])
            sheet.write(r, c, value, style)
    return sheet


def merged_sheet(book, rng):
    sheet = book.add_sheet("Merged")
    sheet.write_merge(1, 1, 0, 2, "across A2:C2")
    sheet.write_merge(2, 4, 4, 5, 42.5)
    sheet.write_merge(6, 7, 0, 0, xlwt.Formula("1+1"))
    sheet.write(1, 3, "after")
    for k in range(5):
        r = 10 + 3 * k
        c = rng.randrange(10)
        sheet.write_merge(r, r + rng.randint(0, 2), c, c + rng.randint(1, 3), "m%d" % k)
    return sheet


def random_workbook(path, seed):
    rng = random.Random(seed)
    book = xlwt.Workbook(encoding="utf-8")
    numbers_sheet(book, rng, 60, 20)
    operands_sheet(book, rng)
    dates_sheet(book, rng, 30)
    merged_sheet(book, rng)
    formulas_sheet(book, rng, 60)
    book.save(path)


def texts_workbook(path, seed=7):
    rng = random.Random(seed)
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Texts")
    for i, text in enumerate(TEXTS):
        sheet.write(i, 0, text)
    sheet.write(0, 1, "")
    sheet.write(1, 1, "a" * 9000)  # longer than one record
    sheet.write(2, 1, "中" * 5000)  # 10000 bytes of UTF-16
    sheet.write(3, 1, ("ab€" * 3000)[:8300])
    sheet.write(4, 1, "é" * 8224 + "中" * 10)  # compressed part then UTF-16 in one string
    sheet.write(5, 1, "z" * 32767)
    many = book.add_sheet("Many")
    alphabet = "abcdefghijklmnopqrstuvwxyzÀÉÎΩЖ中€ "
    for i in range(4000):
        n = rng.randint(1, 40)
        many.write(i // 8, i % 8, "%d:%s" % (i, "".join(rng.choice(alphabet) for _ in range(n))))
    book.save(path)


def sheet_names_workbook(path):
    book = xlwt.Workbook(encoding="utf-8")
    names = ["Données", "Σύνοψη", "x" * 31, "Sheet1", "日本", "Ok € sign", "sheet1"]
    for i, name in enumerate(names):
        try:
            sheet = book.add_sheet(name)
        except Exception:  # xlwt refuses some names itself
            continue
        sheet.write(0, 0, "sheet %d" % (i + 1))
        sheet.write(1, 0, i + 1)
    book.save(path)


def main(argv):
    out = argv[1]
    seeds = int(argv[2]) if len(argv) > 2 else 3
    os.makedirs(out, exist_ok=True)
    for seed in range(1, seeds + 1):
        random_workbook(os.path.join(out, "xlwt_random_%d.xls" % seed), seed)
    texts_workbook(os.path.join(out, "xlwt_texts.xls"))
    sheet_names_workbook(os.path.join(out, "xlwt_sheet_names.xls"))


if __name__ == "__main__":
    main(sys.argv)
