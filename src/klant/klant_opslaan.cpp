// Saving a customer: the row, its e-mail addresses, locations and contact persons in one go.
#include <cstdlib>
#include <set>

#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "platform/omgeving.h"
#include "verkoop/documentopslag.h"

namespace vz {

namespace {

constexpr Drietal GEEN_NAAM{
    "Vul een bedrijfsnaam of een naam in; zonder naam is de klant niet terug te vinden.",
    "Enter a company name or a name; without a name the customer cannot be found again.",
    "Geben Sie einen Firmennamen oder einen Namen ein; ohne Namen ist der Kunde nicht wiederzufinden."};
constexpr Drietal BTW_BEREIK{"Het standaard btw-percentage moet tussen 0 en 100 liggen.",
                             "The default VAT rate must be between 0 and 100.",
                             "Der Standard-MwSt.-Satz muss zwischen 0 und 100 liegen."};
constexpr Drietal TERMIJN_NEGATIEF{"De betalingstermijn kan niet negatief zijn.", "The payment term cannot be negative.",
                                   "Das Zahlungsziel kann nicht negativ sein."};
constexpr Drietal LOCATIE_EMAIL{"Ongeldig e-mailadres bij {w}: {m}", "Invalid email address for {w}: {m}",
                                "Ungültige E-Mail-Adresse bei {w}: {m}"};
constexpr Drietal LOCATIE_NAAM{"locatie '{n}'", "location '{n}'", "Standort '{n}'"};
constexpr Drietal EEN_LOCATIE{"een locatie", "a location", "einem Standort"};
constexpr Drietal CONTACT_NAAM{"Vul bij elke contactpersoon een naam in.", "Enter a name for every contact person.",
                               "Geben Sie für jede Kontaktperson einen Namen ein."};
constexpr Drietal ONGELDIG_EMAIL{"Ongeldig e-mailadres: {m}", "Invalid email address: {m}",
                                 "Ungültige E-Mail-Adresse: {m}"};
constexpr Drietal VERDWENEN{"Klant {id} bestaat niet meer; is hij intussen verwijderd?",
                            "Customer {id} no longer exists; has it been deleted in the meantime?",
                            "Kunde {id} existiert nicht mehr; wurde er inzwischen gelöscht?"};
constexpr Drietal EIGEN_TEKST{"met eigen tekst", "with custom text", "mit eigenem Text"};
constexpr Drietal AUTOMATISCH{"automatisch", "automatic", "automatisch"};

// The texts of the record in the order of the UPDATE; Notities last.
constexpr const char* TEKSTEN[] = {"Bedrijfsnaam",    "VolledigeNaam",   "Telefoon_WERK",      "Telefoon_MOBIEL",
                                   "Telefoon_THUIS",  "Website",         "BtwNummer",          "KvKnummer",
                                   "BankRekeningNr",  "BankTenNameVan",  "BurgerServiceNummer", "VerzekeraarNaam",
                                   "PolisNummer",     "Valuta",          "Notities"};
constexpr const char* REELE[] = {"DefaultBtwPercentage", "StandaardKorting"};
constexpr const char* GEHELE[] = {"BetalingsTermijn", "KortingType", "LanguageID", "VisibilityFilter"};
constexpr const char* VLAGGEN[] = {"IsBedrijf", "IsBtwVerlegd", "IsShowCardLinesInclBTW", "IsShowNotitieHint",
                                   "IsShowKlantDETAILS"};
constexpr const char* BLOKKEN[] = {"AdresblokTAV", "AdresblokBezorg"};

bool ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool adres_klopt(std::string_view a) {
    const auto at = a.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    for (char c : a.substr(0, at))
        if (!ascii_alnum(c) && std::string_view("._%+-").find(c) == std::string_view::npos) return false;
    std::string_view dom = a.substr(at + 1);
    int labels = 0;
    for (;;) {
        const auto p = dom.find('.');
        std::string_view l = dom.substr(0, p);
        if (l.empty()) return false;
        for (char c : l)
            if (!ascii_alnum(c) && c != '-') return false;
        ++labels;
        if (p == std::string_view::npos) break;
        dom.remove_prefix(p + 1);
    }
    return labels >= 2;
}

Uitkomst<bool> bestaat(Db& db, std::string_view sql, const auto& waarde) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, waarde);
    return s->stap();
}

std::optional<Json> blok_waarde(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    std::string t = v.get<std::string>();
    std::string uit;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
        uit += t[i];
    }
    if (witruimte_bijknippen(uit).empty()) return std::nullopt;
    return Json(uit);
}

}  // namespace

bool emailadressen_controleren(std::string_view tekst) {
    if (witruimte_bijknippen(tekst).empty()) return false;
    for (;;) {
        const auto p = tekst.find(',');
        if (!adres_klopt(witruimte_bijknippen(tekst.substr(0, p)))) return false;
        if (p == std::string_view::npos) return true;
        tekst.remove_prefix(p + 1);
    }
}

std::int64_t config_getal(Db& db, std::string_view kolom, std::int64_t standaard) {
    std::string naam = "\"";
    for (char c : kolom) naam += c == '"' ? std::string("\"\"") : std::string(1, c);
    naam += '"';
    auto s = db.prepare("SELECT " + naam + " FROM config LIMIT 1");
    if (!s) return standaard;
    auto r = s->stap();
    if (!r || !*r || s->soort(0) != Kolomsoort::geheel) return standaard;
    return s->geheel(0);
}

std::string computernaam_lezen() { return tekens_afkappen(computernaam(), 80); }

std::optional<std::int64_t> land_id_zoeken(Db& db, std::string_view naam) {
    std::string_view n = witruimte_bijknippen(naam);
    if (n.empty()) return std::nullopt;
    auto s = db.prepare("SELECT ID FROM landen WHERE Landnaam = ?1 COLLATE NOCASE");
    if (!s) return std::nullopt;
    s->bind(1, n);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    return s->geheel(0);
}

std::optional<std::string> geboortedatum_veld(const Json& form) {
    std::string t = bijgeknipt(tekst_veld(form, "GeboorteDatum"));
    if (t.size() < 10) return std::nullopt;
    t.resize(10);
    // %Y-%m-%d: digits where digits belong, and a day that the month has.
    for (std::size_t i = 0; i < 10; ++i) {
        const bool streep = i == 4 || i == 7;
        if (streep ? t[i] != '-' : (t[i] < '0' || t[i] > '9')) return std::nullopt;
    }
    const int j = std::atoi(t.substr(0, 4).c_str()), m = std::atoi(t.substr(5, 2).c_str()),
              d = std::atoi(t.substr(8, 2).c_str());
    static constexpr int dagen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return std::nullopt;
    const bool schrikkel = (j % 4 == 0 && j % 100 != 0) || j % 400 == 0;
    if (d > dagen[m - 1] + (m == 2 && schrikkel ? 1 : 0)) return std::nullopt;
    return t;
}

Uitkomst<void> klant_emails_opslaan(Db& db, std::int64_t klant_id, std::vector<KlantEmail> lijst) {
    {
        std::set<std::string> gezien;
        std::vector<KlantEmail> uniek;
        for (auto& e : lijst)
            if (gezien.insert(naar_kleine_letters(e.Email)).second) uniek.push_back(std::move(e));
        lijst = std::move(uniek);
    }
    auto opgeslagen = klant_emails_lezen(db, klant_id);
    if (!opgeslagen) return fout(opgeslagen.error());
    std::set<std::int64_t> bekend, genoemd;
    for (const auto& e : *opgeslagen) bekend.insert(e.UniquePK);
    for (const auto& e : lijst)
        if (bekend.count(e.UniquePK)) genoemd.insert(e.UniquePK);
    for (std::int64_t pk : bekend)
        if (!genoemd.count(pk))
            if (auto r = db.uitvoeren("DELETE FROM klantemail WHERE UniquePK = ?1 AND KlantID = ?2", pk, klant_id); !r)
                return r;
    // Parked first, so that two addresses that swap texts never meet in the unique index.
    for (const auto& e : lijst)
        if (bekend.count(e.UniquePK))
            if (auto r = db.uitvoeren("UPDATE klantemail SET Email = '#' || UniquePK WHERE UniquePK = ?1", e.UniquePK);
                !r)
                return r;
    for (const auto& e : lijst) {
        Uitkomst<void> r;
        if (bekend.count(e.UniquePK))
            r = db.uitvoeren(
                "UPDATE klantemail SET Email = ?1, VolledigeNaam = ?2, IsUseOnFactuurEmail = ?3, "
                "IsUseOnOfferteEmail = ?4, IsShowOnDetail = ?5 WHERE UniquePK = ?6 AND KlantID = ?7",
                e.Email, e.VolledigeNaam, e.IsUseOnFactuurEmail, e.IsUseOnOfferteEmail, e.IsShowOnDetail, e.UniquePK,
                klant_id);
        else
            r = db.uitvoeren(
                "INSERT INTO klantemail (KlantID, Email, VolledigeNaam, IsUseOnFactuurEmail, IsUseOnOfferteEmail, "
                "IsShowOnDetail) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                klant_id, e.Email, e.VolledigeNaam, e.IsUseOnFactuurEmail, e.IsUseOnOfferteEmail, e.IsShowOnDetail);
        if (!r) return r;
    }
    return {};
}

Uitkomst<std::map<std::string, std::int64_t>> klant_locaties_opslaan(Db& db, std::int64_t klant_id,
                                                                    const std::vector<KlantLocatie>& lijst) {
    auto opgeslagen = klant_locaties_lezen(db, klant_id);
    if (!opgeslagen) return fout(opgeslagen.error());
    std::set<std::int64_t> bekend, genoemd;
    for (const auto& l : *opgeslagen) bekend.insert(l.LocatieID);
    for (const auto& l : lijst)
        if (bekend.count(l.LocatieID)) genoemd.insert(l.LocatieID);
    for (std::int64_t id : bekend) {
        if (genoemd.count(id)) continue;
        if (auto r = locatie_loskoppelen(db, id); !r) return fout(r.error());
        if (auto r = db.uitvoeren("DELETE FROM klantlocaties WHERE LocatieID = ?1 AND KlantID = ?2", id, klant_id); !r)
            return fout(r.error());
    }
    if (auto r = db.uitvoeren("UPDATE klantlocaties SET IsHoofdLocatie = 0, IsFactuurAdres = 0, IsOfferteAdres = 0, "
                              "IsOrderAdres = 0 WHERE KlantID = ?1",
                              klant_id);
        !r)
        return fout(r.error());
    const std::string door = computernaam_lezen();
    std::map<std::string, std::int64_t> sleutels;
    for (const auto& l : lijst) {
        const bool bestaand = bekend.count(l.LocatieID) > 0;
        auto s = db.prepare(bestaand ? "UPDATE klantlocaties SET LocatieNaam = ?1, Adres = ?2, AdresRegel2 = ?3, "
                                       "Postcode = ?4, Plaats = ?5, LandID = ?6, AfstandEnkeleReis = ?7, Email = ?8, "
                                       "Opmerkingen = ?9, IsHoofdLocatie = ?10, IsFactuurAdres = ?11, IsBezorgAdres = ?12, "
                                       "IsOfferteAdres = ?13, IsOrderAdres = ?14, GewijzigdOp = datetime('now', "
                                       "'localtime'), GewijzigdDoor = ?15 WHERE LocatieID = ?16 AND KlantID = ?17"
                                     : "INSERT INTO klantlocaties (LocatieNaam, Adres, AdresRegel2, Postcode, Plaats, "
                                       "LandID, AfstandEnkeleReis, Email, Opmerkingen, IsHoofdLocatie, IsFactuurAdres, "
                                       "IsBezorgAdres, IsOfferteAdres, IsOrderAdres, GewijzigdOp, GewijzigdDoor, "
                                       "KlantID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
                                       "datetime('now', 'localtime'), ?15, ?17)");
        if (!s) return fout(s.error());
        s->binden(l.LocatieNaam, l.Adres, l.AdresRegel2, l.Postcode, l.Plaats, land_id_zoeken(db, l.Land),
                  l.AfstandEnkeleReis, l.Email, l.Opmerkingen, l.IsHoofdLocatie, l.IsFactuurAdres, l.IsBezorgAdres,
                  l.IsOfferteAdres, l.IsOrderAdres, door);
        if (bestaand) s->bind(16, l.LocatieID);
        s->bind(17, klant_id);
        if (auto r = s->uitvoeren(); !r) return fout(r.error());
        sleutels[l._key] = bestaand ? l.LocatieID : db.laatste_id();
    }
    return sleutels;
}

Uitkomst<void> klant_contacten_opslaan(Db& db, std::int64_t klant_id, const std::vector<KlantContact>& lijst,
                                       const std::map<std::string, std::int64_t>& sleutels) {
    auto opgeslagen = klant_contacten_lezen(db, klant_id);
    if (!opgeslagen) return fout(opgeslagen.error());
    std::set<std::int64_t> bekend, genoemd;
    for (const auto& c : *opgeslagen) bekend.insert(c.ContactID);
    for (const auto& c : lijst)
        if (bekend.count(c.ContactID)) genoemd.insert(c.ContactID);
    for (std::int64_t id : bekend)
        if (!genoemd.count(id))
            if (auto r = db.uitvoeren("DELETE FROM klantcontacten WHERE ContactID = ?1 AND KlantID = ?2", id, klant_id);
                !r)
                return r;
    const std::string door = computernaam_lezen();
    for (const auto& c : lijst) {
        const bool bestaand = bekend.count(c.ContactID) > 0;
        auto s = db.prepare(bestaand ? "UPDATE klantcontacten SET ContactNaam = ?1, FunctieOmschrijving = ?2, Adres = ?3, "
                                       "Postcode = ?4, Plaats = ?5, LandID = ?6, ContactEmail = ?7, "
                                       "ContactEmailExtra = ?8, ContactTelefoon = ?9, ContactTelefoonExtra = ?10, "
                                       "Opmerkingen = ?11, GewijzigdOp = datetime('now', 'localtime'), "
                                       "GewijzigdDoor = ?12 WHERE ContactID = ?13 AND KlantID = ?14"
                                     : "INSERT INTO klantcontacten (ContactNaam, FunctieOmschrijving, Adres, Postcode, "
                                       "Plaats, LandID, ContactEmail, ContactEmailExtra, ContactTelefoon, "
                                       "ContactTelefoonExtra, Opmerkingen, GewijzigdOp, GewijzigdDoor, KlantID) VALUES "
                                       "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, datetime('now', 'localtime'), "
                                       "?12, ?14)");
        if (!s) return fout(s.error());
        s->binden(c.ContactNaam, c.FunctieOmschrijving, c.Adres, c.Postcode, c.Plaats, land_id_zoeken(db, c.Land),
                  c.ContactEmail, c.ContactEmailExtra, c.ContactTelefoon, c.ContactTelefoonExtra, c.Opmerkingen, door);
        if (bestaand) s->bind(13, c.ContactID);
        s->bind(14, klant_id);
        if (auto r = s->uitvoeren(); !r) return r;
        const std::int64_t id = bestaand ? c.ContactID : db.laatste_id();
        if (auto r = db.uitvoeren("DELETE FROM klantlocatiecontacten WHERE ContactID = ?1 AND KlantID = ?2", id,
                                  klant_id);
            !r)
            return r;
        for (const auto& k : c.Locaties) {
            auto it = sleutels.find(k);
            if (it == sleutels.end()) continue;
            if (auto r = db.uitvoeren(
                    "INSERT OR IGNORE INTO klantlocatiecontacten (KlantID, LocatieID, ContactID) VALUES (?1, ?2, ?3)",
                    klant_id, it->second, id);
                !r)
                return r;
        }
    }
    return {};
}

Uitkomst<KlantOpgeslagen> klant_opslaan(Db& db, const Json& invoer) {
    return klant_opslaan(db, invoer.is_object() ? Json(invoer) : Json::object());
}

Uitkomst<KlantOpgeslagen> klant_opslaan(Db& db, Json&& invoer) {
    Json form = invoer.is_object() ? std::move(invoer) : Json::object();
    // 1. Texts.
    for (const char* n : TEKSTEN) {
        if (!form.contains(n)) continue;
        const std::string t = tekst_veld(form, n);
        form[n] = std::string_view(n) == "Notities" ? rijk_schoon(t) : bijgeknipt(t);
    }
    // 2. Name.
    const std::string bedrijfsnaam = tekst_veld(form, "Bedrijfsnaam"), naam = tekst_veld(form, "VolledigeNaam");
    if (bedrijfsnaam.empty() && naam.empty()) return fout(std::string(tekst(GEEN_NAAM)));
    // 3. Normalisations.
    if (!vlag_veld(form, "IsBedrijf")) form["IsBtwVerlegd"] = 0;
    if (vlag_veld(form, "IsBtwVerlegd")) form["DefaultBtwPercentage"] = 0;
    if (form.contains("BtwNummer")) form["BtwNummer"] = naar_hoofdletters(tekst_veld(form, "BtwNummer"));
    if (form.contains("Valuta") && tekst_veld(form, "Valuta").empty()) form["Valuta"] = "EUR";
    // 4, 5. Rate and term.
    const double btw = getal_veld(form, "DefaultBtwPercentage");
    if (!(btw >= 0 && btw <= 100)) return fout(std::string(tekst(BTW_BEREIK)));
    if (getal_veld(form, "BetalingsTermijn") < 0) return fout(std::string(tekst(TERMIJN_NEGATIEF)));
    // 6. Locations.
    auto locaties = locaties_uit_json(form.value("_locaties", Json()));
    if (locaties) {
        for (const auto& l : *locaties) {
            if (l.Email.empty() || emailadressen_controleren(l.Email)) continue;
            const std::string w =
                l.LocatieNaam.empty() ? std::string(tekst(EEN_LOCATIE)) : tekst_format(LOCATIE_NAAM, {{"n", l.LocatieNaam}});
            return fout(tekst_format(LOCATIE_EMAIL, {{"w", w}, {"m", l.Email}}));
        }
        locatievlaggen_normaliseren(*locaties);
    }
    // 7. Contacts.
    auto contacten = contacten_uit_json(form.value("_contacten", Json()));
    if (contacten)
        for (const auto& c : *contacten)
            if (c.ContactNaam.empty()) return fout(std::string(tekst(CONTACT_NAAM)));
    // 8. E-mail addresses.
    auto emails = emails_uit_json(form.value("_emails", Json()));
    if (emails)
        for (const auto& e : *emails)
            if (!emailadressen_controleren(e.Email)) return fout(tekst_format(ONGELDIG_EMAIL, {{"m", e.Email}}));
    // 9. Number.
    std::int64_t nummer = afgekapt_geheel(getal_veld(form, "KlantID"));
    bool nieuw = false;
    constexpr std::string_view BESTAAT = "SELECT 1 FROM klanten WHERE KlantID = ?1";
    if (nummer >= 1) {
        auto b = bestaat(db, BESTAAT, nummer);
        if (!b) return fout(b.error());
        if (!*b) return fout(tekst_format(VERDWENEN, {{"id", std::to_string(nummer)}}));
    } else {
        auto s = db.prepare("SELECT IFNULL(MAX(KlantID), 0) FROM klanten");
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        const std::int64_t hoogste = s->geheel(0);
        const std::int64_t minimaal = config_getal(db, "MinimalKlantID", 0);
        nummer = minimaal > hoogste ? minimaal : hoogste + 1;
        if (const std::int64_t wens = afgekapt_geheel(getal_veld(form, "_nieuwKlantID")); wens > 0) {
            auto b = bestaat(db, BESTAAT, wens);
            if (!b) return fout(b.error());
            if (!*b) nummer = wens;
        }
        bool details = false;
        if (auto d = db.prepare("SELECT IFNULL(IsShowKlantDETAILS, 0) <> 0 FROM reportsettings LIMIT 1")) {
            auto dr = d->stap();
            details = dr && *dr && d->geheel(0) != 0;
        }
        if (auto r2 = db.uitvoeren(
                "INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam, IsShowKlantDETAILS) VALUES (?1, ?2, ?3, ?4)",
                nummer, bedrijfsnaam, naam, details);
            !r2)
            return fout(r2.error());
        nieuw = true;
    }
    // 10. The row: column names only from the fixed lists above.
    {
        std::string sql = "UPDATE klanten SET ";
        std::vector<Json> waarden;
        auto zet = [&](const char* kolom, Json w) {
            sql += kolom;
            sql += " = ?, ";
            waarden.push_back(std::move(w));
        };
        for (const char* n : TEKSTEN)
            if (form.contains(n)) zet(n, tekst_veld(form, n));
        for (const char* n : REELE)
            if (form.contains(n)) zet(n, getal_veld(form, n));
        for (const char* n : GEHELE)
            if (form.contains(n)) zet(n, afgerond_geheel(getal_veld(form, n)));
        for (const char* n : VLAGGEN)
            if (form.contains(n)) zet(n, vlag_veld(form, n) ? 1 : 0);
        for (const char* n : BLOKKEN)
            if (form.contains(n)) {
                auto b = blok_waarde(form[n]);
                zet(n, b ? *b : Json());
            }
        if (form.contains("GeboorteDatum")) {
            auto d = geboortedatum_veld(form);
            zet("GeboorteDatum", d ? Json(*d) : Json());
        }
        sql += "GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ? WHERE KlantID = ?";
        auto s = db.prepare(sql);
        if (!s) return fout(s.error());
        int i = 0;
        for (const auto& w : waarden) s->bind_json(++i, w);
        s->bind(++i, computernaam_lezen());
        s->bind(++i, nummer);
        if (auto r = s->uitvoeren(); !r) return fout(r.error());
    }
    // 11-13. The lists; a list the form does not carry stays as stored.
    if (emails)
        if (auto r = klant_emails_opslaan(db, nummer, *emails); !r) return fout(r.error());
    std::map<std::string, std::int64_t> sleutels;
    if (locaties) {
        auto m = klant_locaties_opslaan(db, nummer, *locaties);
        if (!m) return fout(m.error());
        sleutels = std::move(*m);
    } else {
        auto ls = klant_locaties_lezen(db, nummer);
        if (!ls) return fout(ls.error());
        for (const auto& l : *ls) sleutels[std::to_string(l.LocatieID)] = l.LocatieID;
    }
    if (contacten)
        if (auto r = klant_contacten_opslaan(db, nummer, *contacten, sleutels); !r) return fout(r.error());
    // 14. Insurer list; a failure here never fails the save.
    if (const std::string v = tekst_veld(form, "VerzekeraarNaam"); !v.empty()) {
        auto b = bestaat(db, "SELECT 1 FROM verzekeraars WHERE VerzekeraarNaam = ?1", v);
        if (b && !*b) (void)db.uitvoeren("INSERT INTO verzekeraars (VerzekeraarNaam) VALUES (?1)", v);
    }
    // 15. Result.
    bool eigen = false;
    if (auto s = db.prepare("SELECT AdresblokTAV IS NOT NULL OR AdresblokBezorg IS NOT NULL FROM klanten WHERE KlantID = ?1")) {
        s->bind(1, nummer);
        auto r = s->stap();
        eigen = r && *r && s->geheel(0) != 0;
    }
    return KlantOpgeslagen{.blobs = std::string(tekst(eigen ? EIGEN_TEKST : AUTOMATISCH)), .klant_id = nummer, .nieuw = nieuw};
}

Uitkomst<KlantOpgeslagen> klant_opslaan_transactie(Db& db, const Json& form) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto u = klant_opslaan(db, form);
    if (!u) return u;  // the Transactie rolls back
    if (auto c = t.commit(); !c) return fout(c.error());
    return u;
}

}  // namespace vz
