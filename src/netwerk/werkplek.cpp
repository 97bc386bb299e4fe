/*
 * Sends a workstation's requests to the main computer, directly over HTTPS with a pinned
 * certificate or sealed through the internet mailbox. `verbinding_laden` builds one shared
 * HoofdVerbinding, whose `via_internet_` flag picks the route. Commands and the change poll first
 * call `route_kiezen`, which may test the direct address once; a direct attempt that finds no
 * connection sets the flag and goes on through the mailbox if there is one.
 * `wacht_op_wijzigingen`, the change poll, looks for the way back. Both routes end in an Uitkomst
 * holding JSON or an error text for the user, so callers need not know which was taken.
 */
#include "netwerk/werkplek.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gebruikers/aanmelding.h"
#include "kern/taal.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/netwerklog.h"
#include "netwerk/relay_sleutels.h"
#include "platform/tcp.h"
#include "platform/verbinding.h"
#include "vz/versie.h"

namespace vz {

namespace {

using namespace std::chrono;

// These texts stand in the order Dutch, English, German; `tekst` and `tekst_format` turn them into
// the one shown.
constexpr Drietal VINGERAFDRUK_BESCHADIGD{
    "De gegevens van de hoofdcomputer op deze werkplek zijn beschadigd (de vingerafdruk van het certificaat). "
    "Koppel deze werkplek opnieuw.",
    "The main computer details on this workstation are damaged (the certificate fingerprint). Link this "
    "workstation again.",
    "Die Angaben zum Hauptcomputer auf diesem Arbeitsplatz sind beschädigt (der Fingerabdruck des Zertifikats). "
    "Koppeln Sie diesen Arbeitsplatz erneut."};
constexpr Drietal CERTIFICAAT_KLOPT_NIET{
    "Verbinding geweigerd: het certificaat van de hoofdcomputer klopt niet (een andere computer, of is VELDORIX ZEV "
    "daar opnieuw geïnstalleerd?). Koppel deze werkplek opnieuw als het echt de hoofdcomputer is.",
    "Connection refused: the main computer's certificate does not match (a different computer, or was VELDORIX ZEV "
    "reinstalled there?). Link this workstation again if it really is the main computer.",
    "Verbindung abgelehnt: Das Zertifikat des Hauptcomputers stimmt nicht (ein anderer Computer, oder wurde "
    "VELDORIX ZEV dort neu installiert?). Koppeln Sie diesen Arbeitsplatz erneut, wenn es wirklich der "
    "Hauptcomputer ist."};
constexpr Drietal NIET_BEREIKBAAR{
    "De hoofdcomputer is niet bereikbaar. Staat hij aan en draait VELDORIX ZEV daar als hoofdcomputer?",
    "The main computer cannot be reached. Is it switched on, with VELDORIX ZEV running there as the main computer?",
    "Der Hauptcomputer ist nicht erreichbar. Ist er eingeschaltet und läuft VELDORIX ZEV dort als Hauptcomputer?"};
constexpr Drietal TE_VEEL_VERZOEKEN{"Er staan al te veel koppelverzoeken open op de hoofdcomputer.",
                                    "There are already too many open link requests on the main computer.",
                                    "Auf dem Hauptcomputer sind bereits zu viele Kopplungsanfragen offen."};
constexpr Drietal NIET_GEKOPPELD{
    "Deze werkplek is niet (meer) gekoppeld aan de hoofdcomputer. Koppel hem opnieuw met de knop rechtsboven "
    "(Werkplek).",
    "This workstation is not (or no longer) linked to the main computer. Link it again with the button at the top "
    "right (Workstation).",
    "Dieser Arbeitsplatz ist nicht (mehr) mit dem Hauptcomputer gekoppelt. Koppeln Sie ihn erneut über die "
    "Schaltfläche oben rechts (Arbeitsplatz)."};
constexpr Drietal ONLEESBAAR{"Onleesbaar antwoord van de hoofdcomputer: {e}",
                             "Unreadable answer from the main computer: {e}",
                             "Unlesbare Antwort vom Hauptcomputer: {e}"};
constexpr Drietal NIET_OP_TIJD{
    "De hoofdcomputer antwoordde niet op tijd. Misschien is het wel uitgevoerd: kijk het na voordat je het opnieuw "
    "probeert.",
    "The main computer did not answer in time. It may have been carried out anyway: check before you try again.",
    "Der Hauptcomputer hat nicht rechtzeitig geantwortet. Vielleicht wurde es trotzdem ausgeführt: Prüfen Sie es, "
    "bevor Sie es erneut versuchen."};
constexpr Drietal OUDERE_BOUW{
    "De hoofdcomputer kent dit nog niet: daar staat een oudere bouw van VELDORIX ZEV. Installeer deze versie ook op "
    "de hoofdcomputer en probeer het daarna opnieuw.",
    "The main computer does not know this yet: it has an older build of VELDORIX ZEV. Install this version on the "
    "main computer too and then try again.",
    "Der Hauptcomputer kennt das noch nicht: Dort ist ein älterer Build von VELDORIX ZEV installiert. Installieren "
    "Sie diese Version auch auf dem Hauptcomputer und versuchen Sie es dann erneut."};
constexpr Drietal NIET_BEREIKBAAR_BUITEN{
    "De hoofdcomputer is niet bereikbaar en werken van buitenaf staat daar niet aan.",
    "The main computer cannot be reached and working from outside is not switched on there.",
    "Der Hauptcomputer ist nicht erreichbar und Arbeiten von außerhalb ist dort nicht eingeschaltet."};

constexpr Drietal ONLEESBAAR_VIA_INTERNET{"Onleesbaar antwoord via internet.", "Unreadable answer via the internet.",
                                         "Unlesbare Antwort über das Internet."};
constexpr Drietal ANDER_VERZOEK{"Antwoord hoort bij een ander verzoek.", "The answer belongs to another request.",
                                "Die Antwort gehört zu einer anderen Anfrage."};
// For the refusal "onbekend", which the main computer gives when no linked workstation has a relay
// key under the short id sent.
constexpr Drietal WERKPLEK_ONBEKEND{
    "De hoofdcomputer kent deze werkplek niet (meer). Is hij ontkoppeld? Koppel hem dan opnieuw: op het netwerk van "
    "de hoofdcomputer, of met een koppelcode (Verbinding › Werkplek).",
    "The main computer does not know this workstation (any more). Was it unlinked? Then link it again: on the main "
    "computer's network, or with a link code (Connection › Workstation).",
    "Der Hauptcomputer kennt diesen Arbeitsplatz nicht (mehr). Wurde er entkoppelt? Koppeln Sie ihn dann erneut: im "
    "Netzwerk des Hauptcomputers oder mit einem Kopplungscode (Verbindung › Arbeitsplatz)."};
constexpr Drietal KLOK_FOUT{"Het verzoek kwam te laat aan. Staat de klok van deze computer goed?",
                            "The request arrived too late. Is this computer's clock set correctly?",
                            "Die Anfrage kam zu spät an. Geht die Uhr dieses Computers richtig?"};

int hex_waarde(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The address a link over the internet gets when the main computer had none of its own
// ("0.0.0.0:47123") names no computer: Linux would connect it to this one.
bool geen_computer(std::string_view host) { return host == "0.0.0.0"; }

// "host:poort" or "[v6]:poort"; none without a port.
std::optional<std::pair<std::string, std::uint16_t>> host_en_poort(std::string_view adres) {
    // The last colon splits off the port: "[::1]:47123" gives "::1" and 47123, while "::1:47123"
    // is refused because a host with colons needs its brackets.
    auto dp = adres.rfind(':');
    if (dp == std::string_view::npos) return std::nullopt;
    std::string_view host = adres.substr(0, dp), poort = adres.substr(dp + 1);
    if (host.find(':') != std::string_view::npos) {
        if (!host.starts_with('[') || !host.ends_with(']')) return std::nullopt;
        host = host.substr(1, host.size() - 2);
    }
    unsigned long p = 0;
    // Five digits keep `p` at 99999 or less, so it cannot overflow; "70000" gets through here and
    // is refused by the range check below.
    if (poort.empty() || poort.size() > 5) return std::nullopt;
    for (char c : poort) {
        if (c < '0' || c > '9') return std::nullopt;
        p = p * 10 + static_cast<unsigned long>(c - '0');
    }
    if (p == 0 || p > 65535 || host.empty()) return std::nullopt;
    return std::pair{std::string(host), static_cast<std::uint16_t>(p)};
}

// These prefixes get the long agent on the direct route and 600 instead of 240 seconds on the
// mailbox route.
bool lang_opdracht(std::string_view cmd) { return cmd.starts_with("mail_") || cmd.starts_with("peppol_"); }

// Replaces the whole header list, so other headers must be added after this call, as
// `opdracht_doorsturen` does with Content-Type.
void met_koppen(HttpVerzoek& r, const HoofdVerbinding& v) {
    r.koppen = {{"Authorization", "Bearer " + v.token()}, {"X-Sessie", v.sessie()}, {"X-Versie", PROGRAMMA_VERSIE}};
}

// An opdracht answer's `ok`, null when it has none.
Json ok_van(const Json& j) {
    if (j.is_object())
        if (auto ok = j.find("ok"); ok != j.end()) return *ok;
    return nullptr;
}

}  // namespace

std::optional<Sha256> vingerafdruk_lezen(std::string_view tekst) {
    if (tekst.size() != 64) return std::nullopt;
    Sha256 uit{};
    for (size_t i = 0; i < uit.size(); ++i) {
        // Two digits make one byte: "a3" gives 10 * 16 + 3 = 163. One wrong digit refuses the
        // whole text rather than leaving a half-read fingerprint.
        int h = hex_waarde(tekst[2 * i]), l = hex_waarde(tekst[2 * i + 1]);
        if (h < 0 || l < 0) return std::nullopt;
        uit[i] = static_cast<std::uint8_t>(h * 16 + l);
    }
    return uit;
}

HttpVerzoek agent_verzoek(const HoofdAgent& a, std::string methode, std::string url) {
    HttpVerzoek r;
    r.methode = std::move(methode);
    r.url = std::move(url);
    r.verbinden = a.verbinden;
    r.totaal = a.totaal;
    r.certificaat_pin = a.pin;
    r.houder = a.houder;
    // No redirects: `met_koppen` may put the token in this request, and that is meant for the
    // pinned computer alone.
    r.max_doorverwijzingen = 0;
    return r;
}

std::string vingerafdruk_beschadigd_tekst() { return std::string(tekst(VINGERAFDRUK_BESCHADIGD)); }

HoofdAgent agent_maken(std::optional<Sha256> fp, milliseconds totaal, bool houden, milliseconds verbinden) {
    HoofdAgent a;
    a.pin = std::make_shared<CertificaatPin>(fp);
    a.verbinden = verbinden;
    a.totaal = totaal;
    if (houden) a.houder = http_verbinding_houder();
    return a;
}

HoofdVerbinding::HoofdVerbinding(std::string adres, Sha256 fp, std::string token, std::string sessie,
                                 std::optional<std::string> relay, bool internet, const WerkplekTijden& t)
    : agent_gewoon(agent_maken(fp, t.gewoon, false, t.verbinden)),
      agent_lang(agent_maken(fp, t.lang, false, t.verbinden)),
      agent_wacht(agent_maken(fp, t.wacht, true, t.verbinden)),
      agent_snel(agent_maken(fp, t.snel, false, t.verbinden)),
      agent_brievenbus(t.brievenbus),
      basis_("https://" + adres),
      token_(std::move(token)),
      sessie_(std::move(sessie)),
      tijden_(t),
      gewisseld_op_(steady_clock::now()) {
    // An empty id counts as no mailbox. Looking first is set only when the last run ended on the
    // internet and there is a mailbox to fall back on; that test reads `relay_id_`, as `relay` may
    // have been moved from.
    if (relay && !relay->empty()) relay_id_ = std::move(relay);
    eerst_kijken_ = internet && relay_id_.has_value();
}

void HoofdVerbinding::via_internet_zetten(bool via) {
    // Each switch, either way, restarts the interval after which `wacht_op_wijzigingen` tries the
    // direct route again.
    via_internet_.store(via);
    gewisseld_op_zetten(steady_clock::now());
}

steady_clock::time_point HoofdVerbinding::gewisseld_op() const {
    std::lock_guard l(gewisseld_slot_);
    return gewisseld_op_;
}

void HoofdVerbinding::gewisseld_op_zetten(steady_clock::time_point t) {
    std::lock_guard l(gewisseld_slot_);
    gewisseld_op_ = t;
}

std::optional<std::string> HoofdVerbinding::relay_id_lezen() const {
    std::lock_guard l(relay_slot_);
    if (relay_id_ && relay_id_->empty()) return std::nullopt;  // the empty text names no mailbox
    return relay_id_;
}

void HoofdVerbinding::relay_id_zetten(std::string id) {
    std::lock_guard l(relay_slot_);
    relay_id_ = std::move(id);
}

// Tests the direct address at most once per connection. `std::exchange` under the lock gives the
// job to one caller; others go on at once with the route as it stands, without waiting for the
// result. A connection made within `kijken` keeps the direct route, anything else switches to the
// mailbox.
void HoofdVerbinding::route_kiezen() {
    bool kijken;
    {
        std::lock_guard l(kijken_slot_);
        kijken = std::exchange(eerst_kijken_, false);
    }
    if (!kijken || via_internet()) return;
    const std::string host = basis_.substr(std::string_view("https://").size());
    const auto begin = steady_clock::now();
    bool bereikbaar = false;
    if (auto hp = host_en_poort(host); hp && !geen_computer(hp->first))
        bereikbaar = tcp_verbinden(hp->first, hp->second, tijden_.kijken).has_value();
    const auto ms = duration_cast<milliseconds>(steady_clock::now() - begin).count();
    netwerk_log("werkplek eerst kijken " + host + ": " + (bereikbaar ? "in het netwerk" : "niet in het netwerk") +
                " in " + std::to_string(ms) + " ms");
    if (!bereikbaar) via_internet_zetten(true);
}

Uitkomst<std::shared_ptr<HoofdVerbinding>> verbinding_laden(const std::string& adres, const std::string& fp,
                                                            const std::string& token, const std::string& sessie,
                                                            const std::optional<std::string>& relay, bool internet,
                                                            const WerkplekTijden& tijden) {
    auto vingerafdruk = vingerafdruk_lezen(fp);
    if (!vingerafdruk) return fout(vingerafdruk_beschadigd_tekst());
    // An address that names no computer counts as a run that ended on the internet route: the
    // first request looks, finds nothing, and goes through the mailbox.
    const auto hp = host_en_poort(adres);
    const bool zonder_computer = hp && geen_computer(hp->first);
    // Without a relay id the constructor drops the internet flag, since there would be no other
    // route to take.
    return std::make_shared<HoofdVerbinding>(adres, *vingerafdruk, token, sessie, relay, internet || zonder_computer,
                                             tijden);
}

Uitkomst<std::shared_ptr<HoofdVerbinding>> verbinding_laden(const Sleutelbos& bos, const HoofdCfg& cfg,
                                                            const std::string& sessie, const WerkplekTijden& tijden) {
    // A store that fails is no missing token: loading with an empty one would have every
    // request refused and make pairing again add a second record for this workstation.
    auto token = werkplek_token_lezen(bos, cfg);
    if (!token) return fout(token.error());
    return verbinding_laden(cfg.adres, cfg.fp, *token, sessie, cfg.relay, cfg.internet, tijden);
}

std::string versie_fout_uit_antwoord(const Json& inhoud) {
    std::string versie;
    if (inhoud.is_object())
        if (auto w = inhoud.find("versie"); w != inhoud.end() && w->is_string()) versie = w->get<std::string>();
    return versie_verschil_tekst(versie, PROGRAMMA_VERSIE);
}

// Nothing means that the answer is no refusal. A known `soort` decides the kind; without one, or
// with a name that `foutsoort_uit_naam` does not know, the text decides: one that starts with
// "NIET_AANGEMELD" becomes `niet_aangemeld`, everything else `geweigerd`.
std::optional<Fout> hoofd_weigering_lezen(const Json& inhoud) {
    if (!inhoud.is_object()) return std::nullopt;
    auto f = inhoud.find("fout");
    if (f == inhoud.end() || !f->is_string()) return std::nullopt;
    std::string t = f->get<std::string>();
    if (auto s = inhoud.find("soort"); s != inhoud.end() && s->is_string())
        if (auto soort = foutsoort_uit_naam(s->get<std::string>())) return Fout(std::move(t), *soort);
    const Foutsoort soort = t.starts_with("NIET_AANGEMELD") ? Foutsoort::niet_aangemeld : Foutsoort::geweigerd;
    return Fout(std::move(t), soort);
}

Uitkomst<Json> hoofd_vragen(const HttpVerzoek& verzoek) {
    HttpMislukking waarom = HttpMislukking::anders;
    auto a = http_verzoek(verzoek, &waarom);
    return hoofd_fout_tekst(a, waarom);
}

// Turns a transport result into the answer's JSON or one readable error. The statuses 429, 409 and
// 401 are handled before the strict parse, so their body need not be JSON; any other status is
// judged by its body alone, where a text in `fout` makes it a refusal.
Uitkomst<Json> hoofd_fout_tekst(const Uitkomst<HttpAntwoord>& u, HttpMislukking waarom) {
    if (!u) {
        if (waarom == HttpMislukking::ander_certificaat)
            return fout(std::string(tekst(CERTIFICAAT_KLOPT_NIET)), Foutsoort::buitendienst);
        return fout(std::string(tekst(NIET_BEREIKBAAR)), Foutsoort::buitendienst);
    }
    const HttpAntwoord& a = *u;
    if (a.status == 429) {
        // Pairing that came too fast says how long to wait, already in this side's language.
        Json j = Json::parse(a.inhoud, nullptr, false);
        // Only a refusal that carries `wacht` is passed on; any other 429 gets the general text
        // about too many requests.
        if (j.is_object() && j.contains("wacht"))
            if (auto f = hoofd_weigering_lezen(j)) return fout(std::move(*f));
        return fout(std::string(tekst(TE_VEEL_VERZOEKEN)));
    }
    if (a.status == 409) {
        Json j = Json::parse(a.inhoud, nullptr, false);
        // A body that does not parse becomes null, so the version text is made with an empty
        // version.
        return fout(versie_fout_uit_antwoord(j.is_discarded() ? Json() : j));
    }
    if (a.status == 401) return fout(std::string(tekst(NIET_GEKOPPELD)));
    Json j;
    try {
        j = Json::parse(a.inhoud);
    } catch (const Json::exception& e) {
        return fout(tekst_format(ONLEESBAAR, {{"e", e.what()}}));
    }
    if (auto f = hoofd_weigering_lezen(j)) return fout(std::move(*f));
    return j;
}

Uitkomst<Json> vraag_via_brievenbus(HoofdVerbinding& v, std::string_view methode, const std::string& pad,
                                    const std::string& inhoud, std::chrono::seconds limiet) {
    if (!v.relay_id_lezen() || !v.brievenbus) return fout(std::string(tekst(NIET_BEREIKBAAR_BUITEN)));
    return v.brievenbus(v, methode, pad, inhoud, limiet);
}

// Seals one request, sends it through the mailbox and opens the answer. One round normally ends
// the loop; only a first "verlopen" starts a second one, so it runs at most twice. The limit is
// handed to each round anew, so a corrected clock can double the total wait.
Uitkomst<Json> brievenbus_verzoek(HoofdVerbinding& v, std::string_view methode, const std::string& pad,
                                  const std::string& inhoud, seconds limiet) {
    const auto hub = v.relay_id_lezen();
    if (!hub) return fout(std::string(tekst(NIET_BEREIKBAAR_BUITEN)));
    const Sha256 sleutel = relay_sleutel(v.token());
    const std::string afzender = hub_id_kort(v.token());
    // The log names the opdracht, not its arguments; the change poll's query is all it has.
    const std::string getoond = methode == "GET" ? pad : pad.substr(0, pad.find('?'));
    for (int poging = 1;; ++poging) {
        // A fresh id per round, because the id is part of the associated data and the main
        // computer refuses one it has already accepted with "herhaald".
        const std::string id = willekeur(16);
        // The main computer allows 300 seconds either way. If this clock reads 1000 and the other
        // 1400, the first round is refused, `klokverschil` becomes 400 and the second round sends
        // 1000 + 400 = 1400.
        const std::int64_t t = std::max<std::int64_t>(0, nu_unix() + v.klokverschil.load());
        const Json klaar{{"a", v.token()}, {"b", inhoud},          {"id", id},
                         {"m", methode},   {"p", pad},             {"s", v.sessie()},
                         {"t", t},         {"v", PROGRAMMA_VERSIE}};
        // Invalid UTF-8 is replaced in the dump, as the default handler would throw on it.
        auto verzegeld = versleutelen(sleutel, bytes_van(relay_extra(*hub, id, RICHTING_VRAAG)),
                                      bytes_van(klaar.dump(-1, ' ', false, Json::error_handler_t::replace)));
        if (!verzegeld) {
            // Only a missing random source fails here, and nothing secure can be made without one.
            std::fputs((verzegeld.error() + "\n").c_str(), stderr);
            std::abort();
        }
        // The short id is 16 characters, so its length fits the one byte; the main computer finds
        // the key by it before it can open the rest. A sealed text of 100 bytes gives a frame of 1
        // + 16 + 100 = 117.
        std::string frame(1, static_cast<char>(afzender.size()));
        frame += afzender;
        frame.append(verzegeld->begin(), verzegeld->end());

        const auto begin = steady_clock::now();
        auto antwoord = vraag(v.agent_brievenbus, *hub, id, frame, limiet);
        const auto ms = duration_cast<milliseconds>(steady_clock::now() - begin).count();
        netwerk_log("werkplek " + std::string(methode) + " " + getoond + " -> " +
                    (antwoord ? std::to_string(antwoord->size()) + " bytes" : antwoord.error()) + " in " +
                    std::to_string(ms) + " ms");
        if (!antwoord) return fout(antwoord.error());

        // Shorter answers are not tried as sealed text and are read as a plain refusal at once. An
        // answer that fails to open falls through to that reading too.
        if (antwoord->size() > 27) {
            if (auto open = ontsleutelen(sleutel, bytes_van(relay_extra(*hub, id, RICHTING_ANTWOORD)),
                                         bytes_van(*antwoord))) {
                Json a = Json::parse(open->begin(), open->end(), nullptr, false);
                if (!a.is_object()) return fout(std::string(tekst(ONLEESBAAR_VIA_INTERNET)));
                auto aid = a.find("id");
                if (aid == a.end() || !aid->is_string() || aid->get<std::string>() != id)
                    return fout(std::string(tekst(ANDER_VERZOEK)));
                Json b = a.contains("b") ? a["b"] : Json();
                // `c` is the status that the request got on the main computer. Only 409 is looked
                // at here, as its body is read for a version to compare; other failures show
                // through a `fout` text in `b`.
                if (auto c = a.find("c"); c != a.end() && c->is_number_integer() && c->get<std::int64_t>() == 409)
                    return fout(versie_fout_uit_antwoord(b));
                if (auto f = hoofd_weigering_lezen(b)) return fout(std::move(*f));
                return b;
            }
        }
        // Not sealed for this request: the main computer's plain refusal, or nothing readable.
        Json w = Json::parse(*antwoord, nullptr, false);
        // Stays empty for an answer that is no object or has no `fout` text, which then ends at
        // the unreadable error below, like the words "herhaald", "onleesbaar", "kapot" and "leeg".
        std::string woord;
        if (w.is_object())
            if (auto f = w.find("fout"); f != w.end() && f->is_string()) woord = f->get<std::string>();
        if (woord == "onbekend") return fout(std::string(tekst(WERKPLEK_ONBEKEND)));
        if (woord == "verlopen") {
            auto hun = w.find("t");
            // A second "verlopen" with the corrected time, or one without a whole number in `t`,
            // ends in the clock error.
            if (poging == 1 && hun != w.end() && hun->is_number_integer()) {
                // Its clock is the one both sides go by: ours is set straight for this run.
                v.klokverschil.store(hun->get<std::int64_t>() - nu_unix());
                continue;
            }
            return fout(std::string(tekst(KLOK_FOUT)));
        }
        return fout(std::string(tekst(ONLEESBAAR_VIA_INTERNET)));
    }
}

// Carries one command to the main computer and returns its `ok` value. The direct route is tried
// first unless the connection is on the mailbox; the command moves to the mailbox only when the
// direct failure counts as nothing delivered. A timeout does not count as such, so the switch
// cannot have a command carried out twice.
Uitkomst<Json> opdracht_doorsturen(HoofdVerbinding& v, std::string_view cmd, const Json& args) {
    const std::string pad = std::string(cmd) + "?taal=" + std::string(code_van_taal(huidige_taal()));
    const bool lang = lang_opdracht(cmd);
    const std::string inhoud = args.dump(-1, ' ', false, Json::error_handler_t::replace);
    v.route_kiezen();
    Uitkomst<Json> r = fout(std::string());
    bool via_bus = v.via_internet();
    if (!via_bus) {
        HttpVerzoek rq = agent_verzoek(lang ? v.agent_lang : v.agent_gewoon, "POST", v.basis() + "/api/" + pad);
        met_koppen(rq, v);
        rq.koppen.emplace_back("Content-Type", "application/json");
        rq.inhoud = inhoud;
        HttpMislukking waarom = HttpMislukking::anders;
        auto a = http_verzoek(rq, &waarom);
        if (a) {
            r = hoofd_fout_tekst(a, waarom);
        } else if (waarom == HttpMislukking::geen_verbinding || waarom == HttpMislukking::ander_certificaat ||
                   waarom == HttpMislukking::adres) {
            if (v.relay_id_lezen()) {
                // The switch holds for later requests too, until the change poll finds the direct
                // route working again.
                v.via_internet_zetten(true);
                via_bus = true;
            } else {
                r = hoofd_fout_tekst(a, waarom);
            }
        } else {
            // The opdracht may have reached the main computer: it is never sent again.
            r = fout(std::string(tekst(NIET_OP_TIJD)));
        }
    }
    if (via_bus) r = vraag_via_brievenbus(v, "POST", "/api/" + pad, inhoud, seconds(lang ? 600 : 240));
    // An answer {"ok": 5} gives 5; one without `ok` gives null, still a success.
    if (r) return ok_van(*r);
    // `open_opdracht` tells which commands this build allows without signing in. If the main
    // computer still demands a sign-in for one, it does not know the command as open, which the
    // user is told as an older build.
    if (r.error().soort == Foutsoort::niet_aangemeld && open_opdracht(cmd)) return fout(std::string(tekst(OUDERE_BOUW)));
    return r;
}

Uitkomst<Json> hallo_vragen(HoofdVerbinding& v) {
    v.route_kiezen();
    if (auto hp = host_en_poort(v.basis().substr(std::string_view("https://").size())); hp && geen_computer(hp->first))
        return fout(std::string(tekst(NIET_BEREIKBAAR)));
    HttpVerzoek rq = agent_verzoek(v.agent_snel, "GET", v.basis() + "/hallo");
    return hoofd_vragen(rq);
}

// Asks for changes after `sinds`, by a waiting request on the direct route or a poll through the
// mailbox. It also tests now and then whether the connection can leave the mailbox route, which
// the command path does not do.
Uitkomst<Json> wacht_op_wijzigingen(HoofdVerbinding& v, std::uint64_t sinds) {
    v.route_kiezen();
    const std::string via_bus_pad = "/wacht?sinds=" + std::to_string(sinds) + "&max=0";
    if (v.via_internet()) {
        bool terug = false;
        if (steady_clock::now() - v.gewisseld_op() > v.tijden().terug_kijken) {
            // Set before the test, so that a failed one waits a full interval too instead of
            // running at every poll.
            v.gewisseld_op_zetten(steady_clock::now());
            if (hallo_vragen(v)) {
                v.via_internet_zetten(false);
                v.route_kiezen();
                // The route is read again, because another request may have switched back to the
                // mailbox in the meantime.
                terug = !v.via_internet();
            }
        }
        if (!terug) {
            // The mailbox is polled at its own pace; only the first poll goes at once.
            if (sinds != 0) std::this_thread::sleep_for(seconds(4));
            return vraag_via_brievenbus(v, "GET", via_bus_pad, "", seconds(30));
        }
    }
    HttpVerzoek rq = agent_verzoek(v.agent_wacht, "GET", v.basis() + "/wacht?sinds=" + std::to_string(sinds));
    met_koppen(rq, v);
    HttpMislukking waarom = HttpMislukking::anders;
    auto a = http_verzoek(rq, &waarom);
    // Only failures to connect switch the route, without the pause of the mailbox branch; a
    // timeout comes back as an error and leaves the direct route in place.
    if (!a &&
        (waarom == HttpMislukking::geen_verbinding || waarom == HttpMislukking::ander_certificaat ||
         waarom == HttpMislukking::adres) &&
        v.relay_id_lezen()) {
        v.via_internet_zetten(true);
        return vraag_via_brievenbus(v, "GET", via_bus_pad, "", seconds(30));
    }
    return hoofd_fout_tekst(a, waarom);
}

}  // namespace vz
