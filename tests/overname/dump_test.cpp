// The legacy-dump reader: parser, value conversion and replay into a working copy.
#include "overname/dump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kern/taal.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

const fs::path kMap = fs::path(VZ_BRON) / "tests/fixtures/dump";

// Reads in binary mode so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string instead of an error; callers notice it later, as an unrecognised dump or a wrong row
// count.
std::string lees(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Quotes a name for SQLite by doubling each double quote inside it, so regel"s becomes "regel""s"
// and stays one identifier.
std::string q(std::string_view naam) {
    std::string uit = "\"";
    for (char c : naam) uit += c == '"' ? std::string("\"\"") : std::string(1, c);
    return uit + "\"";
}

// Passes pointer and length together, so a zero byte inside the text does not end the run.
Bytereeks als_bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// The whole replay runs in the constructor. Members are initialised in declaration order, and the
// replay writes to db and, through the callback, to stappen, so uitkomst must stay declared after
// both.
struct Replay {
    Db db = *Db::geheugen();
    std::vector<float> stappen;
    Uitkomst<std::string> uitkomst;
    // The dump is used only while this constructor runs and no view of it is kept, so callers may
    // pass a temporary string.
    explicit Replay(std::string_view dump)
        : uitkomst(mysql_dump_inlezen(als_bytes(dump), db, [this](float f) { stappen.push_back(f); })) {}

    // Returns -1 when the query cannot be prepared, a number no real count can equal. EXPECT is
    // used because the ASSERT macros cannot be used in a function that returns a value.
    std::int64_t aantal(const std::string& tabel) {
        auto s = db.prepare("SELECT count(*) FROM " + q(tabel));
        EXPECT_TRUE(s.has_value()) << (s ? "" : s.error());
        if (!s) return -1;
        (void)s->stap();
        return s->geheel(0);
    }
    // Sorted by name, so tests can compare against a fixed list whatever order the dump created
    // the tables in.
    std::vector<std::string> tabellen() {
        std::vector<std::string> uit;
        auto s = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (*s->stap()) uit.push_back(s->tekst(0));
        return uit;
    }
};

// Two capital digits per byte. The loop variable is unsigned so that bytes from 0x80 up still
// index the digit table correctly: 0xE9 gives d[14] and d[9], "E9".
std::string hex(std::string_view b) {
    static const char* d = "0123456789ABCDEF";
    std::string uit;
    for (unsigned char c : b) uit += d[c >> 4], uit += d[c & 15];
    return uit;
}

// One field of the working copy against one field of the server's CSV (see maak.sh).
void vergelijk_veld(const Stmt& s, int c, const std::string& verwacht, const std::string& waar) {
    // NULL is a lone "~". An empty text is "x" with nothing after it, so the two stay distinct.
    if (verwacht == "~") {
        EXPECT_TRUE(s.is_null(c)) << waar;
        return;
    }
    // The first character names the expected storage class and the rest is the value. An empty
    // field yields a zero character here and ends in the default branch as a failure.
    char soort = verwacht[0];
    std::string rest = verwacht.substr(1);
    switch (soort) {
        case 'n': {
            // A whole number may be stored as integer or as real; either is accepted, but a number
            // stored as text is not. ASSERT leaves the helper before the value is read.
            ASSERT_TRUE(s.soort(c) == Kolomsoort::geheel || s.soort(c) == Kolomsoort::getal) << waar << " soort " << static_cast<int>(s.soort(c));
            double v = std::stod(rest), w = s.getal(c);
            // The margin is 1e-9 up to a million and grows with the value above that: for 1e9 it
            // is 1e-6, since a double cannot hold such values more finely.
            EXPECT_NEAR(w, v, std::max(1e-9, std::abs(v) * 1e-15)) << waar;
            break;
        }
        case 'x':
            ASSERT_EQ(s.soort(c), Kolomsoort::tekst) << waar;
            // Comparing hex makes a wrong conversion visible byte by byte: é must be C3A9 here,
            // not E9.
            EXPECT_EQ(hex(s.tekst_zicht(c)), rest) << waar;
            break;
        case 'b': {
            ASSERT_EQ(s.soort(c), Kolomsoort::blob) << waar;
            auto b = s.blob(c);
            EXPECT_EQ(hex(std::string(b.begin(), b.end())), rest) << waar;
            break;
        }
        default: FAIL() << "onbekend veld " << verwacht;
    }
}

// Splits the CSV into fields, then walks the table in key order beside it, so the CSV rows must
// stand in that same order. A failed ASSERT leaves only this helper; the calling test goes on with
// its next line.
void vergelijk_tabel(Replay& r, const std::string& tabel, const std::string& sleutel, const fs::path& csv) {
    std::vector<std::vector<std::string>> rijen;
    std::istringstream in(lees(csv));
    for (std::string regel; std::getline(in, regel);) {
        std::vector<std::string> velden;
        std::size_t start = 0;
        // The index runs one past the last character so that the final field is closed too: "n1|~"
        // pushes "n1" at index 2 and "~" at index 4. Texts and blobs are written as hex, so a "|"
        // inside a value cannot split it.
        for (std::size_t i = 0; i <= regel.size(); ++i)
            if (i == regel.size() || regel[i] == '|') velden.push_back(regel.substr(start, i - start)), start = i + 1;
        rijen.push_back(velden);
    }
    // Checked before the loop, which only visits the rows of the CSV and would not notice extra
    // rows in the table.
    ASSERT_EQ(r.aantal(tabel), static_cast<std::int64_t>(rijen.size())) << csv;
    // SELECT * means the columns are compared by position, so the table must keep the column order
    // of the CSV.
    auto s = r.db.prepare("SELECT * FROM " + q(tabel) + " ORDER BY " + q(sleutel));
    ASSERT_TRUE(s.has_value()) << s.error();
    for (std::size_t i = 0; i < rijen.size(); ++i) {
        ASSERT_TRUE(*s->stap());
        ASSERT_EQ(s->kolommen(), static_cast<int>(rijen[i].size()));
        for (int c = 0; c < s->kolommen(); ++c)
            vergelijk_veld(*s, c, rijen[i][c], csv.filename().string() + " rij " + std::to_string(i + 1) + " kolom " + std::string(s->kolomnaam(c)));
    }
}

}  // namespace

// Each name is a dump with its own pair of CSV files, and each must produce the same two tables.
// The second table has a quote in its name, which exercises quoting from the parser down to the
// SQL.
TEST(DumpFixtures, EveryMariaDbDumpReplaysAsTheServerHeldIt) {
    for (const char* naam : {"standaard", "latin1", "los", "ignore", "replace", "hexblob", "compact"}) {
        // Adds the variant's name to failures reported from inside the helpers as well.
        SCOPED_TRACE(naam);
        std::string dump = lees(kMap / (std::string(naam) + ".sql"));
        ASSERT_TRUE(is_mysql_dump(als_bytes(dump)));
        Replay r(dump);
        ASSERT_TRUE(r.uitkomst.has_value()) << r.uitkomst.error();
        // latin1: the head declares another character set, so all texts are Windows-1252.
        EXPECT_EQ(*r.uitkomst, std::string(naam) == "latin1" ? "latin1 (Windows-1252)" : "UTF-8");
        EXPECT_EQ(r.tabellen(), (std::vector<std::string>{"klanten", "regel\"s"}));
        vergelijk_tabel(r, "klanten", "KlantID", kMap / (std::string(naam) + ".klanten.csv"));
        vergelijk_tabel(r, "regel\"s", "id", kMap / (std::string(naam) + ".regels.csv"));
    }
}

TEST(DumpFixtures, OlderEditionDumps) {
    {
        Replay r(lees(kMap / "mydac-latin1.sql"));
        ASSERT_TRUE(r.uitkomst.has_value()) << r.uitkomst.error();
        EXPECT_EQ(*r.uitkomst, "latin1 (Windows-1252)");
        auto s = r.db.prepare("SELECT Naam, Aangemaakt, Saldo FROM klanten ORDER BY KlantID");
        ASSERT_TRUE(*s->stap());
        EXPECT_EQ(s->tekst(0), "Café € 9,95");
        // Moments are stored as days with the time as a fraction: 09:41:07 is 34867 seconds, and
        // 34867 / 86400 is about 0.40355 on top of day 40616.
        EXPECT_DOUBLE_EQ(s->getal(1), 40616 + (9 * 3600 + 41 * 60 + 7) / 86400.0);
        ASSERT_TRUE(*s->stap());
        EXPECT_TRUE(s->is_null(0));
        EXPECT_EQ(s->getal(1), 0.0);
    }
    {
        Replay r(lees(kMap / "mydac-utf8.sql"));
        ASSERT_TRUE(r.uitkomst.has_value()) << r.uitkomst.error();
        EXPECT_EQ(*r.uitkomst, "UTF-8");
        auto s = r.db.prepare("SELECT Omschrijving, Prijs FROM producten ORDER BY ProductID");
        ASSERT_TRUE(*s->stap());
        EXPECT_EQ(s->tekst(0), "Stoel – eiken");
        ASSERT_TRUE(*s->stap());
        // The expected text holds a backslash followed by the letter n, not a line break.
        EXPECT_EQ(s->tekst(0), "Tafel\\nrond");
        EXPECT_EQ(s->getal(1), 1250.0);  // a quoted number in a decimal column is a number
    }
}

TEST(DumpHerkenning, HeadDecides) {
    struct Geval {
        std::string kop;
        bool dump;
    } gevallen[] = {
        {"-- MySQL dump 10.13", true}, {"xx MyDAC version", true}, {"blah CREATE TABLE x", true},
        {"--", true}, {"/* iets */", true}, {"-", false}, {"", false}, {"x", false},
        {"PK\x03\x04 zip", false}, {"create table x", false}, {std::string(201, ' ') + "MySQL dump", false},
    };
    for (auto& g : gevallen) EXPECT_EQ(is_mysql_dump(als_bytes(g.kop)), g.dump) << g.kop;
}

TEST(DumpTekenset, SetNamesWithinTheFirst4096BytesCounts) {
    // A stray Windows-1252 byte makes the run latin1 unless the head declares utf8.
    const std::string rest = "\nCREATE TABLE `t` (`a` varchar(5));\nINSERT INTO `t` VALUES ('\xE9');\n";
    // Puts SET NAMES at exactly offset `start`: two dashes, then start - 2 blanks. `start` must be
    // at least 2, or the unsigned subtraction wraps.
    auto met_set_names_op = [&](std::size_t start) {
        std::string kop = "--" + std::string(start - 2, ' ');
        return kop + "SET NAMES utf8" + rest;
    };
    // "SET NAMES utf8" is 14 characters long, so from offset 4082 it ends exactly at 4096. One
    // position further its last character falls outside and the declaration no longer counts.
    EXPECT_EQ(*Replay(met_set_names_op(4082)).uitkomst, "UTF-8");
    EXPECT_EQ(*Replay(met_set_names_op(4083)).uitkomst, "latin1 (Windows-1252)");
    // Either way the stray byte reads as Windows-1252.
    Replay r(met_set_names_op(4082));
    auto s = r.db.prepare("SELECT a FROM t");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), "é");
}

TEST(DumpTekenset, OnlyDecodedTextsDecide) {
    struct Geval {
        const char* naam;
        std::string dump;
        const char* tekenset;
    } gevallen[] = {
        {"ascii", "CREATE TABLE `t` (`a` varchar(5), `b` text);\nINSERT INTO `t` VALUES ('abc','d');", "UTF-8"},
        {"varchar", "CREATE TABLE `t` (`a` varchar(5));\nINSERT INTO `t` VALUES ('\xE9');", "latin1 (Windows-1252)"},
        {"text", "CREATE TABLE `t` (`a` text);\nINSERT INTO `t` VALUES ('a\xE9');", "latin1 (Windows-1252)"},
        {"blob", "CREATE TABLE `t` (`a` blob);\nINSERT INTO `t` VALUES ('\xE9');", "UTF-8"},
        {"geen tabel", "CREATE TABLE `t` (`a` text);\nINSERT INTO `u` VALUES ('\xE9');", "UTF-8"},
        {"token", "CREATE TABLE `t` (`a` text);\nINSERT INTO `t` VALUES (\xE9);", "UTF-8"},
        {"leeg", "", "UTF-8"},
    };
    // The stray byte E9 stands in five of these dumps, but only the varchar and text cases turn
    // the outcome to latin1. In a blob, in an INSERT for an unknown table or in an unquoted token
    // it is not read as text and has no say.
    for (auto& g : gevallen) {
        Replay r(g.dump);
        // This covers the empty dump too: it counts as a successful replay without tables.
        ASSERT_TRUE(r.uitkomst.has_value()) << g.naam << ": " << r.uitkomst.error();
        EXPECT_EQ(*r.uitkomst, g.tekenset) << g.naam;
    }
}

TEST(DumpTekenset, ValidUtf8StaysUtf8BesideAStrayByte) {
    // One stray byte must not turn every "é" of a UTF-8 dump into "Ã©".
    Replay r("CREATE TABLE `t` (`id` int, `a` text);\n"
             "INSERT INTO `t` VALUES (1,'caf\xC3\xA9'),(2,'caf\xE9'),(3,'\x80');");
    ASSERT_TRUE(r.uitkomst.has_value());
    EXPECT_EQ(*r.uitkomst, "latin1 (Windows-1252)");
    auto s = r.db.prepare("SELECT a FROM t ORDER BY id");
    // Row 1 is valid UTF-8 and stays as it is, although row 2 has turned the reported character
    // set to latin1. The bare E9 and 80 of rows 2 and 3 are read as Windows-1252.
    for (const char* verwacht : {"café", "café", "€"}) {
        ASSERT_TRUE(*s->stap());
        EXPECT_EQ(s->tekst(0), verwacht);
    }
}

TEST(DumpWaarden, ConversionByColumnGroup) {
    using W = DumpSqlWaarde;
    struct Geval {
        const char* naam;
        // The alternative records how the value stood in the dump: quoted text, bare literal,
        // hexadecimal or NULL. It matters together with the column kind: a bare 007 becomes the
        // number 7 even for a varchar.
        DumpWaarde in;
        const char* soort;
        // Worked values: 10:30 is 10.5 / 24 = 0.4375 of a day and -01:30 is -0.0625. 1899-12-29
        // gives -1, so day 0 is the day after it. Dates that do not exist or cannot be read become
        // 0. Numbers in a form the column does not accept, such as "19,95", stay text.
        W uit;
    } gevallen[] = {
        {"int getrimd", DumpTekst{"12 "}, "int", W{std::int64_t{12}}},
        {"int 1.0", DumpTekst{"1.0"}, "int", W{std::string("1.0")}},
        {"int leeg", DumpTekst{""}, "int", W{std::string("")}},
        {"int no-break", DumpTekst{"\xC2\xA0" "7"}, "int", W{std::int64_t{7}}},
        {"decimal komma", DumpTekst{"19,95"}, "decimal", W{std::string("19,95")}},
        {"decimal blank", DumpTekst{" 19.95"}, "decimal", W{19.95}},
        {"varchar 1.5", DumpLetterlijk{"1.5"}, "varchar", W{1.5}},
        {"varchar 007", DumpLetterlijk{"007"}, "varchar", W{std::int64_t{7}}},
        {"varchar TRUE", DumpLetterlijk{"TRUE"}, "varchar", W{std::string("TRUE")}},
        {"varchar .5", DumpLetterlijk{".5"}, "varchar", W{0.5}},
        {"varchar 1e3", DumpLetterlijk{"-1e3"}, "varchar", W{-1000.0}},
        {"datetime blank", DumpTekst{"2024-01-15 10:30:00"}, "datetime", W{45306.4375}},
        {"datetime T", DumpTekst{"2024-01-15T10:30:00"}, "datetime", W{45306.4375}},
        {"date nul", DumpTekst{"0000-00-00"}, "date", W{0.0}},
        {"date 30 feb", DumpTekst{"2023-02-30"}, "date", W{0.0}},
        {"date ervoor", DumpTekst{"1899-12-29"}, "date", W{-1.0}},
        {"date woord", DumpTekst{"gisteren"}, "date", W{0.0}},
        {"time negatief", DumpTekst{"-01:30:00"}, "time", W{-0.0625}},
        {"time", DumpTekst{"10:30"}, "time", W{0.4375}},
        {"hex blob", DumpHex{"A"}, "blob", W{std::vector<std::uint8_t>{0x41}}},
        {"hex varchar", DumpHex{"A"}, "varchar", W{std::string("A")}},
        {"80 tekst", DumpTekst{"\x80"}, "varchar", W{std::string("€")}},
        {"81 tekst", DumpTekst{"\x81"}, "varchar", W{std::string("\xC2\x81")}},
        {"blob bytes", DumpTekst{std::string("\x00\xFF", 2)}, "blob", W{std::vector<std::uint8_t>{0x00, 0xFF}}},
        {"null", DumpNull{}, "int", W{nullptr}},
    };
    for (auto& g : gevallen) {
        // The kind fills both fields after the name, so the declared type carries no length or
        // precision here.
        DumpKolom k{"k", g.soort, g.soort};
        // All cases run as a UTF-8 dump, and still the lone byte 80 must become the euro sign: the
        // fallback to Windows-1252 works without the dump declaring it.
        EXPECT_EQ(dump_waarde_omzetten(g.in, k, DumpTekenset::Utf8), g.uit) << g.naam;
    }
    // In a dump declared as another character set, valid UTF-8 bytes are Windows-1252 too.
    DumpKolom tekst{"k", "varchar", "varchar"};
    // Here C3 and A9 are decoded one by one, to Ã and ©. Under Utf8 the same pair would be left
    // alone as é.
    EXPECT_EQ(dump_waarde_omzetten(DumpTekst{"\xC3\xA9"}, tekst, DumpTekenset::Windows1252), W{std::string("Ã©")});
    // Hours may pass 24 and then run on into days: 838:59:59 is 3020399 seconds, divided by 86400.
    EXPECT_NEAR(dump_tijdfractie("838:59:59"), 34.958321759, 1e-9);
}

namespace {
// Drives the reader through a whole script and gathers the tuples of all INSERTs, whatever their
// table. The two optional outputs receive what insert_lezen left behind after the last INSERT.
std::vector<std::vector<DumpWaarde>> tuples_van(std::string_view sql, std::string* tabel = nullptr,
                                                std::vector<std::string>* kolommen = nullptr) {
    DumpLezer l(sql);
    std::vector<std::vector<DumpWaarde>> uit;
    std::string t;
    std::vector<std::string> k;
    for (;;) {
        auto s = l.volgende_statement();
        if (s == DumpLezer::Soort::Klaar) break;
        // The definition is read past and dropped; this helper only wants tuples.
        if (s == DumpLezer::Soort::CreateTable) l.create_table_lezen();
        if (s == DumpLezer::Soort::Insert)
            l.insert_lezen(t, k, [&](const std::vector<DumpWaarde>& w) { uit.push_back(w); });
    }
    if (tabel) *tabel = t;
    if (kolommen) *kolommen = k;
    return uit;
}
}  // namespace

TEST(DumpParser, QuotedTextsAndNames) {
    struct Geval {
        std::string in, uit;
    } gevallen[] = {
        {R"('a\'b')", "a'b"}, {"'a''b'", "a'b"}, {R"('a\\b')", "a\\b"}, {R"('a\Zb')", "a\x1A" "b"},
        {R"("a\"b")", "a\"b"}, {R"('\0\b\n\r\t\%\_\z')", std::string("\0\b\n\r\t%_z", 8)},
        {"'a;b'", "a;b"}, {"'open", "open"}, {"'eind\\", "eind\\"},
    };
    // Known escapes become their control character, and an unknown one just loses its backslash,
    // so \z gives z. A text without closing quote runs to the end of the input, and a backslash as
    // the very last character is kept.
    for (auto& g : gevallen) {
        DumpLezer l(g.in);
        EXPECT_EQ(l.tekst_lezen(), g.uit) << g.in;
    }
    // In a backquoted name only the doubled backquote is special; a backslash is an ordinary
    // character there, unlike in a text.
    DumpLezer naam("`a``b\\c`");
    EXPECT_EQ(naam.naam_lezen(), "a`b\\c");
}

TEST(DumpParser, ValuesOfATuple) {
    // One value of each written form. NULL is recognised in any mix of capitals, a prefix such as
    // _utf8 is dropped, and nothing between two commas still counts as a value, which makes ten.
    auto t = tuples_van("INSERT INTO `t` VALUES (NULL,nUlL,0x4142,X'4142',0x414,_utf8'x',-1.5e3,'s',,CURRENT_TIMESTAMP());");
    ASSERT_EQ(t.size(), 1u);
    auto& w = t[0];
    ASSERT_EQ(w.size(), 10u);
    EXPECT_TRUE(std::holds_alternative<DumpNull>(w[0]));
    EXPECT_TRUE(std::holds_alternative<DumpNull>(w[1]));
    EXPECT_EQ(std::get<DumpHex>(w[2]).bytes, "AB");
    EXPECT_EQ(std::get<DumpHex>(w[3]).bytes, "AB");
    // 0x414 has an odd number of digits: 41 makes "A" and the leftover 4 is dropped.
    EXPECT_EQ(std::get<DumpHex>(w[4]).bytes, "A");
    EXPECT_EQ(std::get<DumpTekst>(w[5]).bytes, "x");
    EXPECT_EQ(std::get<DumpLetterlijk>(w[6]).tekst, "-1.5e3");
    EXPECT_EQ(std::get<DumpTekst>(w[7]).bytes, "s");
    EXPECT_EQ(std::get<DumpLetterlijk>(w[8]).tekst, "");
    // A bare literal runs to the first comma or closing parenthesis, so the opening one stays part
    // of the text.
    EXPECT_EQ(std::get<DumpLetterlijk>(w[9]).tekst, "CURRENT_TIMESTAMP(");
}

TEST(DumpParser, StatementsAndComments) {
    // A conditional comment is a comment: the CREATE TABLE inside it is never seen.
    std::string sql =
        "/*!40101 SET NAMES utf8 */;\n"
        "/*!50001 CREATE TABLE `geheim` (`a` int) */;\n"
        "--commentaar zonder blank\n"
        "# hekje\n"
        "SET x = 'a;b'; -- ; in tekst telt niet\n"
        "INSERT INTO `t` (`a`,`b`) VALUES (1,'x'),(2,'y');\n"
        "INSERT INTO `t` SET a = 1;\n"
        "INSERT INTO `t` SELECT * FROM u;\n"
        "INSERT LOW_PRIORITY INTO `t` VALUES (9);\n"
        "INSERT IGNORE INTO `t` VALUES (3,'z') ON DUPLICATE KEY UPDATE a=a;\n"
        "REPLACE INTO `t` VALUES (4,'w');";
    std::string tabel;
    std::vector<std::string> kolommen;
    // Cut off after the first INSERT, the only one whose column list is checked; later INSERTs
    // without a list would otherwise be the last to fill the two outputs.
    auto t = tuples_van(sql.substr(0, sql.find("INSERT INTO `t` SET")), &tabel, &kolommen);
    EXPECT_EQ(tabel, "t");
    EXPECT_EQ(kolommen, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.size(), 2u);
    // Two tuples from the first INSERT, one from INSERT IGNORE and one from REPLACE. The SET,
    // SELECT and LOW_PRIORITY forms yield none, and the ON DUPLICATE KEY tail adds nothing.
    EXPECT_EQ(tuples_van(sql).size(), 4u);

    DumpLezer l(sql);
    int creates = 0;
    // The INSERTs are read with a callback that ignores the tuples, so that the reader moves past
    // them while only the CREATE TABLEs are counted.
    for (auto s = l.volgende_statement(); s != DumpLezer::Soort::Klaar; s = l.volgende_statement())
        if (s == DumpLezer::Soort::CreateTable) ++creates;
        else if (s == DumpLezer::Soort::Insert) { std::string a; std::vector<std::string> b; l.insert_lezen(a, b, [](auto&) {}); }
    EXPECT_EQ(creates, 0);
}

TEST(DumpParser, CreateTableColumnsAndDeclaredTypes) {
    DumpLezer l(
        "CREATE TABLE IF NOT EXISTS `t` (\n"
        "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
        "  `naam` varchar(50) NOT NULL DEFAULT 'a, (b',\n"
        "  `bedrag` decimal(10,2) DEFAULT NULL,\n"
        "  PRIMARY KEY (`id`),\n"
        "  KEY `x` (`naam`,`bedrag`)\n"
        ") ENGINE=InnoDB DEFAULT CHARSET=utf8;");
    ASSERT_EQ(l.volgende_statement(), DumpLezer::Soort::CreateTable);
    auto t = l.create_table_lezen();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->naam, "t");
    // The PRIMARY KEY and KEY lines are no columns, and the comma and parenthesis inside the
    // default 'a, (b' do not split the second column.
    ASSERT_EQ(t->kolommen.size(), 3u);
    EXPECT_EQ(t->kolommen[0].soort, "int");
    EXPECT_EQ(t->kolommen[1].soort, "varchar");
    EXPECT_EQ(t->kolommen[2].soort, "decimal");
    // typetekst keeps the length or precision as written, while soort above is only the type word.
    EXPECT_EQ(t->kolommen[0].typetekst, "int(11)");
    EXPECT_EQ(t->kolommen[1].typetekst, "varchar(50)");
    EXPECT_EQ(t->kolommen[2].typetekst, "decimal(10,2)");
    EXPECT_TRUE(l.klaar());

    // A blank before the parenthesis ends the type text, so the (5) is lost and the capitals stay;
    // soort is in lower case regardless. A column without any type gets an empty soort.
    DumpLezer blank("CREATE TABLE t (`a` VarChar (5), b int, `c`)");
    blank.volgende_statement();
    auto b = blank.create_table_lezen();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->kolommen.size(), 2u);  // b is not backquoted: no column
    EXPECT_EQ(b->kolommen[0].typetekst, "VarChar");
    EXPECT_EQ(b->kolommen[0].soort, "varchar");
    EXPECT_EQ(b->kolommen[1].soort, "");

    // CREATE TABLE ... LIKE has no column list, so no table comes back, and the reader must still
    // find the INSERT behind it.
    DumpLezer like("CREATE TABLE `x` LIKE `y`; INSERT INTO `x` VALUES (1);");
    like.volgende_statement();
    EXPECT_FALSE(like.create_table_lezen());
    EXPECT_EQ(like.volgende_statement(), DumpLezer::Soort::Insert);
}

TEST(DumpParser, CutOffDumpsEndQuietly) {
    for (std::string sql : {"INSERT INTO `t` VALUES ('abc", "CREATE TABLE `t` (`a` int, `b` varch",
                            "/* nooit dicht", "INSERT INTO `t` VALUES (1,", "CREATE TABLE `t` (`a` enum('x"}) {
        // The complete table comes first, so the cut-off INSERTs have a table to go to. The cuts
        // fall inside a text, a type, a comment, a tuple and an enum list, and each still ends as
        // a success.
        Replay r("CREATE TABLE `t` (`a` int, `b` text);\n" + sql);
        EXPECT_TRUE(r.uitkomst.has_value()) << sql;
    }
}

TEST(DumpReplay, TablesAndTuples) {
    Replay r(
        "CREATE TABLE `t` (`id` int, `a` text, `b` text);\n"
        "INSERT INTO `T` VALUES (1,'x','y');\n"          // other capitals: another table
        "INSERT INTO `u` VALUES (1);\n"                   // no CREATE TABLE
        "INSERT IGNORE INTO `t` VALUES (1,'a','b');\n"
        "REPLACE INTO `t` VALUES (1,'a','b');\n"          // same key, plainly a second row
        "INSERT INTO `t` VALUES (2);\n"                   // fewer values: first columns
        "INSERT INTO `t` (`B`,`ID`) VALUES ('k',3);\n"   // listed names ignore ASCII case
        "CREATE TABLE `a\"b` (`c\"d` int);\n"
        "INSERT INTO `a\"b` VALUES (5);");
    ASSERT_TRUE(r.uitkomst.has_value()) << r.uitkomst.error();
    // IGNORE, REPLACE, the short tuple and the one with listed names make four. The reader itself
    // tells `T` from `t`; SQLite ignores case in table names and would have let a fifth row in.
    EXPECT_EQ(r.aantal("t"), 4);
    EXPECT_EQ(r.tabellen(), (std::vector<std::string>{"a\"b", "t"}));
    auto s = r.db.prepare("SELECT count(*) FROM t WHERE id = 2 AND a IS NULL AND b IS NULL");
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->geheel(0), 1);
    // The listed order decides: 'k' goes to b and 3 to id, although id is the first column of the
    // table.
    auto k = r.db.prepare("SELECT b FROM t WHERE id = 3");
    ASSERT_TRUE(*k->stap());
    EXPECT_EQ(k->tekst(0), "k");
    auto q = r.db.prepare("SELECT \"c\"\"d\" FROM \"a\"\"b\"");
    ASSERT_TRUE(*q->stap());
    EXPECT_EQ(q->geheel(0), 5);
}

TEST(DumpReplay, TooManyValuesFailsAndStopsEverything) {
    const std::string dump =
        "CREATE TABLE `t` (`a` int, `b` int);\n"
        "INSERT INTO `t` VALUES (1,2);\n"
        "INSERT INTO `t` VALUES (1,2,3);\n"
        "CREATE TABLE `later` (`x` int);\n"
        "INSERT INTO `t` (`a`,`zz`) VALUES (1,2);";
    // Only the opening words follow the language; the detail after the colon is the same in both.
    for (auto [taal, verwacht] : {std::pair{NL, "Backup kon niet gelezen worden: tabel t: 3 waarden voor 2 kolommen"},
                                  std::pair{EN, "The backup could not be read: tabel t: 3 waarden voor 2 kolommen"}}) {
        // The replay runs inside met_taal because its error text is made during the replay.
        met_taal(taal, [&] {
            Replay r(dump);
            ASSERT_FALSE(r.uitkomst.has_value());
            EXPECT_EQ(r.uitkomst.error(), verwacht);
            EXPECT_TRUE(r.tabellen().empty());  // rolled back, and `later` never made
            EXPECT_TRUE(r.stappen.empty());
        });
    }
    // An unknown listed name does not count as a column, so two values face one column and the
    // same message appears. This runs outside met_taal and expects Dutch.
    Replay onbekende_kolom("CREATE TABLE `t` (`a` int);\nINSERT INTO `t` (`a`,`zz`) VALUES (1,2);");
    EXPECT_EQ(onbekende_kolom.uitkomst.error(), "Backup kon niet gelezen worden: tabel t: 2 waarden voor 1 kolommen");
}

TEST(DumpReplay, ProgressEvery2000Tuples) {
    // Builds a single INSERT with n tuples, (0),(1),(2) and so on, so that the count alone decides
    // the steps.
    auto dump_met = [](int n) {
        std::string d = "CREATE TABLE `t` (`a` int);\nINSERT INTO `t` VALUES ";
        for (int i = 0; i < n; ++i) d += (i ? ",(" : "(") + std::to_string(i) + ")";
        return d + ";";
    };
    Replay vier(dump_met(4000));
    // 2000 of 4000 tuples gives exactly 0.5, so the share counts tuples, not bytes. At 4000 the
    // step is held at 0.99, and 1.0 comes only at the end.
    EXPECT_EQ(vier.stappen, (std::vector<float>{0.5f, 0.99f, 1.0f}));
    Replay bijna(dump_met(1999));
    // One tuple short of the first step: only the final 1.0 is reported.
    EXPECT_EQ(bijna.stappen, (std::vector<float>{1.0f}));
    EXPECT_EQ(bijna.aantal("t"), 1999);
}

TEST(DumpReplay, DeclaredTypesCannotCarryStatements) {
    const fs::path doel = fs::temp_directory_path() / "vz-dump-ontsnapt.sqlite";
    // Removes what an earlier run may have left, or the check that the file does not exist would
    // prove nothing.
    fs::remove(doel);
    // The parentheses of the first type hold a quote and complete SQL statements. If that text
    // were copied into the CREATE TABLE, VACUUM INTO would write the file `doel`.
    const std::string dump =
        "CREATE TABLE `t` (`a` int(1 /* ' */ )); COMMIT; VACUUM INTO '" + doel.string() + "'; --'),\n"
        "`s` set('x','y'), `e` enum('a','b') NOT NULL, `d` decimal(10, 2));\n"
        "INSERT INTO `t` VALUES (1,'x,y','b',2.5);";
    Replay r(dump);
    ASSERT_TRUE(r.uitkomst.has_value()) << r.uitkomst.error();
    EXPECT_FALSE(fs::exists(doel));
    auto s = r.db.prepare("SELECT type FROM pragma_table_info('t') ORDER BY cid");
    std::vector<std::string> typen;
    while (*s->stap()) typen.push_back(s->tekst(0));
    // The first type is reduced to a plain INT, set and enum become TEXT, and decimal(10, 2) keeps
    // its text because it holds nothing but numbers.
    EXPECT_EQ(typen, (std::vector<std::string>{"INT", "TEXT", "TEXT", "decimal(10, 2)"}));
    EXPECT_EQ(r.aantal("t"), 1);
}
