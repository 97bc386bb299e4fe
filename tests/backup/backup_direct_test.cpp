/*
 * Runs the backup commands by name through a DirectRegister and checks the answers on a
 * workstation, on the computer that holds the database, and for the folder chooser. Each call
 * fills a new register and waits for the callback, so what one call leaves for the next sits in
 * the PlatformStaat passed in and in the files of the temporary folder. The tests set
 * doorstuur_weg or lokale_weg on that state to play the rights check: null lets the command go on,
 * a failure refuses it.
 */
#include "backup/backup_direct.h"
#include "backup/backup_instellingen.h"

#include <future>

#include "backup_hulp.h"
#include "opwaardering/openen.h"
#include "platform/route.h"
#include "platform/staat.h"

// The link to a main computer has no body in this layer; the tests only need one to exist.
namespace vz {
class HoofdVerbinding {};
}  // namespace vz

using namespace vz;
using namespace vzt;

namespace {

// The promise turns the callback into a return value. The callback has to come exactly once: get()
// blocks until it has run, and a second set_value would throw. It captures the promise by
// reference, which holds because this function doesn't return before the value is set.
Uitkomst<Json> uitvoeren(const std::string& naam, const Json& args, std::shared_ptr<PlatformStaat> staat) {
    DirectRegister r;
    registreer_direct_backup(r);
    std::promise<Uitkomst<Json>> belofte;
    auto toekomst = belofte.get_future();
    EXPECT_TRUE(r.uitvoeren(naam, args, std::move(staat), nullptr,
                            [&](Uitkomst<Json> a) { belofte.set_value(std::move(a)); }));
    return toekomst.get();
}

// The name in the config and the link object are set together; without gekoppeld both stay empty.
std::shared_ptr<PlatformStaat> werkplek(const BackupOmgeving& o, bool gekoppeld) {
    auto s = std::make_shared<PlatformStaat>();
    s->gegevensmap = o.map();
    s->config.modus = "werkplek";
    if (gekoppeld) {
        HoofdCfg h;
        h.naam = "Kantoor-PC";
        s->config.hoofd = h;
        s->hoofd = std::make_shared<HoofdVerbinding>();
    }
    return s;
}

TEST(BackupDirect, WerkplekKrijgtAlleenModusEnHoofd) {
    BackupOmgeving o(false);
    // A failure becomes a null Json through value_or, which never equals the expected object, so
    // it can't pass unnoticed.
    EXPECT_EQ(uitvoeren("backup_instellingen", Json::object(), werkplek(o, false)).value_or(Json()),
              (Json{{"modus", "werkplek"}}));
    auto s = werkplek(o, true);
    // Null for each name lets the rights check through, so the refusals that follow come from the
    // commands themselves.
    s->doorstuur_weg = [](HoofdVerbinding&, std::string_view, const Json&) -> Uitkomst<Json> { return Json(nullptr); };
    EXPECT_EQ(uitvoeren("backup_instellingen", Json{{"gemeld", true}}, s).value_or(Json()),
              (Json{{"modus", "werkplek"}, {"hoofd", "Kantoor-PC"}}));
    EXPECT_EQ(fouttekst(uitvoeren("backup_nu", Json::object(), s)),
              "Op een werkplek maakt de hoofdcomputer de backups.");
    EXPECT_EQ(fouttekst(uitvoeren("backup_nu", Json{{"taal", "en"}}, s)),
              "On a workstation, the main computer makes the backups.");
    EXPECT_EQ(fouttekst(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", 5}, {"taal", "de"}}, s)),
              "An einem Arbeitsplatz erstellt der Hauptcomputer die Sicherungen.");
    // Without the right the refusal comes first.
    s->doorstuur_weg = [](HoofdVerbinding&, std::string_view naam, const Json&) -> Uitkomst<Json> {
        // Only the rights question is refused, so this text can win only if it is asked before the
        // workstation refusal.
        if (naam == "rechten_eis") return fout("Geen recht: beheer");
        return Json(nullptr);
    };
    EXPECT_EQ(fouttekst(uitvoeren("backup_nu", Json::object(), s)), "Geen recht: beheer");
    EXPECT_EQ(fouttekst(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", 5}}, s)),
              "Geen recht: beheer");
    EXPECT_FALSE(fs::exists(o.gegevens / "backup.json"));
    EXPECT_FALSE(fs::exists(o.backups));
}

TEST(BackupDirect, OpDeComputerMetDeDatabase) {
    BackupOmgeving o;
    auto s = std::make_shared<PlatformStaat>();
    s->gegevensmap = o.map();
    s->config.modus = "alleen";
    {
        auto db = database_openen(o.pad(), {.schema_vergrendeld = true});
        ASSERT_TRUE(db);
        s->database = *db;
    }
    s->lokale_weg = [](DatabaseStaat&, const Aanroeper&, std::string_view naam, const Json&) -> Uitkomst<Json> {
        // Here the rights check runs over lokale_weg. Any other name fails, so a command passed on
        // by mistake would show up as an error.
        if (naam == "rechten_eis") return Json(nullptr);
        return fout("Onbekend commando: " + std::string(naam));
    };
    const std::string pad = s->database->pad;

    // Argument reading comes before any work.
    EXPECT_NE(fouttekst(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}}, s)), "");
    // -1 and 4294967296 (2^32) lie just outside an unsigned 32-bit number, one at each end.
    EXPECT_NE(fouttekst(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", -1}}, s)), "");
    EXPECT_NE(fouttekst(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", 4294967296LL}}, s)),
              "");
    // Zero does fit the type, so it gets past argument reading and meets the range check with its
    // own text.
    EXPECT_EQ(fouttekst(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", 0}}, s)),
              "Bewaar 1 tot 999 backups.");
    // The expected answer is itself null, so the fallback "x" is what tells a failure from a
    // success.
    EXPECT_EQ(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", 2}, {"tussendoor", 12}}, s)
                  .value_or(Json("x")),
              Json(nullptr));
    // Depends on the save before it: the stored 12 has to survive an explicit null.
    EXPECT_EQ(uitvoeren("backup_opslaan", Json{{"aan", true}, {"map", ""}, {"aantal", 2}, {"tussendoor", nullptr}}, s)
                  .value_or(Json("x")),
              Json(nullptr));
    EXPECT_EQ(backup_instellingen_lezen(o.map()).tussendoor, 12u) << "null counts as missing";

    auto nu = uitvoeren("backup_nu", Json::object(), s);
    ASSERT_TRUE(nu) << nu.error();
    // The first backup with aantal 2 leaves nothing to prune.
    EXPECT_EQ((*nu)["opgeruimd"], 0);
    EXPECT_EQ((*nu)["foutenOpruimen"], Json::array());
    EXPECT_EQ(pragma(fs::path((*nu)["bestand"].get<std::string>()), "PRAGMA integrity_check"), "ok");

    auto overzicht = uitvoeren("backup_instellingen", Json::object(), s);
    ASSERT_TRUE(overzicht);
    EXPECT_EQ((*overzicht)["modus"], "alleen");
    EXPECT_EQ((*overzicht)["db"], pad);
    EXPECT_EQ((*overzicht)["aantal"], 2);
    EXPECT_EQ((*overzicht)["tussendoor"], 12);
    EXPECT_EQ((*overzicht)["mapBestaat"], true);
    ASSERT_EQ((*overzicht)["backups"].size(), 1u);
    const Json& b = (*overzicht)["backups"][0];
    EXPECT_EQ(b["soort"], "backup");
    // With an empty map the backups go to "Backups" beside the database, so that folder plus the
    // listed name must equal the path backup_nu returned.
    EXPECT_EQ(fs::path(pad).parent_path() / "Backups" / b["naam"].get<std::string>(), (*nu)["bestand"].get<std::string>());
    EXPECT_TRUE(b["grootte"].is_number_unsigned());
    // Sixteen characters fit a time to the minute, such as 2026-03-05 09:30; seconds would make it
    // 19.
    EXPECT_EQ(b["tijd"].get<std::string>().size(), 16u);
    EXPECT_FALSE(overzicht->contains("hoofd"));
}

}  // namespace

namespace {

TEST(BackupDirect, KiesMapGeeftDeGekozenMapOfNull) {
    BackupOmgeving o(false);
    schrijf(o.basis / "bin" / "zenity", "#!/bin/sh\nprintf '%s\\n' '/media/schijf/Backups'\n");
    fs::permissions(o.basis / "bin" / "zenity", fs::perms::owner_all);
    // Copied into strings before setenv runs, because a pointer from getenv may stop being valid
    // after it.
    const std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oud_scherm = std::getenv("DISPLAY");
    const std::string scherm = oud_scherm ? oud_scherm : "";
    ::setenv("PATH", ((o.basis / "bin").string() + ":" + oud_pad).c_str(), 1);
    ::setenv("DISPLAY", ":99", 1);
    auto s = std::make_shared<PlatformStaat>();
    auto gekozen = uitvoeren("backup_kies_map", Json{{"begin", "/media"}}, s);
    ::unsetenv("DISPLAY");
    auto zonder_scherm = uitvoeren("backup_kies_map", Json{{"begin", "/media"}}, s);
    ::setenv("PATH", oud_pad.c_str(), 1);
    // An absent DISPLAY needs no restoring, since the unsetenv above already left it that way.
    if (oud_scherm) ::setenv("DISPLAY", scherm.c_str(), 1);
    // The script ends its line with a newline and the answer has none, so the command strips it.
    EXPECT_EQ(gekozen.value_or(Json()), "/media/schijf/Backups");
    EXPECT_EQ(zonder_scherm.value_or(Json("x")), Json(nullptr)) << "no display: cancelled";
}

}  // namespace
