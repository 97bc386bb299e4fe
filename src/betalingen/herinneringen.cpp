/*
 * Works out which unpaid invoices are due for their next reminder step and records a step once its
 * letter has gone out. The schedule from config and the newest logged step per invoice are read
 * first; beurt_van then judges each row of the open-invoice query against them, so the full list,
 * the plain count and the count in parts share one rule. Where the factuurstand view has a known
 * form, its state is read for a preselected set of handles passed as a JSON parameter.
 * Registration checks inside its own transaction that the invoice is still open before it books
 * the step. The connection is the state shared by these functions, and the schedule is read again
 * on each call.
 */
#include "betalingen/herinneringen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "db/db.h"
#include "document/formaat.h"
#include "document/rijke_tekst.h"
#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "klant/klant.h"
#include "mail/algemeen.h"
#include "mail/instellingen.h"
#include "betalingen/betalingen.h"
#include "betalingen/herinnerteksten.h"
#include "verkoop/documentopslag.h"
#include "verkoop/factuurstand_bron.h"

namespace vz {

namespace {

constexpr Drietal SCHEMA_FOUT{"Herinneringsschema opslaan: {e}", "Saving reminder schedule: {e}",
                              "Mahnplan speichern: {e}"};
constexpr Drietal CONFIG_LEEG{"Er zijn nog geen instellingen (tabel config is leeg).",
                              "There are no settings yet (table config is empty).",
                              "Es gibt noch keine Einstellungen (Tabelle config ist leer)."};
constexpr Drietal LIJST_FOUT{"Herinneringen: {e}", "Reminders: {e}", "Mahnungen: {e}"};
constexpr Drietal ONBEKENDE_STAP{"Onbekende stap of datum.", "Unknown step or date.",
                                 "Unbekannter Schritt oder unbekanntes Datum."};
constexpr Drietal NIET_MEER_OPEN_REGISTRATIE{
    "Deze factuur staat niet meer open (intussen betaald, gecrediteerd of op een andere status gezet). De brief is "
    "wel gemaakt, maar de stap staat niet op de factuur.",
    "This invoice is no longer outstanding (paid, credited or set to another status in the meantime). The letter "
    "was created, but the step has not been recorded on the invoice.",
    "Diese Rechnung ist nicht mehr offen (inzwischen bezahlt, gutgeschrieben oder auf einen anderen Status gesetzt). "
    "Das Schreiben wurde erstellt, aber der Schritt wurde nicht auf der Rechnung vermerkt."};
constexpr Drietal REGISTRATIE_FOUT{"Herinnering registreren: {e}", "Registering reminder: {e}",
                                   "Mahnung erfassen: {e}"};
constexpr Drietal UITERLIJK{"Uiterlijk betalen op {d}", "Pay no later than {d}", "Zahlbar spätestens am {d}"};
constexpr Drietal GEEN_NL_TEKSTEN{"Er zijn geen Nederlandse teksten (reportlanguage) om bij te werken.",
                                  "There are no Dutch texts (reportlanguage) to update.",
                                  "Es gibt keine niederländischen Texte (reportlanguage) zum Aktualisieren."};
constexpr Drietal STANDAARD_FOUT{"Standaardteksten: {e}", "Standard texts: {e}", "Standardtexte: {e}"};

// The index is the step number. Slot 0 doubles as the name for "no next step", which is what
// volgende = 0 after step 3 looks up.
constexpr std::array<Drietal, 4> STAPNAMEN{{
    {"Uit handen geven", "Hand over to collection", "An Inkasso übergeben"},
    {"Herinnering", "Reminder", "Zahlungserinnerung"},
    {"Aanmaning", "Payment demand", "Mahnung"},
    {"Ingebrekestelling", "Notice of default", "Inverzugsetzung"},
}};

std::string fout_met(const Drietal& d, const std::string& e) { return tekst_format(d, {{"e", e}}); }

// A schedule value: a number cut toward zero (saturating), nothing otherwise.
std::optional<std::int64_t> schema_getal(const Json& args, std::string_view sleutel) {
    auto g = arg_geheel_getal(args, sleutel);
    if (!g) return std::nullopt;
    return *g;
}

// The fraction of a day number is its time of day. Floor, unlike a plain cast, also drops it
// downward for negative numbers: -0.5 becomes -1, not 0.
std::int64_t dag_van_dagnummer(double dagnummer) {
    return static_cast<std::int64_t>(std::floor(dagnummer)) - DAGNUMMER_1970;
}

std::string bedrag_tekst(double x, std::string_view symbool) { return bedrag_met_valuta(x, symbool); }

}  // namespace

std::string mailmethode(Db& db) {
    auto s = mail_instellingen_lezen(db);
    if (!s) return "mailprogramma";
    return s->methode == 1 ? "smtp" : s->methode == 5 ? "veldorix" : "mailprogramma";
}

std::int64_t termijn_van_stap(const HerinneringSchema& s, std::int64_t stap) {
    return stap == 2 ? s.aanmaning : stap == 3 ? s.ingebreke : s.herinnering;
}

HerinneringSchema herinner_schema_lezen(Db& db) {
    HerinneringSchema s;
    auto q = db.prepare(
        "SELECT IFNULL(HerinnerDagenNaVerval, 0), IFNULL(HerinnerTermijnHerinnering, 0), "
        "IFNULL(HerinnerTermijnAanmaning, 0), IFNULL(HerinnerTermijnIngebreke, 0) FROM config LIMIT 1");
    // On each early return s still holds the defaults of the struct, so a caller cannot tell a
    // failed read from a default schedule.
    if (!q) return s;
    auto r = q->stap();
    if (!r || !*r) return s;
    const std::int64_t d = q->geheel(0), h = q->geheel(1), a = q->geheel(2), i = q->geheel(3);
    // Zero is taken by "not set", so a wait of no days is stored as a negative number: 0 reads as
    // 7, -1 reads as 0, and 5 stays 5.
    s.dagen_na_verval = d == 0 ? 7 : d < 0 ? 0 : d;
    s.herinnering = h > 0 ? h : 7;
    // The minimum is applied on reading as well as on saving, so a 10 that reached the table some
    // other way still counts as 14.
    s.aanmaning = a > 0 ? std::max(a, MIN_AANMANING) : MIN_AANMANING;
    s.ingebreke = i > 0 ? i : 7;
    return s;
}

// The version stamp is computed over this object, on reading and again on saving. A field added
// here therefore becomes part of what the stamp compares.
Json schema_json(const HerinneringSchema& s) {
    return Json{{"dagenNaVerval", s.dagen_na_verval},
                {"herinnering", s.herinnering},
                {"aanmaning", s.aanmaning},
                {"ingebreke", s.ingebreke},
                {"minAanmaning", MIN_AANMANING}};
}

std::optional<std::int64_t> herinner_dag(std::string_view t) {
    // The length check covers the fixed positions read below, up to index 9. Text after that, such
    // as a time of day, is ignored.
    if (t.size() < 10 || t[4] != '-') return std::nullopt;
    // Digits are tested one by one, so a sign or a space makes the whole date unreadable instead
    // of being skipped.
    auto getal = [&](std::size_t van, std::size_t n) -> std::optional<std::int64_t> {
        std::int64_t w = 0;
        for (std::size_t i = van; i < van + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            w = w * 10 + (t[i] - '0');
        }
        return w;
    };
    auto j = getal(0, 4), m = getal(5, 2), d = getal(8, 2);
    if (!j || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    return dagen_sinds_1970(*j, static_cast<unsigned>(*m), static_cast<unsigned>(*d));
}

std::string dag_iso(std::int64_t dag) {
    auto k = datum_van_dagen(dag);
    return fmt::format("{:04}-{:02}-{:02}", k.jaar, k.maand, k.dag);
}

std::string dag_nl(std::int64_t dag) {
    auto k = datum_van_dagen(dag);
    return fmt::format("{:02}-{:02}-{:04}", k.dag, k.maand, k.jaar);
}

Uitkomst<std::int64_t> vandaag_lezen(Db& db) {
    auto s = db.prepare("SELECT date('now', 'localtime')");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row and an unreadable text both end up as an empty value here, and share the one message
    // below.
    auto dag = *r ? herinner_dag(s->tekst(0)) : std::nullopt;
    if (!dag) return fout(std::string("Datum van vandaag onbekend."));
    return *dag;
}

// With a term of 14, a demand made on day 100 must be paid by day 116. The two extra days keep the
// demand's own sentence, at least fourteen days after receipt, true for a letter that arrives up
// to day 102. historie_lezen adds the same 2 when it rebuilds a missing date, so the two must
// change together.
std::string uiterste_betaaldatum(const HerinneringSchema& s, std::int64_t vandaag, std::int64_t stap) {
    return dag_iso(vandaag + termijn_van_stap(s, stap) + 2);
}

double incassokosten(double a) {
    // Written as a negated comparison so that NaN also returns 0, just as zero and negative
    // amounts do.
    if (!(a > 0)) return 0;
    struct Schijf {
        double breedte, deel;
    };
    // Each rate applies only to the slice of the amount inside its band. For 3000 that is 2500 *
    // 0.15 + 500 * 0.10 = 425. The last band is infinite, so whatever is left always fits in it.
    constexpr Schijf schijven[] = {{2500, 0.15},
                                   {2500, 0.10},
                                   {5000, 0.05},
                                   {190000, 0.01},
                                   {std::numeric_limits<double>::infinity(), 0.005}};
    double rest = a, k = 0;
    for (const auto& s : schijven) {
        const double stuk = std::min(rest, s.breedte);
        k += stuk * s.deel;
        rest -= stuk;
        if (rest <= 0) break;
    }
    // The minimum holds for any positive amount: 100 gives 15 and is raised to 40. The maximum is
    // reached at 1,000,000, where the bands add up to 2775 + 4000 = 6775.
    k = std::clamp(k, 40.0, 6775.0);
    // Rounds half a cent up. The tiny addition catches products that binary arithmetic leaves just
    // under the half: 266.70 * 0.15 should be 40.005 and has to become 40.01, not 40.00.
    return std::floor(k * 100 + 0.5 + 0.000000001) / 100;
}

std::string herinneringsstap_naam(Taal taal, std::int64_t stap) {
    // The range test keeps any step number inside the array of four.
    return tekst_in_taal(taal, STAPNAMEN[(stap >= 1 && stap <= 3) ? stap : 0]);
}

Json herinnering_schema(Db& db) {
    Json j = schema_json(herinner_schema_lezen(db));
    // The right-hand side is evaluated first, so the stamp covers the object without a versie key.
    // That is the same object herinnering_schema_opslaan compares with; stamping after the key was
    // added would make every save look outdated.
    j["versie"] = versie_stempel(j);
    return j;
}

Uitkomst<Json> herinnering_schema_opslaan(Db& db, const Json& args) {
    // A schedule read before another save of it (elsewhere) would write that save over.
    if (auto v = versie_nagaan(args, schema_json(herinner_schema_lezen(db))); !v) return fout(v.error());
    // A missing value stays 0, which reads back as the default of 7. A given value below 1 becomes
    // -1, the stored form of no waiting days.
    std::int64_t d = 0;
    if (auto v = schema_getal(args, "dagenNaVerval")) d = *v < 1 ? -1 : *v;
    // Unlike the waiting days, a missing or too small term is stored as its lowest allowed value,
    // 1 here and MIN_AANMANING for the demand, so no 0 is written that would read back as the
    // default.
    const std::int64_t h = std::max<std::int64_t>(schema_getal(args, "herinnering").value_or(1), 1);
    const std::int64_t a = std::max<std::int64_t>(schema_getal(args, "aanmaning").value_or(MIN_AANMANING), MIN_AANMANING);
    const std::int64_t i = std::max<std::int64_t>(schema_getal(args, "ingebreke").value_or(1), 1);
    // An UPDATE on an empty table succeeds without changing anything, so the row count is checked
    // first to give a clear message instead of a save that did nothing.
    auto n = db.prepare("SELECT COUNT(*) FROM config");
    if (!n) return fout(fout_met(SCHEMA_FOUT, n.error()));
    auto r = n->stap();
    if (!r) return fout(fout_met(SCHEMA_FOUT, r.error()));
    if (!*r || n->geheel(0) == 0) return fout(std::string(tekst(CONFIG_LEEG)));
    if (auto u = db.uitvoeren("UPDATE config SET HerinnerDagenNaVerval = ?1, HerinnerTermijnHerinnering = ?2, "
                              "HerinnerTermijnAanmaning = ?3, HerinnerTermijnIngebreke = ?4",
                              d, h, a, i);
        !u)
        return fout(fout_met(SCHEMA_FOUT, u.error()));
    // Reads the stored row back, so the answer carries the new stamp and the caller can save again
    // without a separate read.
    return herinnering_schema(db);
}

namespace {

// The last reminder step of an invoice: the day it was made and its final payment date.
struct Laatste {
    std::int64_t dag = 0, uiterste = 0;
};
using Historie = std::unordered_map<std::int64_t, Laatste>;

// The whole history once, the newest row of each invoice winning.
Uitkomst<Historie> historie_lezen(Db& db, const HerinneringSchema& schema) {
    Historie historie;
    auto s = db.prepare(
        "SELECT CardsHandle, Category, EventDate, ExtraInfo FROM cardactionlog WHERE Category IN (1, 2, 3) AND "
        "CardsHandle IS NOT NULL ORDER BY EventDate, UniquePK");
    if (!s) return fout(fout_met(LIJST_FOUT, s.error()));
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(fout_met(LIJST_FOUT, r.error()));
        if (!*r) break;
        // SQLite columns can hold any type. An EventDate that is not numeric counts as day number
        // 0 instead of failing the whole list.
        const auto soort = s->soort(2);
        const double nummer = (soort == Kolomsoort::geheel || soort == Kolomsoort::getal) ? s->getal(2) : 0.0;
        Laatste l;
        l.dag = dag_van_dagnummer(nummer);
        // ExtraInfo is expected to start with the final payment date. Without one the date is
        // rebuilt from the log day and today's schedule, so a later change of the terms also moves
        // these rebuilt dates.
        if (auto u = herinner_dag(s->tekst_zicht(3))) l.uiterste = *u;
        else l.uiterste = l.dag + termijn_van_stap(schema, s->geheel(1)) + 2;
        // Each later row overwrites the earlier one, so the ORDER BY decides which wins; UniquePK
        // settles steps logged at the same EventDate.
        historie[s->geheel(0)] = l;
    }
    return historie;
}

// The open invoices a reminder can go to, in due-date order, their state read from `stand` (the
// view factuurstand, a table of the same rows that a caller built from it, or the view's own
// rows of the invoices that may be open, see stand_van).
// The list reads the documents in due-date order; a count (`tellen`) needs no order. Both start
// from the rows of `stand` when those are few beside all documents (`stand_eerst`).
std::string open_facturen_sql(std::string_view stand, bool stand_eerst, bool tellen) {
    // `stand` is pasted into the FROM clause, so it must be a table name or a bracketed subquery.
    // beurt_van and herinneringen_lijst read the columns by position: adding one in the middle
    // shifts theirs. The LEFT JOIN keeps invoices whose customer is gone, which column 10 reports.
    // In SQLite, CROSS JOIN fixes the join order, so the rows of `stand` drive the loop and cards
    // is looked up for each.
    return fmt::format(
        "SELECT c.CardsHandle, IFNULL(c.FullCardID, ''), IFNULL(c.CardDatum, ''), IFNULL(c.VervalDatum, ''), "
        "f.Openstaand, c.KlantID, CASE WHEN TRIM(IFNULL(k.Bedrijfsnaam, '')) = '' THEN IFNULL(k.VolledigeNaam, '') "
        "ELSE k.Bedrijfsnaam END, IFNULL(c.HerinneringSeverity, 0), IFNULL(c.Valuta, ''), c.CardStatus, "
        "k.KlantID IS NOT NULL FROM {} "
        "LEFT JOIN klanten k ON k.KlantID = c.KlantID WHERE "
        "c.CardType = 0 AND f.Openstaand > 0 AND c.KlantID > 0 AND c.CardStatus IN (0, 9, 10, 11, 12, 13) AND NOT "
        "EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle){}",
        stand_eerst ? fmt::format("{} f CROSS JOIN cards c ON c.CardsHandle = f.CardsHandle", stand)
                    : fmt::format("cards c JOIN {} f ON f.CardsHandle = c.CardsHandle", stand),
        tellen ? "" : " ORDER BY c.VervalDatum, c.CardsHandle");
}

// Where the open invoices' state is read from. The view itself groups the payments of every
// document of the file, paid or not, before the few open ones are kept; its own rows of the
// invoices that may be open (?1, mogelijk_open_facturen: a little wider than those a reminder
// can go to, which open_facturen_sql then chooses) are the same rows at a fraction of the
// cost. A view of another form is read as it is.
struct Stand {
    // `bron` is the text for the FROM clause. `eerst` says whether its rows should drive the join.
    // `handles` is the JSON list for ?1, and is set only when `bron` contains that parameter.
    std::string bron;
    bool eerst = true;
    std::optional<std::string> handles;
};
Uitkomst<Stand> stand_van(Db& db, std::string_view stand) {
    // A table supplied by the caller is used under its own name, with no parameter to bind.
    if (stand != "factuurstand") return Stand{std::string(stand), true, std::nullopt};
    auto b = factuurstand_bron(db, "c.CardsHandle IN (SELECT value FROM json_each(?1))");
    // The view could not be turned into a filtered source, so it is read whole, and the list
    // starts from cards instead.
    if (!b) return Stand{std::string(stand), false, std::nullopt};
    auto handles = mogelijk_open_facturen(db);
    if (!handles) return fout(handles.error());
    return Stand{std::move(*b), true, std::move(*handles)};
}

// The statement of the open invoices over `stand`, its handles bound.
Uitkomst<Stmt> open_facturen(Db& db, const Stand& stand, bool tellen) {
    // A count lets the state rows drive the join whatever `eerst` says, since it has no due-date
    // order to keep.
    auto s = db.prepare(open_facturen_sql(stand.bron, tellen || stand.eerst, tellen));
    if (!s) return fout(s.error());
    if (stand.handles) s->bind(1, *stand.handles);
    return s;
}

// Where an open invoice (a row of open_facturen_sql) stands in the schedule on `vandaag`.
struct Beurt {
    // `v` is the due day, `laatste` the last step taken (0 to 3), `volgende` the next one (0 when
    // none is left) and `vanaf` the first day that next step may be made. `h` points into the
    // Historie passed to beurt_van, which must outlive this struct.
    std::int64_t v = 0, laatste = 0, volgende = 0, vanaf = 0;
    Historie::const_iterator h;
    bool aan_de_beurt = false;
};

Beurt beurt_van(const Stmt& s, const HerinneringSchema& schema, const Historie& historie, std::int64_t vandaag) {
    Beurt b;
    // The due day falls back to the invoice date and then to today. With today as due day the test
    // for lateness below fails, so an invoice without any readable date is listed but never due.
    b.v = vandaag;
    if (auto d = herinner_dag(s.tekst_zicht(3))) b.v = *d;
    else if (auto d2 = herinner_dag(s.tekst_zicht(2))) b.v = *d2;
    const std::int64_t ernst = s.soort(7) == Kolomsoort::geheel ? s.geheel(7) : 0;
    // Severities outside the steps are pulled to the nearest end: 5 counts as step 3, after which
    // no step follows, and -1 as none taken.
    b.laatste = std::clamp<std::int64_t>(ernst, 0, 3);
    b.volgende = b.laatste == 3 ? 0 : b.laatste + 1;
    b.h = historie.find(s.geheel(0));
    b.vanaf = vandaag;
    // Before the first step the wait runs from the due day: due on day 100 with 7 days gives day
    // 107. After a step it runs to the day after that letter's final date, so 116 gives 117. A
    // step without a log row leaves `vanaf` at today, which allows the next step at once.
    if (b.laatste == 0) b.vanaf = b.v + schema.dagen_na_verval;
    else if (b.h != historie.end()) b.vanaf = b.h->second.uiterste + 1;
    // The separate check on `v` matters when the schedule has no waiting days: `vanaf` is then the
    // due day itself, on which the invoice is not yet late.
    b.aan_de_beurt = b.volgende != 0 && b.v < vandaag && b.vanaf <= vandaag;
    return b;
}

}  // namespace

namespace {

// The due ones of the open invoices over `bron`, with the schedule and history read now.
Uitkomst<std::int64_t> aan_de_beurt_tellen(Db& db, std::int64_t vandaag, const Stand& bron) {
    const HerinneringSchema schema = herinner_schema_lezen(db);
    auto historie = historie_lezen(db, schema);
    // This error already carries the list prefix from historie_lezen, so it is passed on as it is;
    // the errors of open_facturen come without one and get it below.
    if (!historie) return fout(historie.error());
    auto s = open_facturen(db, bron, true);
    if (!s) return fout(fout_met(LIJST_FOUT, s.error()));
    std::int64_t n = 0;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(fout_met(LIJST_FOUT, r.error()));
        if (!*r) break;
        if (beurt_van(*s, schema, *historie, vandaag).aan_de_beurt) ++n;
    }
    return n;
}

}  // namespace

Uitkomst<std::int64_t> herinneringen_aan_de_beurt(Db& db, std::int64_t vandaag, std::string_view stand) {
    auto bron = stand_van(db, stand);
    if (!bron) return fout(fout_met(LIJST_FOUT, bron.error()));
    return aan_de_beurt_tellen(db, vandaag, *bron);
}

Uitkomst<Json> herinneringen_lijst(Db& db, std::int64_t vandaag) {
    const HerinneringSchema schema = herinner_schema_lezen(db);
    auto gelezen = historie_lezen(db, schema);
    if (!gelezen) return fout(gelezen.error());
    const Historie& historie = *gelezen;

    // The customer's invoice address, as the customer's card gives it: nothing for a customer
    // that is gone. Only the addresses are read, not the whole card.
    std::unordered_map<std::int64_t, std::string> adressen;
    auto adres_van = [&](std::int64_t klant, bool bestaat) -> const std::string& {
        // One lookup per customer, however many invoices they have. An empty result, also from a
        // failed read, is remembered too, so it is not tried again for the next row.
        auto [it, nieuw] = adressen.try_emplace(klant);
        if (nieuw && bestaat)
            if (auto e = klant_emails_lezen(db, klant))
                it->second = std::string(witruimte_bijknippen(klant_factuuremail(*e)));
        return it->second;
    };

    Json rijen = Json::array();
    {
        auto bron = stand_van(db, "factuurstand");
        if (!bron) return fout(fout_met(LIJST_FOUT, bron.error()));
        auto s = open_facturen(db, *bron, false);
        if (!s) return fout(fout_met(LIJST_FOUT, s.error()));
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(fout_met(LIJST_FOUT, r.error()));
            if (!*r) break;
            const std::int64_t handle = s->geheel(0);
            const std::string datum = s->tekst(2), verval = s->tekst(3);
            const double open = s->getal(4);
            const std::int64_t klant = s->geheel(5);
            const std::string symbool = valuta_symbool(s->tekst_zicht(8));
            // The same judgement as in the count, so aanDeBeurt in the rows and the counter agree
            // for the same day and data.
            const Beurt b = beurt_van(*s, schema, historie, vandaag);
            const std::int64_t v = b.v, laatste = b.laatste, volgende = b.volgende, vanaf = b.vanaf;
            const auto h = b.h;
            const bool aan_de_beurt = b.aan_de_beurt;
            const double kosten = incassokosten(open);

            rijen.push_back(Json{
                {"cardsHandle", handle},
                {"nummer", s->tekst(1)},
                {"klantId", klant},
                {"klant", std::string(witruimte_bijknippen(s->tekst_zicht(6)))},
                {"datum", herinner_dag(datum) ? datum_nl(datum) : ""},
                {"vervaldatum", herinner_dag(verval) ? datum_nl(verval) : ""},
                {"dagenTeLaat", vandaag - v},
                {"openstaand", open},
                {"openstaandTekst", bedrag_tekst(open, symbool)},
                {"laatste", laatste},
                {"laatsteNaam", laatste == 0 ? std::string() : std::string(tekst(STAPNAMEN[laatste]))},
                {"laatsteDatum", h != historie.end() ? dag_nl(h->second.dag) : ""},
                {"uiterste", h != historie.end() ? dag_nl(h->second.uiterste) : ""},
                {"volgende", volgende},
                {"volgendeNaam", std::string(tekst(STAPNAMEN[volgende]))},
                {"vanaf", dag_nl(vanaf)},
                {"aanDeBeurt", aan_de_beurt},
                {"kosten", kosten},
                {"kostenTekst", bedrag_tekst(kosten, symbool)},
                {"email", adres_van(klant, s->geheel(10) != 0)},
            });
        }
    }

    // Only the demand's Dutch text is examined: the flag tells the caller that this text does not
    // state the collection costs.
    const std::string intro =
        rijke_tekst_lezen_zonder_parameters(db, "SELECT IntroTekstAanmaning FROM reportlanguage WHERE LanguageID = 1");
    Json algemeen = Json::array();
    // A failed read leaves the list of names empty instead of failing the reminders, and entries
    // without a text name are skipped.
    if (auto a = standaard_algemene_documenten(db); a && a->is_array())
        for (const auto& d : *a)
            if (d.is_object() && d.contains("naam") && d["naam"].is_string()) algemeen.push_back(d["naam"]);
    return Json{{"rijen", std::move(rijen)},
                {"schema", schema_json(schema)},
                {"vandaag", dag_nl(vandaag)},
                {"zonderIncassokosten", intro.find("[*INCASSOKOSTEN*]") == std::string::npos},
                {"methode", mailmethode(db)},
                {"algemeen", std::move(algemeen)}};
}

Uitkomst<Json> herinneringen(Db& db) {
    auto vandaag = vandaag_lezen(db);
    if (!vandaag) return fout(vandaag.error());
    return herinneringen_lijst(db, *vandaag);
}

// Works in three stages: fix the day and test the form of the view, collect the handles that may
// be open, then judge them group by group. The first failing part ends the count with its error,
// without a partial number.
Uitkomst<Json> herinneringen_aantal_in_delen(const HerinnerStap& stap, HerinnerDelen delen) {
    delen.facturen = std::max<std::int64_t>(delen.facturen, 1);
    // A group size of 0 would keep the judging loop below on the same index forever.
    delen.handles = std::max<std::size_t>(delen.handles, 1);
    // Read once in the first part and reused in the later ones, so a count that runs past midnight
    // still judges all invoices against one day.
    std::int64_t vandaag = 0;
    std::optional<std::int64_t> geheel;  // the count of a view of another form
    if (auto r = stap([&](Db& db) -> Uitkomst<void> {
            auto v = vandaag_lezen(db);
            if (!v) return fout(v.error());
            vandaag = *v;
            // A usable form ends this part with `geheel` empty, which sends the count on to the
            // stages below.
            if (factuurstand_bron(db, "c.CardsHandle IN (SELECT value FROM json_each(?1))")) return gelukt();
            auto n = herinneringen_aan_de_beurt(db, vandaag);
            if (!n) return fout(n.error());
            geheel = *n;
            return gelukt();
        });
        !r)
        return fout(r.error());
    if (geheel) return Json{{"aanDeBeurt", *geheel}};

    std::vector<std::int64_t> handles;
    // Walks by handle instead of by offset, so rows added or removed between parts do not shift
    // the position. If a part ends at handle 8000, the next begins at 8001.
    for (std::int64_t vanaf = std::numeric_limits<std::int64_t>::min();;) {
        // Filled by the function handed to `stap` and read right after it. `stap` must therefore
        // have run that function before it returns success.
        std::optional<MogelijkOpenDeel> deel;
        if (auto r = stap([&](Db& db) -> Uitkomst<void> {
                auto d = mogelijk_open_facturen_deel(db, vanaf, delen.facturen);
                if (!d) return fout(fout_met(LIJST_FOUT, d.error()));
                deel = std::move(*d);
                return gelukt();
            });
            !r)
            return fout(r.error());
        handles.insert(handles.end(), deel->handles.begin(), deel->handles.end());
        // A part that read fewer invoices than asked for was the last one. The test for the
        // largest handle keeps the + 1 below from overflowing.
        if (deel->gelezen < delen.facturen || !deel->laatste || *deel->laatste == std::numeric_limits<std::int64_t>::max())
            break;
        vanaf = *deel->laatste + 1;
    }

    std::int64_t n = 0;
    // With the default of 150, 400 handles are judged as 150, 150 and 100. No handles at all means
    // no further part and a count of 0.
    for (std::size_t i = 0; i < handles.size(); i += delen.handles) {
        const std::vector<std::int64_t> groep(handles.begin() + static_cast<std::ptrdiff_t>(i),
                                              handles.begin() + static_cast<std::ptrdiff_t>(std::min(handles.size(), i + delen.handles)));
        if (auto r = stap([&](Db& db) -> Uitkomst<void> {
                // The view's form is read again: the file may have been upgraded between parts.
                // Of another form now, the view itself is read, for this part's invoices only.
                auto b = factuurstand_bron(db, "c.CardsHandle IN (SELECT value FROM json_each(?1))");
                const Stand stand{
                    b ? std::move(*b)
                      : std::string("(SELECT * FROM factuurstand WHERE CardsHandle IN (SELECT value FROM json_each(?1)))"),
                    true, handles_json(groep)};
                // Reads the schedule and history again in every part; only the day stays the same
                // across the groups.
                auto t = aan_de_beurt_tellen(db, vandaag, stand);
                if (!t) return fout(t.error());
                n += *t;
                return gelukt();
            });
            !r)
            return fout(r.error());
    }
    return Json{{"aanDeBeurt", n}};
}

Uitkomst<Plaatshouders> herinner_velden_invullen(Db& db, double open, std::int64_t stap, bool lange_datum,
                                                 Taal taal) {
    auto vandaag = vandaag_lezen(db);
    if (!vandaag) return fout(vandaag.error());
    return herinner_velden_op_dag(herinner_schema_lezen(db), *vandaag, open, stap, lange_datum, taal);
}

Plaatshouders herinner_velden_op_dag(const HerinneringSchema& s, std::int64_t vandaag, double open, std::int64_t stap,
                                     bool lange_datum, Taal taal) {
    const std::string uiterste = uiterste_betaaldatum(s, vandaag, stap);
    const double kosten = incassokosten(open);
    // datum_lang takes no language argument, so it runs inside met_taal to get the month and day
    // names of the letter's language.
    std::string datum = lange_datum ? met_taal(taal, [&] { return datum_lang(uiterste); }) : datum_nl(uiterste);
    // Amounts go in without a currency sign, as the built-in letter texts write "euro" after them.
    // An open amount of 1000 gives costs of 150 and a total of 1150.
    return Plaatshouders{{"INCASSOKOSTEN", getal_tekst(kosten, 2)},
                         {"TOTAALMETKOSTEN", getal_tekst(open + kosten, 2)},
                         {"UITERSTEBETAALDATUM", std::move(datum)}};
}

Uitkomst<std::optional<bool>> nog_openstaand(Db& db, std::int64_t cards_handle) {
    auto s = db.prepare(
        "SELECT f.Openstaand > 0 AND c.CardStatus IN (0, 9, 10, 11, 12, 13) FROM cards c JOIN factuurstand f ON "
        "f.CardsHandle = c.CardsHandle WHERE c.CardsHandle = ?1 AND c.CardType = 0");
    if (!s) return fout(s.error());
    s->bind(1, cards_handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row means the handle is not an invoice, which is kept apart from "no longer open" so that
    // callers can answer the two differently.
    if (!*r) return std::optional<bool>{};
    return std::optional<bool>{s->geheel(0) != 0};
}

Uitkomst<Json> herinnering_registreer(Db& db, std::int64_t cards_handle, std::int64_t stap, std::string_view uiterste,
                                      bool via_email, std::string_view door) {
    if (stap < 1 || stap > 3 || !herinner_dag(uiterste)) return fout(std::string(tekst(ONBEKENDE_STAP)));
    // Keeps only the date part that herinner_dag has just checked, dropping any time behind it.
    const std::string datum(uiterste.substr(0, 10));
    Transactie t(db);
    if (t.beginfout()) return fout(fout_met(REGISTRATIE_FOUT, *t.beginfout()));
    // Checked inside the transaction that also books the step, so both work from the same state of
    // the invoice. Checked before it, a payment could come in between.
    auto open = nog_openstaand(db, cards_handle);
    if (!open) return fout(fout_met(REGISTRATIE_FOUT, open.error()));
    // Only a definite "not open" is refused here. An empty answer goes on to the booking, whose
    // own result decides whether the invoice exists.
    if (*open && !**open) return fout(std::string(tekst(NIET_MEER_OPEN_REGISTRATIE)));
    auto geboekt = herinnering_boeken(db, cards_handle, stap, via_email, tekst_format(UITERLIJK, {{"d", datum_nl(datum)}}),
                                      datum, door);
    if (!geboekt) return fout(fout_met(REGISTRATIE_FOUT, geboekt.error()));
    if (!*geboekt)
        return fout(tekst_format({"Factuur {ch} bestaat niet (meer).", "Invoice {ch} no longer exists.",
                                  "Rechnung {ch} gibt es nicht (mehr)."},
                                 {{"ch", std::to_string(cards_handle)}}));
    // The step counts only once this succeeds; the refusals and errors above return before it.
    if (auto c = t.commit(); !c) return fout(fout_met(REGISTRATIE_FOUT, c.error()));
    return Json{{"ok", true}};
}

Uitkomst<Json> herinnering_standaardteksten(Db& db) {
    if (auto u = db.uitvoeren(
            "UPDATE reportlanguage SET IntroTekstAanmaning = ?1, IntroTekstIngebrekestelling = ?2 WHERE LanguageID = 1",
            std::string_view(INTRO_AANMANING), std::string_view(INTRO_INGEBREKESTELLING));
        !u)
        return fout(fout_met(STANDAARD_FOUT, u.error()));
    // An UPDATE that matches no row is not an error, so the number of changed rows shows whether
    // the Dutch row exists. SQLite also counts a matched row whose text stays the same, so running
    // this twice still succeeds.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(GEEN_NL_TEKSTEN)));
    return Json{{"ok", true}};
}

}  // namespace vz
