/*
 * Reads and saves a company's layout with its logos, and turns stored images into data URIs. A
 * save checks the template and the colour before it opens a transaction, writes the layout row
 * and, when given, the logo rows, clears unused logos, commits and answers with a fresh read. An
 * uploaded logo is stored on its own and answered with its id; a later save has to name that id to
 * link it to a layout. Until then the logo counts as unused, and a save for whichever company
 * removes it.
 */
#include "document/opmaak.h"

#include <cmath>
#include <limits>

#include <sqlite3.h>

#include "document/eigen_sjablonen.h"
#include "document/formaat.h"
#include "document/ingebouwd.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/afbeeldingsoort.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal kOnbekend{"Onbekend sjabloon: {id}", "Unknown template: {id}", "Unbekannte Vorlage: {id}"};
constexpr Drietal kKleur{"De kleur moet een kleurcode zijn zoals #1f5ea8.",
                         "The colour must be a colour code such as #1f5ea8.",
                         "Die Farbe muss ein Farbcode sein, z. B. #1f5ea8."};
constexpr Drietal kBedrijfWeg{"Dit bedrijf bestaat niet meer.", "This company no longer exists.",
                              "Diese Firma existiert nicht mehr."};
constexpr Drietal kLogoWeg{"Dit logo bestaat niet meer.", "This logo no longer exists.", "Dieses Logo existiert nicht mehr."};
// SQLite's refusal of a reference to a row that is not there.
bool verwijzing_weg(const std::string& e) { return e.find("FOREIGN KEY constraint failed") != std::string::npos; }
constexpr Drietal kLogoOpslaan{"Logo opslaan: {e}", "Saving logo: {e}", "Logo speichern: {e}"};
constexpr Drietal kLogoTeGroot{
    "Dit logo is groter dan 4 MB; kies een kleinere afbeelding (een logo van 100 tot 300 kB is ruim genoeg).",
    "This logo is larger than 4 MB; choose a smaller image (a logo of 100 to 300 kB is plenty).",
    "Dieses Logo ist größer als 4 MB; wählen Sie ein kleineres Bild (ein Logo von 100 bis 300 kB reicht völlig)."};
constexpr Drietal kGeenAfbeelding{"Dit bestand is geen afbeelding (PNG, JPEG, GIF, SVG, WebP of BMP).",
                                  "This file is not an image (PNG, JPEG, GIF, SVG, WebP or BMP).",
                                  "Diese Datei ist kein Bild (PNG, JPEG, GIF, SVG, WebP oder BMP)."};

// An integer JSON number within the signed 64-bit range (a fraction does not count).
std::optional<std::int64_t> geheel(const Json* v) {
    // Accepts a null pointer so that the result of lid can be passed straight in: a missing member
    // and one of the wrong type both give none.
    if (!v) return std::nullopt;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        // Compared before the cast, which would make a value above 9223372036854775807 negative.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

// Null both for a missing key and for a value that is no object, so callers need no check of their
// own. The pointer refers into the given object and is valid only as long as that is.
const Json* lid(const Json& o, std::string_view k) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}

// The printed height: a number limited to 5..60 mm, 20 when missing or not a number.
double hoogte_van(const Json* v) {
    if (!v || !v->is_number()) return 20.0;
    double h = v->get<double>();
    // NaN compares false with both limits, so the clamp would let it through. Of ordinary numbers,
    // 2 becomes 5 and 75 becomes 60.
    if (std::isnan(h)) return 20.0;
    return std::clamp(h, 5.0, 60.0);
}

bool is_kleurcode(std::string_view k) {
    // Accepts # and six hex digits in lower case only, so the caller lower-cases first. The short
    // form #fff fails on its length.
    if (k.size() != 7 || k[0] != '#') return false;
    for (char c : k.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string data_uri(std::string_view mime, std::span<const std::uint8_t> bytes) {
    std::string uit = "data:";
    uit += mime;
    uit += ";base64,";
    uit += base64_coderen(bytes);
    return uit;
}

Uitkomst<Json> opmaak(Db& db, std::int64_t company) {
    // These values stand when the company has no layout row; a row replaces both.
    std::string sjabloon = "zev", kleur(STANDAARD_KLEUR);
    {
        auto s = db.prepare("SELECT Sjabloon, Kleur FROM opmaak WHERE CompanyID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, company);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) {
            sjabloon = s->tekst(0);
            kleur = s->tekst(1);
        }
    }
    Json logos = Json::array();
    {
        // Sorting by place puts kop before voet, and the position orders the logos within each.
        auto s = db.prepare(
            "SELECT o.Plek, o.Volgorde, o.Hoogte, l.LogoID, l.Naam, l.Mime, l.Data\n"
            "  FROM opmaaklogo o JOIN logo l ON l.LogoID = o.LogoID\n"
            "  WHERE o.CompanyID = ?1 ORDER BY o.Plek, o.Volgorde");
        if (!s) return fout(s.error());
        s->bind(1, company);
        for (;;) {
            auto r = s->stap();
            if (!r || !*r) break;
            auto data = s->blob(6);
            logos.push_back({{"plek", s->tekst(0)},
                             {"volgorde", s->geheel(1)},
                             {"hoogte", s->getal(2)},
                             {"logoId", s->geheel(3)},
                             {"naam", kolom_als_tekst(*s, 4)},
                             {"src", data_uri(s->tekst(5), data)}});
        }
    }
    // The template id in the answer is the one sjabloon_bron resolves the stored name to, not the
    // raw column.
    return Json{{"companyId", company},
                {"kleur", kleur},
                {"logos", logos},
                {"sjabloon", sjabloon_bron(db, sjabloon).id},
                {"sjablonen", sjablonen_en_documenten(db)}};
}

Uitkomst<std::int64_t> logos_opruimen(Db& db) {
    // When no layout has a logo the inner list is empty, NOT IN holds for every row, and the whole
    // image store is cleared.
    auto r = db.uitvoeren("DELETE FROM logo WHERE LogoID NOT IN (SELECT LogoID FROM opmaaklogo)");
    if (!r) return fout(r.error());
    // Read directly after the DELETE, since a later statement that changes rows would replace the
    // count.
    return static_cast<std::int64_t>(db.wijzigingen());
}

Uitkomst<Json> opmaak_opslaan(Db& db, const Json& args) {
    // The only top-level field without a fallback: a missing or non-text template becomes zev, and
    // a missing colour the standard one.
    auto company = geheel(lid(args, "companyId"));
    if (!company) return fout(std::string("companyId ontbreekt"));

    const Json* sj = lid(args, "sjabloon");
    std::string sjabloon = sj && sj->is_string() ? sj->get<std::string>() : std::string("zev");
    bool bekend = false;
    // The id of a user's own template is looked up in the table, another name among the built-in
    // ones. A failed query leaves the template unknown, so the save is refused instead of storing
    // an unchecked id.
    if (auto n = eigen_sjabloon_id(sjabloon)) {
        if (auto s = db.prepare("SELECT COUNT(*) FROM sjabloon WHERE SjabloonID = ?1")) {
            s->bind(1, *n);
            auto r = s->stap();
            bekend = r && *r && s->geheel(0) > 0;
        }
    } else {
        bekend = is_ingebouwd_id(sjabloon);
    }
    if (!bekend) return fout(tekst_format(kOnbekend, {{"id", sjabloon}}));

    const Json* kl = lid(args, "kleur");
    std::string kleur = kl && kl->is_string() ? kl->get<std::string>() : std::string(STANDAARD_KLEUR);
    // Lower-cased before the check, so #1F5EA8 is accepted and stored as #1f5ea8.
    for (char& c : kleur)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!is_kleurcode(kleur)) return fout(std::string(tekst(kKleur)));

    // Any failure below returns before commit: the transaction rolls everything back,
    // the layout row included.
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    // One statement serves both the first save and later ones. A refused reference is answered as
    // a company that is gone; another error keeps its own text.
    if (auto r = db.uitvoeren("INSERT INTO opmaak (CompanyID, Sjabloon, Kleur) VALUES (?1, ?2, ?3)\n"
                              "  ON CONFLICT (CompanyID) DO UPDATE SET Sjabloon = excluded.Sjabloon, Kleur = excluded.Kleur",
                              *company, sjabloon, kleur);
        !r)
        return fout(verwijzing_weg(r.error()) ? std::string(tekst(kBedrijfWeg)) : r.error());
    const Json* logos = lid(args, "logos");
    // Without an array the stored logos stay as they are, while an empty array removes them all
    // from this layout.
    if (logos && logos->is_array()) {
        if (auto r = db.uitvoeren("DELETE FROM opmaaklogo WHERE CompanyID = ?1", *company); !r) return fout(r.error());
        // Positions are counted per place, from 1, in the order received: voet, kop, voet gives
        // voet 1, kop 1, voet 2. A position in the entry itself is not read, and a place other
        // than the text voet counts as kop.
        std::int64_t kop = 0, voet = 0;
        for (const auto& e : *logos) {
            const Json* p = lid(e, "plek");
            bool is_voet = p && p->is_string() && p->get_ref<const std::string&>() == "voet";
            std::int64_t volgorde = is_voet ? ++voet : ++kop;
            double hoogte = hoogte_van(lid(e, "hoogte"));
            auto logo = geheel(lid(e, "logoId"));
            if (!logo) return fout(std::string("logoId ontbreekt"));
            auto r = db.uitvoeren("INSERT INTO opmaaklogo (CompanyID, Plek, Volgorde, LogoID, Hoogte) VALUES (?1, ?2, ?3, ?4, ?5)",
                                  *company, is_voet ? "voet" : "kop", volgorde, *logo, hoogte);
            // The layout row of this company went in just before, so a refused reference is put
            // down to the logo.
            if (!r && verwijzing_weg(r.error())) return fout(std::string(tekst(kLogoWeg)));
            if (!r) return fout(tekst_format(kLogoOpslaan, {{"e", r.error()}}));
        }
    }
    // Runs after the new rows are in, because a logo linked by this save would otherwise still
    // count as unused and be deleted. It stays inside the transaction, so a failed commit brings
    // the logos back.
    if (auto r = logos_opruimen(db); !r) return fout(r.error());
    // SQLite checks deferred foreign keys only at commit, so a refused reference can still surface
    // here.
    if (auto r = t.commit(); !r) return fout(verwijzing_weg(r.error()) ? std::string(tekst(kBedrijfWeg)) : r.error());
    return opmaak(db, *company);
}

Uitkomst<Json> logo_toevoegen(Db& db, std::string_view naam, std::string_view data) {
    auto bytes = base64_decoderen(witruimte_bijknippen(data));
    if (!bytes) return fout("Logo: " + bytes.error());
    // Measured after decoding, so the limit applies to the image and not to its Base64 text, which
    // is a third longer. Exactly 4194304 bytes still passes.
    if (bytes->size() > LOGO_MAX_BYTES) return fout(std::string(tekst(kLogoTeGroot)));
    auto soort = afbeelding_soort(*bytes);
    if (!soort) return fout(std::string(tekst(kGeenAfbeelding)));
    // The kind is read from the content, not from the name. Bytes before the offset it reports are
    // left out of both the stored image and the answer.
    std::span<const std::uint8_t> beeld(bytes->data() + soort->offset, bytes->size() - soort->offset);
    if (auto r = db.uitvoeren("INSERT INTO logo (Naam, Mime, Data) VALUES (?1, ?2, ?3)", naam, soort->mime, Blob{beeld}); !r)
        return fout(r.error());
    return Json{{"logoId", db.laatste_id()}, {"naam", naam}, {"src", data_uri(soort->mime, beeld)}};
}

std::optional<Json> logo_gegevens(Db& db, const Json& entry) {
    // Nothing is reported as an error here: a bad id, a failed query and a missing row all give no
    // logo.
    auto id = geheel(lid(entry, "logoId"));
    if (!id) return std::nullopt;
    auto s = db.prepare("SELECT Mime, Data, Naam FROM logo WHERE LogoID = ?1");
    if (!s) return std::nullopt;
    s->bind(1, *id);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    const Json* p = lid(entry, "plek");
    auto data = s->blob(1);
    // A text is passed on unchanged, and anything else becomes kop.
    return Json{{"plek", p && p->is_string() ? *p : Json("kop")},
                {"hoogte", hoogte_van(lid(entry, "hoogte"))},
                {"src", data_uri(s->tekst(0), data)},
                {"naam", kolom_als_tekst(*s, 2)}};
}

}  // namespace vz
