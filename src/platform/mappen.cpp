#include "platform/mappen.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/omgeving.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

struct Rij {
    const char* variabele;
    const char* xdg;
    const char* onder_home;
};

constexpr Rij TABEL[] = {
    {"APPDATA", "XDG_CONFIG_HOME", ".config"},
    {"LOCALAPPDATA", "XDG_DATA_HOME", ".local/share"},
};

const Rij& rij(Basismap b) { return TABEL[static_cast<int>(b)]; }

const char* gezet(const char* naam) {
    const char* w = std::getenv(naam);
    return w && *w ? w : nullptr;
}

Uitkomst<fs::path> programmamap(Basismap b, const fs::path& naam) {
    auto basis = basismap(b);
    if (!basis) return fout(basis.error());
    fs::path p = *basis / naam;
    if (auto pr = profielnaam()) p /= *pr;
    return p;
}

}  // namespace

Uitkomst<fs::path> basismap(Basismap b) {
    const Rij& r = rij(b);
    if (auto v = basismap_variabele(b)) return *v;
    if (const char* x = gezet(r.xdg); x && *x == '/') return fs::path(x);
    if (const char* h = gezet("HOME")) return fs::path(h) / r.onder_home;
    return fout(std::string("environment variable not found: ") + r.variabele);
}

std::optional<fs::path> basismap_variabele(Basismap b) {
    if (const char* v = gezet(rij(b).variabele)) return fs::path(v);
    return std::nullopt;
}

std::optional<std::string> profielnaam() {
    if (const char* p = std::getenv("VELDORIX_PROFIEL")) return std::string(p);
    return std::nullopt;
}

Uitkomst<std::string> gegevensmap_bepalen() {
    auto p = programmamap(Basismap::instellingen, APP_ID);
    if (!p) return fout(p.error());
    return p->string();
}

Uitkomst<std::string> databasemap_bepalen() {
    auto p = programmamap(Basismap::gegevens, fs::path("VELDORIX") / "ZEV");
    if (!p) return fout(p.error());
    return p->string();
}

Uitkomst<std::string> browsermap_bepalen() {
    auto p = programmamap(Basismap::gegevens, APP_ID);
    if (!p) return fout(p.error());
    return (*p / "EBWebView").string();
}

fs::path sleutelbos_map() {
    fs::path basis;
    if (auto b = basismap(Basismap::instellingen)) {
        basis = *b;
    } else {
        // Secrets must be kept somewhere: the home folder from the password file, else /tmp.
        const passwd* pw = ::getpwuid(::getuid());
        basis = fs::path(pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "/tmp") / ".config";
    }
    return basis / (std::string(APP_ID) + ".sleutelbos");
}

}  // namespace vz

namespace vz {

Uitkomst<fs::path> downloadsmap_bepalen() {
    if (const char* x = gezet("XDG_DOWNLOAD_DIR"); x && *x == '/') return fs::path(x);
    const char* home = gezet("HOME");
    // The user-dirs file holds lines such as XDG_DOWNLOAD_DIR="$HOME/Downloads".
    if (const char* cfg = gezet("XDG_CONFIG_HOME"); (cfg && *cfg == '/') || home) {
        fs::path bestand = (cfg && *cfg == '/' ? fs::path(cfg) : fs::path(home) / ".config") / "user-dirs.dirs";
        std::ifstream in(bestand);
        std::string regel;
        while (std::getline(in, regel)) {
            constexpr std::string_view sleutel = "XDG_DOWNLOAD_DIR=\"";
            if (!regel.starts_with(sleutel) || regel.size() < sleutel.size() + 1 || regel.back() != '"') continue;
            std::string waarde = regel.substr(sleutel.size(), regel.size() - sleutel.size() - 1);
            if (waarde.starts_with("$HOME/") && home) return fs::path(home) / waarde.substr(6);
            if (!waarde.empty() && waarde.front() == '/') return fs::path(waarde);
        }
    }
    if (home) return fs::path(home) / "Downloads";
    return fout("unknown path");
}

}  // namespace vz
