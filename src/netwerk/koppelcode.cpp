/*
 * Makes, stores, restores and withdraws the main computer's link code. A new code is drawn at
 * random and its first group registered as a slot at the mailbox; then, under the link-code lock,
 * it goes to disk and into the shared `KoppelcodeStaat`. After a restart the disk copy is read
 * back through the same normaliser that takes typed codes. The `RelayStaat` functions at the end
 * supply the mailbox calls to the `HoofdServer` ones, which receive them as callbacks. Mailbox
 * traffic stays outside the lock, so a slow mailbox does not hold up others that need the code.
 */
#include "netwerk/koppelcode.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "netwerk/brievenbus.h"
#include "netwerk/certificaat.h"  // netwerk_doel
#include "netwerk/hoofdserver.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"  // nu_unix
#include "platform/sleutelbos.h"
#include "platform/verbinding.h"  // zijbestand_schrijven

namespace vz {

namespace fs = std::filesystem;

// The five-bit mask in `koppelcode_tekst` yields 0 to 31: a shorter alphabet would be read past
// its end, a longer one would have characters that are never drawn.
static_assert(KOPPELCODE_ALFABET.size() == 32);

const Drietal ONGELDIGE_KOPPELCODE{
    "Dit is geen geldige koppelcode. Een koppelcode heeft 8 letters en cijfers, zoals K7M4 Q9XP.",
    "This is not a valid link code. A link code has 8 letters and digits, like K7M4 Q9XP.",
    "Das ist kein gültiger Kopplungscode. Ein Kopplungscode hat 8 Buchstaben und Ziffern, wie K7M4 Q9XP."};
const Drietal GEEN_VRIJE_PLEK{
    "De brievenbus had geen vrije plek voor een koppelcode. Probeer het zo opnieuw.",
    "The mailbox had no free slot for a link code. Please try again shortly.",
    "Der Briefkasten hatte keinen freien Platz für einen Kopplungscode. Bitte versuchen Sie es gleich erneut."};

const Drietal EERST_RELAY_AAN{"Zet eerst werken van buitenaf aan.", "Switch on working from outside first.",
                              "Schalten Sie zuerst Arbeiten von außerhalb ein."};

namespace {

constexpr std::string_view BESTAND = "koppelcode.json";

bool in_alfabet(char c) { return KOPPELCODE_ALFABET.find(c) != std::string_view::npos; }

std::string lokale_tijd(std::uint64_t s) {
    const std::time_t t = static_cast<std::time_t>(s);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d-%m-%Y %H:%M", &tm);
    return buf;
}

// Fractions, texts and negative numbers give nothing. The unsigned form is tested first because a
// value above the signed range would come out wrong through the signed read.
std::optional<std::uint64_t> natuurlijk_getal(const Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    return std::nullopt;
}

}  // namespace

std::string koppelcode_tekst() {
    // 256 byte values fall evenly on the 32 characters: the low five bits pick one. Without a
    // random source `willekeur` stops the program, as everywhere a secret is drawn.
    const std::string hex = willekeur(4);
    std::string uit;
    // Two hex digits make one byte: "e7" is 231, and 231 & 31 is 7, so the character is '7'.
    for (std::size_t i = 0; i < 4; ++i)
        uit += KOPPELCODE_ALFABET[std::stoul(hex.substr(2 * i, 2), nullptr, 16) & 31];
    return uit;
}

// Spaces, dashes and other bytes are skipped, so "k7m4-q9xp" gives "K7M4" and "Q9XP".
std::optional<std::pair<std::string, std::string>> koppelcode_delen(std::string_view tekst) {
    std::string code;
    for (char c : tekst) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) continue;
        // The look-alikes are replaced before the alphabet check, which would refuse them. U has
        // no replacement, so a code containing it is refused.
        if (c == 'I' || c == 'L') c = '1';
        if (c == 'O') c = '0';
        if (!in_alfabet(c)) return std::nullopt;
        code += c;
        if (code.size() > 8) return std::nullopt;
    }
    if (code.size() != 8) return std::nullopt;
    return std::pair{code.substr(0, 4), code.substr(4)};
}

std::string koppelcode_doel() { return netwerk_doel("koppelcode"); }

// Sessions and a completed pairing are not written, so a restored code starts without them; the
// attempt count does survive.
std::string koppelcode_json(const Koppelcode& k) {
    const Json j{{"geheim", ""}, {"hub", k.hub}, {"pogingen", k.pogingen}, {"postbus", k.postbus},
                 {"verloopt", k.verloopt}};
    return j.dump();
}

void koppelcode_bestand(const fs::path& map, const Koppelcode* k, const Sleutelbos& bos) {
    const fs::path pad = map / BESTAND;
    if (k) {
        (void)sleutelbos_bewaren(bos, koppelcode_doel(), k->geheim);
        (void)zijbestand_schrijven(pad, koppelcode_json(*k));
    } else {
        // With the error code, a file that is already gone does not throw, and the stored group is
        // still wiped.
        std::error_code ec;
        fs::remove(pad, ec);
        (void)sleutelbos_wissen(bos, koppelcode_doel());
    }
}

std::optional<Koppelcode> koppelcode_herstellen(const fs::path& map, const Sleutelbos& bos, std::uint64_t nu) {
    std::ifstream in(map / BESTAND, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string tekst((std::istreambuf_iterator<char>(in)), {});
    // Parsing without exceptions turns a damaged file into a discarded value, which the object
    // check below refuses.
    const Json j = Json::parse(tekst, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto veld = [&](const char* s) -> const Json* {
        auto it = j.find(s);
        return it == j.end() ? nullptr : &*it;
    };
    const Json *hub = veld("hub"), *postbus = veld("postbus"), *geheim = veld("geheim"), *verloopt = veld("verloopt"),
               *pogingen = veld("pogingen");
    if (!hub || !hub->is_string() || !postbus || !postbus->is_string() || !geheim || !geheim->is_string() ||
        !verloopt)
        return std::nullopt;
    const auto tot = natuurlijk_getal(*verloopt);
    // A code whose expiry equals `nu` has already expired, the same boundary as in
    // `koppelcode_stand`.
    if (!tot || *tot <= nu) return std::nullopt;

    std::string tweede = geheim->get<std::string>();
    if (tweede.empty()) {
        auto bewaard = sleutelbos_lezen(bos, koppelcode_doel());
        if (bewaard && *bewaard) tweede = **bewaard;
    }
    // Joining the groups checks and normalises both at once. If the credential store gave nothing,
    // only the four slot characters remain and the code is refused.
    auto delen = koppelcode_delen(postbus->get<std::string>() + tweede);
    if (!delen) return std::nullopt;

    Koppelcode k;
    k.hub = hub->get<std::string>();
    k.postbus = std::move(delen->first);
    k.geheim = std::move(delen->second);
    k.verloopt = *tot;
    // A missing or unusable count leaves 0. The cap comes before the narrowing cast: 4294967297
    // would otherwise become 1 in a 32-bit unsigned.
    if (pogingen)
        if (auto p = natuurlijk_getal(*pogingen))
            k.pogingen = static_cast<unsigned>(std::min<std::uint64_t>(*p, KOPPELCODE_MAX_POGINGEN));
    return k;
}

std::optional<Json> koppelcode_stand(const KoppelcodeStaat& s, std::uint64_t nu) {
    if (!s.code || s.code->gebruik || nu >= s.code->verloopt) return std::nullopt;
    return Json{{"code", s.code->postbus + " " + s.code->geheim}, {"tot", lokale_tijd(s.code->verloopt)}};
}

std::optional<Json> koppelcode_stand(HoofdServer& server, std::uint64_t nu) {
    return server.koppelcode_bij([&](KoppelcodeStaat& s) -> std::optional<Json> {
        // A code of another mailbox id (working from outside off, or a new identity) no
        // longer pairs: it is not shown either. The mailbox-id lock is taken inside this one.
        if (s.code && server.relay_id() != s.code->hub) return std::nullopt;
        return koppelcode_stand(s, nu);
    });
}

void koppelcode_laten_vallen(KoppelcodeStaat& s, HoofdServer& server) {
    s.code.reset();
    koppelcode_bestand(server.gegevensmap(), nullptr, server.wegen().sleutelbos);
    s.postbus_vrijgeven = true;
}

Uitkomst<Json> koppelcode_nieuw(HoofdServer& server, const std::string& hub, const PostbusWijzen& wijzen,
                                std::uint64_t nu) {
    // A mark left by an earlier code would make the mailbox loop release the slot that is about to
    // be registered.
    server.koppelcode_bij([](KoppelcodeStaat& s) { s.postbus_vrijgeven = false; });
    // The mailbox is asked without the lock held.
    std::optional<std::pair<std::string, std::string>> groepen;
    // An occupied slot leads to another round with two fresh groups; a mailbox error ends the
    // search at once.
    for (int i = 0; i < KOPPELCODE_PLEKPOGINGEN && !groepen; ++i) {
        std::string postbus = koppelcode_tekst(), geheim = koppelcode_tekst();
        auto r = wijzen(postbus);
        if (!r) return fout(r.error());
        if (*r) groepen.emplace(std::move(postbus), std::move(geheim));
    }
    if (!groepen) return fout(std::string(tekst(GEEN_VRIJE_PLEK)));

    Koppelcode k;
    k.hub = hub;
    k.postbus = std::move(groepen->first);
    k.geheim = std::move(groepen->second);
    k.verloopt = nu + KOPPELCODE_GELDIG_S;
    return server.koppelcode_bij([&](KoppelcodeStaat& s) -> Uitkomst<Json> {
        // The file is written before `k` is moved from, and under the same lock as the
        // replacement, so disk and memory change together.
        koppelcode_bestand(server.gegevensmap(), &k, server.wegen().sleutelbos);
        s.code = std::move(k);
        return koppelcode_stand(s, nu).value_or(Json());
    });
}

void koppelcode_wissen(HoofdServer& server, std::function<void()> vrijgeven) {
    server.koppelcode_bij([&](KoppelcodeStaat& s) {
        s.code.reset();
        koppelcode_bestand(server.gegevensmap(), nullptr, server.wegen().sleutelbos);
    });
    // The screen does not wait for the mailbox; a code made in the meantime keeps its slot.
    std::thread([&server, vrijgeven = std::move(vrijgeven)] {
        if (!koppelcode_stand(server, static_cast<std::uint64_t>(nu_unix())) && vrijgeven) vrijgeven();
    }).detach();
}

void koppelcode_bij_relay(HoofdServer& server) {
    server.koppelcode_bij([&](KoppelcodeStaat& s) {
        // An empty mailbox id compares unequal to every text, so switching working from outside
        // off drops the code too.
        if (!s.code || server.relay_id() == s.code->hub) return;
        s.code.reset();
        koppelcode_bestand(server.gegevensmap(), nullptr, server.wegen().sleutelbos);
    });
}

Uitkomst<Json> nieuwe_koppelcode(RelayStaat& relay) {
    if (!relay.cfg().aan) relay_zetten(relay, true);
    const auto hub = relay.server().relay_id();
    const auto identiteit = relay.werkend();
    // The slot is registered under the working identity while the code stores `hub`, so the two
    // must be the same id. This also catches a switch-on above that did not take effect.
    if (!hub || !identiteit || identiteit->id != *hub) return fout(std::string(tekst(EERST_RELAY_AAN)));
    return koppelcode_nieuw(relay.server(), *hub, [&](const std::string& postbus) {
        return brievenbus_wijs(identiteit->id, identiteit->geheim, postbus);
    }, static_cast<std::uint64_t>(nu_unix()));
}

void koppelcode_wissen(RelayStaat& relay) {
    // The identity is fetched here, on the caller's thread, and kept in the callback, so the
    // detached thread does not touch `relay`.
    koppelcode_wissen(relay.server(), [identiteit = relay.werkend()] {
        if (identiteit) (void)brievenbus_wijs(identiteit->id, identiteit->geheim, "");
    });
}

}  // namespace vz
