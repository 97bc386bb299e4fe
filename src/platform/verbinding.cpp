/*
 * Reads and writes the small JSON side files that say which database to open and how this
 * workstation is linked, and puts the link's token in the keyring instead of the file. Reading
 * runs from zijbestand_lezen through the JSON parser to config_uit_json; writing runs from
 * config_tekst to zijbestand_schrijven, with verbinding_schrijven splitting off the token on the
 * way. The shared staat.config is changed under config_slot, held across both the write and the
 * update in memory. The command line is kept without a lock, so opdrachtregel_zetten has to run
 * before other threads read it.
 */
#include "platform/verbinding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "kern/argumenten.h"
#include "platform/omgeving.h"
#include "platform/schrijven.h"
#include "platform/sleutelbos.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> regel;

}  // namespace

Uitkomst<std::string> zijbestand_lezen(const fs::path& pad) {
    // O_NONBLOCK keeps the open of a named pipe without a writer from hanging; the S_ISREG test
    // below then refuses it.
    int fd = ::open(pad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fout(std::strerror(errno));
    struct stat st{};
    std::string uit;
    // Holds the errno of whichever step failed until after the close, which may overwrite errno
    // itself; every path past the open thus closes fd.
    int e = 0;
    if (::fstat(fd, &st) != 0) {
        e = errno;
    } else if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(ZIJBESTAND_MAX)) {
        e = EFBIG;
    } else {
        // A side file put here by hand or by a copy keeps the modes it came with; what it holds
        // (links, tokens of the past) is its user's alone from now on. A failure changes nothing
        // of the reading.
        if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) (void)::fchmod(fd, st.st_mode & 0700);
        char blok[65536];
        for (;;) {
            ssize_t n = ::read(fd, blok, sizeof blok);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) e = errno;
            if (n <= 0) break;
            uit.append(blok, static_cast<size_t>(n));
            // The size from fstat is only a first test: a file that grows while it is read is
            // stopped here. Exactly ZIJBESTAND_MAX bytes still pass.
            if (uit.size() > ZIJBESTAND_MAX) {
                e = EFBIG;
                break;
            }
        }
    }
    ::close(fd);
    if (e != 0) return fout(std::strerror(e));
    return uit;
}

void opdrachtregel_zetten(int argc, char** argv) {
    regel.assign(argv, argv + argc);
}

const std::vector<std::string>& opdrachtregel() { return regel; }

std::optional<std::string> databasepad_uit_omgeving() {
    // Only the first argument can be a path, and it wins over VELDORIX_DB. A first argument that
    // starts with "--" leaves the choice to the variable, even when a path follows it.
    if (regel.size() > 1 && !regel[1].starts_with("--")) return regel[1];
    if (auto db = omgevingswaarde("VELDORIX_DB")) return db;
    return std::nullopt;
}

// The bool is true only on a first start, when nothing names a database and database.json does not
// exist. A path from the command line, the environment or the file gives false, and so does a file
// that is there but unusable.
std::pair<std::string, bool> databasepad_bepalen(const std::string& gegevensmap, const std::string& databasemap) {
    if (auto p = databasepad_uit_omgeving()) return {*p, false};
    std::string standaard = (fs::path(databasemap) / "veldorix.sqlite").string();
    fs::path bestand = fs::path(gegevensmap) / "database.json";
    auto tekst = zijbestand_lezen(bestand);
    if (!tekst) {
        // Only a file that is not there makes a first start; a file we cannot read now
        // (rights, a disk error) must never lead to a new, empty database.
        struct stat st {};
        // lstat looks at the name itself, so a symbolic link whose target is gone counts as
        // present and does not pass for a first start.
        bool weg = ::lstat(bestand.c_str(), &st) != 0 && errno == ENOENT;
        return {standaard, weg};
    }
    // With exceptions off, broken text gives a discarded value, which is no object and so falls
    // through to the standard path with false.
    Json j = Json::parse(*tekst, nullptr, false);
    if (j.is_object()) {
        auto pad = j.find("pad");
        if (pad != j.end() && pad->is_string()) return {pad->get<std::string>(), false};
    }
    return {standaard, false};
}

std::optional<std::string> databasepad_tekst(const PlatformStaat& staat) {
    if (!staat.database) return std::nullopt;
    return staat.database->pad;
}

// Lenient about modus and taal, where a value of the wrong kind leaves the default, but strict
// about hoofd: one bad field refuses the whole config, with the field's name as the error, such as
// "hoofd.fp".
Uitkomst<Config> config_uit_json(const Json& j) {
    if (!j.is_object()) return fout("geen object");
    Config c;
    if (auto m = j.find("modus"); m != j.end() && m->is_string()) c.modus = m->get<std::string>();
    if (auto t = j.find("taal"); t != j.end() && t->is_string()) c.taal = t->get<std::string>();
    if (auto h = j.find("hoofd"); h != j.end() && !h->is_null()) {
        if (!h->is_object()) return fout("hoofd");
        HoofdCfg k;
        for (auto [sleutel, veld] : {std::pair{"adres", &k.adres}, std::pair{"naam", &k.naam},
                                     std::pair{"fp", &k.fp}, std::pair{"token", &k.token}}) {
            auto w = h->find(sleutel);
            if (w == h->end() || !w->is_string()) return fout(std::string("hoofd.") + sleutel);
            *veld = w->get<std::string>();
        }
        // null reads as absent; any other kind makes the link (and so the file) unreadable.
        if (auto r = h->find("relay"); r != h->end() && !r->is_null()) {
            if (!r->is_string()) return fout("hoofd.relay");
            k.relay = r->get<std::string>();
        }
        // Unlike relay, a null here is refused; only a missing key keeps the default.
        if (auto i = h->find("internet"); i != h->end()) {
            if (!i->is_boolean()) return fout("hoofd.internet");
            k.internet = i->get<bool>();
        }
        c.hoofd = std::move(k);
    }
    return c;
}

// Folds a missing and an unreadable file into the same default Config; a caller that must tell
// them apart uses config_lezen_streng.
Config config_lezen(const std::string& gegevensmap) {
    auto c = config_lezen_streng(gegevensmap);
    return c && *c ? **c : Config{};
}

// Three outcomes: an empty optional when the file does not exist, a Config when it reads well, and
// an error for anything else, an empty file included.
Uitkomst<std::optional<Config>> config_lezen_streng(const std::string& gegevensmap) {
    const fs::path pad = fs::path(gegevensmap) / "verbinding.json";
    struct stat st{};
    if (::lstat(pad.c_str(), &st) != 0 && errno == ENOENT) return std::optional<Config>();
    auto tekst = zijbestand_lezen(pad);
    if (!tekst) return fout(tekst.error());
    Json j = Json::parse(*tekst, nullptr, false);
    if (j.is_discarded()) return fout("geen JSON");
    auto c = config_uit_json(j);
    if (!c) return fout(c.error());
    // config_uit_json passes over these two when they are no strings. Here {"modus": 3} is an
    // error "modus", so the strict reader does not present a default as what the file says.
    for (const char* sleutel : {"modus", "taal"}) {
        if (auto w = j.find(sleutel); w != j.end() && !w->is_string()) return fout(sleutel);
    }
    return std::optional<Config>(std::move(*c));
}

Uitkomst<std::string> zijbestand_opzij_zetten(const fs::path& pad) {
    std::time_t t = std::time(nullptr);
    std::tm lokaal{};
    localtime_r(&t, &lokaal);
    char stempel[32];
    std::strftime(stempel, sizeof stempel, "%Y%m%d-%H%M%S", &lokaal);
    fs::path opzij = pad;
    opzij += std::string(".beschadigd-") + stempel;
    // A second file set aside within the same second gets "-2" after the stamp, then "-3", so that
    // the rename does not replace the earlier one.
    for (int n = 2; ::access(opzij.c_str(), F_OK) == 0; ++n) {
        opzij = pad;
        opzij += std::string(".beschadigd-") + stempel + "-" + std::to_string(n);
    }
    if (::rename(pad.c_str(), opzij.c_str()) != 0) return fout(std::strerror(errno));
    return opzij.string();
}

Uitkomst<std::string> verbinding_opzij_zetten(const std::string& gegevensmap) {
    return zijbestand_opzij_zetten(fs::path(gegevensmap) / "verbinding.json");
}

bool verbinding_ooit_beschadigd(const std::string& gegevensmap) {
    std::error_code ec;
    for (fs::directory_iterator it(gegevensmap, ec), eind; !ec && it != eind; it.increment(ec)) {
        // This prefix has to match the name that zijbestand_opzij_zetten builds. A folder that
        // cannot be listed answers false.
        if (it->path().filename().string().starts_with("verbinding.json.beschadigd-")) return true;
    }
    return false;
}

std::string config_tekst(const Config& c) {
    // Written by hand to keep the keys in the order of the file's description.
    auto q = [](const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); };
    std::string uit = "{\n  \"modus\": " + q(c.modus) + ",\n  \"hoofd\": ";
    if (!c.hoofd) {
        uit += "null";
    } else {
        const HoofdCfg& h = *c.hoofd;
        // The token key is written even when empty, because config_uit_json refuses a hoofd that
        // lacks any of these four strings.
        uit += "{\n    \"adres\": " + q(h.adres) + ",\n    \"naam\": " + q(h.naam) + ",\n    \"fp\": " + q(h.fp) +
               ",\n    \"token\": " + q(h.token);
        if (h.relay) uit += ",\n    \"relay\": " + q(*h.relay);
        if (h.internet) uit += ",\n    \"internet\": true";
        uit += "\n  }";
    }
    if (!c.taal.empty()) uit += ",\n  \"taal\": " + q(c.taal);
    uit += "\n}";
    return uit;
}

Uitkomst<void> zijbestand_schrijven(const fs::path& pad, std::string_view inhoud) {
    fs::path map = pad.parent_path();
    if (!map.empty() && !fs::is_directory(map)) {
        if (int e = mappen_maken(map)) return fout(schrijffout_reden(e));
        ::chmod(map.c_str(), 0700);  // holds the workstation's token
    }
    if (int e = atomisch_vervangen(pad, inhoud, 0600, Umask::negeren)) return fout(schrijffout_reden(e));
    return gelukt();
}

// This text is the key of the keyring entry, so changing it would leave stored tokens unfound. A
// profile "test" gives "VELDORIX ZEV werkplek (test)", which keeps profiles apart.
std::string werkplek_token_doel() {
    std::string doel = "VELDORIX ZEV werkplek";
    if (auto p = profielnaam()) doel += " (" + *p + ")";
    return doel;
}

// A token still held in the config goes before the keyring. No entry in the keyring is a success
// with an empty string; only a failed lookup is an error.
Uitkomst<std::string> werkplek_token_lezen(const Sleutelbos& bos, const HoofdCfg& h) {
    if (!h.token.empty()) return h.token;
    auto t = sleutelbos_lezen(bos, werkplek_token_doel());
    if (!t) return fout(t.error());
    return t->value_or("");
}

Uitkomst<void> verbinding_schrijven(const PlatformStaat& staat, const Config& c) {
    // Without a token to store, just the file is written and the keyring entry stays as it is.
    if (!c.hoofd || c.hoofd->token.empty())
        return zijbestand_schrijven(fs::path(staat.gegevensmap) / "verbinding.json", config_tekst(c));
    // A file that cannot be written leaves the stored link whole: its token goes back.
    const Sleutelbos& bos = staat.sleutelbos;
    const auto vorig = sleutelbos_lezen(bos, werkplek_token_doel());
    if (auto r = sleutelbos_bewaren(bos, werkplek_token_doel(), c.hoofd->token); !r) return r;
    Config zonder = c;
    zonder.hoofd->token.clear();
    auto r = zijbestand_schrijven(fs::path(staat.gegevensmap) / "verbinding.json", config_tekst(zonder));
    // Undoes the keyring step: an earlier token is put back, and where there was none the new
    // entry is removed. If the earlier state could not be read, nothing is undone, as it is
    // unknown what to restore.
    if (!r && vorig) {
        if (*vorig) (void)sleutelbos_bewaren(bos, werkplek_token_doel(), **vorig);
        else (void)sleutelbos_wissen(bos, werkplek_token_doel());
    }
    return r;
}

// Moves a token that came in with the config to the keyring. A repeated call finds the token empty
// and does nothing; after a failure it stays in memory, so a later call can try again.
Uitkomst<void> oud_token_verplaatsen(PlatformStaat& staat) {
    std::lock_guard l(staat.config_slot);
    if (!staat.config.hoofd || staat.config.hoofd->token.empty()) return gelukt();
    if (auto r = verbinding_schrijven(staat, staat.config); !r) return r;
    // From here on the token is read where it rests, as for every link written since.
    staat.config.hoofd->token.clear();
    return gelukt();
}

// The change is made on a copy that replaces staat.config only once it is written, so a failed
// write leaves memory as it was. When wijzig returns false, nothing is written and its edits are
// dropped. It runs with config_slot held, so it should not call functions that take that lock.
Uitkomst<void> config_wijzigen(PlatformStaat& staat, const std::function<bool(Config&)>& wijzig) {
    std::lock_guard l(staat.config_slot);
    Config kopie = staat.config;
    if (!wijzig(kopie)) return gelukt();
    if (auto r = verbinding_schrijven(staat, kopie); !r) return r;
    staat.config = std::move(kopie);
    return gelukt();
}

}  // namespace vz
