/*
 * Turns a typed code into the vault key, holds that key in memory per database and session, and
 * seals or opens note contents with it. kluis_beveiliging_lezen reads the settings row, and
 * kluis_foute_code_rem derives a key from the code and tries to unwrap the vault key stored there.
 * The caller hands the result to kluis_sleutel_bewaren; later calls get a copy through
 * kluis_sleutel_halen, which also applies the automatic lock. The aantekening functions take that
 * key as an argument and touch neither table. Opened keys and wrong-code counts are process-wide,
 * each table behind its own mutex.
 */
#include "aantekeningen/aantekeningkluis.h"

#include <openssl/crypto.h>
#include <time.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "kern/jsontekst.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal VERGRENDELD{"De aantekeningen zijn vergrendeld. Vul de code in om verder te gaan.",
                              "The notes are locked. Enter the code to continue.",
                              "Die Notizen sind gesperrt. Geben Sie den Code ein, um fortzufahren."};
// kluis_foute_code_rem fills {s}, so the placeholder has to stay in all three languages.
constexpr Drietal TE_VAAK{"Te vaak een verkeerde code. Probeer het over {s} seconden opnieuw.",
                          "Wrong code too many times. Try again in {s} seconds.",
                          "Zu oft ein falscher Code. Versuchen Sie es in {s} Sekunden erneut."};
constexpr Drietal CODE_FOUT{"Deze code klopt niet.", "This code is not correct.", "Dieser Code ist nicht korrekt."};
constexpr Drietal HERSTEL_FOUT{"Deze herstelcode klopt niet.", "This recovery code is not correct.",
                               "Dieser Wiederherstellungscode ist nicht korrekt."};

// Each symbol must be a capital ASCII letter or a digit: herstelcode_normaliseren drops other
// characters, and a code holding one would lose it before its key is derived.
constexpr std::string_view SYMBOLEN = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr char SCHEIDING = '\x01';

std::span<const std::uint8_t> label_bytes(std::string_view l) { return bytes_van(l); }

struct Open {
    KluisSleutel sleutel;
    KluisMoment laatst{};
    // The database's automatic lock time, as its last lookup read it (until then the longest
    // that can be set): the sweep without a database at hand goes by it.
    KluisMoment grens = std::chrono::minutes(480);
};

// The count starts at 1 with the first wrong code, and a right code removes the whole entry.
// laatst is the moment from which the wait is measured.
struct Fouten {
    std::uint32_t aantal = 0;
    KluisMoment laatst{};
};

std::mutex sleutels_mutex;
// Returns a bare reference without locking. Hold sleutels_mutex for as long as the reference or an
// iterator into the table is in use.
std::unordered_map<std::string, Open>& kluis_sleutels() {
    static std::unordered_map<std::string, Open> t;
    return t;
}

std::mutex fouten_mutex;
std::unordered_map<std::string, Fouten>& kluis_fouten() {
    static std::unordered_map<std::string, Fouten> t;
    return t;
}

// The separator closes the path, so a prefix search for "a.db" cannot also hit the sessions of
// "a.db2". kluis_sleutel_halen and kluis_alles_sluiten rely on this when they erase by prefix.
std::string voorvoegsel(std::string_view pad) {
    std::string k(pad);
    k += SCHEIDING;
    return k;
}

std::string sleutel_tekst(std::string_view pad, const Aanroeper& wie) { return voorvoegsel(pad) + wie.sessie; }

// Keeps NULL apart from an empty blob. Beveiliging::verzegeld looks only at presence, so the
// difference decides whether the vault counts as sealed.
std::optional<Bytes> blob_optie(const Stmt& s, int c) {
    if (s.is_null(c)) return std::nullopt;
    return s.blob(c);
}

}  // namespace

// Copies at most 32 bytes and reports nothing: shorter input leaves zeros at the end, longer input
// is cut. A caller with bytes of uncertain length has to check the size first, as kluis_uitpakken
// does.
KluisSleutel::KluisSleutel(std::span<const std::uint8_t> bytes) {
    std::copy_n(bytes.begin(), std::min(bytes.size(), b_.size()), b_.begin());
}

KluisSleutel::~KluisSleutel() { geheim_wissen(b_); }

void geheim_wissen(std::span<std::uint8_t> b) {
    // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is not
    // read again.
    if (!b.empty()) OPENSSL_cleanse(b.data(), b.size());
}

std::string kluis_vergrendeld_tekst() { return std::string(tekst(VERGRENDELD)); }

Uitkomst<Beveiliging> kluis_beveiliging_lezen(Db& db) {
    auto s = db.prepare(
        "SELECT Toegang, Vergrendelen, Iteraties, Zout, Sleutel, HerstelZout, Herstel, Sinds FROM "
        "aantekeningbeveiliging WHERE ID = 1");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout("aantekeningbeveiliging ontbreekt");
    Beveiliging b;
    // On NULL, Toegang stays without a value, which kluis_toegang takes as every workstation. An
    // empty array means the opposite, so the two must not be merged.
    if (!s->is_null(0)) {
        // The column's CHECK holds it to a JSON array; a value that still does not read is
        // taken as an empty list, which admits no workstation (never as "everyone").
        Json t = Json::parse(s->tekst_zicht(0), nullptr, false);
        b.Toegang = t.is_array() ? std::move(t) : Json::array();
    }
    b.Vergrendelen = s->geheel(1);
    const std::int64_t it = s->geheel(2);
    // Clamped before the cast, which would otherwise wrap: 4294967296 would become 0 rounds. Here
    // 0 and -5 become 1, and 5000000000 becomes 4294967295.
    b.Iteraties = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(it, 1, std::numeric_limits<std::uint32_t>::max()));
    b.Zout = blob_optie(*s, 3);
    b.Sleutel = blob_optie(*s, 4);
    b.HerstelZout = blob_optie(*s, 5);
    b.Herstel = blob_optie(*s, 6);
    b.Sinds = s->tekst_optie(7);
    return b;
}

bool is_werkplek(std::string_view sessie) { return sessie.find(':') != std::string_view::npos; }

// Follows the same ':' rule as is_werkplek, so change both together. Session "ab12:x:y" gives the
// id "ab12"; ":x" gives an empty id, which matches only an entry whose "id" is the empty string.
// The comparison is exact, including case.
bool kluis_toegang(const Beveiliging& b, const Aanroeper& wie) {
    const auto p = wie.sessie.find(':');
    if (p == std::string::npos) return true;
    if (!b.Toegang) return true;
    const std::string_view werkplek = std::string_view(wie.sessie).substr(0, p);
    for (const auto& e : *b.Toegang) {
        if (!e.is_object()) continue;
        auto it = e.find("id");
        // The type is tested first because get_ref throws when the value is not a string.
        if (it != e.end() && it->is_string() && it->get_ref<const std::string&>() == werkplek) return true;
    }
    return false;
}

KluisMoment kluis_nu(const Klok& klok) {
    if (klok.monotoon) return klok.monotoon().time_since_epoch();
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Returns a copy, so the caller can go on using the key after the mutex is released, even if
// another thread closes the vault meanwhile.
std::optional<KluisSleutel> kluis_sleutel_halen(const Beveiliging& b, std::string_view pad, const Aanroeper& wie,
                                                KluisMoment nu) {
    if (!b.verzegeld()) return std::nullopt;
    // The limit comes from the row just read, so a shorter lock time applies at once to every
    // entry of this database. With 15 minutes, an entry last used exactly 15 minutes ago is still
    // kept; one nanosecond more and it goes.
    const KluisMoment grens = std::chrono::minutes(std::max<std::int64_t>(b.Vergrendelen, 1));
    const std::string eigen = sleutel_tekst(pad, wie);
    const std::string voor = voorvoegsel(pad);
    std::lock_guard slot(sleutels_mutex);
    auto& t = kluis_sleutels();
    // Sessions that never come back must not keep their key in memory: every expired entry
    // of this database goes now, the caller's own included.
    std::erase_if(t, [&](const auto& e) { return e.first.starts_with(voor) && nu - e.second.laatst > grens; });
    auto it = t.find(eigen);
    if (it == t.end()) return std::nullopt;
    // Each successful lookup restarts the lock time. The limit is stored as well, because
    // kluis_verlopen_vergeten has no row to read it from.
    it->second.laatst = nu;
    it->second.grens = grens;
    return it->second.sleutel;
}

void kluis_verlopen_vergeten(KluisMoment nu) {
    std::lock_guard slot(sleutels_mutex);
    std::erase_if(kluis_sleutels(), [&](const auto& e) { return nu - e.second.laatst > e.second.grens; });
}

std::size_t kluis_open_aantal() {
    std::lock_guard slot(sleutels_mutex);
    return kluis_sleutels().size();
}

void kluis_sleutel_bewaren(std::string_view pad, const Aanroeper& wie, const KluisSleutel& sleutel, KluisMoment nu) {
    std::lock_guard slot(sleutels_mutex);
    // Replacing an entry also puts its grens back to the 480-minute default, until the next
    // kluis_sleutel_halen stores the database's own limit.
    kluis_sleutels().insert_or_assign(sleutel_tekst(pad, wie), Open{sleutel, nu});
}

void kluis_sleutel_vergeten(std::string_view pad, const Aanroeper& wie) {
    std::lock_guard slot(sleutels_mutex);
    kluis_sleutels().erase(sleutel_tekst(pad, wie));
}

void kluis_alles_sluiten(std::string_view pad) {
    const std::string voor = voorvoegsel(pad);
    std::lock_guard slot(sleutels_mutex);
    std::erase_if(kluis_sleutels(), [&](const auto& e) { return e.first.starts_with(voor); });
}

KluisSleutel kluis_afleiden(std::string_view geheim, std::span<const std::uint8_t> zout, std::uint32_t rondes) {
    Bytes k = pbkdf2_sha256(geheim, zout, rondes, CHACHA_SLEUTEL);
    KluisSleutel uit(k);
    // uit has its own copy by now, and the plain buffer does not go through KluisSleutel's wiping
    // destructor, so it is wiped by hand.
    geheim_wissen(k);
    return uit;
}

Uitkomst<Bytes> kluis_inpakken(const KluisSleutel& afgeleid, std::string_view label, const KluisSleutel& kluissleutel) {
    return versleutelen(afgeleid.bytes(), label_bytes(label), kluissleutel.bytes());
}

std::optional<KluisSleutel> kluis_uitpakken(const KluisSleutel& afgeleid, std::string_view label,
                                            std::span<const std::uint8_t> ingepakt) {
    auto open = ontsleutelen(afgeleid.bytes(), label_bytes(label), ingepakt);
    if (!open) return std::nullopt;
    std::optional<KluisSleutel> uit;
    // The size is checked here because the KluisSleutel constructor would silently pad or cut. The
    // opened bytes are wiped below whether or not the size was right.
    if (open->size() == CHACHA_SLEUTEL) uit.emplace(*open);
    geheim_wissen(*open);
    return uit;
}

// Works in three steps: refuse while the wait runs, derive and unwrap without a lock, then clear
// or raise the count under the lock. No stored hash is compared: a code is right when the wrapped
// vault key opens under the key derived from it.
Uitkomst<KluisSleutel> kluis_foute_code_rem(const Beveiliging& b, std::string_view pad,
                                            const std::optional<std::string>& code,
                                            const std::optional<std::string>& herstelcode, const Klok& klok) {
    const std::string db_pad(pad);
    {
        const KluisMoment nu = kluis_nu(klok);
        std::lock_guard slot(fouten_mutex);
        auto it = kluis_fouten().find(db_pad);
        if (it != kluis_fouten().end() && it->second.aantal >= KLUIS_FOUTEN_MAX) {
            const auto verstreken = nu - it->second.laatst;
            const auto hele = std::chrono::duration_cast<std::chrono::seconds>(verstreken).count();
            // Whole elapsed seconds decide, and the remainder is rounded up so the message never
            // says 0. With a 30-second wait and 12.4 seconds gone, 17.6 remain, which is cut to 17
            // and shown as 18. A refused attempt does not change laatst, so asking again does not
            // lengthen the wait.
            if (hele < KLUIS_WACHT_SECONDEN) {
                const auto rest = std::chrono::seconds(KLUIS_WACHT_SECONDEN) - verstreken;
                const auto s = std::chrono::duration_cast<std::chrono::seconds>(rest).count() + 1;
                return fout(tekst_format(TE_VAAK, {{"s", std::to_string(s)}}));
            }
        }
    }
    // A given code wins, even an empty one or one sent along with a recovery code. With neither
    // given, an empty recovery code is tried.
    const bool via_code = code.has_value();
    const std::optional<Bytes>& zout = via_code ? b.Zout : b.HerstelZout;
    const std::optional<Bytes>& ingepakt = via_code ? b.Sleutel : b.Herstel;
    std::optional<KluisSleutel> gevonden;
    // When the salt or wrapped key is absent nothing is derived, but the attempt still counts as
    // wrong below.
    if (zout && ingepakt) {
        // The code is used byte for byte, while a recovery code is normalised, so its dashes,
        // spaces and letter case do not matter.
        std::string geheim = via_code ? *code : herstelcode_normaliseren(herstelcode.value_or(""));
        const KluisSleutel afgeleid = kluis_afleiden(geheim, *zout, b.Iteraties);
        geheim_wissen(std::span(reinterpret_cast<std::uint8_t*>(geheim.data()), geheim.size()));
        gevonden = kluis_uitpakken(afgeleid, via_code ? LABEL_SLEUTEL : LABEL_HERSTEL, *ingepakt);
    }
    if (gevonden) {
        std::lock_guard slot(fouten_mutex);
        kluis_fouten().erase(db_pad);
        return std::move(*gevonden);
    }
    // The clock is read again because the derivation takes time; the wait then runs from the end
    // of the attempt.
    const KluisMoment nu = kluis_nu(klok);
    {
        std::lock_guard slot(fouten_mutex);
        Fouten& f = kluis_fouten()[db_pad];
        // Starts a new series after a full one: 5 becomes 0 and then 1, so four more wrong codes
        // bring the next wait. Without this the count would stay at the maximum or above, and
        // every further wrong code would start a wait.
        if (f.aantal >= KLUIS_FOUTEN_MAX) f.aantal = 0;
        ++f.aantal;
        f.laatst = nu;
    }
    return fout(std::string(tekst(via_code ? CODE_FOUT : HERSTEL_FOUT)));
}

void kluis_fouten_vergeten(std::string_view pad) {
    std::lock_guard slot(fouten_mutex);
    kluis_fouten().erase(std::string(pad));
}

// One random byte picks one symbol, with a dash before positions 4, 8, 12 and 16, giving 24
// characters. A byte of 40 gives 40 % 31 = 9, which is 'K'. The dashes are for reading only:
// normalise the result before deriving a key from it, or it will not match at the check.
Uitkomst<std::string> herstelcode_maken() {
    std::array<std::uint8_t, 20> r{};
    if (!willekeurige_bytes(std::span<std::uint8_t>(r))) return fout("geen willekeur beschikbaar");
    std::string uit;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (i > 0 && i % 4 == 0) uit += '-';
        uit += SYMBOLEN[r[i] % SYMBOLEN.size()];
    }
    geheim_wissen(r);
    return uit;
}

// "abcd-2345 " becomes "ABCD2345". The ranges are compared directly, so the locale has no
// influence. Letters and digits outside SYMBOLEN, such as O or 0, are kept and simply make a code
// that does not match.
std::string herstelcode_normaliseren(std::string_view code) {
    std::string uit;
    for (char c : code) {
        if (c >= 'a' && c <= 'z')
            uit += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            uit += c;
    }
    return uit;
}

namespace {

// The plaintext of a note's content: the compact object {"s":…,"t":…,"x":…}.
std::string inhoud_json(std::string_view soort, std::string_view titel, std::string_view tekst) {
    std::string t;
    // The fixed parts take 22 bytes: 16 for braces, names, colons and commas, and 6 for the quotes
    // around the values. Escaped characters can still make the string grow. Keep the member order
    // in step with inhoud_snel_lezen, or each note falls back to the slower parser.
    t.reserve(soort.size() + titel.size() + tekst.size() + 24);
    t += "{\"s\":";
    json_tekst_schrijven(t, soort);
    t += ",\"t\":";
    json_tekst_schrijven(t, titel);
    t += ",\"x\":";
    json_tekst_schrijven(t, tekst);
    t += '}';
    return t;
}

// The content as this program writes it, {"s":…,"t":…,"x":…} compact and in that order, read
// without a general JSON reader (the listing opens every note); none for any other shape.
std::optional<NotitieInhoud> inhoud_snel_lezen(std::string_view t) {
    NotitieInhoud n;
    std::size_t i = 0;
    for (auto [sleutel, doel] : {std::pair{std::string_view("{\"s\":"), &n.soort},
                                 std::pair{std::string_view(",\"t\":"), &n.titel},
                                 std::pair{std::string_view(",\"x\":"), &n.tekst}}) {
        // substr stops at the end of the text, so cut-off content compares unequal instead of
        // being read past its end.
        if (t.substr(i, sleutel.size()) != sleutel) return std::nullopt;
        i += sleutel.size();
        if (!json_tekst_lezen(t, i, *doel)) return std::nullopt;
    }
    // The closing brace must be the last byte. For {"s":"a","t":"b","x":"c"}, 25 bytes long, i
    // stands at 24 here. Comparing the size first also keeps t[i] within the text.
    if (i + 1 != t.size() || t[i] != '}') return std::nullopt;
    return n;
}

}  // namespace

Uitkomst<Bytes> aantekening_versleutelen(const KluisSleutel& sleutel, std::string_view soort, std::string_view titel,
                                         std::string_view tekst) {
    return versleutelen(sleutel.bytes(), label_bytes(LABEL_NOTITIE), bytes_van(inhoud_json(soort, titel, tekst)));
}

Uitkomst<Bytes> aantekening_versleutelen(const KluisSleutel& sleutel, std::span<const std::uint8_t> nonce,
                                         std::string_view soort, std::string_view titel, std::string_view tekst) {
    // A nonce may not be used twice with the same key, since ChaCha20-Poly1305 then loses its
    // secrecy and its protection against forgery.
    auto dicht = chacha20poly1305_versleutelen(sleutel.bytes(), nonce, bytes_van(inhoud_json(soort, titel, tekst)),
                                               label_bytes(LABEL_NOTITIE));
    if (!dicht) return fout("versleutelen");
    Bytes uit;
    uit.reserve(nonce.size() + dicht->size());
    // The nonce goes in front, the layout aantekening_ontsleutelen expects from either overload. A
    // 25-byte content gives 12 + 25 + 16 = 53 bytes.
    uit.insert(uit.end(), nonce.begin(), nonce.end());
    uit.insert(uit.end(), dicht->begin(), dicht->end());
    return uit;
}

std::optional<NotitieInhoud> aantekening_ontsleutelen(const KluisSleutel& sleutel, std::span<const std::uint8_t> blob) {
    auto open = ontsleutelen(sleutel.bytes(), label_bytes(LABEL_NOTITIE), blob);
    if (!open) return std::nullopt;
    const std::string_view tekst(reinterpret_cast<const char*>(open->data()), open->size());
    if (auto snel = inhoud_snel_lezen(tekst)) return snel;
    // Parses without exceptions: invalid JSON gives a discarded value, which fails the is_object
    // test just as an array or a number does.
    Json j = Json::parse(open->begin(), open->end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto lid = [&](const char* k) {
        auto it = j.find(k);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return NotitieInhoud{lid("s"), lid("t"), lid("x")};
}

Uitkomst<NotitieInhoud> aantekening_rij_ontsleutelen(const Stmt& rij, int eerste, int geheim,
                                                     const KluisSleutel* sleutel) {
    // A row without sealed content needs no key, so it can be read with a null sleutel.
    if (rij.is_null(geheim)) return NotitieInhoud{rij.tekst(eerste), rij.tekst(eerste + 1), rij.tekst(eerste + 2)};
    if (sleutel) {
        const auto blob = rij.blob(geheim);
        if (auto inhoud = aantekening_ontsleutelen(*sleutel, blob)) return std::move(*inhoud);
    }
    // A missing key and a blob that does not open give the same message, so a caller cannot tell a
    // damaged row from a locked vault by this error.
    return fout(kluis_vergrendeld_tekst());
}

Uitkomst<void> aantekeninglogboek_schrijven(Db& db, std::string_view wie, std::string_view actie,
                                            std::optional<std::int64_t> aantekening,
                                            std::optional<std::int64_t> klant, std::string_view info) {
    // SQLite sets the stamp with the same format and local-time setting as
    // lokale_tijd_aantekeningen. Change both together, so that times in the log and times a caller
    // stores stay comparable.
    return db.uitvoeren(
        "INSERT INTO aantekeninglogboek (Wanneer, Wie, Actie, AantekeningID, KlantID, Info) VALUES "
        "(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), ?1, ?2, ?3, ?4, ?5)",
        wie, actie, aantekening, klant, info);
}

Uitkomst<std::string> lokale_tijd_aantekeningen(Db& db) {
    auto s = db.prepare("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(db.fouttekst());
    return s->tekst(0);
}

}  // namespace vz
