/*
 * Keeps each company's access point key and checks it against the account it belongs to. Keys are
 * read from the credential store before the state lock is taken, and the functions that get a Db&
 * then combine that result with the database rows. A key still in the column SleutelUitVeldorix is
 * offered to the store on the way and outranks the store's copy until the column is cleared.
 * Saving runs in a fixed order: check the form, read the company under the lock, ask the access
 * point without it, write the store, then lock again to record the checked VAT number.
 */
#include "peppol/peppol_sleutels.h"

#include <functional>

#include "db/hulp.h"
#include "bedrijf/validators.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "peppol/peppol_client.h"
#include "platform/omgeving.h"
#include "platform/sleutelbos.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Dit bedrijf bestaat niet (meer).", "This company no longer exists.",
                               "Diese Firma existiert nicht (mehr)."};
constexpr Drietal GEEN_SLEUTEL{"Er is nog geen PEPPOL-sleutel voor dit bedrijf.",
                               "There is no PEPPOL key for this company yet.",
                               "Für diese Firma gibt es noch keinen PEPPOL-Schlüssel."};
constexpr Drietal GEEN_SLEUTELVORM{
    "Dit lijkt geen PEPPOL-sleutel: kopieer de hele API-sleutel uit je account bij Peppyrus.",
    "This does not look like a PEPPOL key: copy the whole API key from your Peppyrus account.",
    "Das sieht nicht nach einem PEPPOL-Schlüssel aus: kopieren Sie den ganzen API-Schlüssel aus Ihrem "
    "Peppyrus-Konto."};
constexpr Drietal ONBEKENDE_SLEUTEL{
    "Peppyrus kent deze PEPPOL-sleutel niet. Kopieer hem opnieuw uit je account bij Peppyrus.",
    "Peppyrus does not recognise this PEPPOL key. Copy it again from your Peppyrus account.",
    "Peppyrus kennt diesen PEPPOL-Schlüssel nicht. Kopieren Sie ihn erneut aus Ihrem Peppyrus-Konto."};
// {v} takes the labels from bedrijfsgegevens_controleren, joined with ", ".
constexpr Drietal EERST_GEGEVENS{"Vul eerst de bedrijfsgegevens aan: {v}.", "First complete the company details: {v}.",
                                 "Ergänzen Sie zuerst die Firmendaten: {v}."};
// {n} and {h} are the name and VAT number the access point gave ("?" for a missing number); {b}
// and {e} are the company's own.
constexpr Drietal ANDERE_BTW{
    "Bij Peppyrus hoort deze sleutel bij {n} met btw-nummer {h}, maar {b} heeft btw-nummer {e}. Kijk de sleutel of "
    "de bedrijfsgegevens na.",
    "At Peppyrus this key belongs to {n} with VAT number {h}, but {b} has VAT number {e}. Check the key or the "
    "company details.",
    "Bei Peppyrus gehört dieser Schlüssel zu {n} mit USt-IdNr. {h}, aber {b} hat die USt-IdNr. {e}. Prüfen Sie den "
    "Schlüssel oder die Firmendaten."};

constexpr Drietal L_BTW{"btw-nummer", "VAT number", "USt-IdNr."};
// Takes the place of the plain VAT label when a number is filled in but the validator refuses it.
constexpr Drietal L_GELDIGE_BTW{"een geldig btw-nummer", "a valid VAT number", "eine gültige USt-IdNr."};
constexpr Drietal L_BEDRIJFSNAAM{"bedrijfsnaam", "company name", "Firmenname"};
constexpr Drietal L_NAAM{"je naam", "your name", "Ihr Name"};
constexpr Drietal L_ADRES{"adres", "address", "Adresse"};
constexpr Drietal L_POSTCODE{"postcode", "postcode", "PLZ"};
constexpr Drietal L_PLAATS{"plaats", "town", "Ort"};

std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// The separator goes in only once `uit` holds text: "adres" and "plaats" with ", " give "adres,
// plaats", and an empty list gives "".
std::string samengevoegd(const std::vector<std::string>& delen, std::string_view tussen) {
    std::string uit;
    for (const auto& d : delen) {
        if (!uit.empty()) uit += tussen;
        uit += d;
    }
    return uit;
}

bool heeft_witruimte(std::string_view s) {
    // No increment in the loop head: utf8_volgende moves i past the character it reads, so
    // multi-byte white space is recognised too.
    for (std::size_t i = 0; i < s.size();)
        if (is_witruimte(utf8_volgende(s, i))) return true;
    return false;
}

// The VAT number recorded at the last successful check. No table, no row and NULL all give the
// empty text; only a failing query is an error.
Uitkomst<std::string> gecontroleerd_lezen(Db& db, std::int64_t bedrijf) {
    auto er = tabel_bestaat(db, "peppol");
    if (!er) return fout(peppol_dbfout(er.error()));
    if (!*er) return std::string();
    auto s = db.prepare("SELECT GecontroleerdBtw FROM peppol WHERE CompanyID = ?1");
    if (!s) return fout(peppol_dbfout(s.error()));
    s->bind(1, bedrijf);
    auto r = s->stap();
    if (!r) return fout(peppol_dbfout(r.error()));
    return *r && !s->is_null(0) ? s->tekst(0) : std::string();
}

// Also clears the key column: peppol_sleutel_lezen prefers that column, so an old text left there
// would hide the key just stored, or bring back one just removed. It is an UPDATE only, so the row
// must exist already; sleutel_vastleggen sees to that through peppol_sleutel_id.
Uitkomst<void> gecontroleerd_zetten(Db& db, std::int64_t bedrijf, const std::string& btw) {
    auto r = db.uitvoeren("UPDATE peppol SET GecontroleerdBtw = ?2, SleutelUitVeldorix = NULL WHERE CompanyID = ?1",
                          bedrijf, btw);
    if (!r) return fout(peppol_dbfout(r.error()));
    return gelukt();
}

}  // namespace

// Reading and storing both form the store's name here, so a key is found again through the
// SleutelID it was saved under.
std::string peppol_sleutel_doel(std::string_view sleutel_id) { return productversie_tekst("PEPPOL", sleutel_id); }

namespace {

// Where a company's key is kept: the store's target, and a key still in the file's column.
struct Sleutelplek {
    std::int64_t bedrijf = 0;
    std::string doel;
    // The column's text exactly as stored, not trimmed; als_sleutel decides whether it counts as a
    // key.
    std::optional<std::string> oud;
};

// Nothing when the company has no key id (or the file no Peppol table).
Uitkomst<std::optional<Sleutelplek>> sleutelplek_lezen(Db& db, std::int64_t bedrijf) {
    auto er = tabel_bestaat(db, "peppol");
    if (!er) return fout(peppol_dbfout(er.error()));
    if (!*er) return std::nullopt;
    auto s = db.prepare("SELECT SleutelID, SleutelUitVeldorix FROM peppol WHERE CompanyID = ?1");
    if (!s) return fout(peppol_dbfout(s.error()));
    s->bind(1, bedrijf);
    auto r = s->stap();
    if (!r) return fout(peppol_dbfout(r.error()));
    if (!*r || s->is_null(0)) return std::nullopt;
    return Sleutelplek{bedrijf, peppol_sleutel_doel(s->tekst(0)), s->tekst_optie(1)};
}

// NULL, empty and all-blank text count as no key; anything else comes back trimmed.
std::optional<std::string> als_sleutel(const std::optional<std::string>& tekst) {
    if (!tekst) return std::nullopt;
    std::string s = bijgeknipt(*tekst);
    if (s.empty()) return std::nullopt;
    return s;
}

// The companies with a Peppol row; none without the table.
Uitkomst<std::vector<std::int64_t>> bedrijven_met_rij(Db& db) {
    std::vector<std::int64_t> uit;
    auto er = tabel_bestaat(db, "peppol");
    if (!er) return fout(peppol_dbfout(er.error()));
    if (!*er) return uit;
    auto s = db.prepare("SELECT CompanyID FROM peppol ORDER BY CompanyID");
    if (!s) return fout(peppol_dbfout(s.error()));
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        if (!*r) break;
        uit.push_back(s->geheel(0));
    }
    return uit;
}

// The key of one place into `vooraf`: a copy the file holds moves into the store first.
Uitkomst<void> plek_voorlezen(DbToegang& db, const Sleutelbos& bos, const Sleutelplek& plek,
                              VoorgelezenSleutels& vooraf) {
    // Runs without the state lock held; each of the two callbacks takes it for its own short step.
    // The flag says whether the file held a usable key when the places were listed.
    return vooraf.overnemen_of_lezen(
        bos, plek.doel, als_sleutel(plek.oud).has_value(),
        [&]() -> Uitkomst<std::optional<OudeSleutel>> {
            // The row is read again because the lock was released after `plek` was made, and the
            // key may have been replaced or removed since.
            auto p = db.vergrendeld([&](Db& d) { return sleutelplek_lezen(d, plek.bedrijf); });
            if (!p) return fout(p.error());
            // A row that is gone, or that now has another SleutelID and so another target name,
            // offers nothing to take over.
            if (!*p || (*p)->doel != plek.doel) return std::optional<OudeSleutel>();
            auto s = als_sleutel((*p)->oud);
            if (!s) return std::optional<OudeSleutel>();
            // Both forms are passed on: the raw column text and the trimmed key. For a column
            // holding " abc " these are " abc " and "abc"; the UPDATE below compares the exact
            // text, so the trimmed form would not match that row.
            return std::optional<OudeSleutel>(OudeSleutel{*(*p)->oud, std::move(*s)});
        },
        [&](const std::string& kolom) {
            // Clears the column only while it still holds the given text, so a different key
            // written there meanwhile is kept.
            return db.vergrendeld([&](Db& d) -> Uitkomst<void> {
                auto u = d.uitvoeren(
                    "UPDATE peppol SET SleutelUitVeldorix = NULL WHERE CompanyID = ?1 AND SleutelUitVeldorix = ?2",
                    plek.bedrijf, kolom);
                if (!u) return fout(peppol_dbfout(u.error()));
                return gelukt();
            });
        });
}

// The keys of the companies `welke` names (under the lock), read without it.
Uitkomst<VoorgelezenSleutels> voorlezen(DbToegang db, const Sleutelbos& bos,
                                        const std::function<Uitkomst<std::vector<std::int64_t>>(Db&)>& welke) {
    // All places are gathered in one locked step and copied out, so the lock is free again before
    // the store is asked. Companies without a key id are left out.
    auto plekken = db.vergrendeld([&](Db& d) -> Uitkomst<std::vector<Sleutelplek>> {
        std::vector<Sleutelplek> uit;
        auto bedrijven = welke(d);
        if (!bedrijven) return fout(bedrijven.error());
        for (auto b : *bedrijven) {
            auto p = sleutelplek_lezen(d, b);
            if (!p) return fout(p.error());
            if (*p) uit.push_back(std::move(**p));
        }
        return uit;
    });
    if (!plekken) return fout(plekken.error());
    VoorgelezenSleutels vooraf;
    // The first key that cannot be read ends the whole reading with its error; no partial set is
    // returned.
    for (const auto& p : *plekken)
        if (auto r = plek_voorlezen(db, bos, p, vooraf); !r) return fout(r.error());
    return vooraf;
}

}  // namespace

// Without `bedrijven` the keys of all companies with a Peppol row are read; with it just those
// named, so an empty list reads none. Call it without the state lock, since voorlezen takes that
// itself.
Uitkomst<VoorgelezenSleutels> peppol_sleutels_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                        std::optional<std::vector<std::int64_t>> bedrijven) {
    return voorlezen(db, bos, [&](Db& d) -> Uitkomst<std::vector<std::int64_t>> {
        if (bedrijven) return *bedrijven;
        return bedrijven_met_rij(d);
    });
}

// Reads the key of the company that owns the document. An unknown handle or a document without a
// company gives a result without keys, not an error.
Uitkomst<VoorgelezenSleutels> peppol_documentsleutel_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                               std::int64_t handle) {
    return voorlezen(db, bos, [&](Db& d) -> Uitkomst<std::vector<std::int64_t>> {
        auto s = d.prepare("SELECT CompanyID FROM cards WHERE CardsHandle = ?1 AND CompanyID IS NOT NULL");
        if (!s) return fout(peppol_dbfout(s.error()));
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        if (!*r) return std::vector<std::int64_t>{};
        return std::vector<std::int64_t>{s->geheel(0)};
    });
}

// Works on the row as it is now together with the keys read earlier. An empty optional means the
// company has no key; an error means the database could not be read.
Uitkomst<std::optional<std::string>> peppol_sleutel_lezen(Db& db, const VoorgelezenSleutels& vooraf,
                                                          std::int64_t bedrijf) {
    auto plek = sleutelplek_lezen(db, bedrijf);
    if (!plek) return fout(plek.error());
    if (!*plek) return std::nullopt;
    // The column goes first: a text there has not been cleared yet, by a take-over or by a save.
    if (auto oud = als_sleutel((*plek)->oud)) return oud;
    return als_sleutel(vooraf.geheim((*plek)->doel));
}

// Gives the company's SleutelID, making the row when there is none. OR IGNORE leaves an existing
// row and its id alone, so repeated calls give the same id; a new one is 16 random bytes written
// as 32 lower-case hex digits.
Uitkomst<std::string> peppol_sleutel_id(Db& db, std::int64_t bedrijf) {
    auto i = db.uitvoeren(
        "INSERT OR IGNORE INTO peppol (CompanyID, SleutelID) VALUES (?1, lower(hex(randomblob(16))))", bedrijf);
    if (!i) return fout(peppol_dbfout(i.error()));
    auto s = db.prepare("SELECT SleutelID FROM peppol WHERE CompanyID = ?1");
    if (!s) return fout(peppol_dbfout(s.error()));
    s->bind(1, bedrijf);
    auto r = s->stap();
    if (!r) return fout(peppol_dbfout(r.error()));
    // OR IGNORE also passes silently over other constraint failures, such as NOT NULL, so a row
    // that is still absent is reported here.
    if (!*r) return fout(peppol_dbfout("no peppol row"));
    return s->tekst(0);
}

// Lists what is still missing as labels for the user, in a fixed order; an empty list means
// complete. With a blank VAT number and a blank town, the Dutch result is "btw-nummer", "plaats".
std::vector<std::string> bedrijfsgegevens_controleren(std::string_view btw, std::string_view bedrijfsnaam,
                                                      std::string_view volledige_naam, std::string_view adres,
                                                      std::string_view postcode, std::string_view woonplaats) {
    std::vector<std::string> uit;
    const auto b = witruimte_bijknippen(btw);
    if (b.empty()) uit.emplace_back(tekst(L_BTW));
    else if (!btw_nummer_controleren(b, "")) uit.emplace_back(tekst(L_GELDIGE_BTW));
    // Pointers to the three-language labels, so the text is chosen when a field turns out blank.
    const std::pair<std::string_view, const Drietal*> velden[] = {
        {bedrijfsnaam, &L_BEDRIJFSNAAM}, {volledige_naam, &L_NAAM}, {adres, &L_ADRES},
        {postcode, &L_POSTCODE},         {woonplaats, &L_PLAATS}};
    for (const auto& [waarde, label] : velden)
        if (witruimte_bijknippen(waarde).empty()) uit.emplace_back(tekst(*label));
    return uit;
}

// Every company in CompanyID order, with its missing details already worked out.
Uitkomst<std::vector<PeppolBedrijf>> peppol_bedrijven_lezen(Db& db) {
    auto s = db.prepare("SELECT k.CompanyID, " PEPPOL_BEDRIJFSNAAM_SQL
                        ", IFNULL(k.BTWnr, ''), IFNULL(k.CompanyName, ''), IFNULL(k.VolledigeNaam, ''), "
                        "IFNULL(k.Adres, ''), IFNULL(k.Postcode, ''), IFNULL(k.Woonplaats, '') "
                        "FROM company k ORDER BY k.CompanyID");
    if (!s) return fout(peppol_dbfout(s.error()));
    std::vector<PeppolBedrijf> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        if (!*r) break;
        PeppolBedrijf b;
        b.id = s->geheel(0);
        b.naam = bijgeknipt(s->tekst(1));
        b.btw = bijgeknipt(s->tekst(2));
        // The check gets CompanyName itself (column 3), not the display name from column 1, so a
        // company can have a name to show and still miss its company name.
        b.ontbreekt =
            bedrijfsgegevens_controleren(s->tekst(2), s->tekst(3), s->tekst(4), s->tekst(5), s->tekst(6), s->tekst(7));
        uit.push_back(std::move(b));
    }
    return uit;
}

// Filters the full list, so one company gets exactly the same trimming and checks as the settings
// screen; an id that is not there gives the user's message.
Uitkomst<PeppolBedrijf> peppol_bedrijf_lezen(Db& db, std::int64_t bedrijf) {
    auto alle = peppol_bedrijven_lezen(db);
    if (!alle) return fout(alle.error());
    for (auto& b : *alle)
        if (b.id == bedrijf) return std::move(b);
    return fout(std::string(tekst(BESTAAT_NIET)));
}

// Brings a company name to a form for comparing: lower case, without "b.v." and "n.v.", "&" as
// "en", white space reduced to single spaces. "Jansen & Zn. B.V." becomes "jansen en zn.", the
// same as "Jansen en Zn."; "BV" without dots stays in.
std::string naam_vergelijkvorm(std::string_view naam) {
    std::string s = naar_kleine_letters(naam);
    // Each search starts from the beginning again, because an erasure can join a new match:
    // "b.b.v.v." first becomes "b.v." and then "".
    for (std::string_view weg : {"b.v.", "n.v."})
        for (std::size_t p; (p = s.find(weg)) != std::string::npos;) s.erase(p, weg.size());
    std::string met_en;
    for (char c : s) {
        if (c == '&') met_en += "en";
        else met_en += c;
    }
    std::string uit;
    // A space is only remembered here and written just before the next character, so runs shrink
    // to one and trailing white space disappears; leading white space is dropped because `uit` is
    // still empty.
    bool spatie = false;
    for (std::size_t i = 0; i < met_en.size();) {
        // The start is kept because utf8_volgende moves i on; all bytes of the character are then
        // copied together.
        const std::size_t begin = i;
        if (is_witruimte(utf8_volgende(met_en, i))) {
            spatie = !uit.empty();
            continue;
        }
        if (spatie) uit += ' ';
        spatie = false;
        uit.append(met_en, begin, i - begin);
    }
    return uit;
}

// Asks the access point whose key this is and accepts it only when the VAT numbers agree. This
// waits for the network, so both callers release the state lock first and pass in copies. Nothing
// is stored here.
Uitkomst<Json> peppol_sleutel_controleren(const PeppolBedrijf& bedrijf, std::string_view sleutel) {
    // Incomplete details are refused before any request; past this point the company has a VAT
    // number the validator accepts.
    if (!bedrijf.ontbreekt.empty())
        return fout(tekst_format(EERST_GEGEVENS, {{"v", samengevoegd(bedrijf.ontbreekt, ", ")}}));
    auto a = peppol_verzoek(PeppolKlant::gewoon(), sleutel, "/organization/info");
    if (!a) {
        // 401 and 403 mean the key itself was refused and get their own message; other failures,
        // including no connection, are worded by peppol_sleutel_melding.
        if (a.error().soort == PeppolFout::Soort::http_status && (a.error().status == 401 || a.error().status == 403))
            return fout(std::string(tekst(ONBEKENDE_SLEUTEL)));
        return fout(peppol_sleutel_melding(a.error(), bedrijf.naam));
    }
    const Json& j = *a;
    Json org = {{"naam", peppol_veld(j, "name")},
                {"adres", bijgeknipt(peppol_veld(j, "street") + " " + peppol_veld(j, "houseNumber"))},
                {"postcode", peppol_veld(j, "zipCode")},
                {"plaats", peppol_veld(j, "city")},
                {"land", peppol_veld(j, "country")},
                {"btw", peppol_veld(j, "VAT")}};
    const std::string hun = org["btw"].get<std::string>();
    // The comparable forms are used, so another spelling of the same number passes. An answer
    // without a VAT number is refused as well, and shown as "?".
    if (hun.empty() || btw_vergelijkvorm(hun) != btw_vergelijkvorm(bedrijf.btw))
        return fout(tekst_format(ANDERE_BTW, {{"n", org["naam"].get<std::string>()},
                                              {"h", hun.empty() ? "?" : hun},
                                              {"b", bedrijf.naam},
                                              {"e", bedrijf.btw}}));
    // A different name does not refuse the key; it is only reported with the answer. This must be
    // worked out before `org` is moved away below.
    const bool handelsnaam = naam_vergelijkvorm(org["naam"].get<std::string>()) != naam_vergelijkvorm(bedrijf.naam);
    return Json{{"organisatie", std::move(org)}, {"handelsnaam", handelsnaam}};
}

// The distinct keys whose inbox can be fetched, each with the company it is fetched for. Either
// table missing gives an empty list, not an error.
Uitkomst<std::vector<PeppolInboxSleutel>> peppol_inboxsleutels(Db& db, const VoorgelezenSleutels& vooraf) {
    std::vector<PeppolInboxSleutel> uit;
    for (std::string_view tabel : {"peppol", "peppolinbox"}) {
        auto er = tabel_bestaat(db, tabel);
        if (!er) return fout(peppol_dbfout(er.error()));
        if (!*er) return uit;
    }
    // The rows are read out completely first, and the block ends the statement before
    // peppol_sleutel_lezen runs its own queries per company.
    std::vector<std::pair<std::int64_t, std::string>> rijen;
    {
        auto s = db.prepare("SELECT p.CompanyID, " PEPPOL_BEDRIJFSNAAM_SQL
                            " FROM peppol p JOIN company k ON k.CompanyID = p.CompanyID ORDER BY p.CompanyID");
        if (!s) return fout(peppol_dbfout(s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(peppol_dbfout(r.error()));
            if (!*r) break;
            rijen.emplace_back(s->geheel(0), s->tekst(1));
        }
    }
    for (auto& [id, naam] : rijen) {
        auto k = peppol_sleutel_lezen(db, vooraf, id);
        if (!k) return fout(k.error());
        // A row without a key is normal: removing a key leaves the row in place.
        if (!*k) continue;
        // Two companies on one account are fetched once, under the lower CompanyID.
        bool al = false;
        for (const auto& e : uit) al = al || e.sleutel == **k;
        if (!al) uit.push_back({id, std::move(naam), std::move(**k)});
    }
    return uit;
}

// Builds the settings for the screen, one entry per company, including those without a Peppol row.
// The reply carries at most the last four characters of a key, never the key itself.
Uitkomst<Json> peppol_instellingen(Db& db, const VoorgelezenSleutels& vooraf) {
    auto bedrijven = peppol_bedrijven_lezen(db);
    if (!bedrijven) return fout(bedrijven.error());
    Json lijst = Json::array();
    for (const auto& b : *bedrijven) {
        auto k = peppol_sleutel_lezen(db, vooraf, b.id);
        if (!k) return fout(k.error());
        auto g = gecontroleerd_lezen(db, b.id);
        if (!g) return fout(g.error());
        lijst.push_back({{"id", b.id},
                         {"naam", b.naam},
                         {"btw", b.btw},
                         {"ontbreekt", b.ontbreekt},
                         {"heeftSleutel", k->has_value()},
                         {"sleutelEind", *k ? laatste_tekens(**k, 4) : std::string()},
                         {"gecontroleerd", *g}});
    }
    return Json{{"bedrijven", std::move(lijst)}};
}

// True when at least one company has a key and both inbox tables exist.
Uitkomst<Json> peppolinbox_ingesteld(Db& db, const VoorgelezenSleutels& vooraf) {
    auto l = peppol_inboxsleutels(db, vooraf);
    if (!l) return fout(l.error());
    return Json(!l->empty());
}

// Checks the stored key again in three steps: copy the company and key under the lock, ask the
// access point without it, lock again to record the result. A failed check leaves the earlier
// recorded VAT number as it was.
Uitkomst<Json> peppol_controleren(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t bedrijf) {
    PeppolBedrijf b;
    std::string sleutel;
    // Must come before the lock below, since it takes the state lock itself and may wait for the
    // credential store.
    auto vooraf = peppol_sleutels_voorlezen(staat, bos, std::vector<std::int64_t>{bedrijf});
    if (!vooraf) return fout(vooraf.error());
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto gelezen = peppol_bedrijf_lezen(staat.db, bedrijf);
        if (!gelezen) return fout(gelezen.error());
        b = std::move(*gelezen);
        auto k = peppol_sleutel_lezen(staat.db, *vooraf, bedrijf);
        if (!k) return fout(k.error());
        if (!*k) return fout(std::string(tekst(GEEN_SLEUTEL)));
        sleutel = std::move(**k);
    }
    auto antwoord = peppol_sleutel_controleren(b, sleutel);
    if (!antwoord) return antwoord;
    auto slot = peppol_staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    // Records the VAT number the check was made with, from the copy `b`, not whatever the company
    // row holds by now. The key column is not touched here.
    auto r = staat.db.uitvoeren("UPDATE peppol SET GecontroleerdBtw = ?2 WHERE CompanyID = ?1", bedrijf,
                                btw_vergelijkvorm(b.btw));
    if (!r) return fout(peppol_dbfout(r.error()));
    return antwoord;
}

namespace {

// The settings as the screen shows them, with every company's key read without the lock.
Uitkomst<Json> instellingen_na_slot(DatabaseStaat& staat, const Sleutelbos& bos) {
    auto vooraf = peppol_sleutels_voorlezen(staat, bos);
    if (!vooraf) return fout(vooraf.error());
    auto slot = peppol_staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    return peppol_instellingen(staat.db, *vooraf);
}

// Stores the key (or removes it, for an empty one) and what the database says of it, without
// the state lock for the store, under the lock of its target name: a taken-over key that moves
// meanwhile cannot overwrite it (sleutel_overnemen).
Uitkomst<void> sleutel_vastleggen(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t bedrijf,
                                  const std::string& sleutel, const std::string& btw) {
    std::string doel;
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto id = peppol_sleutel_id(staat.db, bedrijf);
        if (!id) return fout(id.error());
        doel = peppol_sleutel_doel(*id);
    }
    // Held until the function returns, so it covers both the store and the database update; the
    // state lock is taken inside it, not the other way round.
    SleutelDoelSlot doelslot(doel);
    auto w = sleutel.empty() ? sleutelbos_wissen(bos, doel) : sleutelbos_bewaren(bos, doel, sleutel);
    // When the store refuses, the function stops before gecontroleerd_zetten, so the recorded VAT
    // number and the key column keep their old values.
    if (!w) return fout(w.error());
    auto slot = peppol_staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    return gecontroleerd_zetten(staat.db, bedrijf, btw);
}

}  // namespace

// An empty or blank text removes the key; any other text is checked at the access point and stored
// only if it passes. Both ways answer with the settings read afresh, so the screen shows the new
// state.
Uitkomst<Json> peppol_opslaan(DatabaseStaat& staat, const Sleutelbos& bos, std::int64_t bedrijf,
                              std::string_view gegeven) {
    const std::string sleutel = bijgeknipt(gegeven);
    if (sleutel.empty()) {
        // Removal: the row and its SleutelID stay, so a later key lands under the same name.
        if (auto v = sleutel_vastleggen(staat, bos, bedrijf, "", ""); !v) return fout(v.error());
        auto inst = instellingen_na_slot(staat, bos);
        if (!inst) return inst;
        return Json{{"weg", true}, {"instellingen", std::move(*inst)}};
    }
    // A cheap test of the form before any lock or request. The length counts bytes after trimming:
    // 24 is refused, 25 goes on. White space inside the key is refused too.
    if (sleutel.size() < 25 || heeft_witruimte(sleutel)) return fout(std::string(tekst(GEEN_SLEUTELVORM)));
    PeppolBedrijf b;
    {
        auto slot = peppol_staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        auto gelezen = peppol_bedrijf_lezen(staat.db, bedrijf);
        if (!gelezen) return fout(gelezen.error());
        b = std::move(*gelezen);
    }
    // A refusal returns here, before anything is written, so a key saved earlier stays in use.
    auto antwoord = peppol_sleutel_controleren(b, sleutel);
    if (!antwoord) return antwoord;
    // The VAT number is stored in its comparable form, as peppol_controleren does.
    if (auto v = sleutel_vastleggen(staat, bos, bedrijf, sleutel, btw_vergelijkvorm(b.btw)); !v) return fout(v.error());
    auto inst = instellingen_na_slot(staat, bos);
    if (!inst) return inst;
    (*antwoord)["instellingen"] = std::move(*inst);
    return antwoord;
}

}  // namespace vz
