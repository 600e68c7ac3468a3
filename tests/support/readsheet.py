"""Prints the first sheet of an .xlsx file as JSON, as a spreadsheet reads it.

Output: {"name": <sheet name>, "rows": [[cell, ...], ...]} where each cell is
[kind, value, number_format, bold] and kind is "" (empty), "s" (text),
"n" (number), "d" (date or time, value in ISO form) or "b" (boolean).
"""
import datetime
import json
import sys

import openpyxl


def cell_of(cell):
    value = cell.value
    if value is None:
        kind = ""
    elif isinstance(value, bool):
        kind = "b"
    elif isinstance(value, (int, float)):
        kind = "n"
    elif isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        kind, value = "d", value.isoformat()
    else:
        kind, value = "s", str(value)
    return [kind, value, cell.number_format, bool(cell.font and cell.font.b)]


def main(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    rows = [[cell_of(c) for c in row] for row in sheet.iter_rows()]
    json.dump({"name": sheet.title, "rows": rows}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
