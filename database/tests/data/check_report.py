#!/usr/bin/env python3
"""Checks a table report page against its database.

usage: check_report.py DATABASE PAGE column|row COLUMN...

The page is parsed with html.parser; the expected table is built from the
values the sqlite3 program reads from the database's first table, with every
count, total and average worked out here from those stored values. Exits 0
when the page's table is exactly the expected one, 1 with the difference.
"""
import json
import subprocess
import sys
from html.parser import HTMLParser


class Cells(HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.row, self.cell = [], None, None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.row = []
        elif tag == "td":
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "td":
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr":
            self.rows.append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def sql(database, query):
    out = subprocess.run(["sqlite3", "-readonly", "-json", database, query], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out) if out.strip() else []


def main():
    database, page, layout, columns = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    table = sql(database, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid")[0]["name"]
    declared = {c["name"]: c["type"].upper() for c in sql(database, f'PRAGMA table_info("{table}")')}
    records = sql(database, f'SELECT * FROM "{table}" ORDER BY rowid')
    n = len(records)

    def kind(name):
        t = declared[name]
        if t.startswith(("INTEGER", "SMALLINT")):
            return "int"
        if t.startswith("DOUBLE"):
            return "double"
        return "text"

    def cell(name, value):
        if value is None:
            return "-"
        if kind(name) == "int":
            return "%d" % value
        if kind(name) == "double":
            return "%3.2f" % value
        return value if value != "" else "-"

    def stats(name):
        values = [r[name] for r in records]
        if kind(name) == "text":
            return [str(sum(1 for v in values if v)), "-", "-"]
        numbers = [v for v in values if v is not None]
        total = sum(numbers)
        average = "%3.1f" % (total / len(numbers)) if numbers else "-"
        return [str(len(numbers)), ("%d" % total) if kind(name) == "int" else "%3.2f" % total, average]

    labels = ["Counts", "Totals", "Averages"]
    if layout == "column":
        expected = [["-"] + columns]
        expected += [["-"] + [cell(c, r[c]) for c in columns] for r in records]
        for i, label in enumerate(labels):
            expected.append([label] + [stats(c)[i] for c in columns])
    else:
        expected = [["-"] * (n + 1) + labels]
        expected += [[c] + [cell(c, r[c]) for r in records] + stats(c) for c in columns]

    parser = Cells()
    with open(page, encoding="utf-8-sig") as f:
        parser.feed(f.read())
    if parser.rows != expected:
        print("page:    ", parser.rows)
        print("expected:", expected)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
