/*
 * Lists, reads, saves and deletes the templates in table `sjabloon` and merges them with the
 * built-in ones. An id first goes through eigen_sjabloon_id(): a number leads to a row of the
 * table, anything else to the built-in list. Rendering uses the forgiving sjabloon_bron(), while
 * the handlers at the end report a missing row or a database error to the user. Saving and
 * deleting return a fresh list from sjablonen_en_documenten(), read after the change.
 */
#include "document/eigen_sjablonen.h"

#include <charconv>

#include "document/formaat.h"
#include "document/ingebouwd.h"
#include "document/sjabloon.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// The names between braces are the keys that the calls of tekst_format below pass, so a
// placeholder has to be spelled the same in all three languages and in the call.
constexpr Drietal kEigenOmschrijving{"Eigen sjabloon, op basis van {naam}", "Custom template, based on {naam}",
                                     "Eigene Vorlage, basierend auf {naam}"};
constexpr Drietal kBestaatNiet{"Dit sjabloon bestaat niet meer.", "This template no longer exists.",
                               "Diese Vorlage existiert nicht mehr."};
constexpr Drietal kOnbekend{"Onbekend sjabloon: {id}", "Unknown template: {id}", "Unbekannte Vorlage: {id}"};
constexpr Drietal kGeenNaam{"Geef het sjabloon een naam.", "Give the template a name.",
                            "Geben Sie der Vorlage einen Namen."};
// The limit is written out in these texts and again in sjabloon_opslaan; change them together.
constexpr Drietal kNaamTeLang{"De naam mag hooguit 60 tekens zijn.", "The name may be at most 60 characters.",
                              "Der Name darf höchstens 60 Zeichen lang sein."};
constexpr Drietal kIngebouwdeNaam{
    "\"{naam}\" is de naam van een ingebouwd sjabloon; kies een andere naam.",
    "\"{naam}\" is the name of a built-in template; choose another name.",
    "\"{naam}\" ist der Name einer eingebauten Vorlage; wählen Sie einen anderen Namen."};
constexpr Drietal kLeeg{"Het sjabloon is leeg.", "The template is empty.", "Die Vorlage ist leer."};
// The size named here follows SJABLOON_MAX_BYTES (2097152 = 2 * 1024 * 1024) by hand.
constexpr Drietal kTeGroot{
    "Het sjabloon is te groot (meer dan 2 MB); zet afbeeldingen liever bij de logo's.",
    "The template is too large (more than 2 MB); put images with the logos instead.",
    "Die Vorlage ist zu groß (mehr als 2 MB); legen Sie Bilder lieber bei den Logos ab."};
constexpr Drietal kKloptNiet{"Het sjabloon klopt nog niet: {e}", "The template is not right yet: {e}",
                             "Die Vorlage stimmt noch nicht: {e}"};
constexpr Drietal kVerwijderdDoorAnder{
    "Dit sjabloon bestaat niet meer (door iemand anders verwijderd?).",
    "This template no longer exists (deleted by someone else?).",
    "Diese Vorlage existiert nicht mehr (von jemand anderem gelöscht?)."};
constexpr Drietal kDubbeleNaam{"Er is al een sjabloon met de naam \"{naam}\".",
                               "There is already a template named \"{naam}\".",
                               "Es gibt bereits eine Vorlage mit dem Namen \"{naam}\"."};
constexpr Drietal kIngebouwdKanNietWeg{"Een ingebouwd sjabloon kan niet weg.", "A built-in template cannot be deleted.",
                                       "Eine eingebaute Vorlage kann nicht gelöscht werden."};

// Folds A-Z only and compares other bytes as they are, so "Élan" and "élan" count as different
// names.
bool ascii_gelijk_zonder_hoofdletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto k = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (k(a[i]) != k(b[i])) return false;
    }
    return true;
}

// Checks the names in all three languages whatever the current one is, so "classic" is refused on
// a Dutch screen too; otherwise a list in another language could show the same name twice.
bool is_ingebouwde_naam(std::string_view naam) {
    for (const auto& s : ingebouwde_sjablonen())
        for (std::string_view n : {s.naam.nl, s.naam.en, s.naam.de})
            if (!n.empty() && ascii_gelijk_zonder_hoofdletters(naam, n)) return true;
    return false;
}

std::string eigen_id(std::int64_t n) { return "eigen-" + std::to_string(n); }

// SQLite reports a broken unique constraint with the word "UNIQUE" in its message; that case
// becomes a readable text about the name, other errors pass through unchanged.
std::string sjabloon_schrijffout(const std::string& fouttekst, const std::string& naam) {
    if (fouttekst.find("UNIQUE") != std::string::npos) return tekst_format(kDubbeleNaam, {{"naam", naam}});
    return fouttekst;
}

}  // namespace

// The sign is taken off by hand because std::from_chars accepts "-" but no "+". After one sign
// only digits may follow: "eigen-+7" leaves "7" and gives 7, "eigen-+-7" leaves "-7" and gives
// nothing.
std::optional<std::int64_t> eigen_sjabloon_id(std::string_view s) {
    constexpr std::string_view voor = "eigen-";
    if (!s.starts_with(voor) || s.size() == voor.size()) return std::nullopt;
    std::string_view rest = s.substr(voor.size());
    bool negatief = false;
    if (rest[0] == '+' || rest[0] == '-') {
        negatief = rest[0] == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty()) return std::nullopt;
    for (char c : rest)
        if (c < '0' || c > '9') return std::nullopt;
    // Read with the sign so that the most negative value fits.
    std::string getal = (negatief ? "-" : "") + std::string(rest);
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(getal.data(), getal.data() + getal.size(), n);
    // A number outside the 64-bit range comes back as an error from from_chars and so counts as no
    // own id.
    if (ec != std::errc{} || p != getal.data() + getal.size()) return std::nullopt;
    return n;
}

// Callers that need to know whether the template was found compare the returned id with the one
// they asked for: after a fallback it is the id of the built-in template. A failed prepare or step
// is treated like a missing row.
GevondenSjabloon sjabloon_bron(Db& db, std::string_view id) {
    if (auto n = eigen_sjabloon_id(id)) {
        if (auto s = db.prepare("SELECT Naam, Html FROM sjabloon WHERE SjabloonID = ?1")) {
            s->bind(1, *n);
            auto r = s->stap();
            if (r && *r) return {std::string(id), s->tekst(0), s->tekst(1)};
        }
    }
    const auto& b = ingebouwd_sjabloon(id);
    return {std::string(b.id), std::string(tekst(b.naam)), std::string(b.html)};
}

Json sjablonen_en_documenten(Db& db) {
    Json lijst = Json::array();
    for (const auto& b : ingebouwde_sjablonen())
        lijst.push_back({{"id", b.id},
                         {"naam", tekst(b.naam)},
                         {"omschrijving", tekst(b.omschrijving)},
                         {"eigen", false}});
    auto s = db.prepare("SELECT SjabloonID, Naam, Basis FROM sjabloon ORDER BY Naam");
    if (!s) return lijst;
    // An error halfway ends the loop like the last row does, so the list then holds the entries
    // read up to that point.
    for (;;) {
        auto r = s->stap();
        if (!r || !*r) break;
        if (s->soort(0) != Kolomsoort::geheel) continue;
        std::string basis = s->tekst(2);
        // A Basis that is no built-in id shows the name of zev here, through the fallback of
        // ingebouwd_sjabloon.
        std::string basisnaam(tekst(ingebouwd_sjabloon(basis).naam));
        lijst.push_back({{"id", eigen_id(s->geheel(0))},
                         {"naam", s->tekst(1)},
                         {"basis", basis},
                         {"omschrijving", tekst_format(kEigenOmschrijving, {{"naam", basisnaam}})},
                         {"eigen", true}});
    }
    return lijst;
}

// Sorting on CardType first puts any type 0 card before the type 1 cards, however old it is; the
// date and then the highest handle decide within a type. An empty company makes ?1 NULL, which
// switches the company filter off. No row is a success with an empty optional, distinct from a
// database error.
Uitkomst<std::optional<Json>> voorbeeld_document(Db& db, std::optional<std::int64_t> company) {
    auto s = db.prepare(
        "SELECT CardsHandle, FullCardID FROM cards WHERE CardType IN (0, 1) AND NOT (CardType = 0 AND CardStatus = 5) "
        "AND (?1 IS NULL OR CompanyID = ?1) ORDER BY CardType, CardDatum DESC, CardsHandle DESC LIMIT 1");
    if (!s) return fout(s.error());
    s->bind(1, company);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Json>{};
    return std::optional<Json>{Json{{"cardsHandle", s->geheel(0)}, {"nummer", kolom_als_tekst(*s, 1)}}};
}

// Collects the companies first and then runs one preview query per company. The left join keeps
// companies without a row in opmaak; their template is empty and becomes zev below.
Uitkomst<Json> sjablonen_overzicht(Db& db) {
    struct Bedrijf {
        std::int64_t id;
        std::string naam;
        std::optional<std::string> sjabloon;
    };
    std::vector<Bedrijf> bedrijven;
    {
        auto s = db.prepare(
            "SELECT c.CompanyID, c.CompanyName, o.Sjabloon FROM company c LEFT JOIN opmaak o ON o.CompanyID = c.CompanyID "
            "ORDER BY c.CompanyID");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            if (s->soort(0) != Kolomsoort::geheel) continue;
            bedrijven.push_back({s->geheel(0), kolom_als_tekst(*s, 1), s->tekst_optie(2)});
        }
    }
    auto overall = voorbeeld_document(db, std::nullopt);
    if (!overall) return fout(overall.error());
    Json lijst = Json::array();
    for (const auto& b : bedrijven) {
        auto eigen = voorbeeld_document(db, b.id);
        if (!eigen) return fout(eigen.error());
        // A company without a document of its own previews the newest one of the whole database,
        // and null when there is none at all.
        Json voorbeeld = *eigen ? **eigen : (*overall ? **overall : Json(nullptr));
        lijst.push_back({{"companyId", b.id},
                         {"naam", b.naam},
                         {"sjabloon", sjabloon_bron(db, b.sjabloon.value_or("zev")).id},
                         {"voorbeeld", voorbeeld}});
    }
    return Json{{"bedrijven", lijst},
                {"sjablonen", sjablonen_en_documenten(db)},
                {"voorbeeld", *overall ? **overall : Json(nullptr)}};
}

// Unlike sjabloon_bron this does not fall back: the editor must not show another template's source
// under the id it asked for. For a built-in template the basis is its own id, so a copy made from
// it can pass that on.
Uitkomst<Json> sjabloon_lees(Db& db, std::string_view id) {
    if (auto n = eigen_sjabloon_id(id)) {
        auto s = db.prepare("SELECT Naam, Basis, Html FROM sjabloon WHERE SjabloonID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, *n);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(std::string(tekst(kBestaatNiet)));
        return Json{{"id", id}, {"naam", s->tekst(0)}, {"basis", s->tekst(1)}, {"html", s->tekst(2)}, {"eigen", true}};
    }
    if (is_ingebouwd_id(id)) {
        const auto& b = ingebouwd_sjabloon(id);
        return Json{{"id", b.id}, {"naam", tekst(b.naam)}, {"basis", b.id}, {"html", b.html}, {"eigen", false}};
    }
    return fout(tekst_format(kOnbekend, {{"id", std::string(id)}}));
}

// Checks everything before the first write, so a refused template leaves the table untouched. An
// id in the own form updates that row; no id or any other id, such as "zev", inserts a new row,
// which is how an edited built-in template becomes an own one.
Uitkomst<Json> sjabloon_opslaan(Db& db, const Json& args) {
    // Returns a pointer into args, not a copy, so args has to outlive it. A missing key and a
    // value that is not a string look the same: nullptr.
    auto tekst_arg = [&](const char* k) -> const std::string* {
        if (!args.is_object()) return nullptr;
        auto it = args.find(k);
        return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* ruwe_naam = tekst_arg("naam");
    std::string naam(ruwe_naam ? witruimte_bijknippen(*ruwe_naam) : std::string_view{});
    if (naam.empty()) return fout(std::string(tekst(kGeenNaam)));
    if (tekens_tellen(naam) > 60) return fout(std::string(tekst(kNaamTeLang)));
    if (is_ingebouwde_naam(naam)) return fout(tekst_format(kIngebouwdeNaam, {{"naam", naam}}));
    const std::string* b = tekst_arg("basis");
    // Used by the insert only; an update leaves the stored Basis as it was.
    std::string basis = b && is_ingebouwd_id(*b) ? *b : std::string("zev");
    const std::string* h = tekst_arg("html");
    std::string_view html = h ? std::string_view(*h) : std::string_view{};
    // Trimming serves this test alone; the text is stored with its white space.
    if (witruimte_bijknippen(html).empty()) return fout(std::string(tekst(kLeeg)));
    if (html.size() > SJABLOON_MAX_BYTES) return fout(std::string(tekst(kTeGroot)));
    // A trial fill with an empty data object brings up the template's own errors now instead of at
    // the first document printed with it.
    if (auto proef = sjabloon_vullen(html, Json::object()); !proef)
        return fout(tekst_format(kKloptNiet, {{"e", proef.error()}}));

    // Stays empty when the query fails; the save goes on without a time.
    std::string stempel;
    if (auto s = db.prepare("SELECT strftime('%Y-%m-%dT%H:%M:%S', 'now', 'localtime')")) {
        auto r = s->stap();
        if (r && *r) stempel = s->tekst(0);
    }

    std::int64_t n = 0;
    const std::string* id = tekst_arg("id");
    std::optional<std::int64_t> bestaand = id ? eigen_sjabloon_id(*id) : std::nullopt;
    if (bestaand) {
        auto r = db.uitvoeren("UPDATE sjabloon SET Naam = ?1, Html = ?2, Gewijzigd = ?3 WHERE SjabloonID = ?4", naam,
                              html, stempel, *bestaand);
        if (!r) return fout(sjabloon_schrijffout(r.error(), naam));
        // SQLite also counts a matched row whose values did not change, so zero means that no row
        // has this id.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(kVerwijderdDoorAnder)));
        n = *bestaand;
    } else {
        auto r = db.uitvoeren("INSERT INTO sjabloon (Naam, Basis, Html, Gewijzigd) VALUES (?1, ?2, ?3, ?4)", naam, basis,
                              html, stempel);
        if (!r) return fout(sjabloon_schrijffout(r.error(), naam));
        // Has to be read before another insert on this connection changes it.
        n = db.laatste_id();
    }
    return Json{{"id", eigen_id(n)}, {"sjablonen", sjablonen_en_documenten(db)}};
}

// The base is read first because the layouts need it and the delete takes it away. Both writes
// share one transaction, and every error returns before the commit, so no layout is switched
// without the template being gone as well.
Uitkomst<Json> sjabloon_verwijderen(Db& db, std::string_view id) {
    auto n = eigen_sjabloon_id(id);
    if (!n) return fout(std::string(tekst(kIngebouwdKanNietWeg)));
    std::string basis;
    {
        Transactie t(db);
        if (t.beginfout()) return fout(*t.beginfout());
        {
            auto s = db.prepare("SELECT Basis FROM sjabloon WHERE SjabloonID = ?1");
            if (!s) return fout(s.error());
            s->bind(1, *n);
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) return fout(std::string(tekst(kBestaatNiet)));
            basis = s->tekst(0);
        }
        if (auto u = db.uitvoeren("UPDATE opmaak SET Sjabloon = ?1 WHERE Sjabloon = ?2", basis, id); !u)
            return fout(u.error());
        if (auto d = db.uitvoeren("DELETE FROM sjabloon WHERE SjabloonID = ?1", *n); !d) return fout(d.error());
        if (auto c = t.commit(); !c) return fout(c.error());
    }
    // The base goes back to the caller as the template that took over, with a list read after the
    // commit.
    return Json{{"basis", basis}, {"sjablonen", sjablonen_en_documenten(db)}};
}

}  // namespace vz
