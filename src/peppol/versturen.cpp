/*
 * Turns an invoice handle into a message posted at the access point. peppol_versturen builds a
 * first UBL only to learn who the two parties are, resolves their participant ids in the address
 * book, then builds the UBL again with those ids as endpoints and posts it. Once the checks have
 * passed, refusals go through mislukt, which stores the attempt and hands the message back; an
 * accepted invoice becomes an Aangenomen that vastleggen stores. The state lock is taken anew for
 * each database step and let go before the lookups and the POST. mislukt takes that lock itself,
 * while vastleggen relies on its caller holding it.
 */
#include "peppol/versturen.h"

#include <optional>
#include <string>

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "peppol/adresboek.h"
#include "peppol/gereedheid.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "peppol/ubl.h"
#include "uitgaven/ubl_lezen.h"
#include "verkoop/documentopslag.h"

namespace vz {

namespace {

constexpr Drietal GEEN_SLEUTEL{
    "Er is nog geen PEPPOL-sleutel voor {b}. Stel die in bij Instellingen → PEPPOL.",
    "There is no PEPPOL key for {b} yet. Set it up in Settings → PEPPOL.",
    "Für {b} gibt es noch keinen PEPPOL-Schlüssel. Richten Sie ihn unter Einstellungen → PEPPOL ein."};
// {b} is the name of the sending company. This text is for a lookup that worked but found nothing;
// a lookup that failed gets its text from peppol_sleutel_melding.
constexpr Drietal AFZENDER_ONBEKEND{
    "{b} staat (nog) niet in het PEPPOL-adresboek. Kijk bij Instellingen → PEPPOL of de sleutel klopt, of vraag "
    "Peppyrus of de aanmelding rond is.",
    "{b} is not (yet) in the PEPPOL address book. Check the key in Settings → PEPPOL, or ask Peppyrus whether the "
    "registration is complete.",
    "{b} ist (noch) nicht im PEPPOL-Adressbuch. Prüfen Sie den Schlüssel unter Einstellungen → PEPPOL oder fragen "
    "Sie Peppyrus, ob die Anmeldung abgeschlossen ist."};
constexpr Drietal KLANT_ONBEKEND{
    "{k} is niet aangemeld bij PEPPOL (niet gevonden in het adresboek met {n}). Kijk het btw-nummer van de klant na, "
    "of stuur de factuur per e-mail.",
    "{k} is not registered on PEPPOL (not found in the address book with {n}). Check the customer's VAT number, or "
    "send the invoice by email.",
    "{k} ist nicht bei PEPPOL angemeldet (nicht im Adressbuch gefunden mit {n}). Prüfen Sie die USt-IdNr. des "
    "Kunden oder senden Sie die Rechnung per E-Mail."};
constexpr Drietal NIET_AANGENOMEN{"PEPPOL (Peppyrus) nam de factuur niet aan ({s}): {m}",
                                  "PEPPOL (Peppyrus) did not accept the invoice ({s}): {m}",
                                  "PEPPOL (Peppyrus) hat die Rechnung nicht angenommen ({s}): {m}"};
// Used when the POST was answered without an id. The invoice may have arrived all the same, so the
// text asks the user to check before sending again.
constexpr Drietal GEEN_NUMMER{
    "PEPPOL (Peppyrus) gaf geen berichtnummer terug; kijk bij Peppyrus of de factuur is aangekomen voor je hem "
    "opnieuw verstuurt.",
    "PEPPOL (Peppyrus) returned no message number; check at Peppyrus whether the invoice arrived before sending it "
    "again.",
    "PEPPOL (Peppyrus) hat keine Nachrichtennummer zurückgegeben; prüfen Sie bei Peppyrus, ob die Rechnung "
    "angekommen ist, bevor Sie sie erneut senden."};
// Goes out as `waarschuwing` inside a successful answer, not as an error, because the message {id}
// already exists at the access point.
constexpr Drietal NIET_VASTGELEGD{
    "De factuur is bij PEPPOL (Peppyrus) aangekomen onder berichtnummer {id}, maar het vastleggen hier mislukte "
    "({e}). Verstuur hem niet opnieuw.",
    "The invoice reached PEPPOL (Peppyrus) as message {id}, but recording it here failed ({e}). Do not send it again.",
    "Die Rechnung ist bei PEPPOL (Peppyrus) als Nachricht {id} angekommen, aber die Erfassung hier ist "
    "fehlgeschlagen ({e}). Senden Sie sie nicht erneut."};

constexpr std::string_view PROCES = "cenbii-procid-ubl::urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";

// The document type of a Peppol BIS 3 invoice: the UBL invoice namespace, its root and the
// customization it follows.
std::string documentsoort() {
    // UBL_NAAMRUIMTE is joined to "Invoice-2" without a separator, so it has to end exactly where
    // that name begins.
    return "busdox-docid-qns::" + std::string(UBL_NAAMRUIMTE) +
           "Invoice-2::Invoice##urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0::2.1";
}

// A refused attempt: recorded as well as it goes (errors, a poisoned lock, are passed over),
// then the message.
Uitkomst<Json> mislukt(DatabaseStaat& staat, std::int64_t handle, std::int64_t bedrijf, std::string_view door,
                       std::string melding) {
    // Takes the state lock itself, so call it only after the caller's own slot has gone out of
    // scope. The result of the insert is dropped on purpose: the user must see the reason for the
    // refusal, not a failure to log it. Only the stored copies of the name and the message are
    // shortened; the returned message stays whole.
    if (auto slot = peppol_staat_vergrendelen(staat))
        (void)staat.db.uitvoeren(
            "INSERT INTO peppolpogingen (CardsHandle, CompanyID, Moment, Door, Fout) VALUES (?1, ?2, "
            "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), ?3, ?4)",
            handle, bedrijf, tekens_afkappen(door, 200), tekens_afkappen(melding, 1000));
    return fout(std::move(melding));
}

// Splits a participant id into scheme and number for UblOpties. An id that cannot be split gives
// nullopt, and the UBL is then built without an address-book endpoint for that party.
std::optional<PeppolAdres> adres(const std::string& deelnemer) {
    auto d = deelnemer_splitsen(deelnemer);
    if (!d) return std::nullopt;
    return PeppolAdres{std::move(d->first), std::move(d->second)};
}

// What the access point answered about a message it took. By the time vastleggen sees it, `id` is
// not empty, since peppol_versturen turns an empty one into a refusal.
struct Aangenomen {
    std::string id, map, richting;
    bool bevestigd = false;
};

// Phase 4; every failure is the database's text behind "PEPPOL: ".
Uitkomst<void> vastleggen(Db& db, std::int64_t handle, std::int64_t bedrijf, const Aangenomen& a,
                          const std::string& afzender, const std::string& ontvanger, std::string_view door) {
    // The caller holds the state lock. This row ties the document to the message and the next one
    // holds the state of the message; peppol_bijwerken joins the two on InvoiceID, so it needs
    // both to follow a sending. DateCreate is a day number in local time, lowered by 2415018.5,
    // which that query adds back.
    auto r = db.uitvoeren(
        "INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) "
        "VALUES (?1, ?2, 0, julianday('now', 'localtime') - 2415018.5)",
        handle, a.id);
    if (!r) return fout(peppol_dbfout(r.error()));
    // DetailedStatus starts empty and is filled later by stand_opslaan, when the message turns out
    // to have failed.
    r = db.uitvoeren(
        "INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, InvoiceDirection, "
        "InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, julianday('now', 'localtime') - 2415018.5, ?7, '')",
        bedrijf, a.id, afzender, ontvanger, a.richting, a.map, a.bevestigd);
    if (!r) return fout(peppol_dbfout(r.error()));
    if (auto l = actie_loggen(db, handle, ACTIE_PEPPOL, "Aangeboden", "", door); !l)
        return fout(peppol_dbfout(l.error()));
    return gelukt();
}

}  // namespace

Uitkomst<Json> peppol_versturen(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t handle,
                                std::string_view pdfNaam, std::string_view pdf, std::string_view door) {
    // Phase 1: nothing of it is recorded as an attempt.
    PeppolAfzender bedrijf;
    std::string sleutel;
    UblPartijen partijen;
    // The key is read ahead, before the state lock is taken, and handed to
    // peppol_document_controleren below. Reading it inside the block would keep other work waiting
    // for as long as the key store takes.
    auto vooraf = peppol_documentsleutel_voorlezen(staat, bos, handle);
    if (!vooraf) return fout(vooraf.error());
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto a = peppol_document_controleren(staat.db, *vooraf, handle);
        if (!a) return fout(a.error());
        bedrijf = std::move(*a);
        if (!bedrijf.sleutel) return fout(tekst_format(GEEN_SLEUTEL, {{"b", bedrijf.bedrijfsnaam}}));
        sleutel = *bedrijf.sleutel;
        // Of this first UBL only the parties are used and the XML is thrown away. It also brings
        // out an invoice that cannot be turned into UBL before anything goes over the network.
        auto ubl = ubl_maken(staat.db, handle, UblOpties{});
        if (!ubl) return fout(ubl.error());
        auto p = ubl_partijen_lezen(ubl->xml);
        if (!p) return fout(p.error());
        partijen = std::move(*p);
    }
    // From here on a refusal is recorded as an attempt. The lambda holds references to locals, and
    // each call to it stands outside the blocks that hold a slot, because mislukt locks again.
    auto mis = [&](std::string melding) { return mislukt(staat, handle, bedrijf.bedrijfId, door, std::move(melding)); };

    // Phase 2: the address book, without the lock.
    const PeppolKlant klant = PeppolKlant::gewoon();
    // The lookup has three outcomes: an error, an empty optional for a party that is not in the
    // address book, and a participant id. Hence the two tests here, and the double dereference
    // further down.
    auto afzender = peppol_adresboek_zoeken(klant, sleutel, partijen.leverancier.btw, partijen.leverancier.deelnemer);
    if (!afzender) return mis(peppol_sleutel_melding(afzender.error(), bedrijf.bedrijfsnaam));
    if (!*afzender) return mis(tekst_format(AFZENDER_ONBEKEND, {{"b", bedrijf.bedrijfsnaam}}));
    auto ontvanger = peppol_adresboek_zoeken(klant, sleutel, partijen.klant.btw, partijen.klant.deelnemer);
    if (!ontvanger) return mis(peppol_sleutel_melding(ontvanger.error(), bedrijf.bedrijfsnaam));
    if (!*ontvanger)
        return mis(tekst_format(KLANT_ONBEKEND, {{"k", partijen.klant.naam},
                                                 {"n", partijen.klant.btw.empty() ? partijen.klant.deelnemer
                                                                                  : partijen.klant.btw}}));

    // Phase 3: the final UBL from the database as it is now, then the POST without the lock.
    std::string xml;
    {
        UblOpties opties;
        opties.afzender = adres(**afzender);
        opties.ontvanger = adres(**ontvanger);
        if (!pdf.empty()) {
            opties.pdfNaam = std::string(pdfNaam);
            opties.pdf = std::string(pdf);
        }
        // Only a starting value, so that the result outlives the inner block that holds the lock.
        // It is overwritten before it is read, as a failed lock returns at once.
        Uitkomst<UblBestand> ubl = fout(std::string());
        {
            auto slot = peppol_staat_vergrendelen(staat);
            if (!slot) return fout(slot.error());
            ubl = ubl_maken(staat.db, handle, opties);
        }
        if (!ubl) return mis(ubl.error());
        xml = std::move(ubl->xml);
    }
    const Json inhoud{{"sender", **afzender},
                      {"recipient", **ontvanger},
                      {"processType", PROCES},
                      {"documentType", documentsoort()},
                      {"fileName", "invoice.xml"},
                      {"fileContent", base64_coderen(xml)}};
    auto antwoord = peppol_posten(PeppolKlant::versturen(), sleutel, "/message", inhoud);
    if (!antwoord) {
        const PeppolFout& f = antwoord.error();
        // No connection, 401 and 403 concern the link or the key rather than the invoice, so they
        // share the wording of the lookups. Another status, say 422, is shown with its number and
        // the start of the answer's text.
        if (f.soort == PeppolFout::Soort::geen_verbinding || f.status == 401 || f.status == 403)
            return mis(peppol_sleutel_melding(f, bedrijf.bedrijfsnaam));
        return mis(tekst_format(NIET_AANGENOMEN,
                                {{"s", std::to_string(f.status)},
                                 {"m", std::string(witruimte_bijknippen(tekens_afkappen(f.inhoud, 600)))}}));
    }
    Aangenomen a;
    a.id = peppol_veld(*antwoord, "id");
    if (a.id.empty()) return mis(std::string(tekst(GEEN_NUMMER)));
    a.map = peppol_veld(*antwoord, "folder");
    a.richting = peppol_veld(*antwoord, "direction");
    if (a.richting.empty()) a.richting = "OUTGOING";
    // Only a JSON true counts as confirmed; a missing field, null or the string "true" leaves it
    // false.
    if (auto b = antwoord->find("confirmed"); b != antwoord->end()) a.bevestigd = *b == true;

    // Phase 4: the invoice is at the access point; what fails from here on is a warning.
    Json uit{{"id", a.id}, {"map", a.map}, {"afzender", **afzender}, {"ontvanger", **ontvanger},
             {"eerder", Json::array()}};
    std::string probleem;
    // Both steps are tried even if the first fails, so the list of earlier sendings can still
    // reach the user. `probleem` keeps the first error, and a failed lock lands there too instead
    // of ending the call with an error.
    if (auto slot = peppol_staat_vergrendelen(staat)) {
        if (auto r = vastleggen(staat.db, handle, bedrijf.bedrijfId, a, **afzender, **ontvanger, door); !r)
            probleem = r.error();
        if (auto eerder = peppol_eerder_lezen(staat.db, handle)) uit["eerder"] = std::move(*eerder);
        else if (probleem.empty()) probleem = eerder.error();
    } else {
        probleem = slot.error();
    }
    if (!probleem.empty()) uit["waarschuwing"] = tekst_format(NIET_VASTGELEGD, {{"id", a.id}, {"e", probleem}});
    return uit;
}

}  // namespace vz
