/*
 * Reads, saves, moves, deletes and clears appointments, kept as rows of calender with at most one
 * reminder row in agendaherinneringen under the same ID. Saving takes one of three paths: an
 * existing row by id, one occurrence of a series by ouder and index, or a new row. An occurrence
 * that departs from its series has a row of its own, tied to it by ParentID and RecurrenceIndex,
 * and dragging one that has no such row yet goes through afspraak and then afspraak_opslaan.
 * Saving, moving, deleting and clearing each open a transaction; herinnering_schrijven and
 * uitzonderingen_wissen open none and rely on the caller's, so that an appointment and its
 * reminder change together.
 */
#include "agenda/afspraken.h"

#include <cmath>
#include <string>
#include <vector>

#include "agenda/afspraak_rij.h"
#include "agenda/json_lid.h"
#include "agenda/dagnummer.h"
#include "agenda/herhaling.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// Each message holds its Dutch, English and German text in that order; bericht turns it into one
// text at the moment of failing.
constexpr Drietal GEEN_ONDERWERP{"Geef de afspraak een onderwerp", "Give the appointment a subject",
                                 "Geben Sie dem Termin einen Betreff"};
constexpr Drietal GEEN_BEGIN{"Vul een geldige begintijd in", "Fill in a valid start time",
                             "Geben Sie eine g\u00fcltige Beginnzeit ein"};
constexpr Drietal GEEN_EINDE{"Vul een geldige eindtijd in", "Fill in a valid end time",
                             "Geben Sie eine g\u00fcltige Endzeit ein"};
constexpr Drietal EINDE_VOOR_BEGIN{"Het einde ligt v\u00f3\u00f3r het begin", "The end is before the start",
                                   "Das Ende liegt vor dem Beginn"};
constexpr Drietal AFSPRAAK_WEG{"Deze afspraak bestaat niet meer (door een ander weggehaald?)",
                               "This appointment no longer exists (removed by someone else?)",
                               "Dieser Termin existiert nicht mehr (von jemand anderem entfernt?)"};
constexpr Drietal REEKS_WEG{"Deze reeks bestaat niet meer (door een ander weggehaald?)",
                            "This series no longer exists (removed by someone else?)",
                            "Diese Serie existiert nicht mehr (von jemand anderem entfernt?)"};
constexpr Drietal REEKS_GESLEEPT{"Sleep een keer uit de reeks, of wijzig de reeks in het venster",
                                 "Drag an occurrence of the series, or change the series in the window",
                                 "Ziehen Sie einen Termin der Serie, oder \u00e4ndern Sie die Serie im Fenster"};
constexpr Drietal ZONDER_ONDERWERP{"(zonder onderwerp)", "(no subject)", "(ohne Betreff)"};

// For database messages, which get the prefix; bericht gives its text bare. A failure that already
// carries a prefix, as from uitzonderingen_wissen, is passed on with fout, or it would be prefixed
// twice.
std::unexpected<Fout> mis(const std::string& e) { return fout("Agenda: " + e); }
std::unexpected<Fout> bericht(const Drietal& d) { return fout(std::string(tekst(d))); }

// A text argument trimmed and cut to the column's 255 characters.
std::string tekst_arg(const Json& args, std::string_view k) {
    // A missing member and one that is not a string both read as empty, so a title of the wrong
    // type is refused like an empty one.
    const Json* v = json_lid(args, k);
    if (!v || !v->is_string()) return {};
    // Trimming goes first, so that leading blanks do not use up part of the 255 characters.
    return tekens_afkappen(witruimte_bijknippen(v->get_ref<const std::string&>()), 255);
}

// None for a missing member or one that is not a string; the caller chooses the message, since
// start and end have their own.
std::optional<double> tijd_arg(const Json& args, std::string_view k) {
    const Json* v = json_lid(args, k);
    if (!v || !v->is_string()) return std::nullopt;
    return ole_datum_lezen(v->get_ref<const std::string&>());
}

// One row with one column read by the caller, or none.
template <class F>
Uitkomst<bool> een_rij(Db& db, std::string_view sql, std::int64_t id, F lees) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // The reader runs while the statement stands on the row, so it must copy out what it needs.
    // Without a row it is not called: the caller's variables keep their initial values and the
    // answer is false, which is not a failure.
    if (*r) lees(*s);
    return *r;
}

// Clears the lowest three bits, sets bit 1 and sets bit 0 for an all-day appointment; the higher
// bits stay as stored. Stored 13 (binary 1101) becomes 8 + 2 = 10, or 11 when it lasts all day.
std::int64_t nieuwe_options(std::int64_t opgeslagen, bool hele_dag) { return (opgeslagen & ~std::int64_t{7}) + 2 + (hele_dag ? 1 : 0); }

}  // namespace

// An appointment without a reminder is a success holding none; a failure means that the database
// could not be read. Its message has no prefix yet, so callers pass it through mis.
Uitkomst<std::optional<Herinnering>> herinnering_lezen(Db& db, std::int64_t id) {
    std::optional<Herinnering> h;
    auto r = een_rij(db, "SELECT Minuten, Volgende, AfgehandeldTot FROM agendaherinneringen WHERE ID = ?1", id,
                     [&](const Stmt& s) {
                         h = Herinnering{s.geheel(0), s.is_null(1) ? std::nullopt : std::optional<double>(s.getal(1)),
                                         s.geheel_optie(2)};
                     });
    if (!r) return fout(r.error());
    return h;
}

// Decides the reminder without touching the database. s0 is the stored start and s the new one,
// both in days; opnieuw forces a fresh reminder that takes over no more than the stored minutes.
std::optional<Herinnering> herinnering_bepalen(const Json& args, const std::optional<Herinnering>& opgeslagen,
                                               bool bestond, double s0, double s, bool reeks, bool opnieuw) {
    std::int64_t m;
    // A null member takes the reminder away, and a missing one keeps the stored minutes, if there
    // are any. A whole number is held between 0 and 525600 minutes, which is 365 days, so -5
    // becomes 0; a value that cannot be read as a whole number gives 15.
    const Json* v = json_lid(args, "herinnering");
    if (v && v->is_null()) return std::nullopt;
    if (v) {
        if (auto n = arg_geheel_getal_optie(args, "herinnering"))
            m = std::clamp<std::int64_t>(*n, 0, 525600);
        else if (v->is_number_unsigned())
            m = 525600;  // beyond the 64-bit range: still a whole number, and too many
        else
            m = 15;
    } else {
        if (!opgeslagen) return std::nullopt;
        m = opgeslagen->Minuten;
    }
    // With the same start and minutes the stored reminder comes back whole, so that saving just
    // another title does not revive a reminder that was dismissed. Starts less than a millionth of
    // a day (about 0.09 second) apart count as equal.
    if (!opnieuw && opgeslagen && bestond && std::abs(s0 - s) < 1e-6 && m == opgeslagen->Minuten) return opgeslagen;
    Herinnering h;
    h.Minuten = m;
    // Times are in days and a day has 1440 minutes: a start of 45000.5 with 360 minutes gives
    // 45000.25.
    h.Volgende = s - static_cast<double>(m) / 1440.0;
    // The series counts as done up to the day before its first reminder, so that this first one is
    // still to come. A single appointment or occurrence leaves the field empty.
    if (reeks) h.AfgehandeldTot = dag_van(*h.Volgende) - 1;
    return h;
}

// One statement covers both adding and changing, because ID is the key on which the insert
// conflicts. Without a reminder the row is deleted, and that also succeeds when there was none.
// Failures carry their own prefix, so callers pass them on with fout.
Uitkomst<void> herinnering_schrijven(Db& db, std::int64_t id, const std::optional<Herinnering>& h) {
    Uitkomst<void> r = h ? db.uitvoeren("INSERT INTO agendaherinneringen (ID, Minuten, Volgende, AfgehandeldTot) "
                                        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (ID) DO UPDATE SET Minuten = excluded.Minuten, "
                                        "Volgende = excluded.Volgende, AfgehandeldTot = excluded.AfgehandeldTot",
                                        id, h->Minuten, h->Volgende, h->AfgehandeldTot)
                         : db.uitvoeren("DELETE FROM agendaherinneringen WHERE ID = ?1", id);
    if (!r) return fout("Agenda (herinnering): " + r.error());
    return gelukt();
}

// The reminders must go first: their IDs are found through the exception rows, and once those are
// deleted nothing leads to them any more.
Uitkomst<void> uitzonderingen_wissen(Db& db, std::int64_t reeks) {
    // The series id is bound, never written into the statement.
    if (auto r = db.uitvoeren("DELETE FROM agendaherinneringen WHERE ID IN "
                              "(SELECT ID FROM calender WHERE ParentID = ?1 AND EventType IN (3, 4))",
                              reeks);
        !r)
        return mis(r.error());
    if (auto r = db.uitvoeren("DELETE FROM calender WHERE ParentID = ?1 AND EventType IN (3, 4)", reeks); !r)
        return mis(r.error());
    return gelukt();
}

// The eind it returns is the stored, exclusive Finish. For an all-day appointment that is the
// midnight after the last day, whereas afspraak_opslaan expects a time on the last day itself and
// adds the day.
Uitkomst<Json> afspraak(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT " + std::string(AFSPRAAK_KOLOMMEN) + " FROM " + std::string(AFSPRAAK_BRON) +
                        " WHERE calender.ID = ?1");
    if (!s) return mis(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return mis(r.error());
    if (!*r) return bericht(AFSPRAAK_WEG);
    auto rij = afspraak_rij_lezen(*s);
    if (!rij) return mis(rij.error());
    std::int64_t losse = 0;
    // Counts deleted as well as changed occurrences: these are the rows that afspraak_opslaan
    // clears when the series gets another pattern or start. Other kinds of appointment report 0.
    if (rij->EventType == 1) {
        auto n = een_rij(db, "SELECT COUNT(*) FROM calender WHERE ParentID = ?1 AND EventType IN (3, 4)", id,
                         [&](const Stmt& t) { losse = t.geheel(0); });
        if (!n) return mis(n.error());
    }
    return Json{
        {"id", rij->ID},
        {"titel", rij->Caption},
        {"locatie", rij->Location},
        {"notitie", rij->Message},
        {"start", ole_tijd_tekst(rij->Start)},
        {"eind", ole_tijd_tekst(rij->Finish)},
        {"heleDag", rij->hele_dag()},
        {"label", rij->LabelID ? Json(*rij->LabelID) : Json(nullptr)},
        {"soort", rij->EventType},
        {"ouder", rij->ParentID ? Json(*rij->ParentID) : Json(nullptr)},
        {"index", rij->RecurrenceIndex},
        {"herhaling", rij->EventType == 1 && rij->RecurrenceInfo ? herhaling_json(*rij->RecurrenceInfo) : Json(nullptr)},
        {"losseKeren", losse},
        {"herinnering", rij->herinnering ? Json(rij->herinnering->Minuten) : Json(nullptr)},
    };
}

Uitkomst<std::int64_t> afspraak_opslaan(Db& db, const Json& args) {
    const std::string titel = tekst_arg(args, "titel");
    if (titel.empty()) return bericht(GEEN_ONDERWERP);
    const std::string locatie = tekst_arg(args, "locatie"), notitie = tekst_arg(args, "notitie");
    const Json* hd = json_lid(args, "heleDag");
    const bool hele_dag = hd && hd->is_boolean() && hd->get<bool>();
    auto s = tijd_arg(args, "start");
    if (!s) return bericht(GEEN_BEGIN);
    auto e = tijd_arg(args, "eind");
    if (!e) return bericht(GEEN_EINDE);
    // An all-day appointment covers whole days with an exclusive end: 45000.375 to 45000.75
    // becomes 45000 to 45001.
    if (hele_dag) {
        s = std::floor(*s);
        e = std::floor(*e) + 1;
    }
    // Compared after the rounding, so an all-day appointment whose times lie the wrong way round
    // within one day passes. Equal times are allowed and give an appointment without length.
    if (*s > *e) return bericht(EINDE_VOOR_BEGIN);
    std::optional<std::int64_t> label;
    // A label that is no longer in agendalabels is saved as no label, so that its removal
    // elsewhere does not block the saving.
    if (auto l = arg_geheel_getal_optie(args, "label")) {
        auto r = een_rij(db, "SELECT ID FROM agendalabels WHERE ID = ?1", *l, [](const Stmt&) {});
        if (!r) return mis(r.error());
        if (*r) label = *l;
    }

    // The stored row is read inside the same transaction as it is written, and the appointment,
    // its exceptions and its reminder are committed together at the end.
    Transactie t(db);
    if (t.beginfout()) return mis(*t.beginfout());
    // id goes before the other two. Without it both ouder and index are needed to write an
    // occurrence; in the other cases a new appointment is made.
    const auto id = arg_geheel_getal_optie(args, "id");
    const auto ouder = arg_geheel_getal_optie(args, "ouder");
    const auto index = arg_geheel_getal_optie(args, "index");
    const Json herhaling_arg = json_lid(args, "herhaling") ? *json_lid(args, "herhaling") : Json(nullptr);
    std::int64_t uitkomst;

    if (id) {
        std::int64_t soort = 0, options = 0;
        double s0 = 0;
        std::optional<RecurrenceInfo> p;
        auto er = een_rij(db, "SELECT IFNULL(EventType, 0), RecurrenceInfo, IFNULL(Options, 0), IFNULL(Start, 0) FROM calender WHERE ID = ?1",
                          *id, [&](const Stmt& rij) {
                              soort = rij.geheel(0);
                              p = herhaling_uit_blob(rij);
                              options = rij.geheel(2);
                              s0 = rij.getal(3);
                          });
        if (!er) return mis(er.error());
        if (!*er) return bericht(AFSPRAAK_WEG);
        // A changed occurrence (4) keeps its kind and has no pattern of its own, so the herhaling
        // argument is not read for it. For other rows the kind follows the pattern, which lets a
        // single appointment become a series and a series a single one.
        std::optional<RecurrenceInfo> r;
        std::int64_t nieuwe_soort = 4;
        if (soort != 4) {
            auto gelezen = herhaling_lezen(herhaling_arg, *s, OpgeslagenHerhaling{p, s0});
            if (!gelezen) return fout(gelezen.error());
            r = *gelezen;
            nieuwe_soort = r ? 1 : 0;
        }
        const bool zelfde = herhaling_gelijk(r, p);
        auto opgeslagen = herinnering_lezen(db, *id);
        if (!opgeslagen) return mis(opgeslagen.error());
        // Another pattern renews the reminder even when start and minutes are the same, because
        // the day up to which it was done belongs to the old pattern.
        const auto h = herinnering_bepalen(args, *opgeslagen, true, s0, *s, r.has_value(), !zelfde);
        // Exceptions are tied to an occurrence by its index, which may mean another day once the
        // pattern or the start changes, so they are dropped then. A change of title, label or end
        // time leaves them.
        if (p && (!zelfde || !(std::abs(*s - s0) < 1e-6)))
            if (auto w = uitzonderingen_wissen(db, *id); !w) return fout(w.error());
        // Declared outside the if, so that the bytes still exist when the statement runs.
        std::optional<std::array<std::uint8_t, HERHALING_BYTES>> blob;
        if (r) blob = herhaling_naar_blob(*r);
        // A changed occurrence keeps its RecurrenceIndex, and ParentID is not touched: together
        // they say which occurrence it replaces. Other rows get -1.
        auto u = db.prepare(
            "UPDATE calender SET Caption = ?2, Location = ?3, Message = ?4, Start = ?5, Finish = ?6, Options = ?7, "
            "LabelID = ?8, LabelColor = NULL, EventType = ?9, RecurrenceInfo = ?10, "
            "RecurrenceIndex = CASE WHEN ?9 = 4 THEN RecurrenceIndex ELSE -1 END WHERE ID = ?1");
        if (!u) return mis(u.error());
        // Fills parameters 1 to 9 in order; the tenth follows separately because it is either a
        // BLOB or NULL.
        u->binden(*id, titel, locatie, notitie, *s, *e, nieuwe_options(options, hele_dag), label, nieuwe_soort);
        if (blob)
            u->bind(10, Blob{*blob});
        else
            u->bind(10, nullptr);
        if (auto w = u->uitvoeren(); !w) return mis(w.error());
        if (auto w = herinnering_schrijven(db, *id, h); !w) return fout(w.error());
        uitkomst = *id;
    } else if (ouder && index) {
        // The row that already stands for this occurrence, deleted (3) or changed (4), if there is
        // one. It is reused, because a second row with the same ParentID and RecurrenceIndex would
        // describe the occurrence twice.
        std::optional<std::int64_t> x;
        {
            auto sx = db.prepare("SELECT ID FROM calender WHERE ParentID = ?1 AND RecurrenceIndex = ?2 AND EventType IN (3, 4)");
            if (!sx) return mis(sx.error());
            sx->binden(*ouder, *index);
            auto r = sx->stap();
            if (!r) return mis(r.error());
            if (*r) x = sx->geheel(0);
        }
        std::int64_t options = 0;
        double s0 = 0;
        // Options and start come from the occurrence's own row when it exists, otherwise from the
        // series.
        auto er = een_rij(db, "SELECT IFNULL(Options, 0), IFNULL(Start, 0) FROM calender WHERE ID = ?1", x.value_or(*ouder),
                          [&](const Stmt& rij) {
                              options = rij.geheel(0);
                              s0 = rij.getal(1);
                          });
        if (!er) return mis(er.error());
        if (!*er) return bericht(REEKS_WEG);
        auto opgeslagen = herinnering_lezen(db, x.value_or(*ouder));
        if (!opgeslagen) return mis(opgeslagen.error());
        // Without a row of its own the reminder read above is that of the series: its minutes may
        // be taken over, but its next time and the day up to which it is done may not, hence the
        // fresh start. It is no series here, even then.
        const auto h = herinnering_bepalen(args, *opgeslagen, true, s0, *s, false, !x);
        const std::int64_t opt = nieuwe_options(options, hele_dag);
        if (x) {
            // Setting EventType to 4 also brings a deleted occurrence back.
            if (auto w = db.uitvoeren("UPDATE calender SET Caption = ?2, Location = ?3, Message = ?4, Start = ?5, Finish = ?6, "
                                      "Options = ?7, LabelID = ?8, LabelColor = NULL, EventType = 4 WHERE ID = ?1",
                                      *x, titel, locatie, notitie, *s, *e, opt, label);
                !w)
                return mis(w.error());
            uitkomst = *x;
        } else {
            // Copies resource and state from the series row and makes its ID the ParentID:
            // occurrence 3 of series 12 becomes a row with ParentID 12 and RecurrenceIndex 3. An
            // ouder that is not a series selects nothing, which the count of changes below turns
            // into a message.
            if (auto w = db.uitvoeren("INSERT INTO calender (Caption, Location, Message, Start, Finish, Options, EventType, "
                                      "LabelID, ResourceID, ParentID, RecurrenceIndex, State) "
                                      "SELECT ?2, ?3, ?4, ?5, ?6, ?7, 4, ?8, ResourceID, ID, ?9, State FROM calender "
                                      "WHERE ID = ?1 AND EventType = 1",
                                      *ouder, titel, locatie, notitie, *s, *e, opt, label, *index);
                !w)
                return mis(w.error());
            if (db.wijzigingen() == 0) return bericht(REEKS_WEG);
            uitkomst = db.laatste_id();
        }
        if (auto w = herinnering_schrijven(db, uitkomst, h); !w) return fout(w.error());
    } else {
        auto r = herhaling_lezen(herhaling_arg, *s, std::nullopt);
        if (!r) return fout(r.error());
        // The check above has dealt with failure, so has_value and *r now ask whether there is a
        // pattern.
        const auto h = herinnering_bepalen(args, std::nullopt, false, 0, *s, r->has_value(), false);
        auto in = db.prepare(
            "INSERT INTO calender (Caption, Location, Message, Start, Finish, Options, EventType, LabelID, ResourceID, "
            "RecurrenceIndex, RecurrenceInfo, State) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, -1, ?10, 2)");
        if (!in) return mis(in.error());
        // RESOURCE_0 ends in the digit 0 and a zero byte; resource_tekst drops the zero byte and
        // reads "0", so eigen_afspraken_lezen keeps the row and agenda_wissen finds it.
        in->binden(titel, locatie, notitie, *s, *e, nieuwe_options(0, hele_dag), std::int64_t{*r ? 1 : 0}, label,
                   Blob{RESOURCE_0});
        std::array<std::uint8_t, HERHALING_BYTES> blob{};
        if (*r) {
            blob = herhaling_naar_blob(**r);
            in->bind(10, Blob{blob});
        } else {
            in->bind(10, nullptr);
        }
        if (auto w = in->uitvoeren(); !w) return mis(w.error());
        uitkomst = db.laatste_id();
        if (auto w = herinnering_schrijven(db, uitkomst, h); !w) return fout(w.error());
    }
    if (auto c = t.commit(); !c) return mis(c.error());
    return uitkomst;
}

// Writes the times as given: no rounding and no extra day, so the end of an all-day appointment
// must already be exclusive here. Options stay as they are.
Uitkomst<std::int64_t> afspraak_verplaatsen(Db& db, const Json& args) {
    const auto s = tijd_arg(args, "start");
    if (!s) return fout("start ontbreekt");
    const auto e = tijd_arg(args, "eind");
    if (!e) return fout("eind ontbreekt");
    if (*s > *e) return bericht(EINDE_VOOR_BEGIN);
    if (const auto id = arg_geheel_getal_optie(args, "id")) {
        std::int64_t soort = 0;
        double s0 = 0;
        auto er = een_rij(db, "SELECT IFNULL(EventType, 0), IFNULL(Start, 0) FROM calender WHERE ID = ?1", *id,
                          [&](const Stmt& rij) {
                              soort = rij.geheel(0);
                              s0 = rij.getal(1);
                          });
        if (!er) return mis(er.error());
        if (!*er) return bericht(AFSPRAAK_WEG);
        // The update below changes nothing but the times, so for a series it would shift every
        // occurrence and leave the exceptions behind with their old times.
        if (soort == 1) return bericht(REEKS_GESLEEPT);
        Transactie t(db);
        if (t.beginfout()) return mis(*t.beginfout());
        if (auto w = db.uitvoeren("UPDATE calender SET Start = ?2, Finish = ?3 WHERE ID = ?1", *id, *s, *e); !w)
            return mis(w.error());
        // A new start makes the reminder due again from it, also one that was dismissed.
        if (std::abs(s0 - *s) > 1e-6)
            if (auto w = db.uitvoeren("UPDATE agendaherinneringen SET Volgende = ?2 - Minuten / 1440.0 WHERE ID = ?1", *id, *s);
                !w)
                return mis(w.error());
        if (auto c = t.commit(); !c) return mis(c.error());
        return *id;
    }
    const auto ouder = arg_geheel_getal_optie(args, "ouder");
    if (!ouder) return fout("id ontbreekt");
    const auto index = arg_geheel_getal_optie(args, "index");
    if (!index) return fout("index ontbreekt");
    // The occurrence has no row yet, so its texts, label and reminder minutes are taken from the
    // series.
    auto reeks = afspraak(db, *ouder);
    if (!reeks) return fout(reeks.error());
    // Built as arguments for afspraak_opslaan, which refuses an empty title; hence the substitute.
    // With heleDag false the dragged times are kept instead of widened to whole days, also when
    // the series lasts all day.
    Json keer{{"ouder", *ouder},
              {"index", *index},
              {"titel", (*reeks)["titel"] == "" ? Json(tekst(ZONDER_ONDERWERP)) : (*reeks)["titel"]},
              {"locatie", (*reeks)["locatie"]},
              {"notitie", (*reeks)["notitie"]},
              {"label", (*reeks)["label"]},
              {"herinnering", (*reeks)["herinnering"]},
              {"heleDag", false},
              {"start", ole_tijd_tekst(*s)},
              {"eind", ole_tijd_tekst(*e)}};
    return afspraak_opslaan(db, keer);
}

Uitkomst<void> afspraak_verwijderen(Db& db, const Json& args) {
    const auto id = arg_geheel_getal_optie(args, "id");
    std::optional<std::int64_t> ouder, index;
    // The arguments are checked before the transaction opens. An id makes ouder and index
    // superfluous.
    if (!id) {
        ouder = arg_geheel_getal_optie(args, "ouder");
        if (!ouder) return fout("id ontbreekt");
        index = arg_geheel_getal_optie(args, "index");
        if (!index) return fout("index ontbreekt");
    }
    Transactie t(db);
    if (t.beginfout()) return mis(*t.beginfout());
    // With an id that no longer exists nothing happens and the answer is still success. Without an
    // id an occurrence is deleted by adding a mark of kind 3 with its index; nothing is added,
    // again with success, when the occurrence already has a row or ouder is not a series.
    if (id) {
        std::int64_t soort = 0;
        std::optional<std::int64_t> ouder_van;
        auto er = een_rij(db, "SELECT IFNULL(EventType, 0), ParentID, IFNULL(RecurrenceIndex, -1) FROM calender WHERE ID = ?1 "
                              "AND (CalenderResourceID IS NULL OR CalenderResourceID = '')",
                          *id, [&](const Stmt& rij) {
                              soort = rij.geheel(0);
                              ouder_van = rij.geheel_optie(1);
                          });
        if (!er) return mis(er.error());
        if (*er) {
            // The exceptions go along with their series, or they would stay behind with a ParentID
            // that leads nowhere.
            if (soort == 1)
                if (auto w = uitzonderingen_wissen(db, *id); !w) return fout(w.error());
            // Taking the row away altogether would let the series show the occurrence again at its
            // regular time. A changed occurrence without a parent has no such series and is
            // deleted like a single appointment.
            if (soort == 4 && ouder_van) {
                // The row stays as the mark that its occurrence is deleted.
                if (auto w = db.uitvoeren("UPDATE calender SET EventType = 3 WHERE ID = ?1", *id); !w) return mis(w.error());
                if (auto w = db.uitvoeren("DELETE FROM agendaherinneringen WHERE ID = ?1", *id); !w) return mis(w.error());
            } else {
                if (auto w = db.uitvoeren("DELETE FROM agendaherinneringen WHERE ID = ?1", *id); !w) return mis(w.error());
                if (auto w = db.uitvoeren("DELETE FROM calender WHERE ID = ?1", *id); !w) return mis(w.error());
            }
        }
    } else if (auto w = db.uitvoeren(
                   "INSERT INTO calender (Caption, Start, Finish, Options, EventType, LabelID, ResourceID, ParentID, "
                   "RecurrenceIndex, State) SELECT Caption, Start, Finish, Options, 3, LabelID, ResourceID, ID, ?2, State "
                   "FROM calender WHERE ID = ?1 AND EventType = 1 AND NOT EXISTS (SELECT 1 FROM calender x "
                   "WHERE x.ParentID = ?1 AND x.RecurrenceIndex = ?2 AND x.EventType IN (3, 4))",
                   *ouder, *index);
               !w) {
        return mis(w.error());
    }
    if (auto c = t.commit(); !c) return mis(c.error());
    return gelukt();
}

// Gives 0 when no usable number is found. ouder counts only when id is missing altogether: an id
// that is null or a text gives 0 even with an ouder beside it.
std::int64_t verwijder_melding_id(const Json& args) {
    const Json* v = json_lid(args, "id");
    if (!v) v = json_lid(args, "ouder");
    if (!v || !v->is_number_integer()) return 0;
    // The JSON parser stores non-negative whole numbers as unsigned, so ordinary ids pass here
    // too. One above the signed 64-bit range, such as 9223372036854775808, gives 0 instead of
    // wrapping to a negative id.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT64_MAX) ? 0 : static_cast<std::int64_t>(u);
    }
    return v->get<std::int64_t>();
}

Uitkomst<std::int64_t> agenda_wissen(Db& db) {
    Transactie t(db);
    if (t.beginfout()) return mis(*t.beginfout());
    // The IDs are collected first, so that the select has ended before rows are deleted from the
    // table it reads.
    std::vector<std::int64_t> ids;
    {
        auto s = db.prepare("SELECT ID, ResourceID FROM calender WHERE (CalenderResourceID IS NULL OR CalenderResourceID = '')");
        if (!s) return mis(s.error());
        while (true) {
            auto r = s->stap();
            if (!r) return mis(r.error());
            if (!*r) break;
            std::optional<std::span<const std::uint8_t>> waarde;
            // Holds the bytes that waarde points into, so it must live until resource_tekst has
            // read them.
            std::vector<std::uint8_t> bytes;
            if (s->soort(1) != Kolomsoort::null) {
                bytes = s->blob(1);
                waarde = std::span<const std::uint8_t>(bytes);
            }
            // The resource is decided on the bytes here and not in the query. Rows of another
            // resource, and those that read as "?", stay.
            if (resource_tekst(waarde) == "0") ids.push_back(s->geheel(0));
        }
    }
    for (std::int64_t id : ids) {
        if (auto w = db.uitvoeren("DELETE FROM agendaherinneringen WHERE ID = ?1", id); !w) return mis(w.error());
        if (auto w = db.uitvoeren("DELETE FROM calender WHERE ID = ?1", id); !w) return mis(w.error());
    }
    if (auto c = t.commit(); !c) return mis(c.error());
    // Counts rows, so deletion marks and changed occurrences count beside the series they belong
    // to.
    return static_cast<std::int64_t>(ids.size());
}

}  // namespace vz
