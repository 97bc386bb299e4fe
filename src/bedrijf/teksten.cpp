/*
 * Moves the texts that documents, reminders and e-mails start from between JSON and the database.
 * For the texts screen, one call reads the tables into a single object, and another applies a
 * partial change inside a transaction and then answers with that object freshly read. For the
 * template menu of one document, one call lists intro and closing texts in the document's language
 * and another saves a single template by name. String texts go through the rich-text cleaner when
 * stored and again when read, so a row that was not written here is cleaned as well. Failures come
 * back as messages in the user's language.
 */
#include "bedrijf/teksten.h"

#include <algorithm>
#include <map>
#include <vector>

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/rijk.h"
#include "kern/rtf.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// Each Drietal holds one message in Dutch, English and German, in that order. The names in braces
// are filled in by tekst_format, so a placeholder has to be spelled the same in all three
// languages and in the call that supplies its value.
constexpr Drietal LEZEN{"Teksten lezen: {e}", "Reading texts: {e}", "Texte lesen: {e}"};
constexpr Drietal OPSLAAN{"Teksten opslaan: {e}", "Saving texts: {e}", "Texte speichern: {e}"};
constexpr Drietal ONTBREEKT{"Teksten opslaan: {k} ontbreekt", "Saving texts: {k} is missing", "Texte speichern: {k} fehlt"};
constexpr Drietal ONBEKEND_VELD{"Teksten opslaan: onbekend veld {k}", "Saving texts: unknown field {k}",
                                "Texte speichern: unbekanntes Feld {k}"};
constexpr Drietal GEEN_TAAL{"Taal {n} bestaat niet in deze database.", "Language {n} does not exist in this database.",
                            "Sprache {n} gibt es in dieser Datenbank nicht."};
constexpr Drietal VOET_NAAM{"Geef elke voettekst een naam.", "Give every footer a name.",
                            "Geben Sie jeder Fußzeile einen Namen."};
constexpr Drietal SJABLOON_NAAM{"Geef elk sjabloon een naam.", "Give every template a name.",
                                "Geben Sie jeder Vorlage einen Namen."};
// A footer or template that another workstation deleted meanwhile: the save must not claim
// to have stored it.
constexpr Drietal VOET_WEG{"Deze voettekst bestaat niet meer (door een ander verwijderd?)",
                           "This footer no longer exists (deleted by someone else?)",
                           "Diese Fußzeile existiert nicht mehr (von jemand anderem gelöscht?)"};
constexpr Drietal SJABLOON_WEG{"Dit sjabloon bestaat niet meer (door een ander verwijderd?)",
                               "This template no longer exists (deleted by someone else?)",
                               "Diese Vorlage existiert nicht mehr (von jemand anderem gelöscht?)"};
constexpr Drietal SJ_LEZEN{"Tekstsjablonen lezen: {e}", "Reading text templates: {e}", "Textvorlagen lesen: {e}"};
constexpr Drietal SJ_BEWAREN{"Tekstsjabloon bewaren: {e}", "Saving text template: {e}", "Textvorlage speichern: {e}"};
constexpr Drietal SJ_SOORT{"Tekstsjabloon bewaren: onbekende soort {s}", "Saving text template: unknown kind {s}",
                           "Textvorlage speichern: unbekannte Art {s}"};
constexpr Drietal SJ_LEEG{"Er staat nog geen tekst om als sjabloon te bewaren.", "There is no text yet to save as a template.",
                          "Es gibt noch keinen Text, der als Vorlage gespeichert werden kann."};

// One placeholder as the texts screen explains it: the bare code, without the [* *] that surrounds
// it inside a text, plus an explanation in three languages. The code is a view, which works
// because it points at string literals that live as long as the program.
struct Veld {
    std::string_view code;
    Drietal uitleg;
};
// The order here is the order in which teksten lists the placeholders. The size is written out by
// hand: if it is larger than the number of entries, the remainder shows up as blank fields in that
// list; if it is smaller, the code does not compile. The table only describes the codes, so a new
// line here does not by itself get a placeholder filled in.
constexpr std::array<Veld, 22> TEKSTVELDEN{{
    {"BEDRIJFSNAAM", {"naam van je bedrijf", "name of your company", "Name Ihrer Firma"}},
    {"BANKREKENING", {"rekeningnummer van je bedrijf", "bank account of your company", "Kontonummer Ihrer Firma"}},
    {"BANKREKENINGTENAAM", {"ten name van (de rekening)", "account holder", "Kontoinhaber"}},
    {"KLANTNAAM", {"naam van de klant", "customer name", "Name des Kunden"}},
    {"KLANTNUMMER", {"klantnummer", "customer number", "Kundennummer"}},
    {"BTWNUMMERKLANT", {"btw-nummer van de klant", "customer's VAT number", "USt-IdNr. des Kunden"}},
    {"DOCUMENTTYPE", {"factuur, offerte, creditnota ...", "invoice, quote, credit note ...", "Rechnung, Angebot, Gutschrift ..."}},
    {"DOCNUMMER", {"nummer van het document", "document number", "Nummer des Dokuments"}},
    {"DOCDATUM", {"datum van het document", "document date", "Datum des Dokuments"}},
    {"BETAALTERMIJNDAGEN", {"betaaltermijn in dagen", "payment term in days", "Zahlungsfrist in Tagen"}},
    {"BETAALTERMIJNDATUM", {"uiterste betaaldatum (vervaldatum)", "final payment date (due date)", "letzter Zahlungstermin (Fälligkeit)"}},
    {"OPENSTAANDBEDRAG", {"openstaand bedrag", "outstanding amount", "offener Betrag"}},
    {"BETAALLINK", {"betaallink (Mollie)", "payment link (Mollie)", "Zahlungslink (Mollie)"}},
    {"AKKOORDLINK", {"link waarmee de klant de offerte online accepteert of afwijst",
                     "link for the customer to accept or decline the quote online",
                     "Link, mit dem der Kunde das Angebot online annimmt oder ablehnt"}},
    {"DATUM", {"datum van vandaag", "today's date", "heutiges Datum"}},
    {"DATUMTIJD", {"datum en tijd van nu", "current date and time", "aktuelles Datum und Uhrzeit"}},
    {"JAAR", {"dit jaar", "this year", "dieses Jahr"}},
    {"VORIGJAAR", {"vorig jaar", "last year", "letztes Jahr"}},
    {"VOLGENDJAAR", {"volgend jaar", "next year", "nächstes Jahr"}},
    {"INCASSOKOSTEN", {"buitengerechtelijke incassokosten (herinneringen)", "extrajudicial collection costs (reminders)",
                       "außergerichtliche Inkassokosten (Mahnungen)"}},
    {"TOTAALMETKOSTEN", {"openstaand bedrag plus incassokosten", "outstanding amount plus collection costs",
                         "offener Betrag plus Inkassokosten"}},
    {"UITERSTEBETAALDATUM", {"uiterlijk betalen op (termijn van de herinnering)", "pay by (term of the reminder)",
                             "zahlbar bis (Frist der Mahnung)"}},
}};

std::unexpected<Fout> met_e(const Drietal& d, const std::string& e) { return fout(tekst_format(d, {{"e", e}})); }

// Gives a pointer into o, valid only as long as o lives unchanged, or nullptr when o is not an
// object or lacks the key. A key that is present with a JSON null still gives a pointer, so
// callers test the type as well.
const Json* lid(const Json& o, std::string_view k) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
}

// A missing key and a value of another type both read as "", so a caller that needs a text has to
// test for empty itself.
std::string tekst_van(const Json& o, std::string_view k) {
    auto v = lid(o, k);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Only a JSON true counts; 1, "true" and a missing key are all false.
bool waar(const Json& o, std::string_view k) {
    auto v = lid(o, k);
    return v && v->is_boolean() && v->get<bool>();
}

// Falls back to true when the statement cannot be prepared (for instance because the table is
// absent), when the step fails and when there is no row. The caller's query therefore has to deal
// only with a NULL in an existing row.
bool switch_lezen(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return true;
    auto r = s->stap();
    if (!r || !*r) return true;
    return s->geheel(0) != 0;
}

// A required whole number of an item: a JSON integer in the signed range.
Uitkomst<std::int64_t> verplicht_getal(const Json& item, std::string_view k) {
    // The key itself goes into the message: an item without "taal" gives "Teksten opslaan: taal
    // ontbreekt" in Dutch.
    if (auto v = arg_geheel_getal_optie(item, k)) return *v;
    return fout(tekst_format(ONTBREEKT, {{"k", std::string(k)}}));
}

// Shared by footers and templates; the caller passes the message to use when no name is left.
// Trimming comes before the cut to 30 characters, so leading spaces do not use up the room and a
// name of nothing but spaces is refused.
Uitkomst<std::string> tekstnaam_lezen(const Json& item, const Drietal& leeg) {
    std::string n = tekens_afkappen(witruimte_bijknippen(tekst_van(item, "naam")), 30);
    if (n.empty()) return fout(std::string(tekst(leeg)));
    return n;
}

// Turns the seller field of a footer into separate names. Comma, semicolon and newline all
// separate; empty pieces drop out, and of names that differ only in case the first spelling stays.
// "Jan; Piet,jan" gives Jan and Piet.
std::vector<std::string> verkopers_splitsen(std::string_view t) {
    std::vector<std::string> uit, klein;
    std::size_t p = 0;
    while (p <= t.size()) {
        std::size_t q = t.find_first_of(",;\n", p);
        if (q == std::string_view::npos) q = t.size();
        std::string stuk = stuurtekens_weg_beperkt(witruimte_bijknippen(t.substr(p, q - p)), 80);
        std::string k = naar_kleine_letters(stuk);
        // The lower-case copies in klein serve only this comparison; uit keeps the spelling as
        // typed.
        if (!stuk.empty() && std::find(klein.begin(), klein.end(), k) == klein.end()) {
            uit.push_back(stuk);
            klein.push_back(k);
        }
        // For the last piece q is t.size(), so p ends one past it and the loop stops. With an
        // empty t the loop runs once and adds nothing.
        p = q + 1;
    }
    return uit;
}

// One statement of a save: its failure becomes "Teksten opslaan: {e}".
template <class... A>
Uitkomst<void> schrijf(Db& db, std::string_view sql, const A&... a) {
    auto u = db.uitvoeren(sql, a...);
    if (!u) return met_e(OPSLAAN, u.error());
    return gelukt();
}

// Applies the change section by section and stops at the first failure. It does not undo anything
// itself: earlier statements have already run by then, so it must be called inside a transaction,
// as teksten_opslaan does. Within footers and templates the deletions come before the additions
// and updates.
Uitkomst<void> opslaan_stappen(Db& db, const Json& args) {
    auto lijst = [&](std::string_view k) -> const Json& {
        // A section that is missing or is not an array counts as empty, which is how a request
        // carries only what changed. The empty array is static because the lambda returns a
        // reference that must outlive the call.
        static const Json leeg = Json::array();
        auto v = lid(args, k);
        return v && v->is_array() ? *v : leeg;
    };
    for (const auto& item : lijst("perTaal")) {
        std::string kolom = tekst_van(item, "kolom");
        // The lookup serves two ends: it refuses an unknown column, and it yields the constant
        // that is pasted into the SQL below, where a column name cannot be a bound parameter.
        auto it = std::find(TEKSTKOLOMMEN.begin(), TEKSTKOLOMMEN.end(), kolom);
        if (it == TEKSTKOLOMMEN.end()) return fout(tekst_format(ONBEKEND_VELD, {{"k", kolom}}));
        std::string schoon = rijk_schoon(tekst_van(item, "tekst"));
        auto taal = verplicht_getal(item, "taal");
        if (!taal) return fout(taal.error());
        // The column name is the list's own constant, not the request's text.
        if (auto u = schrijf(db, "UPDATE reportlanguage SET " + std::string(*it) + " = ?1 WHERE LanguageID = ?2", schoon, *taal); !u)
            return u;
        // No row touched means that the language has no row in reportlanguage. None is created
        // here, unlike the terms and conditions below, which do get a new row.
        if (db.wijzigingen() == 0) return fout(tekst_format(GEEN_TAAL, {{"n", std::to_string(*taal)}}));
    }
    for (const auto& item : lijst("voorwaarden")) {
        auto bedrijf = verplicht_getal(item, "bedrijf");
        if (!bedrijf) return fout(bedrijf.error());
        auto taal = verplicht_getal(item, "taal");
        if (!taal) return fout(taal.error());
        std::string schoon = rijk_schoon(tekst_van(item, "tekst"));
        // Update first and insert only if nothing was hit, so a company and language pair that
        // already has terms keeps its row and a new pair gets one.
        if (auto u = schrijf(db, "UPDATE companyvoorwaarden SET Voorwaarden = ?1 WHERE CompanyID = ?2 AND LanguageID = ?3", schoon,
                             *bedrijf, *taal);
            !u)
            return u;
        if (db.wijzigingen() == 0)
            if (auto u = schrijf(db, "INSERT INTO companyvoorwaarden (CompanyID, LanguageID, Voorwaarden) VALUES (?1, ?2, ?3)",
                                 *bedrijf, *taal, schoon);
                !u)
                return u;
    }
    // An id that no longer exists is not an error: the DELETE then hits nothing and the wanted end
    // state is already there. Entries that are not whole numbers are skipped.
    for (const auto& id : lijst("voettekstenWeg")) {
        if (!id.is_number_integer()) continue;
        auto n = id.get<std::int64_t>();
        if (auto u = schrijf(db, "DELETE FROM emailfooter WHERE FooterID = ?1", n); !u) return u;
        // Sellers that pointed at the deleted footer go to -1, the value this code uses for "no
        // footer", so that no row keeps a reference to a footer that is gone.
        if (auto u = schrijf(db, "UPDATE verkopers SET FooterID = -1 WHERE FooterID = ?1", n); !u) return u;
    }
    // Asked once, before the loop. A failing probe ends the save, whereas an absent table only
    // means that the seller lists in the items below are passed over.
    auto verkopers_tabel = tabel_bestaat(db, "verkopers");
    if (!verkopers_tabel) return met_e(OPSLAAN, verkopers_tabel.error());
    const bool verkopers_er = *verkopers_tabel;
    for (const auto& item : lijst("voetteksten")) {
        auto naam = tekstnaam_lezen(item, VOET_NAAM);
        if (!naam) return fout(naam.error());
        auto bedrijf = verplicht_getal(item, "bedrijf");
        if (!bedrijf) return fout(bedrijf.error());
        std::string schoon = rijk_schoon(tekst_van(item, "tekst"));
        // The plain version is derived from the cleaned text and stored beside it in the same
        // statement, so the two columns cannot drift apart. Code that changes FooterText elsewhere
        // has to renew PlainFooterText too.
        std::string plat = rijk_naar_tekst(schoon);
        bool standaard = waar(item, "standaard");
        auto id = verplicht_getal(item, "id");
        if (!id) return fout(id.error());
        std::int64_t voet = *id;
        // A negative id marks a footer that is new in the request; 0 and up name an existing row.
        if (voet < 0) {
            if (auto u = schrijf(db,
                                 "INSERT INTO emailfooter (TemplateNaam, IsDefault, CompanyID, FooterText, PlainFooterText) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5)",
                                 *naam, standaard, *bedrijf, schoon, plat);
                !u)
                return u;
            // Read straight after the INSERT, because the seller rows added further down would
            // change the last id. From here on voet is the real key for new and existing footers
            // alike.
            voet = db.laatste_id();
        } else {
            if (auto u = schrijf(db,
                                 "UPDATE emailfooter SET TemplateNaam = ?1, IsDefault = ?2, CompanyID = ?3, FooterText = ?4, "
                                 "PlainFooterText = ?5 WHERE FooterID = ?6",
                                 *naam, standaard, *bedrijf, schoon, plat, voet);
                !u)
                return u;
            // An existing footer that matches no row ends the whole save, so the sections already
            // written are rolled back with it.
            if (db.wijzigingen() == 0) return fout(std::string(tekst(VOET_WEG)));
        }
        // Keeps at most one default footer per company by clearing the flag on the others. If a
        // request marks two footers of one company as default, the later item wins, since it
        // clears the earlier one.
        if (standaard)
            if (auto u = schrijf(db, "UPDATE emailfooter SET IsDefault = 0 WHERE CompanyID = ?1 AND FooterID <> ?2", *bedrijf, voet); !u)
                return u;
        // Without a "verkopers" string the sellers of this footer stay as they are. An empty
        // string is different: it releases all of them.
        auto v = lid(item, "verkopers");
        if (v && v->is_string() && verkopers_er) {
            // Release everyone first, then attach the listed names; a seller taken off the list
            // would otherwise keep this footer. With Jan and Piet attached and "Piet, Kees" sent,
            // both are released, Piet is attached again and Kees is added.
            if (auto u = schrijf(db, "UPDATE verkopers SET FooterID = -1, IsUseEmailFooter = 0 WHERE FooterID = ?1", voet); !u) return u;
            for (const auto& n : verkopers_splitsen(v->get_ref<const std::string&>())) {
                // A seller row holds one FooterID, so attaching it here also takes the seller away
                // from another footer. A name listed under two footers in one request ends up with
                // the later one.
                if (auto u = schrijf(db, "UPDATE verkopers SET FooterID = ?2, IsUseEmailFooter = 1 WHERE VerkoperNaam = ?1 COLLATE NOCASE",
                                     n, voet);
                    !u)
                    return u;
                // A seller name that has no row yet gets one, so the list may name people who are
                // not in the table.
                if (db.wijzigingen() == 0)
                    if (auto u = schrijf(db, "INSERT INTO verkopers (VerkoperNaam, FooterID, IsUseEmailFooter) VALUES (?1, ?2, 1)", n, voet);
                        !u)
                        return u;
            }
        }
    }
    for (const auto& id : lijst("sjablonenWeg")) {
        if (!id.is_number_integer()) continue;
        if (auto u = schrijf(db, "DELETE FROM templates WHERE UniquePK = ?1", id.get<std::int64_t>()); !u) return u;
    }
    for (const auto& item : lijst("sjablonen")) {
        auto naam = tekstnaam_lezen(item, SJABLOON_NAAM);
        if (!naam) return fout(naam.error());
        auto soort = verplicht_getal(item, "soort");
        if (!soort) return fout(soort.error());
        // An out-of-range kind is not refused but moved to the nearest valid one: 7 is stored as 2
        // and -3 as 0.
        std::int64_t s = std::clamp<std::int64_t>(*soort, 0, 2);
        std::string schoon = rijk_schoon(tekst_van(item, "tekst"));
        bool standaard = waar(item, "standaard");
        auto id = verplicht_getal(item, "id");
        if (!id) return fout(id.error());
        std::int64_t sj = *id;
        // The same convention as for footers: 0 and up updates that row, a negative id adds a new
        // one.
        if (sj >= 0) {
            if (auto u = schrijf(db, "UPDATE templates SET IsDefault = ?1, TemplateNaam = ?2, TemplateType = ?3, Template = ?4 WHERE UniquePK = ?5",
                                 standaard, *naam, s, schoon, sj);
                !u)
                return u;
            if (db.wijzigingen() == 0) return fout(std::string(tekst(SJABLOON_WEG)));
        } else {
            if (auto u = schrijf(db, "INSERT INTO templates (IsDefault, TemplateNaam, TemplateType, Template) VALUES (?1, ?2, ?3, ?4)",
                                 standaard, *naam, s, schoon);
                !u)
                return u;
            sj = db.laatste_id();
        }
        // Here the single default is per kind, not per company. The clamped s is used, the same
        // value that was stored, so the right group is cleared.
        if (standaard)
            if (auto u = schrijf(db, "UPDATE templates SET IsDefault = 0 WHERE TemplateType = ?1 AND UniquePK <> ?2", s, sj); !u) return u;
    }
    // The two switches are written only when the request has a real boolean for them; a missing
    // key leaves the setting alone. The UPDATE has no WHERE, so it sets the value in each row of
    // the table.
    if (auto v = lid(args, "toonVoetregel"); v && v->is_boolean())
        if (auto u = schrijf(db, "UPDATE reportsettings SET IsShowVoetregel = ?1", v->get<bool>()); !u) return u;
    if (auto v = lid(args, "voorwaardenMee"); v && v->is_boolean())
        if (auto u = schrijf(db, "UPDATE email SET IsSendVoorwaardenWithInvoice = ?1", v->get<bool>()); !u) return u;
    return gelukt();
}

}  // namespace

// Chooses by the type of the stored value, not by the declared column type, because one column can
// hold new rich text in one row and an old RTF memo in the next.
std::string tekst_kolom_lezen(const Stmt& s, int k) {
    switch (s.soort(k)) {
        case Kolomsoort::tekst: {
            std::string_view ruw = s.tekst_zicht(k);
            std::string geldig;
            geldig.reserve(ruw.size());
            // Decodes and re-encodes one code point at a time, with utf8_volgende moving i
            // forward. The cleaner and the JSON output thus get valid UTF-8 whatever bytes the row
            // holds.
            for (std::size_t i = 0; i < ruw.size();) utf8_toevoegen(geldig, utf8_volgende(ruw, i));
            return rijk_schoon(geldig);
        }
        case Kolomsoort::blob: {
            auto b = s.blob(k);
            return rtf_naar_html(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        }
        default: return {};
    }
}

// A NULL setting counts as on, through the IFNULL; switch_lezen covers the case where no row can
// be read. The switch below works the same way.
bool voetregel_tonen(Db& db) { return switch_lezen(db, "SELECT IFNULL(IsShowVoetregel, 1) <> 0 FROM reportsettings LIMIT 1"); }
bool voorwaarden_meesturen(Db& db) {
    return switch_lezen(db, "SELECT IFNULL(IsSendVoorwaardenWithInvoice, 1) <> 0 FROM email LIMIT 1");
}

// Builds the object for the texts screen. Tables in the probe list may be absent and then give an
// empty list; company and reportlanguage are read without a probe, so their absence is an error.
// The answer uses the same key names that teksten_opslaan accepts, although perTaal is an object
// keyed by language here and a list of items there.
Uitkomst<Json> teksten(Db& db) {
    // Which of the optional tables the file has; a probe that fails is a failure, not "absent".
    std::map<std::string_view, bool> er;
    for (std::string_view t : {"reportuserlanguage", "companyvoorwaarden", "emailfooter", "verkopers", "templates"}) {
        auto b = tabel_bestaat(db, t);
        if (!b) return met_e(LEZEN, b.error());
        er[t] = *b;
    }
    Json talen = Json::array();
    if (er["reportuserlanguage"]) {
        // Only languages that have a row in reportlanguage are offered, since teksten_opslaan
        // refuses a text for any other.
        auto u = rijen_lezen(db,
                       "SELECT ID, IFNULL(Language, '') FROM reportuserlanguage WHERE ID IN (SELECT LanguageID FROM reportlanguage) "
                       "ORDER BY ID",
                       [&](const Stmt& s) {
                           std::string naam = s.tekst(1);
                           std::string klein = naar_kleine_letters(naam);
                           // These two spellings are left out of the list of languages; perTaal
                           // below is not filtered and still holds their texts if they have a row.
                           if (klein == "papiamentu" || klein == "papiaments") return;
                           talen.push_back(Json{{"id", s.geheel(0)}, {"naam", taalnaam(naam)}});
                       });
        if (!u) return met_e(LEZEN, u.error());
    }
    // The screen needs at least one language to choose, so an empty result or an absent table
    // falls back to Dutch under id 1, the same id tekstsjablonen starts from.
    if (talen.empty()) talen.push_back(Json{{"id", 1}, {"naam", taalnaam("Nederlands")}});
    Json bedrijven = Json::array();
    if (auto u = rijen_lezen(db, "SELECT CompanyID, IFNULL(CompanyName, '') FROM company ORDER BY CompanyID",
                       [&](const Stmt& s) { bedrijven.push_back(Json{{"id", s.geheel(0)}, {"naam", s.tekst(1)}}); });
        !u)
        return met_e(LEZEN, u.error());
    Json per_taal = Json::object();
    std::string sql = "SELECT LanguageID";
    // Selecting the columns in the order of TEKSTKOLOMMEN lets the row reader below find them by
    // position. LanguageID comes first, so the text at index 0 is result column 1, which explains
    // the i + 1.
    for (auto k : TEKSTKOLOMMEN) sql += ", " + std::string(k);
    sql += " FROM reportlanguage ORDER BY LanguageID";
    if (auto u = rijen_lezen(db, sql,
                       [&](const Stmt& s) {
                           Json t = Json::object();
                           for (std::size_t i = 0; i < TEKSTKOLOMMEN.size(); ++i)
                               t[std::string(TEKSTKOLOMMEN[i])] = tekst_kolom_lezen(s, static_cast<int>(i + 1));
                           // JSON object keys are strings, so language 2 is found under "2".
                           per_taal[std::to_string(s.geheel(0))] = std::move(t);
                       });
        !u)
        return met_e(LEZEN, u.error());
    Json voorwaarden = Json::array();
    if (er["companyvoorwaarden"])
        if (auto u = rijen_lezen(db, "SELECT CompanyID, LanguageID, Voorwaarden FROM companyvoorwaarden ORDER BY UniquePK",
                           [&](const Stmt& s) {
                               voorwaarden.push_back(
                                   Json{{"bedrijf", s.geheel(0)}, {"taal", s.geheel(1)}, {"tekst", tekst_kolom_lezen(s, 2)}});
                           });
            !u)
            return met_e(LEZEN, u.error());
    Json voetteksten = Json::array();
    if (er["emailfooter"]) {
        // Collects the seller names per footer before the footers are read. Sellers with the
        // e-mail footer switched off are left out.
        std::map<std::int64_t, std::string> verkopers;
        if (er["verkopers"])
            if (auto u = rijen_lezen(db,
                               "SELECT FooterID, VerkoperNaam FROM verkopers WHERE IFNULL(IsUseEmailFooter, 0) <> 0 "
                               "ORDER BY VerkoperNaam COLLATE NOCASE",
                               [&](const Stmt& s) {
                                   // operator[] starts a new footer with an empty string, and the
                                   // separator is added only from the second name on: "Jan", then
                                   // "Jan, Piet". verkopers_splitsen takes this form apart again
                                   // on saving.
                                   auto& v = verkopers[s.geheel(0)];
                                   if (!v.empty()) v += ", ";
                                   v += s.tekst(1);
                               });
                !u)
                return met_e(LEZEN, u.error());
        // For a footer without sellers the lookup in the map gives "", so "verkopers" is a string
        // in each item.
        if (auto u = rijen_lezen(db,
                           "SELECT FooterID, TemplateNaam, IFNULL(IsDefault, 0) <> 0, CompanyID, FooterText FROM emailfooter "
                           "ORDER BY TemplateNaam, FooterID",
                           [&](const Stmt& s) {
                               voetteksten.push_back(Json{{"id", s.geheel(0)},
                                                          {"naam", s.tekst(1)},
                                                          {"standaard", s.geheel(2) != 0},
                                                          {"bedrijf", s.geheel(3)},
                                                          {"tekst", tekst_kolom_lezen(s, 4)},
                                                          {"verkopers", verkopers[s.geheel(0)]}});
                           });
            !u)
            return met_e(LEZEN, u.error());
    }
    Json sjablonen = Json::array();
    if (er["templates"])
        if (auto u = rijen_lezen(db,
                           "SELECT UniquePK, TemplateNaam, TemplateType, IFNULL(IsDefault, 0) <> 0, Template FROM templates "
                           "ORDER BY TemplateType, TemplateNaam, UniquePK",
                           [&](const Stmt& s) {
                               sjablonen.push_back(Json{{"id", s.geheel(0)},
                                                        {"naam", s.tekst(1)},
                                                        {"soort", s.geheel(2)},
                                                        {"standaard", s.geheel(3) != 0},
                                                        {"tekst", tekst_kolom_lezen(s, 4)}});
                           });
            !u)
            return met_e(LEZEN, u.error());
    Json velden = Json::array();
    // Each field becomes a pair of code and explanation, for example ["JAAR", "this year"] for an
    // English user.
    for (const auto& v : TEKSTVELDEN) velden.push_back(Json::array({v.code, tekst(v.uitleg)}));
    return Json{{"talen", std::move(talen)},
                {"bedrijven", std::move(bedrijven)},
                {"perTaal", std::move(per_taal)},
                {"voorwaarden", std::move(voorwaarden)},
                {"voetteksten", std::move(voetteksten)},
                {"sjablonen", std::move(sjablonen)},
                {"toonVoetregel", voetregel_tonen(db)},
                {"voorwaardenMee", voorwaarden_meesturen(db)},
                {"velden", std::move(velden)}};
}

// Keeps the writes together: opslaan_stappen either runs to its end and is committed, or the
// function returns before the commit and nothing stays.
Uitkomst<Json> teksten_opslaan(Db& db, const Json& args) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    if (auto u = opslaan_stappen(db, args); !u) return fout(u.error());  // the Transactie rolls back
    if (auto c = t.commit(); !c) return fout(c.error());
    // Read back after the commit, so the answer shows cleaned texts, cut names and the ids that
    // new rows received.
    return teksten(db);
}

// Gives the default text and the templates for the intro and the closing of one document. Both
// absent tables and an unknown document still give a complete answer, with empty texts and lists
// where there is nothing to show.
Uitkomst<Json> tekstsjablonen(Db& db, const Json& args) {
    // Without a handle -1 is looked up; if that finds no card, language 1 stays in force, as it
    // does for a card whose language is NULL.
    std::int64_t handle = arg_geheel_getal_optie(args, "cardsHandle").value_or(-1);
    std::int64_t taal = 1;
    {
        auto s = db.prepare("SELECT LanguageID FROM cards WHERE CardsHandle = ?1");
        if (!s) return met_e(SJ_LEZEN, s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return met_e(SJ_LEZEN, r.error());
        if (*r && !s->is_null(0)) taal = s->geheel(0);
    }
    // afsluit starts as a copy of the empty intro, so both have the same shape before anything is
    // read.
    Json intro{{"standaard", ""}, {"sjablonen", Json::array()}}, afsluit = intro;
    auto taalteksten = tabel_bestaat(db, "reportlanguage");
    if (!taalteksten) return met_e(SJ_LEZEN, taalteksten.error());
    auto sjablonen_er = tabel_bestaat(db, "templates");
    if (!sjablonen_er) return met_e(SJ_LEZEN, sjablonen_er.error());
    if (*taalteksten) {
        // The comparison yields 1 for the document's own language and 0 for others, so that row
        // sorts first; otherwise the lowest id follows. With languages 1, 2 and 3, a document in 2
        // gets row 2 and a document in 9 gets row 1.
        auto s = db.prepare(
            "SELECT DefaultIntroTekst, DefaultAfsluitTekst FROM reportlanguage ORDER BY LanguageID = ?1 DESC, LanguageID LIMIT 1");
        if (!s) return met_e(SJ_LEZEN, s.error());
        s->bind(1, taal);
        auto r = s->stap();
        if (!r) return met_e(SJ_LEZEN, r.error());
        if (*r) {
            intro["standaard"] = tekst_kolom_lezen(*s, 0);
            afsluit["standaard"] = tekst_kolom_lezen(*s, 1);
        }
    }
    if (*sjablonen_er) {
        // Kind 0, the e-mail texts, is not selected. Names sort without regard to case, and the
        // key settles equal names so that the order stays the same between calls.
        auto s = db.prepare(
            "SELECT UniquePK, TemplateNaam, TemplateType, Template FROM templates WHERE TemplateType IN (?1, ?2) "
            "ORDER BY TemplateNaam COLLATE NOCASE, UniquePK");
        if (!s) return met_e(SJ_LEZEN, s.error());
        s->binden(1, 2);
        for (;;) {
            auto r = s->stap();
            if (!r) return met_e(SJ_LEZEN, r.error());
            if (!*r) break;
            // The query lets through only kinds 1 and 2, so whatever is not an intro is a closing
            // text.
            Json e{{"id", s->geheel(0)}, {"naam", s->tekst(1)}, {"tekst", tekst_kolom_lezen(*s, 3)}};
            (s->geheel(2) == 1 ? intro : afsluit)["sjablonen"].push_back(std::move(e));
        }
    }
    return Json{{"intro", std::move(intro)}, {"afsluit", std::move(afsluit)}};
}

// Saves one template from the editor under a name. An existing template of the same kind and name
// is overwritten, otherwise a new one is added; "vervangen" in the answer tells which of the two
// happened.
Uitkomst<Json> tekstsjabloon_bewaren(Db& db, const Json& args) {
    std::string soort_tekst = tekst_van(args, "soort");
    // The request names the kind in words; 1 and 2 are the values stored in TemplateType. 0 is a
    // valid stored kind, but here it only marks a word that was not recognised, so e-mail texts
    // cannot be saved this way.
    int soort = soort_tekst == "intro" ? 1 : soort_tekst == "afsluit" ? 2 : 0;
    if (soort == 0) return fout(tekst_format(SJ_SOORT, {{"s", soort_tekst}}));
    auto naam = tekstnaam_lezen(args, SJABLOON_NAAM);
    if (!naam) return fout(naam.error());
    std::string schoon = rijk_schoon(tekst_van(args, "tekst"));
    // Tests the visible text rather than the markup: a text of nothing but tags and spaces is not
    // empty as a string, yet is refused.
    if (witruimte_bijknippen(rijk_naar_tekst(schoon)).empty()) return fout(std::string(tekst(SJ_LEEG)));
    // Names match without regard to case or outer spaces, so "Standaard " in the table is found by
    // "standaard". If several templates match, the one with the lowest key is replaced and the
    // others are left alone.
    auto s = db.prepare("SELECT MIN(UniquePK) FROM templates WHERE TemplateType = ?1 AND TRIM(TemplateNaam) = ?2 COLLATE NOCASE");
    if (!s) return met_e(SJ_BEWAREN, s.error());
    s->binden(soort, *naam);
    auto r = s->stap();
    if (!r) return met_e(SJ_BEWAREN, r.error());
    std::optional<std::int64_t> bestaand;
    // MIN without GROUP BY gives a row even when nothing matches, with NULL in it. The NULL test
    // is what tells "no such template" apart from a found key.
    if (*r && !s->is_null(0)) bestaand = s->geheel(0);
    if (bestaand) {
        // IsDefault is left out on purpose of the SET list's effect: a template that was the
        // default for its kind stays so with its new text. The name is rewritten, so it takes the
        // case just typed.
        if (auto u = db.uitvoeren("UPDATE templates SET TemplateNaam = ?1, Template = ?2 WHERE UniquePK = ?3", *naam, schoon, *bestaand);
            !u)
            return met_e(SJ_BEWAREN, u.error());
        return Json{{"id", *bestaand}, {"naam", *naam}, {"vervangen", true}};
    }
    // A new template starts as not the default, so the default of its kind does not change.
    if (auto u = db.uitvoeren("INSERT INTO templates (IsDefault, TemplateNaam, TemplateType, Template) VALUES (0, ?1, ?2, ?3)", *naam,
                              soort, schoon);
        !u)
        return met_e(SJ_BEWAREN, u.error());
    return Json{{"id", db.laatste_id()}, {"naam", *naam}, {"vervangen", false}};
}

}  // namespace vz
