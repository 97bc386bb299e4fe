#include "woo/klantzoeken.h"

#include "kern/utf8.h"
#include "woo/woo.h"

namespace vz {

Uitkomst<std::optional<WooKlantTreffer>> woo_klant_zoeken(Db& db, const WooWinkel& winkel, std::int64_t bestelling) {
    auto b = db.prepare(
        "SELECT WooKlantID, Email, Voornaam, Achternaam, Bedrijf, Postcode FROM woobestellingen WHERE ID = ?1");
    if (!b) return fout(woo_databasefout(b.error()));
    b->binden(bestelling);
    auto r = b->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(woo_databasefout("no such order"));
    const std::int64_t woo_klant = b->geheel(0);
    const std::string email = b->tekst(1);
    const std::string naam =
        std::string(witruimte_bijknippen(b->tekst(2) + " " + b->tekst(3)));
    const std::string bedrijf = b->tekst(4);
    const std::string postcode = naar_hoofdletters(witruimte_weg(b->tekst(5)));

    // The first row of a query that gives one KlantID, or nothing.
    auto eerste = [&](std::string_view sql, auto... a) -> Uitkomst<std::optional<std::int64_t>> {
        auto s = db.prepare(sql);
        if (!s) return fout(woo_databasefout(s.error()));
        s->binden(a...);
        auto st = s->stap();
        if (!st) return fout(woo_databasefout(st.error()));
        if (!*st) return std::optional<std::int64_t>{};
        return std::optional<std::int64_t>{s->geheel(0)};
    };

    if (woo_klant > 0) {
        auto k = eerste("SELECT KlantID FROM wooklanten WHERE WinkelID = ?1 AND WooID = ?2", winkel.id, woo_klant);
        if (!k) return fout(k.error());
        if (*k) return std::optional<WooKlantTreffer>{WooKlantTreffer{**k, "woo"}};
    }
    if (!email.empty()) {
        auto k = eerste(
            "SELECT k.KlantID FROM klanten k WHERE k.KlantID IN ("
            "SELECT KlantID FROM klantemail WHERE Email = ?1 COLLATE NOCASE "
            "UNION SELECT KlantID FROM klantlocaties WHERE Email = ?1 COLLATE NOCASE) "
            "ORDER BY k.IsAktieveKlant DESC, k.KlantID LIMIT 1",
            email);
        if (!k) return fout(k.error());
        if (*k) return std::optional<WooKlantTreffer>{WooKlantTreffer{**k, "email"}};
    }
    if (postcode.empty() || (bedrijf.empty() && naam.empty())) return std::optional<WooKlantTreffer>{};
    // A company order matches only a customer of that company name; a private order only a
    // customer without a company name.
    auto k = eerste(
        "SELECT k.KlantID FROM klanten k WHERE EXISTS (SELECT 1 FROM klantlocaties l WHERE l.KlantID = k.KlantID "
        "AND replace(upper(l.Postcode), ' ', '') = ?1) AND CASE WHEN ?2 <> '' "
        "THEN k.Bedrijfsnaam = ?2 COLLATE NOCASE "
        "ELSE IFNULL(k.Bedrijfsnaam, '') = '' AND k.VolledigeNaam = ?3 COLLATE NOCASE END "
        "ORDER BY k.IsAktieveKlant DESC, k.KlantID LIMIT 1",
        postcode, bedrijf, naam);
    if (!k) return fout(k.error());
    if (*k) return std::optional<WooKlantTreffer>{WooKlantTreffer{**k, "naam"}};
    return std::optional<WooKlantTreffer>{};
}

Uitkomst<void> woo_klant_vastleggen(Db& db, const WooWinkel& winkel, std::int64_t bestelling, std::int64_t klant) {
    if (auto u = db.uitvoeren("UPDATE woobestellingen SET KlantID = ?2 WHERE ID = ?1", bestelling, klant); !u)
        return fout(woo_databasefout(u.error()));
    // An order without a shop account remembers nothing.
    auto u = db.uitvoeren(
        "INSERT INTO wooklanten (WinkelID, WooID, KlantID, Email) SELECT ?1, WooKlantID, ?3, Email "
        "FROM woobestellingen WHERE ID = ?2 AND WooKlantID >= 1 "
        "ON CONFLICT (WinkelID, WooID) DO UPDATE SET KlantID = excluded.KlantID, Email = excluded.Email",
        winkel.id, bestelling, klant);
    if (!u) return fout(woo_databasefout(u.error()));
    return {};
}

}  // namespace vz
