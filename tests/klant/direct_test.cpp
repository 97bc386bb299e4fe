// The direct commands kvk, bijlage_open and bijlage_bewaar through the direct-command frame,
// with the opdrachten answered by the real dispatcher on a real database and a recording
// xdg-open first on PATH.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "gereedschap.h"

#include "app/buitendiensten.h"
#include "app/registratie.h"
#include "db/staat.h"
#include "kern/base64.h"
#include "klant/arms_klant.h"
#include "klant/bijlage.h"
#include "klant/direct_klant.h"
#include "klant/klant.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "platform/tijdelijk.h"
#include "testdb.h"

using namespace vz;
namespace fs = std::filesystem;

namespace {

// A direct command goes from invoke through the DirectRegister, and its request for an opdracht
// goes through lokale_weg to opdracht_uitvoeren on the test's database. The outcome is read from
// the answer, from the files written and from the log of the recording xdg-open. Bureau points the
// process environment at a folder of its own, so it must exist before the first invoke.
std::string lees(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Changes PATH, TMPDIR and the download folder for the whole process and puts an end to that in
// its destructor, so two of these must not overlap in one process.
struct Bureau {
    // The process number keeps test programs that run side by side out of each other's folder.
    fs::path m = fs::temp_directory_path() / ("vz-klant-direct-" + std::to_string(::getpid()));
    // Member initialisers run before the constructor body, so this still gets the PATH from before
    // the change.
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    Bureau() {
        fs::remove_all(m);
        fs::create_directories(m / "bin");
        fs::create_directories(m / "tmp");
        fs::create_directories(m / "Downloads");
        // Writes one argument a line and starts the log afresh at every call, so it holds the last
        // call only.
        std::ofstream(m / "bin" / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                             << (m / "xdg.log").string() << "'\n";
        fs::permissions(m / "bin" / "xdg-open", fs::perms::owner_all);
        ::setenv("PATH", ((m / "bin").string() + ":" + oud_pad).c_str(), 1);
        ::setenv("TMPDIR", (m / "tmp").c_str(), 1);
        ::setenv("XDG_DOWNLOAD_DIR", (m / "Downloads").c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~Bureau() {
        ::setenv("PATH", oud_pad.c_str(), 1);
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DOWNLOAD_DIR");
        fs::remove_all(m);
    }
    // The opener may still be running when the command has answered, so this waits for the log. If
    // none comes, the substitute text shows up in the failed comparison.
    std::string xdg() const { return vz::test::log_afwachten(m / "xdg.log").value_or("(niet geopend)"); }
};

// Makes a blocking call of a command that answers through a callback.
Uitkomst<Json> invoke(const std::string& naam, const Json& args, std::shared_ptr<PlatformStaat> staat) {
    // Built once and used by all calls. The Diensten inside is static as well, because the hooks
    // made from it stay in use after the lambda has returned.
    static const DirectRegister r = [] {
        DirectRegister d;
        registreer_direct_klant(d);
        static const Diensten diensten;
        auto haken = std::make_shared<BuitendienstHaken>();
        buitendiensten_aanreiken(*haken, diensten);
        registreer_direct_buitendiensten(d, std::move(haken));
        return d;
    }();
    // The callback shares ownership of the promise, so an answer that comes after the wait below
    // has ended still has somewhere to go.
    auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
    auto toekomst = beloofd->get_future();
    EXPECT_TRUE(r.uitvoeren(naam, args, staat, nullptr, [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
    if (toekomst.wait_for(std::chrono::seconds(25)) != std::future_status::ready) return fout("(geen antwoord)");
    return toekomst.get();
}

}  // namespace

TEST(KlantDirect, OpenAndSaveAnAttachment) {
    // Declared first and therefore destroyed last, after the database and the state that are made
    // while its environment is in force.
    Bureau b;
    test::TestDb t;
    auto k = klant_opslaan_transactie(t.db, {{"Bedrijfsnaam", "Acme"}});
    ASSERT_TRUE(k);
    const std::int64_t id = k->klant_id;
    const std::string naam = "offerte \"; rm -rf x.pdf";  // refused: a quote in the name
    ASSERT_TRUE(bijlage_toevoegen(t.db, id, "offerte.pdf", base64_coderen(std::string("%PDF-1"))));
    auto staat = std::make_shared<PlatformStaat>();
    staat->database.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
    // Static, so the lambda below can use them without a capture. The check before registering
    // keeps a repeated run in one process from registering the opdrachten twice.
    static ArmRegister arms;
    static Diensten diensten;
    if (!arms.zoeken("bijlage_get")) registreer_klant(arms);
    staat->lokale_weg = [](DatabaseStaat& s, const Aanroeper& wie, std::string_view n, const Json& a) {
        return opdracht_uitvoeren(arms, diensten, s, wie, n, a);
    };
    auto open = invoke("bijlage_open", {{"klantId", id}, {"naam", "offerte.pdf"}}, staat);
    ASSERT_TRUE(open) << open.error();
    const fs::path geschreven = *tijdelijke_map("bijlagen") / std::to_string(id) / "offerte.pdf";
    EXPECT_TRUE(geschreven.string().starts_with((b.m / "tmp").string()));
    // The log is exactly one line: the path reached the opener as a single argument.
    EXPECT_EQ(b.xdg(), geschreven.string() + "\n");  // one argument, as written
    struct stat st {};
    ASSERT_EQ(::stat(geschreven.c_str(), &st), 0);
    // The mask drops the file type bits. What is left must be 0600, so only the owner can read or
    // write the temporary copy.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(lees(geschreven), "%PDF-1");
    // Saving beside an existing file takes the first free name.
    std::ofstream(b.m / "Downloads" / "offerte.pdf") << "ouder";
    auto bewaar = invoke("bijlage_bewaar", {{"klantId", id}, {"naam", "offerte.pdf"}}, staat);
    ASSERT_TRUE(bewaar) << bewaar.error();
    // The name offerte.pdf is taken, so the copy becomes "offerte (1).pdf", and the older file
    // still contains "ouder".
    EXPECT_EQ(*bewaar, (b.m / "Downloads" / "offerte (1).pdf").string());
    EXPECT_EQ(lees(b.m / "Downloads" / "offerte.pdf"), "ouder");
    EXPECT_EQ(invoke("bijlage_open", {{"klantId", id}, {"naam", "weg.pdf"}}, staat).error(),
              "Bijlage weg.pdf bestaat niet (meer).");
    EXPECT_FALSE(invoke("bijlage_open", {{"klantId", id}, {"naam", naam}}, staat));
    // kvk: the actie refused by the look-up itself, in the request's language.
    EXPECT_EQ(invoke("kvk", {{"actie", "x"}, {"args", Json::object()}, {"taal", "en"}}, staat).error(),
              "Onbekende KvK-actie: x");
    // US is not a country prefix of the European Union, so the number is refused, with a German
    // text because taal is "de".
    EXPECT_EQ(invoke("kvk", {{"actie", "vies"}, {"args", {{"btw", "US1234"}}}, {"taal", "de"}}, staat).error(),
              "VIES kennt nur USt-IdNrn. aus der Europäischen Union.");
    EXPECT_FALSE(invoke("kvk", {{"actie", "vies"}}, staat));
    // Returns the connection to the TestDb it came from, before both go out of scope.
    t.db = std::move(staat->database->db);
}
