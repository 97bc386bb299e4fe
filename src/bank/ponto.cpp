// The Ponto bank link (see ponto.h).
#include "bank/ponto.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "bank/bank.h"
#include "betalingen/datum.h"
#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/kalender.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/bestanden.h"
#include "platform/http.h"
#include "platform/mappen.h"
#include "platform/omgeving.h"
#include "platform/sleutelbos.h"

namespace vz {

namespace {

using namespace std::chrono_literals;

constexpr const char* PROXY_STANDAARD = "https://www.veldorix.nl/ponto-api/";
// Requests themselves go to the proxy. This base only builds the addresses the proxy is asked to
// read, and ponto_ophalen checks each next page's address against it.
constexpr const char* CONNECT_STANDAARD = "https://api.ibanity.com/ponto-connect";
constexpr std::uint16_t POORT_STANDAARD = 62738;
// The text of TE_LAAT names 5 minutes, so it has to change along with this value.
constexpr auto WACHTTIJD = 300s;
constexpr auto RONDE = 400ms;
// The first address asks for 100 transactions a page, so 100 pages of that size come to 10 000 per
// account. The bound also ends the loop when the service keeps naming a next page.
constexpr int MAX_PAGINAS = 100;

constexpr Drietal POORT_BEZET{
    "Kan niet wachten op Ponto: poort {p} is bezet ({e}). Sluit VELDORIX (dat koppelt via dezelfde poort) en "
    "probeer het opnieuw.",
    "Cannot wait for Ponto: port {p} is in use ({e}). Close VELDORIX (it links through the same port) and try "
    "again.",
    "Kann nicht auf Ponto warten: Port {p} ist belegt ({e}). Schließen Sie VELDORIX (es verbindet über denselben "
    "Port) und versuchen Sie es erneut."};
constexpr Drietal GEEN_INLOGADRES{"De Ponto-dienst gaf geen inlogadres.",
                                  "The Ponto service returned no sign-in address.",
                                  "Der Ponto-Dienst lieferte keine Anmeldeadresse."};
constexpr Drietal TE_LAAT{"Ponto gaf binnen 5 minuten geen antwoord. Probeer het opnieuw.",
                          "Ponto did not answer within 5 minutes. Please try again.",
                          "Ponto hat nicht innerhalb von 5 Minuten geantwortet. Versuchen Sie es erneut."};
constexpr Drietal GEWEIGERD{"Je hebt de toegang bij Ponto geweigerd; er is niets gekoppeld.",
                            "You refused access at Ponto; nothing has been linked.",
                            "Sie haben den Zugriff bei Ponto verweigert; es wurde nichts verbunden."};
constexpr Drietal PONTO_FOUT{"Ponto gaf een fout: {f}", "Ponto returned an error: {f}",
                             "Ponto meldete einen Fehler: {f}"};
constexpr Drietal CODE_GEWEIGERD{"Ponto weigerde de inlogcode. Probeer het opnieuw.",
                                 "Ponto refused the sign-in code. Please try again.",
                                 "Ponto hat den Anmeldecode abgelehnt. Versuchen Sie es erneut."};
constexpr Drietal GEEN_REFRESH{"Ponto gaf geen vernieuwingstoken.", "Ponto returned no refresh token.",
                               "Ponto lieferte kein Aktualisierungstoken."};
constexpr Drietal VERLOPEN{"De koppeling met Ponto is verlopen of ingetrokken. Koppel opnieuw.",
                           "The Ponto link has expired or was revoked. Link again.",
                           "Die Verbindung mit Ponto ist abgelaufen oder wurde widerrufen. Verbinden Sie erneut."};
constexpr Drietal GEEN_VERBINDING{
    "Geen verbinding met de Ponto-dienst van VELDORIX ({e}). Controleer de internetverbinding.",
    "No connection with the VELDORIX Ponto service ({e}). Check the internet connection.",
    "Keine Verbindung zum Ponto-Dienst von VELDORIX ({e}). Prüfen Sie die Internetverbindung."};
constexpr Drietal FOUT_CODE{"Ponto gaf een fout ({c}): {d}", "Ponto returned an error ({c}): {d}",
                            "Ponto meldete einen Fehler ({c}): {d}"};
constexpr Drietal NIET_GEKOPPELD{"Ponto is niet gekoppeld.", "Ponto is not linked.", "Ponto ist nicht verbunden."};
constexpr Drietal GEEN_TOEGANG{"Geen toegangstoken van Ponto.", "No access token from Ponto.",
                               "Kein Zugriffstoken von Ponto."};
constexpr Drietal KOP_GEKOPPELD{"Ponto is gekoppeld", "Ponto is linked", "Ponto ist verbunden"};

// The one sign-in of this process.
std::mutex staat_m;
// Both flags are guarded by staat_m. `bezig` admits one sign-in at a time; `geannuleerd` is a
// request that the waiting sign-in polls and that the next sign-in resets.
bool bezig = false;
bool geannuleerd = false;

// Holds the lock for this one read, so ponto_annuleren can get in between two polls.
bool is_geannuleerd() {
    std::lock_guard l(staat_m);
    return geannuleerd;
}

std::string proxy_adres() { return omgevingswaarde_of("VELDORIX_PONTO_API", PROXY_STANDAARD); }
// True when the environment names another proxy. That widens what inlogadres_goed accepts and is
// passed on when the browser is opened.
bool proxy_vervangen() { return !omgevingswaarde_of("VELDORIX_PONTO_API", "").empty(); }
std::string connect_basis() { return omgevingswaarde_of("VELDORIX_PONTO_IBANITY", CONNECT_STANDAARD); }

// The pointer looks into j and is valid only while j lives unchanged. A missing key and a j that
// is no object both give nullptr, so replies of an unexpected shape can be read without
// exceptions; a key holding null gives a pointer to that null.
const Json* veld(const Json& j, const char* sleutel) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(sleutel);
    return it == j.end() ? nullptr : &*it;
}

// Missing, null and non-text values all become an empty string, so callers need only test for
// empty.
std::string tekst_of_leeg(const Json& j, const char* sleutel) {
    const Json* v = veld(j, sleutel);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

Json kopie(const Json& j, const char* sleutel) {
    const Json* v = veld(j, sleutel);
    return v ? *v : Json(nullptr);
}

// A failure of the proxy: `ongeldig` when it reported the link (or the code) as no longer valid.
struct DienstFout {
    // Kept apart from the text because callers react differently: ponto_koppeling_aanroepen
    // deletes the stored link, inloggen_en_wachten says the code was refused. `tekst` stays empty
    // when this is set.
    bool ongeldig = false;
    std::string tekst = {};
};
using DienstUitkomst = std::expected<Json, DienstFout>;

DienstUitkomst dienst_fout(std::string tekst) { return std::unexpected(DienstFout{false, std::move(tekst)}); }

// Posts the data with the action's name added and sorts the reply: a 401 or invalid_grant becomes
// `ongeldig`, any other status from 400 up a finished message, and a lower status must parse as
// JSON or is reported as a failed connection.
DienstUitkomst ponto_dienst_aanroepen(std::string_view actie, Json data) {
    data["action"] = std::string(actie);
    HttpVerzoek v;
    v.methode = "POST";
    v.url = proxy_adres();
    v.koppen = {{"Content-Type", "application/json"}};
    // The replace handler substitutes invalid UTF-8; with the default handler dump would throw on
    // it.
    v.inhoud = data.dump(-1, ' ', false, Json::error_handler_t::replace);
    v.draagt_geheim = true;
    v.verbinden = 20s;
    v.totaal = 90s;
    // The proxy answers itself; a redirect would take the tokens elsewhere.
    v.max_doorverwijzingen = 0;
    auto a = http_verzoek(v);
    if (!a) return dienst_fout(tekst_format(GEEN_VERBINDING, {{"e", a.error()}}));
    if (a->status >= 400) {
        // Parsing without exceptions: an error page that is not JSON becomes an empty object, and
        // the fields below then read as absent.
        Json j = Json::parse(a->inhoud, nullptr, false);
        if (j.is_discarded()) j = Json::object();
        std::string error = tekst_of_leeg(j, "error");
        if (a->status == 401 || error == "invalid_grant") return std::unexpected(DienstFout{true, {}});
        std::string detail;
        const Json* errors = veld(j, "errors");
        const Json* eerste = errors && errors->is_array() && !errors->empty() ? &(*errors)[0] : nullptr;
        // The first text found wins, in this order: detail of the first error, error_description,
        // code of the first error, `error`. A reply with only a code "x" in its first error and
        // `error` "y" is thus reported with x.
        if (eerste && veld(*eerste, "detail") && (*eerste)["detail"].is_string()) {
            detail = (*eerste)["detail"].get<std::string>();
        } else if (const Json* d = veld(j, "error_description"); d && d->is_string()) {
            detail = d->get<std::string>();
        } else if (eerste && veld(*eerste, "code") && (*eerste)["code"].is_string()) {
            detail = (*eerste)["code"].get<std::string>();
        } else {
            detail = error;
        }
        return dienst_fout(tekst_format(FOUT_CODE, {{"c", std::to_string(a->status)}, {"d", detail}}));
    }
    try {
        return Json::parse(a->inhoud);
    } catch (const Json::exception& e) {
        // The reader quotes what it read last, which may be part of a token: that part stays out.
        std::string reden = e.what();
        if (auto i = reden.find("; last read:"); i != std::string::npos) reden.resize(i);
        return dienst_fout(tekst_format(GEEN_VERBINDING, {{"e", reden}}));
    }
}

// For the actions that use the stored link: a link the proxy no longer accepts is deleted.
Uitkomst<Json> ponto_koppeling_aanroepen(const Sleutelbos& bos, std::string_view actie, Json data) {
    auto a = ponto_dienst_aanroepen(actie, std::move(data));
    if (a) return std::move(*a);
    // Only an `ongeldig` reply costs the user the link; after a lost connection or another error
    // the tokens stay for a next try. The outcome of the deletion is not reported: the caller gets
    // VERLOPEN either way.
    if (a.error().ongeldig) {
        (void)sleutelbos_wissen(bos, ponto_sleutelnaam());
        return fout(std::string(tekst(VERLOPEN)));
    }
    return fout(a.error().tekst);
}

Uitkomst<void> tokens_bewaren(const Sleutelbos& bos, const PontoTokens& t) {
    // Both tokens are stored as one text under one name, so they are replaced together.
    // ponto_tokens_lezen expects these same two keys.
    return sleutelbos_bewaren(bos, ponto_sleutelnaam(), Json{{"access", t.access}, {"refresh", t.refresh}}.dump());
}

std::string pagina(Taal taal, const Drietal& kop) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>VELDORIX ZEV</title></head>"
           "<body style=\"font-family:Segoe UI,system-ui,sans-serif;display:grid;place-items:center;height:90vh;"
           "color:#1d2430\"><div style=\"text-align:center\"><h2>" +
           tekst_in_taal(taal, kop) + "</h2><p>" + tekst_in_taal(taal, AANMELDING_PAGINATEKST) +
           "</p></div></body></html>";
}

// The address comes out of the proxy's reply and goes to the browser next, so anything that is not
// text or not https is refused, with one exception for a replaced proxy.
bool inlogadres_goed(const Json& url) {
    if (!url.is_string()) return false;
    const std::string& u = url.get_ref<const std::string&>();
    if (u.starts_with("https://")) return true;
    // Only a stand-in proxy on this computer may send the browser to this computer.
    constexpr std::string_view LUS = "http://127.0.0.1";
    // The prefix alone is not enough, as a longer host name can begin with the same characters.
    // Nothing, a port colon or a slash must follow it.
    return proxy_vervangen() && u.starts_with(LUS) &&
           (u.size() == LUS.size() || u[LUS.size()] == ':' || u[LUS.size()] == '/');
}

Uitkomst<void> adres_tonen(const std::string& url) {
    // With this variable set, the address is written to the file it names and no browser opens.
    // The stream is closed before the test, so an error in the last flush counts too.
    if (auto naar = omgevingswaarde("VELDORIX_PONTO_URL_NAAR")) {
        std::ofstream uit(*naar, std::ios::binary | std::ios::trunc);
        uit << url;
        uit.close();
        if (!uit) return fout(systeemfout_tekst(errno));
        return gelukt();
    }
    return url_in_browser_openen(url, proxy_vervangen());
}

Uitkomst<Json> inloggen_en_wachten(const Sleutelbos& bos, Taal taal, const Klok& klok) {
    // The verifier stays in this process until the token call; authorize_url gets only the
    // challenge derived from it (PKCE). `state` goes to the proxy and to the listener, which ties
    // the browser's answer to this sign-in.
    auto verifier = willekeurig_url_veilig(48);
    if (!verifier) return fout(verifier.error());
    auto state = willekeurig_url_veilig(24);
    if (!state) return fout(state.error());
    Lusluisteraar luisteraar(*state,
                             [taal](bool f) { return pagina(taal, f ? AANMELDING_KOP_NIET : KOP_GEKOPPELD); });
    // Listening starts before the address is requested and shown, so the browser cannot return to
    // a closed port, and a port in use is reported before the user sees a sign-in page.
    if (auto r = luisteraar.starten(ponto_poort()); !r) {
        return fout(tekst_format(POORT_BEZET, {{"p", std::to_string(ponto_poort())}, {"e", r.error()}}));
    }

    auto a = ponto_koppeling_aanroepen(bos, "authorize_url",
                                       Json{{"state", *state}, {"code_challenge", pkce_uitdaging(*verifier)}});
    if (!a) return fout(a.error());
    const Json* url = veld(*a, "url");
    if (!url || !inlogadres_goed(*url)) return fout(std::string(tekst(GEEN_INLOGADRES)));
    if (auto r = adres_tonen(url->get<std::string>()); !r) return fout(r.error());

    // Counted on the monotonic clock from the moment the address was shown, so a change of the
    // system time neither shortens nor stretches the wait.
    const auto grens = klok.nu_monotoon() + WACHTTIJD;
    auto code = luisteraar.code_afwachten(
        RONDE,
        [&]() -> std::optional<std::string> {
            // Cancelling is tested first, so its message wins when the time has run out as well.
            // An empty result lets the wait go on.
            if (is_geannuleerd()) return std::string(tekst(AANMELDING_GEANNULEERD));
            if (klok.nu_monotoon() > grens) return std::string(tekst(TE_LAAT));
            return std::nullopt;
        },
        GEWEIGERD, PONTO_FOUT);
    if (!code) return fout(code.error());
    // Calls the proxy directly and not through ponto_koppeling_aanroepen: a refused code says
    // nothing about a link stored earlier, which would otherwise be deleted here.
    auto t = ponto_dienst_aanroepen("token", Json{{"code", *code}, {"code_verifier", *verifier}});
    if (!t) return fout(t.error().ongeldig ? std::string(tekst(CODE_GEWEIGERD)) : t.error().tekst);
    PontoTokens tokens{tekst_of_leeg(*t, "access_token"), tekst_of_leeg(*t, "refresh_token")};
    // Only the refresh token is required, because ponto_ophalen requests a new access token on
    // each call. Failing before tokens_bewaren leaves an earlier link in place.
    if (tokens.refresh.empty()) return fout(std::string(tekst(GEEN_REFRESH)));
    if (auto r = tokens_bewaren(bos, tokens); !r) return fout(r.error());
    return ponto_status(bos);
}

// Accepts nullptr, so the result of veld can be passed on untested.
bool is_datumtekst(const Json* j) { return j && j->is_string() && datum_lezen(j->get_ref<const std::string&>()); }

// The id becomes part of an address, so only 36 characters of hexadecimal digits and hyphens pass,
// the length of a UUID. Where the hyphens stand is not checked. The cast is needed because
// isxdigit is undefined for a negative char.
bool is_rekening_id(const Json& id) {
    if (!id.is_string()) return false;
    const std::string& s = id.get_ref<const std::string&>();
    if (s.size() != 36) return false;
    for (char c : s) {
        if (c != '-' && !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

// The stored link is found by this name, so a change in how it is built would leave existing links
// unfound. Without the variable each profile has its own entry: profile "werk" ends in "koppeling
// (werk)".
std::string ponto_sleutelnaam() {
    std::string laatste = omgevingswaarde_of("VELDORIX_PONTO_SLEUTEL", "");
    if (laatste.empty()) {
        laatste = "koppeling";
        if (auto p = profielnaam()) laatste += " (" + *p + ")";
    }
    return "VELDORIX ZEV Ponto " + laatste;
}

Uitkomst<std::optional<PontoTokens>> ponto_tokens_lezen(const Sleutelbos& bos) {
    auto geheim = sleutelbos_lezen(bos, ponto_sleutelnaam());
    if (!geheim) return fout(geheim.error());
    if (!*geheim) return std::optional<PontoTokens>{};
    // Text that is not JSON, or JSON without a refresh token, reads as not linked, the same as no
    // entry at all. Only a failure of the key store itself is an error.
    Json j = Json::parse(**geheim, nullptr, false);
    std::string refresh = tekst_of_leeg(j, "refresh");
    if (refresh.empty()) return std::optional<PontoTokens>{};
    return std::optional<PontoTokens>(PontoTokens{tekst_of_leeg(j, "access"), std::move(refresh)});
}

std::uint16_t ponto_poort() {
    std::string s = omgevingswaarde_of("VELDORIX_PONTO_POORT", "");
    std::string_view v = s;
    if (v.starts_with('+')) v.remove_prefix(1);
    // Five digits keep n below 100 000, so the sum cannot overflow. "+8080" gives 8080; "70000",
    // "80a" and the six characters of "008080" give the default.
    if (v.empty() || v.size() > 5) return POORT_STANDAARD;
    unsigned n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return POORT_STANDAARD;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n > 65535 ? POORT_STANDAARD : static_cast<std::uint16_t>(n);
}

// Expects YYYY-MM-DD; stoi throws on parts that are not numbers. The result is the earlier of 1
// January and 90 days back: on 10 February the 90 days reach into November of the year before,
// while on 30 June 1 January is the earlier one.
std::string eerste_vanaf(std::string_view vandaag) {
    auto getal = [&](std::size_t van, std::size_t n) { return std::stoi(std::string(vandaag.substr(van, n))); };
    int jaar = getal(0, 4);
    auto dag = dagen_sinds_1970(jaar, static_cast<unsigned>(getal(5, 2)), static_cast<unsigned>(getal(8, 2)));
    auto vanaf = std::min(dagen_sinds_1970(jaar, 1, 1), dag - 90);
    KalenderDatum d = datum_van_dagen(vanaf);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(d.jaar), d.maand, d.dag);
    return buf;
}

Json ponto_transactie(Json transactie, const std::string& iban) {
    // The page is ours: values move out of it instead of being copied (10 000 per account).
    Json leeg = Json::object();
    // The empty object stands in for a transaction that is no object or has no attributes, so the
    // record still comes out with all its keys, holding null or empty text.
    Json* gevonden = transactie.is_object() ? &transactie : &leeg;
    auto a = gevonden->find("attributes");
    Json& at = a != gevonden->end() && a->is_object() ? *a : leeg;
    // Moves the value out and leaves the key behind with an emptied value, so each field can be
    // taken only once.
    auto nemen = [](Json& j, const char* sleutel) -> Json {
        auto it = j.find(sleutel);
        return it == j.end() ? Json(nullptr) : std::move(*it);
    };
    auto tekst_in = [](Json& j, const char* sleutel) -> std::string* {
        auto it = j.find(sleutel);
        return it != j.end() && it->is_string() ? it->get_ptr<std::string*>() : nullptr;
    };

    std::string datum;
    // The execution date goes before the value date. Being text is enough: an empty executionDate
    // is not replaced by valueDate.
    if (std::string* e = tekst_in(at, "executionDate")) {
        datum = std::move(*e);
    } else if (std::string* w = tekst_in(at, "valueDate")) {
        datum = std::move(*w);
    }
    // Keeps the date of a date with time: YYYY-MM-DDThh:mm:ss becomes YYYY-MM-DD.
    if (datum.size() > 10) datum.resize(10);
    std::string omschrijving;
    std::string* r = tekst_in(at, "remittanceInformation");
    // Trimming serves only this test; the text is passed on with its own white space. A blank
    // remittanceInformation gives way to the next field, whereas additionalInformation is taken
    // even when blank.
    if (r && !witruimte_bijknippen(*r).empty()) {
        omschrijving = std::move(*r);
    } else if (std::string* x = tekst_in(at, "additionalInformation")) {
        omschrijving = std::move(*x);
    } else if (std::string* d = tekst_in(at, "description")) {
        omschrijving = std::move(*d);
    }
    Json bedrag = nemen(at, "amount");
    // An amount that is missing or sent as text becomes null, which keeps it distinct from a real
    // 0.
    if (!bedrag.is_number()) bedrag = nullptr;

    Json uit = Json::object();
    uit["id"] = nemen(*gevonden, "id");
    uit["rekening"] = iban;
    uit["datum"] = std::move(datum);
    uit["bedrag"] = std::move(bedrag);
    uit["valuta"] = nemen(at, "currency");
    uit["naam"] = nemen(at, "counterpartName");
    uit["iban"] = nemen(at, "counterpartReference");
    uit["bic"] = nemen(at, "counterpartBic");
    uit["omschrijving"] = std::move(omschrijving);
    return uit;
}

// `gekoppeld` says that tokens are stored, not that Ponto still accepts them; no request is made.
// The key store is read before the lock is taken, so a slow read does not hold up the other users
// of staat_m.
Uitkomst<Json> ponto_status(const Sleutelbos& bos) {
    auto t = ponto_tokens_lezen(bos);
    if (!t) return fout(t.error());
    std::lock_guard l(staat_m);
    return Json{{"gekoppeld", t->has_value()}, {"bezig", bezig}};
}

Uitkomst<Json> ponto_koppelen(const Sleutelbos& bos, const Klok& klok) {
    {
        // Testing and setting `bezig` under one lock keeps two calls from both starting. The lock
        // is released before the wait, so that ponto_status and ponto_annuleren can still run
        // during it. Resetting `geannuleerd` drops a cancel that came before this sign-in.
        std::lock_guard l(staat_m);
        if (bezig) return fout(std::string(tekst(AANMELDING_LOOPT)));
        bezig = true;
        geannuleerd = false;
    }
    // However the sign-in ends, the flag goes down (the listener has stopped by then).
    Uitkomst<Json> uit = inloggen_en_wachten(bos, huidige_taal(), klok);
    std::lock_guard l(staat_m);
    bezig = false;
    // The answer was made by ponto_status during the sign-in, when `bezig` was still true, so it
    // is put right here.
    if (uit && uit->is_object()) (*uit)["bezig"] = false;
    return uit;
}

// Renews the tokens, stores them, lists the accounts and then reads each account page by page. A
// failing request at any point ends the call with its error; no partial list is returned.
Uitkomst<Json> ponto_ophalen(const Sleutelbos& bos, const Json& args) {
    const Json* vanaf_arg = veld(args, "vanaf");
    std::string vanaf = is_datumtekst(vanaf_arg) ? vanaf_arg->get<std::string>() : eerste_vanaf(vandaag_lokaal());

    auto gelezen = ponto_tokens_lezen(bos);
    if (!gelezen) return fout(gelezen.error());
    if (!*gelezen) return fout(std::string(tekst(NIET_GEKOPPELD)));
    PontoTokens tokens = **gelezen;

    // A new access token is requested on each call, so the stored one is never tested for age.
    auto vernieuwd = ponto_koppeling_aanroepen(bos, "refresh", Json{{"refresh_token", tokens.refresh}});
    if (!vernieuwd) return fout(vernieuwd.error());
    tokens.access = tekst_of_leeg(*vernieuwd, "access_token");
    if (tokens.access.empty()) return fout(std::string(tekst(GEEN_TOEGANG)));
    // A reply without a new refresh token leaves the current one in use.
    if (std::string nieuw = tekst_of_leeg(*vernieuwd, "refresh_token"); !nieuw.empty()) tokens.refresh = nieuw;
    // Ponto may have retired the old refresh token already: keep the new one before anything else.
    if (auto r = tokens_bewaren(bos, tokens); !r) return fout(r.error());

    const std::string basis = connect_basis();
    // Holds `tokens` by reference and so sends the access token just renewed.
    auto lezen = [&](const std::string& url) {
        return ponto_koppeling_aanroepen(bos, "get", Json{{"url", url}, {"access_token", tokens.access}});
    };
    auto rekeningen_antwoord = lezen(basis + "/accounts");
    if (!rekeningen_antwoord) return fout(rekeningen_antwoord.error());

    const Json* per_rekening = veld(args, "perRekening");
    Json rekeningen = Json::array();
    Json transacties = Json::array();
    const Json* data = veld(*rekeningen_antwoord, "data");
    if (data && data->is_array()) {
        for (const Json& rekening : *data) {
            const Json* id = veld(rekening, "id");
            // An account without a usable id is skipped and appears in neither list; the other
            // accounts are still read.
            if (!id || !is_rekening_id(*id)) continue;
            const Json* at = veld(rekening, "attributes");
            std::string iban = iban_normaliseren(at ? tekst_of_leeg(*at, "reference") : std::string());
            // The lookup uses the normalised IBAN, so the keys of `perRekening` must be in that
            // form. Without a valid date for the account the general `vanaf` applies.
            const Json* eigen = per_rekening ? veld(*per_rekening, iban.c_str()) : nullptr;
            std::string rekening_vanaf = is_datumtekst(eigen) ? eigen->get<std::string>() : vanaf;

            std::string url = basis + "/accounts/" + id->get<std::string>() +
                              "/transactions?page[limit]=100&filter[executionDate][gte]=" + rekening_vanaf;
            std::int64_t aantal = 0;
            // Ends when a page names no next address or the page limit is reached.
            for (int pagina = 0; pagina < MAX_PAGINAS && !url.empty(); ++pagina) {
                auto p = lezen(url);
                if (!p) return fout(p.error());
                if (auto d = p->find("data"); p->is_object() && d != p->end() && d->is_array()) {
                    // The transactions are moved out of the page; `links`, read after this loop,
                    // is not touched by that.
                    for (Json& t : *d) {
                        transacties.push_back(ponto_transactie(std::move(t), iban));
                        ++aantal;
                    }
                }
                const Json* links = veld(*p, "links");
                url = links ? tekst_of_leeg(*links, "next") : std::string();
                // The access token goes only with addresses of Ponto Connect itself.
                if (!url.empty() && !url.starts_with(basis + "/")) return fout("Ponto: onverwacht adres " + url);
            }
            // Accounts without transactions are listed too, with `aantal` 0. `vanaf` is the date
            // used for this account and may differ from the general one in the answer.
            rekeningen.push_back(Json{{"iban", iban},
                                      {"naam", at ? kopie(*at, "description") : Json(nullptr)},
                                      {"aantal", aantal},
                                      {"vanaf", rekening_vanaf}});
        }
    }
    return Json{{"rekeningen", std::move(rekeningen)}, {"transacties", std::move(transacties)}, {"vanaf", vanaf}};
}

Uitkomst<Json> ponto_ontkoppelen(const Sleutelbos& bos) {
    // Only the stored tokens are removed; the proxy is not called.
    if (auto r = sleutelbos_wissen(bos, ponto_sleutelnaam()); !r) return fout(r.error());
    return ponto_status(bos);
}

void ponto_annuleren() {
    // Raises a flag that the waiting sign-in sees at its next poll. Once the code has arrived it
    // no longer has an effect, and without a running sign-in it is cleared when the next one
    // starts.
    std::lock_guard l(staat_m);
    geannuleerd = true;
}

}  // namespace vz
