// Step 22 -> 23: Mollie settings and payment links.
//
// A legacy API key is copied into `SleutelUitVeldorix` here, inside the upgrade; after the
// upgrade has committed, oude_sleutels_naar_kluis (db/sleutels_uit_veldorix.h) moves it into
// the credential store and clears the column.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Creates the settings table and the payment link table, fills them from molliesettings and
// cardsmollie where those exist, and then drops the old tables. The settings go first and a
// default row follows when none could be copied, so row 1 is there in either case. The links come
// next, with moment() supplying the SQL that cleans their dates. A failing call returns its error
// at once, and the version is raised last, so a step that stops halfway has not marked itself as
// done.
constexpr std::string_view MOLLIE_V23 = R"(
CREATE TABLE IF NOT EXISTS mollie (
  ID INTEGER PRIMARY KEY CHECK (ID = 1),
  IsActief INTEGER NOT NULL DEFAULT 0 CHECK (IsActief IN (0, 1)),
  GebruikVanaf REAL NOT NULL DEFAULT 2 CHECK (GebruikVanaf >= 0),
  IsToonQr INTEGER NOT NULL DEFAULT 1 CHECK (IsToonQr IN (0, 1)),
  SleutelID TEXT NOT NULL CHECK (length(SleutelID) >= 16),
  SleutelUitVeldorix TEXT
) STRICT;
CREATE TABLE IF NOT EXISTS betaallinks (
  ID INTEGER PRIMARY KEY,
  CardsHandle INTEGER NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE,
  MollieID TEXT NOT NULL UNIQUE CHECK (MollieID <> ''),
  Status TEXT NOT NULL CHECK (Status <> '' AND Status = lower(Status)),
  Link TEXT NOT NULL DEFAULT '',
  Bedrag REAL NOT NULL,
  Valuta TEXT NOT NULL DEFAULT 'EUR',
  Omschrijving TEXT NOT NULL DEFAULT '',
  AangemaaktOp TEXT,
  VerlooptOp TEXT,
  BetaaldOp TEXT,
  IsGeboekt INTEGER NOT NULL DEFAULT 0 CHECK (IsGeboekt IN (0, 1))
) STRICT;
CREATE INDEX IF NOT EXISTS betaallinks_document ON betaallinks (CardsHandle);)";

namespace {

// Returns SQL text, not a date: the caller pastes it into its own query, and x is itself a column
// expression. Comparing with '1900' as text works because ISO dates sort in order of time, so
// '1899-12-30 00:00' becomes NULL and '2023-05-01 10:00' stays.
std::string moment(std::string_view x) {
    // An impossible day ("2023-02-31 10:00") counts as no moment, like an unreadable one.
    std::string m = stap::iso_moment(x);
    return fmt::format("(CASE WHEN {0} IS NULL OR {0} < '1900' THEN NULL ELSE {0} END)", m);
}

}  // namespace

Uitkomst<Stapverslag> migratie_v23(Db& db) {
    const std::string L = "Mollie: ";
    if (auto r = stap::batch(db, MOLLIE_V23, L); !r) return fout(r.error());

    // Reported as they are when there is no old row to copy. The 2 equals the column default that
    // the fallback insert below relies on, so change both together.
    double vanaf = 2;
    bool sleutel = false;
    auto heeft_molliesettings = stap::tabel(db, L, "molliesettings");
    if (!heeft_molliesettings) return fout(heeft_molliesettings.error());
    if (*heeft_molliesettings) {
        // Legacy switches may hold -1 or 'True'; a 'False' text must not count as on.
        auto n = stap::wijzig(db, L, fmt::format(R"(
INSERT INTO mollie (ID, IsActief, GebruikVanaf, IsToonQr, SleutelID, SleutelUitVeldorix)
SELECT 1,
       CASE WHEN {} = 1 AND {} = 1 AND trim(IFNULL(ApiKey, '')) <> '' THEN 1 ELSE 0 END,
       MAX(CAST(IFNULL(GebruikVanaf, 0) AS REAL), 0),
       {},
       lower(hex(randomblob(16))),
       NULLIF(trim(IFNULL(ApiKey, '')), '')
  FROM molliesettings ORDER BY UniquePK LIMIT 1)",
                                                 stap::vlag("IsUseBetaallinks"), stap::vlag("IsAccountVerified"),
                                                 stap::vlag("IsShowQrCode")));
        if (!n) return fout(n.error());
        // The old table may exist without rows; then nothing was inserted and the starting values
        // stand. The figures are read back from the new row because the insert adjusts them: an
        // old GebruikVanaf of -5 is stored, and so reported, as 0.
        if (*n == 1) {
            auto s = db.prepare("SELECT GebruikVanaf, SleutelUitVeldorix IS NOT NULL FROM mollie WHERE ID = 1");
            if (!s) return fout(L + s.error());
            auto r = s->stap();
            if (!r) return fout(L + r.error());
            if (*r) {
                vanaf = s->getal(0);
                sleutel = s->geheel(1) != 0;
            }
        }
    }
    // Ignored when row 1 was copied above, since ID is the primary key. Otherwise the other
    // columns take their defaults, so the feature starts switched off. Sixteen random bytes give
    // 32 hex digits, which meets the minimum length of 16.
    if (auto r = stap::batch(db, "INSERT OR IGNORE INTO mollie (ID, SleutelID) VALUES (1, lower(hex(randomblob(16))))", L);
        !r)
        return fout(r.error());

    std::int64_t links = 0;
    auto heeft_cardsmollie = stap::tabel(db, L, "cardsmollie");
    if (!heeft_cardsmollie) return fout(heeft_cardsmollie.error());
    if (*heeft_cardsmollie) {
        // MollieID is unique in the new table, so row_number() keeps one row per trimmed ID, the
        // one with the highest UniquePK. The check on cards comes after that choice: if the kept
        // row has no document, an older duplicate does not take its place. The backslash makes the
        // underscore literal in LIKE, so 'Geannuleerd' becomes 'archived' for 'pl_abc' but
        // 'canceled' for 'tr_abc'. Paid and completed links count as booked.
        auto sql = fmt::format(R"(
INSERT INTO betaallinks (CardsHandle, MollieID, Status, Link, Bedrag, Valuta, Omschrijving, AangemaaktOp, VerlooptOp,
                         BetaaldOp, IsGeboekt)
SELECT CardsHandle, mid, st, Link, Bedrag, Valuta, Omschrijving, Aangemaakt, Verloopt, NULL,
       CASE WHEN st IN ('paid', 'completed') THEN 1 ELSE 0 END
  FROM (SELECT cm.CardsHandle, trim(cm.MollieID) AS mid,
               CASE trim(cm.Status)
                 WHEN 'Aangemaakt' THEN 'created' WHEN 'Betaald' THEN 'paid'
                 WHEN 'Geauthoriseerd' THEN 'authorized'
                 WHEN 'Geannuleerd' THEN CASE WHEN trim(cm.MollieID) LIKE 'pl\_%' ESCAPE '\' THEN 'archived' ELSE 'canceled' END
                 WHEN 'Verzonden' THEN 'shipping' WHEN 'Gereed' THEN 'completed' WHEN 'Verlopen' THEN 'expired'
                 WHEN 'Open' THEN 'open' WHEN '' THEN 'open'
                 ELSE lower(trim(cm.Status)) END AS st,
               IFNULL(cm.CheckoutLink, '') AS Link, IFNULL(CAST(cm.AmountValue AS REAL), 0) AS Bedrag,
               CASE WHEN trim(IFNULL(cm.AmountCurrency, '')) = '' THEN 'EUR' ELSE trim(cm.AmountCurrency) END AS Valuta,
               IFNULL(cm.Description, '') AS Omschrijving,
               IFNULL({}, {}) AS Aangemaakt, {} AS Verloopt
          FROM (SELECT *, row_number() OVER (PARTITION BY trim(MollieID) ORDER BY UniquePK DESC) AS nr
                  FROM cardsmollie WHERE trim(IFNULL(MollieID, '')) <> '') cm
         WHERE cm.nr = 1 AND cm.CardsHandle IN (SELECT CardsHandle FROM cards)
         ORDER BY cm.UniquePK))",
                               moment("cm.CreatedAt"), moment("cm.DateCreate"), moment("cm.ExpiryDate"));
        auto n = stap::wijzig(db, L, sql);
        if (!n) return fout(n.error());
        links = *n;
        // Keep this ahead of the drop: SQLite refuses DROP TABLE while a read on the connection is
        // still in progress.
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE cardsmollie", L); !r) return fout(r.error());
    }
    auto nog_molliesettings = stap::tabel(db, L, "molliesettings");
    if (!nog_molliesettings) return fout(nog_molliesettings.error());
    if (*nog_molliesettings) {
        db.cache_legen();
        if (auto r = stap::batch(db, "DROP TABLE molliesettings", L); !r) return fout(r.error());
    }
    if (auto r = stap::versie(db, 23, "Mollie (versie): "); !r) return fout(r.error());
    // Reports only whether a key was copied, not the key itself.
    return Json{{"versie", 23}, {"betaallinks", links}, {"vanaf", vanaf}, {"sleutelUitVeldorix", sleutel}};
}

}  // namespace vz
