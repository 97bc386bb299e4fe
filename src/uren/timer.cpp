/*
 * Keeps a running timer per owner as a row of `urentimers` and turns it into an hours entry when
 * it stops. uren_timer_start writes the row and replies through uren_timer, which reads it back;
 * uren_timer_stop deletes it and books the entry in one transaction. The start is written by
 * utc_moment and read by utc_lezen, so the two must agree on the layout of the text. Durations are
 * differences of Unix seconds; local time comes in when a moment is shown or booked.
 */
#include "uren/timer.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include <fmt/format.h>

#include "db/db.h"
#include "kern/kalender.h"
#include "uren/invoer.h"
#include "uren/tarieven.h"
#include "uren/uren.h"

namespace vz {

namespace {

// The days are rounded down, also before 1970, so that the rest stays within 0 to 86399. For -1
// this gives day -1 and rest 86399, thus 23:59:59; plain division would give day 0 and rest -1.
std::string utc_moment(std::int64_t unix) {
    const std::int64_t dagen = unix >= 0 ? unix / 86400 : (unix - 86399) / 86400;
    const std::int64_t rest = unix - dagen * 86400;
    const auto d = datum_van_dagen(dagen);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", d.jaar, d.maand, d.dag, rest / 3600, rest / 60 % 60, rest % 60);
}

// The moment of a stored start ("%Y-%m-%d %H:%M:%S", universal time) in Unix seconds.
std::int64_t utc_lezen(std::string_view t) {
    // Reads digits at a fixed place without checking them, relying on the layout that utc_moment
    // writes; a part beyond the end of the text counts as 0.
    auto n = [&](std::size_t van, std::size_t len) {
        std::int64_t v = 0;
        for (std::size_t i = van; i < van + len && i < t.size(); ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    return dagen_sinds_1970(n(0, 4), static_cast<unsigned>(n(5, 2)), static_cast<unsigned>(n(8, 2))) * 86400 +
           n(11, 2) * 3600 + n(14, 2) * 60 + n(17, 2);
}

std::tm lokaal(std::int64_t unix) {
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm m{};
    ::localtime_r(&t, &m);
    return m;
}

Json id_of_null(const Stmt& s, int c) { return s.is_null(c) ? Json(nullptr) : Json(s.geheel(c)); }

}  // namespace

Uitkomst<Json> uren_timer_start(Db& db, const Json& args, std::string_view naam, std::int64_t nu) {
    auto ref = uren_verwijzingen_controleren(db, args);
    if (!ref) return fout(ref.error());
    auto oms = uren_tekst_arg(args, "omschrijving", 512);
    if (!oms) return fout(oms.error());
    // A running timer keeps its start and takes the rest.
    auto w = db.uitvoeren(
        "INSERT INTO urentimers (Eigenaar, Start, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (Eigenaar) DO UPDATE SET KlantID = excluded.KlantID, "
        "LocatieID = excluded.LocatieID, ProjectID = excluded.ProjectID, MedewerkerID = excluded.MedewerkerID, "
        "Omschrijving = excluded.Omschrijving",
        naam, utc_moment(nu), ref->klant, ref->locatie, ref->project, ref->medewerker, *oms);
    if (!w) return fout(uren_fout(w.error()));
    // Read back rather than built from the arguments, so that a timer that was already running
    // reports its own start and not `nu`.
    return uren_timer(db, naam, nu);
}

Uitkomst<Json> uren_timer(Db& db, std::string_view naam, std::int64_t nu) {
    auto s = db.prepare(
        "SELECT t.Start, t.KlantID, IFNULL(k.Naam, ''), t.LocatieID, t.ProjectID, IFNULL(p.Naam, ''), t.MedewerkerID, "
        "t.Omschrijving FROM urentimers t LEFT JOIN klanten k ON k.KlantID = t.KlantID "
        "LEFT JOIN projecten p ON p.ID = t.ProjectID WHERE t.Eigenaar = ?1");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, naam);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    if (!*r) return Json(nullptr);
    const std::int64_t start = utc_lezen(s->tekst_zicht(0));
    return Json{{"start", lokaal_moment(start)},
                {"klantId", id_of_null(*s, 1)},
                {"klant", s->tekst(2)},
                {"locatieId", id_of_null(*s, 3)},
                {"projectId", id_of_null(*s, 4)},
                {"project", s->tekst(5)},
                {"medewerkerId", id_of_null(*s, 6)},
                {"omschrijving", s->tekst(7)},
                {"seconden", nu - start}};
}

Uitkomst<Json> uren_timer_stop(Db& db, const Json& args, std::string_view naam, std::int64_t nu) {
    Transactie t(db);
    if (t.beginfout()) return fout(uren_fout(*t.beginfout()));
    auto s = db.prepare("SELECT Start, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving FROM urentimers "
                        "WHERE Eigenaar = ?1");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, naam);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    if (!*r) return Json{{"id", nullptr}};
    const std::int64_t start = utc_lezen(s->tekst_zicht(0));
    auto optie = [&](int c) { return s->is_null(c) ? std::optional<std::int64_t>{} : std::optional(s->geheel(c)); };
    // Taken out of the row before it is deleted; the entry is built from these copies.
    const auto klant = optie(1), locatie = optie(2), project = optie(3), medewerker = optie(4);
    std::string oms = s->tekst(5);
    s->opnieuw();
    if (auto w = db.uitvoeren("DELETE FROM urentimers WHERE Eigenaar = ?1", naam); !w) return fout(uren_fout(w.error()));
    // A JSON false discards the timer; a missing key, null or the text "false" books the entry.
    // Without this commit the delete above would not last.
    if (args.is_object() && args.contains("opslaan") && args["opslaan"] == false) {
        if (auto c = t.commit(); !c) return fout(uren_fout(c.error()));
        return Json{{"uur", nullptr}};
    }

    auto a = db.prepare("SELECT Afronden FROM urenconfig WHERE ID = 1");
    if (!a) return fout(uren_fout(a.error()));
    auto ar = a->stap();
    if (!ar) return fout(uren_fout(ar.error()));
    // A step below 1 or a missing settings row counts as 1, which also keeps the rounding below
    // from dividing by zero.
    const std::int64_t stap = *ar ? std::max<std::int64_t>(a->geheel(0), 1) : 1;
    a->opnieuw();
    // First to the nearest minute and at least 1: 89 seconds give 1, 90 give 2, and a start later
    // than `nu` gives 1.
    const auto verstreken = std::max<std::int64_t>(std::llround(static_cast<double>(nu - start) / 60.0), 1);
    // Then up to a whole step: 61 minutes with a step of 15 give (61 + 14) / 15 = 5 steps, so 75.
    // The cap comes last, so it holds for the rounded value.
    const std::int64_t minuten = std::min<std::int64_t>((verstreken + stap - 1) / stap * stap, 1440);

    // The screen sends its description field; anything but a text keeps the timer's own.
    if (args.is_object() && args.contains("omschrijving") && args["omschrijving"].is_string())
        oms = uren_tekst_arg(args, "omschrijving", std::string::npos).value_or(oms);
    Json tarief;
    // A number in the arguments wins, a negative one counting as 0; otherwise the timer's own
    // project, customer and employee decide.
    if (auto g = uren_getal_arg(args, "tarief"))
        tarief = std::max(*g, 0.0);
    else {
        auto voorstel = uren_tarief(db, klant, project, medewerker);
        if (!voorstel) return fout(voorstel.error());
        tarief = (*voorstel)["uur"];
    }
    // Booked in local time: the start's date and time, and the end as the clock reads it that
    // many minutes after the start.
    const std::tm van = lokaal(start), tot = lokaal(start + minuten * 60);
    auto opt = [](const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); };
    const Json invoer{{"datum", fmt::format("{:04}-{:02}-{:02}", van.tm_year + 1900, van.tm_mon + 1, van.tm_mday)},
                      {"begin", tijd_tekst(van.tm_hour * 60 + van.tm_min)},
                      {"eind", tijd_tekst(tot.tm_hour * 60 + tot.tm_min)},
                      {"minuten", minuten},
                      {"klantId", opt(klant)},
                      {"locatieId", opt(locatie)},
                      {"projectId", opt(project)},
                      {"medewerkerId", opt(medewerker)},
                      {"omschrijving", oms},
                      {"tarief", tarief}};
    auto uur = uur_opslaan(db, invoer, naam, nu);
    // Returning before the commit keeps the delete from taking effect, so the timer runs on.
    if (!uur) return fout(uur.error());
    if (auto c = t.commit(); !c) return fout(uren_fout(c.error()));
    return Json{{"uur", {{"id", (*uur)["id"]}, {"minuten", minuten}}}};
}

}  // namespace vz
