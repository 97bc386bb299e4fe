/*
 * Reads, checks and writes the backup settings and the planned restore, and works out from them
 * which folder, file stem and interval apply. Text from disk goes through one strict parser and
 * typed key readers into plain records; records go back through ordered Json, so the keys keep
 * their place. Changes to the settings run as a callback under one process-wide lock, on a record
 * read afresh, which lets a save and a backup's outcome each change their own fields. The overview
 * for the screen joins the record with what is found in the folder at that moment.
 */
#include "backup/backup_instellingen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <vector>

#include "backup/backup_namen.h"
#include "kern/argumenten.h"
#include "kern/json_strikt.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/mappen.h"
#include "platform/schrijven.h"
#include "platform/verbinding.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal AANTAL_BUITEN{"Bewaar 1 tot {n} backups.", "Keep 1 to {n} backups.",
                                "Bewahren Sie 1 bis {n} Sicherungen auf."};
constexpr Drietal TUSSENDOOR_TE_GROOT{"Tussendoor hoogstens elke {n} uur.", "In between at most every {n} hours.",
                                      "Zwischendurch höchstens alle {n} Stunden."};
constexpr Drietal GEEN_VOLLEDIG_PAD{
    "Geef de backupmap als volledig pad, bijvoorbeeld /mnt/backup/VELDORIX ZEV.",
    "Enter the backup folder as a full path, for example /mnt/backup/VELDORIX ZEV.",
    "Geben Sie den Sicherungsordner als vollständigen Pfad an, z. B. /mnt/backup/VELDORIX ZEV."};
constexpr Drietal MAP_SCHRIJFFOUT{"In de map {p} kan niet geschreven worden: {e}", "Cannot write to the folder {p}: {e}",
                                  "In den Ordner {p} kann nicht geschrieben werden: {e}"};
constexpr Drietal MAP_NIET_GEMAAKT{"Kan de backupmap {p} niet maken: {e}", "Cannot create the backup folder {p}: {e}",
                                   "Der Sicherungsordner {p} kann nicht angelegt werden: {e}"};

// Serialises every read-change-write of backup.json in this process.
std::mutex instellingen_slot;

using Geordend = nlohmann::ordered_json;

// The text of a settings file: indented by two, for a person who opens the file.
std::string ingesprongen_tekst(const Geordend& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

// Parses strictly: a key given twice anywhere makes the text unreadable.
std::optional<Json> strikt_lezen(std::string_view tekst) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (tekst.starts_with(bom)) tekst.remove_prefix(bom.size());
    Json j = json_strikt_lezen(tekst);
    // Valid JSON that is no object, such as `[]` or `25`, is refused too, so callers can look up
    // keys without a further check.
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Typed readers of one key: absent gives the default, the wrong type fails.
template <class T>
bool lees(const Json& o, const char* k, T& uit, bool verplicht = false) {
    // The answer tells whether reading may go on, not whether the key was there: an absent
    // optional key gives true and leaves `uit` at the default its struct set.
    auto it = o.find(k);
    if (it == o.end()) return !verplicht;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
        uit = it->get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
        uit = it->get<std::string>();
    } else {
        // The range is tested on the 64-bit value before the cast. For a 32-bit field 4294967296
        // fails here instead of becoming 0, and 25.0 fails because it is parsed as a
        // floating-point number.
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() > std::numeric_limits<T>::max()) return false;
        uit = static_cast<T>(it->get<std::uint64_t>());
    }
    return true;
}

// One bad field rejects the whole record, and the caller then rejects the whole file. Only `tijd`
// is required; the other keys fall back to empty, 0 or false.
std::optional<Laatste> laatste_uit(const Json& o) {
    Laatste l;
    if (!o.is_object() || !lees(o, "tijd", l.tijd, true) || !lees(o, "bestand", l.bestand) ||
        !lees(o, "fout", l.fout) || !lees(o, "opgeruimd", l.opgeruimd) || !lees(o, "gemeld", l.gemeld))
        return std::nullopt;
    return l;
}

std::optional<Terugzet> terugzet_uit(const Json& o) {
    Terugzet t;
    if (!o.is_object() || !lees(o, "tijd", t.tijd, true) || !lees(o, "bron", t.bron, true) ||
        !lees(o, "veiligheid", t.veiligheid) || !lees(o, "fout", t.fout) || !lees(o, "gemeld", t.gemeld))
        return std::nullopt;
    return t;
}

Geordend laatste_json(const Laatste& l) {
    return Geordend{{"tijd", l.tijd}, {"bestand", l.bestand}, {"fout", l.fout}, {"opgeruimd", l.opgeruimd},
                    {"gemeld", l.gemeld}};
}

Geordend terugzet_json(const Terugzet& t) {
    return Geordend{{"tijd", t.tijd}, {"bron", t.bron}, {"veiligheid", t.veiligheid}, {"fout", t.fout},
                    {"gemeld", t.gemeld}};
}

// None means the file could not be opened or read. An empty file may still give an empty text,
// which the strict parser then refuses, so both end as unreadable for the settings and the plan.
std::optional<std::string> bestand_lezen(const fs::path& pad) {
    std::ifstream in(pad, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

fs::path instellingen_pad(const std::string& gegevensmap) { return fs::path(gegevensmap) / "backup.json"; }

std::string trim(const std::string& s) { return std::string(witruimte_bijknippen(s)); }

// Answers the modification time in local time, to the minute, or null when stat fails. `grootte`
// is left untouched on failure, so the caller must look at `gelukt` before using it.
Json tijd_of_null(const fs::path& pad, std::uint64_t& grootte, bool& gelukt) {
    struct stat st {};
    gelukt = ::stat(pad.c_str(), &st) == 0;
    if (!gelukt) return nullptr;
    grootte = static_cast<std::uint64_t>(st.st_size);
    std::tm tm{};
    std::time_t t = st.st_mtime;
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return std::string(buf);
}

}  // namespace

std::string instellingen_tekst(const Instellingen& s) {
    Geordend j{{"aan", s.aan}, {"map", s.map}, {"aantal", s.aantal}};
    if (s.tussendoor) j["tussendoor"] = *s.tussendoor;
    if (s.laatste) j["laatste"] = laatste_json(*s.laatste);
    if (s.terugzet) j["terugzet"] = terugzet_json(*s.terugzet);
    return ingesprongen_tekst(j);
}

// Checks types, not limits: an `aantal` of 0 or 5000 in the file is accepted as it stands. Code
// that uses the numbers must therefore bound them itself, as tussendoor_effectief does for the
// interval and the pruning of old backups does for a count of 0.
std::optional<Instellingen> instellingen_uit_tekst(std::string_view tekst) {
    auto j = strikt_lezen(tekst);
    if (!j) return std::nullopt;
    Instellingen s;
    if (!lees(*j, "aan", s.aan) || !lees(*j, "map", s.map) || !lees(*j, "aantal", s.aantal)) return std::nullopt;
    // A null interval counts as absent. That leniency holds for this key alone: null under
    // `laatste` or `terugzet` is no object and makes the file unreadable.
    if (auto it = j->find("tussendoor"); it != j->end() && !it->is_null()) {
        std::uint32_t u = 0;
        if (!lees(*j, "tussendoor", u)) return std::nullopt;
        s.tussendoor = u;
    }
    if (auto it = j->find("laatste"); it != j->end()) {
        // An absent key skips this block, so an empty result here can only mean a record that is
        // present but wrong.
        s.laatste = laatste_uit(*it);
        if (!s.laatste) return std::nullopt;
    }
    if (auto it = j->find("terugzet"); it != j->end()) {
        s.terugzet = terugzet_uit(*it);
        if (!s.terugzet) return std::nullopt;
    }
    return s;
}

std::string plan_tekst(const Plan& p) { return ingesprongen_tekst(Geordend{{"db", p.db}, {"bron", p.bron}}); }

std::optional<Plan> plan_uit_tekst(std::string_view tekst) {
    auto j = strikt_lezen(tekst);
    Plan p;
    if (!j || !lees(*j, "db", p.db, true) || !lees(*j, "bron", p.bron, true)) return std::nullopt;
    return p;
}

Instellingen backup_instellingen_lezen(const std::string& gegevensmap) {
    auto tekst = bestand_lezen(instellingen_pad(gegevensmap));
    if (!tekst) return {};
    return instellingen_uit_tekst(*tekst).value_or(Instellingen{});
}

Uitkomst<void> backup_instellingen_schrijven(const std::string& gegevensmap, const Instellingen& s) {
    return zijbestand_schrijven(instellingen_pad(gegevensmap), instellingen_tekst(s));
}

// The lock spans reading, changing and writing; with the reading outside it, two callers could
// start from the same old record and the second write would drop the first one's change. The mutex
// is not recursive, so `wijzig` must not call this function again.
Gewijzigd backup_instellingen_wijzigen(const std::string& gegevensmap, const std::function<bool(Instellingen&)>& wijzig) {
    std::lock_guard l(instellingen_slot);
    Gewijzigd g{backup_instellingen_lezen(gegevensmap), std::nullopt};
    if (!wijzig(g.instellingen)) return g;
    // The changed record is returned even when this write fails, so it may be ahead of the file. A
    // caller that promises a save has to look at `schrijffout`.
    if (auto r = backup_instellingen_schrijven(gegevensmap, g.instellingen); !r) g.schrijffout = r.error();
    return g;
}

std::optional<std::string> plan_tekst_lezen(const std::string& gegevensmap) {
    return bestand_lezen(fs::path(gegevensmap) / "terugzetten.json");
}

std::optional<Plan> plan_lezen(const std::string& gegevensmap) {
    auto tekst = plan_tekst_lezen(gegevensmap);
    if (!tekst) return std::nullopt;
    return plan_uit_tekst(*tekst);
}

Uitkomst<void> plan_schrijven(const std::string& gegevensmap, const Plan& p) {
    return zijbestand_schrijven(fs::path(gegevensmap) / "terugzetten.json", plan_tekst(p));
}

// Worked values: a stored 200 gives 168, a stored 0 gives 0 even with `aan` set, and nothing
// stored gives 24 or 0 depending on `aan`. The cap matters for a file changed by hand, since
// saving refuses more than 168.
std::uint32_t tussendoor_effectief(const Instellingen& s) {
    if (s.tussendoor) return std::min(*s.tussendoor, BACKUP_MAX_TUSSENDOOR);
    return s.aan ? 24 : 0;
}

std::string database_stam(const std::string& databasepad) {
    std::string naam = fs::path(databasepad).filename().string();
    if (naam.empty()) return "veldorix";
    std::size_t punt = naam.rfind('.');
    // Only the last extension goes: "a.b.sqlite" gives "a.b". A name whose only dot comes first,
    // such as ".veldorix", is kept whole, as cutting there would leave an empty stem.
    std::string stam = punt == std::string::npos || punt == 0 ? naam : naam.substr(0, punt);
    // Unrepresentable bytes become the replacement character.
    std::string uit;
    // Goes through the name one code point at a time; utf8_volgende moves `i` forward. The stem
    // ends up in file names and in the Json for the screen, so it has to be valid UTF-8.
    for (std::size_t i = 0; i < stam.size();) utf8_toevoegen(uit, utf8_volgende(stam, i));
    return uit;
}

// "/data/veldorix.sqlite" gives "/data/Backups"; a bare file name gives the relative "Backups".
fs::path standaard_backupmap(const std::string& databasepad) {
    fs::path ouder = fs::path(databasepad).parent_path();
    if (ouder.empty() && fs::path(databasepad).has_root_path()) ouder = ".";
    return ouder / "Backups";
}

fs::path backupmap_in_gebruik(const Instellingen& s, const std::string& databasepad) {
    std::string m = trim(s.map);
    return m.empty() ? standaard_backupmap(databasepad) : fs::path(m);
}

Uitkomst<void> backupmap_maken(const fs::path& map, const std::string& databasepad) {
    // The levels made here are the user's alone whatever the umask, as is the default folder
    // beside the database (also one made 0755 by an earlier version); a folder the user chose
    // that was there already keeps its modes.
    std::vector<fs::path> nieuw;
    std::error_code ec;
    // Collects the missing levels from the bottom up, before anything is made, because afterwards
    // new and old levels look alike. With /mnt/a present and /mnt/a/b/c asked for, the list holds
    // /mnt/a/b/c and /mnt/a/b. The link itself is examined, not its target, so a dangling link
    // counts as present and is not listed.
    for (fs::path p = map; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        nieuw.push_back(p);
        // The root is its own parent; without this stop a root that cannot be examined would keep
        // the loop going forever.
        if (p == p.parent_path()) break;
    }
    if (int e = mappen_maken(map)) return fout(tekst_format(MAP_NIET_GEMAAKT, {{"p", map.string()}, {"e", schrijffout_reden(e)}}));
    for (const auto& p : nieuw) prive_maken(p);
    // Compares the paths as written, so the default folder reached by another spelling or through
    // a link counts as one the user chose.
    if (map == standaard_backupmap(databasepad)) prive_maken(map);
    return gelukt();
}

std::string map_schrijffout_tekst(const fs::path& map, const std::string& e) {
    return tekst_format(MAP_SCHRIJFFOUT, {{"p", map.string()}, {"e", e}});
}

// The number checks come first because they touch nothing on disk. The folder test does leave a
// trace: a folder made for it stays, even if the write test or the save fails after it.
Uitkomst<void> backup_instellingen_controleren(const std::string& gegevensmap, bool aan, const std::string& map,
                                               std::uint32_t aantal, std::optional<std::uint32_t> tussendoor) {
    if (aantal < 1 || aantal > BACKUP_MAX_AANTAL)
        return fout(tekst_format(AANTAL_BUITEN, {{"n", std::to_string(BACKUP_MAX_AANTAL)}}));
    if (tussendoor && *tussendoor > BACKUP_MAX_TUSSENDOOR)
        return fout(tekst_format(TUSSENDOOR_TE_GROOT, {{"n", std::to_string(BACKUP_MAX_TUSSENDOOR)}}));
    const std::string mapTekst = trim(map);
    // An empty folder text means the default folder, which is not tried out here; backupmap_maken
    // makes it when a backup runs.
    if (!mapTekst.empty()) {
        if (mapTekst[0] != '/') return fout(std::string(tekst(GEEN_VOLLEDIG_PAD)));
        const fs::path m(mapTekst);
        if (int e = mappen_maken(m)) return fout(map_schrijffout_tekst(m, schrijffout_reden(e)));
        // A small file written and closed as a backup would be; a failure takes it with it.
        fs::path proef;
        if (int e = tijdelijk_naast(m / ".veldorix-zev-schrijftest", "ok", 0644, Umask::toepassen, proef))
            return fout(map_schrijffout_tekst(m, schrijffout_reden(e)));
        std::error_code ec;
        fs::remove(proef, ec);  // a test file left behind harms nothing
    }
    // Sets just the fields of the form on the record as it is in the file now, so `laatste` and
    // `terugzet` survive a save.
    auto g = backup_instellingen_wijzigen(gegevensmap, [&](Instellingen& s) {
        s.map = mapTekst;
        s.aan = aan;
        s.aantal = aantal;
        // Without this test a form that leaves the interval out would erase the stored one.
        if (tussendoor) s.tussendoor = tussendoor;
        return true;
    });
    if (g.schrijffout) return fout(*g.schrijffout);
    return gelukt();
}

Json backup_overzicht(const std::string& gegevensmap, const std::optional<std::string>& databasepad,
                      const std::string& modus, bool gemeld) {
    // Returns before any file is read or marked: a computer without its own database has no
    // outcomes to report.
    if (!databasepad || modus == "werkplek") return Json{{"modus", modus}};
    Instellingen s;
    if (gemeld) {
        // The marks are set before the answer is built, so the answer already shows `gemeld` as
        // true. A second call finds both marks set, returns false and leaves the file alone.
        s = backup_instellingen_wijzigen(gegevensmap, [](Instellingen& x) {
                bool veranderd = false;
                if (x.laatste && !x.laatste->gemeld) x.laatste->gemeld = veranderd = true;
                if (x.terugzet && !x.terugzet->gemeld) x.terugzet->gemeld = veranderd = true;
                return veranderd;
            }).instellingen;  // a failed write only loses the marks
    } else {
        s = backup_instellingen_lezen(gegevensmap);
    }
    const fs::path standaard = standaard_backupmap(*databasepad);
    const fs::path gebruikt = backupmap_in_gebruik(s, *databasepad);
    std::error_code ec;
    Json backups = Json::array();
    // Lists the copies made before a restore next to the ordinary backups; pruning looks at the
    // kind "backup" alone, so those copies do not use up places in `aantal`.
    for (const auto& b : backups_in_map(gebruikt, database_stam(*databasepad), {"backup", "voor-terugzetten"})) {
        std::uint64_t grootte = 0;
        bool gelezen = false;
        // A file can vanish between the listing and this stat. It then stays in the list with null
        // for its size and time, and the overview goes on.
        Json tijd = tijd_of_null(b.pad, grootte, gelezen);
        backups.push_back(Json{{"naam", b.pad.filename().string()},
                               {"soort", b.soort},
                               {"grootte", gelezen ? Json(grootte) : Json(nullptr)},
                               {"tijd", tijd}});
    }
    // The ordered type and Json are different types, so the record passes through text. Writing
    // replaces invalid UTF-8, which keeps this parse from throwing on an odd path in an error
    // text.
    auto naar = [](const Geordend& g) { return Json::parse(ingesprongen_tekst(g)); };
    // `tussendoor` is the interval that really applies, not the stored one: with nothing stored
    // and `aan` set the screen gets 24. `map` stays as entered, with the folder it leads to under
    // `gebruikteMap`.
    return Json{{"modus", modus},
                {"aan", s.aan},
                {"map", s.map},
                {"aantal", s.aantal},
                {"maxAantal", BACKUP_MAX_AANTAL},
                {"tussendoor", tussendoor_effectief(s)},
                {"maxTussendoor", BACKUP_MAX_TUSSENDOOR},
                {"standaardMap", standaard.string()},
                {"gebruikteMap", gebruikt.string()},
                {"mapBestaat", fs::is_directory(gebruikt, ec)},
                {"db", *databasepad},
                {"laatste", s.laatste ? naar(laatste_json(*s.laatste)) : Json(nullptr)},
                {"terugzet", s.terugzet ? naar(terugzet_json(*s.terugzet)) : Json(nullptr)},
                {"backups", std::move(backups)}};
}

}  // namespace vz
