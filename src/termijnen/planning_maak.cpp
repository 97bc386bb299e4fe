/*
 * Handles one period of one schedule inside a single transaction. planning_maak loads the
 * schedule, checks that it may run and that the caller means the period at its current stap, and
 * then either records a skip or builds an invoice from the base invoice. Building goes from new
 * document to header, lines, delivery dates, period texts and totals, and each step works on what
 * the earlier ones stored. Both paths end in periode_vastleggen and the commit, and any failure
 * returns before that commit.
 */
#include "termijnen/planning_maak.h"

#include <algorithm>
#include <vector>

#include "kern/taal.h"
#include "termijnen/planning.h"
#include "termijnen/planning_basis.h"
#include "termijnen/planning_overzicht.h"
#include "termijnen/planning_wijzigen.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal GEPAUZEERD{"{naam} staat op pauze.", "{naam} is paused.", "{naam} ist pausiert."};
constexpr Drietal AFGELOPEN{"{naam} is afgelopen.", "{naam} has ended.", "{naam} ist beendet."};
constexpr Drietal GEEN_REGELS{
    "De basisfactuur van {naam} heeft nog geen regels. Vul eerst de basisfactuur (Basisfactuur bewerken).",
    "The base invoice of {naam} has no lines yet. Fill in the base invoice first (Edit base invoice).",
    "Die Basisrechnung von {naam} hat noch keine Zeilen. Füllen Sie zuerst die Basisrechnung aus (Basisrechnung "
    "bearbeiten)."};

std::string met_naam(const Drietal& d, const std::string& naam) { return tekst_format(d, {{"naam", naam}}); }

// The period the caller names: its first ten bytes as a date, and nothing cut in the middle
// of a character after them.
bool is_periode(std::string_view periode, const Datum& van) {
    if (periode.size() < 10) return false;
    // A byte of the form 10xxxxxx continues a UTF-8 character. In "2027-01-0é" the é takes the
    // tenth and eleventh byte, so cutting after ten would split it. "2027-01-01T00:00" passes,
    // since T starts a character of its own.
    if (periode.size() > 10 && (static_cast<unsigned char>(periode[10]) & 0xC0) == 0x80) return false;
    auto d = iso_datum_lezen(periode.substr(0, 10));
    return d && *d == van;
}

// What periode_vastleggen writes down, with the dates already as ISO text. door is only a view, so
// the caller's text must outlive the object.
struct Periode {
    std::int64_t planning_id;
    std::string van, tot;
    std::string_view door;
};

// Writes the history row and raises Stap. It opens no transaction itself and relies on the one in
// planning_maak to keep the two together. A skipped period passes no invoice, and Overgeslagen is
// the opposite of gemaakt.
Uitkomst<void> periode_vastleggen(Db& db, const Periode& p, bool gemaakt, std::optional<std::int64_t> factuur) {
    if (auto r = db.uitvoeren(
            "INSERT INTO factuurplanninggemaakt (PlanningID, Periode, PeriodeTot, CardsHandle, Overgeslagen, Moment, Door) "
            "VALUES (?1, ?2, ?3, ?4, ?5, datetime('now', 'localtime'), ?6)",
            p.planning_id, p.van, p.tot, factuur, !gemaakt, p.door);
        !r)
        return r;
    // Raising Stap makes the following period the next one; a repeated call for the period just
    // handled then no longer matches in is_periode.
    return db.uitvoeren("UPDATE factuurplanning SET Stap = Stap + 1 WHERE PlanningID = ?1", p.planning_id);
}

Uitkomst<void> periodeteksten_invullen(Db& db, std::int64_t h, const Plaatshouders& waarden) {
    {
        auto s = db.prepare("SELECT IFNULL(IntroTekst, ''), IFNULL(AfsluitTekst, '') FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, h);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) {
            const std::string intro = s->tekst(0), afsluit = s->tekst(1);
            std::string intro2 = plaatshouders_invullen(intro, waarden), afsluit2 = plaatshouders_invullen(afsluit, waarden);
            // Writes the header texts back only when a code was really filled in, so an invoice
            // without codes is left alone.
            if (intro2 != intro || afsluit2 != afsluit) {
                if (auto u = teksten_zetten(db, h, intro2, afsluit2); !u) return u;
            }
        }
    }
    struct Regel {
        std::int64_t pk;
        std::string omschrijving, aantekening;
    };
    // The lines are collected first and the SELECT is gone before the updates start, so the query
    // does not walk over rows that are being changed.
    std::vector<Regel> regels;
    {
        // In SQLite's LIKE only % and _ are wildcards, so "[*" is matched literally. It is a
        // coarse filter: a line with an unknown code is also picked up and keeps its text.
        auto s = db.prepare("SELECT UniquePK, IFNULL(Omschrijving, ''), IFNULL(Aantekening, '') FROM cardlines "
                            "WHERE CardsHandle = ?1 AND (Omschrijving LIKE '%[*%' OR Aantekening LIKE '%[*%')");
        if (!s) return fout(s.error());
        s->bind(1, h);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            regels.push_back({s->geheel(0), s->tekst(1), s->tekst(2)});
        }
    }
    for (const auto& r : regels) {
        if (auto u = regeltekst_zetten(db, r.pk, plaatshouders_vervangen(waarden, r.omschrijving),
                                       plaatshouders_vervangen(waarden, r.aantekening));
            !u)
            return u;
    }
    return gelukt();
}

// For statements with one parameter and one number. Without a row the answer is 0, not an error.
Uitkomst<std::int64_t> een_getal(Db& db, std::string_view sql, std::int64_t p) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, p);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->geheel(0) : 0;
}

}  // namespace

std::string plaatshouders_vervangen(const Plaatshouders& waarden, std::string_view tekst) {
    std::string uit(tekst);
    for (const auto& [code, waarde] : waarden) {
        const std::string zoek = "[*" + code + "*]";
        // The search goes on behind the inserted value, so a value that contains its own code
        // cannot loop forever. Later pairs do look inside earlier values: with A = "[*B*]" and B =
        // "x", the text "[*A*]" ends up as "x".
        for (std::size_t i = uit.find(zoek); i != std::string::npos; i = uit.find(zoek, i + waarde.size()))
            uit.replace(i, zoek.size(), waarde);
    }
    return uit;
}

Uitkomst<Json> planning_maak(Db& db, std::int64_t planning_id, std::string_view periode, bool overslaan,
                             std::string_view door) {
    // Begun before the schedule is loaded, so the stap that is checked and the Stap that is raised
    // belong to the same transaction.
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto p = planning_laden(db, planning_id);
    if (!p) return fout(p.error());
    if (p->gepauzeerd) return fout(met_naam(GEPAUZEERD, p->naam));
    if (planning_afgelopen(*p)) return fout(met_naam(AFGELOPEN, p->naam));
    auto van = periode_begin(*p, p->stap);
    auto tot = periode_einde(*p, p->stap);
    // When no dates can be worked out for this stap, the caller gets the same message as for a
    // schedule that does not exist.
    if (!van || !tot) return fout(planning_bestaat_niet());
    if (!is_periode(periode, *van)) return fout(periode_al_gedaan(p->naam));
    const Periode per{planning_id, iso_datum(*van), iso_datum(*tot), door};

    // Comes before the base invoice is looked at, so a period can be skipped even while the base
    // invoice has no lines.
    if (overslaan) {
        if (auto r = periode_vastleggen(db, per, false, std::nullopt); !r) return fout(r.error());
        if (auto r = t.commit(); !r) return fout(r.error());
        return Json{{"overgeslagen", true}, {"periode", per.van}, {"planningId", planning_id}};
    }

    const std::int64_t basis = p->cards_handle;
    auto gegevens = planning_basisgegevens(db, basis);
    if (!gegevens) return fout(gegevens.error());
    // Counts every line, text lines included. An invoice without lines is refused before
    // nieuw_document is called.
    auto regels = een_getal(db, "SELECT COUNT(*) FROM cardlines WHERE CardsHandle = ?1", basis);
    if (!regels) return fout(regels.error());
    if (*regels == 0) return fout(met_naam(GEEN_REGELS, p->naam));

    auto doc = nieuw_document(db, gegevens->klant_id, 0, gegevens->company_id, door);
    if (!doc) return fout(doc.error());
    const std::int64_t n = (*doc)["cardsHandle"].get<std::int64_t>();
    if (auto r = periodekop_overnemen(db, n, basis); !r) return fout(r.error());
    auto kolom = regels_kopieren(db, n, basis, false);
    if (!kolom) return fout(kolom.error());
    // regels_kopieren answers with column names; the delivery dates are set only when
    // DatumLevering is among them.
    if (std::find(kolom->begin(), kolom->end(), "DatumLevering") != kolom->end()) {
        if (auto r = leverdatums_zetten(db, n, per.van); !r) return fout(r.error());
    }
    // Read from the new invoice after its header was taken over, so the period texts follow the
    // document's language and not that of the user.
    auto taalcode = een_getal(db, "SELECT IFNULL(LanguageID, 1) FROM cards WHERE CardsHandle = ?1", n);
    if (!taalcode) return fout(taalcode.error());
    // met_taal switches the language just for working out the values. If there are none, the list
    // is empty and codes in the line texts stay as they were typed.
    const Plaatshouders waarden =
        met_taal(taal_van_document(*taalcode), [&] { return periode_plaatshouders(*p, p->stap); }).value_or(Plaatshouders{});
    if (auto r = periodeteksten_invullen(db, n, waarden); !r) return fout(r.error());
    if (auto r = document_totalen_opslaan(db, n); !r) return fout(r.error());
    // Comes after the invoice is complete, because the history row stores its handle n.
    if (auto r = periode_vastleggen(db, per, true, n); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return Json{{"cardsHandle", n},       {"fullCardId", (*doc)["fullCardId"]}, {"klantId", gegevens->klant_id},
                {"overgeslagen", false}, {"periode", per.van},                {"planningId", planning_id}};
}

}  // namespace vz
