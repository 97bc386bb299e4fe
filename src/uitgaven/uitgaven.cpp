/*
 * Reads, saves, deletes and lists expenses, with JSON on the caller's side and SQLite below. A
 * save first checks the input without writing, then opens a transaction in which the header, the
 * lines, the attachments and the links to inbox and bank follow each other; a failing step returns
 * before the commit at the end. The form gets its header, lines, attachments and choices from
 * separate small readers. The list exists in two forms, whole and first screenful, whose columns
 * and figures have to stay equal because they show the same rows.
 */
#include "uitgaven/uitgaven.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "bank/koppelen.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/base64.h"
#include "kern/jsontekst.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/upload.h"
#include "uitgaven/gemeen.h"
#include "uitgaven/inkoopfactuur.h"
#include "uitgaven/kostenplaatsen.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

using uitgaven_intern::getal_of_nul;
using uitgaven_intern::tekst_of_leeg;

namespace {

// The word in front of database errors, put there by uitgavefout. The texts below are answers to
// the user and go out without it.
constexpr Drietal WOORD{"Uitgave", "Expense", "Ausgabe"};
constexpr Drietal BESTAAT_NIET{"Deze uitgave bestaat niet (meer).", "This expense no longer exists.",
                               "Diese Ausgabe gibt es nicht (mehr)."};
constexpr Drietal BIJLAGE_WEG{"Deze bijlage bestaat niet (meer).", "This attachment no longer exists.",
                              "Dieser Anhang existiert nicht (mehr)."};
constexpr Drietal DATUM{"Vul een geldige datum in.", "Enter a valid date.", "Geben Sie ein gültiges Datum ein."};
constexpr Drietal TITEL{"De titel is te lang (hooguit 255 tekens).", "The title is too long (255 characters at most).",
                        "Der Titel ist zu lang (höchstens 255 Zeichen)."};
constexpr Drietal GEEN_REGEL{"Een uitgave heeft minstens één regel met een bedrag of omschrijving.",
                             "An expense needs at least one line with an amount or description.",
                             "Eine Ausgabe braucht mindestens eine Zeile mit Betrag oder Beschreibung."};
constexpr Drietal AANTAL{"Regel {n}: vul een aantal in (niet 0).", "Line {n}: enter a quantity (not 0).",
                         "Zeile {n}: Geben Sie eine Menge ein (nicht 0)."};
constexpr Drietal BTW{"Regel {n}: ongeldig btw-percentage.", "Line {n}: invalid VAT rate.",
                      "Zeile {n}: ungültiger MwSt.-Satz."};
constexpr Drietal BEDRAG{"Regel {n}: ongeldig bedrag.", "Line {n}: invalid amount.", "Zeile {n}: ungültiger Betrag."};
constexpr Drietal OMSCHRIJVING{"Regel {n}: de omschrijving is te lang (hooguit 250 tekens).",
                               "Line {n}: the description is too long (250 characters at most).",
                               "Zeile {n}: Die Beschreibung ist zu lang (höchstens 250 Zeichen)."};
constexpr Drietal GEEN_BEDRIJF{"Er is nog geen eigen bedrijf.", "There is no own company yet.",
                               "Es gibt noch keine eigene Firma."};
constexpr Drietal RELATIE_WEG{"Deze relatie bestaat niet (meer).", "This contact no longer exists.",
                              "Dieser Kontakt existiert nicht (mehr)."};

// For raw database errors only. A result of lijst_lezen, teksten or een_rij already carries the
// prefix, so callers pass that on with fout and avoid a double one.
auto dbfout(const std::string& e) { return fout(uitgavefout(e)); }

// Every row of a query (with ?1 bound when given) made into JSON by `rij`.
template <class F>
Uitkomst<Json> lijst_lezen(Db& db, std::string_view sql, std::optional<std::int64_t> id, F rij) {
    auto s = db.prepare(sql);
    if (!s) return dbfout(s.error());
    if (id) s->bind(1, *id);
    Json uit = Json::array();
    for (;;) {
        // A step that fails halfway discards the rows gathered so far, so a caller gets the
        // complete list or an error.
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        if (!*r) return uit;
        uit.push_back(rij(*s));
    }
}

Uitkomst<Json> teksten(Db& db, std::string_view sql) {
    return lijst_lezen(db, sql, std::nullopt, [](const Stmt& s) { return Json(s.tekst(0)); });
}

// The statement stepped onto the first row of a query with one bound value; no row is `geen`.
template <class W>
Uitkomst<Stmt> een_rij(Db& db, std::string_view sql, const W& waarde, const Drietal& geen) {
    auto s = db.prepare(sql);
    if (!s) return dbfout(s.error());
    s->bind(1, waarde);
    auto r = s->stap();
    // A database failure and an empty result stay apart: the first gets the prefix, the second
    // becomes the caller's own message.
    if (!r) return dbfout(r.error());
    if (!*r) return fout(std::string(tekst(geen)));
    // The statement moves out still standing on its row, so the caller reads the columns at once
    // and must not step it first.
    return std::move(*s);
}

// Keeps NULL visible as JSON null, so "no contact" does not turn into the number 0.
Json null_of(const Stmt& s, int c) { return s.is_null(c) ? Json() : Json(s.geheel(c)); }

// Companies, contacts and cost centres are required: a failure there fails the whole form. The
// payment methods are not, and their failure leaves an empty default or an empty list.
Uitkomst<Json> keuzes_lezen(Db& db) {
    Json keuzes = Json::object();
    auto bedrijven = lijst_lezen(db,
                                 "SELECT CompanyID, IFNULL(CompanyName, ''), IFNULL(IsVrijgesteldVanBTW, 0) <> 0 "
                                 "FROM company ORDER BY CompanyID",
                                 std::nullopt, [](const Stmt& s) {
                                     return Json{{"id", s.geheel(0)}, {"naam", s.tekst(1)}, {"vrijgesteld", s.geheel(2) != 0}};
                                 });
    if (!bedrijven) return fout(bedrijven.error());
    keuzes["bedrijven"] = std::move(*bedrijven);
    std::string standaard_via;
    // Errors are dropped here on purpose of the flow below: without a default method, or without a
    // readable table, standaard_via stays empty.
    if (auto s = db.prepare("SELECT Naam FROM betaalwijzen WHERE IsStandaard = 1 ORDER BY ID LIMIT 1")) {
        auto r = s->stap();
        if (r && *r) standaard_via = s->tekst(0);
    }
    keuzes["standaardVia"] = standaard_via;
    // The name shown is the company name, or the full name when that is empty, and the sorting
    // uses the same expression. The number breaks ties, which keeps the order stable.
    auto relaties = lijst_lezen(
        db,
        "SELECT KlantID, CASE WHEN IFNULL(Bedrijfsnaam, '') <> '' THEN Bedrijfsnaam ELSE IFNULL(VolledigeNaam, '') "
        "END AS n FROM klanten WHERE KlantID >= 1 AND VisibilityFilter IN (0, 2) ORDER BY n COLLATE NOCASE, KlantID",
        std::nullopt, [](const Stmt& s) { return Json{{"id", s.geheel(0)}, {"naam", s.tekst(1)}}; });
    if (!relaties) return fout(relaties.error());
    keuzes["relaties"] = std::move(*relaties);
    keuzes["btw"] = naar_json(btw_tarieven(db, {}));
    auto kp = teksten(db, "SELECT Naam FROM kostenplaatsen ORDER BY Code, Omschrijving");
    if (!kp) return fout(kp.error());
    keuzes["kostenplaatsen"] = std::move(*kp);
    auto wijzen = teksten(db, "SELECT Naam FROM betaalwijzen ORDER BY ID");
    keuzes["wijzen"] = wijzen ? std::move(*wijzen) : Json::array();
    return keuzes;
}

Uitkomst<Json> kop_lezen(Db& db, std::int64_t id) {
    // The CASE tests the joined row first, so an expense without a contact, or with one that is
    // gone, gets an empty name while klantId still shows the stored value.
    auto s = een_rij(db,
        "SELECT u.ID, u.CompanyID, u.Datum, u.Titel, u.IsBetaald, u.KlantID, "
        "CASE WHEN k.KlantID IS NULL THEN '' WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam "
        "ELSE IFNULL(k.VolledigeNaam, '') END, u.GewijzigdOp, u.GewijzigdDoor, "
        "(SELECT COUNT(*) FROM uitgavebijlagen b WHERE b.UitgaveID = u.ID), u.ProjectID "
        "FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = u.KlantID WHERE u.ID = ?1",
        id, BESTAAT_NIET);
    if (!s) return fout(s.error());
    // The columns are read by position, so a change in the SELECT has to be repeated in these
    // numbers.
    return Json{{"id", s->geheel(0)},          {"bedrijf", null_of(*s, 1)},
                {"datum", s->tekst(2)},        {"titel", s->tekst(3)},
                {"betaald", s->geheel(4) == 1}, {"klantId", null_of(*s, 5)},
                {"relatie", s->tekst(6)},      {"gewijzigdOp", s->is_null(7) ? Json() : Json(s->tekst(7))},
                {"gewijzigdDoor", s->tekst(8)}, {"bijlagen", s->geheel(9)},
                {"projectId", null_of(*s, 10)}};
}

Uitkomst<Json> regels_lezen(Db& db, std::int64_t id) {
    // The LEFT JOIN keeps a line without a cost centre. The two totals come from the table as they
    // stand: the INSERT in uitgave_opslaan does not name them.
    return lijst_lezen(
        db,
        "SELECT r.Omschrijving, IFNULL(kp.Naam, ''), r.BetaaldVia, r.Aantal, r.PrijsExclBTW, r.BtwPercentage, "
        "r.IsBtwAftrekbaar, r.TotaalExclBTW, r.TotaalInclBTW FROM uitgaveregels r "
        "LEFT JOIN kostenplaatsen kp ON kp.ID = r.KostenplaatsID WHERE r.UitgaveID = ?1 ORDER BY r.Volgorde, r.ID",
        id, [](const Stmt& s) {
            return Json{{"omschrijving", s.tekst(0)}, {"kostenplaats", s.tekst(1)}, {"via", s.tekst(2)},
                        {"aantal", s.getal(3)},        {"prijsExcl", s.getal(4)},    {"btw", s.getal(5)},
                        {"aftrekbaar", s.geheel(6) == 1}, {"excl", s.getal(7)},      {"incl", s.getal(8)}};
        });
}

Uitkomst<Json> bijlagen_lezen(Db& db, std::int64_t id) {
    // Only the length of each file is read; the bytes go out one attachment at a time through
    // uitgavebijlage.
    return lijst_lezen(db,
                       "SELECT ID, Bestandsnaam, length(Data) FROM uitgavebijlagen WHERE UitgaveID = ?1 "
                       "ORDER BY Bestandsnaam COLLATE NOCASE, ID",
                       id, [](const Stmt& s) {
                           return Json{{"id", s.geheel(0)}, {"naam", s.tekst(1)}, {"grootte", s.geheel(2)}};
                       });
}

Uitkomst<Json> nieuwe_kop(Db& db) {
    auto s = db.prepare("SELECT (SELECT MIN(CompanyID) FROM company), date('now', 'localtime')");
    if (!s) return dbfout(s.error());
    // A SELECT without FROM gives exactly one row, so only the failure needs a check. Without
    // companies MIN is NULL and "bedrijf" becomes null.
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    // A new expense starts as paid and has no "gewijzigdOp", "gewijzigdDoor" or "bijlagen", unlike
    // the header that kop_lezen returns.
    return Json{{"id", nullptr},      {"bedrijf", null_of(*s, 0)}, {"datum", s->tekst(1)}, {"titel", ""},
                {"betaald", true},    {"klantId", nullptr},       {"relatie", ""},        {"projectId", nullptr}};
}

// Looks at the shape alone; datum_geldig adds the calendar.
bool is_iso_datum(std::string_view d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    for (std::size_t i = 0; i < 10; ++i)
        if (i != 4 && i != 7 && (d[i] < '0' || d[i] > '9')) return false;
    return true;
}

bool datum_geldig(Db& db, const std::string& d) {
    // The shape goes first because SQLite's date() also understands other texts, such as "now" or
    // a date with a time.
    if (!is_iso_datum(d)) return false;
    // The modifier makes SQLite count the day through, so "2024-02-30" no longer reads as itself.
    auto s = db.prepare("SELECT date(?1, '+0 days') = ?1");
    if (!s) return false;
    s->bind(1, d);
    auto r = s->stap();
    // "2024-02-30" is counted through to "2024-03-01", which differs from the input and gives 0. A
    // month 13 makes date() return NULL, hence the test for it.
    return r && *r && !s->is_null(0) && s->geheel(0) == 1;
}

// One line of the input after its checks, in the form in which uitgave_opslaan stores it.
struct Regel {
    std::string omschrijving, kostenplaats, via;
    double aantal = 0, prijs = 0, btw = 0;
    bool aftrekbaar = true;
};

// Steps that only read: the first failing check is the answer.
Uitkomst<std::vector<Regel>> regels_controleren(const Json& invoer) {
    std::vector<Regel> uit;
    // A missing "regels", or one that is no array, is treated like an empty list and ends in
    // GEEN_REGEL below.
    const Json* regels = invoer.is_object() && invoer.contains("regels") && invoer["regels"].is_array()
                             ? &invoer["regels"]
                             : nullptr;
    if (regels) {
        for (const auto& r : *regels) {
            Regel g;
            g.omschrijving = tekst_of_leeg(r, "omschrijving");
            const bool heeft_prijs = r.is_object() && r.contains("prijsExcl") && r["prijsExcl"].is_number();
            g.prijs = getal_of_nul(r, "prijsExcl");
            // A line with neither a description nor a price other than 0 is skipped without an
            // error, so the blank line that the form starts with does no harm. A price of 12.5
            // without a description is kept.
            if (g.omschrijving.empty() && !(heeft_prijs && g.prijs != 0)) continue;
            // The number counts the lines that are kept, which is also the Volgorde they are
            // stored under.
            const Invullingen n{{"n", std::to_string(uit.size() + 1)}};
            g.aantal = getal_of_nul(r, "aantal");
            if (!std::isfinite(g.aantal) || g.aantal == 0) return fout(tekst_format(AANTAL, n));
            g.btw = getal_of_nul(r, "btw");
            // Written as a negated range, so that NaN, for which each comparison is false, is
            // refused too. 0 is allowed and 100 is not.
            if (!(g.btw >= 0 && g.btw < 100)) return fout(tekst_format(BTW, n));
            if (!std::isfinite(g.prijs)) return fout(tekst_format(BEDRAG, n));
            if (tekens_tellen(g.omschrijving) > 250) return fout(tekst_format(OMSCHRIJVING, n));
            g.kostenplaats = tekst_of_leeg(r, "kostenplaats");
            // Too long a payment channel is cut to 50 characters, where too long a description is
            // refused.
            g.via = tekens_afkappen(tekst_of_leeg(r, "via"), 50);
            // Only an explicit false switches the deduction off; a missing key or another type
            // counts as deductible.
            g.aftrekbaar = !(r.is_object() && r.contains("aftrekbaar") && r["aftrekbaar"] == false);
            uit.push_back(std::move(g));
        }
    }
    if (uit.empty()) return fout(std::string(tekst(GEEN_REGEL)));
    return uit;
}

// What the choice of company decides for the lines: the exemption and the country, both needed by
// btwcode_uitgave. -1 stands for a country that is not known.
struct Bedrijf {
    std::int64_t id = 0;
    bool vrijgesteld = false;
    std::int64_t land = -1;
};

Uitkomst<Bedrijf> bedrijf_kiezen(Db& db, std::optional<std::int64_t> gevraagd) {
    // A requested company that does not exist gives way to the one with the lowest number, so the
    // only empty result is a table without companies. The country is LandID, or when that is NULL
    // or -1 the country looked up by its name, and -1 when that finds nothing either.
    auto s = een_rij(db,
        "SELECT c.CompanyID, IFNULL(c.IsVrijgesteldVanBTW, 0) <> 0, CASE WHEN c.LandID IS NOT NULL AND c.LandID <> -1 "
        "THEN c.LandID ELSE IFNULL((SELECT l.ID FROM landen l WHERE l.Landnaam = c.Land), -1) END FROM company c "
        "WHERE c.CompanyID = IFNULL((SELECT CompanyID FROM company WHERE CompanyID = ?1), "
        "(SELECT MIN(CompanyID) FROM company))",
        gevraagd, GEEN_BEDRIJF);
    if (!s) return fout(s.error());
    return Bedrijf{s->geheel(0), s->geheel(1) != 0, s->is_null(2) ? -1 : s->geheel(2)};
}

// Decides the contact in order: a positive "klantId", else the fields of a new contact, else none,
// which is a success with an empty optional. It may create a contact, so it has to run inside the
// caller's transaction.
Uitkomst<std::optional<std::int64_t>> leverancier_bepalen(Db& db, const Json& invoer, std::string_view door) {
    auto klant = arg_geheel_getal_optie(invoer, "klantId");
    if (klant && *klant > 0) {
        // The number is looked up first, so a contact deleted in the meantime gives its own
        // message and no reference to a missing row.
        if (auto s = een_rij(db, "SELECT 1 FROM klanten WHERE KlantID = ?1", *klant, RELATIE_WEG); !s)
            return fout(s.error());
        return std::optional<std::int64_t>(*klant);
    }
    if (invoer.contains("nieuweRelatie") && invoer["nieuweRelatie"].is_object()) {
        auto nieuw = leverancier_aanmaken(db, invoer["nieuweRelatie"], door);
        if (!nieuw) return fout(nieuw.error());
        return std::optional<std::int64_t>(*nieuw);
    }
    return std::optional<std::int64_t>();
}

// Removals come before additions. It needs the expense's number, so for a new expense it runs
// after the INSERT of the header.
Uitkomst<void> bijlagen_bijwerken(Db& db, const Json& invoer, std::int64_t id) {
    if (invoer.contains("bijlagenWeg") && invoer["bijlagenWeg"].is_array()) {
        for (const auto& w : invoer["bijlagenWeg"]) {
            // Wrapping the bare value in an object lets the same argument reader judge it; what is
            // no whole number is skipped.
            auto b = arg_geheel_getal_optie(Json{{"b", w}}, "b");
            if (!b) continue;
            // The second condition ties the deletion to this expense: the number of another
            // expense's attachment removes nothing.
            if (auto r = db.uitvoeren("DELETE FROM uitgavebijlagen WHERE ID = ?1 AND UitgaveID = ?2", *b, id); !r)
                return dbfout(r.error());
        }
    }
    if (invoer.contains("bijlagenNieuw") && invoer["bijlagenNieuw"].is_array()) {
        for (const auto& n : invoer["bijlagenNieuw"]) {
            // The checked name in the result, not the one sent, is used for both statements below,
            // so the replacement and the new row agree.
            auto up = upload_controleren(tekst_of_leeg(n, "naam"), tekst_of_leeg(n, "data"));
            if (!up) return fout(up.error());
            // A new file replaces one of the same name, ASCII case ignored. When one call brings
            // "Bon.pdf" and then "bon.pdf", the second remains.
            if (auto r = db.uitvoeren(
                    "DELETE FROM uitgavebijlagen WHERE UitgaveID = ?1 AND Bestandsnaam = ?2 COLLATE NOCASE", id,
                    up->naam);
                !r)
                return dbfout(r.error());
            if (auto r = db.uitvoeren("INSERT INTO uitgavebijlagen (UitgaveID, Bestandsnaam, Data) VALUES (?1, ?2, ?3)",
                                      id, up->naam, Blob{std::span<const std::uint8_t>(up->inhoud)});
                !r)
                return dbfout(r.error());
        }
    }
    return {};
}

}  // namespace

// Gives "Expense: " followed by the given text, with the word in the current language.
std::string uitgavefout(std::string_view t) { return std::string(tekst(WOORD)) + ": " + std::string(t); }

// Gives the form for one expense, or for a new one when no number is given. Both cases have the
// same four parts, so the form needs no separate path.
Uitkomst<Json> uitgave_formulier(Db& db, std::optional<std::int64_t> id) {
    auto keuzes = keuzes_lezen(db);
    if (!keuzes) return fout(keuzes.error());
    // A reference into keuzes, so the rate has to be taken from it before keuzes is moved away at
    // the end. A value that is no number falls back to 21.
    const Json& standaard = (*keuzes)["btw"]["standaard"];
    const double pct = standaard.is_number() ? standaard.get<double>() : 21.0;
    Json kop, regels, bijlagen;
    if (id) {
        auto k = kop_lezen(db, *id);
        if (!k) return fout(k.error());
        auto r = regels_lezen(db, *id);
        if (!r) return fout(r.error());
        auto b = bijlagen_lezen(db, *id);
        if (!b) return fout(b.error());
        // Moved only after the three reads have succeeded.
        kop = std::move(*k), regels = std::move(*r), bijlagen = std::move(*b);
    } else {
        auto k = nieuwe_kop(db);
        if (!k) return fout(k.error());
        kop = std::move(*k);
        // One line to start with, carrying the default payment method and rate. Its empty
        // description and price 0 make regels_controleren skip it when it is left as it is.
        regels = Json::array({Json{{"omschrijving", ""},
                                   {"kostenplaats", ""},
                                   {"via", (*keuzes)["standaardVia"]},
                                   {"aantal", 1},
                                   {"prijsExcl", 0},
                                   {"btw", pct},
                                   {"aftrekbaar", true},
                                   {"excl", 0},
                                   {"incl", 0}}});
        bijlagen = Json::array();
    }
    return Json{{"uitgave", std::move(kop)}, {"regels", std::move(regels)}, {"bijlagen", std::move(bijlagen)},
                {"keuzes", std::move(*keuzes)}};
}

// Picks the code stored with a line. The order counts: exemption or no deduction comes first, then
// the 0 rate of a known country, then the country's table of rates.
std::int64_t btwcode_uitgave(bool vrijgesteld, std::int64_t land, double pct, bool aftrekbaar) {
    if (vrijgesteld || !aftrekbaar) return 0;
    // Rates are doubles, so they are compared within a small margin instead of for equality.
    auto is = [pct](double p) { return std::fabs(pct - p) < 0.0001; };
    // Caught before the tables, so the 0 in ANDERS is reached only without a known country: land
    // -1 with 0 gives 5, land 146 with 0 gives 12.
    if (land > 0 && is(0)) return 12;
    struct Code {
        double pct;
        std::int64_t code;
    };
    static constexpr Code NL_[] = {{21, 1}, {9, 2}};
    static constexpr Code BE_[] = {{21, 1}, {12, 3}, {6, 4}};
    static constexpr Code DE_[] = {{19, 13}, {7, 14}};
    static constexpr Code ANDERS[] = {{21, 1}, {9, 2}, {12, 3}, {6, 4}, {19, 13}, {7, 14}, {0, 5}};
    // These three countries accept their own rates only; another number, -1 included, uses the
    // combined table. Land 18 with 6 gives 4, but with 9 it finds nothing and gives -1.
    std::span<const Code> rij = land == 146 ? std::span<const Code>(NL_)
                                : land == 18 ? std::span<const Code>(BE_)
                                : land == 50 ? std::span<const Code>(DE_)
                                             : std::span<const Code>(ANDERS);
    for (const auto& c : rij)
        if (is(c.pct)) return c.code;
    return -1;
}

// Creates an expense, or rewrites the one whose "id" is given. The checks that need no writing
// stand before the transaction, so plain input errors return without opening one.
Uitkomst<Json> uitgave_opslaan(Db& db, const Json& invoer, std::string_view door) {
    const std::string datum = tekst_of_leeg(invoer, "datum");
    if (!datum_geldig(db, datum)) return fout(std::string(tekst(DATUM)));
    const std::string titel = tekst_of_leeg(invoer, "titel");
    if (tekens_tellen(titel) > 255) return fout(std::string(tekst(TITEL)));
    // The lines are checked as a whole here and only written after the header, so no half set of
    // lines is started for a faulty one.
    auto regels = regels_controleren(invoer);
    if (!regels) return fout(regels.error());
    const auto id = arg_geheel_getal_optie(invoer, "id");
    // Paid unless the input explicitly says false, in line with the default of a new expense.
    const bool betaald = !(invoer.is_object() && invoer.contains("betaald") && invoer["betaald"] == false);

    // Company and contact are settled inside the transaction, as a new contact may be written
    // along with the expense and belongs to the same commit.
    Transactie t(db);
    if (t.beginfout()) return dbfout(*t.beginfout());
    auto bedrijf = bedrijf_kiezen(db, arg_geheel_getal_optie(invoer, "bedrijf"));
    if (!bedrijf) return fout(bedrijf.error());
    auto klant = leverancier_bepalen(db, invoer, door);
    if (!klant) return fout(klant.error());

    std::int64_t uitgave = 0;
    if (id) {
        // LocatieID belongs to the contact and is cleared when that changes. SQLite reads the old
        // row on the right-hand side, so the comparison still sees the former KlantID, and IS also
        // treats two NULLs as equal.
        auto r = db.uitvoeren(
            "UPDATE uitgaven SET CompanyID = ?2, Datum = ?3, Titel = ?4, IsBetaald = ?5, "
            "LocatieID = CASE WHEN KlantID IS ?6 THEN LocatieID ELSE NULL END, KlantID = ?6, "
            "GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?7 WHERE ID = ?1",
            *id, bedrijf->id, datum, titel, betaald, *klant, door);
        if (!r) return dbfout(r.error());
        // The count belongs to the last statement, so it has to be asked before the DELETE below.
        // Zero means that the expense is gone, and the save stops rather than create it anew.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(BESTAAT_NIET)));
        // Lines are replaced, not compared: the old ones go and the loop below inserts the new
        // set. A line's own ID therefore does not survive a save.
        if (auto d = db.uitvoeren("DELETE FROM uitgaveregels WHERE UitgaveID = ?1", *id); !d) return dbfout(d.error());
        uitgave = *id;
    } else {
        auto r = db.uitvoeren(
            "INSERT INTO uitgaven (CompanyID, Datum, Titel, IsBetaald, KlantID, GewijzigdOp, GewijzigdDoor) "
            "VALUES (?1, ?2, ?3, ?4, ?5, datetime('now', 'localtime'), ?6)",
            bedrijf->id, datum, titel, betaald, *klant, door);
        if (!r) return dbfout(r.error());
        // Taken directly after the INSERT, before the lines and attachments add rows of their own
        // and change the last number.
        uitgave = db.laatste_id();
    }
    // Without the key the project stays as it is, so a caller that knows nothing of projects does
    // not clear one. A number that matches no project gives NULL through the subquery.
    if (invoer.contains("projectId")) {
        // Anything but a positive integer clears the project (0 matches no row through NULLIF).
        const std::int64_t p = std::max<std::int64_t>(arg_geheel_getal_optie(invoer, "projectId").value_or(0), 0);
        if (auto r = db.uitvoeren(
                "UPDATE uitgaven SET ProjectID = (SELECT ID FROM projecten WHERE ID = NULLIF(?2, 0)) WHERE ID = ?1",
                uitgave, p);
            !r)
            return dbfout(r.error());
    }
    std::int64_t volgorde = 0;
    for (const auto& g : *regels) {
        // May add a cost centre under this name, which happens in the same transaction as the line
        // that needs it.
        auto kp = kostenplaats_zoek_of_maak(db, g.kostenplaats);
        if (!kp) return fout(kp.error());
        // An exempt company stores 0 as the rate, whatever the line asked; the same value goes
        // into the choice of the code.
        const double pct = bedrijf->vrijgesteld ? 0.0 : g.btw;
        // Volgorde runs from 1 in the order of the input, and regels_lezen sorts on it to show the
        // lines as they were entered.
        auto r = db.uitvoeren(
            "INSERT INTO uitgaveregels (UitgaveID, Volgorde, Omschrijving, KostenplaatsID, BetaaldVia, Aantal, "
            "PrijsExclBTW, BtwPercentage, IsBtwAftrekbaar, BtwCode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
            uitgave, ++volgorde, g.omschrijving, *kp, g.via, g.aantal, g.prijs, pct, g.aftrekbaar,
            btwcode_uitgave(bedrijf->vrijgesteld, bedrijf->land, pct, g.aftrekbaar));
        if (!r) return dbfout(r.error());
    }
    // From here on the number in uitgave is valid for a new and an existing expense alike, so the
    // remaining steps need not tell them apart.
    if (auto r = bijlagen_bijwerken(db, invoer, uitgave); !r) return fout(r.error());
    // Called on each save, also without "peppolInbox"; the paid state and the company chosen above
    // go along with it.
    if (auto r = peppolinbox_koppelen(db, arg_geheel_getal_optie(invoer, "peppolInbox"), uitgave, bedrijf->id, betaald);
        !r)
        return fout(r.error());
    if (auto bank = arg_geheel_getal_optie(invoer, "bankTransactie")) {
        // The callback passes the expense to peppolinbox_koppelen again, this time without an
        // inbox number, with 0 for the company and with paid set to true. bank_koppelen_uitgave
        // decides about calling it.
        auto r = bank_koppelen_uitgave(db, *bank, uitgave, [](Db& d, std::int64_t u) {
            return peppolinbox_koppelen(d, std::nullopt, u, 0, true);
        });
        if (!r) return fout(r.error());
    }
    // Everything written above becomes final here together, which is why the answer is built only
    // after it has succeeded.
    if (auto c = t.commit(); !c) return dbfout(c.error());
    return Json{{"id", uitgave}, {"nieuw", !id.has_value()}};
}

// Deletes the expense and loosens its ties to the bank and the inbox in one transaction.
Uitkomst<Json> uitgave_verwijderen(Db& db, std::int64_t id) {
    Transactie t(db);
    if (t.beginfout()) return dbfout(*t.beginfout());
    // Gets the number while the expense's row still exists, before the DELETE below.
    if (auto r = bank_status_herstellen(db, id); !r) return fout(r.error());
    if (auto r = db.uitvoeren("DELETE FROM uitgaven WHERE ID = ?1", id); !r) return dbfout(r.error());
    // Asked directly after the DELETE, before another statement changes the count. An unknown
    // number returns here, without reaching the commit.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(BESTAAT_NIET)));
    auto inbox = tabel_bestaat(db, "peppolinbox");
    if (!inbox) return fout_als(uitgavefout(inbox.error()), inbox.error());
    // The inbox table may be absent from a database, and an UPDATE on it would then fail the whole
    // deletion. Where it exists, -1 takes the place of the deleted expense's number.
    if (*inbox) {
        if (auto r = db.uitvoeren("UPDATE peppolinbox SET PaymentMasterID = -1 WHERE PaymentMasterID = ?1", id); !r)
            return fout("Inkoopfactuur: " + r.error());
    }
    if (auto c = t.commit(); !c) return dbfout(c.error());
    return Json{{"id", id}};
}

Uitkomst<Json> uitgavebijlage(Db& db, std::int64_t id) {
    auto s = een_rij(db, "SELECT Bestandsnaam, Data FROM uitgavebijlagen WHERE ID = ?1", id, BIJLAGE_WEG);
    if (!s) return fout(s.error());
    const auto data = s->blob(1);
    // The bytes travel as Base64 because a JSON string cannot hold arbitrary binary data.
    return Json{{"naam", s->tekst(0)}, {"data", base64_coderen(std::span<const std::uint8_t>(data))}};
}

Uitkomst<Json> uitgaven_lijst(Db& db) {
    // The list's rows come from one statement in date order. What they show of their lines is
    // gathered beforehand in the lines' own order, where the statement would join the grouped
    // lines through an index it builds at every call, and look up every expense's payment
    // channels again: the line sums and descriptions grouped once per expense from the lines
    // in their order, as the index uitgaveregels_lijst holds them with their totals, and
    // rounded as the list shows them; the payment channels in one walk over uitgaveregels_via,
    // already distinct and in order within each expense. All of it in one snapshot of the file.
    Leesmoment moment(db);
    // Counted from 0 in the SELECT further down, where u.ID is column 0. Inserting a column before
    // TotaalExclBTW shifts this number, VIA and the entries of EIGEN together.
    constexpr int REGELS = 9;      // TotaalExclBTW up to Omschrijvingen: the lines' figures
    // Columns 9 to 15 of the list, equal to the number of fields that the grouped query gives
    // after UitgaveID.
    constexpr int REGELVELDEN = 7;
    constexpr int VIA = 17;        // BetaaldVia
    // Both hold, for each expense number, fields already written as JSON, ready to be placed in a
    // row unchanged.
    VoorafGeschreven regels, via;
    {
        // Grouped as the lines come from uitgaveregels_lijst, in their order within each
        // expense, without sorting them once more for the grouping; a file without that index
        // sorts them first.
#define UITGAVE_REGELCIJFERS(regels)                                                                     \
    "SELECT UitgaveID, round(IFNULL(excl, 0), 2), round(IFNULL(incl, 0) - IFNULL(excl, 0), 2), "         \
    "round(IFNULL(incl, 0), 2), round(IFNULL(aincl, 0) - IFNULL(aexcl, 0), 2), IFNULL(aexcl, 0), "       \
    "IFNULL(n, 0), IFNULL(oms, '') "                                                                     \
    "FROM (SELECT UitgaveID, sum(e) AS excl, sum(i) AS incl, "                                           \
    "  sum(CASE WHEN IsBtwAftrekbaar = 1 THEN e END) AS aexcl, "                                         \
    "  sum(CASE WHEN IsBtwAftrekbaar = 1 THEN i END) AS aincl, count(*) AS n, "                          \
    "  group_concat(NULLIF(Omschrijving, ''), ' · ') AS oms "                                            \
    "  FROM (SELECT UitgaveID, IsBtwAftrekbaar, TotaalExclBTW AS e, TotaalInclBTW AS i, Omschrijving " \
    "  FROM " regels ") GROUP BY UitgaveID)"
        // Net, VAT and gross are each rounded from the unrounded sums, so they need not add up to
        // the cent: 0.004 net and 0.006 gross show as 0.00, VAT 0.00 and 0.01. NULLIF makes
        // group_concat pass over empty descriptions. ExclAftrekbaar stays unrounded.
        auto r = db.prepare(UITGAVE_REGELCIJFERS("uitgaveregels INDEXED BY uitgaveregels_lijst"));
        // INDEXED BY makes the prepare fail when the index is missing, and that failure is the
        // signal for this second form. Only when it fails too is there an error to report.
        if (!r) r = db.prepare(UITGAVE_REGELCIJFERS("uitgaveregels ORDER BY UitgaveID, Volgorde, ID"));
#undef UITGAVE_REGELCIJFERS
        if (!r) return dbfout(r.error());
        for (;;) {
            auto stap = r->stap();
            if (!stap) return dbfout(stap.error());
            if (!*stap) break;
            regels.rij(r->geheel(0));
            // Query column c is field c - 1 and list column c + 8: c = 1 is TotaalExclBTW in
            // column 9, c = 7 is Omschrijvingen in column 15. Each field has to be closed with
            // veld() before the next.
            for (int c = 1; c <= REGELVELDEN; ++c) {
                kolom_schrijven(regels.schrijver(), *r, c);
                regels.veld();
            }
        }
        regels.klaar(REGELVELDEN);
    }
    {
        // Sorted by expense and then by name, on which the loop below relies: one expense's rows
        // follow each other and equal names are neighbours. The condition also leaves out NULL.
        auto v = db.prepare(
            "SELECT UitgaveID, BetaaldVia FROM uitgaveregels WHERE BetaaldVia <> '' ORDER BY UitgaveID, BetaaldVia");
        if (!v) return dbfout(v.error());
        // The expense whose names are being gathered; empty until the first row.
        std::optional<std::int64_t> huidig;
        std::string namen, vorige;
        // Writes the finished expense. It runs when the number changes and once more after the
        // loop, and does nothing when there were no rows.
        const auto afsluiten = [&] {
            if (!huidig) return;
            via.rij(*huidig);
            tekstveld_schrijven(via.schrijver(), namen);
            via.veld();
        };
        for (;;) {
            auto stap = v->stap();
            if (!stap) return dbfout(stap.error());
            if (!*stap) break;
            const std::int64_t id = v->geheel(0);
            const std::string_view naam = v->tekst_zicht(1);
            // The rows 5 "Bank", 5 "Bank", 5 "Kas", 7 "Bank" give "Bank · Kas" for 5 and "Bank"
            // for 7. The name is not compared across expenses, because a new number starts its
            // text afresh.
            if (!huidig || *huidig != id) {
                afsluiten();
                huidig = id;
                namen.assign(naam);
            } else if (naam != vorige) {
                namen.append(" · ").append(naam);
            }
            // Copied, because the view into the statement's text ends with the next step.
            vorige.assign(naam);
        }
        // The last expense has no following number to close it, so it is written here.
        afsluiten();
        via.klaar(1);
    }
    // The stand-ins are the fields of an expense without lines.
    static constexpr int EIGEN[] = {9, 10, 11, 12, 13, 14, 15, VIA};
    // The columns in EIGEN are written by the callback, the others come straight from the row. The
    // number as second sort key orders expenses of one day, in the same way as uitgaven_eerste
    // does.
    auto t = tabel_geschreven_eigen(
        db,
        "SELECT u.ID, julianday(u.Datum) - 2415018.5 AS Datum, substr(u.Datum, 1, 4) AS Jaar, "
        "CAST(substr(u.Datum, 6, 2) AS INTEGER) AS Maand, u.Titel, u.IsBetaald AS CardStatus, "
        "CASE WHEN u.IsBetaald = 1 THEN 'Betaald' ELSE 'Open' END AS StatusText, u.KlantID, "
        "CASE WHEN k.KlantID IS NULL THEN '' WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam "
        "ELSE IFNULL(k.VolledigeNaam, '') END AS Relatie, "
        "0.0 AS TotaalExclBTW, 0.0 AS TotaalBtw, 0.0 AS TotaalInclBTW, 0.0 AS Voorbelasting, 0 AS ExclAftrekbaar, "
        "0 AS AantalRegels, '' AS Omschrijvingen, "
        "IFNULL(kp.namen, '') AS Kostenplaatsen, '' AS BetaaldVia, "
        "IFNULL(b.n, 0) AS Bijlagen, "
        "u.CompanyID, IFNULL(c.CompanyName, '') AS CompanyName, u.ProjectID "
        "FROM uitgaven u LEFT JOIN klanten k ON k.KlantID = u.KlantID "
        "LEFT JOIN company c ON c.CompanyID = u.CompanyID "
        "LEFT JOIN (SELECT UitgaveID, group_concat(Naam, ' · ') AS namen FROM (SELECT DISTINCT x.UitgaveID, y.Naam "
        "  FROM uitgaveregels x JOIN kostenplaatsen y ON y.ID = x.KostenplaatsID ORDER BY x.UitgaveID, y.Naam) "
        "  GROUP BY UitgaveID) kp ON kp.UitgaveID = u.ID "
        "LEFT JOIN (SELECT UitgaveID, count(*) AS n FROM uitgavebijlagen GROUP BY UitgaveID) b ON b.UitgaveID = u.ID "
        "ORDER BY u.Datum DESC, u.ID DESC",
        EIGEN, [&](const Stmt& s, int kolom, JsonSchrijver& w) {
            const std::int64_t id = s.geheel(0);
            // Turns the list column into a field number: 12, Voorbelasting, is field 3 of regels.
            // The channels have a single field, 0.
            const auto veld = kolom == VIA ? via.van(id, 0) : regels.van(id, static_cast<std::size_t>(kolom - REGELS));
            // Prepared text goes in as it is, since it is JSON already. Writing it as a text value
            // would quote it a second time.
            if (veld) w.ruw(*veld);
            else kolom_schrijven(w, s, kolom);
        });
    if (!t) return dbfout(t.error());
    return t;
}

namespace {

// The first screenful's rows: the list's own columns, each expense's line figures looked up
// for it alone, through the lines' index in their order as the whole list sums and joins them,
// so that a row is the same to the bit; the expense without lines gets the whole list's
// stand-ins (0.0, 0 and the empty text). The chosen expenses (`eerste`) are looked up by their
// number, never found by walking the date index whole for the order of so few.
#define VZ_REGELS_VAN_U "FROM uitgaveregels INDEXED BY uitgaveregels_lijst WHERE UitgaveID = u.ID"
// Names and order of the columns follow uitgaven_lijst, so a change there belongs here too. The
// text ends without an ORDER BY and expects a preceding WITH that defines eerste with a column ID.
// SQLite does not reorder a CROSS JOIN, so the chosen expenses stay the outer loop.
constexpr std::string_view UITGAVEN_EERSTE_KOLOMMEN =
    "SELECT u.ID, julianday(u.Datum) - 2415018.5 AS Datum, substr(u.Datum, 1, 4) AS Jaar, "
    "CAST(substr(u.Datum, 6, 2) AS INTEGER) AS Maand, u.Titel, u.IsBetaald AS CardStatus, "
    "CASE WHEN u.IsBetaald = 1 THEN 'Betaald' ELSE 'Open' END AS StatusText, u.KlantID, "
    "CASE WHEN k.KlantID IS NULL THEN '' WHEN IFNULL(k.Bedrijfsnaam, '') <> '' THEN k.Bedrijfsnaam "
    "ELSE IFNULL(k.VolledigeNaam, '') END AS Relatie, "
    "(SELECT round(IFNULL(sum(TotaalExclBTW), 0), 2) " VZ_REGELS_VAN_U ") AS TotaalExclBTW, "
    "(SELECT round(IFNULL(sum(TotaalInclBTW), 0) - IFNULL(sum(TotaalExclBTW), 0), 2) " VZ_REGELS_VAN_U ") AS TotaalBtw, "
    "(SELECT round(IFNULL(sum(TotaalInclBTW), 0), 2) " VZ_REGELS_VAN_U ") AS TotaalInclBTW, "
    "(SELECT round(IFNULL(sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalInclBTW END), 0) - "
    "IFNULL(sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalExclBTW END), 0), 2) " VZ_REGELS_VAN_U ") AS Voorbelasting, "
    "(SELECT IFNULL(sum(CASE WHEN IsBtwAftrekbaar = 1 THEN TotaalExclBTW END), 0) " VZ_REGELS_VAN_U ") AS ExclAftrekbaar, "
    "(SELECT count(*) " VZ_REGELS_VAN_U ") AS AantalRegels, "
    "(SELECT IFNULL(group_concat(NULLIF(Omschrijving, ''), ' · '), '') " VZ_REGELS_VAN_U ") AS Omschrijvingen, "
    "(SELECT IFNULL(group_concat(Naam, ' · '), '') FROM (SELECT DISTINCT y.Naam FROM uitgaveregels x JOIN "
    "kostenplaatsen y ON y.ID = x.KostenplaatsID WHERE x.UitgaveID = u.ID ORDER BY y.Naam)) AS Kostenplaatsen, "
    "(SELECT IFNULL(group_concat(BetaaldVia, ' · '), '') FROM (SELECT DISTINCT BetaaldVia FROM uitgaveregels WHERE "
    "UitgaveID = u.ID AND BetaaldVia <> '' ORDER BY BetaaldVia)) AS BetaaldVia, "
    "(SELECT count(*) FROM uitgavebijlagen WHERE UitgaveID = u.ID) AS Bijlagen, "
    "u.CompanyID, IFNULL(c.CompanyName, '') AS CompanyName, u.ProjectID "
    "FROM eerste e CROSS JOIN uitgaven u ON u.ID = e.ID LEFT JOIN klanten k ON k.KlantID = u.KlantID "
    "LEFT JOIN company c ON c.CompanyID = u.CompanyID ";
#undef VZ_REGELS_VAN_U

// The tab's choice of rows: the dates of the period (?2 up to ?3, texts compared with the
// stored "YYYY-MM-DD", the bounds of a year "YYYY", of a month "YYYY-MM") and the status.
struct UitgavenKeuze {
    // Without a year van and tot stay empty and are not used.
    std::optional<std::string> jaar;  // none: all years
    std::string van, tot;
    // Goes into the SQL as text and not as a bound value, so it must remain one of the constants
    // set in keuze_lezen. It starts with " AND ", five characters that uitgaven_eerste cuts off
    // for its totals.
    const char* status = "";          // a fixed condition on u.IsBetaald, empty for all
};

// A missing key and a value that is no text both give "", so the caller handles them as not given.
std::string arg_tekst_of(const Json& args, const char* sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Uitkomst<UitgavenKeuze> keuze_lezen(Db& db, const Json& args) {
    UitgavenKeuze k;
    const std::string filter = arg_tekst_of(args, "filter");
    // Open is everything that is not exactly 1, so an expense with NULL as its state counts as
    // open and falls under one of the two filters.
    if (filter == "betaald") k.status = " AND u.IsBetaald = 1";
    else if (filter == "open") k.status = " AND u.IsBetaald IS NOT 1";
    std::string jaar = arg_tekst_of(args, "jaar");
    const bool vier_cijfers = jaar.size() == 4 && std::all_of(jaar.begin(), jaar.end(), [](char c) { return c >= '0' && c <= '9'; });
    // All years: the status chosen above still holds, the period is left out of account.
    if (jaar == "alle") return k;
    // Any other text than four digits counts as no choice.
    if (!vier_cijfers) {
        // The newest year that has expenses, as the tab takes it before the user chose one.
        auto s = db.prepare("SELECT substr(MAX(Datum), 1, 4) FROM uitgaven");
        if (!s) return dbfout(s.error());
        auto r = s->stap();
        if (!r) return dbfout(r.error());
        // MAX over an empty table gives a row with NULL, so it is this test that recognises a
        // database without expenses.
        if (!*r || s->is_null(0)) return k;
        jaar = s->tekst(0);
    }
    // The whole year unless the period below names a valid quarter or month.
    int van = 1, tot = 12;
    const std::string periode = arg_tekst_of(args, "periode");
    // Reads the digits from a position on; 0 stands for nothing there or another character, and no
    // period accepts it. The test on 12 keeps n at 129 at most, so a long row of digits cannot
    // overflow.
    auto getal = [&](std::size_t vanaf) {
        int n = 0;
        for (std::size_t i = vanaf; i < periode.size(); ++i) {
            if (periode[i] < '0' || periode[i] > '9' || n > 12) return 0;
            n = n * 10 + (periode[i] - '0');
        }
        return periode.size() > vanaf ? n : 0;
    };
    // "q2" gives months 4 to 6 and "m7" gives 7 to 7. "q5" or "m13" matches neither branch and
    // leaves the whole year.
    if (periode.starts_with('q') && getal(1) >= 1 && getal(1) <= 4) van = 3 * getal(1) - 2, tot = van + 2;
    else if (periode.starts_with('m') && getal(1) >= 1 && getal(1) <= 12) van = tot = getal(1);
    const int j = std::stoi(jaar);
    // The lower bound is included and the upper one is not. For the second quarter of 2024 they
    // are "2024-04" and "2024-07": "2024-04-01" sorts after its own prefix and "2024-06-30" before
    // the upper bound.
    k.van = fmt::format("{:04}-{:02}", j, van);
    // A period that ends in December runs up to the next year, "2025" for 2024, as there is no
    // month 13 to name.
    k.tot = tot == 12 ? fmt::format("{:04}", j + 1) : fmt::format("{:04}-{:02}", j, tot + 1);
    k.jaar = std::move(jaar);
    return k;
}

std::string periode_voorwaarde(const UitgavenKeuze& k) {
    // Without a year the condition still mentions ?2 and ?3, which are then bound as NULL and make
    // it true. The parameters thus stay the same in both cases.
    return k.jaar ? "u.Datum >= ?2 AND u.Datum < ?3" : "?2 IS NULL AND ?3 IS NULL";
}

}  // namespace

Uitkomst<Json> uitgaven_eerste(Db& db, std::int64_t eerste, const Json& args) {
    // Keeps the queries below on one state of the database, so that rows, counts and sums belong
    // together.
    Leesmoment moment(db);
    auto keuze = keuze_lezen(db, args);
    if (!keuze) return fout(keuze.error());
    const Json van = keuze->jaar ? Json(keuze->van) : Json(), tot = keuze->jaar ? Json(keuze->tot) : Json();
    // Through the date index from the newest, up to the screenful.
    const std::string sql = std::string("WITH eerste AS (SELECT u.ID FROM uitgaven u INDEXED BY uitgaven_datum WHERE ") + periode_voorwaarde(*keuze) +
                            keuze->status + " ORDER BY u.Datum DESC, u.ID DESC LIMIT ?1) " +
                            std::string(UITGAVEN_EERSTE_KOLOMMEN) +
                            "ORDER BY u.Datum DESC, u.ID DESC";
    // A negative LIMIT means no limit in SQLite, so a negative request is raised to 0 and gives no
    // rows. The order of the values matches ?1, ?2 and ?3.
    auto t = tabel_opvragen_params(db, sql, {Json(std::max<std::int64_t>(eerste, 0)), van, tot});
    if (!t) return dbfout(t.error());
    // Turned into a plain value, to which the year and the totals can be added as keys.
    auto uit = tabel_naar_waarde(*t);
    if (!uit) return uit;
    // No year asked and none with expenses: none to name (the tab takes its current one).
    (*uit)["jaar"] = keuze->jaar ? Json(*keuze->jaar) : arg_tekst_of(args, "jaar") == "alle" ? Json("alle") : Json();
    // Only a real true asks for the totals; without it the extra queries are spared.
    const bool totalen = args.is_object() && args.value("totalen", Json()).is_boolean() && args["totalen"].get<bool>();
    if (!totalen) return uit;

    // Every expense of the period once, in the date index's order, with its figures rounded as
    // its row shows them; the sums over those of the status asked, the counts over each status.
    const std::string status = *keuze->status ? std::string(keuze->status).substr(5) : "1";
    // TOTAL gives 0.0 where SUM gives NULL, so a period without expenses yields zeros. The LEFT
    // JOIN keeps an expense without lines in the count. The status is applied outside the
    // subquery, so that the counts for all and for paid still see the whole period.
    auto s = db.prepare(
        "SELECT count(*), TOTAL(IsBetaald = 1), TOTAL(CASE WHEN " + status + " THEN 1 END), "
        "TOTAL(CASE WHEN " + status + " THEN e END), TOTAL(CASE WHEN " + status + " THEN b END), "
        "TOTAL(CASE WHEN " + status + " THEN i END), TOTAL(CASE WHEN " + status + " THEN vb END), "
        "TOTAL(CASE WHEN " + status + " THEN ea END) FROM (SELECT u.IsBetaald, "
        "round(IFNULL(sum(r.TotaalExclBTW), 0), 2) AS e, "
        "round(IFNULL(sum(r.TotaalInclBTW), 0) - IFNULL(sum(r.TotaalExclBTW), 0), 2) AS b, "
        "round(IFNULL(sum(r.TotaalInclBTW), 0), 2) AS i, "
        "round(IFNULL(sum(CASE WHEN r.IsBtwAftrekbaar = 1 THEN r.TotaalInclBTW END), 0) - "
        "IFNULL(sum(CASE WHEN r.IsBtwAftrekbaar = 1 THEN r.TotaalExclBTW END), 0), 2) AS vb, "
        "IFNULL(sum(CASE WHEN r.IsBtwAftrekbaar = 1 THEN r.TotaalExclBTW END), 0) AS ea "
        "FROM uitgaven u INDEXED BY uitgaven_datum LEFT JOIN uitgaveregels r INDEXED BY uitgaveregels_lijst ON "
        "r.UitgaveID = u.ID WHERE " + periode_voorwaarde(*keuze) + " GROUP BY u.Datum, u.ID) u");
    if (!s) return dbfout(s.error());
    // Numbering starts at 2 because the period's condition is shared with the query for the rows,
    // where ?1 is the limit.
    s->bind_json(2, van);
    s->bind_json(3, tot);
    // An aggregate without GROUP BY at the outer level gives exactly one row, so only the failure
    // is checked.
    auto r = s->stap();
    if (!r) return dbfout(r.error());
    // TOTAL returns a floating-point number, hence the cast. Open is the remainder, which puts
    // NULL states there, just as the filter does.
    const std::int64_t alle = s->geheel(0), betaald = static_cast<std::int64_t>(s->getal(1));
    (*uit)["aantal"] = static_cast<std::int64_t>(s->getal(2));
    (*uit)["aantallen"] = {{"alle", alle}, {"betaald", betaald}, {"open", alle - betaald}};
    (*uit)["sommen"] = {{"TotaalExclBTW", s->getal(3)}, {"TotaalBtw", s->getal(4)}, {"TotaalInclBTW", s->getal(5)},
                        {"Voorbelasting", s->getal(6)}, {"ExclAftrekbaar", s->getal(7)}};
    // The years, newest first, each found in the date index from the one after it.
    auto jaren = teksten(db,
                         "WITH RECURSIVE j(y) AS (SELECT substr(MAX(Datum), 1, 4) FROM uitgaven UNION ALL SELECT (SELECT "
                         "substr(MAX(Datum), 1, 4) FROM uitgaven WHERE Datum < j.y) FROM j WHERE j.y IS NOT NULL) "
                         "SELECT y FROM j WHERE y IS NOT NULL");
    // teksten has already put the prefix before the error. Each step of the query takes the newest
    // date before the year just found, so with expenses in 2024 and 2021 alone it gives these two
    // and skips the gap; the NULL after the oldest ends it.
    if (!jaren) return fout(jaren.error());
    (*uit)["jaren"] = std::move(*jaren);
    return uit;
}

}  // namespace vz
