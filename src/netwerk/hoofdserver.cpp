/*
 * Holds the main computer's shared state and turns each workstation request into a status and a
 * JSON answer. verzoek_routeren tries the routes in a fixed order: the greeting, the version
 * check, pairing, and then the bearer token, which the command and change poll routes need. The
 * token is looked up in the workstation register, which is read, changed and saved under one lock,
 * while the mailbox id has a lock of its own. Commands go on to the handler in HoofdWegen, and a
 * poll goes to wijzigingen_geven, which runs the sign-in gate before it waits.
 */
#include "netwerk/hoofdserver.h"

#include <charconv>
#include <limits>

#include "kern/hex.h"
#include "kern/jsontekst.h"
#include "kern/taal.h"
#include "netwerk/netwerklog.h"
#include "netwerk/relay_sleutels.h"
#include "platform/sleutelbos.h"
#include "vz/versie.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal HOOFDCOMPUTER{"Hoofdcomputer", "Main computer", "Hauptcomputer"};
constexpr Drietal NIET_GEKOPPELD{
    "Deze werkplek is niet (meer) gekoppeld aan de hoofdcomputer. Koppel hem opnieuw met de knop rechtsboven (Werkplek).",
    "This workstation is not (or no longer) linked to the main computer. Link it again with the button at the top "
    "right (Workstation).",
    "Dieser Arbeitsplatz ist nicht (mehr) mit dem Hauptcomputer gekoppelt. Koppeln Sie ihn erneut über die "
    "Schaltfläche oben rechts (Arbeitsplatz)."};
constexpr Drietal ONBEKEND_ADRES{"onbekend adres", "unknown address", "unbekannte Adresse"};
constexpr Drietal OUDERE_VERSIE{"een oudere versie", "an older version", "eine ältere Version"};
// versie_verschil_tekst fills {h} and {w} by name, so each translation may order them freely but
// must spell them exactly like this.
constexpr Drietal WERKPLEK_OUDER{
    "De hoofdcomputer heeft VELDORIX ZEV {h}, deze werkplek {w}. Alle computers moeten dezelfde versie hebben: "
    "installeer {h} ook op deze computer.",
    "The main computer has VELDORIX ZEV {h}, this workstation {w}. All computers must have the same version: install "
    "{h} on this computer too.",
    "Der Hauptcomputer hat VELDORIX ZEV {h}, dieser Arbeitsplatz {w}. Alle Computer müssen dieselbe Version haben: "
    "Installieren Sie {h} auch auf diesem Computer."};
constexpr Drietal WERKPLEK_NIEUWER{
    "Deze werkplek heeft VELDORIX ZEV {w}, de hoofdcomputer {h}. Alle computers moeten dezelfde versie hebben: "
    "installeer {w} ook op de hoofdcomputer.",
    "This workstation has VELDORIX ZEV {w}, the main computer {h}. All computers must have the same version: install "
    "{w} on the main computer too.",
    "Dieser Arbeitsplatz hat VELDORIX ZEV {w}, der Hauptcomputer {h}. Alle Computer müssen dieselbe Version haben: "
    "Installieren Sie {w} auch auf dem Hauptcomputer."};

// Decimal digits after at most one "+", below 2^N.
template <class T>
std::optional<T> getal_lezen(std::string_view s) {
    // std::from_chars refuses a plus sign, so one is taken off first: "+12" gives 12, while "++12"
    // gives none.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    T v{};
    auto [p, e] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Both tests are needed: the error code catches a value too large for T, the end pointer
    // catches trailing text such as "12a".
    if (e != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Leading "V"s are dropped and a piece that is no number counts as 0: "V1.4.2" gives {1, 4, 2},
// "1.x" gives {1, 0}, and an empty text gives {0}, so the list is never empty.
std::vector<std::uint32_t> versie_getallen(std::string_view v) {
    while (!v.empty() && v.front() == 'V') v.remove_prefix(1);
    std::vector<std::uint32_t> uit;
    for (;;) {
        auto punt = v.find('.');
        uit.push_back(getal_lezen<std::uint32_t>(v.substr(0, punt)).value_or(0));
        if (punt == std::string_view::npos) break;
        v.remove_prefix(punt + 1);
    }
    return uit;
}

}  // namespace

// Members are initialised in the order the class declares them, and this list leans on that: the
// two paths need map_, and nu() reads wegen_.klok, so wegen_ must stay declared before
// aangenomen_.
HoofdServer::HoofdServer(fs::path map, std::string naam, std::shared_ptr<DatabaseStaat> database, Sha256 fp,
                         std::vector<Werkplek> werkplekken, HoofdWegen wegen)
    : map_(std::move(map)),
      werkplekken_pad_(map_ / "werkplekken.json"),
      naam_(std::move(naam)),
      eigen_{"systeem", std::string(tekst(HOOFDCOMPUTER))},
      database_(std::move(database)),
      fp_(fp),
      wegen_(std::move(wegen)),
      werkplekken_(std::move(werkplekken)),
      aangenomen_(map_ / "aangenomen-verzoeken.jsonl", AANGENOMEN_BEWAREN, nu(), nu_unix()) {}

std::string HoofdServer::fp_tekst() const { return hex_kleine_letters(fp_); }

std::vector<Werkplek> HoofdServer::werkplekken() const {
    std::lock_guard l(werkplek_slot_);
    return werkplekken_;
}

// The change is made on a copy that replaces the register only after the save succeeded, so a
// failure leaves the list in memory untouched. `wijzig` runs while the lock is held and the mutex
// is not recursive: calling werkplekken() or werkplek_bij_token() from inside it would deadlock.
Uitkomst<void> HoofdServer::werkplekken_wijzigen(const std::function<void(std::vector<Werkplek>&)>& wijzig) {
    std::lock_guard l(werkplek_slot_);
    std::vector<Werkplek> nieuw = werkplekken_;
    wijzig(nieuw);
    if (auto r = werkplekken_bewaren(werkplekken_pad_, wegen_.sleutelbos, nieuw); !r) return r;
    werkplekken_ = std::move(nieuw);
    return gelukt();
}

void HoofdServer::werkplek_ontkoppelen(std::string_view id) {
    std::lock_guard l(werkplek_slot_);
    // The predicate also wipes the relay key of each match; std::erase_if calls it exactly once
    // per record, so no wipe is repeated.
    std::erase_if(werkplekken_, [&](const Werkplek& w) {
        if (w.id != id) return false;
        (void)sleutelbos_wissen(wegen_.sleutelbos, relaysleutel_doel(w.id));
        return true;
    });
    (void)werkplekken_bewaren(werkplekken_pad_, wegen_.sleutelbos, werkplekken_);
}

Json HoofdServer::werkplekken_lijst() const {
    std::lock_guard l(werkplek_slot_);
    return werkplekken_scherm(werkplekken_);
}

std::optional<Werkplek> HoofdServer::werkplek_bij_token(std::string_view token) {
    const std::string hash = hex_kleine_letters(sha256(token));
    std::lock_guard l(werkplek_slot_);
    for (auto& w : werkplekken_) {
        // The register holds only the token's hash, so hashes are compared, in constant time so
        // that the duration does not tell how much of one matched.
        if (!gelijk_constante_tijd(w.token_hash, hash)) continue;
        // The relay key is derived from the token itself, which cannot be recovered from its hash.
        // A request that carries the token is therefore the moment to fill in a missing key.
        if (w.relay_sleutel.empty()) {
            w.relay_sleutel = hex_kleine_letters(relay_sleutel(token));
            (void)werkplekken_bewaren(werkplekken_pad_, wegen_.sleutelbos, werkplekken_);
        }
        return w;
    }
    return std::nullopt;
}

std::optional<std::string> HoofdServer::relay_id() const {
    std::lock_guard l(relay_slot_);
    return relay_id_;
}

void HoofdServer::relay_id_zetten(std::optional<std::string> id) {
    std::lock_guard l(relay_slot_);
    relay_id_ = std::move(id);
}

bool HoofdServer::verzoek_id_aannemen(const std::string& id, std::chrono::seconds bewaren) {
    return aangenomen_.aannemen(id, bewaren, nu(), nu_unix());
}

// Compares numbers, not text: main computer "1.10.0" against workstation "1.9.3" gives {1, 10, 0}
// and {1, 9, 3}, and 9 < 10 makes the workstation the older side, where a text comparison would
// say the opposite. A workstation that names no version counts as {0} and is described in words.
std::string versie_verschil_tekst(std::string_view hoofd, std::string_view werkplek) {
    const auto h = versie_getallen(hoofd), w = versie_getallen(werkplek);
    // Lexicographic on the numbers: at the first difference the smaller is older, else the
    // shorter list.
    const bool werkplek_ouder = std::lexicographical_compare(w.begin(), w.end(), h.begin(), h.end());
    std::string wt = werkplek.empty() ? std::string(tekst(OUDERE_VERSIE)) : std::string(werkplek);
    return tekst_format(werkplek_ouder ? WERKPLEK_OUDER : WERKPLEK_NIEUWER, {{"h", std::string(hoofd)}, {"w", wt}});
}

std::optional<std::string> queryparameter_taal(std::string_view query, std::string_view sleutel) {
    while (true) {
        auto en = query.find('&');
        std::string_view stuk = query.substr(0, en);
        // The "=" must follow the key directly: looking for "taal" in "taalx=1&taal=de" skips the
        // first piece and gives "de". A bare "taal=" gives an empty string, not none.
        if (stuk.size() > sleutel.size() && stuk.starts_with(sleutel) && stuk[sleutel.size()] == '=')
            return std::string(stuk.substr(sleutel.size() + 1));
        if (en == std::string_view::npos) return std::nullopt;
        query.remove_prefix(en + 1);
    }
}

std::optional<std::uint64_t> queryparameter_getal(std::string_view query, std::string_view sleutel) {
    // The search ends at the first piece with this key, even an unreadable one: "max=x&max=5"
    // gives none, not 5.
    auto waarde = queryparameter_taal(query, sleutel);
    if (!waarde) return std::nullopt;
    return getal_lezen<std::uint64_t>(*waarde);
}

WijzigingenAntwoord wijzigingen_geven(HoofdServer& server, std::uint64_t sinds, const Aanroeper& wie,
                                      std::chrono::seconds langste) {
    const auto begin = std::chrono::steady_clock::now();
    DatabaseStaat& db = server.database();
    const HoofdWegen& w = server.wegen();
    Uitkomst<Aanroeper> door = w.poort ? w.poort(db, wie) : Uitkomst<Aanroeper>(wie);
    // Time spent in the gate comes off the wait, so the poll as a whole aims at `langste`: with 25
    // s and a gate that took 2 s, 23 s remain. A gate slower than `langste` leaves zero, not a
    // negative wait.
    auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(langste - (std::chrono::steady_clock::now() - begin));
    if (rest.count() < 0) rest = std::chrono::milliseconds(0);
    auto wachten = [&](const Aanroeper& a) {
        return w.wachten ? w.wachten(db, sinds, a, rest) : sessie_register(db).wijzigingen_wachten(sinds, a, rest);
    };
    if (door) return wachten(*door);
    // Not signed in: keeps its place in the ring without seeing what changed.
    WijzigingenAntwoord a = wachten(wie);
    a.events.clear();
    return a;
}

HoofdAntwoord verzoek_routeren(HoofdServer& server, const HoofdVerzoek& v) {
    const std::string_view url = v.url;
    const auto vraag = url.find('?');
    const std::string_view pad = url.substr(0, vraag);
    const std::string_view query = vraag == std::string_view::npos ? std::string_view() : url.substr(vraag + 1);
    // Parsing is told not to throw; a broken body becomes null, just like an empty one, so
    // handlers must expect null.
    Json inhoud = v.inhoud.empty() ? Json() : Json::parse(v.inhoud, nullptr, false);
    if (inhoud.is_discarded()) inhoud = nullptr;

    // Answered before the version check, so a workstation with another version can still learn
    // which one runs here.
    if (v.methode == "GET" && pad == "/hallo") {
        auto relay = server.relay_id();
        return {200, Json{{"app", "veldorix-zev"}, {"naam", server.naam()}, {"relay", relay ? Json(*relay) : Json()},
                          {"versie", PROGRAMMA_VERSIE}}};
    }
    if (v.versie != PROGRAMMA_VERSIE) {
        // A linked workstation's line as it is; a stranger's header cut short, within the bound.
        if (v.token && server.werkplek_bij_token(*v.token))
            netwerk_log("werkplek met versie " + json_schrijven(Json(v.versie)) + " geweigerd (hier " + PROGRAMMA_VERSIE + ")");
        else
            netwerk_log_vreemd("werkplek met versie " + json_schrijven(Json(vreemd_kort(v.versie))) + " geweigerd (hier " +
                               PROGRAMMA_VERSIE + ")");
        return {409, Json{{"fout", versie_verschil_tekst(PROGRAMMA_VERSIE, v.versie)}, {"versie", PROGRAMMA_VERSIE}}};
    }
    constexpr std::string_view KOPPEL = "/koppel/";
    if (v.methode == "GET" && pad.size() >= KOPPEL.size() && pad.starts_with(KOPPEL)) {
        std::string_view rest = pad;
        while (rest.starts_with(KOPPEL)) rest.remove_prefix(KOPPEL.size());
        const std::uint64_t id = getal_lezen<std::uint64_t>(rest).value_or(0);
        // On this route the bearer token is the pickup secret of the link request, not the token
        // of a linked workstation, so it is not looked up in the register.
        const std::string ophaal = v.token.value_or("");
        const auto& stand = server.wegen().koppel_stand;
        return {200, stand ? stand(server, id, ophaal, queryparameter_taal(query, "nonce")) : Json{{"status", "verlopen"}}};
    }
    if (v.methode == "POST" && pad == "/koppel" && server.wegen().koppel_ontvangen) {
        // Its refusals in the requester's language when it names one, else the main computer's.
        auto ontvangen = [&] { return server.wegen().koppel_ontvangen(server, inhoud, v.adres); };
        const auto taal = queryparameter_taal(query);
        // `ontvangen` is passed uncalled so that it runs inside met_taal, while the requested
        // language is in force.
        auto [status, antwoord] = taal ? met_taal(taal_code(*taal), ontvangen) : ontvangen();
        return {status, std::move(antwoord)};
    }

    std::optional<Werkplek> werkplek = v.token ? server.werkplek_bij_token(*v.token) : std::nullopt;
    // From here on a known token is required, so an unknown path without one is answered with 401,
    // not 404.
    if (!werkplek) return {401, Json{{"fout", tekst(NIET_GEKOPPELD)}}};
    // The part before the colon comes from the register and only the rest from the request, so two
    // sessions of one workstation are separate callers: id "a" with session "1" becomes "a:1".
    const Aanroeper wie{werkplek->id + ":" + v.sessie, werkplek->naam};

    if (v.methode == "POST" && pad.starts_with("/api/")) {
        const std::string naam(pad.substr(5));
        const Taal taal = taal_code(queryparameter_taal(query).value_or(""));
        Uitkomst<Json> r = met_taal(taal, [&]() -> Uitkomst<Json> {
            const auto& opdracht = server.wegen().opdracht;
            if (!opdracht) return fout(onbekend_commando(naam), Foutsoort::ongeldig);
            return opdracht(server.database(), wie, naam, inhoud);
        });
        // The kind beside the text, which stays as it was: an older workstation reads only "fout".
        return {200, r ? Json{{"ok", std::move(*r)}}
                       : Json{{"fout", r.error().tekst()}, {"soort", foutsoort_naam(r.error().soort)}}};
    }
    if (v.methode == "GET" && pad == "/wacht") {
        const std::uint64_t sinds = queryparameter_getal(query, "sinds").value_or(0);
        auto max = queryparameter_getal(query, "max");
        // The comparison is made on the unsigned number before it becomes seconds, whose count is
        // signed, so a huge value cannot turn into a negative wait. "max=10" waits up to 10 s;
        // "max=60" or no readable max gives LANGSTE_WACHT.
        const auto langste = max && *max < static_cast<std::uint64_t>(LANGSTE_WACHT.count())
                                 ? std::chrono::seconds(*max)
                                 : LANGSTE_WACHT;
        return {200, wijzigingen_geven(server, sinds, wie, langste).naar_json()};
    }
    return {404, Json{{"fout", tekst(ONBEKEND_ADRES)}}};
}

}  // namespace vz
