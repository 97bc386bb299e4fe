/*
 * Works out which reminders to show at a given moment, and stores what a user does with them.
 * Reading selects appointments that have a reminder row, tests single ones on Volgende alone, and
 * has keer_van_reeks pick one occurrence for a series. Closing or snoozing changes Volgende and
 * AfgehandeldTot, the same two values the next read goes by, so the two sides must agree on their
 * meaning. Moments are day numbers with the time as a fraction, and leads in minutes are divided
 * by 1440 to match.
 */
#include "agenda/herinneringen.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "agenda/afspraak_rij.h"
#include "agenda/afspraken.h"
#include "agenda/dagnummer.h"
#include "agenda/herhaling.h"
#include "agenda/herhaling_uitvouwen.h"
#include "agenda/instellingen.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

std::unexpected<Fout> mis(const std::string& e) { return fout("Agenda: " + e); }

// The inner join drops appointments without a reminder, the left join keeps those without a label.
// Type 3 rows stay out; they serve only to strike their number from the series. There is no test
// on time here, since that needs the expansion.
const std::string DUE_SQL = "SELECT " + std::string(AFSPRAAK_KOLOMMEN) +
                            " FROM calender INNER JOIN agendaherinneringen h ON h.ID = calender.ID "
                            "LEFT JOIN agendalabels l ON l.ID = calender.LabelID "
                            "WHERE (CalenderResourceID IS NULL OR CalenderResourceID = '') AND IFNULL(EventType, 0) IN (0, 1, 4)";

constexpr std::int64_t VOORUIT = 15;  // days ahead that a series is looked at

// The start is kept beside the JSON so that sorting need not read it back.
struct Item {
    double start;
    Json json;
};

// The occurrence of a series whose reminder is the one to show now, if any.
Uitkomst<std::optional<Keer>> keer_van_reeks(Db& db, const AfspraakRij& rij, double nu, std::int64_t vandaag) {
    // Without a handled day this is the day before the series starts, so the expansion from h + 1
    // includes the first day.
    const std::int64_t h = rij.herinnering->AfgehandeldTot.value_or(dag_van(rij.Start) - 1);
    // Once today is handled the series stays silent until tomorrow, even if the lead of a later
    // occurrence has already begun.
    if (h >= vandaag) return std::optional<Keer>();
    const double voor = static_cast<double>(rij.herinnering->Minuten) / 1440.0;
    auto stmt = db.prepare("SELECT RecurrenceIndex FROM calender WHERE ParentID = ?1 AND EventType IN (3, 4)");
    if (!stmt) return mis(stmt.error());
    // Numbers with a row of their own are left out below; a changed occurrence (type 4) comes in
    // through DUE_SQL as its own row.
    auto losse = losse_keren_lezen(std::move(*stmt), rij.ID);
    if (!losse) return mis(losse.error());
    const double grens = static_cast<double>(vandaag + VOORUIT);
    std::vector<Keer> kandidaten;
    // The expansion also returns occurrences that began earlier and reach into the window, hence
    // the test on the start day: with h 100, one running from day 99 to 101 is returned but
    // dropped.
    for (const Keer& k : herhaling_uitvouwen(*rij.RecurrenceInfo, rij.Start, rij.Finish, h + 1, vandaag + VOORUIT))
        if (!losse->contains(k.index) && dag_van(k.start) > h && k.start - voor < grens) kandidaten.push_back(k);
    // Today's occurrence wins whatever the hour, even before its lead has begun;
    // agenda_herinneringen tests that lead afterwards.
    for (const Keer& k : kandidaten)
        if (dag_van(k.start) == vandaag) return std::optional<Keer>(k);
    // Next comes the earliest future occurrence whose lead has begun.
    for (const Keer& k : kandidaten)
        if (k.start - voor < nu && nu < k.start) return std::optional<Keer>(k);
    // Last, the most recent one already begun. Closing it marks its day as handled, and with it
    // the older ones.
    for (auto it = kandidaten.rbegin(); it != kandidaten.rend(); ++it)
        if (it->start <= nu) return std::optional<Keer>(*it);
    return std::optional<Keer>();
}

}  // namespace

Uitkomst<Json> agenda_herinneringen(Db& db, double nu) {
    const std::int64_t vandaag = dag_van(nu);
    auto aan = agenda_instellingen_lezen(db);
    if (!aan) return fout(aan.error());
    if (!aan->herinneringen) return Json{{"aan", false}, {"items", Json::array()}};

    auto s = db.prepare(DUE_SQL);
    if (!s) return mis(s.error());
    auto rijen = eigen_afspraken_lezen(*s);
    if (!rijen) return mis(rijen.error());
    std::vector<Item> items;
    for (const AfspraakRij& rij : *rijen) {
        // Closing a single appointment clears Volgende, which keeps it out from then on.
        if (!rij.herinnering || !rij.herinnering->Volgende) continue;
        const double volgende = *rij.herinnering->Volgende;
        if (rij.EventType != 1) {
            if (volgende <= nu)
                items.push_back({rij.Start, afspraak_item(rij, rij.Start, rij.Finish, rij.EventType == 4, rij.RecurrenceIndex)});
            continue;
        }
        if (!rij.RecurrenceInfo) continue;
        auto keer = keer_van_reeks(db, rij, nu, vandaag);
        if (!keer) return fout(keer.error());
        if (!*keer) continue;
        const Keer& k = **keer;
        const double voor = static_cast<double>(rij.herinnering->Minuten) / 1440.0;
        // Today's occurrence was chosen without regard to its lead, so that is checked here:
        // starting at 10:00 with a lead of 15 minutes, it appears from 9:45.
        if (volgende <= nu && (dag_van(k.start) != vandaag || k.start - voor <= nu))
            items.push_back({k.start, afspraak_item(rij, k.start, k.eind, true, k.index)});
    }
    // Equal starts keep the order of the query. strong_order is a total order over doubles, so
    // even a NaN cannot upset the sort.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return std::strong_order(a.start, b.start) < 0; });
    Json lijst = Json::array();
    for (Item& i : items) lijst.push_back(std::move(i.json));
    return Json{{"aan", true}, {"items", std::move(lijst)}};
}

Uitkomst<std::vector<std::int64_t>> agenda_herinnering(Db& db, const Json& args, double nu) {
    const Json* actie_lid = args.is_object() && args.contains("actie") ? &args["actie"] : nullptr;
    const std::string actie = actie_lid && actie_lid->is_string() ? actie_lid->get<std::string>() : "";
    if (actie != "sluiten" && actie != "uitstellen") return fout("Onbekende actie voor een herinnering");
    const bool sluiten = actie == "sluiten";
    std::int64_t m = 5;
    // Held within 365 days either way. An unsigned number that yields no value here counts as the
    // upper limit. A positive number counts from now, zero or a negative one from the
    // appointment's start.
    if (auto n = arg_geheel_getal_optie(args, "minuten"))
        m = std::clamp<std::int64_t>(*n, -525600, 525600);
    else if (args.is_object() && args.contains("minuten") && args["minuten"].is_number_unsigned())
        m = 525600;
    const double t = static_cast<double>(m) / 1440.0;
    // Rounded to a whole minute: five minutes from 10:00:20 gives 10:05:00.
    const double snooze = std::round((nu + t) * 1440.0) / 1440.0;

    // One transaction spans all items, and an error return on the way leaves without reaching the
    // commit.
    Transactie tr(db);
    if (tr.beginfout()) return mis(*tr.beginfout());
    std::vector<std::int64_t> ids;
    if (args.is_object() && args.contains("items") && args["items"].is_array()) {
        for (const Json& item : args["items"]) {
            const auto id = arg_geheel_getal_optie(item, "id");
            if (!id) continue;
            std::int64_t soort = 0;
            double st = 0;
            {
                auto s = db.prepare("SELECT IFNULL(EventType, 0), IFNULL(Start, 0) FROM calender WHERE ID = ?1");
                if (!s) return mis(s.error());
                s->bind(1, *id);
                auto r = s->stap();
                if (!r) return mis(r.error());
                if (!*r) continue;
                soort = s->geheel(0);
                st = s->getal(1);
            }
            auto opgeslagen = herinnering_lezen(db, *id);
            if (!opgeslagen) return mis(opgeslagen.error());
            if (!*opgeslagen) continue;
            Herinnering h = **opgeslagen;
            std::optional<double> keer_start;
            // Only a series with a start text is handled per occurrence; otherwise the branches
            // below act on Volgende as a whole.
            if (soort == 1 && item.contains("start") && item["start"].is_string())
                keer_start = ole_datum_lezen(item["start"].get_ref<const std::string&>());
            if (keer_start) {
                const double s = *keer_start;
                if (sluiten) {
                    // Never lower: a close from a panel that is a little behind must not bring
                    // back occurrences that were closed since.
                    h.AfgehandeldTot = std::max(h.AfgehandeldTot.value_or(dag_van(s)), dag_van(s));
                } else {
                    const double doel = m > 0 ? snooze : s + t;
                    // A moment before the start is taken only if it is still to come. For a start
                    // at 14:00 and -10 minutes, 13:50 is set at 13:30, but at 13:55 nothing
                    // changes.
                    if (m > 0 || s + t >= nu) {
                        h.Volgende = doel;
                        // Ends the handled days before both the occurrence and the new moment, so
                        // the occurrence remains a candidate when the reminder returns. For day
                        // 100 snoozed to day 102 this is 99. The next line never lowers a stored
                        // value.
                        const std::int64_t tot = std::min(dag_van(s), dag_van(doel)) - 1;
                        h.AfgehandeldTot = std::max(tot, h.AfgehandeldTot.value_or(tot));
                    }
                }
            } else if (sluiten) {
                h.Volgende.reset();
            } else if (m > 0 || st + t >= nu) {
                h.Volgende = m > 0 ? snooze : st + t;
            }
            // Reached even when the snooze changed nothing, so such an id is listed too.
            if (auto w = herinnering_schrijven(db, *id, h); !w) return fout(w.error());
            ids.push_back(*id);
        }
    }
    if (auto c = tr.commit(); !c) return mis(c.error());
    return ids;
}

}  // namespace vz
