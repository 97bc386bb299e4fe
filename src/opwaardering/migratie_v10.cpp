// Steps 9 -> 10, 10 -> 11 and 11 -> 12: stored settings texts and e-mail templates become
// rich text.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "opwaardering/tekstkolom.h"
#include "kern/rijk.h"
#include "kern/rtf.h"

namespace vz {

// Turns stored text columns into HTML in place and counts the rows it writes. tekstkolom_omzetten
// handles one column, while tabellen runs it over the first tables of the fixed list in alle() and
// adds up the counts per table. The steps to 10 and 12 go through tabellen, and the step to 11
// calls the converter directly for one column. Each step sets its schema version last, so a
// failure in a column returns before the version changes.
Uitkomst<std::int64_t> tekstkolom_omzetten(Db& db, std::string_view tabel, std::string_view kolom) {
    struct Rij {
        std::int64_t id;
        std::string bytes;
        bool blob;
    };
    // All rows are gathered before the first update, because SQLite does not define what a running
    // SELECT sees of rows changed underneath it.
    std::vector<Rij> rijen;
    auto lezen = fmt::format("SELECT rowid, \"{1}\" FROM \"{0}\" WHERE \"{1}\" IS NOT NULL", tabel, kolom);
    auto schrijven = fmt::format("UPDATE \"{0}\" SET \"{1}\" = ?2 WHERE rowid = ?1", tabel, kolom);
    {
        auto s = db.prepare(lezen);
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            Kolomsoort t = s->soort(1);
            rijen.push_back({s->geheel(0), (t == Kolomsoort::tekst || t == Kolomsoort::blob) ? s->tekst(1) : std::string{}, t == Kolomsoort::blob});
        }
    }
    std::int64_t n = 0;
    for (const auto& rij : rijen) {
        // Only valid UTF-8 text can be left alone here. Text that starts with {\rtf after any
        // white space goes on to the conversion, and so does text that rijk_schoon would change. A
        // blob is converted whatever it holds.
        if (!rij.blob && stap::is_utf8(rij.bytes)) {
            auto b = rij.bytes.find_first_not_of(" \t\r\n\f\v");
            bool rtf = b != std::string::npos && rij.bytes.compare(b, 5, "{\\rtf") == 0;
            if (!rtf && rijk_schoon(rij.bytes) == rij.bytes) continue;
        }
        std::string nieuw = rtf_naar_html(rij.bytes);
        // A blob is written back even when its bytes come out equal; a text with an equal result
        // is neither written nor counted.
        if (!rij.blob && nieuw == rij.bytes) continue;
        auto s = db.prepare(schrijven);
        if (!s) return fout(s.error());
        s->binden(rij.id, nieuw);
        if (auto r = s->uitvoeren(); !r) return fout(r.error());
        ++n;
    }
    return n;
}

namespace {

struct Kolommen {
    std::string_view tabel;
    std::vector<std::string_view> kolommen;
};

// The order matters: tabellen takes a prefix of this list, so 3 stops before templates and 4
// includes it.
const std::vector<Kolommen>& alle() {
    static const std::vector<Kolommen> lijst = {
        {"reportlanguage",
         {"DefaultIntroTekst", "DefaultAfsluitTekst", "DefaultFactuurVoetregel", "DefaultOfferteVoetregel",
          "IntroTekstHerinnering", "IntroTekstAanmaning", "IntroTekstIngebrekestelling", "TekstHerinnering",
          "TekstAanmaning", "TekstIngebrekestelling"}},
        {"companyvoorwaarden", {"Voorwaarden"}},
        {"emailfooter", {"FooterText"}},
        {"templates", {"Template"}},
    };
    return lijst;
}

Uitkomst<Json> tabellen(Db& db, std::size_t aantal, std::string_view label) {
    Json aantallen = Json::object();
    for (std::size_t i = 0; i < aantal; ++i) {
        const auto& t = alle()[i];
        std::int64_t som = 0;
        for (auto k : t.kolommen) {
            // Built before the calls so that either failure names the table and column it came
            // from.
            auto fouttekst = fmt::format("{} ({}.{}): ", label, t.tabel, k);
            auto heeft = stap::kolom(db, t.tabel, k);
            if (!heeft) return fout(fouttekst + heeft.error());
            // A column the file lacks is skipped, and its table is still reported, with 0 if
            // nothing else was converted.
            if (!*heeft) continue;
            auto n = tekstkolom_omzetten(db, t.tabel, k);
            if (!n) return fout(fouttekst + n.error());
            som += *n;
        }
        aantallen[std::string(t.tabel)] = som;
    }
    return aantallen;
}

}  // namespace

Uitkomst<Stapverslag> migratie_v10(Db& db) {
    auto a = tabellen(db, 3, "Instellingsteksten met opmaak");
    if (!a) return fout(a.error());
    if (auto r = stap::versie(db, 10, "Instellingsteksten met opmaak (versie): "); !r) return fout(r.error());
    return Json{{"versie", 10}, {"aantallen", *a}};
}

Uitkomst<Stapverslag> migratie_v11(Db& db) {
    const std::string L = "E-mailsjablonen met opmaak: ";
    std::int64_t n = 0;
    auto heeft = stap::kolom(db, "templates", "Template");
    if (!heeft) return fout(L + heeft.error());
    if (*heeft) {
        auto r = tekstkolom_omzetten(db, "templates", "Template");
        if (!r) return fout(L + r.error());
        n = *r;
    }
    if (auto r = stap::versie(db, 11, L); !r) return fout(r.error());
    return Json{{"versie", 11}, {"aantallen", {{"templates", n}}}};
}

// Goes over the three tables of step 10 again, plus templates; texts that already pass the checks
// unchanged are not rewritten.
Uitkomst<Stapverslag> migratie_v12(Db& db) {
    auto a = tabellen(db, 4, "RTF in instellingsteksten");
    if (!a) return fout(a.error());
    if (auto r = stap::versie(db, 12, "RTF in instellingsteksten (versie): "); !r) return fout(r.error());
    return Json{{"versie", 12}, {"aantallen", *a}};
}

}  // namespace vz
