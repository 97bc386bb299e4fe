// Shared helpers of the mail tests: a private folder and running an outside program.
#pragma once

#include <filesystem>
#include <string_view>
#include <string>
#include <vector>

#include "mail/uitgaand.h"

namespace vz::test {

struct MailMap {
    std::filesystem::path pad;
    MailMap();
    ~MailMap();
};

// Runs argv (no shell) with `invoer` on its standard input; answers standard output and sets
// `status` to the exit status.
std::string draaien(const std::vector<std::string>& argv, const std::string& invoer, int& status);

void bestand_schrijven(const std::filesystem::path& p, const std::string& inhoud);
std::string bestand_lezen(const std::filesystem::path& p);

inline MailBijlage bijlage_van(std::string naam, std::string_view inhoud) {
    return {std::move(naam), std::vector<std::uint8_t>(inhoud.begin(), inhoud.end())};
}

}  // namespace vz::test
