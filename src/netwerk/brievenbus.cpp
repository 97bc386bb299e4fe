/*
 * Carries out the calls to the internet mailbox and translates what comes back. The single verbs
 * differ only in method, query keys and body; all of them go through `oproepen`, which makes one
 * blocking HTTP request and returns a BrievenbusOproep. `vraag` combines two of them into a full
 * cycle, one POST followed by repeated fetches, and decides when a failure is certain and when the
 * request may still have been carried out. Failed calls become user texts through
 * `brievenbus_fout`, except where that uncertainty calls for the late-answer text.
 */
#include "netwerk/brievenbus.h"

#include <thread>
#include <utility>

#include "kern/cp1252.h"
#include "kern/procent.h"
#include "kern/taal.h"
#include "netwerk/netwerklog.h"
#include "platform/omgeving.h"

namespace vz {

namespace {

using namespace std::chrono;

constexpr Drietal GEEN_INTERNET{"Geen verbinding met internet ({h} is niet bereikbaar).",
                                "No internet connection ({h} cannot be reached).",
                                "Keine Internetverbindung ({h} ist nicht erreichbar)."};
constexpr Drietal TE_GROOT{"Dit is te groot om via internet te versturen.",
                           "This is too large to send via the internet.",
                           "Das ist zu groß, um es über das Internet zu senden."};
constexpr Drietal TE_DRUK{
    "Het is even te druk op de brievenbus voor deze hoofdcomputer. Probeer het zo opnieuw.",
    "The mailbox for this main computer is too busy right now. Please try again shortly.",
    "Der Briefkasten für diesen Hauptcomputer ist gerade zu ausgelastet. Bitte versuchen Sie es gleich erneut."};
constexpr Drietal HOOFD_NIET_BEREIKBAAR{
    "De hoofdcomputer is niet bereikbaar via internet. Staat hij aan, met Werken van buitenaf aan?",
    "The main computer cannot be reached via the internet. Is it switched on, with Working from outside on?",
    "Der Hauptcomputer ist über das Internet nicht erreichbar. Ist er eingeschaltet, mit Arbeiten von außerhalb "
    "an?"};
constexpr Drietal ANTWOORDT_NIET{"De hoofdcomputer antwoordt niet via internet. Staat hij nog aan?",
                                 "The main computer does not answer via the internet. Is it still switched on?",
                                 "Der Hauptcomputer antwortet nicht über das Internet. Ist er noch eingeschaltet?"};
constexpr Drietal ANDERE_FOUT{"De brievenbus op {h} gaf fout {c}: {t}", "The mailbox at {h} returned error {c}: {t}",
                              "Der Briefkasten auf {h} meldete Fehler {c}: {t}"};
// Used once the request may have reached the main computer. It has to warn against a blind retry,
// which could carry out the same work twice.
constexpr Drietal TE_LAAT{
    "De hoofdcomputer antwoordde niet op tijd. Misschien is het wel uitgevoerd: kijk het na voordat je het opnieuw "
    "probeert.",
    "The main computer did not answer in time. It may have been carried out anyway: check before you try again.",
    "Der Hauptcomputer hat nicht rechtzeitig geantwortet. Vielleicht wurde es trotzdem ausgeführt: Prüfen Sie es, "
    "bevor Sie es erneut versuchen."};
constexpr Drietal HUB_ONBEKEND{
    "De brievenbus kent deze hoofdcomputer nog niet goed. Probeer het over een minuut opnieuw.",
    "The mailbox does not know this main computer properly yet. Please try again in a minute.",
    "Der Briefkasten kennt diesen Hauptcomputer noch nicht richtig. Bitte versuchen Sie es in einer Minute erneut."};

// How long a run of connection failures while fetching may last, and the pause between tries.
constexpr seconds OVERBRUGGEN{30};
constexpr seconds OPNIEUW{2};

// Empty text counts as white space too, so a variable that is set but empty selects the built-in
// address.
bool alleen_wit(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
    return true;
}

using Sleutels = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// The address with the query keys in the order given, each value percent-encoded.
std::string met_vraag(const std::string& adres, Sleutels sleutels) {
    std::string url = adres;
    // An address that already has a query is extended: "/r.php" becomes "/r.php?a=zoek", and
    // "/r.php?v=1" becomes "/r.php?v=1&a=zoek". Only values are encoded, so key names must be fit
    // for a URL as they stand.
    char scheiding = adres.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [k, w] : sleutels) {
        url += scheiding;
        url += k;
        url += '=';
        url += url_coderen(w);
        scheiding = '&';
    }
    return url;
}

// `inhoud` null means a request without body or Content-Type. `geheim` must be true for each verb
// that puts the hub's secret in the query, because it marks the request as carrying one for the
// HTTP client.
BrievenbusOproep oproepen(const BrievenbusAgent& agent, std::string methode, Sleutels sleutels,
                          const std::string* inhoud, bool geheim, bool afkappen) {
    // Read once per call, so the URL and the host named in a message agree even if the variable
    // changes between calls.
    const std::string adres = brievenbus_adres();
    HttpVerzoek rq;
    rq.methode = std::move(methode);
    rq.url = met_vraag(adres, sleutels);
    rq.verbinden = agent.verbinden;
    rq.totaal = agent.totaal;
    rq.draagt_geheim = geheim;
    rq.max_antwoord = BRIEVENBUS_MAX_ANTWOORD;
    rq.afkappen = afkappen;
    if (inhoud) {
        rq.inhoud = *inhoud;
        rq.koppen.emplace_back("Content-Type", "application/octet-stream");
    }
    BrievenbusOproep o;
    o.host = brievenbus_host(adres);
    o.uitkomst = http_verzoek(rq, &o.waarom);
    return o;
}

// The first `n` characters of a UTF-8 text.
std::string eerste_tekens(std::string_view s, std::size_t n) {
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a cut never splits
    // one. With n = 1, "é1" gives the two bytes C3 A9. The text must be valid UTF-8, which the
    // caller tests first.
    std::size_t i = 0, tekens = 0;
    while (i < s.size() && tekens < n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++tekens;
    }
    return std::string(s.substr(0, i));
}

}  // namespace

std::string brievenbus_adres() {
    if (auto w = omgevingswaarde("VELDORIX_RELAY"); w && !alleen_wit(*w)) return *w;
    return std::string(BRIEVENBUS_STANDAARD);
}

std::string brievenbus_host(std::string_view adres) {
    if (auto p = adres.find("://"); p != std::string_view::npos) adres.remove_prefix(p + 3);
    return std::string(adres.substr(0, adres.find('/')));
}

std::string brievenbus_host() { return brievenbus_host(brievenbus_adres()); }

// The frame is the body; the rest travels in the query. `w` is a named string because the key list
// holds only views.
BrievenbusOproep brievenbus_vraag(const BrievenbusAgent& agent, std::string_view hub, std::string_view id,
                                  const std::string& frame, int wacht) {
    const std::string w = std::to_string(wacht);
    return oproepen(agent, "POST", {{"a", "vraag"}, {"hub", hub}, {"id", id}, {"wacht", w}}, &frame, false, true);
}

BrievenbusOproep brievenbus_ophalen(const BrievenbusAgent& agent, std::string_view hub, std::string_view id,
                                    int wacht) {
    const std::string w = std::to_string(wacht);
    return oproepen(agent, "GET", {{"a", "ophalen"}, {"hub", hub}, {"id", id}, {"wacht", w}}, nullptr, false, true);
}

// The secret goes into the query as "s", hence the `true` for `geheim`, as in the other two verbs
// that carry it.
BrievenbusOproep brievenbus_haal(std::string_view hub, std::string_view geheim, int wacht,
                                 const BrievenbusAgent& agent) {
    const std::string w = std::to_string(wacht);
    return oproepen(agent, "GET", {{"a", "haal"}, {"hub", hub}, {"s", geheim}, {"wacht", w}}, nullptr, true, false);
}

BrievenbusOproep brievenbus_antwoord(std::string_view hub, std::string_view geheim, std::string_view id,
                                     const std::string& inhoud, const BrievenbusAgent& agent) {
    return oproepen(agent, "POST", {{"a", "antwoord"}, {"hub", hub}, {"s", geheim}, {"id", id}}, &inhoud, true,
                    false);
}

// A POST without a body: the slot name is in "k", and an empty one is sent as an empty value.
BrievenbusOproep brievenbus_wijs_oproep(std::string_view hub, std::string_view geheim, std::string_view slot,
                                        const BrievenbusAgent& agent) {
    return oproepen(agent, "POST", {{"a", "wijs"}, {"hub", hub}, {"s", geheim}, {"k", slot}}, nullptr, true, false);
}

BrievenbusOproep brievenbus_zoek(std::string_view slot, const BrievenbusAgent& agent) {
    return oproepen(agent, "GET", {{"a", "zoek"}, {"k", slot}}, nullptr, false, false);
}

// Meant for failed calls only, since a status below 400 would also end up in the general error
// text.
std::string brievenbus_fout(const BrievenbusOproep& o) {
    if (!o.beantwoord()) return tekst_format(GEEN_INTERNET, {{"h", o.host}});
    switch (o.status()) {
        case 413: return std::string(tekst(TE_GROOT));
        case 429: return std::string(tekst(TE_DRUK));
        case 503: return std::string(tekst(HOOFD_NIET_BEREIKBAAR));
        case 504: return std::string(tekst(ANTWOORDT_NIET));
        default: break;
    }
    const std::string& inhoud = o.uitkomst->inhoud;
    // The body is shown only when it is valid UTF-8; otherwise {t} stays empty and the status
    // still tells the user something.
    return tekst_format(ANDERE_FOUT, {{"h", o.host},
                                      {"c", std::to_string(o.status())},
                                      {"t", geldige_utf8(inhoud) ? eerste_tekens(inhoud, 160) : std::string()}});
}

std::string brievenbus_te_laat_tekst() { return std::string(tekst(TE_LAAT)); }
std::string brievenbus_hub_onbekend_tekst() { return std::string(tekst(HUB_ONBEKEND)); }

// Does not look at the status, so `vraag` calls it only after `gelukt()`.
Uitkomst<std::string> antwoord_lezen(const BrievenbusOproep& o) {
    if (!o.uitkomst) {
        netwerk_log("antwoord lezen: " + o.uitkomst.error());
        return fout(brievenbus_te_laat_tekst());
    }
    return o.uitkomst->inhoud;
}

// The POST may itself bring the answer; otherwise fetching starts with the same hub and id.
// `limiet` counts from before the POST but is tested only between calls. With a limit of 60 s, a
// fetch begun at 59 s can still be held for its 20 s, so the cycle may end near 79 s.
Uitkomst<std::string> vraag(const BrievenbusAgent& agent, std::string_view hub, std::string_view id,
                            const std::string& frame, seconds limiet, const BrievenbusKlok& klok) {
    const auto pauze = [&](milliseconds d) {
        if (klok.pauze)
            klok.pauze(d);
        else
            std::this_thread::sleep_for(d);
    };
    const auto begin = klok.nu();
    BrievenbusOproep post = brievenbus_vraag(agent, hub, id, frame);
    if (post.gelukt()) return antwoord_lezen(post);
    if (!post.beantwoord()) {
        // Not even connected: the request cannot have arrived.
        if (post.waarom == HttpMislukking::geen_verbinding || post.waarom == HttpMislukking::ander_certificaat ||
            post.waarom == HttpMislukking::adres)
            return fout(brievenbus_fout(post));
        // Other failures, such as a connection lost halfway, leave open whether the frame arrived,
        // so the cycle goes on to fetch. The log gets only the first six characters of the id.
        netwerk_log("vraag " + std::string(id.substr(0, 6)) + ": " + post.uitkomst.error());
    } else if (post.status() == 504) {
        // Not fetched at all: the main computer is not polling, waiting longer is pointless.
        Json j = Json::parse(post.uitkomst->inhoud, nullptr, false);
        // Only an explicit `"opgehaald": false` stops here. A body that does not parse, or lacks
        // that boolean, counts as possibly fetched, and polling goes on.
        if (j.is_object())
            if (auto g = j.find("opgehaald"); g != j.end() && g->is_boolean() && !g->get<bool>())
                return fout(brievenbus_fout(post));
    } else {
        // Any other error status, such as 413 or 429, ends the cycle at once with its own text.
        return fout(brievenbus_fout(post));
    }
    // The 30 s window starts after the POST, so time spent waiting in it does not count as
    // silence.
    auto contact = klok.nu();
    while (klok.nu() - begin < limiet) {
        BrievenbusOproep o = brievenbus_ophalen(agent, hub, id);
        if (o.gelukt()) return antwoord_lezen(o);
        if (!o.beantwoord()) {
            // Measured from the last answer, not from the first failure. If each fetch fails at
            // once, tries come at 0, 2, 4 s and so on, and the one at 30 s gives up, provided
            // `limiet` has not ended the loop sooner.
            if (klok.nu() - contact >= OVERBRUGGEN) break;
            pauze(OPNIEUW);
            continue;
        }
        // During fetching a 504 means no answer yet. It proves the mailbox is reachable, so the
        // window restarts and the next fetch follows without a pause, because the mailbox itself
        // may hold each call. Another status ends the loop with the late-answer text, not its own,
        // since the request may already have run.
        if (o.status() != 504) break;
        contact = klok.nu();
    }
    return fout(brievenbus_te_laat_tekst());
}

Uitkomst<bool> brievenbus_wijs(std::string_view hub, std::string_view geheim, std::string_view slot,
                               const BrievenbusAgent& agent) {
    BrievenbusOproep o = brievenbus_wijs_oproep(hub, geheim, slot, agent);
    // The log names the slot and the outcome, not the secret.
    netwerk_log("hub wijs " + std::string(slot) + ": " + (o.gelukt() ? "ok" : "mislukt"));
    if (o.gelukt()) return true;
    // A 409 has two meanings. Only the exact text "postbus bezet" in "fout" says another main
    // computer holds the name, which is a normal `false`. Every other 409 becomes the message to
    // try again in a minute. The status also proves there is an answer, so reading its body is
    // allowed.
    if (o.status() == 409) {
        Json j = Json::parse(o.uitkomst->inhoud, nullptr, false);
        if (j.is_object())
            if (auto f = j.find("fout"); f != j.end() && f->is_string() && f->get<std::string>() == "postbus bezet")
                return false;
        return fout(brievenbus_hub_onbekend_tekst());
    }
    return fout(brievenbus_fout(o));
}

// The id is judged as text, so leading zeros count: "012345678" passes and "12345678" does not.
bool is_hub_id(std::string_view t) {
    if (t.size() != 9) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// A failed call, unreadable JSON and a malformed id all give none, so a caller that needs the
// reason must look at the call itself. The id has to be a JSON string; the number 123456789 is
// refused.
std::optional<std::string> zoek_hub_lezen(const BrievenbusOproep& o) {
    if (!o.gelukt()) return std::nullopt;
    Json j = Json::parse(o.uitkomst->inhoud, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto h = j.find("hub");
    if (h == j.end() || !h->is_string() || !is_hub_id(h->get<std::string>())) return std::nullopt;
    return h->get<std::string>();
}

}  // namespace vz
