#include "gebruikers/rechten.h"

#include <unordered_map>

#include "kern/argumenten.h"
#include "kern/taal.h"

namespace vz {

const std::array<Onderdeel, 16> ONDERDELEN{{
    {"dashboard", "Dashboard", "Dashboard", "Dashboard", 1},
    {"klanten", "Klanten & facturen", "Customers & invoices", "Kunden & Rechnungen", 2},
    {"offertes", "Offertes", "Quotes", "Angebote", 2},
    {"orders", "Orders", "Orders", "Aufträge", 2},
    {"concepten", "Concepten", "Drafts", "Entwürfe", 2},
    {"ingepland", "Ingepland", "Scheduled", "Geplant", 2},
    {"producten", "Producten", "Products", "Produkte", 2},
    {"woo", "Webwinkel", "Web shop", "Webshop", 2},
    {"agenda", "Agenda", "Calendar", "Kalender", 2},
    {"projecten", "Projecten", "Projects", "Projekte", 2},
    {"uren", "Uren & ritten", "Hours & trips", "Stunden & Fahrten", 2},
    {"uitgaven", "Uitgaven", "Expenses", "Ausgaben", 2},
    {"peppol", "PEPPOL", "PEPPOL", "PEPPOL", 2},
    {"bank", "Bank", "Bank", "Bank", 2},
    {"rapportages", "Rapportages", "Reports", "Berichte", 1},
    {"instellingen", "Instellingen", "Settings", "Einstellungen", 2},
}};

namespace {

constexpr Drietal BEHEERDER{"Dit mag alleen een beheerder.", "Only an administrator can do this.",
                            "Das darf nur ein Administrator."};
constexpr Drietal GEEN_EXPORT{
    "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).",
    "You may not export or import. Ask the administrator to enable this (Settings → Users).",
    "Sie dürfen nicht exportieren oder importieren. Bitten Sie den Administrator, dies freizugeben (Einstellungen → "
    "Benutzer)."};
constexpr Drietal GEEN_OMZET{
    "Je mag de omzet niet zien. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).",
    "You may not see the revenue. Ask the administrator to enable this (Settings → Users).",
    "Sie dürfen den Umsatz nicht sehen. Bitten Sie den Administrator, dies freizugeben (Einstellungen → Benutzer)."};
constexpr Drietal GEEN_TOEGANG{
    "Je hebt geen toegang tot {o}. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).",
    "You have no access to {o}. Ask the administrator to enable this (Settings → Users).",
    "Sie haben keinen Zugriff auf {o}. Bitten Sie den Administrator, dies freizugeben (Einstellungen → Benutzer)."};
constexpr Drietal ALLEEN_BEKIJKEN{
    "Je mag {o} alleen bekijken, niet wijzigen. Vraag de beheerder om meer rechten (Instellingen → Gebruikers).",
    "You may only view {o}, not change it. Ask the administrator for more rights (Settings → Users).",
    "Sie dürfen {o} nur ansehen, nicht ändern. Bitten Sie den Administrator um mehr Rechte (Einstellungen → "
    "Benutzer)."};

const Onderdeel* onderdeel_zoeken(std::string_view g) {
    for (const auto& o : ONDERDELEN)
        if (o.sleutel == g) return &o;
    return nullptr;
}

// How an exchange opdracht (Regelsoort::uitwisseling) finds the area it needs beyond the
// right to exchange: none; the area and level of its rule; the export's kind (`soort`) read at
// view level; the import's kind, products or else customers, at change level.
enum class Uitwisselgebied : std::uint8_t { geen, vast, exportsoort, importsoort };

struct Regel {
    Regelsoort soort = Regelsoort::onbekend;
    std::string_view gebied{};
    std::uint8_t niveau = 0;
    Uitwisselgebied uitwisseling = Uitwisselgebied::geen;
};

using Tabel = std::unordered_map<std::string_view, Regel>;

void zet(Tabel& t, Regel r, std::initializer_list<std::string_view> namen) {
    for (auto n : namen) t.emplace(n, r);
}

// The rule of every opdracht name.
const Tabel& regeltabel() {
    static const Tabel t = [] {
        Tabel t;
        using enum Regelsoort;
        zet(t, {open}, {"afmelden", "aanmelden", "aanmelding", "support_uitdaging", "support_aanmelden",
                        "wachtwoord_vergeten", "wachtwoord_herstellen"});
        // Any signed-in user: the own session, reading settings and look-up lists every screen
        // needs, releasing edit locks, and calculations that store nothing.
        zet(t, {ieder},
            {"sessies", "db_info", "modules", "rechten_eis", "wachtwoord_wijzigen", "bedrijf", "bedrijf_controle",
             "bedrijf_teksten", "teksten", "tekstsjablonen", "voorkeuren", "voorkeuren_adresblok",
             "voorkeuren_adresblok_voorbeeld", "voorkeuren_editor", "voorkeuren_nummers", "voorkeuren_voorbeeld",
             "voorkeuren_voorraad", "klant_sluit", "klant_lookups", "producten", "product", "product_calculator",
             "producten_btw", "producten_index", "productgroepen", "productset", "productset_regels",
             "productafbeeldingen", "productafbeelding", "bedrijven", "factuur_reken", "factuur_sluit", "opmaak",
             "sjablonen_overzicht", "sjabloon_lees", "mailsjablonen",
             // records the output of documents already shown (and so checked) by document_html
             "document_uitvoer", "reeks_namen", "reeks_zoek", "mail_instellingen",
             "algemene_documenten", "algemeen_document", "herinnering_schema", "mollie", "peppol_instellingen",
             "peppolinbox_ingesteld", "uitgave_sluit", "kostenplaatsen", "agenda_instellingen", "etiket_vellen",
             "etiket_instellingen", "pakbon_instellingen", "aantekeningen_status", "aantekeningen_vergrendel",
             "aantekeningen_ontgrendel", "woo_instellingen", "woo_producten", "woo_producten_voorbeeld",
             "woo_testen"});
        zet(t, {beheer}, {"gebruikers", "gebruiker_opslaan", "gebruiker_verwijderen", "rol_opslaan", "rol_verwijderen",
                          "backup_support_sturen"});
        zet(t, {uitwisseling}, {"export_keuzes", "import_controle", "import_herken", "import_velden", "import_voorbeeld"});
        zet(t, {uitwisseling, {}, 1, Uitwisselgebied::exportsoort}, {"export"});
        zet(t, {uitwisseling, "klanten", 1, Uitwisselgebied::vast}, {"export_ubl"});
        zet(t, {uitwisseling, "producten", 1, Uitwisselgebied::vast}, {"productset_excel"});
        zet(t, {uitwisseling, {}, 2, Uitwisselgebied::importsoort}, {"import_uitvoeren"});
        zet(t, {omzet, "rapportages", 1}, {"rapport_omzet", "rapport_winst", "rapport_klanten", "rapport_producten"});
        zet(t, {document, {}, 2}, {"factuur_opslaan", "factuur_weggooien", "factuur_wissen", "mail_versturen",
                                   "offerte_kopie", "offerte_status", "peppol_versturen"});
        // Reading or showing one document needs its area at view level.
        zet(t, {document, {}, 1}, {"factuur", "document_html"});
        zet(t, {nieuw_document, {}, 2}, {"factuur_nieuw", "factuur_uit_offerte"});

        zet(t, {gebied, "dashboard", 1}, {"dashboard"});
        zet(t, {gebied, "klanten", 1},
            {"klanten", "facturen", "betalingen", "herinneringen", "bulkmail_lijst", "bulkmail_kandidaten",
             "emaillog", "aantekeningen", "aantekening_versies", "aantekeningen_logboek", "aantekeningen_telling",
             "klant_get", "klant_preview", "bijlagen", "bijlage_get", "voorkeuren_adresblok_klanten",
             "herinnering_brief", "betaallinks", "termijnen", "etiket_html", "pakbon_documenten", "pakbon_html",
             "bulkmail_basis", "bulkmail_get", "bulkmail_stand", "bulkmail_voorbeeld", "emailafmeldingen"});
        zet(t, {gebied, "klanten", 2},
            {"klant_save", "klanttarief_opslaan", "aantekening_definitief", "aantekening_terugzetten",
             "aantekening_opslaan", "aantekening_vastzetten", "aantekening_verwijderen", "betaallink_intrekken",
             "betaallink_maken", "betaling_registreren", "betaling_verwijderen", "bijlage_toevoegen", "bijlage_wissen",
             "factuur_crediteren", "factuur_kopie", "herinnering_registreer", "termijn_factureren",
             "termijnen_opslaan", "bulkmail_pauze", "mollie_bijwerken"});
        zet(t, {gebied, "offertes", 1}, {"offertes"});
        zet(t, {gebied, "offertes", 2}, {"akkoordlink_maken", "offerteakkoord_bijwerken"});
        zet(t, {gebied, "orders", 1}, {"orders"});
        zet(t, {gebied, "concepten", 1}, {"concepten"});
        zet(t, {gebied, "concepten", 2}, {"concept_kopie", "concept_omzetten", "concept_verwijderen"});
        zet(t, {gebied, "ingepland", 1}, {"planningen", "planning", "planning_aan_de_beurt"});
        zet(t, {gebied, "ingepland", 2},
            {"planning_nieuw", "planning_opslaan", "planning_pauze", "planning_maak", "planning_verwijderen"});
        zet(t, {gebied, "producten", 1}, {"producten_lijst", "productsets"});
        zet(t, {gebied, "producten", 2},
            {"product_opslaan", "product_verwijderen", "productafbeelding_mailen", "productafbeelding_toevoegen",
             "productafbeelding_verwijderen", "productafbeeldingen_volgorde", "producten_btw_wijzigen",
             "producten_indexeren", "productgroep_opslaan", "productgroep_verwijderen", "productset_opslaan",
             "productset_verwijderen", "voorraad_aanpassen"});
        zet(t, {gebied, "woo", 1}, {"woo_bestellingen", "woo_bestelling", "woo_logboek"});
        zet(t, {gebied, "woo", 2},
            {"woo_opslaan", "woo_ophalen", "woo_factureren", "woo_afhandelen", "woo_klant_koppelen",
             "woo_sleutels_wissen", "woo_product_koppelen", "woo_producten_uitvoeren"});
        zet(t, {gebied, "klanten", 2},
            {"bulkmail_opslaan", "bulkmail_kopie", "bulkmail_als_sjabloon", "bulkmail_verwijderen",
             "bulkmail_sjabloon_toepassen", "bulkmail_bijlage", "bulkmail_bijlage_weg", "bulkmail_start",
             "bulkmail_opnieuw", "bulkmail_testmail", "emailafmelden", "emailafmelding_weg"});
        zet(t, {gebied, "agenda", 1}, {"agenda", "afspraak", "agenda_herinneringen", "agenda_herinnering"});
        zet(t, {gebied, "agenda", 2},
            {"afspraak_opslaan", "afspraak_verplaatsen", "afspraak_verwijderen", "agenda_label_opslaan",
             "agenda_label_verwijderen", "agenda_labels_volgorde", "agenda_wissen", "agenda_instellingen_opslaan"});
        zet(t, {gebied, "projecten", 1},
            {"projecten", "project_detail", "project_keuzes", "project_onderdeelkeuzes", "project_kandidaten"});
        zet(t, {gebied, "projecten", 2}, {"project_bewaar", "project_koppelen", "project_opslaan",
                                          "project_uit_offerte", "project_verwijderen", "project_weg"});
        zet(t, {gebied, "uren", 1}, {"uren_lijst", "uren_open", "uren_keuzes", "uren_klant", "uren_tarief", "uren_timer"});
        zet(t, {gebied, "uren", 2},
            {"medewerker_opslaan", "medewerker_verwijderen", "rit_opslaan", "uren_factureren", "uren_markeren",
             "uren_timer_start", "uren_timer_stop", "uren_verwijderen", "uur_opslaan", "uren_instellingen_opslaan"});
        zet(t, {gebied, "uitgaven", 1}, {"uitgaven", "uitgave", "peppolinbox", "uitgavebijlage"});
        zet(t, {gebied, "uitgaven", 2},
            {"uitgave_opslaan", "uitgave_verwijderen", "kostenplaats_opslaan", "kostenplaats_verwijderen",
             "factuurlezen_klaar", "factuurlezen_voorstel", "peppol_ophalen", "peppolinbox_boek"});
        zet(t, {gebied, "peppol", 1}, {"peppol_overzicht", "peppol_status", "peppol_stand"});
        zet(t, {gebied, "peppol", 2}, {"peppol_bijwerken"});
        zet(t, {gebied, "bank", 1}, {"bank", "bank_facturen", "bank_uitgaven", "bank_uitgave_voorstel"});
        zet(t, {gebied, "bank", 2}, {"bank_camt", "bank_iban_negeren", "bank_koppelen", "bank_koppelen_uitgave",
                                     "bank_negeren", "bank_ontkoppelen", "bank_opslaan"});
        zet(t, {gebied, "rapportages", 1}, {"rapport_btw", "rapport_debiteuren", "rapport_betalingen"});
        // Every change of a setting, and the tests of settings that reach outside.
        zet(t, {gebied, "instellingen", 2},
            {"bedrijf_opslaan", "bedrijf_teksten_vervangen", "bedrijf_verwijderen", "herinnering_schema_opslaan",
             "herinnering_standaardteksten", "logo_toevoegen", "mail_instellingen_opslaan", "mail_testmail",
             "mail_testen", "algemeen_document_toevoegen", "algemeen_document_omschrijving",
             "algemeen_document_wissen", "algemene_documenten_standaard", "modules_opslaan", "mollie_opslaan",
             "mollie_testen", "opmaak_opslaan", "peppol_opslaan", "peppol_controleren", "sjabloon_opslaan",
             "sjabloon_verwijderen", "teksten_opslaan", "tekstsjabloon_bewaren", "voorkeuren_adresblok_opslaan",
             "voorkeuren_opslaan", "voorkeuren_toepassen", "aantekeningen_code", "aantekeningen_code_uit",
             "aantekeningen_herstelcode", "aantekeningen_instellingen", "aantekeningen_prullenbak_legen",
             "reeks_patroon_opslaan", "etiket_instellingen_opslaan", "etiket_vel_opslaan", "etiket_vel_verwijderen",
             "pakbon_instellingen_opslaan"});
        return t;
    }();
    return t;
}

// The Peppol right an opdracht needs before its own rule, whatever that is.
const std::unordered_map<std::string_view, std::uint8_t>& peppolniveaus() {
    static const std::unordered_map<std::string_view, std::uint8_t> t{
        {"peppol_versturen", 2}, {"peppol_ophalen", 2}, {"peppolinbox_boek", 2}, {"peppolinbox", 1}};
    return t;
}

// The area of a document by its kind and status; a failing query counts as no document.
std::string_view gebied_van_kaart(Db& db, const Json& args) {
    std::int64_t handle = -1;
    if (auto h = arg_geheel_getal_optie(args, "cardsHandle")) handle = *h;
    auto s = db.prepare("SELECT CardType, CardStatus FROM cards WHERE CardsHandle = ?1");
    if (!s) return "klanten";
    s->bind(1, handle);
    auto r = s->stap();
    if (!r || !*r) return "klanten";
    auto soort = s->geheel(0), status = s->geheel(1);
    if (soort == 0 && status == 5) return "ingepland";
    if (soort == 1) return "offertes";
    if (soort == 3) return "concepten";
    if (soort == 4) return "orders";
    return "klanten";
}

std::string_view gebied_van_soort(const Json& args) {
    auto s = arg_geheel_getal_optie(args, "soort");
    if (s == 1) return "offertes";
    if (s == 3) return "concepten";
    if (s == 4) return "orders";
    return "klanten";
}

std::optional<std::string> export_regel(const Rechten& r, const Regel& g, const Json& args) {
    if (!r.exporteren) return std::string(tekst(GEEN_EXPORT));
    std::string soort;
    if (args.is_object())
        if (auto it = args.find("soort"); it != args.end() && it->is_string()) soort = it->get<std::string>();
    switch (g.uitwisseling) {
        case Uitwisselgebied::geen: return std::nullopt;
        case Uitwisselgebied::vast: return geen_recht_melding(r, g.gebied, g.niveau);
        case Uitwisselgebied::exportsoort:
            if (soort == "uren") return geen_recht_melding(r, "uren", g.niveau);
            if (soort == "klanten" || soort == "facturen" || soort == "betalingen")
                return geen_recht_melding(r, "klanten", g.niveau);
            if (soort == "orders" || soort == "offertes" || soort == "uitgaven" || soort == "producten")
                return geen_recht_melding(r, soort, g.niveau);
            return std::nullopt;
        case Uitwisselgebied::importsoort:
            return geen_recht_melding(r, soort == "producten" ? "producten" : "klanten", g.niveau);
    }
    return std::nullopt;
}

}  // namespace

bool is_onderdeel(std::string_view g) { return onderdeel_zoeken(g) != nullptr; }

std::uint8_t onderdeel_max_niveau(std::string_view g) { return g == "dashboard" || g == "rapportages" ? 1 : 2; }

std::string onderdeel_naam(std::string_view g) {
    auto o = onderdeel_zoeken(g);
    if (!o) return std::string(g);
    return std::string(tekst(Drietal{o->nl, o->en, o->de}));
}

Rechten rechten_lezen(bool beheerder, const Json& j) {
    Rechten r;
    r.beheerder = beheerder;
    if (!j.is_object()) return r;
    if (auto it = j.find("onderdelen"); it != j.end() && it->is_object()) {
        for (const auto& [k, v] : it->items()) {
            auto o = onderdeel_zoeken(k);
            if (!o) continue;
            std::int64_t n = 2;
            if (v.is_number_unsigned()) n = v.get<std::uint64_t>() > 2 ? 2 : static_cast<std::int64_t>(v.get<std::uint64_t>());
            else if (v.is_number_integer()) n = v.get<std::int64_t>() < 0 ? 0 : v.get<std::int64_t>();
            if (n > 2) n = 2;
            if (n > o->max) n = o->max;
            r.onderdelen[k] = static_cast<std::uint8_t>(n);
        }
    }
    if (auto it = j.find("omzet"); it != j.end() && it->is_boolean()) r.omzet = it->get<bool>();
    if (auto it = j.find("export"); it != j.end() && it->is_boolean()) r.exporteren = it->get<bool>();
    return r;
}

std::uint8_t onderdeel_niveau(const Rechten& r, std::string_view g) {
    const std::uint8_t max = onderdeel_max_niveau(g);
    auto cap = [&](std::uint8_t n) { return n > max ? max : n; };
    if (r.beheerder) return max;
    if (auto it = r.onderdelen.find(g); it != r.onderdelen.end()) return cap(it->second);
    if (g == "peppol") return cap(std::max(onderdeel_niveau(r, "klanten"), onderdeel_niveau(r, "uitgaven")));
    if (g == "ingepland") {
        if (auto it = r.onderdelen.find("klanten"); it != r.onderdelen.end()) return cap(std::min<std::uint8_t>(it->second, 2));
        return cap(2);
    }
    return cap(2);
}

Json rechten_json(const Rechten& r) {
    Json o = Json::object();
    for (const auto& d : ONDERDELEN) o[std::string(d.sleutel)] = onderdeel_niveau(r, d.sleutel);
    return Json{{"onderdelen", o}, {"omzet", r.beheerder || r.omzet}, {"export", r.beheerder || r.exporteren}};
}

Json rechten_opslagvorm(const Rechten& r) {
    Json o = Json::object();
    for (const auto& [k, v] : r.onderdelen) o[k] = v;
    return Json{{"export", r.exporteren}, {"omzet", r.omzet}, {"onderdelen", o}};
}

Json onderdelen_lijst() {
    Json l = Json::array();
    for (const auto& d : ONDERDELEN) l.push_back(Json::array({d.sleutel, onderdeel_naam(d.sleutel), d.max}));
    return l;
}

std::string alleen_beheerder() { return std::string(tekst(BEHEERDER)); }

std::optional<std::string> geen_recht_melding(const Rechten& r, std::string_view g, std::uint8_t nodig) {
    auto n = onderdeel_niveau(r, g);
    if (n >= nodig) return std::nullopt;
    return tekst_format(n == 0 ? GEEN_TOEGANG : ALLEEN_BEKIJKEN, {{"o", onderdeel_naam(g)}});
}

Regelsoort regelsoort(std::string_view naam) {
    auto it = regeltabel().find(naam);
    return it == regeltabel().end() ? Regelsoort::onbekend : it->second.soort;
}

std::optional<std::string> opdracht_rechten(Db& db, const Rechten& r, std::string_view naam, const Json& args) {
    if (r.beheerder) return std::nullopt;
    if (auto p = peppolniveaus().find(naam); p != peppolniveaus().end())
        if (auto m = geen_recht_melding(r, "peppol", p->second)) return m;
    auto it = regeltabel().find(naam);
    if (it == regeltabel().end()) return std::nullopt;
    const Regel& g = it->second;
    switch (g.soort) {
        case Regelsoort::onbekend:
        case Regelsoort::open:
        case Regelsoort::ieder: return std::nullopt;
        case Regelsoort::beheer: return alleen_beheerder();
        case Regelsoort::uitwisseling: return export_regel(r, g, args);
        case Regelsoort::omzet:
            if (auto m = geen_recht_melding(r, "rapportages", 1)) return m;
            if (!r.omzet) return std::string(tekst(GEEN_OMZET));
            return std::nullopt;
        case Regelsoort::document: return geen_recht_melding(r, gebied_van_kaart(db, args), g.niveau);
        case Regelsoort::nieuw_document: return geen_recht_melding(r, gebied_van_soort(args), g.niveau);
        case Regelsoort::gebied: return geen_recht_melding(r, g.gebied, g.niveau);
    }
    return std::nullopt;
}

Json dashboard_filteren(bool gebruikers_actief, const std::optional<Rechten>& rol, Json a) {
    if (!gebruikers_actief || !a.is_object()) return a;
    auto nul = [&](std::string_view g) { return !rol || onderdeel_niveau(*rol, g) == 0; };
    if (nul("bank")) a["bank"] = nullptr;
    if (nul("uitgaven")) a["uitgaven"] = nullptr;
    if (nul("concepten")) a["concepten"] = nullptr;
    if (nul("uitgaven") || nul("peppol")) a["peppol"] = nullptr;
    if (nul("klanten") || nul("peppol")) a["peppolUit"] = nullptr;
    if (nul("ingepland"))
        if (auto it = a.find("werk"); it != a.end() && it->is_object())
            for (const char* k : {"ingepland", "ingeplandAantal", "planningen"}) (*it)[k] = 0;
    if (!rol || !(rol->beheerder || rol->omzet)) {
        a["omzet"] = nullptr;
        a["maanden"] = Json::array();
        a["geenOmzet"] = true;
    }
    return a;
}

PeppolVerborgen peppol_verborgen(bool gebruikers_actief, const std::optional<Rechten>& rol) {
    if (!gebruikers_actief) return {};
    auto nul = [&](std::string_view g) { return !rol || onderdeel_niveau(*rol, g) == 0; };
    return {nul("klanten"), nul("uitgaven")};
}

Json peppol_overzicht_filteren(bool gebruikers_actief, const std::optional<Rechten>& rol, Json a) {
    if (!a.is_object()) return a;
    const PeppolVerborgen v = peppol_verborgen(gebruikers_actief, rol);
    for (auto [verborgen, lijst] : {std::pair{v.uit, "uit"}, std::pair{v.in, "in"}})
        if (verborgen) {
            a[lijst] = Json::array();
            a[std::string(lijst) + "Verborgen"] = true;
        }
    return a;
}

}  // namespace vz
