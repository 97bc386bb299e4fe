// A stand-in for the program's own file dialog in screen tests: a zenity in `map`/bin that
// answers its n-th call with the n-th of `keuzes` (the paths of one choice, several separated
// by a new line, as the dialog gives them; "-" or no n-th answer is a cancel, as by Escape) and
// writes its arguments, one a line, to `map`/zenity.log, each call closed by a line "--". A
// typed path and Enter in the real dialog answer the same way: the path, by the dialog
// program, never a key in the window behind it. Answers the folder to put in front of PATH.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vz::toets {

inline std::filesystem::path kiesdialoog(const std::filesystem::path& map, const std::vector<std::string>& keuzes) {
    const auto bin = map / "bin";
    std::filesystem::create_directories(bin);
    for (std::size_t i = 0; i < keuzes.size(); ++i) std::ofstream(map / ("keuze-" + std::to_string(i + 1))) << keuzes[i] << "\n";
    std::ofstream(bin / "zenity") << "#!/bin/sh\nm='" << map.string() << "'\n"
                                  << "n=$(cat \"$m/kies-teller\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$m/kies-teller\"\n"
                                  << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$m/zenity.log\"; echo -- >> \"$m/zenity.log\"\n"
                                  << "[ -f \"$m/keuze-$n\" ] || exit 1\n[ \"$(cat \"$m/keuze-$n\")\" = - ] && exit 1\n"
                                  << "cat \"$m/keuze-$n\"\n";
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    return bin;
}

// What the stand-in dialog was called with, one call a list of its arguments.
inline std::vector<std::vector<std::string>> kiesdialoog_aanroepen(const std::filesystem::path& map) {
    std::vector<std::vector<std::string>> uit(1);
    std::ifstream in(map / "zenity.log");
    for (std::string r; std::getline(in, r);) {
        if (r == "--") uit.emplace_back();
        else uit.back().push_back(r);
    }
    uit.pop_back();
    return uit;
}

}  // namespace vz::toets
