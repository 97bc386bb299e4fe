/*
 * Checks that a chosen backup is put back in two stages: terugzetten_plannen checks the name and
 * the file and writes terugzetten.json in the data folder, and terugzetten_bij_start carries that
 * plan out and records the outcome in the backup settings. Tests therefore go from met_backup
 * through planning and the start to reading files, rows and the recorded outcome. Both times are
 * fixed, which makes the names of the backup and the safety copy known in advance. The rows of
 * table proef tell which data is live: "1,2" is the backup, "1,2,3" the database as it was before
 * the start.
 */
#include "backup/terugzetten.h"

#include <future>

#include "backup/backup_direct.h"
#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "backup_hulp.h"
#include "crash_hulp.h"
#include "geheugengrens.h"
#include "kern/taal.h"
#include "platform/slotbestand.h"
#include "platform/staat.h"
#include "vz/versie.h"

using namespace vz;
using namespace vzt;

namespace {

const LokaleTijd BACKUPTIJD = om(2026, 3, 5, 9, 30);
const LokaleTijd STARTTIJD = om(2026, 3, 6, 8, 15);
// Follows from BACKUPTIJD: 5 March 2026, 9:30 becomes 2026-03-05-0930. Change the time and the
// name together, because tests look the file up by this name. VEILIGNAAM hangs on STARTTIJD in the
// same way.
const std::string BACKUPNAAM = "veldorix.backup-2026-03-05-0930-" + std::string(PROGRAMMA_VERSIE) + ".sqlite";
const std::string VEILIGNAAM = "veldorix.voor-terugzetten-2026-03-06-0815-" + std::string(PROGRAMMA_VERSIE) + ".sqlite";

// Opens a connection of its own for each call, so none is held when the start replaces the
// database. A failed ASSERT leaves only this helper; the calling test is marked failed but runs
// on.
void sql(const fs::path& db, const std::string& opdracht) {
    auto d = Db::openen(db.string());
    ASSERT_TRUE(d) << d.error();
    auto r = d->uitvoeren(opdracht);
    ASSERT_TRUE(r) << r.error();
}

// Joins the rows into one string such as "1,2,3", so a single comparison shows both which rows
// there are and how many.
std::string rijen(const fs::path& db) { return pragma(db, "SELECT group_concat(x, ',') FROM proef"); }

// A database with the rows 1 and 2 in a backup, and row 3 added after it.
fs::path met_backup(const BackupOmgeving& o) {
    sql(o.db, "CREATE TABLE proef(x)");
    sql(o.db, "INSERT INTO proef VALUES (1), (2)");
    // The order matters: the backup is taken between the two inserts, so it holds 1 and 2 while
    // the database goes on with 1, 2 and 3. Without the later row a restore that did nothing would
    // look like a good one.
    auto u = backup_maken(o.map(), o.pad(), [] { return BACKUPTIJD; });
    EXPECT_TRUE(u.gemaakt) << u.gemaakt.error();
    sql(o.db, "INSERT INTO proef VALUES (3)");
    return o.backups / BACKUPNAAM;
}

// A clock that stands still at STARTTIJD and whose pauses return at once, so a test with many
// retries takes no real time. The counter is kept as a pointer and must outlive the clock; with
// null the pauses go uncounted.
TerugzetKlok vaste_klok(int* slaapjes = nullptr) {
    TerugzetKlok k;
    k.nu = [] { return STARTTIJD; };
    k.slapen = [slaapjes](std::chrono::milliseconds) {
        if (slaapjes) ++*slaapjes;
    };
    return k;
}

void plannen_of_falen(const BackupOmgeving& o, const std::string& naam) {
    auto r = met_taal(NL, [&] { return terugzetten_plannen(o.map(), o.pad(), naam); });
    ASSERT_TRUE(r) << r.error();
}

TEST(Terugzetten, PlannenWeigertWatGeenBackupIs) {
    BackupOmgeving o;
    met_backup(o);
    // Copies a sound backup under another name. When such a copy is refused without further
    // changes, the name must be the reason and not the content.
    auto kopie = [&](const std::string& naam) {
        fs::copy_file(o.backups / BACKUPNAAM, o.backups / naam);
        return naam;
    };
    const std::string v40 = kopie("veldorix.backup-2026-03-05-0931-V2027.1.6.sqlite");
    // One above the structure this program knows (39), in a file that is otherwise a valid backup,
    // so only the version check can refuse it.
    sql(o.backups / v40, "PRAGMA user_version = 40");
    const std::string leeg = "veldorix.backup-2026-03-05-0932-V2027.1.6.sqlite";
    schrijf(o.backups / leeg, "");
    const std::string tekstbestand = "veldorix.backup-2026-03-05-0933-V2027.1.6.sqlite";
    schrijf(o.backups / tekstbestand, "Dit is een brief, geen database.\n");
    kopie("ander.backup-2026-03-05-0930-V2027.1.6.sqlite");
    kopie("veldorix.backup-2026-03-05-0930-1-V2027.1.6.sqlite");
    // A well-formed name for which no file is made, to reach the answer that the backup no longer
    // exists.
    const std::string weg = "veldorix.backup-2026-03-04-0930-V2027.1.6.sqlite";

    const std::string geen = "Dat is geen backup van deze database.";
    const std::string geen_vz = "Dit is geen backup van VELDORIX ZEV.";
    struct Geval {
        std::string naam, verwacht;
    };
    // The name is judged before the disk: brief.txt does not exist either, yet it gets the answer
    // for a wrong name and not the one for a missing file. The first two point at a real backup
    // and are refused for the folder in front of it.
    const std::vector<Geval> gevallen{
        {"Backups/" + BACKUPNAAM, geen},
        {"..\\Backups\\" + BACKUPNAAM, geen},
        {"ander.backup-2026-03-05-0930-V2027.1.6.sqlite", geen},
        {"veldorix.backup-2026-03-05-0930-1-V2027.1.6.sqlite", geen},
        {"brief.txt", geen},
        {weg, (o.backups / weg).string() + " bestaat niet (meer)."},
        {v40,
         "Deze backup komt van een nieuwere VELDORIX ZEV (structuur 40, dit programma kent 39). Installeer eerst de "
         "nieuwste VELDORIX ZEV."},
        {leeg, geen_vz},
        {tekstbestand, geen_vz},
    };
    for (const auto& g : gevallen) {
        auto r = met_taal(NL, [&] { return terugzetten_plannen(o.map(), o.pad(), g.naam); });
        EXPECT_EQ(fouttekst(r), g.verwacht) << g.naam;
        // A refusal must leave no plan behind, or the next start would act on it.
        EXPECT_FALSE(fs::exists(o.gegevens / "terugzetten.json")) << g.naam;
    }
    EXPECT_EQ(met_taal(EN, [&] { return fouttekst(terugzetten_plannen(o.map(), o.pad(), "x/y")); }),
              "That is not a backup of this database.");

    // Structure 39 passes, and the plan names the database and the full path of the backup.
    plannen_of_falen(o, BACKUPNAAM);
    auto plan = plan_lezen(o.map());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->db, o.pad());
    EXPECT_EQ(plan->bron, (o.backups / BACKUPNAAM).string());
}

// The whole road: plan, start, the backup's data back, the safety copy restorable in turn.
TEST(Terugzetten, GeplandeBackupKomtTerugMetVeiligheidskopie) {
    BackupOmgeving o;
    const fs::path backup = met_backup(o);
    ASSERT_EQ(rijen(o.db), "1,2,3");
    plannen_of_falen(o, BACKUPNAAM);
    terugzetten_bij_start(o.map(), o.pad(), vaste_klok());

    EXPECT_EQ(rijen(o.db), "1,2");
    EXPECT_EQ(pragma(o.db, "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(fs::exists(o.gegevens / "terugzetten.json"));
    // Exactly these two files: the backup is still there after use, and the start added the one
    // safety copy.
    EXPECT_EQ(namen_in(o.backups), (std::vector<std::string>{BACKUPNAAM, VEILIGNAAM}));
    EXPECT_EQ(rijen(o.backups / VEILIGNAAM), "1,2,3");
    // The working file beside the database must be gone once the restore is done.
    EXPECT_FALSE(fs::exists(o.db.parent_path() / "veldorix.terugzetten.sqlite"));
    auto s = backup_instellingen_lezen(o.map());
    ASSERT_TRUE(s.terugzet);
    EXPECT_EQ(s.terugzet->tijd, "2026-03-06 08:15:00");
    EXPECT_EQ(s.terugzet->bron, backup.string());
    EXPECT_EQ(s.terugzet->veiligheid, (o.backups / VEILIGNAAM).string());
    EXPECT_EQ(s.terugzet->fout, "");
    // A start records the outcome but does not mark it as reported.
    EXPECT_FALSE(s.terugzet->gemeld);

    // Without a plan the next start changes nothing.
    const std::string voor = lees(o.db);
    // Compares whole files and not rows, so even a rewrite with the same content would be noticed.
    terugzetten_bij_start(o.map(), o.pad(), vaste_klok());
    EXPECT_EQ(lees(o.db), voor);

    // The safety copy restores like any backup, and makes a safety copy of its own.
    plannen_of_falen(o, VEILIGNAAM);
    TerugzetKlok later = vaste_klok();
    // One minute later gives the new safety copy a name with 0816. At the unchanged time it would
    // get the name of VEILIGNAAM, the very file being restored here.
    later.nu = [] { return STARTTIJD + std::chrono::minutes(1); };
    terugzetten_bij_start(o.map(), o.pad(), later);
    EXPECT_EQ(rijen(o.db), "1,2,3");
    // The backup, the first safety copy, now used as source, and the second safety copy.
    EXPECT_EQ(namen_in(o.backups).size(), 3u);
    EXPECT_EQ(backup_instellingen_lezen(o.map()).terugzet->fout, "");
}

// A plan reaching the database through a link or "./" is the same database.
TEST(Terugzetten, PlanViaLinkOfPuntPadTelt) {
    BackupOmgeving o;
    met_backup(o);
    fs::create_directory_symlink(o.db.parent_path(), o.basis / "link");
    for (const fs::path& via : {o.basis / "link" / "veldorix.sqlite", o.db.parent_path() / "." / "veldorix.sqlite"}) {
        // Makes the database differ from the backup again in each round: after the first restore
        // it holds only 1 and 2, and the check below would pass without a second restore.
        sql(o.db, "INSERT INTO proef VALUES (3)");
        // Writes the plan directly, because planning through o.pad() would not put the roundabout
        // path in it.
        plan_schrijven(o.map(), Plan{via.string(), (o.backups / BACKUPNAAM).string()});
        terugzetten_bij_start(o.map(), o.pad(), vaste_klok());
        EXPECT_EQ(rijen(o.db), "1,2") << via;
        // The fixed clock gives the second round the same safety name, so the name is freed first.
        fs::remove(o.backups / VEILIGNAAM);
    }
}

TEST(Terugzetten, WalBlijftWalEnDeleteBlijftZoalsVacuumSchreef) {
    for (bool wal : {true, false}) {
        BackupOmgeving o;
        // Set before the backup is made. SQLite keeps WAL mode in the database file, so it also
        // holds for the connections opened later.
        sql(o.db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
        met_backup(o);
        plannen_of_falen(o, BACKUPNAAM);
        terugzetten_bij_start(o.map(), o.pad(), vaste_klok());
        EXPECT_EQ(backup_instellingen_lezen(o.map()).terugzet->fout, "") << wal;
        EXPECT_EQ(rijen(o.db), "1,2") << wal;
        EXPECT_EQ(pragma(o.db, "PRAGMA journal_mode"), wal ? "wal" : "delete");
    }
}

// Every failure leaves the database's bytes as they were, records `fout` and files a report.
class TerugzettenMislukt : public CrashMapTest {};

TEST_F(TerugzettenMislukt, DatabaseOngewijzigdEnRapport) {
    using Voorbereiding = std::function<void(const BackupOmgeving&, const fs::path& backup)>;
    // One way to fail. The preparation runs after a valid plan exists and may damage the backup,
    // the plan or the surroundings; naam also names the report folder of the case.
    struct Geval {
        std::string naam;
        Voorbereiding voorbereiden;
        // The expected `fout`; none: only checked to be there.
        std::function<std::optional<std::string>(const BackupOmgeving&, const fs::path& backup)> verwacht;
        // With slot_vast the test itself holds the database's lock during the start. With
        // bron_leeg the recorded source must be empty, since an unreadable plan names none.
        bool slot_vast = false;
        bool bron_leeg = false;
    };
    auto mislukt = [](const fs::path& b, const std::string& e) {
        return "Terugzetten van " + b.filename().string() + " mislukt: " + e;
    };
    const std::vector<Geval> gevallen{
        {"slot bezet", [](auto&, auto&) {},
         [&](auto&, const fs::path& b) {
             return mislukt(b, "De database is nog open in VELDORIX ZEV (een ander venster of een andere computer).");
         },
         true},
        {"quick_check",
         [](auto&, const fs::path& b) {
             // Garbage over the table pages behind the schema page; the header stays sound.
             std::string inhoud = lees(b);
             // The first 8192 bytes stay and the length does not change. From there a pattern
             // repeats every 256 bytes: offset 8192 gets 0x5A, offset 8193 gets 0x5B.
             for (std::size_t i = 4096 * 2; i < inhoud.size(); ++i) inhoud[i] = static_cast<char>(0x5A ^ (i & 0xFF));
             schrijf(b, inhoud);
         },
         [&](auto&, const fs::path& b) -> std::optional<std::string> {
             // Asks SQLite for its own first complaint about the damaged backup instead of fixing
             // the text here. This needs the backup to be unchanged after the start.
             std::string eerste = pragma(b, "PRAGMA quick_check");
             EXPECT_NE(eerste, "ok");
             return mislukt(b, eerste);
         }},
        {"journal", [](const BackupOmgeving& o, auto&) { schrijf(o.pad() + "-journal", std::string(512, '\0')); },
         [&](const BackupOmgeving& o, const fs::path& b) {
             // The 512 zero bytes hold no usable journal, yet a journal file that is not empty is
             // enough to refuse.
             return mislukt(b, o.pad() + "-journal is nog niet leeg");
         }},
        {"kapot plan", [](const BackupOmgeving& o, auto&) { schrijf(o.gegevens / "terugzetten.json", "{\"db\": "); },
         [](auto&, auto&) { return std::nullopt; }, false, true},
        {"andere database",
         [](const BackupOmgeving& o, const fs::path& b) {
             // Names the backup file as the database to replace, so the plan does not match the
             // database that is being opened.
             plan_schrijven(o.map(), Plan{b.string(), b.string()});
         },
         [](const BackupOmgeving& o, const fs::path& b) {
             return "Het terugzetten was voor " + b.string() + ", maar nu opent " + o.pad() +
                    "; er is niets veranderd.";
         }},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        BackupOmgeving o;
        const fs::path backup = met_backup(o);
        plannen_of_falen(o, BACKUPNAAM);
        g.voorbereiden(o, backup);
        // Read after the preparation and before the start, so a difference later can only come
        // from the start.
        const std::string voor = lees(o.db);
        // A folder for each case, so a report from an earlier case cannot satisfy the search
        // below.
        const fs::path rapporten = basis / g.naam;
        crashstaat_zetten({rapporten, "", ""});
        crash_teller_terugzetten();

        std::optional<Slotbestand> slot;
        if (g.slot_vast) {
            // Locks of this kind belong to the open file, not to the process, so the test can play
            // the other window from within the same program.
            auto s = ofd_slot_nemen(*pad_vergelijkbaar(o.pad()) + "-kern");
            ASSERT_TRUE(s);
            slot = std::move(*s);
        }
        int slaapjes = 0;
        met_taal(NL, [&] { terugzetten_bij_start(o.map(), o.pad(), vaste_klok(&slaapjes)); });
        slot.reset();

        EXPECT_EQ(lees(o.db), voor);
        // The plan is dropped after a failure too, so the next start does not try it again.
        EXPECT_FALSE(fs::exists(o.gegevens / "terugzetten.json"));
        auto s = backup_instellingen_lezen(o.map());
        ASSERT_TRUE(s.terugzet);
        EXPECT_EQ(s.terugzet->veiligheid, "");
        EXPECT_EQ(s.terugzet->tijd, "2026-03-06 08:15:00");
        EXPECT_EQ(s.terugzet->bron, g.bron_leeg ? "" : s.terugzet->bron);
        EXPECT_NE(s.terugzet->fout, "");
        // Only the broken plan gives no expected text; there the check above, that fout is not
        // empty, has to do.
        if (auto v = g.verwacht(o, backup)) {
            EXPECT_EQ(s.terugzet->fout, *v);
        }
        if (g.slot_vast) {
            // The start does not give up at the first busy lock: 99 pauses fit 100 tries with a
            // pause between each two.
            EXPECT_EQ(slaapjes, 99);
        }
        if (g.bron_leeg) {
            EXPECT_EQ(s.terugzet->bron, "");
        } else {
            EXPECT_EQ(s.terugzet->bron, backup.string());
        }
        // The report holds the context and the failure.
        std::string rapport;
        for (const auto& e : fs::directory_iterator(rapporten))
            if (e.path().extension() == ".json" && e.path().filename() != "gezien.json") rapport += lees(e.path());
        EXPECT_NE(rapport.find("fout bij terugzetten"), std::string::npos);
        EXPECT_TRUE(fs::exists(backup));
    }
}

// Turns the callback of the direct register into a return value. get() waits until the answer is
// set, which also keeps the register and the promise alive for the callback. The callback must
// come exactly once: without it this waits forever, and a second set_value throws.
Uitkomst<Json> direct_uitvoeren(const Json& args, std::shared_ptr<PlatformStaat> staat) {
    DirectRegister r;
    registreer_direct_backup(r);
    std::promise<Uitkomst<Json>> belofte;
    auto toekomst = belofte.get_future();
    EXPECT_TRUE(r.uitvoeren("backup_terugzetten", args, std::move(staat), nullptr,
                            [&](Uitkomst<Json> a) { belofte.set_value(std::move(a)); }));
    return toekomst.get();
}

// On a computer whose memory the backup does not fit (the address space limited to what the
// program maps plus 32 MiB): a backup with a text of 100 MiB is not put back; the outcome says
// it is too large for this computer's memory by its name, no fault of the program is reported,
// the database stays as it was and opens afterwards.
TEST_F(TerugzettenMislukt, EenBackupTeGrootVoorHetGeheugenNoemtHetBestand) {
    VZ_GEHEUGENGRENS_VEREIST();
    BackupOmgeving o;
    sql(o.db, "CREATE TABLE proef(x)");
    sql(o.db, "INSERT INTO proef VALUES (1), (2)");
    sql(o.db, "CREATE TABLE groot(x)");
    // The precision repeats the character, giving one value of 104,857,600 bytes.
    sql(o.db, "INSERT INTO groot VALUES (printf('%.*c', 100 * 1024 * 1024, 'x'))");
    auto u = backup_maken(o.map(), o.pad(), [] { return BACKUPTIJD; });
    ASSERT_TRUE(u.gemaakt) << u.gemaakt.error();
    sql(o.db, "DROP TABLE groot");
    // DROP TABLE only marks the pages as free; VACUUM makes the file small again. Now only the
    // backup is too large for the limit, and the live database can still be read under it.
    sql(o.db, "VACUUM");
    sql(o.db, "INSERT INTO proef VALUES (3)");
    plannen_of_falen(o, BACKUPNAAM);
    const fs::path rapporten = basis / "rapporten";
    crashstaat_zetten({rapporten, "", ""});
    crash_teller_terugzetten();
    // Counts the reports, leaving out gezien.json. With the error code a folder that was never
    // made counts as 0 instead of throwing.
    auto aantal_rapporten = [&] {
        std::error_code ec;
        int n = 0;
        for (const auto& e : fs::directory_iterator(rapporten, ec))
            n += e.path().extension() == ".json" && e.path().filename() != "gezien.json";
        return n;
    };
    // The limit is 33,554,432 bytes on top of what is in use. The outcome, the rows and the number
    // of reports come back as one string, so all three are read under the limit as well.
    const auto uit = vzt::begrensd_uitvoeren(std::size_t{32} << 20, [&] {
        met_taal(NL, [&] { terugzetten_bij_start(o.map(), o.pad(), vaste_klok()); });
        auto s = backup_instellingen_lezen(o.map());
        return (s.terugzet ? s.terugzet->fout : std::string("(geen uitkomst)")) + "\n" + rijen(o.db) + " " +
               std::to_string(aantal_rapporten());
    });
    EXPECT_TRUE(uit.normaal) << "signaal " << uit.signaal << ": " << uit.antwoord;
    // The tail "1,2,3 0" means that row 3 is still there and that no report was filed.
    EXPECT_EQ(uit.antwoord, "Terugzetten van " + BACKUPNAAM + " mislukt: " + BACKUPNAAM +
                                " is te groot voor het geheugen van deze computer. Sluit andere programma's, of verdeel "
                                "de gegevens over kleinere bestanden, en probeer het opnieuw.\n1,2,3 0");
}

TEST(Terugzetten, OpdrachtZonderEigenDatabaseWeigert) {
    BackupOmgeving o(false);
    auto s = std::make_shared<PlatformStaat>();
    // The state gets a data folder and a mode but no database, which is what the refusal rests on.
    s->gegevensmap = o.map();
    s->config.modus = "alleen";
    EXPECT_EQ(fouttekst(direct_uitvoeren(Json{{"naam", BACKUPNAAM}}, s)),
              "Terugzetten kan alleen op de computer waar de database staat (niet op een werkplek).");
    // The taal in the request decides the language of the answer; the request above, without it,
    // is answered in Dutch.
    EXPECT_EQ(fouttekst(direct_uitvoeren(Json{{"naam", BACKUPNAAM}, {"taal", "de"}}, s)),
              "Wiederherstellen geht nur auf dem Computer, auf dem die Datenbank liegt (nicht an einem Arbeitsplatz).");
    EXPECT_FALSE(fs::exists(o.gegevens / "terugzetten.json"));
}

}  // namespace
