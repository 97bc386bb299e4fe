// Support access: a challenge shown on the sign-in screen, answered by the maker's support
// with an Ed25519 signature over a fixed 21-byte label and the challenge. A valid reply signs
// the session in as "Support" with all rights. A reply works for one challenge, on the one
// computer that shows it, once, within 72 hours.
//
// The challenges of a database are kept beside it in "<database>-support" (JSON: computer
// label -> [challenge, seconds since 1970]), so that a restart shows the same one.
//
// The maker's public key is a build setting (VZ_SUPPORT_SLEUTEL, Base64 of the 32 raw bytes)
// with no default: a build without it refuses every reply code.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>

#include "gebruikers/aanmelding.h"
#include "gebruikers/herstel.h"
#include "gebruikers/wachtwoord.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/schrijven.h"

#ifndef VZ_SUPPORT_SLEUTEL
#define VZ_SUPPORT_SLEUTEL ""
#endif

namespace vz {

namespace {

constexpr Drietal EERST_CODE{"Vraag eerst een supportcode aan.", "Request a support code first.",
                             "Fordern Sie zuerst einen Support-Code an."};
// A challenge has expired once its age reaches GELDIG, so at exactly 72 hours it is refused and no
// longer shown.
constexpr Drietal VERLOPEN{"Deze supportcode is verlopen; vraag een nieuwe aan.",
                           "This support code has expired; request a new one.",
                           "Dieser Support-Code ist abgelaufen; fordern Sie einen neuen an."};
constexpr Drietal KLOPT_NIET{"Deze code klopt niet bij de supportcode.", "This code does not match the support code.",
                             "Dieser Code passt nicht zum Support-Code."};
constexpr Drietal LOG_GEWEIGERD{"Supporttoegang geweigerd (verkeerde code)", "Support access refused (wrong code)",
                                "Support-Zugang verweigert (falscher Code)"};
constexpr Drietal LOG_TOEGANG{"Supporttoegang (alle rechten)", "Support access (all rights)",
                              "Support-Zugang (alle Rechte)"};

// The signed message is this label followed directly by the twelve challenge characters without
// hyphens, 33 bytes together. Changing any byte, the newline included, makes replies signed over
// the old label fail; the assert guards only the length.
constexpr std::string_view LABEL = "VELDORIX ZEV support\n";
static_assert(LABEL.size() == 21);
// I, L, O, 0 and 1 are left out because they are easily confused when a code is read aloud or
// typed over.
constexpr std::string_view TEKENS = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
static_assert(TEKENS.size() == 31);
constexpr std::int64_t GELDIG = 259200;  // 72 hours

using Uitdagingen = std::map<std::string, std::pair<std::string, std::int64_t>>;

// Guards both the map and the side files. laden returns a reference into the map, so the lock must
// be held for as long as that reference is used.
std::mutex uitdaging_mutex;
std::unordered_map<std::string, Uitdagingen>& alle_uitdagingen() {
    static std::unordered_map<std::string, Uitdagingen> m;
    return m;
}

std::string zijbestand(const std::string& pad) { return pad + "-support"; }

// Under uitdaging_mutex: the database's challenges, read from the side file the first time.
Uitdagingen& laden(const std::string& pad) {
    // The entry is made before the file is read, so a missing or unreadable file counts as loaded
    // and is not tried again until support_uitdagingen_vergeten runs.
    auto [it, nieuw] = alle_uitdagingen().try_emplace(pad);
    if (!nieuw) return it->second;
    std::ifstream in(zijbestand(pad), std::ios::binary);
    if (!in) return it->second;
    // With exceptions off, broken JSON gives a discarded value. That is no object, so the database
    // simply starts without challenges.
    Json j = Json::parse(in, nullptr, false);
    if (!j.is_object()) return it->second;
    for (const auto& [k, v] : j.items())
        if (v.is_array() && v.size() == 2 && v[0].is_string() && v[1].is_number_integer())
            it->second[k] = {v[0].get<std::string>(), v[1].get<std::int64_t>()};
    return it->second;
}

// Under uitdaging_mutex. A failure to write is ignored: memory stays right for this run.
void bewaren(const std::string& pad, const Uitdagingen& u) {
    std::error_code ec;
    // The last challenge going takes the file with it; the error_code overload keeps a failed
    // removal from throwing.
    if (u.empty()) {
        std::filesystem::remove(zijbestand(pad), ec);
        return;
    }
    Json j = Json::object();
    for (const auto& [k, v] : u) j[k] = Json::array({v.first, v.second});
    (void)atomisch_vervangen(zijbestand(pad), j.dump(), 0600);
}

// Session "7:abc" gives "werkplek 7", so sessions with the same part before the first colon share
// one challenge. Without a colon the computer name decides; the differing prefixes keep the two
// kinds apart.
std::string computerlabel(const Aanroeper& wie) {
    if (auto p = wie.sessie.find(':'); p != std::string::npos) return "werkplek " + wie.sessie.substr(0, p);
    return "pc " + wie.naam;
}

// A missing key, bad Base64, a wrong length and a wrong signature all give false, so the caller
// shows one and the same refusal.
bool handtekening_geldig(const std::optional<std::array<std::uint8_t, 32>>& s, std::string_view antwoord,
                         const std::string& uitdaging) {
    if (!s) return false;
    std::string schoon;
    std::size_t i = 0;
    // Drops whitespace one whole UTF-8 character at a time, so line breaks picked up while copying
    // the reply do not spoil the Base64.
    while (i < antwoord.size()) {
        std::size_t begin = i;
        char32_t c = utf8_volgende(antwoord, i);
        if (!is_witruimte(c)) schoon.append(antwoord.substr(begin, i - begin));
    }
    auto handtekening = base64_decoderen(schoon);
    if (!handtekening || handtekening->size() != 64) return false;
    std::string bericht = std::string(LABEL) + uitdaging;
    EVP_PKEY* k = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, s->data(), s->size());
    if (!k) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, hence no digest, and OpenSSL offers only the one-shot verify
    // for it. The comparison with 1 matters, because an error can be negative and would otherwise
    // count as true.
    bool goed = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, k) == 1 &&
                EVP_DigestVerify(ctx, handtekening->data(), handtekening->size(),
                                 reinterpret_cast<const unsigned char*>(bericht.data()), bericht.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(k);
    return goed;
}

// For display only: "ABCDEFGHJKMN" becomes "ABCD-EFGH-JKMN", while the stored and signed form has
// no hyphens.
std::string gegroepeerd(const std::string& u) { return u.substr(0, 4) + "-" + u.substr(4, 4) + "-" + u.substr(8, 4); }

}  // namespace

std::optional<std::array<std::uint8_t, 32>> support_sleutel_van_bouw() {
    auto b = base64_decoderen(VZ_SUPPORT_SLEUTEL);
    if (!b || b->size() != 32) return std::nullopt;
    std::array<std::uint8_t, 32> a;
    std::copy(b->begin(), b->end(), a.begin());
    return a;
}

// Empties memory only. The side files stay, so the next laden reads the same challenges back.
void support_uitdagingen_vergeten() {
    std::lock_guard l(uitdaging_mutex);
    alle_uitdagingen().clear();
}

Uitkomst<Json> support_uitdaging(const Klok& klok, const std::string& pad, const Aanroeper& wie) {
    const std::string label = computerlabel(wie);
    const std::int64_t nu = std::max<std::int64_t>(0, klok.nu_seconden());
    std::lock_guard l(uitdaging_mutex);
    auto& u = laden(pad);
    // The age counts from the first issue, and asking again does not extend it. A challenge made
    // at 1000 is still shown at 260199 and replaced at 260200.
    if (auto it = u.find(label); it != u.end() && nu - it->second.second < GELDIG) return Json{{"uitdaging", gegroepeerd(it->second.first)}};
    std::string nieuw;
    for (int i = 0; i < 12; ++i) {
        auto n = uniform_getal(static_cast<std::uint32_t>(TEKENS.size()));
        // A failed draw leaves before anything is stored, so no partly built challenge reaches
        // memory or the file.
        if (!n) return fout(n.error());
        nieuw += TEKENS[*n];
    }
    u[label] = {nieuw, nu};
    bewaren(pad, u);
    return Json{{"uitdaging", gegroepeerd(nieuw)}};
}

Uitkomst<Json> support_aanmelden(const Klok& klok, const std::optional<std::array<std::uint8_t, 32>>& sleutel, Db& db,
                                 const std::string& pad, const Aanroeper& wie, const Json& args) {
    const std::string antwoord = tekst_arg(args, "antwoord");
    // The failure counter is per database and not per computer, since the label is not part of the
    // key. The second escape ends at the "s", which is no hex digit; a text starting with a to f
    // would be swallowed by it.
    const std::string fout_sleutel = pad + "\x01\x01support";
    if (auto m = wacht_melding(klok, fout_sleutel)) return fout(*m);
    const std::string label = computerlabel(wie);
    // A copy, so that the signature check and the log run without the lock. The inner block must
    // end first, because the later blocks lock the same non-recursive mutex again.
    std::optional<std::pair<std::string, std::int64_t>> uitdaging;
    {
        std::lock_guard l(uitdaging_mutex);
        auto& u = laden(pad);
        if (auto it = u.find(label); it != u.end()) uitdaging = it->second;
    }
    if (!uitdaging) return fout(std::string(tekst(EERST_CODE)));
    const std::int64_t nu = std::max<std::int64_t>(0, klok.nu_seconden());
    if (nu >= 0 && nu - uitdaging->second >= GELDIG) {
        std::lock_guard l(uitdaging_mutex);
        auto& u = laden(pad);
        u.erase(label);
        bewaren(pad, u);
        return fout(std::string(tekst(VERLOPEN)));
    }
    // Only a wrong signature counts towards the waiting time; a missing or expired challenge does
    // not. The challenge stays, so the user can try again with the same code.
    if (!handtekening_geldig(sleutel, antwoord, uitdaging->first)) {
        fout_registreren(klok, fout_sleutel);
        logboek_schrijven(db, "Support", wie.naam, tekst(LOG_GEWEIGERD));
        return fout(std::string(tekst(KLOPT_NIET)));
    }
    {
        // The challenge is used up in memory and in the file before the session is signed in, so a
        // restart does not bring it back.
        std::lock_guard l(uitdaging_mutex);
        auto& u = laden(pad);
        u.erase(label);
        bewaren(pad, u);
    }
    fouten_wissen(fout_sleutel);
    logboek_schrijven(db, "Support", wie.naam, tekst(LOG_TOEGANG));
    aanmelding_zetten(pad, wie.sessie, SessieGebruiker{"Support", -1});
    return aanmelding_antwoord(db, pad, wie);
}

}  // namespace vz
