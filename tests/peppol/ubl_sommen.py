#!/usr/bin/python3
"""Recomputes the EN 16931 sums of UBL invoices and credit notes, independently of the
writer: BR-CO-10 (line total), BR-CO-13 (tax-exclusive total), BR-CO-14 (VAT total),
BR-CO-15 (tax-inclusive total), BR-CO-16 (payable amount), and per VAT category and rate
that the taxable amount is the lines minus allowances plus charges of that category.

Usage: ubl_sommen.py FILE...   Prints one line per fault; exit status 1 when there is one."""
import sys
import xml.etree.ElementTree as ET
from decimal import Decimal

# The component namespaces sit beside the root's own ("…:xsd:Invoice-2"): read them off it.
CAC = CBC = None


def naamruimten(wortel):
    global CAC, CBC
    basis = wortel.tag[1:].split("}")[0].rsplit(":", 1)[0]
    CAC = "{" + basis + ":CommonAggregateComponents-2}"
    CBC = "{" + basis + ":CommonBasicComponents-2}"


def bedrag(el, pad, standaard="0"):
    n = el.find(pad)
    return Decimal(n.text.strip()) if n is not None and n.text else Decimal(standaard)


def categorie(el, naam):
    c = el.find(naam)
    if c is None:
        return None
    pct = c.find(CBC + "Percent")
    return (c.find(CBC + "ID").text.strip(), Decimal(pct.text.strip()) if pct is not None else Decimal(0))


def controleer(pad):
    fouten = []
    wortel = ET.parse(pad).getroot()
    naamruimten(wortel)
    regels = wortel.findall(CAC + "InvoiceLine") + wortel.findall(CAC + "CreditNoteLine")
    lmt = wortel.find(CAC + "LegalMonetaryTotal")
    regelsom = sum((bedrag(r, CBC + "LineExtensionAmount") for r in regels), Decimal(0))
    if bedrag(lmt, CBC + "LineExtensionAmount") != regelsom:
        fouten.append(f"BR-CO-10 {bedrag(lmt, CBC + 'LineExtensionAmount')} != {regelsom}")
    kortingen = [a for a in wortel.findall(CAC + "AllowanceCharge") if a.find(CBC + "ChargeIndicator").text.strip() == "false"]
    toeslagen = [a for a in wortel.findall(CAC + "AllowanceCharge") if a.find(CBC + "ChargeIndicator").text.strip() == "true"]
    korting = sum((bedrag(a, CBC + "Amount") for a in kortingen), Decimal(0))
    toeslag = sum((bedrag(a, CBC + "Amount") for a in toeslagen), Decimal(0))
    if bedrag(lmt, CBC + "AllowanceTotalAmount") != korting:
        fouten.append(f"BR-CO-11 {bedrag(lmt, CBC + 'AllowanceTotalAmount')} != {korting}")
    if bedrag(lmt, CBC + "ChargeTotalAmount") != toeslag:
        fouten.append(f"BR-CO-12 {bedrag(lmt, CBC + 'ChargeTotalAmount')} != {toeslag}")
    excl = bedrag(lmt, CBC + "TaxExclusiveAmount")
    if excl != regelsom - korting + toeslag:
        fouten.append(f"BR-CO-13 {excl} != {regelsom} - {korting} + {toeslag}")
    valuta = wortel.find(CBC + "DocumentCurrencyCode").text.strip()
    btw = Decimal(0)
    for tt in wortel.findall(CAC + "TaxTotal"):
        ta = tt.find(CBC + "TaxAmount")
        if ta.get("currencyID") != valuta:
            continue
        subs = tt.findall(CAC + "TaxSubtotal")
        som = sum((bedrag(s, CBC + "TaxAmount") for s in subs), Decimal(0))
        if Decimal(ta.text.strip()) != som:
            fouten.append(f"BR-CO-14 {ta.text.strip()} != {som}")
        btw = Decimal(ta.text.strip())
        for s in subs:
            sleutel = categorie(s, CAC + "TaxCategory")
            verwacht = sum((bedrag(r, CBC + "LineExtensionAmount") for r in regels
                            if categorie(r.find(CAC + "Item"), CAC + "ClassifiedTaxCategory") == sleutel), Decimal(0))
            verwacht -= sum((bedrag(a, CBC + "Amount") for a in kortingen if categorie(a, CAC + "TaxCategory") == sleutel),
                            Decimal(0))
            verwacht += sum((bedrag(a, CBC + "Amount") for a in toeslagen if categorie(a, CAC + "TaxCategory") == sleutel),
                            Decimal(0))
            if bedrag(s, CBC + "TaxableAmount") != verwacht:
                fouten.append(f"grondslag {sleutel} {bedrag(s, CBC + 'TaxableAmount')} != {verwacht}")
    incl = bedrag(lmt, CBC + "TaxInclusiveAmount")
    if incl != excl + btw:
        fouten.append(f"BR-CO-15 {incl} != {excl} + {btw}")
    te_betalen = incl - bedrag(lmt, CBC + "PrepaidAmount") + bedrag(lmt, CBC + "PayableRoundingAmount")
    if bedrag(lmt, CBC + "PayableAmount") != te_betalen:
        fouten.append(f"BR-CO-16 {bedrag(lmt, CBC + 'PayableAmount')} != {te_betalen}")
    return fouten


def main():
    slecht = 0
    for pad in sys.argv[1:]:
        for f in controleer(pad):
            print(f"{pad}: {f}")
            slecht += 1
    print(f"{len(sys.argv) - 1} bestanden, {slecht} fouten")
    return 1 if slecht else 0


if __name__ == "__main__":
    sys.exit(main())
