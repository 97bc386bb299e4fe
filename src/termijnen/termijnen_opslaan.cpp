/*
 * Replaces a document's stored instalments with a sent list, inside one transaction. The sent rows
 * are first normalised and checked against the stored ones, the list is closed with a rest, and
 * the amounts are worked out over the whole list to see that the rest is worth something. Only
 * after the last check does the writing start, in a fixed order: delete the rows left out, move
 * the kept positions out of the way, then update or insert in list order. Every error returns
 * before the commit. An empty list is valid input and removes a schedule that has no invoiced
 * rows.
 */
#include "termijnen/termijnen_opslaan.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "termijnen/termijnbedragen.h"

namespace vz {

namespace {

std::string met_n(const Drietal& d, std::size_t n) { return tekst_format(d, {{"n", std::to_string(n)}}); }

constexpr Drietal DATUM_FOUT{"Termijn {n}: de datum is geen geldige datum.", "Instalment {n}: the date is not a valid date.",
                             "Rate {n}: das Datum ist ungültig."};

// "YYYY-MM-DD" with every digit written, a year from 1900 to 2999 and a day that exists.
bool is_termijndatum(std::string_view d) {
    // Length and dashes come first, so the fixed offsets read below are always in range.
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    // Gives -1 at the first character that is not a digit: "2025-1a-01" passes month -1 on to
    // is_kalenderdatum, and a year with a letter in it falls below 1900.
    auto getal = [&](std::size_t van, std::size_t lengte) -> int {
        int w = 0;
        for (std::size_t i = van; i < van + lengte; ++i) {
            if (d[i] < '0' || d[i] > '9') return -1;
            w = w * 10 + (d[i] - '0');
        }
        return w;
    };
    const int j = getal(0, 4), m = getal(5, 2), dag = getal(8, 2);
    return j >= 1900 && j <= 2999 && is_kalenderdatum(j, m, dag);
}

// The pointer points into `opgeslagen` and holds only while that vector is unchanged; nullptr when
// no row has this id.
const TermijnRij* opgeslagen_rij(const std::vector<TermijnRij>& opgeslagen, std::int64_t id) {
    for (const auto& r : opgeslagen)
        if (r.termijn_id == id) return &r;
    return nullptr;
}

// Step by step as the window's list stands; {n} is the position in the sent list.
Uitkomst<GeldigeTermijn> termijn_controleren(const TermijnInvoer& in, std::size_t n, bool facturen,
                                             const std::vector<TermijnRij>& opgeslagen) {
    GeldigeTermijn t;
    // Trimmed before cutting, so spaces at the edges do not use up the 200 characters.
    t.omschrijving = tekens_afkappen(witruimte_bijknippen(in.omschrijving), 200);
    if (in.datum) {
        std::string_view d = witruimte_bijknippen(*in.datum);
        // A blank date counts as no date, not as an error.
        if (!d.empty()) {
            if (!is_termijndatum(d)) return fout(met_n(DATUM_FOUT, n));
            t.datum = std::string(d);
        }
    }
    t.id = in.id;
    t.soort = in.soort;
    std::optional<double> waarde = in.waarde;
    t.incl_btw = in.incl_btw;
    if (in.id) {
        // An id that is not among this document's rows stops here. The UPDATE in termijnen_opslaan
        // selects on TermijnID alone and relies on this.
        const TermijnRij* r = opgeslagen_rij(opgeslagen, *in.id);
        if (!r)
            return fout(met_n({"Termijn {n} bestaat niet meer. Sluit het venster en open het opnieuw.",
                               "Instalment {n} no longer exists. Close the window and open it again.",
                               "Rate {n} existiert nicht mehr. Schließen Sie das Fenster und öffnen Sie es erneut."},
                              n));
        // The stored kind, value and VAT choice replace what was sent, and then pass through the
        // same checks as typed ones. The description and date still come from the input.
        if (r->gefactureerd()) {
            t.soort = r->soort;
            waarde = r->waarde;
            t.incl_btw = r->incl_btw;
        }
    }
    // Placed after the stored values are taken, so that it overrules those as well.
    if (!facturen) t.incl_btw = true;
    if (t.soort == "percentage") {
        // Checked after rounding: a value that rounds to 0 would otherwise reach the table.
        const double w = rond4(waarde.value_or(0));
        // The negated form also refuses NaN, for which every comparison is false. A missing value
        // counts as 0 and is refused; 100 itself is accepted.
        if (!(w > 0 && w <= 100))
            return fout(met_n({"Termijn {n}: een percentage moet tussen 0 en 100 liggen.",
                               "Instalment {n}: a percentage must be between 0 and 100.",
                               "Rate {n}: ein Prozentsatz muss zwischen 0 und 100 liegen."},
                              n));
        t.waarde = w;
    } else if (t.soort == "bedrag") {
        const double w = waarde.value_or(0);
        // Half a cent is the smallest amount that still rounds to 0.01. Infinity would pass the
        // second test, hence isfinite.
        if (!std::isfinite(w) || !(w >= 0.005))
            return fout(met_n({"Termijn {n}: vul een bedrag groter dan 0 in.",
                               "Instalment {n}: enter an amount greater than 0.",
                               "Rate {n}: Geben Sie einen Betrag größer als 0 ein."},
                              n));
        t.waarde = centen4(w);  // 100.005 is 100.01: the value is taken as typed, in ten-thousandths
    } else if (t.soort != "rest") {
        return fout(met_n({"Termijn {n}: kies percentage of bedrag.", "Instalment {n}: choose percentage or amount.",
                           "Rate {n}: wählen Sie Prozentsatz oder Betrag."},
                          n));
    }
    // For a rest, t.waarde is still empty here, whatever value was sent.
    return t;
}

// Precondition: `r` has an invoice, because r.factuur is dereferenced without a test. The caller
// passes only rows for which gefactureerd() holds.
std::string gefactureerd_kan_niet_weg(const TermijnRij& r, bool facturen) {
    return tekst_format({"{t} is al gefactureerd ({f}) en kan niet weg.",
                         "{t} has already been invoiced ({f}) and cannot be removed.",
                         "{t} wurde bereits abgerechnet ({f}) und kann nicht entfernt werden."},
                        {{"t", termijn_omschrijving(r, facturen)}, {"f", r.factuur->nummer}});
}

}  // namespace

TermijnRij termijnrij_uit_invoer(const GeldigeTermijn& t, std::int64_t positie, const std::vector<TermijnRij>& opgeslagen) {
    TermijnRij r;
    r.termijn_id = t.id;
    r.volgorde = positie;
    r.soort = t.soort;
    r.waarde = t.waarde;
    r.incl_btw = t.incl_btw;
    // A credited invoice is copied too; the check on the rest in termijnen_opslaan needs it to
    // tell credited from invoiced.
    if (t.id)
        if (const TermijnRij* o = opgeslagen_rij(opgeslagen, *t.id); o && o->factuur) r.factuur = o->factuur;
    return r;
}

Uitkomst<Json> termijnen_opslaan(Db& db, std::int64_t handle, const std::vector<TermijnInvoer>& lijst,
                                 const std::string& door) {
    // Opened before the reads, so the checks and the writes work on the same state of the rows.
    Transactie tx(db);
    if (tx.beginfout()) return fout(*tx.beginfout());

    auto doc = termijn_document_lezen(db, handle);
    if (!doc) return fout(doc.error());
    if (doc->card_type != 0 && !doc->facturen())
        return fout(std::string(tekst({"Termijnen kunnen alleen bij een offerte, order of factuur.",
                                       "Instalments are only possible on a quote, order or invoice.",
                                       "Raten sind nur bei einem Angebot, Auftrag oder einer Rechnung möglich."})));
    const bool facturen = doc->facturen();
    auto opgeslagen = termijnrijen_lezen(db, handle);
    if (!opgeslagen) return fout(opgeslagen.error());

    std::vector<GeldigeTermijn> nieuw;
    nieuw.reserve(lijst.size() + 1);
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        auto t = termijn_controleren(lijst[i], i + 1, facturen, *opgeslagen);
        if (!t) return fout(t.error());
        nieuw.push_back(std::move(*t));
    }

    // After this test there is at most one rest and it stands last, which the use of back() below
    // depends on.
    const auto resten = std::count_if(nieuw.begin(), nieuw.end(), [](const auto& t) { return t.soort == "rest"; });
    if (resten > 1 || (resten == 1 && nieuw.back().soort != "rest"))
        return fout(std::string(tekst({"Alleen de laatste termijn kan de rest zijn.",
                                       "Only the last instalment can be the remainder.",
                                       "Nur die letzte Rate kann der Rest sein."})));
    // The added rest has no id and so becomes a new row: 30% and 40% sent on a total of 1000.00
    // are stored as three rows, the last worth 300.00.
    if (!nieuw.empty() && resten == 0) nieuw.push_back(GeldigeTermijn{std::nullopt, "", "rest", std::nullopt, std::nullopt, true});

    // A single entry can only be a rest here, since any other kind has just had one added behind
    // it.
    if (nieuw.size() == 1) {
        // The rest alone is no schedule: it goes, unless it is invoiced.
        if (nieuw[0].id)
            if (const TermijnRij* r = opgeslagen_rij(*opgeslagen, *nieuw[0].id); r && r->gefactureerd())
                return fout(std::string(tekst({"Deze termijn is al gefactureerd en kan niet weg.",
                                               "This instalment has already been invoiced and cannot be removed.",
                                               "Diese Rate wurde bereits abgerechnet und kann nicht entfernt werden."})));
        nieuw.clear();
    }

    if (!nieuw.empty()) {
        const double totaal = doc->totalen.incl;
        if (std::fabs(totaal) < 0.005)
            return fout(std::string(tekst({"Dit document heeft nog geen bedrag; voeg eerst regels toe.",
                                           "This document has no amount yet; add lines first.",
                                           "Dieses Dokument hat noch keinen Betrag; fügen Sie zuerst Zeilen hinzu."})));
        std::vector<TermijnRij> rijen;
        rijen.reserve(nieuw.size());
        for (std::size_t i = 0; i < nieuw.size(); ++i)
            rijen.push_back(termijnrij_uit_invoer(nieuw[i], std::int64_t(i + 1), *opgeslagen));
        const auto bedragen = termijnbedragen_berekenen(*doc, rijen);
        const TermijnRij& laatste = rijen.back();
        const double rest = bedragen.back().second;
        // With a total of 1210.00, instalments of 1210.00 together leave 0.00 and are refused,
        // while 1209.99 leaves 0.01 and passes. A rest with an invoice that is not credited is
        // exempt. The sum shown is derived backwards: a rest of -90.00 gives 1300.00.
        if (rest < 0.005 && (!laatste.factuur || laatste.gecrediteerd()))
            return fout(tekst_format(
                {"De termijnen zijn samen {s}, meer dan of gelijk aan het totaal ({t}). Laat ruimte voor de rest (de eindnota).",
                 "The instalments add up to {s}, more than or equal to the total ({t}). Leave room for the remainder (the final invoice).",
                 "Die Raten ergeben zusammen {s}, mehr als oder gleich dem Gesamtbetrag ({t}). Lassen Sie Platz für den Rest (die Schlussrechnung)."},
                {{"s", getal_tekst_twee_decimalen(totaal - rest)}, {"t", getal_tekst_twee_decimalen(totaal)}}));
    }

    // Runs for an emptied list too, so clearing the schedule also fails while one of its rows is
    // invoiced. Entries without an id never match a stored row.
    for (const auto& r : *opgeslagen) {
        if (!r.gefactureerd()) continue;
        bool blijft = std::any_of(nieuw.begin(), nieuw.end(), [&](const auto& t) { return t.id == r.termijn_id; });
        if (!blijft) return fout(gefactureerd_kan_niet_weg(r, facturen));
    }

    // The rows that are not kept go first: a document has at most one rest, so a new rest
    // cannot be inserted while the old one still stands. Every id in the list is a stored
    // row of this document (checked above).
    std::unordered_set<std::int64_t> bewaard;
    for (const auto& t : nieuw)
        if (t.id) bewaard.insert(*t.id);
    for (const auto& r : *opgeslagen) {
        if (bewaard.contains(*r.termijn_id)) continue;
        if (auto w = db.uitvoeren("DELETE FROM termijnen WHERE TermijnID = ?1", *r.termijn_id); !w) return fout(w.error());
    }
    // Positions are unique per document: the old ones move above 100000 before 1..n are written.
    if (auto r = db.uitvoeren("UPDATE termijnen SET Volgorde = Volgorde + 100000 WHERE CardsHandle = ?1", handle); !r)
        return fout(r.error());
    // When rows 1 and 2 swap places they stand at 100001 and 100002 by now, so writing 1 to the
    // one does not collide with the 1 the other used to hold.
    for (std::size_t i = 0; i < nieuw.size(); ++i) {
        const GeldigeTermijn& t = nieuw[i];
        const std::int64_t p = std::int64_t(i + 1);
        if (t.id) {
            // FactuurCardsHandle is not among the columns set, which is how a kept row holds on to
            // its invoice.
            auto r = db.uitvoeren(
                "UPDATE termijnen SET Volgorde = ?2, Omschrijving = ?3, Soort = ?4, Waarde = ?5, InclBtw = ?6, Datum = ?7,\n"
                "GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?8\n"
                "WHERE TermijnID = ?1",
                *t.id, p, t.omschrijving, t.soort, t.waarde, t.incl_btw, t.datum, door);
            if (!r) return fout(r.error());
        } else {
            auto r = db.uitvoeren(
                "INSERT INTO termijnen (CardsHandle, Volgorde, Omschrijving, Soort, Waarde, InclBtw, Datum, GewijzigdOp, GewijzigdDoor)\n"
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, datetime('now', 'localtime'), ?8)",
                handle, p, t.omschrijving, t.soort, t.waarde, t.incl_btw, t.datum, door);
            if (!r) return fout(r.error());
        }
    }
    if (auto c = tx.commit(); !c) return fout(c.error());
    // The number includes an added rest: one instalment of 30% sent gives 2, an emptied schedule
    // gives 0.
    return Json{{"cardsHandle", handle}, {"klantId", doc->klant_id}, {"termijnen", nieuw.size()}};
}

}  // namespace vz
