// The embedded resources of the older product's repairs, kept as it shipped them but for one
// statement: the two renumbering fixes get a unique index on their temporary table, without
// which their UPDATE looks every row up by scanning that table (time quadratic in the number
// of documents or payments; hours for a large administration). The numbers come out the same.
#include "overname/herstel.h"

namespace vz {

// The returned view points into a string literal, which lives as long as the program, so a caller
// may keep it without copying and nobody has to free it. Each statement touches only rows whose
// tested column is still NULL, and once it has succeeded no such row is left. Running the script
// again on repaired data therefore changes nothing; a new statement should keep that property.
std::string_view herstelscript_sql() {
    // The first line inside the literal is an SQL comment that ends at its line break, so joining
    // the lines would turn all the statements into comment text. The fill value depends on the
    // column: a missing product id becomes -1, amounts, percentages and dates become 0, and
    // ExtraInfo becomes an empty text. Rows without a CardsHandle are deleted instead of filled,
    // because NULL equals no handle and a line could never be matched to a card through it. For
    // the same reason, deleting such a card leaves behind no lines that were joined to it.
    return R"sql(-- Reparaties die de oudere versie bij het starten uitvoerde (FixISNULL)
update cardlines set hoeveelheid = 0 where hoeveelheid is NULL;
update cardlines set UserRegelKortingPercentage = 0 where UserRegelKortingPercentage is NULL;
update cardlines set productid = -1 WHERE productid IS NULL;
update producten set productid = -1 WHERE productid IS NULL;
update producten set VIP = 0 WHERE VIP IS NULL;
update molliesettings set IsShowQrCode = false where IsShowQrCode IS NULL;
update molliesettings set IsShowMollieErrors = false where IsShowMollieErrors IS NULL;
update Cards set CardDatum = 0 where CardDatum IS NULL;
delete from cardlines where CardsHandle IS NULL;
delete from cards where CardsHandle IS NULL;
update cards set TotaalAbsoluteBruto = 0 where TotaalAbsoluteBruto IS NULL;
update cards set TotaalAbsoluteNetto = 0 where TotaalAbsoluteNetto  IS NULL;
update cardactionlog set ExtraInfo='' where ExtraInfo is NULL;
)sql";
}

// Returns JSON text: an array whose entries hold a list of SQL statements and, under als_leeg, a
// table name or null. The order counts, because the second entry goes over all payments, including
// those the first has just made. The INSERT has no check of its own for payments already there, so
// on a filled table it would add a further row for each card marked as paid; that is why its entry
// names cardpayments under als_leeg. The UPDATE needs no such condition, since it picks only dates
// that are still 0 or NULL.
std::string_view standaardrijen_json() {
    // The delimiter "json" is needed: the SQL contains a closing bracket directly followed by the
    // JSON quote, and that pair would end a raw literal without a delimiter. The \r\n sequences
    // stay as typed in C++ and become line breaks only when the JSON is parsed; a real line break
    // inside a JSON string would be invalid. For example, a card marked as paid with BedragVoldaan
    // 121 and VervalDatum 45292 gets a payment of 121 dated 45292. A payment whose Cardshandle
    // matches no card gets NULL from the subquery in the UPDATE.
    return R"json([
{"als_leeg": "cardpayments", "sql": ["INSERT INTO cardpayments (\r\n  Cardshandle,\r\n  BedragVoldaan,\r\n  BedragVoldaanVia,\r\n  DatumVoldaan,\r\n  CreditMasterID)\r\nSELECT c.CardsHandle, c.BedragVoldaan, c.BedragVoldaanVia, c.VervalDatum, -1\r\n  FROM cards c\r\n WHERE c.IsBedragReedsVoldaan = true"]},
{"als_leeg": null, "sql": ["UPDATE cardpayments\r\n   SET DatumVoldaan = (SELECT c.VervalDatum FROM cards c WHERE c.CardsHandle = cardpayments.Cardshandle)\r\n WHERE (DatumVoldaan = 0 OR DatumVoldaan IS NULL)"]}
])json";
}

// The array is already in the order of "regel", which climbs in steps of 10 from 100 to 1200. The
// names give no usable order: 24.01KL stands before 16.01KL, and 8.104KL comes after 26.16CA.
// "sql" has three shapes that a reader must accept: a list of statements up to regel 560, an empty
// list for 26.33DMF, and null from 8.33EMAIL to the end. Statements within one entry are separate
// strings without semicolons and depend on being run in the order listed.
std::string_view appfixlijst_json() {
    // Some fixes depend on what ran before them. 11.1CA sets MasterID to -1 on all cards and
    // 11.91CA then hands out real numbers; the other way round, the numbers would be wiped. In
    // 16.01KL the first statement clears both address flags everywhere and the second sets them
    // again for rows with IsHoofdLocatie; swapped, no row would keep a flag.
    return R"json([
{"naam": "10.18SET", "unit": "instellingen", "regel": 100, "als": "", "sql": ["UPDATE config SET IsPdfSubsetFonts = true"], "handwerk": false, "code": []},
{"naam": "14.1SE", "unit": "instellingen", "regel": 110, "als": "", "sql": ["UPDATE config SET IsUseGlobalVoorraadTelling = true"], "handwerk": false, "code": []},
{"naam": "16.28SE", "unit": "instellingen", "regel": 120, "als": "", "sql": ["UPDATE config SET IsThemeCompact = true"], "handwerk": false, "code": []},
{"naam": "19.31CF", "unit": "instellingen", "regel": 130, "als": "", "sql": ["UPDATE config SET IsUseBankersRounding = false"], "handwerk": false, "code": []},
{"naam": "19.39CF", "unit": "instellingen", "regel": 140, "als": "", "sql": ["UPDATE config SET ExclusiefDigitsPrecisie = 4"], "handwerk": false, "code": []},
{"naam": "19.43CF", "unit": "instellingen", "regel": 150, "als": "", "sql": ["UPDATE config SET IsForceAlwaysToPriceExclBTW = false"], "handwerk": false, "code": []},
{"naam": "22.16CF", "unit": "instellingen", "regel": 160, "als": "", "sql": ["UPDATE config SET MinimalCardIDOfferte = 1"], "handwerk": false, "code": []},
{"naam": "11.68EM", "unit": "e-mail", "regel": 170, "als": "", "sql": ["UPDATE email SET IsSendSilent = 0"], "handwerk": false, "code": []},
{"naam": "14.09EM", "unit": "e-mail", "regel": 180, "als": "", "sql": ["UPDATE email SET IsSendVoorwaardenWithInvoice = 1"], "handwerk": false, "code": []},
{"naam": "9.45CA", "unit": "documenten", "regel": 190, "als": "", "sql": ["UPDATE cards SET IsShowVoetregel = true"], "handwerk": false, "code": []},
{"naam": "10.0CARDS", "unit": "documenten", "regel": 200, "als": "", "sql": ["UPDATE cards SET WooOrderID = -1"], "handwerk": false, "code": []},
{"naam": "10.47CR", "unit": "documenten", "regel": 210, "als": "", "sql": ["UPDATE cards SET IsShowKortingInOmschrijving = true", "UPDATE cards SET IsShowKortingTotaalAbsoluteInSummary = true", "UPDATE cards SET IsShowKortingBedragInSummary = true"], "handwerk": false, "code": []},
{"naam": "11.1CA", "unit": "documenten", "regel": 220, "als": "", "sql": ["UPDATE cards SET ProjectID=-1", "UPDATE cards SET LocatieID=-1", "UPDATE cards SET MasterID=-1"], "handwerk": false, "code": []},
{"naam": "11.91CA", "unit": "documenten", "regel": 230, "als": "", "sql": ["UPDATE cards SET MasterID = -1", "CREATE TEMP TABLE _ids AS SELECT CardsHandle AS h, (SELECT IFNULL(MAX(MasterID), 0) FROM cards) + ROW_NUMBER() OVER (ORDER BY CardsHandle) AS n FROM cards WHERE MasterID < 0", "CREATE UNIQUE INDEX temp._ids_h ON _ids (h)", "UPDATE cards SET MasterID = (SELECT n FROM _ids WHERE h = cards.CardsHandle) WHERE MasterID < 0", "DROP TABLE _ids"], "handwerk": false, "code": []},
{"naam": "14.1CA", "unit": "documenten", "regel": 240, "als": "", "sql": ["UPDATE cards SET DatumBetaald=0", "UPDATE cards SET CardsEngine=0"], "handwerk": false, "code": []},
{"naam": "22.16CA", "unit": "documenten", "regel": 250, "als": "", "sql": ["UPDATE cards SET OriginalMasterID=-1"], "handwerk": false, "code": []},
{"naam": "26.16CA", "unit": "documenten", "regel": 260, "als": "", "sql": ["UPDATE cards SET AantalItems =   (SELECT COUNT(*)   FROM cardlines l   WHERE l.CardsHandle = cards.CardsHandle  AND l.CardLineType = 0)"], "handwerk": false, "code": []},
{"naam": "14.1RS", "unit": "rapportinstellingen", "regel": 270, "als": "", "sql": ["UPDATE reportsettings SET IsKeepOmschrijvingTogether=true"], "handwerk": false, "code": []},
{"naam": "17.17RS", "unit": "rapportinstellingen", "regel": 280, "als": "", "sql": ["UPDATE reportsettings SET CardDateFormat=0"], "handwerk": false, "code": []},
{"naam": "19.26RS", "unit": "rapportinstellingen", "regel": 290, "als": "", "sql": ["UPDATE reportsettings SET FontSizeSumArea=9"], "handwerk": false, "code": []},
{"naam": "8.104KL", "unit": "klanten", "regel": 300, "als": "", "sql": ["UPDATE klanten\r\n   SET NumberOfCards = (SELECT COUNT(*)\r\n                          FROM cards c\r\n                         WHERE c.KlantID = klanten.KlantID)", "UPDATE klanten\r\n   SET GBT = IFNULL((SELECT ROUND(AVG(c.dagenoud))\r\n                       FROM cards c\r\n                      WHERE c.KlantID = klanten.KlantID\r\n                        AND c.CardType = 0\r\n                        AND c.CardStatus <> 4), 0)", "UPDATE klanten\r\n   SET OmzetInPeriode = IFNULL((SELECT SUM(CAST(c.TotaalBedragExclBTW AS REAL))\r\n                                  FROM cards c\r\n                                 WHERE c.KlantID = klanten.KlantID\r\n                                   AND c.CardType = 0\r\n                                   AND c.CardDatum BETWEEN julianday('now', 'localtime', 'start of year') - 2415018.5\r\n                                                       AND julianday('now', 'localtime', 'start of year', '+1 year') - 2415018.5 - 0.00000001), 0)"], "handwerk": false, "code": []},
{"naam": "10.0KLANT", "unit": "klanten", "regel": 310, "als": "", "sql": ["UPDATE klanten SET WooCustomerID = -1"], "handwerk": false, "code": []},
{"naam": "10.43KL", "unit": "klanten", "regel": 320, "als": "", "sql": ["UPDATE klanten\r\n  SET VisibilityFilter = 0"], "handwerk": false, "code": []},
{"naam": "11.23KL", "unit": "klanten", "regel": 330, "als": "", "sql": ["UPDATE klanten\r\n   SET NumberOfCards = (SELECT COUNT(*)\r\n                          FROM cards c\r\n                         WHERE c.KlantID = klanten.KlantID)", "UPDATE klanten\r\n   SET GBT = IFNULL((SELECT ROUND(AVG(c.dagenoud))\r\n                       FROM cards c\r\n                      WHERE c.KlantID = klanten.KlantID\r\n                        AND c.CardType = 0\r\n                        AND c.CardStatus <> 4), 0)", "UPDATE klanten\r\n   SET OmzetInPeriode = IFNULL((SELECT SUM(CAST(c.TotaalBedragExclBTW AS REAL))\r\n                                  FROM cards c\r\n                                 WHERE c.KlantID = klanten.KlantID\r\n                                   AND c.CardType = 0\r\n                                   AND c.CardDatum BETWEEN julianday('now', 'localtime', 'start of year') - 2415018.5\r\n                                                       AND julianday('now', 'localtime', 'start of year', '+1 year') - 2415018.5 - 0.00000001), 0)"], "handwerk": false, "code": []},
{"naam": "16.18KL", "unit": "klanten", "regel": 340, "als": "", "sql": ["UPDATE klanten SET IsShowNotitieHint=false"], "handwerk": false, "code": []},
{"naam": "18.01KL", "unit": "klanten", "regel": 350, "als": "", "sql": ["UPDATE klanten\r\n   SET NumberOfCards = (SELECT COUNT(*)\r\n                          FROM cards c\r\n                         WHERE c.KlantID = klanten.KlantID)", "UPDATE klanten\r\n   SET GBT = IFNULL((SELECT ROUND(AVG(c.dagenoud))\r\n                       FROM cards c\r\n                      WHERE c.KlantID = klanten.KlantID\r\n                        AND c.CardType = 0\r\n                        AND c.CardStatus <> 4), 0)", "UPDATE klanten\r\n   SET OmzetInPeriode = IFNULL((SELECT SUM(CAST(c.TotaalBedragExclBTW AS REAL))\r\n                                  FROM cards c\r\n                                 WHERE c.KlantID = klanten.KlantID\r\n                                   AND c.CardType = 0\r\n                                   AND c.CardDatum BETWEEN julianday('now', 'localtime', 'start of year') - 2415018.5\r\n                                                       AND julianday('now', 'localtime', 'start of year', '+1 year') - 2415018.5 - 0.00000001), 0)"], "handwerk": false, "code": []},
{"naam": "19.03KL", "unit": "klanten", "regel": 360, "als": "", "sql": ["UPDATE klanten\r\n   SET NumberOfCards = (SELECT COUNT(*)\r\n                          FROM cards c\r\n                         WHERE c.KlantID = klanten.KlantID)", "UPDATE klanten\r\n   SET GBT = IFNULL((SELECT ROUND(AVG(c.dagenoud))\r\n                       FROM cards c\r\n                      WHERE c.KlantID = klanten.KlantID\r\n                        AND c.CardType = 0\r\n                        AND c.CardStatus <> 4), 0)", "UPDATE klanten\r\n   SET OmzetInPeriode = IFNULL((SELECT SUM(CAST(c.TotaalBedragExclBTW AS REAL))\r\n                                  FROM cards c\r\n                                 WHERE c.KlantID = klanten.KlantID\r\n                                   AND c.CardType = 0\r\n                                   AND c.CardDatum BETWEEN julianday('now', 'localtime', 'start of year') - 2415018.5\r\n                                                       AND julianday('now', 'localtime', 'start of year', '+1 year') - 2415018.5 - 0.00000001), 0)"], "handwerk": false, "code": []},
{"naam": "30.03KL", "unit": "klanten", "regel": 370, "als": "", "sql": ["UPDATE klanten SET ProjectID = -1"], "handwerk": false, "code": []},
{"naam": "11.12LO", "unit": "logo's", "regel": 380, "als": "", "sql": ["UPDATE logos SET LogoUserName =''"], "handwerk": false, "code": []},
{"naam": "APPFIX_1516_LO", "unit": "logo's", "regel": 390, "als": "", "sql": ["UPDATE logos SET OriginalLogoHeigth=-1, OriginalLogoWidth=-1"], "handwerk": false, "code": []},
{"naam": "16.18CL", "unit": "documentregels", "regel": 400, "als": "", "sql": ["UPDATE companylogo SET IsTransparent = true"], "handwerk": false, "code": []},
{"naam": "11.1CPR", "unit": "projecten", "regel": 410, "als": "", "sql": ["UPDATE projecten SET KlantID=-1", "UPDATE projecten SET LocatieID=-1", "UPDATE projecten SET ProjectStatusID=-1", "UPDATE projecten SET DateCreate=0"], "handwerk": false, "code": []},
{"naam": "22.01CP", "unit": "betalingen", "regel": 420, "als": "", "sql": ["DELETE FROM cardpayments WHERE BedragVoldaan=0"], "handwerk": false, "code": []},
{"naam": "31.01CP", "unit": "betalingen", "regel": 430, "als": "", "sql": ["UPDATE cardpayments SET CreditMasterID = -1"], "handwerk": false, "code": []},
{"naam": "10.0PROD", "unit": "producten", "regel": 440, "als": "", "sql": ["UPDATE producten SET WooProductID = -1"], "handwerk": false, "code": []},
{"naam": "11.23PR", "unit": "producten", "regel": 450, "als": "", "sql": ["UPDATE producten SET CalculatorMarge = 0", "UPDATE producten SET CalculatorToeslag = 0", "UPDATE producten SET CalculatorDealerKorting = 0"], "handwerk": false, "code": []},
{"naam": "11.68PR", "unit": "producten", "regel": 460, "als": "", "sql": ["UPDATE producten SET VisibilityFilter = 0"], "handwerk": false, "code": []},
{"naam": "11.81PR", "unit": "producten", "regel": 470, "als": "", "sql": ["UPDATE producten SET PrijsInclBTW = PrijsExclBTW WHERE PrijsExclBTW > PrijsInclBTW   AND BtwPercentage=-1", "UPDATE producten SET KostPrijsInclBTW = KostPrijsExclBTW WHERE KostPrijsExclBTW > KostPrijsInclBTW   AND KostprijsBtwPercentage=-1", "UPDATE producten SET SpecialePrijsInclBTW = SpecialePrijsExclBTW WHERE SpecialePrijsExclBTW > SpecialePrijsInclBTW   AND SpecialePrijsBtwPercentage=-1"], "handwerk": false, "code": []},
{"naam": "11.1PAY", "unit": "betalingen", "regel": 480, "als": "", "sql": ["UPDATE payments SET ProjectID=-1", "UPDATE payments SET LocatieID=-1"], "handwerk": false, "code": []},
{"naam": "19.01PY", "unit": "betalingen", "regel": 490, "als": "", "sql": ["UPDATE payments SET PaymentMasterID = -1", "CREATE TEMP TABLE _ids AS SELECT PaymentHandle AS h, (SELECT IFNULL(MAX(PaymentMasterID), 0) FROM payments) + ROW_NUMBER() OVER (ORDER BY PaymentHandle) AS n FROM payments WHERE PaymentMasterID < 0", "CREATE UNIQUE INDEX temp._ids_h ON _ids (h)", "UPDATE payments SET PaymentMasterID = (SELECT n FROM _ids WHERE h = payments.PaymentHandle) WHERE PaymentMasterID < 0", "DROP TABLE _ids"], "handwerk": false, "code": []},
{"naam": "10.46CL", "unit": "documentregels", "regel": 500, "als": "", "sql": ["UPDATE cardlines SET UserRegelKortingPercentage = 0"], "handwerk": false, "code": []},
{"naam": "24.01CL", "unit": "documentregels", "regel": 510, "als": "", "sql": ["UPDATE cardlines SET EenheidsBtwPercentage = 0 WHERE EenheidsBtwPercentage<0"], "handwerk": false, "code": []},
{"naam": "31.01CL", "unit": "documentregels", "regel": 520, "als": "", "sql": ["UPDATE cardlines SET TotaalPrijsExclBTW = -TotaalPrijsExclBTW WHERE CardLineType = 0 AND TotaalPrijsExclBTW * TotaalPrijsExclBTWzonderKorting < 0", "UPDATE cardlines SET TotaalPrijsInclBTW = -TotaalPrijsInclBTW WHERE CardLineType = 0 AND TotaalPrijsInclBTW * TotaalPrijsInclBTWzonderKorting < 0"], "handwerk": false, "code": []},
{"naam": "24.01KL", "unit": "klanten", "regel": 530, "als": "!TRAVOMEK", "sql": ["DELETE FROM klantlocaties WHERE klantid=-1"], "handwerk": false, "code": []},
{"naam": "16.01KL", "unit": "klanten", "regel": 540, "als": "", "sql": ["UPDATE klantlocaties SET IsFactuurAdres= false, IsOfferteAdres=false", "UPDATE klantlocaties SET IsFactuurAdres= true, IsOfferteAdres=true WHERE IsHoofdLocatie=true"], "handwerk": false, "code": []},
{"naam": "13.17LU", "unit": "gebruikers", "regel": 550, "als": "", "sql": ["UPDATE loginusers SET IsAdmin = true"], "handwerk": false, "code": []},
{"naam": "16.02PL", "unit": "betaalregels", "regel": 560, "als": "", "sql": ["UPDATE paymentlines SET ProductID =0"], "handwerk": false, "code": []},
{"naam": "26.33DMF", "unit": "database", "regel": 570, "als": "", "sql": [], "handwerk": false, "code": []},
{"naam": "8.33EMAIL", "unit": "e-mail", "regel": 580, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "15.01EM", "unit": "e-mail", "regel": 590, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "19.18EM", "unit": "e-mail", "regel": 600, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.38CA", "unit": "documenten", "regel": 610, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "22.17CA", "unit": "documenten", "regel": 620, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.40RP", "unit": "rapporten", "regel": 630, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.14RPT", "unit": "rapporten", "regel": 640, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.32RT", "unit": "rapporten", "regel": 650, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.46RT", "unit": "rapporten", "regel": 660, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.39CR", "unit": "documenten", "regel": 670, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.56LS", "unit": "instellingen", "regel": 680, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.16PDF", "unit": "pdf", "regel": 690, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.30RL", "unit": "rapporttalen", "regel": 700, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.46RL", "unit": "rapporttalen", "regel": 710, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.32RL", "unit": "rapporttalen", "regel": 720, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.10RL", "unit": "rapporttalen", "regel": 730, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.16RL", "unit": "rapporttalen", "regel": 740, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "9.45RL", "unit": "rapporttalen", "regel": 750, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.37RL", "unit": "rapporttalen", "regel": 760, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.47RL", "unit": "rapporttalen", "regel": 770, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.56RL", "unit": "rapporttalen", "regel": 780, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "11.4RL", "unit": "rapporttalen", "regel": 790, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "12.1RL", "unit": "rapporttalen", "regel": 800, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "12.7RL", "unit": "rapporttalen", "regel": 810, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "16.02RL", "unit": "rapporttalen", "regel": 820, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "17.12RL", "unit": "rapporttalen", "regel": 830, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "26.01RL", "unit": "rapporttalen", "regel": 840, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "26.35RL", "unit": "rapporttalen", "regel": 850, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "30.40RL", "unit": "rapporttalen", "regel": 860, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "11.1AF", "unit": "automatisch invullen", "regel": 870, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "30.26AF", "unit": "automatisch invullen", "regel": 880, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "11.3KL", "unit": "klanten", "regel": 890, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "16.01EF", "unit": "e-mail", "regel": 900, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "16.01CL", "unit": "documentregels", "regel": 910, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "31.01CPK", "unit": "betalingen", "regel": 920, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.32CS", "unit": "kleuren", "regel": 930, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "19.01CS", "unit": "kleuren", "regel": 940, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.0WOO", "unit": "webwinkel", "regel": 950, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.61PJ", "unit": "projecten", "regel": 960, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "19.01MI", "unit": "menu", "regel": 970, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "22.01MI", "unit": "menu", "regel": 980, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "21.0CLT", "unit": "bedrijfsteksten", "regel": 990, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "21.02CLT", "unit": "bedrijfsteksten", "regel": 1000, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "31.09CLT", "unit": "bedrijfsteksten", "regel": 1010, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.46PR", "unit": "producten", "regel": 1020, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.104PR", "unit": "producten", "regel": 1030, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.64PAY", "unit": "betalingen", "regel": 1040, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.95PAY", "unit": "betalingen", "regel": 1050, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "10.0PAY", "unit": "betalingen", "regel": 1060, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.84CAL", "unit": "agenda", "regel": 1070, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.86CAL", "unit": "agenda", "regel": 1080, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.108NW", "unit": "netwerk", "regel": 1090, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "26.34CL", "unit": "documentregels", "regel": 1100, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "8.32HERINNERING", "unit": "herinneringen", "regel": 1110, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "16.09PC", "unit": "postcodes", "regel": 1120, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "16.10FB", "unit": "fabrikanten", "regel": 1130, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "24.01BT", "unit": "btw", "regel": 1140, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "26.25BC", "unit": "bankcodes", "regel": 1150, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "32.01EL", "unit": "e-maillog", "regel": 1160, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "22.04GR", "unit": "productgroepen", "regel": 1170, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "26.33DM", "unit": "database", "regel": 1180, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "24.10DM", "unit": "database", "regel": 1190, "als": "", "sql": null, "handwerk": false, "code": []},
{"naam": "20.06DM", "unit": "database", "regel": 1200, "als": "", "sql": null, "handwerk": false, "code": []}
])json";
}

}  // namespace vz
