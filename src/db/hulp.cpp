#include "db/hulp.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vz {

// ---------------------------------------------------------------- probes

Uitkomst<bool> tabel_bestaat(Db& db, std::string_view tabel) { return db.heeft_tabel(tabel); }

Uitkomst<std::vector<std::string>> tabellen_lezen(Db& db, std::string_view schema) {
    return teksten_lezen(db, "SELECT name FROM " + sql_naam_quoten(schema) +
                                 ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

Uitkomst<std::optional<std::string>> view_sql_lezen(Db& db, std::string_view view) {
    auto s = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1");
    if (!s) return fout(s.error());
    s->bind(1, view);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::string>();
    return std::optional<std::string>(s->is_null(0) ? std::string() : s->tekst(0));
}

Uitkomst<std::vector<std::pair<std::string, std::string>>> verwijzingen_naar(Db& db, std::string_view tabel,
                                                                             std::string_view kolom) {
    auto s = db.prepare(
        "SELECT m.name, f.\"from\" FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
        "WHERE m.type = 'table' AND f.\"table\" = ?1 AND f.\"to\" = ?2");
    if (!s) return fout(s.error());
    s->binden(tabel, kolom);
    std::vector<std::pair<std::string, std::string>> uit;
    if (auto r = rijen_lezen(*s, [&](const Stmt& rij) { uit.emplace_back(rij.tekst(0), rij.tekst(1)); }); !r)
        return fout(r.error());
    return uit;
}

Uitkomst<bool> kolom_bestaat(Db& db, std::string_view tabel, std::string_view kolom) {
    return db.heeft_kolom(tabel, kolom);
}

std::vector<std::string> kolommen_van_tabel(Db& db, std::string_view tabel) {
    std::vector<std::string> uit;
    auto s = db.prepare("SELECT name FROM pragma_table_info(?1)");
    if (!s) return {};
    s->bind(1, tabel);
    for (;;) {
        auto r = s->stap();
        if (!r) return {};
        if (!*r) break;
        if (s->soort(0) != Kolomsoort::tekst) return {};
        uit.push_back(s->tekst(0));
    }
    return uit;
}

std::int64_t structuurversie_lezen(Db& db) {
    auto s = db.prepare("PRAGMA user_version");
    if (!s) return 0;
    auto r = s->stap();
    if (!r || !*r) return 0;
    return s->geheel(0);
}

bool heeft_nieuwe_structuur(Db& db) { return structuurversie_lezen(db) >= 2; }

Uitkomst<std::vector<std::string>> indexen_op_kolom(Db& db, std::string_view tabel, std::string_view kolom) {
    auto s = db.prepare(
        "SELECT DISTINCT l.name FROM pragma_index_list(?1) l, pragma_index_info(l.name) i "
        "WHERE l.origin = 'c' AND i.name = ?2");
    if (!s) return fout(s.error());
    s->binden(tabel, kolom);
    std::vector<std::string> namen;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        namen.push_back(s->tekst(0));
    }
    return namen;
}

Uitkomst<void> indexen_op_kolom_verwijderen(Db& db, std::string_view tabel, std::string_view kolom) {
    auto namen = indexen_op_kolom(db, tabel, kolom);
    if (!namen) return fout(namen.error());
    for (const auto& n : *namen) {
        auto r = db.exec("DROP INDEX " + sql_naam_quoten(n));
        if (!r) return r;
    }
    return gelukt();
}

std::string sql_naam_quoten(std::string_view naam) {
    std::string uit = "\"";
    for (char c : naam) {
        if (c == '"') uit += '"';
        uit += c;
    }
    uit += '"';
    return uit;
}

// ---------------------------------------------------------------- soundness

namespace {

// The statement's rows' first column as text; SQLite's own text on a failure.
Uitkomst<std::vector<std::string>> regels_lezen(sqlite3* k, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(k, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return fout(std::string(sqlite3_errmsg(k)));
    }
    std::vector<std::string> uit;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        uit.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    if (rc != SQLITE_DONE) {
        std::string tekst = sqlite3_errmsg(k);
        sqlite3_finalize(s);  // keeps the step's error code on the connection
        return fout(std::move(tekst));
    }
    sqlite3_finalize(s);
    return uit;
}

// Whether a "NULL value in T.C" line holds: some row of T has NULL in C. The name is split at
// each dot in turn until a table and column of that name answer. typeof() is asked rather
// than IS NULL, which the planner answers as false for a NOT NULL column without reading.
// Unknown when no split names a readable column: the line then stands.
bool null_waarde_echt(sqlite3* k, std::string_view naam) {
    for (std::size_t punt = naam.find('.'); punt != std::string_view::npos; punt = naam.find('.', punt + 1)) {
        const std::string sql = "SELECT 1 FROM " + sql_naam_quoten(naam.substr(0, punt)) + " WHERE typeof(" +
                                sql_naam_quoten(naam.substr(punt + 1)) + ") = 'null' LIMIT 1";
        auto r = regels_lezen(k, sql);
        if (r) return !r->empty();
    }
    return true;
}

}  // namespace

Uitkomst<std::string> heelheid_lezen(sqlite3* k) {
    const std::uint64_t leesfouten = Db::draad_leesfouten();
    // Enough lines to see past a table's worth of false reports to a real finding.
    auto regels = regels_lezen(k, "PRAGMA quick_check(1000)");
    // A page that the disk did not give is a line of the result ("unable to get the page"),
    // not a damage the check found: the check failed, for the disk.
    if (Db::draad_leesfouten() != leesfouten)
        return fout(sqlite_fout(SQLITE_IOERR_READ, sqlite3_errstr(SQLITE_IOERR_READ)));
    if (!regels) return fout(regels.error());
    constexpr std::string_view NULL_IN = "NULL value in ";
    std::vector<std::pair<std::string, bool>> gezien;  // per T.C: whether it holds
    for (const auto& r : *regels) {
        if (r == "ok") continue;
        if (!r.starts_with(NULL_IN)) return r;
        const std::string naam = r.substr(NULL_IN.size());
        auto it = std::find_if(gezien.begin(), gezien.end(), [&](const auto& g) { return g.first == naam; });
        if (it == gezien.end()) it = gezien.insert(gezien.end(), {naam, null_waarde_echt(k, naam)});
        if (it->second) return r;
    }
    return std::string("ok");
}

Uitkomst<std::string> heelheid_lezen(Db& db) { return heelheid_lezen(db.ruw()); }

// ---------------------------------------------------------------- reading

Uitkomst<std::vector<std::string>> teksten_lezen(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    std::vector<std::string> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        uit.push_back(s->tekst(0));
    }
    return uit;
}

Uitkomst<std::int64_t> geheel_lezen(Db& db, std::string_view sql) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return 0;
    return s->geheel(0);
}

std::string kolomwaarde_tekst(const Stmt& s, int c) {
    switch (s.soort(c)) {
        case Kolomsoort::geheel: return std::to_string(s.geheel(c));
        case Kolomsoort::getal: return fmt::format("{}", s.getal(c));
        case Kolomsoort::tekst: return s.tekst(c);
        case Kolomsoort::blob:
        case Kolomsoort::null: return {};
    }
    return {};
}

Uitkomst<std::array<std::string, 3>> drie_teksten_lezen(Stmt& stmt, std::int64_t waarde) {
    if (stmt.parameters() != 1) return fout(sqlite3_errstr(SQLITE_RANGE));
    stmt.bind(1, waarde);
    auto r = stmt.stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(sqlite3_errstr(SQLITE_DONE));
    return std::array<std::string, 3>{kolomwaarde_tekst(stmt, 0), kolomwaarde_tekst(stmt, 1), kolomwaarde_tekst(stmt, 2)};
}

namespace {

// The digits t[van, van + n) as a number, or -1 where one is not a digit.
int cijfers(std::string_view t, std::size_t van, std::size_t n) {
    int w = 0;
    for (std::size_t i = van; i < van + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        w = w * 10 + (t[i] - '0');
    }
    return w;
}

// Starts with "%Y-%m-%d" of a day that exists.
bool begint_met_kale_datum(std::string_view t) {
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
    const int j = cijfers(t, 0, 4), m = cijfers(t, 5, 2), d = cijfers(t, 8, 2);
    if (j < 0 || m < 1 || m > 12 || d < 1) return false;
    const bool schrikkel = (j % 4 == 0 && j % 100 != 0) || j % 400 == 0;
    constexpr int dagen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return d <= dagen[m - 1] + (m == 2 && schrikkel ? 1 : 0);
}

}  // namespace

// Only real days and times count: what SQLite makes of another (30 February, hour 24) is left
// to SQLite.
bool in_datumvorm(std::string_view t, Datumvorm vorm) {
    if (vorm == Datumvorm::datum) return t.size() == 10 && begint_met_kale_datum(t);
    if (t.size() != 19 || !begint_met_kale_datum(t) || t[10] != ' ' || t[13] != ':' || t[16] != ':') return false;
    const int u = cijfers(t, 11, 2), m = cijfers(t, 14, 2), s = cijfers(t, 17, 2);
    return u >= 0 && u <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

void datumkolom_lezen(Db& db, const Stmt& s, int c, Datumvorm vorm, std::string& uit) {
    const Kolomsoort soort = s.soort(c);
    if (soort == Kolomsoort::null) {
        uit.clear();
        return;
    }
    if (soort == Kolomsoort::tekst) {
        const std::string_view t = s.tekst_zicht(c);
        if (in_datumvorm(t, vorm)) {
            uit.assign(t);
            return;
        }
    }
    uit.clear();
    auto q = db.prepare(vorm == Datumvorm::datum ? "SELECT IFNULL(date(?1), '')" : "SELECT IFNULL(datetime(?1), '')");
    if (!q) return;
    sqlite3_bind_value(q->ruw(), 1, sqlite3_column_value(s.ruw(), c));
    if (auto r = q->stap(); r && *r) uit.assign(q->tekst_zicht(0));
}

double juliaanse_dag_van(std::string_view t) {
    auto getal = [&](std::size_t van, std::size_t n) {
        int w = 0;
        for (std::size_t i = van; i < van + n && i < t.size(); ++i) w = w * 10 + (t[i] - '0');
        return w;
    };
    // Days since 1 January 1970 in the proleptic Gregorian calendar.
    const int m = getal(5, 2), d = getal(8, 2);
    const int j = getal(0, 4) - (m <= 2 ? 1 : 0);
    const int era = (j >= 0 ? j : j - 399) / 400;
    const int jve = j - era * 400;
    const int dvj = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t dagen = std::int64_t(era) * 146097 + jve * 365 + jve / 4 - jve / 100 + dvj - 719468;
    // A day without its time is its midnight.
    const std::int64_t seconden =
        dagen * 86400 + (t.size() > 10 ? getal(11, 2) * 3600 + getal(14, 2) * 60 + getal(17, 2) : 0);
    // 1 January 1970 is Julian day 2440587.5.
    const std::int64_t ms = seconden * 1000 + 210866760000000;
    return static_cast<double>(ms) / 86400000.0;
}

std::optional<double> juliaanse_dag_lezen(Db& db, const Stmt& s, int c) {
    // The value fetched once: each of the statement's accessors looks the column up again.
    sqlite3_value* v = sqlite3_column_value(s.ruw(), c);
    const int soort = sqlite3_value_type(v);
    if (soort == SQLITE_NULL) return std::nullopt;
    if (soort == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const std::string_view t = p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : "";
        if (in_datumvorm(t, Datumvorm::datum) || in_datumvorm(t, Datumvorm::datumtijd)) return juliaanse_dag_van(t);
    }
    auto q = db.prepare("SELECT julianday(?1)");
    if (!q) return std::nullopt;
    sqlite3_bind_value(q->ruw(), 1, v);
    auto r = q->stap();
    if (!r || !*r || q->is_null(0)) return std::nullopt;
    return q->getal(0);
}

double centen_afronden_als_sql(double r) {
    // Beyond 2^52 a double has no fraction: round() leaves it as it is.
    if (!std::isfinite(r) || r < -4503599627370496.0 || r > 4503599627370496.0) return r;
    // Most amounts are whole cents already: the double nearest to k/100. Below 1e12 SQLite
    // writes it as k's own digits (it stands 0.005 from where the last one would turn, its
    // working error far below that), and k/100 read back in extended precision and then as a
    // double is the double nearest to k/100 (k/25 lies at least 1/50 of a double's step from
    // any half step, extended precision 1/4096 of it), which is r. Zero goes the long way for
    // its sign. k is r * 100 rounded to the nearest whole, a tie away from zero (a tie goes the
    // long way below either way): below 1e14 adding the half is exact.
    const double t = r * 100;
    const double k =
        std::fabs(r) < 1e12 ? static_cast<double>(static_cast<std::int64_t>(t < 0 ? t - 0.5 : t + 0.5)) : 0;
    if (r != 0 && std::fabs(r) < 1e12 && k / 100 == r) return r;
    // A difference of amounts mostly lies well away from a half cent: there SQLite's digits are
    // k's too (r * 100 is off by at most a 64th below 1e12, SQLite's own bias and error far less),
    // and they are read back as below.
    if (r != 0 && std::fabs(r) < 1e12 && std::fabs(t - k) < 0.4) {
        if (k == 0) return r < 0 ? -0.0 : 0.0;
        const double w = static_cast<double>(static_cast<long double>(std::fabs(k)) / 100.0L);
        return r < 0 ? -w : w;
    }
    std::array<char, 48> b{};
    sqlite3_snprintf(static_cast<int>(b.size()), b.data(), "%.2f", r);
    const char* p = b.data();
    const bool negatief = *p == '-';
    if (negatief) ++p;
    // At most 16 digits before the point and 2 after it: a whole number of cents within int64.
    std::int64_t centen = 0;
    for (; *p; ++p)
        if (*p >= '0' && *p <= '9') centen = centen * 10 + (*p - '0');
    if (centen == 0) return negatief ? -0.0 : 0.0;
    const double w = static_cast<double>(static_cast<long double>(centen) / 100.0L);
    return negatief ? -w : w;
}

}  // namespace vz
