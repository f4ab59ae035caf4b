"""Reads an .xls workbook with xlrd and prints what the tests check as JSON."""
import json
import sys

import xlrd

# ragged rows: a row is only as long as its last cell, so a sparse sheet reads fast.
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, ragged_rows=True)
sheets = []
for sheet in book.sheets():
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[cell.xf_index]
            cells.append({
                "row": r + 1,
                "column": c + 1,
                "type": cell.ctype,
                "value": cell.value if isinstance(cell.value, str) else repr(cell.value),
                "format": book.format_map[xf.format_key].format_str,
            })
    widths = {str(c + 1): info.width for c, info in sheet.colinfo_map.items()}
    sheets.append({"name": sheet.name, "rows": sheet.nrows, "columns": sheet.ncols,
                   "cells": cells, "widths": widths})
json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=True)
