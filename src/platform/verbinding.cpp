#include "platform/verbinding.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/schrijven.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> regel;

std::optional<std::string> omgeving(const char* naam) {
    const char* w = std::getenv(naam);
    if (!w) return std::nullopt;
    return std::string(w);
}

Uitkomst<std::string> bestand_lezen(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    if (!in) return fout(std::strerror(errno));
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return fout(std::strerror(errno));
    return s.str();
}

}  // namespace

void opdrachtregel_zetten(int argc, char** argv) {
    regel.assign(argv, argv + argc);
}

const std::vector<std::string>& opdrachtregel() { return regel; }

std::optional<std::string> databasepad_uit_omgeving() {
    if (regel.size() > 1 && !regel[1].starts_with("--")) return regel[1];
    if (auto db = omgeving("VELDORIX_DB")) return db;
    return std::nullopt;
}

std::pair<std::string, bool> databasepad_bepalen(const std::string& gegevensmap, const std::string& databasemap) {
    if (auto p = databasepad_uit_omgeving()) return {*p, false};
    std::string standaard = (fs::path(databasemap) / "veldorix.sqlite").string();
    fs::path bestand = fs::path(gegevensmap) / "database.json";
    auto tekst = bestand_lezen(bestand);
    if (!tekst) {
        // Only a file that is not there makes a first start; a file we cannot read now
        // (rights, a disk error) must never lead to a new, empty database.
        struct stat st {};
        bool weg = ::lstat(bestand.c_str(), &st) != 0 && errno == ENOENT;
        return {standaard, weg};
    }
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
        if (auto r = h->find("relay"); r != h->end() && r->is_string()) k.relay = r->get<std::string>();
        if (auto i = h->find("internet"); i != h->end() && i->is_boolean()) k.internet = i->get<bool>();
        c.hoofd = std::move(k);
    }
    return c;
}

Config config_lezen(const std::string& gegevensmap) {
    auto tekst = bestand_lezen(fs::path(gegevensmap) / "verbinding.json");
    if (!tekst) return {};
    auto c = config_uit_json(Json::parse(*tekst, nullptr, false));
    return c ? *c : Config{};
}

std::string config_tekst(const Config& c) {
    // Written by hand to keep the keys in the order of the file's description.
    auto q = [](const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); };
    std::string uit = "{\n  \"modus\": " + q(c.modus) + ",\n  \"hoofd\": ";
    if (!c.hoofd) {
        uit += "null";
    } else {
        const HoofdCfg& h = *c.hoofd;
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
    std::error_code ec;
    fs::path map = pad.parent_path();
    if (!map.empty() && !fs::is_directory(map)) {
        fs::create_directories(map, ec);
        if (ec) return fout(ec.message());
        ::chmod(map.c_str(), 0700);  // holds the workstation's token
    }
    if (int e = atomisch_vervangen(pad, inhoud, 0600, Umask::negeren)) return fout(std::strerror(e));
    return gelukt();
}

Uitkomst<void> verbinding_schrijven(const PlatformStaat& staat, const Config& c) {
    return zijbestand_schrijven(fs::path(staat.gegevensmap) / "verbinding.json", config_tekst(c));
}

Uitkomst<void> config_wijzigen(PlatformStaat& staat, const std::function<bool(Config&)>& wijzig) {
    std::lock_guard l(staat.config_slot);
    Config kopie = staat.config;
    if (!wijzig(kopie)) return gelukt();
    if (auto r = verbinding_schrijven(staat, kopie); !r) return r;
    staat.config = std::move(kopie);
    return gelukt();
}

}  // namespace vz
