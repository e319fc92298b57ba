#!/usr/bin/env python3
"""Prints what xlrd reads from an .xls workbook as JSON: for each sheet its name, the cell
texts row by row, the merged areas and, per cell, whether it wraps and how it is aligned."""
import json
import sys

import xlrd

ALIGN = {0: "general", 1: "left", 2: "center", 3: "right"}


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        cells, wrap, align = [], [], []
        for r in range(sheet.nrows):
            cells.append([sheet.cell_value(r, c) for c in range(sheet.ncols)])
            xfs = [book.xf_list[sheet.cell_xf_index(r, c)] for c in range(sheet.ncols)]
            wrap.append([bool(xf.alignment.text_wrapped) for xf in xfs])
            align.append([ALIGN.get(xf.alignment.hor_align, "other") for xf in xfs])
        sheets.append({
            "name": sheet.name,
            "rows": sheet.nrows,
            "columns": sheet.ncols,
            "cells": cells,
            "merged": sorted([list(m) for m in sheet.merged_cells]),
            "wrap": wrap,
            "align": align,
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
