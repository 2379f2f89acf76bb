#!/usr/bin/env python3
# Writes the spreadsheet fixtures of the sheet tests: one workbook written by two Python
# writers (python3-xlsxwriter: shared strings, relative part names; python3-openpyxl: inline
# strings, absolute part names) and by a spreadsheet program (soffice --convert-to, from the
# xlsxwriter file: .ods and .xlsx). Every file shows the same cells; expected.csv is their CSV.
# Usage: python3 make-fixtures.py  (in this folder; needs the three packages)
import datetime
import os
import subprocess
import tempfile

import openpyxl
import xlsxwriter

HEAD = ["Name", "Zip", "Phone", "Born", "Amount", "Share", "Total", "Active", "Note"]


def write_xlsxwriter(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Contacts")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    stamp = book.add_format({"num_format": "yyyy-mm-dd hh:mm"})
    clock = book.add_format({"num_format": "hh:mm"})
    fixed = book.add_format({"num_format": "0.00"})
    share = book.add_format({"num_format": "0.0%"})
    whole = book.add_format({"num_format": "0%"})
    for col, text in enumerate(HEAD):
        sheet.write_string(0, col, text)
    sheet.write_string(1, 0, "J\u00f6rgen \u00c6r\u00f8")
    sheet.write_string(1, 1, "01234")
    sheet.write_string(1, 2, "004915112345678")
    sheet.write_datetime(1, 3, datetime.datetime(1980, 2, 29), date)
    sheet.write_number(1, 4, 1234.5, fixed)
    sheet.write_number(1, 5, 0.125, share)
    sheet.write_formula(1, 6, "=E2*2", None, 2469)
    sheet.write_boolean(1, 7, True)
    sheet.write_string(1, 8, 'line1\nline2 "q"')
    sheet.write_string(2, 0, 'Zo\u00eb, "Z"')
    sheet.write_string(2, 1, "98765")
    sheet.write_number(2, 2, 12345678901234)
    sheet.write_datetime(2, 3, datetime.datetime(2026, 12, 18, 14, 30), stamp)
    sheet.write_number(2, 4, 0.1, fixed)
    sheet.write_number(2, 5, 1, whole)
    sheet.write_formula(2, 6, "=1/0", None, "#DIV/0!")
    sheet.write_boolean(2, 7, False)
    sheet.merge_range(4, 0, 4, 1, "merged")
    sheet.write_datetime(4, 2, datetime.datetime(1899, 12, 31, 14, 30), clock)
    sheet.write_string(5, 0, "\u0141\u00f3d\u017a")
    sheet.write_string(5, 8, "last")
    sheet.write_blank(9, 10, None, fixed)  # a formatted empty cell past the last filled one
    second = book.add_worksheet("Zweite")
    second.write_string(0, 0, "other")
    second.write_string(1, 1, "Stra\u00dfe")
    book.close()


def write_openpyxl(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Contacts"
    sheet.append(HEAD)
    rows = [
        ["J\u00f6rgen \u00c6r\u00f8", "01234", "004915112345678", datetime.datetime(1980, 2, 29), 1234.5, 0.125,
         None, True, 'line1\nline2 "q"'],
        ['Zo\u00eb, "Z"', "98765", 12345678901234, datetime.datetime(2026, 12, 18, 14, 30), 0.1, 1, None, False],
    ]
    for row in rows:
        sheet.append(row)
    for cell, form in (("D2", "yyyy-mm-dd"), ("D3", "yyyy-mm-dd hh:mm"), ("E2", "0.00"), ("E3", "0.00"),
                       ("F2", "0.0%"), ("F3", "0%")):
        sheet[cell].number_format = form
    # openpyxl keeps no computed results: the totals are plain numbers here, the error a literal.
    sheet["G2"] = 2469
    sheet["G3"] = "#DIV/0!"
    sheet["G3"].data_type = "e"
    sheet.merge_cells("A5:B5")
    sheet["A5"] = "merged"
    sheet["C5"] = datetime.time(14, 30)
    sheet["C5"].number_format = "hh:mm"
    sheet["A6"] = "\u0141\u00f3d\u017a"
    sheet["I6"] = "last"
    second = book.create_sheet("Zweite")
    second["A1"] = "other"
    second["B2"] = "Stra\u00dfe"
    book.save(path)


def main():
    write_xlsxwriter("xlsxwriter.xlsx")
    write_openpyxl("openpyxl.xlsx")
    with tempfile.TemporaryDirectory() as out:
        for kind in ("ods", "xlsx"):
            subprocess.run(["soffice", "--headless", "--convert-to", kind, "--outdir", out, "xlsxwriter.xlsx"],
                           check=True, capture_output=True)
            os.replace(os.path.join(out, "xlsxwriter." + kind), "spreadsheet-program." + kind)


if __name__ == "__main__":
    main()
