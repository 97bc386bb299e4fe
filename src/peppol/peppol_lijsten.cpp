#include "peppol/peppol_lijsten.h"

#include "db/hulp.h"
#include "peppol/peppol_client.h"

namespace vz {

namespace {

#define VZ_NIEUWSTE                                                                                       \
    " FROM peppolcards pc INDEXED BY peppolcards_card LEFT JOIN peppolinvoices pi INDEXED BY peppolinvoices_invid " \
    "ON pi.InvoiceID = pc.InvoiceID WHERE pc.CardsHandle = c.CardsHandle ORDER BY pc.UniquePK DESC LIMIT 1)"
// Few documents were ever sent over Peppol. Whether one was is a look-up in the sendings' index
// (SQLite reads the index itself for the IN); only then is the newest sending looked for, a
// subquery that costs several times that look-up on each of the thousands of rows of a list.
// Without a sending both forms give NULL.
#define VZ_VERZONDEN "CASE WHEN c.CardsHandle IN (SELECT pc.CardsHandle FROM peppolcards pc) THEN "

constexpr std::string_view KOLOMMEN =
    "IFNULL(" VZ_VERZONDEN "(SELECT COALESCE(NULLIF(UPPER(TRIM(pi.InvoiceFolder)), ''), 'AANGEBODEN')" VZ_NIEUWSTE
    " END, '') AS PeppolMap, IFNULL(" VZ_VERZONDEN "(SELECT pi.DetailedStatus" VZ_NIEUWSTE " END, '') AS PeppolReden";
constexpr std::string_view KOLOMMEN_LEEG = "'' AS PeppolMap, '' AS PeppolReden";

constexpr std::string_view MISLUKT =
    "(" VZ_VERZONDEN "(SELECT UPPER(TRIM(IFNULL(pi.InvoiceFolder, '')))" VZ_NIEUWSTE " = 'FAILED' END)";
constexpr std::string_view MISLUKT_LEEG = "0 = 1";

#undef VZ_VERZONDEN
#undef VZ_NIEUWSTE

Uitkomst<bool> beide_tabellen(Db& db) {
    auto kaarten = tabel_bestaat(db, "peppolcards");
    if (!kaarten) return fout(kaarten.error());
    auto facturen = tabel_bestaat(db, "peppolinvoices");
    if (!facturen) return fout(facturen.error());
    return *kaarten && *facturen;
}

Uitkomst<std::string> stuk(Db& db, std::string_view met, std::string_view zonder) {
    auto beide = beide_tabellen(db);
    if (!beide) return fout(beide.error());
    return std::string(*beide ? met : zonder);
}

}  // namespace

Uitkomst<std::string> peppol_kolommen_sql(Db& db) { return stuk(db, KOLOMMEN, KOLOMMEN_LEEG); }

Uitkomst<std::string> peppol_mislukt_sql(Db& db) { return stuk(db, MISLUKT, MISLUKT_LEEG); }

Uitkomst<std::int64_t> peppol_verzonden_tellen(Db& db, std::string_view voorwaarde, std::int64_t waarde) {
    auto er = tabel_bestaat(db, "peppolcards");
    if (!er) return fout(er.error());
    if (!*er) return 0;
    std::string w(voorwaarde);
    for (auto p = w.find("?3"); p != std::string::npos; p = w.find("?3", p + 2)) w.replace(p, 2, "?1");
    auto s = db.prepare(
        "SELECT COUNT(DISTINCT pc.CardsHandle) FROM peppolcards pc INNER JOIN cards c ON c.CardsHandle = "
        "pc.CardsHandle WHERE " + w);
    if (!s) return 0;
    if (s->parameters() >= 1) s->bind(1, waarde);
    auto r = s->stap();
    if (!r || !*r) return 0;
    return s->geheel(0);
}

}  // namespace vz
