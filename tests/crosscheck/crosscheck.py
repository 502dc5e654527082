#!/usr/bin/python3
"""Cross-checks what Tarnwick reads from .xls workbooks against python3-xlrd,
used as a black box.

  crosscheck.py [--cli PATH] [--quiet] FILE.xls...

For every file it runs `tarnwick-cli dump FILE` and compares every cell of
every worksheet with xlrd's view of the same file: numbers (bit for bit),
texts, dates (taken through xlrd's date mode), blank cells, and formula
cells (our calculator's value against the result the producer cached, when
the formula uses only functions our calculator evaluates). It also checks
the names and the order of the worksheets. A small record walker of our own
(tests/fixtures/biff_dump.py) says which record wrote each cell, so that the
design differences below can be told from faults.

Output: one line per difference, "FILE sheet!A1: what differs", then a
summary per file; the exit status is 1 when any file has a difference that
no design difference explains, 0 otherwise.

Design differences allowed (counted and listed per file, not reported as
faults); each has a short tag:

  boolerr      a logical or error constant (BOOLERR record) is not kept: the
               position has no cell, where xlrd shows TRUE, FALSE or #N/A.
  merged       a cell covered by a merged area, other than its top-left cell,
               reads as Null (its value, if the file has one, is dropped).
  array        a cell of an array or table formula (ptgExp to an ARRAY
               record, ptgTbl) is a blank cell without formula: Null.
  token        a formula whose tokens our formula reader refuses (a defined
               name, a logical or error constant such as LibreOffice writes
               for a typed TRUE, a missing argument, union, intersection,
               range, array constants, references into other workbooks or
               to deleted cells) is a blank cell without formula: Null.
  not-eval     a formula calling a function outside the calculator's list
               (COUNT SUM AVERAGE MIN MAX IF PI TRUE FALSE NOW TODAY SIN COS
               TAN ATAN SQRT LOG10 ABS SIGN NOT LOWER UPPER ISBLANK AND OR
               MOD) reads as Null, whatever the producer cached.
  volatile     NOW() and TODAY() are evaluated when read; not compared.
  uncached     the producer cached no result: xlwt caches an empty text for
               every formula; a text result without its STRING record.
  shared-text  LibreOffice caches the number 0 for the text results of the
               later cells of a shared formula; not compared.
  note         a comment (NOTE) on an empty cell creates a blank cell.
  long-label   a LABEL text that runs on into CONTINUE records is read
               whole, as its producer (Gnumeric) reads it back; xlrd and
               LibreOffice keep only the characters of the first record.
  error        a formula whose cached result is an error value (#DIV/0!,
               #VALUE!, ...) reads as Null.
  date-format  a number is a date exactly when the effective number format
               of its XF contains DD, MM, YY, HH or SS (upper-cased); xlrd
               uses its own rule, so the kinds may differ (the value may not).
  date1904     dates of a 1904-system workbook are reported in the 1900
               system: our serial equals xlrd's plus 1462.
  cp1252       8-bit text (BIFF5 strings, the compressed form of BIFF8
               strings, formula string constants and text results) goes
               through Windows-1252, not through the file's CODEPAGE; text
               results of formulas are 8-bit, so characters outside
               Windows-1252 read as "?".
  sheet-name   a sheet name of 32 or more UTF-16 units, holding one of
               [ ] : * ? / \\ in its 8-bit form, or equal to an earlier
               name, is refused and the sheet keeps its default name SheetN.
  chart-sheet  chart sheets (and macro and module sheets) are not in the
               sheet list; only worksheets count for the positions.
  calc         the calculator's own rules, each recognised by explain_formula:
               a formula reads as Null when a formula it refers to does,
               when it is a lone reference to an empty cell, when it
               orders (<, >) against an empty cell, or when a text that is
               no number meets arithmetic; "=" with an empty cell is false
               and "<>" true; a formula differs when a formula it refers to
               differs by one of these rules; an area used as a value is
               the sum of its cells; texts compare by their 8-bit codes
               (case counts); MOD gives the
               integer remainder with the sign of the dividend; numbers in
               text have 15 digits and no "+" in the exponent; logical and
               error values a formula refers to are not kept. Also the
               producers' last digits: results agree to a relative 1e-12,
               and results within 1e-10 of 0 count as equal (LibreOffice
               snaps sums and differences near 0 to 0, Gnumeric computes in
               extended precision).
  encrypted    a workbook with FILEPASS is not compared (xlrd cannot read
               it); Tarnwick decrypts the default password.
"""
import argparse
import datetime
import math
import os
import re
import struct
import subprocess
import sys

import xlrd

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import biff_dump  # noqa: E402  (our own record walker)

EVALUATED = {
    "COUNT", "SUM", "AVERAGE", "MIN", "MAX", "IF", "PI", "TRUE", "FALSE", "NOW", "TODAY",
    "SIN", "COS", "TAN", "ATAN", "SQRT", "LOG10", "ABS", "SIGN", "NOT", "LOWER", "UPPER",
    "ISBLANK", "AND", "OR", "MOD",
}
VOLATILE = {"NOW", "TODAY"}
DATE1904_OFFSET = 1462

# Windows-1252 from 0x80 to 0x9F; the five undefined bytes keep their code.
CP1252_HIGH = [
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
]
CP1252_REVERSE = {}
for _b in range(256):
    _u = CP1252_HIGH[_b - 0x80] if 0x80 <= _b <= 0x9F else _b
    CP1252_REVERSE.setdefault(_u, _b)


def ansi_to_wide(data):
    return "".join(chr(CP1252_HIGH[b - 0x80]) if 0x80 <= b <= 0x9F else chr(b) for b in data)


def wide_to_ansi(text):
    return bytes(CP1252_REVERSE.get(ord(c), ord("?")) for c in text)


def through_ansi(text):
    """A text as it comes back from an 8-bit round trip."""
    return ansi_to_wide(wide_to_ansi(text))


def compressed_as_ansi(text):
    """A BIFF8 text whose compressed form (one byte per character) is read
    through Windows-1252 instead of as Latin-1."""
    if all(ord(c) < 256 for c in text):
        return ansi_to_wide(text.encode("latin-1"))
    return text


def meant_text(data, codepage):
    """What a BIFF5 8-bit text means by the file's CODEPAGE. Gnumeric writes
    CODEPAGE 1200 and then UTF-16 bytes for texts outside ASCII only."""
    if codepage == 1200:
        if len(data) % 2 == 0 and b"\x00" in data:
            return data.decode("utf-16-le", "replace")
        return data.decode("latin-1")
    try:
        return data.decode("cp%d" % codepage, "replace")
    except LookupError:
        return data.decode("latin-1")


def column_name(col):
    name = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def a1(row, col):
    return "%s%d" % (column_name(col), row + 1)


def parse_a1(ref):
    m = re.fullmatch(r"([A-Z]+)(\d+)", ref)
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)) - 1, col - 1


# ---------------------------------------------------------------- dump


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def run_dump(cli, path):
    """{position: (name, {(row, col): (kind, value, formula)})}, exit code, stderr."""
    proc = subprocess.run([cli, "dump", path], capture_output=True)
    sheets = {}
    for line in proc.stdout.decode("utf-8", "replace").split("\n"):
        if not line:
            continue
        pos, name, ref, kind, value, formula = line.split("\t")
        entry = sheets.setdefault(int(pos), (unescape(name), {}))
        entry[1][parse_a1(ref)] = (kind, unescape(value), unescape(formula))
    return sheets, proc.returncode, proc.stderr.decode("utf-8", "replace").strip()


# ---------------------------------------------------------------- records

BUILTIN_DATE_FORMATS = set(range(14, 23)) | {45, 46, 47}
CELL_RECORDS = {0x06: "FORMULA", 0xBD: "MULRK", 0xBE: "MULBLANK", 0xD6: "RSTRING",
                0xFD: "LABELSST", 0x201: "BLANK", 0x203: "NUMBER", 0x204: "LABEL",
                0x205: "BOOLERR", 0x27E: "RK"}


class Scan:
    """What the records of a workbook stream say, as far as the comparison
    needs it: the sheet list, the XF and FORMAT tables, and for every
    worksheet which record wrote each cell."""

    def __init__(self, path):
        self.encrypted = False
        self.codepage = 1252
        self.biff8 = True
        self.boundsheets = []  # (name, type)
        self.xfs = []  # (format id, parent, own number format flag)
        self.formats = {}
        self.styles = []  # XF index of each STYLE record
        self.sheets = []  # per worksheet substream: Sheet
        records = biff_dump.workbook_records(path)
        if records:
            self.biff8 = struct.unpack_from("<H", records[0][2], 0)[0] >= 0x600
        sheet = None
        nested = False
        last_formula = None
        last_cell = None
        for index, (pos, rid, body) in enumerate(records):
            if rid == 0x2F:
                self.encrypted = True
                return
            if rid == 0x809:
                kind = struct.unpack_from("<H", body, 2)[0] if len(body) >= 4 else 0
                if sheet is not None:
                    nested = True  # an embedded chart inside the worksheet
                elif kind == 0x10:
                    sheet = Sheet()
                    self.sheets.append(sheet)
                continue
            if rid == 0x0A:
                if nested:
                    nested = False
                else:
                    sheet = None
                continue
            if nested:
                continue
            if sheet is None:
                self.read_globals(rid, body)
                continue
            if rid == 0x3C and last_cell in sheet.cells:
                sheet.cells[last_cell]["continued"] = True
            elif rid != 0x3C:
                last_cell = struct.unpack_from("<HH", body, 0) if (
                    rid in CELL_RECORDS and len(body) >= 4) else None
            if rid in CELL_RECORDS:
                last_formula = sheet.read_cell(rid, body, self.biff8)
            elif rid == 0x207 and last_formula is not None:
                sheet.cells[last_formula]["string"] = True
            elif rid == 0x4BC and len(body) >= 10:
                r1, r2, c1, c2 = struct.unpack_from("<HHBB", body, 0)
                length = struct.unpack_from("<H", body, 8)[0]
                sheet.shared[(r1, c1)] = body[10:10 + length]
            elif rid == 0x221 and len(body) >= 6:
                r1, r2, c1, c2 = struct.unpack_from("<HHBB", body, 0)
                sheet.arrays.add((r1, c1))
            elif rid == 0x1C and len(body) >= 4:
                sheet.notes.add(struct.unpack_from("<HH", body, 0))
            elif rid == 0x7D and len(body) >= 8:
                first, last, width, xf = struct.unpack_from("<HHHH", body, 0)
                for c in range(first, min(last, 255) + 1):
                    sheet.column_xf[c] = xf
            elif rid == 0x208 and len(body) >= 16:
                row = struct.unpack_from("<H", body, 0)[0]
                flags = struct.unpack_from("<I", body, 12)[0]
                if flags & 0x80:
                    sheet.row_xf[row] = (flags >> 16) & 0xFFF
            if rid not in (0x06, 0x207, 0x4BC, 0x221):
                last_formula = None

    def read_globals(self, rid, body):
        if rid == 0x42 and len(body) >= 2:
            self.codepage = struct.unpack_from("<H", body, 0)[0]
        if rid == 0x85 and len(body) >= 7:
            self.boundsheets.append((biff_dump.sheet_name(body, self.biff8), body[5]))
        elif rid == 0xE0 and len(body) >= 10:
            fmt, kind = struct.unpack_from("<HH", body, 2)
            flags = body[9] if self.biff8 else body[7]
            self.xfs.append((fmt, kind >> 4, bool(flags & 0x04)))
        elif rid == 0x41E and len(body) >= 3:
            fid = struct.unpack_from("<H", body, 0)[0]
            if self.biff8:
                n = struct.unpack_from("<H", body, 2)[0]
                if body[4] & 1:
                    text = body[5:5 + 2 * n].decode("utf-16-le", "replace")
                else:
                    text = ansi_to_wide(body[5:5 + n])
            else:
                text = ansi_to_wide(body[3:3 + body[2]])
            self.formats[fid] = text
        elif rid == 0x293 and len(body) >= 2:
            self.styles.append(struct.unpack_from("<H", body, 0)[0] & 0xFFF)

    def number_format(self, xf):
        """The effective number format id of an XF, by our inheritance rule."""
        if xf == 0:
            xf = 15
        if xf >= len(self.xfs):
            xf = 15 if len(self.xfs) > 15 else 0
            if xf >= len(self.xfs):
                return 0
        fmt, parent, own = self.xfs[xf]
        if own:
            return fmt
        if parent == 0:
            parent_xf = 0
        elif parent < len(self.styles):
            parent_xf = self.styles[parent]
        else:
            parent_xf = 0
        if parent_xf < len(self.xfs) and not self.xfs[parent_xf][2]:
            return self.xfs[parent_xf][0]
        return fmt

    def is_date_xf(self, xf):
        fid = self.number_format(xf)
        if fid in self.formats:
            text = "".join(c.upper() if "a" <= c <= "z" else c for c in self.formats[fid])
            return any(k in text for k in ("DD", "MM", "YY", "HH", "SS"))
        return fid in BUILTIN_DATE_FORMATS

    def cell_date(self, sheet, row, col, xf):
        if xf == 0:
            xf = sheet.column_xf.get(col, 0) or sheet.row_xf.get(row, 0)
        return self.is_date_xf(xf)


class Sheet:
    def __init__(self):
        self.cells = {}  # (row, col) -> {"record", "xf", ...}
        self.arrays = set()
        self.shared = {}  # first cell of a SHRFMLA range -> its tokens
        self.notes = set()  # cells with a comment (NOTE record)
        self.column_xf = {}
        self.row_xf = {}

    def read_cell(self, rid, body, biff8):
        if len(body) < 6:
            return None
        row, col = struct.unpack_from("<HH", body, 0)
        name = CELL_RECORDS[rid]
        if rid == 0xBD:
            n = (len(body) - 6) // 6
            for i in range(n):
                xf = struct.unpack_from("<H", body, 4 + 6 * i)[0]
                self.cells[(row, col + i)] = {"record": name, "xf": xf}
            return None
        if rid == 0xBE:
            n = (len(body) - 6) // 2
            for i in range(n):
                xf = struct.unpack_from("<H", body, 4 + 2 * i)[0]
                self.cells[(row, col + i)] = {"record": name, "xf": xf}
            return None
        xf = struct.unpack_from("<H", body, 4)[0]
        cell = {"record": name, "xf": xf}
        self.cells[(row, col)] = cell
        if rid != 0x06 or len(body) < 22:
            return None
        cell["cached"] = body[6:14]
        cell["string"] = False
        length = struct.unpack_from("<H", body, 20)[0]
        tokens = body[22:22 + length]
        cell["tokens"] = tokens
        cell["first_token"] = tokens[0] if tokens else None
        if tokens and tokens[0] == 0x01 and len(tokens) >= 5:
            cell["exp"] = struct.unpack_from("<HH", tokens, 1)
        return (row, col)


# Operand sizes of the tokens, BIFF8 and BIFF5, by base id (class bits cut).
OPERAND_SIZES = {
    0x01: (4, 4), 0x02: (4, 4), 0x1C: (1, 1), 0x1D: (1, 1), 0x1E: (2, 2), 0x1F: (8, 8),
    0x20: (7, 7), 0x21: (2, 2), 0x22: (3, 3), 0x23: (4, 14), 0x24: (4, 3), 0x25: (8, 6),
    0x26: (6, 6), 0x27: (6, 6), 0x28: (6, 6), 0x29: (2, 2), 0x2A: (4, 3), 0x2B: (8, 6),
    0x2C: (4, 3), 0x2D: (8, 6), 0x2E: (2, 2), 0x2F: (2, 2), 0x39: (6, 24), 0x3A: (6, 17),
    0x3B: (10, 20), 0x3C: (6, 17), 0x3D: (10, 20),
}
# Tokens our formula reader does not take: the formula is a blank cell.
REFUSED_TOKENS = {
    0x01: "ptgExp", 0x02: "ptgTbl", 0x0F: "ptgIsect", 0x10: "ptgUnion", 0x11: "ptgRange",
    0x16: "ptgMissArg", 0x1C: "ptgErr", 0x1D: "ptgBool", 0x20: "ptgArray", 0x23: "ptgName",
    0x26: "ptgMemArea", 0x27: "ptgMemErr", 0x28: "ptgMemNoMem", 0x29: "ptgMemFunc",
    0x2A: "ptgRefErr", 0x2B: "ptgAreaErr", 0x39: "ptgNameX", 0x3C: "ptgRefErr3d",
    0x3D: "ptgAreaErr3d",
}


def refused_tokens(tokens, biff8):
    """Names of the tokens of an array that our formula reader refuses."""
    found = []
    pos = 0
    while pos < len(tokens):
        tid = tokens[pos]
        base = tid if tid < 0x20 else 0x20 + (tid & 0x1F)
        pos += 1
        if base in REFUSED_TOKENS:
            found.append(REFUSED_TOKENS[base])
        if base == 0x17:  # string constant
            n = tokens[pos] if pos < len(tokens) else 0
            if biff8:
                wide = pos + 1 < len(tokens) and tokens[pos + 1] & 1
                pos += 2 + n * (2 if wide else 1)
            else:
                pos += 1 + n
        elif base == 0x19:  # attribute
            kind = tokens[pos] if pos < len(tokens) else 0
            count = struct.unpack_from("<H", tokens, pos + 1)[0] if pos + 3 <= len(tokens) else 0
            pos += 3 + (2 * (count + 1) if kind & 0x04 else 0)
        elif base == 0x18:  # BIFF8 extended tokens: not expected from these producers
            found.append("ptgExtended")
            break
        elif base in OPERAND_SIZES:
            pos += OPERAND_SIZES[base][0 if biff8 else 1]
    return found


# ---------------------------------------------------------------- sheet names

BAD_NAME_CHARS = set(b"[]:*?/\\")


def expected_sheet_names(names):
    """The names our sheet collection ends with: each sheet is added with a
    default name, then given the file's name unless the check refuses it."""
    result = []

    def check(name, except_position):
        if len(name.encode("utf-16-le")) // 2 >= 32:
            return False
        if any(b in BAD_NAME_CHARS for b in wide_to_ansi(name)):
            return False
        return all(other != name for i, other in enumerate(result, 1) if i != except_position)

    for name in names:
        n = len(result) + 1
        while not check("Sheet%d" % n, 0):
            n += 1
        result.append("Sheet%d" % n)
        if check(name, len(result)):
            result[-1] = name
    return result


# ---------------------------------------------------------------- formulas


def formula_functions(formula):
    """Names of the functions a formula text calls, outside string constants."""
    bare = re.sub(r'"(?:[^"]|"")*"', '""', formula)
    return set(re.findall(r"([A-Z][A-Z0-9._]*)\(", bare.upper()))


REFERENCE = re.compile(
    r"(?:('(?:[^']|'')+'|[A-Za-z0-9_.]+)!)?(?<![A-Za-z0-9_.])\$?([A-Z]{1,2})\$?(\d+)"
    r"(?::\$?([A-Z]{1,2})\$?(\d+))?(?![0-9(])")


def formula_refs(formula, sheet):
    """(sheet name, row, col, single) of every cell a formula text refers
    to; single is true for a one-cell reference outside a range."""
    bare = re.sub(r'"(?:[^"]|"")*"', '""', formula)
    refs = []
    for m in REFERENCE.finditer(bare):
        name = m.group(1) or sheet
        if name.startswith("'"):
            name = name[1:-1].replace("''", "'")
        r1, c1 = parse_a1(m.group(2) + m.group(3))
        if m.group(4):
            r2, c2 = parse_a1(m.group(4) + m.group(5))
            for r in range(min(r1, r2), min(max(r1, r2), min(r1, r2) + 200) + 1):
                for c in range(min(c1, c2), max(c1, c2) + 1):
                    refs.append((name, r, c, False))
        else:
            refs.append((name, r1, c1, True))
    return refs


def close(a, b):
    if a == b:
        return True
    if math.isnan(a) or math.isnan(b):
        return False
    return abs(a - b) <= 1e-12 * max(abs(a), abs(b))


def explain_formula(formula, ours, theirs, sheet, our_cells, logicals, differing):
    """Which of the calculator's documented rules explains a formula whose
    value differs from the producer's, or None. our_cells maps (sheet name,
    row, col) to what we read there; differing holds the formula cells
    already explained by these rules."""
    kind, value = ours
    text = formula.upper()
    refs = [(our_cells.get(ref[:3]), ref[3]) for ref in formula_refs(formula, sheet)]
    empty = [single for cell, single in refs if cell is None or cell[0] in ("null", "empty")]
    failing = [cell for cell, _ in refs if cell and cell[0] == "null" and cell[2]]
    texts = [cell for cell, single in refs if single and cell and cell[0] in ("string", "ansi")]
    if kind == "null" and failing:
        return "a formula it refers to reads as Null"
    if kind == "null" and empty and re.search(r"[<>]", text):
        return "an ordering comparison with an empty cell"
    one_ref = r"=(?:'(?:[^']|'')+'!|[A-Za-z0-9_.]+!)?\$?[A-Z]+\$?\d+"
    if kind == "null" and any(empty) and re.fullmatch(one_ref, formula):
        return "a formula that is one reference to an empty cell reads as Null"
    if re.fullmatch(one_ref + r":\$?[A-Z]+\$?\d+", formula) and kind in ("number", "int"):
        return "an area used as a value gives the sum of its cells"
    if any(our_cells.get(ref[:3]) is None or our_cells[ref[:3]][0] == "null"
           for ref in formula_refs(formula, sheet) if ref[:3] in logicals):
        return "a logical or error value it refers to is not kept"
    if kind == "null" and texts and re.search(r"[-+*/^]", text[1:]):
        return "a text that is no number in arithmetic"
    if kind == "bool" and empty and re.search(r"=|<>", text[1:]):
        return "\"=\" or \"<>\" with an empty cell"
    if any(ref[:3] in differing for ref in formula_refs(formula, sheet)):
        return "a formula it refers to differs by one of these rules"
    if "MOD(" in text and kind in ("number", "int") and isinstance(theirs, float):
        if float(value) == int(float(value)):
            return "MOD: the integer remainder, with the sign of the dividend"
    if isinstance(theirs, float) and abs(theirs) <= 1e-10 and kind in ("number", "date"):
        if abs(float(value)) <= 1e-10:
            return "the producer's arithmetic near 0 (snapped to 0, or extended precision)"
    if isinstance(theirs, str) and kind in ("ansi", "string"):
        if re.search(r"E[+-]\d|\.\d{15,}", theirs) or re.search(r"E-?\d", value):
            return "numbers in text with 15 digits and no \"+\""
    if isinstance(theirs, bool) and kind == "bool" and re.search(r'"[^"]*[A-Za-z]', formula):
        return "texts compared by 8-bit codes"
    return None


# ---------------------------------------------------------------- compare


class Report:
    def __init__(self, path, quiet):
        self.path = path
        self.quiet = quiet
        self.faults = []
        self.design = {}
        self.cells = 0
        self.formulas = 0
        self.compared_formulas = 0
        self.differing = set()  # (sheet, row, col) of formulas a calc rule explains

    def fault(self, where, text):
        self.faults.append("%s %s: %s" % (os.path.basename(self.path), where, text))

    def allow(self, tag, where=None, text=None):
        self.design.setdefault(tag, []).append((where, text))


def describe(entry):
    if entry is None:
        return "no cell"
    kind, value, formula = entry
    out = "%s %r" % (kind, value)
    return out + (" (%s)" % formula if formula else "")


def compare_file(path, cli, quiet):
    rep = Report(path, quiet)
    scan = Scan(path)
    dump, code, err = run_dump(cli, path)
    if scan.encrypted:
        rep.allow("encrypted", None, "dump exit %d, %d sheets" % (code, len(dump)))
        return rep
    if code != 0:
        rep.fault("file", "tarnwick-cli dump exited %d: %s" % (code, err))
    # 8-bit text is ours to convert: xlrd hands over the bytes (Latin-1).
    override = None if scan.biff8 else "latin-1"
    try:
        book = xlrd.open_workbook(path, formatting_info=True, encoding_override=override)
    except Exception as exc:  # xlrd's refusal is a fact about the file, not about us
        rep.fault("file", "xlrd cannot read it: %s" % exc)
        return rep
    to_ours = (lambda t: t) if scan.biff8 else (lambda t: ansi_to_wide(t.encode("latin-1")))
    rep.to_ours = to_ours
    if scan.biff8:
        rep.meaning = lambda t: t
    else:
        rep.meaning = lambda t: meant_text(t.encode("latin-1"), scan.codepage)

    worksheet_names = [n for n, kind in scan.boundsheets if kind == 0]
    others = [n for n, kind in scan.boundsheets if kind != 0]
    if others:
        rep.allow("chart-sheet", None, ", ".join(others))
    xlrd_names = book.sheet_names()
    if xlrd_names != worksheet_names:
        rep.fault("sheets", "xlrd lists %r, the BOUNDSHEET worksheets are %r" %
                  (xlrd_names, worksheet_names))
    expected = expected_sheet_names([to_ours(n) for n in xlrd_names])
    for position, name in enumerate(expected, 1):
        if xlrd_names and to_ours(xlrd_names[position - 1]) != name:
            rep.allow("sheet-name", "sheet %d" % position,
                      "%r kept the default name %r" % (xlrd_names[position - 1], name))
    for position, (name, _) in sorted(dump.items()):
        if position > len(expected):
            rep.fault("sheet %d" % position, "we have a sheet %r that xlrd does not list" % name)
        elif name != expected[position - 1]:
            rep.fault("sheet %d" % position, "named %r, expected %r" % (name, expected[position - 1]))

    rep.our_cells = {(name, r, c): e for name, cells in dump.values() for (r, c), e in cells.items()}
    # Cells where xlrd sees a logical or error value, as our names see them.
    rep.logicals = set()
    for position, name in enumerate(expected):
        xs = book.sheet_by_index(position)
        for r in range(xs.nrows):
            for c in range(xs.row_len(r)):
                if xs.cell_type(r, c) in (xlrd.XL_CELL_BOOLEAN, xlrd.XL_CELL_ERROR):
                    rep.logicals.add((name, r, c))
    for position in range(1, len(expected) + 1):
        xs = book.sheet_by_index(position - 1)
        rs = scan.sheets[position - 1] if position <= len(scan.sheets) else Sheet()
        ours = dump.get(position, ("", {}))[1]
        compare_sheet(rep, book, scan, xs, rs, ours, expected[position - 1], to_ours)
    return rep


def compare_sheet(rep, book, scan, xs, rs, ours, sheet_name, to_ours):
    covered = {}
    for r1, r2, c1, c2 in xs.merged_cells:
        for r in range(r1, r2):
            for c in range(c1, c2):
                if (r, c) != (r1, c1):
                    covered[(r, c)] = a1(r1, c1)
    positions = set(ours) | set(rs.cells) | set(covered)
    for r in range(xs.nrows):
        for c in range(xs.row_len(r)):
            if xs.cell_type(r, c) != xlrd.XL_CELL_EMPTY:
                positions.add((r, c))
    for rc in sorted(positions):
        rep.cells += 1
        where = "%s!%s" % (sheet_name, a1(*rc))
        entry = ours.get(rc)
        if rc[0] < xs.nrows and rc[1] < xs.row_len(rc[0]):
            xcell = xs.cell(*rc)
        else:
            xcell = xlrd.sheet.Cell(xlrd.XL_CELL_EMPTY, "")
        record = rs.cells.get(rc, {})
        kind = record.get("record")
        if rc in covered:
            if entry is None or (entry[0] == "null" and not entry[2]):
                if kind or xcell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    rep.allow("merged", where, "covered by %s" % covered[rc])
            else:
                rep.fault(where, "covered by the merged area of %s, but we read %s" %
                          (covered[rc], describe(entry)))
            continue
        if kind is None:
            if rc in rs.notes and entry is not None and entry[0] == "null":
                rep.allow("note", where, "a comment on an empty cell")
            elif entry is not None:
                rep.fault(where, "no cell record, but we read %s" % describe(entry))
            elif xcell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                rep.fault(where, "no cell record, xlrd shows %r" % xcell.value)
            continue
        if kind == "BOOLERR":
            if entry is None:
                rep.allow("boolerr", where, repr(xcell.value))
            else:
                rep.fault(where, "a BOOLERR constant should leave no cell; we read %s" %
                          describe(entry))
            continue
        if entry is None:
            rep.fault(where, "%s record, xlrd shows %s, we have no cell" % (kind, short(str(xcell.value))))
            continue
        if kind in ("BLANK", "MULBLANK"):
            if entry[0] != "null":
                rep.fault(where, "a blank cell reads as %s" % describe(entry))
            continue
        if kind in ("LABEL", "LABELSST", "RSTRING"):
            compare_text(rep, where, entry, xcell, to_ours, record.get("continued"))
            continue
        if kind in ("NUMBER", "RK", "MULRK"):
            compare_number(rep, book, scan, rs, rc, record, where, entry, xcell)
            continue
        compare_formula(rep, book, scan, rs, rc, record, where, entry, xcell, sheet_name)


def compare_text(rep, where, entry, xcell, to_ours, continued):
    if xcell.ctype != xlrd.XL_CELL_TEXT:
        rep.fault(where, "text record, but xlrd shows type %d %r" % (xcell.ctype, xcell.value))
        return
    want = to_ours(xcell.value)
    if entry[0] != "string":
        rep.fault(where, "text %r reads as %s" % (want, describe(entry)))
    elif entry[1] == want:
        meant = rep.meaning(xcell.value)
        if want != meant:
            rep.allow("cp1252", where, "%s for %s" % (short(want), short(meant)))
    elif continued and len(entry[1]) > len(want) and entry[1].startswith(want):
        rep.allow("long-label", where, "%d characters, xlrd %d" % (len(entry[1]), len(want)))
    elif entry[1] == compressed_as_ansi(want):
        rep.allow("cp1252", where, "%r for %r" % (entry[1], want))
    else:
        rep.fault(where, "text %s, xlrd %s" % (short(entry[1]), short(want)))


def short(text):
    if len(text) <= 60:
        return repr(text)
    return "%r...(%d chars)" % (text[:40], len(text))


def compare_number(rep, book, scan, rs, rc, record, where, entry, xcell):
    is_date = scan.cell_date(rs, rc[0], rc[1], record["xf"])
    if xcell.ctype not in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        rep.fault(where, "number record, xlrd shows type %d %r" % (xcell.ctype, xcell.value))
        return
    want_kind = "date" if is_date else "number"
    if entry[0] != want_kind:
        rep.fault(where, "%r should read as a %s, we read %s" % (xcell.value, want_kind,
                                                                 describe(entry)))
        return
    if is_date != (xcell.ctype == xlrd.XL_CELL_DATE):
        rep.allow("date-format", where, "%s for xlrd's %s (format %r)" % (
            want_kind, "date" if xcell.ctype == xlrd.XL_CELL_DATE else "number",
            scan.formats.get(scan.number_format(record["xf"]), scan.number_format(record["xf"]))))
    ours = float(entry[1])
    want = float(xcell.value)
    if is_date and book.datemode == 1:
        want += DATE1904_OFFSET
    if ours != want or (ours == 0 and math.copysign(1, ours) != math.copysign(1, want)):
        rep.fault(where, "number %r, xlrd %r" % (ours, want))
        return
    if is_date and book.datemode == 1:
        rep.allow("date1904", where)
    if is_date:
        check_date(rep, book, where, ours, xcell.value)


def check_date(rep, book, where, serial, theirs):
    """Our serial, taken in the 1900 system, is the day xlrd gives."""
    try:
        want = xlrd.xldate.xldate_as_datetime(theirs, book.datemode)
        got = xlrd.xldate.xldate_as_datetime(serial, 0)
    except Exception:
        return
    if abs((want - got).total_seconds()) > 0.001:
        rep.fault(where, "date %s, xlrd %s" % (got, want))


def compare_formula(rep, book, scan, rs, rc, record, where, entry, xcell, sheet_name):
    rep.formulas += 1
    kind, value, formula = entry
    token = record.get("first_token")
    target = record.get("exp")
    if token == 0x02 or (token == 0x01 and target and (target[0], target[1]) in rs.arrays):
        if kind == "null" and not formula:
            rep.allow("array", where)
        else:
            rep.fault(where, "an array or table formula should be blank, we read %s" %
                      describe(entry))
        return
    tokens = record.get("tokens", b"")
    if token == 0x01 and target and (target[0], target[1]) in rs.shared:
        tokens = rs.shared[(target[0], target[1])]
    refused = refused_tokens(tokens, scan.biff8)
    if refused:
        if kind == "null" and not formula:
            rep.allow("token", where, ", ".join(sorted(set(refused))))
        else:
            rep.fault(where, "tokens %s should leave a blank cell, we read %s" % (
                ", ".join(refused), describe(entry)))
        return
    if not formula:
        rep.fault(where, "formula (first token 0x%02X) did not compile; we read %s, xlrd %r" %
                  (token if token is not None else 0, describe(entry), xcell.value))
        return
    functions = formula_functions(formula)
    if functions - EVALUATED:
        if kind == "null":
            rep.allow("not-eval", where, "%s: %s" % (formula, ", ".join(sorted(functions - EVALUATED))))
        else:
            rep.fault(where, "%s calls %s and should read as Null; we read %s" %
                      (formula, ", ".join(sorted(functions - EVALUATED)), describe(entry)))
        return
    if functions & VOLATILE:
        rep.allow("volatile", where, formula)
        return
    cached = record.get("cached", b"")
    if cached[6:8] == b"\xff\xff" and cached[0] == 3 and (kind, value) not in (
            ("ansi", ""), ("string", "")):
        rep.allow("uncached", where, "%s: cached empty text" % formula)
        return
    if cached[6:8] == b"\xff\xff" and cached[0] == 0 and not record.get("string"):
        rep.allow("uncached", where, "%s: text result without STRING record" % formula)
        return
    if (token == 0x01 and cached == bytes(8) and kind in ("ansi", "string")
            and not record.get("string")):
        rep.allow("shared-text", where, "%s: cached number 0 for a text result" % formula)
        return
    rep.compared_formulas += 1
    ctype = xcell.ctype
    if ctype == xlrd.XL_CELL_ERROR:
        if kind == "null":
            rep.allow("error", where, "%s: %s" % (formula, xlrd.error_text_from_code.get(
                xcell.value, xcell.value)))
        else:
            explained = explain_formula(formula, (kind, value), None, sheet_name, rep.our_cells,
                                        rep.logicals, rep.differing)
            if explained:
                rep.allow("calc", where, "%s: %s" % (formula, explained))
            else:
                rep.fault(where, "%s: cached error %s, we read %s" % (
                    formula, xlrd.error_text_from_code.get(xcell.value), describe(entry)))
        return
    theirs = xcell.value
    ok = False
    note = None
    if ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        is_date = scan.cell_date(rs, rc[0], rc[1], record["xf"])
        want = float(theirs) + (DATE1904_OFFSET if is_date and book.datemode == 1 else 0)
        if kind in ("number", "date", "int") and close(float(value), want):
            ok = True
            if kind != ("date" if is_date else "number") and kind != "int":
                ok = False
                note = "kind %s, expected %s" % (kind, "date" if is_date else "number")
            elif float(value) != want:
                rep.allow("calc", where, "%s: %r for %r (last digits)" % (formula, float(value), want))
        theirs = want
    elif ctype == xlrd.XL_CELL_TEXT:
        theirs = rep.to_ours(theirs)
        if kind in ("ansi", "string") and value in (theirs, through_ansi(theirs)):
            ok = True
            if value != theirs:
                rep.allow("cp1252", where, "%r for %r" % (value, theirs))
    elif ctype == xlrd.XL_CELL_BOOLEAN:
        theirs = bool(theirs)
        ok = kind == "bool" and (value == "TRUE") == theirs
    else:
        note = "xlrd type %d" % ctype
    if ok:
        return
    explained = explain_formula(formula, (kind, value), theirs, sheet_name, rep.our_cells,
                                rep.logicals, rep.differing)
    if explained:
        rep.differing.add((sheet_name,) + rc)
        rep.allow("calc", where, "%s: %s (we %s, cached %r)" % (formula, explained, describe(entry),
                                                              theirs))
    else:
        rep.fault(where, "%s: we read %s, cached %r%s" % (formula, describe(entry), theirs,
                                                          " (%s)" % note if note else ""))


# ---------------------------------------------------------------- main


def default_cli():
    for build in sorted(os.listdir(os.path.join(HERE, "..", ".."))):
        candidate = os.path.join(HERE, "..", "..", build, "bin", "tarnwick-cli")
        if build.startswith("build") and os.access(candidate, os.X_OK):
            return os.path.normpath(candidate)
    return "tarnwick-cli"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", default=os.environ.get("TARNWICK_CLI") or default_cli(),
                        help="the tarnwick-cli to run (default: $TARNWICK_CLI or build*/bin)")
    parser.add_argument("--quiet", action="store_true", help="only faults and the totals")
    parser.add_argument("--design", action="store_true",
                        help="also list every cell a design difference explains")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args(argv[1:])
    total_faults = total_cells = total_formulas = total_compared = 0
    totals = {}
    for path in args.files:
        rep = compare_file(path, args.cli, args.quiet)
        for line in rep.faults:
            print(line)
        total_faults += len(rep.faults)
        total_cells += rep.cells
        total_formulas += rep.formulas
        total_compared += rep.compared_formulas
        for tag, items in sorted(rep.design.items()):
            totals[tag] = totals.get(tag, 0) + len(items)
            if args.design:
                for where, text in items:
                    print("  %s %s %s: %s" % (os.path.basename(path), tag, where or "", text or ""))
        if not args.quiet:
            print("%s: %d cells, %d formulas (%d values compared), %d faults; design: %s" % (
                path, rep.cells, rep.formulas, rep.compared_formulas, len(rep.faults),
                ", ".join("%s %d" % (t, len(i)) for t, i in sorted(rep.design.items())) or "none"))
    print("%d files, %d cells, %d formulas (%d values compared): %d faults; design: %s" % (
        len(args.files), total_cells, total_formulas, total_compared, total_faults,
        ", ".join("%s %d" % kv for kv in sorted(totals.items())) or "none"))
    return 1 if total_faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
