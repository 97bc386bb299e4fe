// The mail settings: the one row of table `email`, the SMTP password in the credential
// store, the check of typed settings, the address test and the choice of the sender.
//
// Every function takes the open connection; the caller holds the state lock. Nothing is
// cached: every read asks the table anew, and the credential store (which may wait for its
// user to unlock it) is read without the state lock just before (smtp_wachtwoord_voorlezen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/slot.h"
#include "kern/uitkomst.h"
#include "platform/sleutelbos.h"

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
// Without the state lock (which it takes for the database's part only): the SMTP password of
// the stored settings, or with `getypt` of the settings typed there, from the credential store.
// A password of an older version still in the column moves into the store here while the own
// server is in use, once (sleutel_overnemen), the column emptied once the store holds it; a
// password typed in `getypt` moves nothing.
Uitkomst<VoorgelezenSleutels> smtp_wachtwoord_voorlezen(DbToegang db, const Sleutelbos& bos,
                                                        const Json* getypt = nullptr);
// The same, but the store is asked only when the stored settings sign in to the own server
// (the one password a bulk mail sends with): a keyring is not asked for every recipient in vain.
Uitkomst<VoorgelezenSleutels> smtp_aanmeldwachtwoord_voorlezen(DbToegang db, const Sleutelbos& bos);
// Under the lock: the SMTP password of `s` as read beforehand, else a legacy one from the column.
Uitkomst<std::optional<std::string>> smtp_wachtwoord_lezen(Db& db, const VoorgelezenSleutels& vooraf,
                                                           const MailInstellingen& s);
// The sender of a mail from the settings and the company's own sender data.
Afzender afzender_kiezen(const MailInstellingen& s, std::string_view bedrijf_naam, std::string_view bedrijf_email);
// The sender of a mail about a document (or the lowest company's without one). Never fails.
Afzender afzender_van_document(Db& db, const MailInstellingen& s, std::optional<std::int64_t> cards_handle);
// The sender of a mail on behalf of a company, with that company's name. Never fails.
Afzender afzender_van_bedrijf(Db& db, const MailInstellingen& s, std::optional<std::int64_t> bedrijf);

// The opdrachten `mail_instellingen` (under the lock, the password read before it) and
// `mail_instellingen_opslaan` (takes the lock itself, never across a call of the store).
Uitkomst<Json> mail_instellingen(Db& db, const VoorgelezenSleutels& vooraf, std::optional<std::int64_t> cards_handle);
Uitkomst<Json> mail_instellingen_opslaan(DbToegang db, const Sleutelbos& bos, const Json& args);

}  // namespace vz
