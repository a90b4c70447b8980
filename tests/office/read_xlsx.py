# Prints every row of the first sheet of an .xlsx file as read by openpyxl, one JSON list a
# line: dates as dd.mm.yyyy, numbers as they are, empty cells as null.
import datetime
import json
import sys

import openpyxl

sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
for row in sheet.iter_rows(values_only=True):
    out = []
    for value in row:
        if isinstance(value, datetime.datetime):
            value = value.strftime("%d.%m.%Y")
        elif isinstance(value, float) and value.is_integer():
            value = int(value)
        out.append(value)
    print(json.dumps(out, ensure_ascii=False))
