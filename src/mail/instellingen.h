// The mail settings: the one row of table `email`, the SMTP password in the credential
// store, the check of typed settings, the address test and the choice of the sender.
//
// Every function takes the open connection; the caller holds the state lock. Nothing is
// cached: every read asks the table (and the credential store) anew.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"

namespace vz {

// `methode`: 1 own SMTP server, 5 the mail service, any other value the user's mail program.
struct MailInstellingen {
    std::int64_t methode = 5;
    std::string host = {};
    std::int64_t poort = 0;
    std::string gebruiker = {};
    bool ssl = true;
    std::string afzender_naam = {};
    std::string afzender_email = {};
    bool bedrijf_afzender = true;
    bool kopie = false;
    std::string kopie_adres = {};
};

struct Afzender {
    std::string naam = {};
    std::string email = {};
    std::string bedrijf = {};  // the company's name (afzender_van_bedrijf only)
};

// Makes sure of the table and its one row, then reads that row.
Uitkomst<MailInstellingen> mail_instellingen_lezen(Db& db);
// The settings as typed (opdracht arguments) over the stored ones, checked.
Uitkomst<MailInstellingen> mail_instellingen_controleren(Db& db, const Json& args);
// The one plausibility test for e-mail addresses (the text is not trimmed first).
bool emailadres_geldig(std::string_view adres);
// "VELDORIX ZEV SMTP " + trimmed user + "@" + trimmed, lower-cased host.
std::string smtp_sleutelnaam(const MailInstellingen& s);
// The SMTP password: from the credential store, else a legacy one from the column (which
// then moves into the store, the column emptied once that succeeded).
Uitkomst<std::optional<std::string>> smtp_wachtwoord_lezen(Db& db, const Sleutelbos& bos, const MailInstellingen& s);
// The sender of a mail from the settings and the company's own sender data.
Afzender afzender_kiezen(const MailInstellingen& s, std::string_view bedrijf_naam, std::string_view bedrijf_email);
// The sender of a mail about a document (or the lowest company's without one). Never fails.
Afzender afzender_van_document(Db& db, const MailInstellingen& s, std::optional<std::int64_t> cards_handle);
// The sender of a mail on behalf of a company, with that company's name. Never fails.
Afzender afzender_van_bedrijf(Db& db, const MailInstellingen& s, std::optional<std::int64_t> bedrijf);

// The opdrachten `mail_instellingen` and `mail_instellingen_opslaan`.
Uitkomst<Json> mail_instellingen(Db& db, const Sleutelbos& bos, std::optional<std::int64_t> cards_handle);
Uitkomst<Json> mail_instellingen_opslaan(Db& db, const Sleutelbos& bos, const Json& args);

}  // namespace vz
