// Program entry: the takeover without a window, or the desktop program with its window.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "aantekeningen/aantekeningen_opdracht.h"
#include "app/opstart.h"
#include "app/overname_direct.h"
#include "app/registratie.h"
#include "app/schermtest.h"
#include "app/ui_bestanden.h"
#include "backup/backup_maken.h"
#include "backup/crash.h"
#include "backup/crash_versturen.h"
#include "backup/terugzetten.h"
#include "kern/dispatcher.h"
#include "kern/logring.h"
#include "kern/paniek.h"
#include "kern/taal.h"
#include "platform/mappen.h"
#include "platform/omgeving.h"
#include "platform/pdf.h"
#include "platform/route.h"
#include "platform/schrijven.h"
#include "platform/venster.h"
#include "platform/verbinding.h"

using namespace vz;

namespace {

// `arms`: every module's opdrachten, registered once by the program entry.
int bureaublad(const ArmRegister& arms, const Diensten& diensten) {
    // What backups, crash reports (and the network's start) add to the start; it lives as long
    // as the program, which ends in this function.
    OpstartHaken haken;
    // Crash reports first, so that a fault while starting is recorded too.
    auto map = gegevensmap_bepalen();
    crash_installeren(map ? std::optional<std::string>(*map) : std::nullopt);
    haken.fout_melden = [](const std::string& t, const std::string& b, std::source_location p) {
        fout_melden(t, b, p);
    };
    haken.crash_map_instellen = crash_map_instellen;
    haken.installatie_melden = installatie_melden_bij_eerste_start;
    // A restore planned before the restart happens before the database is opened.
    haken.terugzetten_bij_start = [](const std::string& m, const std::string& db) {
        terugzetten_bij_start(m, db);
    };
    // A start that cannot go on is a panic: reported, then the program ends.
    auto stoppen = [](const std::string& tekst) {
        paniek_melden(tekst);
        std::fprintf(stderr, "%s\n", tekst.c_str());
        return 101;
    };
    instellingen_overnemen(std::cerr);

    // Direct commands of every subsystem, registered once, before the window can ask.
    DirectRegister direct(diensten);
    alle_directe_opdrachten_registreren(direct, arms, diensten, haken);

    // SIGTERM and SIGINT close the window like the user would; a thread waits for them.
    sigset_t signalen;
    sigemptyset(&signalen);
    sigaddset(&signalen, SIGTERM);
    sigaddset(&signalen, SIGINT);
    sigaddset(&signalen, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signalen, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    auto browsermap = browsermap_bepalen();
    if (!browsermap) return stoppen("fout bij starten van de app: " + browsermap.error());
    // A second start on the same folders ends here, with its reason, before its browser would
    // hand over to the first one's profile.
    if (map) {
        if (auto slot = instantie_slot_nemen(*map); !slot) {
            std::fprintf(stderr, "%s\n", slot.error().c_str());
            return 1;
        }
    }
    VensterOpties o;
    o.verborgen = omgevingswaarde("VELDORIX_VENSTER") == "verborgen";
    o.profielmap = *browsermap;
    // The instance lock keeps every other run off the profile: a browser still on it is one an
    // earlier run left behind.
    o.eigen_profiel = map.has_value();
    o.bestanden = ui_bestand;
    // The window speaks the saved language and shows its title from its first moment on.
    if (map) {
        Config c = config_lezen(*map);
        standaard_taal_zetten(taal_code(c.taal));
        o.titel = venstertitel(c.modus);
        // The window comes back at the size, place and state it was left in.
        o.standbestand = (std::filesystem::path(*map) / "venster.json").string();
    }
    haken.lokale_weg = [&arms, &diensten](DatabaseStaat& db, const Aanroeper& wie, std::string_view naam,
                                          const Json& args) {
        return opdracht_uitvoeren(arms, diensten, db, wie, naam, args);
    };
    netwerk_haken_aanreiken(haken, arms, diensten);
    haken.logregel = [](const std::string& r) { logregel_schrijven(r); };
    // Reports go to the window and agreed ones out; only the computer that holds the
    // database makes backups: in between and at closing.
    haken.na_start = [](std::shared_ptr<AppStaat> s, Toepassing* t) {
        crashdraad_starten(t);
        if (auto pad = databasepad_tekst(*s)) backup_draad_starten(s->gegevensmap, *pad, t);
    };
    bij_afsluiten([](const std::shared_ptr<AppStaat>& s) {
        if (auto pad = databasepad_tekst(*s)) backup_bij_afsluiten(s->gegevensmap, *pad);
    });

    // The setup step (the mode, the database opened and checked) needs no window: it runs
    // while the browser starts, which takes several times as long. Without a display no
    // browser starts, and the database is left as it is.
    schermtest_voorbereiden();
    std::optional<Uitkomst<std::shared_ptr<AppStaat>>> staat;
    std::thread setup;
    if (o.verborgen || beeldscherm_aanwezig())
        setup = std::thread([&staat, &haken, &diensten] { staat = opstart_setup(haken, diensten); });
    auto venster = Venster::openen(o);
    if (setup.joinable()) setup.join();
    if (!venster) return stoppen("fout bij starten van de app: " + venster.error());
    if (!staat) staat = opstart_setup(haken, diensten);
    Venster& w = **venster;
    static std::atomic<bool> gestopt{false};
    std::thread([&w, signalen] {
        int s;
        sigwait(&signalen, &s);
        gestopt = true;
        w.sluiten();
    }).detach();
    // Stopped (a signal, or the user closed the window) while still starting: a clean end.
    auto start_fout = [&stoppen](const std::string& tekst) {
        if (gestopt) std::_Exit(0);
        return stoppen("fout bij starten van de app: " + tekst);
    };

    if (!*staat) return stoppen("Failed to setup app: " + staat->error());
    std::shared_ptr<AppStaat> s = **staat;
    if (haken.na_start) haken.na_start(s, &w);
    w.titel_zetten(venstertitel(s->modus));
    w.bij_herstart([s] { pdf_browser_sluiten(); });
    // Called on the pipe's reader thread: the window thread's commands are queued there, the
    // others go straight to their own thread.
    w.bij_invoke([&w, &direct, s](const std::string& naam, Json args, DirectAntwoord antwoord) {
        if (!direct.uitvoeren(naam, std::move(args), s, &w, antwoord,
                              [&w](std::function<void()> taak) { w.op_vensterdraad(std::move(taak)); }))
            antwoord(fout("Command " + naam + " not found"));
    });
    // A secret opdracht's request and answer leave nothing behind on the bridge either.
    w.bij_geheim(aantekeningen_geheim);
    gebeurtenispomp_starten(s, &w, haken);
    if (auto r = w.openen_op("index.html"); !r) return start_fout(r.error());
    w.passen();
    schermtest_starten(w);
    w.lus();

    afsluiten_afhandelen(s);
    pdf_browser_sluiten();
    w.sluiten();
    std::fflush(stdout);
    std::fflush(stderr);
    // Background threads (event pump, cleanup) hold no data of their own: end here.
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    opdrachtregel_zetten(argc, argv);
    const Diensten diensten = diensten_bouwen();
    if (argc == 4 && std::strcmp(argv[1], "--importeer") == 0) {
        auto overname = [&diensten](const std::string& bron, const std::string& doel,
                                    const std::function<void(const std::string&, double)>& voortgang) {
            return overname_opdrachtregel(bron, doel, voortgang, *diensten.stappen, diensten.sleutelbos);
        };
        return importeer_zonder_venster(argv[2], argv[3], overname, std::cout, std::cerr);
    }
    // The one arm register of the program: filled here, before any task can run an opdracht.
    ArmRegister arms;
    alle_arms_registreren(arms);
    return bureaublad(arms, diensten);
}
