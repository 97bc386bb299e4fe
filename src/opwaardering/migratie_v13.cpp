// Step 12 -> 13: calendar reminders move from bits and columns of `calender` into
// agendaherinneringen.
#include <cmath>
#include <cstring>

#include "opwaardering/agenda_v13.h"
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

// Gives each selected appointment that has a start a row in agendaherinneringen, then wipes the
// old reminder fields from calender. The rows are read into memory first, the minutes, next moment
// and handled-until day are worked out per row, and one closing batch clears the fields and sets
// the version. That order is needed because the cleanup erases what the read depends on. Its
// condition is also wider than the read's, so it clears reminder fields on rows that got no
// reminder.
Uitkomst<Stapverslag> migratie_v13(Db& db) {
    const std::string L = "Herinneringen van de agenda (";
    if (auto r = agenda_tabellen_v13(db); !r) return fout(r.error());
    struct Rij {
        std::int64_t id, soort;
        std::optional<double> start, herinnering, minuten;
        std::string info;
        bool heeft_info;
    };
    std::vector<Rij> rijen;
    {
        auto s = db.prepare(
            "SELECT ID, IFNULL(EventType, 0), Start, ReminderDate, ReminderMinutesBeforeStart, RecurrenceInfo "
            "FROM calender WHERE (IFNULL(Options, 0) & 4) <> 0 AND IFNULL(EventType, 0) IN (0, 1, 4) "
            "AND (CalenderResourceID IS NULL OR CalenderResourceID = '') ORDER BY ID");
        if (!s) return fout(L + "lezen): " + s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(L + "lezen): " + r.error());
            if (!*r) break;
            // Keeps NULL apart from 0, since 0 minutes before the start is a valid reminder.
            auto opt = [&](int c) -> std::optional<double> {
                if (s->is_null(c)) return std::nullopt;
                return s->getal(c);
            };
            Rij rij{s->geheel(0), s->geheel(1), opt(2), opt(3), opt(4), {}, s->soort(5) == Kolomsoort::blob};
            if (rij.heeft_info) rij.info = s->tekst(5);
            rijen.push_back(std::move(rij));
        }
    }
    std::int64_t herinneringen = 0, teruggerekend = 0;
    for (const auto& rij : rijen) {
        if (!rij.start) continue;
        std::int64_t minuten;
        // Stored minutes count from 0 up to 525600, which is 365 days; a fraction is cut off.
        if (rij.minuten && *rij.minuten >= 0 && *rij.minuten <= 525600) {
            minuten = static_cast<std::int64_t>(*rij.minuten);
        } else {
            ++teruggerekend;
            minuten = 15;
            // Days times 1440 gives minutes: a start of 45000.5 and a reminder 0.0104167 day
            // earlier give 15. A missing reminder, one after the start or one more than 20160
            // minutes (14 days) ahead leaves the default of 15. Both outcomes count as
            // teruggerekend.
            if (rij.herinnering) {
                double m = std::round((*rij.start - *rij.herinnering) * 1440.0);  // halves away from zero
                if (std::isfinite(m) && m >= 0 && m <= 20160) minuten = static_cast<std::int64_t>(m);
            }
        }
        double volgende = rij.herinnering ? *rij.herinnering : *rij.start;
        std::optional<std::int64_t> tot;
        if (rij.soort == 1) {
            // The day before the start, so the start day itself is not yet handled: 45000.5 gives
            // 44999.
            std::int64_t t = static_cast<std::int64_t>(std::floor(*rij.start)) - 1;
            // Only a blob of exactly 40 bytes is read. Its last four bytes form a little-endian
            // signed day number, so C8 AF 00 00 is 45000, and it replaces t only when it is later.
            if (rij.heeft_info && rij.info.size() == 40) {
                std::int32_t eerste;
                unsigned char b[4];
                std::memcpy(b, rij.info.data() + 36, 4);
                eerste = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                                   (static_cast<std::uint32_t>(b[2]) << 16) |
                                                   (static_cast<std::uint32_t>(b[3]) << 24));
                if (eerste > t) t = eerste;
            }
            tot = t;
        }
        auto r = stap::wijzig(db, L + "schrijven): ",
                              "INSERT INTO agendaherinneringen (ID, Minuten, Volgende, AfgehandeldTot) VALUES (?1, ?2, ?3, ?4)",
                              rij.id, minuten, volgende, tot);
        if (!r) return fout(r.error());
        ++herinneringen;
    }
    // Only the bit with value 4 is cleared; the other bits in Options stay as they are.
    if (auto r = stap::batch(db,
                             "UPDATE calender SET Options = IFNULL(Options, 0) & ~4, ReminderDate = NULL, "
                             "ReminderMinutesBeforeStart = NULL WHERE (IFNULL(Options, 0) & 4) <> 0 "
                             "OR ReminderDate IS NOT NULL OR ReminderMinutesBeforeStart IS NOT NULL;"
                             "PRAGMA user_version = 13;",
                             L + "opruimen): ");
        !r)
        return fout(r.error());
    return Json{{"versie", 13}, {"herinneringen", herinneringen}, {"minutenTeruggerekend", teruggerekend}};
}

}  // namespace vz
