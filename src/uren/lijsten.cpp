#include "uren/lijsten.h"

#include <algorithm>
#include <chrono>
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
// The rows are put in the list's order here (newest first: date, then begin, then id, each
// descending), not by SQLite: its ORDER BY walked the date index with a lookup of the row
// for every entry and then sorted each day's rows once more, twice the time of reading the
// table straight through. Over all dates the table is read in its own order (the unary plus
// keeps SQLite off the date index); a bounded period still finds its rows through the index.
constexpr std::string_view SQL_UREN =
    "SELECT ID, Datum, Begin, Eind, Minuten, Uren, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, Tarief, "
    "Bedrag, IsDeclarabel, IsGefactureerd, CardsHandle FROM uren WHERE ";
constexpr std::string_view SQL_RITTEN =
    "SELECT ID, Datum, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, VanAdres, NaarAdres, BeginStand, "
    "EindStand, Kilometers, IsRetour, IsZakelijk, PriveKilometers, ZakelijkeKm, Kenteken, KmTarief, Bedrag, "
    "IsDeclarabel, IsGefactureerd, CardsHandle FROM ritten WHERE ";
constexpr std::string_view ALLE_DAGEN = "+Datum BETWEEN ?1 AND ?2";
constexpr std::string_view PERIODE = "Datum BETWEEN ?1 AND ?2";

// The bounds uren_periode gives when no period is asked.
constexpr std::string_view EERSTE_DAG = "0001-01-01", LAATSTE_DAG = "9999-12-31";

// What a list column shows, from column `bron` (and `bron2`) of the table's own row.
enum class Veld { kolom, leeg_als_null, dagnummer, week, klant, locatie, project, medewerker, factuur, stand };
struct Lijstkolom {
    const char* naam;
    Veld veld;
    int bron;
    int bron2 = -1;
};

const std::vector<Lijstkolom> UREN_KOLOMMEN{
    {"ID", Veld::kolom, 0},           {"Datum", Veld::dagnummer, 1},     {"Dag", Veld::kolom, 1},
    {"WeekW", Veld::week, 1},         {"Begin", Veld::leeg_als_null, 2}, {"Eind", Veld::leeg_als_null, 3},
    {"Minuten", Veld::kolom, 4},      {"Uren", Veld::kolom, 5},          {"KlantID", Veld::kolom, 6},
    {"Klant", Veld::klant, 6},        {"LocatieID", Veld::kolom, 7},     {"Locatie", Veld::locatie, 7},
    {"ProjectID", Veld::kolom, 8},    {"Project", Veld::project, 8},     {"MedewerkerID", Veld::kolom, 9},
    {"Medewerker", Veld::medewerker, 9}, {"Omschrijving", Veld::kolom, 10}, {"Tarief", Veld::kolom, 11},
    {"Bedrag", Veld::kolom, 12},      {"IsDeclarabel", Veld::kolom, 13}, {"IsGefactureerd", Veld::kolom, 14},
    {"CardsHandle", Veld::kolom, 15}, {"Factuur", Veld::factuur, 15},    {"Stand", Veld::stand, 14, 13}};

const std::vector<Lijstkolom> RITTEN_KOLOMMEN{
    {"ID", Veld::kolom, 0},           {"Datum", Veld::dagnummer, 1},      {"Dag", Veld::kolom, 1},
    {"KlantID", Veld::kolom, 2},      {"Klant", Veld::klant, 2},          {"LocatieID", Veld::kolom, 3},
    {"ProjectID", Veld::kolom, 4},    {"Project", Veld::project, 4},      {"MedewerkerID", Veld::kolom, 5},
    {"Medewerker", Veld::medewerker, 5}, {"Omschrijving", Veld::kolom, 6}, {"VanAdres", Veld::kolom, 7},
    {"NaarAdres", Veld::kolom, 8},    {"BeginStand", Veld::kolom, 9},     {"EindStand", Veld::kolom, 10},
    {"Kilometers", Veld::kolom, 11},  {"IsRetour", Veld::kolom, 12},      {"IsZakelijk", Veld::kolom, 13},
    {"PriveKilometers", Veld::kolom, 14}, {"ZakelijkeKm", Veld::kolom, 15}, {"Kenteken", Veld::kolom, 16},
    {"KmTarief", Veld::kolom, 17},    {"Bedrag", Veld::kolom, 18},        {"IsDeclarabel", Veld::kolom, 19},
    {"IsGefactureerd", Veld::kolom, 20}, {"CardsHandle", Veld::kolom, 21}, {"Factuur", Veld::factuur, 21},
    {"Stand", Veld::stand, 20, 19}};

// One name per id, read once: "" for an id without a row.
class Namen {
public:
    Namen(Db& db, std::string_view sql) : db_(db), sql_(sql) {}
    Uitkomst<Json> van(std::int64_t id) {
        if (auto it = namen_.find(id); it != namen_.end()) return it->second;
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
        return namen_.emplace(id, std::move(naam)).first->second;
    }

private:
    Db& db_;
    std::string_view sql_;
    std::optional<Stmt> stmt_;
    std::unordered_map<std::int64_t, Json> namen_;
};

// Day number and week of the year (weeks from the first Monday, as strftime's %W counts) of
// a stored date; a day past the month's end runs on into the next month, as SQLite reads it.
std::pair<Json, Json> dag_en_week(std::string_view d) {
    auto cijfers = [&](std::size_t van, std::size_t n) -> std::optional<int> {
        int v = 0;
        for (std::size_t i = van; i < van + n; ++i) {
            if (i >= d.size() || d[i] < '0' || d[i] > '9') return std::nullopt;
            v = v * 10 + (d[i] - '0');
        }
        return v;
    };
    auto j = cijfers(0, 4), m = cijfers(5, 2), dg = cijfers(8, 2);
    if (d.size() != 10 || !j || !m || !dg || *m < 1 || *m > 12 || *dg < 1 || *dg > 31) return {nullptr, nullptr};
    const std::int64_t dagen = dagen_sinds_1970(*j, static_cast<unsigned>(*m), static_cast<unsigned>(*dg));
    const std::int64_t jan1 = dagen_sinds_1970(datum_van_dagen(dagen).jaar, 1, 1);
    const std::int64_t maandag_nul = ((dagen + 3) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
    return {static_cast<double>(dagen + DAGNUMMER_1970), (dagen - jan1 + 7 - maandag_nul) / 7};
}

// A row's place in the list: its date, its begin (NULL before any time, as SQLite orders it)
// and its id, compared as SQLite compares them (texts byte by byte), the list descending.
struct Plek {
    std::string datum, begin;
    bool zonder_begin = true;
    std::int64_t id = 0;
    std::size_t rij = 0;

    bool voor(const Plek& b) const {
        if (const int c = datum.compare(b.datum); c != 0) return c > 0;
        if (zonder_begin != b.zonder_begin) return b.zonder_begin;
        if (const int c = begin.compare(b.begin); c != 0) return c > 0;
        return id > b.id;
    }
};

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

// Where a list finds what the open sums need: the columns of the customer, the minutes (-1:
// none, a trip), the business kilometres (-1: none, an entry), the amount, billable and
// invoiced; the date is column 1.
struct OpenKolommen {
    int klant, minuten, km, bedrag, declarabel, gefactureerd;
};
constexpr OpenKolommen UREN_OPEN{6, 4, -1, 12, 13, 14};
constexpr OpenKolommen RITTEN_OPEN{2, -1, 15, 18, 19, 20};

// `begin` is the column of the begin time, -1 for a list without one; the id is column 0 and
// the date column 1. With `open`, the rows of a list over all dates are summed into it as well.
Uitkomst<Tabel> lijst_lezen(Db& db, std::string_view sql, const std::vector<Lijstkolom>& kolommen, int begin_kolom,
                            const std::string& van, const std::string& tot, const OpenKolommen* open_kolommen = nullptr,
                            OpenSommen* open = nullptr) {
    const auto begin = std::chrono::steady_clock::now();
    Namen klanten(db, "SELECT Naam FROM klanten WHERE KlantID = ?1");
    Namen locaties(db, "SELECT IFNULL(NULLIF(LocatieNaam, ''), IFNULL(Plaats, '')) FROM klantlocaties WHERE LocatieID = ?1");
    Namen projecten(db, "SELECT Naam FROM projecten WHERE ID = ?1");
    Namen medewerkers(db, "SELECT Naam FROM medewerkers WHERE ID = ?1");
    Namen facturen(db, "SELECT CASE WHEN IFNULL(FullCardID, '') = '' THEN CAST(CardID AS TEXT) ELSE FullCardID END "
                       "FROM cards WHERE CardsHandle = ?1");
    Tabel t;
    for (const auto& k : kolommen) t.columns.emplace_back(k.naam);
    const bool alle_dagen = van <= EERSTE_DAG && tot >= LAATSTE_DAG;
    auto s = db.prepare(std::string(sql) + std::string(alle_dagen ? ALLE_DAGEN : PERIODE));
    if (!s) return fout(s.error());
    s->binden(van, tot);
    Json::array_t rijen;
    std::vector<Plek> plekken;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        Plek plek{std::string(s->tekst_zicht(1)), {}, true, s->geheel(0), rijen.size()};
        if (begin_kolom >= 0 && !s->is_null(begin_kolom)) {
            plek.begin = s->tekst_zicht(begin_kolom);
            plek.zonder_begin = false;
        }
        plekken.push_back(std::move(plek));
        if (open && open_kolommen) {
            const OpenKolommen& o = *open_kolommen;
            if (!s->is_null(o.klant) && s->geheel(o.declarabel) == 1 && s->geheel(o.gefactureerd) == 0) {
                OpenSom& som = (*open)[s->geheel(o.klant)];
                if (o.minuten >= 0) {
                    som.minuten += s->geheel(o.minuten);
                    som.uren_bedrag += s->getal(o.bedrag);
                } else {
                    som.ritten = true;
                    som.km += s->getal(o.km);
                    som.ritten_bedrag += s->getal(o.bedrag);
                }
                som.datum(s->tekst_zicht(1));
            }
        }
        Json::array_t rij;
        rij.reserve(kolommen.size());
        std::pair<Json, Json> datum;
        for (const auto& k : kolommen) {
            Namen* namen = nullptr;
            switch (k.veld) {
                case Veld::kolom: rij.push_back(kolom_naar_json(*s, k.bron)); continue;
                case Veld::leeg_als_null:
                    rij.push_back(s->is_null(k.bron) ? Json("") : kolom_naar_json(*s, k.bron));
                    continue;
                case Veld::dagnummer:
                case Veld::week:
                    if (k.veld == Veld::dagnummer) datum = dag_en_week(s->tekst_zicht(k.bron));
                    rij.push_back(k.veld == Veld::dagnummer ? datum.first : datum.second);
                    continue;
                case Veld::stand:
                    rij.push_back(s->geheel(k.bron) == 1 ? 1 : s->geheel(k.bron2) == 0 ? 2 : 0);
                    continue;
                case Veld::klant: namen = &klanten; break;
                case Veld::locatie: namen = &locaties; break;
                case Veld::project: namen = &projecten; break;
                case Veld::medewerker: namen = &medewerkers; break;
                case Veld::factuur: namen = &facturen; break;
            }
            if (s->is_null(k.bron)) {
                rij.push_back("");
                continue;
            }
            auto naam = namen->van(s->geheel(k.bron));
            if (!naam) return fout(naam.error());
            rij.push_back(std::move(*naam));
        }
        rijen.emplace_back(std::move(rij));
    }
    std::ranges::sort(plekken, [](const Plek& a, const Plek& b) { return a.voor(b); });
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
    return lijst_lezen(db, SQL_UREN, UREN_KOLOMMEN, 2, van, tot);
}

Uitkomst<Tabel> ritten_tabel(Db& db, const std::string& van, const std::string& tot) {
    return lijst_lezen(db, SQL_RITTEN, RITTEN_KOLOMMEN, -1, van, tot);
}

Uitkomst<Json> uren_lijst(Db& db, const Json& args) {
    auto [van, tot] = uren_periode(args);
    // A list over all dates reads every row the open amounts are summed from: they are summed
    // while the rows go by, and only named, rounded and ordered by SQLite, instead of a second
    // read of both tables through the customer indexes.
    const bool alle_dagen = van <= EERSTE_DAG && tot >= LAATSTE_DAG;
    Leesmoment moment(db);  // the lists and the sums of one state of the file
    OpenSommen open;
    auto uren = lijst_lezen(db, SQL_UREN, UREN_KOLOMMEN, 2, van, tot, &UREN_OPEN, alle_dagen ? &open : nullptr);
    if (!uren) return fout(uren.error());
    auto ritten = lijst_lezen(db, SQL_RITTEN, RITTEN_KOLOMMEN, -1, van, tot, &RITTEN_OPEN, alle_dagen ? &open : nullptr);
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
