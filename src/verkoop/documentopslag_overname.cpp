// The repairs a takeover runs at start-up on the documents the legacy program left.
#include "verkoop/documentopslag.h"

#include <string>
#include <utility>
#include <vector>

#include "db/hulp.h"

namespace vz {

namespace {

// Runs one statement and gives the number of rows it changed.
template <class... A>
Uitkomst<std::int64_t> gewijzigd(Db& db, std::string_view sql, const A&... a) {
    if (auto r = db.uitvoeren(sql, a...); !r) return fout(r.error());
    return static_cast<std::int64_t>(db.wijzigingen());
}

}  // namespace

// The open amount becomes 0 whatever bedrag is. DatumBetaald becomes 0, not NULL, so
// voldaanvlag_herstellen, which fills only NULL dates, leaves it alone.
Uitkomst<void> document_voldaan_zetten(Db& db, std::int64_t handle, double bedrag) {
    return db.uitvoeren("UPDATE cards SET BedragVoldaan = ?1, BedragVoldaanVia = '', OpenstaandBedrag = 0, "
                        "IsBedragReedsVoldaan = 1, DagenOud = 0, DatumBetaald = 0, CardStatus = ?2 "
                        "WHERE CardsHandle = ?3",
                        bedrag, std::int64_t{1}, handle);
}

Uitkomst<std::int64_t> creditsoort_herstellen(Db& db) {
    return gewijzigd(db, "UPDATE cards SET CardStatus = ?1, CardType = ?2 WHERE CardType = ?3", std::int64_t{4},
                     std::int64_t{0}, std::int64_t{2});
}

// Only an open amount of exactly 0 counts; 0.01 or NULL does not match. Status 4 is left out, so
// the documents from creditsoort_herstellen keep theirs.
Uitkomst<std::int64_t> openstaand_nul_betaald(Db& db) {
    auto n = gewijzigd(db,
                       "UPDATE cards SET CardStatus = ?1, IsBedragReedsVoldaan = 1 WHERE CardType = ?2 AND "
                       "CardStatus <> ?3 AND OpenstaandBedrag = 0 AND CardStatus <> ?1",
                       std::int64_t{1}, std::int64_t{0}, std::int64_t{4});
    if (!n) return n;
    // Also reaches invoices that had status 1 before this run and still carried an open amount.
    // The returned count leaves them out.
    if (auto r = db.uitvoeren("UPDATE cards SET OpenstaandBedrag = 0, IsBedragReedsVoldaan = 1 WHERE CardType = ?1 AND "
                              "CardStatus = ?2",
                              std::int64_t{0}, std::int64_t{1});
        !r)
        return fout(r.error());
    return n;
}

// With 41 as the highest MasterID the document gets 42. The number must be unique, as
// dubbele_documenten_verwijderen takes equal MasterIDs for copies.
Uitkomst<void> masterid_geven(Db& db, std::int64_t handle) {
    return db.uitvoeren(
        "UPDATE cards SET MasterID = (SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards) "
        "WHERE CardsHandle = ?1",
        handle);
}

// A result of 0 means that the document does not exist or is listed in cardsindemaak.
Uitkomst<std::int64_t> document_project_zetten(Db& db, std::int64_t handle, std::int64_t project) {
    return gewijzigd(db,
                     "UPDATE cards SET ProjectID = ?1 WHERE CardsHandle = ?2 AND NOT EXISTS "
                     "(SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = ?2)",
                     project, handle);
}

Uitkomst<std::int64_t> project_documenten_loskoppelen(Db& db, std::int64_t project) {
    return gewijzigd(db, "UPDATE cards SET ProjectID = -1 WHERE ProjectID = ?1", project);
}

Uitkomst<void> documentnummer_zetten(Db& db, std::int64_t handle, std::string_view nummer) {
    return db.uitvoeren("UPDATE cards SET FullCardID = ?1 WHERE CardsHandle = ?2", nummer, handle);
}

Uitkomst<std::int64_t> offertestatus_herstellen(Db& db) {
    const char* sql = "UPDATE cards SET CardStatus = ?1 WHERE CardStatus = ?2 AND CardType = ?3";
    auto a = gewijzigd(db, sql, std::int64_t{2}, std::int64_t{0}, std::int64_t{1});
    if (!a) return a;
    // The first pass writes 2, which this one does not look for, so no row is counted twice.
    auto b = gewijzigd(db, sql, std::int64_t{2}, std::int64_t{1}, std::int64_t{1});
    if (!b) return b;
    return *a + *b;
}

// Up to 0.05 open keeps the flag: 0.04 stays paid, 0.06 does not.
Uitkomst<std::int64_t> voldaanvlag_herstellen(Db& db) {
    auto n = gewijzigd(db, "UPDATE cards SET IsBedragReedsVoldaan = 0 WHERE OpenstaandBedrag > 0.05 AND "
                           "IsBedragReedsVoldaan <> 0");
    if (!n) return n;
    // Runs after the flags are cleared, or documents with money still open could get a payment
    // date.
    if (auto r = db.uitvoeren(
            "UPDATE cards SET DatumBetaald = CardDatum WHERE IsBedragReedsVoldaan = 1 AND DatumBetaald IS NULL");
        !r)
        return fout(r.error());
    return n;
}

// vandaag must be a day number on the scale of CardDatum: 45010 less 45000 gives 10 days.
Uitkomst<void> dagen_oud_bijwerken(Db& db, double vandaag) {
    if (auto r = db.uitvoeren("UPDATE cards SET DagenOud = ?1 - CardDatum WHERE IsBedragReedsVoldaan = 0 AND CardType = 0",
                              vandaag);
        !r)
        return r;
    if (auto r = db.uitvoeren("UPDATE cards SET DagenOud = 0 WHERE IsBedragReedsVoldaan = 1 AND CardType = 0"); !r)
        return r;
    // Comes last, since the first statement also gives unpaid invoices with status 4 an age.
    return db.uitvoeren("UPDATE cards SET DagenOud = 0 WHERE CardStatus = ?1", std::int64_t{4});
}

// Of the documents that share a MasterID the highest handle stays: of 5, 9 and 12 only 12. GROUP
// BY puts NULLs in one group too, so documents need their MasterID before this runs.
Uitkomst<std::int64_t> dubbele_documenten_verwijderen(Db& db) {
    const std::string kopieen =
        "(SELECT CardsHandle FROM cards WHERE CardsHandle NOT IN (SELECT MAX(CardsHandle) FROM cards GROUP BY MasterID))";
    auto afhankelijk = verwijzingen_naar(db, "cards", "CardsHandle");
    if (!afhankelijk) return fout(afhankelijk.error());
    // Dependent rows go first: kopieen is SQL text worked out anew in each statement, and once the
    // copies are gone from cards it finds none.
    for (const auto& [tabel, kolom] : *afhankelijk)
        if (auto r = db.uitvoeren("DELETE FROM " + sql_naam_quoten(tabel) + " WHERE " + sql_naam_quoten(kolom) + " IN " +
                                  kopieen);
            !r)
            return fout(r.error());
    return gewijzigd(db, "DELETE FROM cards WHERE CardsHandle IN " + kopieen);
}

}  // namespace vz
