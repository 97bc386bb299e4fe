#!/usr/bin/python3
"""Independent check of the period starts of recurring schedules with dateutil.

Reads a JSON list of cases {eenheid, elke, anker, n, begin} where begin is the program's
answer (null: none). Every start is computed afresh from the anchor: anchor + n x Elke
units with dateutil's relativedelta, which moves years and months and lowers the day to the
month's last day when the month is shorter. A result past the year 9999 is none. Prints the
differences and a summary line; exit status 0 when every case agrees.
"""

import datetime
import json
import sys

from dateutil.relativedelta import relativedelta


def begin(eenheid, elke, anker, n):
    c = n * elke
    if c >= 2**32:
        return None
    start = datetime.date.fromisoformat(anker)
    stap = {
        "dag": lambda: relativedelta(days=c),
        "week": lambda: relativedelta(weeks=c),
        "maand": lambda: relativedelta(months=c),
        "jaar": lambda: relativedelta(years=c),
    }.get(eenheid)
    if stap is None:
        return None
    try:
        return (start + stap()).isoformat()
    except (OverflowError, ValueError):
        return None


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        gevallen = json.load(f)
    verschillen = 0
    for g in gevallen:
        verwacht = begin(g["eenheid"], g["elke"], g["anker"], g["n"])
        if verwacht != g["begin"]:
            verschillen += 1
            if verschillen <= 20:
                print(f"{g}: dateutil {verwacht}")
    print(f"{len(gevallen)} gevallen, {verschillen} verschillen")
    return 0 if verschillen == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
