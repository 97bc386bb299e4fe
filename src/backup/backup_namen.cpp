/*
 * Builds, recognises and sorts the names that carry all that is known about a backup: kind, start
 * minute, counter and version. Writing goes from a local time through its stamp to the first free
 * name; reading takes the same text apart from left to right and refuses at the first part that
 * does not fit. Listing a folder rests on that recognition, and the newest backup's time on the
 * listing. Nothing is kept between calls, so writer and reader must change together.
 */
#include "backup/backup_namen.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fmt/format.h>

#include "vz/versie.h"

namespace vz {

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// An empty text is refused too, which is how "1..2" and a counter of a bare "-" fall out.
bool cijfers(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Exactly three groups of 1 to 6 digits.
bool versie_vorm(std::string_view v) {
    for (int groep = 0; groep < 3; ++groep) {
        // The last group takes all that remains, dots included, so a fourth group fails the digit
        // test: "1.2.3.bezig" leaves "3.bezig".
        std::size_t punt = groep < 2 ? v.find('.') : v.size();
        if (punt == std::string_view::npos) return false;
        std::string_view g = v.substr(0, punt);
        if (g.size() > 6 || !cijfers(g)) return false;
        v = groep < 2 ? v.substr(punt + 1) : std::string_view{};
    }
    return true;
}

// digit×4 "-" digit×2 "-" digit×2 "-" digit×4
bool stempel_vorm(std::string_view s) {
    // The length comes first because the loop indexes 15 characters unchecked. Only the shape is
    // tested here: "2024-13-45-9999" passes.
    if (s.size() != 15) return false;
    for (std::size_t i = 0; i < 15; ++i) {
        bool streep = i == 4 || i == 7 || i == 10;
        if (streep ? s[i] != '-' : !(s[i] >= '0' && s[i] <= '9')) return false;
    }
    return true;
}

}  // namespace

LokaleTijd lokale_tijd_nu() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0. The parts are joined without a time zone, so
    // the result is what the wall clock shows.
    auto dag = local_days(year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday);
    return dag + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec);
}

std::string tijd_tekst(LokaleTijd t) {
    auto dag = floor<days>(t);
    year_month_day ymd(dag);
    hh_mm_ss hms(t - dag);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", int(ymd.year()), unsigned(ymd.month()),
                       unsigned(ymd.day()), hms.hours().count(), hms.minutes().count(), hms.seconds().count());
}

// Seconds are dropped: 09:30:05 and 09:30:59 both give "0930", and the counter in the name tells
// such backups apart. The zero padding keeps the width that recognition demands.
std::string stempel_tekst(LokaleTijd t) {
    auto dag = floor<days>(t);
    year_month_day ymd(dag);
    hh_mm_ss hms(t - dag);
    return fmt::format("{:04}-{:02}-{:02}-{:02}{:02}", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                       hms.hours().count(), hms.minutes().count());
}

std::optional<BackupNaam> backup_naam_herkennen(std::string_view naam, std::string_view stam, std::string_view soort) {
    // <stam>.<soort>-
    if (naam.size() < stam.size() + soort.size() + 2 || naam.substr(0, stam.size()) != stam) return std::nullopt;
    naam.remove_prefix(stam.size());
    // The length test above guarantees that both indexed characters exist, even when nothing
    // follows the dash.
    if (naam[0] != '.' || naam.substr(1, soort.size()) != soort || naam[1 + soort.size()] != '-') return std::nullopt;
    naam.remove_prefix(soort.size() + 2);
    constexpr std::string_view einde = ".sqlite";
    if (!naam.ends_with(einde)) return std::nullopt;
    naam.remove_suffix(einde.size());
    // The first "-V" is the right one, as a valid stamp and counter hold only digits and dashes.
    std::size_t v = naam.find("-V");
    if (v == std::string_view::npos || !versie_vorm(naam.substr(v + 2))) return std::nullopt;
    std::string_view voor = naam.substr(0, v);
    if (!stempel_vorm(voor.substr(0, 15))) return std::nullopt;
    BackupNaam b{std::string(soort), std::string(voor.substr(0, 15)), 1};
    if (voor.size() == 15) return b;
    std::string_view teller = voor.substr(15);
    // A dash and at most 6 digits, so the sum below stays under 1000000 and cannot overflow.
    if (teller[0] != '-' || teller.size() > 7 || !cijfers(teller.substr(1))) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : teller.substr(1)) n = n * 10 + static_cast<std::uint32_t>(c - '0');
    if (n < 2) return std::nullopt;
    b.teller = n;
    return b;
}

fs::path backup_naam_kiezen(const fs::path& map, std::string_view stam, std::string_view soort, LokaleTijd tijd) {
    const std::string stempel = stempel_tekst(tijd);
    for (std::uint64_t n = 1;; ++n) {
        // The version constant has to bring its own "V": none is added here, and recognition looks
        // for "-V".
        std::string naam = n == 1 ? fmt::format("{}.{}-{}-{}.sqlite", stam, soort, stempel, PROGRAMMA_VERSIE)
                                  : fmt::format("{}.{}-{}-{}-{}.sqlite", stam, soort, stempel, n, PROGRAMMA_VERSIE);
        fs::path pad = map / naam;
        struct stat st {};
        // lstat does not follow links, so a dangling link also occupies its name.
        if (::lstat(pad.c_str(), &st) != 0) return pad;
    }
}

fs::path bezig_pad(const fs::path& doel) {
    std::string s = doel.string();
    // Cuts "sqlite" but keeps the dot before it; a name without that ending gets a dot added.
    if (s.ends_with(".sqlite")) s.resize(s.size() - 6);
    else s += ".";
    return s + "bezig.sqlite";
}

std::vector<GevondenBackup> backups_in_map(const fs::path& map, std::string_view stam,
                                           const std::vector<std::string>& soorten) {
    struct Kandidaat {
        GevondenBackup b;
        BackupNaam naam;
    };
    std::vector<Kandidaat> lijst;
    std::error_code ec;
    fs::directory_iterator it(map, ec);
    if (ec) return {};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string naam = it->path().filename().string();
        // The name first: only candidates pay for a look at the entry's type.
        for (const auto& soort : soorten) {
            auto b = backup_naam_herkennen(naam, stam, soort);
            if (!b) continue;
            std::error_code ec2;
            // The type of the entry itself counts, not of a link's target.
            if (it->symlink_status(ec2).type() == fs::file_type::regular && !ec2)
                lijst.push_back({{it->path(), soort}, std::move(*b)});
            break;
        }
    }
    // Comparing stamps as text gives time order because they are zero-padded and equally long;
    // counters are compared as numbers, so 10 is newer than 9.
    std::stable_sort(lijst.begin(), lijst.end(), [](const Kandidaat& a, const Kandidaat& b) {
        if (a.naam.stempel != b.naam.stempel) return a.naam.stempel > b.naam.stempel;
        return a.naam.teller > b.naam.teller;
    });
    std::vector<GevondenBackup> uit;
    uit.reserve(lijst.size());
    for (auto& k : lijst) uit.push_back(std::move(k.b));
    return uit;
}

std::optional<LokaleTijd> nieuwste_backup_tijd(const fs::path& map, std::string_view stam) {
    auto lijst = backups_in_map(map, stam, {"backup"});
    if (lijst.empty()) return std::nullopt;
    // The listing does not hand out the stamp, so the name is taken apart again.
    auto b = backup_naam_herkennen(lijst.front().pad.filename().string(), stam, "backup");
    if (!b) return std::nullopt;
    const std::string& s = b->stempel;
    auto getal = [&](std::size_t van, std::size_t n) { return std::stoi(s.substr(van, n)); };
    year_month_day ymd{year(getal(0, 4)), month(static_cast<unsigned>(getal(5, 2))),
                       day(static_cast<unsigned>(getal(8, 2)))};
    int uur = getal(11, 2), minuut = getal(13, 2);
    // Recognition let impossible dates through, so they stop here, before the conversion to days.
    // No older backup is tried instead.
    if (!ymd.ok() || uur > 23 || minuut > 59) return std::nullopt;
    return local_days(ymd) + hours(uur) + minutes(minuut);
}

}  // namespace vz
