/*
 * Reads, checks, orders and writes the label formats of the etiketvellen table. A row becomes an
 * Etiketvel in etiketvel_uit_rij, volgorde works out the list order as positions, and
 * etiketvel_json makes the object for the screen. Saving runs the other way: invoer_lezen takes
 * the request in without refusing anything, controleren judges it, and after that
 * etiket_vel_opslaan turns to the database. A format counts as built-in when it has a code,
 * whatever that code is. Saving and deleting both answer with the list read afresh.
 */
#include "etiketten/etiketvel.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "etiketten/etiketten.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// The limits named in these texts are written out again as numbers in controleren, so a changed
// limit has to be changed in both places and in all three languages.
constexpr Drietal M_GEEN_NAAM{"Geef het formaat een naam.", "Give the format a name.",
                              "Geben Sie dem Format einen Namen."};
constexpr Drietal M_NAAM_LANG{"De naam is te lang (hooguit 80 tekens).",
                              "The name is too long (80 characters at most).",
                              "Der Name ist zu lang (höchstens 80 Zeichen)."};
constexpr Drietal M_MATEN{"Maten moeten getallen van 0 of meer zijn.", "Sizes must be numbers of 0 or more.",
                          "Maße müssen Zahlen ab 0 sein."};
constexpr Drietal M_PAPIER{"Het papier moet 20–500 mm breed en 10–1000 mm hoog zijn.",
                           "The paper must be 20–500 mm wide and 10–1000 mm high.",
                           "Das Papier muss 20–500 mm breit und 10–1000 mm hoch sein."};
constexpr Drietal M_RASTER{"Kies 1–20 kolommen en 1–50 rijen.", "Choose 1–20 columns and 1–50 rows.",
                           "Wählen Sie 1–20 Spalten und 1–50 Reihen."};
constexpr Drietal M_ETIKET{"Een etiket is minstens 10 mm breed en 5 mm hoog.",
                           "A label is at least 10 mm wide and 5 mm high.",
                           "Ein Etikett ist mindestens 10 mm breit und 5 mm hoch."};
constexpr Drietal M_HOEK{"De hoek is hooguit 10 mm rond.", "The corner radius is 10 mm at most.",
                         "Der Eckenradius beträgt höchstens 10 mm."};
// controleren fills {b} and {p} by name, so the placeholders must stay the same in each language.
constexpr Drietal M_TE_BREED{"De etiketten zijn samen {b} mm breed, het papier maar {p} mm.",
                             "The labels are {b} mm wide together, the paper only {p} mm.",
                             "Die Etiketten sind zusammen {b} mm breit, das Papier nur {p} mm."};
constexpr Drietal M_TE_HOOG{"De etiketten zijn samen {b} mm hoog, het papier maar {p} mm.",
                            "The labels are {b} mm high together, the paper only {p} mm.",
                            "Die Etiketten sind zusammen {b} mm hoch, das Papier nur {p} mm."};
constexpr Drietal M_DUBBEL{"Er is al een formaat met de naam \"{n}\".", "There is already a format named \"{n}\".",
                           "Es gibt bereits ein Format mit dem Namen \"{n}\"."};
constexpr Drietal M_VAST{"Een vast formaat kan niet weg.", "A built-in format cannot be removed.",
                         "Ein festes Format kann nicht entfernt werden."};

// What the table's checks allow a sum of labels to overshoot the paper by (rounding of the
// manufacturers' sizes).
constexpr double SPELING = 0.05;

// The text is put together on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::string& selectie_op_id() {
    static const std::string sql = fmt::format("SELECT {} FROM etiketvellen WHERE ID = ?1", ETIKETVEL_KOLOMMEN);
    return sql;
}
const std::string& selectie_op_code() {
    static const std::string sql = fmt::format("SELECT {} FROM etiketvellen WHERE Code = ?1", ETIKETVEL_KOLOMMEN);
    return sql;
}
// In rowid order, which costs SQLite no sort: the list order is made here (volgorde).
const std::string& selectie_alle() {
    static const std::string sql = fmt::format("SELECT {} FROM etiketvellen ORDER BY ID", ETIKETVEL_KOLOMMEN);
    return sql;
}

std::string mismatch() { return databasefout_tekst(SQLITE_MISMATCH); }

// One format by a statement with one bound parameter: nullopt without a row.
Uitkomst<std::optional<Etiketvel>> een_lezen(Stmt& s) {
    // The caller has bound the parameter already. One step is taken, so a second matching row
    // would go unnoticed.
    auto r = s.stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Etiketvel>{};
    auto v = etiketvel_uit_rij(s);
    if (!v) return fout(v.error());
    return std::optional<Etiketvel>{std::move(*v)};
}

// The list order, as positions into `vellen` (read in ID order): built-ins by display
// position, then own formats by lower-cased name, compared byte by byte; equal names put a
// row with a code before one without, then keep ID order (the sort is stable).
std::vector<std::size_t> volgorde(const std::vector<Etiketvel>& vellen) {
    // The keys are made once per format, which spares the sort from lower-casing names at every
    // comparison.
    struct Sleutel {
        int positie;  // 16 for an own format or an unknown code: after every built-in
        bool eigen;   // no code
        std::string naam;
    };
    std::vector<Sleutel> sleutels;
    sleutels.reserve(vellen.size());
    for (const auto& v : vellen) {
        // Built-in positions are unique: only formats without one ever compare by name.
        auto positie = etiketvel_volgorde(v.code);
        // The built-in "rol-89x36" gets position 10 and an empty name; an own format "Zelf" gets
        // 16, eigen true and "zelf".
        sleutels.push_back({positie.value_or(16), !v.code, positie ? std::string() : naar_kleine_letters(v.naam)});
    }
    std::vector<std::size_t> orde(vellen.size());
    // The positions start out as 0, 1, 2 and so on, which is ID order; the stable sort keeps that
    // order for equal keys. Sorting positions also leaves `vellen` itself untouched.
    std::iota(orde.begin(), orde.end(), std::size_t{0});
    std::stable_sort(orde.begin(), orde.end(), [&](std::size_t a, std::size_t b) {
        const auto& x = sleutels[a];
        const auto& y = sleutels[b];
        if (x.positie != y.positie) return x.positie < y.positie;
        // In UTF-8 an accented letter starts with a byte above the ASCII range, so "étiket" comes
        // after "zelf".
        if (int c = x.naam.compare(y.naam); c != 0) return c < 0;  // compares bytes unsigned
        return x.eigen < y.eigen;
    });
    return orde;
}

// Every format in ID order.
Uitkomst<std::vector<Etiketvel>> alle_lezen(Db& db) {
    auto s = db.prepare(selectie_alle());
    if (!s) return fout(s.error());
    std::vector<Etiketvel> vellen;
    // 256 is room set aside to avoid regrowing, not a limit on the number of formats.
    vellen.reserve(256);
    for (;;) {
        auto r = s->stap();
        // A failing step or an unreadable row gives up the whole list, so a caller does not
        // mistake a part of it for everything.
        if (!r) return fout(r.error());
        if (!*r) break;
        auto v = etiketvel_uit_rij(*s);
        if (!v) return fout(v.error());
        vellen.push_back(std::move(*v));
    }
    return vellen;
}

// A missing key and a number sent as text, such as "70", both count as 0. For a margin or gap that
// is a valid value; for a paper or label size controleren refuses it.
double getal_of_nul(const Json& args, const char* sleutel) {
    if (!args.is_object()) return 0;
    auto it = args.find(sleutel);
    return it != args.end() && it->is_number() ? it->get<double>() : 0;
}

// Columns and rows: rounded half away from zero, negatives 0. Kept as a real so that a huge
// number is refused by the range check instead of overflowing a conversion.
double aantal(const Json& args, const char* sleutel) { return std::max(0.0, std::round(getal_of_nul(args, sleutel))); }

// A missing or non-text value becomes an empty string, which controleren refuses for naam and lets
// through for merken.
std::string tekst_bijgeknipt(const Json& args, const char* sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    if (it == args.end() || !it->is_string()) return {};
    return std::string(witruimte_bijknippen(it->get_ref<const std::string&>()));
}

// The format object of the screen, read leniently and with a roll forced to one label per page.
struct Invoer {
    Etiketvel vel;
    // These stand apart from vel.kolommen and vel.rijen, which stay 0 until etiket_vel_opslaan
    // converts the checked numbers.
    double kolommen = 0, rijen = 0;
};

Invoer invoer_lezen(const Json& args) {
    Invoer in;
    auto& v = in.vel;
    // Any soort other than exactly "rol", or none at all, makes the format a sheet.
    v.rol = args.is_object() && args.contains("soort") && args["soort"].is_string() &&
            args["soort"].get_ref<const std::string&>() == "rol";
    v.id = arg_geheel_getal_optie(args, "id");
    v.naam = tekst_bijgeknipt(args, "naam");
    v.merken = tekst_bijgeknipt(args, "merken");
    v.papier_breedte = getal_of_nul(args, "papierBreedte");
    v.papier_hoogte = getal_of_nul(args, "papierHoogte");
    v.etiket_breedte = getal_of_nul(args, "etiketBreedte");
    v.etiket_hoogte = getal_of_nul(args, "etiketHoogte");
    v.marge_boven = getal_of_nul(args, "margeBoven");
    v.marge_links = getal_of_nul(args, "margeLinks");
    v.tussen_kolommen = getal_of_nul(args, "tussenKolommen");
    v.tussen_rijen = getal_of_nul(args, "tussenRijen");
    v.hoek = getal_of_nul(args, "hoek");
    in.kolommen = aantal(args, "kolommen");
    in.rijen = aantal(args, "rijen");
    // A roll takes its paper from the label: 89 × 36 gives paper of 89 × 36 with one label and no
    // margins or gaps, whatever else was sent. The paper limits therefore apply to the label too,
    // so a roll label 15 mm wide is refused with M_PAPIER.
    if (v.rol) {
        in.kolommen = in.rijen = 1;
        v.papier_breedte = v.etiket_breedte;
        v.papier_hoogte = v.etiket_hoogte;
        v.marge_boven = v.marge_links = v.tussen_kolommen = v.tussen_rijen = 0;
    }
    return in;
}

// The first rule the format breaks, as the user's message; nothing when it is sound.
std::optional<std::string> controleren(const Invoer& in) {
    // The order of the checks decides which message the user sees when several rules are broken,
    // and the sums at the end rely on the sizes and the grid having been checked.
    const auto& v = in.vel;
    if (v.naam.empty()) return std::string(tekst(M_GEEN_NAAM));
    if (tekens_tellen(v.naam) > 80) return std::string(tekst(M_NAAM_LANG));
    // NaN makes every < and > comparison false, so without isfinite it would slip through the
    // range checks below.
    for (double m : {v.papier_breedte, v.papier_hoogte, v.etiket_breedte, v.etiket_hoogte, v.marge_boven,
                     v.marge_links, v.tussen_kolommen, v.tussen_rijen, v.hoek})
        if (!std::isfinite(m) || m < 0) return std::string(tekst(M_MATEN));
    if (v.papier_breedte < 20 || v.papier_breedte > 500 || v.papier_hoogte < 10 || v.papier_hoogte > 1000)
        return std::string(tekst(M_PAPIER));
    // The counts were rounded before this: 2.5 columns arrive as 3, and 0.4 arrives as 0 and is
    // refused. Passing this check is what lets etiket_vel_opslaan convert them to integers without
    // overflow.
    if (in.kolommen < 1 || in.kolommen > 20 || in.rijen < 1 || in.rijen > 50) return std::string(tekst(M_RASTER));
    if (v.etiket_breedte < 10 || v.etiket_hoogte < 5) return std::string(tekst(M_ETIKET));
    if (v.hoek > 10) return std::string(tekst(M_HOEK));
    // Three columns have two gaps, hence the minus one. For "a4-3x7-63x38" this is 2.5 × 2 + 7.25
    // + 63.5 × 3 = 202.75, within 210. The space left over on the right is not part of the sum.
    const double breed = v.tussen_kolommen * (in.kolommen - 1) + v.marge_links + v.etiket_breedte * in.kolommen;
    // On 210 mm paper, three labels of 70.01 mm make 210.03 and pass; three of 70.02 mm make
    // 210.06 and are refused.
    if (breed > v.papier_breedte + SPELING)
        return tekst_format(M_TE_BREED, {{"b", maat_tekst(breed)}, {"p", maat_tekst(v.papier_breedte)}});
    // The same sum for the height, with the top margin and the gaps between rows; {b} carries the
    // height in this message.
    const double hoog = v.tussen_rijen * (in.rijen - 1) + v.marge_boven + v.etiket_hoogte * in.rijen;
    if (hoog > v.papier_hoogte + SPELING)
        return tekst_format(M_TE_HOOG, {{"b", maat_tekst(hoog)}, {"p", maat_tekst(v.papier_hoogte)}});
    return std::nullopt;
}

}  // namespace

Uitkomst<Etiketvel> etiketvel_uit_rij(const Stmt& s) {
    // SQLite can hold a whole number as an integer, so a size stored as 70 is accepted just like
    // 42.3.
    auto reeel = [&](int c) { return s.soort(c) == Kolomsoort::getal || s.soort(c) == Kolomsoort::geheel; };
    // The numbers are positions in ETIKETVEL_KOLOMMEN, so a change to that list has to be followed
    // here and in the reads below. Code is the one column that may be NULL.
    if (s.soort(0) != Kolomsoort::geheel || (s.soort(1) != Kolomsoort::tekst && s.soort(1) != Kolomsoort::null) ||
        s.soort(2) != Kolomsoort::tekst || s.soort(3) != Kolomsoort::tekst || s.soort(4) != Kolomsoort::tekst ||
        s.soort(7) != Kolomsoort::geheel || s.soort(8) != Kolomsoort::geheel)
        return fout(mismatch());
    for (int c : {5, 6, 9, 10, 11, 12, 13, 14, 15})
        if (!reeel(c)) return fout(mismatch());
    Etiketvel v;
    v.id = s.geheel(0);
    // NULL leaves the code absent, which marks an own format. An empty text would still count as a
    // code and make the row a built-in.
    if (!s.is_null(1)) v.code = s.tekst(1);
    v.naam = s.tekst(2);
    v.merken = s.tekst(3);
    v.rol = s.tekst_zicht(4) == "rol";
    v.papier_breedte = s.getal(5);
    v.papier_hoogte = s.getal(6);
    v.kolommen = s.geheel(7);
    v.rijen = s.geheel(8);
    v.etiket_breedte = s.getal(9);
    v.etiket_hoogte = s.getal(10);
    v.marge_boven = s.getal(11);
    v.marge_links = s.getal(12);
    v.tussen_kolommen = s.getal(13);
    v.tussen_rijen = s.getal(14);
    v.hoek = s.getal(15);
    return v;
}

// Works on a copy, because the other overload moves the texts out of its argument.
Json etiketvel_json(const Etiketvel& v) { return etiketvel_json(Etiketvel(v)); }

Json etiketvel_json(Etiketvel&& v) {
    // The list answers hundreds of these: a copy of a finished object, filled in key order,
    // costs a fraction of seventeen look-ups and inserts.
    static const Json SJABLOON = [] {
        Json j = Json::object();
        for (const char* k : {"code", "etiketBreedte", "etiketHoogte", "hoek", "id", "kolommen", "margeBoven",
                              "margeLinks", "merken", "naam", "papierBreedte", "papierHoogte", "rijen", "soort",
                              "tussenKolommen", "tussenRijen", "vast"})
            j[k] = nullptr;
        return j;
    }();
    const bool vast = v.code.has_value();
    Json j = SJABLOON;
    // Values are assigned by position, not by key. A new key needs its assignment at the matching
    // place in byte order, or every value after it ends up under the wrong name.
    auto it = j.begin();  // the keys in byte order, as above
    *it++ = v.code ? Json(std::move(*v.code)) : Json(nullptr);
    *it++ = v.etiket_breedte;
    *it++ = v.etiket_hoogte;
    *it++ = v.hoek;
    *it++ = v.id ? Json(*v.id) : Json(nullptr);
    *it++ = v.kolommen;
    *it++ = v.marge_boven;
    *it++ = v.marge_links;
    *it++ = std::move(v.merken);
    *it++ = std::move(v.naam);
    *it++ = v.papier_breedte;
    *it++ = v.papier_hoogte;
    *it++ = v.rijen;
    *it++ = v.rol ? "rol" : "vel";
    *it++ = v.tussen_kolommen;
    *it++ = v.tussen_rijen;
    *it = vast;
    return j;
}

Uitkomst<std::optional<Etiketvel>> etiketvel_lezen(Db& db, std::int64_t id) {
    auto s = db.prepare(selectie_op_id());
    if (!s) return fout(s.error());
    s->bind(1, id);
    return een_lezen(*s);
}

Uitkomst<std::vector<Etiketvel>> etiketvellen_lijst(Db& db) {
    auto vellen = alle_lezen(db);
    if (!vellen) return fout(vellen.error());
    std::vector<Etiketvel> uit;
    uit.reserve(vellen->size());
    // volgorde has finished before the first move and names each position once, so no format is
    // read after it was emptied.
    for (auto i : volgorde(*vellen)) uit.push_back(std::move((*vellen)[i]));
    return uit;
}

Uitkomst<Etiketvel> etiketvel_voor_soort(Db& db, std::string_view soort, std::optional<std::int64_t> id) {
    if (id) {
        auto v = etiketvel_lezen(db, *id);
        if (!v) return fout(v.error());
        // An id whose row is gone falls through to the default of the kind, while a failed read
        // has already returned its error.
        if (*v) return std::move(**v);
    }
    auto s = db.prepare(selectie_op_code());
    if (!s) return fout(s.error());
    s->bind(1, etiket_standaard_code(soort));
    auto v = een_lezen(*s);
    if (!v) return fout(v.error());
    // The built-in rows cannot be removed; a file that lacks one anyway says so in SQLite's words.
    if (!*v) return fout(databasefout_tekst(SQLITE_DONE));
    return std::move(**v);
}

namespace {

// x with `decimalen` decimals (rounded), then trailing zeros and a bare point dropped.
std::string kort(double x, int decimalen) {
    std::string t = fmt::format("{:.{}f}", x, decimalen);
    // The check for a point protects whole numbers: with 0 decimals, "210" would otherwise lose
    // its last zero. With 2 decimals, 70 goes from "70.00" through "70." to "70".
    if (t.find('.') != std::string::npos) {
        while (t.ends_with('0')) t.pop_back();
        if (t.ends_with('.')) t.pop_back();
    }
    return t;
}

}  // namespace

std::string maat_tekst(double mm) {
    std::string t = kort(mm, 2);
    // The comma goes in last, since kort looks for a point when it trims.
    std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

std::string getal_kort(double x) {
    std::string t = kort(x, 3);
    // A tiny negative such as -0.0001 is formatted as "-0.000" and trimmed to "-0".
    if (t == "-0" || t == "-") return "0";
    return t;
}

Uitkomst<Json> etiket_vellen(Db& db) {
    // The objects are made in list order straight from the rows read.
    auto vellen = alle_lezen(db);
    if (!vellen) return fout(vellen.error());
    Json lijst = Json::array();
    // Working on the array inside the JSON value allows the room to be reserved up front.
    auto& rijen = lijst.get_ref<Json::array_t&>();
    rijen.reserve(vellen->size());
    for (auto i : volgorde(*vellen)) rijen.push_back(etiketvel_json(std::move((*vellen)[i])));
    return Json{{"vellen", std::move(lijst)}};
}

Uitkomst<Json> etiket_vel_opslaan(Db& db, const Json& args) {
    Invoer in = invoer_lezen(args);
    // Nothing has been read from or written to the database yet, so a refused format leaves no
    // trace.
    if (auto m = controleren(in)) return fout(std::move(*m));
    Etiketvel& v = in.vel;
    v.kolommen = static_cast<std::int64_t>(in.kolommen);
    v.rijen = static_cast<std::int64_t>(in.rijen);

    // Only an own format that is still there is changed; a built-in one, or a stale id,
    // becomes a new own format.
    std::optional<std::int64_t> wijzigen;
    if (v.id) {
        auto oud = etiketvel_lezen(db, *v.id);
        if (!oud) return fout(oud.error());
        if (*oud && !(*oud)->code) wijzigen = v.id;
    }

    // For a new format ?2 is NULL and the name is compared with all rows; for a change the
    // format's own row is skipped. A built-in saved under its unchanged name thus meets its own
    // row and is refused as a duplicate. NOCASE folds ASCII letters alone, so "Étiket" and
    // "étiket" count as different names.
    auto dubbel = db.prepare("SELECT EXISTS (SELECT 1 FROM etiketvellen WHERE Naam = ?1 COLLATE NOCASE AND ID IS NOT ?2)");
    if (!dubbel) return fout(dubbel.error());
    dubbel->binden(v.naam, wijzigen);
    auto r = dubbel->stap();
    if (!r) return fout(r.error());
    if (*r && dubbel->geheel(0) != 0) return fout(tekst_format(M_DUBBEL, {{"n", v.naam}}));

    const std::string_view soort = v.rol ? "rol" : "vel";
    // The UPDATE binds the ID as ?1, which shifts the other values one place compared with the
    // INSERT. Neither statement sets Code, so saving cannot give a format one.
    Uitkomst<void> geschreven =
        wijzigen ? db.uitvoeren("UPDATE etiketvellen SET Naam = ?2, Merken = ?3, Soort = ?4, PapierBreedte = ?5, "
                                "PapierHoogte = ?6, Kolommen = ?7, Rijen = ?8, EtiketBreedte = ?9, EtiketHoogte = ?10, "
                                "MargeBoven = ?11, MargeLinks = ?12, TussenKolommen = ?13, TussenRijen = ?14, "
                                "Hoek = ?15 WHERE ID = ?1",
                                *wijzigen, v.naam, v.merken, soort, v.papier_breedte, v.papier_hoogte, v.kolommen,
                                v.rijen, v.etiket_breedte, v.etiket_hoogte, v.marge_boven, v.marge_links,
                                v.tussen_kolommen, v.tussen_rijen, v.hoek)
                 : db.uitvoeren("INSERT INTO etiketvellen (Naam, Merken, Soort, PapierBreedte, PapierHoogte, "
                                "Kolommen, Rijen, EtiketBreedte, EtiketHoogte, MargeBoven, MargeLinks, "
                                "TussenKolommen, TussenRijen, Hoek) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                                v.naam, v.merken, soort, v.papier_breedte, v.papier_hoogte, v.kolommen, v.rijen,
                                v.etiket_breedte, v.etiket_hoogte, v.marge_boven, v.marge_links, v.tussen_kolommen,
                                v.tussen_rijen, v.hoek);
    if (!geschreven) return fout(geschreven.error());
    // After an UPDATE the last inserted ID would belong to some earlier insert, so the known ID is
    // used there.
    const std::int64_t id = wijzigen ? *wijzigen : db.laatste_id();

    auto lijst = etiket_vellen(db);
    if (!lijst) return lijst;
    (*lijst)["id"] = id;
    return lijst;
}

// The row is read first so that a built-in is refused with a message in the user's language,
// before any DELETE is tried.
Uitkomst<Json> etiket_vel_verwijderen(Db& db, std::int64_t id) {
    auto v = etiketvel_lezen(db, id);
    if (!v) return fout(v.error());
    if (*v) {
        if ((*v)->code) return fout(std::string(tekst(M_VAST)));
        if (auto r = db.uitvoeren("DELETE FROM etiketvellen WHERE ID = ?1", id); !r) return fout(r.error());
    }
    return etiket_vellen(db);
}

}  // namespace vz
