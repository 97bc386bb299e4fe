// The vault opdrachten through the real dispatcher on real database files: setting, changing
// and removing the code, recovery codes, locking, the settings and the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <thread>

#include "gereedschap.h"
#include "kern/taal.h"
#include "kluisomgeving.h"

using namespace vz;
using namespace vz::test;

namespace {

const std::string CODE = "een goede code";
const std::string HERSTEL = "ABCD-EFGH-JK23-4567-89MN";

bool bevat(const std::string& hooiberg, const std::string& naald) {
    return hooiberg.find(naald) != std::string::npos;
}

}  // namespace

TEST(KluisCode, TheFirstCodeSealsEveryNoteAndVersion) {
    Kluisomgeving o;
    o.notities_maken(3, 4);
    o.sql("PRAGMA secure_delete = FAST");
    // Another window's open key from an earlier vault must not survive a new code.
    kluis_sleutel_bewaren(o.pad(), TWEEDE, KluisSleutel{}, o.klok.nu());
    const auto stand = o.meldingstand();
    auto r = o.vraag(HIER, "aantekeningen_code", {{"nieuw", CODE}});
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(r["omgezet"], 7);
    EXPECT_TRUE(std::regex_match(r["herstelcode"].get<std::string>(),
                                 std::regex("([A-HJKMNP-Z2-9]{4}-){4}[A-HJKMNP-Z2-9]{4}")));
    EXPECT_EQ(r["versleuteld"], true);
    EXPECT_EQ(r["open"], true);
    EXPECT_TRUE(r["sinds"].is_string());
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningen WHERE Geheim IS NOT NULL AND Soort || Titel || Tekst = ''"),
              "3");
    EXPECT_EQ(
        o.waarde("SELECT COUNT(*) FROM aantekeningversies WHERE Geheim IS NOT NULL AND Soort || Titel || Tekst = ''"),
        "4");
    EXPECT_EQ(o.waarde("SELECT Iteraties FROM aantekeningbeveiliging"), "600000");
    EXPECT_EQ(o.logrijen("versleuteld"), 1);
    EXPECT_EQ(o.waarde("SELECT Wie FROM aantekeninglogboek WHERE Actie = 'versleuteld'"), "Anna");
    EXPECT_EQ(o.waarde("SELECT * FROM pragma_secure_delete"), "2");
    // The write-ahead log was truncated, and no byte of the file or its log holds a plain text.
    const std::string wal = bestand_lezen(o.pad() + "-wal");
    EXPECT_EQ(wal.size(), 0u);
    const std::string bytes = bestand_lezen(o.pad()) + wal;
    for (int i : {0, 1, 2, 100, 101, 102, 103}) EXPECT_FALSE(bevat(bytes, geheime_tekst(i))) << i;
    EXPECT_FALSE(bevat(bytes, "Titel 1"));
    // Every other session was closed; the caller's is open; the other windows were told.
    EXPECT_EQ(o.vraag(TWEEDE, "aantekeningen_status")["open"], false);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_status")["open"], true);
    auto m = o.meldingen_sinds(stand);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].soort, "aantekeningbeveiliging");
    EXPECT_EQ(m[0].id, 0);
    EXPECT_EQ(m[0].sessie, "venster");

    // Removing the code makes every row plain again and closes every session.
    auto uit = o.vraag(HIER, "aantekeningen_code_uit", {{"code", CODE}});
    ASSERT_TRUE(uit.is_object()) << uit;
    EXPECT_EQ(uit["versleuteld"], false);
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningen WHERE Geheim IS NULL AND Soort = 'Sessie'"), "3");
    EXPECT_EQ(o.waarde("SELECT Tekst FROM aantekeningversies ORDER BY ID LIMIT 1"), "<p>" + geheime_tekst(100) + "</p>");
    EXPECT_EQ(o.waarde("SELECT COUNT(*) FROM aantekeningbeveiliging WHERE Zout IS NULL AND Sleutel IS NULL AND "
                       "HerstelZout IS NULL AND Herstel IS NULL AND Sinds IS NULL"),
              "1");
    EXPECT_EQ(o.logrijen("ontsleuteld"), 1);
    EXPECT_EQ(o.waarde("SELECT * FROM pragma_secure_delete"), "2");
    // A second removal on a plain vault answers the status and logs nothing.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_code_uit", {{"code", CODE}})["versleuteld"], false);
    EXPECT_EQ(o.logrijen("ontsleuteld"), 1);
}

TEST(KluisCode, AnOutsideReaderOpensTheVaultWithTheCode) {
    VZ_VEREIST(python_module_aanwezig("cryptography"), "python3-cryptography");
    Kluisomgeving o;
    o.notities_maken(1, 0);
    auto r = o.vraag(HIER, "aantekeningen_code", {{"nieuw", CODE}});
    ASSERT_TRUE(r.is_object()) << r;
    const std::string script = o.pad() + ".py";
    {
        std::ofstream py(script);
        py << R"PY(import hashlib, json, sqlite3, sys
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
db = sqlite3.connect(sys.argv[1])
it, zout, sleutel, hzout, herstel = db.execute(
    "SELECT Iteraties, Zout, Sleutel, HerstelZout, Herstel FROM aantekeningbeveiliging").fetchone()
def open_(k, blob, label):
    return ChaCha20Poly1305(k).decrypt(blob[:12], blob[12:], label)
kk = open_(hashlib.pbkdf2_hmac("sha256", sys.argv[2].encode(), zout, it, 32), sleutel, b"VELDORIX ZEV aantekeningen sleutel")
norm = "".join(c for c in sys.argv[3].upper() if c.isascii() and c.isalnum())
kh = open_(hashlib.pbkdf2_hmac("sha256", norm.encode(), hzout, it, 32), herstel, b"VELDORIX ZEV aantekeningen herstel")
assert kk == kh and len(kk) == 32
geheim = db.execute("SELECT Geheim FROM aantekeningen").fetchone()[0]
inhoud = json.loads(open_(kk, geheim, b"VELDORIX ZEV aantekening"))
assert sorted(inhoud) == ["s", "t", "x"], inhoud
assert inhoud["t"] == "Titel 0" and inhoud["s"] == "Sessie", inhoud
# Sealed once more by the reader, the same content opens again; 27 bytes never do.
nonce = b"\x01" * 12
eigen = nonce + ChaCha20Poly1305(kk).encrypt(nonce, json.dumps(inhoud).encode(), b"VELDORIX ZEV aantekening")
assert json.loads(open_(kk, eigen, b"VELDORIX ZEV aantekening")) == inhoud
print("ok")
)PY";
    }
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + o.pad() + "' '" + CODE + "' '" +
                            r["herstelcode"].get<std::string>() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

TEST(KluisCode, AFailureHalfWayLeavesEveryRowAsItWas) {
    Kluisomgeving o;
    o.notities_maken(3, 4);
    kluis_sleutel_bewaren(o.pad(), TWEEDE, KluisSleutel{}, o.klok.nu());
    o.sql("PRAGMA secure_delete = 0");
    const std::string voor = o.inhoud();
    // The vault key, the recovery code, two salts and the two wraps draw 6 times, the notes'
    // nonces once more; the versions' nonces find the random source gone, after the notes
    // were rewritten.
    std::atomic<int> trekkingen{0};
    {
        WillekeurVervangen na_acht([&](std::span<std::uint8_t> b) {
            if (++trekkingen > 7) return false;
            for (auto& x : b) x = static_cast<std::uint8_t>(trekkingen * 7 + 1);
            return true;
        });
        auto r = o.vraag(HIER, "aantekeningen_code", {{"nieuw", CODE}});
        EXPECT_EQ(r, "geen willekeur beschikbaar");
    }
    EXPECT_EQ(trekkingen.load(), 8);
    EXPECT_EQ(o.inhoud(), voor);
    EXPECT_EQ(o.logrijen("versleuteld"), 0);
    EXPECT_EQ(o.waarde("SELECT * FROM pragma_secure_delete"), "0");
    // No session was closed.
    Beveiliging verzegeld;
    verzegeld.Sleutel = Bytes(60);
    EXPECT_TRUE(kluis_sleutel_halen(verzegeld, o.pad(), TWEEDE, o.klok.nu()));
    // A source that gives nothing from the start stops before anything is derived.
    WillekeurVervangen kapot([](std::span<std::uint8_t>) { return false; });
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_code", {{"nieuw", CODE}}), "geen willekeur beschikbaar");
    EXPECT_EQ(o.inhoud(), voor);
}

TEST(KluisCode, ACodeHasSixCharactersAndNoOuterSpace) {
    Kluisomgeving o;
    const std::string kort = "Kies een code van minstens 6 tekens (een zin is veiliger dan een getal).";
    const std::string spatie = "Een code begint of eindigt niet met een spatie.";
    const std::pair<Json, std::string> gevallen[] = {
        {Json::object(), kort},
        {{{"nieuw", "abcde"}}, kort},
        {{{"nieuw", "ééééé"}}, kort},  // ten bytes, five characters
        {{{"nieuw", " abcd"}}, kort},  // the length is told first
        {{{"nieuw", " abcdef"}}, spatie},
        {{{"nieuw", "abcdef\t"}}, spatie},
        {{{"nieuw", 1234567}}, kort},
    };
    for (const auto& [args, melding] : gevallen) EXPECT_EQ(o.vraag(HIER, "aantekeningen_code", args), melding) << args;
    EXPECT_EQ(met_taal(EN, [&] { return o.vraag(HIER, "aantekeningen_code", {{"nieuw", "abc"}}); }),
              "Choose a code of at least 6 characters (a sentence is safer than a number).");
    EXPECT_EQ(o.waarde("SELECT Sleutel IS NULL FROM aantekeningbeveiliging"), "1");
}

TEST(KluisCode, ChangingTheCodeKeepsTheNotesAndTheRecoveryCode) {
    Kluisomgeving o;
    o.notities_maken(2, 1);
    o.snelle_kluis(CODE, HERSTEL);
    const std::string notities = o.waarde("SELECT group_concat(hex(Geheim)) FROM aantekeningen");
    ASSERT_TRUE(o.vraag(TWEEDE, "aantekeningen_ontgrendel", {{"code", CODE}}).is_object());
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_code", {{"nieuw", "ééééééé"}}), "Vul de huidige code in.");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_code", {{"nieuw", "ééééééé"}, {"code", "fout!!"}}), "Deze code klopt niet.");
    // Seven accented letters are a code; the recovery code stands in for the current one.
    auto r = o.vraag(HIER, "aantekeningen_code", {{"nieuw", "ééééééé"}, {"herstelcode", "abcd efgh jk23 4567 89mn"}});
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(r["open"], true);
    EXPECT_FALSE(r.contains("herstelcode"));
    EXPECT_EQ(o.waarde("SELECT Info FROM aantekeninglogboek WHERE Actie = 'code'"), "herstelcode");
    // The stored round count stays, so the recovery code (wrapped at that count) still opens.
    EXPECT_EQ(o.waarde("SELECT Iteraties FROM aantekeningbeveiliging"), "1000");
    EXPECT_EQ(o.waarde("SELECT group_concat(hex(Geheim)) FROM aantekeningen"), notities);
    // The other window stays open.
    EXPECT_EQ(o.vraag(TWEEDE, "aantekeningen_status")["open"], true);
    o.vraag(HIER, "aantekeningen_vergrendel");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", CODE}}), "Deze code klopt niet.");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", "ééééééé"}})["open"], true);
    o.vraag(HIER, "aantekeningen_vergrendel");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"herstelcode", HERSTEL}})["open"], true);
    // With the current code the info is empty.
    ASSERT_TRUE(o.vraag(HIER, "aantekeningen_code", {{"nieuw", CODE}, {"code", "ééééééé"}}).is_object());
    EXPECT_EQ(o.waarde("SELECT Info FROM aantekeninglogboek WHERE Actie = 'code' ORDER BY ID DESC"), "");
}

TEST(KluisHerstelcode, ANewRecoveryCodeReplacesTheOld) {
    Kluisomgeving o;
    o.snelle_kluis(CODE, HERSTEL);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_herstelcode"), "Deze code klopt niet.");
    auto r = o.vraag(HIER, "aantekeningen_herstelcode", {{"code", CODE}});
    ASSERT_TRUE(r.is_object()) << r;
    const std::string nieuw = r["herstelcode"];
    EXPECT_EQ(nieuw.size(), 24u);
    // The caller's session is not opened by it.
    EXPECT_EQ(r["open"], false);
    EXPECT_EQ(o.logrijen("herstelcode"), 1);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"herstelcode", HERSTEL}}), "Deze herstelcode klopt niet.");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"herstelcode", nieuw}})["open"], true);
    EXPECT_EQ(o.logrijen("herstelcode_gebruikt"), 1);
    // Without random bytes nothing is stored.
    const std::string voor = o.inhoud();
    WillekeurVervangen kapot([](std::span<std::uint8_t>) { return false; });
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_herstelcode", {{"code", CODE}}), "geen willekeur beschikbaar");
    EXPECT_EQ(o.inhoud(), voor);
}

TEST(KluisHerstelcode, OnAPlainVaultThereIsNone) {
    Kluisomgeving o;
    EXPECT_EQ(met_taal(EN, [&] { return o.vraag(HIER, "aantekeningen_herstelcode", {{"code", CODE}}); }),
              "The notes are not encrypted.");
}

TEST(KluisOntgrendel, WhatCountsAsGiven) {
    Kluisomgeving o;
    // A plain vault just answers the status.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel")["open"], true);
    o.snelle_kluis(CODE, HERSTEL);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", ""}, {"herstelcode", "   "}}), "Vul de code in.");
    // The code wins over a recovery code.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", "fout!!"}, {"herstelcode", HERSTEL}}),
              "Deze code klopt niet.");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", CODE}, {"herstelcode", "fout"}})["open"], true);
    EXPECT_EQ(o.logrijen("herstelcode_gebruikt"), 0);
}

TEST(KluisOntgrendel, WrongCodesOfAllWorkstationsAddUp) {
    Kluisomgeving o;
    o.snelle_kluis(CODE, HERSTEL);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(o.vraag(i % 2 ? PC2 : PC3, "aantekeningen_ontgrendel", {{"code", "fout" + std::to_string(i)}}),
                  "Deze code klopt niet.");
    o.klok.verder(10.5);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", CODE}}),
              "Te vaak een verkeerde code. Probeer het over 20 seconden opnieuw.");
    // A recovery code or a new recovery code is refused unseen as well.
    EXPECT_NE(o.vraag(PC2, "aantekeningen_herstelcode", {{"code", CODE}}).get<std::string>().find("Te vaak"),
              std::string::npos);
    o.klok.verder(19.5);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", CODE}})["open"], true);
    // The count was cleared: a wrong code is wrong, not a wait.
    EXPECT_EQ(o.vraag(PC2, "aantekeningen_ontgrendel", {{"code", "fout"}}), "Deze code klopt niet.");
}

TEST(KluisVergrendelen, IdleSessionsLockThemselves) {
    Kluisomgeving o;
    o.snelle_kluis(CODE, HERSTEL);
    o.sql("UPDATE aantekeningbeveiliging SET Vergrendelen = 2");
    for (const auto& wie : {HIER, TWEEDE}) ASSERT_EQ(o.vraag(wie, "aantekeningen_ontgrendel", {{"code", CODE}})["open"], true);
    o.klok.verder(100);
    // The second window asks for the status meanwhile, which counts as use.
    EXPECT_EQ(o.vraag(TWEEDE, "aantekeningen_status")["open"], true);
    o.klok.verder(21);  // 2 minutes and 1 second after the first window's last request
    EXPECT_EQ(o.vraag(HIER, "aantekeningen"), Json({{"vergrendeld", true}}));
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_logboek"),
              "De aantekeningen zijn vergrendeld. Vul de code in om verder te gaan.");
    EXPECT_TRUE(o.vraag(TWEEDE, "aantekeningen_logboek").is_array());
    // Locking by hand closes only the caller's own session.
    EXPECT_EQ(o.vraag(TWEEDE, "aantekeningen_vergrendel")["open"], false);
    EXPECT_EQ(o.vraag(TWEEDE, "aantekeningen_logboek"),
              "De aantekeningen zijn vergrendeld. Vul de code in om verder te gaan.");
}

TEST(KluisVergrendelen, RemovingTheCodeClosesEverySession) {
    Kluisomgeving o;
    o.snelle_kluis(CODE, HERSTEL);
    for (const auto& wie : {HIER, TWEEDE}) ASSERT_EQ(o.vraag(wie, "aantekeningen_ontgrendel", {{"code", CODE}})["open"], true);
    ASSERT_EQ(o.vraag(HIER, "aantekeningen_code_uit", {{"code", CODE}})["versleuteld"], false);
    Beveiliging verzegeld;
    verzegeld.Sleutel = Bytes(60);
    EXPECT_FALSE(kluis_sleutel_halen(verzegeld, o.pad(), HIER, o.klok.nu()));
    EXPECT_FALSE(kluis_sleutel_halen(verzegeld, o.pad(), TWEEDE, o.klok.nu()));
}

TEST(KluisVergrendelen, TheDerivationLeavesTheDatabaseFree) {
    Kluisomgeving o;
    o.snelle_kluis(CODE, HERSTEL, KLUIS_RONDES);
    // A stand-in for any other request: it only takes the database lock.
    o.arms.exact("db_info", [](Opdracht& op) {
        return op.vergrendeld([](Db&) -> Uitkomst<Json> { return Json("klaar"); });
    });
    // The unlock reads the clock for its wrong-code wait right before it derives, outside the
    // lock: at that moment a request of another thread must get through.
    std::atomic<int> aanroepen{0};
    std::atomic<bool> tussendoor{false};
    const auto ontgrendelaar = std::make_shared<std::thread::id>();
    o.diensten.klok.monotoon = [&, ontgrendelaar] {
        if (std::this_thread::get_id() == *ontgrendelaar && ++aanroepen == 2) {
            std::thread ander([&] { tussendoor = o.vraag(PC2, "db_info") == Json("klaar"); });
            ander.join();
        }
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(o.klok.ns.load()));
    };
    Json antwoord;
    std::thread t([&] {
        *ontgrendelaar = std::this_thread::get_id();
        antwoord = o.vraag(HIER, "aantekeningen_ontgrendel", {{"code", CODE}});
    });
    t.join();
    EXPECT_EQ(antwoord["open"], true) << antwoord;
    EXPECT_TRUE(tussendoor);
}

TEST(KluisInstellingen, LockMinutes) {
    Kluisomgeving o;
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 0}}), "Kies tussen 1 en 480 minuten.");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 481}}), "Kies tussen 1 en 480 minuten.");
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 15}})["vergrendelen"], 15);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", "20"}})["vergrendelen"], 15);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 20.5}})["vergrendelen"], 15);
    EXPECT_EQ(o.logrijen("vergrendelen"), 0);
    const auto stand = o.meldingstand();
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 480}})["vergrendelen"], 480);
    EXPECT_EQ(o.waarde("SELECT Info FROM aantekeninglogboek WHERE Actie = 'vergrendelen'"), "480");
    EXPECT_EQ(o.meldingen_sinds(stand).size(), 1u);
    // The minutes are stored even when the access list is then refused.
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_instellingen", {{"vergrendelen", 30}, {"toegang", "pc2"}}),
              "toegang: null of een lijst");
    EXPECT_EQ(o.waarde("SELECT Vergrendelen FROM aantekeningbeveiliging"), "30");
}

TEST(KluisInstellingen, AccessList) {
    Kluisomgeving o;
    const Json lijst = Json::parse(R"([{"id": "", "naam": "Leeg"}, {"id": "pc2", "naam": "Balie"}, "pc9", {"id": "pc3"}])");
    auto r = o.vraag(HIER, "aantekeningen_instellingen", {{"toegang", lijst}});
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(r["toegangLijst"], Json::parse(R"([{"id": "pc2", "naam": "Balie"}, {"id": "pc3", "naam": ""}])"));
    EXPECT_EQ(o.waarde("SELECT Toegang FROM aantekeningbeveiliging"),
              R"([{"id":"pc2","naam":"Balie"},{"id":"pc3","naam":""}])");
    EXPECT_EQ(o.waarde("SELECT Info FROM aantekeninglogboek WHERE Actie = 'toegang'"), "Balie, ");
    // The same list again changes nothing and logs nothing.
    o.vraag(HIER, "aantekeningen_instellingen", {{"toegang", lijst}});
    EXPECT_EQ(o.logrijen("toegang"), 1);
    // From a workstation: refused.
    EXPECT_EQ(o.vraag(PC2, "aantekeningen_instellingen", {{"toegang", nullptr}}),
              "Wie bij de aantekeningen mag, stel je in op de hoofdcomputer.");
    // null: every workstation, logged in the caller's language.
    r = met_taal(EN, [&] { return o.vraag(HIER, "aantekeningen_instellingen", {{"toegang", nullptr}}); });
    EXPECT_TRUE(r["toegangLijst"].is_null());
    EXPECT_EQ(o.waarde("SELECT Info FROM aantekeninglogboek WHERE Actie = 'toegang' ORDER BY ID DESC"),
              "all workstations");
    // Two entries, the first without an id: only the second is stored and logged.
    o.vraag(HIER, "aantekeningen_instellingen",
            {{"toegang", Json::parse(R"([{"id": "", "naam": "Leeg"}, {"id": "pc4", "naam": "Kassa"}])")}});
    EXPECT_EQ(o.waarde("SELECT Toegang FROM aantekeningbeveiliging"), R"([{"id":"pc4","naam":"Kassa"}])");
    EXPECT_EQ(o.waarde("SELECT Info FROM aantekeninglogboek WHERE Actie = 'toegang' ORDER BY ID DESC"), "Kassa");
    // An empty list lets no workstation in, but the computer itself still.
    o.vraag(HIER, "aantekeningen_instellingen", {{"toegang", Json::array()}});
    EXPECT_EQ(o.waarde("SELECT Toegang FROM aantekeningbeveiliging"), "[]");
    EXPECT_EQ(o.vraag(PC2, "aantekeningen_status")["toegang"], false);
    EXPECT_EQ(o.vraag(HIER, "aantekeningen_status")["toegang"], true);
}

TEST(KluisLogboek, TheThousandNewestRows) {
    Kluisomgeving o;
    o.sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (7, 'Pietersen')");
    o.sql(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1004) "
        "INSERT INTO aantekeninglogboek (Wanneer, Wie, Actie, AantekeningID, KlantID, Info) "
        "SELECT '2026-01-01 00:00:00', 'Anna', 'aangemaakt', i, CASE WHEN i % 2 THEN 7 ELSE 8 END, '' FROM n");
    o.sql("INSERT INTO aantekeninglogboek (Wanneer, Wie, Actie, Info) VALUES ('2026-02-01 00:00:00', 'Bram', 'toegang', 'Balie')");
    auto r = o.vraag(HIER, "aantekeningen_logboek");
    ASSERT_TRUE(r.is_array()) << r;
    ASSERT_EQ(r.size(), 1000u);
    EXPECT_EQ(r[0], Json::parse(R"({"wanneer": "2026-02-01 00:00:00", "wie": "Bram", "actie": "toegang",
        "aantekening": null, "klantId": null, "klant": null, "info": "Balie"})"));
    EXPECT_EQ(r[1]["aantekening"], 1004);
    EXPECT_EQ(r[1]["klant"], nullptr);  // customer 8 does not exist
    EXPECT_EQ(r[2]["klant"], "Pietersen");
    EXPECT_EQ(r[999]["aantekening"], 6);
}
