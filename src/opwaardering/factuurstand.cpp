/*
 * Builds the text of one view from a single template, so its generations differ just in the column
 * that marks a credit settlement and in the statuses that are neither open nor paid. The inner
 * query sums the payments per document, and the outer one derives the amounts and status from
 * those sums. Nothing is executed here.
 */
#include "opwaardering/factuurstand.h"

#include <fmt/format.h>

namespace vz {

namespace {

// credit: the payment column that names a settling credit note; nooit_open: the statuses for
// which an invoice is neither open nor paid ("4" or "4, 5").
std::string view_sql(const char* credit, const char* nooit_open) {
    // The limit 0.00999 absorbs rounding: a rest of 0.005 counts as paid, a rest of 0.01 is still
    // open. With a total of 100 and 40 paid by the customer, Openstaand is 60 and Status 9, unless
    // a fixed status or 10 to 13 takes precedence; 40 settled by credit note leaves DoorKlant at 0
    // and CardStatus showing. The LEFT JOIN keeps documents without payments.
    return fmt::format(
        "CREATE VIEW factuurstand AS\n"
        "SELECT CardsHandle, KlantID, CardType, Voldaan, DoorKlant,\n"
        "  CASE WHEN CardType <> 0 OR CardStatus IN ({1}) OR Rest < 0.00999 THEN 0 ELSE round(Rest, 4) END AS Openstaand,\n"
        "  CASE WHEN CardType = 0 AND CardStatus NOT IN ({1}) AND Rest < 0.00999 THEN 1 ELSE 0 END AS IsVoldaan,\n"
        "  CASE WHEN CardType = 0 AND CardStatus NOT IN ({1}) AND Rest < 0.00999 THEN LaatsteBetaling END AS DatumBetaald,\n"
        "  CASE WHEN CardType <> 0 OR CardStatus IN (4, 5, 8, 17) THEN CardStatus\n"
        "       WHEN Rest < 0.00999 THEN 1\n"
        "       WHEN CardStatus IN (10, 11, 12, 13) THEN CardStatus\n"
        "       WHEN DoorKlant > 0 THEN 9\n"
        "       ELSE CardStatus END AS Status\n"
        "FROM (\n"
        "  SELECT c.CardsHandle AS CardsHandle, c.KlantID AS KlantID, c.CardType AS CardType,\n"
        "    c.CardStatus AS CardStatus,\n"
        "    IFNULL(SUM(p.BedragVoldaan), 0) AS Voldaan,\n"
        "    IFNULL(SUM(CASE WHEN p.{0} IS NULL THEN p.BedragVoldaan END), 0) AS DoorKlant,\n"
        "    MAX(p.DatumVoldaan) AS LaatsteBetaling,\n"
        "    c.TotaalBedragInclBTW - IFNULL(SUM(p.BedragVoldaan), 0) AS Rest\n"
        "  FROM cards c LEFT JOIN cardpayments p ON p.CardsHandle = c.CardsHandle\n"
        "  GROUP BY c.KlantID, c.CardsHandle\n"
        ")",
        credit, nooit_open);
}

}  // namespace

std::string factuurstand_sql_v3() { return view_sql("CreditMasterID", "4"); }
std::string factuurstand_sql_v9() { return view_sql("CreditCardsHandle", "4"); }
std::string factuurstand_sql() { return view_sql("CreditCardsHandle", "4, 5"); }

}  // namespace vz
