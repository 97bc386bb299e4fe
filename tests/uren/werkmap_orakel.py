# Oracle of the hours workbook test: reads the workbook with openpyxl and prints, per sheet, its
# name and every row as [value, kind, number format] per cell, the kind being "datum" for a
# date cell, "getal" for a number, "tekst" for a text and null for an empty cell.
import datetime, json, sys, warnings
import openpyxl

warnings.simplefilter('ignore')

def cel(c):
    v = c.value
    if v is None:
        return None
    if isinstance(v, (datetime.datetime, datetime.date)):
        return [v.strftime('%Y-%m-%d'), 'datum', c.number_format, bool(c.font.b)]
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return [v, 'getal', c.number_format, bool(c.font.b)]
    return [v, 'tekst', c.number_format, bool(c.font.b)]

wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps([{'naam': ws.title, 'rijen': [[cel(c) for c in rij] for rij in ws.iter_rows()]}
                  for ws in wb.worksheets], ensure_ascii=False))
