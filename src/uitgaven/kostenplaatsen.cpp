/*
 * Lists, saves, merges and deletes cost centres, and turns typed text into the ID of one. Writes
 * store only the code and the description, since the database generates `Naam` from them; the save
 * builds the same name itself for its duplicate check and its answer. Lines and project budgets
 * refer to a cost centre by ID, so a changed name needs no update there, while a removal must
 * first repoint them. The removal opens its own transaction, whereas the find-or-make step opens
 * none.
 */
#include "uitgaven/kostenplaatsen.h"

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "uitgaven/gemeen.h"
#include "uitgaven/uitgaven.h"

namespace vz {

using uitgaven_intern::tekst_of_leeg;

namespace {

constexpr Drietal LEEG{"Vul een omschrijving in.", "Enter a description.", "Geben Sie eine Beschreibung ein."};
constexpr Drietal TE_LANG{"Code (hooguit 30 tekens) of omschrijving (hooguit 80) is te lang.",
                          "Code (30 characters at most) or description (80 at most) is too long.",
                          "Code (höchstens 30 Zeichen) oder Beschreibung (höchstens 80) ist zu lang."};
constexpr Drietal DUBBEL{"Er is al een kostenplaats “{n}”.", "There already is a cost centre “{n}”.",
                         "Es gibt bereits eine Kostenstelle „{n}“."};
constexpr Drietal WEG{"Deze kostenplaats bestaat niet (meer).", "This cost centre no longer exists.",
                      "Diese Kostenstelle existiert nicht (mehr)."};
constexpr Drietal ZICHZELF{"Kies een andere kostenplaats om naar samen te voegen.",
                           "Choose another cost centre to merge into.",
                           "Wählen Sie eine andere Kostenstelle zum Zusammenführen."};
constexpr Drietal DOEL_WEG{"De kostenplaats om naar samen te voegen bestaat niet (meer).",
                           "The cost centre to merge into no longer exists.",
                           "Die Kostenstelle zum Zusammenführen existiert nicht (mehr)."};

auto dbfout(const std::string& e) { return fout(uitgavefout(e)); }

// Tells whether the part before a dash looks like a code: at least one digit 0-9 and no white
// space. "4000" and "K12" pass; "Auto", "40 00" and an empty text do not. It walks whole UTF-8
// characters, so white space outside ASCII can be tested too.
bool heeft_cijfer_zonder_witruimte(std::string_view code) {
    bool cijfer = false;
    for (std::size_t i = 0; i < code.size();) {
        const char32_t c = utf8_volgende(code, i);
        if (is_witruimte(c)) return false;
        if (c >= U'0' && c <= U'9') cijfer = true;
    }
    return cijfer;
}

}  // namespace

Uitkomst<Json> kostenplaatsen(Db& db) {
    // The left joins keep cost centres without use: COUNT(r.ID) skips the NULL and gives 0, and
    // the last date stays NULL. Three lines spread over two expenses give `regels` 3 and
    // `uitgaven` 2. Budgets are counted in a subquery, because a third join would multiply the
    // line count by the number of budgets.
    auto s = db.prepare("SELECT kp.ID, kp.Code, kp.Omschrijving, kp.Naam, COUNT(r.ID), "
                        "COUNT(DISTINCT r.UitgaveID), MAX(u.Datum), "
                        "(SELECT COUNT(*) FROM projectonderdelen o WHERE o.KostenplaatsID = kp.ID) "
                        "FROM kostenplaatsen kp LEFT JOIN uitgaveregels r ON r.KostenplaatsID = kp.ID "
                        "LEFT JOIN uitgaven u ON u.ID = r.UitgaveID GROUP BY kp.ID "
                        "ORDER BY kp.Naam COLLATE NOCASE");
    if (!s) return dbfout(s.error());
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (!*r) return uit;
        uit.push_back({{"id", s->geheel(0)},
                       {"code", s->tekst(1)},
                       {"omschrijving", s->tekst(2)},
                       {"naam", s->tekst(3)},
                       {"regels", s->geheel(4)},
                       {"uitgaven", s->geheel(5)},
                       {"laatst", s->is_null(6) ? Json() : Json(s->tekst(6))},
                       {"budgetten", s->geheel(7)}});
    }
}

Uitkomst<Json> kostenplaats_opslaan(Db& db, const Json& args) {
    const auto id = arg_geheel_getal_optie(args, "id");
    const std::string code = tekst_of_leeg(args, "code");
    const std::string oms = tekst_of_leeg(args, "omschrijving");
    // The code is optional, the description is not: without a code it is the whole name.
    if (oms.empty()) return fout(std::string(tekst(LEEG)));
    if (tekens_tellen(oms) > 80 || tekens_tellen(code) > 30) return fout(std::string(tekst(TE_LANG)));
    // Must keep the form of the generated `Naam`: "4000" and "Telefoon" give "4000 - Telefoon".
    const std::string naam = code.empty() ? oms : code + " - " + oms;
    {
        // IS NOT also works for a new cost centre: with a NULL id it holds for every row, where <>
        // would give NULL and match none. With an id it skips the row being saved, so keeping
        // one's own name is no duplicate. The test on the description makes a new "Telefoon"
        // without a code clash with an existing "4000 - Telefoon".
        auto s = db.prepare("SELECT 1 FROM kostenplaatsen WHERE ID IS NOT ?1 AND "
                            "(Naam = ?2 COLLATE NOCASE OR Omschrijving = ?2 COLLATE NOCASE) LIMIT 1");
        if (!s) return dbfout(s.error());
        s->bind(1, id).bind(2, naam);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (*r) return fout(tekst_format(DUBBEL, {{"n", naam}}));
    }
    std::int64_t nieuw_id = 0;
    if (id) {
        auto r = db.uitvoeren("UPDATE kostenplaatsen SET Code = ?2, Omschrijving = ?3 WHERE ID = ?1", *id, code, oms);
        if (!r) return dbfout(r.error());
        // SQLite counts matched rows even when their values stay the same, so 0 means that the id
        // is gone, not that nothing was edited.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(WEG)));
        nieuw_id = *id;
    } else {
        auto r = db.uitvoeren("INSERT INTO kostenplaatsen (Code, Omschrijving) VALUES (?1, ?2)", code, oms);
        if (!r) return dbfout(r.error());
        nieuw_id = db.laatste_id();
    }
    return Json{{"id", nieuw_id}, {"naam", naam}};
}

Uitkomst<Json> kostenplaats_verwijderen(Db& db, std::int64_t id, std::optional<std::int64_t> naar) {
    // Merging into itself would move the lines nowhere and then delete the cost centre they point
    // at.
    if (naar && *naar == id) return fout(std::string(tekst(ZICHZELF)));
    // Every return before the commit leaves the work uncommitted, so lines are not moved without
    // the deletion that belongs to it.
    Transactie t(db);
    if (t.beginfout()) return dbfout(*t.beginfout());
    if (naar) {
        auto s = db.prepare("SELECT 1 FROM kostenplaatsen WHERE ID = ?1");
        if (!s) return dbfout(s.error());
        s->bind(1, *naar);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (!*r) return fout(std::string(tekst(DOEL_WEG)));
    }
    // Without `naar` this binds NULL, which clears the cost centre of the lines instead of moving
    // them.
    if (auto r = db.uitvoeren("UPDATE uitgaveregels SET KostenplaatsID = ?2 WHERE KostenplaatsID = ?1", id, naar); !r)
        return dbfout(r.error());
    // Read straight away: the count belongs to the latest statement, and the next UPDATE replaces
    // it.
    const std::int64_t regels = db.wijzigingen();
    if (auto r = db.uitvoeren("UPDATE projectonderdelen SET KostenplaatsID = ?2 WHERE KostenplaatsID = ?1", id, naar);
        !r)
        return dbfout(r.error());
    const std::int64_t budgetten = db.wijzigingen();
    // Comes last, when no line or budget refers to the cost centre any more.
    if (auto r = db.uitvoeren("DELETE FROM kostenplaatsen WHERE ID = ?1", id); !r) return dbfout(r.error());
    // An unknown `id` shows only here, as the updates above simply match nothing for it.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(WEG)));
    if (auto c = t.commit(); !c) return dbfout(c.error());
    return Json{{"id", id}, {"regels", regels}, {"budgetten", budgetten}};
}

Uitkomst<std::optional<std::int64_t>> kostenplaats_zoek_of_maak(Db& db, std::string_view naam) {
    if (naam.empty()) return std::optional<std::int64_t>();
    {
        // A match on the full name wins over one on the description alone, as the comparison gives
        // 1 or 0 and sorts descending; the lowest ID settles a tie. Typing "Telefoon" thus picks a
        // cost centre of exactly that name before "4000 - Telefoon".
        auto s = db.prepare("SELECT ID FROM kostenplaatsen WHERE Naam = ?1 COLLATE NOCASE OR "
                            "Omschrijving = ?1 COLLATE NOCASE ORDER BY (Naam = ?1 COLLATE NOCASE) DESC, ID LIMIT 1");
        if (!s) return dbfout(s.error());
        s->bind(1, naam);
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (*r) return std::optional<std::int64_t>(s->geheel(0));
    }
    std::string code, oms;
    // Splits at the first dash with spaces: "4000 - Telefoon - mobiel" gives code "4000" and
    // description "Telefoon - mobiel".
    if (auto streep = naam.find(" - "); streep != std::string_view::npos) {
        code = std::string(witruimte_bijknippen(naam.substr(0, streep)));
        oms = std::string(witruimte_bijknippen(naam.substr(streep + 3)));
        // When the left part is no plausible code, both parts are dropped and the text stays
        // whole: "Auto - brandstof" becomes a description without a code.
        if (oms.empty() || tekens_tellen(code) > 30 || !heeft_cijfer_zonder_witruimte(code)) code.clear(), oms.clear();
    }
    if (oms.empty()) oms = std::string(naam);
    // Typed text is cut to the length that the save accepts, rather than refused.
    oms = tekens_afkappen(oms, 80);
    if (auto r = db.uitvoeren("INSERT INTO kostenplaatsen (Code, Omschrijving) VALUES (?1, ?2)", code, oms); !r)
        return dbfout(r.error());
    return std::optional<std::int64_t>(db.laatste_id());
}

}  // namespace vz
