/*
 * Turns passwords into self-describing PBKDF2 texts, checks passwords against them, and works out
 * how long to wait after repeated wrong tries. A check takes salt, iteration count and key length
 * from the stored text, so changing the constants for new hashes leaves existing ones usable. The
 * wrong-try counts live in one map in memory and end with the process. The store only reports a
 * wait; holding back the try, registering a failure and clearing the key are up to the caller.
 */
#include "gebruikers/wachtwoord.h"

#include <charconv>
#include <mutex>
#include <unordered_map>

#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

// Far beyond any real setting (the default is 600000) yet small enough that a damaged or
// hostile text cannot keep a sign-in busy for minutes.
constexpr std::uint32_t MAX_RONDES = 10'000'000;

constexpr Drietal TE_KORT{"Een wachtwoord heeft minstens {n} tekens.", "A password has at least {n} characters.",
                          "Ein Passwort hat mindestens {n} Zeichen."};
constexpr Drietal TE_VAAK{"Te vaak een verkeerd wachtwoord. Probeer het over {s} seconden opnieuw.",
                          "Wrong password too often. Try again in {s} seconds.",
                          "Zu oft ein falsches Passwort. Versuchen Sie es in {s} Sekunden erneut."};

// `laatst` moves with each failure, so a failure during a wait starts the next wait from that
// moment.
struct Fouten {
    std::uint32_t aantal = 0;
    std::chrono::steady_clock::time_point laatst{};
};
// Guards the map below: each function that touches the map holds this lock while it does.
std::mutex fouten_mutex;
std::unordered_map<std::string, Fouten>& foutenopslag() {
    static std::unordered_map<std::string, Fouten> m;
    return m;
}

}  // namespace

std::optional<std::string> wachtwoord_eisen(std::string_view wachtwoord) {
    if (tekens_tellen(wachtwoord) >= MIN_WACHTWOORD) return std::nullopt;
    return tekst_format(TE_KORT, {{"n", std::to_string(MIN_WACHTWOORD)}});
}

// The salt is drawn anew on each call, so hashing one password twice gives two different texts,
// and only wachtwoord_verifieren can compare them. The length adds up as 13 + 6 + 24 + 44
// characters plus three separators, which is 90.
std::string wachtwoord_hashen(std::string_view wachtwoord) {
    std::uint8_t zout[16];
    if (!willekeurige_bytes(zout)) willekeur(1);  // stops the program with its message
    auto sleutel = pbkdf2_sha256(wachtwoord, zout, WACHTWOORD_RONDES, 32);
    return "pbkdf2-sha256$" + std::to_string(WACHTWOORD_RONDES) + "$" + base64_coderen(std::span(zout)) + "$" +
           base64_coderen(std::span<const std::uint8_t>(sleutel));
}

bool wachtwoord_verifieren(std::string_view wachtwoord, std::string_view opgeslagen) {
    std::string_view velden[4];
    std::size_t n = 0, begin = 0;
    // Runs one step past the last character, so that the end of the text closes the last field as
    // a "$" would. A fifth field is refused before it is stored, because `velden` has room for
    // four.
    for (std::size_t i = 0; i <= opgeslagen.size(); ++i) {
        if (i == opgeslagen.size() || opgeslagen[i] == '$') {
            if (n == 4) return false;
            velden[n++] = opgeslagen.substr(begin, i - begin);
            begin = i + 1;
        }
    }
    if (n != 4 || velden[0] != "pbkdf2-sha256") return false;
    std::string_view r = velden[1];
    // from_chars accepts no plus sign, so one is dropped first: "+600000" reads as 600000, while
    // "++600000" fails the digit check.
    if (r.starts_with('+')) r.remove_prefix(1);
    if (r.empty()) return false;
    for (char c : r)
        if (c < '0' || c > '9') return false;
    std::uint32_t rondes = 0;
    auto [p, ec] = std::from_chars(r.data(), r.data() + r.size(), rondes);
    if (ec != std::errc{} || p != r.data() + r.size() || rondes == 0 || rondes > MAX_RONDES) return false;
    auto zout = base64_decoderen(velden[2]);
    auto sleutel = base64_decoderen(velden[3]);
    // An empty salt or key would make any password (or every password) match.
    if (!zout || !sleutel || zout->empty() || sleutel->empty() || sleutel->size() > 1024) return false;
    // Deriving as many bytes as the stored key has keeps both sides of the comparison equally
    // long.
    auto afgeleid = pbkdf2_sha256(wachtwoord, *zout, rondes, sleutel->size());
    return gelijk_constante_tijd(afgeleid, *sleutel);
}

// The first call pays for a full hash; later calls return the same text. Initialising a local
// static is thread-safe, so simultaneous first calls share one result.
const std::string& dummy_hash() {
    static const std::string h = wachtwoord_hashen("vz-dummy-wachtwoord-24tk");
    return h;
}

void fout_registreren(const Klok& klok, const std::string& sleutel) {
    auto nu = klok.nu_monotoon();
    std::lock_guard l(fouten_mutex);
    // An unknown key gets a zeroed entry here, so its first failure counts as 1.
    auto& f = foutenopslag()[sleutel];
    ++f.aantal;
    f.laatst = nu;
}

std::optional<std::chrono::nanoseconds> wachttijd_na_fouten(const Klok& klok, const std::string& sleutel) {
    auto nu = klok.nu_monotoon();
    Fouten f;
    {
        std::lock_guard l(fouten_mutex);
        auto it = foutenopslag().find(sleutel);
        if (it == foutenopslag().end()) return std::nullopt;
        f = it->second;
    }
    if (f.aantal <= 4) return std::nullopt;
    // Failure 5 gives 30 << 0 = 30 s, failures 6 to 8 give 60, 120 and 240 s. From 9 on the fixed
    // 300 s applies, which also keeps the shift small however high the count gets.
    std::chrono::seconds wacht = f.aantal >= 9 ? std::chrono::seconds(300) : std::chrono::seconds(30 << (f.aantal - 5));
    auto verstreken = nu - f.laatst;
    // A wait that has passed leaves the count alone: after the 30 s of failure 5, one more failure
    // makes 6 and costs 60 s.
    if (verstreken > wacht) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(wacht - verstreken);
}

void fouten_wissen(const std::string& sleutel) {
    std::lock_guard l(fouten_mutex);
    foutenopslag().erase(sleutel);
}

std::string te_vaak_fout_melding(std::int64_t seconden) {
    // The whole seconds passed in by wacht_melding are cut down, hence the extra one: with 29.4 s
    // to go it passes 29 and the text says 30.
    return tekst_format(TE_VAAK, {{"s", std::to_string(seconden + 1)}});
}

std::optional<std::string> wacht_melding(const Klok& klok, const std::string& sleutel) {
    auto w = wachttijd_na_fouten(klok, sleutel);
    if (!w) return std::nullopt;
    return te_vaak_fout_melding(std::chrono::duration_cast<std::chrono::seconds>(*w).count());
}

void logboek_schrijven(Db& db, std::string_view wie, std::string_view werkplek, std::string_view gebeurtenis) {
    (void)db.uitvoeren("INSERT INTO gebruikerlogboek (Moment, Wie, Werkplek, Gebeurtenis) "
                       "VALUES (datetime('now', 'localtime'), ?1, ?2, ?3)",
                       wie, werkplek, gebeurtenis);
}

std::string login_sleutel(std::string_view login) {
    std::string s(witruimte_bijknippen(login));
    // Bytes outside A-Z stay as they are, so "JOSÉ" becomes "josÉ".
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace vz
