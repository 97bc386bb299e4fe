/*
 * Talks to a shop's REST API: it builds a request from a connection context, sends it through the
 * shared HTTP client and turns the outcome into either parsed JSON with a page count or one
 * translated message for the user. The failure path is split by where things went wrong: no
 * answer, an HTTP status of 400 or higher, or a body that is not JSON. The context carries one
 * piece of changing state, whether the keys also go in the query. A request retried after a 401
 * sets it, and later requests on the same context then follow it. The paged reader is a loop over
 * single requests, so it gets the same retry and the same messages.
 */
#include "woo/client.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>

#include "kern/base64.h"
#include "kern/rijk.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "woo/procentcodering.h"

namespace vz {

namespace {

// Appended to the address when a context is made and cut off again when a message needs the bare
// shop address, so both directions depend on this one value.
constexpr std::string_view API = "/wp-json/wc/v3";
// 10 MiB (10 × 1,048,576 = 10,485,760 bytes). It is handed to the HTTP client as the limit for an
// answer, and statusfout uses it again before reading an error body.
constexpr std::size_t MAX_ANTWOORD = 10u << 20;

// In these texts {u} is the shop address without the API path, {d} the transport detail, {s} the
// HTTP status and {w} the shop's own message. A placeholder must keep its name in all three
// languages, because the callers fill them by name.
constexpr Drietal DNS{"Het adres {u} bestaat niet (of er is geen internet). Kijk het winkeladres na.",
                      "The address {u} does not exist (or there is no internet). Check the shop address.",
                      "Die Adresse {u} existiert nicht (oder es gibt kein Internet). Prüfen Sie die Shop-Adresse."};
constexpr Drietal VERBINDING{"Geen verbinding met {u}. Is er internet en is de winkel online?",
                             "No connection with {u}. Is there internet and is the shop online?",
                             "Keine Verbindung mit {u}. Gibt es Internet und ist der Shop online?"};
constexpr Drietal DOORSTUREN{
    "{u} stuurt steeds door naar een ander adres. Vul het adres in zoals het in de browser staat (met of zonder www).",
    "{u} keeps redirecting. Enter the address as shown in the browser (with or without www).",
    "{u} leitet ständig weiter. Geben Sie die Adresse so ein, wie sie im Browser steht (mit oder ohne www)."};
constexpr Drietal TIJD{"{u} antwoordt niet op tijd. Probeer het later opnieuw.",
                       "{u} does not respond in time. Please try again later.",
                       "{u} antwortet nicht rechtzeitig. Bitte später erneut versuchen."};
constexpr Drietal CERTIFICAAT{"Het beveiligingscertificaat van {u} klopt niet ({d}).",
                              "The security certificate of {u} is not valid ({d}).",
                              "Das Sicherheitszertifikat von {u} ist ungültig ({d})."};
constexpr Drietal ANDERS{"Verbinding met {u} mislukt: {d}", "Connection with {u} failed: {d}",
                         "Verbindung mit {u} fehlgeschlagen: {d}"};
// {w} follows the preceding word without a space, because winkelmelding supplies its own leading
// space and brackets, or nothing at all.
constexpr Drietal SLEUTELS{
    "De winkel weigert de sleutels{w}. Maak in WordPress bij WooCommerce → Instellingen → Geavanceerd → REST API een "
    "sleutel met lees- en schrijfrechten en vul consumer key en consumer secret opnieuw in.",
    "The shop refuses the keys{w}. In WordPress, create a key with read/write permissions under WooCommerce → "
    "Settings → Advanced → REST API and enter the consumer key and consumer secret again.",
    "Der Shop lehnt die Schlüssel ab{w}. Erstellen Sie in WordPress unter WooCommerce → Einstellungen → Erweitert → "
    "REST-API einen Schlüssel mit Lese- und Schreibrechten und geben Sie Consumer Key und Consumer Secret erneut ein."};
constexpr Drietal NIET_GEVONDEN{
    "Op {u} is geen WooCommerce-koppeling (REST API) gevonden{w}. Klopt het adres, staat WooCommerce aan, en staan de "
    "permalinks in WordPress niet op \"Eenvoudig\"?",
    "No WooCommerce REST API was found at {u}{w}. Is the address correct, is WooCommerce active, and are the "
    "WordPress permalinks not set to \"Plain\"?",
    "Unter {u} wurde keine WooCommerce-REST-API gefunden{w}. Stimmt die Adresse, ist WooCommerce aktiv und stehen die "
    "Permalinks in WordPress nicht auf \"Einfach\"?"};
constexpr Drietal DRUK{"De winkel krijgt even te veel verzoeken. Probeer het over een paar minuten opnieuw.",
                       "The shop is receiving too many requests. Please try again in a few minutes.",
                       "Der Shop erhält gerade zu viele Anfragen. Bitte versuchen Sie es in ein paar Minuten erneut."};
constexpr Drietal ONDERHOUD{
    "{u} is even niet bereikbaar (onderhoudsmodus of overbelast). Probeer het later opnieuw.",
    "{u} is temporarily unavailable (maintenance mode or overloaded). Please try again later.",
    "{u} ist vorübergehend nicht erreichbar (Wartungsmodus oder überlastet). Bitte später erneut versuchen."};
constexpr Drietal SERVERFOUT{
    "De winkel gaf een serverfout ({s}){w}. Probeer het later opnieuw; blijft het, kijk dan in het foutlogboek van "
    "WordPress.",
    "The shop returned a server error ({s}){w}. Please try again later; if it persists, check the WordPress error log.",
    "Der Shop meldete einen Serverfehler ({s}){w}. Bitte später erneut versuchen; wenn es bleibt, prüfen Sie das "
    "WordPress-Fehlerprotokoll."};
constexpr Drietal FOUT{"De winkel gaf een fout ({s}){w}.", "The shop returned an error ({s}){w}.",
                       "Der Shop meldete einen Fehler ({s}){w}."};
constexpr Drietal WEBPAGINA{
    "{u} gaf een webpagina terug in plaats van WooCommerce-gegevens. Staat de winkel in onderhoudsmodus, houdt een "
    "beveiligingsplugin de koppeling tegen, of klopt het adres niet?",
    "{u} returned a web page instead of WooCommerce data. Is the shop in maintenance mode, is a security plugin "
    "blocking the connection, or is the address wrong?",
    "{u} hat eine Webseite statt WooCommerce-Daten geliefert. Ist der Shop im Wartungsmodus, blockiert ein "
    "Sicherheits-Plugin die Verbindung oder stimmt die Adresse nicht?"};
constexpr Drietal ONBEGRIJPELIJK{"{u} gaf een antwoord dat VELDORIX ZEV niet begrijpt.",
                                 "{u} returned a response VELDORIX ZEV does not understand.",
                                 "{u} lieferte eine Antwort, die VELDORIX ZEV nicht versteht."};

bool bevat(std::string_view t, std::string_view deel) { return t.find(deel) != std::string_view::npos; }
bool bevat_een(std::string_view t, std::initializer_list<std::string_view> delen) {
    return std::ranges::any_of(delen, [&](std::string_view d) { return bevat(t, d); });
}

// The cast to unsigned char is needed: std::tolower is undefined for negative values other than
// EOF, which bytes of non-ASCII text can be where char is signed.
std::string klein(std::string_view t) {
    std::string s(t);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The HTTP client tells its failures as texts in the request's language; these are the marks
// of its kinds (its own sentences in the three languages, and libcurl's words within them).
std::string transportfout(std::string_view t, const std::string& u) {
    // The first matching group decides, so the order of these tests is part of the result. The
    // marks up to the redirect sentences are compared with exact case; the later ones use the
    // lower-cased copy. When the HTTP client's wording changes, the marks must follow, or the
    // failure drops to the general message at the end.
    if (bevat_een(t, {"Could not resolve host", "Couldn't resolve host", "Could not resolve proxy"}))
        return tekst_format(DNS, {{"u", u}});
    if (bevat_een(t, {"Failed to connect", "Couldn't connect", "Connection refused"}))
        return tekst_format(VERBINDING, {{"u", u}});
    if (bevat_een(t, {"verwijst te vaak door", "redirects too often", "leitet zu oft weiter"}))
        return tekst_format(DOORSTUREN, {{"u", u}});
    const std::string k = klein(t);
    // Tested before the certificate marks: a text such as "TLS handshake timed out" holds both
    // "timed out" and "tls", and is reported as a timeout.
    if (bevat_een(k, {"timed out", "timeout", "niet op tijd", "not answer in time", "nicht rechtzeitig"}))
        return tekst_format(TIJD, {{"u", u}});
    if (bevat_een(k, {"certificate", "tls", "niet te vertrouwen", "cannot be trusted", "nicht vertraut"})) {
        // The client's sentence ends in libcurl's own words; those say what is wrong.
        auto dp = t.find(": ");
        // The cut is after the first ": ", so "A: B: c" gives "B: c". Without that separator the
        // whole text becomes the detail.
        return tekst_format(CERTIFICAAT, {{"u", u}, {"d", std::string(dp == std::string_view::npos ? t : t.substr(dp + 2))}});
    }
    // No known mark was found, so the client's text is passed on in full.
    return tekst_format(ANDERS, {{"u", u}, {"d", std::string(t)}});
}

// A loop, since more than one mark may precede the body; JSON parsing and the page test would
// otherwise meet those bytes first.
std::string_view zonder_bom(std::string_view t) {
    while (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
    return t;
}

// JSON can never start with "<", so the first character after white space is enough to tell markup
// apart. An empty or blank body is not a web page.
bool webpagina(std::string_view t) {
    auto b = t.find_first_not_of(" \t\r\n\f\v");
    return b != std::string_view::npos && t[b] == '<';
}

// " (" the shop's own message ")" without trailing dots, or "" when it has none.
std::string winkelmelding(std::string_view inhoud) {
    // The body of an error need not be JSON: a discarded value is not an object either, so web
    // pages and empty bodies end here with "".
    Json j = woo_json_ontleden(inhoud);
    if (!j.is_object()) return {};
    auto m = j.find("message");
    if (m == j.end() || !m->is_string()) return {};
    // The dots go because the sentence around {w} often continues with its own punctuation:
    // "Invalid signature." becomes " (Invalid signature)". A message of nothing but dots counts as
    // none.
    std::string w(witruimte_bijknippen(rijk_naar_tekst(m->get<std::string>())));
    while (!w.empty() && w.back() == '.') w.pop_back();
    return w.empty() ? std::string() : " (" + w + ")";
}

std::string statusfout(const HttpAntwoord& a, const std::string& u) {
    // A body over the limit is treated as empty. Its message is then not quoted, and a 503 with
    // such a body gets the server error text instead of the maintenance one.
    const std::string inhoud = a.inhoud.size() > MAX_ANTWOORD ? std::string() : a.inhoud;
    const std::string w = winkelmelding(inhoud);
    const std::string s = std::to_string(a.status);
    if (a.status == 401 || a.status == 403) return tekst_format(SLEUTELS, {{"w", w}});
    if (a.status == 404) return tekst_format(NIET_GEVONDEN, {{"u", u}, {"w", w}});
    if (a.status == 429) return std::string(tekst(DRUK));
    // Only a 503 that brings a web page reads as maintenance mode. A 503 with a JSON body falls
    // through to the next line, which can quote the shop's message.
    if (a.status == 503 && webpagina(zonder_bom(inhoud))) return tekst_format(ONDERHOUD, {{"u", u}});
    if (a.status >= 500 && a.status <= 599) return tekst_format(SERVERFOUT, {{"s", s}, {"w", w}});
    // What is left is mainly the other 4xx codes, such as 400, where the shop's message is the
    // most useful part.
    return tekst_format(FOUT, {{"s", s}, {"w", w}});
}

// One attempt without a retry. The status goes out separately because the error result holds only
// text, and woo_verzoek must be able to recognise a 401.
Uitkomst<WooPagina> verzoek_eenmaal(const WooVerbinding& v, std::string_view methode, std::string_view pad,
                                    const WooQuery& query, const std::optional<Json>& inhoud,
                                    const std::string& autorisatie, long& status) {
    const std::string u = woo_winkeladres(v);
    auto a = woo_verzoek_maken(v, methode, pad, query, inhoud, autorisatie);
    // Stays 0 when no answer came, so a transport failure can never look like a 401 and start the
    // retry.
    status = 0;
    if (!a) return fout(transportfout(a.error(), u));
    status = a->status;
    if (a->status >= 400) return fout(statusfout(*a, u));
    WooPagina p;
    p.paginas = woo_paginatal(a->kop("X-WP-TotalPages"));
    p.waarde = woo_json_ontleden(a->inhoud);
    // An answer below 400 can still be unusable, for instance a page from a plugin with status
    // 200; the text depends on whether it looks like a web page.
    if (p.waarde.is_discarded())
        return fout(tekst_format(webpagina(a->inhoud) ? WEBPAGINA : ONBEGRIJPELIJK, {{"u", u}}));
    return p;
}

}  // namespace

// Trailing slashes are removed because the API path brings its own: "shop//" and "shop" both give
// "shop/wp-json/wc/v3".
WooVerbinding woo_verbinding_maken(std::string_view adres, std::string_view sleutel, std::string_view geheim) {
    while (adres.ends_with('/')) adres.remove_suffix(1);
    WooVerbinding v;
    v.basis = std::string(adres) + std::string(API);
    v.sleutel = sleutel;
    v.geheim = geheim;
    return v;
}

std::string woo_winkeladres(const WooVerbinding& v) {
    // Repeats the cut, so an address that was itself entered with the API path also loses it.
    std::string_view b = v.basis;
    while (b.ends_with(API)) b.remove_suffix(API.size());
    return std::string(b);
}

std::string woo_queryparameters(const WooVerbinding& v, const WooQuery& query) {
    std::string uit;
    // Only the value is coded; the name goes in as it is, so callers must pass names that need no
    // coding.
    auto paar = [&](std::string_view k, std::string_view w) {
        if (!uit.empty()) uit += '&';
        uit += k;
        uit += '=';
        uit += procent_coderen_woo(w);
    };
    for (const auto& [k, w] : query) paar(k, w);
    // The flag is read from the context at each call, which is how the retry in woo_verzoek
    // changes the URL without passing anything extra.
    if (v.sleutels_in_query) {
        paar("consumer_key", v.sleutel);
        paar("consumer_secret", v.geheim);
    }
    return uit;
}

Uitkomst<HttpAntwoord> woo_verzoek_maken(const WooVerbinding& v, std::string_view methode, std::string_view pad,
                                         const WooQuery& query, const std::optional<Json>& inhoud,
                                         const std::string& autorisatie) {
    HttpVerzoek h;
    h.methode = std::string(methode);
    h.url = v.basis + std::string(pad);
    if (std::string q = woo_queryparameters(v, query); !q.empty()) h.url += "?" + q;
    h.koppen = {{"Accept", "application/json"}, {"Authorization", autorisatie}};
    if (inhoud) {
        h.koppen.emplace_back("Content-Type", "application/json");
        h.inhoud = inhoud->dump();
    }
    h.draagt_geheim = true;  // the Authorization header always, the query after a retry
    h.verbinden = v.verbinden;
    h.totaal = v.totaal;
    h.max_antwoord = MAX_ANTWOORD;
    h.max_doorverwijzingen = v.max_doorverwijzingen;
    h.ca_pem = v.ca_pem;
    return http_verzoek(h);
}

Uitkomst<WooPagina> woo_verzoek(WooVerbinding& v, std::string_view methode, std::string_view pad,
                                const WooQuery& query, const std::optional<Json>& inhoud) {
    const std::string autorisatie = "Basic " + base64_coderen(v.sleutel + ":" + v.geheim);
    long status = 0;
    auto eerste = verzoek_eenmaal(v, methode, pad, query, inhoud, autorisatie, status);
    // The first result stands when it succeeded, when the failure was not a 401, when the keys
    // were already in the query, or when the address is not https.
    if (eerste || status != 401 || v.sleutels_in_query || !v.basis.starts_with("https://")) return eerste;
    // Some servers drop the Authorization header on its way to WordPress: once more with the
    // keys in the query, over https only.
    v.sleutels_in_query = true;
    auto tweede = verzoek_eenmaal(v, methode, pad, query, inhoud, autorisatie, status);
    // A failed second attempt restores the flag, so the next request starts with the header alone
    // again. The caller then gets the second attempt's message.
    if (!tweede) v.sleutels_in_query = false;
    return tweede;
}

Uitkomst<WooLijst> woo_alle_paginas(WooVerbinding& v, std::string_view pad, const WooQuery& query) {
    constexpr std::uint32_t MAX_PAGINAS = 100;
    WooLijst lijst;
    for (std::uint32_t pagina = 1;; ++pagina) {
        // A fresh copy for each page; adding to one shared query would pile up per_page and page
        // parameters.
        WooQuery q = query;
        q.emplace_back("per_page", "100");
        q.emplace_back("page", std::to_string(pagina));
        auto p = woo_verzoek(v, "GET", pad, q);
        if (!p) return fout(p.error());
        // Anything other than an array counts as zero elements and ends the list without an error.
        std::size_t n = p->waarde.is_array() ? p->waarde.size() : 0;
        if (n > 0)
            for (auto& e : p->waarde) lijst.elementen.push_back(std::move(e));
        // The page count is taken from each answer anew, and a missing header gives 1, which stops
        // after the first page. This test comes before the limit: with exactly 100 pages the list
        // ends here as complete, while with 101 it reaches the next test after page 100 and is
        // marked as cut off.
        if (n == 0 || pagina >= p->paginas) break;
        if (pagina >= MAX_PAGINAS) {
            lijst.afgekapt = true;
            break;
        }
    }
    return lijst;
}

// The last argument turns exceptions off, so bad input gives a discarded value that callers must
// test for.
Json woo_json_ontleden(std::string_view inhoud) { return Json::parse(zonder_bom(inhoud), nullptr, false); }

std::uint32_t woo_paginatal(const std::optional<std::string>& kop) {
    if (!kop) return 1;
    std::string_view s = witruimte_bijknippen(*kop);
    // std::from_chars does not accept a leading "+", so one is taken off by hand.
    if (s.starts_with('+')) s.remove_prefix(1);
    std::uint32_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole text must be used up: "12" gives 12, but "12a", "-3", a lone "+" and 4294967296,
    // one past the 32-bit range, all give 1. A plain "0" is readable and gives 0.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return 1;
    return n;
}

}  // namespace vz
