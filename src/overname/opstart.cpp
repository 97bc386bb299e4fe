/*
 * Brings the documents, payments and settings of an opened database in order in one fixed pass,
 * and counts per step what it touched. opstartcorrecties drives the pass: steps that walk
 * documents first gather their CardsHandle values and then change them one at a time, with small
 * SQL statements here or calls to the document store. The order counts: the settings row is filled
 * before shown numbers are built from it, paid documents are booked before credit notes are
 * marked, and covered fixes are recorded last. A failing step ends the pass with its error.
 * Reading a setting is milder: a table that cannot be read is passed over.
 */
#include "overname/opstart.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "db/hulp.h"
#include "kern/kalender.h"
#include "overname/kolomkaart.h"
#include "verkoop/documentopslag.h"

namespace vz {

namespace {

// A whole cent must still count as a difference: 100.00 + -99.99 leaves about 0.01, which is not
// below this bound, while the tiny residue of adding doubles is.
constexpr double kNul = 0.00999;  // two totals cancel out below this

bool is_open(const std::vector<std::string>& open, std::string_view naam) {
    return std::find(open.begin(), open.end(), naam) != open.end();
}

// A step of the document store that gives no count, read as one that counted nothing.
Uitkomst<std::int64_t> zonder_telling(Uitkomst<void> r) {
    if (!r) return fout(r.error());
    return std::int64_t{0};
}

// Runs one changing statement and reads the number of changed rows right after it, before another
// statement on the same connection can replace that number. A step made of a single statement gets
// its count this way.
template <class... A>
Uitkomst<std::int64_t> wijzig(Db& db, std::string_view sql, const A&... a) {
    auto r = db.uitvoeren(sql, a...);
    if (!r) return fout(r.error());
    return static_cast<std::int64_t>(db.wijzigingen());
}

// Reads the first column of every row into memory before it returns. Callers can then update
// `cards` in their loop without an open SELECT over the rows they change, and a document that
// changes status meanwhile stays in the list.
template <class... A>
Uitkomst<std::vector<std::int64_t>> handles(Db& db, std::string_view sql, const A&... a) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->binden(a...);
    std::vector<std::int64_t> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return uit;
        uit.push_back(s->geheel(0));
    }
}

// Steps once, so the ORDER BY of `sql` decides which row wins. Finding no row is an empty
// optional, not a failure; callers test the two separately.
template <class... A>
Uitkomst<std::optional<std::int64_t>> eerste_handle(Db& db, std::string_view sql, const A&... a) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->binden(a...);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(s->geheel(0));
}

// A count of 0 leaves no entry, so the report names just the steps that did something.
void noteer(Json& tellingen, const char* naam, std::int64_t n) {
    if (n != 0) tellingen[naam] = n;
}

// Rounds to four decimals, halves away from zero. It takes the noise out of a difference of sums:
// 0.00001 becomes 0.1, then floor(0.6) = 0, so no payment is booked for it.
double afronden4(double x) {
    double v = x * 10000.0;
    return (v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)) / 10000.0;
}

// One legacy setting as the database holds it: from `config`, else from `settings`.
struct Instelling {
    // Tells which of the three values below holds the setting. For NULL or a blob none is filled
    // and they keep their defaults.
    Kolomsoort soort = Kolomsoort::null;
    std::int64_t geheel = 0;
    double reeel = 0;
    std::string tekst;
};

// A row in `config` ends the search even when its value is NULL; `settings` is asked only when
// `config` cannot be read or has no row. Errors are not handed on, so a caller cannot tell a
// failed read from an absent setting.
std::optional<Instelling> instelling_lezen(Db& db, std::string_view naam) {
    for (const char* tabel : {"config", "settings"}) {
        auto s = db.prepare("SELECT " + sql_naam_quoten(naam) + " FROM " + tabel + " LIMIT 1");
        if (!s) continue;
        auto r = s->stap();
        if (!r || !*r) continue;
        Instelling i;
        i.soort = s->soort(0);
        if (i.soort == Kolomsoort::geheel) i.geheel = s->geheel(0);
        if (i.soort == Kolomsoort::getal) i.reeel = s->getal(0);
        if (i.soort == Kolomsoort::tekst) i.tekst = s->tekst(0);
        return i;
    }
    return std::nullopt;
}

// The setting as a whole number, whatever type SQLite stored it with. Absent, NULL, blob and
// unreadable text all give 0, which callers take as "off" or as the default numbering method.
std::int64_t instelling_getal(Db& db, std::string_view naam) {
    auto i = instelling_lezen(db, naam);
    if (!i) return 0;
    switch (i->soort) {
        case Kolomsoort::geheel: return i->geheel;
        case Kolomsoort::getal: {
            double r = std::trunc(i->reeel);
            if (std::isnan(r)) return 0;
            // Casting a double outside the range of int64 is undefined, so both ends are clamped
            // first. The bound is 2^63 because the largest int64 has no exact double; hence >= and
            // not >.
            if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
            if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(r);
        }
        // Text counts only when all of it is a number, apart from white space around it and one
        // sign: " 12 " gives 12 and "-5" gives -5, but "3x" and "1.0" give 0.
        case Kolomsoort::tekst: {
            std::string_view t = i->tekst;
            auto wit = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
            while (!t.empty() && wit(t.front())) t.remove_prefix(1);
            while (!t.empty() && wit(t.back())) t.remove_suffix(1);
            bool negatief = false;
            if (!t.empty() && (t[0] == '+' || t[0] == '-')) negatief = t[0] == '-', t.remove_prefix(1);
            if (t.empty()) return 0;
            std::int64_t v = 0;
            for (char c : t) {
                if (c < '0' || c > '9') return 0;
                int d = c - '0';
                // Tested before multiplying, since signed overflow is undefined. At
                // "9223372036854775808" the last digit finds v = 922337203685477580 above the
                // limit 922337203685477579, so the result is 0; text that is too large is not
                // clamped as a real number is.
                if (v > (std::numeric_limits<std::int64_t>::max() - d) / 10) return 0;
                v = v * 10 + d;
            }
            return negatief ? -v : v;
        }
        default: return 0;
    }
}

std::string twee(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// The whole part counts local calendar days and the fraction is the local time of day: 18:00 adds
// 0.75 to the number of that day.
double dagnummer_van_nu() {
    using namespace std::chrono;
    auto nu = system_clock::now();
    std::time_t t = system_clock::to_time_t(nu);
    std::tm lokaal{};
    localtime_r(&t, &lokaal);
    // Local wall-clock time as if it were UTC, so the day number counts local days.
    std::int64_t ms = static_cast<std::int64_t>(timegm(&lokaal)) * 1000 +
                      duration_cast<milliseconds>(nu.time_since_epoch()).count() % 1000;
    return static_cast<double>(ms) / 86'400'000.0 + DAGNUMMER_1970;
}

std::optional<Datum> dagnummer_naar_datum(double dagnummer) {
    // NaN, infinities and huge values stop here, because the cast to an integer below is defined
    // only for values that fit.
    if (!std::isfinite(dagnummer) || std::abs(dagnummer) > 1e9) return std::nullopt;
    // floor drops the time of day and also keeps negative numbers on the right day: -0.5 belongs
    // to day -1, where truncation would give day 0.
    const KalenderDatum d = datum_van_dagen(static_cast<std::int64_t>(std::floor(dagnummer)) - DAGNUMMER_1970);
    return Datum{static_cast<int>(d.jaar), static_cast<int>(d.maand), static_cast<int>(d.dag)};
}

// A document that does not exist and one with a NULL total both read as 0; only a database error
// is a failure.
Uitkomst<double> document_totaal_lezen(Db& db, std::int64_t handle) {
    auto s = db.prepare("SELECT IFNULL(TotaalBedragInclBTW, 0) FROM cards WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->binden(handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r ? s->getal(0) : 0.0;
}

// Makes a document count as fully paid: the settled amount is set to the size of its total, then a
// payment line is added for what the existing lines leave over. With a total of 121.00 and lines
// of 100.00 it adds one of 21.00. A second call finds nothing left and adds none. Gives whether a
// line was added.
Uitkomst<bool> document_voldaan_boeken(Db& db, std::int64_t handle) {
    auto totaal = document_totaal_lezen(db, handle);
    if (!totaal) return fout(totaal.error());
    if (auto r = document_voldaan_zetten(db, handle, std::abs(*totaal)); !r) return fout(r.error());
    auto s = db.prepare("SELECT IFNULL(SUM(BedragVoldaan), 0) FROM cardpayments WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->binden(handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    double betaald = *r ? s->getal(0) : 0.0;
    double rest = afronden4(*totaal - betaald);
    // Only a positive remainder gets a line. A total of -50.00 without payments leaves -50.00 and
    // gets none here, and neither does an overpaid document.
    if (rest > 0) {
        if (auto u = db.uitvoeren("INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
                                  "CreditMasterID) VALUES (?1, ?2, '', 0, -1)",
                                  handle, rest);
            !u)
            return fout(u.error());
        return true;
    }
    return false;
}

// Builds the shown number without storing it: company prefix, an optional "F", a part chosen by
// FactuurNummerPrefixMethod, an optional dash, then the CardID. A handle without a document is an
// error, unlike in document_totaal_lezen.
Uitkomst<std::string> documentnummer_opbouwen(Db& db, std::int64_t handle) {
    std::int64_t kaart_id, klant, bedrijf;
    double datum;
    {
        auto s = db.prepare("SELECT CardID, IFNULL(CardDatum, 0), KlantID, CompanyID FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->binden(handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout("document " + std::to_string(handle) + " bestaat niet");
        kaart_id = s->geheel(0);
        datum = s->getal(1);
        klant = s->geheel(2);
        bedrijf = s->geheel(3);
    }
    // A document with CardID -1 gets an empty number, without the company prefix either.
    if (kaart_id == -1) return std::string();
    const std::string n = std::to_string(kaart_id == 0 ? 6543 : kaart_id);
    // The dash is used only between a method's own part and the CardID; the default method has no
    // such part and leaves it out.
    const std::string streep = instelling_getal(db, "IsUseDashInCardID") != 0 ? "-" : "";
    std::string nummer = instelling_getal(db, "IsUseCardTypePrefix") != 0 ? "F" : "";
    switch (instelling_getal(db, "FactuurNummerPrefixMethod")) {
        case 1: {
            // Negated as an unsigned value, because negating the lowest int64 would overflow.
            std::uint64_t h = handle < 0 ? 0 - static_cast<std::uint64_t>(handle) : static_cast<std::uint64_t>(handle);
            // Always the same four digits for the same handle. Handle 7 gives 18581050327, of
            // which 327 is kept and padded to "0327"; with CardID 12 and the dash that becomes
            // "0327-12".
            std::uint64_t code = (h * 2654435761ULL) % 10000;
            std::string c = std::to_string(code);
            nummer += std::string(4 - c.size(), '0') + c + streep + n;
            break;
        }
        case 2: {
            auto s = db.prepare("SELECT IFNULL(GeboorteDatum, 0) FROM klanten WHERE KlantID = ?1");
            if (!s) return fout(s.error());
            s->binden(klant);
            auto r = s->stap();
            if (!r) return fout(r.error());
            std::optional<Datum> d;
            // A missing customer, a NULL birth date and a day number of 0 or lower all leave `d`
            // empty.
            if (*r && s->getal(0) > 0) d = dagnummer_naar_datum(s->getal(0));
            if (d) {
                std::string j = std::to_string(d->jaar);
                // The year is padded to four digits and month and day to two, so the date part
                // keeps its width: 5 March 1980 becomes "19800305".
                nummer += std::string(j.size() < 4 ? 4 - j.size() : 0, '0') + j + twee(d->maand) + twee(d->dag) + streep + n;
            } else {
                // This assigns instead of appending: an "F" set earlier disappears and no CardID
                // follows. The company prefix is still put in front.
                nummer = "n.b.";
            }
            break;
        }
        case 3: {
            auto d = dagnummer_naar_datum(datum);
            // With CardID 12 a document from 2024 gets "2024-12", or "202412" without the dash. A
            // date that cannot be converted leaves out just the year.
            nummer += (d ? std::to_string(d->jaar) : std::string()) + streep + n;
            break;
        }
        case 4: {
            auto d = dagnummer_naar_datum(datum);
            // As method 3 with the month added: May 2024 and CardID 12 give "202405-12".
            nummer += (d ? std::to_string(d->jaar) + twee(d->maand) : std::string()) + streep + n;
            break;
        }
        case 5: {
            // Read with its stored type, since a prefix of digits may be held as text or as an
            // integer. Text is taken literally, so its leading zeros survive; any other type adds
            // nothing.
            auto eigen = instelling_lezen(db, "FactuurNummerCustomPrefix");
            if (eigen && eigen->soort == Kolomsoort::tekst) nummer += eigen->tekst;
            if (eigen && eigen->soort == Kolomsoort::geheel) nummer += std::to_string(eigen->geheel);
            nummer += streep + n;
            break;
        }
        default: nummer += n;
    }
    std::string voorvoegsel;
    {
        auto s = db.prepare("SELECT IFNULL(CompanyCardIdPrefix, '') FROM company WHERE CompanyID = ?1");
        if (!s) return fout(s.error());
        s->binden(bedrijf);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) voorvoegsel = s->tekst(0);
    }
    return voorvoegsel + nummer;
}

// Hands on the failure of `x` (a Uitkomst) from the function it is used in; its value otherwise.
#define VZ_PROBEER(x)                                \
    ({                                               \
        auto _r = (x);                               \
        if (!_r) return fout(std::move(_r.error())); \
        std::move(*_r);                              \
    })

namespace {

// The settings row, when `config` has none and `settings` has one; whether it was copied.
Uitkomst<bool> instellingen_overzetten(Db& db) {
    auto s = db.prepare("SELECT COUNT(*) = 0 FROM config");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    bool config_leeg = *r && s->geheel(0) != 0;
    bool settings_vol = false;
    // Unlike `config`, `settings` may be missing: a failure to read it counts as having no row,
    // and nothing is copied.
    if (auto t = db.prepare("SELECT COUNT(*) > 0 FROM settings")) {
        auto q = t->stap();
        settings_vol = q && *q && t->geheel(0) != 0;
    }
    if (!config_leeg || !settings_vol) return false;
    auto config = VZ_PROBEER(schema_kolommen(db, "main", "config"));
    auto settings = VZ_PROBEER(schema_kolommen(db, "main", "settings"));
    std::string doelen, bronnen;
    for (const auto& c : config) {
        // The key stays out of the column list, so the new row does not take over the key of the
        // old one.
        if (c.sleutel) continue;
        // The fallback follows the declared type, '' for a varchar(50) and 0 for an integer. It
        // serves both for columns that `settings` lacks and for NULLs in it, so no copied column
        // ends up NULL.
        const bool tekst = c.type.find("char") != std::string::npos || c.type.find("text") != std::string::npos;
        const std::string nul = tekst ? "''" : "0";
        bool in_settings = false;
        // Names are compared without regard to ASCII case. The SELECT may then use the spelling of
        // `config` for the column of `settings`, as SQLite ignores that case too.
        for (const auto& k : settings) in_settings = in_settings || ascii_klein(k.naam) == ascii_klein(c.naam);
        if (!doelen.empty()) doelen += ", ", bronnen += ", ";
        doelen += sql_naam_quoten(c.naam);
        bronnen += in_settings ? "COALESCE(s." + sql_naam_quoten(c.naam) + ", " + nul + ")" : nul;
    }
    if (auto u = db.exec("INSERT INTO config (" + doelen + ") SELECT " + bronnen + " FROM settings s LIMIT 1"); !u)
        return fout(u.error());
    return true;
}

// Invoices cancelled by a legacy credit note: each credit note settles the first invoice of its
// number whose total it cancels. How many were linked.
Uitkomst<std::int64_t> legacy_credits_koppelen(Db& db) {
    std::int64_t gekoppeld = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> credits;
    auto s = db.prepare("SELECT CardsHandle, OriginalCardID FROM cards WHERE CardType = ?1 ORDER BY CardsHandle");
    if (!s) return fout(s.error());
    s->binden(std::int64_t{2});
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        credits.emplace_back(s->geheel(0), s->geheel(1));
    }
    for (auto [handle, origineel] : credits) {
        double credit = VZ_PROBEER(document_totaal_lezen(db, handle));
        // Queried anew for each credit note, so an invoice that an earlier one brought to status 4
        // is no longer a candidate and cannot be used twice.
        auto kandidaten = VZ_PROBEER(handles(db,
                                             "SELECT CardsHandle FROM cards WHERE CardID = ?1 AND CardType = ?2 "
                                             "AND CardStatus <> ?3 ORDER BY CardsHandle",
                                             origineel, std::int64_t{0}, std::int64_t{4}));
        for (auto k : kandidaten) {
            double t = VZ_PROBEER(document_totaal_lezen(db, k));
            // The totals have opposite signs, so a match adds up to about zero: a credit note of
            // -121.00 takes the first invoice of 121.00 and leaves one of 100.00 alone.
            if (std::abs(t + credit) < kNul) {
                VZ_PROBEER(zonder_telling(document_status_zetten(db, k, 4)));
                ++gekoppeld;
                break;
            }
        }
    }
    return gekoppeld;
}

// Credited invoices settled, with the document of the same number and total; how many.
Uitkomst<std::int64_t> gecrediteerd_voldaan(Db& db) {
    // The list is fixed before the loop, so documents that get status 4 below are not visited on
    // their own account.
    auto gecrediteerd = VZ_PROBEER(handles(
        db, "SELECT CardsHandle FROM cards WHERE CardStatus = ?1 AND OriginalCardID = -1 ORDER BY CardsHandle DESC",
        std::int64_t{4}));
    for (auto h : gecrediteerd) {
        std::int64_t n = 0;
        {
            auto s = db.prepare("SELECT CardID FROM cards WHERE CardsHandle = ?1");
            if (!s) return fout(s.error());
            s->binden(h);
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (*r) n = s->geheel(0);
        }
        double t = VZ_PROBEER(document_totaal_lezen(db, h));
        // The total is compared exactly, which works because `t` was read from the same column.
        // The document `h` itself fits the search too, so the lowest handle found may be `h`.
        auto c = VZ_PROBEER(eerste_handle(
            db, "SELECT CardsHandle FROM cards WHERE CardID = ?1 AND TotaalBedragInclBTW = ?2 ORDER BY CardsHandle",
            n, t));
        if (c) {
            VZ_PROBEER(document_voldaan_boeken(db, *c));
            VZ_PROBEER(zonder_telling(document_status_zetten(db, *c, 4)));
        }
        // When the search gave `h` itself this is its second booking; the payments then already
        // cover the total and no line is added.
        VZ_PROBEER(document_voldaan_boeken(db, h));
    }
    return static_cast<std::int64_t>(gecrediteerd.size());
}

// Stable numbers: each negative MasterID gets the next free number, lowest handle first.
Uitkomst<std::int64_t> masterids_geven(Db& db) {
    auto lijst = VZ_PROBEER(handles(db, "SELECT CardsHandle FROM cards WHERE MasterID < 0 ORDER BY CardsHandle"));
    for (auto h : lijst)
        VZ_PROBEER(zonder_telling(masterid_geven(db, h)));
    return static_cast<std::int64_t>(lijst.size());
}

// Shown numbers of invoices that have none (scheduled ones excepted).
Uitkomst<std::int64_t> factuurnummers_vullen(Db& db) {
    auto lijst = VZ_PROBEER(handles(db,
                                    "SELECT CardsHandle FROM cards WHERE (FullCardID = '' OR FullCardID IS NULL) "
                                    "AND CardType = ?1 AND CardStatus <> ?2 ORDER BY CardsHandle",
                                    std::int64_t{0}, std::int64_t{5}));
    for (auto h : lijst) {
        std::string nummer = VZ_PROBEER(documentnummer_opbouwen(db, h));
        VZ_PROBEER(zonder_telling(documentnummer_zetten(db, h, nummer)));
    }
    return static_cast<std::int64_t>(lijst.size());
}

// The paid invoices that `sql` (with ?1 the paid status) finds booked as settled again; how many.
Uitkomst<std::int64_t> betaalde_voldaan_boeken(Db& db, std::string_view sql) {
    // The count is the number of documents found by `sql`, including those whose payments already
    // covered the total and got no new line.
    auto lijst = VZ_PROBEER(handles(db, sql, std::int64_t{1}));
    for (auto h : lijst) VZ_PROBEER(document_voldaan_boeken(db, h));
    return static_cast<std::int64_t>(lijst.size());
}

// Paid credit notes whose invoice they cancel: both marked credited; how many.
Uitkomst<std::int64_t> betaalde_credits_markeren(Db& db) {
    struct Credit {
        std::int64_t handle, master, kaart;
    };
    std::vector<Credit> credits;
    {
        auto s = db.prepare(
            "SELECT CardsHandle, OriginalMasterID, OriginalCardID FROM cards WHERE CardType = ?1 AND CardStatus = ?2 "
            "AND OriginalCardID <> -1 AND TotaalBedragExclBTW < 0 ORDER BY CardsHandle");
        if (!s) return fout(s.error());
        s->binden(std::int64_t{0}, std::int64_t{1});
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            credits.push_back({s->geheel(0), s->geheel(1), s->geheel(2)});
        }
    }
    std::int64_t gemarkeerd = 0;
    for (const auto& c : credits) {
        // The stable number is preferred when the credit note has one; otherwise the invoice is
        // looked up by its CardID among documents of type 0. Both take the highest handle, the
        // newest row when several match.
        auto factuur = c.master >= 0
                           ? VZ_PROBEER(eerste_handle(
                                 db, "SELECT CardsHandle FROM cards WHERE MasterID = ?1 ORDER BY CardsHandle DESC LIMIT 1",
                                 c.master))
                           : VZ_PROBEER(eerste_handle(db,
                                                      "SELECT CardsHandle FROM cards WHERE CardType = ?1 AND CardID = ?2 "
                                                      "ORDER BY CardsHandle DESC LIMIT 1",
                                                      std::int64_t{0}, c.kaart));
        // Without an invoice this counts as 0, so a credit note with a real amount does not cancel
        // out and keeps its status.
        double f = factuur ? VZ_PROBEER(document_totaal_lezen(db, *factuur)) : 0.0;
        double t = VZ_PROBEER(document_totaal_lezen(db, c.handle));
        if (std::abs(f + t) < kNul) {
            VZ_PROBEER(zonder_telling(document_status_zetten(db, c.handle, 4)));
            if (factuur) VZ_PROBEER(zonder_telling(document_status_zetten(db, *factuur, 4)));
            ++gemarkeerd;
        }
    }
    return gemarkeerd;
}

}  // namespace

// Opens no transaction itself: after a failure the changes of earlier steps stand unless the
// caller rolls them back. `open` holds the names of fixes still to be done and guards steps 2-6
// and 17; the other steps run on every call and find their work by the state of the rows.
Uitkomst<Opstartuitkomst> opstartcorrecties(Db& db, const std::vector<std::string>& open) {
    Opstartuitkomst uit;
    Json& tel = uit.tellingen;

    // 1. The settings row, when `config` has none and `settings` has one.
    if (VZ_PROBEER(instellingen_overzetten(db))) tel["instellingenOvergezet"] = 1;

    if (is_open(open, "9.38CA")) {
        // 2. Invoices cancelled by a legacy credit note.
        noteer(tel, "creditGekoppeld", VZ_PROBEER(legacy_credits_koppelen(db)));
        // 3. Credited invoices settled.
        noteer(tel, "gecrediteerdVoldaan", VZ_PROBEER(gecrediteerd_voldaan(db)));
        // 4-6.
        noteer(tel, "creditTypeGecorrigeerd", VZ_PROBEER(creditsoort_herstellen(db)));
        noteer(tel, "openstaandNulBetaald", VZ_PROBEER(openstaand_nul_betaald(db)));
        // Only remembered here. The row in `appfixes` is written after the last step, so a failure
        // in between leaves the fix unrecorded.
        uit.gedekt.push_back("9.38CA");
    }

    // 7. Stable numbers.
    noteer(tel, "masterIdGevuld", VZ_PROBEER(masterids_geven(db)));
    // 8. Shown numbers of invoices that have none.
    noteer(tel, "factuurnummerGevuld", VZ_PROBEER(factuurnummers_vullen(db)));

    // 9-11.
    noteer(tel, "offerteStatus", VZ_PROBEER(offertestatus_herstellen(db)));
    // Comes before step 12, which selects paid documents by this same flag, so that list is drawn
    // from the state this step leaves.
    noteer(tel, "vlagVoldaanUit", VZ_PROBEER(voldaanvlag_herstellen(db)));

    // 12-14.
    noteer(tel, "betaaldGecorrigeerd",
           VZ_PROBEER(betaalde_voldaan_boeken(
               db, "SELECT CardsHandle FROM cards WHERE CardStatus = ?1 AND IsBedragReedsVoldaan = 0 ORDER BY CardsHandle")));
    // Gives every paid document without any payment line one for its full total. This includes
    // negative and zero totals, for which document_voldaan_boeken adds nothing.
    noteer(tel, "betaalregelToegevoegd",
           VZ_PROBEER(wijzig(db,
                             "INSERT INTO cardpayments (CardsHandle, BedragVoldaan, BedragVoldaanVia, DatumVoldaan, "
                             "CreditMasterID) SELECT c.CardsHandle, IFNULL(c.TotaalBedragInclBTW, 0), '', 0, -1 FROM cards c "
                             "WHERE c.CardStatus = ?1 AND NOT EXISTS (SELECT 1 FROM cardpayments p WHERE p.CardsHandle = "
                             "c.CardsHandle)",
                             std::int64_t{1})));
    // Runs after step 13, so a document that had no payment lines already has its full one and is
    // not given a second.
    noteer(tel, "openstaandGecorrigeerd",
           VZ_PROBEER(betaalde_voldaan_boeken(
               db, "SELECT CardsHandle FROM cards WHERE CardStatus = ?1 AND OpenstaandBedrag > 0 ORDER BY CardsHandle")));

    // 15. Age in days of invoices.
    VZ_PROBEER(zonder_telling(dagen_oud_bijwerken(db, dagnummer_van_nu())));

    // 16. Older copies of a document (same MasterID) go, with every row that points at them.
    noteer(tel, "dubbeleDocumentenWeg", VZ_PROBEER(dubbele_documenten_verwijderen(db)));

    // 17. Paid credit notes whose invoice they cancel.
    if (is_open(open, "22.17CA")) {
        // Needs the steps before it: 12-14 select on status 1, which these documents lose here,
        // and step 16 has removed older copies before the invoice is looked up by MasterID.
        noteer(tel, "creditBetaaldGecorrigeerd", VZ_PROBEER(betaalde_credits_markeren(db)));
        uit.gedekt.push_back("22.17CA");
    }

    // 18. Record the covered fixes.
    for (const auto& naam : uit.gedekt) VZ_PROBEER(wijzig(db, "INSERT INTO appfixes (AppFix) VALUES (?1)", naam));
    return uit;
}

#undef VZ_PROBEER

}  // namespace vz
