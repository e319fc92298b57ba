#!/usr/bin/env python3
"""Prints the tables of an HTML page as JSON, read with the standard library's parser: the
page's title and declared charset, its text outside the title and the tables, each table's attributes and its rows of cells (tag, text
with <br> as a line break, colspan, rowspan, align)."""
import json
import sys
from html.parser import HTMLParser


class TableReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = None
        self.charset = None
        self.tables = []
        self.cell = None
        self.in_title = False
        self.text = ""  # outside the title and the tables
        self.depth = 0  # of tables

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta":
            if "charset" in a:
                self.charset = a["charset"]
            elif a.get("http-equiv", "").lower() == "content-type":
                content = a.get("content", "")
                if "charset=" in content:
                    self.charset = content.split("charset=")[1].strip()
        elif tag == "title":
            self.in_title = True
            self.title = ""
        elif tag == "table":
            self.depth += 1
            self.tables.append({"attrs": a, "rows": []})
        elif tag == "tr" and self.tables:
            self.tables[-1]["rows"].append([])
        elif tag in ("td", "th") and self.tables:
            self.cell = {
                "tag": tag,
                "text": "",
                "colspan": int(a.get("colspan", 1)),
                "rowspan": int(a.get("rowspan", 1)),
                "align": a.get("align", ""),
            }
        elif tag == "br" and self.cell is not None:
            self.cell["text"] += "\n"

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        elif tag == "table":
            self.depth -= 1
        elif tag in ("td", "th") and self.cell is not None:
            self.tables[-1]["rows"][-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        elif self.cell is not None:
            self.cell["text"] += data
        elif self.depth == 0:
            self.text += data


def main(path):
    with open(path, "rb") as f:
        raw = f.read()
    reader = TableReader()
    reader.feed(raw.decode("utf-8"))
    json.dump({"title": reader.title, "charset": reader.charset, "text": reader.text,
               "tables": reader.tables},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
