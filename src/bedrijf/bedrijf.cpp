/*
 * Reads, checks, saves and deletes the own companies, and lays an unsaved form over a document's
 * company details. Saving runs the same check as the form does, writes the company and its sender
 * address in one transaction, and answers with a fresh reading, as deleting does. The stored form
 * is read by one function for both the screen and the save, so that their version stamps are taken
 * over the same fields. One function also decides whether a company may go: its reason is shown in
 * advance and returned when a deletion is refused.
 */
#include "bedrijf/bedrijf.h"

#include <array>

#include "bedrijf/validators.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal M1{"Vul de bedrijfsnaam of je naam in.", "Fill in the company name or your name.",
                     "Geben Sie den Firmennamen oder Ihren Namen ein."};
constexpr Drietal M2{"Dit is geen geldig e-mailadres.", "This is not a valid e-mail address.",
                     "Dies ist keine gültige E-Mail-Adresse."};
// M3 and M4 are shown as messages beside the form; unlike M1 and M2 they do not stop a save.
constexpr Drietal M3{"Zonder IBAN staat er geen betaalverzoek op de factuur.",
                     "Without an IBAN the invoice has no payment request.",
                     "Ohne IBAN steht keine Zahlungsaufforderung auf der Rechnung."};
constexpr Drietal M4{"Een factuur met btw moet je btw-nummer vermelden.", "An invoice with VAT must show your VAT number.",
                     "Eine Rechnung mit Umsatzsteuer muss Ihre USt-IdNr. enthalten."};
constexpr Drietal M5{"Dit land staat niet in de lijst.", "This country is not in the list.",
                     "Dieses Land steht nicht in der Liste."};
constexpr Drietal M6{
    "Het eerste bedrijf blijft altijd bestaan: ZEV valt erop terug als een document geen bedrijf heeft.",
    "The first company always stays: ZEV falls back on it when a document has no company.",
    "Die erste Firma bleibt immer bestehen: ZEV greift darauf zurück, wenn ein Dokument keine Firma hat."};
constexpr Drietal M7{"Dit bedrijf heeft {n} documenten; die blijven bij dit bedrijf horen.",
                     "This company has {n} documents; they stay with this company.",
                     "Diese Firma hat {n} Dokumente; sie gehören weiterhin zu dieser Firma."};
constexpr Drietal M8{"Aan dit bedrijf hangen nog {n} uitgaven of PEPPOL-berichten.",
                     "{n} expenses or PEPPOL messages still belong to this company.",
                     "An dieser Firma hängen noch {n} Ausgaben oder PEPPOL-Nachrichten."};
constexpr Drietal M9{"Dit bedrijf bestaat niet meer.", "This company no longer exists.", "Diese Firma existiert nicht mehr."};

// The fifteen form columns and their keys, in the order of the statements below.
struct Formkolom {
    // `kolom` is pasted into SQL text, so it must stay a fixed name from this table; `sleutel` is
    // the key in the form's JSON.
    std::string_view kolom, sleutel;
};
// The position counts: entry i is result column i when reading and parameter ?i+1 when writing. A
// sixteenth entry would collide with the fixed ?16 to ?18 of the statements and the fixed columns
// 15 to 18 in bedrijf_form_lezen, so those have to move along.
constexpr std::array<Formkolom, 15> FORMKOLOMMEN{{
    {"CompanyName", "bedrijfsnaam"}, {"VolledigeNaam", "naam"},  {"Adres", "adres"},
    {"AdresExtra", "adresExtra"},    {"Postcode", "postcode"},   {"Woonplaats", "plaats"},
    {"Provincie", "provincie"},      {"Telefoon", "telefoon"},   {"GSM", "mobiel"},
    {"Website", "website"},          {"KvKnummer", "kvk"},       {"BTWnr", "btw"},
    {"BankRekening", "iban"},        {"BankTenaam", "tenaam"},   {"CompanyCardIdPrefix", "voorvoegsel"},
}};

// Gives an empty text when `o` is no object, the key is absent or the value is not a string; a
// number 5 therefore reads as empty, not as "5".
std::string tekst_van(const Json& o, std::string_view k) {
    if (!o.is_object()) return {};
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}
std::string getrimd(const Json& o, std::string_view k) { return std::string(witruimte_bijknippen(tekst_van(o, k))); }


// Trims the left side only, one UTF-8 character at a time: `j` runs past the character and `i`
// follows only if it was white space. "  F- " becomes "F- ", with the space at the end kept.
std::string links_getrimd(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = i;
        if (!is_witruimte(utf8_volgende(s, j))) break;
        i = j;
    }
    return std::string(s.substr(i));
}

bool lijkt_email(std::string_view e) {
    auto at = e.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    if (e.find('.', at + 1) == std::string_view::npos) return false;
    if (at + 1 < e.size() && e[at + 1] == '.') return false;
    if (e.back() == '.') return false;
    for (std::size_t i = 0; i < e.size();)
        if (is_witruimte(utf8_volgende(e, i))) return false;
    return true;
}

// Changes only a to z. Bytes of multi-byte UTF-8 characters lie outside that range and stay whole,
// and the locale plays no part.
std::string ascii_hoofdletters(std::string_view s) {
    std::string u(s);
    for (auto& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

// Picks one document to serve as the example, or null when there is none or the query fails, so
// that a failure here does not fail the whole company screen. The sort terms are conditions, and
// SQLite sorts false (0) before true (1): documents of the chosen company come first, or those
// without a company when none is chosen, then CardType 0, then an open amount, and among equals
// the newest. Another company's document is thus still used when the chosen one has none.
Json voorbeeld_document(Db& db, std::optional<std::int64_t> gekozen) {
    auto s = db.prepare(
        "SELECT c.CardsHandle FROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle "
        "WHERE c.KlantID > 0 AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
        "AND NOT (c.CardType = 0 AND c.CardStatus = 5) "
        "ORDER BY CASE WHEN ?1 IS NULL THEN c.CompanyID IS NOT NULL ELSE c.CompanyID IS NOT ?1 END, "
        "c.CardType <> 0, NOT (f.Openstaand > 0), NOT (c.CardStatus <> 4 AND c.TotaalBedragInclBTW >= 0), "
        "c.CardDatum DESC, c.CardsHandle DESC LIMIT 1");
    if (!s) return nullptr;
    s->bind(1, gekozen);
    auto r = s->stap();
    if (!r || !*r) return nullptr;
    return s->geheel(0);
}

// The form of a stored company as the screen gets it (`BedrijfInvoer` without its id), the
// input of its version stamp; nothing when there is no such company.
Uitkomst<std::optional<Json>> bedrijf_form_lezen(Db& db, std::int64_t id) {
    std::string sql = "SELECT ";
    for (const auto& f : FORMKOLOMMEN) sql += "IFNULL(c." + std::string(f.kolom) + ", ''), ";
    // LandID NULL or -1 means that no country id is stored; the country is then looked up by its
    // name in Land, and stays NULL if no name matches. The address and its name both come from the
    // companyemail row with the lowest UniquePK, the row bedrijf_opslaan changes.
    sql +=
        "CASE WHEN c.LandID IS NOT NULL AND c.LandID <> -1 THEN c.LandID "
        "ELSE (SELECT l.ID FROM landen l WHERE l.Landnaam = c.Land LIMIT 1) END, "
        "IFNULL(c.IsVrijgesteldVanBTW, 0), "
        "IFNULL((SELECT e.AfzenderEmailAdres FROM companyemail e WHERE e.CompanyID = c.CompanyID ORDER BY e.UniquePK LIMIT 1), ''), "
        "IFNULL((SELECT e.AfzenderEmailNaam FROM companyemail e WHERE e.CompanyID = c.CompanyID ORDER BY e.UniquePK LIMIT 1), '') "
        "FROM company c WHERE c.CompanyID = ?1";
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Json>{};
    Json b = Json::object();
    for (std::size_t i = 0; i < FORMKOLOMMEN.size(); ++i) {
        std::string w = s->tekst(static_cast<int>(i));
        // The prefix keeps its outer spaces, because a space at its end can be part of it; the
        // other texts are trimmed.
        b[std::string(FORMKOLOMMEN[i].sleutel)] =
            FORMKOLOMMEN[i].sleutel == "voorvoegsel" ? w : std::string(witruimte_bijknippen(w));
    }
    // Columns 15 to 18 follow directly on the fifteen of FORMKOLOMMEN.
    b["landId"] = s->is_null(15) ? Json(nullptr) : Json(s->geheel(15));
    b["vrijgesteld"] = s->geheel(16) != 0;
    b["email"] = std::string(witruimte_bijknippen(s->tekst(17)));
    b["emailNaam"] = std::string(witruimte_bijknippen(s->tekst(18)));
    return std::optional<Json>{std::move(b)};
}

}  // namespace

// Counts a table's rows for one company; 0 also when the statement cannot be prepared or run. The
// table name goes into the SQL as text, so pass a fixed name, as the callers here do; only the id
// is bound.
std::int64_t bedrijf_rijen_tellen(Db& db, std::string_view tabel, std::int64_t id) {
    auto s = db.prepare("SELECT COUNT(*) FROM " + std::string(tabel) + " WHERE CompanyID = ?1");
    if (!s) return 0;
    s->bind(1, id);
    auto r = s->stap();
    return r && *r ? s->geheel(0) : 0;
}

// The country's letter code, trimmed and in upper case. It is empty without a country, for an
// unknown id and when the query fails, and the VAT and KvK checks then get an empty country.
std::string landcode_van_land(Db& db, std::optional<std::int64_t> land) {
    if (!land) return {};
    auto s = db.prepare("SELECT CountryLetterCode FROM landen WHERE ID = ?1");
    if (!s) return {};
    s->bind(1, *land);
    auto r = s->stap();
    if (!r || !*r) return {};
    return ascii_hoofdletters(witruimte_bijknippen(s->tekst(0)));
}

// Returns the reason why a company has to stay, or nothing if it may go. The first reason found
// wins: the lowest CompanyID, then documents, then expenses and PEPPOL rows added up, so 3
// expenses, 2 inbox rows and 1 invoice row report 6.
std::optional<std::string> bedrijf_gebruik_tellen(Db& db, std::int64_t id) {
    if (auto s = db.prepare("SELECT MIN(CompanyID) FROM company")) {
        auto r = s->stap();
        if (r && *r && !s->is_null(0) && s->geheel(0) == id) return std::string(tekst(M6));
    }
    if (auto n = bedrijf_rijen_tellen(db, "cards", id); n > 0) return tekst_format(M7, {{"n", std::to_string(n)}});
    auto n = bedrijf_rijen_tellen(db, "uitgaven", id) + bedrijf_rijen_tellen(db, "peppolinbox", id) +
             bedrijf_rijen_tellen(db, "peppolinvoices", id);
    if (n > 0) return tekst_format(M8, {{"n", std::to_string(n)}});
    return std::nullopt;
}

// Builds the whole company screen: the list of companies, the chosen one with its form, the
// countries and an example document. With an empty company table `bedrijf` is an empty object
// without an id.
Uitkomst<Json> bedrijf(Db& db, std::optional<std::int64_t> gevraagd) {
    Json lijst = Json::array();
    std::optional<std::int64_t> gekozen;
    {
        auto s = db.prepare(
            "SELECT CompanyID, CASE WHEN TRIM(IFNULL(CompanyName, '')) <> '' THEN CompanyName "
            "ELSE IFNULL(VolledigeNaam, '') END FROM company ORDER BY CompanyID");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            std::int64_t id = s->geheel(0);
            // The first row is taken provisionally and replaced if the requested id turns up. With
            // companies 1, 3 and 7, a request for 3 gives 3, and a request for 9 leaves 1.
            if (!gekozen || (gevraagd && id == *gevraagd)) gekozen = id;
            lijst.push_back(Json{{"id", id}, {"naam", std::string(witruimte_bijknippen(s->tekst_zicht(1)))}});
        }
        if (gevraagd && gekozen != gevraagd && !lijst.empty()) gekozen = lijst[0]["id"].get<std::int64_t>();
    }
    Json b = Json::object();
    if (gekozen) {
        auto form = bedrijf_form_lezen(db, *gekozen);
        if (!form) return fout(form.error());
        if (*form) {
            b = std::move(**form);
            // The stamp is taken before id, documenten and verwijderNiet are added.
            // bedrijf_opslaan compares against the bare form, so a stamp that included them would
            // never match, and a new document would make an open form look outdated.
            b["versie"] = versie_stempel(b);
        }
        b["id"] = *gekozen;
        b["documenten"] = bedrijf_rijen_tellen(db, "cards", *gekozen);
        auto reden = bedrijf_gebruik_tellen(db, *gekozen);
        b["verwijderNiet"] = reden ? Json(*reden) : Json(nullptr);
    }
    Json landen = Json::array();
    {
        auto s = db.prepare("SELECT ID, Landnaam, IFNULL(CountryLetterCode, '') FROM landen ORDER BY Landnaam");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            landen.push_back(Json{{"id", s->geheel(0)},
                                  {"naam", s->tekst(1)},
                                  {"code", ascii_hoofdletters(witruimte_bijknippen(s->tekst_zicht(2)))}});
        }
    }
    return Json{{"bedrijven", std::move(lijst)},
                {"bedrijf", std::move(b)},
                {"landen", std::move(landen)},
                {"voorbeeld", voorbeeld_document(db, gekozen)},
                {"standaardKleur", STANDAARD_KLEUR}};
}

// Checks the form without the database. `fouten` block a save, `meldingen` only inform, and
// `waarden` holds the checked form of iban, btw and kvk. Each of those three ends up in either
// `waarden` or `fouten`, never in both.
Json bedrijf_controle(const Json& args) {
    std::string land = ascii_hoofdletters(witruimte_bijknippen(tekst_van(args, "landCode")));
    Json fouten = Json::object(), meldingen = Json::object(), waarden = Json::object();
    if (getrimd(args, "bedrijfsnaam").empty() && getrimd(args, "naam").empty()) fouten["bedrijfsnaam"] = tekst(M1);
    auto zet = [&](const char* k, Uitkomst<std::string> u) {
        if (u) waarden[k] = *u;
        else fouten[k] = u.error();
    };
    std::string iban = getrimd(args, "iban"), btw = getrimd(args, "btw");
    zet("iban", iban_controleren(iban));
    zet("btw", btw_nummer_controleren(btw, land));
    zet("kvk", kvk_nummer_controleren(getrimd(args, "kvk"), land));
    std::string email = getrimd(args, "email");
    if (!email.empty() && !lijkt_email(email)) fouten["email"] = tekst(M2);
    if (iban.empty()) meldingen["iban"] = tekst(M3);
    // Only a JSON true counts as exempt; a missing value, 1 or "true" leaves the message about the
    // VAT number in place.
    bool vrij = args.is_object() && args.contains("vrijgesteld") && args["vrijgesteld"].is_boolean() &&
                args["vrijgesteld"].get<bool>();
    if (btw.empty() && !vrij) meldingen["btw"] = tekst(M4);
    return Json{{"fouten", std::move(fouten)}, {"meldingen", std::move(meldingen)}, {"waarden", std::move(waarden)}};
}

// Adds a company when `id` is missing and updates it otherwise. The country and the form are
// checked before the transaction opens, so refused input writes nothing.
Uitkomst<Json> bedrijf_opslaan(Db& db, const Json& args) {
    auto land_id = arg_geheel_getal_optie(args, "landId");
    std::string landnaam;
    if (land_id) {
        auto s = db.prepare("SELECT Landnaam FROM landen WHERE ID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, *land_id);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(std::string(tekst(M5)));
        landnaam = s->tekst(0);
    }
    Json kopie = args.is_object() ? args : Json::object();
    // Overrides any landCode the caller sent, so the numbers are checked against the country that
    // will be stored.
    kopie["landCode"] = landcode_van_land(db, land_id);
    Json controle = bedrijf_controle(kopie);
    if (!controle["fouten"].empty()) {
        // All errors are returned together, one per line, without their field names.
        std::string alles;
        for (const auto& [k, v] : controle["fouten"].items()) {
            if (!alles.empty()) alles += '\n';
            alles += v.get<std::string>();
        }
        return fout(alles);
    }
    std::array<std::string, 15> waarden;
    for (std::size_t i = 0; i < FORMKOLOMMEN.size(); ++i) {
        auto k = FORMKOLOMMEN[i].sleutel;
        // These three are certain to be in `waarden` because `fouten` was empty above. The prefix
        // loses only the white space on its left, so that "F- " stays as typed.
        if (k == "iban" || k == "btw" || k == "kvk") waarden[i] = controle["waarden"][std::string(k)].get<std::string>();
        else if (k == "voorvoegsel") waarden[i] = links_getrimd(tekst_van(args, k));
        else waarden[i] = getrimd(args, k);
    }
    bool vrij = args.contains("vrijgesteld") && args["vrijgesteld"].is_boolean() && args["vrijgesteld"].get<bool>();
    // No country is stored as -1 with an empty name, which bedrijf_form_lezen reads as no country
    // id.
    std::int64_t land_kolom = land_id ? *land_id : -1;
    auto id = arg_geheel_getal_optie(args, "id");

    // The company, its opmaak row and its sender address belong together: every failure below
    // returns before the single commit at the end.
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    // INSERT and UPDATE share parameters 1 to 17. Parameter 18 differs, the exemption when
    // inserting and the company's id when updating, so each branch binds it itself.
    auto bind_form = [&](Stmt& s) {
        for (std::size_t i = 0; i < waarden.size(); ++i) s.bind(static_cast<int>(i + 1), waarden[i]);
        s.bind(16, landnaam);
        s.bind(17, land_kolom);
    };
    if (!id) {
        std::string namen, vragen;
        for (std::size_t i = 0; i < FORMKOLOMMEN.size(); ++i) {
            namen += std::string(FORMKOLOMMEN[i].kolom) + ", ";
            vragen += "?" + std::to_string(i + 1) + ", ";
        }
        auto s = db.prepare("INSERT INTO company (" + namen +
                            "Land, LandID, BankrekeningExtra, BankExtraTenaam, IsVrijgesteldVanBTW) VALUES (" + vragen +
                            "?16, ?17, '', '', ?18)");
        if (!s) return fout(s.error());
        bind_form(*s);
        s->bind(18, vrij);
        if (auto u = s->uitvoeren(); !u) return fout(u.error());
        // Taken before the next INSERT, which may change the last id; the opmaak row, the address
        // and the final reading all depend on it.
        id = db.laatste_id();
        if (auto u = db.uitvoeren("INSERT OR IGNORE INTO opmaak (CompanyID, Kleur) VALUES (?1, ?2)", *id, STANDAARD_KLEUR); !u)
            return fout(u.error());
    } else {
        // A form read before another save of this company (elsewhere) would write that save
        // over: it names the version it was made against.
        auto nu = bedrijf_form_lezen(db, *id);
        if (!nu) return fout(nu.error());
        // If the company has gone there is no form to compare; the UPDATE then touches no row and
        // M9 is returned.
        if (*nu)
            if (auto v = versie_nagaan(args, **nu); !v) return fout(v.error());
        std::string sets;
        for (std::size_t i = 0; i < FORMKOLOMMEN.size(); ++i)
            sets += std::string(FORMKOLOMMEN[i].kolom) + " = ?" + std::to_string(i + 1) + ", ";
        auto s = db.prepare("UPDATE company SET " + sets + "Land = ?16, LandID = ?17 WHERE CompanyID = ?18");
        if (!s) return fout(s.error());
        bind_form(*s);
        s->bind(18, *id);
        if (auto u = s->uitvoeren(); !u) return fout(u.error());
        // SQLite also counts rows whose values stayed the same, so 0 means that no company has
        // this id, not that nothing was changed.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(M9)));
        // The exemption is fixed from the first document on, whatever the form says.
        if (bedrijf_rijen_tellen(db, "cards", *id) == 0)
            if (auto u = db.uitvoeren("UPDATE company SET IsVrijgesteldVanBTW = ?1 WHERE CompanyID = ?2", vrij, *id); !u)
                return fout(u.error());
    }
    std::string email = getrimd(args, "email"), email_naam = getrimd(args, "emailNaam");
    // The same row bedrijf_form_lezen shows. An emptied address deletes it, and without an
    // existing row an empty address writes nothing, so a sender name alone is not kept.
    auto s = db.prepare("SELECT UniquePK FROM companyemail WHERE CompanyID = ?1 ORDER BY UniquePK LIMIT 1");
    if (!s) return fout(s.error());
    s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    Uitkomst<void> u = gelukt();
    if (*r) {
        std::int64_t pk = s->geheel(0);
        if (email.empty()) u = db.uitvoeren("DELETE FROM companyemail WHERE UniquePK = ?1", pk);
        else u = db.uitvoeren("UPDATE companyemail SET AfzenderEmailAdres = ?1, AfzenderEmailNaam = ?2 WHERE UniquePK = ?3",
                              email, email_naam, pk);
    } else if (!email.empty()) {
        u = db.uitvoeren("INSERT INTO companyemail (CompanyID, AfzenderEmailAdres, AfzenderEmailNaam) VALUES (?1, ?2, ?3)",
                         *id, email, email_naam);
    }
    if (!u) return fout(u.error());
    if (auto c = t.commit(); !c) return fout(c.error());
    // Reading again gives the caller the stored values and the new version stamp, which the next
    // save of this form needs.
    return bedrijf(db, *id);
}

// Deletes a company that nothing holds on to, and answers with the screen of the first remaining
// one. The reason is determined again inside the transaction, because documents may have been
// added since the screen was read.
Uitkomst<Json> bedrijf_verwijderen(Db& db, std::int64_t id) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM company WHERE CompanyID = ?1)");
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // Checked before the reasons for refusal: an id that no longer exists has no rows to count and
    // would otherwise seem free to delete.
    if (!*r || s->geheel(0) == 0) return fout(std::string(tekst(M9)));
    if (auto reden = bedrijf_gebruik_tellen(db, id)) return fout(*reden);
    // Rows that refer to the company go before the company itself. As a table that cannot be read
    // counts as 0, its DELETE is skipped instead of failing the whole deletion.
    if (bedrijf_rijen_tellen(db, "emailfooter", id) > 0)
        if (auto u = db.uitvoeren("DELETE FROM emailfooter WHERE CompanyID = ?1", id); !u) return fout(u.error());
    if (bedrijf_rijen_tellen(db, "companydocuments", id) > 0)
        if (auto u = db.uitvoeren("DELETE FROM companydocuments WHERE CompanyID = ?1", id); !u) return fout(u.error());
    if (auto u = db.uitvoeren("DELETE FROM company WHERE CompanyID = ?1", id); !u) return fout(u.error());
    // Looks at the whole logo table rather than at this company alone: what matters is whether
    // opmaaklogo still names the logo.
    if (auto u = db.exec("DELETE FROM logo WHERE LogoID NOT IN (SELECT LogoID FROM opmaaklogo)"); !u) return fout(u.error());
    if (auto c = t.commit(); !c) return fout(c.error());
    return bedrijf(db, std::nullopt);
}

// Lays the typed form over `b` without saving anything. Fields not set here, such as those for
// layout, keep the values the caller put in.
void bedrijf_proef_toepassen(Db& db, const Json& form, DocumentBedrijf& b) {
    auto land = arg_geheel_getal_optie(form, "landId");
    std::string code = landcode_van_land(db, land);
    // A number that fails its check is shown as typed, whereas bedrijf_opslaan would refuse it; a
    // number that passes appears in the form it would be stored in.
    auto of_getypt = [](Uitkomst<std::string> u, const std::string& getypt) { return u ? *u : getypt; };
    std::string bedrijfsnaam = getrimd(form, "bedrijfsnaam");
    b.naam = bedrijfsnaam.empty() ? getrimd(form, "naam") : bedrijfsnaam;
    b.adres = getrimd(form, "adres");
    b.adresExtra = getrimd(form, "adresExtra");
    b.postcode = getrimd(form, "postcode");
    b.plaats = getrimd(form, "plaats");
    // Cleared first, so that a form without a country, or with an unknown one, does not leave the
    // earlier country's name standing.
    b.land.clear();
    if (land) {
        if (auto s = db.prepare("SELECT Landnaam FROM landen WHERE ID = ?1")) {
            s->bind(1, *land);
            auto r = s->stap();
            if (r && *r) b.land = s->tekst(0);
        }
    }
    std::string iban = getrimd(form, "iban"), kvk = getrimd(form, "kvk"), btw = getrimd(form, "btw");
    b.iban = of_getypt(iban_controleren(iban), iban);
    b.tenaam = getrimd(form, "tenaam");
    b.kvk = of_getypt(kvk_nummer_controleren(kvk, code), kvk);
    b.btw = of_getypt(btw_nummer_controleren(btw, code), btw);
    b.telefoon = getrimd(form, "telefoon");
    b.mobiel = getrimd(form, "mobiel");
    b.website = getrimd(form, "website");
    b.email = getrimd(form, "email");
    b.landcode = code;
}

}  // namespace vz
