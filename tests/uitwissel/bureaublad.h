// The desktop of the exchange's direct-command tests: a stand-in zenity that records its
// arguments and gives one answer, and a recording xdg-open, both first on PATH; and one call
// of a direct command of the exchange screen, waited for with a deadline.
#pragma once

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "gereedschap.h"
#include "hulp.h"
#include "platform/direct.h"
#include "platform/staat.h"
#include "uitwissel/uitwisselscherm.h"

namespace vzt {

struct Bureaublad {
    TijdelijkeMap m;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    fs::path bin = m / "bin";

    Bureaublad() {
        fs::create_directories(bin);
        // xdg-open adds its arguments, one per line, to a log.
        maak("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + (m / "xdg.log").string() + "'\n");
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~Bureaublad() { ::setenv("PATH", oud_pad.c_str(), 1); }

    void maak(const std::string& naam, const std::string& inhoud) {
        schrijf(bin / naam, "#!/bin/sh\n" + inhoud);
        fs::permissions(bin / naam, fs::perms::owner_all);
    }
    // The dialog answers this path (or is cancelled with exit code 1).
    void dialoog(const std::string& antwoord, int code = 0) {
        maak("zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (m / "zenity.log").string() +
                           "'\nprintf '%s\\n' '" + antwoord + "'\nexit " + std::to_string(code) + "\n");
    }
    std::string zenity() const { return fs::exists(m / "zenity.log") ? lees(m / "zenity.log") : "(geen dialoog)"; }
    // What xdg-open got, waiting a little for the detached start.
    std::string xdg(bool wachten = true) const {
        return vz::test::log_afwachten(m / "xdg.log", wachten ? 100 : 1).value_or("(niet geopend)");
    }
};

// The direct command `naam` of the exchange screen with `args` over `staat` (a bare state
// when none is given); its answer, or "(geen antwoord)" after 30 s.
inline vz::Uitkomst<vz::Json> direct_uitwissel(const std::string& naam, const vz::Json& args,
                                               std::shared_ptr<vz::PlatformStaat> staat = nullptr) {
    static const vz::DirectRegister r = [] {
        vz::DirectRegister d;
        vz::registreer_direct_uitwissel(d);
        return d;
    }();
    if (!staat) staat = std::make_shared<vz::PlatformStaat>();
    auto beloofd = std::make_shared<std::promise<vz::Uitkomst<vz::Json>>>();
    auto toekomst = beloofd->get_future();
    EXPECT_TRUE(r.uitvoeren(naam, args, staat, nullptr,
                            [beloofd](vz::Uitkomst<vz::Json> a) { beloofd->set_value(std::move(a)); }));
    if (toekomst.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return vz::fout("(geen antwoord)");
    return toekomst.get();
}

}  // namespace vzt
