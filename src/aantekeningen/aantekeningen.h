// Customer notes: the note record, listing and search, the count for the customer card,
// saving with earlier versions, pinning, the trash and its purge.
//
// Every function works on the caller's connection under the database lock (the notes
// dispatcher holds it) and receives the vault key of the request, or none when the vault has
// no code: with a key, kind, title and text are stored sealed in `Geheim` and opened on
// reading; a sealed note read without a usable key fails with the locked message.
//
// Time stamps are SQLite's local time. `Gewijzigd` is also the changed-meanwhile stamp: a save
// always moves it forward, at least one second past the stamp it replaces, so two saves within
// one second never share a stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aantekeningen/aantekeningkluis.h"
#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Days a binned note stays in the trash before the purge removes it.
inline constexpr int PRULLENBAK_DAGEN = 30;
// At most this many notes in one listing.
inline constexpr std::size_t LIJST_MAX = 5000;

// The 17 result columns of one note, from `aantekeningen a LEFT JOIN klanten k`.
extern const std::string_view NOTITIE_KOLOMMEN;

// One note as the front end receives it, from a row of NOTITIE_KOLOMMEN. `schoon` is a memo
// known to be in the rijk form (rijk_schoon's output): when the note's text is that memo,
// its plain text is made from it without cleaning the text once more.
Uitkomst<Json> aantekening_json(const Stmt& rij, const KluisSleutel* sleutel, const std::string* schoon = nullptr);
// One note by id, binned or not; none when there is no such note.
Uitkomst<std::optional<Json>> aantekening_lezen(Db& db, std::int64_t id, const KluisSleutel* sleutel,
                                                const std::string* schoon = nullptr);

// The folded form of a search text or a kind: full lower case, then the Latin-1 accents off
// (à..å a, ç c, è..ë e, ì..ï i, ñ n, ò..ö ø o, ù..ü u, ý ÿ y) and U+00A0 as a space.
std::string zoekvorm(std::string_view s);

// The listing `aantekeningen` {klantId?, van?, tot?, soort?, zoek?, prullenbak?}.
Uitkomst<Json> aantekeningen_lijst(Db& db, const Json& args, const KluisSleutel* sleutel);
// {aantal, laatste} of a customer's notes in use; sealed notes count like open ones.
Uitkomst<Json> aantekeningen_telling(Db& db, std::int64_t klant);

// Saving: the note as it now stands with `nieuw` and `gewijzigdNu`.
Uitkomst<Json> aantekening_opslaan(Db& db, const Json& args, std::string_view wie, const KluisSleutel* sleutel);
// The earlier versions of a note, newest first ([] for an unknown id).
Uitkomst<Json> aantekening_versies(Db& db, std::int64_t id, const KluisSleutel* sleutel);
Uitkomst<Json> aantekening_vastzetten(Db& db, std::int64_t id, bool aan, const KluisSleutel* sleutel);
// To the trash: {id, klantId} (klantId null for a note that is gone).
Uitkomst<Json> aantekening_verwijderen(Db& db, std::int64_t id, const std::optional<std::string>& gewijzigd,
                                       std::string_view wie, const KluisSleutel* sleutel);
// Out of the trash: the note.
Uitkomst<Json> aantekening_terugzetten(Db& db, std::int64_t id, std::string_view wie, const KluisSleutel* sleutel);

// Which binned notes go for good, and what the audit log says of each.
struct WisKeuze {
    std::optional<std::int64_t> aantekening;
    std::optional<std::int64_t> klant;
    std::string actie;  // "definitief", or "opgeruimd" (only notes binned more than 30 days ago)
    std::string wie;    // empty for the automatic purge
};
// Deletes the chosen binned notes (their versions and links go by cascade) with an audit row
// each, all or nothing, with secure_delete on; the customers of the deleted notes, each once.
Uitkomst<std::vector<std::int64_t>> aantekeningen_wissen(Db& db, const WisKeuze& keuze);
// The automatic purge of notes binned more than 30 days ago (nothing happens when none is due).
Uitkomst<void> aantekeningen_opruimen(Db& db);

}  // namespace vz
