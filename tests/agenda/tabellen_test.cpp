// The calendar's tables as the completion of the schema makes them, against the upgrade's, on
// real files; the settings row; the appointment row reader, its item and the label list.
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include <gtest/gtest.h>

#include "agenda/afspraak_rij.h"
#include "agenda/instellingen.h"
#include "agenda/herhaling.h"
#include "db/hulp.h"
#include "kern/taal.h"
#include "opwaardering/aanvullen.h"
#include "opwaardering/agenda_v13.h"

namespace vz {
namespace {

// Databases on disk and in memory get the calendar's tables from schema_aanvullen, after which
// schema, seed rows and items are read back. Bestand supplies the path for a file test, tekst and
// getal reduce query results to plain values that can be compared, and the AgendaRijen fixture
// fills four rows that rij feeds to afspraak_rij_lezen. The language in force while the tables are
// made decides the label names, so databases that are compared must be made in the same one. A Db
// is declared after its Bestand, so that it closes before the destructor removes the file.
class Bestand {
public:
    // The process id keeps parallel runs apart, and a leftover under the same name is removed so
    // that a test starts without a database. Two files in one test need different names.
    explicit Bestand(const std::string& naam)
        : pad_(std::filesystem::temp_directory_path() / ("vz-agenda-" + naam + "-" + std::to_string(::getpid()) + ".sqlite")) {
        std::filesystem::remove(pad_);
    }
    ~Bestand() { std::filesystem::remove(pad_); }
    Db open() const {
        auto db = Db::openen(pad_.string(), 0x00000002 | 0x00000004);  // read-write, create
        EXPECT_TRUE(db) << (db ? "" : db.error());
        return std::move(*db);
    }

private:
    std::filesystem::path pad_;
};

// Puts a newline after every row, which is why a single value is expected as 1101 with a newline.
// A failed query is reported with its SQL and gives an empty text.
std::string tekst(Db& db, std::string_view sql) {
    auto r = teksten_lezen(db, sql);
    EXPECT_TRUE(r) << sql;
    std::string uit;
    for (const auto& t : r.value_or(std::vector<std::string>{})) uit += t + "\n";
    return uit;
}
std::int64_t getal(Db& db, std::string_view sql) { return geheel_lezen(db, sql).value(); }

// Selecting on tbl_name also brings in the indexes of these tables, and sorting by name makes the
// order of creation irrelevant.
constexpr std::string_view SCHEMA =
    "SELECT type || ' ' || name || ': ' || sql FROM sqlite_master "
    "WHERE tbl_name IN ('calender', 'agendalabels', 'agendaherinneringen', 'agendainstellingen') ORDER BY name";
// Gives one row: the labels joined with bars, a slash, then the settings as ID and three flags run
// together. So 1101 is row 1 with due dates on, birthdays off and reminders on.
constexpr std::string_view INHOUD =
    "SELECT (SELECT group_concat(ID || ' ' || Naam || ' ' || Kleur || ' ' || Volgorde, '|') FROM agendalabels) || ' / ' || "
    "(SELECT group_concat(ID || VervaldataTonen || VerjaardagenTonen || HerinneringenTonen) FROM agendainstellingen)";

TEST(AgendaTabellen, HetAanvullenMaaktZeAlsDeOpwaardering) {
    Bestand a("eigen"), b("v13");
    Db eigen = a.open(), v13 = b.open();
    ASSERT_TRUE(met_taal(EN, [&] { return schema_aanvullen(eigen); }));
    ASSERT_TRUE(met_taal(EN, [&] { return agenda_tabellen_v13(v13); }));
    EXPECT_EQ(getal(eigen, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('calender_parentid', 'calender_labelid')"), 2);
    // The completion makes these two indexes and the upgrade does not, so they have to go before
    // the schemas can match.
    ASSERT_TRUE(eigen.exec("DROP INDEX calender_parentid; DROP INDEX calender_labelid"));
    EXPECT_EQ(tekst(eigen, SCHEMA), tekst(v13, SCHEMA));
    EXPECT_EQ(tekst(eigen, INHOUD), tekst(v13, INHOUD));
    EXPECT_EQ(tekst(eigen, "SELECT Naam || ' ' || Kleur FROM agendalabels WHERE ID IN (1, 10) ORDER BY ID"),
              "Important #fc9684\nPhone call #fce674\n");
    EXPECT_EQ(tekst(eigen, "SELECT ID || VervaldataTonen || VerjaardagenTonen || HerinneringenTonen FROM agendainstellingen"),
              "1101\n");
    // The upgraded file gains only the indexes.
    ASSERT_TRUE(schema_aanvullen(v13));
    EXPECT_EQ(getal(v13, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('calender_parentid', 'calender_labelid')"), 2);
    // This completion ran outside met_taal, yet the English labels stay: existing rows are neither
    // renamed nor added to.
    EXPECT_EQ(tekst(v13, INHOUD), tekst(eigen, INHOUD));
}

TEST(AgendaTabellen, TweedeKeerVerandertNietsEnLabelsKomenNietTerug) {
    Bestand f("tweede");
    Db db = f.open();
    ASSERT_TRUE(schema_aanvullen(db));
    EXPECT_EQ(tekst(db, "SELECT Naam FROM agendalabels WHERE ID IN (1, 10) ORDER BY ID"), "Belangrijk\nTelefoongesprek\n");
    // The tables stay while their rows go, so the next completion shows whether it seeds an empty
    // table or only a new one.
    ASSERT_TRUE(db.exec("DELETE FROM agendalabels; DELETE FROM agendainstellingen"));
    // SQLite raises schema_version with every schema change, and total_changes counts the rows
    // written on this connection. Equal readings before and after mean that the completion wrote
    // nothing.
    const std::int64_t schema = getal(db, "PRAGMA schema_version");
    const std::int64_t wijzigingen = getal(db, "SELECT total_changes()");
    // A complete schema sees no schema statement: the completion passes on a locked connection.
    db.schema_vergrendelen();
    ASSERT_TRUE(schema_aanvullen(db));
    db.schema_vergrendelen(false);
    EXPECT_EQ(getal(db, "PRAGMA schema_version"), schema);
    EXPECT_EQ(getal(db, "SELECT total_changes()"), wijzigingen);
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM agendalabels"), 0);
    // Without its settings row the calendar reads the defaults, and the first save writes the row.
    auto aan = agenda_instellingen_lezen(db);
    ASSERT_TRUE(aan) << aan.error();
    EXPECT_EQ(std::tuple(aan->vervaldata, aan->verjaardagen, aan->herinneringen), std::tuple(true, false, true));
    // Only verjaardagen is given; the other two flags of the new row take their defaults, which
    // makes 1111.
    ASSERT_TRUE(agenda_instellingen_opslaan(db, {{"verjaardagen", true}}));
    EXPECT_EQ(tekst(db, "SELECT ID || VervaldataTonen || VerjaardagenTonen || HerinneringenTonen FROM agendainstellingen"),
              "1111\n");
    // Now the row exists and just the named flag changes: 1011 still holds the birthdays switched
    // on by the save before.
    ASSERT_TRUE(agenda_instellingen_opslaan(db, {{"vervaldata", false}}));
    EXPECT_EQ(tekst(db, "SELECT ID || VervaldataTonen || VerjaardagenTonen || HerinneringenTonen FROM agendainstellingen"),
              "1011\n");
}

TEST(AgendaTabellen, OudeAgendaKrijgtLabelKolomEenKeer) {
    Bestand f("oud");
    Db db = f.open();
    // This table has a ParentID but no LabelID, and both rows must come through with their times
    // intact.
    ASSERT_TRUE(db.exec("CREATE TABLE calender (ID INTEGER PRIMARY KEY AUTOINCREMENT, Caption varchar(255), Start DATETIME, "
                        "EventType INTEGER, ParentID INTEGER);"
                        "INSERT INTO calender (Caption, Start, EventType) VALUES ('Tandarts', 46372.375, 0), ('Overleg', 46373.5, 1);"));
    ASSERT_TRUE(met_taal(DE, [&] { return schema_aanvullen(db); }));
    // The second run is outside met_taal and must neither add the column again nor replace the
    // German labels.
    ASSERT_TRUE(schema_aanvullen(db));
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM pragma_table_info('calender') WHERE name = 'LabelID'"), 1);
    EXPECT_EQ(tekst(db, "SELECT ID || ' ' || Caption || ' ' || Start || ' ' || IFNULL(LabelID, '-') FROM calender ORDER BY ID"),
              "1 Tandarts 46372.375 -\n2 Overleg 46373.5 -\n");
    EXPECT_EQ(tekst(db, "SELECT Naam FROM agendalabels WHERE ID = 2"), "Gesch\u00e4ftlich\n");
    EXPECT_EQ(getal(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('calender_parentid', 'calender_labelid')"), 2);
}

TEST(AgendaTabellen, InDeTransactieVanDeAanroeper) {
    Bestand f("transactie");
    Db db = f.open();
    {
        // SQLite can roll back the creation of tables, so the completion must join a transaction
        // that is already open and leave the commit to its caller.
        Transactie t(db);
        ASSERT_FALSE(t.beginfout());
        ASSERT_TRUE(schema_aanvullen(db));
        EXPECT_TRUE(db.in_transactie());
        t.rollback();
    }
    EXPECT_FALSE(tabel_bestaat(db, "agendalabels").value());
    // A failure is the database's message behind the calendar's prefix.
    ASSERT_TRUE(db.exec("CREATE VIEW calender AS SELECT 1 AS x"));
    auto r = schema_aanvullen(db);
    ASSERT_FALSE(r);
    // rfind with position 0 looks at the start alone, so this tests for a prefix.
    EXPECT_EQ(r.error().rfind("Database aanvullen: Agenda: ", 0), 0u) << r.error();
}

TEST(AgendaRij, ResourceTekst) {
    // Values with zero bytes inside are passed with an explicit length, because a string_view made
    // from a bare literal stops at the first zero.
    auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // The text is the run of digits at the end, once trailing zero bytes are left out: res10 gives
    // 10, and 00 stays 00. When something else comes last, as in 0x, the answer is a question
    // mark.
    struct {
        std::optional<std::vector<std::uint8_t>> waarde;
        std::string tekst;
    } const gevallen[] = {
        {std::nullopt, "0"},
        {std::vector<std::uint8_t>(std::begin(RESOURCE_0), std::end(RESOURCE_0)), "0"},
        {bytes(std::string_view("\x0c\x20\x00\x00\x0f\x00\x00\x00\x12\x01\x00\x00\x00\x31\x32\x00", 16)), "12"},
        {bytes("res10"), "10"},
        {bytes("00"), "00"},
        {bytes(std::string_view("0\0\0\0", 4)), "0"},
        {bytes("0x"), "?"},
        {bytes(""), "?"},
    };
    for (const auto& g : gevallen) {
        std::optional<std::span<const std::uint8_t>> w;
        // An unset w stands for SQL NULL, which must stay apart from a value of no bytes: the
        // first gives 0, the second a question mark.
        if (g.waarde) w = std::span<const std::uint8_t>(*g.waarde);
        EXPECT_EQ(resource_tekst(w), g.tekst);
    }
}

// Row 1 is a series, row 2 a changed occurrence of it and row 3 a deleted one, all with label 3.
// Row 4 has nothing but its ID and shows what NULL becomes.
class AgendaRijen : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::move(*Db::geheugen());
        ASSERT_TRUE(schema_aanvullen(db));
        RecurrenceInfo r;
        // 0b1010 sets Monday and Wednesday, since bit 0 is Sunday; with Interval 2 the sentence
        // reads Elke 2 weken op ma, wo.
        r.Patroon = 1, r.WeekdagBits = 0b1010, r.Interval = 2;
        blob = herhaling_naar_blob(r);
        auto s = db.prepare("INSERT INTO calender (ID, Caption, Location, Message, Start, Finish, Options, EventType, ParentID, "
                            "RecurrenceIndex, RecurrenceInfo, LabelID, ResourceID) "
                            "VALUES (?1, ?2, ?3, NULL, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
        ASSERT_TRUE(s);
        const Blob marker{RESOURCE_0};
        s->binden(1, "Overleg", "Kamer 2", 46372.375, 46372.4375, 2, 1, nullptr, -1, Blob{blob}, 3, marker).uitvoeren().value();
        s->opnieuw().binden(2, "Verzet", "", 46380.5, 46380.5625, 3, 4, 1, 4, nullptr, 3, marker).uitvoeren().value();
        s->opnieuw().binden(3, "Weg", "", 46381.5, 46381.5625, 2, 3, 1, 5, nullptr, 3, marker).uitvoeren().value();
        // The reminder shares the ID of its appointment. Its Volgende lies 15 minutes before the
        // start: 46372.375 is 09:00 and 46372.364583 is 08:45.
        ASSERT_TRUE(db.exec("INSERT INTO calender (ID) VALUES (4);"
                            "INSERT INTO agendaherinneringen (ID, Minuten, Volgende, AfgehandeldTot) VALUES (1, 15, 46372.364583, 46371)"));
    }
    Uitkomst<AfspraakRij> rij(std::int64_t id) {
        // Column list and source are the shared constants, so that the reader meets the columns in
        // the order it expects.
        auto s = db.prepare("SELECT " + std::string(AFSPRAAK_KOLOMMEN) + " FROM " + std::string(AFSPRAAK_BRON) +
                            " WHERE calender.ID = ?1");
        EXPECT_TRUE(s);
        s->bind(1, id);
        EXPECT_TRUE(s->stap().value());
        return afspraak_rij_lezen(*s);
    }
    Db db = std::move(*Db::geheugen());
    std::array<std::uint8_t, 40> blob{};
};

TEST_F(AgendaRijen, LezenEnItems) {
    auto serie = rij(1);
    ASSERT_TRUE(serie) << serie.error();
    EXPECT_EQ(serie->Caption, "Overleg");
    EXPECT_EQ(serie->Message, "");
    EXPECT_EQ(serie->ResourceTekst, "0");
    ASSERT_TRUE(serie->RecurrenceInfo);
    EXPECT_EQ(serie->RecurrenceInfo->Interval, 2);
    ASSERT_TRUE(serie->herinnering);
    EXPECT_EQ(serie->herinnering->Minuten, 15);
    EXPECT_EQ(serie->herinnering->AfgehandeldTot, 46371);
    EXPECT_EQ(serie->LabelKleur, "#a4de64");

    // Start, end and index come from the arguments and not from the row: 46386.375 gives 30
    // December 09:00, although the series starts on 16 December.
    const Json keer = afspraak_item(*serie, 46386.375, 46386.4375, true, 2);
    EXPECT_EQ(keer, (Json{{"agenda", "afspraken"}, {"id", 1}, {"soort", 1}, {"index", 2}, {"ouder", nullptr},
                          {"titel", "Overleg"}, {"locatie", "Kamer 2"}, {"notitie", ""}, {"start", "2026-12-30T09:00"},
                          {"eind", "2026-12-30T10:30"}, {"heleDag", false}, {"kleur", "#a4de64"}, {"label", 3},
                          {"herhaling", "Elke 2 weken op ma, wo"}, {"herinnering", 15}}));
    EXPECT_EQ(met_taal(DE, [&] { return afspraak_item(*serie, 0, 0, true, 0); })["herhaling"], "Alle 2 Wochen am Mo, Mi");
    // The series row itself, not as an occurrence, has no sentence.
    EXPECT_EQ(afspraak_item(*serie, 0, 0, false, 0)["herhaling"], nullptr);

    auto verzet = rij(2);
    ASSERT_TRUE(verzet);
    // This is passed as an occurrence and still gets no sentence, because row 2 has no
    // RecurrenceInfo of its own.
    const Json v = afspraak_item(*verzet, verzet->Start, verzet->Finish, true, verzet->RecurrenceIndex);
    EXPECT_EQ(v["soort"], 4);
    EXPECT_EQ(v["ouder"], 1);
    EXPECT_EQ(v["index"], 4);
    EXPECT_EQ(v["herhaling"], nullptr);
    // The lowest bit of Options decides this: it is set in the 3 of row 2 and clear in the 2 of
    // row 1, which is not a whole day.
    EXPECT_EQ(v["heleDag"], true);
    EXPECT_EQ(v["herinnering"], nullptr);

    auto leeg = rij(4);
    ASSERT_TRUE(leeg);
    EXPECT_EQ(leeg->Start, 0);
    EXPECT_EQ(leeg->EventType, 0);
    EXPECT_EQ(leeg->RecurrenceIndex, -1);
    EXPECT_EQ(leeg->ResourceTekst, "0");
    EXPECT_FALSE(leeg->herinnering);
    // Without the occurrence flag the index stays null, even though 0 is passed in.
    EXPECT_EQ(afspraak_item(*leeg, 0, 0, false, 0)["index"], nullptr);
}

TEST_F(AgendaRijen, VerkeerdeOpslagsoortIsEenFout) {
    // SQLite can store a value of another type than the column was meant for, so the reader has to
    // check. Text for the pattern, a BLOB for the caption and text for the resource must each be
    // refused.
    ASSERT_TRUE(db.exec("UPDATE calender SET RecurrenceInfo = 'tekst' WHERE ID = 1; UPDATE calender SET Caption = X'3132' WHERE ID = 2;"
                        "UPDATE calender SET ResourceID = '0' WHERE ID = 3"));
    for (int id : {1, 2, 3}) {
        auto r = rij(id);
        ASSERT_FALSE(r) << id;
        EXPECT_NE(r.error().find("invalid column type"), std::string::npos) << r.error();
    }
    // A BLOB of another length is no pattern, and no failure.
    ASSERT_TRUE(db.exec("UPDATE calender SET RecurrenceInfo = zeroblob(41) WHERE ID = 1"));
    auto r = rij(1);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->RecurrenceInfo);
}

TEST_F(AgendaRijen, LabelLijstTeltGeenVerwijderdeKeren) {
    // Place 0 moves label 4 to the front, which shows that the list goes by Volgorde and not by
    // ID.
    ASSERT_TRUE(db.exec("UPDATE agendalabels SET Volgorde = 0 WHERE ID = 4"));
    auto l = agenda_labels_lijst(db);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->size(), 10u);
    EXPECT_EQ((*l)[0], (Json{{"id", 4}, {"naam", "Vakantie"}, {"kleur", "#e4e6d4"}, {"aantal", 0}}));
    EXPECT_EQ((*l)[3]["id"], 3);
    EXPECT_EQ((*l)[3]["aantal"], 2);  // the series and its changed occurrence, not the deleted one
    ASSERT_TRUE(db.exec("DROP TABLE agendalabels"));
    auto fout = agenda_labels_lijst(db);
    ASSERT_FALSE(fout);
    EXPECT_EQ(fout.error().rfind("Agenda-labels: ", 0), 0u);
}

}  // namespace
}  // namespace vz
