/*
 * Makes a credit note as a negated copy of an invoice and later books it against that invoice.
 * factuur_crediteren checks the invoice, chooses a number, has creditnota_schrijven copy the row
 * and lines, and registers the copy as in creation, all in one transaction. creditnota_boeken runs
 * when document_schrijven first saves that copy, and finds the invoice again through
 * CardsHandleToOrigineel. Both go through crediteerbaar_controleren, because the invoice can
 * change between the two moments. The booking relies on the totals already stored in `cards`, so
 * it has to come after they are written.
 */
#include "verkoop/creditnota.h"

#include <cmath>

#include <fmt/format.h>

#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/nummering.h"
#include "verkoop/offertes.h"

namespace vz {

namespace {

constexpr Drietal FACTUUR_WEG{"Deze factuur bestaat niet (meer).", "This invoice no longer exists.",
                              "Diese Rechnung gibt es nicht (mehr)."};
constexpr Drietal ALLEEN_FACTUUR{"Alleen een factuur kan gecrediteerd worden.", "Only an invoice can be credited.",
                                 "Nur eine Rechnung kann gutgeschrieben werden."};
constexpr Drietal AL_GECREDITEERD{"Deze factuur is al gecrediteerd, of is zelf een creditfactuur.",
                                  "This invoice has already been credited, or is a credit note itself.",
                                  "Diese Rechnung wurde bereits gutgeschrieben oder ist selbst eine Gutschrift."};
constexpr Drietal INGEPLAND{"Een ingeplande factuur kan niet gecrediteerd worden.",
                            "A scheduled invoice cannot be credited.",
                            "Eine geplante Rechnung kann nicht gutgeschrieben werden."};
constexpr Drietal CONCEPT{"Een concept kan niet gecrediteerd worden.", "A draft cannot be credited.",
                          "Ein Entwurf kann nicht gutgeschrieben werden."};
constexpr Drietal NIET_OPGESLAGEN{"Deze factuur is nog niet opgeslagen.", "This invoice has not been saved yet.",
                                  "Diese Rechnung wurde noch nicht gespeichert."};
constexpr Drietal EINDNOTA_TREKT_AF{
    "Eindnota {e} trekt deze voorschotnota al af. Crediteer de eindnota (die rekent het hele werk), niet de "
    "voorschotnota.",
    "Final invoice {e} already deducts this advance invoice. Credit the final invoice (it covers all the work), not "
    "the advance invoice.",
    "Schlussrechnung {e} zieht diese Vorschussrechnung bereits ab. Schreiben Sie die Schlussrechnung gut (sie "
    "umfasst die ganze Arbeit), nicht die Vorschussrechnung."};
constexpr Drietal NIET_NEGATIEF{
    "Een creditfactuur heeft een negatief totaal. Laat de aantallen negatief, of haal regels weg om een deel te "
    "crediteren.",
    "A credit note has a negative total. Keep the quantities negative, or remove lines to credit part of the "
    "invoice.",
    "Eine Gutschrift hat einen negativen Gesamtbetrag. Lassen Sie die Mengen negativ oder entfernen Sie Zeilen, um "
    "einen Teil gutzuschreiben."};
constexpr Drietal TE_HOOG{"De creditfactuur ({c}) is hoger dan wat er van de factuur nog te crediteren is ({r}).",
                          "The credit note ({c}) is higher than what can still be credited on the invoice ({r}).",
                          "Die Gutschrift ({c}) ist höher als der noch gutschreibbare Betrag der Rechnung ({r})."};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

// The label of credit payments in the invoice's language; "CREDITFACTUUR" when there is none.
std::string creditlabel(Db& db, std::int64_t taal) {
    // A failing statement, a missing language and a blank label all end at the fixed word, so the
    // label cannot stop a booking.
    auto s = db.prepare("SELECT IFNULL(LabelCardTypeCreditFactuur, '') FROM reportlanguage WHERE LanguageID = ?1");
    if (s) {
        s->bind(1, taal);
        auto r = s->stap();
        if (r && *r) {
            // Formatting is removed and the ends trimmed before the cut at 50 characters, so the
            // markup takes no room and a label of spaces counts as empty.
            std::string l = tekens_afkappen(bijsnijden(rijk_naar_tekst(s->tekst(0))), 50);
            if (!l.empty()) return l;
        }
    }
    return "CREDITFACTUUR";
}

}  // namespace

std::string bedrag_komma(double bedrag) {
    // fmt writes a point here whatever the locale, and no thousands separators, so replacing the
    // point is enough: 1234.5 becomes "1234.50" and then "1234,50".
    std::string t = fmt::format("{:.2f}", bedrag);
    for (auto& c : t)
        if (c == '.') c = ',';
    return t;
}

// Refuses on the first rule that fails and otherwise gives the data the credit note needs. It
// writes nothing, so it can run both when the credit note is made and when it is booked.
Uitkomst<Crediteerbaar> crediteerbaar_controleren(Db& db, std::int64_t factuur) {
    Crediteerbaar c;
    std::int64_t soort = 0, status = 0;
    {
        auto s = db.prepare(
            "SELECT CardType, CardStatus, CardID, CASE WHEN FullCardID = '' THEN CAST(CardID AS TEXT) ELSE FullCardID "
            "END, CompanyID, KlantID FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, factuur);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(FACTUUR_WEG));
        soort = s->geheel(0);
        status = s->geheel(1);
        c.card_id = s->geheel(2);
        c.nummer = s->tekst(3);
        c.bedrijf = s->geheel_optie(4);
        c.klant = s->geheel(5);
    }
    // The kind comes before the status, so a quote or draft is refused for its kind whatever
    // status it has.
    if (soort != 0) return fout(weigering(ALLEEN_FACTUUR));
    // Status 4 stands on a fully credited invoice as well as on a credit note, hence the two-sided
    // message. An invoice credited in part keeps its status and passes, so it can be credited
    // again for the rest.
    if (status == 4) return fout(weigering(AL_GECREDITEERD));
    if (status == 5) return fout(weigering(INGEPLAND));
    if (status == 8) return fout(weigering(CONCEPT));
    // A session means that the document is still in creation.
    auto sessie = onaf_document_sessie(db, factuur);
    if (!sessie) return fout(sessie.error());
    if (*sessie) return fout(weigering(NIET_OPGESLAGEN));
    {
        auto s = db.prepare("SELECT IFNULL(IsVoorschotNota, 0) <> 0 FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, factuur);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r && s->geheel(0) != 0) {
            // An advance invoice that no final invoice deducts passes; one that is deducted is
            // refused with the final invoice's number in the message.
            auto e = eindnota_van_voorschot(db, factuur);
            if (!e) return fout(e.error());
            if (*e) return fout(tekst_format(EINDNOTA_TREKT_AF, {{"e", (*e)->nummer}}));
        }
    }
    return c;
}

// The checks, the choice of the number and the insert share one transaction, so the number is
// chosen against the same data the copy is written into.
Uitkomst<Json> factuur_crediteren(Db& db, std::int64_t factuur, std::string_view door, std::string_view sessie) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto c = crediteerbaar_controleren(db, factuur);
    if (!c) return fout(c.error());

    auto d = datums_en_volgnummer(db, "+0 days");
    if (!d) return fout(d.error());
    // The year is the first four characters of today's date; a shorter text gives 0.
    const std::int32_t jaar = d->vandaag.size() >= 4 ? std::atoi(d->vandaag.substr(0, 4).c_str()) : 0;
    // The customer's date of birth and the company's prefix are read only as input for choosing
    // the number. A missing row or value leaves them empty and is no error.
    std::optional<std::string> geboortedatum;
    {
        auto s = db.prepare("SELECT GeboorteDatum FROM klanten WHERE KlantID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, c->klant);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) geboortedatum = s->tekst_optie(0);
    }
    std::string voorvoegsel;
    if (c->bedrijf) {
        auto s = db.prepare("SELECT IFNULL(CompanyCardIdPrefix, '') FROM company WHERE CompanyID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, *c->bedrijf);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) voorvoegsel = s->tekst(0);
    }
    auto ni = nummering_instellingen(db);
    if (!ni) return fout(ni.error());
    auto gekozen_nr = documentnummer_kiezen(db, *ni, 0, c->bedrijf, jaar, d->vandaag, geboortedatum, voorvoegsel,
                                            d->willekeurig);
    if (!gekozen_nr) return fout(gekozen_nr.error());
    const auto& [nr, volledig] = *gekozen_nr;
    auto master = volgend_masterid(db);
    if (!master) return fout(master.error());

    // The invoice is recorded twice: by its handle, which creditnota_boeken follows, and by its
    // plain CardID. The shown number goes only into the answer.
    auto credit = creditnota_schrijven(db, factuur, CreditKop{*master, nr, volledig, d->vandaag, c->card_id, door});
    if (!credit) return fout(credit.error());
    const auto [handle, regels] = *credit;
    // No source document is registered; the tie to the invoice is the link in the credit note's
    // own row.
    if (auto r = onaf_document_registreren(db, handle, sessie, std::nullopt); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return Json{{"cardsHandle", handle},  {"fullCardId", volledig}, {"klantId", c->klant},
                {"factuur", c->nummer},    {"regels", regels}};
}

Uitkomst<std::optional<std::int64_t>> creditnota_boeken(Db& db, std::int64_t document) {
    using Geen = std::optional<std::int64_t>;
    std::int64_t factuur = 0;
    double totaal = 0;
    {
        auto s = db.prepare("SELECT CardsHandleToOrigineel, CardStatus, TotaalBedragInclBTW FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, document);
        auto r = s->stap();
        if (!r) return fout(r.error());
        // Ordinary documents leave here with an empty result, which is no error:
        // document_schrijven calls this on the first save of any document.
        if (!*r || s->is_null(0) || s->geheel(1) != 4) return Geen{};
        factuur = s->geheel(0);
        totaal = s->getal(2);
    }
    // Checked again because two credit notes can be in creation for one invoice. Once the first
    // has credited it in full, the second is refused here.
    if (auto c = crediteerbaar_controleren(db, factuur); !c) return fout(c.error());
    // The total must be at least about half a cent below zero: -0.01 passes, 0 and -0.004 are
    // refused.
    if (totaal > -0.005) return fout(weigering(NIET_NEGATIEF));

    double factuurtotaal = 0, gecrediteerd = 0;
    std::int64_t taal = 1;
    {
        // Only payments with a CreditCardsHandle are summed, that is earlier part credits. Money
        // the customer has paid does not lower what can still be credited. A missing or
        // non-positive language counts as 1.
        auto s = db.prepare(
            "SELECT c.TotaalBedragInclBTW, IFNULL((SELECT SUM(p.BedragVoldaan) FROM cardpayments p WHERE "
            "p.CardsHandle = c.CardsHandle AND p.CreditCardsHandle IS NOT NULL), 0), CASE WHEN IFNULL(c.LanguageID, 0) "
            "<= 0 THEN 1 ELSE c.LanguageID END FROM cards c WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, factuur);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(FACTUUR_WEG));
        factuurtotaal = s->getal(0);
        gecrediteerd = s->getal(1);
        taal = s->geheel(2);
    }
    // An invoice of 121.00 with 21.00 credited before leaves 100.00. A credit note of -100.00 then
    // closes it, -40.00 books a part, and -100.01 is refused because 100.01 exceeds 100.005. The
    // half cent absorbs rounding in the stored amounts.
    const double rest = factuurtotaal - gecrediteerd;
    if (-totaal > rest + 0.005)
        return fout(tekst_format(TE_HOOG, {{"c", bedrag_komma(-totaal)}, {"r", bedrag_komma(rest)}}));
    auto vandaag = vandaag_factuur_nieuw(db);
    if (!vandaag) return fout(vandaag.error());
    // A full credit is recorded by the status alone, without a payment row; rows of earlier part
    // credits stay as they are.
    if (std::fabs(rest + totaal) < 0.005) {
        if (auto r = document_status_zetten(db, factuur, 4); !r) return fout(r.error());
    } else {
        // The negative total is turned into a positive payment and rounded to cents: -40.00 is
        // stored as 40.00.
        const double bedrag = std::round(-totaal * 100) / 100;
        if (auto r = db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
                                  "CreditCardsHandle) VALUES (?1, ?2, ?3, ?4, ?5)",
                                  factuur, bedrag, creditlabel(db, taal), *vandaag, document);
            !r)
            return fout(r.error());
    }
    return Geen{factuur};
}

}  // namespace vz
