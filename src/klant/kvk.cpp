#include "klant/kvk.h"


#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "kern/procent.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "platform/http.h"
#include "platform/makerdienst.h"
#include "platform/omgeving.h"
#include "platform/tcp.h"
#include "vz/versie.h"

namespace vz {

namespace {

constexpr Drietal VESTIGING_ONGELDIG{"Ongeldig vestigingsnummer.", "Invalid branch number.",
                                     "Ungültige Niederlassungsnummer."};
constexpr Drietal LANDCODE{"Een btw-nummer begint met de landcode.", "A VAT number starts with the country code.",
                           "Eine USt-IdNr. beginnt mit dem Ländercode."};
constexpr Drietal ALLEEN_EU{"VIES kent alleen btw-nummers uit de Europese Unie.",
                            "VIES only knows VAT numbers from the European Union.",
                            "VIES kennt nur USt-IdNrn. aus der Europäischen Union."};
constexpr Drietal VIES_VERBINDING{"Geen verbinding met VIES ({e}). Controleer de internetverbinding.",
                                  "No connection with VIES ({e}). Check the internet connection.",
                                  "Keine Verbindung zu VIES ({e}). Prüfen Sie die Internetverbindung."};
constexpr Drietal VIES_HTTP{"VIES gaf een fout (HTTP {s}). Probeer het later opnieuw.",
                            "VIES gave an error (HTTP {s}). Please try again later.",
                            "VIES meldete einen Fehler (HTTP {s}). Bitte versuchen Sie es später erneut."};
constexpr Drietal DIENST_VERBINDING{
    "Geen verbinding met de VELDORIX-dienst ({e}). Controleer de internetverbinding.",
    "No connection with the VELDORIX service ({e}). Check the internet connection.",
    "Keine Verbindung zum VELDORIX-Dienst ({e}). Prüfen Sie die Internetverbindung."};
constexpr Drietal DIENST_ONVERWACHT{"Onverwacht antwoord van de VELDORIX-dienst ({e}).",
                                   "Unexpected answer from the VELDORIX service ({e}).",
                                   "Unerwartete Antwort vom VELDORIX-Dienst ({e})."};
constexpr Drietal TE_VEEL{"Te veel zoekvragen achter elkaar. Probeer het straks opnieuw.",
                          "Too many searches in a row. Please try again later.",
                          "Zu viele Suchanfragen hintereinander. Bitte versuchen Sie es später erneut."};
constexpr Drietal MAANDLIMIET{
    "Het maximum aantal KvK-opvragingen voor deze maand is bereikt. Vul het adres zelf in.",
    "The maximum number of Chamber of Commerce lookups for this month has been reached. Please enter the address "
    "yourself.",
    "Die maximale Anzahl an Handelsregister-Abfragen für diesen Monat ist erreicht. Bitte geben Sie die Adresse selbst "
    "ein."};
constexpr Drietal DIENST_DETAIL{"{d} (VELDORIX-dienst, HTTP {s}).", "{d} (VELDORIX service, HTTP {s}).",
                                "{d} (VELDORIX-Dienst, HTTP {s})."};
constexpr Drietal DIENST_HTTP{"De VELDORIX-dienst gaf een fout (HTTP {s}).", "The VELDORIX service gave an error (HTTP {s}).",
                              "Der VELDORIX-Dienst meldete einen Fehler (HTTP {s})."};
constexpr Drietal PDOK_VERBINDING{"Geen verbinding met de postcodedienst ({e}).",
                                  "No connection with the postcode service ({e}).",
                                  "Keine Verbindung zum Postleitzahlendienst ({e})."};
constexpr Drietal PDOK_HTTP{"De postcodedienst (PDOK) gaf een fout (HTTP {s}).",
                            "The postcode service (PDOK) gave an error (HTTP {s}).",
                            "Der Postleitzahlendienst (PDOK) meldete einen Fehler (HTTP {s})."};
constexpr Drietal VIES_INVOER{"VIES herkent dit niet als btw-nummer.", "VIES does not recognise this as a VAT number.",
                              "VIES erkennt dies nicht als USt-IdNr."};
constexpr Drietal VIES_LAND{
    "De btw-dienst van {l} is nu niet bereikbaar via VIES. Probeer het later opnieuw.",
    "The VAT service of {l} cannot be reached through VIES right now. Please try again later.",
    "Der USt-Dienst von {l} ist über VIES gerade nicht erreichbar. Bitte versuchen Sie es später erneut."};
constexpr Drietal VIES_DRUK{"VIES is nu niet bereikbaar of te druk. Probeer het later opnieuw.",
                            "VIES is unavailable or too busy right now. Please try again later.",
                            "VIES ist gerade nicht erreichbar oder überlastet. Bitte versuchen Sie es später erneut."};
constexpr Drietal VIES_FOUT{"VIES gaf een fout ({f}).", "VIES gave an error ({f}).", "VIES meldete einen Fehler ({f})."};
constexpr Drietal VIES_ONVERWACHT{"Onverwacht antwoord van VIES.", "Unexpected answer from VIES.",
                                  "Unerwartete Antwort von VIES."};

constexpr const char* VIES_LANDCODES[] = {"EL", "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES",
                                          "FI", "FR", "HR", "HU", "IE", "IT", "LT", "LU", "LV", "MT",
                                          "NL", "PL", "PT", "RO", "SE", "SI", "SK", "XI"};

std::mutex cache_slot;
std::map<std::string, Json, std::less<>> cache;

std::optional<Json> uit_cache(const std::string& sleutel) {
    std::lock_guard l(cache_slot);
    auto it = cache.find(sleutel);
    if (it == cache.end()) return std::nullopt;
    return it->second;
}

void in_cache(const std::string& sleutel, const Json& waarde) {
    std::lock_guard l(cache_slot);
    if (cache.size() > 499) cache.clear();
    cache[sleutel] = waarde;
}

std::string arg(const Json& args, const char* sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string schoon(const Json& o, const char* sleutel) {
    if (!o.is_object()) return {};
    auto it = o.find(sleutel);
    return it != o.end() && it->is_string() ? std::string(witruimte_bijknippen(it->get_ref<const std::string&>()))
                                             : std::string();
}

// White-space runs made one space, the ends trimmed.
std::string enkel_spatie(std::string_view s) {
    std::string uit;
    bool spatie = false;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t begin = i;
        const char32_t c = utf8_volgende(s, i);
        if (is_witruimte(c)) {
            spatie = true;
            continue;
        }
        if (spatie && !uit.empty()) uit += ' ';
        spatie = false;
        uit.append(s.substr(begin, i - begin));
    }
    return uit;
}

HttpVerzoek verzoek_met_tijden(std::string url) {
    HttpVerzoek v;
    v.url = std::move(url);
    v.verbinden = std::chrono::milliseconds(10'000);
    v.totaal = std::chrono::milliseconds(20'000);
    return v;
}

Uitkomst<std::optional<Json>> pdok_adres_zoeken(const std::string& postcode, const std::string& cijfers) {
    std::string url = omgevingswaarde_of("VELDORIX_PDOK", PDOK_DIENST);
    url += url.find('?') == std::string::npos ? '?' : '&';
    url += "q=" + procent_coderen("postcode:" + postcode) + "&fq=" + procent_coderen("type:adres") +
           "&rows=1&fl=" + procent_coderen("straatnaam,woonplaatsnaam");
    if (!cijfers.empty()) url += "&fq=" + procent_coderen("huisnummer:" + cijfers);
    auto a = http_verzoek(verzoek_met_tijden(url));
    if (!a) return fout(tekst_format(PDOK_VERBINDING, {{"e", a.error()}}));
    if (a->status < 200 || a->status >= 300)
        return fout(tekst_format(PDOK_HTTP, {{"s", std::to_string(a->status)}}));
    Json j;
    try {
        j = Json::parse(a->inhoud);
    } catch (const Json::exception& e) {
        return fout(std::string(e.what()));
    }
    if (j.is_object() && j.contains("response") && j["response"].is_object()) {
        const Json& docs = j["response"].value("docs", Json());
        if (docs.is_array() && !docs.empty()) return std::optional<Json>(docs[0]);
    }
    return std::optional<Json>{};
}

Uitkomst<Json> zoeken(const Json& args) {
    const std::string land = arg(args, "land");
    const std::string tekst_ = enkel_spatie(arg(args, "naam"));
    if (tekens_tellen(tekst_) < 2 || land.size() != 2) return Json::array();
    const char* actie = land == "NL" ? "kvk_zoeken" : land == "BE" ? "kbo_zoeken" : nullptr;
    if (!actie) return Json::array();
    const char* nummer = land == "NL" ? "kvknummer" : "ondernemingsnummer";
    const std::string sleutel = "zoek|" + land + "|" + naar_kleine_letters(tekst_);
    if (auto c = uit_cache(sleutel)) return *c;
    auto a = kvk_dienst_vragen(actie, Json{{"naam", tekst_}});
    if (!a) return fout(a.error());
    Json lijst = Json::array();
    if (a->is_object() && a->contains("resultaten") && (*a)["resultaten"].is_array())
        for (const auto& h : (*a)["resultaten"]) {
            if (schoon(h, "naam").empty()) continue;
            lijst.push_back(Json{{"land", land},
                                 {"naam", schoon(h, "naam")},
                                 {"nummer", schoon(h, nummer)},
                                 {"vestigingsnummer", schoon(h, "vestigingsnummer")},
                                 {"straat", schoon(h, "straat")},
                                 {"huisnummer", schoon(h, "huisnummer")},
                                 {"postcode", schoon(h, "postcode")},
                                 {"plaats", schoon(h, "plaats")},
                                 {"website", schoon(h, "website")},
                                 {"hoofdvestiging", h.is_object() && h.value("hoofdvestiging", Json()) == Json(true)}});
        }
    in_cache(sleutel, lijst);
    return lijst;
}

Uitkomst<Json> vestiging(const Json& args) {
    const std::string n = std::string(witruimte_bijknippen(arg(args, "vestigingsnummer")));
    if (n.size() != 12 || n.find_first_not_of("0123456789") != std::string::npos)
        return fout(std::string(tekst(VESTIGING_ONGELDIG)));
    const std::string sleutel = "vestiging|" + n;
    if (auto c = uit_cache(sleutel)) return *c;
    auto a = kvk_dienst_vragen("kvk_vestiging", Json{{"vestigingsnummer", n}});
    if (!a) return fout(a.error());
    Json v{{"naam", schoon(*a, "naam")},         {"nummer", schoon(*a, "kvknummer")}, {"straat", schoon(*a, "straat")},
           {"huisnummer", schoon(*a, "huisnummer")}, {"postcode", schoon(*a, "postcode")}, {"plaats", schoon(*a, "plaats")},
           {"website", schoon(*a, "website")}};
    in_cache(sleutel, v);
    return v;
}

Uitkomst<Json> postcode(const Json& args) {
    std::string pc;
    const std::string ruw = arg(args, "postcode");
    for (std::size_t i = 0; i < ruw.size();) {
        const std::size_t begin = i;
        const char32_t c = utf8_volgende(ruw, i);
        if (!is_witruimte(c)) pc.append(ruw, begin, i - begin);
    }
    pc = naar_hoofdletters(pc);
    auto cijfer = [](char c, char laagste) { return c >= laagste && c <= '9'; };
    if (pc.size() != 6 || !cijfer(pc[0], '1') || !cijfer(pc[1], '0') || !cijfer(pc[2], '0') || !cijfer(pc[3], '0') ||
        pc[4] < 'A' || pc[4] > 'Z' || pc[5] < 'A' || pc[5] > 'Z')
        return Json();
    std::string cijfers;
    for (char c : std::string(witruimte_bijknippen(arg(args, "huisnummer")))) {
        if (c < '0' || c > '9' || cijfers.size() == 6) break;
        cijfers += c;
    }
    const std::string sleutel = "postcode|" + pc + "|" + cijfers;
    if (auto c = uit_cache(sleutel)) return *c;
    auto d = pdok_adres_zoeken(pc, cijfers);
    if (!d) return fout(d.error());
    if (!*d && !cijfers.empty()) {
        d = pdok_adres_zoeken(pc, "");
        if (!d) return fout(d.error());
    }
    Json uit;
    if (*d)
        uit = Json{{"postcode", pc.substr(0, 4) + " " + pc.substr(4)},
                   {"straat", schoon(**d, "straatnaam")},
                   {"plaats", schoon(**d, "woonplaatsnaam")}};
    in_cache(sleutel, uit);
    return uit;
}

Uitkomst<Json> vies(const Json& args) {
    std::string btw;
    for (char c : arg(args, "btw"))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            btw += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (btw.size() < 4 || !letter(btw[0]) || !letter(btw[1])) return fout(std::string(tekst(LANDCODE)));
    std::string land = btw.substr(0, 2);
    if (land == "GR") land = "EL";
    const std::string nummer = btw.substr(2);
    if (std::find(std::begin(VIES_LANDCODES), std::end(VIES_LANDCODES), land) == std::end(VIES_LANDCODES))
        return fout(std::string(tekst(ALLEEN_EU)));
    const std::string sleutel = "vies|" + land + nummer;
    if (auto c = uit_cache(sleutel)) return *c;
    HttpVerzoek v = verzoek_met_tijden(omgevingswaarde_of("VELDORIX_VIES", VIES_DIENST));
    v.methode = "POST";
    v.koppen = {{"Content-Type", "application/json"}};
    v.inhoud = Json{{"countryCode", land}, {"vatNumber", nummer}}.dump();
    auto a = http_verzoek(v);
    if (!a) return fout(tekst_format(VIES_VERBINDING, {{"e", a.error()}}));
    Uitkomst<Json> uit;
    if (a->status >= 200 && a->status < 300) {
        Json j;
        try {
            j = Json::parse(a->inhoud);
        } catch (const Json::exception& e) {
            return fout(std::string(e.what()));
        }
        uit = vies_antwoord(j, land);
    } else {
        Json j = Json::parse(a->inhoud, nullptr, false);
        if (!j.is_object() || !j.contains("errorWrappers"))
            return fout(tekst_format(VIES_HTTP, {{"s", std::to_string(a->status)}}));
        uit = vies_antwoord(j, land);
    }
    if (uit) in_cache(sleutel, *uit);
    return uit;
}

}  // namespace

Uitkomst<Json> kvk_dienst_vragen(std::string_view actie, Json verzoek) {
    if (!verzoek.is_object()) verzoek = Json::object();
    verzoek["action"] = actie;
    verzoek["versie"] = std::string(PROGRAMMA_VERSIE) + ".ZEV";
    verzoek["computernaam"] = dns_hostnaam();
    auto a = maker_dienst_posten(verzoek.dump(), "application/json", std::chrono::milliseconds(10'000),
                                 std::chrono::milliseconds(20'000));
    if (!a) return fout(tekst_format(DIENST_VERBINDING, {{"e", a.error()}}));
    const std::string s = std::to_string(a->status);
    if (a->status >= 200 && a->status < 300) {
        try {
            return Json::parse(a->inhoud);
        } catch (const Json::exception& e) {
            return fout(tekst_format(DIENST_ONVERWACHT, {{"e", e.what()}}));
        }
    }
    const Json j = Json::parse(a->inhoud, nullptr, false);
    Json eerste;
    if (j.is_object() && j.contains("errors") && j["errors"].is_array() && !j["errors"].empty()) eerste = j["errors"][0];
    const Json code = eerste.is_object() ? eerste.value("code", Json()) : Json();
    if (code == "rateLimited") return fout(std::string(tekst(TE_VEEL)));
    if (code == "monthlyLimit") return fout(std::string(tekst(MAANDLIMIET)));
    if (eerste.is_object() && eerste.contains("detail") && eerste["detail"].is_string())
        return fout(tekst_format(DIENST_DETAIL, {{"d", eerste["detail"].get<std::string>()}, {"s", s}}));
    return fout(tekst_format(DIENST_HTTP, {{"s", s}}));
}

std::string regels_samenvoegen(const Json& o, std::string_view sleutel) {
    std::string t;
    if (o.is_object())
        if (auto it = o.find(sleutel); it != o.end() && it->is_string()) t = it->get<std::string>();
    std::string uit;
    std::size_t p = 0;
    for (;;) {
        const auto q = t.find('\n', p);
        const std::string regel = enkel_spatie(std::string_view(t).substr(p, q == std::string::npos ? std::string::npos : q - p));
        if (!regel.empty() && regel != "---") {
            if (!uit.empty()) uit += ", ";
            uit += regel;
        }
        if (q == std::string::npos) break;
        p = q + 1;
    }
    return uit;
}

Uitkomst<Json> vies_antwoord(const Json& body, std::string_view landcode) {
    if (body.is_object() && body.contains("errorWrappers") && body["errorWrappers"].is_array() &&
        !body["errorWrappers"].empty() && body["errorWrappers"][0].is_object() &&
        body["errorWrappers"][0].value("error", Json()).is_string()) {
        const std::string f = body["errorWrappers"][0]["error"];
        if (f == "INVALID_INPUT") return fout(std::string(tekst(VIES_INVOER)));
        if (f == "TIMEOUT" || f == "MS_UNAVAILABLE" || f == "MS_MAX_CONCURRENT_REQ")
            return fout(tekst_format(VIES_LAND, {{"l", std::string(landcode)}}));
        if (f == "SERVICE_UNAVAILABLE" || f == "GLOBAL_MAX_CONCURRENT_REQ") return fout(std::string(tekst(VIES_DRUK)));
        return fout(tekst_format(VIES_FOUT, {{"f", f}}));
    }
    if (body.is_object() && body.contains("valid") && body["valid"].is_boolean()) {
        const Json datum = body.value("requestDate", Json());
        return Json{{"geldig", body["valid"].get<bool>()},
                    {"naam", regels_samenvoegen(body, "name")},
                    {"adres", regels_samenvoegen(body, "address")},
                    {"datum", datum.is_string() ? datum.get<std::string>() : std::string()}};
    }
    return fout(std::string(tekst(VIES_ONVERWACHT)));
}

Uitkomst<Json> kvk_actie(std::string_view actie, const Json& args) {
    if (actie == "zoeken") return zoeken(args);
    if (actie == "vestiging") return vestiging(args);
    if (actie == "postcode") return postcode(args);
    if (actie == "vies") return vies(args);
    return fout("Onbekende KvK-actie: " + std::string(actie));
}

void kvk_cache_legen() {
    std::lock_guard l(cache_slot);
    cache.clear();
}

std::size_t kvk_cache_grootte() {
    std::lock_guard l(cache_slot);
    return cache.size();
}

}  // namespace vz
