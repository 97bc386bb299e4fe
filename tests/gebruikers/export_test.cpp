// A direct command asks the users subsystem before it acts: a signed-in role without the
// export right gets the refusal, and no save dialog opens (a stand-in zenity records calls).
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "omgeving.h"
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "uitwissel/uitwisselscherm.h"

using namespace vz;

TEST(Export, RolZonderExportrechtKrijgtGeenDialoog) {
    // The program's local road, with only the users' arms behind the dispatcher.
    auto omgeving = std::make_shared<toets::Omgeving>();
    const auto rol = omgeving->rol("Zonder export", R"({"export":false})");
    omgeving->gebruiker("beheer");
    omgeving->gebruiker("kim", rol);
    auto staat = toets::platform_staat(omgeving);
    ASSERT_TRUE(omgeving->aanmelden("kim", staat->aanroeper));

    const auto bin = omgeving->map() / "bin";
    std::filesystem::create_directories(bin);
    const auto log = omgeving->map() / "zenity.log";
    std::ofstream(bin / "zenity") << "#!/bin/sh\necho \"$@\" > '" << log.string() << "'\necho /tmp/x.xlsx\n";
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    const std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
    ::setenv("DISPLAY", ":99", 1);

    DirectRegister r;
    registreer_direct_uitwissel(r);
    auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
    auto antwoord = beloofd->get_future();
    const Json werkmap = Json::parse(R"({"bladen": [{"naam": "Lijst", "kolommen": [{"titel": "Naam"}], "rijen": [["Piet"]]}]})");
    ASSERT_TRUE(r.uitvoeren("excel_bewaar", Json{{"naam", "x"}, {"werkmap", werkmap}, {"taal", "nl"}}, staat, nullptr,
                            [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
    ASSERT_EQ(antwoord.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    auto a = antwoord.get();
    ::setenv("PATH", oud_pad.c_str(), 1);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(),
              "Je mag niet exporteren of importeren. Vraag de beheerder om dit aan te zetten (Instellingen → Gebruikers).");
    EXPECT_FALSE(std::filesystem::exists(log)) << "no dialog opened";
}
