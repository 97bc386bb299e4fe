// The completion of the schema at opening, and the lock on the schema of the live connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "db/hulp.h"
#include "opwaardering/aanvullen.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"
#include "opwaardering/voorraadview.h"
#include "legacy.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// What the first opening adds to a file that the steps took to version 39. The completion: one
// table with its index, the lists' indexes, and columns at the end of `config` in this
// order. Opening made the other three before the completion existed: the stock view's two
// indexes and its current text.
const std::vector<std::string> NIEUWE_OBJECTEN = {
    "index banktransacties_nieuw", "index banktransacties_ponto", "index banktransacties_rekening",
    "index banktransacties_uitgave", "index calender_labelid", "index calender_parentid", "index cardlines_btw",
    "index cardlines_pakbon",        "index cardlines_voorraad", "index cardpayments_stand", "index cards_bank_open",
    "index cards_datum", "index cards_factuur_datum",     "index cards_factuur_omzet", "index cards_klant_cijfers",
    "index cards_klant_datum", "index cards_soort_datum", "index cards_vervaldatum", "index cards_voorraad",
    "index klanten_bedrijfsnaam", "index peppolpogingen_card", "index producten_omschrijving",
    "index uitgaveregels_lijst", "index uitgaveregels_via", "table peppolpogingen",
    "anders: view productvoorraad"};
// The lists' indexes as this version's completion makes them.
constexpr const char* LIJST_INDEXEN =
    "CREATE INDEX IF NOT EXISTS cards_klant_datum ON cards (KlantID, CardDatum DESC, CardsHandle DESC);"
    "CREATE INDEX IF NOT EXISTS cards_vervaldatum ON cards (VervalDatum);"
    "CREATE INDEX IF NOT EXISTS cards_factuur_datum ON cards (CardDatum, KlantID) WHERE CardType = 0;"
    "CREATE INDEX IF NOT EXISTS cards_factuur_omzet ON cards (CardDatum, CompanyID, KlantID, TotaalBedragExclBTW, "
    "CardType, CardStatus) WHERE CardType = 0 AND CardStatus <> 5;"
    "CREATE INDEX IF NOT EXISTS cardlines_pakbon ON cardlines (CardsHandle) WHERE IFNULL(IsTextRegel, 0) = 0 AND "
    "IFNULL(CardLineType, 0) = 0 AND IFNULL(IsKortingRegel, 0) = 0 AND IFNULL(HideOnPrint, 0) = 0;"
    "CREATE INDEX IF NOT EXISTS cards_datum ON cards (CardDatum, CardID);"
    "CREATE INDEX IF NOT EXISTS cardlines_btw ON cardlines (CardsHandle, SortOrder, UniquePK, BtwCode, "
    "EenheidsBtwPercentage, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, "
    "UserRegelKortingPercentage, CalculatedRegelKortingsPercentage, CardsHandleInMindering, CardLineType, "
    "IsTextRegel) WHERE CardLineType = 0 AND IsTextRegel = 0;"
    "CREATE INDEX IF NOT EXISTS cards_soort_datum ON cards (CardType, CardDatum DESC, CardID DESC) WHERE CardType <> "
    "0;"
    "CREATE INDEX IF NOT EXISTS banktransacties_uitgave ON banktransacties (UitgaveID) WHERE UitgaveID IS NOT NULL;"
    "CREATE INDEX IF NOT EXISTS banktransacties_nieuw ON banktransacties (Iban, Status) WHERE Status = 'nieuw';"
    "CREATE INDEX IF NOT EXISTS banktransacties_rekening ON banktransacties (Rekening, Datum);"
    "CREATE INDEX IF NOT EXISTS banktransacties_ponto ON banktransacties (Rekening, Datum) WHERE Referentie LIKE "
    "'PT-%';"
    "CREATE INDEX IF NOT EXISTS cards_bank_open ON cards (CardsHandle, CardType, CardStatus, TotaalBedragInclBTW) "
    "WHERE CardType = 0;"
    "CREATE INDEX IF NOT EXISTS cards_klant_cijfers ON cards (KlantID, CardStatus, CardsHandle, "
    "CardsHandleToOrigineel, TotaalBedragInclBTW, TotaalBedragExclBTW, CardDatum) WHERE CardType = 0;"
    "CREATE INDEX IF NOT EXISTS cardpayments_stand ON cardpayments (CardsHandle, BedragVoldaan, CreditCardsHandle, "
    "DatumVoldaan);"
    "CREATE INDEX IF NOT EXISTS uitgaveregels_lijst ON uitgaveregels (UitgaveID, Volgorde, ID, IsBtwAftrekbaar, "
    "TotaalExclBTW, TotaalInclBTW, Omschrijving, KostenplaatsID);"
    "CREATE INDEX IF NOT EXISTS uitgaveregels_via ON uitgaveregels (UitgaveID, BetaaldVia) WHERE BetaaldVia <> '';"
    "CREATE INDEX IF NOT EXISTS calender_parentid ON calender (ParentID);"
    "CREATE INDEX IF NOT EXISTS calender_labelid ON calender (LabelID, EventType);"
    "CREATE INDEX IF NOT EXISTS klanten_bedrijfsnaam ON klanten (Bedrijfsnaam, VisibilityFilter);"
    "CREATE INDEX IF NOT EXISTS producten_omschrijving ON producten (Omschrijving);";
const std::map<std::string, std::vector<std::string>> NIEUWE_KOLOMMEN = {
    {"config",
     {"ModulesZichtbaar", "HerinnerDagenNaVerval", "HerinnerTermijnHerinnering", "HerinnerTermijnAanmaning",
      "HerinnerTermijnIngebreke"}},
};

struct Map {
    fs::path pad;
    Map() {
        static int teller = 0;
        pad = fs::temp_directory_path() / ("vz-aanvullen-" + std::to_string(::getpid()) + "-" + std::to_string(++teller));
        fs::remove_all(pad);
        fs::create_directories(pad);
    }
    ~Map() {
        std::error_code ec;
        fs::remove_all(pad, ec);
    }
};

// A file the steps took to version 39, closed: a copy of one made once per test program.
std::string versie39(const Map& m, const std::string& naam = "v39.sqlite") {
    static const Map sjabloon_map;
    static const std::string sjabloon = [] {
        const std::string pad = (sjabloon_map.pad / "sjabloon.sqlite").string();
        Db db = legacy::basis(pad);
        legacy::tot_versie(db, 39);
        return pad;
    }();
    const std::string pad = (m.pad / naam).string();
    fs::copy_file(sjabloon, pad, fs::copy_options::overwrite_existing);
    return pad;
}

// Every schema object by "type name": its SQL text.
std::map<std::string, std::string> objecten(Db& db) {
    std::map<std::string, std::string> uit;
    auto s = db.prepare("SELECT type, name, IFNULL(sql, '') FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'");
    if (!s) throw std::runtime_error(s.error());
    while (*s->stap()) uit[s->tekst(0) + " " + s->tekst(1)] = s->tekst(2);
    return uit;
}

std::map<std::string, std::string> objecten(const std::string& pad) {
    auto db = Db::openen(pad);
    if (!db) throw std::runtime_error(db.error());
    return objecten(*db);
}

// The objects whose text differs, or that only one of the two has.
std::vector<std::string> anders(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::vector<std::string> uit;
    for (const auto& [naam, sql] : a)
        if (!b.contains(naam) || b.at(naam) != sql) uit.push_back(naam + ": " + sql);
    for (const auto& [naam, sql] : b)
        if (!a.contains(naam)) uit.push_back(naam + " (alleen rechts)");
    return uit;
}

std::string inhoud(const std::string& pad) {
    std::ifstream in(pad, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void openen_en_sluiten(const std::string& pad) {
    auto r = database_openen(pad);
    ASSERT_TRUE(r) << database_open_melding(r.error());
}

// The completion's additions to `voor`: the new objects, and per changed table the columns after
// the old ones (a table whose old columns changed shows as "<anders>").
std::pair<std::vector<std::string>, std::map<std::string, std::vector<std::string>>> verschil(
    const std::string& voor_pad, const std::map<std::string, std::string>& voor, const std::string& na_pad) {
    auto na = objecten(na_pad);
    auto oud = Db::openen(voor_pad);
    auto nieuw = Db::openen(na_pad);
    std::vector<std::string> erbij;
    std::map<std::string, std::vector<std::string>> kolommen;
    for (const auto& [naam, sql] : na) {
        auto it = voor.find(naam);
        if (it == voor.end()) {
            erbij.push_back(naam);
            continue;
        }
        if (it->second == sql) continue;
        if (!naam.starts_with("table ")) {
            erbij.push_back("anders: " + naam);
            continue;
        }
        const std::string tabel = naam.substr(naam.find(' ') + 1);
        auto k_oud = kolommen_van_tabel(*oud, tabel);
        auto k_nieuw = kolommen_van_tabel(*nieuw, tabel);
        if (k_nieuw.size() < k_oud.size() || !std::equal(k_oud.begin(), k_oud.end(), k_nieuw.begin())) {
            kolommen[tabel] = {"<anders>"};
            continue;
        }
        kolommen[tabel].assign(k_nieuw.begin() + static_cast<std::ptrdiff_t>(k_oud.size()), k_nieuw.end());
    }
    for (const auto& [naam, sql] : voor)
        if (!na.contains(naam)) erbij.push_back("weg: " + naam);
    return {erbij, kolommen};
}

TEST(Aanvullen, EenBestandVanVersie39KrijgtPreciesDeTabellenEnKolommenVanDeSchermen) {
    Map m;
    const std::string pad = versie39(m);
    // A copy of the file as the steps left it, to compare against.
    const std::string kopie = (m.pad / "voor.sqlite").string();
    fs::copy_file(pad, kopie);
    const auto voor = objecten(pad);
    openen_en_sluiten(pad);
    auto [erbij, kolommen] = verschil(kopie, voor, pad);
    EXPECT_EQ(erbij, NIEUWE_OBJECTEN);
    EXPECT_EQ(kolommen, NIEUWE_KOLOMMEN);
    {
        auto db = Db::openen(pad);
        EXPECT_EQ(structuurversie_lezen(*db), 39);  // stored files and peers keep reading 39
        EXPECT_EQ(legacy::tekst(*db, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(legacy::getal(*db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
        // The added columns give their defaults to a row.
        legacy::rij(*db, "config", {{"AppVersion", "x"}});
        EXPECT_EQ(legacy::tekst(*db, "SELECT typeof(ModulesZichtbaar) || HerinnerDagenNaVerval FROM config"), "text0");
    }
    // A second opening changes nothing at all.
    const std::string eens = inhoud(pad);
    openen_en_sluiten(pad);
    EXPECT_EQ(inhoud(pad), eens);
}

TEST(Aanvullen, EenBestandWaarinEenSchermZeAlMaakteBlijftOnveranderd) {
    Map m;
    const std::string pad = versie39(m);
    {
        // An earlier program opened the file (which brought the stock view up to date), and its
        // screens made the tables and columns on first use, in their own order.
        auto db = Db::openen(pad);
        ASSERT_TRUE(productvoorraad_view_bijwerken(*db));
        ASSERT_TRUE(db->exec(
            "CREATE TABLE IF NOT EXISTS peppolpogingen (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardsHandle INTEGER "
            "NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE, CompanyID INTEGER NOT NULL DEFAULT 0, Moment "
            "TEXT NOT NULL, Door TEXT NOT NULL DEFAULT '', Fout TEXT NOT NULL DEFAULT '');"
            "CREATE INDEX IF NOT EXISTS peppolpogingen_card ON peppolpogingen (CardsHandle);"));
        ASSERT_TRUE(db->exec(LIJST_INDEXEN));
        for (const auto& [tabel, kolommen] : NIEUWE_KOLOMMEN)
            for (auto k = kolommen.rbegin(); k != kolommen.rend(); ++k)
                ASSERT_TRUE(db->exec("ALTER TABLE " + tabel + " ADD COLUMN " + *k + " INTEGER DEFAULT 7"));
    }
    const auto voor = objecten(pad);
    const std::string bytes = inhoud(pad);
    openen_en_sluiten(pad);
    EXPECT_EQ(anders(objecten(pad), voor), std::vector<std::string>{});
    EXPECT_EQ(inhoud(pad), bytes);
}

// A file at version 39 that lacks what the calendar and the web shop once made on first use
// (a file of a build before the steps made them), with the older web-shop plug-in's table
// still in it: the opening makes them as the steps do and converts the old table; a second
// opening changes nothing, and the completed file sees no schema statement at all.
TEST(Aanvullen, AgendaEnWebwinkelKomenBijHetOpenenEnBlijvenDanStaan) {
    Map m;
    const std::string pad = versie39(m);
    const std::string gewoon = versie39(m, "gewoon.sqlite");
    openen_en_sluiten(gewoon);
    {
        auto db = Db::openen(pad);
        legacy::rij(*db, "company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}});
        ASSERT_TRUE(db->exec(
            "PRAGMA foreign_keys = OFF;"
            "DROP TABLE agendaherinneringen; DROP TABLE agendainstellingen; DROP TABLE agendalabels;"
            "DROP TABLE woologboek; DROP TABLE wooklanten; DROP TABLE wootarieven; DROP TABLE wooproducten;"
            "DROP TABLE woobestelregels; DROP TABLE woobestellingen; DROP TABLE woowinkels;"
            "CREATE TABLE woosettings (WebsiteURL TEXT, KlantSleutel TEXT, KlantGeheim TEXT);"
            "INSERT INTO woosettings VALUES ('https://winkel.example/', '', '')"));
        EXPECT_EQ(structuurversie_lezen(*db), 39);
    }
    openen_en_sluiten(pad);
    EXPECT_EQ(anders(objecten(pad), objecten(gewoon)), std::vector<std::string>{});
    {
        auto db = Db::openen(pad);
        EXPECT_EQ(structuurversie_lezen(*db), 39);
        EXPECT_EQ(legacy::getal(*db, "SELECT COUNT(*) FROM agendalabels"), 10);
        EXPECT_EQ(legacy::tekst(*db, "SELECT ID || VervaldataTonen || VerjaardagenTonen || HerinneringenTonen "
                                     "FROM agendainstellingen"),
                  "1101");
        EXPECT_EQ(legacy::tekst(*db, "SELECT Url FROM woowinkels"), "https://winkel.example");
        EXPECT_EQ(legacy::tekst(*db, "PRAGMA integrity_check"), "ok");
    }
    const std::string eens = inhoud(pad);
    openen_en_sluiten(pad);
    EXPECT_EQ(inhoud(pad), eens);
    {
        auto db = Db::openen(pad);
        db->schema_vergrendelen();
        auto r = schema_aanvullen(*db);
        EXPECT_TRUE(r) << r.error();
    }
    EXPECT_EQ(inhoud(pad), eens);
}

TEST(Aanvullen, EenNieuweDatabaseKrijgtDeAanvullingBijHetMaken) {
    Map m;
    const std::string nieuw = (m.pad / "nieuw.sqlite").string();
    auto r = database_nieuw_maken(nieuw);
    ASSERT_TRUE(r) << r.error();
    auto eerst = objecten(nieuw);
    EXPECT_TRUE(eerst.contains("table peppolpogingen"));
    EXPECT_TRUE(eerst.contains("index peppolpogingen_card"));
    {
        auto db = Db::openen(nieuw);
        for (const auto& [tabel, kolommen] : NIEUWE_KOLOMMEN)
            for (const auto& k : kolommen) EXPECT_TRUE(*kolom_bestaat(*db, tabel, k)) << tabel << "." << k;
    }
    // Opening it adds only the stock view's indexes and brings the view's text up to date, as
    // it did before.
    openen_en_sluiten(nieuw);
    auto na = objecten(nieuw);
    for (const char* index : {"index cardlines_voorraad", "index cards_voorraad"}) {
        EXPECT_FALSE(eerst.contains(index));
        eerst[index] = na[index];
    }
    eerst["view productvoorraad"] = na["view productvoorraad"];
    EXPECT_EQ(anders(na, eerst), std::vector<std::string>{});
}

// The lists' look-ups that the completion's indexes serve: after opening, the planner answers
// each by its index, not by reading the whole table (the bank list asks the second once for
// every expense).
TEST(Aanvullen, DeLijstenZoekenOpHunIndex) {
    Map m;
    const std::string pad = versie39(m);
    openen_en_sluiten(pad);
    auto db = Db::openen(pad);
    ASSERT_TRUE(db);
    struct Geval {
        const char* vraag;
        const char* index;
    };
    const Geval gevallen[] = {
        {"SELECT MIN(CardsHandle), MAX(CardsHandle) FROM cards WHERE CardDatum >= ?1 AND CardDatum <= ?2", "cards_datum"},
        {"SELECT u.ID FROM uitgaven u WHERE NOT EXISTS (SELECT 1 FROM banktransacties b WHERE b.UitgaveID = u.ID AND "
         "b.Status = 'verwerkt')",
         "banktransacties_uitgave"},
        {"SELECT CardsHandle FROM cards WHERE KlantID = ?1 ORDER BY CardDatum DESC, CardsHandle DESC", "cards_klant_datum"},
        {"SELECT c.CardsHandle FROM cards c JOIN klanten k ON k.KlantID = c.KlantID WHERE c.CardType = ?1 AND "
         "c.CardType <> 0 AND c.KlantID >= 1 ORDER BY c.CardDatum DESC, c.CardID DESC",
         "cards_soort_datum"},
        // The VAT return's lines of a run of invoices, in the engine's order, from the index alone.
        {"SELECT l.CardsHandle, IFNULL(l.BtwCode, -1), l.EenheidsBtwPercentage, l.TotaalPrijsExclBTWzonderKorting, "
         "l.TotaalPrijsInclBTWzonderKorting, l.UserRegelKortingPercentage + l.CalculatedRegelKortingsPercentage, "
         "l.CardsHandleInMindering IS NOT NULL FROM cardlines l WHERE l.CardsHandle BETWEEN ?1 AND ?2 AND "
         "l.CardLineType = 0 AND l.IsTextRegel = 0 ORDER BY l.CardsHandle, l.SortOrder, l.UniquePK",
         "COVERING INDEX cardlines_btw"},
        // The customers' figures, customer by customer from the invoices' own index.
        {"SELECT c.KlantID, count(*), sum(c.TotaalBedragExclBTW), avg(julianday(c.CardDatum)) FROM cards c WHERE "
         "c.CardType = 0 AND c.CardStatus <> 5 GROUP BY c.KlantID",
         "cards_klant_cijfers"},
        // The dashboard's turnover of each day of a company, from the index alone.
        {"SELECT c.CardDatum, SUM(c.TotaalBedragExclBTW), COUNT(*) FROM cards c WHERE c.CardType = 0 AND c.CardStatus "
         "<> 5 AND +c.KlantID >= 1 AND (?3 < 0 OR c.CompanyID = ?3) AND c.CardDatum >= ?1 AND c.CardDatum <= ?2 GROUP "
         "BY c.CardDatum",
         "COVERING INDEX cards_factuur_omzet"},
        // The expense list's lines of each expense in their order, without sorting them, and
        // the payment channels of one expense, distinct and in order from the index alone.
        {"SELECT UitgaveID, IsBtwAftrekbaar, TotaalExclBTW, TotaalInclBTW, Omschrijving FROM uitgaveregels ORDER BY "
         "UitgaveID, Volgorde, ID",
         "uitgaveregels_lijst"},
        {"SELECT DISTINCT x.BetaaldVia FROM uitgaveregels x WHERE x.UitgaveID = ?1 AND x.BetaaldVia <> '' ORDER BY "
         "x.BetaaldVia",
         "COVERING INDEX uitgaveregels_via"},
        // A document's payments for its open amount ("COVERING INDEX cardpayments_stand").
        {"SELECT Openstaand, IsVoldaan, DatumBetaald, Status FROM factuurstand WHERE CardsHandle = ?1",
         "cardpayments_stand"},
        // The bank's open invoices: every invoice's total from the index alone, in handle order,
        // beside its payments in the same order.
        {"SELECT x.CardsHandle, x.TotaalBedragInclBTW FROM cards x WHERE x.CardType = 0 AND (x.CardStatus IS NULL OR "
         "x.CardStatus NOT IN (4, 5)) ORDER BY x.CardsHandle",
         "COVERING INDEX cards_bank_open"},
        {"SELECT CardsHandle, BedragVoldaan FROM cardpayments WHERE CardsHandle IS NOT NULL ORDER BY CardsHandle",
         "COVERING INDEX cardpayments_stand"},
        // The bank's count of what is still to process, and each account's newest (Ponto) booking.
        {"SELECT COUNT(*) FROM banktransacties b LEFT JOIN bankibannegeren g ON g.Iban = b.Iban AND b.Iban <> '' "
         "WHERE b.Status = 'nieuw' AND g.Iban IS NULL",
         "COVERING INDEX banktransacties_nieuw"},
        {"SELECT MAX(Datum) FROM banktransacties WHERE Rekening = ?1", "COVERING INDEX banktransacties_rekening"},
        {"SELECT MIN(Rekening) FROM banktransacties WHERE Rekening > ?1", "COVERING INDEX banktransacties_rekening"},
        {"SELECT MAX(Datum) FROM banktransacties WHERE Rekening = ?1 AND Referentie LIKE 'PT-%'",
         "banktransacties_ponto"},
    };
    for (const auto& g : gevallen) {
        auto s = db->prepare(std::string("EXPLAIN QUERY PLAN ") + g.vraag);
        ASSERT_TRUE(s) << s.error();
        std::string plan;
        while (*s->stap()) plan += s->tekst(3) + "\n";
        const std::string index = g.index;
        EXPECT_NE(plan.find(index.starts_with("COVERING ") ? index : "INDEX " + index), std::string::npos)
            << g.vraag << "\n" << plan;
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << g.vraag << "\n" << plan;
    }
}

TEST(Aanvullen, KolomHulpKijktEerstZonderHoofdletters) {
    auto db = Db::geheugen();
    ASSERT_TRUE(db->exec("CREATE TABLE k (minimalcardid INTEGER)"));
    ASSERT_TRUE(kolom_toevoegen_als_ontbreekt(*db, "k", "MinimalCardID", "INTEGER DEFAULT 0"));
    EXPECT_EQ(kolommen_van_tabel(*db, "k"), std::vector<std::string>{"minimalcardid"});
    ASSERT_TRUE(kolom_toevoegen_als_ontbreekt(*db, "k", "Nieuw", "TEXT DEFAULT ''"));
    EXPECT_EQ(kolommen_van_tabel(*db, "k"), (std::vector<std::string>{"minimalcardid", "Nieuw"}));
    EXPECT_FALSE(kolom_toevoegen_als_ontbreekt(*db, "geen", "a", "TEXT"));
}

TEST(SchemaSlot, DeLevendeVerbindingWeigertElkeSchemawijziging) {
    Map m;
    const std::string pad = versie39(m);
    auto staat = database_openen(pad, {.schema_vergrendeld = true});
    ASSERT_TRUE(staat) << database_open_melding(staat.error());
    Db& db = (*staat)->db;
    const auto voor = objecten(db);
    struct {
        const char* sql;
        bool mag;
    } gevallen[] = {
        {"CREATE TABLE x (a)", false},
        {"CREATE TABLE IF NOT EXISTS peppolpogingen (a)", false},
        {"CREATE INDEX x ON config (AppVersion)", false},
        {"CREATE UNIQUE INDEX IF NOT EXISTS x ON config (AppVersion)", false},
        {"CREATE VIEW x AS SELECT 1", false},
        {"CREATE TRIGGER x AFTER INSERT ON config BEGIN SELECT 1; END", false},
        {"ALTER TABLE config ADD COLUMN x INTEGER", false},
        {"ALTER TABLE config RENAME TO y", false},
        {"DROP TABLE peppolpogingen", false},
        {"DROP INDEX peppolpogingen_card", false},
        {"DROP VIEW factuurstand", false},
        // Temporary objects are no part of the file's schema; rows are the modules' own.
        {"CREATE TEMP TABLE t (a); CREATE INDEX temp.t_a ON t (a); INSERT INTO t VALUES (1); DROP TABLE t", true},
        {"CREATE TEMP VIEW tv AS SELECT 1; DROP VIEW tv", true},
        {"UPDATE config SET VoorschotValue = 1", true},
        // An attached database is no part of the file either.
        {"ATTACH ':memory:' AS kladblok; CREATE TABLE kladblok.t (a); DETACH kladblok", true},
    };
    for (const auto& g : gevallen) {
        auto r = db.exec(g.sql);
        EXPECT_EQ(r.has_value(), g.mag) << g.sql;
        if (!r) {
            EXPECT_NE(r.error().find("not authorized"), std::string::npos) << r.error();
        }
    }
    // A module that would still add a column on first use fails.
    auto r = kolom_toevoegen_als_ontbreekt(db, "config", "NogEen", "INTEGER DEFAULT 0");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("not authorized"), std::string::npos) << r.error();
    EXPECT_EQ(objecten(db), voor);
    // A copy of the file (backups, the support copy) is made from the live connection.
    ASSERT_TRUE(db.uitvoeren("VACUUM INTO ?1", (m.pad / "kopie.sqlite").string()));
    EXPECT_EQ(objecten((m.pad / "kopie.sqlite").string()), voor);
    // Lifted again, the same connection may (the upgrade layer's own connection never has it).
    db.schema_vergrendelen(false);
    EXPECT_TRUE(db.exec("CREATE TABLE x (a); DROP TABLE x"));
}

TEST(SchemaSlot, ZonderOptieBlijftDeVerbindingVrij) {
    Map m;
    const std::string pad = versie39(m);
    auto staat = database_openen(pad);
    ASSERT_TRUE(staat) << database_open_melding(staat.error());
    EXPECT_TRUE((*staat)->db.exec("CREATE TABLE x (a); DROP TABLE x"));
}

}  // namespace
}  // namespace vz
