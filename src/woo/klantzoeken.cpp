#include "woo/klantzoeken.h"

#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "woo/verleggen.h"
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

namespace {

// The name of a two-letter country code in `landen`, '' when unknown (the customer module
// turns the name back into its country).
std::string landnaam(Db& db, std::string_view code) {
    if (code.empty()) return {};
    auto s = db.prepare("SELECT Landnaam FROM landen WHERE upper(trim(CountryLetterCode)) = ?1 ORDER BY ID LIMIT 1");
    if (!s) return {};
    s->bind(1, code);
    auto r = s->stap();
    if (!r || !*r) return {};
    std::string n = s->tekst(0);
    s->opnieuw();
    return n;
}

}  // namespace

Uitkomst<std::int64_t> woo_klant_aanmaken(Db& db, std::int64_t bestelling) {
    static constexpr Drietal NOTITIE{"Aangemaakt uit webwinkelbestelling #{n}", "Created from web shop order #{n}",
                                     "Aus Webshop-Bestellung #{n} angelegt"};
    static constexpr Drietal BEZORGADRES{"Bezorgadres", "Delivery address", "Lieferadresse"};
    auto s = db.prepare(
        "SELECT Nummer, Email, Telefoon, Voornaam, Achternaam, Bedrijf, BtwNummer, Adres, Adres2, Postcode, Plaats, "
        "Land, BezorgNaam, BezorgBedrijf, BezorgAdres, BezorgAdres2, BezorgPostcode, BezorgPlaats, BezorgLand, Valuta "
        "FROM woobestellingen WHERE ID = ?1");
    if (!s) return fout(woo_databasefout(s.error()));
    s->bind(1, bestelling);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(woo_databasefout("no such order"));
    std::vector<std::string> b;
    for (int i = 0; i < 20; ++i) b.push_back(s->tekst(i));
    s->opnieuw();
    const std::string &nummer = b[0], &email = b[1], &telefoon = b[2], &bedrijf = b[5], &btw = b[6];
    std::string naam(witruimte_bijknippen(b[3] + " " + b[4]));
    if (naam.empty() && bedrijf.empty()) naam = email;

    Json lookups = klant_lookups(db);
    Json k = lookups.is_object() && lookups.contains("defaults") && lookups["defaults"].is_object()
                 ? lookups["defaults"]
                 : Json::object();
    k["KlantID"] = -1;
    k["IsBedrijf"] = bedrijf.empty() ? 0 : 1;
    k["Bedrijfsnaam"] = bedrijf;
    k["VolledigeNaam"] = naam;
    k[bedrijf.empty() ? "Telefoon_MOBIEL" : "Telefoon_WERK"] = telefoon;
    if (!bedrijf.empty() && !btw.empty()) k["BtwNummer"] = btw;
    if (!b[19].empty()) k["Valuta"] = b[19];
    // Documents in the language of the buyer's country, where the database has texts in it.
    if (auto taal = woo_taal_van_land(db, naar_hoofdletters(witruimte_bijknippen(b[11])))) k["LanguageID"] = *taal;
    k["Notities"] = tekst_naar_rijk(tekst_format(NOTITIE, {{"n", nummer}}));
    if (emailadressen_controleren(email))
        k["_emails"] = Json::array({{{"Email", email},
                                     {"VolledigeNaam", naam},
                                     {"IsUseOnFactuurEmail", 1},
                                     {"IsUseOnOfferteEmail", 1},
                                     {"IsShowOnDetail", 1}}});
    Json factuur = {{"_key", "f"},           {"LocatieNaam", ""},      {"Adres", b[7]},         {"AdresRegel2", b[8]},
                    {"Postcode", b[9]},      {"Plaats", b[10]},        {"Land", landnaam(db, b[11])},
                    {"IsHoofdLocatie", 1},   {"IsFactuurAdres", 1},    {"IsOfferteAdres", 1},   {"IsOrderAdres", 1},
                    {"IsBezorgAdres", 1}};
    // The same address: no delivery address, or equal street (any case) and equal postcode
    // apart from spaces (case kept).
    const bool zelfde = b[14].empty() || (naar_kleine_letters(b[14]) == naar_kleine_letters(b[7]) &&
                                          witruimte_weg(b[16]) == witruimte_weg(b[9]));
    Json locaties = Json::array();
    if (zelfde) {
        locaties.push_back(std::move(factuur));
    } else {
        factuur["IsBezorgAdres"] = 0;
        locaties.push_back(std::move(factuur));
        const std::string lnaam = !b[13].empty() ? b[13] : !b[12].empty() ? b[12] : std::string(tekst(BEZORGADRES));
        locaties.push_back({{"_key", "b"},
                            {"LocatieNaam", lnaam},
                            {"Adres", b[14]},
                            {"AdresRegel2", b[15]},
                            {"Postcode", b[16]},
                            {"Plaats", b[17]},
                            {"Land", landnaam(db, b[18])},
                            {"IsBezorgAdres", 1}});
    }
    k["_locaties"] = std::move(locaties);
    auto o = klant_opslaan_transactie(db, k);
    if (!o) return fout(o.error());
    return o->klant_id;
}

}  // namespace vz
