/*
 * Writes the supplier rows and the inbox link that go with saving an expense. Neither function
 * opens a transaction, and leverancier_aanmaken does several inserts in a row, so after a failure
 * the caller has to roll back what was already written. A supplier has to exist before its
 * location and e-mail address, which carry its number; an inbox row has to be linked before the
 * paid state is set, because that goes by the link.
 */
#include "uitgaven/inkoopfactuur.h"

#include "db/hulp.h"
#include "kern/taal.h"
#include "uitgaven/gemeen.h"

namespace vz {

using uitgaven_intern::tekst_of_leeg;

namespace {

constexpr Drietal GEEN_NAAM{"De nieuwe leverancier heeft geen naam.", "The new supplier has no name.",
                            "Der neue Lieferant hat keinen Namen."};
constexpr Drietal AL_GEBOEKT{"Deze PEPPOL-factuur is intussen al geboekt (op een andere werkplek?).",
                             "This PEPPOL invoice has already been booked in the meantime (on another workstation?).",
                             "Diese PEPPOL-Rechnung wurde inzwischen schon gebucht (an einem anderen Arbeitsplatz?)."};

// Puts the fixed prefix before the database's text; refusals meant for the user are Drietal texts
// and do not pass through here.
auto dbfout(const std::string& e) { return fout("Inkoopfactuur: " + e); }

// The first column of the first row as an integer; 0 for no row, NULL or any failure.
std::int64_t getal_of_nul(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return 0;
    auto r = s->stap();
    return r && *r && !s->is_null(0) ? s->geheel(0) : 0;
}

}  // namespace

Uitkomst<std::int64_t> leverancier_aanmaken(Db& db, const Json& relatie, std::string_view door) {
    // Trimmed, so a name of spaces is refused too, before anything is written.
    const std::string naam = tekst_of_leeg(relatie, "naam");
    if (naam.empty()) return fout(std::string(tekst(GEEN_NAAM)));
    auto hoogste = geheel_lezen(db, "SELECT IFNULL(MAX(KlantID), 0) FROM klanten");
    if (!hoogste) return dbfout(hoogste.error());
    // A missing setting counts as 0, and the number is then simply one above the highest.
    const std::int64_t minimaal = getal_of_nul(db, "SELECT MinimalKlantID FROM config LIMIT 1");
    // With minimum 1000 and highest 500 the number is 1000; with highest 1000 it is 1001. The
    // caller's transaction has to hold from the reading of the maximum to the insert, or the
    // number could be taken in between.
    const std::int64_t klant = minimaal > *hoogste ? minimaal : *hoogste + 1;
    if (auto r = db.uitvoeren(
            "INSERT INTO klanten (KlantID, IsBedrijf, Bedrijfsnaam, BtwNummer, KvKnummer, Telefoon_WERK, "
            "BankRekeningNr, BankTenNameVan, VisibilityFilter, IsShowCardLinesInclBTW, GewijzigdOp, GewijzigdDoor) "
            "VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?2, 2, 0, datetime('now', 'localtime'), ?7)",
            klant, naam, tekst_of_leeg(relatie, "btw"), tekst_of_leeg(relatie, "kvk"), tekst_of_leeg(relatie, "telefoon"),
            tekst_of_leeg(relatie, "iban"), door);
        !r)
        return dbfout(r.error());
    // Stays empty for a missing or unknown country code; the location is then stored without a
    // country.
    std::optional<std::int64_t> land;
    if (const std::string code = tekst_of_leeg(relatie, "land"); !code.empty()) {
        auto s = db.prepare("SELECT ID FROM landen WHERE CountryLetterCode = ?1 COLLATE NOCASE");
        if (!s) return dbfout(s.error());
        s->bind(1, code);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (*r) land = s->geheel(0);
    }
    if (auto r = db.uitvoeren(
            "INSERT INTO klantlocaties (KlantID, Adres, AdresRegel2, Postcode, Plaats, LandID, IsHoofdLocatie, "
            "IsFactuurAdres, GewijzigdOp, GewijzigdDoor) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, 1, datetime('now', 'localtime'), ?7)",
            klant, tekst_of_leeg(relatie, "adres"), tekst_of_leeg(relatie, "adres2"), tekst_of_leeg(relatie, "postcode"),
            tekst_of_leeg(relatie, "plaats"), land, door);
        !r)
        return dbfout(r.error());
    // OR IGNORE lets an address that clashes with a unique key pass without failing the new
    // supplier.
    if (const std::string mail = tekst_of_leeg(relatie, "email"); !mail.empty()) {
        if (auto r = db.uitvoeren(
                "INSERT OR IGNORE INTO klantemail (KlantID, Email, IsUseOnOfferteEmail) VALUES (?1, ?2, 0)", klant, mail);
            !r)
            return dbfout(r.error());
    }
    return klant;
}

Uitkomst<void> peppolinbox_koppelen(Db& db, std::optional<std::int64_t> rij, std::int64_t uitgave,
                                    std::int64_t bedrijf, bool betaald) {
    auto bestaat = tabel_bestaat(db, "peppolinbox");
    if (!bestaat) return fout_als("Inkoopfactuur: " + bestaat.error(), bestaat.error());
    if (!*bestaat) return {};
    if (rij) {
        // Test and link are one statement, so no other workstation can come in between. A row may
        // be taken when it is free, already belongs to this expense, or points to an expense that
        // no longer exists.
        auto r = db.uitvoeren(
            "UPDATE peppolinbox SET PaymentMasterID = ?1, CompanyID = ?2 WHERE UniquePK = ?3 AND "
            "(PaymentMasterID <= 0 OR PaymentMasterID = ?1 OR "
            "NOT EXISTS (SELECT 1 FROM uitgaven u WHERE u.ID = peppolinbox.PaymentMasterID))",
            uitgave, bedrijf, *rij);
        if (!r) return dbfout(r.error());
        // Has to follow the UPDATE directly, as it counts that statement's rows. A row number that
        // does not exist ends here too.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(AL_GEBOEKT)));
    }
    // Runs without `rij` as well, for rows linked earlier. The CASE sees the old IsBetaald: unpaid
    // clears the date, already paid keeps it, and newly paid gets today.
    if (auto r = db.uitvoeren(
            "UPDATE peppolinbox SET IsBetaald = ?2, BetaaldDatum = CASE WHEN ?2 = 0 THEN NULL "
            "WHEN IsBetaald <> 0 THEN BetaaldDatum ELSE date('now', 'localtime') END WHERE PaymentMasterID = ?1",
            uitgave, betaald);
        !r)
        return dbfout(r.error());
    return {};
}

}  // namespace vz
