/*
 * Reads schedules with their base invoices and made invoices, and shapes them into the answers for
 * the list, the detail, the periods that are due and the dashboard figures. Functions ending in
 * _op take today's date as an argument; their namesakes without it ask planning_vandaag once and
 * pass it on, so one answer uses one date throughout. Facts of base invoices go through
 * basis_lezen, whether read for one schedule or for all. List and detail share samenvatting_van,
 * so a schedule looks the same in both. Nothing is written to the database here.
 */
#include "termijnen/planning_overzicht.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "kern/taal.h"
#include "termijnen/kolom_lezen.h"

namespace vz {

namespace {

constexpr std::size_t MAX_KOMEND = 6;

// The base invoice's facts (eight columns, read by basis_lezen) and their joins.
#define VZ_BASIS_KOLOMMEN                                                                                    \
    "c.KlantID, COALESCE(NULLIF(k.Bedrijfsnaam, ''), NULLIF(k.VolledigeNaam, ''), ''), c.CompanyID, "          \
    "IFNULL(y.CompanyName, ''), c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, IFNULL(c.Valuta, ''), "          \
    "(SELECT COUNT(*) FROM cardlines l WHERE l.CardsHandle = c.CardsHandle AND l.CardLineType = 0 "           \
    "AND l.IsTextRegel = 0) "
// LEFT JOINs, so a base invoice whose customer or company row is missing still gives a row, with
// an empty name.
#define VZ_BASIS_JOINS \
    " LEFT JOIN klanten k ON k.KlantID = c.KlantID LEFT JOIN company y ON y.CompanyID = c.CompanyID"

// The column order has to match basis_lezen, which reads by position. Here the facts start at
// column 0; in ALLE_BASIS_SQL the PlanningID comes first and they start at 1.
constexpr std::string_view BASIS_SQL =
    "SELECT " VZ_BASIS_KOLOMMEN "FROM cards c" VZ_BASIS_JOINS " WHERE c.CardsHandle = ?1";

// The same facts of every schedule's base invoice at once, the schedule first: the list reads
// them in one statement instead of one per schedule.
constexpr std::string_view ALLE_BASIS_SQL =
    "SELECT p.PlanningID, " VZ_BASIS_KOLOMMEN "FROM factuurplanning p JOIN cards c ON c.CardsHandle = p.CardsHandle"
    VZ_BASIS_JOINS;

#undef VZ_BASIS_KOLOMMEN
#undef VZ_BASIS_JOINS

// The shown number of an invoice: FullCardID, else CardID as text; NULL without an invoice.
#define VZ_NUMMER                                                                          \
    "CASE WHEN x.CardsHandle IS NULL THEN NULL WHEN IFNULL(x.FullCardID, '') = '' THEN " \
    "CAST(x.CardID AS TEXT) ELSE x.FullCardID END"

// Skipped periods do not count as the last one. When nothing was made yet, MAX gives NULL, which
// equals no ID, so no row comes back. The made row itself stays visible when its invoice is gone,
// with an empty number and no date.
constexpr std::string_view LAATSTE_SQL =
    "SELECT g.Periode, g.CardsHandle, IFNULL(" VZ_NUMMER ", ''), x.CardDatum "
    "FROM factuurplanninggemaakt g LEFT JOIN cards x ON x.CardsHandle = g.CardsHandle "
    "WHERE g.ID = (SELECT MAX(m.ID) FROM factuurplanninggemaakt m WHERE m.PlanningID = ?1 AND m.Overgeslagen = 0)";

// The last made invoice of every schedule that made one, the schedule first.
constexpr std::string_view ALLE_LAATSTE_SQL =
    "SELECT g.PlanningID, g.Periode, g.CardsHandle, IFNULL(" VZ_NUMMER ", ''), x.CardDatum "
    "FROM factuurplanninggemaakt g LEFT JOIN cards x ON x.CardsHandle = g.CardsHandle "
    "WHERE g.ID IN (SELECT MAX(m.ID) FROM factuurplanninggemaakt m WHERE m.Overgeslagen = 0 GROUP BY m.PlanningID)";

// Column 8 is the invoice's customer: the paid state is then asked per invoice with both
// keys bound (STATUS_SQL), which SQLite pushes into the grouped view, so only that invoice's
// payments are summed. Asked inside this statement, the view would be built over all documents.
// "+g.ID" keeps the planner on the schedule's index: for the LIMIT it would otherwise walk the
// whole table backwards by row number.
constexpr std::string_view HISTORIE_SQL =
    "SELECT g.Periode, g.PeriodeTot, g.Overgeslagen, g.CardsHandle, " VZ_NUMMER ", x.CardDatum, "
    "x.TotaalBedragInclBTW, x.KlantID, g.Moment, g.Door "
    "FROM factuurplanninggemaakt g LEFT JOIN cards x ON x.CardsHandle = g.CardsHandle "
    "WHERE g.PlanningID = ?1 ORDER BY +g.ID DESC LIMIT 200";

// An inner join: a status without a row in cardstatus gives no row at all, and historie then keeps
// the status text empty.
constexpr std::string_view STATUS_SQL =
    "SELECT st.StatusText FROM factuurstand s JOIN cardstatus st ON st.CardStatus = s.Status "
    "WHERE s.KlantID = ?1 AND s.CardsHandle = ?2";

#undef VZ_NUMMER

Json datum_of_null(const std::optional<Datum>& d) { return d ? Json(iso_datum(*d)) : Json(nullptr); }

template <class T>
Json of_null(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// The last made invoice from the row's columns eerste to eerste + 3.
Uitkomst<Json> laatste_rij(const Stmt& s, int eerste) {
    // The reads on Rijlezer return plain values; whether one of them failed is asked once,
    // afterwards, through fout(). The object built in between must not be handed out before that
    // check.
    Rijlezer l(s);
    Json uit{{"periode", l.tekst(eerste)}, {"cardsHandle", of_null(l.geheel_optie(eerste + 1))},
             {"nummer", l.tekst(eerste + 2)}, {"datum", of_null(l.tekst_optie(eerste + 3))}};
    if (l.fout()) return fout(*l.fout());
    return uit;
}

Uitkomst<Json> laatste_lezen(Db& db, std::int64_t planning_id) {
    auto s = db.prepare(LAATSTE_SQL);
    if (!s) return fout(s.error());
    s->bind(1, planning_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No made invoice is a normal state and gives JSON null, not an error.
    if (!*r) return Json(nullptr);
    return laatste_rij(*s, 0);
}

// The base invoice's facts from the row's columns eerste to eerste + 7.
Uitkomst<PlanningBasis> basis_lezen(const Stmt& s, int eerste) {
    Rijlezer l(s);
    PlanningBasis b;
    b.klant_id = l.geheel(eerste);
    b.klant = l.tekst(eerste + 1);
    b.company_id = l.geheel_optie(eerste + 2);
    b.bedrijf = l.tekst(eerste + 3);
    // An amount that is NULL counts as 0, so totals can be added up without a test. The company
    // stays optional, because the dashboard has to tell "no company" from a number.
    b.excl = l.getal_optie(eerste + 4).value_or(0);
    b.incl = l.getal_optie(eerste + 5).value_or(0);
    b.valuta = l.tekst(eerste + 6);
    b.regels = l.geheel(eerste + 7);
    if (l.fout()) return fout(*l.fout());
    return b;
}

// The base invoice facts of the schedules `welke` names (by PlanningID), in that order, from
// one statement over all schedules instead of one each. What each would give read alone is
// kept (its facts, or why they could not be read), so that the first of them whose base fails
// decides the answer, as reading them one by one did; other schedules' bases are passed over.
Uitkomst<std::vector<PlanningBasis>> bases_lezen(Db& db, const std::vector<std::int64_t>& welke) {
    std::vector<PlanningBasis> uit(welke.size());
    if (welke.empty()) return uit;
    std::unordered_map<std::int64_t, std::size_t> plaats;
    // Maps a PlanningID to its place in the answer. Each ID has to occur once in welke: emplace
    // keeps the first place, and a second one would never be filled and so count as failed.
    for (std::size_t i = 0; i < welke.size(); ++i) plaats.emplace(welke[i], i);
    // Every place starts as failed, with the same text planning_basisgegevens gives when there is
    // no row. Only a row that is read well clears it, so a schedule whose base invoice is gone is
    // noticed without a separate query.
    std::vector<std::optional<std::string>> fouten(welke.size(), std::string(sqlite3_errstr(SQLITE_DONE)));
    auto s = db.prepare(ALLE_BASIS_SQL);
    if (!s) return fout(s.error());
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        auto w = plaats.find(s->geheel(0));
        if (w == plaats.end()) continue;
        auto b = basis_lezen(*s, 1);
        if (!b) {
            // Kept instead of returned, because rows arrive in the database's order and not in
            // that of welke. With welke {7, 3} and both failing, the answer is the error of 7,
            // even if the row of 3 came first.
            fouten[w->second] = b.error();
            continue;
        }
        uit[w->second] = std::move(*b);
        fouten[w->second].reset();
    }
    // Walks in the order of welke, which makes the first failing schedule decide.
    for (const auto& f : fouten)
        if (f) return fout(*f);
    return uit;
}

// The coming periods of a schedule that has not ended: the next one first, at most six.
Json komend(const Planning& p) {
    Json uit = Json::array();
    if (planning_afgelopen(p)) return uit;
    std::size_t grens = MAX_KOMEND;
    // planning_nog may give no number, in which case six stays the limit. With two periods left
    // the list stops at two.
    if (auto nog = planning_nog(p); nog && *nog < static_cast<std::int64_t>(grens)) grens = static_cast<std::size_t>(*nog);
    for (std::int64_t n = p.stap; uit.size() < grens; ++n) {
        auto begin = periode_begin(p, n);
        // A period that begins on the end date itself still counts. With starts on 1 January, 1
        // February and 1 March and an end date of 1 March, three rows come out and the start of 1
        // April ends the loop.
        if (!begin || (p.eind_datum && *begin > *p.eind_datum)) break;
        auto einde = periode_einde(p, n);
        if (!einde) break;
        uit.push_back(Json{{"periode", iso_datum(*begin)},
                           {"tot", iso_datum(*einde)},
                           {"tekst", periode_tekst(p.eenheid, p.elke, *begin, *einde)},
                           {"beurt", datum_of_null(periode_beurt(p, n))}});
    }
    return uit;
}

Uitkomst<Json> historie(Db& db, const Planning& p) {
    auto s = db.prepare(HISTORIE_SQL);
    if (!s) return fout(s.error());
    s->bind(1, p.planning_id);
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        Rijlezer l(*s);
        // Columns are counted from 0 here: 3 is the invoice's handle and 7 its customer.
        const auto handle = l.geheel_optie(3);
        const auto klant = l.geheel_optie(7);
        if (l.fout()) return fout(*l.fout());
        std::string status;
        // Both are needed as keys for STATUS_SQL. A skipped period has no invoice, and for an
        // invoice that is gone the LEFT JOIN gives no customer; the status then stays empty.
        if (klant && handle) {
            auto st = db.prepare(STATUS_SQL);
            if (!st) return fout(st.error());
            st->binden(*klant, *handle);
            auto gevonden = st->stap();
            if (!gevonden) return fout(gevonden.error());
            if (*gevonden) {
                Rijlezer t(*st);
                status = t.tekst(0);
                if (t.fout()) return fout(*t.fout());
            }
        }
        // The row of s is still current here, since the status was read through a statement of its
        // own. planning_historieregel reads the other columns straight from it.
        auto regel = planning_historieregel(*s, status, p.eenheid, p.elke);
        if (!regel) return fout(regel.error());
        uit.push_back(std::move(*regel));
    }
    return uit;
}

}  // namespace

Uitkomst<PlanningBasis> planning_basisgegevens(Db& db, std::int64_t cards_handle) {
    auto s = db.prepare(BASIS_SQL);
    if (!s) return fout(s.error());
    s->bind(1, cards_handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // Here a missing row is an error: without a base invoice there are no facts to show or to bill
    // from.
    if (!*r) return fout(sqlite3_errstr(SQLITE_DONE));
    return basis_lezen(*s, 0);
}

// Describes the interval in words, in the current language: "maand" with 1 gives "Every month",
// with 2 "Every 2 months".
std::string schema_tekst(std::string_view eenheid, std::int64_t elke) {
    struct Vorm {
        std::string_view eenheid;
        Drietal een, meer;
    };
    static constexpr Vorm VORMEN[] = {
        {"dag", {"Elke dag", "Every day", "Jeden Tag"}, {"Elke {n} dagen", "Every {n} days", "Alle {n} Tage"}},
        {"week", {"Elke week", "Every week", "Jede Woche"}, {"Elke {n} weken", "Every {n} weeks", "Alle {n} Wochen"}},
        {"maand",
         {"Elke maand", "Every month", "Jeden Monat"},
         {"Elke {n} maanden", "Every {n} months", "Alle {n} Monate"}},
        {"jaar", {"Elk jaar", "Every year", "Jedes Jahr"}, {"Elke {n} jaar", "Every {n} years", "Alle {n} Jahre"}},
    };
    static constexpr Drietal KWARTAAL{"Elk kwartaal", "Every quarter", "Jedes Quartal"};
    // Has to come before the table, which would otherwise make "Every 3 months" of it. Only three
    // months are treated this way; twelve months stay "Every 12 months".
    if (eenheid == "maand" && elke == 3) return std::string(tekst(KWARTAAL));
    for (const auto& v : VORMEN)
        if (v.eenheid == eenheid)
            return elke == 1 ? std::string(tekst(v.een)) : tekst_format(v.meer, {{"n", std::to_string(elke)}});
    // A unit outside the table is shown as it is instead of leaving the text empty.
    return std::string(eenheid);
}

// The order of the tests is the order of precedence: an ended schedule is "afgelopen" even when it
// is also paused, and a paused one stays "gepauzeerd" even when a period is due.
std::string planning_status(const Planning& p, const Datum& vandaag) {
    if (planning_afgelopen(p)) return "afgelopen";
    if (p.gepauzeerd) return "gepauzeerd";
    auto beurt = periode_beurt(p, p.stap);
    // The day itself counts: a beurt of today is already due.
    if (beurt && *beurt <= vandaag) return "aanDeBeurt";
    return "actief";
}

// Gives pairs of code and explanation. Only the explanation depends on the language. The code is
// wrapped in the same "[*" and "*]" that plaatshouders_vervangen searches for, so it can be pasted
// into a text as shown.
Json periodecodes() {
    struct Code {
        std::string_view code;
        Drietal uitleg;
    };
    static constexpr Code CODES[] = {
        {"PERIODE",
         {"de periode: januari 2027, 1e kwartaal 2027, 2027 of 15 januari 2027 t/m 14 februari 2027",
          "the period: January 2027, Q1 2027, 2027 or 15 January 2027 to 14 February 2027",
          "der Zeitraum: Januar 2027, 1. Quartal 2027, 2027 oder 15. Januar 2027 bis 14. Februar 2027"}},
        {"PERIODEVAN", {"eerste dag van de periode", "first day of the period", "erster Tag des Zeitraums"}},
        {"PERIODETOT", {"laatste dag van de periode", "last day of the period", "letzter Tag des Zeitraums"}},
        {"PERIODEMAAND",
         {"maand waarin de periode begint", "month in which the period starts", "Monat, in dem der Zeitraum beginnt"}},
        {"PERIODEKWARTAAL",
         {"kwartaal waarin de periode begint (1 t/m 4)", "quarter in which the period starts (1 to 4)",
          "Quartal, in dem der Zeitraum beginnt (1 bis 4)"}},
        {"PERIODEJAAR",
         {"jaar waarin de periode begint", "year in which the period starts", "Jahr, in dem der Zeitraum beginnt"}},
    };
    Json uit = Json::array();
    for (const auto& c : CODES)
        uit.push_back(Json::array({"[*" + std::string(c.code) + "*]", std::string(tekst(c.uitleg))}));
    return uit;
}

Uitkomst<Json> planning_historieregel(const Stmt& s, std::string_view status, std::string_view eenheid,
                                      std::int64_t elke) {
    Rijlezer l(s);
    const std::string periode = l.tekst(0), tot = l.tekst(1);
    // Stored dates may turn out unreadable; the line then shows the raw period text instead of
    // failing the whole history.
    auto begin = iso_datum_lezen(periode), einde = iso_datum_lezen(tot);
    // The positions follow HISTORIE_SQL, so a column added there in the middle shifts them. Column
    // 7, the customer, is passed over: it only served to find the status, which comes in as an
    // argument.
    Json uit{{"periode", periode},
             {"tot", tot},
             {"tekst", begin && einde ? periode_tekst(eenheid, elke, *begin, *einde) : periode},
             {"overgeslagen", l.geheel(2) != 0},
             {"cardsHandle", of_null(l.geheel_optie(3))},
             {"nummer", of_null(l.tekst_optie(4))},
             {"datum", of_null(l.tekst_optie(5))},
             {"incl", of_null(l.getal_optie(6))},
             {"status", std::string(status)},
             {"moment", l.tekst(8)},
             {"door", l.tekst(9)}};
    if (l.fout()) return fout(*l.fout());
    return uit;
}

namespace {

// The schedule object from what was read of its base invoice and its last made invoice.
Json samenvatting_van(const Planning& p, const PlanningBasis& basis, Json laatste, const Datum& vandaag) {
    const bool afgelopen = planning_afgelopen(p);
    // These stay empty for an ended schedule, so the answer holds null for volgende, volgendeTot,
    // volgendeTekst and beurt.
    std::optional<Datum> volgende, volgende_tot, beurt;
    if (!afgelopen) {
        volgende = periode_begin(p, p.stap);
        volgende_tot = periode_einde(p, p.stap);
        beurt = periode_beurt(p, p.stap);
    }
    Json volgende_tekst = volgende && volgende_tot ? Json(periode_tekst(p.eenheid, p.elke, *volgende, *volgende_tot))
                                                   : Json(nullptr);
    const std::int64_t gemaakt = planning_gemaakt_totaal(p);
    Json nog = nullptr;
    // Without a maximum nog stays null, which differs from 0. With a maximum of 12 and 5 made it
    // is 7; with 15 made, min first brings that down to 12 and the result is 0 instead of -3.
    if (p.max_aantal) nog = std::max<std::int64_t>(*p.max_aantal - std::min(gemaakt, *p.max_aantal), 0);
    // Built in place: a list of many schedules makes one such object each, and an initializer
    // list would copy every value once more.
    Json::object_t o;
    // In the keys' stored order, each placed at the end without a search; the nodes then also
    // lie in memory in the order in which the answer is written.
    auto zet = [&](const char* k, Json v) { o.emplace_hint(o.end(), k, std::move(v)); };
    // A new key goes in at its alphabetical place, as with volgendeTekst before volgendeTot.
    // Elsewhere the end would be the wrong hint and the map would have to search after all.
    zet("aanDeBeurt", aantal_aan_de_beurt(p, vandaag));
    zet("achteraf", p.achteraf);
    zet("bedrijf", basis.bedrijf);
    zet("beurt", datum_of_null(beurt));
    zet("companyId", of_null(basis.company_id));
    zet("eenheid", p.eenheid);
    zet("eerderGemaakt", p.eerder_gemaakt);
    zet("eindDatum", datum_of_null(p.eind_datum));
    zet("elke", p.elke);
    zet("excl", basis.excl);
    zet("gemaakt", gemaakt);
    zet("gepauzeerd", p.gepauzeerd);
    zet("incl", basis.incl);
    zet("klant", basis.klant);
    zet("klantId", basis.klant_id);
    zet("laatste", std::move(laatste));
    zet("maxAantal", of_null(p.max_aantal));
    zet("naam", p.naam);
    zet("nog", std::move(nog));
    zet("opmerkingen", p.opmerkingen);
    zet("planningId", p.planning_id);
    zet("regels", basis.regels);
    zet("schema", schema_tekst(p.eenheid, p.elke));
    zet("sjabloon", p.cards_handle);
    zet("status", planning_status(p, vandaag));
    zet("valuta", basis.valuta);
    // Worked out even when the schedule has ended, unlike volgende: it tells where the schedule
    // would go on from its current stap.
    zet("vervolg", datum_of_null(periode_begin(p, p.stap)));
    zet("volgende", datum_of_null(volgende));
    zet("volgendeTekst", std::move(volgende_tekst));
    zet("volgendeTot", datum_of_null(volgende_tot));
    zet("vooraf", p.vooraf);
    return Json(std::move(o));
}

}  // namespace

// The version for one schedule, with its own queries for the base invoice and the last made
// invoice. Its result has to match a row of planningen_op, which is why both leave the shaping to
// samenvatting_van.
Uitkomst<Json> planning_samenvatting(Db& db, const Planning& p, const Datum& vandaag) {
    auto basis = planning_basisgegevens(db, p.cards_handle);
    if (!basis) return fout(basis.error());
    auto laatste = laatste_lezen(db, p.planning_id);
    if (!laatste) return fout(laatste.error());
    return samenvatting_van(p, *basis, std::move(*laatste), vandaag);
}

Uitkomst<Json> planningen_op(Db& db, const Datum& vandaag) {
    auto lijst = planningen_laden(db);
    if (!lijst) return fout(lijst.error());
    Json rijen = Json::array();
    // With no schedules the answer has the same shape, only with an empty list, and the two large
    // queries are not run.
    if (lijst->empty()) return Json{{"rijen", std::move(rijen)}, {"vandaag", iso_datum(vandaag)}};
    // Every schedule's base invoice and last made invoice in two statements, not two per schedule.
    std::vector<std::int64_t> welke;
    welke.reserve(lijst->size());
    // Keeps the order of lijst, so that bases[i] belongs to lijst[i] in the loop below.
    for (const auto& p : *lijst) welke.push_back(p.planning_id);
    // A schedule whose base invoice is gone fails the list, as reading it alone does.
    auto bases = bases_lezen(db, welke);
    if (!bases) return fout(bases.error());
    std::unordered_map<std::int64_t, Json> laatste;
    {
        auto s = db.prepare(ALLE_LAATSTE_SQL);
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            auto l = laatste_rij(*s, 1);
            if (!l) return fout(l.error());
            laatste.emplace(s->geheel(0), std::move(*l));
        }
    }
    rijen.get_ref<Json::array_t&>().reserve(lijst->size());
    for (std::size_t i = 0; i < lijst->size(); ++i) {
        const auto& p = (*lijst)[i];
        auto l = laatste.find(p.planning_id);
        // A schedule that never made an invoice has no entry and gets null. The value may be moved
        // out because each schedule is visited once.
        Json vorige = l == laatste.end() ? Json(nullptr) : std::move(l->second);
        rijen.push_back(samenvatting_van(p, (*bases)[i], std::move(vorige), vandaag));
    }
    return Json{{"rijen", std::move(rijen)}, {"vandaag", iso_datum(vandaag)}};
}

Uitkomst<Json> planningen(Db& db) {
    auto vandaag = planning_vandaag(db);
    if (!vandaag) return fout(vandaag.error());
    return planningen_op(db, *vandaag);
}

// The summary with three keys added: the coming periods, the history and the period codes. When
// the schedule, its base invoice or its history cannot be read, the whole answer is that error.
Uitkomst<Json> planning_detail_op(Db& db, std::int64_t planning_id, const Datum& vandaag) {
    auto p = planning_laden(db, planning_id);
    if (!p) return fout(p.error());
    auto uit = planning_samenvatting(db, *p, vandaag);
    if (!uit) return fout(uit.error());
    auto hist = historie(db, *p);
    if (!hist) return fout(hist.error());
    (*uit)["komend"] = komend(*p);
    (*uit)["historie"] = std::move(*hist);
    (*uit)["codes"] = periodecodes();
    return uit;
}

Uitkomst<Json> planning_detail(Db& db, std::int64_t planning_id) {
    auto vandaag = planning_vandaag(db);
    if (!vandaag) return fout(vandaag.error());
    return planning_detail_op(db, planning_id, *vandaag);
}

Uitkomst<PlanningBeurten> planning_beurten_lezen_op(Db& db, const Datum& vandaag, bool met_bases) {
    auto lijst = planningen_laden(db);
    if (!lijst) return fout(lijst.error());
    PlanningBeurten uit{vandaag, {}};
    for (auto& p : *lijst) {
        // Counted before p is moved into the result, since p may not be read after that. Schedules
        // with nothing due are dropped here.
        const auto aantal = aantal_aan_de_beurt(p, vandaag);
        if (aantal > 0) uit.planningen.push_back({std::move(p), {}, aantal});
    }
    // Without the bases the facts keep their defaults, which is enough for an answer without rows,
    // as that holds only counts and the date.
    if (!met_bases) return uit;
    std::vector<std::int64_t> welke;
    welke.reserve(uit.planningen.size());
    for (const auto& b : uit.planningen) welke.push_back(b.planning.planning_id);
    // Asks just for the schedules that are due, so an unreadable base invoice of another schedule
    // does not spoil this answer.
    auto bases = bases_lezen(db, welke);
    if (!bases) return fout(bases.error());
    for (std::size_t i = 0; i < uit.planningen.size(); ++i) uit.planningen[i].basis = std::move((*bases)[i]);
    return uit;
}

Uitkomst<PlanningBeurten> planning_beurten_lezen(Db& db, bool met_bases) {
    auto vandaag = planning_vandaag(db);
    if (!vandaag) return fout(vandaag.error());
    return planning_beurten_lezen_op(db, *vandaag, met_bases);
}

// Gives one row per due period, not per schedule: a schedule three periods behind gives three
// rows. With met_rijen off only the counts and the date are returned, without the amount.
Json planning_beurten_antwoord(const PlanningBeurten& gelezen, bool met_rijen) {
    Json rijen = Json::array();
    // Refers to the array inside rijen, so rows added through it land there; rijen must not be
    // moved away until the loop is done.
    auto& lijst = rijen.get_ref<Json::array_t&>();
    std::size_t totaal = 0;
    for (const auto& b : gelezen.planningen) totaal += b.aantal;
    if (met_rijen) lijst.reserve(totaal);
    double excl = 0;
    std::size_t perioden = 0;
    for (const auto& [p, basis, aantal] : gelezen.planningen) {
        for (std::size_t i = 0; i < aantal; ++i) {
            // Counts on from the schedule's current stap: with stap 4 and three periods due, n is
            // 4, 5 and 6.
            const std::int64_t n = p.stap + static_cast<std::int64_t>(i);
            auto begin = periode_begin(p, n);
            auto einde = periode_einde(p, n);
            // A period without dates is left out of the rows, the count and the amount alike, so
            // these three keep agreeing. The totaal used for reserving is therefore an upper
            // limit.
            if (!begin || !einde) continue;
            ++perioden;
            // The base amount is added once per period: three due periods of 250 make 750.
            excl += basis.excl;
            if (!met_rijen) continue;
            // Each row is built in place with its keys in their stored order, every value made
            // once: the scheduled screen asks this list, and a schedule far behind has sixty rows.
            Json::object_t o;
            auto zet = [&](const char* k, Json v) { o.emplace_hint(o.end(), k, std::move(v)); };
            zet("beurt", datum_of_null(periode_beurt(p, n)));
            zet("companyId", of_null(basis.company_id));
            zet("excl", basis.excl);
            zet("incl", basis.incl);
            zet("klant", basis.klant);
            zet("klantId", basis.klant_id);
            zet("naam", p.naam);
            zet("periode", iso_datum(*begin));
            zet("planningId", p.planning_id);
            zet("regels", basis.regels);
            zet("sjabloon", p.cards_handle);
            zet("tekst", periode_tekst(p.eenheid, p.elke, *begin, *einde));
            zet("tot", iso_datum(*einde));
            zet("valuta", basis.valuta);
            lijst.emplace_back(std::move(o));
        }
    }
    // perioden counts periods and planningen counts schedules, so one schedule three periods
    // behind gives 3 and 1.
    Json uit{{"perioden", perioden}, {"planningen", gelezen.planningen.size()}, {"vandaag", iso_datum(gelezen.vandaag)}};
    if (!met_rijen) return uit;
    uit["excl"] = excl;
    uit["rijen"] = std::move(rijen);
    return uit;
}

Uitkomst<Json> planning_aan_de_beurt_op(Db& db, const Datum& vandaag) {
    auto gelezen = planning_beurten_lezen_op(db, vandaag);
    if (!gelezen) return fout(gelezen.error());
    return planning_beurten_antwoord(*gelezen);
}

Uitkomst<Json> planning_aan_de_beurt(Db& db) {
    auto gelezen = planning_beurten_lezen(db);
    if (!gelezen) return fout(gelezen.error());
    return planning_beurten_antwoord(*gelezen);
}

// Adds up the running schedules, the due periods and their amount for one company. A negative
// bedrijf means all companies together, while 0 is still a filter.
Uitkomst<PlanningDashboard> planning_dashboard_op(Db& db, std::int64_t bedrijf, const Datum& vandaag) {
    auto lijst = planningen_laden(db);
    if (!lijst) return fout(lijst.error());
    std::vector<std::int64_t> welke;
    welke.reserve(lijst->size());
    for (const auto& p : *lijst) welke.push_back(p.planning_id);
    // Read for every schedule before the filter, because the company is known only from the base
    // invoice. One that cannot be read therefore fails the figures for every company.
    auto bases = bases_lezen(db, welke);
    if (!bases) return fout(bases.error());
    PlanningDashboard uit;
    for (std::size_t i = 0; i < lijst->size(); ++i) {
        const auto& p = (*lijst)[i];
        const auto& basis = (*bases)[i];
        // An empty company_id is unequal to any number, so a schedule whose base invoice has no
        // company counts only when no filter is set.
        if (bedrijf >= 0 && basis.company_id != bedrijf) continue;
        // Running means neither paused nor ended, whether or not a period is due.
        if (!p.gepauzeerd && !planning_afgelopen(p)) ++uit.lopend;
        const auto d = static_cast<std::int64_t>(aantal_aan_de_beurt(p, vandaag));
        uit.perioden += d;
        // Three due periods with a base amount of 49.50 add 148.50; a schedule with nothing due
        // adds 0.
        uit.bedrag += static_cast<double>(d) * basis.excl;
    }
    return uit;
}

Uitkomst<PlanningDashboard> planning_dashboard(Db& db, std::int64_t bedrijf) {
    auto vandaag = planning_vandaag(db);
    if (!vandaag) return fout(vandaag.error());
    return planning_dashboard_op(db, bedrijf, *vandaag);
}

}  // namespace vz
