/*
 * Gathers what the bulk-mail screen needs as JSON and records unsubscriptions. For the candidates,
 * addresses and contacts are first read into maps keyed by KlantID; one customer query then drives
 * the rows and looks up both maps, so no query runs per customer. Unsubscribed addresses are
 * matched through the map of afgemelde_adressen, which only works when the address looked up went
 * through naar_kleine_letters as well. An unsubscription checks its input, inserts the addresses,
 * marks the waiting recipients and answers with the same list the screen loads on its own.
 */
#include "bulkmail/kandidaten.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "bulkmail/bijlagen.h"
#include "bulkmail/invullen.h"
#include "db/hulp.h"
#include "document/formaat.h"
#include "kern/utf8.h"
#include "mail/algemeen.h"
#include "mail/instellingen.h"

namespace vz {

namespace {

// Makes a copy that owns its text, for values that have to outlive the statement row the view
// points into.
std::string bijgeknipt(std::string_view s) { return std::string(witruimte_bijknippen(s)); }

// `gevouwen`: the address in bulk mail's one fold (naar_kleine_letters).
Json afgemeld_json(const AfgemeldeAdressen& kaart, const std::string& gevouwen) {
    // An address that is not in the map gives JSON null, so the row tells "not unsubscribed" apart
    // from "unsubscribed without a reason". Text that still holds capitals would never be found
    // here.
    auto it = kaart.find(gevouwen);
    if (it == kaart.end()) return nullptr;
    return Json{{"op", it->second.first}, {"reden", it->second.second}};
}

// One klantemail row, kept until the customer query reaches its KlantID. The address stays exactly
// as stored, while the name is trimmed. `factuur` takes part in choosing the customer's default
// address.
struct Adres {
    std::string email, naam;
    bool factuur = false;
    std::string gevouwen;  // folded once: the row's key and the unsubscribe look-up share it
};

// One klantcontacten row, kept in the same way. All its texts are trimmed, the address included.
// No folded address is kept: a contact's row key is built from its id, so the fold is only needed
// for the unsubscribe look-up and is made there.
struct Contact {
    std::int64_t id = 0;
    std::string naam, email, functie;
};

// The keys of one candidate row.
const Json::object_t& kandidaat_vorm() {
    // Built on the first call and shared by every row after that. The names are in ascending
    // order, and the `rij` lambda sets the same names in the same order; change the two lists
    // together.
    static const Json::object_t vorm =
        json_vorm({"actief", "afgemeld", "bedrijf", "contactId", "email", "functie", "klant", "klantId",
                   "laatsteFactuur", "land", "landId", "ongeldig", "openstaand", "persoon", "plaats", "sleutel",
                   "soort", "standaard", "taal", "vervallen", "zicht"});
    return vorm;
}

}  // namespace

// Each customer gives one row per address, or a single row with an empty address when it has none,
// followed by one row per contact. Addresses and contacts whose KlantID the customer query does
// not return are read but give no row. That query has no ORDER BY, so the order of the customers
// is not fixed here; only the order within one customer is.
Uitkomst<Json> bulkmail_kandidaten(Db& db) {
    auto afgemeld = afgemelde_adressen(db);
    if (!afgemeld) return fout(afgemeld.error());

    std::unordered_map<std::int64_t, std::vector<Adres>> adressen;
    std::size_t aantal_adressen = 0, aantal_contacten = 0;
    // The order by UniquePK decides which address counts as a customer's first, and so which one
    // becomes the default when none is marked for invoices.
    if (auto r = rijen_lezen(db, "SELECT KlantID, Email, VolledigeNaam, IsUseOnFactuurEmail FROM klantemail ORDER BY KlantID, UniquePK",
                       [&](const Stmt& s) {
                           adressen[s.geheel(0)].push_back({s.tekst(1), bijgeknipt(s.tekst_zicht(2)), s.geheel(3) != 0,
                                                            naar_kleine_letters(s.tekst_zicht(1))});
                           ++aantal_adressen;
                       });
        !r)
        return fout(r.error());
    // Sorted by name within a customer, with ContactID to settle equal names; the rows below keep
    // this order.
    std::unordered_map<std::int64_t, std::vector<Contact>> contacten;
    if (auto r = rijen_lezen(db,
                       "SELECT KlantID, ContactID, ContactNaam, ContactEmail, FunctieOmschrijving FROM klantcontacten "
                       "ORDER BY KlantID, ContactNaam, ContactID",
                       [&](const Stmt& s) {
                           contacten[s.geheel(0)].push_back({s.geheel(1), bijgeknipt(s.tekst_zicht(2)),
                                                             bijgeknipt(s.tekst_zicht(3)), bijgeknipt(s.tekst_zicht(4))});
                           ++aantal_contacten;
                       });
        !r)
        return fout(r.error());

    // The condition names its table alias, so it is made twice: `x` for the sub-select with the
    // latest date, `c` for the open amounts. Where it is the empty text, both queries are still
    // complete without it.
    auto in_aanmaak = niet_in_aanmaak_voorwaarde(db, "x");
    if (!in_aanmaak) return fout(in_aanmaak.error());
    auto open_in_aanmaak = niet_in_aanmaak_voorwaarde(db, "c");
    if (!open_in_aanmaak) return fout(open_in_aanmaak.error());
    // The row callback reads these columns by position, 0 to 12, so a column added in the middle
    // shifts every read after it. MAX over the date comparison works as "at least one": open
    // documents giving 0, 1 and 0 make Vervallen 1. The comparison is strict, so a document due
    // today does not count. A customer without open documents has no row in `o` and gets 0 for
    // both values through IFNULL.
    const std::string sql =
        "SELECT k.KlantID, k.Naam, k.VolledigeNaam, k.IsBedrijf, k.IsAktieveKlant, k.VisibilityFilter, k.LanguageID,\n"
        "IFNULL(l.Plaats, ''), l.LandID, IFNULL(la.Landnaam, ''), IFNULL(o.Openstaand, 0), IFNULL(o.Vervallen, 0),\n"
        "(SELECT MAX(x.CardDatum) FROM cards x WHERE x.KlantID = k.KlantID AND x.CardType = 0 AND x.CardStatus <> 5 " +
        *in_aanmaak +
        ")\nFROM klanten k\nLEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND l.IsFactuurAdres = 1\n"
        "LEFT JOIN landen la ON la.ID = l.LandID\n"
        "LEFT JOIN (SELECT c.KlantID, SUM(f.Openstaand) AS Openstaand, MAX(c.VervalDatum < date('now', 'localtime')) "
        "AS Vervallen\nFROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle\nWHERE c.CardType = 0 AND "
        "f.Openstaand > 0 AND c.CardStatus IN (0, 9, 10, 11, 12, 13) " +
        *open_in_aanmaak + "\nGROUP BY c.KlantID) o ON o.KlantID = k.KlantID\nWHERE k.KlantID >= 1";

    // At most one row per address, per contact and per customer without an address: made at
    // that length once, the list is never copied to a larger block while it grows.
    Json::array_t uit;
    {
        auto n = db.prepare("SELECT COUNT(*) FROM klanten WHERE KlantID >= 1");
        if (!n) return fout(n.error());
        auto r = n->stap();
        if (!r) return fout(r.error());
        // With 3 customers, 4 addresses and 2 contacts this reserves 9 places. A customer with an
        // address needs no row of its own, so the sum errs on the high side.
        uit.reserve(aantal_adressen + aantal_contacten + static_cast<std::size_t>(*r ? n->geheel(0) : 0));
    }
    const Json::object_t& vorm = kandidaat_vorm();
    auto r = rijen_lezen(db, sql, [&](const Stmt& s) {
        const std::int64_t id = s.geheel(0);
        // The customer's texts stay in the statement's row while its rows are made.
        const std::string_view klant = witruimte_bijknippen(s.tekst_zicht(1));
        const std::string_view volledig = witruimte_bijknippen(s.tekst_zicht(2));
        // What every row of this customer shares.
        const bool actief = s.geheel(4) != 0, bedrijf = s.geheel(3) != 0, vervallen = s.geheel(11) != 0;
        // The sub-select gives NULL when no document matches; that stays a missing value and
        // becomes JSON null instead of an empty date.
        const std::optional<std::string_view> laatste =
            s.is_null(12) ? std::nullopt : std::optional<std::string_view>(s.tekst_zicht(12));
        const std::string_view land = s.tekst_zicht(9), plaats = witruimte_bijknippen(s.tekst_zicht(7));
        const std::optional<std::int64_t> land_id = s.geheel_optie(8);
        // Summing doubles leaves residue: 0.1 + 0.2 is 0.30000000000000004, which becomes 30 after
        // scaling and rounding, and then 0.3.
        const double openstaand = std::round(s.getal(10) * 100.0) / 100.0;
        const std::int64_t taal = s.geheel(6), zicht = s.geheel(5);

        // Appends one row to `uit`, taking the customer's shared values from the enclosing
        // callback. `gevouwen` may be null, as it is for contacts; the address is then folded
        // here, and only if it is not empty and there are unsubscribed addresses to compare with.
        auto rij = [&](std::string sleutel, const char* soort, Json contact_id, std::string_view persoon,
                       std::string_view functie, std::string_view email, const std::string* gevouwen, bool standaard) {
            JsonRij o(vorm);
            o.zet("actief", actief);
            // Without unsubscribed addresses there is nothing to fold an address for.
            o.zet("afgemeld", email.empty() || afgemeld->empty() ? Json(nullptr)
                              : gevouwen                          ? afgemeld_json(*afgemeld, *gevouwen)
                                                                  : afgemeld_json(*afgemeld, naar_kleine_letters(email)));
            o.zet("bedrijf", bedrijf);
            o.zet("contactId", std::move(contact_id));
            // An empty address is not called invalid: it stands for a customer or contact without
            // one, which the screen can tell from the empty `email`.
            const bool ongeldig = !email.empty() && !emailadres_geldig(email);
            o.zet("email", email);
            o.zet("functie", functie);
            o.zet("klant", klant);
            o.zet("klantId", id);
            o.zet("laatsteFactuur", laatste ? Json(*laatste) : Json(nullptr));
            o.zet("land", land);
            o.zet("landId", land_id ? Json(*land_id) : Json(nullptr));
            o.zet("ongeldig", ongeldig);
            o.zet("openstaand", openstaand);
            o.zet("persoon", persoon);
            o.zet("plaats", plaats);
            o.zet("sleutel", std::move(sleutel));
            o.zet("soort", soort);
            o.zet("standaard", standaard);
            o.zet("taal", taal);
            o.zet("vervallen", vervallen);
            o.zet("zicht", zicht);
            uit.emplace_back(std::move(o).klaar());
        };
        // Prefix of the customer's row keys. Customer 12 gives "k:12:" followed by the folded
        // address, or just "k:12:" without one, and contact 12 gives "c:12", so equal ids from the
        // two tables cannot collide.
        std::string k = "k:" + std::to_string(id) + ":";
        if (auto a = adressen.find(id); a == adressen.end() || a->second.empty()) {
            rij(std::move(k), "klant", nullptr, volledig, "", "", nullptr, true);
        } else {
            // Looked up over the whole list beforehand, because the default of the first address
            // depends on whether a later one is marked for invoices.
            bool een_factuuradres = false;
            for (const auto& e : a->second) een_factuuradres = een_factuuradres || e.factuur;
            bool eerste = true;
            for (const auto& e : a->second) {
                // With invoice marks 0, 1, 1 the second and third address are both default; with
                // 0, 0, 0 only the first is.
                const bool standaard = een_factuuradres ? e.factuur : eerste;
                eerste = false;
                // Falls back from the name on the address to the customer's VolledigeNaam and then
                // to Naam. The row without an address, above, uses VolledigeNaam alone, even when
                // that is empty.
                const std::string_view persoon = !e.naam.empty() ? std::string_view(e.naam) : !volledig.empty() ? volledig : klant;
                std::string sleutel;
                sleutel.reserve(k.size() + e.gevouwen.size());
                sleutel.append(k).append(e.gevouwen);
                rij(std::move(sleutel), "klant", nullptr, persoon, "", e.email, &e.gevouwen, standaard);
            }
        }
        // Contacts come on top of the customer's own rows, also when their address is empty, and
        // each of them is marked default.
        if (auto c = contacten.find(id); c != contacten.end())
            for (const auto& p : c->second)
                rij("c:" + std::to_string(p.id), "contact", p.id, p.naam, p.functie, p.email, nullptr, true);
    });
    if (!r) return fout(r.error());
    return Json{{"rijen", std::move(uit)}};
}

// Soort sorts before Id, so an address used by contact 3 and customer 9 is shown under customer 9.
// The test on Nr belongs in the join condition: in a WHERE it would drop the unsubscribed
// addresses nobody uses, which now appear with an empty `wie`.
Uitkomst<Json> emailafmeldingen_lijst(Db& db) {
    Json uit = Json::array();
    // Who uses each address: a customer's own e-mail before a contact's, the lowest KlantID or
    // ContactID where several share it. Neither e-mail column has an index that ignores case, so
    // each table is read once and every address looked up in the list's own key (NOCASE, as the
    // comparison); CROSS JOIN keeps that order whatever the statistics say.
    auto r = rijen_lezen(db,
                   "WITH gebruikt AS (\n"
                   "SELECT f.Email AS Email, 0 AS Soort, m.KlantID AS Id, k.Naam AS Wie FROM klantemail m CROSS JOIN "
                   "emailafmeldingen f ON f.Email = m.Email COLLATE NOCASE JOIN klanten k ON k.KlantID = m.KlantID\n"
                   "UNION ALL\n"
                   "SELECT f.Email, 1, x.ContactID, k.Naam || ' (' || x.ContactNaam || ')' FROM klantcontacten x CROSS "
                   "JOIN emailafmeldingen f ON f.Email = x.ContactEmail COLLATE NOCASE JOIN klanten k ON k.KlantID = "
                   "x.KlantID),\n"
                   "gekozen AS (SELECT Email, Wie, row_number() OVER (PARTITION BY Email ORDER BY Soort, Id) AS Nr FROM "
                   "gebruikt)\n"
                   "SELECT a.Email, a.AfgemeldOp, a.Reden, a.Door, IFNULL(g.Wie, '')\n"
                   "FROM emailafmeldingen a LEFT JOIN gekozen g ON g.Email = a.Email AND g.Nr = 1\n"
                   "ORDER BY a.AfgemeldOp DESC, a.Email",
                   [&](const Stmt& s) {
                       uit.push_back({{"email", s.tekst(0)},
                                      {"op", s.tekst(1)},
                                      {"reden", s.tekst(2)},
                                      {"door", s.tekst(3)},
                                      {"wie", s.tekst(4)}});
                   });
    if (!r) return fout(r.error());
    return Json{{"afmeldingen", std::move(uit)}};
}

// The tables emailfooter and reportuserlanguage may be absent: each is asked for first and gives
// an empty list when it is not there. The other tables queried here are read directly, so a
// failure on them ends the call.
Uitkomst<Json> bulkmail_basis(Db& db) {
    auto inst = mail_instellingen_lezen(db);
    if (!inst) return fout(inst.error());

    Json bedrijven = Json::array();
    // The companies are collected first and their senders looked up afterwards, so that
    // afzender_van_bedrijf does not use the database in the middle of this read.
    std::vector<std::pair<std::int64_t, std::string>> ids;
    if (auto r = rijen_lezen(db,
                       "SELECT CompanyID, CASE WHEN TRIM(IFNULL(CompanyName, '')) <> '' THEN CompanyName ELSE "
                       "IFNULL(VolledigeNaam, '') END FROM company ORDER BY CompanyID",
                       [&](const Stmt& s) { ids.emplace_back(s.geheel(0), bijgeknipt(s.tekst_zicht(1))); });
        !r)
        return fout(r.error());
    for (const auto& [id, naam] : ids) {
        const Afzender a = afzender_van_bedrijf(db, *inst, id);
        bedrijven.push_back({{"id", id}, {"naam", naam}, {"afzender", {{"naam", a.naam}, {"email", a.email}}}});
    }

    Json voetteksten = Json::array();
    auto voet_er = tabel_bestaat(db, "emailfooter");
    if (!voet_er) return fout(voet_er.error());
    if (*voet_er)
        if (auto r = rijen_lezen(db,
                           "SELECT FooterID, IFNULL(TemplateNaam, ''), IFNULL(IsDefault, 0) <> 0, CompanyID FROM "
                           "emailfooter ORDER BY CompanyID, TemplateNaam, FooterID",
                           [&](const Stmt& s) {
                               // A footer without a company keeps null, not 0. SQLite sorts NULL
                               // first, so those footers lead the list.
                               voetteksten.push_back({{"id", s.geheel(0)},
                                                      {"naam", s.tekst(1)},
                                                      {"standaard", s.geheel(2) != 0},
                                                      {"companyId", s.is_null(3) ? Json(nullptr) : Json(s.geheel(3))}});
                           });
            !r)
            return fout(r.error());

    Json landen = Json::array();
    // Offers only countries that occur in a customer location, each once, instead of the whole
    // country table.
    if (auto r = rijen_lezen(db,
                       "SELECT DISTINCT la.ID, la.Landnaam FROM klantlocaties l JOIN landen la ON la.ID = l.LandID "
                       "ORDER BY la.Landnaam",
                       [&](const Stmt& s) { landen.push_back({{"id", s.geheel(0)}, {"naam", s.tekst(1)}}); });
        !r)
        return fout(r.error());

    Json talen = Json::array();
    auto talen_er = tabel_bestaat(db, "reportuserlanguage");
    if (!talen_er) return fout(talen_er.error());
    if (*talen_er)
        if (auto r = rijen_lezen(db, "SELECT ID, IFNULL(Language, '') FROM reportuserlanguage ORDER BY ID",
                           [&](const Stmt& s) {
                               // Trimmed and folded before comparing, so capitals or surrounding
                               // spaces do not let one of these two names through. The return
                               // leaves only the callback for this row; the reading goes on with
                               // the next.
                               const std::string sleutel = naar_kleine_letters(witruimte_bijknippen(s.tekst_zicht(1)));
                               if (sleutel == "papiamentu" || sleutel == "papiaments") return;
                               talen.push_back({{"id", s.geheel(0)}, {"naam", taalnaam(s.tekst_zicht(1))}});
                           });
            !r)
            return fout(r.error());

    Json velden = Json::array();
    for (auto& [code, oms] : bulkmail_velden()) velden.push_back(Json::array({code, oms}));

    const std::int64_t m = inst->methode;
    // Unlike the reads above, a failure here is not passed on: `algemeen` becomes an empty array
    // and the screen still gets its other choices.
    auto algemeen = algemene_documenten_lijst(db);
    return Json{{"bedrijven", std::move(bedrijven)},
                {"voetteksten", std::move(voetteksten)},
                {"landen", std::move(landen)},
                {"talen", std::move(talen)},
                {"velden", std::move(velden)},
                {"methode", m == 1 ? "smtp" : m == 5 ? "veldorix" : "mailprogramma"},
                {"via", m == 1 ? inst->host : m == 5 ? std::string("VELDORIX") : std::string()},
                {"maxBijlagen", BULKMAIL_BIJLAGEN_MAX},
                {"algemeen", algemeen ? std::move(*algemeen) : Json::array()}};
}

Uitkomst<Json> emailafmelden(Db& db, std::string_view door, const std::vector<std::string>& adressen,
                             std::string_view reden) {
    // A separate pass before the first write, so that one implausible address at the end of the
    // list is refused before anything has been stored for the earlier ones.
    for (const auto& a : adressen)
        if (!emailadres_geldig(a))
            return fout(tekst_format({"{a} is geen geldig e-mailadres.", "{a} is not a valid email address.",
                                      "{a} ist keine gültige E-Mail-Adresse."},
                                     {{"a", a}}));
    // Taken once, so every address of this call gets the same moment and the message on the
    // skipped recipients names that date too.
    auto stempel = bulkmail_tijdstempel(db);
    if (!stempel) return fout(stempel.error());
    const std::string melding =
        tekst_format({"Afgemeld op {d}.", "Unsubscribed on {d}.", "Abgemeldet am {d}."}, {{"d", datum_nl(*stempel)}});
    std::unordered_set<std::string> sleutels;
    for (const auto& a : adressen) {
        // An address whose insert is ignored as a duplicate keeps its earlier date, reason and
        // author. Its key still goes into `sleutels`, so recipients waiting with that address are
        // skipped all the same.
        if (auto r = db.uitvoeren(
                "INSERT OR IGNORE INTO emailafmeldingen (Email, AfgemeldOp, Reden, Door) VALUES (?1, ?2, ?3, ?4)", a,
                *stempel, reden, door);
            !r)
            return fout(r.error());
        sleutels.insert(naar_kleine_letters(a));
    }
    // Every waiting recipient with one of these addresses in any capitals, compared by the one
    // Unicode fold of bulk mail (SQLite's NOCASE would only fold ASCII).
    std::vector<std::int64_t> ids;
    // Without addresses there is nothing to compare, and the waiting recipients are not read. The
    // ids are collected first and updated after the read has ended, so the SELECT never walks over
    // rows whose Status is being changed.
    if (!sleutels.empty())
        if (auto r = rijen_lezen(db, "SELECT ID, Email FROM bulkmailontvangers WHERE Status = 'wacht'",
                           [&](const Stmt& s) {
                               if (sleutels.contains(naar_kleine_letters(s.tekst_zicht(1)))) ids.push_back(s.geheel(0));
                           });
            !r)
            return fout(r.error());
    for (const auto id : ids)
        if (auto r = db.uitvoeren(
                "UPDATE bulkmailontvangers SET Status = 'overgeslagen', Foutmelding = ?2 WHERE ID = ?1 AND Status = "
                "'wacht'",
                id, melding);
            !r)
            return fout(r.error());
    return emailafmeldingen_lijst(db);
}

}  // namespace vz
