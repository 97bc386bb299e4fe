#include "rapportages/dashboard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "bank/voorstellen.h"
#include "betalingen/geld.h"
#include "betalingen/herinneringen.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/tabel.h"
#include "peppol/peppol_lijsten.h"
#include "rapportages/rapport_kop.h"
#include "termijnen/planning.h"
#include "termijnen/planning_overzicht.h"
#include "verkoop/concepten.h"
#include "verkoop/factuurstand_bron.h"

namespace vz {

namespace {

// Every statement binds the same values by position (only as many as it names):
//   ?1 van, ?2 tot (inclusive), ?3 the company (negative: all), ?4 today,
//   ?5 this year's first day, ?6 next year's, ?7 last year's, ?8 the day after today one
//   year ago, ?9 this month's first day, ?10 next month's, ?11 last month's,
//   ?12 and ?13 the first days of the year before the chart year and of the year after it.
using Waarden = std::array<Json, 13>;

#define VZ_PERIODE "c.CardDatum >= ?1 AND c.CardDatum <= ?2"
#define VZ_BEDRIJF "(?3 < 0 OR c.CompanyID = ?3)"
// A look-up of the handle in the table's own key for each row, where a NOT EXISTS runs a
// subquery each time (four times a row in the counters). The key is never NULL, so the two agree.
#define VZ_NIET_IN_DE_MAAK "c.CardsHandle NOT IN (SELECT m.CardsHandle FROM cardsindemaak m)"
#define VZ_OPEN                                                                  \
    "c.CardType = 0 AND c.CardStatus NOT IN (5, 17) AND s.Openstaand > 0\n     " \
    "AND " VZ_NIET_IN_DE_MAAK
// Written as IN rather than EXISTS so that SQLite starts from the few links, not from every
// open invoice.
#define VZ_BETAALLINK \
    "c.CardsHandle IN (SELECT b.CardsHandle FROM betaallinks b WHERE b.Status IN ('open', 'created'))"
// The invoice state of every document, gathered once per call (see Stand).
#define VZ_STAND "temp.dashboard_stand s JOIN cards c ON c.CardsHandle = s.CardsHandle"
// The same for the sums over the open invoices: the state's rows in handle order, each open one
// joined with its document. Left to itself SQLite walked the customer index and read every
// document at random; this order is also the one the sums were added up in before.
#define VZ_STAND_OPEN "temp.dashboard_stand s NOT INDEXED CROSS JOIN cards c ON c.CardsHandle = s.CardsHandle"
// Nearly every document has a customer: the unary plus keeps SQLite from walking the
// customer index (a random read per document) where a plain scan of the table is faster.
#define VZ_KLANT "+c.KlantID >= 1"
// Turnover: invoices and credit notes of a customer, not scheduled, not in creation.
#define VZ_OMZET "c.CardType = 0 AND c.CardStatus <> 5 AND " VZ_KLANT " AND " VZ_BEDRIJF " AND " VZ_NIET_IN_DE_MAAK

// The turnover of every day from ?1 to ?2 (both inclusive), in millionths of the currency, with
// the number of documents: the figures of the fixed windows, of the period and of the chart
// are added up from these days. Whole millionths add up exactly in any order, so the days can
// be read along the date index instead of the whole table, and each figure is the same sum
// whichever way its days are grouped; rounded to the cent at the end.
constexpr std::string_view OMZET_DAGEN_SQL =
    "SELECT c.CardDatum, SUM(CAST(round(c.TotaalBedragExclBTW * 1000000) AS INTEGER)), COUNT(*) FROM cards c "
    "WHERE " VZ_OMZET " AND c.CardDatum >= ?1 AND c.CardDatum <= ?2 GROUP BY c.CardDatum";

// The open invoices' figures, with (column 5) the open amount of those whose Peppol send failed:
// the same rows in the same order as the open sum, so the same amount as a statement of its own.
constexpr std::string_view WERK_SQL =
    "SELECT IFNULL(SUM(s.Openstaand), 0), COUNT(*), IFNULL(SUM(CASE WHEN c.VervalDatum <= ?4 THEN s.Openstaand END), "
    "0), COUNT(CASE WHEN c.VervalDatum <= ?4 THEN 1 END), IFNULL(AVG(julianday(?4) - julianday(c.CardDatum)), 0), "
    "IFNULL(SUM(CASE WHEN {mislukt} THEN s.Openstaand END), 0) "
    "FROM " VZ_STAND_OPEN " WHERE " VZ_KLANT " AND " VZ_BEDRIJF " AND " VZ_OPEN;

constexpr std::string_view UITGAVEN_SQL =
    "SELECT COUNT(DISTINCT p.ID), IFNULL(SUM(CASE WHEN p.Datum >= ?5 AND p.Datum < ?6 THEN l.TotaalExclBTW END), 0), "
    "IFNULL(SUM(CASE WHEN p.Datum >= ?9 AND p.Datum < ?10 THEN l.TotaalExclBTW END), 0), "
    "IFNULL(SUM(CASE WHEN p.Datum >= ?11 AND p.Datum < ?9 THEN l.TotaalExclBTW END), 0), "
    "IFNULL(SUM(CASE WHEN p.Datum >= ?1 AND p.Datum <= ?2 THEN l.TotaalExclBTW END), 0) FROM uitgaven p JOIN "
    "uitgaveregels l ON l.UitgaveID = p.ID WHERE l.IsBtwAftrekbaar <> 0 AND (?3 < 0 OR p.CompanyID = ?3)";

constexpr std::string_view DEBITEUREN_SQL =
    "SELECT c.KlantID, IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam), SUM(s.Openstaand), COUNT(*), "
    "IFNULL(SUM(CASE WHEN c.VervalDatum <= ?4 THEN s.Openstaand END), 0) FROM " VZ_STAND_OPEN
    " JOIN klanten k ON k.KlantID = c.KlantID WHERE " VZ_KLANT " AND " VZ_BEDRIJF " AND " VZ_OPEN
    " GROUP BY c.KlantID ORDER BY 3 DESC, c.KlantID LIMIT 8";

constexpr std::string_view DOCUMENTEN_SQL =
    "SELECT c.CardsHandle, c.MasterID, CASE WHEN c.FullCardID = '' THEN CAST(c.CardID AS TEXT) ELSE c.FullCardID "
    "END AS FullCardID, t.CardTypeText, CASE WHEN c.CardType = 0 AND c.CardStatus = 4 AND c.CardsHandleToOrigineel "
    "IS NOT NULL AND c.TotaalBedragInclBTW < 0 THEN 1 ELSE 0 END AS IsCredit, CASE WHEN im.CardsHandle IS NOT NULL "
    "THEN 'In de maak' ELSE IFNULL(st.StatusText, '') END AS StatusText, CASE WHEN im.CardsHandle IS NOT NULL THEN "
    "-1 ELSE s.Status END AS CardStatus, c.KlantID, IFNULL(NULLIF(k.Bedrijfsnaam, ''), k.VolledigeNaam) AS Klant, "
    "julianday(c.CardDatum) - 2415018.5 AS CardDatum, julianday(c.VervalDatum) - 2415018.5 AS VervalDatum, "
    "c.KenmerkOpdrachtgever, c.TotaalBedragExclBTW, c.TotaalBedragInclBTW, c.TotaalBtwBedrag, s.IsVoldaan AS "
    "IsBedragReedsVoldaan, s.Openstaand AS OpenstaandBedrag, CASE WHEN c.CardType = 0 AND s.IsVoldaan = 0 AND "
    "c.CardStatus <> 4 THEN MAX(0, CAST(julianday(?4) - julianday(c.CardDatum) AS INTEGER)) ELSE 0 END AS DagenOud, "
    "c.UitvoerNaar, c.VerkoperNaam, c.Valuta, c.CardType, c.CompanyID, IFNULL(y.CompanyName, '') AS CompanyName, "
    "IFNULL(i.IntervalText, '') AS IntervalText, {peppol} FROM " VZ_STAND
    " JOIN klanten k ON k.KlantID = c.KlantID JOIN cardtypes t ON t.CardType = c.CardType LEFT JOIN cardstatus st "
    "ON st.CardStatus = s.Status LEFT JOIN cardplanninginterval i ON i.IngeplandInterval = c.IngeplandInterval LEFT "
    "JOIN company y ON y.CompanyID = c.CompanyID LEFT JOIN cardsindemaak im ON im.CardsHandle = c.CardsHandle WHERE "
    VZ_KLANT " AND " VZ_BEDRIJF;

constexpr std::string_view PEPPOL_KANDIDAAT = "lower(p.DocType) IN ('invoice', 'creditnote') AND u.ID IS NULL";

struct Filter {
    std::string_view sleutel, voorwaarde;  // voorwaarde empty: composed when asked
    bool gebonden;
};
constexpr std::array<Filter, 12> FILTERS{{
    {"alles", "NOT (c.CardType = 0 AND c.CardStatus = 5)", true},
    {"facturen", "c.CardType = 0 AND c.CardStatus <> 5", true},
    {"offertes", "c.CardType = 1", true},
    {"credit", "c.CardStatus = 4", true},
    {"concepten", "c.CardType = 3", true},
    {"orders", "c.CardType = 4", true},
    {"nietinbaar", "c.CardStatus = 17", true},
    {"openstaand", VZ_OPEN, false},
    {"vervallen", VZ_OPEN " AND c.VervalDatum <= ?4", false},
    {"ingepland", "c.CardType = 0 AND c.CardStatus = 5", false},
    {"betaallink", VZ_OPEN " AND " VZ_BETAALLINK, false},
    {"peppolmislukt", "", false},
}};

std::string dashboardfout(std::string_view t) { return "Dashboard: " + std::string(t); }

Uitkomst<Stmt> voorbereiden(Db& db, std::string_view sql, const Waarden& w) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    const int n = std::min<int>(s->parameters(), static_cast<int>(w.size()));
    for (int i = 0; i < n; ++i) s->bind_json(i + 1, w[static_cast<std::size_t>(i)]);
    return s;
}

// Runs a statement that yields one row and hands it to `lees`; failures are the database's text.
template <class F>
Uitkomst<void> een_rij(Db& db, std::string_view sql, const Waarden& w, F&& lees) {
    auto s = voorbereiden(db, sql, w);
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(databasefout_tekst(101));  // SQLITE_DONE: no row where one was due
    lees(*s);
    return gelukt();
}

template <class F>
Uitkomst<void> alle_rijen(Db& db, std::string_view sql, const Waarden& w, F&& lees) {
    auto s = voorbereiden(db, sql, w);
    if (!s) return fout(s.error());
    return rijen_lezen(*s, lees);
}

// Only the documents the dashboard keeps are grouped: those of the period (?1, ?2) and the
// scheduled invoices, both of the chosen company (?3), and every invoice that may be open,
// of every company (the reminders count them all). That last test sums the payments alone, a
// cheaper step than the grouping, and is looser than the view's (more than half a cent left,
// whatever the status), so that no open invoice is missed in any generation of the view,
// whatever index the sum is read along.
std::optional<std::string> stand_bron(Db& db) {
    return factuurstand_bron(db,
                             "(((" VZ_PERIODE ") OR (c.CardType = 0 AND c.CardStatus = 5)) AND " VZ_BEDRIJF
                             ") OR (c.CardType = 0 AND c.TotaalBedragInclBTW - IFNULL((SELECT SUM(q.BedragVoldaan) "
                             "FROM cardpayments q WHERE q.CardsHandle = c.CardsHandle), 0) > 0.005)");
}

// The invoice state of the documents the figures read, gathered once into a temporary table
// instead of letting each of the six statements that need it aggregate all payments again:
// those of the period (the counters and the list of a period's filter), the open invoices (the
// open sums, the debtors, the reminders and the filters on open invoices, over all years) and
// the scheduled ones (their filter, also over all years). A few more rows do no harm: every
// figure that reads a row outside the period asks for an open or a scheduled one, and every
// figure but the reminders, which read only open ones, asks for the chosen company. The rows
// are removed when the call ends; the table itself stays with the connection.
class Stand {
public:
    explicit Stand(Db& db) : db_(db) {}
    Uitkomst<void> vullen(const Waarden& w) {
        if (auto r = db_.exec("CREATE TEMP TABLE IF NOT EXISTS dashboard_stand (CardsHandle INTEGER PRIMARY KEY, "
                              "Openstaand REAL, IsVoldaan INTEGER, Status INTEGER)");
            !r)
            return r;
        // The open invoices, a small part of all documents, are what most figures start from.
        if (auto r = db_.exec("CREATE INDEX IF NOT EXISTS temp.dashboard_stand_open ON dashboard_stand (Openstaand) "
                              "WHERE Openstaand > 0");
            !r)
            return r;
        gevuld_ = true;
        if (auto r = db_.exec("DELETE FROM temp.dashboard_stand"); !r) return r;
        // Prepared as one statement, never run as a script: part of it is text from the file.
        const auto bron = stand_bron(db_);
        auto s = voorbereiden(
            db_,
            bron ? "INSERT INTO temp.dashboard_stand SELECT CardsHandle, Openstaand, IsVoldaan, Status FROM " + *bron
                 : std::string("INSERT INTO temp.dashboard_stand SELECT s.CardsHandle, s.Openstaand, s.IsVoldaan, "
                               "s.Status FROM factuurstand s CROSS JOIN cards c ON c.CardsHandle = s.CardsHandle WHERE "
                               "s.Openstaand > 0 OR (((c.CardType = 0 AND c.CardStatus = 5) OR (" VZ_PERIODE ")) AND "
                               VZ_BEDRIJF ")"),
            w);
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        // Without figures of its own the table counts as a million rows to the planner, more
        // than the documents; it then builds a Bloom filter over every document (a pass over
        // the whole table) before each statement that joins the state with its documents. Its
        // real size, never more than the documents, lets those statements look them up directly.
        return db_.exec("ANALYZE temp.dashboard_stand");
    }
    ~Stand() {
        if (gevuld_) (void)db_.exec("DELETE FROM temp.dashboard_stand");
    }
    Stand(const Stand&) = delete;
    Stand& operator=(const Stand&) = delete;

private:
    Db& db_;
    bool gevuld_ = false;
};

std::string iso(std::int64_t jaar, unsigned maand, unsigned dag) { return fmt::format("{:04}-{:02}-{:02}", jaar, maand, dag); }

// The fixed windows around today (?5 to ?11); nothing when today is no date.
std::optional<std::array<std::string, 7>> vensters(std::string_view vandaag) {
    if (vandaag.size() != 10) return std::nullopt;
    std::int64_t y = 0, m = 0, d = 0;
    for (char c : vandaag.substr(0, 4)) y = y * 10 + (c - '0');
    for (char c : vandaag.substr(5, 2)) m = m * 10 + (c - '0');
    for (char c : vandaag.substr(8, 2)) d = d * 10 + (c - '0');
    if (!is_kalenderdatum(y, m, d) || vandaag[4] != '-' || vandaag[7] != '-') return std::nullopt;
    const auto maand = static_cast<unsigned>(m);
    // The same day one year ago (28 February for 29 February), and the day after it.
    const std::string vorig = vorig_jaar_datum(vandaag);
    const unsigned vm = static_cast<unsigned>((vorig[5] - '0') * 10 + (vorig[6] - '0'));
    const unsigned vd = static_cast<unsigned>((vorig[8] - '0') * 10 + (vorig[9] - '0'));
    const KalenderDatum na = datum_van_dagen(dagen_sinds_1970(y - 1, vm, vd) + 1);
    return std::array<std::string, 7>{iso(y, 1, 1),
                                      iso(y + 1, 1, 1),
                                      iso(y - 1, 1, 1),
                                      iso(na.jaar, na.maand, na.dag),
                                      iso(y, maand, 1),
                                      maand == 12 ? iso(y + 1, 1, 1) : iso(y, maand + 1, 1),
                                      maand == 1 ? iso(y - 1, 12, 1) : iso(y, maand - 1, 1)};
}

// The chart year when it is a JSON integer from 1900 to 2999.
std::optional<std::int64_t> grafiekjaar_argument(const Json& args) {
    auto j = arg_geheel_getal_optie(args, "grafiekjaar");
    if (!j || *j < 1900 || *j > 2999) return std::nullopt;
    return j;
}

struct OmzetMaanden {
    Json omzet, maanden;
};

// The turnover figures and the chart's months, from the turnover of each day that any of them
// counts: from the first of last year, of the period and of the year before the chart year
// to the last of their ends. Each window is compared with the day as SQLite compares texts.
Uitkomst<OmzetMaanden> omzet_lezen(Db& db, const Waarden& w, std::int64_t grafiekjaar) {
    auto tekst = [&](std::size_t i) -> const std::string& { return w[i].get_ref<const std::string&>(); };
    const std::string &van = tekst(0), &tot = tekst(1), &jaar = tekst(4), &volgend_jaar = tekst(5),
                      &vorig_jaar = tekst(6), &vorig_tot_nu = tekst(7), &maand = tekst(8), &volgende_maand = tekst(9),
                      &vorige_maand = tekst(10), &grafiek_van = tekst(11), &grafiek_tot = tekst(12);
    Waarden dagen = w;
    dagen[0] = std::min({vorig_jaar, van, grafiek_van});
    dagen[1] = std::max({volgend_jaar, tot, grafiek_tot});

    enum { JAAR, VORIG_JAAR, VORIG_JAAR_TOT_NU, MAAND, VORIGE_MAAND, PERIODE, FIGUREN };
    std::array<std::int64_t, FIGUREN> som{};
    std::int64_t aantal = 0;
    std::array<std::array<std::int64_t, 2>, 12> tabel{};
    auto r = alle_rijen(db, OMZET_DAGEN_SQL, dagen, [&](const Stmt& s) {
        if (s.soort(0) != Kolomsoort::tekst) return;
        const std::string_view d = s.tekst_zicht(0);
        const std::int64_t m = s.is_null(1) ? 0 : s.geheel(1);
        auto binnen = [&](const std::string& a, const std::string& b) { return d >= a && d < b; };
        if (binnen(jaar, volgend_jaar)) som[JAAR] += m;
        if (binnen(vorig_jaar, jaar)) som[VORIG_JAAR] += m;
        if (binnen(vorig_jaar, vorig_tot_nu)) som[VORIG_JAAR_TOT_NU] += m;
        if (binnen(maand, volgende_maand)) som[MAAND] += m;
        if (binnen(vorige_maand, maand)) som[VORIGE_MAAND] += m;
        if (d >= van && d <= tot) {
            som[PERIODE] += m;
            aantal += s.geheel(2);
        }
        // The chart: the month of the chart year or of the year before it, as its digits say.
        if (!binnen(grafiek_van, grafiek_tot) || d.size() < 7) return;
        const auto cijfer = [&](std::size_t i) { return d[i] >= '0' && d[i] <= '9' ? d[i] - '0' : -100; };
        const int mnd = cijfer(5) * 10 + cijfer(6);
        const std::int64_t jr = cijfer(0) * 1000 + cijfer(1) * 100 + cijfer(2) * 10 + cijfer(3);
        if (mnd < 1 || mnd > 12 || jr < 0) return;
        tabel[static_cast<std::size_t>(mnd - 1)][jr == grafiekjaar ? 0 : 1] += m;
    });
    if (!r) return fout(r.error());
    const auto centen = [](std::int64_t miljoensten) {
        return decimaal_afronden(static_cast<double>(miljoensten) / 1e6, 2) + 0.0;
    };
    OmzetMaanden uit;
    uit.omzet = Json{{"jaar", centen(som[JAAR])},
                     {"vorigJaar", centen(som[VORIG_JAAR])},
                     {"vorigJaarTotNu", centen(som[VORIG_JAAR_TOT_NU])},
                     {"maand", centen(som[MAAND])},
                     {"vorigeMaand", centen(som[VORIGE_MAAND])},
                     {"periode", centen(som[PERIODE])},
                     {"periodeAantal", aantal}};
    uit.maanden = Json::array();
    for (std::size_t m = 0; m < 12; ++m)
        uit.maanden.push_back(
            Json{{"maand", m + 1}, {"omzet", centen(tabel[m][0])}, {"vorigJaar", centen(tabel[m][1])}});
    return uit;
}

// The Peppol inbox: {totaal, teBoeken} without its table, else also bedrag and onbetaald;
// null when a statement fails (the question for the table too).
Json peppol_inbox(Db& db) {
    auto er = tabel_bestaat(db, "peppolinbox");
    if (!er) return nullptr;
    if (!*er) return Json{{"totaal", 0}, {"teBoeken", 0}};
    auto s = db.prepare(fmt::format(
        "SELECT COUNT(*), COUNT(CASE WHEN {0} THEN 1 END), IFNULL(SUM(CASE WHEN {0} THEN CASE WHEN p.DocType = "
        "'CreditNote' THEN -p.TotaalInclBTW ELSE p.TotaalInclBTW END END), 0), COUNT(CASE WHEN {0} AND p.IsBetaald = 0 "
        "THEN 1 END) FROM peppolinbox p LEFT JOIN uitgaven u ON u.ID = p.PaymentMasterID AND p.PaymentMasterID > 0",
        PEPPOL_KANDIDAAT));
    if (!s) return nullptr;
    auto r = s->stap();
    if (!r || !*r) return nullptr;
    return Json{{"totaal", s->geheel(0)},
                {"teBoeken", s->geheel(1)},
                {"bedrag", decimaal_afronden(s->getal(2), 2) + 0.0},
                {"onbetaald", s->geheel(3)}};
}

// The number of invoices whose next reminder step is due, over the invoice state gathered for
// this call; 0 when that fails.
std::int64_t herinneringen_tellen(Db& db, std::string_view vandaag) {
    auto dag = herinner_dag(vandaag);
    if (!dag) return 0;
    return herinneringen_aan_de_beurt(db, *dag, "temp.dashboard_stand").value_or(0);
}

// The links paid this month, read from the links (a few) rather than from every document
// (SQLite took the documents first), each joined with its document; the amounts are added up
// per document in link order, as they were when the documents led.
#define VZ_BETAALD                                                                                             \
    "betaallinks b CROSS JOIN cards c ON c.CardsHandle = b.CardsHandle WHERE b.Status IN ('paid', 'completed') " \
    "AND b.BetaaldOp >= ?9 AND " VZ_BEDRIJF

Json mollie(Db& db, const Waarden& w) {
    constexpr std::string_view sql =
        "SELECT (SELECT IFNULL(MAX(IsActief), 0) FROM mollie WHERE ID = 1), (SELECT COUNT(*) FROM betaallinks), "
        "(SELECT COUNT(*) FROM " VZ_STAND " WHERE " VZ_KLANT " AND " VZ_BEDRIJF " AND " VZ_OPEN " AND " VZ_BETAALLINK
        "), (SELECT IFNULL(SUM(s.Openstaand), 0) FROM " VZ_STAND " WHERE " VZ_KLANT " AND " VZ_BEDRIJF " AND " VZ_OPEN
        " AND " VZ_BETAALLINK "), (SELECT COUNT(*) FROM " VZ_BETAALD "), (SELECT IFNULL(SUM(b.Bedrag), 0) FROM (SELECT b.Bedrag FROM "
        VZ_BETAALD " ORDER BY b.CardsHandle, b.rowid) b)";
    Json uit;
    auto r = een_rij(db, sql, w, [&](const Stmt& s) {
        uit = Json{{"actief", s.geheel(0) != 0}, {"links", s.geheel(1)},   {"open", s.geheel(2)},
                   {"openBedrag", s.getal(3)},  {"betaald", s.geheel(4)}, {"betaaldBedrag", s.getal(5)}};
    });
    return r ? uit : Json(nullptr);
}

}  // namespace

Uitkomst<Filtervoorwaarde> filtervoorwaarde(Db& db, std::string_view sleutel) {
    for (const auto& f : FILTERS) {
        if (f.sleutel != sleutel) continue;
        if (f.sleutel == "peppolmislukt") {
            auto mislukt = peppol_mislukt_sql(db);
            if (!mislukt) return fout(mislukt.error());
            return Filtervoorwaarde{VZ_OPEN " AND " + *mislukt, false};
        }
        return Filtervoorwaarde{std::string(f.voorwaarde), f.gebonden};
    }
    return fout("Onbekend dashboardfilter: " + std::string(sleutel));
}

namespace {

// The chart year: the one asked for, or the year `van` starts with (four digits always, from the
// date rule or the default).
Uitkomst<std::int64_t> grafiekjaar_bepalen(const Json& args, const std::string& van) {
    if (auto g = grafiekjaar_argument(args)) return *g;
    std::int64_t grafiekjaar = 0;
    for (char c : van.substr(0, 4)) {
        if (c < '0' || c > '9') return fout("Dashboard: ongeldige datum");
        grafiekjaar = grafiekjaar * 10 + (c - '0');
    }
    return grafiekjaar;
}

// The work block (open, overdue and scheduled) and the amount still open on invoices sent by Peppol.
struct Werk {
    Json werk;
    double peppol_open = 0;
};

Uitkomst<Werk> werk_lezen(Db& db, const Waarden& w, std::int64_t bedrijf, std::string_view vandaag) {
    auto vandaag_datum = iso_datum_lezen(vandaag);
    if (!vandaag_datum) return fout(dashboardfout("ongeldige datum"));
    auto planning = planning_dashboard_op(db, bedrijf, *vandaag_datum);
    if (!planning) return fout(planning.error());
    Werk werk;
    std::string werk_sql(WERK_SQL);
    auto mislukt = peppol_mislukt_sql(db);
    if (!mislukt) return fout(mislukt.error());
    werk_sql.replace(werk_sql.find("{mislukt}"), 9, *mislukt);
    auto r = een_rij(db, werk_sql, w, [&](const Stmt& s) {
        werk.peppol_open = s.getal(5);
        werk.werk = Json{{"openstaand", s.getal(0)},
                         {"openstaandAantal", s.geheel(1)},
                         {"vervallen", s.getal(2)},
                         {"vervallenAantal", s.geheel(3)},
                         {"ingepland", planning->bedrag},
                         {"ingeplandAantal", planning->perioden},
                         {"planningen", planning->lopend},
                         {"gemiddeldDagenOpen", s.getal(4)}};
    });
    if (!r) return fout(dashboardfout(r.error()));
    return werk;
}

// The expenses block; null when it cannot be read.
Json uitgaven_lezen(Db& db, const Waarden& w) {
    Json uitgaven;
    if (!een_rij(db, UITGAVEN_SQL, w, [&](const Stmt& s) {
            uitgaven = Json{{"aantal", s.geheel(0)}, {"jaar", s.getal(1)}, {"maand", s.getal(2)},
                            {"vorigeMaand", s.getal(3)}, {"periode", s.getal(4)}};
        }))
        uitgaven = nullptr;
    return uitgaven;
}

Uitkomst<Json> debiteuren_lezen(Db& db, const Waarden& w) {
    Json debiteuren = Json::array();
    auto r = alle_rijen(db, DEBITEUREN_SQL, w, [&](const Stmt& s) {
        debiteuren.push_back(Json{{"klantId", s.geheel(0)},
                                  {"naam", tekst_of_leeg(s, 1)},
                                  {"openstaand", s.getal(2)},
                                  {"aantal", s.geheel(3)},
                                  {"vervallen", s.getal(4)}});
    });
    if (!r) return fout(dashboardfout(r.error()));
    return debiteuren;
}

// One count per filter, in table order.
Uitkomst<Json> tellers_lezen(Db& db, const Waarden& w) {
    std::string tel = "SELECT ";
    for (std::size_t i = 0; i < FILTERS.size(); ++i) {
        auto f = filtervoorwaarde(db, FILTERS[i].sleutel);
        if (i) tel += ", ";
        tel += "COUNT(CASE WHEN (" + f->voorwaarde + ")" + (f->gebonden ? " AND " VZ_PERIODE : "") + " THEN 1 END)";
    }
    tel += " FROM " VZ_STAND " WHERE " VZ_KLANT " AND " VZ_BEDRIJF;
    Json tellers = Json::object();
    auto r = een_rij(db, tel, w, [&](const Stmt& s) {
        for (std::size_t i = 0; i < FILTERS.size(); ++i)
            tellers[std::string(FILTERS[i].sleutel)] = s.geheel(static_cast<int>(i));
    });
    if (!r) return fout(dashboardfout(r.error()));
    return tellers;
}

// The documents the filter shows, newest first.
Uitkomst<Json> documenten_lezen(Db& db, const Waarden& w, const std::string& filter) {
    auto f = filtervoorwaarde(db, filter);
    if (!f) return fout(f.error());
    std::string lijst(DOCUMENTEN_SQL);
    auto peppol = peppol_kolommen_sql(db);
    if (!peppol) return fout(peppol.error());
    lijst.replace(lijst.find("{peppol}"), 8, *peppol);
    lijst += " AND (" + f->voorwaarde + ")";
    if (f->gebonden) lijst += " AND " VZ_PERIODE;
    lijst += " ORDER BY c.CardDatum DESC, c.CardID DESC";
    auto documenten = tabel_opvragen_params(db, lijst, std::vector<Json>(w.begin(), w.begin() + 4));
    if (!documenten) return fout(documenten.error());
    return Json{{"columns", std::move(documenten->columns)}, {"ms", documenten->ms},
                {"rows", std::move(documenten->rows)}};
}

Uitkomst<Json> bedrijven_lezen(Db& db, const Waarden& w) {
    Json bedrijven = Json::array();
    auto r = alle_rijen(db, "SELECT CompanyID, IFNULL(CompanyName, '') FROM company ORDER BY CompanyID", w,
                        [&](const Stmt& s) { bedrijven.push_back(Json{{"id", s.geheel(0)}, {"naam", s.tekst(1)}}); });
    if (!r) return fout(dashboardfout(r.error()));
    return bedrijven;
}

// The years that hold documents: from the newest date, each time the newest one before that
// date's year, so that the documents' date index is probed once per year instead of every
// document being read (as the reports' header finds the years of the invoices).
Uitkomst<Json> jaren_lezen(Db& db, const Waarden& w) {
    Json jaren = Json::array();
    auto r = alle_rijen(db,
                        "WITH RECURSIVE d(datum) AS (SELECT (SELECT MAX(CardDatum) FROM cards WHERE +KlantID >= 1 AND "
                        "CardDatum >= '1900') UNION ALL SELECT (SELECT MAX(c.CardDatum) FROM cards c WHERE +c.KlantID >= 1 AND "
                        "c.CardDatum >= '1900' AND c.CardDatum < substr(d.datum, 1, 4)) FROM d WHERE d.datum IS NOT NULL) "
                        "SELECT DISTINCT CAST(substr(datum, 1, 4) AS INTEGER) AS j FROM d WHERE datum IS NOT NULL ORDER BY j DESC",
                        w, [&](const Stmt& s) {
                            if (!s.is_null(0)) jaren.push_back(s.geheel(0));
                        });
    if (!r) return fout(dashboardfout(r.error()));
    return jaren;
}

}  // namespace

Uitkomst<Json> dashboard(Db& db, const Json& args) {
    auto s = db.prepare("SELECT date('now', 'localtime')");
    if (!s) return fout(dashboardfout(s.error()));
    auto r = s->stap();
    if (!r) return fout(dashboardfout(r.error()));
    if (!*r) return fout(dashboardfout(databasefout_tekst(101)));
    return dashboard_op(db, args, tekst_of_leeg(*s, 0));
}

Uitkomst<Json> dashboard_op(Db& db, const Json& args, std::string_view vandaag) {
    auto venster = vensters(vandaag);
    if (!venster) return fout(dashboardfout("ongeldige datum"));
    const std::string jaar(vandaag.substr(0, 4));
    const std::string van = datum_argument(args, "van").value_or(jaar + "-01-01");
    const std::string tot = datum_argument(args, "tot").value_or(jaar + "-12-31");
    std::string filter = "alles";
    if (args.is_object())
        if (auto it = args.find("filter"); it != args.end() && it->is_string()) filter = it->get<std::string>();
    const std::int64_t bedrijf = arg_geheel_getal_optie(args, "bedrijf").value_or(-1);

    // One snapshot for every figure.
    Leesmoment moment(db);
    Waarden w{van, tot, bedrijf, std::string(vandaag)};
    for (std::size_t i = 0; i < venster->size(); ++i) w[4 + i] = (*venster)[i];
    Stand stand(db);
    if (auto r = stand.vullen(w); !r) return fout(dashboardfout(r.error()));

    auto grafiekjaar = grafiekjaar_bepalen(args, van);
    if (!grafiekjaar) return fout(grafiekjaar.error());
    w[11] = fmt::format("{:04}-01-01", *grafiekjaar - 1);
    w[12] = fmt::format("{:04}-01-01", *grafiekjaar + 1);

    auto omzet_maanden = omzet_lezen(db, w, *grafiekjaar);
    if (!omzet_maanden) return fout(dashboardfout(omzet_maanden.error()));
    auto werk = werk_lezen(db, w, bedrijf, vandaag);
    if (!werk) return fout(werk.error());
    Json uitgaven = uitgaven_lezen(db, w);
    auto debiteuren = debiteuren_lezen(db, w);
    if (!debiteuren) return fout(debiteuren.error());
    auto tellers = tellers_lezen(db, w);
    if (!tellers) return fout(tellers.error());
    auto documenten = documenten_lezen(db, w, filter);
    if (!documenten) return fout(documenten.error());
    auto bedrijven = bedrijven_lezen(db, w);
    if (!bedrijven) return fout(bedrijven.error());
    auto jaren = jaren_lezen(db, w);
    if (!jaren) return fout(jaren.error());

    Json bank = nullptr;
    if (auto b = bank_overzicht(db)) bank = std::move(*b);

    auto verstuurd = peppol_verzonden_tellen(db, VZ_BEDRIJF, bedrijf);
    if (!verstuurd) return fout(verstuurd.error());
    Json peppol_uit{{"verstuurd", *verstuurd},
                    {"mislukt", tellers->value("peppolmislukt", Json(0))},
                    {"bedrag", werk->peppol_open}};

    Json concepten = nullptr;
    if (auto c = concepten_samenvatting(db, bedrijf)) concepten = std::move(*c);

    // Assembled by moving: the document list can be large, and a braced list would copy it.
    Json a = Json::object();
    a["vandaag"] = std::string(vandaag);
    a["van"] = van;
    a["tot"] = tot;
    a["filter"] = filter;
    a["bedrijf"] = bedrijf;
    a["omzet"] = std::move(omzet_maanden->omzet);
    a["werk"] = std::move(werk->werk);
    a["uitgaven"] = std::move(uitgaven);
    a["herinneringen"] = herinneringen_tellen(db, vandaag);
    a["bank"] = std::move(bank);
    a["peppol"] = peppol_inbox(db);
    a["peppolUit"] = std::move(peppol_uit);
    a["mollie"] = mollie(db, w);
    a["concepten"] = std::move(concepten);
    a["grafiekjaar"] = *grafiekjaar;
    a["maanden"] = std::move(omzet_maanden->maanden);
    a["debiteuren"] = std::move(*debiteuren);
    a["tellers"] = std::move(*tellers);
    a["documenten"] = std::move(*documenten);
    a["bedrijven"] = std::move(*bedrijven);
    a["jaren"] = std::move(*jaren);
    return a;
}

Json dashboard_inperken(bool gebruikers_actief, const std::optional<Rechten>& rol, Json a) {
    if (!gebruikers_actief || !a.is_object()) return a;
    const bool klanten = rol && onderdeel_niveau(*rol, "klanten") >= 1;
    const bool omzet = rol && (rol->beheerder || rol->omzet);
    auto documenten = a.find("documenten");
    const bool lijst = documenten != a.end() && documenten->is_object() && documenten->contains("columns") &&
                       (*documenten)["columns"].is_array() && documenten->contains("rows") &&
                       (*documenten)["rows"].is_array();
    if (!klanten) {
        if (lijst) (*documenten)["rows"] = Json::array();
        a["debiteuren"] = Json::array();
        if (auto w = a.find("werk"); w != a.end() && w->is_object())
            for (const char* k : {"openstaand", "vervallen", "ingepland"}) (*w)[k] = 0;
    }
    if (!omzet && lijst) {
        std::vector<std::size_t> bedragen;
        const auto& kolommen = (*documenten)["columns"];
        for (std::size_t i = 0; i < kolommen.size(); ++i)
            for (const char* k : {"TotaalBedragExclBTW", "TotaalBedragInclBTW", "TotaalBtwBedrag", "OpenstaandBedrag"})
                if (kolommen[i] == k) bedragen.push_back(i);
        for (auto& rij : (*documenten)["rows"])
            if (rij.is_array())
                for (auto i : bedragen)
                    if (i < rij.size()) rij[i] = nullptr;
    }
    return a;
}

}  // namespace vz
