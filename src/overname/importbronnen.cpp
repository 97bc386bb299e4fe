/*
 * Builds the list of possible takeover sources as JSON by walking folders and reading file
 * attributes. The search runs in three steps: the current data file, then the folders that match
 * by name, then the zip files in those folders, which are sorted by time before they join the
 * list. Every candidate goes through the same builder, which also takes the version out of the
 * file name. File system errors land in error codes, so an unreadable folder or attribute costs
 * only that item.
 */
#include "overname/importbronnen.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/mappen.h"
#include "overname/kolomkaart.h"
#include "uitwissel/tekens.h"

namespace vz {
namespace fs = std::filesystem;

namespace {

constexpr Drietal kHuidig{"VELDORIX QZ (huidige gegevens)", "VELDORIX QZ (current data)", "VELDORIX QZ (aktuelle Daten)"};
constexpr Drietal kBackupQz{"Backup VELDORIX QZ", "VELDORIX QZ backup", "Sicherung VELDORIX QZ"};
constexpr Drietal kBackupJw{"Backup VELDORIX JW", "VELDORIX JW backup", "Sicherung VELDORIX JW"};

// Gives whole seconds since 1970, rounded down. The file clock has its own epoch, so the time is
// first converted to system time; anything before 1970 becomes 0.
std::int64_t seconden(fs::file_time_type t) {
    auto s = std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(t));
    auto n = s.time_since_epoch().count();
    return n < 0 ? 0 : n;
}

bool begint_met_veldorix(std::string_view naam) { return naar_hoofdletters(naam).starts_with("VELDORIX"); }

}  // namespace

std::optional<std::string> versie_uit_naam(std::string_view naam) {
    auto open = naam.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    auto dicht = naam.find(']', open + 1);
    if (dicht == std::string_view::npos) return std::nullopt;
    return std::string(naam.substr(open + 1, dicht - open - 1));
}

Json importbron_maken(const std::string& pad, std::string_view wat, std::uint64_t grootte, std::int64_t gewijzigd) {
    // File names need not be valid UTF-8, while JSON text must be, so both name and path are
    // repaired before they go in.
    std::string naam = utf8_gerepareerd(fs::path(pad).filename().string());
    auto versie = versie_uit_naam(naam);
    return Json{{"pad", utf8_gerepareerd(pad)},
                {"naam", naam},
                {"wat", std::string(wat)},
                {"versie", versie ? Json(*versie) : Json(nullptr)},
                {"grootte", grootte},
                {"gewijzigd", gewijzigd < 0 ? 0 : gewijzigd}};
}

Json importbronnen_zoeken() {
    Json lijst = Json::array();
    std::error_code ec;
    fs::path huidig = oude_programmagegevens() / "VELDORIX" / "veldorix.sqlite";
    auto st = fs::status(huidig, ec);
    if (!ec && fs::exists(st)) {
        auto grootte = fs::is_regular_file(st) ? fs::file_size(huidig, ec) : 0;
        // On failure file_size returns the largest possible number, not 0, so the size has to be
        // reset here.
        if (ec) grootte = 0;
        auto t = fs::last_write_time(huidig, ec);
        lijst.push_back(importbron_maken(huidig.string(), tekst(kHuidig), grootte, ec ? 0 : seconden(t)));
    }

    std::vector<fs::path> mappen;
    for (const fs::path& documenten : oude_documentmappen()) {
        fs::directory_iterator it(documenten, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            // A separate error code keeps a failure on one entry apart from the state of the
            // listing, which goes on with the next entry.
            std::error_code ec2;
            if (begint_met_veldorix(it->path().filename().string()) && it->is_directory(ec2))
                mappen.push_back(it->path());
        }
    }
    struct Kandidaat {
        Json bron;
        std::int64_t tijd;
    };
    std::vector<Kandidaat> backups;
    for (const auto& map : mappen) {
        fs::directory_iterator it(map, ec);
        if (ec) continue;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            std::string naam = it->path().filename().string();
            if (!begint_met_veldorix(naam) || naar_hoofdletters(naam).find("BACKUP") == std::string::npos ||
                !naar_kleine_letters(naam).ends_with(".zip"))
                continue;
            std::error_code ec2;
            std::uint64_t grootte = it->is_regular_file(ec2) ? it->file_size(ec2) : 0;
            if (ec2) grootte = 0;
            auto t = it->last_write_time(ec2);
            std::int64_t tijd = ec2 ? 0 : seconden(t);
            bool qz = naam.find("QZ Backup") != std::string::npos;
            backups.push_back({importbron_maken(it->path().string(), tekst(qz ? kBackupQz : kBackupJw), grootte, tijd), tijd});
        }
    }
    // Backups with an unreadable time carry 0 and so end up last; equal times keep the order in
    // which they were found.
    std::stable_sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.tijd > b.tijd; });
    for (auto& k : backups) lijst.push_back(std::move(k.bron));
    return lijst;
}

std::string nieuwste_structuurversie() {
    try {
        auto j = Json::parse(kolomkaart_json());
        if (j.is_object() && j.contains("versie") && j["versie"].is_string()) return j["versie"].get<std::string>();
    } catch (...) {
    }
    return "";
}

}  // namespace vz
