/*
 * Moves label settings between the rows of `etiketinstellingen`, a typed struct and the JSON of
 * the screen. Reading checks the column types of a row before filling the struct, and a kind
 * without a row gets the struct's own defaults. The JSON answer covers both kinds and asks
 * etiketvel.h which format is in force for each. Saving first makes sure the row exists, then
 * gathers the accepted changes, writes them one by one and answers by reading everything again.
 */
#include "etiketten/etiketinstellingen.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "etiketten/etiketvel.h"
#include "kern/argumenten.h"
#include "kern/taal.h"

namespace vz {

namespace {

// The texts are in the order Dutch, English, German, and tekst_format fills {s} with the kind that
// was asked for.
constexpr Drietal M_SOORT{"Onbekende soort etiket: {s}", "Unknown kind of label: {s}", "Unbekannte Etikettenart: {s}"};
constexpr Drietal M_VEL_WEG{"Dat etiketformaat bestaat niet (meer).", "That label format no longer exists.",
                            "Dieses Etikettenformat existiert nicht (mehr)."};
constexpr Drietal M_GROOTTE{"Kies een lettergrootte van 5 tot 36 punt.", "Choose a font size from 5 to 36 points.",
                            "Wählen Sie eine Schriftgröße von 5 bis 36 Punkt."};

// These names serve as the values of the Soort column, as the kinds a save accepts and as the keys
// of the JSON answer, so a new kind has to be added here to be saved or shown.
constexpr std::string_view SOORTEN[] = {"adres", "product"};

// The boolean settings: their key and their column, in the order a save applies them.
constexpr std::pair<std::string_view, std::string_view> SCHAKELAARS[] = {
    {"kaders", "Kaders"},
    {"plaatsHoofdletters", "PlaatsHoofdletters"},
    {"eigenLandWeglaten", "EigenLandWeglaten"},
    {"afzender", "Afzender"},
    {"toonCode", "ToonCode"},
    {"toonBarcode", "ToonBarcode"},
    {"toonEenheid", "ToonEenheid"},
    {"toonLocatie", "ToonLocatie"},
};

// Only the integer 1 counts as true, whatever else a column may hold.
bool waar(const Stmt& s, int c) { return s.soort(c) == Kolomsoort::geheel && s.geheel(c) == 1; }

// The numbers are positions in the SELECT of etiket_instellingen_lezen, so both must change
// together. One column of an unexpected type refuses the whole row, so no half-filled settings
// come back.
Uitkomst<EtiketInstellingen> uit_rij(const Stmt& s) {
    using K = Kolomsoort;
    auto is = [&](int c, std::initializer_list<K> soorten) {
        return std::find(soorten.begin(), soorten.end(), s.soort(c)) != soorten.end();
    };
    // Only the format and the font size may be null. Size and margin also pass as integers, so a
    // margin held as 4 reads the same as 4.0.
    if (!is(0, {K::geheel, K::null}) || !is(1, {K::tekst}) || !is(2, {K::getal, K::geheel, K::null}) ||
        !is(3, {K::tekst}) || !is(4, {K::getal, K::geheel}) || !is(6, {K::tekst}) || !is(10, {K::tekst}))
        return fout(databasefout_tekst(SQLITE_MISMATCH));
    for (int c : {5, 7, 8, 9, 11, 12, 13, 14})
        if (!is(c, {K::geheel})) return fout(databasefout_tekst(SQLITE_MISMATCH));
    EtiketInstellingen st;
    st.vel_id = s.geheel_optie(0);
    st.lettertype = s.tekst(1);
    if (!s.is_null(2)) st.letter_grootte = s.getal(2);
    // An unknown text is no error here: anything but "midden" reads as left, and likewise anything
    // but "adresblok" below reads as the postal form.
    st.midden = s.tekst_zicht(3) == "midden";
    st.binnenmarge = s.getal(4);
    st.kaders = waar(s, 5);
    st.adresblok = s.tekst_zicht(6) == "adresblok";
    st.plaats_hoofdletters = waar(s, 7);
    st.eigen_land_weglaten = waar(s, 8);
    st.afzender = waar(s, 9);
    st.prijs = s.tekst(10);
    st.toon_code = waar(s, 11);
    st.toon_barcode = waar(s, 12);
    st.toon_eenheid = waar(s, 13);
    st.toon_locatie = waar(s, 14);
    return st;
}

// The format id is passed separately because st.vel_id holds what is stored, which may be empty,
// while the screen gets the id the caller resolved.
Json als_json(const EtiketInstellingen& st, std::int64_t vel_id) {
    return Json{{"velId", vel_id},
                {"lettertype", st.lettertype},
                {"letterGrootte", st.letter_grootte ? Json(*st.letter_grootte) : Json(nullptr)},
                {"uitlijning", st.midden ? "midden" : "links"},
                {"binnenmarge", st.binnenmarge},
                {"kaders", st.kaders},
                {"adresvorm", st.adresblok ? "adresblok" : "post"},
                {"plaatsHoofdletters", st.plaats_hoofdletters},
                {"eigenLandWeglaten", st.eigen_land_weglaten},
                {"afzender", st.afzender},
                {"prijs", st.prijs},
                {"toonCode", st.toon_code},
                {"toonBarcode", st.toon_barcode},
                {"toonEenheid", st.toon_eenheid},
                {"toonLocatie", st.toon_locatie}};
}

// One change: a column from the fixed lists above and the value it gets.
struct Wijziging {
    // A view, not a copy: it must point at a literal or an entry of SCHAKELAARS, which outlive the
    // list of changes.
    std::string_view kolom;
    Json waarde;
};

// A text from a fixed list as it is, anything else the list's first entry (the table default).
template <std::size_t N>
std::string_view uit_lijst(const std::string& w, const std::string_view (&lijst)[N]) {
    // The comparison is exact, so for the alignment both "rechts" and "Midden" become "links".
    for (auto x : lijst)
        if (w == x) return x;
    return lijst[0];
}

}  // namespace

std::string onbekende_soort_tekst(std::string_view soort) { return tekst_format(M_SOORT, {{"s", std::string(soort)}}); }
std::string vel_bestaat_niet_tekst() { return std::string(tekst(M_VEL_WEG)); }

EtiketInstellingen etiket_standaard() { return EtiketInstellingen{}; }

// The kind is not checked against SOORTEN: an unknown one without a row gets the defaults, not a
// refusal.
Uitkomst<EtiketInstellingen> etiket_instellingen_lezen(Db& db, std::string_view soort) {
    auto s = db.prepare(
        "SELECT VelID, Lettertype, LetterGrootte, Uitlijning, Binnenmarge, Kaders, Adresvorm, PlaatsHoofdletters, "
        "EigenLandWeglaten, Afzender, Prijs, ToonCode, ToonBarcode, ToonEenheid, ToonLocatie "
        "FROM etiketinstellingen WHERE Soort = ?1");
    if (!s) return fout(s.error());
    s->bind(1, soort);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return etiket_standaard();
    return uit_rij(*s);
}

Uitkomst<Json> etiket_instellingen(Db& db) {
    Json uit = Json::object();
    for (auto soort : SOORTEN) {
        auto st = etiket_instellingen_lezen(db, soort);
        if (!st) return fout(st.error());
        auto vel = etiketvel_voor_soort(db, soort, st->vel_id);
        if (!vel) return fout(vel.error());
        // A format without an id is reported as 0, which keeps "velId" a number.
        uit[std::string(soort)] = als_json(*st, vel->id.value_or(0));
    }
    Json lettertypes = Json::array();
    for (auto l : LETTERTYPES) lettertypes.push_back(l);
    uit["lettertypes"] = std::move(lettertypes);
    return uit;
}

Uitkomst<Json> etiket_instellingen_opslaan(Db& db, const Json& args) {
    const Json leeg = Json::object();
    // Arguments that are no object count as an empty one. The const operator[] of the JSON library
    // requires the key to exist, so each read below comes after a contains or find.
    const Json& a = args.is_object() ? args : leeg;
    const std::string soort = a.contains("soort") && a["soort"].is_string() ? a["soort"].get<std::string>() : "";
    if (std::find(std::begin(SOORTEN), std::end(SOORTEN), soort) == std::end(SOORTEN))
        return fout(tekst_format(M_SOORT, {{"s", soort}}));

    // The UPDATE statements below change only an existing row; without this insert the first save
    // of a kind would match nothing and still report success. An existing row keeps its values. A
    // refusal further down leaves the new row in place with the table's defaults.
    if (auto r = db.uitvoeren("INSERT INTO etiketinstellingen (Soort) VALUES (?1) ON CONFLICT (Soort) DO NOTHING", soort);
        !r)
        return fout(r.error());

    // Changes are gathered before any is written, so a refused value stops them all: a valid
    // "velId" sent with font size 50 is not stored either.
    std::vector<Wijziging> wijzigingen;
    if (a.contains("velId")) {
        auto id = arg_geheel_getal_optie(a, "velId");
        if (id) {
            // Two outcomes are told apart: the lookup itself failed, or it worked and found no
            // such format.
            auto vel = etiketvel_lezen(db, *id);
            if (!vel) return fout(vel.error());
            if (!*vel) return fout(std::string(tekst(M_VEL_WEG)));
        }
        // Anything but a whole number returns the kind to its built-in default.
        wijzigingen.push_back({"VelID", id ? Json(*id) : Json(nullptr)});
    }
    if (a.contains("lettertype") && a["lettertype"].is_string()) {
        const auto& w = a["lettertype"].get_ref<const std::string&>();
        // Upper and lower case count: "calibri" is not found and becomes the first font, "Arial".
        auto hit = std::find(LETTERTYPES.begin(), LETTERTYPES.end(), w);
        wijzigingen.push_back({"Lettertype", std::string(hit != LETTERTYPES.end() ? *hit : LETTERTYPES[0])});
    }
    // A missing key leaves the size alone, while a key holding null or text sets it to automatic.
    if (a.contains("letterGrootte")) {
        const Json& w = a["letterGrootte"];
        if (!w.is_number()) {
            wijzigingen.push_back({"LetterGrootte", nullptr});  // automatic
        } else {
            const double g = w.get<double>();
            // Both limits are allowed: 5 and 36 pass, 4.5 is refused. Written as a negation, the
            // test also refuses NaN, for which every comparison is false.
            if (!(g >= 5 && g <= 36)) return fout(std::string(tekst(M_GROOTTE)));
            wijzigingen.push_back({"LetterGrootte", g});
        }
    }
    static constexpr std::string_view UITLIJNINGEN[] = {"links", "midden"};
    static constexpr std::string_view ADRESVORMEN[] = {"post", "adresblok"};
    static constexpr std::string_view PRIJZEN[] = {"incl", "excl", "geen"};
    if (a.contains("uitlijning") && a["uitlijning"].is_string())
        wijzigingen.push_back({"Uitlijning", std::string(uit_lijst(a["uitlijning"].get<std::string>(), UITLIJNINGEN))});
    // Out of range is adjusted, not refused: 20 is stored as 15 and -3 as 0.
    if (a.contains("binnenmarge") && a["binnenmarge"].is_number())
        wijzigingen.push_back({"Binnenmarge", std::clamp(a["binnenmarge"].get<double>(), 0.0, 15.0)});
    if (a.contains("adresvorm") && a["adresvorm"].is_string())
        wijzigingen.push_back({"Adresvorm", std::string(uit_lijst(a["adresvorm"].get<std::string>(), ADRESVORMEN))});
    if (a.contains("prijs") && a["prijs"].is_string())
        wijzigingen.push_back({"Prijs", std::string(uit_lijst(a["prijs"].get<std::string>(), PRIJZEN))});
    // Only real JSON booleans count; a 1 or "true" leaves the setting as it was. They are stored
    // as the integers 1 and 0, the form that waar and the type check in uit_rij expect.
    for (const auto& [sleutel, kolom] : SCHAKELAARS) {
        auto it = a.find(sleutel);
        if (it != a.end() && it->is_boolean()) wijzigingen.push_back({kolom, it->get<bool>() ? 1 : 0});
    }

    // One column per statement and no transaction: a change that fails leaves the ones
    // before it in place, and another workstation's change of another column stands.
    for (const auto& w : wijzigingen) {
        // SQL cannot bind a column name as a parameter, so it is joined into the text; it comes
        // from this file's constants, never from the request. The value and the kind are bound.
        auto s = db.prepare("UPDATE etiketinstellingen SET " + std::string(w.kolom) + " = ?1 WHERE Soort = ?2");
        if (!s) return fout(s.error());
        s->bind_json(1, w.waarde);
        s->bind(2, soort);
        if (auto r = s->uitvoeren(); !r) return fout(r.error());
    }
    // Reading back shows the screen what was really stored, with adjusted values and changes from
    // other workstations included.
    return etiket_instellingen(db);
}

}  // namespace vz
