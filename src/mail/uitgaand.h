// What the mail Parts pass between them: an attachment, and a mail ready to deliver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mail/instellingen.h"

namespace vz {

// One attachment: its file name (may be empty) and its bytes.
struct MailBijlage {
    std::string naam = {};
    std::vector<std::uint8_t> bytes = {};
};

// A mail made under the state lock and delivered without it: it owns everything delivery
// needs and refers to nothing in the database, so the lock can be released in between.
// Every field may be replaced by the caller before delivery (bulk mail swaps the sender).
// `soort`: 0 other, 1 document, 2 reminder, 3 attachment, 4 bulk mail. The carrier is
// `instellingen.methode`: 1 own SMTP server, 5 the mail service.
struct UitgaandeMail {
    std::optional<std::int64_t> cards_handle = {};
    std::int64_t soort = 1;
    MailInstellingen instellingen = {};
    std::optional<std::string> wachtwoord = {};
    std::vector<std::string> aan = {};
    std::vector<std::string> bcc = {};
    std::string afzender_naam = {};
    std::string afzender_email = {};
    std::string onderwerp = {};
    std::string tekst = {};  // the body as cleaned rich text
    std::vector<MailBijlage> bijlagen = {};
    std::string bedrijf = {};  // the company on whose behalf the mail goes
};

}  // namespace vz
