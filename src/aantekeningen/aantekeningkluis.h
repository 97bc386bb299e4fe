// The notes vault: the one settings row, the keys, the sealed form of a note's content, the
// check of a code with its wrong-code wait, the table of opened vaults with automatic locking,
// the access per workstation, and the writer of the notes audit log.
//
// Keys. A random vault key (32 bytes) seals the kind, title and text of every note and
// version. It is stored only wrapped: once under the code key (PBKDF2-HMAC-SHA256 over the
// code, salt `Zout`, `Iteraties` rounds) in `Sleutel`, once under the recovery key (the same
// over the normalised recovery code, salt `HerstelZout`) in `Herstel`. Every sealed blob is
// nonce ‖ ciphertext ‖ tag (kern/crypto.h `versleutelen`), under one of three fixed labels as
// associated data, so a blob made for one role never opens in another.
//
// Process-wide state, in memory only (a restart locks every vault and forgets wrong codes), for
// the reason given in src/README.md:
//   opened vaults   database path U+0001 session -> (vault key, last use), behind its own mutex
//   wrong codes     database path -> (count, moment of the last wrong code), behind another
// Each mutex is held for one lookup or update, never both at once, never during key
// derivation or database work. The database state lock may be held when they are taken.
//
// Moments are taken from a clock that keeps running while the computer sleeps
// (CLOCK_BOOTTIME): a suspended laptop must not come back with its vault still open or its
// wrong-code wait still running. A test's fake clock (Klok::monotoon) takes its place.
//
// Keys live in KluisSleutel, which overwrites its bytes when it goes, so a key never lingers
// in freed memory: not in a removed table entry, not in a copy a caller dropped.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/crypto.h"
#include "kern/diensten.h"
#include "kern/dispatcher.h"
#include "kern/uitkomst.h"

namespace vz {

// Rounds of a new code; the least number of characters of a code.
inline constexpr std::uint32_t KLUIS_RONDES = 600000;
inline constexpr std::size_t KLUIS_MIN_CODE = 6;
// Wrong codes in a row before the wait, and the wait.
inline constexpr std::uint32_t KLUIS_FOUTEN_MAX = 5;
inline constexpr std::int64_t KLUIS_WACHT_SECONDEN = 30;

// The associated data of the three roles. Fixed for the life of every database.
inline constexpr std::string_view LABEL_SLEUTEL = "VELDORIX ZEV aantekeningen sleutel";  // 34 bytes
inline constexpr std::string_view LABEL_HERSTEL = "VELDORIX ZEV aantekeningen herstel";  // 34 bytes
inline constexpr std::string_view LABEL_NOTITIE = "VELDORIX ZEV aantekening";            // 24 bytes

// A 32-byte key that overwrites itself with zeros when it goes.
class KluisSleutel {
public:
    KluisSleutel() = default;
    explicit KluisSleutel(std::span<const std::uint8_t> bytes);  // exactly 32 bytes
    KluisSleutel(const KluisSleutel&) = default;
    KluisSleutel& operator=(const KluisSleutel&) = default;
    ~KluisSleutel();
    std::span<const std::uint8_t> bytes() const { return b_; }
    std::span<std::uint8_t> bytes() { return b_; }

private:
    std::array<std::uint8_t, CHACHA_SLEUTEL> b_{};
};

// Overwrites bytes that held a secret (a derived key, an opened vault key).
void geheim_wissen(std::span<std::uint8_t> b);

// The row `aantekeningbeveiliging` as read.
struct Beveiliging {
    std::optional<Json> Toegang;   // the stored array, or none (NULL: every workstation)
    std::int64_t Vergrendelen = 15;
    std::uint32_t Iteraties = KLUIS_RONDES;  // clamped to 1 .. 4294967295
    std::optional<Bytes> Zout, Sleutel, HerstelZout, Herstel;
    std::optional<std::string> Sinds;
    // The vault is sealed when `Sleutel` is set.
    bool verzegeld() const { return Sleutel.has_value(); }
    // The key columns, to tell whether the row changed between two reads.
    bool zelfde_sleutels(const Beveiliging& b) const {
        return Iteraties == b.Iteraties && Zout == b.Zout && Sleutel == b.Sleutel && HerstelZout == b.HerstelZout &&
               Herstel == b.Herstel;
    }
};

// The one row; "aantekeningbeveiliging ontbreekt" without it, else a database error's text.
Uitkomst<Beveiliging> kluis_beveiliging_lezen(Db& db);

// A caller is a workstation when its session holds a ':' anywhere (a workstation's requests
// carry "id:session"); everything else is the computer that holds the database.
bool is_werkplek(std::string_view sessie);
// May this caller use the notes: the computer itself always; a workstation when `Toegang` is
// NULL or lists an object whose "id" is exactly the text before the first ':'.
bool kluis_toegang(const Beveiliging& b, const Aanroeper& wie);

// A moment of the vault's clock: nanoseconds since boot, or the test's clock.
using KluisMoment = std::chrono::nanoseconds;
KluisMoment kluis_nu(const Klok& klok);

// The key this session holds for the database, with the automatic lock applied: none when
// the vault is not sealed, when the session holds none, or when its last use lies more than
// `Vergrendelen` minutes (1 at least) back; a kept key counts as used now. Every expired
// entry of this database is dropped (and wiped) on the way.
std::optional<KluisSleutel> kluis_sleutel_halen(const Beveiliging& b, std::string_view pad, const Aanroeper& wie,
                                                KluisMoment nu);
// This session has the vault open from now on (an existing entry is replaced).
void kluis_sleutel_bewaren(std::string_view pad, const Aanroeper& wie, const KluisSleutel& sleutel, KluisMoment nu);
// This session's entry goes.
void kluis_sleutel_vergeten(std::string_view pad, const Aanroeper& wie);
// Every session of the database loses its key.
void kluis_alles_sluiten(std::string_view pad);
// Every session of every database whose automatic lock time has passed loses its key now,
// also when it never asks again: the program's event pump calls it at least every half minute,
// so that no key stays in memory much past the moment its vault locked itself.
void kluis_verlopen_vergeten(KluisMoment nu);
// The number of opened vaults over all databases and sessions (tests).
std::size_t kluis_open_aantal();

// Checks the code (when given, also empty) or else the recovery code, with the wrong-code
// wait of the database: the vault key, or "Te vaak een verkeerde code. …" (the attempt not
// examined), "Deze code klopt niet." or "Deze herstelcode klopt niet.". Derives one key; call
// it without the database lock. The clock is read for the wait and for a wrong code.
Uitkomst<KluisSleutel> kluis_foute_code_rem(const Beveiliging& b, std::string_view pad,
                                            const std::optional<std::string>& code,
                                            const std::optional<std::string>& herstelcode, const Klok& klok);
// Forgets the wrong-code series of a database (tests).
void kluis_fouten_vergeten(std::string_view pad);

// A new recovery code "XXXX-XXXX-XXXX-XXXX-XXXX" from 31 symbols (no I, L, O, 0, 1), or
// "geen willekeur beschikbaar".
Uitkomst<std::string> herstelcode_maken();
// Only ASCII letters and digits, a-z made A-Z.
std::string herstelcode_normaliseren(std::string_view code);

// PBKDF2-HMAC-SHA256, 32 bytes: the key of a code or a normalised recovery code.
KluisSleutel kluis_afleiden(std::string_view geheim, std::span<const std::uint8_t> zout, std::uint32_t rondes);
// The vault key wrapped under a code or recovery key and the role's label.
Uitkomst<Bytes> kluis_inpakken(const KluisSleutel& afgeleid, std::string_view label, const KluisSleutel& kluissleutel);
// The vault key from a wrapped blob, or none (wrong key, damaged, not 32 bytes).
std::optional<KluisSleutel> kluis_uitpakken(const KluisSleutel& afgeleid, std::string_view label,
                                            std::span<const std::uint8_t> ingepakt);

// The content of a note: kind, title, text.
struct NotitieInhoud {
    std::string soort, titel, tekst;
};

// The sealed content: {"s", "t", "x"} as compact JSON, sealed under the note label.
Uitkomst<Bytes> aantekening_versleutelen(const KluisSleutel& sleutel, std::string_view soort, std::string_view titel,
                                         std::string_view tekst);
// The same under a nonce of 12 bytes that the caller drew from the secure random source (a
// rewrite of many rows draws all its nonces at once).
Uitkomst<Bytes> aantekening_versleutelen(const KluisSleutel& sleutel, std::span<const std::uint8_t> nonce,
                                         std::string_view soort, std::string_view titel, std::string_view tekst);
// The content of a sealed blob, or none (short, wrong key, damaged, not JSON); a member that
// is missing or not a text is empty.
std::optional<NotitieInhoud> aantekening_ontsleutelen(const KluisSleutel& sleutel, std::span<const std::uint8_t> blob);
// The content of a note or version row whose kind, title and text stand in the columns
// `eerste` .. `eerste` + 2 and whose `Geheim` stands in `geheim`: the plain columns when it is
// NULL, else opened with the key; without a key or when it does not open, the locked message.
Uitkomst<NotitieInhoud> aantekening_rij_ontsleutelen(const Stmt& rij, int eerste, int geheim,
                                                     const KluisSleutel* sleutel);

// "De aantekeningen zijn vergrendeld. Vul de code in om verder te gaan." in the thread's language.
std::string kluis_vergrendeld_tekst();

// One row of the audit log, stamped with the database's local time.
Uitkomst<void> aantekeninglogboek_schrijven(Db& db, std::string_view wie, std::string_view actie,
                                            std::optional<std::int64_t> aantekening,
                                            std::optional<std::int64_t> klant, std::string_view info);
// The database's local time "%Y-%m-%d %H:%M:%S".
Uitkomst<std::string> lokale_tijd_aantekeningen(Db& db);

}  // namespace vz
