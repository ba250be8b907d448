#!/usr/bin/env python3
"""Writes the source workbooks of the conformance test into OUTDIR:

  openpyxl.xlsx      openpyxl, dates as serial numbers
  openpyxl_iso.xlsx  openpyxl with iso_dates (t="d" cells)
  xlsxwriter.xlsx    xlsxwriter (also the file LibreOffice converts to its own formats)

Every writer gets the same cells, so that what LibreOffice shows for one is what it
shows for the others; only the large sheet is left to xlsxwriter and LibreOffice.
"""
import datetime
import sys

# (caption, number format, values) per row of the "Числа" sheet.
NUMBER_ROWS = [
    ("Общий", "General", [0, 1, -1, 12.5, -12.5, 1234.5, 1 / 3, 0.1 + 0.2, 123456789, 1e-7]),
    ("Два знака", "0.00", [12.5, -12.5, 0, 1234.567, -0.004, 2.675]),
    ("Разряды", "#,##0", [1234.5, -1234567, 0, 999.5]),
    ("Разряды и знаки", "#,##0.00", [1234.5, -1234567.891, 0.5]),
    ("Красные", "0.00;[Red]-0.00", [12.5, -12.5, 0, 1234.5]),
    ("Красные без минуса", "0.00;[Red]0.00", [12.5, -12.5, 0]),
    ("Скобки", "#,##0.00;(#,##0.00)", [1234.5, -1234.5, 0]),
    ("Скобки красные", "#,##0.00_);[Red](#,##0.00)", [1234.5, -1234.5, 0]),
    ("Три части", "0.0;-0.0;\"ноль\"", [7.25, -7.25, 0]),
    ("Проценты", "0%", [0.15, -0.05, 1.234]),
    ("Проценты 2", "0.00%", [0.15, 0.123456]),
    ("Степень", "0.00E+00", [12345.678, 0.000123, -5e10]),
    ("Рубли", "#,##0.00\" ₽\"", [1234.5, -99.99, 0]),
    ("Целые", "0", [0.5, 1.5, 2.5, -2.5, 123.456]),
]

DATE_ROWS = [
    ("Дата", "dd.mm.yyyy", [datetime.date(2024, 3, 15), datetime.date(1999, 12, 31)]),
    ("Дата и время", "dd.mm.yyyy hh:mm",
     [datetime.datetime(2024, 3, 15, 13, 45), datetime.datetime(2000, 1, 1, 0, 5)]),
    ("Время", "hh:mm:ss", [datetime.time(13, 45, 30), datetime.time(0, 0, 1)]),
    ("Часы и минуты", "h:mm", [datetime.time(9, 5), datetime.time(23, 59)]),
    ("Часы сверх суток", "[h]:mm:ss", [255 / 24 + 10 / 1440 + 10 / 86400, 1.5, 0.25]),
    ("Минуты", "[mm]:ss", [1 / 24 + 30 / 86400, 0.5 / 1440]),
    ("Секунды", "[ss]", [100 / 86400, 1 / 24]),
    ("Месяц и год", "mm.yyyy", [datetime.date(2024, 3, 15)]),
]

BIG_ROWS = 20001  # more than a table holds: the reader reads the first 16384


def other_rows():
    """The "Прочее" sheet: (row, col, value) with value a str, bool, number or formula."""
    return [
        (1, 1, "Текст"), (1, 2, "Район «Северный», ёлка"), (1, 3, "Mixed Ünïcode"),
        (2, 1, "Логика"), (2, 2, True), (2, 3, False),
        (3, 1, "Ошибки"), (3, 2, "=1/0"), (3, 3, "=NA()"),
        (4, 1, "Формулы"), (4, 2, 10), (4, 3, 20), (4, 4, "=B4+C4"), (4, 5, "=SUM(B4:D4)"),
        (5, 1, "Между листами"), (5, 2, "='Числа'!B2*2"), (5, 3, "=B5>100"),
        (6, 1, "Скрытая строка"), (6, 2, 6),
        (7, 1, "Объединённые"), (7, 2, "общая шапка"),
        (8, 1, "Скрытый столбец"), (8, 6, "в F"),
    ] + [(10 + i, 2, i + 1) for i in range(5)] + [(10 + i, 3, "=B%d*3" % (10 + i)) for i in range(5)]


def python_value(formula, cells):
    """The value of the few formulas above, for writers that store one beside the formula."""
    get = lambda ref: cells[ref]
    known = {
        "=1/0": None, "=NA()": None,
        "=B4+C4": 30, "=SUM(B4:D4)": 60,
        "='Числа'!B2*2": 25, "=B5>100": False,
    }
    if formula in known:
        return known[formula]
    if formula.startswith("=B") and formula.endswith("*3"):
        return get(formula[1:-2]) * 3
    raise ValueError(formula)


def write_openpyxl(path, iso_dates):
    import openpyxl
    wb = openpyxl.Workbook(iso_dates=iso_dates)
    ws = wb.active
    ws.title = "Числа"
    for r, (caption, fmt, values) in enumerate(NUMBER_ROWS, start=1):
        ws.cell(r, 1, caption)
        for c, v in enumerate(values, start=2):
            ws.cell(r, c, v).number_format = fmt
    ws = wb.create_sheet("Даты")
    for r, (caption, fmt, values) in enumerate(DATE_ROWS, start=1):
        ws.cell(r, 1, caption)
        for c, v in enumerate(values, start=2):
            ws.cell(r, c, v).number_format = fmt
    ws = wb.create_sheet("Прочее")
    for r, c, v in other_rows():
        ws.cell(r, c, v)
    ws.merge_cells("B7:D7")
    ws.row_dimensions[6].hidden = True
    ws.column_dimensions["F"].hidden = True
    wb.save(path)


def write_xlsxwriter(path):
    import xlsxwriter
    wb = xlsxwriter.Workbook(path)
    formats = {}

    def fmt(code):
        if code not in formats:
            formats[code] = wb.add_format({"num_format": code})
        return formats[code]

    ws = wb.add_worksheet("Числа")
    for r, (caption, code, values) in enumerate(NUMBER_ROWS):
        ws.write_string(r, 0, caption)
        for c, v in enumerate(values, start=1):
            ws.write_number(r, c, v, fmt(code))
    ws = wb.add_worksheet("Даты")
    for r, (caption, code, values) in enumerate(DATE_ROWS):
        ws.write_string(r, 0, caption)
        for c, v in enumerate(values, start=1):
            if isinstance(v, (datetime.date, datetime.time)):
                ws.write_datetime(r, c, v, fmt(code))
            else:
                ws.write_number(r, c, v, fmt(code))
    ws = wb.add_worksheet("Прочее")
    cells = {}
    for r, c, v in other_rows():
        if not (isinstance(v, str) and v.startswith("=")):
            cells[xlsxwriter.utility.xl_rowcol_to_cell(r - 1, c - 1)] = v
    for r, c, v in other_rows():
        if isinstance(v, str) and v.startswith("="):
            result = python_value(v, cells)
            if result is None:
                ws.write_formula(r - 1, c - 1, v)
            else:
                ws.write_formula(r - 1, c - 1, v, None, result)
        elif isinstance(v, bool):
            ws.write_boolean(r - 1, c - 1, v)
        elif isinstance(v, str):
            ws.write_string(r - 1, c - 1, v)
        else:
            ws.write_number(r - 1, c - 1, v)
    ws.merge_range("B7:D7", "общая шапка")
    ws.set_row(5, None, None, {"hidden": True})
    ws.set_column("F:F", None, None, {"hidden": True})
    ws = wb.add_worksheet("Большой")
    for r in range(BIG_ROWS):
        ws.write_number(r, 0, r + 1)
    wb.close()


def main():
    out = sys.argv[1]
    write_openpyxl(out + "/openpyxl.xlsx", False)
    write_openpyxl(out + "/openpyxl_iso.xlsx", True)
    write_xlsxwriter(out + "/xlsxwriter.xlsx")


if __name__ == "__main__":
    main()
