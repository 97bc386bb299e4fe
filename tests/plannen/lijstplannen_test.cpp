// The lists' statements keep their plan whatever the file's statistics say. A file that was
// never analysed, one analysed while a column was still empty everywhere, and one analysed
// after years of use can tell the planner opposite things about the same index; a list must
// not turn quadratic because of it (a per-row subquery that walks a whole table once for
// every row of the list). Each list opdracht runs through the dispatcher with every statement
// it runs recorded; each statement is then planned under forged statistics that say "every
// value of every indexed column is the same" and "every value is different", on a new file
// and on an old file brought up to date by the upgrade. A plan fails on a SCAN of a table
// inside a correlated subquery, and on a plan that differs between the two statistics.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../bench/grootbestand.h"
#include "app/registratie.h"
#include "db/staat.h"
#include "gebruikers/rechten.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "legacy.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Every list opdracht, with arguments that reach its statements. A list that the page can ask
// for in several shapes (a filter, a period) is here once per shape whose statement differs.
struct Lijst {
    const char* opdracht;
    const char* args;
    // Every index it reads is named or forced: its plan is the same whatever the statistics.
    // The others are held to the rule that matters most, no table read whole once per row.
    bool vast;
};
// What the lists of one customer, document or period ask for; each takes what it reads.
constexpr const char* ALLES =
    R"({"klantId": 7, "cardsHandle": {factuur}, "id": {project}, "projectId": {project}, "bedrijf": 1, "van": "2024-01-01", "tot": "2024-12-31", "jaar": 2024})";
const Lijst LIJSTEN[] = {
    {"klanten", "{}", true},
    {"facturen", R"({"klantId": 7})", false},
    {"offertes", "{}", true},
    {"orders", "{}", true},
    {"concepten", "{}", true},
    {"producten_lijst", R"({"vip": {"van": "2025-01-01", "tot": "2025-12-31"}})", false},
    {"productsets", "{}", true},
    {"planningen", "{}", true},
    {"bank", R"({"filter": "alle"})", false},
    {"bank", R"({"filter": "alle", "eerste": 50, "toon": "open"})", false},
    {"uitgaven", "{}", true},
    {"uitgaven", R"({"eerste": 50, "totalen": true})", true},
    {"uitgaven", R"({"eerste": 50, "totalen": true, "jaar": "alle", "filter": "open"})", true},
    {"uitgaven", R"({"eerste": 50, "jaar": "2024", "periode": "q2", "filter": "betaald"})", true},
    {"peppol_overzicht", "{}", true},
    {"peppol_overzicht", R"({"eerste": 50, "totalen": true})", true},
    {"reeks_zoek", R"({"van": "2024-01-01", "tot": "2024-12-31", "soorten": ["factuur", "credit"]})", true},
    {"reeks_zoek", R"({"van": "2024-01-01", "tot": "2024-12-31", "sortering": "klant"})", true},
    {"dashboard", "{}", false},
    {"herinneringen", "{}", false},
    {"bank_facturen", ALLES, false},
    {"bank_uitgaven", ALLES, false},
    {"betalingen", ALLES, false},
    {"betaallinks", ALLES, false},
    {"termijnen", ALLES, false},
    {"bijlagen", ALLES, false},
    {"emaillog", ALLES, false},
    {"aantekeningen", ALLES, false},
    {"aantekening_versies", ALLES, false},
    {"aantekeningen_logboek", ALLES, false},
    {"pakbon_documenten", ALLES, false},
    {"peppolinbox", ALLES, false},
    {"agenda", ALLES, false},
    {"agenda_herinneringen", ALLES, false},
    {"projecten", ALLES, false},
    {"project_kandidaten", ALLES, false},
    {"uren_lijst", ALLES, false},
    {"uren_open", ALLES, false},
    {"bulkmail_lijst", ALLES, false},
    {"bulkmail_kandidaten", ALLES, false},
    {"emailafmeldingen", ALLES, false},
    {"woo_bestellingen", ALLES, false},
    {"woo_logboek", ALLES, false},
};

// The opdrachten a role with view rights may run that answer no list: one record, a count, a
// setting, a document's text, a report's figures of a period.
const std::set<std::string> GEEN_LIJST = {
    "rapport_betalingen", "rapport_btw", "rapport_debiteuren",
    "aantekeningen_telling", "afspraak",      "agenda_herinnering", "bank_uitgave_voorstel", "bijlage_get",
    "etiket_html",           "herinnering_brief", "klant_get",       "klant_preview",         "pakbon_html",
    "peppol_stand",          "peppol_status", "planning",           "planning_aan_de_beurt", "project_detail",
    "project_keuzes",        "project_onderdeelkeuzes", "uitgave",  "uitgavebijlage",        "uren_keuzes",
    "uren_klant",            "uren_tarief",   "uren_timer",         "voorkeuren_adresblok_klanten",
    "bulkmail_basis",        "bulkmail_get",  "bulkmail_stand",     "bulkmail_voorbeeld",  "woo_bestelling",
};

enum class Statistiek { alles_gelijk, alles_verschillend };
const char* naam_van(Statistiek s) { return s == Statistiek::alles_gelijk ? "alles NULL" : "alles verschillend"; }

// sqlite_stat1 as ANALYZE would write it for a million rows in every table: every index's
// columns each with one value for all rows, or each with a value of their own per row. Read
// again at once (ANALYZE sqlite_schema), as a newly opened connection would read it.
void statistiek_vervalsen(Db& db, Statistiek soort) {
    ASSERT_TRUE(db.exec("ANALYZE; DELETE FROM sqlite_stat1"));
    if (legacy::getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat4'") > 0) {
        ASSERT_TRUE(db.exec("DELETE FROM sqlite_stat4"));
    }
    const std::string n = "1000000";
    std::vector<std::tuple<std::string, std::string, std::string>> rijen;
    auto tabellen = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    ASSERT_TRUE(tabellen) << tabellen.error();
    while (*tabellen->stap()) {
        const std::string tabel = tabellen->tekst(0);
        rijen.emplace_back(tabel, "", n);
        auto indexen = db.prepare("SELECT i.name, (SELECT COUNT(*) FROM pragma_index_xinfo(i.name) x WHERE x.key) "
                                  "FROM pragma_index_list(?1) i");
        ASSERT_TRUE(indexen) << indexen.error();
        indexen->bind(1, tabel);
        while (*indexen->stap()) {
            std::string stat = n;
            for (std::int64_t k = 0; k < indexen->geheel(1); ++k) stat += soort == Statistiek::alles_gelijk ? " " + n : " 1";
            rijen.emplace_back(tabel, indexen->tekst(0), stat);
        }
    }
    for (const auto& [tabel, index, stat] : rijen) {
        auto s = db.prepare("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?1, NULLIF(?2, ''), ?3)");
        ASSERT_TRUE(s) << s.error();
        s->bind(1, tabel);
        s->bind(2, index);
        s->bind(3, stat);
        ASSERT_TRUE(s->stap());
    }
    ASSERT_TRUE(db.exec("ANALYZE sqlite_schema"));
}

// The statements an opdracht ran, in the text they were prepared with.
int opnemen(unsigned, void* ctx, void* p, void*) {
    if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p)))
        static_cast<std::set<std::string>*>(ctx)->insert(sql);
    return 0;
}

const Aanroeper WIE{"0123456789abcdef", "Plantest"};

// The plan of one statement as indented lines, and what is wrong with it.
struct Plan {
    std::string tekst;
    std::vector<std::string> fouten;
};

Plan plannen(Db& db, const std::string& sql) {
    Plan p;
    auto s = db.prepare("EXPLAIN QUERY PLAN " + sql);
    if (!s) {
        p.fouten.push_back("niet te plannen: " + s.error());
        return p;
    }
    struct Knoop {
        std::int64_t ouder;
        std::string detail;
        int diepte;
    };
    std::map<std::int64_t, Knoop> knopen;
    while (true) {
        auto r = s->stap();
        if (!r) {
            p.fouten.push_back(r.error());
            break;
        }
        if (!*r) break;
        const std::int64_t id = s->geheel(0), ouder = s->geheel(1);
        const int diepte = knopen.contains(ouder) ? knopen[ouder].diepte + 1 : 0;
        knopen[id] = Knoop{ouder, s->tekst(3), diepte};
        // A sort of what was read costs its own rows' n log n whatever the plan: that the
        // planner sorts or walks an index in order may follow the statistics.
        if (!s->tekst(3).starts_with("USE TEMP B-TREE")) p.tekst += std::string(2 * diepte, ' ') + s->tekst(3) + "\n";
    }
    // Whether node `id` lies below node `boven`.
    auto onder = [&](std::int64_t id, std::int64_t boven) {
        for (auto o = knopen.find(id); o != knopen.end(); o = knopen.find(o->second.ouder))
            if (o->second.ouder == boven) return true;
        return false;
    };
    for (const auto& [id, k] : knopen) {
        if (!k.detail.starts_with("SCAN ") || k.detail == "SCAN CONSTANT ROW") continue;
        const std::string wat = k.detail.substr(5, k.detail.find(" USING") - 5);
        for (auto o = knopen.find(k.ouder); o != knopen.end(); o = knopen.find(o->second.ouder)) {
            if (!o->second.detail.starts_with("CORRELATED ")) continue;
            // The rows the same subquery made for this row (a co-routine or a materialised
            // part of it) are its own few; anything else is read whole once per row.
            const bool eigen = std::any_of(knopen.begin(), knopen.end(), [&](const auto& n) {
                return (n.second.detail == "CO-ROUTINE " + wat || n.second.detail == "MATERIALIZE " + wat) &&
                       onder(n.first, o->first);
            });
            if (!eigen) p.fouten.push_back("'" + k.detail + "' once per row, in '" + o->second.detail + "'");
            break;
        }
    }
    return p;
}

// A file of each history with a few rows of every list, opened as the program opens it.
enum class Herkomst { nieuw, opgewaardeerd };
const char* naam_van(Herkomst h) { return h == Herkomst::nieuw ? "nieuw" : "opgewaardeerd"; }

struct Map {
    fs::path pad;
    Map() {
        static int teller = 0;
        pad = fs::temp_directory_path() / ("vz-plannen-" + std::to_string(::getpid()) + "-" + std::to_string(++teller));
        fs::remove_all(pad);
        fs::create_directories(pad);
    }
    ~Map() {
        std::error_code ec;
        fs::remove_all(pad, ec);
    }
};

std::shared_ptr<DatabaseStaat> bestand(const Map& m, Herkomst h) {
    const std::string pad = (m.pad / (std::string(naam_van(h)) + ".sqlite")).string();
    if (h == Herkomst::nieuw) {
        auto r = database_nieuw_maken(pad);
        EXPECT_TRUE(r) << r.error();
    } else {
        Db db = legacy::basis(pad);
        legacy::tot_versie(db, 39);
    }
    {
        auto open = database_openen(pad);
        EXPECT_TRUE(open) << database_open_melding(open.error());
    }
    {
        auto db = Db::openen(pad);
        EXPECT_TRUE(db) << db.error();
        bench_hulp::Omvang o{.klanten = 20, .producten = 20, .facturen = 60, .offertes = 20, .orders = 10,
                             .concepten = 10, .ingepland = 3, .bank = 30, .uitgaven = 10};
        bench_hulp::grootbestand_vullen(*db, o);
        legacy::rij(*db, "projecten", {{"Naam", "Verbouwing"}, {"KlantID", 7}});
        // The web shop of company 1 with an order and a line of its log; an unsubscribed address.
        const auto winkel = legacy::rij(*db, "woowinkels", {{"CompanyID", 1}, {"Url", "https://winkel.example"},
                                                            {"SleutelID", "0123456789abcdef"}});
        legacy::rij(*db, "woobestellingen", {{"WinkelID", winkel}, {"WooID", 1}, {"Datum", "2024-03-01 10:00:00"}});
        legacy::rij(*db, "woologboek", {{"WinkelID", winkel}, {"Begin", "2024-03-01 10:00:00"}, {"Soort", "bestellingen"}});
        legacy::rij(*db, "emailafmeldingen", {{"Email", "weg@voorbeeld.nl"}, {"AfgemeldOp", "2024-03-01 10:00:00"}});
    }
    auto open = database_openen(pad);
    EXPECT_TRUE(open) << database_open_melding(open.error());
    return open ? *open : nullptr;
}

TEST(Lijstplannen, ElkeLijstHoudtZijnPlanBijElkeStatistiek) {
    ArmRegister arms;
    alle_arms_registreren(arms);
    const Diensten diensten = diensten_bouwen();
    for (Herkomst h : {Herkomst::nieuw, Herkomst::opgewaardeerd}) {
        Map m;
        auto staat = bestand(m, h);
        ASSERT_TRUE(staat);
        Db& db = staat->db;
        // A document and a project of the file for the lists of one of them.
        const std::map<std::string, std::string> ids = {
            {"{factuur}", std::to_string(legacy::getal(db, "SELECT MIN(CardsHandle) FROM cards WHERE CardType = 0"))},
            {"{project}", std::to_string(legacy::getal(db, "SELECT MIN(ID) FROM projecten"))}};
        // Per opdracht and statement, its plan under each statistic.
        std::map<std::pair<std::string, std::string>, std::map<Statistiek, Plan>> plannen_per;
        std::set<std::string> vast;
        for (Statistiek st : {Statistiek::alles_gelijk, Statistiek::alles_verschillend}) {
            statistiek_vervalsen(db, st);
            db.cache_legen();
            for (const auto& l : LIJSTEN) {
                std::set<std::string> zinnen;
                sqlite3_trace_v2(db.ruw(), SQLITE_TRACE_STMT, opnemen, &zinnen);
                std::string args = l.args;
                for (const auto& [naam, waarde] : ids)
                    for (std::size_t p; (p = args.find(naam)) != std::string::npos;) args.replace(p, naam.size(), waarde);
                auto r = met_taal(NL, [&] {
                    return opdracht_uitvoeren(arms, diensten, *staat, WIE, l.opdracht, Json::parse(args));
                });
                sqlite3_trace_v2(db.ruw(), 0, nullptr, nullptr);
                EXPECT_TRUE(r) << naam_van(h) << " " << l.opdracht << ": " << r.error();
                const std::string wie = std::string(l.opdracht) + " " + l.args;
                if (l.vast) vast.insert(wie);
                for (const auto& sql : zinnen) {
                    if (sql.starts_with("EXPLAIN") || sql.find("SELECT") == std::string::npos) continue;
                    // An index a list names is made by the schema's owner on every file it opens.
                    for (std::size_t p = 0; (p = sql.find("INDEXED BY ", p)) != std::string::npos;) {
                        p += 11;
                        const std::string index = sql.substr(p, sql.find_first_of(" )", p) - p);
                        auto s = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
                        ASSERT_TRUE(s) << s.error();
                        s->bind(1, index);
                        ASSERT_TRUE(*s->stap());
                        EXPECT_EQ(s->geheel(0), 1) << naam_van(h) << ": " << wie << " names index " << index;
                    }
                    plannen_per[{wie, sql}][st] = plannen(db, sql);
                }
            }
        }
        for (const auto& [sleutel, per] : plannen_per) {
            const auto& [wie, sql] = sleutel;
            for (const auto& [st, p] : per)
                for (const auto& f : p.fouten)
                    ADD_FAILURE() << naam_van(h) << ", " << naam_van(st) << ": " << wie << "\n" << f << "\n"
                                  << sql << "\n" << p.tekst;
            if (vast.contains(wie) && per.size() == 2 && per.begin()->second.tekst != per.rbegin()->second.tekst)
                ADD_FAILURE() << naam_van(h) << ": " << wie << ": the plan follows the statistics\n" << sql << "\n"
                              << naam_van(Statistiek::alles_gelijk) << ":\n" << per.begin()->second.tekst
                              << naam_van(Statistiek::alles_verschillend) << ":\n" << per.rbegin()->second.tekst;
        }
    }
}

// A list opdracht that is not in the table above would go untested: every opdracht that a
// role with view rights only may run is either a list here or named as none.
TEST(Lijstplannen, ElkeLijstopdrachtStaatInDeTabel) {
    ArmRegister arms;
    alle_arms_registreren(arms);
    Rechten kijken;
    for (const auto& o : ONDERDELEN) kijken.onderdelen[std::string(o.sleutel)] = 1;
    kijken.omzet = false;
    kijken.exporteren = false;
    auto db = Db::geheugen();
    ASSERT_TRUE(db);
    std::set<std::string> lijsten;
    for (const auto& l : LIJSTEN) lijsten.insert(l.opdracht);
    for (const auto& naam : arms.exacte_namen()) {
        if (regelsoort(naam) != Regelsoort::gebied) continue;
        if (opdracht_rechten(*db, kijken, naam, Json::object())) continue;  // needs more than view rights
        EXPECT_TRUE(lijsten.contains(naam) || GEEN_LIJST.contains(naam))
            << naam << ": a list belongs in LIJSTEN, any other answer in GEEN_LIJST";
    }
}

}  // namespace
}  // namespace vz
