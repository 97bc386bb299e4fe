/*
 * Finds the own customer of a shop order in three steps that end at the first hit: the remembered
 * link to the shop's customer number, the e-mail address, and the postcode with the name. The
 * search exists twice, as queries per order and as look-ups in maps filled at the first need, so a
 * change to the matching in one has to be made in the other as well. The writing functions link an
 * order to a customer, remembering that link for later searches, and build a new customer from the
 * order's texts for the customer module to save.
 */
#include "woo/klantzoeken.h"

#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "woo/verleggen.h"
#include "woo/woo.h"

namespace vz {

namespace {

// The own customer remembered for the shop's customer number.
Uitkomst<std::optional<std::int64_t>> winkelklant(Db& db, const WooWinkel& winkel, std::int64_t woo_klant) {
    // Both columns are needed, since two shops can give the same number to different people.
    auto s = db.prepare("SELECT KlantID FROM wooklanten WHERE WinkelID = ?1 AND WooID = ?2");
    if (!s) return fout(woo_databasefout(s.error()));
    s->binden(winkel.id, woo_klant);
    auto r = s->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    // No row is a normal answer and gives an empty optional; an error means that the database
    // failed.
    if (!*r) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{s->geheel(0)};
}

}  // namespace

// Reads the values from the stored row and leaves the search to the overload below. An order that
// does not exist is an error, so that it cannot be taken for an order without a matching customer.
Uitkomst<std::optional<WooKlantTreffer>> woo_klant_zoeken(Db& db, const WooWinkel& winkel, std::int64_t bestelling) {
    auto b = db.prepare(
        "SELECT WooKlantID, Email, Voornaam, Achternaam, Bedrijf, Postcode FROM woobestellingen WHERE ID = ?1");
    if (!b) return fout(woo_databasefout(b.error()));
    b->binden(bestelling);
    auto r = b->stap();
    if (!r) return fout(woo_databasefout(r.error()));
    if (!*r) return fout(woo_databasefout("no such order"));
    // The members are filled by position, so the columns of the select must keep the order of
    // WooKlantGegevens.
    const WooKlantGegevens g{b->geheel(0), b->tekst(1), b->tekst(2), b->tekst(3), b->tekst(4), b->tekst(5)};
    b->opnieuw();
    return woo_klant_zoeken(db, winkel, g);
}

// An empty result means that no step matched, not that something failed; `hoe` in the result tells
// which step hit.
Uitkomst<std::optional<WooKlantTreffer>> woo_klant_zoeken(Db& db, const WooWinkel& winkel, const WooKlantGegevens& g) {
    const std::int64_t woo_klant = g.woo_klant;
    const std::string& email = g.email;
    // Two empty names give a single space, which trimming turns into "", so that the test for an
    // empty name further down holds.
    const std::string naam = std::string(witruimte_bijknippen(g.voornaam + " " + g.achternaam));
    const std::string& bedrijf = g.bedrijf;
    // "1234 ab" becomes "1234AB", the form that the query below makes of a stored postcode.
    const std::string postcode = naar_hoofdletters(witruimte_weg(g.postcode));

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
        auto k = winkelklant(db, winkel, woo_klant);
        if (!k) return fout(k.error());
        if (*k) return std::optional<WooKlantTreffer>{WooKlantTreffer{**k, "woo"}};
    }
    // The outer select on klanten drops addresses whose customer does not exist. Active customers
    // come first, then the lowest number, so that an address shared by several customers gives a
    // fixed answer. An empty address is skipped, as it would match rows with an empty Email.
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
    // A postcode alone is shared by many people, so without a name or a company there is no match.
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

namespace {

// A-Z folded to a-z, every other byte kept: the NOCASE collation's view of a text.
std::string ascii_klein(std::string_view s) {
    // "JOSÉ" becomes "josÉ": the bytes of a UTF-8 letter outside ASCII stay as they are. A full
    // Unicode folding would match more customers than the queries do.
    std::string uit(s);
    for (char& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

// A postcode key with a name: the key's length first, so that no two pairs meet.
std::string paar(std::string_view postcode, std::string_view naam) {
    // Postcode "1234AB" with "Jan" gives "6:1234ABjan". Without the length, "12" with "3x" and
    // "123" with "x" would both give "123x"; now they are "2:123x" and "3:123x".
    std::string uit = std::to_string(postcode.size());
    uit += ':';
    uit += postcode;
    uit += ascii_klein(naam);
    return uit;
}

bool met_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

}  // namespace

// The result does not depend on the order of the rows. Inactive 3, active 9, active 7 and inactive
// 1 leave 7: an active customer replaces an inactive one, an inactive one does not replace an
// active one, and between equals the lower number wins.
void WooKlantZoeker::Beste::voorstellen(bool a, std::int64_t k) {
    if (!gezet || (a != actief ? a : k < klant)) {
        gezet = true;
        actief = a;
        klant = k;
    }
}

// Fills the three maps with full scans. Running it again after a failure halfway does no harm,
// since proposing the same customer twice changes nothing.
Uitkomst<void> WooKlantZoeker::lezen() {
    auto regels = [&](std::string_view sql, auto&& per_rij) -> Uitkomst<void> {
        auto s = db_.prepare(sql);
        if (!s) return fout(woo_databasefout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(woo_databasefout(r.error()));
            if (!*r) return {};
            per_rij(*s);
        }
    };
    // Addresses of customers that exist, as the search's join keeps them.
    for (std::string_view sql : {"SELECT e.Email, k.IsAktieveKlant, k.KlantID FROM klantemail e JOIN klanten k ON "
                                 "k.KlantID = e.KlantID WHERE e.Email <> ''",
                                 "SELECT l.Email, k.IsAktieveKlant, k.KlantID FROM klantlocaties l JOIN klanten k ON "
                                 "k.KlantID = l.KlantID WHERE l.Email <> ''"})
        if (auto u = regels(sql, [&](Stmt& s) {
                // Both tables feed the one map, which takes the place of the UNION in the query.
                email_[ascii_klein(s.tekst_zicht(0))].voorstellen(s.geheel(1) != 0, s.geheel(2));
            });
            !u)
            return u;
    // The postcode key made by SQLite itself, so that it is the search's own.
    if (auto u = regels("SELECT replace(upper(l.Postcode), ' ', ''), k.Bedrijfsnaam, k.VolledigeNaam, "
                        "k.IsAktieveKlant, k.KlantID FROM klantlocaties l JOIN klanten k ON k.KlantID = l.KlantID",
                        [&](Stmt& s) {
                            // An empty postcode gives a key that starts with "0:", which zoeken
                            // does not ask for, as it requires a postcode.
                            const std::string postcode(s.tekst_zicht(0));
                            const std::string_view bedrijf = s.tekst_zicht(1);
                            const bool actief = s.geheel(3) != 0;
                            const std::int64_t klant = s.geheel(4);
                            // A customer goes into one of the two maps, never both. That keeps the
                            // rule of the query's CASE: a private order cannot reach a company's
                            // customer through the full name.
                            if (bedrijf.empty()) persoon_[paar(postcode, s.tekst_zicht(2))].voorstellen(actief, klant);
                            else bedrijf_[paar(postcode, bedrijf)].voorstellen(actief, klant);
                        });
        !u)
        return u;
    // Set after the last scan, so that a failed read is not mistaken for a database without
    // customers.
    gelezen_ = true;
    return {};
}

Uitkomst<std::optional<WooKlantTreffer>> WooKlantZoeker::zoeken(const WooKlantGegevens& g) {
    // Comes before the other steps, so that such an order gets its whole answer from the queries.
    if (met_nul(g.email) || met_nul(g.voornaam) || met_nul(g.achternaam) || met_nul(g.bedrijf) || met_nul(g.postcode))
        return woo_klant_zoeken(db_, winkel_, g);
    // The link is not held in the maps; it is still one query per order.
    if (g.woo_klant > 0) {
        auto k = winkelklant(db_, winkel_, g.woo_klant);
        if (!k) return fout(k.error());
        if (*k) return std::optional<WooKlantTreffer>{WooKlantTreffer{**k, "woo"}};
    }
    const std::string naam = std::string(witruimte_bijknippen(g.voornaam + " " + g.achternaam));
    const std::string postcode = naar_hoofdletters(witruimte_weg(g.postcode));
    // The opposite of the condition with which the query version gives up before its name step;
    // the two have to stay equal.
    const bool op_naam = !postcode.empty() && !(g.bedrijf.empty() && naam.empty());
    // Settles an order with nothing to compare before the scans are paid for.
    if (g.email.empty() && !op_naam) return std::optional<WooKlantTreffer>{};
    if (!gelezen_)
        if (auto u = lezen(); !u) return fout(u.error());
    // An unknown address falls through to the name step, as in the query version.
    if (!g.email.empty())
        if (auto it = email_.find(ascii_klein(g.email)); it != email_.end())
            return std::optional<WooKlantTreffer>{WooKlantTreffer{it->second.klant, "email"}};
    if (!op_naam) return std::optional<WooKlantTreffer>{};
    // With a company on the order the person's name plays no part, even when it is filled in.
    const auto& lijst = g.bedrijf.empty() ? persoon_ : bedrijf_;
    if (auto it = lijst.find(paar(postcode, g.bedrijf.empty() ? naam : g.bedrijf)); it != lijst.end())
        return std::optional<WooKlantTreffer>{WooKlantTreffer{it->second.klant, "naam"}};
    return std::optional<WooKlantTreffer>{};
}

// Two writes that belong together: the order's own link, and the link that winkelklant finds for
// later orders. A second call for the same shop customer replaces the remembered one.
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
    // The code is compared as it comes, while the table's side is put in capitals, so it has to
    // arrive in capitals, as woo_landcode makes it. A database error also gives '', so a country
    // does not stop the creation of a customer.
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

// Builds the JSON that the customer module saves: its defaults first, then the order's values over
// them, then the e-mail address and one or two locations.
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
    // The number of columns and their positions are fixed here: b[7] is Adres, b[14] BezorgAdres,
    // b[19] Valuta. A new column belongs at the end of the select, with the 20 raised.
    for (int i = 0; i < 20; ++i) b.push_back(s->tekst(i));
    s->opnieuw();
    const std::string &nummer = b[0], &email = b[1], &telefoon = b[2], &bedrijf = b[5], &btw = b[6];
    std::string naam(witruimte_bijknippen(b[3] + " " + b[4]));
    // Leaves a private customer with a name to be found by. A company order without a person keeps
    // an empty name.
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
    // Without a currency on the order the default stays.
    if (!b[19].empty()) k["Valuta"] = b[19];
    // Documents in the language of the buyer's country, where the database has texts in it.
    if (auto taal = woo_taal_van_land(db, naar_hoofdletters(witruimte_bijknippen(b[11])))) k["LanguageID"] = *taal;
    k["Notities"] = tekst_naar_rijk(tekst_format(NOTITIE, {{"n", nummer}}));
    // An address that does not pass the check is left out, so the customer is saved without an
    // e-mail entry.
    if (emailadressen_controleren(email))
        k["_emails"] = Json::array({{{"Email", email},
                                     {"VolledigeNaam", naam},
                                     {"IsUseOnFactuurEmail", 1},
                                     {"IsUseOnOfferteEmail", 1},
                                     {"IsShowOnDetail", 1}}});
    // Starts with each role switched on; the delivery role is taken away below when there is a
    // separate delivery address.
    Json factuur = {{"_key", "f"},           {"LocatieNaam", ""},      {"Adres", b[7]},         {"AdresRegel2", b[8]},
                    {"Postcode", b[9]},      {"Plaats", b[10]},        {"Land", landnaam(db, b[11])},
                    {"IsHoofdLocatie", 1},   {"IsFactuurAdres", 1},    {"IsOfferteAdres", 1},   {"IsOrderAdres", 1},
                    {"IsBezorgAdres", 1}};
    // The same address: no delivery address, or equal street (any case) and equal postcode
    // apart from spaces (case kept).
    const bool zelfde = b[14].empty() || (naar_kleine_letters(b[14]) == naar_kleine_letters(b[7]) &&
                                          witruimte_weg(b[16]) == witruimte_weg(b[9]));
    Json locaties = Json::array();
    // "Dorpsstraat 1" with "1234 AB" equals "DORPSSTRAAT 1" with "1234AB", which gives one
    // location. Town, second address line and recipient are not compared, so a difference in those
    // alone adds no location.
    if (zelfde) {
        locaties.push_back(std::move(factuur));
    } else {
        factuur["IsBezorgAdres"] = 0;
        locaties.push_back(std::move(factuur));
        // The first filled one of delivery company, recipient and the fixed word names the
        // location.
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
