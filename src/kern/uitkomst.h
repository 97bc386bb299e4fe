// The one error shape of the back end.
//
// Every operation that can fail returns Uitkomst<T>: the value, or a Fout. A Fout is the one
// message text in the language of the request (already chosen and filled), which travels
// unchanged to the screen, and beside it the kind of failure (Foutsoort), which is what code
// decides by. There is no second error channel: exceptions do not cross a handler, and no
// code reads a failure's text to learn what happened.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

namespace vz {

// nlohmann's default object keeps its keys in byte order, which every answer, change
// notice and version-stamp input relies on.
using Json = nlohmann::json;

// The kinds of failure, a closed set. Choose by what the caller can do about it, not by the
// module that failed:
enum class Foutsoort : std::uint8_t {
    // The request itself is wrong: an argument missing or of the wrong type, a value the user
    // typed that a rule refuses (an empty name, a date that is no date, an amount out of
    // range). Asking again unchanged fails again; the text names what to mend.
    ongeldig,
    // What the request names is not there (any more): a customer, document, file or record
    // by that number or name.
    niet_gevonden,
    // The request clashes with the data as it stands now: someone else changed the record or
    // holds it open, the number or name is taken, a unique or check rule of the file refuses
    // the combination. Looking again and retrying can succeed.
    conflict,
    // The system's rules or state say no, although the request is well formed: no right to
    // do it, a module switched off, a closed period, an action the record's state forbids.
    // Also the kind of a failure nobody typed more precisely.
    geweigerd,
    // The caller must sign in (again) before anything else: the session is unknown, expired
    // or signed out. The text keeps its wire prefix "NIET_AANGEMELD: " where one is given.
    niet_aangemeld,
    // The disk or the file failed under the request: the disk is full, a write or read
    // failed, the database file is damaged. The user's data is as before the request.
    opslag,
    // An outside service did not answer in time, could not be reached or refused: a bank, a
    // mail server, the shop, the Peppol access point, the maker's service, the browser that
    // makes PDFs.
    buitendienst,
    // A fault of the program: an escaped exception, a broken invariant, an impossible state.
    // The user cannot mend it; a crash report has been or should be made.
    fout,
    // Nothing more works on this database until the program is started again: a fault of the
    // program inside the database state lock left it poisoned (kern/slot.h). The screen says
    // so once, with a button that starts the program again.
    herstart,
};

// What failed under a Foutsoort::opslag, where the user's text must say it: the disk is full
// (SQLITE_FULL, ENOSPC), the disk reported a read or write error (SQLITE_IOERR_*, EIO), or the
// database file is damaged (SQLITE_CORRUPT, SQLITE_NOTADB). `geen` for every other failure.
// The database layer sets it where SQLite gives the code; it travels with the Fout, so that a
// caller that meets the failure through a rollback (which overwrites SQLite's own last
// error) can still tell the disk from the input.
enum class Opslagdetail : std::uint8_t { geen, vol, schrijffout, schade };

// The kind's name as it travels beside the text on the wire ("ongeldig", "niet_gevonden",
// ...); the same in every language.
std::string_view foutsoort_naam(Foutsoort s);
// The kind for a wire name; an unknown or missing name (an older peer) gives nothing.
std::optional<Foutsoort> foutsoort_uit_naam(std::string_view naam);

// A failure: its text, which is the string itself so that every place that shows, joins or
// passes on a message keeps working, and its kind. A text joined into a new one is a plain
// string again: say its kind again with fout(tekst, f.soort) where it matters.
class Fout : public std::string {
public:
    Fout() = default;
    // Deliberately implicit: every message text that is returned as a failure becomes one.
    Fout(std::string tekst, Foutsoort s = Foutsoort::geweigerd) : std::string(std::move(tekst)), soort(s) {}
    Fout(const char* tekst, Foutsoort s = Foutsoort::geweigerd) : std::string(tekst), soort(s) {}

    const std::string& tekst() const { return *this; }

    Foutsoort soort = Foutsoort::geweigerd;
    Opslagdetail opslag = Opslagdetail::geen;
};

template <class T>
using Uitkomst = std::expected<T, Fout>;

// An Uitkomst<void> that succeeded.
inline Uitkomst<void> gelukt() { return {}; }

// The failure side, for `return fout("...")` and `return fout("...", Foutsoort::ongeldig)`.
inline std::unexpected<Fout> fout(std::string tekst, Foutsoort soort = Foutsoort::geweigerd) {
    return std::unexpected<Fout>(Fout(std::move(tekst), soort));
}
inline std::unexpected<Fout> fout(const char* tekst, Foutsoort soort = Foutsoort::geweigerd) {
    return std::unexpected<Fout>(Fout(tekst, soort));
}
// Passing a failure on keeps its kind.
inline std::unexpected<Fout> fout(Fout f) { return std::unexpected<Fout>(std::move(f)); }
// A new text for a failure met on the way (`fout_als("Btw: " + e, e)`): the kind and the
// storage detail of `zoals` stay.
inline Fout zelfde_soort(std::string tekst, const Fout& zoals) {
    Fout f(std::move(tekst), zoals.soort);
    f.opslag = zoals.opslag;
    return f;
}
inline std::unexpected<Fout> fout_als(std::string tekst, const Fout& zoals) {
    return std::unexpected<Fout>(zelfde_soort(std::move(tekst), zoals));
}

}  // namespace vz
