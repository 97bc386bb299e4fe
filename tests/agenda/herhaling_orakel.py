#!/usr/bin/python3
"""Independent check of the calendar's recurrence expansion with dateutil's RFC 5545 rrule.

Reads a JSON list of cases {patroon, dagsoort, dagnummer, weekdagbits, interval, jaarinterval,
aantal, einddag, start, span, van, tot, keren}: the pattern record's fields, the day of the
series' start, how many days past its own day an occurrence reaches, the window (days, both
included) and the program's answer as [number, day] pairs. Only patterns that RFC 5545 can
express are sent. Day numbers count days since 1899-12-30. Prints the differences and a summary
line; exit status 0 when every case agrees.
"""

import datetime
import json
import sys

from dateutil import rrule

NUL = datetime.date(1899, 12, 30)
# Weekday bits of the record: bit 0 Sunday ... bit 6 Saturday.
BITDAGEN = [rrule.SU, rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR, rrule.SA]
WERKDAGEN = [rrule.MO, rrule.TU, rrule.WE, rrule.TH, rrule.FR]
WEEKEND = [rrule.SA, rrule.SU]


def datum(dag):
    return NUL + datetime.timedelta(days=dag)


def dag(d):
    return (d.date() if isinstance(d, datetime.datetime) else d) - NUL


def dagregel(g):
    """The day of the month of a monthly or yearly record as rrule keywords."""
    k, n = g["dagsoort"], g["dagnummer"]
    if k == 0:
        return {"bymonthday": list(range(min(n, 28), n + 1)), "bysetpos": -1}
    rang = -1 if n == 5 else n
    if k == 1:
        return {"bymonthday": rang}
    if k == 2:
        return {"byweekday": WERKDAGEN, "bysetpos": rang}
    if k == 3:
        return {"byweekday": WEEKEND, "bysetpos": rang}
    return {"byweekday": BITDAGEN[k - 4](rang)}


def regel(g, wkst=rrule.MO):
    s = datum(g["start"])
    extra = {}
    if g["aantal"] > 0:
        extra["count"] = g["aantal"]
    elif g["aantal"] == 0:
        e = datum(g["einddag"])
        extra["until"] = datetime.datetime(e.year, e.month, e.day, 23, 59, 59)
    p = g["patroon"]
    if p == 0:
        if g["dagsoort"] == 1:
            return rrule.rrule(rrule.DAILY, interval=max(1, g["interval"]), dtstart=s, **extra)
        dagen = WERKDAGEN if g["dagsoort"] == 2 else WEEKEND
        return rrule.rrule(rrule.DAILY, byweekday=dagen, dtstart=s, **extra)
    if p == 1:
        dagen = [BITDAGEN[w] for w in range(7) if g["weekdagbits"] >> w & 1]
        eerste = s
        while not (g["weekdagbits"] >> ((eerste.weekday() + 1) % 7) & 1):
            eerste += datetime.timedelta(days=1)
        return rrule.rrule(rrule.WEEKLY, interval=max(1, g["interval"]), byweekday=dagen, wkst=wkst,
                           dtstart=eerste, **extra)
    if p == 2:
        return rrule.rrule(rrule.MONTHLY, interval=max(1, g["interval"]), dtstart=s.replace(day=1),
                           **dagregel(g), **extra)
    # Yearly: the first occurrence is the rule's day in the start's year, or a year on when that
    # day lies before the start.
    jaar = s.year
    eerste = rrule.rrule(rrule.YEARLY, bymonth=g["interval"], dtstart=datetime.date(jaar, 1, 1),
                         count=1, **dagregel(g))[0]
    if eerste.date() < s:
        jaar += 1
    return rrule.rrule(rrule.YEARLY, interval=max(1, g["jaarinterval"]), bymonth=g["interval"],
                       dtstart=datetime.date(jaar, 1, 1), **dagregel(g), **extra)


def keren(g, wkst=rrule.MO):
    uit = []
    for i, d in enumerate(regel(g, wkst)):
        n = dag(d).days
        if n > g["tot"]:
            break
        if n + g["span"] >= g["van"]:
            uit.append([i, n])
    return uit


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        gevallen = json.load(f)
    verschillen = 0
    for g in gevallen:
        verwacht = keren(g)
        if verwacht != g["keren"]:
            verschillen += 1
            if verschillen <= 20:
                print(f"{g}: dateutil {verwacht}")
    # RFC 5545's example: every other week on Tuesday and Sunday from 5 August 1997 gives 5, 10,
    # 19 and 24 August with the week starting on Monday, and 5, 17, 19 and 31 with Sunday.
    rfc = {"patroon": 1, "weekdagbits": 0b101, "interval": 2, "aantal": 4, "start": dag(datetime.date(1997, 8, 5)).days,
           "span": 0, "van": 0, "tot": 10**6}
    if [datum(n).day for _, n in keren(rfc)] != [5, 10, 19, 24] or \
       [datum(n).day for _, n in keren(rfc, rrule.SU)] != [5, 17, 19, 31]:
        verschillen += 1
        print("RFC 5545 example differs")
    print(f"{len(gevallen)} gevallen, {verschillen} verschillen")
    return 0 if verschillen == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
