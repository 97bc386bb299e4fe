// The sign-in gate, the sign-in registry, and the opdrachten of signing in, users, roles and
// support access.
//
// While no user is active every opdracht passes. Once one is, each session signs in once
// (the registry keys it by database path and session id, in memory only) and the gate
// reads the user's role again for every opdracht, so a role change or a user switched off
// takes effect at that user's next opdracht.
//
// Locks: the gate runs under the database state lock the dispatcher holds. The opdrachten
// here take that lock themselves, through an OnderSlot, only for their database work: a
// password is hashed or verified between two turns of the lock, never under it. The
// in-memory stores (sign-in registry, failure store, reset codes, support challenges) each
// have their own mutex, taken after the state lock and held only for one lookup or change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "gebruikers/rechten.h"
#include "kern/dispatcher.h"

namespace vz {

// Runs one step under the database state lock; a poisoned lock is the failure.
using OnderSlot = std::function<Uitkomst<void>(const std::function<void(Db&)>&)>;
// For a caller that already holds the connection (tests, the upgrade): runs the step directly.
OnderSlot direct_onder_slot(Db& db);

struct SessieGebruiker {
    std::string naam;
    std::int64_t id = 0;  // negative: support access
};

bool open_opdracht(std::string_view naam);
std::optional<SessieGebruiker> sessie_gebruiker(const std::string& pad, const Aanroeper& wie);
void aanmelding_zetten(const std::string& pad, const std::string& sessie, std::optional<SessieGebruiker> g);
std::optional<Rechten> rol_rechten_lezen(Db& db, std::int64_t gebruiker);
// Whether any user is active (the query's failure is its text).
Uitkomst<bool> actieve_gebruiker_bestaat(Db& db);
// "NIET_AANGEMELD: Meld je eerst aan.", of the kind niet_aangemeld.
Fout niet_aangemeld();

Uitkomst<Aanroeper> poort(Db& db, const std::string& pad, const Aanroeper& wie, std::string_view naam,
                          const Json& args);

// The Aanmelding answer of the caller's session.
Json aanmelding_antwoord(Db& db, const std::string& pad, const Aanroeper& wie);

// The opdrachten of signing in, each declared on its own (gebruikers/arms_gebruikers.cpp).
// {loginNaam, wachtwoord}: reads under the lock, verifies without it, records under it again.
Uitkomst<Json> aanmelden(const Klok& klok, const OnderSlot& slot, const std::string& pad, const Aanroeper& wie,
                         const Json& args);
Uitkomst<Json> afmelden(Db& db, const std::string& pad, const Aanroeper& wie);
// {oud, nieuw}, for the signed-in user.
Uitkomst<Json> wachtwoord_wijzigen(const Klok& klok, const OnderSlot& slot, const std::string& pad,
                                   const Aanroeper& wie, const Json& args);
// {wat}: "export", or an area and a level "klanten:2"; {ok: true} or the refusal.
Uitkomst<Json> rechten_eis(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args);

// "Deze gebruiker bestaat niet meer."
std::string gebruiker_weg();

// The failure-store key of a typed login name.
std::string aanmeld_sleutel(const std::string& pad, std::string_view login);

// The users, roles and support access, in their own files.
Uitkomst<Json> gebruikers_lijst(Db& db);
Uitkomst<Json> gebruiker_opslaan(const OnderSlot& slot, const std::string& pad, const Aanroeper& wie, const Json& args);
Uitkomst<Json> gebruiker_verwijderen(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args);
Uitkomst<Json> rol_opslaan(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args);
Uitkomst<Json> rol_verwijderen(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args);
// Nothing, or the last-administrator message (or a database error text).
std::optional<std::string> laatste_beheerder_bewaken(Db& db);
// Whether an active administrator remains (or no user is active at all).
Uitkomst<bool> beheerder_blijft(Db& db);

Uitkomst<Json> support_uitdaging(const Klok& klok, const std::string& pad, const Aanroeper& wie);
// `sleutel`: the maker's Ed25519 public key (32 bytes); without one every reply code is refused.
Uitkomst<Json> support_aanmelden(const Klok& klok, const std::optional<std::array<std::uint8_t, 32>>& sleutel, Db& db,
                                 const std::string& pad, const Aanroeper& wie, const Json& args);
// The maker's key as this program was built with it (the build setting VZ_SUPPORT_SLEUTEL).
std::optional<std::array<std::uint8_t, 32>> support_sleutel_van_bouw();
// Forgets the challenges loaded from side files (a restart, for tests).
void support_uitdagingen_vergeten();

Uitkomst<Json> wachtwoord_herstellen(const Klok& klok, const OnderSlot& slot, const std::string& pad,
                                     const Aanroeper& wie, const Json& args);

// A JSON text argument, or "" when missing or not text.
std::string tekst_arg(const Json& args, std::string_view sleutel);

}  // namespace vz
