#include "agenda/agenda.h"

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "agenda/afspraak_rij.h"
#include "agenda/dagnummer.h"
#include "agenda/herhaling_uitvouwen.h"
#include "agenda/instellingen.h"
#include "kern/cp1252.h"
#include "kern/kalender.h"
#include "kern/taal.h"

namespace vz {

namespace {

std::unexpected<Fout> mis(const std::string& e) { return fout("Agenda: " + e); }

// Rows in the period, every series begun before its end, and every exception row whatever its
// date: an occurrence may have been moved out of the period (its number must still be left out
// of its series) or into it.
const std::string AFSPRAKEN_SQL = "SELECT " + std::string(AFSPRAAK_KOLOMMEN) + " FROM " + std::string(AFSPRAAK_BRON) +
                                  " WHERE (CalenderResourceID IS NULL OR CalenderResourceID = '') AND ("
                                  "(IFNULL(EventType, 0) IN (0, 4) AND Start < ?2 + 1 AND Finish >= ?1) "
                                  "OR (EventType = 1 AND Start < ?2 + 1) "
                                  "OR IFNULL(EventType, 0) IN (3, 4))";

// The documents due in the period, read in the order of the documents table: CROSS JOIN and
// the unary plus keep SQLite from walking them customer by customer through the index on
// KlantID, which costs a lookup per document when the due date is what selects. The open amount of an invoice is read from factuurstand per
// document, with both keys of its grouping bound, so that SQLite computes it for that document
// alone instead of for every document on file.
constexpr std::string_view VERVAL_SQL =
    "SELECT c.CardsHandle, c.CardType, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID END, "
    "IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam), c.VervalDatum, c.TotaalBedragInclBTW, c.Valuta, c.KlantID, "
    "c.VervalDatum < ?3 "
    "FROM cards c CROSS JOIN klanten k ON k.KlantID = c.KlantID "
    "WHERE +c.KlantID >= 1 AND c.VervalDatum >= ?1 AND c.VervalDatum < ?2 "
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
    "AND ((c.CardType = 0 AND c.CardStatus NOT IN (5, 17)) OR (c.CardType = 1 AND c.CardStatus = 2))";
constexpr std::string_view OPEN_SQL = "SELECT Openstaand FROM factuurstand WHERE KlantID = ?1 AND CardsHandle = ?2";

constexpr std::string_view VERJAARDAG_SQL =
    "SELECT KlantID, IFNULL(NULLIF(VolledigeNaam, ''), Bedrijfsnaam), GeboorteDatum FROM klanten "
    "WHERE KlantID >= 1 AND GeboorteDatum > '1900-01-02'";

constexpr Drietal OFFERTE{"Offerte", "Quote", "Angebot"};
constexpr Drietal FACTUUR{"Factuur", "Invoice", "Rechnung"};

// A text column; NULL (a customer without either name, a document without a number) is empty.
std::string tekst_of_leeg(const Stmt& s, int c) {
    return s.soort(c) == Kolomsoort::null ? std::string() : utf8_of_cp1252(s.tekst_zicht(c));
}

Uitkomst<void> afspraken(Db& db, std::int64_t v, std::int64_t t, Json& items) {
    auto s = db.prepare(AFSPRAKEN_SQL);
    if (!s) return mis(s.error());
    s->binden(static_cast<double>(v), static_cast<double>(t));
    auto rijen = eigen_afspraken_lezen(*s);
    if (!rijen) return mis(rijen.error());
    std::vector<AfspraakRij> reeksen;
    std::map<std::int64_t, std::set<std::int64_t>> losse;
    for (AfspraakRij& rij : *rijen) {
        switch (rij.EventType) {
            case 3:
            case 4: {
                if (rij.ParentID) losse[*rij.ParentID].insert(rij.RecurrenceIndex);
                if (rij.EventType == 3) break;
                // Shown when it touches the period by whole days (an end at midnight belongs to
                // the day before).
                const std::int64_t f = dag_van(rij.Start), l = dag_van(rij.Finish - 1e-6);
                if (f <= t && std::max(f, l) >= v)
                    items.push_back(afspraak_item(rij, rij.Start, rij.Finish, true, rij.RecurrenceIndex));
                break;
            }
            case 1: reeksen.push_back(std::move(rij)); break;
            default: items.push_back(afspraak_item(rij, rij.Start, rij.Finish, false, 0)); break;
        }
    }
    // Expanded first, so that the list grows once: a month's thousands of occurrences pushed
    // one by one move the list over and over, and every large block freed sets the allocator
    // sorting all the small ones.
    std::vector<std::vector<Keer>> alle_keren(reeksen.size());
    std::size_t aantal = items.size();
    for (std::size_t i = 0; i < reeksen.size(); ++i)
        if (reeksen[i].RecurrenceInfo) {
            alle_keren[i] = herhaling_uitvouwen(*reeksen[i].RecurrenceInfo, reeksen[i].Start, reeksen[i].Finish, v, t);
            aantal += alle_keren[i].size();
        }
    items.get_ref<Json::array_t&>().reserve(aantal);
    for (std::size_t i = 0; i < reeksen.size(); ++i) {
        const AfspraakRij& reeks = reeksen[i];
        const auto& keren = alle_keren[i];
        if (keren.empty()) continue;
        const auto it = losse.find(reeks.ID);
        const Json zin = afspraak_herhaling(reeks, true);
        for (const Keer& k : keren) {
            if (it != losse.end() && it->second.contains(k.index)) continue;
            items.push_back(afspraak_item(reeks, k.start, k.eind, true, k.index, zin));
        }
    }
    return gelukt();
}

Uitkomst<void> vervaldata(Db& db, std::int64_t v, std::int64_t t, std::int64_t vandaag, Json& items) {
    auto s = db.prepare(VERVAL_SQL);
    if (!s) return mis(s.error());
    s->binden(ole_datum_tekst(v), ole_datum_tekst(t + 1), ole_datum_tekst(vandaag));
    while (true) {
        auto r = s->stap();
        if (!r) return mis(r.error());
        if (!*r) return gelukt();
        const std::int64_t handle = s->geheel(0), soort = s->geheel(1), klant = s->geheel(7);
        double bedrag = s->getal(5);
        if (soort == 0) {
            auto o = db.prepare(OPEN_SQL);
            if (!o) return mis(o.error());
            o->binden(klant, handle);
            auto rij = o->stap();
            if (!rij) return mis(rij.error());
            if (!*rij || !(o->getal(0) > 0)) continue;
            bedrag = o->getal(0);
        }
        const std::string nummer = tekst_of_leeg(*s, 2);
        const std::string verval = tekst_of_leeg(*s, 4);
        items.push_back(Json{
            {"agenda", "vervaldata"},
            {"cardsHandle", handle},
            {"cardType", soort},
            {"klantId", klant},
            {"titel", std::string(tekst(soort == 1 ? OFFERTE : FACTUUR)) + " " + nummer},
            {"nummer", nummer},
            {"klant", tekst_of_leeg(*s, 3)},
            {"bedrag", bedrag},
            {"valuta", s->soort(6) == Kolomsoort::null ? Json(nullptr) : Json(tekst_of_leeg(*s, 6))},
            {"start", verval.substr(0, 10) + "T00:00"},
            {"heleDag", true},
            {"verlopen", s->geheel(8) != 0},
        });
    }
}

Uitkomst<void> verjaardagen(Db& db, std::int64_t v, std::int64_t t, Json& items) {
    auto s = db.prepare(VERJAARDAG_SQL);
    if (!s) return mis(s.error());
    const std::int64_t j1 = ole_datum(v).jaar, j2 = ole_datum(t).jaar;
    while (true) {
        auto r = s->stap();
        if (!r) return mis(r.error());
        if (!*r) return gelukt();
        if (s->soort(2) != Kolomsoort::tekst) continue;
        const auto geboren = ole_datum_lezen(s->tekst_zicht(2));
        if (!geboren) continue;
        const std::int64_t geboortedag = static_cast<std::int64_t>(*geboren);
        const KalenderDatum b = ole_datum(geboortedag);
        for (std::int64_t jaar = std::max(j1, b.jaar + 1); jaar <= j2; ++jaar) {
            std::int64_t dag = b.dag;
            while (!is_kalenderdatum(jaar, b.maand, dag)) --dag;  // 29 February in other years: the 28th
            const std::int64_t verjaardag = ole_dagnummer(jaar, b.maand, dag);
            if (verjaardag < v || verjaardag > t) continue;
            items.push_back(Json{{"agenda", "verjaardagen"},
                                 {"klantId", s->geheel(0)},
                                 {"titel", tekst_of_leeg(*s, 1)},
                                 {"leeftijd", jaar - b.jaar},
                                 {"geboren", ole_datum_tekst(geboortedag)},
                                 {"start", ole_datum_tekst(verjaardag) + "T00:00"},
                                 {"heleDag", true}});
        }
    }
}

std::optional<std::int64_t> dag_argument(const Json& args, std::string_view k) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(k);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    auto d = ole_datum_lezen(it->get_ref<const std::string&>());
    if (!d) return std::nullopt;
    return static_cast<std::int64_t>(*d);  // the time of day dropped
}

}  // namespace

Uitkomst<Json> agenda_op(Db& db, const Json& args, std::int64_t vandaag) {
    const auto v = dag_argument(args, "van");
    if (!v) return fout("Agenda: van ontbreekt");
    const auto t = dag_argument(args, "tot");
    if (!t) return fout("Agenda: tot ontbreekt");
    if (*t - *v < 0 || *t - *v > AGENDA_MAX_DAGEN - 1) return fout("Agenda: periode te lang");

    Json items = Json::array();
    if (auto r = afspraken(db, *v, *t, items); !r) return fout(r.error());
    auto aan = agenda_instellingen_lezen(db);
    if (!aan) return fout(aan.error());
    if (aan->vervaldata)
        if (auto r = vervaldata(db, *v, *t, vandaag, items); !r) return fout(r.error());
    if (aan->verjaardagen)
        if (auto r = verjaardagen(db, *v, *t, items); !r) return fout(r.error());
    auto labels = agenda_labels_lijst(db);
    if (!labels) return fout(labels.error());
    return Json{{"van", ole_datum_tekst(*v)},
                {"tot", ole_datum_tekst(*t)},
                {"items", std::move(items)},
                {"agendas", {{"vervaldata", aan->vervaldata}, {"verjaardagen", aan->verjaardagen}}},
                {"labels", std::move(*labels)}};
}

double agenda_nu(const Klok& klok) {
    const std::time_t s = static_cast<std::time_t>(klok.nu_seconden());
    std::tm lokaal{};
    ::localtime_r(&s, &lokaal);
    const std::int64_t dag = ole_dagnummer(lokaal.tm_year + 1900, lokaal.tm_mon + 1, lokaal.tm_mday);
    return static_cast<double>(dag) + (lokaal.tm_hour * 3600 + lokaal.tm_min * 60 + lokaal.tm_sec) / 86400.0;
}

}  // namespace vz
