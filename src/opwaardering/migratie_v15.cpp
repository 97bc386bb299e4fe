// Step 14 -> 15: the integer colours of appointments become labels.
#include "opwaardering/agenda_v13.h"
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Replaces the colour number on appointments without a resource by a reference to a label of that
// colour. The distinct colours are collected first; for each one a matching label is looked up or
// made, and the appointments are pointed at it. Only then is LabelColor emptied, since the updates
// find their rows by it.
Uitkomst<Stapverslag> migratie_v15(Db& db) {
    const std::string L = "Labels van de agenda (";
    if (auto r = agenda_tabellen_v13(db); !r) return fout(r.error());
    constexpr std::string_view EIGEN = "(CalenderResourceID IS NULL OR CalenderResourceID = '')";
    std::vector<std::int64_t> kleuren;
    {
        auto s = db.prepare(
            "SELECT DISTINCT LabelColor FROM calender WHERE LabelColor IS NOT NULL AND LabelID IS NULL "
            "AND (CalenderResourceID IS NULL OR CalenderResourceID = '') ORDER BY LabelColor");
        if (!s) return fout(L + "lezen): " + s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(L + "lezen): " + r.error());
            if (!*r) break;
            // Values stored as text, real or blob are passed over, so the range check and shifts
            // below work on integers only.
            if (s->soort(0) == Kolomsoort::geheel) kleuren.push_back(s->geheel(0));
        }
    }
    std::int64_t afspraken = 0, nieuw = 0;
    for (auto waarde : kleuren) {
        if (waarde < 0 || waarde > 0xFFFFFF) continue;
        // The lowest byte is red and the highest blue, the reverse of the written order: 16711680
        // is 0xFF0000 and becomes #0000ff, while 255 becomes #ff0000.
        auto kleur = fmt::format("#{:02x}{:02x}{:02x}", waarde & 0xFF, (waarde >> 8) & 0xFF, (waarde >> 16) & 0xFF);
        std::optional<std::int64_t> label;
        {
            // When several labels share the colour, the one with the lowest Volgorde wins, and
            // then the lowest ID.
            auto s = db.prepare("SELECT ID FROM agendalabels WHERE Kleur = ?1 ORDER BY Volgorde, ID LIMIT 1");
            if (!s) return fout(L + "lezen): " + s.error());
            s->bind(1, kleur);
            auto r = s->stap();
            if (!r) return fout(L + "lezen): " + r.error());
            if (*r) label = s->geheel(0);
        }
        if (!label) {
            // A new label goes to the end of the list, at Volgorde 1 if the table is empty, and is
            // named after its colour, such as "Kleur #0000ff".
            auto r = stap::wijzig(db, L + "schrijven): ",
                                  "INSERT INTO agendalabels (Naam, Kleur, Volgorde) "
                                  "VALUES (?1, ?2, (SELECT IFNULL(MAX(Volgorde), 0) + 1 FROM agendalabels))",
                                  "Kleur " + kleur, kleur);
            if (!r) return fout(r.error());
            label = db.laatste_id();
            ++nieuw;
        }
        auto n = stap::wijzig(db, L + "schrijven): ",
                              "UPDATE calender SET LabelID = ?1 WHERE LabelColor = ?2 "
                              "AND (CalenderResourceID IS NULL OR CalenderResourceID = '')",
                              *label, waarde);
        if (!n) return fout(n.error());
        afspraken += *n;
    }
    // Colours that were skipped above are emptied as well and get no label. Appointments that
    // carry a resource keep their LabelColor.
    if (auto r = stap::batch(db,
                             fmt::format("UPDATE calender SET LabelColor = NULL WHERE {}; PRAGMA user_version = 15;", EIGEN),
                             L + "opruimen): ");
        !r)
        return fout(r.error());
    return Json{{"versie", 15}, {"afspraken", afspraken}, {"nieuweLabels", nieuw}};
}

}  // namespace vz
