// The least of sending mail that the users subsystem needs: a system mail (the reset code)
// posted to the maker's mail service, whatever mail method the company has set up.
//
// The service takes one JSON POST per mail: {action "send_mail", versie, computernaam,
// volledigenaam (the company), bedrijf_email, message {FromName, To, Subject,
// HtmlBodyBase64, ReplyTo?}}. A status below 400 means accepted; from 400 on the body's
// `errors[0].detail`, or `ErrorCode` and `Message`, explain why. The address is VELDORIX_API
// when set (tests point it at a loopback fake), else the maker's own.
//
// When the mail subsystem lands it owns these; this file then goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

struct Systeemmail {
    std::string afzender_naam = "VELDORIX ZEV";
    std::string afzender_email;
    std::string aan;
    std::string onderwerp;
    std::string html;
    std::string bedrijf;
};

// "&" "<" ">" as entities; nothing else.
std::string html_veilig_maken(std::string_view s);

Systeemmail systeemmail_opbouwen(Db& db, std::string aan, std::string onderwerp, std::string html);
// Delivers through the maker's mail service without touching the database; the failure
// text, or nothing.
std::optional<std::string> mail_afleveren(const Systeemmail& mail);

}  // namespace vz
