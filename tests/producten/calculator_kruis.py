"""The price calculator computed independently with Python's decimal module.

Reads one JSON object per line {kostprijs, btw, dealerBtw, marge, toeslag, dealerkorting}
and writes one JSON line per input: the answer {verkoop, verkoopIncl, dealer, dealerIncl,
margeBedrag} as decimal texts, or {"fout": true} when the selling price is 0 or less.
"""
import json
import sys
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP, getcontext

getcontext().prec = 80


def rnd(x):
    # The floating-point product rounded to an integer, halves away from zero.
    return int(Decimal(x).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def deel(n, d, wijze):
    return int((Decimal(n) / Decimal(d)).quantize(Decimal(1), rounding=wijze))


def incl(p4, tarief):
    return deel(p4 * (10**6 + rnd(tarief * 1e4)), 10**6, ROUND_HALF_UP)


def tekst(x4):
    return str(Decimal(x4) / Decimal(10**4))


for regel in sys.stdin:
    a = json.loads(regel)
    K, M = rnd(a["kostprijs"] * 1e10), rnd(a["marge"] * 1e6)
    T = rnd(a["toeslag"] * 1e10) * 10**8
    V = deel(K * (10**8 + M) + T, 10**14, ROUND_HALF_EVEN)
    if V <= 0:
        print(json.dumps({"fout": True}))
        continue
    uit = {"verkoop": tekst(V), "verkoopIncl": tekst(incl(V, a["btw"])), "dealer": None, "dealerIncl": None,
           "margeBedrag": tekst(deel(M * K, 10**14, ROUND_HALF_EVEN))}
    if a["dealerkorting"] > 0:
        D = 0 if a["dealerkorting"] == 100 else deel((10**8 - rnd(a["dealerkorting"] * 1e6)) * V, 10**8, ROUND_HALF_EVEN)
        uit["dealer"], uit["dealerIncl"] = tekst(D), tekst(incl(D, a["dealerBtw"]))
    print(json.dumps(uit))
