#!/usr/bin/python3
"""Independent check of the split of one instalment over a document's VAT groups.

Reads a JSON file of cases (the groups, the instalment and the program's parts), splits
every instalment again with Python's decimal module, following each step on 64-bit reals as
the totals check beside the sales tests does (its helpers are used here), and reports every
difference. For a fixed amount it also checks that the parts' own amounts add up to the
amount, rounded to cents, exactly in whole cents. Exit status 0 when all agree.
"""

import json
import os
import sys
from decimal import Decimal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "verkoop"))
from kruiscontrole import add, centen, div, mul, regel_berekenen, sub  # noqa: E402

HALFCENT = Decimal(0.005)


def splitsen(groepen, soort, waarde, bedrag_incl, regels_incl, zonder):
    gehouden = [g for g in groepen if abs(g["excl"]) >= HALFCENT or abs(g["incl"]) >= HALFCENT]
    if soort not in ("bedrag", "percentage"):
        return []
    incl_kant = (not zonder) and (bedrag_incl if soort == "bedrag" else regels_incl)
    kant = "incl" if incl_kant else "excl"
    if soort == "bedrag":
        l = Decimal(0)
        for g in gehouden:
            l = add(l, g[kant])
        if abs(l) < HALFCENT:
            return []
        factor = div(waarde, l)
    else:
        factor = div(waarde, Decimal(100))

    def deel(g, eigen):
        r = regel_berekenen(eigen, Decimal(1), Decimal(0), g["pct"], not zonder, incl_kant)
        return {"code": g["code"], "tarief": r["pct"], "bedrag": eigen, "excl": r["excl"], "incl": r["incl"]}

    delen = [deel(g, centen(mul(g[kant], factor))) for g in gehouden]
    if soort == "bedrag" and delen:
        som = Decimal(0)
        for d in delen:
            som = add(som, d["bedrag"])
        verschil = centen(sub(centen(waarde), som))
        if verschil != 0:
            grootste = 0
            for i in range(1, len(delen)):
                if abs(delen[i]["bedrag"]) >= abs(delen[grootste]["bedrag"]):
                    grootste = i
            delen[grootste] = deel(gehouden[grootste], centen(add(delen[grootste]["bedrag"], verschil)))
    return delen


def main():
    gevallen = json.load(open(sys.argv[1]))
    verschillen = []
    for nr, c in enumerate(gevallen):
        groepen = [{k: Decimal(g[k]) for k in ("code", "pct", "excl", "incl")} for g in c["groepen"]]
        waarde = Decimal(c["waarde"])
        delen = splitsen(groepen, c["soort"], waarde, c["bedragIncl"], c["regelsIncl"], c["zonderBtw"])
        motor = c["delen"]
        if len(delen) != len(motor):
            verschillen.append(f"geval {nr}: {len(delen)} delen, programma {len(motor)}")
            continue
        for i, (d, m) in enumerate(zip(delen, motor)):
            for s in ("code", "tarief", "bedrag", "excl", "incl"):
                if float(d[s]) != m[s]:
                    verschillen.append(f"geval {nr} deel {i} {s}: python {float(d[s])!r} programma {m[s]!r}")
        if c["soort"] == "bedrag" and delen:
            centen_som = sum(int((d["bedrag"] * 100).to_integral_value()) for d in delen)
            doel = int((centen(waarde) * 100).to_integral_value())
            if centen_som != doel:
                verschillen.append(f"geval {nr}: delen samen {centen_som} cent, bedrag {doel} cent")
    for v in verschillen[:40]:
        print(v)
    print(f"{len(gevallen)} gevallen, {len(verschillen)} verschillen")
    sys.exit(1 if verschillen else 0)


if __name__ == "__main__":
    main()
