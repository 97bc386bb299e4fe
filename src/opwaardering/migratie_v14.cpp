// Step 13 -> 14: the calendar settings move into agendainstellingen.
#include "opwaardering/agenda_v13.h"
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Carries three yes/no settings from one row of calendersettings into row 1 of agendainstellingen
// and then drops the old table. Each setting is read as yes, no or unknown, and an unknown one
// gets its own default at the end. Reading comes first and dropping last, with the version set in
// the same batch as the drop.
Uitkomst<Stapverslag> migratie_v14(Db& db) {
    const std::string L = "Agenda-instellingen (";
    std::optional<std::int64_t> kaarten, verjaardag, herinnering;
    auto heeft = stap::kolom(db, "calendersettings", "IsUseReminders");
    if (!heeft) return fout(L + "lezen): " + heeft.error());
    // Without IsUseReminders nothing is read, even if the other two columns exist, and all three
    // settings take their defaults.
    if (*heeft) {
        const auto kk = stap::kolommen(db, "calendersettings");
        // A missing column is selected as NULL and so becomes unknown. If there are several rows,
        // the one with the lowest UniquePK, or rowid without that column, decides.
        auto sql = fmt::format("SELECT {}, {}, IsUseReminders FROM calendersettings ORDER BY {} LIMIT 1",
                               stap::kolom_of(kk, "calendersettings", "IsAddCardToCalendar", "NULL"),
                               stap::kolom_of(kk, "calendersettings", "IsShowVerjaardagInCalender", "NULL"),
                               stap::kolom_of(kk, "calendersettings", "UniquePK", "rowid"));
        auto s = db.prepare(sql);
        if (!s) return fout(L + "lezen): " + s.error());
        auto r = s->stap();
        if (!r) return fout(L + "lezen): " + r.error());
        if (*r) {
            // A legacy yes/no may be stored as -1 or as text; anything that is not no counts.
            auto lees = [&](int c) -> std::optional<std::int64_t> {
                if (s->is_null(c)) return std::nullopt;
                std::string t = s->tekst(c);
                for (auto& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                // Text is compared by its lower-case spelling and other types by value, so
                // 'False', '0' and 0.0 are no while -1 is yes.
                if (t == "false" || t == "f" || t == "0" || (s->soort(c) != Kolomsoort::tekst && s->getal(c) == 0)) return 0;
                return 1;
            };
            kaarten = lees(0);
            verjaardag = lees(1);
            herinnering = lees(2);
        }
    }
    if (auto r = agenda_tabellen_v13(db); !r) return fout(r.error());
    // Unknown means on for due dates and reminders but off for birthdays: an empty
    // calendersettings gives 1, 0, 1.
    std::int64_t vervaldata = (kaarten && *kaarten == 0) ? 0 : 1;
    std::int64_t verjaardagen = (verjaardag && *verjaardag != 0) ? 1 : 0;
    std::int64_t herinneringen = (herinnering && *herinnering == 0) ? 0 : 1;
    // This only updates, so row 1 must exist once agenda_tabellen_v13 has run.
    auto w = stap::wijzig(db, L + "schrijven): ",
                          "UPDATE agendainstellingen SET VervaldataTonen = ?1, VerjaardagenTonen = ?2, "
                          "HerinneringenTonen = ?3 WHERE ID = 1",
                          vervaldata, verjaardagen, herinneringen);
    if (!w) return fout(w.error());
    std::string opruimen = "PRAGMA user_version = 14;";
    auto heeft_calendersettings = stap::tabel(db, L + "tabellen): ", "calendersettings");
    if (!heeft_calendersettings) return fout(heeft_calendersettings.error());
    // The drop is added only when the table is there, because a plain DROP TABLE fails on a
    // missing one.
    if (*heeft_calendersettings) opruimen = "DROP TABLE calendersettings;" + opruimen;
    db.cache_legen();
    if (auto r = stap::batch(db, opruimen, L + "opruimen): "); !r) return fout(r.error());
    return Json{{"versie", 14},
                {"vervaldata", vervaldata == 1},
                {"verjaardagen", verjaardagen == 1},
                {"herinneringen", herinneringen == 1}};
}

}  // namespace vz
