// The pieces of a browser sign-in (OAuth 2.0 authorization code with PKCE) that return to
// this computer: the verifier, challenge and state, the reading of the return's query, and
// the listener on 127.0.0.1 that waits for the browser's return. The bank link and the
// calendar link share them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// The texts both browser links show alike.
inline constexpr Drietal AANMELDING_LOOPT{"Het koppelen loopt al; maak het inloggen af in de browser.",
                                          "Linking is already in progress; finish signing in in the browser.",
                                          "Das Verbinden läuft bereits; schließen Sie die Anmeldung im Browser ab."};
inline constexpr Drietal AANMELDING_GEANNULEERD{"Koppelen geannuleerd.", "Linking cancelled.",
                                                "Verbinden abgebrochen."};
// The answer page after an error, and the line under both headings.
inline constexpr Drietal AANMELDING_KOP_NIET{"Niet gekoppeld", "Not linked", "Nicht verbunden"};
inline constexpr Drietal AANMELDING_PAGINATEKST{
    "Je kunt dit venster sluiten en terug naar VELDORIX ZEV gaan.",
    "You can close this window and go back to VELDORIX ZEV.",
    "Sie können dieses Fenster schließen und zu VELDORIX ZEV zurückkehren."};

// PKCE (S256): the challenge of a verifier, URL-safe Base64 of its SHA-256 without padding.
std::string pkce_uitdaging(std::string_view verifier);
// URL-safe Base64 without padding of n secure random bytes (48 for a verifier, 24 for a state).
Uitkomst<std::string> willekeurig_url_veilig(std::size_t n);

// One key or value of a query: "+" is a blank, "%" with two hex digits that byte, any other
// "%" stays; the bytes read as UTF-8 (invalid sequences become U+FFFD).
std::string procent_decoderen(std::string_view tekst);
// The query of a request target (after the first "?"): pieces with a "=" give key and value,
// decoded; a later key replaces an earlier one.
std::map<std::string, std::string> query_lezen(std::string_view target);

// What the browser brought back with the right state: a code, or the provider's error.
struct Terugkeer {
    bool fout = false;
    std::string waarde = {};
};

// The listener on 127.0.0.1 for the browser's return. It answers every request itself: a
// request without the right `state` gets 404, one with it but with neither an `error` nor a
// non-empty `code` gets 400 (both keep the wait going); an `error` (any value) or a code gets
// the answer page and is handed to the waiting thread. Only the first return counts.
class Lusluisteraar {
public:
    // The body of the answer page (text/html; charset=utf-8); `fout` after an error return.
    // Called on the listener's own thread: it must not depend on the thread's language.
    using Pagina = std::function<std::string(bool fout)>;

    Lusluisteraar(std::string state, Pagina pagina);
    ~Lusluisteraar();  // stops listening
    Lusluisteraar(const Lusluisteraar&) = delete;
    Lusluisteraar& operator=(const Lusluisteraar&) = delete;

    // Listens on 127.0.0.1:poort (0: a free port the system chooses). The port that listens,
    // or the system's error text.
    Uitkomst<std::uint16_t> starten(std::uint16_t poort);
    // The return once it came, waiting at most that long for it.
    std::optional<Terugkeer> wachten(std::chrono::milliseconds hoogstens);
    // The code the browser brought back, waiting in passes of at most `ronde`. Before each
    // pass `onderbreking` is asked: a text it gives (a cancel, a deadline) ends the wait as the
    // failure. The provider's error "access_denied" gives `geweigerd`, any other error
    // `andere_fout` with the error in {f}, both in the thread's language.
    Uitkomst<std::string> code_afwachten(std::chrono::milliseconds ronde,
                                         const std::function<std::optional<std::string>()>& onderbreking,
                                         const Drietal& geweigerd, const Drietal& andere_fout);

private:
    struct Binnen;
    std::unique_ptr<Binnen> b_;
};

}  // namespace vz
