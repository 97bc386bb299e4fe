/*
 * Keeps the crash state in memory and the reports, the seen register and the installation id as
 * files in the crash folder. The state has a lock of its own and is handed out as a copy. The
 * functions that take a folder do not lock: a caller that reads, changes and writes back holds
 * rapportslot around the whole of it. A file that cannot be read or parsed counts as absent, and a
 * failed write of the register or the id is passed over, so that reporting goes on.
 */
#include "backup/crash_opslag.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "kern/crypto.h"
#include "kern/utf8.h"
#include "platform/schrijven.h"
#include "platform/mappen.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

// In seconds: 30 x 86,400 = 2,592,000 for a report and 90 x 86,400 = 7,776,000 for an entry of the
// seen register.
constexpr std::int64_t DERTIG_DAGEN = 2'592'000;
constexpr std::int64_t NEGENTIG_DAGEN = 7'776'000;
constexpr std::size_t BEWAARD = 20;

// Taken after rapportslot where both are needed, and held only to copy or replace the state, so
// nothing else is locked under it.
std::mutex staat_slot;
CrashStaat staat;

// The whole file as text, or none when it cannot be read.
std::optional<std::string> lezen(const fs::path& pad) {
    std::ifstream f(pad, std::ios::binary);
    if (!f) return std::nullopt;
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return s;
}

// A null value stands for a file that cannot be used; the callers' is_object test then treats it
// as absent.
Json json_lezen(const fs::path& pad) { return crashbestand_json(pad).value_or(Json()); }

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Gives nothing for a missing key, a fraction or a number outside the range: for uint32_t both -1
// and 4,294,967,296 are refused. The signed branch checks the 64-bit range only, which fits
// int64_t, the one signed type asked for here.
template <class T>
std::optional<T> geheel(const Json& j, const char* sleutel) {
    auto it = j.find(sleutel);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    if constexpr (std::is_unsigned_v<T>) {
        // nlohmann keeps a parsed non-negative number as unsigned and a negative one as signed, so
        // each kind needs its own comparison.
        if (it->is_number_unsigned() ? it->get<std::uint64_t>() > std::numeric_limits<T>::max()
                                     : it->get<std::int64_t>() < 0 ||
                                           static_cast<std::uint64_t>(it->get<std::int64_t>()) >
                                               std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(it->get<std::uint64_t>());
    } else {
        // A larger value would turn negative in the conversion.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return it->get<std::int64_t>();
    }
}

std::optional<std::string> tekstwaarde(const Json& j, const char* sleutel) {
    auto it = j.find(sleutel);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

CrashStaat crashstaat() {
    std::lock_guard l(staat_slot);
    return staat;
}

void crashstaat_zetten(CrashStaat s) {
    std::lock_guard l(staat_slot);
    staat = std::move(s);
}

// Not recursive: code that already holds it calls installatie_id_lezen, not installatie_id, which
// would lock it again.
std::mutex& rapportslot() {
    static std::mutex m;
    return m;
}

std::int64_t crash_nu() {
    std::function<std::int64_t()> klok;
    {
        std::lock_guard l(staat_slot);
        // Copied so that the clock runs outside the lock; one that itself asks for the crash state
        // would otherwise block.
        klok = staat.klok;
    }
    if (klok) return klok();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}


// ordered_json writes the keys in the order set here. The replace handler puts a substitute
// character where the text is not valid UTF-8; the default handler would throw while a fault is
// being reported.
std::string rapport_naar_tekst(const Rapport& r) {
    nlohmann::ordered_json j;
    j["id"] = r.id;
    j["tijd"] = r.tijd;
    j["vingerafdruk"] = r.vingerafdruk;
    j["status"] = r.status;
    j["tekst"] = r.tekst;
    j["pogingen"] = r.pogingen;
    j["laatste_fout"] = r.laatste_fout;
    return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

// The first five fields are required. `pogingen` and `laatste_fout` keep their defaults when they
// are missing or of the wrong kind.
std::optional<Rapport> rapport_uit_json(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    Rapport r;
    auto id = tekstwaarde(j, "id");
    auto tijd = geheel<std::int64_t>(j, "tijd");
    auto vinger = tekstwaarde(j, "vingerafdruk");
    auto status = tekstwaarde(j, "status");
    auto tekst = tekstwaarde(j, "tekst");
    if (!id || !tijd || !vinger || !status || !tekst) return std::nullopt;
    r.id = *id;
    r.tijd = *tijd;
    r.vingerafdruk = *vinger;
    r.status = *status;
    r.tekst = *tekst;
    if (auto p = geheel<std::uint32_t>(j, "pogingen")) r.pogingen = *p;
    if (auto f = tekstwaarde(j, "laatste_fout")) r.laatste_fout = *f;
    return r;
}

std::optional<Json> crashbestand_json(const fs::path& pad) {
    auto s = lezen(pad);
    if (!s) return std::nullopt;
    std::string_view v = *s;
    while (v.starts_with("\xEF\xBB\xBF")) v.remove_prefix(3);
    // The `false` turns exceptions off: bad or empty input gives a discarded value instead of a
    // throw.
    Json j = Json::parse(v, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::optional<Rapport> rapport_lezen(const fs::path& pad) {
    auto j = crashbestand_json(pad);
    return j ? rapport_uit_json(*j) : std::nullopt;
}

bool crashbestand_schrijven(const fs::path& pad, std::string_view inhoud) {
    return atomisch_vervangen(pad, inhoud, 0600) == 0;
}

// An id of 16 hexadecimal digits is kept as found, in either case; anything else is replaced by a
// new one. The caller holds rapportslot, so that two threads do not each make their own id.
std::string installatie_id_lezen(const fs::path& map) {
    if (auto s = lezen(map / "installatie.txt")) {
        std::string_view v = witruimte_bijknippen(*s);
        if (v.size() == 16 && std::all_of(v.begin(), v.end(), is_hex)) return std::string(v);
    }
    std::string id = willekeur(8);
    (void)mappen_maken(map);  // else the id is written next time
    prive_maken(map);  // the reports are the user's alone
    (void)crashbestand_schrijven(map / "installatie.txt", id);
    return id;
}

std::optional<std::string> installatie_id() {
    auto map = crashstaat().map;
    if (!map) return std::nullopt;
    std::lock_guard l(rapportslot());
    return installatie_id_lezen(*map);
}

// Only letters, digits and hyphens pass, at most 59 of them, so the path stays directly inside the
// crash folder: "../x" gives nothing. Whether the file exists is not checked.
std::optional<fs::path> rapport_pad(std::string_view id) {
    if (id.empty() || id.size() >= 60) return std::nullopt;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return std::nullopt;
    auto map = crashstaat().map;
    if (!map) return std::nullopt;
    return *map / (std::string(id) + ".json");
}

// Oldest first; reports of the same second keep the order in which the folder gave them. A missing
// folder gives an empty list, and an error on the way ends it with what was found so far.
std::vector<std::pair<fs::path, Rapport>> rapporten_lijst(const fs::path& map) {
    std::vector<std::pair<fs::path, Rapport>> uit;
    std::error_code ec;
    fs::directory_iterator it(map, ec), eind;
    for (; !ec && it != eind; it.increment(ec)) {
        std::string naam = it->path().filename().string();
        // These two are JSON files of the same folder but no reports.
        if (!naam.ends_with(".json") || naam == "gezien.json" || naam == "installatie-melden.json") continue;
        if (auto r = rapport_uit_json(json_lezen(it->path()))) uit.emplace_back(it->path(), std::move(*r));
    }
    std::stable_sort(uit.begin(), uit.end(), [](const auto& a, const auto& b) { return a.second.tijd < b.second.tijd; });
    return uit;
}

void rapporten_opruimen(const fs::path& map) {
    auto lijst = rapporten_lijst(map);
    const std::int64_t nu = crash_nu();
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        // The list is oldest first, so with 23 reports i + 20 < 23 removes 0, 1 and 2 and leaves
        // the newest twenty; of those, the ones past thirty days go too. The status plays no part.
        if (i + BEWAARD < lijst.size() || lijst[i].second.tijd < nu - DERTIG_DAGEN) {
            std::error_code ec;
            fs::remove(lijst[i].first, ec);
        }
    }
}

GezienRegister gezien_lezen(const fs::path& map) {
    Json j = json_lezen(map / "gezien.json");
    GezienRegister reg;
    if (!j.is_object()) return reg;
    for (const auto& [sleutel, w] : j.items()) {
        // One entry that does not fit empties the whole register, and the counting starts over.
        if (!w.is_object()) return {};
        auto aantal = geheel<std::uint32_t>(w, "aantal");
        auto eerste = geheel<std::int64_t>(w, "eerste");
        auto laatste = geheel<std::int64_t>(w, "laatste");
        auto gevraagd = geheel<std::int64_t>(w, "gevraagd");
        if (!aantal || !eerste || !laatste || !gevraagd) return {};
        reg[sleutel] = Gezien{*aantal, *eerste, *laatste, *gevraagd};
    }
    return reg;
}

// Also drops old entries from the caller's `reg`, so references into it may no longer hold
// afterwards. An entry last seen exactly ninety days ago stays.
void gezien_opslaan(const fs::path& map, GezienRegister& reg) {
    const std::int64_t grens = crash_nu() - NEGENTIG_DAGEN;
    std::erase_if(reg, [grens](const auto& p) { return p.second.laatste < grens; });
    // Made an object from the start, so that an empty register is written as {} and not as null.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [sleutel, g] : reg) {
        nlohmann::ordered_json w;
        w["aantal"] = g.aantal;
        w["eerste"] = g.eerste;
        w["laatste"] = g.laatste;
        w["gevraagd"] = g.gevraagd;
        j[sleutel] = std::move(w);
    }
    (void)crashbestand_schrijven(map / "gezien.json", j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace vz
