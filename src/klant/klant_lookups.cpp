// The customer of a document, the customer form's choice lists and the customer list.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "kern/jsontekst.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "verkoop/betaalsommen.h"

namespace vz {

namespace {

// The first column of every row; an empty list when the query fails.
Json eerste_kolom(Db& db, std::string_view sql) {
    Json uit = Json::array();
    auto t = tabel_opvragen(db, sql);
    if (!t) return uit;
    for (const auto& r : t->rows)
        if (!r.empty()) uit.push_back(r[0]);
    return uit;
}

// The first row's first value, or nothing (failure, no row, NULL).
std::optional<Json> waarde(Db& db, std::string_view sql) {
    auto t = tabel_opvragen(db, sql);
    if (!t || t->rows.empty() || t->rows[0].empty() || t->rows[0][0].is_null()) return std::nullopt;
    return t->rows[0][0];
}

}  // namespace

Uitkomst<Json> klant_lezen(Db& db, std::int64_t klant_id) {
    auto k = klantrij_lezen(db, klant_id);
    if (!k) return fout(k.error());
    if (!*k) return fout(klant_bestaat_niet(klant_id));
    auto e = klant_emails_lezen(db, klant_id);
    if (!e) return fout(e.error());
    const Json& r = **k;
    return Json{{"adres", klant_preview(db, r)["tav"]},
                {"email", klant_factuuremail(*e)},
                {"btwNummer", tekst_veld(r, "BtwNummer")},
                {"kvk", tekst_veld(r, "KvKnummer")},
                {"isBedrijf", vlag_veld(r, "IsBedrijf")},
                {"naam", tekst_veld(r, "Naam")}};
}

Json klant_lookups(Db& db) {
    Json a = Json::object();
    a["landen"] = eerste_kolom(db, "SELECT Landnaam FROM landen ORDER BY Landnaam");
    auto land = waarde(db, "SELECT Land FROM company ORDER BY CompanyID LIMIT 1");
    const std::string land_standaard = land && land->is_string() ? land->get<std::string>() : "Nederland";
    a["landStandaard"] = land_standaard;
    a["valuta"] = Json::array();
    if (auto t = tabel_opvragen(db, "SELECT ShortDescription, FullDescription FROM valuta ORDER BY FullDescription"))
        a["valuta"] = t->rows;
    a["talen"] = Json::array();
    if (auto t = tabel_opvragen(db, "SELECT ID, Language FROM reportuserlanguage ORDER BY ID"))
        for (const auto& r : t->rows) {
            if (r.size() >= 2 && r[1].is_string()) {
                const std::string sleutel = naar_kleine_letters(witruimte_bijknippen(r[1].get<std::string>()));
                a["talen"].push_back(Json::array(
                    {r[0], taalnaam(r[1].get<std::string>()), sleutel == "papiamentu" || sleutel == "papiaments"}));
            } else {
                a["talen"].push_back(r);
            }
        }
    a["verzekeraars"] = eerste_kolom(db, "SELECT VerzekeraarNaam FROM verzekeraars ORDER BY VerzekeraarNaam");
    const std::string klein = naar_kleine_letters(land_standaard);
    if (klein == "nederland") {
        a["btw"] = {21, 9, 0};
    } else if (klein == "belgië" || klein == "belgie") {
        a["btw"] = {21, 12, 6, 0};
    } else if (klein == "duitsland") {
        a["btw"] = {19, 7, 0};
    } else {
        a["btw"] = Json::array();
        for (const auto& v : eerste_kolom(db, "SELECT BtwPercentage FROM btw ORDER BY BtwPercentage DESC"))
            if (v.is_number()) a["btw"].push_back(v);
    }
    auto btw = waarde(db, "SELECT BtwPercentage FROM btw WHERE IsDefault = 1 LIMIT 1");
    auto termijn = waarde(db, "SELECT \"DefaultBetalingsTermijn\" FROM config LIMIT 1");
    auto valuta = waarde(db, "SELECT ShortDescription FROM valuta WHERE IsDefault = 1 LIMIT 1");
    auto details = waarde(db, "SELECT IFNULL(IsShowKlantDETAILS, 0) <> 0 FROM reportsettings LIMIT 1");
    a["defaults"] = {{"KlantID", -1},
                     {"IsBedrijf", 1},
                     {"DefaultBtwPercentage", btw && btw->is_number() ? *btw : Json(21)},
                     {"IsBtwVerlegd", 0},
                     {"BetalingsTermijn", termijn && termijn->is_number_integer() ? *termijn : Json(30)},
                     {"StandaardKorting", 0},
                     {"KortingType", 0},
                     {"Valuta", valuta && valuta->is_string() ? *valuta : Json("EUR")},
                     {"LanguageID", 1},
                     {"IsShowCardLinesInclBTW", 0},
                     {"IsShowNotitieHint", 0},
                     {"VisibilityFilter", 0},
                     {"IsShowKlantDETAILS", details && details->is_number_integer() && *details != 0 ? 1 : 0},
                     {"GeboorteDatum", nullptr},
                     {"AdresblokTAV", nullptr},
                     {"AdresblokBezorg", nullptr}};
    return a;
}

namespace {

// What the customer list shows of each customer's invoices (those of type 0 that are not a
// schedule's base invoice, status 5): the number that counts, the average of their days open
// (SQL's avg(), a paid one as 0 days, a credited one, status 4, left out) and the turnover of
// the settings' period.
struct Klantcijfers {
    std::int64_t klant = 0;
    std::int64_t aantal = 0;
    SqlSom dagen;
    SqlSom omzet;
};

// The period's bounds and today, as the figures read them: without a turnover period (a file
// this program made has none) a start after its end, so that no day lies between them.
#define KLANT_PERIODE                                                                                      \
    "WITH periode AS (SELECT IFNULL((SELECT MIN(OmzetPeriodeDateStart) FROM klantsettings), 0) AS van, " \
    "IFNULL((SELECT MIN(OmzetPeriodeDateEnd) FROM klantsettings), -1) AS tot, "                         \
    "julianday(date('now', 'localtime')) AS vandaag) "

// Of the customers of a first screenful only: ?1 the JSON array of their numbers.
#define KLANT_ALLEEN " AND c.KlantID IN (SELECT value FROM json_each(?1))"

// The figures of every customer that has such invoices, in customer order (with `kop`, the
// JSON array of some customers' numbers, of those only: the same figures, from their invoices
// alone). One walk over the invoices in the order of cards_klant_cijfers (customer, status,
// handle: the order in which a grouping by customer adds their days up) from that index alone,
// each invoice's paid sum looked up among all of them read at once (betaalsommen_lezen, found
// by handle in one step through Betaalsomtabel) instead of summed per invoice; for a few
// customers, read per invoice. The turnover is summed by SQL itself, and only when the period
// holds days.
Uitkomst<std::vector<Klantcijfers>> klantcijfers_lezen(Db& db, const std::string* kop = nullptr) {
    std::vector<Betaalsom> alle_sommen;
    if (!kop) {
        auto sommen = betaalsommen_lezen(db);
        if (!sommen) return fout(sommen.error());
        alle_sommen = std::move(*sommen);
    }
    const Betaalsomtabel sommen(alle_sommen);
    std::vector<std::int64_t> in_de_maak;
    {
        auto m = db.prepare("SELECT CardsHandle FROM cardsindemaak ORDER BY CardsHandle");
        if (!m) return fout(m.error());
        for (;;) {
            auto r = m->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            in_de_maak.push_back(m->geheel(0));
        }
    }
    // Per invoice: customer, handle, whether it is averaged (not credited), whether it counts
    // (not a credit note that answers another invoice), its total, its days since its date.
#define KLANT_FACTUREN                                                                                         \
    KLANT_PERIODE                                                                                               \
    "SELECT c.KlantID, c.CardsHandle, c.CardStatus <> 4, CASE WHEN NOT (c.CardStatus = 4 AND "                  \
    "c.CardsHandleToOrigineel IS NOT NULL AND c.TotaalBedragInclBTW < 0) THEN 1 ELSE 0 END, "                   \
    "c.TotaalBedragInclBTW, MAX(0, p.vandaag - julianday(c.CardDatum)) "                                        \
    "FROM cards c CROSS JOIN periode p WHERE c.CardType = 0 AND c.CardStatus <> 5"
    auto f = db.prepare(kop ? KLANT_FACTUREN KLANT_ALLEEN " ORDER BY c.KlantID, c.CardStatus, c.CardsHandle"
                            : KLANT_FACTUREN " ORDER BY c.KlantID, c.CardStatus, c.CardsHandle");
#undef KLANT_FACTUREN
    if (!f) return fout(f.error());
    if (kop) f->bind(1, *kop);
    std::vector<Klantcijfers> uit;
    for (;;) {
        auto r = f->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        // An invoice of no customer (or of one that is no number) belongs to no row of the list.
        if (f->soort(0) != Kolomsoort::geheel) continue;
        const std::int64_t klant = f->geheel(0), h = f->geheel(1);
        if (uit.empty() || uit.back().klant != klant) uit.push_back(Klantcijfers{klant, 0, {}, {}});
        Klantcijfers& k = uit.back();
        if (f->geheel(3) == 1 && !std::binary_search(in_de_maak.begin(), in_de_maak.end(), h)) ++k.aantal;
        if (f->geheel(2) != 1) continue;
        std::vector<Betaalsom> eigen;
        if (kop) {
            auto s = betaalsommen_lezen(db, h, h);
            if (!s) return fout(s.error());
            eigen = std::move(*s);
        }
        auto betaald = rest_onder(*f, 4, kop ? betaalsom_van(eigen, h) : sommen.van(h), 0.00999);
        if (!betaald) return fout(betaald.error());
        if (*betaald && **betaald) k.dagen.erbij_geheel(0);
        else k.dagen.erbij(*f, 5);
    }
    auto periode = db.prepare(KLANT_PERIODE "SELECT p.van <= p.tot FROM periode p");
    if (!periode) return fout(periode.error());
    auto heeft = periode->stap();
    if (!heeft) return fout(heeft.error());
    if (!*heeft || periode->geheel(0) != 1) return uit;
#define KLANT_OMZET                                                                                             \
    KLANT_PERIODE                                                                                               \
    "SELECT c.KlantID, SUM(CASE WHEN c.CardsHandle NOT IN (SELECT CardsHandle FROM cardsindemaak) "             \
    "AND julianday(c.CardDatum) - 2415018.5 BETWEEN p.van AND p.tot THEN c.TotaalBedragExclBTW "                \
    "ELSE 0 END) FROM cards c CROSS JOIN periode p WHERE c.CardType = 0 AND c.CardStatus <> 5"
    auto o = db.prepare(kop ? KLANT_OMZET KLANT_ALLEEN " GROUP BY c.KlantID" : KLANT_OMZET " GROUP BY c.KlantID");
#undef KLANT_OMZET
    if (!o) return fout(o.error());
    if (kop) o->bind(1, *kop);
    for (;;) {
        auto r = o->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        if (o->soort(0) != Kolomsoort::geheel) continue;
        auto it = std::lower_bound(uit.begin(), uit.end(), o->geheel(0),
                                   [](const Klantcijfers& k, std::int64_t id) { return k.klant < id; });
        if (it != uit.end() && it->klant == o->geheel(0)) it->omzet.erbij(*o, 1);
    }
    return uit;
}

#undef KLANT_ALLEEN
#undef KLANT_PERIODE

// CAST(round(x) AS INTEGER) as SQL computes it for an average of day counts: far inside the
// range where round() adds a half away from zero and cuts off the fraction.
std::int64_t dagen_afgerond(double x) { return static_cast<std::int64_t>(x + (x < 0 ? -0.5 : 0.5)); }

// The customers' rows (with `kop`, the JSON array of some customers' numbers, theirs in that
// order, with their figures alone).
Uitkomst<Json> klanten_schrijven(Db& db, const std::string* kop) {
    // The customers' rows come from one statement; their e-mail addresses and invoice figures
    // (columns Email, GBT, NumberOfCards and OmzetInPeriode, of which the statement gives
    // stand-ins: those of a customer without any) are gathered in walks beforehand
    // (klantcijfers_lezen) and written into each row, where the statement would gather every
    // customer's addresses, invoices and their payments row by row. All of it is read in
    // one snapshot of the file. Written straight into text (ten thousand rows of 21 values are
    // worth no tree of their own).
    Leesmoment moment(db);
    auto cijfers = klantcijfers_lezen(db, kop);
    if (!cijfers) return fout(cijfers.error());
    // The e-mail addresses of every customer joined in one walk over their index, in the
    // order they were added, instead of gathered per customer.
    VoorafGeschreven emails;
    {
        auto e = db.prepare(kop ? "SELECT KlantID, Email FROM klantemail WHERE KlantID IN (SELECT value FROM "
                                  "json_each(?1)) ORDER BY KlantID, UniquePK"
                                : "SELECT KlantID, Email FROM klantemail ORDER BY KlantID, UniquePK");
        if (!e) return fout(e.error());
        if (kop) e->bind(1, *kop);
        std::optional<std::int64_t> huidig;
        std::string lijst;
        bool leeg = true;
        const auto afsluiten = [&] {
            if (!huidig || leeg) return;
            emails.rij(*huidig);
            tekstveld_schrijven(emails.schrijver(), lijst);
            emails.veld();
        };
        for (;;) {
            auto r = e->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            if (e->soort(0) != Kolomsoort::geheel) continue;
            const std::int64_t klant = e->geheel(0);
            if (!huidig || *huidig != klant) {
                afsluiten();
                huidig = klant;
                lijst.clear();
                leeg = true;
            }
            if (e->is_null(1)) continue;
            if (!leeg) lijst += ", ";
            lijst += e->tekst_zicht(1);
            leeg = false;
        }
        afsluiten();
        emails.klaar(1);
    }
    constexpr int EMAIL = 13, GBT = 14, AANTAL = 15, OMZET = 20;
    static constexpr int EIGEN[] = {EMAIL, GBT, AANTAL, OMZET};
    const Klantcijfers geen{};
    const Klantcijfers* k = &geen;
    // With `kop`, those customers' rows in its order.
#define KLANT_KOLOMMEN                                                                                            \
    "SELECT k.KlantID, k.Bedrijfsnaam, IFNULL(l.LocatieNaam, '') AS Afdeling, k.VolledigeNaam, "                   \
    "IFNULL(l.Adres, '') AS Adres, IFNULL(l.AdresRegel2, '') AS AdresRegel2, IFNULL(l.Postcode, '') AS Postcode, " \
    "IFNULL(l.Plaats, '') AS Woonplaats, IFNULL(la.Landnaam, '') AS Land, "                                        \
    "julianday(k.GeboorteDatum) - 2415018.5 AS GeboorteDatum, k.Telefoon_THUIS, k.Telefoon_WERK, "                 \
    "k.Telefoon_MOBIEL, '' AS Email, "                                                                             \
    "0 AS GBT, 0 AS NumberOfCards, k.Notities, k.Valuta, "                                                         \
    "k.WooCustomerID, k.VisibilityFilter, 0 AS OmzetInPeriode FROM klanten k "
#define KLANT_ADRES                                                                                                \
    "LEFT JOIN klantlocaties l INDEXED BY klantlocaties_factuur ON l.KlantID = k.KlantID AND "                     \
    "l.IsFactuurAdres = 1 LEFT JOIN landen la INDEXED BY landen_id ON la.ID = l.LandID "                           \
    "WHERE k.KlantID >= 1 AND k.VisibilityFilter IN (0, 1)"
    return tabel_geschreven_eigen(
        db, kop ? KLANT_KOLOMMEN "JOIN json_each(?1) j ON j.value = k.KlantID " KLANT_ADRES " ORDER BY j.key" : KLANT_KOLOMMEN KLANT_ADRES,
        kop ? 1 : 0, [&](Stmt& s) { if (kop) s.bind(1, *kop); },
        EIGEN, [&](const Stmt& s, int kolom, JsonSchrijver& w) {
            if (kolom == EMAIL) {
                const auto veld = s.soort(0) == Kolomsoort::geheel ? emails.van(s.geheel(0), 0) : std::nullopt;
                if (veld) w.ruw(*veld);
                else kolom_schrijven(w, s, kolom);
                return;
            }
            // Looked up at the row's first figure, kept for its others.
            if (kolom == GBT) {
                k = &geen;
                if (s.soort(0) == Kolomsoort::geheel) {
                    auto it = std::lower_bound(cijfers->begin(), cijfers->end(), s.geheel(0),
                                               [](const Klantcijfers& c, std::int64_t id) { return c.klant < id; });
                    if (it != cijfers->end() && it->klant == s.geheel(0)) k = &*it;
                }
            }
            if (kolom == GBT) {
                w.geheel(dagen_afgerond(k->dagen.gemiddelde().value_or(0)));
            } else if (kolom == AANTAL) {
                w.geheel(k->aantal);
            } else if (k->omzet.n == 0 || !k->omzet.benaderd) {
                w.geheel(k->omzet.i);  // also IFNULL(NULL, 0)
            } else {
                w.getal(k->omzet.r);
            }
        });
#undef KLANT_KOLOMMEN
#undef KLANT_ADRES
}

}  // namespace

Uitkomst<Json> klanten_tabel(Db& db) { return klanten_schrijven(db, nullptr); }

namespace {

// A column of the list that its first screenful can be sorted on: each customer's value of it
// as the list gives it, in the list's own order (by number, as its rows come).
#define KLANT_HEEL " FROM klanten k WHERE k.KlantID >= 1 AND k.VisibilityFilter IN (0, 1) ORDER BY k.KlantID"
#define KLANT_LOCATIE                                                                              \
    " FROM klanten k LEFT JOIN klantlocaties l INDEXED BY klantlocaties_factuur ON l.KlantID = "  \
    "k.KlantID AND l.IsFactuurAdres = 1 WHERE k.KlantID >= 1 AND k.VisibilityFilter IN (0, 1) " \
    "ORDER BY k.KlantID"
constexpr Lijstkolom KLANTKOLOMMEN[] = {
    {"KlantID", "SELECT k.KlantID, k.KlantID" KLANT_HEEL, true},
    // The column the tab opens sorted on, read from its own index alone.
    {"Bedrijfsnaam", "SELECT k.KlantID, k.Bedrijfsnaam FROM klanten k INDEXED BY klanten_bedrijfsnaam WHERE k.KlantID >= 1 "
                     "AND k.VisibilityFilter IN (0, 1)", false},
    {"VolledigeNaam", "SELECT k.KlantID, k.VolledigeNaam" KLANT_HEEL, false},
    {"Telefoon_WERK", "SELECT k.KlantID, k.Telefoon_WERK" KLANT_HEEL, false},
    {"Telefoon_THUIS", "SELECT k.KlantID, k.Telefoon_THUIS" KLANT_HEEL, false},
    {"Telefoon_MOBIEL", "SELECT k.KlantID, k.Telefoon_MOBIEL" KLANT_HEEL, false},
    {"Adres", "SELECT k.KlantID, IFNULL(l.Adres, '')" KLANT_LOCATIE, false},
    {"Postcode", "SELECT k.KlantID, IFNULL(l.Postcode, '')" KLANT_LOCATIE, false},
    {"Woonplaats", "SELECT k.KlantID, IFNULL(l.Plaats, '')" KLANT_LOCATIE, false},
};
#undef KLANT_HEEL
#undef KLANT_LOCATIE

}  // namespace

Uitkomst<Json> klanten_eerste(Db& db, std::int64_t eerste, const std::optional<std::string>& veld, int richting,
                              bool totalen) {
    Leesmoment moment(db);
    // Every customer's number and value of the column, then the first of them as the page
    // orders them: the rows' figures are then read for those alone. In the list's own order
    // and without the count, no further than the first rows.
    auto keuze = eerste_kiezen(db, KLANTKOLOMMEN, veld, richting, eerste, totalen);
    if (!keuze) return fout(keuze.error());
    const Json ids = keuze->nummers;
    const std::string kop = ids.dump();
    auto uit = klanten_schrijven(db, &kop);
    if (!uit || !totalen) return uit;
    return tabel_met_totalen(*uit, static_cast<std::int64_t>(keuze->aantal), Json::object());
}

}  // namespace vz
