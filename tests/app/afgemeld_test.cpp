// Every direct command of the program asked by a signed-out window, in Dutch, English and
// German, over a real database with an active user and the real sign-in gate behind the
// local road: a refusal of the sign-in is always in the request's own language.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/appstaat.h"
#include "app/opstart.h"
#include "app/registratie.h"
#include "kern/taal.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"
#include "platform/direct.h"
#include "../tools/nepdiensten.h"
#include "tools/afwachten.h"

namespace fs = std::filesystem;
using namespace vz;

namespace {

struct Stil : Toepassing {
    void gebeurtenis_sturen(const std::string&, const Json&) override {}
    void herstarten() override {}
    void titel_zetten(const std::string&) override {}
};

constexpr Drietal EERST_AANMELDEN{"NIET_AANGEMELD: Meld je eerst aan.", "NIET_AANGEMELD: Please sign in first.",
                                  "NIET_AANGEMELD: Bitte melden Sie sich zuerst an."};

}  // namespace

// The variables the stand-ins set, put back as they were when the test ends: the tests after
// it in this program set their own.
struct OmgevingTerug {
    std::vector<std::pair<std::string, std::optional<std::string>>> oud;
    OmgevingTerug() {
        std::vector<std::string> namen(std::begin(test::DIENST_VARIABELEN), std::end(test::DIENST_VARIABELEN));
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                              "NO_PROXY", "PATH", "HOME"})
            namen.emplace_back(v);
        for (const auto& n : namen) {
            const char* w = std::getenv(n.c_str());
            oud.emplace_back(n, w ? std::optional<std::string>(w) : std::nullopt);
        }
    }
    ~OmgevingTerug() {
        for (const auto& [n, w] : oud) {
            if (w) ::setenv(n.c_str(), w->c_str(), 1);
            else ::unsetenv(n.c_str());
        }
    }
};

static void afgemeld_nagaan() {
    OmgevingTerug terug;
    static test::Nepdiensten diensten_buiten;
    diensten_buiten.omgeving_zetten();
    std::string sjabloon = "/tmp/vz-afgemeld-XXXXXX";
    const fs::path map = ::mkdtemp(sjabloon.data());
    const std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Dialogs are cancelled, openers only write down; whatever a command would save goes into
    // the test's own folder.
    fs::create_directories(map / "bin");
    for (const char* naam : {"zenity", "kdialog", "xdg-open", "dbus-send"}) {
        std::ofstream(map / "bin" / naam) << "#!/bin/sh\nexit " << (std::string(naam) == "xdg-open" ? 0 : 1) << "\n";
        fs::permissions(map / "bin" / naam, fs::perms::owner_all);
    }
    ::setenv("PATH", ((map / "bin").string() + ":" + oud_pad).c_str(), 1);
    ::setenv("HOME", map.c_str(), 1);

    ArmRegister arms;
    alle_arms_registreren(arms);
    const Diensten diensten = diensten_bouwen();
    OpstartHaken haken;
    haken.lokale_weg = [&](DatabaseStaat& db, const Aanroeper& wie, std::string_view naam, const Json& args) {
        return opdracht_uitvoeren(arms, diensten, db, wie, naam, args);
    };
    DirectRegister r{diensten};
    alle_directe_opdrachten_registreren(r, arms, diensten, haken);

    const std::string pad = (map / "veldorix.sqlite").string();
    ASSERT_TRUE(database_nieuw_maken(pad));
    auto db = database_openen(pad, {.schema_vergrendeld = true});
    ASSERT_TRUE(db);
    {
        auto gebruiker = (*db)->db.uitvoeren(
            "INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, IsActief, Aangemaakt) "
            "VALUES ('Anna', 'anna', 'pbkdf2-sha256$1$x$x', (SELECT MIN(RolID) FROM rollen), 1, '2026-12-17 20:00:00')");
        ASSERT_TRUE(gebruiker) << gebruiker.error();
    }
    auto staat = std::make_shared<AppStaat>();
    staat->database = *db;
    staat->modus = "alleen";
    staat->gegevensmap = (map / "gegevens").string();
    staat->aanroeper = {"venster-afgemeld", "Anna op KANTOOR"};
    staat->lokale_weg = haken.lokale_weg;
    Stil toepassing;

    // One set of arguments for every command, so that each gets past its own reading to the
    // work it does for the window: which documents, customers and files, the page to print.
    const Json gemeen{{"cardsHandle", 7},
                      {"cardsHandles", {7}},
                      {"klantId", 1},
                      {"id", 1},
                      {"naam", "a.pdf"},
                      {"html", "<p>x</p>"},
                      {"liggend", false},
                      {"opslaan", false},
                      {"cmd", "klanten"},
                      {"args", Json::object()},
                      {"modus", "hoofd"},
                      {"actie", "status"},
                      {"opdracht", "klanten"},
                      {"wat", "beheer"},
                      {"aan", "klant@voorbeeld.nl"},
                      {"onderwerp", "Factuur"},
                      {"tekst", "Bijgaand"},
                      {"algemeen", Json::array()},
                      {"pdf", false},
                      {"uitvoer", "pdf"},
                      {"map", (map / "uit").string()},
                      {"opties", Json::object()},
                      {"via", "pdf"}};
    auto vraag = [&](const std::string& naam, Json args) -> std::string {
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto toekomst = beloofd->get_future();
        if (!r.uitvoeren(naam, std::move(args), staat, &toepassing,
                         [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }))
            return "(onbekend)";
        if (toekomst.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "(geen antwoord)";
        auto a = toekomst.get();
        return a ? a->dump() : a.error().tekst();
    };

    std::map<Taal, std::set<std::string>> geweigerd;
    for (const std::string& naam : r.namen()) {
        if (naam == "herstart") continue;  // asks the window to start the program again
        for (Taal taal : {NL, EN, DE}) {
            SCOPED_TRACE(naam + " " + std::string(code_van_taal(taal)));
            Json args = gemeen;
            args["taal"] = code_van_taal(taal);
            const std::string antwoord = vraag(naam, args);
            standaard_taal_zetten(NL);  // `verbinding` sets the program's language from its request
            for (Taal ander : {NL, EN, DE}) {
                const std::string weigering = tekst_in_taal(ander, EERST_AANMELDEN).substr(16);
                if (antwoord.find(weigering) == std::string::npos) continue;
                EXPECT_EQ(ander, taal) << antwoord;
                geweigerd[ander].insert(naam);
            }
        }
    }
    // Each command refuses alike in the three languages; the documents, the page prints and the
    // data commands are among them.
    EXPECT_EQ(geweigerd[EN], geweigerd[NL]);
    EXPECT_EQ(geweigerd[DE], geweigerd[NL]);
    for (const char* naam : {"call", "document_pdf", "agenda_pdf", "document_mail", "bijlage_open"})
        EXPECT_TRUE(geweigerd[DE].contains(naam)) << naam;

    staat->lokale_weg = nullptr;
    staat->database.reset();
    db->reset();
    EXPECT_TRUE(test::afwachten([&] {
        std::error_code ec;
        fs::remove_all(map, ec);
        return !ec;
    })) << map;
}

// In a process of its own: the commands asked here leave process-wide state behind (the
// stand-ins' addresses, the program's language, the credential store's choice).
TEST(Afgemeld, ElkeDirecteOpdrachtWeigertInDeTaalVanHetVerzoek) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            afgemeld_nagaan();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
