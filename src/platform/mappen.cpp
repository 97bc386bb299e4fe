/*
 * Works out where the program keeps its files, from environment variables with fallbacks, and
 * takes group and other access away from what is stored there. The program's own folders start
 * from basismap and get the profile's subfolder through programmamap; the key folder skips that
 * step, and the user's download and document folders follow the desktop's settings instead. The
 * folder functions only compute paths and create nothing. The prive_maken functions work on what
 * already exists and report no failure.
 */
#include "platform/mappen.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/omgeving.h"
#include "platform/schrijffout.h"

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

// The enum's number is the row index, so the rows of TABEL must keep the order of Basismap.
const Rij& rij(Basismap b) { return TABEL[static_cast<int>(b)]; }

// The older product's folders of Windows, as the takeover looks for its files.
constexpr const char* DOCUMENTMAPPEN[] = {"Documents", "Documenten", "OneDrive/Documents", "OneDrive/Documenten"};

// The profile comes last: with only HOME=/home/a and profile "test" set, the database folder is
// /home/a/.local/share/VELDORIX/ZEV/test.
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
    // A relative XDG value is skipped and HOME decides, whereas the variable tried first is taken
    // as it stands.
    if (auto x = omgevingswaarde(r.xdg); x && x->front() == '/') return fs::path(*x);
    if (auto h = omgevingswaarde("HOME")) return fs::path(*h) / r.onder_home;
    return fout(std::string("environment variable not found: ") + r.variabele);
}

std::optional<fs::path> basismap_variabele(Basismap b) {
    if (auto v = omgevingswaarde(rij(b).variabele)) return fs::path(*v);
    return std::nullopt;
}

std::optional<std::string> profielnaam() { return omgevingswaarde("VELDORIX_PROFIEL"); }

fs::path oude_programmagegevens() { return omgevingswaarde("ProgramData").value_or("/var/lib"); }

std::vector<fs::path> oude_documentmappen() {
    auto profiel = omgevingswaarde("USERPROFILE");
    if (!profiel) profiel = omgevingswaarde("HOME");
    if (!profiel) return {};
    std::vector<fs::path> uit;
    for (const char* sub : DOCUMENTMAPPEN) uit.push_back(fs::path(*profiel) / sub);
    return uit;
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
    // Added after the profile's subfolder, so each profile has browser data of its own.
    return (*p / "EBWebView").string();
}

// Cannot report a failure, unlike the folders above, and leaves the profile out: all profiles
// share this one folder, which lies beside the APP_ID folder and not in it.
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

namespace {

// KEY="$HOME/..." from the desktop's user-dirs.dirs, when it names an absolute folder.
std::optional<fs::path> uit_user_dirs(const std::string& thuis, std::string_view sleutel_naam) {
    std::string map = omgevingswaarde_of("XDG_CONFIG_HOME", thuis + "/.config");
    std::ifstream in(map + "/user-dirs.dirs");
    std::string regel;
    const std::string sleutel = std::string(sleutel_naam) + "=\"";
    while (std::getline(in, regel)) {
        if (regel.rfind(sleutel, 0) != 0) continue;
        auto eind = regel.rfind('"');
        // The key with its =" is 18 characters for XDG_DOWNLOAD_DIR, so an empty value has its
        // closing quote at 18 and a line without one finds the opening quote at 17; both give
        // none.
        if (eind <= sleutel.size()) return std::nullopt;
        std::string w = regel.substr(sleutel.size(), eind - sleutel.size());
        // Drops the five characters of "$HOME" and keeps the slash: "$HOME/Dl" with home /home/a
        // becomes /home/a/Dl.
        if (w.rfind("$HOME", 0) == 0) w = thuis + w.substr(5);
        if (w.empty() || w.front() != '/') return std::nullopt;
        return fs::path(w);
    }
    return std::nullopt;
}

// The variable when it is an absolute path, else the desktop's entry of that name, else the
// named folder in the home folder.
Uitkomst<fs::path> gebruikersmap(const char* sleutel, const char* standaard) {
    if (auto d = omgevingswaarde(sleutel); d && d->front() == '/') return fs::path(*d);
    auto thuis = omgevingswaarde("HOME");
    if (!thuis || thuis->front() != '/') return fout(std::string("unknown path"));
    if (auto m = uit_user_dirs(*thuis, sleutel)) return *m;
    return fs::path(*thuis) / standaard;
}

}  // namespace

Uitkomst<fs::path> downloadmap() { return gebruikersmap("XDG_DOWNLOAD_DIR", "Downloads"); }

Uitkomst<fs::path> documentenmap() { return gebruikersmap("XDG_DOCUMENTS_DIR", "Documents"); }

void prive_maken(const fs::path& p) {
    struct stat st{};
    // lstat looks at a symbolic link itself, which the next test then leaves alone. A missing
    // path, another user's file and one already closed to group and others also end here.
    if (::lstat(p.c_str(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;
    if (schrijffout::punt() != 0) return;  // a mode change is a write, and as ever its failure is left
    if (S_ISDIR(st.st_mode)) (void)::chmod(p.c_str(), 0700);
    // A file only loses bits: 0644 becomes 0600 and 0440 becomes 0400. A folder gets the full
    // 0700, so its owner can still enter and change it.
    if (S_ISREG(st.st_mode)) (void)::chmod(p.c_str(), st.st_mode & 0700);
}

void prive_maken_onder(const fs::path& wortel, const fs::path& map) {
    const fs::path w = wortel.lexically_normal();
    // Climbs from `map` to just below `wortel`: with /c and /c/x/y it handles /c/x/y, then /c/x,
    // and stops at /c, where the relative path is ".". A folder outside `wortel` starts with ".."
    // and is left untouched. Paths are compared as text, without resolving links.
    for (fs::path p = map.lexically_normal(); !p.empty(); p = p.parent_path()) {
        const fs::path rel = p.lexically_relative(w);
        if (rel.empty() || rel == "." || *rel.begin() == "..") break;
        prive_maken(p);
        if (p == p.parent_path()) break;
    }
}

void database_prive_maken(const std::string& pad) {
    // SQLite's side files can hold the same data as the database, so they get the same treatment;
    // those that do not exist are passed over by prive_maken.
    for (const char* achter : {"", "-wal", "-shm", "-journal", "-kern"}) prive_maken(pad + achter);
}

}  // namespace vz
