// Sending a bulk mail in the background: the start checks that the mail can go out, marks it
// "bezig", lists it as running and starts one detached thread for it ("bulkmail " and the
// number); the thread works through the waiting recipients one delivery at a time, holding the
// state lock only for short database steps, never across the network.
//
// The database state handed to a start must outlive its thread: the program keeps its one
// open database for the life of the process (tests wait until the mail no longer runs).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bulkmail/bulkmail.h"
#include "db/staat.h"
#include "kern/dispatcher.h"
#include "mail/uitgaand.h"
#include "platform/sleutelbos.h"

namespace vz {

// The thread's waits (the pause between deliveries, the retries after a rate-limit answer).
// Empty: the real sleep. Tests shorten them.
struct BulkmailTempo {
    std::function<void(std::chrono::milliseconds)> slapen = {};
    // Told how long the thread held the state lock, once per hold (a benchmark's meter).
    std::function<void(std::chrono::steady_clock::duration)> vastgehouden = {};
};

// A subject, and a text with something in it.
Uitkomst<void> bulkmail_inhoud_controleren(const BulkmailInhoud& inhoud);
// The refusal of every sending method but the own SMTP server and the mail service.
std::string bulkmail_methode_melding();
// One recipient's mail, addressed to `adres`, from the sender of the mail's own company, with
// the mail server's password as read before the lock (smtp_aanmeldwachtwoord_voorlezen).
Uitkomst<UitgaandeMail> bulkmail_mail_opbouwen(Db& db, const VoorgelezenSleutels& vooraf, const BulkmailInhoud& inhoud,
                                               const BulkmailOntvanger& ontvanger, std::vector<MailBijlage> bijlagen,
                                               const std::string& adres);

// The opdracht `bulkmail_start`: takes the state lock itself; the progress of the mail, or
// the refusal (which changes nothing). The sending thread keeps `bos` for its passwords, which
// it reads before it takes the lock for each recipient.
Uitkomst<Json> bulkmail_start(DatabaseStaat& staat, const Sleutelbos& bos, const Aanroeper& wie, std::int64_t id,
                              BulkmailTempo tempo = {});
// The opdracht `bulkmail_opnieuw`: the failed recipients wait again, then the start.
Uitkomst<Json> bulkmail_opnieuw(DatabaseStaat& staat, const Sleutelbos& bos, const Aanroeper& wie, std::int64_t id,
                                BulkmailTempo tempo = {});

}  // namespace vz
