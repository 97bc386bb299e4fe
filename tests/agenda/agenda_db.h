// A new database for the calendar's opdrachten, with appointment rows written as the calendar
// writes them, and its opdrachten run through the dispatcher frame.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "agenda/afspraak_rij.h"
#include "agenda/arms_agenda.h"
#include "agenda/herhaling.h"
#include "db/staat.h"
#include "document/testdb.h"
#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "kern/taal.h"

namespace vz {
// Records in the fixtures are written as JSON.
inline void from_json(const Json& j, RecurrenceInfo& r) {
    r.Patroon = j.value("patroon", std::uint8_t{0});
    r.DagSoort = j.value("dagsoort", std::uint8_t{1});
    r.DagNummer = j.value("dagnummer", 1);
    r.WeekdagBits = j.value("weekdagbits", std::uint8_t{0});
    r.Interval = j.value("interval", 1);
    r.JaarInterval = j.value("jaarinterval", 1);
    r.Aantal = j.value("aantal", -1);
    r.Einddag = j.value("einddag", -1.0);
}
}  // namespace vz

namespace vz::test {

struct AgendaDb : TestDb {
    // One row of `calender`; returns its ID.
    std::int64_t afspraak(const Json& w) {
        const bool reeks = w.contains("herhaling");
        std::array<std::uint8_t, 40> blob{};
        if (reeks) blob = herhaling_naar_blob(w["herhaling"].get<RecurrenceInfo>());
        auto s = db.prepare(
            "INSERT INTO calender (Caption, Start, Finish, Options, EventType, ParentID, RecurrenceIndex, RecurrenceInfo, "
            "LabelID, ResourceID, CalenderResourceID, State) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 2)");
        EXPECT_TRUE(s);
        s->bind(1, w.value("titel", std::string("Afspraak")));
        s->bind(2, w.value("start", 0.0));
        s->bind(3, w.value("eind", w.value("start", 0.0) + 1.0 / 24));
        s->bind(4, w.value("options", std::int64_t{2}));
        s->bind(5, w.value("soort", std::int64_t{reeks ? 1 : 0}));
        s->bind_json(6, w.value("ouder", Json(nullptr)));
        s->bind(7, w.value("index", std::int64_t{-1}));
        if (reeks)
            s->bind(8, Blob{blob});
        else
            s->bind(8, nullptr);
        s->bind_json(9, w.value("label", Json(nullptr)));
        if (w.contains("resource")) {
            const std::string r = w["resource"];
            s->bind(10, Blob{std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(r.data()), r.size())});
        } else {
            s->bind(10, Blob{RESOURCE_0});
        }
        s->bind_json(11, w.value("bron", Json(nullptr)));
        EXPECT_TRUE(s->uitvoeren());
        return db.laatste_id();
    }
};

// The first column of the first row as text ("<geen>" without a row).
inline std::string db_waarde_in(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return s.error();
    auto r = s->stap();
    return r && *r ? s->tekst(0) : "<geen>";
}

// The dispatcher frame over the calendar's arms, on a database of its own.
struct AgendaArms {
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    std::int64_t nu = 1797400000;  // the fake clock, Unix seconds (not moved: the clock reads it here)
    explicit AgendaArms(Db db) {
        staat.reset(new DatabaseStaat{"", std::move(db), {}, nullptr, {}});
        registreer_agenda(arms);
        diensten.klok.seconden = [this] { return nu; };
    }
    AgendaArms(const AgendaArms&) = delete;
    AgendaArms& operator=(const AgendaArms&) = delete;
    Uitkomst<Json> vraag(std::string_view naam, const Json& args, std::string_view taal = "nl") {
        return met_taal(taal_code(taal),
                        [&] { return opdracht_uitvoeren(arms, diensten, *staat, Aanroeper{"s1", "Tester"}, naam, args); });
    }
    std::optional<std::string> gemeld(std::int64_t id = 0) { return sessie_register(*staat).laatste_wijziger("agenda", id); }
    Db& db() { return staat->db; }
};

}  // namespace vz::test

