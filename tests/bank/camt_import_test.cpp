// The opdracht bank_camt: files, limits, zip files, all or nothing, and through the arm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "armframe.h"
#include "bank/camt.h"
#include "camthulp.h"
#include "geheugengrens.h"
#include "handzip.h"
#include "hulp.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "panieken.h"
#include "uitwissel/zip.h"

using namespace vz;
using vzt::camt053;
using vzt::fixture;
using vzt::GEEN_CAMT;
using vzt::ntry;

namespace {


// One file in the form that bank_camt takes. The bytes go in as base64 because a JSON text cannot
// carry arbitrary bytes such as those of a zip.
Json bestand(const std::string& naam, const std::string& bytes) {
    return Json{{"naam", naam}, {"data", base64_coderen(bytes)}};
}

// The answer, or the message as a JSON text.
Json importeer(Db& db, const Json& bestanden) {
    // The language is fixed to English around the call, as the tests compare the messages
    // literally.
    auto u = met_taal(EN, [&] { return bank_camt(db, Json{{"bestanden", bestanden}}); });
    // A success is an object and a refusal a text, so is_object() tells the two apart and a
    // message can be compared directly.
    return u ? *u : Json(u.error());
}

// Counts the rows in the table itself, so that "nothing stored" does not depend on the answer of
// the import.
std::int64_t rijen(Db& db) {
    auto s = db.prepare("SELECT count(*) FROM banktransacties");
    EXPECT_TRUE(s && *s->stap());
    return s->geheel(0);
}

// Zip files made by Python's zipfile: entries (name, content, method) into one archive, in
// hex on standard output. Folders are names ending in "/".
std::string zip(const std::vector<std::tuple<std::string, std::string, int>>& ingangen) {
    // Three arguments per entry, in the order in which the script reads them: name, method,
    // content in hex. Hex keeps quotes and newlines of the content out of the command line; a name
    // must not contain a single quote.
    std::string args;
    for (const auto& [naam, inhoud, methode] : ingangen) {
        std::string hex;
        // The loop variable is unsigned: a negative char would give a negative index after the
        // shift. The byte 0x4B becomes "4b".
        for (unsigned char c : inhoud) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
        args += " '" + naam + "' " + std::to_string(methode) + " '" + hex + "'";
    }
    int rc = 0;
    const std::string uit = vzt::python(R"(
import io, sys, zipfile
b = io.BytesIO()
with zipfile.ZipFile(b, 'w') as z:
    a = sys.argv[1:]
    for i in range(0, len(a), 3):
        if a[i].endswith('/'):
            z.mkdir(a[i]) if hasattr(z, 'mkdir') else z.writestr(a[i], b'')
        else:
            z.writestr(zipfile.ZipInfo(a[i], (2024, 1, 1, 0, 0, 0)), bytes.fromhex(a[i + 2]), compress_type=int(a[i + 1]))
print(b.getvalue().hex())
)", args, &rc);
    // An empty text means that Python could not make the archive; the zip test uses this to decide
    // whether it can run.
    if (rc != 0) return {};
    std::string bytes;
    // Reads two hex digits per byte and stops at the newline that print adds.
    for (std::size_t i = 0; i + 1 < uit.size() && uit[i] != '\n'; i += 2)
        bytes += static_cast<char>(std::stoi(uit.substr(i, 2), nullptr, 16));
    return bytes;
}

// Overwrites four bytes in place, lowest byte first as zip fields are stored: 100 becomes 64 00 00
// 00 in hex. The position must leave four bytes within the text.
void le32_zetten(std::string& z, std::size_t p, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) z[p + i] = static_cast<char>((w >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(BankCamt, BestandenEnGrenzen) {
    vz::test::TestDb t;
    // Three ways of choosing nothing give the same message: no key at all (the null case becomes
    // an empty object), an empty list, and a value that is no list.
    for (const Json& b : {Json(), Json::array(), Json("tekst")}) {
        auto u = met_taal(EN, [&] { return bank_camt(t.db, b.is_null() ? Json::object() : Json{{"bestanden", b}}); });
        ASSERT_FALSE(u);
        EXPECT_EQ(u.error(), "No file chosen.");
    }
    // Without a name the message starts with "CAMT" in place of the file's name.
    EXPECT_EQ(importeer(t.db, Json::array({Json::object()})), "CAMT: " + GEEN_CAMT);
    EXPECT_EQ(importeer(t.db, Json::array({Json{{"naam", "a.xml"}, {"data", "QR=="}}})), "a.xml: base64");

    // Exactly the largest file is read; one byte more is refused.
    const std::string doc = camt053(ntry("7.00", "<NtryRef>GROOT-000001</NtryRef>"));
    // The filling is blanks after the root element, which XML allows, so the document stays valid
    // at any length.
    std::string groot = doc + std::string(CAMT_MAX_BESTAND - doc.size(), ' ');
    // 30 x 1024 x 1024 bytes. Written out, so that a change of the constant shows up here.
    ASSERT_EQ(groot.size(), 31'457'280u);
    Json a = importeer(t.db, Json::array({bestand("groot.xml", groot)}));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["nieuw"], 1);
    groot += ' ';
    EXPECT_EQ(importeer(t.db, Json::array({bestand("groter.xml", groot)})), "groter.xml is too large.");
}

TEST(BankCamt, AntwoordAllesOfNietsEnTweeKeer) {
    vz::test::TestDb t;
    const std::string minimaal = fixture("camt053.v2.minimal.xml");
    const std::string v8 = fixture("camt054.v8.xml");
    // The broken file stands between two good ones, so the first has already had its turn when the
    // error comes and must still leave no rows.
    Json fout = importeer(t.db, Json::array({bestand("a.xml", minimaal), bestand("kapot.xml", fixture("camt053.v2.wrong.xml")),
                                             bestand("c.xml", v8)}));
    EXPECT_EQ(fout, "kapot.xml: " + GEEN_CAMT);
    EXPECT_EQ(rijen(t.db), 0);

    Json a = importeer(t.db, Json::array({bestand("a.xml", minimaal), bestand("c.xml", v8)}));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["nieuw"], 2);
    EXPECT_EQ(a["gelezen"], 2);
    EXPECT_EQ(a["overgeslagen"], 0);
    EXPECT_EQ(a["rekeningen"], Json::parse(R"(["CH2801234000123456789", "NL26VAYB8060476890"])"));
    // The two files give one transaction each, so the period runs from the date of the one to the
    // date of the other.
    EXPECT_EQ(a["van"], "2007-10-18");
    EXPECT_EQ(a["tot"], "2014-12-31");

    Json b = importeer(t.db, Json::array({bestand("a.xml", minimaal), bestand("c.xml", v8)}));
    EXPECT_EQ(b["nieuw"], 0);
    // Everything read was already in. The accounts are then an empty list, although the files do
    // name accounts.
    EXPECT_EQ(b["al"], b["gelezen"]);
    EXPECT_EQ(b["rekeningen"], Json::array());

    // A statement without entries is valid: zeros and no period, not an error.
    Json leeg = importeer(t.db, Json::array({bestand("leeg.xml", camt053(""))}));
    EXPECT_EQ(leeg, Json::parse(R"({"nieuw":0,"al":0,"dubbel":0,"rekeningen":[],"overgeslagen":0,"gelezen":0,"van":null,"tot":null})"));
}

TEST(BankCamt, ZipBestanden) {
    vz::test::TestDb t;
    const std::string doc = camt053(ntry("3.00", "<NtryRef>ZIP-000001</NtryRef>"));
    const std::string doc2 = camt053(ntry("4.00", "<NtryRef>ZIP-000002</NtryRef>"));
    // A trial run with method 12, bzip2: it fails if Python is absent or lacks that compression,
    // which a case below needs.
    const std::string bzip = zip({{"a.xml", doc, 12}});
    if (bzip.empty()) {
        // With CI set and not empty, a missing Python fails the test instead of skipping it
        // unnoticed.
        if (const char* ci = std::getenv("CI"); ci && *ci) FAIL() << "python3 ontbreekt";
        GTEST_SKIP() << "python3 ontbreekt";
    }
    struct G {
        const char* wat;
        std::string bytes;
        std::string melding;   // empty: read
        std::int64_t gelezen;  // when read
    };
    std::string uit_de_band = zip({{"a.xml", std::string(4000, ' ') + doc, 8}});
    // The central directory says fewer bytes than the entry inflates to.
    {
        // The last match is the central directory header, as the directory follows the file data.
        // At 24 in it stands the uncompressed size: 100 is declared while more than 4000 bytes
        // come out.
        const std::size_t cd = uit_de_band.rfind(std::string("PK\1\2", 4));
        le32_zetten(uit_de_band, cd + 24, 100);
    }
    std::string ver_weg = zip({{"a.xml", doc, 8}});
    {
        const std::size_t eind = ver_weg.rfind(std::string("PK\5\6", 4));
        // Field 16 of the end record is the place of the directory. In 32 bits, 0xFFFFFFF0 plus a
        // 46-byte header would wrap to 30 and seem to lie within the file.
        le32_zetten(ver_weg, eind + 16, 0xFFFFFFF0u);
    }
    std::string kop_ver_weg = zip({{"a.xml", doc, 0}});
    {
        const std::size_t cd = kop_ver_weg.rfind(std::string("PK\1\2", 4));
        // Field 42 is the place of the entry's local header, field 20 its compressed size. In 32
        // bits the place plus a 30-byte header would wrap to 29.
        le32_zetten(kop_ver_weg, cd + 42, 0xFFFFFFFFu);
        le32_zetten(kop_ver_weg, cd + 20, 0xFFFFFFF0u);
    }
    std::string te_groot = zip({{"a.xml", doc, 8}, {"b.xml", doc2, 8}});
    {
        const std::size_t cd = te_groot.rfind(std::string("PK\1\2", 4));
        // The last header is that of b.xml. It now declares 300 MiB while its data is small, so
        // the answer "too large" can come from the declared sizes alone.
        le32_zetten(te_groot, cd + 24, 314'572'800u);
    }
    // What is no XML is passed over: the text in the bzip2 case has the unknown compression too,
    // but the message names map/b.xml. The extension counts in capitals as well, as in BANK.XML.
    // 21 bytes is one less than the smallest end record, 22.
    const G gevallen[] = {
        {"stored, deflated, a folder and a sub-folder",
         zip({{"2024/", "", 0}, {"a.xml", doc, 0}, {"lees.txt", "tekst", 8}, {"2024/BANK.XML", doc2, 8}}), "", 2},
        {"only a folder and a text", zip({{"map/", "", 0}, {"lees.txt", "tekst", 8}}), "z.zip: it contains no XML file.", 0},
        {"bzip2", zip({{"lees.txt", "x", 12}, {"map/b.xml", doc, 12}}),
         "z.zip: map/b.xml in the zip file uses an unknown compression.", 0},
        {"21 bytes", std::string("PK\3\4", 4) + std::string(17, 'x'), "z.zip: The zip file is damaged.", 0},
        {"no end record", std::string("PK\3\4", 4) + std::string(100, 'x'), "z.zip: The zip file is damaged.", 0},
        {"an extra xml that is no CAMT", zip({{"a.xml", doc, 8}, {"res/style.xml", "<style/>", 8}}),
         "z.zip (res/style.xml): " + GEEN_CAMT, 0},
        {"more output than declared", uit_de_band, "z.zip: The zip file is damaged.", 0},
        {"directory offset near 2^32", ver_weg, "z.zip: The zip file is damaged.", 0},
        {"header offset and size near 2^32", kop_ver_weg, "z.zip: The zip file is damaged.", 0},
        {"declared sizes above the limit", te_groot, "z.zip: The zip file is too large.", 0},
    };
    // The cases share one database, so the check is on the number read and not on the number new.
    for (const auto& g : gevallen) {
        Json a = importeer(t.db, Json::array({bestand("z.zip", g.bytes)}));
        if (g.melding.empty()) {
            ASSERT_TRUE(a.is_object()) << g.wat << ": " << a;
            EXPECT_EQ(a["gelezen"], g.gelezen) << g.wat;
        } else {
            EXPECT_EQ(a, g.melding) << g.wat;
        }
    }
}

TEST(BankCamt, DoorDeArm) {
    vz::test::ArmFrame f;
    const Json args{{"bestanden", Json::array({bestand("camt053.v2.minimal.xml", fixture("camt053.v2.minimal.xml"))})}};
    Json a = f.vraag("bank_camt", args);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["nieuw"], 1);
    EXPECT_EQ(f.meldingen(), Json::parse(R"([["bank", 0, true]])"));
    Json b = f.vraag("bank_camt", args);
    EXPECT_EQ(b["nieuw"], 0);
    EXPECT_EQ(b["al"], 1);
    // Nothing new means no notice. The empty list also shows that the first notice was handed out
    // once and not kept.
    EXPECT_EQ(f.meldingen(), Json::array());
    EXPECT_EQ(f.vraag("bank_camt", Json::object(), NL), "Geen bestand gekozen.");
}

// A zipped statement in the zip64 form whose zip64 end record puts the directory where no
// directory can be: within a header's length of 2^64 (where the place plus the header's 46
// bytes wraps to a small number), at 2^63 or 2^32, at the file's end or just before it. Each is a
// damaged zip file, told by the file's name, through the opdracht on a real database file,
// with no crash report; the same statement with its true place is read, and the bank's list
// answers as before.
TEST(BankCamt, EenZip64EindrecordDatNergensHeenWijstIsEenBeschadigdZipBestand) {
    vzt::Panieken panieken;
    vz::test::ArmFrame f;
    const std::string doc = camt053(ntry("1.00", "<NtryRef>ZIP64-000001</NtryRef>"));
    const std::string heel = vzt::handzip({{"afschrift.xml", doc, 0, doc.size()}}, true, true);
    // Field 48 of the zip64 end record is the eight-byte place of the directory.
    const std::size_t veld = heel.find(std::string("PK\6\6", 4)) + 48;
    const std::uint64_t n = heel.size();
    constexpr std::uint64_t top = ~std::uint64_t{0}, een = 1;
    // top - 45 plus 46 wraps to exactly 0, while top - 46 plus 46 still fits: the two sides of the
    // border. At n - 45 there are 45 bytes left, one short of a header.
    for (const std::uint64_t plek :
         {top, top - 1, top - 45, top - 46, top - 100, een << 63, een << 32, (een << 32) - 1, n, n - 45}) {
        std::string z = heel;
        for (int i = 0; i < 8; ++i) z[veld + i] = static_cast<char>((plek >> (8 * i)) & 0xFF);
        EXPECT_EQ(f.vraag("bank_camt", {{"bestanden", Json::array({bestand("z.zip", z)})}}),
                  "z.zip: The zip file is damaged.")
            << plek;
    }
    EXPECT_EQ(panieken.berichten(), std::vector<std::string>());
    Json a = f.vraag("bank_camt", {{"bestanden", Json::array({bestand("z.zip", heel)})}});
    ASSERT_TRUE(a.is_object()) << a;
    // The same entry still counts as new, so none of the refused attempts stored it.
    EXPECT_EQ(a["nieuw"], 1);
    Json lijst = f.vraag("bank", Json::object());
    ASSERT_TRUE(lijst.is_object()) << lijst;
    ASSERT_EQ(lijst["rijen"].size(), 1u) << lijst;
    EXPECT_EQ(lijst["rijen"][0]["bedrag"], 1.0);
    EXPECT_EQ(lijst["rijen"][0]["datum"], "2024-03-01");
}

// On a computer whose memory a statement does not fit (the address space limited to what the
// program maps plus 64 MiB): a statement of 30 MB and a zip holding one of 100 MiB are each
// refused as too large for this computer's memory, by the file's name, and nothing is stored;
// the next call reads a small statement.
TEST(BankCamt, TeGrootVoorHetGeheugenNoemtHetBestand) {
    VZ_GEHEUGENGRENS_VEREIST();
    vz::test::TestDb t;
    std::string posten;
    // Stops 4096 bytes before the limit to leave room for the last entry and the surrounding
    // document; the check below confirms that it fits. The running number keeps the references
    // distinct.
    for (int i = 0; posten.size() < CAMT_MAX_BESTAND - 4096; ++i)
        posten += ntry("1.00", "<NtryRef>GEHEUGEN-" + std::to_string(i) + "</NtryRef><AddtlNtryInf>Bakkerij Jansen " +
                                   std::string(160, 'x') + "</AddtlNtryInf>");
    const std::string groot = camt053(posten);
    ASSERT_LE(groot.size(), CAMT_MAX_BESTAND);
    const std::string lang = camt053(ntry("2.00", "<NtryRef>LANG-000001</NtryRef>")) + std::string(100u << 20, ' ');
    auto z = zip_schrijven(std::vector<ZipItem>{{"lang.xml", lang}});
    ASSERT_TRUE(z) << z.error();
    // The inputs, including their base64 form, are built before the limit applies, so they do not
    // use up the 64 MiB.
    const Json gevallen[] = {Json::array({bestand("afschrift.xml", groot)}), Json::array({bestand("afschriften.zip", *z)})};
    const Json klein = Json::array({bestand("klein.xml", camt053(ntry("3.00", "<NtryRef>KLEIN-000001</NtryRef>")))});
    const auto uit = vzt::begrensd_uitvoeren(std::size_t{64} << 20, [&] {
        auto db = Db::openen(t.pad.string());
        if (!db) return std::string(db.error());
        std::string antwoord;
        // The result comes back as one text. dump() puts the message in quotes, which is why the
        // expected text has them.
        for (const Json& g : gevallen) antwoord += importeer(*db, g).dump() + "\n";
        antwoord += std::to_string(rijen(*db));
        antwoord += " " + importeer(*db, klein)["nieuw"].dump();
        antwoord += " " + std::to_string(rijen(*db));
        return antwoord;
    });
    EXPECT_TRUE(uit.normaal) << "signaal " << uit.signaal << ": " << uit.antwoord;
    const std::string zin = " is too large for this computer's memory. Close other programs, or split the data over "
                            "smaller files, and try again.\"\n";
    // The numbers at the end: 0 rows after the two refusals, 1 new from the small statement, 1 row
    // after it.
    EXPECT_EQ(uit.antwoord, "\"afschrift.xml" + zin + "\"afschriften.zip" + zin + "0 1 1");
}
