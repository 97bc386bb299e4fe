// Step 25 -> 26: the texts printed under reminders, demands and notices of default go.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

Uitkomst<Stapverslag> migratie_v26(Db& db) {
    const std::string L = "Teksten onder de factuur: ";
    Json weg = Json::array();
    // Constant names only: the drop statement is one of three fixed texts.
    static constexpr std::pair<std::string_view, std::string_view> KOLOMMEN[] = {
        {"TekstHerinnering", "ALTER TABLE reportlanguage DROP COLUMN TekstHerinnering"},
        {"TekstAanmaning", "ALTER TABLE reportlanguage DROP COLUMN TekstAanmaning"},
        {"TekstIngebrekestelling", "ALTER TABLE reportlanguage DROP COLUMN TekstIngebrekestelling"},
    };
    for (const auto& [naam, sql] : KOLOMMEN) {
        auto k = stap::kolom(db, "reportlanguage", naam);
        if (!k) return fout(L + k.error());
        if (!*k) continue;
        db.cache_legen();
        if (auto r = stap::batch(db, sql, L); !r) return fout(r.error());
        weg.push_back(naam);
    }
    if (auto r = stap::versie(db, 26, "Teksten onder de factuur (versie): "); !r) return fout(r.error());
    return Json{{"stap", "tekst onder factuur weg"}, {"kolommen", weg}};
}

}  // namespace vz
