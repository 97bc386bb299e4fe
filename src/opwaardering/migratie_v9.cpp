// Step 8 -> 9: the handle becomes the only key of a document.
//
// Up to version 8 a document is referred to by its handle and by its master number. This step
// replaces every master-number reference (in `cards`, `cardpayments` and six side tables) by a
// handle reference with a foreign key and a delete rule, drops the master-number columns with
// the indexes made on them, and re-creates the view factuurstand on the new payment column.
// A reference that leads nowhere becomes NULL and is counted; a credit settlement whose credit
// note is gone is left out and counted.
#include <fmt/format.h>

#include "opwaardering/factuurstand.h"
#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"

namespace vz {

namespace {

// Returns the bare error type, which converts to any Uitkomst, so the counting lambda and the
// migration itself can both return it.
std::unexpected<Fout> mis(std::string_view context, const std::string& e) {
    return fout(fmt::format("Eén sleutel per document ({}): {}", context, e));
}

// Both fields are pasted into SQL text as they stand, so they must be a plain table name and a
// complete delete rule.
struct Bijtabel {
    const char* naam;
    const char* regel;
};
// With CASCADE the row goes along with its document; with SET NULL it stays and merely loses the
// reference.
constexpr Bijtabel BIJTABELLEN[] = {
    {"cardactionlog", "ON DELETE CASCADE"}, {"emaillog", "ON DELETE SET NULL"},   {"peppolcards", "ON DELETE CASCADE"},
    {"offerteakkoord", "ON DELETE CASCADE"}, {"urenritten", "ON DELETE SET NULL"}, {"camtentries", "ON DELETE SET NULL"},
};

}  // namespace

// Each reference goes through the same stages: add the new column, fill it, count what failed,
// then drop the old one. The counts need both columns side by side, so this order matters.
// MasterID in cards is looked up until the side tables are done, and this step leaves that column
// in place.
Uitkomst<Stapverslag> migratie_v9(Db& db) {
    Json aantallen = Json::object();
    Json meldingen = Json::array();
    auto tel = [&](const std::string& sql, std::string_view context = "tellen") -> Uitkomst<std::int64_t> {
        auto r = geheel_lezen(db, sql);
        if (!r) return mis(context, r.error());
        return *r;
    };

    // 1. The view goes first, so that the columns it reads may change.
    if (auto r = db.exec("DROP VIEW IF EXISTS factuurstand"); !r) return mis("view", r.error());

    // 2. and 3. The three links between documents.
    db.cache_legen();
    // The quote link already held a handle but needs a foreign key, which SQLite cannot add to an
    // existing column. The old column is therefore renamed to free its name for the new one. The
    // new columns start as NULL, which SQLite requires for an added reference while foreign keys
    // are enforced.
    if (auto r = db.exec(
            "ALTER TABLE cards ADD COLUMN CardsHandleToOrigineel INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL;"
            "ALTER TABLE cards ADD COLUMN CardsHandleToVoorschot INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL;"
            "ALTER TABLE cards RENAME COLUMN CardsHandleToOfferte TO CardsHandleToOfferte_oud;"
            "ALTER TABLE cards ADD COLUMN CardsHandleToOfferte INTEGER REFERENCES cards (CardsHandle) ON DELETE SET NULL;");
        !r)
        return mis("kolommen documenten", r.error());
    // A lookup without a match yields NULL. If OriginalMasterID is 812 and the document with that
    // MasterID has handle 40, the new column becomes 40. For the quote the lookup merely checks
    // that the handle still exists. Values of zero or less count as no link and are not reported.
    if (auto r = db.exec(
            "UPDATE cards SET CardsHandleToOrigineel = (SELECT o.CardsHandle FROM cards o WHERE o.MasterID = "
            "cards.OriginalMasterID) WHERE OriginalMasterID > 0;"
            "UPDATE cards SET CardsHandleToVoorschot = (SELECT o.CardsHandle FROM cards o WHERE o.MasterID = "
            "cards.VoorschotMasterID) WHERE VoorschotMasterID > 0;"
            "UPDATE cards SET CardsHandleToOfferte = (SELECT o.CardsHandle FROM cards o WHERE o.CardsHandle = "
            "cards.CardsHandleToOfferte_oud) WHERE CardsHandleToOfferte_oud > 0;");
        !r)
        return mis("verwijzingen documenten", r.error());

    // 4. and 5. Links that led nowhere, and the links made.
    struct Link {
        // The first two are column names for the SQL, soort is the wording in the message, and
        // sleutel is the key of the count in the report.
        const char *oud, *nieuw, *soort, *sleutel;
    };
    constexpr Link LINKS[] = {
        {"OriginalMasterID", "CardsHandleToOrigineel", "origineel van een creditfactuur", "naarOrigineel"},
        {"VoorschotMasterID", "CardsHandleToVoorschot", "voorschotnota", "naarVoorschot"},
        {"CardsHandleToOfferte_oud", "CardsHandleToOfferte", "offerte", "naarOfferte"},
    };
    // Old value filled and new one NULL means that the target was not found. This can be asked
    // only while the old column still exists.
    for (const auto& l : LINKS) {
        auto n = tel(fmt::format("SELECT COUNT(*) FROM cards WHERE {} > 0 AND {} IS NULL", l.oud, l.nieuw));
        if (!n) return fout(n.error());
        if (*n > 0)
            meldingen.push_back(fmt::format(
                "{} document(en) wezen naar een {} die niet meer bestaat; verwijzing leeggemaakt.", *n, l.soort));
    }
    for (const auto& l : LINKS) {
        auto n = tel(fmt::format("SELECT COUNT(*) FROM cards WHERE {} IS NOT NULL", l.nieuw));
        if (!n) return fout(n.error());
        aantallen[l.sleutel] = *n;
    }

    // 6. and 7. The old columns go, with their indexes.
    for (const auto& l : LINKS) {
        // SQLite refuses to drop a column that an index still uses.
        if (auto r = indexen_op_kolom_verwijderen(db, "cards", l.oud); !r) return mis("indexen documenten", r.error());
        db.cache_legen();
        if (auto r = db.exec(fmt::format("ALTER TABLE cards DROP COLUMN {}", l.oud)); !r)
            return mis("oude kolommen documenten", r.error());
    }
    // Without these, deleting a document would scan all of cards for each link to find the rows
    // that must be set to NULL.
    if (auto r = db.exec("CREATE INDEX cards_origineel ON cards (CardsHandleToOrigineel);"
                         "CREATE INDEX cards_voorschot ON cards (CardsHandleToVoorschot);"
                         "CREATE INDEX cards_offerte ON cards (CardsHandleToOfferte);");
        !r)
        return mis("indexen documenten", r.error());

    // 8. to 10. Payments: credit settlements by handle.
    auto weg = tel("SELECT COUNT(*) FROM cardpayments WHERE CreditMasterID IS NOT NULL AND CreditMasterID NOT IN "
                   "(SELECT MasterID FROM cards)");
    // Counted before the rebuild, since CreditMasterID and the rows left out are gone afterwards.
    if (!weg) return fout(weg.error());
    db.cache_legen();
    // Builds the new table beside the old one, copies, and then swaps the names; the indexes
    // follow because the old ones vanish with their table. Take three payments with CreditMasterID
    // NULL, 55 and 90, where 55 belongs to handle 7 and 90 to nothing. The first is copied with
    // NULL, the second with 7, and the third is left out and counted in weg. Keeping it with NULL
    // would make it look like an ordinary payment.
    if (auto r = db.exec(R"sql(
CREATE TABLE cardpayments_v9 (
  UniquePK INTEGER PRIMARY KEY,
  CardsHandle INTEGER NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  BedragVoldaan REAL NOT NULL,
  BedragVoldaanVia TEXT NOT NULL DEFAULT '',
  DatumVoldaan TEXT CHECK (DatumVoldaan IS NULL OR date(DatumVoldaan) = DatumVoldaan),
  CreditCardsHandle INTEGER REFERENCES cards (CardsHandle) ON DELETE CASCADE
) STRICT;
INSERT INTO cardpayments_v9 (UniquePK, CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, CreditCardsHandle)
SELECT p.UniquePK, p.CardsHandle, p.BedragVoldaan, p.BedragVoldaanVia, p.DatumVoldaan,
       (SELECT c.CardsHandle FROM cards c WHERE c.MasterID = p.CreditMasterID)
FROM cardpayments p
WHERE p.CreditMasterID IS NULL OR p.CreditMasterID IN (SELECT MasterID FROM cards);
DROP TABLE cardpayments;
ALTER TABLE cardpayments_v9 RENAME TO cardpayments;
CREATE INDEX cardpayments_card ON cardpayments (CardsHandle);
CREATE INDEX cardpayments_credit ON cardpayments (CreditCardsHandle);
)sql");
        !r)
        return mis("betaalregels", r.error());
    if (*weg > 0)
        meldingen.push_back(fmt::format("{} betaalregel(s) van een creditfactuur die niet meer bestaat; weggelaten.", *weg));
    {
        auto n = tel("SELECT COUNT(*) FROM cardpayments WHERE CreditCardsHandle IS NOT NULL");
        if (!n) return fout(n.error());
        aantallen["creditregels"] = *n;
    }

    // 11. Side tables that name a document by master number.
    for (const auto& t : BIJTABELLEN) {
        auto heeft = kolom_bestaat(db, t.naam, "MasterID");
        if (!heeft) return mis("MasterID", heeft.error());
        // A table without the column is passed over and gets no entry in the counts.
        if (!*heeft) continue;
        db.cache_legen();
        // The table name before MasterID in the subquery is essential: cards has a column of that
        // name too, so a bare MasterID would mean c.MasterID and match any document that has one.
        if (auto r = db.exec(fmt::format(
                "ALTER TABLE {0} ADD COLUMN CardsHandle INTEGER REFERENCES cards (CardsHandle) {1};"
                "UPDATE {0} SET CardsHandle = (SELECT c.CardsHandle FROM cards c WHERE c.MasterID = {0}.MasterID) "
                "WHERE MasterID > 0;",
                t.naam, t.regel));
            !r)
            return mis(t.naam, r.error());
        auto met = tel(fmt::format("SELECT COUNT(*) FROM {} WHERE CardsHandle IS NOT NULL", t.naam), t.naam);
        if (!met) return fout(met.error());
        // Has to run before MasterID is dropped. These rows stay in the table, even where the rule
        // is CASCADE, because that rule acts when a document is deleted and not on a missing
        // match.
        auto zonder = tel(fmt::format("SELECT COUNT(*) FROM {} WHERE MasterID > 0 AND CardsHandle IS NULL", t.naam), t.naam);
        if (!zonder) return fout(zonder.error());
        aantallen[t.naam] = *met;
        if (*zonder > 0)
            meldingen.push_back(fmt::format(
                "{}: {} regel(s) hoorden bij een document dat niet meer bestaat; zonder document bewaard.", t.naam, *zonder));
        if (auto r = indexen_op_kolom_verwijderen(db, t.naam, "MasterID"); !r) return mis(t.naam, r.error());
        db.cache_legen();
        // The index serves lookups by document and the delete rule of the new foreign key.
        if (auto r = db.exec(fmt::format("ALTER TABLE {0} DROP COLUMN MasterID; CREATE INDEX {0}_card ON {0} (CardsHandle);",
                                         t.naam));
            !r)
            return mis(t.naam, r.error());
    }

    // 12. and 13.
    if (auto r = db.exec(factuurstand_sql_v9()); !r) return mis("view", r.error());
    // Comes last, so an error in any earlier step returns with the version number not yet raised.
    if (auto r = db.exec("PRAGMA user_version = 9"); !r) return mis("versie", r.error());
    return Json{{"aantallen", aantallen}, {"meldingen", meldingen}, {"versie", 9}};
}

}  // namespace vz
