#include "platform/tijdelijk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "kern/argumenten.h"
#include "kern/taal.h"
#include "platform/omgeving.h"
#include "platform/schrijffout.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal TIJDELIJKE_MAP{"Tijdelijke map: {e}", "Temporary folder: {e}", "Temporärer Ordner: {e}"};

// Makes `pad` as a private folder, or checks the one that is there: a real folder (not a
// link), owned by us, nobody else may enter. A folder of ours with looser rights is
// tightened; anything else is refused.
//
// The mkdir and chmod ask the write seam (platform/schrijffout.h) first, the mkdir only for a
// folder that is not there: a full disk stops no folder that exists.
Uitkomst<void> prive_map(const fs::path& pad) {
    struct stat st {};
    if (::lstat(pad.c_str(), &st) != 0) {
        if (int e = schrijffout::punt()) return fout(schrijffout_reden(e));
        if (::mkdir(pad.c_str(), 0700) != 0 && errno != EEXIST) return fout(schrijffout_reden(errno));
        if (::lstat(pad.c_str(), &st) != 0) return fout(std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return fout(pad.string() + " is geen map");
    if (st.st_uid != ::geteuid()) return fout(pad.string() + " is van een andere gebruiker");
    if ((st.st_mode & 077) != 0) {
        if (int e = schrijffout::punt()) return fout(schrijffout_reden(e));
        if (::chmod(pad.c_str(), 0700) != 0) return fout(std::strerror(errno));
    }
    return gelukt();
}

}  // namespace

std::string tijdelijke_map_melding(const std::string& fouttekst) {
    return tekst_format(TIJDELIJKE_MAP, {{"e", fouttekst}});
}

Uitkomst<fs::path> tijdelijke_productmap() {
    fs::path pad;
    if (auto r = omgevingswaarde("XDG_RUNTIME_DIR")) {
        pad = fs::path(*r) / "VELDORIX-ZEV";
    } else {
        pad = fs::path(omgevingswaarde_of("TMPDIR", "/tmp")) / ("VELDORIX-ZEV-" + std::to_string(::geteuid()));
    }
    if (auto ok = prive_map(pad); !ok) return fout(ok.error());
    return pad;
}

Uitkomst<fs::path> tijdelijke_map(std::string_view soort) {
    auto basis = tijdelijke_productmap();
    if (!basis) return fout(tijdelijke_map_melding(basis.error()));
    fs::path pad = *basis / std::string(soort);
    if (auto ok = prive_map(pad); !ok) return fout(tijdelijke_map_melding(ok.error()));
    return pad;
}

std::uint64_t oude_bestanden_wissen(const fs::path& map, std::chrono::seconds limiet, fs::file_time_type nu,
                                    std::chrono::seconds beschermd) {
    std::uint64_t teller = 0;
    std::error_code ec;
    fs::directory_iterator it(map, ec);
    if (ec) return 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code ec2;
        auto st = e.symlink_status(ec2);
        if (ec2) continue;
        if (st.type() == fs::file_type::directory) {
            teller += oude_bestanden_wissen(e.path(), limiet, nu, beschermd);
            if (beschermd.count() > 0) {
                auto tijd = fs::last_write_time(e.path(), ec2);
                if (!ec2 && tijd + beschermd > nu) continue;  // young: work may be starting in it
            }
            ::rmdir(e.path().c_str());  // only succeeds when empty
            continue;
        }
        // A file or a link of any kind: its own time, never its target's.
        struct stat ls {};
        if (::lstat(e.path().c_str(), &ls) != 0) continue;
        auto tijd = fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(ls.st_mtim.tv_sec) + std::chrono::nanoseconds(ls.st_mtim.tv_nsec))));
        if (tijd > nu) continue;
        if (nu - tijd >= limiet && ::unlink(e.path().c_str()) == 0) ++teller;
    }
    return teller;
}

std::uint64_t tijdelijke_mappen_legen(const std::vector<std::string_view>& soorten, std::chrono::seconds limiet) {
    auto basis = tijdelijke_productmap();
    if (!basis) return 0;
    auto nu = fs::file_time_type::clock::now();
    std::uint64_t n = 0;
    for (auto s : soorten) {
        // An empty "afdruk" folder younger than the limit stays: a PDF may be rendering into it.
        auto beschermd = s == "afdruk" ? limiet : std::chrono::seconds(0);
        n += oude_bestanden_wissen(*basis / std::string(s), limiet, nu, beschermd);
    }
    return n;
}

std::uint64_t tijdelijk_opruimen_bij_start() {
    return tijdelijke_mappen_legen({"afdruk", "bijlagen", "uitgaven", "algemeen", "afbeeldingen"},
                                   std::chrono::seconds(300)) +
           tijdelijke_mappen_legen({"mail", "peppol", "pdf", "print", "reeks"}, std::chrono::seconds(86400));
}

std::uint64_t tijdelijk_opruimen_periodiek() {
    return tijdelijke_mappen_legen({"afdruk"}, std::chrono::seconds(3600));
}

Uitkomst<void> opruimdraad_starten() {
    try {
        std::thread([] {
            pthread_setname_np(pthread_self(), "tijdelijk");
            tijdelijk_opruimen_bij_start();
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(600));
                tijdelijk_opruimen_periodiek();
            }
        }).detach();
    } catch (const std::exception& e) {
        return fout(e.what());
    }
    return gelukt();
}

}  // namespace vz
