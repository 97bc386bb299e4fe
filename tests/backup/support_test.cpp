// The support copy: refused without permission; otherwise a scrubbed copy of the database,
// zipped, goes to the stand-in mail service, the attempt is logged, and the database itself
// keeps every secret.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "backup/backup_support.h"
#include "gebruikers/aanmelding.h"
#include "gebruikers/wachtwoord.h"
#include "kern/arms_kern.h"
#include "kern/base64.h"
#include "opdrachtframe.h"
#include "overname/zipbron.h"
#include "platform/tijdelijk.h"
#include "tools/nepmaildienst.h"
#include "schemavrij.h"
#include "vz/versie.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

struct SupportFrame : test::OpdrachtFrame {
    test::NepMaildienst dienst;
    SupportFrame()
        : OpdrachtFrame(
              [](test::TestDb& t) {
                  t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Bakkerij Wij"}});
                  t.rij("gebruikers", {{"GebruikerID", 1}, {"Naam", "Piet"}, {"LoginNaam", "piet"},
                                       {"Wachtwoord", wachtwoord_hashen("Geheim-wachtwoord-1")}, {"RolID", 1},
                                       {"Aangemaakt", "2026-01-01"}});
                  ASSERT_TRUE(test::schema_sql(t.db,
                      "CREATE TABLE proef (ApiKey, Sleutel TEXT, TOKEN BLOB);"
                      "INSERT INTO proef VALUES ('k1', 's1', x'01'), (NULL, 's2', NULL), (42, 's3', '');"
                      "UPDATE aantekeningbeveiliging SET Zout = x'0102', Sleutel = x'0304', HerstelZout = x'0506', "
                      "Herstel = x'0708';"
                      "DELETE FROM emaillog;"));
              },
              [](ArmRegister& r) {
                  registreer_backup(r);
                  registreer_kern(r);
              }) {
        dienst.omgeving_zetten();
    }
};

// The output of a shell command (the tools of Debian that support will use on the file).
std::string uitvoer(const std::string& opdracht) {
    std::string uit;
    std::FILE* p = ::popen((opdracht + " 2>&1").c_str(), "r");
    if (!p) return "<popen>";
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) uit.append(buf, n);
    uit += "rc=" + std::to_string(::pclose(p));
    return uit;
}

// A folder of the test's own, removed with the object.
struct Map {
    fs::path pad;
    explicit Map(const std::string& naam) : pad(fs::temp_directory_path() / (naam + "-" + std::to_string(::getpid()))) {
        fs::remove_all(pad);
        fs::create_directories(pad);
    }
    ~Map() {
        std::error_code ec;
        fs::remove_all(pad, ec);
    }
};

void schrijven(const fs::path& pad, const std::string& bytes) {
    std::ofstream(pad, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::string lezen(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{}};
}

// The working folders and files of support copies of this process still in the private folder.
std::vector<std::string> werkresten() {
    std::vector<std::string> uit;
    auto prive = tijdelijke_productmap();
    if (!prive) return {"<" + prive.error() + ">"};
    const std::string voor = "veldorix-zev-" + std::to_string(::getpid()) + "-";
    for (const auto& e : fs::directory_iterator(*prive))
        if (e.path().filename().string().starts_with(voor)) uit.push_back(e.path().string());
    return uit;
}

// The zip's one entry unpacked by Debian's unzip into `map`; the entry's path, or "" after a
// failed test of the archive (reported).
fs::path uitpakken(const std::string& zip, const fs::path& map) {
    schrijven(map / "kopie.zip", zip);
    const std::string z = (map / "kopie.zip").string();
    const std::string test = uitvoer("unzip -t " + z);
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    const std::string lijst = uitvoer("zipinfo -1 " + z);
    EXPECT_EQ(std::count(lijst.begin(), lijst.end(), '\n'), 1) << lijst;
    const std::string naam = lijst.substr(0, lijst.find('\n'));
    EXPECT_EQ(uitvoer("unzip -q -o " + z + " -d " + map.string()), "rc=0");
    return map / naam;
}

TEST(SupportKopie, AlleenMetToestemming) {
    SupportFrame f;
    for (const Json& args : {Json::object(), Json{{"toestemming", false}}, Json{{"toestemming", "true"}}})
    {
        EXPECT_EQ(f.vraag("backup_support_sturen", args), "Without permission no backup is sent to support.");
        EXPECT_EQ(f.vraag("backup_support_sturen", args, NL), "Zonder toestemming gaat er geen backup naar support.");
    }
    EXPECT_TRUE(f.dienst.mails().empty());
    EXPECT_TRUE(werkresten().empty());
}

TEST(SupportKopie, GeschrobdGezipVerstuurd) {
    SupportFrame f;
    auto a = f.vraag("backup_support_sturen",
                     {{"toestemming", true}, {"antwoord", "hulp@wij.nl"}, {"bericht", "Het totaal klopt niet"}});
    ASSERT_TRUE(a.is_object()) << a.dump();
    EXPECT_EQ(a["aan"], "support@veldorix.nl");
    EXPECT_EQ(a["antwoord"], "hulp@wij.nl");
    const std::string bestand = a["bestand"];
    EXPECT_NE(bestand.find(".support-"), std::string::npos) << bestand;
    EXPECT_TRUE(bestand.ends_with("-" + std::string(PROGRAMMA_VERSIE) + ".zip")) << bestand;

    const Json mail = f.dienst.laatste()["message"];
    EXPECT_EQ(mail["To"], "support@veldorix.nl");
    EXPECT_EQ(mail["ReplyTo"], "hulp@wij.nl");
    EXPECT_EQ(mail["Subject"], "Backup voor support: Bakkerij Wij");
    ASSERT_EQ(mail["Attachments"].size(), 1u);
    EXPECT_EQ(mail["Attachments"][0]["ContentType"], "application/octet-stream");
    auto zip = base64_decoderen(mail["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(zip);
    EXPECT_EQ(a["grootte"], zip->size());
    EXPECT_EQ(f.waarde("SELECT Status || ':' || Soort FROM emaillog"), "1:0");

    // Unpack the one entry and look inside.
    const fs::path map = fs::temp_directory_path() / ("vz-support-" + std::to_string(::getpid()));
    fs::create_directories(map);
    std::ofstream(map / "kopie.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(zip->data()), static_cast<std::streamsize>(zip->size()));
    std::FILE* z = std::fopen((map / "kopie.zip").c_str(), "rb");
    ASSERT_TRUE(z);
    auto items = zip_inhoud_lezen(z);
    ASSERT_TRUE(items) << items.error();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].naam + ".zip", bestand.substr(0, bestand.size() - 4) + ".sqlite.zip");
    ASSERT_TRUE(zip_uitpakken(z, (*items)[0], (map / "kopie.sqlite").string(), 0));
    std::fclose(z);
    auto kopie = Db::openen((map / "kopie.sqlite").string());
    ASSERT_TRUE(kopie);
    auto waarde = [&](const char* sql) {
        auto s = kopie->prepare(sql);
        return s && *s->stap() ? (s->is_null(0) ? std::string("NULL") : s->tekst(0)) : std::string("<geen>");
    };
    EXPECT_EQ(waarde("SELECT group_concat(quote(ApiKey) || '/' || Sleutel || '/' || quote(TOKEN), ' ') FROM proef"),
              "''/s1/'' NULL/s2/NULL 42/s3/''");
    const std::string marker = waarde("SELECT Wachtwoord FROM gebruikers");
    EXPECT_FALSE(wachtwoord_verifieren("Geheim-wachtwoord-1", marker)) << marker;
    EXPECT_NE(waarde("SELECT hex(Zout) || hex(Sleutel) FROM aantekeningbeveiliging"), "01020304");
    EXPECT_EQ(waarde("SELECT length(Zout) + length(Herstel) FROM aantekeningbeveiliging"), "4");
    kopie = fout(std::string());
    fs::remove_all(map);

    // The database itself keeps its secrets, and no working file stays behind.
    EXPECT_EQ(f.waarde("SELECT ApiKey FROM proef WHERE Sleutel = 's1'"), "k1");
    EXPECT_TRUE(wachtwoord_verifieren("Geheim-wachtwoord-1", f.waarde("SELECT Wachtwoord FROM gebruikers")));
    EXPECT_EQ(f.waarde("SELECT hex(Zout) FROM aantekeningbeveiliging"), "0102");
    // Only this process's: other test programs running beside it have working files there too.
    EXPECT_EQ(werkresten(), std::vector<std::string>{});
}

// What support unpacks: one entry of the copy's name that Debian's tools accept, a sound copy
// in rollback-journal mode at the current structure, every secret column blanked in every
// table and letter case, nobody able to sign in, and no secret left anywhere in its bytes,
// also of rows deleted before the copy.
TEST(SupportKopie, WatSupportOntvangt) {
    SupportFrame f;
    f.sql("CREATE TABLE Geheimen (Soort TEXT, ApiKey, token, Password, SmtpPassword, WifiWachtwoord, "
          "SleutelUitVeldorix, Sleutel, Gewoon);"
          "CREATE TABLE BLAD (APIKEY, TOKEN, PASSWORD, SMTPPASSWORD, WIFIWACHTWOORD, SLEUTELUITVELDORIX, SLEUTEL);"
          "INSERT INTO BLAD VALUES ('a-geheim-1', 'b-geheim-1', 'c-geheim-1', 'd-geheim-1', 'e-geheim-1', "
          "'f-geheim-1', 'blijft-1');"
          "INSERT INTO Geheimen VALUES "
          "('tekst', 'a-geheim-2', 'b-geheim-2', 'c-geheim-2', 'd-geheim-2', 'e-geheim-2', 'f-geheim-2', 'blijft-2', 'ook'),"
          "('blob', x'676568', x'676568', x'676568', x'676568', x'676568', x'676568', x'01', x'02'),"
          "('null', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
          "('getal', 7, 7, 7, 7, 7, 7, 7, 7),"
          "('kommagetal', 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5),"
          "('leeg', '', '', '', '', '', '', '', '');"
          // Deleted before the copy: its bytes may still lie on a free page of the database.
          "INSERT INTO Geheimen (Soort, ApiKey, token) VALUES ('weg', 'g-geheim-weg', 'h-geheim-weg');"
          "DELETE FROM Geheimen WHERE Soort = 'weg';");
    f.rij("offerteakkoord", {{"MasterID", 1}, {"Token", "i-geheim-token"}, {"Sleutel", "j-geheim-sleutel"}});
    f.rij("gebruikers", {{"GebruikerID", 2}, {"Naam", "Anna"}, {"LoginNaam", "anna"},
                         {"Wachtwoord", wachtwoord_hashen("Ander-wachtwoord-2")}, {"RolID", 1},
                         {"Aangemaakt", "2026-01-01"}});
    f.sql("UPDATE aantekeningbeveiliging SET Zout = CAST('k-geheim-zout' AS BLOB), Sleutel = CAST('l-geheim-sl' AS BLOB), "
          "HerstelZout = CAST('m-geheim-hz' AS BLOB), Herstel = CAST('n-geheim-h' AS BLOB)");

    auto a = f.vraag("backup_support_sturen", {{"toestemming", true}, {"antwoord", "hulp@wij.nl"}});
    ASSERT_TRUE(a.is_object()) << a.dump();
    auto zip = base64_decoderen(f.dienst.laatste()["message"]["Attachments"][0]["Content"].get<std::string>());
    ASSERT_TRUE(zip);
    Map map("vz-support-ontvangst");
    const fs::path kopie = uitpakken(std::string(zip->begin(), zip->end()), map.pad);
    const std::string bestand = a["bestand"], naam = kopie.filename().string(), stam = f.t.pad.stem().string();
    EXPECT_EQ(naam.substr(0, naam.size() - 7) + ".zip", bestand);
    EXPECT_EQ(naam.substr(0, stam.size() + 9), stam + ".support-");
    EXPECT_TRUE(naam.ends_with("-" + std::string(PROGRAMMA_VERSIE) + ".sqlite")) << naam;
    EXPECT_EQ(naam.size(), stam.size() + 9 + 15 + 17) << naam;  // YYYY-MM-DD-HHMM between the two

    const std::string k = kopie.string();
    EXPECT_EQ(uitvoer("sqlite3 " + k + " 'PRAGMA integrity_check; PRAGMA journal_mode; PRAGMA user_version;'"),
              "ok\ndelete\n39\nrc=0");

    struct Geval {
        const char* sql;
        const char* verwacht;
    } gevallen[] = {
        {"SELECT group_concat(Soort || ':' || quote(ApiKey) || quote(token) || quote(Password) || quote(SmtpPassword) || "
         "quote(WifiWachtwoord) || quote(SleutelUitVeldorix), ' ') FROM Geheimen",
         "tekst:'''''''''''' blob:'''''''''''' null:NULLNULLNULLNULLNULLNULL getal:777777 "
         "kommagetal:2.52.52.52.52.52.5 leeg:''''''''''''"},
        // Sleutel is a secret in offerteakkoord only; other columns stay.
        {"SELECT group_concat(quote(Sleutel) || '/' || quote(Gewoon), ' ') FROM Geheimen",
         "'blijft-2'/'ook' X'01'/X'02' NULL/NULL 7/7 2.5/2.5 ''/''"},
        {"SELECT quote(APIKEY) || quote(TOKEN) || quote(PASSWORD) || quote(SMTPPASSWORD) || quote(WIFIWACHTWOORD) || "
         "quote(SLEUTELUITVELDORIX) || quote(SLEUTEL) FROM BLAD",
         "'''''''''''''blijft-1'"},
        {"SELECT quote(Token) || quote(Sleutel) FROM offerteakkoord", "''''"},
        {"SELECT count(*) FROM gebruikers WHERE Wachtwoord = 'pbkdf2-sha256$llj542$egc-yftt-lashvll'", "2"},
        {"SELECT length(Zout) || length(Sleutel) || length(HerstelZout) || length(Herstel) FROM aantekeningbeveiliging",
         "13111110"},
    };
    for (const auto& g : gevallen) EXPECT_EQ(test::db_waarde(kopie, g.sql), g.verwacht) << g.sql;

    // Signing in to the copy, as the program would, fails for every password.
    {
        auto db = Db::openen(k);
        ASSERT_TRUE(db);
        for (const auto& [login, wachtwoord] :
             {std::pair{"piet", "Geheim-wachtwoord-1"}, std::pair{"anna", "Ander-wachtwoord-2"}, std::pair{"anna", ""},
              std::pair{"piet", "pbkdf2-sha256$llj542$egc-yftt-lashvll"}}) {
            auto u = met_taal(NL, [&] {
                return aanmelden(f.diensten.klok, direct_onder_slot(*db), k, Aanroeper{"s9", "Support"},
                                 Json{{"loginNaam", login}, {"wachtwoord", wachtwoord}});
            });
            EXPECT_EQ(u ? std::string("<gelukt>") : u.error(), "Onjuiste gebruikersnaam of wachtwoord.") << login;
        }
    }
    // No secret anywhere in the bytes of the uncompressed copy.
    const std::string bytes = lezen(kopie);
    ASSERT_GT(bytes.size(), 4096u);
    for (const char* geheim : {"geheim", "Geheim-wachtwoord-1", "Ander-wachtwoord-2"})
        EXPECT_EQ(bytes.find(geheim), std::string::npos) << geheim;
    // The database itself keeps them all.
    EXPECT_EQ(f.waarde("SELECT ApiKey || Sleutel FROM Geheimen WHERE Soort = 'tekst'"), "a-geheim-2blijft-2");
    EXPECT_EQ(f.waarde("SELECT Sleutel FROM offerteakkoord"), "j-geheim-sleutel");
    EXPECT_TRUE(werkresten().empty());
}

// Without a notes vault or users (an old administration) the copy is made all the same; a
// database without extension gives its whole name as the stem.
TEST(SupportKopie, ZonderKluisGebruikersOfExtensie) {
    SupportFrame f;
    f.sql("PRAGMA foreign_keys = OFF; DROP TABLE aantekeningbeveiliging; DROP TABLE gebruikerlogboek; "
          "DROP TABLE gebruikers; PRAGMA foreign_keys = ON;");
    Map map("vz-support-stam");
    const fs::path zonder = map.pad / "administratie";
    ASSERT_TRUE(f.staat->db.uitvoeren("VACUUM INTO ?1", zonder.string()));
    auto db = Db::openen(zonder.string());
    ASSERT_TRUE(db);
    DatabaseStaat staat{zonder.string(), std::move(*db), {}, nullptr, {}};
    auto k = support_kopie_maken(staat, "2026-12-18-1205");
    ASSERT_TRUE(k) << k.error();
    EXPECT_EQ(k->zipnaam, "administratie.support-2026-12-18-1205-" + std::string(PROGRAMMA_VERSIE) + ".zip");
    Map uit("vz-support-stam-uit");
    const fs::path kopie = uitpakken(std::string(k->zip.begin(), k->zip.end()), uit.pad);
    EXPECT_EQ(kopie.filename(), "administratie.support-2026-12-18-1205-" + std::string(PROGRAMMA_VERSIE) + ".sqlite");
    EXPECT_EQ(fs::file_size(kopie), k->grootte);
    EXPECT_EQ(test::db_waarde(kopie, "SELECT count(*) FROM sqlite_master WHERE name IN ('gebruikers', 'aantekeningbeveiliging')"),
              "0");

    // The arm too.
    auto a = f.vraag("backup_support_sturen", {{"toestemming", true}, {"antwoord", "hulp@wij.nl"}});
    EXPECT_TRUE(a.is_object()) << a.dump();
    EXPECT_TRUE(werkresten().empty());
}

// A copy of several packing pieces (text that packs well, blobs that do not, rows across the
// pieces' borders) is one entry that Debian's unzip checks and unpacks to the same rows.
TEST(SupportKopie, GroteKopieInStukken) {
    SupportFrame f;
    f.sql("CREATE TABLE bulk (n INTEGER, t TEXT, b BLOB);"
          "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 150000) "
          "INSERT INTO bulk SELECT i, printf('Factuurregel %08d levering %d ', i, i % 977) || hex(randomblob(24)), "
          "CASE WHEN i % 50 = 0 THEN randomblob(200) END FROM r;");
    const char* samenvatting = "SELECT count(*) || '/' || sum(n) || '/' || sum(length(t)) || '/' || sum(length(b)) || '/' || "
                               "(SELECT t FROM bulk WHERE n = 54321) || '/' || (SELECT hex(b) FROM bulk WHERE n = 65000) FROM bulk";
    auto k1 = support_kopie_maken(*f.staat, "2026-12-18-1205");
    ASSERT_TRUE(k1) << k1.error();
    ASSERT_GT(k1->grootte, 3u * (4u << 20));  // at least four pieces
    Map uit("vz-support-stukken");
    const fs::path kopie = uitpakken(std::string(k1->zip.begin(), k1->zip.end()), uit.pad);
    EXPECT_EQ(fs::file_size(kopie), k1->grootte);
    EXPECT_EQ(test::db_waarde(kopie, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(test::db_waarde(kopie, samenvatting), f.waarde(samenvatting));
}

// A failure at any step is the answer; the working folder goes, the database keeps its secrets.
TEST(SupportKopie, StoringBijElkeStap) {
    SupportFrame f;
    for (const char* stap : {"kopie", "schrobben", "comprimeren", "zip"}) {
        std::vector<std::string> gezien;
        auto k = support_kopie_maken(*f.staat, "2026-12-18-1205", [&](std::string_view s) -> Uitkomst<void> {
            gezien.emplace_back(s);
            // The working folder exists while the steps run.
            EXPECT_EQ(werkresten().size(), 1u) << s;
            if (s == stap) return fout("storing bij " + std::string(s));
            return gelukt();
        });
        ASSERT_FALSE(k) << stap;
        EXPECT_EQ(k.error(), "storing bij " + std::string(stap));
        EXPECT_EQ(gezien.back(), stap);
        EXPECT_TRUE(werkresten().empty()) << stap;
    }
    // A real failure of the scrubbing: the copy refuses the update.
    f.sql("CREATE TRIGGER nee BEFORE UPDATE ON proef BEGIN SELECT RAISE(ABORT, 'geen wijziging'); END;");
    auto k = support_kopie_maken(*f.staat, "2026-12-18-1205");
    ASSERT_FALSE(k);
    EXPECT_EQ(k.error(), "geen wijziging");
    EXPECT_TRUE(werkresten().empty());
    EXPECT_EQ(f.waarde("SELECT ApiKey FROM proef WHERE Sleutel = 's1'"), "k1");
    EXPECT_TRUE(f.dienst.mails().empty());
}

// A delivery the mail service refuses is answered with its text and logged as failed.
TEST(SupportKopie, AfleveringMislukt) {
    SupportFrame f;
    f.dienst.antwoord = [](const Json&, httplib::Response& r) { test::antwoorden(r, 500, "{\"error\":\"vol\"}"); };
    auto a = f.vraag("backup_support_sturen", {{"toestemming", true}, {"antwoord", "hulp@wij.nl"}});
    ASSERT_TRUE(a.is_string()) << a.dump();
    EXPECT_FALSE(a.get<std::string>().empty());
    EXPECT_EQ(f.dienst.mails().size(), 1u);
    EXPECT_EQ(f.waarde("SELECT Status || ':' || Foutmelding FROM emaillog"), "0:" + a.get<std::string>());
    EXPECT_TRUE(werkresten().empty());
}

// Two copies in the same minute: each has its own folder, both are whole.
TEST(SupportKopie, TweeTegelijk) {
    SupportFrame f;
    // Both wait after their copy until the other has one too, so their scrubbing overlaps.
    std::mutex m;
    std::condition_variable cv;
    int gekopieerd = 0;
    auto samen = [&](std::string_view s) -> Uitkomst<void> {
        if (s != "kopie") return gelukt();
        std::unique_lock l(m);
        ++gekopieerd;
        cv.notify_all();
        if (!cv.wait_for(l, std::chrono::seconds(30), [&] { return gekopieerd == 2; })) return fout("niet samen");
        EXPECT_EQ(werkresten().size(), 2u);
        return gelukt();
    };
    Uitkomst<SupportKopie> een = fout(std::string()), twee = fout(std::string());
    {
        std::jthread a([&] { een = support_kopie_maken(*f.staat, "2026-12-18-1205", samen); });
        std::jthread b([&] { twee = support_kopie_maken(*f.staat, "2026-12-18-1205", samen); });
    }
    ASSERT_TRUE(een) << een.error();
    ASSERT_TRUE(twee) << twee.error();
    for (auto* k : {&*een, &*twee}) {
        Map map("vz-support-twee");
        const fs::path kopie = uitpakken(std::string(k->zip.begin(), k->zip.end()), map.pad);
        EXPECT_EQ(fs::file_size(kopie), k->grootte);
        EXPECT_EQ(uitvoer("sqlite3 " + kopie.string() + " 'PRAGMA integrity_check; SELECT quote(ApiKey) FROM proef;'"),
                  "ok\n''\nNULL\n42\nrc=0");
    }
    EXPECT_TRUE(werkresten().empty());

    // And through the arm: two requests at once both reach support whole.
    {
        auto sturen = [&] {
            auto a = f.vraag("backup_support_sturen", {{"toestemming", true}, {"antwoord", "hulp@wij.nl"}});
            EXPECT_TRUE(a.is_object()) << a.dump();
        };
        std::jthread a(sturen), b(sturen);
    }
    ASSERT_EQ(f.dienst.mails().size(), 2u);
    for (const auto& mail : f.dienst.mails()) {
        auto zip = base64_decoderen(mail["message"]["Attachments"][0]["Content"].get<std::string>());
        ASSERT_TRUE(zip);
        Map map("vz-support-twee-mail");
        EXPECT_EQ(test::db_waarde(uitpakken(std::string(zip->begin(), zip->end()), map.pad), "PRAGMA integrity_check"), "ok");
    }
    EXPECT_TRUE(werkresten().empty());
}

// The state lock is held for the copy only: while a 100 MB database's copy is scrubbed,
// compacted and zipped, other opdrachten are answered.
TEST(SupportKopie, AndereOpdrachtenWachtenNiet) {
    SupportFrame f;
    // About 100 MB that compresses well, so the zip stays quick.
    f.sql("CREATE TABLE groot (Tekst TEXT);"
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
          "INSERT INTO groot SELECT printf('%.4000c', 'x') FROM n;");
    std::mutex m;
    std::condition_variable cv;
    bool bezig = false, beantwoord = false;
    std::vector<std::string> stappen;
    Uitkomst<SupportKopie> k = fout(std::string());
    std::jthread kopie([&] {
        k = support_kopie_maken(*f.staat, "2026-12-18-1205", [&](std::string_view s) -> Uitkomst<void> {
            std::unique_lock l(m);
            stappen.emplace_back(s);
            if (s != "kopie") return gelukt();
            bezig = true;
            cv.notify_all();
            // Scrubbing waits until db_info has its answer; a lock still held would keep it waiting.
            if (!cv.wait_for(l, std::chrono::seconds(60), [&] { return beantwoord; })) return fout("db_info wachtte");
            return gelukt();
        });
    });
    {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(120), [&] { return bezig; }));
    }
    auto info = f.vraag("db_info", Json::object());
    {
        std::lock_guard l(m);
        beantwoord = true;
        EXPECT_EQ(stappen, std::vector<std::string>{"kopie"});
    }
    cv.notify_all();
    kopie.join();
    EXPECT_TRUE(info.is_object()) << info.dump();
    ASSERT_TRUE(k) << k.error();
    EXPECT_GT(k->grootte, 100'000'000u);
    EXPECT_TRUE(werkresten().empty());
}

}  // namespace
}  // namespace vz
