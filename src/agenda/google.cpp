// The Google Calendar link: sign-in, tokens, unlinking and opening links (see google.h).
#include "agenda/google.h"

#include "kern/procent.h"
#include "kern/taal.h"
#include "platform/bestanden.h"
#include "platform/http.h"
#include "platform/lusaanmelding.h"
#include "platform/mappen.h"
#include "platform/omgeving.h"
#include "platform/sleutelbos.h"

namespace vz {

namespace {

using namespace std::chrono_literals;

// The text TE_LAAT names these 300 seconds as 5 minutes in all three languages, so the two change
// together.
constexpr auto WACHTTIJD = 300s;
constexpr auto RONDE = 400ms;
// An hour less the same 60 seconds that google_levensduur takes off a stated lifetime.
constexpr auto LEVENSDUUR_STANDAARD = 3540s;
// Far beyond any token's life, and far from the clock's end.
constexpr std::int64_t LEVENSDUUR_HOOGSTENS = 366LL * 24 * 3600;

constexpr Drietal GEEN_CLIENT{"De VELDORIX-dienst kent de Google-koppeling nog niet.",
                              "The VELDORIX service does not know the Google link yet.",
                              "Der VELDORIX-Dienst kennt die Google-Verbindung noch nicht."};
constexpr Drietal NIET_WACHTEN{"Kan niet wachten op Google: {e}", "Cannot wait for Google: {e}",
                               "Kann nicht auf Google warten: {e}"};
constexpr Drietal TE_LAAT{"Google gaf binnen 5 minuten geen antwoord. Probeer het opnieuw.",
                          "Google did not answer within 5 minutes. Please try again.",
                          "Google hat nicht innerhalb von 5 Minuten geantwortet. Versuchen Sie es erneut."};
constexpr Drietal GEWEIGERD{"Je hebt de toegang bij Google geweigerd; er is niets gekoppeld.",
                            "You refused access at Google; nothing has been linked.",
                            "Sie haben den Zugriff bei Google verweigert; es wurde nichts verbunden."};
// Unlike NIET_WACHTEN, which is filled in on the spot, this goes to code_afwachten with {f} still
// open.
constexpr Drietal GOOGLE_FOUT{"Google gaf een fout: {f}", "Google gave an error: {f}",
                              "Google meldete einen Fehler: {f}"};
constexpr Drietal CODE_GEWEIGERD{"Google weigerde de inlogcode. Probeer het opnieuw.",
                                 "Google refused the sign-in code. Please try again.",
                                 "Google hat den Anmeldecode abgelehnt. Versuchen Sie es erneut."};
constexpr Drietal GEEN_TOEGANG{"Geen toegangstoken van Google.", "No access token from Google.",
                               "Kein Zugriffstoken von Google."};
constexpr Drietal GEEN_REFRESH{
    "Google gaf geen vernieuwingstoken. Haal VELDORIX ZEV weg bij de apps met toegang tot je Google-account en "
    "koppel opnieuw.",
    "Google gave no refresh token. Remove VELDORIX ZEV from the apps with access to your Google account and link "
    "again.",
    "Google hat kein Aktualisierungstoken geliefert. Entfernen Sie VELDORIX ZEV aus den Apps mit Zugriff auf Ihr "
    "Google-Konto und verbinden Sie erneut."};
constexpr Drietal INGETROKKEN{"De toegang tot Google Agenda is ingetrokken of verlopen. Koppel opnieuw.",
                              "Access to Google Calendar was revoked or has expired. Link again.",
                              "Der Zugriff auf Google Kalender wurde widerrufen oder ist abgelaufen. Verbinden Sie "
                              "erneut."};
constexpr Drietal NIET_GEKOPPELD{"Google Agenda is niet gekoppeld.", "Google Calendar is not linked.",
                                 "Google Kalender ist nicht verbunden."};
constexpr Drietal GEEN_LINK{"Dit is geen link naar Google Agenda.", "This is not a link to Google Calendar.",
                            "Das ist kein Link zu Google Kalender."};
constexpr Drietal KOP_GEKOPPELD{"Google Agenda is gekoppeld", "Google Calendar is linked",
                                "Google Kalender ist verbunden"};

// antwoordpagina fills {lang}, {kop} and {tekst} by plain text replacement without HTML escaping,
// so what goes in has to be fixed text that is valid in a page.
constexpr std::string_view PAGINA =
    "<!doctype html><html lang=\"{lang}\"><meta charset=\"utf-8\"><title>VELDORIX ZEV</title>\n"
    "<body style=\"font-family:Segoe UI,system-ui,sans-serif;display:grid;place-items:center;height:90vh;"
    "color:#1d2430\">\n"
    "<div style=\"text-align:center\"><h2>{kop}</h2><p>{tekst}</p></div></body></html>";

// The search goes on behind the inserted text, so a replacement that itself contains `wat` is not
// replaced again. `wat` must not be empty: an empty text is found everywhere and the loop would
// not end.
void vervangen(std::string& s, std::string_view wat, std::string_view door) {
    for (auto i = s.find(wat); i != std::string::npos; i = s.find(wat, i + door.size())) s.replace(i, wat.size(), door);
}

// The answer page in the language `taal` (the listener answers on a thread of its own).
std::string antwoordpagina(Taal taal, const Drietal& kop) {
    std::string s(PAGINA);
    vervangen(s, "{lang}", taal == EN ? "en" : taal == DE ? "de" : "nl");
    vervangen(s, "{kop}", tekst_in_taal(taal, kop));
    vervangen(s, "{tekst}", tekst_in_taal(taal, AANMELDING_PAGINATEKST));
    return s;
}

// A value that is no object, a missing key and a value of another type all give the empty text, so
// callers need one test only. That also covers the discarded value of a failed parse.
std::string tekst_of_leeg(const Json& j, const char* sleutel) {
    if (!j.is_object()) return {};
    auto it = j.find(sleutel);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The pointer leads into `j` and holds only as long as `j` lives unchanged. A key that is present
// with null gives a pointer to that null, not nullptr.
const Json* lid(const Json& j, const char* sleutel) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(sleutel);
    return it == j.end() ? nullptr : &*it;
}

bool geannuleerd() {
    std::lock_guard l(google_staat_mutex());
    return google_staat().geannuleerd;
}

// The sign-in from the client id up to the stored link; `bezig` is set by the caller.
Uitkomst<Json> aanmelden(const Sleutelbos& bos, const Klok& klok) {
    // Asked before the listener and the browser start, so that a service without a client id fails
    // with nothing opened.
    auto client = google_dienst_post("google_client", Json::object());
    if (!client) return fout(client.error());
    std::string client_id = tekst_of_leeg(*client, "client_id");
    if (client_id.empty()) return fout(std::string(tekst(GEEN_CLIENT)));

    // Only the challenge derived from the verifier goes through the browser. The verifier itself
    // is sent with the code in the exchange, which ties that exchange to this sign-in.
    auto verifier = willekeurig_url_veilig(48);
    if (!verifier) return fout(verifier.error());
    auto state = willekeurig_url_veilig(24);
    if (!state) return fout(state.error());
    // Taken here and copied into the page callback, because the current language belongs to this
    // thread and the page is made on the listener's.
    const Taal taal = huidige_taal();
    Lusluisteraar luisteraar(*state,
                             [taal](bool f) { return antwoordpagina(taal, f ? AANMELDING_KOP_NIET : KOP_GEKOPPELD); });
    // The listener has to run before the address is built: with 0 the port is not known
    // beforehand, and it is part of the return address.
    auto poort = luisteraar.starten(0);
    if (!poort) return fout(tekst_format(NIET_WACHTEN, {{"e", poort.error()}}));
    // The exchange below sends this same string again; OAuth requires it to equal the redirect_uri
    // of the sign-in request.
    const std::string terugadres = "http://127.0.0.1:" + std::to_string(*poort);

    // access_type=offline asks for a refresh token, and prompt=consent makes Google give one again
    // to a user who agreed earlier. Without them the check on GEEN_REFRESH could stop a repeated
    // sign-in.
    const std::string adres = omgevingswaarde_of("VELDORIX_GOOGLE_AUTH", GOOGLE_AUTH_STANDAARD) +
                              "?client_id=" + url_coderen(client_id) + "&redirect_uri=" + url_coderen(terugadres) +
                              "&response_type=code&scope=" + url_coderen(GOOGLE_SCOPE) +
                              "&access_type=offline&prompt=consent&code_challenge=" + pkce_uitdaging(*verifier) +
                              "&code_challenge_method=S256&state=" + *state;
    // A sign-in page of this computer only under the override that points at a stand-in.
    if (auto r = url_in_browser_openen(adres, omgevingswaarde("VELDORIX_GOOGLE_AUTH").has_value()); !r)
        return fout(r.error());

    // Measured on the monotonic clock, so setting the computer's clock neither shortens nor
    // lengthens the wait.
    const auto grens = klok.nu_monotoon() + WACHTTIJD;
    auto code = luisteraar.code_afwachten(
        RONDE,
        [&]() -> std::optional<std::string> {
            // A returned text ends the wait with that message, and nothing lets it go on.
            // Cancelling is looked at first, so it wins when the time has run out as well.
            if (geannuleerd()) return std::string(tekst(AANMELDING_GEANNULEERD));
            if (klok.nu_monotoon() > grens) return std::string(tekst(TE_LAAT));
            return std::nullopt;
        },
        GEWEIGERD, GOOGLE_FOUT);
    if (!code) return fout(code.error());

    // At this point the flag means that the sign-in code was refused; no stored link is involved
    // yet, so nothing is deleted.
    bool ingetrokken = false;
    auto t = google_dienst_post(
        "google_token", Json{{"code", *code}, {"code_verifier", *verifier}, {"redirect_uri", terugadres}}, &ingetrokken);
    if (!t) return ingetrokken ? fout(std::string(tekst(CODE_GEWEIGERD))) : fout(t.error());
    const Json* access = lid(*t, "access_token");
    if (!access || !access->is_string()) return fout(std::string(tekst(GEEN_TOEGANG)));
    // An empty refresh token would be stored as a link that reads back as none.
    std::string refresh = tekst_of_leeg(*t, "refresh_token");
    if (refresh.empty()) return fout(std::string(tekst(GEEN_REFRESH)));
    {
        // The list and the events may belong to a previously linked account, so they go at the
        // moment the new token comes in. The block ends before google_token_vernieuwen is called,
        // which locks the same mutex.
        std::lock_guard l(google_staat_mutex());
        GoogleStaat& s = google_staat();
        s.toegangstoken = access->get<std::string>();
        s.geldig_tot = klok.nu_monotoon() + google_levensduur(*t);
        s.agendalijst.reset();
        s.afsprakencache.clear();
    }

    // The account is the primary calendar's id; without it the link still holds.
    std::string account;
    // This normally returns the token cached just above without a request. Only a lifetime of 60
    // seconds or less, which google_levensduur turns into 0, leads to a renewal here. A failure in
    // this part just leaves the account empty.
    if (auto token = google_token_vernieuwen(bos, refresh, klok)) {
        if (auto lijst = google_api_get(GOOGLE_AGENDALIJST_PAD, *token)) {
            for (const Json& a : google_agendas_lezen(*lijst)) {
                if (a.value("primair", false)) {
                    if (const Json* id = lid(a, "id"); id && id->is_string()) account = id->get<std::string>();
                    break;
                }
            }
        }
    }
    // google_koppeling_lezen reads these two keys back, so the names must stay the same on both
    // sides.
    Json koppeling{{"account", account}, {"refresh", refresh}};
    if (auto r = sleutelbos_bewaren(bos, google_sleutel_naam(), koppeling.dump()); !r) return fout(r.error());
    return google_status(bos);
}

}  // namespace

// Built on the first call, which the language makes safe between threads. The reference gives no
// protection of its own: hold google_staat_mutex for as long as a member is read or written.
GoogleStaat& google_staat() {
    static GoogleStaat staat;
    return staat;
}

// Not recursive: google_status, google_token_vernieuwen and google_api_get lock it themselves, so
// calling them with it held would hang.
std::mutex& google_staat_mutex() {
    static std::mutex m;
    return m;
}

// This is the key of the link in the credential store; another spelling would make existing links
// read as not linked. A profile "test" gives "VELDORIX ZEV Google agenda (test)".
std::string google_sleutel_naam() {
    std::string naam = "VELDORIX ZEV Google agenda";
    // The profile as the folders read it: a profile that shares this user's data folders
    // shares their link.
    if (auto p = profielnaam()) naam += " (" + *p + ")";
    return naam;
}

Uitkomst<std::optional<GoogleKoppeling>> google_koppeling_lezen(const Sleutelbos& bos) {
    auto geheim = sleutelbos_lezen(bos, google_sleutel_naam());
    if (!geheim) return fout(geheim.error());
    if (!*geheim) return std::optional<GoogleKoppeling>{};
    // Parsing without exceptions turns damaged contents into a value that is no object. The
    // refresh token then reads as empty and the computer counts as not linked, rather than
    // failing.
    Json j = Json::parse(**geheim, nullptr, false);
    std::string refresh = tekst_of_leeg(j, "refresh");
    if (refresh.empty()) return std::optional<GoogleKoppeling>{};
    return std::optional<GoogleKoppeling>(GoogleKoppeling{tekst_of_leeg(j, "account"), std::move(refresh)});
}

// An answer of 3600 gives 3540 seconds and one of 30 gives 0, a token that is expired at once. A
// missing or negative value, a fraction or a text gives the standard lifetime.
std::chrono::seconds google_levensduur(const Json& antwoord) {
    const Json* e = lid(antwoord, "expires_in");
    if (!e) return LEVENSDUUR_STANDAARD;
    std::int64_t n = -1;
    if (e->is_number_unsigned()) {
        // The unsigned case comes first and is capped before the conversion: a number above the
        // signed range could otherwise turn negative and pass for an unusable one.
        n = static_cast<std::int64_t>(std::min<std::uint64_t>(e->get<std::uint64_t>(), LEVENSDUUR_HOOGSTENS));
    } else if (e->is_number_integer()) {
        n = e->get<std::int64_t>();
    }
    if (n < 0) return LEVENSDUUR_STANDAARD;
    // The 60 seconds make the token count as expired a little early, so that a request does not
    // set out with one that ends on the way.
    return std::chrono::seconds(std::min(std::max<std::int64_t>(n - 60, 0), LEVENSDUUR_HOOGSTENS));
}

// A cached token that is still valid is returned without looking at `refresh`. The lock is
// released during the request, so two threads that both find the token expired both renew it, and
// the later answer stays.
Uitkomst<std::string> google_token_vernieuwen(const Sleutelbos& bos, const std::string& refresh, const Klok& klok) {
    {
        std::lock_guard l(google_staat_mutex());
        const GoogleStaat& s = google_staat();
        if (s.toegangstoken && klok.nu_monotoon() < s.geldig_tot) return *s.toegangstoken;
    }
    bool ingetrokken = false;
    auto a = google_dienst_post("google_refresh", Json{{"refresh_token", refresh}}, &ingetrokken);
    if (!a) {
        // Only a refused grant deletes the link. Any other failure, such as a lost connection,
        // keeps it, so that a later call can try again.
        if (!ingetrokken) return fout(a.error());
        (void)sleutelbos_wissen(bos, google_sleutel_naam());
        return fout(std::string(tekst(INGETROKKEN)));
    }
    const Json* access = lid(*a, "access_token");
    if (!access || !access->is_string()) return fout(std::string(tekst(GEEN_TOEGANG)));
    std::string token = access->get<std::string>();
    std::lock_guard l(google_staat_mutex());
    GoogleStaat& s = google_staat();
    s.toegangstoken = token;
    s.geldig_tot = klok.nu_monotoon() + google_levensduur(*a);
    return token;
}

// The link is read from the store on every call, also when a token is cached, so a link that has
// been removed there stops the reading at once.
Uitkomst<std::string> google_toegangstoken(const Sleutelbos& bos, const Klok& klok) {
    auto k = google_koppeling_lezen(bos);
    if (!k) return fout(k.error());
    if (!*k) return fout(std::string(tekst(NIET_GEKOPPELD)));
    return google_token_vernieuwen(bos, (*k)->refresh, klok);
}

// Google is not asked: `gekoppeld` means that a usable link is stored. `account` is null without a
// link and empty when the link has no known account.
Uitkomst<Json> google_status(const Sleutelbos& bos) {
    auto k = google_koppeling_lezen(bos);
    if (!k) return fout(k.error());
    std::lock_guard l(google_staat_mutex());
    return Json{
        {"gekoppeld", k->has_value()}, {"account", *k ? Json((*k)->account) : Json()}, {"bezig", google_staat().bezig}};
}

Uitkomst<Json> google_koppel(const Sleutelbos& bos, const Klok& klok) {
    {
        // Testing and setting `bezig` under one lock lets a single sign-in through. An earlier
        // cancellation is wiped here, or it would end the new sign-in in its first round.
        std::lock_guard l(google_staat_mutex());
        GoogleStaat& s = google_staat();
        if (s.bezig) return fout(std::string(tekst(AANMELDING_LOOPT)));
        s.bezig = true;
        s.geannuleerd = false;
    }
    auto uit = aanmelden(bos, klok);
    std::lock_guard l(google_staat_mutex());
    google_staat().bezig = false;
    return uit;
}

// Only the wait for the browser looks at this flag. Once the code has come in, a cancellation no
// longer stops the sign-in.
void google_annuleer() {
    std::lock_guard l(google_staat_mutex());
    google_staat().geannuleerd = true;
}

Uitkomst<Json> google_ontkoppel(const Sleutelbos& bos, const std::string& intrekadres) {
    // Read first, because the revocation needs the refresh token that is deleted further down.
    auto k = google_koppeling_lezen(bos);
    if (!k) return fout(k.error());
    // A Calendar API of a stand-in has no Google to revoke at; without one (unset or empty, as
    // the calendar reading takes it) the link was Google's own.
    if (*k && !omgevingswaarde("VELDORIX_GOOGLE_API")) {
        HttpVerzoek v;
        v.methode = "POST";
        v.url = intrekadres;
        v.koppen = {{"Content-Type", "application/x-www-form-urlencoded"}};
        v.inhoud = "token=" + url_coderen((*k)->refresh);
        v.draagt_geheim = true;
        // The result of the request is ignored, so unlinking also works without a connection,
        // after at most these 40 seconds.
        v.verbinden = 20s;
        v.totaal = 40s;
        (void)http_verzoek(v);
    }
    if (auto r = sleutelbos_wissen(bos, google_sleutel_naam()); !r) return fout(r.error());
    {
        std::lock_guard l(google_staat_mutex());
        google_staat() = GoogleStaat{};
    }
    return google_status(bos);
}

// The closing slash in both prefixes matters: without it a longer host name that begins the same
// way would match too. The comparison is case-sensitive.
Uitkomst<void> google_open(const std::string& url) {
    if (url.starts_with("https://calendar.google.com/") || url.starts_with("https://www.google.com/calendar/"))
        return url_in_browser_openen(url);
    return fout(std::string(tekst(GEEN_LINK)));
}

}  // namespace vz
