#include "bulkmail/invullen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "db/hulp.h"
#include "document/formaat.h"
#include "document/rijke_tekst.h"
#include "kern/plaatshouders.h"
#include "kern/utf8.h"
#include "mail/systeemmails.h"

namespace vz {

namespace {

constexpr std::size_t LANGSTE_NAAM = 40;

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

struct Bedrijf {
    std::string naam, rekening, tenaam;
};

// The sending company; a company id that no longer exists falls back to the lowest.
Bedrijf bedrijf_lezen(Db& db, std::optional<std::int64_t> company_id) {
    auto s = db.prepare(
        "SELECT CASE WHEN TRIM(IFNULL(CompanyName, '')) <> '' THEN CompanyName ELSE IFNULL(VolledigeNaam, '') END, "
        "IFNULL(BankRekening, ''), IFNULL(BankTenaam, '') FROM company WHERE CompanyID = "
        "IFNULL((SELECT CompanyID FROM company WHERE CompanyID = ?1), (SELECT MIN(CompanyID) FROM company))");
    if (!s) return {};
    auto r = drie_teksten_lezen(*s, company_id.value_or(-1));
    if (!r) return {};
    return {bijgeknipt((*r)[0]), bijgeknipt((*r)[1]), bijgeknipt((*r)[2])};
}

struct Klant {
    std::string naam, volledige_naam, bedrijfsnaam, aanhef, btwnummer, plaats;
    std::int64_t taal = 0;
};

std::optional<Klant> klant_lezen(Db& db, std::int64_t klant_id) {
    auto s = db.prepare(
        "SELECT IFNULL(k.Naam, ''), k.VolledigeNaam, k.Bedrijfsnaam, k.Aanhef, k.BtwNummer, k.LanguageID, "
        "IFNULL((SELECT l.Plaats FROM klantlocaties l WHERE l.KlantID = k.KlantID AND l.IsFactuurAdres = 1), '') "
        "FROM klanten k WHERE k.KlantID = ?1");
    if (!s) return std::nullopt;
    s->bind(1, klant_id);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    // A column of another type than the table promises counts as no customer at all.
    for (int c : {0, 1, 2, 3, 4, 6})
        if (s->soort(c) != Kolomsoort::tekst) return std::nullopt;
    if (s->soort(5) != Kolomsoort::geheel) return std::nullopt;
    return Klant{s->tekst(0), s->tekst(1), s->tekst(2), s->tekst(3), s->tekst(4), s->tekst(6), s->geheel(5)};
}

double openstaand_lezen(Db& db, std::int64_t klant_id) {
    // Every failure here fills in 0, that of the schema too.
    auto in_aanmaak = niet_in_aanmaak_voorwaarde(db, "x");
    if (!in_aanmaak) return 0;
    const std::string sql =
        "SELECT IFNULL(SUM(f.Openstaand), 0) FROM cards x JOIN factuurstand f ON f.CardsHandle = x.CardsHandle "
        "WHERE x.KlantID = ?1 AND x.CardType = 0 AND f.Openstaand > 0 AND x.CardStatus IN (0, 9, 10, 11, 12, 13) " +
        *in_aanmaak;
    auto s = db.prepare(sql);
    if (!s) return 0;
    s->bind(1, klant_id);
    auto r = s->stap();
    if (!r || !*r) return 0;
    return s->getal(0);
}

std::optional<std::int64_t> bedrijf_id_lezen(Db& db, std::optional<std::int64_t> company_id) {
    auto s = db.prepare(
        "SELECT IFNULL((SELECT CompanyID FROM company WHERE CompanyID = ?1), (SELECT MIN(CompanyID) FROM company))");
    if (!s) return std::nullopt;
    s->bind(1, company_id.value_or(-1));
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    return s->geheel_optie(0);
}

std::string voet_lezen(Db& db, const BulkmailInhoud& inhoud) {
    if (inhoud.zonder_voet) return {};
    auto tabel = tabel_bestaat(db, "emailfooter");
    if (!tabel || !*tabel) return {};
    std::string voet;
    if (inhoud.footer_id)
        voet = rijke_tekst_lezen(db, "SELECT FooterText FROM emailfooter WHERE FooterID = ?1", *inhoud.footer_id);
    if (voet.empty()) voet = standaard_emailvoet(db, bedrijf_id_lezen(db, inhoud.company_id));
    return voet;
}

// The unsubscribe line: the customer's language when it has one, else the thread's.
std::string afmeldregel(std::int64_t taal_id) {
    static constexpr Drietal REGEL{
        "Wilt u deze e-mails niet meer ontvangen? Beantwoord deze e-mail dan met “afmelden”.",
        "Would you rather not receive these emails? Simply reply to this email with “unsubscribe”.",
        "Möchten Sie diese E-Mails nicht mehr erhalten? Antworten Sie einfach auf diese E-Mail mit „abmelden“."};
    const std::string t = taal_id > 0 ? tekst_in_taal(taal_van_document(taal_id), REGEL) : std::string(tekst(REGEL));
    return "<i>" + html_escape(t) + "</i>";
}

void aanhangen(std::string& tekst, const std::string& deel) {
    if (deel.empty()) return;
    if (!tekst.empty()) {
        const bool lijst_of_regel = tekst.ends_with("<br>") || tekst.ends_with("</ul>") || tekst.ends_with("</ol>");
        tekst += lijst_of_regel ? "<br>" : "<br><br>";
    }
    tekst += deel;
}

// The names between "[*" and "*]", each once, in order of first appearance.
std::vector<std::string> namen_zoeken(std::string_view t) {
    std::vector<std::string> namen;
    std::size_t pos = 0;
    while ((pos = t.find("[*", pos)) != std::string_view::npos) {
        const auto eind = t.find("*]", pos + 2);
        if (eind != std::string_view::npos) {
            const auto naam = t.substr(pos + 2, eind - pos - 2);
            if (naam.size() <= LANGSTE_NAAM && naam.find_first_of("[<>") == std::string_view::npos) {
                if (std::ranges::find(namen, naam) == namen.end()) namen.emplace_back(naam);
                pos = eind + 2;
                continue;
            }
        }
        pos += 2;
    }
    return namen;
}

void alles_vervangen(std::string& t, std::string_view wat, std::string_view door) {
    std::size_t pos = 0;
    while ((pos = t.find(wat, pos)) != std::string::npos) {
        t.replace(pos, wat.size(), door);
        pos += door.size();
    }
}

std::string jaar_tekst(std::int64_t jaar) { return std::to_string(jaar); }

}  // namespace

IngevuldeMail bulkmail_invullen(Db& db, const BulkmailInhoud& inhoud, const BulkmailOntvanger& ontvanger) {
    const Bedrijf bedrijf = bedrijf_lezen(db, inhoud.company_id);
    std::optional<Klant> klant;
    double openstaand = 0;
    if (ontvanger.klant_id) {
        klant = klant_lezen(db, *ontvanger.klant_id);
        openstaand = openstaand_lezen(db, *ontvanger.klant_id);
    }

    std::string datum, tijd;
    if (auto s = db.prepare("SELECT date('now', 'localtime'), strftime('%H:%M', 'now', 'localtime')")) {
        if (auto r = s->stap(); r && *r) datum = s->tekst(0), tijd = s->tekst(1);
    }
    std::int64_t jaar = 0;
    if (datum.size() >= 4) {
        const auto [p, ec] = std::from_chars(datum.data(), datum.data() + 4, jaar);
        if (ec != std::errc() || p != datum.data() + 4) jaar = 0;
    }
    const std::string datum_kort = datum_nl(datum);

    const Klant k = klant.value_or(Klant{});
    std::string klantnaam;
    for (const auto* kandidaat : {&k.volledige_naam, &k.bedrijfsnaam, &k.naam}) {
        klantnaam = bijgeknipt(*kandidaat);
        if (!klantnaam.empty()) break;
    }
    std::string contactnaam = bijgeknipt(ontvanger.persoon);
    if (contactnaam.empty()) contactnaam = klantnaam;

    const Plaatshouders paren{
        {"CONTACTNAAM", contactnaam},
        {"AANHEF", bijgeknipt(k.aanhef)},
        {"KLANTBEDRIJF", bijgeknipt(k.bedrijfsnaam)},
        {"KLANTNAAM", klantnaam},
        {"KLANTNUMMER", ontvanger.klant_id ? std::to_string(*ontvanger.klant_id) : std::string()},
        {"BTWNUMMERKLANT", bijgeknipt(k.btwnummer)},
        {"PLAATS", bijgeknipt(k.plaats)},
        {"EMAIL", ontvanger.email},
        {"OPENSTAANDBEDRAG", getal_tekst(openstaand, 2)},
        {"BEDRIJFSNAAM", bedrijf.naam},
        {"BANKREKENINGTENAAM", bedrijf.tenaam.empty() ? bedrijf.naam : bedrijf.tenaam},
        {"BANKREKENING", bedrijf.rekening},
        {"DATUMTIJD", datum_kort + " " + tijd},
        {"DATUM", datum_kort},
        {"VORIGJAAR", jaar_tekst(jaar - 1)},
        {"VOLGENDJAAR", jaar_tekst(jaar + 1)},
        {"JAAR", jaar_tekst(jaar)},
    };

    std::string tekst = inhoud.tekst;
    aanhangen(tekst, voet_lezen(db, inhoud));
    if (inhoud.afmeldregel) aanhangen(tekst, afmeldregel(k.taal));

    IngevuldeMail uit;
    for (auto& naam : namen_zoeken(inhoud.onderwerp + "\n" + tekst)) {
        const auto paar = std::ranges::find(paren, naam, &Plaatshouders::value_type::first);
        if (paar == paren.end()) uit.onbekend.push_back(std::move(naam));
        else if (witruimte_bijknippen(paar->second).empty()) uit.leeg.push_back(std::move(naam));
    }
    uit.onderwerp = inhoud.onderwerp;
    for (const auto& [code, waarde] : paren) alles_vervangen(uit.onderwerp, "[*" + code + "*]", waarde);
    uit.html = plaatshouders_invullen(tekst, paren);
    return uit;
}

std::vector<std::pair<std::string, std::string>> bulkmail_velden() {
    static constexpr std::array<std::pair<std::string_view, Drietal>, 17> VELDEN{{
        {"CONTACTNAAM",
         {"naam van de ontvanger (contactpersoon of de naam bij het adres)",
          "name of the recipient (contact person or the name with the address)",
          "Name des Empfängers (Kontaktperson oder Name zur Adresse)"}},
        {"AANHEF",
         {"aanhef van de klant (klantkaart)", "salutation of the customer (customer card)",
          "Anrede des Kunden (Kundenkarte)"}},
        {"KLANTBEDRIJF", {"bedrijfsnaam van de klant", "company name of the customer", "Firmenname des Kunden"}},
        {"PLAATS",
         {"plaats van de klant (factuuradres)", "town of the customer (invoice address)",
          "Ort des Kunden (Rechnungsadresse)"}},
        {"EMAIL", {"e-mailadres van de ontvanger", "email address of the recipient", "E-Mail-Adresse des Empfängers"}},
        {"BEDRIJFSNAAM", {"naam van je bedrijf", "name of your company", "Name Ihrer Firma"}},
        {"BANKREKENING", {"rekeningnummer van je bedrijf", "bank account of your company", "Kontonummer Ihrer Firma"}},
        {"BANKREKENINGTENAAM", {"ten name van (de rekening)", "account holder", "Kontoinhaber"}},
        {"KLANTNAAM",
         {"naam van de klant (contactpersoon op de klantkaart, anders de bedrijfsnaam)",
          "customer name (contact on the customer card, else the company name)",
          "Name des Kunden (Kontakt auf der Kundenkarte, sonst Firmenname)"}},
        {"KLANTNUMMER", {"klantnummer", "customer number", "Kundennummer"}},
        {"BTWNUMMERKLANT", {"btw-nummer van de klant", "customer's VAT number", "USt-IdNr. des Kunden"}},
        {"OPENSTAANDBEDRAG",
         {"openstaand bedrag van alle facturen van de klant", "outstanding amount of all invoices of the customer",
          "offener Betrag aller Rechnungen des Kunden"}},
        {"DATUM", {"datum van vandaag", "today's date", "heutiges Datum"}},
        {"DATUMTIJD", {"datum en tijd van nu", "current date and time", "aktuelles Datum und Uhrzeit"}},
        {"JAAR", {"dit jaar", "this year", "dieses Jahr"}},
        {"VORIGJAAR", {"vorig jaar", "last year", "letztes Jahr"}},
        {"VOLGENDJAAR", {"volgend jaar", "next year", "nächstes Jahr"}},
    }};
    std::vector<std::pair<std::string, std::string>> uit;
    uit.reserve(VELDEN.size());
    for (const auto& [code, d] : VELDEN) uit.emplace_back(code, tekst(d));
    return uit;
}

Uitkomst<AfgemeldeAdressen> afgemelde_adressen(Db& db) {
    auto s = db.prepare("SELECT Email, AfgemeldOp, Reden FROM emailafmeldingen");
    if (!s) return fout(s.error());
    AfgemeldeAdressen uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.try_emplace(naar_kleine_letters(s->tekst_zicht(0)), s->tekst(1), s->tekst(2));
    }
    return uit;
}

Uitkomst<std::string> niet_in_aanmaak_voorwaarde(Db& db, std::string_view alias) {
    auto tabel = tabel_bestaat(db, "cardsindemaak");
    if (!tabel) return fout(tabel.error());
    if (!*tabel) return std::string();
    return "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = " + std::string(alias) +
           ".CardsHandle)";
}

}  // namespace vz
