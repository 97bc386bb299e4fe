// Shared helpers of the mail tests: a private folder and running an outside program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace vz::test
