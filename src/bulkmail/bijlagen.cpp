#include "bulkmail/bijlagen.h"

#include <fmt/format.h>

#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

Uitkomst<void> wijziging_stempelen(Db& db, std::string_view door, std::int64_t id) {
    return db.uitvoeren("UPDATE bulkmails SET GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?2 WHERE ID = ?1",
                        id, door);
}

Uitkomst<std::int64_t> geheel(Stmt& s) {
    auto r = s.stap();
    if (!r) return fout(r.error());
    return *r ? s.geheel(0) : 0;
}

// The first of name, "stem (2).ext", "stem (3).ext", ... that the mail does not hold yet.
Uitkomst<std::string> vrije_naam(Db& db, std::int64_t id, const std::string& naam) {
    const auto punt = naam.rfind('.');
    const bool met_extensie = punt != std::string::npos && punt > 0;
    const std::string stam = met_extensie ? naam.substr(0, punt) : naam;
    const std::string extensie = met_extensie ? naam.substr(punt) : std::string();
    std::string kandidaat = naam;
    for (std::int64_t teller = 1;;) {
        auto s = db.prepare("SELECT COUNT(*) FROM bulkmailbijlagen WHERE BulkmailID = ?1 AND Naam = ?2 COLLATE NOCASE");
        if (!s) return fout(s.error());
        s->binden(id, kandidaat);
        auto n = geheel(*s);
        if (!n) return fout(n.error());
        if (*n == 0) return kandidaat;
        kandidaat = fmt::format("{} ({}){}", stam, ++teller, extensie);
    }
}

}  // namespace

Uitkomst<Json> bulkmail_bijlagen_lijst(Db& db, std::int64_t id) {
    auto s = db.prepare(
        "SELECT Naam, length(Inhoud) FROM bulkmailbijlagen WHERE BulkmailID = ?1 ORDER BY Naam COLLATE NOCASE");
    if (!s) return fout(s.error());
    s->bind(1, id);
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back({{"naam", s->tekst(0)}, {"grootte", s->geheel(1)}});
    }
    return uit;
}

Uitkomst<BulkmailBijlagen> bulkmail_bijlagen_laden(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT Naam, Inhoud FROM bulkmailbijlagen WHERE BulkmailID = ?1 ORDER BY Naam COLLATE NOCASE");
    if (!s) return fout(s.error());
    s->bind(1, id);
    BulkmailBijlagen uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.emplace_back(s->tekst(0), s->blob(1));
    }
    return uit;
}

Uitkomst<Json> bulkmail_bijlage_toevoegen(Db& db, std::string_view door, std::int64_t id, std::string_view naam,
                                          const std::vector<std::uint8_t>& inhoud) {
    if (auto g = bulkmail_bewerkbaar(db, id); !g) return fout(g.error());
    const std::string schoon(witruimte_bijknippen(bestandsnaam_opschonen(naam)));
    if (schoon.empty() || inhoud.empty())
        return fout(std::string(tekst({"Een lege bijlage kan niet.", "An empty attachment is not possible.",
                                       "Ein leerer Anhang ist nicht möglich."})));
    auto som = db.prepare("SELECT IFNULL(SUM(length(Inhoud)), 0) FROM bulkmailbijlagen WHERE BulkmailID = ?1");
    if (!som) return fout(som.error());
    som->bind(1, id);
    auto nu = geheel(*som);
    if (!nu) return fout(nu.error());
    const std::int64_t totaal = *nu + static_cast<std::int64_t>(inhoud.size());
    if (totaal > BULKMAIL_BIJLAGEN_MAX)
        return fout(tekst_format(
            {"De bijlagen worden samen te groot ({mb} MB): hooguit 7 MB per e-mail, anders komt hij bij veel "
             "ontvangers niet aan.",
             "The attachments together become too large ({mb} MB): at most 7 MB per email, otherwise it will not "
             "arrive for many recipients.",
             "Die Anhänge werden zusammen zu groß ({mb} MB): höchstens 7 MB pro E-Mail, sonst kommt sie bei vielen "
             "Empfängern nicht an."},
            {{"mb", fmt::format("{:.1f}", static_cast<double>(totaal) / 1048576.0)}}));
    auto vrij = vrije_naam(db, id, schoon);
    if (!vrij) return fout(vrij.error());
    if (auto r = db.uitvoeren("INSERT INTO bulkmailbijlagen (BulkmailID, Naam, Inhoud) VALUES (?1, ?2, ?3)", id, *vrij,
                              Blob{inhoud});
        !r)
        return fout(r.error());
    if (auto r = wijziging_stempelen(db, door, id); !r) return fout(r.error());
    auto lijst = bulkmail_bijlagen_lijst(db, id);
    if (!lijst) return fout(lijst.error());
    return Json{{"bijlagen", std::move(*lijst)}, {"naam", std::move(*vrij)}};
}

Uitkomst<Json> bulkmail_bijlage_verwijderen(Db& db, std::string_view door, std::int64_t id, std::string_view naam) {
    if (auto g = bulkmail_bewerkbaar(db, id); !g) return fout(g.error());
    if (auto r = db.uitvoeren("DELETE FROM bulkmailbijlagen WHERE BulkmailID = ?1 AND Naam = ?2 COLLATE NOCASE", id, naam);
        !r)
        return fout(r.error());
    if (auto r = wijziging_stempelen(db, door, id); !r) return fout(r.error());
    auto lijst = bulkmail_bijlagen_lijst(db, id);
    if (!lijst) return fout(lijst.error());
    return Json{{"bijlagen", std::move(*lijst)}};
}

}  // namespace vz
