// A workstation's side of the link: the live connection to its main computer
// (`HoofdVerbinding`, built once at start from the stored link), the route it takes (the
// local network, or the internet mailbox when the main computer cannot be reached there),
// forwarding of opdrachten, the greeting and the change poll.
//
// On the local network every request goes over HTTPS to the main computer, whose
// self-signed certificate is pinned by its SHA-256 fingerprint: nothing else is accepted.
// The mailbox road is handed in (`HoofdVerbinding::brievenbus`); without it a workstation
// that cannot reach its main computer says so.
//
// Safe from any thread: the blocking tasks of `call`, the direct commands and the event pump
// share one connection. Each route field has a lock of its own, held only for that field and
// never during network work.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kern/crypto.h"
#include "kern/diensten.h"
#include "kern/uitkomst.h"
#include "netwerk/brievenbus.h"
#include "platform/config.h"
#include "platform/http.h"

namespace vz {

class HoofdVerbinding;

// The time limits of a connection; the program uses the defaults, tests shorter ones.
struct WerkplekTijden {
    std::chrono::milliseconds gewoon{120000};     // an ordinary opdracht
    std::chrono::milliseconds lang{600000};       // "mail_…" and "peppol_…"
    std::chrono::milliseconds wacht{40000};       // the change poll (the main computer holds 25 s)
    std::chrono::milliseconds snel{3000};         // the greeting
    std::chrono::milliseconds verbinden{4000};    // every connection on the local network
    std::chrono::milliseconds kijken{1000};       // the probe of the first request
    std::chrono::milliseconds terug_kijken{60000};  // on the internet route, how often the poll tries the network
    BrievenbusAgent brievenbus{};                   // every call to the internet mailbox
};

// One HTTPS client of the local network: its certificate rule and time limits, and for the
// change poll the kept connection.
struct HoofdAgent {
    std::shared_ptr<CertificaatPin> pin;
    std::chrono::milliseconds verbinden{4000};
    std::chrono::milliseconds totaal{120000};
    std::shared_ptr<HttpVerbindingHouder> houder;  // set: one idle connection is kept
};
HoofdAgent agent_maken(std::optional<Sha256> fp, std::chrono::milliseconds totaal, bool houden,
                       std::chrono::milliseconds verbinden = std::chrono::milliseconds(4000));
// A request of that client: its certificate rule, limits and kept connection; no redirects
// (the main computer never sends one, and an answer is read as it came).
HttpVerzoek agent_verzoek(const HoofdAgent& a, std::string methode, std::string url);

// One request through the internet mailbox (method, path with query, body, time limit):
// the answer's body, or a message. Filled in by the working-from-outside side.
using BrievenbusWeg = std::function<Uitkomst<Json>(HoofdVerbinding&, std::string_view methode, const std::string& pad,
                                                   const std::string& inhoud, std::chrono::seconds limiet)>;

class HoofdVerbinding {
public:
    HoofdVerbinding(std::string adres, Sha256 fp, std::string token, std::string sessie,
                    std::optional<std::string> relay, bool internet, const WerkplekTijden& tijden);
    HoofdVerbinding(const HoofdVerbinding&) = delete;
    HoofdVerbinding& operator=(const HoofdVerbinding&) = delete;

    const std::string& basis() const { return basis_; }  // "https://" and the address
    const std::string& token() const { return token_; }
    const std::string& sessie() const { return sessie_; }
    const WerkplekTijden& tijden() const { return tijden_; }

    const HoofdAgent agent_gewoon, agent_lang, agent_wacht, agent_snel;
    // The limits of the mailbox calls (ordinary certificate checks: the mailbox is no peer).
    const BrievenbusAgent agent_brievenbus;
    // Requests through the mailbox; the program sets `brievenbus_verzoek`.
    BrievenbusWeg brievenbus;

    // Before every forwarded opdracht, greeting and change poll: probes the main computer
    // once when the last run ended on the internet route.
    void route_kiezen();
    void via_internet_zetten(bool via);
    bool via_internet() const { return via_internet_.load(); }
    std::chrono::steady_clock::time_point gewisseld_op() const;
    void gewisseld_op_zetten(std::chrono::steady_clock::time_point t);
    std::optional<std::string> relay_id_lezen() const;
    void relay_id_zetten(std::string id);

    std::atomic<std::int64_t> klokverschil{0};  // seconds added to this clock in mailbox requests

private:
    const std::string basis_, token_, sessie_;
    const WerkplekTijden tijden_;
    std::atomic<bool> via_internet_{false};
    mutable std::mutex relay_slot_, gewisseld_slot_, kijken_slot_;
    std::optional<std::string> relay_id_;
    std::chrono::steady_clock::time_point gewisseld_op_;
    bool eerst_kijken_ = false;
};

// Exactly 64 hexadecimal digits (either case) as the fingerprint's 32 bytes.
std::optional<Sha256> vingerafdruk_lezen(std::string_view tekst);
// "De gegevens van de hoofdcomputer op deze werkplek zijn beschadigd …" in the thread's language.
std::string vingerafdruk_beschadigd_tekst();

// Builds the connection from the stored link. A fingerprint that is not 64 hexadecimal
// digits answers the damaged-link text.
Uitkomst<std::shared_ptr<HoofdVerbinding>> verbinding_laden(const std::string& adres, const std::string& fp,
                                                            const std::string& token, const std::string& sessie,
                                                            const std::optional<std::string>& relay, bool internet,
                                                            const WerkplekTijden& tijden = {});
// The same from the record of verbinding.json, its token read as it rests (file or the
// credential store `bos`); a store that fails answers its message.
Uitkomst<std::shared_ptr<HoofdVerbinding>> verbinding_laden(const Sleutelbos& bos, const HoofdCfg& cfg,
                                                            const std::string& sessie,
                                                            const WerkplekTijden& tijden = {});

// One opdracht on the main computer: its `ok`, or a message in the thread's language.
Uitkomst<Json> opdracht_doorsturen(HoofdVerbinding& v, std::string_view cmd, const Json& args);
// GET /hallo: {app, naam, relay, versie}, or a message.
Uitkomst<Json> hallo_vragen(HoofdVerbinding& v);
// One change poll from `sinds`: {seq, events, reset}, or a message.
Uitkomst<Json> wacht_op_wijzigingen(HoofdVerbinding& v, std::uint64_t sinds);
// One request through the mailbox; without a mailbox id (or road) the not-reachable text.
Uitkomst<Json> vraag_via_brievenbus(HoofdVerbinding& v, std::string_view methode, const std::string& pad,
                                    const std::string& inhoud, std::chrono::seconds limiet);

// The road through the internet mailbox: the request sealed with this workstation's relay
// key and sent with `vraag`, the answer opened and read. A "verlopen" refusal corrects the
// clock from the main computer's time once and tries again; a second one says the clock is
// wrong.
Uitkomst<Json> brievenbus_verzoek(HoofdVerbinding& v, std::string_view methode, const std::string& pad,
                                  const std::string& inhoud, std::chrono::seconds limiet);

// The outcome of one request on the local network as a value or a message; `waarom` is what
// http_verzoek said of a failure (another certificate than the pinned one has a text of its
// own).
Uitkomst<Json> hoofd_fout_tekst(const Uitkomst<HttpAntwoord>& uitkomst, HttpMislukking waarom);
// One request on the local network, its outcome as hoofd_fout_tekst gives it.
Uitkomst<Json> hoofd_vragen(const HttpVerzoek& verzoek);
// The main computer's refusal in an answer body ({"fout": text, "soort": kind}) as this side's
// failure: the text unchanged, the kind as sent. A main computer of an older build sends the
// text alone; its wire form is read here and nowhere else: a text that begins with
// "NIET_AANGEMELD" is the sign-in gate's refusal (niet_aangemeld), any other geweigerd.
// Nothing when the body holds no refusal.
std::optional<Fout> hoofd_weigering_lezen(const Json& inhoud);
// The version refusal for an answer body: its `versie` against this program's.
std::string versie_fout_uit_antwoord(const Json& inhoud);

}  // namespace vz
