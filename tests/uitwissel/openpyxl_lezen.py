# Oracle of the reader tests: reads a workbook with openpyxl and prints its sheets as JSON
# in the form the workbook reader gives them (cached formula values, dates as
# "YYYY-MM-DD" or "YYYY-MM-DD HH:MM", whole numbers below 9e15 as integers, empty texts and
# trailing empties left out).
import datetime, json, sys, warnings
import openpyxl

warnings.simplefilter('ignore')

def waarde(v):
    if v is None or v == '':
        return None
    if isinstance(v, bool):
        return v
    if isinstance(v, datetime.datetime):
        s = v + datetime.timedelta(seconds=30)
        s = s.replace(second=0, microsecond=0)
        if s.date() != v.date():
            s = datetime.datetime.combine(v.date(), datetime.time())
        return s.strftime('%Y-%m-%d') if (s.hour, s.minute) == (0, 0) else s.strftime('%Y-%m-%d %H:%M')
    if isinstance(v, datetime.date):
        return v.strftime('%Y-%m-%d')
    if isinstance(v, float) and v.is_integer() and abs(v) < 9e15:
        return int(v)
    return v

wb = openpyxl.load_workbook(sys.argv[1], data_only=True)
bladen = []
for ws in wb.worksheets:
    rijen = []
    for rij in ws.iter_rows(values_only=True):
        r = [waarde(v) for v in rij]
        while r and r[-1] is None:
            r.pop()
        rijen.append(r)
    while rijen and not rijen[-1]:
        rijen.pop()
    bladen.append({'naam': ws.title, 'rijen': rijen})
print(json.dumps({'bladen': bladen}, ensure_ascii=False))
