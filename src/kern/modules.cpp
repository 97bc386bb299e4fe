/*
 * Decides which modules are visible from the choices stored as JSON in the config row, filled in
 * with defaults that depend on what each module reports. Reading and saving both first make sure
 * of the row and end in the same answer; a save merges the request into the stored choices before
 * writing.
 */
#include "kern/modules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kern/instellingen.h"

namespace vz {

namespace {

// The settings table may come from an older version without its one row.
Uitkomst<void> opslag_zorgen(Db& db) { return instellingenrij_zorgen(db, "config"); }

// What the module of `sleutel` reports; 0 without a provider.
std::int64_t stand(Db& db, const ModuleStanden& standen, std::string_view sleutel) {
    for (const auto& [k, f] : standen)
        if (k == sleutel) return f(db);
    return 0;
}

bool heeft_stand(const ModuleStanden& standen, std::string_view sleutel) {
    for (const auto& [k, f] : standen)
        if (k == sleutel) return true;
    return false;
}

Json antwoord(Db& db, const Json& opgeslagen, const ModuleStanden& standen) {
    // Asked once and used twice: for the default of "orders" and for the count in the answer.
    // Without a provider it is 0, so "orders" is then hidden by default.
    const std::int64_t n = stand(db, standen, "orders");
    Json m = Json::object();
    for (auto sleutel : MODULE_SLEUTELS) {
        const std::string k(sleutel);
        auto it = opgeslagen.find(k);
        // A stored boolean wins over the count: false with 12 orders stays hidden. A value of
        // another type counts as no choice.
        if (it != opgeslagen.end() && it->is_boolean()) {
            m[k] = it->get<bool>();
        } else if (sleutel == "orders") {
            m[k] = n > 0;
        } else if (heeft_stand(standen, sleutel)) {
            m[k] = stand(db, standen, sleutel) > 0;
        } else {
            // A module without a provider has no count to judge by, so it shows until someone
            // switches it off.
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
    // Parsed without exceptions: an empty or damaged text comes back discarded and is read as no
    // choices at all.
    Json j = Json::parse(s->tekst(0), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Json::object();
    return j;
}

Uitkomst<Json> modules(Db& db, const ModuleStanden& standen) {
    if (auto z = opslag_zorgen(db); !z) return fout(z.error());
    return antwoord(db, modules_lezen(db), standen);
}

Uitkomst<Json> modules_opslaan(Db& db, const Json& args, const ModuleStanden& standen) {
    // The UPDATE below has no row to change in an empty table and would store nothing.
    if (auto z = opslag_zorgen(db); !z) return fout(z.error());
    Json opgeslagen = modules_lezen(db);
    if (args.is_object()) {
        auto it = args.find("modules");
        if (it != args.end() && it->is_object()) {
            for (auto sleutel : MODULE_SLEUTELS) {
                // Keys that are absent or not boolean keep their stored choice, so a request may
                // carry just the modules it changes.
                auto w = it->find(std::string(sleutel));
                if (w != it->end() && w->is_boolean()) opgeslagen[std::string(sleutel)] = w->get<bool>();
            }
        }
    }
    // Rebuilt from the known keys, which drops stored names that are no longer modules.
    Json schoon = Json::object();
    for (auto& [k, v] : opgeslagen.items())
        if (module_naam_geldig(k)) schoon[k] = v;
    if (auto u = db.uitvoeren("UPDATE config SET ModulesZichtbaar = ?1", schoon.dump()); !u) return fout(u.error());
    return antwoord(db, schoon, standen);
}

}  // namespace vz
