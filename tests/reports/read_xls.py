#!/usr/bin/env python3
"""Prints what xlrd reads from an .xls workbook as JSON: for each sheet its name, the cell
texts row by row, the merged areas and, per cell, whether it wraps, how it is aligned, the
line styles of its four borders (top, bottom, left, right), whether its font is bold, its
font height in points and whether it is filled."""
import json
import sys

import xlrd

ALIGN = {0: "general", 1: "left", 2: "center", 3: "right"}


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sheet in book.sheets():
        cells, wrap, align, borders, bold, points, filled = [], [], [], [], [], [], []
        for r in range(sheet.nrows):
            cells.append([sheet.cell_value(r, c) for c in range(sheet.ncols)])
            xfs = [book.xf_list[sheet.cell_xf_index(r, c)] for c in range(sheet.ncols)]
            wrap.append([bool(xf.alignment.text_wrapped) for xf in xfs])
            align.append([ALIGN.get(xf.alignment.hor_align, "other") for xf in xfs])
            borders.append([[xf.border.top_line_style, xf.border.bottom_line_style,
                             xf.border.left_line_style, xf.border.right_line_style]
                            for xf in xfs])
            fonts = [book.font_list[xf.font_index] for xf in xfs]
            bold.append([f.weight >= 700 for f in fonts])
            points.append([f.height / 20 for f in fonts])
            filled.append([xf.background.fill_pattern != 0 for xf in xfs])
        sheets.append({
            "name": sheet.name,
            "rows": sheet.nrows,
            "columns": sheet.ncols,
            "cells": cells,
            "merged": sorted([list(m) for m in sheet.merged_cells]),
            "wrap": wrap,
            "align": align,
            "borders": borders,
            "bold": bold,
            "points": points,
            "filled": filled,
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
