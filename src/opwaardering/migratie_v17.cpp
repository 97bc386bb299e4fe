// Step 16 -> 17: the legacy product buckets become product sets.
#include <set>

#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

namespace {

// The open parenthesis is closed by the text each use appends, so L + "lezen): " gives
// "Productsets (lezen): " as the prefix of an error.
const std::string L = "Productsets (";

// Both tables are STRICT, so the copy below has to deliver values of the declared types. The CHECK
// on GewijzigdOp takes NULL or exactly the text datetime() returns; a bare date fails because
// datetime() adds a time.
constexpr std::string_view TABELLEN = R"(
CREATE TABLE IF NOT EXISTS productsets (
  ID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(Naam) BETWEEN 1 AND 250 AND Naam = trim(Naam)),
  GewijzigdOp TEXT CHECK (GewijzigdOp IS NULL OR datetime(GewijzigdOp) = GewijzigdOp)
) STRICT;
CREATE TABLE IF NOT EXISTS productsetregels (
  ID INTEGER PRIMARY KEY,
  SetID INTEGER NOT NULL REFERENCES productsets (ID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL,
  ProductID INTEGER NOT NULL REFERENCES producten (ProductID) ON DELETE CASCADE,
  Hoeveelheid REAL NOT NULL CHECK (Hoeveelheid > 0 AND Hoeveelheid < 1e9),
  Dealerprijs INTEGER NOT NULL DEFAULT 0 CHECK (Dealerprijs IN (0, 1)),
  UNIQUE (SetID, Volgorde)
) STRICT;
CREATE INDEX IF NOT EXISTS productsetregels_product ON productsetregels (ProductID);
)";

// Lower case for the uniqueness test: ASCII letters and the Latin-1 capitals; names that
// differ only in other letters count as different, as the column's NOCASE collation does.
std::string klein(std::string_view s) {
    // Folds A to Z and leaves other bytes alone, which is how SQLite's NOCASE compares. A name
    // that is new to the set in migratie_v17 therefore also passes the UNIQUE on Naam.
    std::string u(s);
    for (auto& c : u)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return u;
}

std::string setnaam(std::string_view ruw, std::int64_t id) {
    // Runs of whitespace become one space and blanks at the ends disappear, so "  Verf   wit "
    // becomes "Verf wit" and meets the trim check on Naam.
    std::string tekst = stap::als_tekst(ruw), uit;
    std::size_t i = 0;
    while (i < tekst.size()) {
        while (i < tekst.size() && std::isspace(static_cast<unsigned char>(tekst[i]))) ++i;
        std::size_t b = i;
        while (i < tekst.size() && !std::isspace(static_cast<unsigned char>(tekst[i]))) ++i;
        if (i > b) {
            if (!uit.empty()) uit += ' ';
            uit.append(tekst, b, i - b);
        }
    }
    // The column allows 250, and the cut at 240 leaves room for a suffix such as " (2)". The cut
    // can end just after a space, hence the second trim.
    uit = stap::tekens_afkappen(uit, 240);
    while (!uit.empty() && uit.back() == ' ') uit.pop_back();
    if (uit.empty()) uit = fmt::format("Set {}", id);
    return uit;
}

}  // namespace

Uitkomst<Stapverslag> migratie_v17(Db& db) {
    if (auto r = stap::batch(db, TABELLEN, "Productsets: "); !r) return fout(r.error());
    std::int64_t sets = 0, regels = 0, zonder = 0;
    auto heeft = stap::kolom(db, "productbucket", "BucketID");
    if (!heeft) return fout(L + "lezen): " + heeft.error());
    if (*heeft) {
        // The buckets are read completely and the statement goes out of scope before anything is
        // written, since SQLite will not drop a table that a running SELECT still reads.
        std::vector<std::pair<std::int64_t, std::string>> buckets;
        {
            auto s = db.prepare("SELECT BucketID, IFNULL(Omschrijving, '') FROM productbucket ORDER BY BucketID");
            if (!s) return fout(L + "sets lezen): " + s.error());
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(L + "sets lezen): " + r.error());
                if (!*r) break;
                buckets.emplace_back(s->geheel(0), s->tekst(1));
            }
        }
        std::set<std::string> gebruikt;
        for (const auto& [id, ruw] : buckets) {
            std::string basis = setnaam(ruw, id), naam = basis;
            // The suffix is added to basis, not to the previous attempt. "Verf", "verf" and "VERF"
            // become "Verf", "verf (2)" and "VERF (3)", because "VERF (2)" folds to a name already
            // taken.
            for (int n = 2; gebruikt.contains(klein(naam)); ++n) naam = fmt::format("{} ({})", basis, n);
            gebruikt.insert(klein(naam));
            // The set keeps the BucketID as its ID, so the lines copied below can use their own
            // BucketID as SetID.
            auto r = stap::wijzig(db, L + "sets): ", "INSERT INTO productsets (ID, Naam, GewijzigdOp) VALUES (?1, ?2, NULL)",
                                  id, naam);
            if (!r) return fout(r.error());
            ++sets;
        }
        auto regels_heeft = stap::kolom(db, "productbucketlines", "BucketID");
        if (!regels_heeft) return fout(L + "lezen): " + regels_heeft.error());
        if (*regels_heeft) {
            // Counted before the copy, because the difference with the new table is the number of
            // lines left out.
            auto oud = stap::getal(db, L + "regels): ", "SELECT COUNT(*) FROM productbucketlines");
            if (!oud) return fout(oud.error());
            // The WHERE filters before row_number() counts, so skipped lines leave no gaps:
            // UniquePK 4, 9 and 12 with 9 skipped get Volgorde 1 and 2. A quantity that is NULL,
            // not numeric, zero, negative or 1e9 and up becomes 1, which keeps the CHECK from
            // stopping the whole step.
            auto r = stap::wijzig(db, L + "regels): ", R"(
INSERT INTO productsetregels (SetID, Volgorde, ProductID, Hoeveelheid, Dealerprijs)
SELECT l.BucketID,
       row_number() OVER (PARTITION BY l.BucketID ORDER BY l.UniquePK),
       l.ProductID,
       CASE WHEN CAST(l.Hoeveelheid AS REAL) > 0 AND CAST(l.Hoeveelheid AS REAL) < 1e9 THEN CAST(l.Hoeveelheid AS REAL) ELSE 1 END,
       CASE WHEN lower(CAST(l.IsUseSpecialPrice AS TEXT)) IN ('1', 'true', '-1') THEN 1 ELSE 0 END
  FROM productbucketlines l
 WHERE l.BucketID IN (SELECT ID FROM productsets)
   AND l.ProductID IN (SELECT ProductID FROM producten)
 ORDER BY l.BucketID, l.UniquePK)");
            if (!r) return fout(r.error());
            auto n = stap::getal(db, L + "regels): ", "SELECT COUNT(*) FROM productsetregels");
            if (!n) return fout(n.error());
            regels = *n;
            zonder = *oud - *n;
            db.cache_legen();
            if (auto d = stap::batch(db, "DROP TABLE productbucketlines", L + "opruimen): "); !d) return fout(d.error());
        }
        db.cache_legen();
        if (auto d = stap::batch(db, "DROP TABLE productbucket", L + "opruimen): "); !d) return fout(d.error());
    } else {
        // Lines without a bucket table have no set to belong to; they are dropped uncounted and
        // the report keeps its zeros.
        auto regels_heeft = stap::kolom(db, "productbucketlines", "BucketID");
        if (!regels_heeft) return fout(L + "lezen): " + regels_heeft.error());
        if (*regels_heeft) {
            db.cache_legen();
            if (auto d = stap::batch(db, "DROP TABLE productbucketlines", L + "opruimen): "); !d) return fout(d.error());
        }
    }
    // Recorded last, so a failure earlier in the step returns before version 17 is set.
    if (auto r = stap::versie(db, 17, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 17}, {"sets", sets}, {"regels", regels}, {"regelsZonderProduct", zonder}};
}

}  // namespace vz
