#include "kern/modules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kern/instellingen.h"

namespace vz {

namespace {

// The settings table may come from an older version without its one row.
Uitkomst<void> opslag_zorgen(Db& db) { return instellingenrij_zorgen(db, "config"); }

// A yes/no query whose failure (a missing table, for instance) counts as no.
bool ja(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return false;
    auto r = s->stap();
    return r && *r && s->geheel(0) != 0;
}

std::int64_t orderbevestigingen(Db& db) {
    auto s = db.prepare("SELECT COUNT(*) FROM cards WHERE CardType = 4");
    if (!s) return 0;
    auto r = s->stap();
    return (r && *r) ? s->geheel(0) : 0;
}

bool peppol_in_gebruik(Db& db) {
    return ja(db,
              "SELECT EXISTS (SELECT 1 FROM peppol WHERE IFNULL(GecontroleerdBtw, '') <> '' OR "
              "IFNULL(SleutelUitVeldorix, '') <> '')") ||
           ja(db, "SELECT EXISTS (SELECT 1 FROM peppolcards)") || ja(db, "SELECT EXISTS (SELECT 1 FROM peppolinbox)") ||
           ja(db,
              "SELECT EXISTS (SELECT 1 FROM company y JOIN landen l ON l.ID = y.LandID WHERE "
              "UPPER(TRIM(l.CountryLetterCode)) = 'BE')");
}

Json antwoord(Db& db, const Json& opgeslagen) {
    const std::int64_t n = orderbevestigingen(db);
    Json m = Json::object();
    std::optional<bool> peppol;
    for (auto sleutel : MODULE_SLEUTELS) {
        const std::string k(sleutel);
        auto it = opgeslagen.find(k);
        if (it != opgeslagen.end() && it->is_boolean()) {
            m[k] = it->get<bool>();
        } else if (sleutel == "orders") {
            m[k] = n > 0;
        } else if (sleutel == "peppol") {
            if (!peppol) peppol = peppol_in_gebruik(db);
            m[k] = *peppol;
        } else {
            m[k] = true;
        }
    }
    Json a = Json::object();
    a["modules"] = std::move(m);
    a["orderbevestigingen"] = n;
    return a;
}

}  // namespace

bool module_naam_geldig(std::string_view sleutel) {
    return std::find(MODULE_SLEUTELS.begin(), MODULE_SLEUTELS.end(), sleutel) != MODULE_SLEUTELS.end();
}

Json modules_lezen(Db& db) {
    auto s = db.prepare("SELECT IFNULL(ModulesZichtbaar, '') FROM config LIMIT 1");
    if (!s) return Json::object();
    auto r = s->stap();
    if (!r || !*r) return Json::object();
    Json j = Json::parse(s->tekst(0), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Json::object();
    return j;
}

Uitkomst<Json> modules(Db& db) {
    if (auto z = opslag_zorgen(db); !z) return fout(z.error());
    return antwoord(db, modules_lezen(db));
}

Uitkomst<Json> modules_opslaan(Db& db, const Json& args) {
    if (auto z = opslag_zorgen(db); !z) return fout(z.error());
    Json opgeslagen = modules_lezen(db);
    if (args.is_object()) {
        auto it = args.find("modules");
        if (it != args.end() && it->is_object()) {
            for (auto sleutel : MODULE_SLEUTELS) {
                auto w = it->find(std::string(sleutel));
                if (w != it->end() && w->is_boolean()) opgeslagen[std::string(sleutel)] = w->get<bool>();
            }
        }
    }
    Json schoon = Json::object();
    for (auto& [k, v] : opgeslagen.items())
        if (module_naam_geldig(k)) schoon[k] = v;
    if (auto u = db.uitvoeren("UPDATE config SET ModulesZichtbaar = ?1", schoon.dump()); !u) return fout(u.error());
    return antwoord(db, schoon);
}

}  // namespace vz
