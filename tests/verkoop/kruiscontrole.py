#!/usr/bin/python3
"""Independent check of the totals engine with Python's decimal module.

Reads a JSON file of documents (raw line inputs, header, optional older advance, and the
engine's own results), recalculates every line amount and every total, and reports each
difference. Exit status 0 when every value agrees exactly.

The rules are stated on 64-bit reals: 0.235 / 0.01 is 23.499999999999996 there, so the sum
rule gives 0.23. To follow them with decimals, every arithmetic step is done exactly in
decimal and then rounded to the nearest double (float() of a Decimal rounds correctly);
the roundings themselves (truncation, half away from zero) are done on those exact values.
"""

import json
import sys
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP, getcontext

getcontext().prec = 100


def d(x):
    """The double nearest to x, as an exact Decimal."""
    return Decimal(float(x))


def mul(a, b):
    return d(a * b)


def div(a, b):
    return d(a / b)


def add(a, b):
    return d(a + b)


def sub(a, b):
    return d(a - b)


HONDERDSTE = Decimal(0.01)  # the double 0.01, not exactly one hundredth
HALF = Decimal("0.5")


def trunc(x):
    return x.to_integral_value(rounding=ROUND_DOWN)


def rond_weg_van_nul(x):
    return x.to_integral_value(rounding=ROUND_HALF_UP)  # ties away from zero


def centen(x):
    q = div(x, HONDERDSTE)
    n = trunc(add(q, HALF)) if x >= 0 else trunc(sub(q, HALF))
    return div(n, Decimal(100))


def regelbedrag(z, f):
    n = int(rond_weg_van_nul(mul(mul(z, f), Decimal(10000))))
    n = n + 50 if n >= 0 else n - 50
    n = abs(n) // 100 * (1 if n >= 0 else -1)  # truncation toward zero
    return div(Decimal(n), Decimal(100))


def centen4(x):
    return regelbedrag(x, Decimal(1))


def rond4(x):
    return div(rond_weg_van_nul(mul(x, Decimal(10000))), Decimal(10000))


def tariefsleutel(pct):
    return int(rond_weg_van_nul(mul(pct, Decimal(100))))


def regel_berekenen(p, q, k, v, geldt, incl):
    h = v if geldt and v > 0 else Decimal(0)
    F = add(div(h, Decimal(100)), Decimal(1))
    U = p if incl else (mul(p, F) if geldt else p)
    G = rond4(mul(rond4(U), rond4(q)))
    m = Decimal(0) if p < 0 else min(Decimal(100), max(Decimal(0), k))
    rest = div(sub(Decimal(100), m), Decimal(100))
    C = centen4(mul(G, rest))
    if m <= 0:
        T = C
    elif m >= 100:
        T = centen4(G)
    else:
        T = rond4(mul(div(C, sub(Decimal(100), m)), Decimal(100)))
    incl_zk = centen4(T)
    excl_zk = centen4(rond4(div(T, F)))
    return {
        "pct": h,
        "korting": m,
        "exclZk": excl_zk,
        "inclZk": incl_zk,
        "excl": centen4(mul(excl_zk, rest)),
        "incl": centen4(mul(incl_zk, rest)),
        "eenheidExcl": div(p, F) if geldt and incl else p,
    }


ZES = ("excl", "incl", "exclZk", "inclZk", "kostExcl", "kostIncl")


def nieuwe_groep(code, pct):
    g = {"code": code, "pct": pct, "aantal": 0}
    for s in ZES:
        g[s] = Decimal(0)
    return g


def groeperen(groepen, regels, lopend):
    for r in regels:
        sleutel = (r["code"], tariefsleutel(r["pct"]))
        if sleutel not in groepen:
            groepen[sleutel] = nieuwe_groep(r["code"], Decimal(0))
        g = groepen[sleutel]
        if r["pct"] > 0 and not g["pct"] > 0:
            g["pct"] = r["pct"]
        elif g["aantal"] == 0:
            g["pct"] = r["pct"]
        g["aantal"] += 1
        f = sub(Decimal(1), div(min(Decimal(100), max(Decimal(0), r["korting"])), Decimal(100)))
        x = regelbedrag(r["exclZk"], f)
        i = regelbedrag(r["inclZk"], f)
        g["excl"] = add(g["excl"], x)
        g["incl"] = add(g["incl"], i)
        lopend["tx"] = add(lopend["tx"], x)
        lopend["ti"] = add(lopend["ti"], i)
        g["exclZk"] = add(g["exclZk"], r["exclZk"])
        g["inclZk"] = add(g["inclZk"], r["inclZk"])
        lopend["sx"] = add(lopend["sx"], r["exclZk"])
        lopend["si"] = add(lopend["si"], r["inclZk"])
        if r["hoeveelheid"] < 0:
            g["kostExcl"] = add(g["kostExcl"], centen(-abs(r["kostExcl"])))
            g["kostIncl"] = add(g["kostIncl"], centen(-abs(r["kostIncl"])))
        else:
            g["kostExcl"] = add(g["kostExcl"], centen(r["kostExcl"]))
            g["kostIncl"] = add(g["kostIncl"], centen(r["kostIncl"]))
    for s in ("sx", "si", "tx", "ti"):
        lopend[s] = centen(lopend[s])


def zes_afronden(g):
    for s in ZES:
        g[s] = centen(g[s])


def factor(g):
    return add(div(g["pct"], Decimal(100)), Decimal(1))


def zet_incl(g, waarde, nul):
    g["incl"] = waarde
    g["excl"] = waarde if nul else centen(div(waarde, factor(g)))


def zet_excl(g, waarde, nul):
    g["excl"] = waarde
    g["incl"] = waarde if nul else centen(mul(factor(g), waarde))


def totalen_berekenen(h, regels, lopend):
    nul = h["verlegd"] or h["vrijgesteld"]
    gewoon = [r for r in regels if not r["mindering"]]
    mindering = [r for r in regels if r["mindering"]]
    m = {}
    run = {"sx": lopend["sx"], "si": lopend["si"], "tx": Decimal(0), "ti": Decimal(0)}
    groeperen(m, gewoon, run)
    lopend["sx"], lopend["si"] = run["sx"], run["si"]

    w = h["korting"]
    if w <= 0:
        F = Decimal(1)
    elif not h["kortingIsBedrag"]:
        F = div(sub(Decimal(100), min(w, Decimal(100))), Decimal(100))
    else:
        T = run["ti"] if h["regelsIncl"] else run["tx"]
        F = min(Decimal(1), max(Decimal(0), div(sub(abs(T), w), abs(T)))) if T != 0 else Decimal(1)
    incl_kant = h["kortingIsBedrag"] and h["regelsIncl"]

    dx = dy = Decimal(0)
    for sleutel in sorted(m):
        g = m[sleutel]
        zes_afronden(g)
        if nul:
            g["pct"] = Decimal(0)
            g["incl"] = g["excl"]
            g["inclZk"] = g["exclZk"]
        if F < 1:
            if incl_kant:
                zet_incl(g, centen(mul(F, g["incl"])), nul)
            else:
                zet_excl(g, centen(mul(F, g["excl"])), nul)
        zes_afronden(g)
        dx = add(dx, g["excl"])
        dy = add(dy, g["incl"])

    if mindering:
        dg = {}
        run2 = {"sx": Decimal(0), "si": Decimal(0), "tx": Decimal(0), "ti": Decimal(0)}
        groeperen(dg, mindering, run2)
        lopend["sx"] = centen(add(lopend["sx"], run2["sx"]))
        lopend["si"] = centen(add(lopend["si"], run2["si"]))
        for sleutel in sorted(dg):
            v = dg[sleutel]
            if sleutel not in m:
                m[sleutel] = nieuwe_groep(v["code"], v["pct"])
            g = m[sleutel]
            if g["aantal"] == 0:
                g["pct"] = v["pct"]
            g["aantal"] += v["aantal"]
            for s in ZES:
                g[s] = add(g[s], v[s])
            if nul:
                g["pct"] = Decimal(0)
                g["incl"] = g["excl"]
                g["inclZk"] = g["exclZk"]
            zes_afronden(g)

    a = h["voorschotWaarde"]
    if h["voorschotnota"] and a > 0:
        if h["voorschotIsBedrag"]:
            B = dy if h["regelsIncl"] else dx
            A = div(a, abs(B)) if B != 0 else Decimal(1)
        else:
            A = div(a, Decimal(100))
        A = min(A, Decimal(1))
        if A < 1:
            kant = "incl" if h["regelsIncl"] else "excl"
            for sleutel in sorted(m):
                g = m[sleutel]
                if kant == "incl":
                    zet_incl(g, centen(mul(g["incl"], A)), nul)
                else:
                    zet_excl(g, centen(mul(g["excl"], A)), nul)
            if h["voorschotIsBedrag"]:
                s = Decimal(0)
                for sleutel in sorted(m):
                    s = add(s, m[sleutel][kant])
                verschil = centen(sub(a, s))
                if verschil != 0 and abs(verschil) <= 1:
                    grootste = None
                    for sleutel in sorted(m):
                        if grootste is None or abs(m[sleutel][kant]) >= abs(grootste[kant]):
                            grootste = m[sleutel]
                    if grootste is not None:
                        if kant == "incl":
                            zet_incl(grootste, add(grootste["incl"], verschil), nul)
                        else:
                            zet_excl(grootste, add(grootste["excl"], verschil), nul)
    return m


def eindtotalen(h, regels, voorschot):
    lopend = {"sx": Decimal(0), "si": Decimal(0)}
    m = totalen_berekenen(h, regels, lopend)
    if voorschot is not None:
        v = totalen_berekenen(voorschot[0], voorschot[1], {"sx": Decimal(0), "si": Decimal(0)})
        for sleutel in sorted(v):
            if sleutel not in m:
                m[sleutel] = nieuwe_groep(v[sleutel]["code"], v[sleutel]["pct"])
            m[sleutel]["excl"] = sub(m[sleutel]["excl"], v[sleutel]["excl"])
            m[sleutel]["incl"] = sub(m[sleutel]["incl"], v[sleutel]["incl"])
    t = {"aantal": 0, "groepen": []}
    sommen = {s: Decimal(0) for s in ZES}
    for sleutel in sorted(m):
        g = m[sleutel]
        t["aantal"] += g["aantal"]
        for s in ZES:
            sommen[s] = add(sommen[s], g[s])
        t["groepen"].append(g)
    for s in ZES:
        t[s] = centen(sommen[s])
    t["regelsomExcl"] = lopend["sx"]
    t["regelsomIncl"] = lopend["sx"] if (h["verlegd"] or h["vrijgesteld"]) else lopend["si"]
    return t


def kop_uit(j):
    k = dict(j)
    for s in ("korting", "voorschotWaarde"):
        k[s] = Decimal(j[s])
    return k


def regels_uit(kop, invoer, verschillen, wat):
    """Own line amounts from the raw inputs, compared with the engine's; the calculation
    lines for the totals are built from the own amounts."""
    geldt = not (kop["verlegd"] or kop["vrijgesteld"])
    incl = kop["regelsIncl"] and geldt
    regels = []
    for n, r in enumerate(invoer):
        if r["vast"]:
            # a line taken over as stored: its amounts go to the totals unchanged
            eigen = {s: Decimal(r[s]) for s in ("pct", "korting", "exclZk", "inclZk")}
        else:
            eigen = regel_berekenen(Decimal(r["p"]), Decimal(r["q"]), Decimal(r["k"]), Decimal(r["v"]), geldt, incl)
            for s in ("pct", "korting", "exclZk", "inclZk", "excl", "incl", "eenheidExcl"):
                if float(eigen[s]) != r["uit"][s]:
                    verschillen.append(f"{wat} regel {n + 1} {s}: python {float(eigen[s])!r} motor {r['uit'][s]!r}")
        regels.append(
            {
                "code": r["code"],
                "pct": eigen["pct"],
                "exclZk": eigen["exclZk"],
                "inclZk": eigen["inclZk"],
                "korting": eigen["korting"],
                "hoeveelheid": Decimal(r["q"]),
                "kostExcl": Decimal(r["kostExcl"]),
                "kostIncl": Decimal(r["kostIncl"]),
                "mindering": r["mindering"],
            }
        )
    return regels


def main():
    documenten = json.load(open(sys.argv[1]))
    verschillen = []
    for nr, doc in enumerate(documenten):
        wat = f"document {nr}"
        kop = kop_uit(doc["kop"])
        regels = regels_uit(kop, doc["regels"], verschillen, wat)
        voorschot = None
        if doc.get("voorschot") is not None:
            vkop = kop_uit(doc["voorschot"]["kop"])
            voorschot = (vkop, regels_uit(vkop, doc["voorschot"]["regels"], verschillen, wat + " voorschot"))
        t = eindtotalen(kop, regels, voorschot)
        motor = doc["totalen"]
        for s in ZES + ("aantal", "regelsomExcl", "regelsomIncl"):
            if float(t[s]) != motor[s]:
                verschillen.append(f"{wat} {s}: python {float(t[s])!r} motor {motor[s]!r}")
        if len(t["groepen"]) != len(motor["groepen"]):
            verschillen.append(f"{wat}: {len(t['groepen'])} groepen, motor {len(motor['groepen'])}")
            continue
        for g, mg in zip(t["groepen"], motor["groepen"]):
            for s in ("code", "pct", "aantal") + ZES:
                if float(g[s]) != mg[s]:
                    verschillen.append(f"{wat} groep {g['code']} {s}: python {float(g[s])!r} motor {mg[s]!r}")
    for v in verschillen[:40]:
        print(v)
    print(f"{len(documenten)} documenten, {len(verschillen)} verschillen")
    sys.exit(1 if verschillen else 0)


if __name__ == "__main__":
    main()
