// What the mail Parts pass between them: an attachment, and a mail ready to deliver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vz {

// One attachment: its file name (may be empty) and its bytes.
struct MailBijlage {
    std::string naam = {};
    std::vector<std::uint8_t> bytes = {};
};

// A mail made under the state lock and delivered without it. `soort`: 0 other, 1 document,
// 2 reminder, 3 attachment, 4 bulk mail. `methode`: 1 own SMTP server, 5 the mail service.
struct UitgaandeMail {
    std::optional<std::int64_t> cards_handle = {};
    std::int64_t soort = 1;
    std::int64_t methode = 5;
    std::string host = {};
    std::vector<std::string> aan = {};
    std::vector<std::string> bcc = {};
    std::string afzender_naam = {};
    std::string afzender_email = {};
    std::string onderwerp = {};
    std::string tekst = {};
    std::vector<MailBijlage> bijlagen = {};
};

}  // namespace vz
