#include "woo/verleggen.h"

#include <array>
#include <string>

#include "bedrijf/validators.h"
#include "woo/bestellingen.h"

namespace vz {

namespace {

// Greece writes EL in front of its VAT numbers; everywhere else the prefix is the country code.
std::string land_van_prefix(std::string_view prefix) { return prefix == "EL" ? "GR" : std::string(prefix); }

}  // namespace

bool woo_verlegd_binnen_eu(Db& db, std::int64_t bestelling, std::int64_t bedrijf) {
    std::string nummer;
    {
        auto s = db.prepare("SELECT BtwNummer FROM woobestellingen WHERE ID = ?1");
        if (!s) return false;
        s->bind(1, bestelling);
        auto r = s->stap();
        if (!r || !*r) return false;
        nummer = s->tekst(0);
        s->opnieuw();
    }
    // Without an owner country the check still holds the Dutch, Belgian and German numbers to
    // their checksums and the other EU numbers to their length.
    auto n = btw_nummer_controleren(nummer, "");
    if (!n || n->size() < 4) return false;
    const std::string land = land_van_prefix(std::string_view(*n).substr(0, 2));
    if (land == woo_bedrijfsland(db, bedrijf)) return false;
    {
        auto s = db.prepare(
            "SELECT 1 FROM landen WHERE upper(trim(CountryLetterCode)) = ?1 AND IFNULL(IsLandEU, 0) <> 0 LIMIT 1");
        if (!s) return false;
        s->bind(1, land);
        auto r = s->stap();
        const bool eu = r && *r;
        s->opnieuw();
        if (!eu) return false;
    }
    // Every line without VAT, before and after coupons.
    auto s = db.prepare(
        "SELECT COUNT(*), IFNULL(SUM(abs(Btw) >= 0.005 OR abs(SubtotaalBtw) >= 0.005), 0) FROM woobestelregels "
        "WHERE BestellingID = ?1");
    if (!s) return false;
    s->bind(1, bestelling);
    auto r = s->stap();
    const bool zonder_btw = r && *r && s->geheel(0) > 0 && s->geheel(1) == 0;
    s->opnieuw();
    return zonder_btw;
}

Uitkomst<void> woo_klant_verleggen(Db& db, std::int64_t klant) {
    return db.uitvoeren(
        "UPDATE klanten SET IsBtwVerlegd = 1, DefaultBtwPercentage = 0, GewijzigdOp = datetime('now', 'localtime') "
        "WHERE KlantID = ?1 AND IFNULL(IsBedrijf, 0) <> 0 AND IFNULL(IsBtwVerlegd, 0) = 0",
        klant);
}

std::optional<std::int64_t> woo_taal_van_land(Db& db, std::string_view land) {
    // The language of each country by the names the language list gives it (in Dutch, as the
    // database names them, or in the language itself).
    struct Taal {
        std::array<std::string_view, 8> landen;
        std::array<std::string_view, 3> namen;
    };
    static constexpr Taal TALEN[] = {
        {{"NL", "SR", "AW", "CW", "SX", "BQ"}, {"nederlands", "dutch", "nederlands"}},
        {{"DE", "AT", "CH", "LI"}, {"duits", "deutsch", "german"}},
        {{"FR", "MC"}, {"frans", "français", "french"}},
        {{"ES"}, {"spaans", "español", "spanish"}},
        {{"IT", "SM", "VA"}, {"italiaans", "italiano", "italian"}},
        {{"GB", "IE", "US", "CA", "AU", "NZ", "MT"}, {"engels", "english", "engels"}},
    };
    const Taal* taal = nullptr;
    for (const Taal& t : TALEN)
        for (std::string_view l : t.landen)
            if (!l.empty() && l == land) taal = &t;
    if (!taal) return std::nullopt;
    auto s = db.prepare(
        "SELECT u.ID FROM reportuserlanguage u WHERE lower(trim(u.Language)) IN (?1, ?2, ?3) AND u.ID IN (SELECT "
        "LanguageID FROM reportlanguage) ORDER BY u.ID LIMIT 1");
    if (!s) return std::nullopt;
    s->binden(taal->namen[0], taal->namen[1], taal->namen[2]);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    const std::int64_t id = s->geheel(0);
    s->opnieuw();
    return id;
}

}  // namespace vz
