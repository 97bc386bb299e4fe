#include "uren/lijsten.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db/db.h"
#include "kern/kalender.h"
#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uren/tarieven.h"
#include "uren/uren.h"
#include "verkoop/factuur_bewerk.h"

namespace vz {

namespace {

// The two lists read their own table's columns in the list's order and add the names of the
// customer, location, project, employee and invoice from one lookup per distinct id, and the
// day number and week from the date: for 50 000 rows that is a third cheaper than five joins
// and two date functions per row in SQL, with the same columns and values.
//
// The hours and amounts are generated columns that SQLite rounds with round() on every read,
// through its own decimal printing: a third of SQLite's time for a row. The lists read the
// minutes, kilometres and rates instead and work the table's own expressions out in the same
// double arithmetic, leaving each distinct rounding to SQLite once (Afronden): entries share
// their minutes and rates, so a list of thousands rounds a few dozen values.
//
// The rows are put in the list's order here (newest first: date, then begin, then id, each
// descending), not by SQLite: its ORDER BY walked the date index with a lookup of the row
// for every entry and then sorted each day's rows once more, twice the time of reading the
// table straight through. Over all dates the table is read in its own order (the unary plus
// keeps SQLite off the date index); a bounded period still finds its rows through the index.
constexpr std::string_view SQL_UREN =
    "SELECT ID, Datum, Begin, Eind, Minuten, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, Tarief, "
    "IsDeclarabel, IsGefactureerd, CardsHandle FROM uren WHERE ";
constexpr std::string_view SQL_RITTEN =
    "SELECT ID, Datum, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, VanAdres, NaarAdres, BeginStand, "
    "EindStand, Kilometers, IsRetour, IsZakelijk, PriveKilometers, ZakelijkeKm, Kenteken, KmTarief, IsDeclarabel, "
    "IsGefactureerd, CardsHandle FROM ritten WHERE ";
constexpr std::string_view ALLE_DAGEN = "+Datum BETWEEN ?1 AND ?2";
constexpr std::string_view PERIODE = "Datum BETWEEN ?1 AND ?2";

// The bounds uren_periode gives when no period is asked.
constexpr std::string_view EERSTE_DAG = "0001-01-01", LAATSTE_DAG = "9999-12-31";

// What a list column shows, from column `bron` (and `bron2`) of the table's own row; `uren`
// and `bedrag` are the row's worked-out hours and amount.
enum class Veld { kolom, leeg_als_null, dagnummer, week, uren, bedrag, klant, locatie, project, medewerker, factuur, stand };
struct Lijstkolom {
    const char* naam;
    Veld veld;
    int bron = -1;
    int bron2 = -1;
};

const std::vector<Lijstkolom> UREN_KOLOMMEN{
    {"ID", Veld::kolom, 0},           {"Datum", Veld::dagnummer, 1},     {"Dag", Veld::kolom, 1},
    {"WeekW", Veld::week, 1},         {"Begin", Veld::leeg_als_null, 2}, {"Eind", Veld::leeg_als_null, 3},
    {"Minuten", Veld::kolom, 4},      {"Uren", Veld::uren},              {"KlantID", Veld::kolom, 5},
    {"Klant", Veld::klant, 5},        {"LocatieID", Veld::kolom, 6},     {"Locatie", Veld::locatie, 6},
    {"ProjectID", Veld::kolom, 7},    {"Project", Veld::project, 7},     {"MedewerkerID", Veld::kolom, 8},
    {"Medewerker", Veld::medewerker, 8}, {"Omschrijving", Veld::kolom, 9}, {"Tarief", Veld::kolom, 10},
    {"Bedrag", Veld::bedrag},         {"IsDeclarabel", Veld::kolom, 11}, {"IsGefactureerd", Veld::kolom, 12},
    {"CardsHandle", Veld::kolom, 13}, {"Factuur", Veld::factuur, 13},    {"Stand", Veld::stand, 12, 11}};

const std::vector<Lijstkolom> RITTEN_KOLOMMEN{
    {"ID", Veld::kolom, 0},           {"Datum", Veld::dagnummer, 1},      {"Dag", Veld::kolom, 1},
    {"KlantID", Veld::kolom, 2},      {"Klant", Veld::klant, 2},          {"LocatieID", Veld::kolom, 3},
    {"ProjectID", Veld::kolom, 4},    {"Project", Veld::project, 4},      {"MedewerkerID", Veld::kolom, 5},
    {"Medewerker", Veld::medewerker, 5}, {"Omschrijving", Veld::kolom, 6}, {"VanAdres", Veld::kolom, 7},
    {"NaarAdres", Veld::kolom, 8},    {"BeginStand", Veld::kolom, 9},     {"EindStand", Veld::kolom, 10},
    {"Kilometers", Veld::kolom, 11},  {"IsRetour", Veld::kolom, 12},      {"IsZakelijk", Veld::kolom, 13},
    {"PriveKilometers", Veld::kolom, 14}, {"ZakelijkeKm", Veld::kolom, 15}, {"Kenteken", Veld::kolom, 16},
    {"KmTarief", Veld::kolom, 17},    {"Bedrag", Veld::bedrag},           {"IsDeclarabel", Veld::kolom, 18},
    {"IsGefactureerd", Veld::kolom, 19}, {"CardsHandle", Veld::kolom, 20}, {"Factuur", Veld::factuur, 20},
    {"Stand", Veld::stand, 19, 18}};

// One name per id, read once: "" for an id without a row. The name is handed as the kept
// value itself, for the list to copy into its row without a JSON value in between.
class Namen {
public:
    Namen(Db& db, std::string_view sql) : db_(db), sql_(sql) {}
    Uitkomst<const Json*> van(std::int64_t id) {
        if (auto it = namen_.find(id); it != namen_.end()) return &it->second;
        // Prepared at the first id and kept: a list of many invoices looks up thousands.
        if (!stmt_) {
            auto s = db_.prepare(sql_);
            if (!s) return fout(s.error());
            stmt_.emplace(std::move(*s));
        }
        Stmt& s = *stmt_;
        s.bind(1, id);
        auto r = s.stap();
        if (!r) return fout(r.error());
        Json naam = *r && !s.is_null(0) ? kolom_naar_json(s, 0) : Json("");
        s.opnieuw();
        return &namen_.emplace(id, std::move(naam)).first->second;
    }

private:
    Db& db_;
    std::string_view sql_;
    std::optional<Stmt> stmt_;
    std::unordered_map<std::int64_t, Json> namen_;
};

// SQLite's round(x, cijfers) for 2 or 4 digits, asked of SQLite once per distinct value: it
// rounds through its own decimal printing, which the lists must match to the last bit.
// Nothing for what SQLite makes NULL (a NaN, as 0 times an infinite rate gives).
class Afronden {
public:
    explicit Afronden(Db& db) : db_(db) {}
    Uitkomst<std::optional<double>> van(double x, int cijfers) {
        const auto bits = std::bit_cast<std::uint64_t>(x);
        Vorige& vorige = vorige_[cijfers == 2 ? 0 : 1];
        if (vorige.geldig && vorige.bits == bits) return vorige.uit;
        auto& waarden = waarden_[cijfers == 2 ? 0 : 1];
        auto it = waarden.find(bits);
        if (it == waarden.end()) {
            if (!stmt_) {
                auto s = db_.prepare("SELECT round(?1, ?2)");
                if (!s) return fout(s.error());
                stmt_.emplace(std::move(*s));
            }
            Stmt& s = *stmt_;
            s.bind(1, x).bind(2, cijfers);
            auto r = s.stap();
            if (!r) return fout(r.error());
            std::optional<double> uit;
            if (*r && !s.is_null(0)) uit = s.getal(0);
            s.opnieuw();
            it = waarden.emplace(bits, uit).first;
        }
        vorige = {true, bits, it->second};
        return it->second;
    }

private:
    struct Vorige {
        bool geldig = false;
        std::uint64_t bits = 0;
        std::optional<double> uit;
    };
    Db& db_;
    std::optional<Stmt> stmt_;
    Vorige vorige_[2];
    std::unordered_map<std::uint64_t, std::optional<double>> waarden_[2];  // to 2 and to 4 decimals
};

// The digits of a date "YYYY-MM-DD" as year, month and day; nothing for another length or
// without digits in their places. `streepjes`: the two separators are '-' as well.
struct Datumdelen {
    int jaar, maand, dag;
    bool streepjes;
};
std::optional<Datumdelen> datumdelen(std::string_view d) {
    if (d.size() != 10) return std::nullopt;
    auto cijfers = [&](std::size_t van, std::size_t n) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = van; i < van + n; ++i) {
            if (d[i] < '0' || d[i] > '9') return std::nullopt;
            v = v * 10 + (d[i] - '0');
        }
        return v;
    };
    auto j = cijfers(0, 4), m = cijfers(5, 2), dg = cijfers(8, 2);
    if (!j || !m || !dg) return std::nullopt;
    return Datumdelen{*j, *m, *dg, d[4] == '-' && d[7] == '-'};
}

// Day number and week of the year (weeks from the first Monday, as strftime's %W counts) of
// a stored date; a day past the month's end runs on into the next month, as SQLite reads it.
std::pair<Json, Json> dag_en_week(const std::optional<Datumdelen>& d) {
    if (!d || d->maand < 1 || d->maand > 12 || d->dag < 1 || d->dag > 31) return {nullptr, nullptr};
    const std::int64_t dagen = dagen_sinds_1970(d->jaar, static_cast<unsigned>(d->maand), static_cast<unsigned>(d->dag));
    const std::int64_t jan1 = dagen_sinds_1970(datum_van_dagen(dagen).jaar, 1, 1);
    const std::int64_t maandag_nul = ((dagen + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    return {static_cast<double>(dagen + DAGNUMMER_1970), (dagen - jan1 + 7 - maandag_nul) / 7};
}

// "HH:MM" as HH * 100 + MM; nothing for another shape.
std::optional<int> tijd_getal(std::string_view t) {
    if (t.size() != 5 || t[2] != ':') return std::nullopt;
    int v = 0;
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// A row's place in the list: its date and begin packed into one number, and its id. For the
// shapes the tables demand ("YYYY-MM-DD", "HH:MM" of digits) the digits compare as the texts
// do, and a missing begin (NULL) comes below every time, as SQLite orders them; the list is
// descending.
struct Plek {
    std::uint64_t sleutel;
    std::int64_t id;
    std::size_t rij;
};
constexpr int TIJD_BITS = 14;  // a time HH * 100 + MM plus one, 0 without a begin

// The columns one list reads from its SQL and how it orders and sums its rows.
struct Lijstsoort {
    std::string_view sql;
    // The ids in the list's order, for rows whose date or begin are out of the shapes above
    // (only when the table's checks were passed by): SQLite compares those texts itself.
    std::string_view volgorde_sql;
    const std::vector<Lijstkolom>& kolommen;
    int begin;  // the begin time, -1 for a list without one
    // The amount is round(hours * tarief, 2) of the hours round(minuten / 60.0, 4), or for a
    // list without minuten (-1) round(km * tarief, 2), as the table's generated columns are.
    int minuten, km, tarief;
    // For the open sums: the customer, billable and invoiced.
    int klant, declarabel, gefactureerd;
};
const Lijstsoort UREN{SQL_UREN, "SELECT ID FROM uren WHERE ", UREN_KOLOMMEN, 2, 4, -1, 10, 5, 11, 12};
const Lijstsoort RITTEN{SQL_RITTEN, "SELECT ID FROM ritten WHERE ", RITTEN_KOLOMMEN, -1, -1, 15, 17, 2, 18, 19};

// What one customer has open, summed as the open query below sums it: its entries and its
// trips each in the order of their ids (the order in which SQLite walks the customer index),
// the minutes as integers, the kilometres an integer 0 until a trip adds its real value.
struct OpenSom {
    std::int64_t minuten = 0;
    bool ritten = false;
    double km = 0, uren_bedrag = 0, ritten_bedrag = 0;
    std::string vanaf;
    void datum(std::string_view d) {
        if (vanaf.empty() || d < vanaf) vanaf = d;
    }
};
using OpenSommen = std::map<std::int64_t, OpenSom>;

// Puts the rows of a list whose places are not all packed in SQLite's own order.
Uitkomst<std::vector<Plek>> volgorde_van_sqlite(Db& db, const Lijstsoort& soort, std::string_view waar,
                                                const std::string& van, const std::string& tot,
                                                std::vector<Plek> plekken) {
    std::string sql(soort.volgorde_sql);
    sql += waar;
    sql += soort.begin >= 0 ? " ORDER BY Datum DESC, Begin DESC, ID DESC" : " ORDER BY Datum DESC, ID DESC";
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->binden(van, tot);
    std::ranges::sort(plekken, {}, &Plek::id);
    std::vector<Plek> uit;
    uit.reserve(plekken.size());
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        auto p = std::ranges::lower_bound(plekken, s->geheel(0), {}, &Plek::id);
        if (p != plekken.end() && p->id == s->geheel(0)) uit.push_back(*p);
    }
    return uit;
}

// With `open`, the rows of a list over all dates are summed into it as well.
Uitkomst<Tabel> lijst_lezen(Db& db, const Lijstsoort& soort, const std::string& van, const std::string& tot,
                            OpenSommen* open = nullptr) {
    const auto begin = std::chrono::steady_clock::now();
    Leesmoment moment(db);  // the rows and, when needed, their order of one state of the file
    Namen klanten(db, "SELECT Naam FROM klanten WHERE KlantID = ?1");
    Namen locaties(db, "SELECT IFNULL(NULLIF(LocatieNaam, ''), IFNULL(Plaats, '')) FROM klantlocaties WHERE LocatieID = ?1");
    Namen projecten(db, "SELECT Naam FROM projecten WHERE ID = ?1");
    Namen medewerkers(db, "SELECT Naam FROM medewerkers WHERE ID = ?1");
    Namen facturen(db, "SELECT CASE WHEN IFNULL(FullCardID, '') = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END "
                       "FROM cards WHERE CardsHandle = ?1");
    Afronden afronden(db);
    Tabel t;
    for (const auto& k : soort.kolommen) t.columns.emplace_back(k.naam);
    const bool alle_dagen = van <= EERSTE_DAG && tot >= LAATSTE_DAG;
    const std::string_view waar = alle_dagen ? ALLE_DAGEN : PERIODE;
    auto s = db.prepare(std::string(soort.sql) + std::string(waar));
    if (!s) return fout(s.error());
    s->binden(van, tot);
    // Every column of a row is read once, as the list shows it (kolom_naar_json); the list's
    // columns copy it, and take it over at its last use.
    std::vector<Json> cellen(static_cast<std::size_t>(s->kolommen()));
    std::vector<char> laatste(soort.kolommen.size());
    for (std::size_t i = 0; i < soort.kolommen.size(); ++i) {
        const int b = soort.kolommen[i].bron;
        laatste[i] = b >= 0 && std::none_of(soort.kolommen.begin() + static_cast<std::ptrdiff_t>(i) + 1, soort.kolommen.end(),
                                            [&](const Lijstkolom& k) { return k.bron == b || k.bron2 == b; });
    }
    // An INTEGER column of the row (0 for NULL), as the tables' strict types hold them.
    auto geheel = [&](int c) -> std::int64_t {
        const auto* p = cellen[static_cast<std::size_t>(c)].get_ptr<const Json::number_integer_t*>();
        return p ? *p : 0;
    };
    auto is_null = [&](int c) { return cellen[static_cast<std::size_t>(c)].is_null(); };
    Json::array_t rijen;
    std::vector<Plek> plekken;
    bool ongepakt = false;  // a date or begin out of shape: SQLite orders the list
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        for (std::size_t c = 0; c < cellen.size(); ++c) cellen[c] = kolom_naar_json(*s, static_cast<int>(c));
        // The date and begin as stored, for the order and the open sums.
        const std::string_view dag = s->tekst_zicht(1);
        const auto delen = datumdelen(dag);
        std::uint64_t sleutel = 0;
        if (delen && delen->streepjes)
            sleutel = static_cast<std::uint64_t>(delen->jaar * 10000 + delen->maand * 100 + delen->dag) << TIJD_BITS;
        else ongepakt = true;
        if (soort.begin >= 0 && !is_null(soort.begin)) {
            if (auto tijd = tijd_getal(s->tekst_zicht(soort.begin))) sleutel |= static_cast<std::uint64_t>(*tijd + 1);
            else ongepakt = true;
        }
        plekken.push_back({sleutel, geheel(0), rijen.size()});
        const auto [dagnummer, week] = dag_en_week(delen);

        // The rates and kilometres as SQLite computes with them (an infinity included).
        std::optional<double> uren, bedrag;
        if (soort.minuten >= 0) {
            auto u = afronden.van(static_cast<double>(geheel(soort.minuten)) / 60.0, 4);
            if (!u) return fout(u.error());
            uren = *u;
        }
        if (soort.minuten >= 0 ? uren.has_value() : !s->is_null(soort.km)) {
            auto b = afronden.van((soort.minuten >= 0 ? *uren : s->getal(soort.km)) * s->getal(soort.tarief), 2);
            if (!b) return fout(b.error());
            bedrag = *b;
        }

        if (open && !is_null(soort.klant) && geheel(soort.declarabel) == 1 && geheel(soort.gefactureerd) == 0) {
            OpenSom& som = (*open)[geheel(soort.klant)];
            if (soort.minuten >= 0) {
                som.minuten += geheel(soort.minuten);
                som.uren_bedrag += bedrag.value_or(0.0);
            } else {
                som.ritten = true;
                som.km += s->getal(soort.km);
                som.ritten_bedrag += bedrag.value_or(0.0);
            }
            som.datum(dag);
        }
        // Every value is made in its place in the row: a JSON value in between costs its own
        // destruction, a good part of a list of 100 000 rows.
        Json::array_t rij;
        rij.reserve(soort.kolommen.size());
        for (std::size_t i = 0; i < soort.kolommen.size(); ++i) {
            const Lijstkolom& k = soort.kolommen[i];
            auto cel = [&] {
                Json& c = cellen[static_cast<std::size_t>(k.bron)];
                if (laatste[i]) rij.push_back(std::move(c));
                else rij.push_back(c);
            };
            auto getal_of_null = [&](const std::optional<double>& d) {
                if (d && std::isfinite(*d)) rij.emplace_back(*d);
                else rij.emplace_back(nullptr);
            };
            Namen* namen = nullptr;
            switch (k.veld) {
                case Veld::kolom: cel(); continue;
                case Veld::leeg_als_null:
                    if (is_null(k.bron)) rij.emplace_back("");
                    else cel();
                    continue;
                case Veld::dagnummer: rij.push_back(dagnummer); continue;
                case Veld::week: rij.push_back(week); continue;
                case Veld::uren: getal_of_null(uren); continue;
                case Veld::bedrag: getal_of_null(bedrag); continue;
                case Veld::stand: rij.emplace_back(geheel(k.bron) == 1 ? 1 : geheel(k.bron2) == 0 ? 2 : 0); continue;
                case Veld::klant: namen = &klanten; break;
                case Veld::locatie: namen = &locaties; break;
                case Veld::project: namen = &projecten; break;
                case Veld::medewerker: namen = &medewerkers; break;
                case Veld::factuur: namen = &facturen; break;
            }
            if (is_null(k.bron)) {
                rij.emplace_back("");
                continue;
            }
            auto naam = namen->van(geheel(k.bron));
            if (!naam) return fout(naam.error());
            rij.push_back(**naam);
        }
        rijen.emplace_back(std::move(rij));
    }
    s->opnieuw();
    if (ongepakt) {
        auto p = volgorde_van_sqlite(db, soort, waar, van, tot, std::move(plekken));
        if (!p) return fout(p.error());
        plekken = std::move(*p);
    } else {
        std::ranges::sort(plekken, [](const Plek& a, const Plek& b) {
            return a.sleutel != b.sleutel ? a.sleutel > b.sleutel : a.id > b.id;
        });
    }
    auto& uit = t.rows.get_ref<Json::array_t&>();
    uit.reserve(rijen.size());
    for (const Plek& p : plekken) uit.push_back(std::move(rijen[p.rij]));
    t.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return t;
}

// Each table is summed per customer first, so that only a few hundred rows meet in the union.
constexpr std::string_view SQL_OPEN =
    "SELECT x.KlantID AS KlantID, IFNULL(k.Naam, '') AS Klant, SUM(x.Minuten) AS Minuten, SUM(x.Km) AS Km, "
    "round(SUM(x.Bedrag), 2) AS Bedrag, MIN(x.Datum) AS Vanaf FROM ("
    "SELECT KlantID, SUM(Minuten) AS Minuten, 0 AS Km, SUM(Bedrag) AS Bedrag, MIN(Datum) AS Datum FROM uren "
    "WHERE IsDeclarabel = 1 AND IsGefactureerd = 0 AND KlantID IS NOT NULL GROUP BY KlantID "
    "UNION ALL SELECT KlantID, 0, SUM(ZakelijkeKm), SUM(Bedrag), MIN(Datum) FROM ritten "
    "WHERE IsDeclarabel = 1 AND IsGefactureerd = 0 AND KlantID IS NOT NULL GROUP BY KlantID"
    ") x LEFT JOIN klanten k ON k.KlantID = x.KlantID GROUP BY x.KlantID ORDER BY Bedrag DESC";

// The open query's last step over the sums made in memory (open_tabel).
constexpr std::string_view SQL_OPEN_UIT =
    "SELECT o.KlantID AS KlantID, IFNULL(k.Naam, '') AS Klant, o.Minuten AS Minuten, o.Km AS Km, "
    "round(o.Bedrag, 2) AS Bedrag, o.Vanaf AS Vanaf FROM temp.uren_open o LEFT JOIN klanten k ON k.KlantID = o.KlantID "
    "ORDER BY Bedrag DESC";

// A Tabel as its JSON reply, its rows moved rather than copied (a list of 50 000 rows would
// otherwise be built twice).
Json tabel_als_json(Tabel&& t) {
    return Json{{"columns", std::move(t.columns)}, {"ms", t.ms}, {"rows", std::move(t.rows)}};
}

// Runs the table queries in order under their keys; the first failure is the answer.
Uitkomst<Json> tabellen(Db& db, std::initializer_list<std::pair<const char*, std::string_view>> lijst,
                        const std::vector<Json>& params, Json uit = Json::object()) {
    for (const auto& [sleutel, sql] : lijst) {
        auto t = tabel_opvragen_params(db, sql, params);
        if (!t) return fout(t.error());
        uit[sleutel] = tabel_als_json(std::move(*t));
    }
    return uit;
}

// The first column of the one row of `sql` as text; "" without a row or for NULL.
Uitkomst<std::string> tekst_of_leeg(Db& db, std::string_view sql, std::optional<std::int64_t> id = {}) {
    auto s = db.prepare(sql);
    if (!s) return fout(uren_fout(s.error()));
    if (id) s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    return *r ? s->tekst(0) : std::string{};
}

// "Adres, Postcode Plaats" of the trimmed parts, empty parts left out with their separator.
std::string adresregel(std::string_view adres, std::string_view postcode, std::string_view plaats) {
    auto samen = [](std::string_view a, std::string_view b, std::string_view tussen) {
        a = witruimte_bijknippen(a);
        b = witruimte_bijknippen(b);
        if (a.empty()) return std::string(b);
        if (b.empty()) return std::string(a);
        std::string t(a);
        t += tussen;
        t += b;
        return t;
    };
    return samen(adres, samen(postcode, plaats, " "), ", ");
}

// The open amounts summed in memory as the open query's reply: the same names, rounding and
// order, through a temporary table of one row per customer in the order of their ids (the
// order the query's grouping hands them to its sort).
Uitkomst<Tabel> open_tabel(Db& db, const OpenSommen& open) {
    if (auto r = db.exec("CREATE TEMP TABLE IF NOT EXISTS uren_open (KlantID INTEGER PRIMARY KEY, Minuten, Km, Bedrag, "
                         "Vanaf); DELETE FROM temp.uren_open");
        !r)
        return fout(r.error());
    // Emptied again however this ends: the table itself stays with the connection.
    struct Leeg {
        Db& db;
        ~Leeg() { (void)db.exec("DELETE FROM temp.uren_open"); }
    } leeg{db};
    {
        auto s = db.prepare("INSERT INTO temp.uren_open (KlantID, Minuten, Km, Bedrag, Vanaf) VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!s) return fout(s.error());
        for (const auto& [klant, som] : open) {
            s->bind(1, klant).bind(2, som.minuten);
            if (som.ritten) s->bind(3, som.km);
            else s->bind(3, std::int64_t{0});
            s->bind(4, som.uren_bedrag + som.ritten_bedrag).bind(5, som.vanaf);
            if (auto r = s->stap(); !r) return fout(r.error());
            s->opnieuw();
        }
    }
    return tabel_opvragen(db, SQL_OPEN_UIT);
}

}  // namespace

std::pair<std::string, std::string> uren_periode(const Json& args) {
    auto grens = [&](const char* sleutel, const char* standaard) {
        std::string t = uren_tekst_arg(args, sleutel, std::string::npos).value_or("");
        return t.empty() ? std::string(standaard) : t;
    };
    return {grens("van", EERSTE_DAG.data()), grens("tot", LAATSTE_DAG.data())};
}

Uitkomst<Tabel> uren_tabel(Db& db, const std::string& van, const std::string& tot) {
    return lijst_lezen(db, UREN, van, tot);
}

Uitkomst<Tabel> ritten_tabel(Db& db, const std::string& van, const std::string& tot) {
    return lijst_lezen(db, RITTEN, van, tot);
}

Uitkomst<Json> uren_lijst(Db& db, const Json& args) {
    auto [van, tot] = uren_periode(args);
    // A list over all dates reads every row the open amounts are summed from: they are summed
    // while the rows go by, and only named, rounded and ordered by SQLite, instead of a second
    // read of both tables through the customer indexes.
    const bool alle_dagen = van <= EERSTE_DAG && tot >= LAATSTE_DAG;
    Leesmoment moment(db);  // the lists and the sums of one state of the file
    OpenSommen open;
    auto uren = lijst_lezen(db, UREN, van, tot, alle_dagen ? &open : nullptr);
    if (!uren) return fout(uren.error());
    auto ritten = lijst_lezen(db, RITTEN, van, tot, alle_dagen ? &open : nullptr);
    if (!ritten) return fout(ritten.error());
    Json uit{{"uren", tabel_als_json(std::move(*uren))}, {"ritten", tabel_als_json(std::move(*ritten))}};
    if (!alle_dagen) return tabellen(db, {{"open", SQL_OPEN}}, {}, std::move(uit));
    auto t = open_tabel(db, open);
    if (!t) return fout(t.error());
    uit["open"] = tabel_als_json(std::move(*t));
    return uit;
}

Uitkomst<Json> uren_open(Db& db, std::int64_t klant) {
    auto uit = tabellen(
        db,
        {{"uren",
          "SELECT u.ID AS ID, u.Datum AS Dag, u.Minuten AS Minuten, u.Uren AS Uren, u.Omschrijving AS Omschrijving, "
          "IFNULL(p.Naam, '') AS Project, IFNULL(m.Naam, '') AS Medewerker, u.Tarief AS Tarief, u.Bedrag AS Bedrag "
          "FROM uren u LEFT JOIN projecten p ON p.ID = u.ProjectID LEFT JOIN medewerkers m ON m.ID = u.MedewerkerID "
          "WHERE u.KlantID = ?1 AND u.IsDeclarabel = 1 AND u.IsGefactureerd = 0 ORDER BY u.Datum, u.ID"},
         {"ritten",
          "SELECT r.ID AS ID, r.Datum AS Dag, r.ZakelijkeKm AS ZakelijkeKm, r.VanAdres AS VanAdres, "
          "r.NaarAdres AS NaarAdres, r.Omschrijving AS Omschrijving, IFNULL(p.Naam, '') AS Project, "
          "r.KmTarief AS KmTarief, r.Bedrag AS Bedrag FROM ritten r LEFT JOIN projecten p ON p.ID = r.ProjectID "
          "WHERE r.KlantID = ?1 AND r.IsDeclarabel = 1 AND r.IsGefactureerd = 0 AND r.ZakelijkeKm > 0 "
          "ORDER BY r.Datum, r.ID"}},
        {Json(klant)});
    if (!uit) return uit;
    auto naam = tekst_of_leeg(db, "SELECT Naam FROM klanten WHERE KlantID = ?1", klant);
    if (!naam) return fout(naam.error());
    (*uit)["klant"] = *naam;
    return uit;
}

Uitkomst<Json> uren_klant(Db& db, const Json& args) {
    auto klant = uren_id_arg(args, "klantId");
    if (!klant) return fout(std::string(tekst(KIES_KLANT)));
    auto s = db.prepare(
        "SELECT LocatieID, LocatieNaam, Adres, Postcode, Plaats, AfstandEnkeleReis, IsFactuurAdres, IsHoofdLocatie "
        "FROM klantlocaties WHERE KlantID = ?1 ORDER BY IsHoofdLocatie DESC, IsFactuurAdres DESC, LocatieID");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, *klant);
    Json locaties = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(uren_fout(r.error()));
        if (!*r) break;
        locaties.push_back({{"id", s->geheel(0)},
                            {"naam", s->tekst(1)},
                            {"adres", adresregel(s->tekst_zicht(2), s->tekst_zicht(3), s->tekst_zicht(4))},
                            {"afstand", s->geheel(5)},
                            {"factuur", s->geheel(6) == 1},
                            {"hoofd", s->geheel(7) == 1}});
    }
    s->opnieuw();
    auto tarief = uren_tarief(db, klant, uren_id_arg(args, "projectId"), uren_id_arg(args, "medewerkerId"));
    if (!tarief) return fout(tarief.error());
    return Json{{"locaties", std::move(locaties)}, {"tarief", std::move(*tarief)}};
}

Uitkomst<Json> uren_keuzes(Db& db) {
    auto uit = tabellen(
        db,
        {{"klanten",
          "SELECT k.KlantID AS id, k.Naam AS naam, IFNULL((SELECT l.Plaats FROM klantlocaties l WHERE l.KlantID = k.KlantID "
          "AND l.IsFactuurAdres = 1 LIMIT 1), '') AS plaats, k.IsAktieveKlant AS actief FROM klanten k "
          "WHERE k.KlantID >= 1 AND IFNULL(k.Naam, '') <> '' ORDER BY k.Naam COLLATE NOCASE"},
         {"projecten",
          "SELECT p.ID AS id, p.Naam AS naam, p.KlantID AS klantId, IFNULL(k.Naam, '') AS klant, p.LocatieID AS locatieId, "
          "p.Status AS status, p.StartDatum AS startDatum, p.EindDatum AS eindDatum, p.UurTarief AS uurTarief, "
          "p.KmTarief AS kmTarief, p.Opmerkingen AS opmerkingen, "
          "IFNULL((SELECT SUM(u.Uren) FROM uren u WHERE u.ProjectID = p.ID), 0) AS uren "
          "FROM projecten p LEFT JOIN klanten k ON k.KlantID = p.KlantID "
          "ORDER BY p.Status <> 'open', p.Naam COLLATE NOCASE"},
         {"medewerkers",
          "SELECT m.ID AS id, m.Naam AS naam, m.UurTarief AS uurTarief, m.KmTarief AS kmTarief, m.IsActief AS actief, "
          "(SELECT COUNT(*) FROM uren u WHERE u.MedewerkerID = m.ID) + "
          "(SELECT COUNT(*) FROM ritten r WHERE r.MedewerkerID = m.ID) AS gebruikt "
          "FROM medewerkers m ORDER BY m.Naam COLLATE NOCASE"},
         {"klanttarieven",
          "SELECT t.KlantID AS klantId, IFNULL(k.Naam, '') AS klant, t.UurTarief AS uurTarief, t.KmTarief AS kmTarief "
          "FROM klanttarieven t JOIN klanten k ON k.KlantID = t.KlantID ORDER BY k.Naam COLLATE NOCASE"}},
        {});
    if (!uit) return uit;
    Json& j = *uit;

    auto c = db.prepare("SELECT UurTarief, KmTarief, BtwPercentage, UrenProductID, RittenProductID, Afronden, Groeperen, "
                        "VertrekAdres FROM urenconfig WHERE ID = 1");
    if (!c) return fout(uren_fout(c.error()));
    auto cr = c->stap();
    if (!cr) return fout(uren_fout(cr.error()));
    if (!*cr) return fout(uren_fout("urenconfig: no row 1"));
    j["config"] = {{"uurTarief", c->getal(0)},
                   {"kmTarief", c->getal(1)},
                   {"btw", kolom_naar_json(*c, 2)},
                   {"urenProduct", kolom_naar_json(*c, 3)},
                   {"rittenProduct", kolom_naar_json(*c, 4)},
                   {"afronden", c->geheel(5)},
                   {"groeperen", c->tekst(6)},
                   {"vertrekAdres", c->tekst(7)}};
    c->opnieuw();

    // A product list that cannot be read leaves the choice empty; the screen still works.
    auto p = tabel_opvragen(db,
                            "SELECT ProductID AS id, ProductCode AS code, Omschrijving AS naam, Eenheid AS eenheid "
                            "FROM producten WHERE IsDienst = 1 OR lower(Eenheid) IN ('uur', 'km', 'kilometer') "
                            "ORDER BY ProductCode, Omschrijving");
    j["producten"] = tabel_als_json(p ? std::move(*p) : Tabel{});

    auto adres = tekst_of_leeg(db,
                               "SELECT trim(trim(IFNULL(Adres, '')) || ', ' || trim(trim(IFNULL(Postcode, '')) || ' ' || "
                               "trim(IFNULL(Woonplaats, ''))), ', ') FROM company ORDER BY CompanyID LIMIT 1");
    if (!adres) return fout(adres.error());
    j["eigenAdres"] = *adres;

    auto st = db.prepare("SELECT UPPER(TRIM(Kenteken)), MAX(EindStand) FROM ritten WHERE EindStand IS NOT NULL "
                         "GROUP BY UPPER(TRIM(Kenteken))");
    if (!st) return fout(uren_fout(st.error()));
    Json standen = Json::object();
    for (;;) {
        auto r = st->stap();
        if (!r) return fout(uren_fout(r.error()));
        if (!*r) break;
        standen[st->tekst(0)] = st->geheel(1);
    }
    auto lr = db.prepare("SELECT k, UPPER(TRIM(k)) FROM (SELECT IFNULL((SELECT Kenteken FROM ritten WHERE Kenteken <> '' "
                         "ORDER BY Datum DESC, ID DESC LIMIT 1), '') AS k)");
    if (!lr) return fout(uren_fout(lr.error()));
    auto lrr = lr->stap();
    if (!lrr) return fout(uren_fout(lrr.error()));
    const std::string kenteken = lr->tekst(0), sleutel = lr->tekst(1);
    lr->opnieuw();
    j["laatsteRit"] = {{"kenteken", kenteken},
                       {"eindStand", standen.contains(sleutel) ? standen[sleutel] : Json(nullptr)}};
    j["standen"] = std::move(standen);

    auto k = tabel_opvragen(db, "SELECT DISTINCT Kenteken AS k FROM ritten WHERE Kenteken <> '' ORDER BY k");
    if (!k) return fout(k.error());
    j["kentekens"] = tabel_als_json(std::move(*k));
    j["btw"] = naar_json(btw_tarieven_bedrijven(db));
    return uit;
}

}  // namespace vz
