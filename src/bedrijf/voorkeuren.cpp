/*
 * Reads and saves settings kept in one-row tables and answers them as JSON. A save compares the
 * caller's version stamp with the values stored now, writes what it was sent and then answers a
 * fresh read, which carries the stamp for the next save. The address-block layout takes the same
 * route, stored as one text of lines. The stock check works out what a quantity would leave of a
 * product, and the two previews hand their work to functions carried by the services. Nothing is
 * held between calls, so the stamp alone links a read to a later save.
 */
#include "bedrijf/voorkeuren.h"

#include <algorithm>
#include <cmath>

#include "bedrijf/documentopties.h"
#include "kern/argumenten.h"
#include "kern/instellingen.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// Previews whose neighbour start-up has not set answer this.
constexpr Drietal NOG_NIET{"Dit voorbeeld is in deze versie nog niet beschikbaar.",
                           "This preview is not available in this version yet.",
                           "Diese Vorschau ist in dieser Version noch nicht verfügbar."};


std::int64_t klem(std::int64_t x, std::int64_t lo, std::int64_t hi) { return std::clamp(x, lo, hi); }

// The column is the field name behind "Is", so "Postcode" reads IsPostcode. The default 0 makes a
// field optional, and any other number than 0 makes it mandatory.
bool verplicht_lezen(Db& db, std::string_view veld) {
    return instelling_getal_lezen(db, "klantmandatoryfields", "Is" + std::string(veld), 0).geheel != 0;
}

Json verplicht_json(Db& db) {
    Json v = Json::object();
    for (auto f : VERPLICHTE_VELDEN) v[std::string(f)] = verplicht_lezen(db, f);
    return v;
}

// The reference points into the constexpr table, so it stays valid for the whole run.
const Voorkeur& voorkeur(std::string_view sleutel) {
    for (const auto& v : VOORKEUREN)
        if (v.sleutel == sleutel) return v;
    return VOORKEUREN[0];  // never reached: callers name rows of the table
}

// A text read from config's one row; NULL, no row and any failure give "".
std::string config_tekst(Db& db, std::string_view kolom) {
    // The column is joined into the SQL because a bound parameter cannot stand for a name. Pass
    // only fixed column names, as the one caller does.
    auto s = db.prepare("SELECT " + std::string(kolom) + " FROM config LIMIT 1");
    if (!s) return {};
    auto r = s->stap();
    if (!r || !*r || s->soort(0) != Kolomsoort::tekst) return {};
    return s->tekst(0);
}

// The pointer aims into o and lives no longer than o does. A key holding JSON null still gives a
// pointer, so callers test the type as well as the pointer.
const Json* lid(const Json& o, std::string_view k) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}

}  // namespace

namespace {

// {waarden, verplicht} as stored, the input of their version stamp; the columns are there.
Json voorkeuren_lezen(Db& db) {
    Json w = Json::object();
    for (const auto& d : DOCUMENTOPTIES)
        w[std::string(d.sleutel)] = instelling_getal_lezen(db, "reportsettings", d.kolom, d.standaard).geheel != 0;
    // Compared with 1, not with "not 0" as the options above: a stored 2 reads as false here.
    w["datumLang"] = instelling_getal_lezen(db, "reportsettings", "CardDateFormat", 0).geheel == 1;
    for (const auto& v : VOORKEUREN) w[std::string(v.sleutel)] = voorkeur_lezen(db, v);
    w["eigen"] = config_tekst(db, "FactuurNummerCustomPrefix");
    auto vs = db.prepare("SELECT VoorschotValue FROM config LIMIT 1");
    double voorschot = 0;
    if (vs) {
        auto r = vs->stap();
        // SQLite types each value by itself, so a whole amount may come back as an integer and
        // another as a real; both count. Text or NULL leaves the 0.
        if (r && *r && (vs->soort(0) == Kolomsoort::geheel || vs->soort(0) == Kolomsoort::getal)) voorschot = vs->getal(0);
    }
    w["voorschot"] = voorschot;
    return Json{{"waarden", std::move(w)}, {"verplicht", verplicht_json(db)}};
}

}  // namespace

Uitkomst<Json> voorkeuren(Db& db) {
    if (auto u = voorkeurkolommen_aanleggen(db); !u) return fout(u.error());
    Json a = voorkeuren_lezen(db);
    // The stamp is taken before "versie" is added, so it covers exactly the {waarden, verplicht}
    // object that voorkeuren_opslaan reads again to compare.
    a["versie"] = versie_stempel(a);
    return a;
}

// A failure to add the rows is dropped here, unlike in voorkeuren, so document entry still gets an
// answer, built from defaults where nothing can be read. There is no stamp, because this subset is
// not what a save compares.
Uitkomst<Json> voorkeuren_editor(Db& db) {
    (void)voorkeurkolommen_aanleggen(db);
    Json a = Json::object();
    for (auto k : {"altijdExcl", "voorraadWaarschuwing", "negatieveVoorraad", "autofillTav", "autofillBezorg"}) {
        const auto& v = voorkeur(k);
        a[k] = instelling_getal_lezen(db, "config", v.kolom, v.standaard).geheel != 0;
    }
    a["decimalen"] = voorkeur_lezen(db, voorkeur("decimalen"));
    a["geleverd"] = instelling_getal_lezen(db, "reportsettings", "IsShowIsGeleverd", 0).geheel != 0;
    a["verplicht"] = verplicht_json(db);
    return a;
}

Uitkomst<Json> voorkeuren_opslaan(Db& db, const Json& args) {
    if (auto u = voorkeurkolommen_aanleggen(db); !u) return fout(u.error());
    // Opened before the version check, so the check and the writes belong to one transaction and a
    // refusal or failed write returns before the commit.
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    // Preferences read before another save of them (elsewhere) would write that save over.
    if (auto v = versie_nagaan(args, voorkeuren_lezen(db)); !v) return fout(v.error());
    // Static, because w may refer to it until the end of the function. Without a "waarden" object
    // each lookup in w misses, and only "verplicht" can still change something.
    static const Json leeg = Json::object();
    const Json* wp = lid(args, "waarden");
    const Json& w = wp && wp->is_object() ? *wp : leeg;
    auto bij = [&](std::string_view tabel, std::string_view kolom, const Json& v) { return kolom_bijwerken(db, tabel, kolom, v); };
    // The loop walks the table and not the sent keys, so an unknown key is ignored and never
    // becomes a column name. A key left out keeps its stored value.
    for (const auto& d : DOCUMENTOPTIES)
        if (auto v = lid(w, d.sleutel); v && v->is_boolean())
            if (auto u = bij("reportsettings", d.kolom, Json(v->get<bool>() ? 1 : 0)); !u) return fout(u.error());
    if (auto v = lid(w, "datumLang"); v && v->is_boolean())
        if (auto u = bij("reportsettings", "CardDateFormat", Json(v->get<bool>() ? 1 : 0)); !u) return fout(u.error());
    for (const auto& vk : VOORKEUREN) {
        auto v = lid(w, vk.sleutel);
        // This table mixes switches with counts, so numbers and booleans both pass. A value that
        // gives no whole number is skipped without refusing the save.
        if (!v || !(v->is_number() || v->is_boolean())) continue;
        auto g = json_geheel_getal(*v);
        if (!g) continue;
        // Out-of-range values are stored at the nearest bound: "decimalen" 7 becomes 4, and
        // "minimaal" -5 becomes 0.
        if (auto u = bij("config", vk.kolom, Json(klem(*g, vk.min, vk.max))); !u) return fout(u.error());
    }
    if (auto v = lid(w, "eigen"); v && v->is_string()) {
        // Trimmed before the limit of 20 applies, so outer spaces do not use up places. An empty
        // text is written too, which is how the prefix is cleared.
        std::string e = stuurtekens_weg_beperkt(witruimte_bijknippen(v->get_ref<const std::string&>()), 20);
        if (auto u = bij("config", "FactuurNummerCustomPrefix", Json(e)); !u) return fout(u.error());
    }
    if (auto v = lid(w, "voorschot"); v && v->is_number()) {
        std::int64_t soort = 0;
        std::optional<std::int64_t> gegeven;
        if (auto s = lid(w, "voorschotType")) gegeven = json_geheel_getal(*s);
        // The ceiling depends on the type. One sent along in this save wins; otherwise the stored
        // type is read.
        soort = gegeven ? *gegeven : instelling_getal_lezen(db, "config", "VoorschotType", 0).geheel;
        // With type 0 an amount of 250 is stored as 100; with type 1 it stays 250. Negative
        // amounts become 0.
        double plafond = soort == 0 ? 100.0 : 1000000000.0;
        double x = std::min(plafond, std::max(0.0, v->get<double>()));
        // Rounds to two decimals: 33.333 gives 3333.3, then 3333, then 33.33.
        double afgerond = std::round(x * 100.0) / 100.0;
        if (auto u = bij("config", "VoorschotValue", Json(afgerond)); !u) return fout(u.error());
    }
    if (auto vp = lid(args, "verplicht"); vp && vp->is_object())
        for (auto f : VERPLICHTE_VELDEN)
            if (auto v = lid(*vp, f); v && v->is_boolean())
                if (auto u = bij("klantmandatoryfields", "Is" + std::string(f), Json(v->get<bool>() ? 1 : 0)); !u)
                    return fout(u.error());
    if (auto c = t.commit(); !c) return fout(c.error());
    // Read again after the commit, so the caller sees the clamped and rounded values and gets a
    // stamp that fits its next save.
    return voorkeuren(db);
}

Uitkomst<Json> voorkeuren_voorraad(Db& db, const Json& args) {
    if (auto u = voorkeurkolommen_aanleggen(db); !u) return fout(u.error());
    const Json nee = Json{{"bijhouden", false}};
    auto pid = lid(args, "productId");
    // A missing or unusable product number is no error: the answer is that no stock is kept, the
    // same as for an unknown product.
    if (!pid || !pid->is_number_integer()) return nee;
    auto product = json_geheel_getal(*pid);
    if (!product) return nee;
    double hoeveelheid = 1;
    if (auto h = lid(args, "hoeveelheid"); h && h->is_number()) hoeveelheid = h->get<double>();
    // The LEFT JOIN keeps a product that has no stock row; its stock then counts as 0.
    auto s = db.prepare(
        "SELECT IFNULL(p.Omschrijving, ''), IFNULL(p.VoorraadBijhouden, 0), IFNULL(p.VoorraadDrempel, 0), "
        "IFNULL(v.Voorraad, 0) FROM producten p LEFT JOIN productvoorraad v ON v.ProductID = p.ProductID "
        "WHERE p.ProductID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, *product);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r || s->geheel(1) == 0) return nee;
    std::string naam = s->tekst(0);
    double drempel = s->getal(2), voorraad = s->getal(3);
    if (auto ch = lid(args, "cardsHandle"); ch && ch->is_number_integer())
        if (auto g = json_geheel_getal(*ch))
            if (auto op = producthoeveelheid_op_document(db, *g, *product)) voorraad += *op;
    double na = voorraad - hoeveelheid;
    bool waarschuw = instelling_getal_lezen(db, "config", "IsShowHintWhenVoorraadTeLaag", 1).geheel != 0;
    bool negatief = instelling_getal_lezen(db, "config", "IsAllowNegatieveProductVoorraad", 1).geheel != 0;
    // With a threshold of 5, a rest of 4 is too low and a rest of exactly 5 is not. The small
    // margin on "tekort" keeps a rounding remainder of doubles just under 0 from counting as a
    // shortage.
    return Json{{"bijhouden", true}, {"naam", naam},   {"voorraad", voorraad},
                {"drempel", drempel}, {"na", na},     {"teLaag", drempel > na && waarschuw},
                {"tekort", na < -0.000001 && !negatief}};
}

namespace {

// The layout lines as sent: CR and LF to spaces, empty ";" pieces dropped, 24 lines.
Uitkomst<std::array<std::string, 24>> adresblok_regels_lezen(const Json& args) {
    auto r = lid(args, "regels");
    if (!r || !r->is_array()) return fout("regels ontbreken");
    std::array<std::string, 24> uit;
    for (size_t i = 0; i < 24 && i < r->size(); ++i) {
        const Json& e = (*r)[i];
        // An entry that is not a text leaves its line empty, so the lines after it keep their
        // position.
        if (!e.is_string()) continue;
        std::string t = e.get<std::string>();
        // The layout is stored as lines split by CR LF; a break inside a line would shift all
        // lines after it at the next read.
        std::replace(t.begin(), t.end(), '\r', ' ');
        std::replace(t.begin(), t.end(), '\n', ' ');
        std::string regel;
        size_t p = 0;
        // Runs up to and including t.size() so that the last piece is handled too. ";4;;16;"
        // becomes "4;16".
        while (p <= t.size()) {
            size_t q = t.find(';', p);
            if (q == std::string::npos) q = t.size();
            if (q > p) {
                if (!regel.empty()) regel += ';';
                regel.append(t, p, q - p);
            }
            p = q + 1;
        }
        uit[i] = std::move(regel);
    }
    return uit;
}

Json regels_json(const std::array<std::string, 24>& r) { return Json(std::vector<std::string>(r.begin(), r.end())); }

}  // namespace

Uitkomst<Json> voorkeuren_adresblok(Db& db) {
    Json klant = nullptr;
    // The example customer is the one with the highest document handle. "IS NULL" sorts customers
    // without documents last, and among those the highest number wins. It stays null when there is
    // no customer or the query fails.
    auto s = db.prepare(
        "SELECT k.KlantID FROM klanten k WHERE k.KlantID >= 1 ORDER BY "
        "(SELECT MAX(c.CardsHandle) FROM cards c WHERE c.KlantID = k.KlantID) IS NULL, "
        "(SELECT MAX(c.CardsHandle) FROM cards c WHERE c.KlantID = k.KlantID) DESC, k.KlantID DESC LIMIT 1");
    if (s) {
        auto r = s->stap();
        if (r && *r) klant = s->geheel(0);
    }
    Json regels = regels_json(adresblok_indeling_lezen(db));
    // Must come before the move below, which takes the contents out of regels.
    std::string versie = versie_stempel(regels);
    return Json{{"regels", std::move(regels)},
                {"fabriek", regels_json(fabrieksindeling())},
                {"voorbeeldKlant", klant},
                {"versie", std::move(versie)}};
}

Uitkomst<Json> voorkeuren_adresblok_opslaan(Db& db, const Json& args) {
    auto regels = adresblok_regels_lezen(args);
    if (!regels) return fout(regels.error());
    // A layout read before another save of it (elsewhere) would write that save over.
    if (auto v = versie_nagaan(args, regels_json(adresblok_indeling_lezen(db))); !v) return fout(v.error());
    std::string tekst_;
    // The last line gets its CR LF too; adresblok_indeling_lezen takes off one final break, so 24
    // lines come back as 24.
    for (const auto& r : *regels) tekst_ += r + "\r\n";
    // Without a row the UPDATE would change nothing and still succeed.
    if (auto u = instellingenrij_zorgen(db, "autofillklanten"); !u) return fout(u.error());
    if (auto u = db.uitvoeren("UPDATE autofillklanten SET KlantMemoTokenizerSettings = ?1", tekst_); !u) return fout(u.error());
    return voorkeuren_adresblok(db);
}

Uitkomst<Json> voorkeuren_adresblok_klanten(Db& db, const Json& args) {
    std::string zoek;
    if (auto z = lid(args, "zoek"); z && z->is_string()) zoek = std::string(witruimte_bijknippen(z->get_ref<const std::string&>()));
    // The name shown is the trimmed company name, or the full name when that is blank. The number
    // is matched as text, so "12" also finds customer 112. An empty search matches them all, cut
    // at 40.
    auto s = db.prepare(
        "SELECT KlantID, CASE WHEN TRIM(IFNULL(Bedrijfsnaam, '')) <> '' THEN TRIM(Bedrijfsnaam) "
        "ELSE IFNULL(VolledigeNaam, '') END AS naam FROM klanten WHERE KlantID >= 1 AND "
        "(IFNULL(Bedrijfsnaam, '') LIKE ?1 OR IFNULL(VolledigeNaam, '') LIKE ?1 OR CAST(KlantID AS TEXT) LIKE ?1) "
        "ORDER BY naam COLLATE NOCASE LIMIT 40");
    if (!s) return fout(s.error());
    s->bind(1, "%" + zoek + "%");
    Json lijst = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        lijst.push_back(Json{{"id", s->geheel(0)}, {"naam", s->tekst(1)}});
    }
    return lijst;
}

Uitkomst<Json> voorkeuren_nummers(Db& db, const Diensten& diensten, const Json& args) {
    // Both the pointer and the function in it are tested, as calling an empty std::function
    // throws.
    if (!diensten.voorkeuren || !diensten.voorkeuren->nummers) return fout(std::string(tekst(NOG_NIET)));
    const auto& buur = diensten.voorkeuren->nummers;
    static const Json leeg = Json::object();
    const Json* w = lid(args, "waarden");
    return buur(db, w && w->is_object() ? *w : leeg);
}

Uitkomst<Json> voorkeuren_adresblok_voorbeeld(Db& db, const Diensten& diensten, const Json& args) {
    auto regels = adresblok_regels_lezen(args);
    if (!regels) return fout(regels.error());
    auto k = lid(args, "klantId");
    // Without a customer the three lists are empty, even when no neighbour is set.
    if (!k || !k->is_number_integer())
        return Json{{"tav", Json::array()}, {"details", Json::array()}, {"bezorg", Json::array()}};
    if (!diensten.voorkeuren || !diensten.voorkeuren->adresblok) return fout(std::string(tekst(NOG_NIET)));
    const auto& buur = diensten.voorkeuren->adresblok;
    return buur(db, json_geheel_getal(*k).value_or(0), *regels);
}

Uitkomst<void> voorkeurkolommen_aanleggen(Db& db) {
    for (auto t : {"config", "reportsettings", "klantmandatoryfields"})
        if (auto u = instellingenrij_zorgen(db, t); !u) return u;
    return gelukt();
}

std::int64_t voorkeur_lezen(Db& db, const Voorkeur& v) {
    return klem(instelling_getal_lezen(db, "config", v.kolom, v.standaard).geheel, v.min, v.max);
}

std::int64_t voorkeur_lezen(Db& db, std::string_view sleutel) {
    for (const auto& v : VOORKEUREN)
        if (v.sleutel == sleutel) return voorkeur_lezen(db, v);
    return 0;
}

std::array<std::string, 24> fabrieksindeling() {
    std::array<std::string, 24> f;
    // Lines not named here stay empty texts. Their places count, as the layout is read by index.
    f[0] = "0", f[1] = "28", f[2] = "2", f[3] = "3", f[4] = "4;16;16;5";
    f[8] = "22", f[9] = "23;16;16;24";
    f[16] = "0", f[17] = "28", f[18] = "22", f[19] = "23;16;16;24";
    return f;
}

std::array<std::string, 24> adresblok_indeling_lezen(Db& db) {
    auto s = db.prepare("SELECT KlantMemoTokenizerSettings FROM autofillklanten LIMIT 1");
    if (!s) return fabrieksindeling();
    auto r = s->stap();
    if (!r || !*r || s->soort(0) != Kolomsoort::tekst) return fabrieksindeling();
    std::string t = s->tekst(0), los;
    // Drops a CR only when an LF follows, so texts with CR LF and with LF alone split alike.
    for (size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) los += t[i];
    if (!los.empty() && los.back() == '\n') los.pop_back();
    std::vector<std::string> regels;
    size_t p = 0;
    for (;;) {
        size_t q = los.find('\n', p);
        regels.push_back(los.substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (q == std::string::npos) break;
        p = q + 1;
    }
    // More than 24 lines gives the whole factory layout, not the first 24. An empty stored text is
    // one empty line, so it reads as 24 empty lines and not as the factory layout.
    if (regels.empty() || regels.size() > 24) return fabrieksindeling();
    std::array<std::string, 24> uit;
    std::copy(regels.begin(), regels.end(), uit.begin());
    return uit;
}

}  // namespace vz
