/*
 * Ties the modules together: it fills the register of arms, builds the services through which
 * modules reach each other, and connects the direct commands and the network to both. The arms and
 * the services come first, since the later steps put references to them inside lambdas that run
 * long after these functions return. The caller therefore has to keep the register of arms, the
 * services and the hooks alive and in place while commands, server or pump can still run. Most
 * adapters here only pass a call on; those with work of their own say so.
 */
#include "app/registratie.h"

#include "aantekeningen/aantekeningen_opdracht.h"
#include "agenda/aandacht.h"
#include "agenda/agenda_pdf.h"
#include "agenda/arms_agenda.h"
#include "agenda/google.h"
#include "app/buitendiensten.h"
#include "app/databasekeuze.h"
#include "app/opstart.h"
#include "app/overname_direct.h"
#include "app/schermtest.h"
#include "backup/backup_direct.h"
#include "backup/backup_support.h"
#include "backup/crash_versturen.h"
#include "bank/ponto.h"
#include "klant/direct_klant.h"
#include "klant/kvk.h"
#include "mail/direct_mail.h"
#include "producten/direct_producten.h"
#include "uitgaven/direct_uitgaven.h"
#include "uitwissel/arms_uitwissel.h"
#include "uitwissel/uitwisselscherm.h"
#include "uren/arms_projecten.h"
#include "uren/arms_uren.h"
#include "uitwisselimport/arms_uitwisselimport.h"
#include "uitwisselexport/arms_uitwisselexport.h"
#include "bank/arms_bank.h"
#include "bedrijf/arms_bedrijf.h"
#include "bedrijf/voorkeuren.h"
#include "betalingen/arms_betalingen.h"
#include "betalingen/direct_herinnering.h"
#include "betalingen/herinneringen.h"
#include "bulkmail/arms_bulkmail.h"
#include "document/arms_document.h"
#include "document/direct_document.h"
#include "document/direct_documentmail.h"
#include "document/direct_peppol.h"
#include "etiketten/etiketarms.h"
#include "etiketten/etiketuitvoer.h"
#include "document/uitvoer_historie.h"
#include "document/document_gegevens.h"
#include "document/document_html.h"
#include "betalingen/documentblokken.h"
#include "gebruikers/aanmelding.h"
#include "gebruikers/arms_gebruikers.h"
#include "gebruikers/overnemen.h"
#include "kern/arms_kern.h"
#include "klant/arms_klant.h"
#include "klant/klant.h"
#include "mail/arms_mail.h"
#include "mail/versturen.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/koppel_internet.h"
#include "netwerk/koppelcode.h"
#include "netwerk/koppelen.h"
#include "netwerk/ontdekking.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "netwerk/werkplek.h"
#include "netwerk/werkplek_koppelen.h"
#include "netwerk/werkplekpomp.h"
#include "verkoop/factuur_nieuw.h"
#include "opwaardering/stap_haken.h"
#include "peppol/overzicht.h"
#include "peppol/peppol_lijsten.h"
#include "peppol/peppol_opdracht.h"
#include "peppol/ubl.h"
#include "producten/arms_producten.h"
#include "producten/productafbeeldingen.h"
#include "rapportages/arms_rapportages.h"
#include "termijnen/arms_termijnen.h"
#include "termijnen/arms_offerteakkoord.h"
#include "termijnen/offerteakkoord.h"
#include "termijnen/termijnstaat.h"
#include "termijnen/termijnteksten.h"
#include "document/formaat.h"
#include "etiketten/pakbon.h"
#include "etiketten/pakbon_uitvoer.h"
#include "termijnen/planning_basis.h"
#include "termijnen/termijnen_overzicht.h"
#include "uitgaven/arms_uitgaven.h"
#include "uitgaven/factuurlezen.h"
#include "verkoop/arms_verkoop.h"
#include "verkoop/factuur.h"
#include "verkoop/nummering.h"
#include "verkoop/nummervoorbeeld.h"
#include "woo/woo.h"

namespace vz {

// One line per module folder; a module adds its own line (and its header above) when its
// arms land. The program links every module group, so nothing else needs to change.
void alle_arms_registreren(ArmRegister& r) {
    // The register filled here goes both to registreer_direct_app and, through
    // netwerk_haken_aanreiken, to the main computer's server, so one line here offers an arm to
    // both roads.
    registreer_kern(r);
    registreer_verkoop(r);
    registreer_document(r);
    registreer_uitvoer(r);
    registreer_gebruikers(r);
    registreer_betalingen(r);
    registreer_bank(r);
    registreer_termijnen(r);
    registreer_offerteakkoord(r);
    registreer_bedrijf(r);
    registreer_mail(r);
    registreer_backup(r);
    registreer_klant(r);
    registreer_producten(r);
    registreer_uitwissel(r);
    registreer_uitwisselimport(r);
    registreer_uitwisselexport(r);
    registreer_uitgaven(r);
    registreer_factuurlezen(r);
    registreer_ubl(r);
    registreer_peppyrus(r);
    registreer_peppol_overzicht(r);
    registreer_rapportages(r);
    registreer_etiketten(r);
    registreer_aantekeningen(r);
    registreer_uren(r);
    registreer_projecten(r);
    registreer_bulkmail(r);
    registreer_pakbon(r);
    registreer_agenda(r);
    registreer_woo(r);
    // The web-shop link makes its tables on a database that lacks them with the upgrade step's own work.
}

// Modules do not call each other directly for these tasks but through the function bundles set
// here. Most bundles are shared const objects, so a copy of Diensten points to the same ones and
// they cannot be changed through it. The key store and the clock are not assigned here and stay as
// Diensten constructs them.
Diensten diensten_bouwen() {
    Diensten d;
    d.support_sleutel = support_sleutel_van_bouw();
    // The document data's blocks: reminders and payment links (payments), instalments and
    // the online approval of quotes (schedules).
    d.document_blokken.push_back(betaal_documentblokken());
    // This supplier leaves the reminder fields and the payment link empty. Designated initialisers
    // must follow the order of the struct's members, so a new field cannot be put in at just any
    // place.
    d.document_blokken.push_back(std::make_shared<const DocumentBlokLeverancier>(DocumentBlokLeverancier{
        .herinner_velden = {},
        .betaallink = {},
        .termijn_titel = [](Db& db, std::int64_t h) { return termijn_documenttitel(db, h); },
        .termijnstaat =
            [](Db& db, std::int64_t h, std::string_view symbool) {
                // `symbool` is only a view, so the formatter takes its own copy and does not
                // depend on how long the caller keeps the text.
                return termijnstaat(db, h, [s = std::string(symbool)](double x) { return bedrag_met_valuta(x, s); });
            },
        .akkoordlink = akkoordlink_van_offerte}));
    d.voorkeuren = std::make_shared<const VoorkeurenBuren>(VoorkeurenBuren{
        .nummers = nummers_voorbeeld,
        .adresblok = adresblok_opbouwen});
    // The lambda states its return type, so the result of termijnen_voor_document is converted to
    // the Uitkomst<Json> that the bundle expects.
    d.factuur = std::make_shared<const FactuurBuren>(FactuurBuren{
        .termijnen_overzicht = [](Db& db, std::int64_t h) -> Uitkomst<Json> { return termijnen_voor_document(db, h); },
        .peppol_kolommen = peppol_kolommen_sql,
        .adres = document_adres});
    d.uitgaven = bank_uitgavediensten();
    d.mail = std::make_shared<const MailBuren>(MailBuren{.nog_in_aanmaak = document_nog_in_aanmaak});
    // Held by shared pointer because a takeover started by import_start copies it into its thread
    // and reads the hooks there.
    d.stappen = std::make_shared<const StapHaken>(stap_haken());
    d.productafbeelding = std::make_shared<const ProductafbeeldingBuren>(ProductafbeeldingBuren{
        .mailen = [](Opdracht& op, const Json& args) { return mail_versturen_uitvoeren(op, args, false, false); },
        .eml = [](DirectContext&, const AfbeeldingEml& m) -> Uitkomst<Json> {
            // The image becomes the single attachment of a message file with a fixed name. A
            // failure is passed on with its own text; success has nothing to tell and answers
            // null.
            auto eml = eml_klaarzetten(m.aan, m.onderwerp, m.tekst, {MailBijlage{m.naam, m.bytes}}, "afbeelding.eml");
            if (!eml) return fout(eml.error());
            return Json(nullptr);
        }});
    return d;
}

// Each call adds its commands to the same register. Those that get `arms`, `diensten` or `haken`
// may keep the reference, as registreer_direct_app and registreer_direct_overname state for
// theirs, so temporaries must not be passed.
void alle_directe_opdrachten_registreren(DirectRegister& r, const ArmRegister& arms, const Diensten& diensten,
                                         const OpstartHaken& haken) {
    registreer_direct_app(r, arms, diensten, haken);
    registreer_direct_uitwissel(r);
    registreer_direct_backup(r);
    registreer_direct_mail(r);
    registreer_direct_klant(r);
    registreer_direct_producten(r);
    registreer_direct_databasekeuze(r);
    registreer_direct_overname(r, haken);
    registreer_direct_uitgaven(r);
    registreer_direct_document(r);
    registreer_direct_agenda(r);
    registreer_direct_aandacht(r);
    registreer_direct_herinnering(r);
    registreer_direct_documentmail(r);
    registreer_direct_peppol(r);
    auto buiten = std::make_shared<BuitendienstHaken>();
    // Filled before the pointer is moved into the registration; after that move `buiten` is empty
    // here. The hooks refer to `diensten`, not to a copy of it.
    buitendiensten_aanreiken(*buiten, diensten);
    registreer_direct_buitendiensten(r, std::move(buiten));
    registreer_direct_etiketten(r);
    registreer_direct_pakbon(r);
    registreer_direct_schermtest(r, arms, diensten);
}

// The lambdas read the key store and the clock from `diensten` at the moment of the call, so
// `diensten` must outlive `h`. Functions that need neither are assigned as they are.
void buitendiensten_aanreiken(BuitendienstHaken& h, const Diensten& diensten) {
    h.google_status = [&diensten] { return google_status(diensten.sleutelbos); };
    h.google_koppel = [&diensten] { return google_koppel(diensten.sleutelbos, diensten.klok); };
    h.google_agendas = [&diensten](bool vernieuw) {
        return google_agendas(diensten.sleutelbos, vernieuw, diensten.klok);
    };
    h.google_items = [&diensten](const Json& a) { return google_items(diensten.sleutelbos, a, diensten.klok); };
    h.google_open = google_open;
    h.google_annuleer = google_annuleer;
    h.google_ontkoppel = [&diensten] { return google_ontkoppel(diensten.sleutelbos); };
    h.ponto_status = [&diensten] { return ponto_status(diensten.sleutelbos); };
    h.ponto_koppelen = [&diensten] { return ponto_koppelen(diensten.sleutelbos, diensten.klok); };
    h.ponto_ophalen = [&diensten](const Json& a) { return ponto_ophalen(diensten.sleutelbos, a); };
    h.ponto_annuleren = ponto_annuleren;
    h.ponto_ontkoppelen = [&diensten] { return ponto_ontkoppelen(diensten.sleutelbos); };
    h.kvk_actie = kvk_actie;
    h.crashrapport_actie = crashrapport_actie;
    h.factuur_lezen_verzoek = factuur_lezen_verzoek_tekst;
}

// Fills the hooks for main computer, workstation, relay and pairing, and leaves the others in `h`,
// such as lokale_weg and fout_melden, untouched. `arms` and `diensten` are captured by reference
// and must outlive every copy of these hooks, including what a started server holds.
void netwerk_haken_aanreiken(OpstartHaken& h, const ArmRegister& arms, const Diensten& diensten) {
    h.hoofdcomputer_starten = [&arms, &diensten](std::shared_ptr<DatabaseStaat> db, const std::string& map,
                                                 const std::string& naam) {
        HoofdWegen w;
        // An opdracht that arrives over the network runs with the same arms and services as the
        // rest of the program, but under the caller `a` that the server passes in.
        w.opdracht = [&arms, &diensten](DatabaseStaat& s, const Aanroeper& a, std::string_view n, const Json& j) {
            return opdracht_uitvoeren(arms, diensten, s, a, n, j);
        };
        w.poort = [&arms](DatabaseStaat& s, const Aanroeper& a) { return wacht_via_poort(arms, s, a); };
        w.sleutelbos = diensten.sleutelbos;
        // Has to happen before `w` is moved into the server on the next line; whatever is set on
        // `w` after that no longer reaches it.
        koppelwegen_zetten(w);
        return hoofdcomputer_starten(std::move(db), map, naam, std::move(w));
    };
    h.relay_starten = [](std::shared_ptr<HoofdServer> server, const std::string& map) {
        return relay_starten(std::move(server), map);
    };
    // The relay is switched first and the link code is handled after it, on the server that
    // belongs to this relay. Inside the lambda relay_zetten is the free function, so the hook does
    // not call itself.
    h.relay_zetten = [](RelayStaat& r, bool aan) {
        relay_zetten(r, aan);
        koppelcode_bij_relay(r.server());
    };
    h.relay_stand = [](RelayStaat& r) { return relay_stand(r); };
    h.zoek_hoofd = [] { return zoek_hoofd(); };
    h.verbinding_laden = [&diensten](const HoofdCfg& cfg, const std::string& sessie) {
        auto v = verbinding_laden(diensten.sleutelbos, cfg, sessie);
        // Set only on a link that loaded, and before it is handed out, so nobody receives the link
        // without its brievenbus function. A failure is returned unchanged.
        if (v) (*v)->brievenbus = brievenbus_verzoek;
        return v;
    };
    h.doorstuur_weg = [](HoofdVerbinding& v, std::string_view naam, const Json& args) {
        return opdracht_doorsturen(v, naam, args);
    };
    // Runs on the thread that gebeurtenispomp_starten made, which calls it only when the state
    // holds a link; that is why *s->hoofd needs no test. The captured shared pointer keeps the
    // state alive while the loop runs.
    h.werkplek_pomp = [](std::shared_ptr<AppStaat> s, Toepassing* t) {
        WerkplekPompHaken p;
        // Gives the window the same shape of "veldorix" event as the pump of a computer with its
        // own database: soort "events" with {"events": [...]} becomes {"soort": "events",
        // "events": [...]}.
        p.melden = [t](const std::string& soort, const Json& velden) {
            if (!t) return;
            Json inhoud = {{"soort", soort}};
            // Fields that are not an object add nothing, and the event then carries its soort
            // alone. A field named "soort" would replace the one set above.
            for (auto it = velden.begin(); velden.is_object() && it != velden.end(); ++it) inhoud[it.key()] = it.value();
            t->gebeurtenis_sturen("veldorix", inhoud);
        };
        p.offline_zetten = [s](std::optional<std::string> tekst) {
            // The text is shared with other threads, so it is replaced under its lock. An empty
            // optional clears it.
            std::lock_guard l(s->offline_slot);
            s->offline_tekst = std::move(tekst);
        };
        // A workstation marks its own notices and passes them on, where the pump beside the
        // database leaves them out with eigen_gebeurtenissen_weg.
        p.eigen_merken = eigen_gebeurtenissen_merken;
        werkplek_pomp_draaien(*s, *s->hoofd, p);
    };
    h.verbinding_aanvullen = [](const AppStaat& s, Json& uit) {
        auto ip = eigen_ip();
        // The address is filled in for every mode, with null when none is found. Without a server
        // the answer ends here, so a workstation gets no pairing keys.
        uit["ip"] = ip ? Json(*ip) : Json();
        if (!s.server) return;
        uit["poort"] = HOOFD_POORT;
        uit["verzoeken"] = koppelverzoeken_lijst(*s.server);
        uit["werkplekken"] = s.server->werkplekken_lijst();
        auto code = koppelcode_stand(*s.server, static_cast<std::uint64_t>(nu_unix()));
        // A missing link code shows as null, while the key "relay" below is left out altogether
        // when there is no relay; a reader has to handle both forms.
        uit["koppelcode"] = code ? *code : Json();
        if (s.relay) uit["relay"] = relay_stand(*s.relay);
    };
    // The secrets of the link requests this process sent live as long as the hooks.
    auto verzonden = std::make_shared<VerzondenKoppelverzoeken>();
    // Shares `verzonden` with koppelverzoek_volgen, so a poll works from the same store as the
    // request it follows. Replacing one of the two hooks alone would break that pair.
    h.koppelverzoek_sturen = [verzonden](const std::string& adres, const std::string& naam,
                                         const std::optional<std::string>& vorige) {
        return koppelverzoek_sturen(*verzonden, adres_met_poort(adres), naam, vorige);
    };
    // The address goes through unchanged here; only the sending hook adds a port.
    h.koppelverzoek_volgen = [verzonden](const std::string& adres, const std::string& fp, std::uint64_t id) {
        return koppelverzoek_volgen(*verzonden, adres, fp, id);
    };
    h.koppelverzoek_beantwoorden = koppelverzoek_beantwoorden;
    h.koppelverzoeken_weigeren = koppelverzoeken_weigeren;
    // A member function of the server, hence the lambda, where the two hooks above take free
    // functions directly.
    h.werkplek_ontkoppelen = [](HoofdServer& s, const std::string& id) { s.werkplek_ontkoppelen(id); };
    // Pairing over the internet with a link code, and the main computer's link code.
    h.koppelen_via_internet = [](const std::string& code, const std::string& naam,
                                 const std::optional<std::string>& vorige) {
        return koppelen_via_internet(code, naam, vorige);
    };
    h.nieuwe_koppelcode = [](RelayStaat& r) { return nieuwe_koppelcode(r); };
    h.koppelcode_wissen = [](RelayStaat& r) { koppelcode_wissen(r); };
}

namespace {

// Unpacks the upgrade step's question into the separate arguments of conceptnummer, so the steps
// need not know that function. The year is narrowed to 32 bits on the way.
Uitkomst<std::pair<std::int64_t, std::string>> conceptnummer_voor_stap(Db& db, const ConceptnummerVraag& v) {
    return conceptnummer(db, v.bedrijf, v.datum, v.geboortedatum, v.prefix, static_cast<std::int32_t>(v.jaar),
                         v.willekeurig);
}

}  // namespace

// Returns the hooks by value. diensten_bouwen puts them in Diensten for opening databases and for
// the takeover; a job that finds no such set runs with an empty StapHaken.
StapHaken stap_haken() {
    // The upgrade steps stand above the modules and call them only through these hooks.
    StapHaken h;
    h.gebruikers_overnemen = gebruikers_overnemen;
    h.conceptnummer = conceptnummer_voor_stap;
    h.document_kopieren = planning_document_kopieren;
    return h;
}

}  // namespace vz
