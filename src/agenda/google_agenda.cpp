// Reading the Google calendars and their events (see google.h).
#include "agenda/google.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include "etiketten/etiketinhoud.h"
#include "kern/kalender.h"
#include "kern/procent.h"
#include "kern/sorteer.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "platform/http.h"
#include "platform/omgeving.h"

namespace vz {

namespace {

using namespace std::chrono_literals;

// Holds for the calendar list and for the events alike; `vernieuw` passes over both.
constexpr auto CACHE_LEVEN = 120s;
// With 2500 events a page this reads at most 25,000 events for one calendar and period; later
// pages are not asked for.
constexpr int MAX_PAGINAS = 10;
constexpr std::size_t TITEL_LENGTE = 300;
// Counted before the HTML is removed, so the plain text that remains can be a good deal shorter.
constexpr std::size_t NOTITIE_LENGTE = 2000;

constexpr Drietal GEEN_VERBINDING{"Geen verbinding met Google ({e}).", "No connection with Google ({e}).",
                                  "Keine Verbindung zu Google ({e})."};
constexpr Drietal ONVERWACHT{"Onverwacht antwoord van Google ({e}).", "Unexpected answer from Google ({e}).",
                             "Unerwartete Antwort von Google ({e})."};
// {m} is either empty or ": " with Google's message; google_api_get adds the colon, so that no
// loose one appears without a message.
constexpr Drietal API_FOUT{"Google Agenda gaf een fout (HTTP {s}{m}).", "Google Calendar gave an error (HTTP {s}{m}).",
                           "Google Kalender meldete einen Fehler (HTTP {s}{m})."};
constexpr Drietal WEIGERT{"Google weigert de toegang. Koppel opnieuw.", "Google refuses access. Link again.",
                          "Google verweigert den Zugriff. Verbinden Sie erneut."};

const Json* lid(const Json& j, const char* sleutel) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(sleutel);
    return it == j.end() ? nullptr : &*it;
}

// nullptr stands for a missing key as well as for a value that is no text, which keeps both apart
// from an empty text. The pointer leads into `j`, so `j` has to outlive it.
const std::string* tekstlid(const Json& j, const char* sleutel) {
    const Json* v = lid(j, sleutel);
    return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

// The value is taken over whatever its type. A missing key becomes null, so the key is present in
// each record that is built with it.
Json kopie_of_null(const Json& j, const char* sleutel) {
    const Json* v = lid(j, sleutel);
    return v ? *v : Json();
}

std::string api_basis() { return omgevingswaarde_of("VELDORIX_GOOGLE_API", GOOGLE_API_STANDAARD); }

// The age is cut down to whole seconds: 119.9 seconds counts as 119 and is still fresh, 120 is
// not.
bool vers(std::chrono::steady_clock::time_point opgehaald, const Klok& klok) {
    return std::chrono::duration_cast<std::chrono::seconds>(klok.nu_monotoon() - opgehaald) < CACHE_LEVEN;
}

bool is_primair(const Json& a) {
    const Json* p = lid(a, "primair");
    return p && p->is_boolean() && p->get<bool>();
}

// Primary first, then by name lower-cased (full mapping) in byte order; stable.
void sorteer_primair_naam(std::vector<Json>& lijst) {
    // The sort runs on these small keys, so that each name is lower-cased once instead of at every
    // comparison; `plek` leads back to the item.
    struct Sleutel {
        bool primair;
        std::string naam;
        std::size_t plek;
    };
    std::vector<Sleutel> sleutels;
    sleutels.reserve(lijst.size());
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        const std::string* n = tekstlid(lijst[i], "naam");
        sleutels.push_back({is_primair(lijst[i]), naar_kleine_letters(n ? *n : std::string()), i});
    }
    // Calendars "werk", "Agenda" and the primary "Zelf" come out as Zelf, Agenda, werk. Equal
    // names keep the order in which they came in.
    std::stable_sort(sleutels.begin(), sleutels.end(), [](const Sleutel& a, const Sleutel& b) {
        if (a.primair != b.primair) return a.primair;
        return byte_vergelijken(a.naam, b.naam) < 0;
    });
    std::vector<Json> uit;
    uit.reserve(lijst.size());
    // Each place occurs in exactly one key, so no item is moved from twice. The names needed for
    // sorting were copied before this.
    for (const Sleutel& s : sleutels) uit.push_back(std::move(lijst[s.plek]));
    lijst = std::move(uit);
}

// Two digits at s[i], or -1.
int twee_cijfers(std::string_view s, std::size_t i) {
    if (i + 2 > s.size() || s[i] < '0' || s[i] > '9' || s[i + 1] < '0' || s[i + 1] > '9') return -1;
    return (s[i] - '0') * 10 + (s[i + 1] - '0');
}

// "YYYY-MM-DD" as a real date.
std::optional<KalenderDatum> dag_lezen(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    // The year is read as two pairs, 20 and 26 making 2026. Since twee_cijfers takes digits only,
    // signs and spaces are refused in every field.
    int eeuw = twee_cijfers(s, 0), jaar = twee_cijfers(s, 2), maand = twee_cijfers(s, 5), dag = twee_cijfers(s, 8);
    if (eeuw < 0 || jaar < 0 || maand < 0 || dag < 0) return std::nullopt;
    const std::int64_t j = eeuw * 100 + jaar;
    if (!is_kalenderdatum(j, maand, dag)) return std::nullopt;
    return KalenderDatum{j, static_cast<unsigned>(maand), static_cast<unsigned>(dag)};
}

std::string datum_tekst(const KalenderDatum& d) { return fmt::format("{:04}-{:02}-{:02}", d.jaar, d.maand, d.dag); }

// The result is built in one pass into a new string, so a long description does not have its tail
// shifted at every match. Inserted text is not searched again, and `wat` must not be empty.
void alles_vervangen(std::string& s, std::string_view wat, std::string_view door) {
    if (s.find(wat) == std::string::npos) return;
    std::string uit;
    uit.reserve(s.size());
    std::size_t van = 0;
    for (auto i = s.find(wat); i != std::string::npos; i = s.find(wat, van)) {
        uit.append(s, van, i - van);
        uit += door;
        van = i + wat.size();
    }
    uit.append(s, van);
    s = std::move(uit);
}

// The items of one page of events, in Google's order, skipped events left out.
void pagina_lezen(const Json& agenda, const Json& antwoord, std::vector<Json>& items) {
    // A page without a list of items counts as an empty page, not as a failure.
    const Json* lijst = lid(antwoord, "items");
    if (!lijst || !lijst->is_array()) return;
    for (const Json& e : *lijst) {
        if (auto item = google_afspraken_lezen(agenda, e)) items.push_back(std::move(*item));
    }
}

}  // namespace

// Makes a single attempt with the token it is given and neither fetches nor renews one;
// google_api_lezen does that around it. The flag is cleared first, so a caller may reuse its
// variable.
Uitkomst<Json> google_api_get(const std::string& pad, const std::string& token, bool* opnieuw) {
    if (opnieuw) *opnieuw = false;
    HttpVerzoek v;
    v.url = api_basis() + pad;
    v.koppen = {{"Authorization", "Bearer " + token}};
    v.verbinden = 20s;
    v.totaal = 40s;
    v.max_antwoord = 64u << 20;  // 2500 events a page, with descriptions
    auto a = http_verzoek(v);
    if (!a) return fout(tekst_format(GEEN_VERBINDING, {{"e", a.error()}}), Foutsoort::buitendienst);
    if (a->status >= 200 && a->status <= 299) {
        try {
            return Json::parse(a->inhoud);
        } catch (const Json::exception& e) {
            return fout(tekst_format(ONVERWACHT, {{"e", e.what()}}));
        }
    }
    // Dropping the cached token is what makes a second attempt useful: google_toegangstoken would
    // otherwise hand out the same one until its time was up. The stored link is left alone.
    if (a->status == 401) {
        std::lock_guard l(google_staat_mutex());
        google_staat().toegangstoken.reset();
        if (opnieuw) *opnieuw = true;
        return fout(std::string(GOOGLE_OPNIEUW), Foutsoort::buitendienst);
    }
    // The body of an error may be something other than JSON, so this parse does not throw. Without
    // a readable message only the status remains: "HTTP 403" instead of "HTTP 403: " and the
    // message.
    Json j = Json::parse(a->inhoud, nullptr, false);
    std::string m;
    if (const Json* fout_ = lid(j, "error")) {
        if (const std::string* bericht = tekstlid(*fout_, "message")) m = ": " + *bericht;
    }
    return fout(tekst_format(API_FOUT, {{"s", std::to_string(a->status)}, {"m", m}}));
}

Uitkomst<Json> google_api_lezen(const Sleutelbos& bos, const std::string& pad, const Klok& klok) {
    // The first round may use a cached token that Google has stopped accepting; the second then
    // gets a renewed one. A second 401 gives the text WEIGERT, and any other failure returns at
    // once without a retry.
    for (int poging = 0; poging < 2; ++poging) {
        auto token = google_toegangstoken(bos, klok);
        if (!token) return fout(token.error());
        bool opnieuw = false;
        auto a = google_api_get(pad, *token, &opnieuw);
        if (a || !opnieuw) return a;
    }
    return fout(std::string(tekst(WEIGERT)));
}

Json google_agendas_lezen(const Json& antwoord) {
    std::vector<Json> lijst;
    if (const Json* items = lid(antwoord, "items"); items && items->is_array()) {
        lijst.reserve(items->size());
        for (const Json& e : *items) {
            // The name the user gave the calendar goes before the calendar's own.
            const std::string* naam = tekstlid(e, "summaryOverride");
            if (!naam) naam = tekstlid(e, "summary");
            const Json* p = lid(e, "primary");
            const Json* k = lid(e, "selected");
            bool primair = p && p->is_boolean() && p->get<bool>();
            // The primary calendar counts as standard even when it is not ticked at Google, so
            // google_items reads it when no choice is given.
            bool standaard = (k && k->is_boolean() && k->get<bool>()) || primair;
            lijst.push_back(Json{{"id", kopie_of_null(e, "id")},
                                 {"naam", naam ? *naam : std::string()},
                                 {"kleur", kopie_of_null(e, "backgroundColor")},
                                 {"primair", primair},
                                 {"standaard", standaard}});
        }
    }
    sorteer_primair_naam(lijst);
    return Json(std::move(lijst));
}

// The lock covers only the look into the cache and the storing, not the request in between. After
// a failed request the caller gets the failure, while the earlier list stays cached.
Uitkomst<Json> google_agendas(const Sleutelbos& bos, bool vernieuw, const Klok& klok) {
    if (!vernieuw) {
        std::lock_guard l(google_staat_mutex());
        const auto& lijst = google_staat().agendalijst;
        if (lijst && vers(lijst->opgehaald, klok)) return lijst->agendas;
    }
    auto a = google_api_lezen(bos, GOOGLE_AGENDALIJST_PAD, klok);
    if (!a) return fout(a.error());
    Json lijst = google_agendas_lezen(*a);
    std::lock_guard l(google_staat_mutex());
    google_staat().agendalijst = GoogleStaat::Lijst{klok.nu_monotoon(), lijst};
    return lijst;
}

std::optional<std::string> google_tijd_lokaal(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)
    if (s.size() < 20) return std::nullopt;
    // The 20 characters are the 19 up to the seconds and at least a "Z", so the fixed positions
    // read below all exist.
    auto datum = dag_lezen(s.substr(0, 10));
    if (!datum || (s[10] != 'T' && s[10] != 't') || s[13] != ':' || s[16] != ':') return std::nullopt;
    int uur = twee_cijfers(s, 11), minuut = twee_cijfers(s, 14), seconde = twee_cijfers(s, 17);
    // Second 60 is let through for leap seconds and runs on in the sum below: 23:59:60 becomes
    // 00:00 of the next day.
    if (uur < 0 || uur > 23 || minuut < 0 || minuut > 59 || seconde < 0 || seconde > 60) return std::nullopt;
    std::size_t i = 19;
    // The fraction is checked but not used, since the result stops at minutes. A point without a
    // digit after it makes the text unreadable.
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::size_t begin = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == begin) return std::nullopt;
    }
    std::int64_t verschuiving = 0;
    std::string_view zone = s.substr(i);
    if (zone == "Z" || zone == "z") {
        verschuiving = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int zu = twee_cijfers(zone, 1), zm = twee_cijfers(zone, 4);
        if (zu < 0 || zu > 23 || zm < 0 || zm > 59) return std::nullopt;
        // Seconds ahead of UTC: "+02:00" gives 7200 and "-05:30" gives -19800. The sign covers the
        // minutes too.
        verschuiving = (zu * 60 + zm) * 60 * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Subtracting the offset gives UTC. 00:30 on 1 March 2026 at +01:00 is 23:30 on 28 February,
    // so the date can change along with the time.
    const std::int64_t tijd = dagen_sinds_1970(datum->jaar, datum->maand, datum->dag) * 86400 + uur * 3600 +
                              minuut * 60 + seconde - verschuiving;
    std::time_t t = static_cast<std::time_t>(tijd);
    // The conversion applies this computer's time zone with the offset in force at that moment, so
    // summer time follows the event's date and not today's.
    std::tm lokaal{};
    if (!::localtime_r(&t, &lokaal)) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}", lokaal.tm_year + 1900, lokaal.tm_mon + 1, lokaal.tm_mday,
                       lokaal.tm_hour, lokaal.tm_min);
}

std::optional<std::string> google_middernacht(std::string_view tekst) {
    auto d = dag_lezen(tekst);
    if (!d) return std::nullopt;
    // The moments whose local reading is this day at 00:00:00; with a clock set back over
    // midnight there are two, and the earlier counts.
    std::optional<std::time_t> gekozen;
    // -1 leaves the choice between standard and summer time to the library; 0 and 1 force each of
    // them. Around a clock change this brings up both moments that can read as midnight.
    for (int dst : {-1, 0, 1}) {
        std::tm tm{};
        tm.tm_year = static_cast<int>(d->jaar - 1900);
        tm.tm_mon = static_cast<int>(d->maand) - 1;
        tm.tm_mday = static_cast<int>(d->dag);
        tm.tm_isdst = dst;
        std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) continue;
        // mktime shifts a time that does not fit instead of refusing it: midnight forced to
        // standard time on a summer day reads back as 01:00. Reading the moment back and comparing
        // every field drops such candidates.
        std::tm terug{};
        if (!::localtime_r(&t, &terug)) continue;
        if (terug.tm_year != static_cast<int>(d->jaar - 1900) || terug.tm_mon != static_cast<int>(d->maand) - 1 ||
            terug.tm_mday != static_cast<int>(d->dag) || terug.tm_hour != 0 || terug.tm_min != 0 || terug.tm_sec != 0)
            continue;
        if (!gekozen || t < *gekozen) gekozen = t;
    }
    if (!gekozen) return std::nullopt;
    std::tm lokaal{};
    ::localtime_r(&*gekozen, &lokaal);
    // Seconds east of UTC. The sign is written apart, because dividing a negative number would put
    // a minus in the minutes too: -12600 gives 3 and 30, so "-03:30".
    const long offset = lokaal.tm_gmtoff;
    const long a = offset < 0 ? -offset : offset;
    return fmt::format("{}T00:00:00{}{:02}:{:02}", datum_tekst(*d), offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
}

// The order of the steps matters: line breaks are taken out before the tags vanish, and entities
// are decoded after that. Decoded earlier, "&lt;b&gt;" would turn into a tag and be lost instead
// of showing as "<b>".
std::string google_beschrijving(std::string_view html) {
    std::string s(html);
    // Matched literally, in lower case. A break in another spelling, such as one with attributes,
    // is removed below as an ordinary tag and leaves no new line.
    for (std::string_view br : {"<br>", "<br/>", "<br />", "</p>"}) alles_vervangen(s, br, "\n");
    // A tag goes from "<" up to the next ">"; a lone ">" goes too; a "<" that is never closed
    // takes the rest of the text with it.
    std::string zonder;
    zonder.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // "a<b>c>d<e" gives "acd": the tag and the lone ">" are skipped, and the unclosed "<e"
        // ends the loop.
        const auto teken = s.find_first_of("<>", i);
        zonder.append(s, i, teken == std::string::npos ? std::string::npos : teken - i);
        if (teken == std::string::npos) break;
        if (s[teken] == '>') {
            i = teken + 1;
            continue;
        }
        const auto sluit = s.find('>', teken);
        if (sluit == std::string::npos) break;
        i = sluit + 1;
    }
    alles_vervangen(zonder, "&nbsp;", " ");
    alles_vervangen(zonder, "&amp;", "&");
    alles_vervangen(zonder, "&lt;", "<");
    alles_vervangen(zonder, "&gt;", ">");
    alles_vervangen(zonder, "&quot;", "\"");
    return std::string(witruimte_bijknippen(zonder));
}

std::optional<Json> google_afspraken_lezen(const Json& agenda, const Json& e) {
    if (const std::string* status = tekstlid(e, "status"); status && *status == "cancelled") return std::nullopt;
    const Json* start = lid(e, "start");
    const Json* eind = lid(e, "end");
    std::string begin, einde;
    bool hele_dag = false;
    // An event with a date instead of a time lasts whole days. Google's end date is the day after
    // the last one, and it is kept that way: an event on 1 July ends at "07-02T00:00". Without an
    // end date the start is used for both.
    if (const std::string* datum = start ? tekstlid(*start, "date") : nullptr) {
        const std::string* tot = eind ? tekstlid(*eind, "date") : nullptr;
        begin = *datum + "T00:00";
        einde = (tot ? *tot : *datum) + "T00:00";
        hele_dag = true;
    } else {
        const std::string* van = start ? tekstlid(*start, "dateTime") : nullptr;
        const std::string* tot = eind ? tekstlid(*eind, "dateTime") : nullptr;
        // An event with a time needs both ends in readable form; otherwise it is left out, and the
        // rest of the page is still read.
        if (!van || !tot) return std::nullopt;
        auto b = google_tijd_lokaal(*van);
        auto t = google_tijd_lokaal(*tot);
        if (!b || !t) return std::nullopt;
        begin = std::move(*b);
        einde = std::move(*t);
    }
    auto tekst_van = [&](const char* sleutel, std::size_t n) {
        const std::string* t = tekstlid(e, sleutel);
        return t ? tekens_afkappen(*t, n) : std::string();
    };
    const std::string* omschrijving = tekstlid(e, "description");
    const std::string naam = [&] {
        const std::string* n = tekstlid(agenda, "naam");
        return n ? *n : std::string();
    }();
    // Colour, calendar id and calendar name come from the calendar record, not from the event.
    // They are stored in the cached items, so a renamed calendar shows in them only once the
    // events are read again.
    return Json{{"agenda", "google"},
                {"id", kopie_of_null(e, "id")},
                {"titel", tekst_van("summary", TITEL_LENGTE)},
                {"locatie", tekst_van("location", TITEL_LENGTE)},
                {"notitie", omschrijving ? google_beschrijving(tekens_afkappen(*omschrijving, NOTITIE_LENGTE)) : ""},
                {"start", std::move(begin)},
                {"eind", std::move(einde)},
                {"heleDag", hele_dag},
                {"kleur", kopie_of_null(agenda, "kleur")},
                {"agendaId", kopie_of_null(agenda, "id")},
                {"agendaNaam", naam},
                {"link", kopie_of_null(e, "htmlLink")}};
}

// Works out which calendars to read and the two bounds, then takes each calendar from the cache or
// page by page from Google. `van` and `tot` are days, and both are included.
Uitkomst<Json> google_items(const Sleutelbos& bos, const Json& args, const Klok& klok) {
    const std::string* van = tekstlid(args, "van");
    if (!van) return fout("van ontbreekt");
    const std::string* tot = tekstlid(args, "tot");
    if (!tot) return fout("tot ontbreekt");
    const Json* v = lid(args, "vernieuw");
    const bool vernieuw = v && v->is_boolean() && v->get<bool>();

    auto agendas = google_agendas(bos, vernieuw, klok);
    if (!agendas) return fout(agendas.error());
    const Json* gekozen_lijst = lid(args, "agendas");
    // A missing list and an empty one mean the same: the calendars marked `standaard`. A chosen id
    // that is not in the calendar list matches nothing and gives no failure.
    const std::vector<std::string> gekozen =
        gekozen_lijst ? json_tekstlijst(*gekozen_lijst) : std::vector<std::string>{};

    auto tot_dag = dag_lezen(*tot);
    if (!tot_dag) return fout("tot ongeldig");
    // Google's timeMax is itself excluded, so the bound is the midnight after `tot`: up to
    // 2026-03-31 asks until 2026-04-01 at 00:00, which keeps the events of the last evening.
    const std::string na_tot =
        datum_tekst(datum_van_dagen(dagen_sinds_1970(tot_dag->jaar, tot_dag->maand, tot_dag->dag) + 1));
    auto tijd_min = google_middernacht(*van);
    if (!tijd_min) return fout("van ongeldig");
    auto tijd_max = google_middernacht(na_tot);
    if (!tijd_max) return fout("tot ongeldig");

    Json items = Json::array();
    for (const Json& agenda : *agendas) {
        const std::string* id_tekst = tekstlid(agenda, "id");
        const std::string id = id_tekst ? *id_tekst : std::string();
        if (gekozen.empty()) {
            const Json* s = lid(agenda, "standaard");
            if (!(s && s->is_boolean() && s->get<bool>())) continue;
        } else if (std::find(gekozen.begin(), gekozen.end(), id) == gekozen.end()) {
            continue;
        }
        // The choice of calendars is not part of the key, so calls with different choices share
        // what was read for the same calendar and period.
        const std::string sleutel = id + "|" + *van + "|" + *tot;
        // Only the pointer is copied under the lock. The list behind it is const and stays alive
        // while held here, even when another thread replaces the cache entry.
        std::shared_ptr<const std::vector<Json>> bewaard;
        if (!vernieuw) {
            std::lock_guard l(google_staat_mutex());
            auto& cache = google_staat().afsprakencache;
            if (auto it = cache.find(sleutel); it != cache.end() && vers(it->second.opgehaald, klok))
                bewaard = it->second.items;
        }
        if (!bewaard) {
            auto nieuw = std::make_shared<std::vector<Json>>();
            // The encoding is needed: calendar ids can hold "@" or "#", and the "+" of an offset
            // would be read as a space. singleEvents=true splits a repeating event into its
            // occurrences, and Google sorts by start time only with it.
            const std::string pad = "/calendars/" + url_coderen(id) + "/events?timeMin=" + url_coderen(*tijd_min) +
                                    "&timeMax=" + url_coderen(*tijd_max) +
                                    "&singleEvents=true&orderBy=startTime&maxResults=2500";
            std::string volgende;
            // Each page goes through google_api_lezen, so a token that runs out halfway is renewed
            // without starting over. The next page repeats the same query and adds only the page
            // token.
            for (int pagina = 0; pagina < MAX_PAGINAS; ++pagina) {
                auto a = google_api_lezen(bos, volgende.empty() ? pad : pad + "&pageToken=" + url_coderen(volgende),
                                          klok);
                // One failed page ends the whole call, so a partly read calendar is not cached.
                // Calendars finished earlier in this call stay in the cache and are not fetched
                // again by a quick retry.
                if (!a) return fout(a.error());
                pagina_lezen(agenda, *a, *nieuw);
                const std::string* token = tekstlid(*a, "nextPageToken");
                if (!token || token->empty()) break;
                volgende = *token;
            }
            bewaard = nieuw;
            std::lock_guard l(google_staat_mutex());
            google_staat().afsprakencache[sleutel] = GoogleStaat::Items{klok.nu_monotoon(), bewaard};
        }
        // The items are copied, since the cached list stays shared. They follow the order of the
        // calendar list, by start time within each calendar, and are not sorted across calendars.
        for (const Json& i : *bewaard) items.push_back(i);
    }
    return Json{{"items", std::move(items)}};
}

}  // namespace vz
