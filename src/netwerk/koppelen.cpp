#include "netwerk/koppelen.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "kern/hex.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/netwerklog.h"
#include "netwerk/relay_sleutels.h"
#include "netwerk/werkplek.h"
#include "platform/sleutelbos.h"

namespace vz {

namespace {

using namespace std::chrono;
using Stand = Koppelverzoek::Stand;

constexpr Drietal ZIJN_NODIG{"naam en nonce zijn nodig", "name and nonce are required",
                             "Name und Nonce sind erforderlich"};
constexpr Drietal OUDERE_BOUW{
    "Deze werkplek heeft een oudere bouw van VELDORIX ZEV en kan daarom niet koppelen. Installeer op deze werkplek "
    "dezelfde versie als op de hoofdcomputer en probeer het daarna opnieuw.",
    "This workstation has an older build of VELDORIX ZEV and therefore cannot link. Install the same version as on "
    "the main computer on this workstation and then try again.",
    "Dieser Arbeitsplatz hat einen älteren Build von VELDORIX ZEV und kann deshalb nicht koppeln. Installieren Sie "
    "auf diesem Arbeitsplatz dieselbe Version wie auf dem Hauptcomputer und versuchen Sie es dann erneut."};
constexpr Drietal TE_VEEL{"Er staan al te veel koppelverzoeken open op de hoofdcomputer.",
                          "There are already too many open link requests on the main computer.",
                          "Auf dem Hauptcomputer sind bereits zu viele Kopplungsanfragen offen."};
constexpr Drietal TE_VEEL_POGINGEN{
    "Er zijn te veel koppelpogingen gedaan. Probeer het over {s} seconden opnieuw.",
    "Too many link attempts have been made. Try again in {s} seconds.",
    "Es wurden zu viele Kopplungsversuche unternommen. Versuchen Sie es in {s} Sekunden erneut."};
constexpr Drietal BUITEN{
    "De hoofdcomputer heeft de koppelverzoeken van deze computer geweigerd. Probeer het over {s} seconden opnieuw.",
    "The main computer refused the link requests of this computer. Try again in {s} seconds.",
    "Der Hauptcomputer hat die Kopplungsanfragen dieses Computers abgelehnt. Versuchen Sie es in {s} Sekunden erneut."};
constexpr Drietal BESTAAT_NIET{"Dit verzoek bestaat niet meer.", "This request no longer exists.",
                               "Diese Anfrage existiert nicht mehr."};

constexpr seconds LEVENSDUUR{600};
// A code's share of the window in the count over every address: as many at once as the
// window allows, after that one a share.
constexpr seconds CODE_DEEL = KOPPEL_POGINGEN_VENSTER / static_cast<int>(KOPPEL_POGINGEN_IN_ALLES);
static_assert(CODE_DEEL * static_cast<int>(KOPPEL_POGINGEN_IN_ALLES) == KOPPEL_POGINGEN_VENSTER);
// What the count may hold for one more code to fit.
constexpr seconds CODES_RUIMTE = CODE_DEEL * static_cast<int>(KOPPEL_POGINGEN_IN_ALLES - 1);
constexpr seconds ZONDER_VRAAG{180};
constexpr std::size_t NAAM_MAX = 80;

int hex_cijfer(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly 64 ASCII hexadecimal digits as 32 bytes.
std::optional<Sha256> hex32(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    return vingerafdruk_lezen(j.get_ref<const std::string&>());
}

bool is_hex(std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return hex_cijfer(c) >= 0; });
}

// A revealed request that leaves the list unanswered is remembered with its address.
void verdwijnen(KoppelPogingen& p, const Koppelverzoek& k, steady_clock::time_point nu) {
    if (k.open() && k.onthuld()) p.verdwenen[k.id] = {nu, k.adres};
}

// Drops what has expired (see the header).
void opruimen(std::vector<Koppelverzoek>& lijst, KoppelPogingen& p, steady_clock::time_point nu) {
    std::erase_if(p.verdwenen, [&](const auto& paar) { return nu - paar.second.tijd >= LEVENSDUUR; });
    std::erase_if(lijst, [&](const Koppelverzoek& k) {
        const bool weg = nu - k.aangekomen >= LEVENSDUUR ||
                         (k.open() && (nu - k.laatst_gevraagd >= ZONDER_VRAAG ||
                                       (!k.onthuld() && nu - k.aangekomen >= KOPPEL_VERBORGEN_LEVEN)));
        if (weg) verdwijnen(p, k, nu);
        return weg;
    });
}

// The wait before `adres` may have a code shown (zero: now), after dropping what no longer
// counts.
steady_clock::duration pogingen_wacht(KoppelPogingen& p, const std::string& adres, steady_clock::time_point nu) {
    const auto oud = [&](steady_clock::time_point t) { return nu - t >= KOPPEL_POGINGEN_VENSTER; };
    for (auto it = p.per_adres.begin(); it != p.per_adres.end();) {
        while (!it->second.empty() && oud(it->second.front())) it->second.pop_front();
        it = it->second.empty() ? p.per_adres.erase(it) : std::next(it);
    }
    std::erase_if(p.onthuld, [&](const auto& paar) { return nu - paar.second >= KOPPEL_WACHT_NA_ONTHULLING; });

    steady_clock::time_point vrij = nu;
    if (auto o = p.onthuld.find(adres); o != p.onthuld.end()) vrij = std::max(vrij, o->second + KOPPEL_WACHT_NA_ONTHULLING);
    if (auto a = p.per_adres.find(adres); a != p.per_adres.end() && a->second.size() >= KOPPEL_POGINGEN_PER_ADRES)
        vrij = std::max(vrij, a->second[a->second.size() - KOPPEL_POGINGEN_PER_ADRES] + KOPPEL_POGINGEN_VENSTER);
    // The count in all holds the shares of the last codes; the next fits once it holds no
    // more than one share less than all.
    if (p.alle_afgelost - nu > CODES_RUIMTE) vrij = std::max(vrij, p.alle_afgelost - CODES_RUIMTE);
    return vrij - nu;
}

// How long `adres` is still kept out by the operator (zero: not), after dropping what has
// expired.
steady_clock::duration buiten_wacht(KoppelPogingen& p, const std::string& adres, steady_clock::time_point nu) {
    std::erase_if(p.buiten, [&](const auto& paar) { return paar.second <= nu; });
    auto b = p.buiten.find(adres);
    return b == p.buiten.end() ? steady_clock::duration::zero() : b->second - nu;
}

// Why `adres` may have no code shown now, {"fout", "wacht"} in the calling thread's language:
// kept out by the operator, or too many codes lately. None when it may.
std::optional<Json> pogingen_weigering(KoppelPogingen& p, const std::string& adres, steady_clock::time_point nu) {
    const auto seconden = [](steady_clock::duration d) { return std::chrono::ceil<seconds>(d).count(); };
    if (const auto wacht = buiten_wacht(p, adres, nu); wacht > steady_clock::duration::zero())
        return Json{{"fout", tekst_format(BUITEN, {{"s", std::to_string(seconden(wacht))}})}, {"wacht", seconden(wacht)}};
    if (const auto wacht = pogingen_wacht(p, adres, nu); wacht > steady_clock::duration::zero()) {
        netwerk_log_vreemd("koppelverzoek van " + vreemd_kort(adres) + " geweigerd: te veel pogingen");
        return Json{{"fout", tekst_format(TE_VEEL_POGINGEN, {{"s", std::to_string(seconden(wacht))}})},
                    {"wacht", seconden(wacht)}};
    }
    return std::nullopt;
}

// Whether a place on the screen is free: the revealed open requests are fewer than allowed.
bool plaats_vrij(const std::vector<Koppelverzoek>& lijst) {
    return std::count_if(lijst.begin(), lijst.end(), [](const Koppelverzoek& k) { return k.open() && k.onthuld(); }) <
           static_cast<std::ptrdiff_t>(MAX_OPEN_KOPPELVERZOEKEN);
}

// With as many requests not revealed as are kept, the oldest goes: an honest workstation
// reveals right after its request, so the newest are the ones still to come.
void verborgen_plaats_maken(std::vector<Koppelverzoek>& lijst) {
    const auto verborgen = [](const Koppelverzoek& k) { return k.open() && !k.onthuld(); };
    if (std::count_if(lijst.begin(), lijst.end(), verborgen) < static_cast<std::ptrdiff_t>(MAX_VERBORGEN_KOPPELVERZOEKEN))
        return;
    lijst.erase(std::find_if(lijst.begin(), lijst.end(), verborgen));
}

// A new id below 2^53, never 0, not yet in the list nor among the ids that left it.
std::uint64_t nieuw_id(const std::vector<Koppelverzoek>& lijst, const KoppelPogingen& p) {
    for (;;) {
        std::uint64_t id = std::stoull(willekeur(8), nullptr, 16) & ((std::uint64_t{1} << 53) - 1);
        if (id == 0) id = 1;
        if (std::none_of(lijst.begin(), lijst.end(), [&](const Koppelverzoek& k) { return k.id == id; }) &&
            !p.verdwenen.contains(id))
            return id;
    }
}

// The main computer's screen shows a request as soon as it can be answered.
void koppel_melden(HoofdServer& server) {
    sessie_register(server.database()).wijziging_melden("koppel", 0, true, server.eigen_aanroeper());
}

// The operator refused what the screen showed: these ids, by "Weigeren" on one request or
// "Alle weigeren" on all. One rule for both buttons: each address they came from is kept out
// with every request it has open, also one whose shown request was replaced or expired
// since. Its reveals keep counting: what it tried was a code shown all the same, and a
// refusal must not let it try more. The number of ids that reached an address.
std::size_t weigeren(std::vector<Koppelverzoek>& lijst, KoppelPogingen& pogingen, const std::vector<std::uint64_t>& ids,
                     steady_clock::time_point nu) {
    std::size_t geraakt = 0;
    std::set<std::string> adressen;
    for (std::uint64_t id : ids) {
        auto k = std::find_if(lijst.begin(), lijst.end(),
                              [&](const Koppelverzoek& k) { return k.id == id && k.open() && k.onthuld(); });
        if (k != lijst.end()) {
            k->stand = Stand::geweigerd;
            adressen.insert(k->adres);
            ++geraakt;
        } else if (auto v = pogingen.verdwenen.find(id); v != pogingen.verdwenen.end()) {
            adressen.insert(v->second.adres);
            pogingen.verdwenen.erase(v);
            ++geraakt;
        }
    }
    adressen.erase("");
    for (const std::string& adres : adressen) {
        pogingen.buiten[adres] = nu + KOPPEL_BUITEN_NA_WEIGEREN;
        std::erase_if(lijst, [&](const Koppelverzoek& k) { return k.open() && !k.onthuld() && k.adres == adres; });
        for (auto& k : lijst)
            if (k.open() && k.adres == adres) k.stand = Stand::geweigerd;
        netwerk_log("koppelverzoeken van " + zonder_stuurtekens(adres) + " geweigerd door de gebruiker");
    }
    return geraakt;
}

}  // namespace

std::string nu_lokaal() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d-%m-%Y %H:%M", &tm);
    return buf;
}

std::string controlecode_uit_digest(const Sha256& d) {
    const std::uint32_t v = (std::uint32_t{d[0]} << 24) | (std::uint32_t{d[1]} << 16) | (std::uint32_t{d[2]} << 8) |
                            std::uint32_t{d[3]};
    const std::uint32_t c = v % 1000000;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03u %03u", c / 1000, c % 1000);
    return buf;
}

std::string controlecode(const Sha256& fp, std::string_view werkplek_nonce, std::string_view hoofd_nonce) {
    std::string invoer(fp.begin(), fp.end());
    invoer += werkplek_nonce;
    invoer += hoofd_nonce;
    return controlecode_uit_digest(sha256(invoer));
}

std::string koppelnaam(std::string_view naam) {
    constexpr std::string_view WIT = " \t\n\r\v\f";
    const auto begin = naam.find_first_not_of(WIT);
    if (begin == std::string_view::npos) return {};
    naam = naam.substr(begin, naam.find_last_not_of(WIT) - begin + 1);
    std::size_t tekens = 0, i = 0;
    for (; i < naam.size(); ++i) {
        // A character begins at every byte that is no continuation byte.
        if ((static_cast<unsigned char>(naam[i]) & 0xC0) != 0x80 && tekens++ == NAAM_MAX) break;
    }
    return std::string(naam.substr(0, i));
}

std::optional<std::string> vorige_bewijs(const std::vector<Werkplek>& werkplekken, const Json& vorige,
                                         std::string_view toezegging) {
    if (!vorige.is_object()) return std::nullopt;
    auto id = vorige.find("id");
    if (id == vorige.end() || !id->is_string()) return std::nullopt;
    const std::string& kort = id->get_ref<const std::string&>();
    if (kort.size() != 16 || !is_hex(kort)) return std::nullopt;
    auto bewijs = vorige.find("bewijs");
    if (bewijs == vorige.end()) return std::nullopt;
    auto tag = hex32(*bewijs);
    if (!tag) return std::nullopt;
    auto w = std::find_if(werkplekken.begin(), werkplekken.end(), [&](const Werkplek& w) {
        return w.token_hash.size() >= 16 && w.token_hash.starts_with(kort);
    });
    if (w == werkplekken.end()) return std::nullopt;
    auto sleutel = vingerafdruk_lezen(w->relay_sleutel);
    if (!sleutel) return std::nullopt;
    const std::string bericht = std::string(VORIGE_BEWIJS_LABEL) + std::string(toezegging);
    if (!hmac_sha256_controleren(*sleutel, bytes_van(bericht), *tag)) return std::nullopt;
    return kort;
}

std::pair<int, Json> koppelverzoek_ontvangen(HoofdServer& server, const Json& inhoud, const std::string& adres) {
    const Json leeg;
    auto veld = [&](const char* sleutel) -> const Json& {
        if (!inhoud.is_object()) return leeg;
        auto it = inhoud.find(sleutel);
        return it == inhoud.end() ? leeg : *it;
    };
    const Json& naam_j = veld("naam");
    const std::string naam = koppelnaam(naam_j.is_string() ? naam_j.get_ref<const std::string&>() : "");
    const Json& toezegging_j = veld("nonce_hash");
    const auto toezegging = hex32(toezegging_j);
    if (!toezegging || naam.empty()) return {400, Json{{"fout", tekst(ZIJN_NODIG)}}};
    const auto ophaal = hex32(veld("ophaal"));
    if (!ophaal) {
        netwerk_log_vreemd("koppelverzoek zonder ophaalgeheim geweigerd (oudere bouw van " + vreemd_kort(naam) + ")");
        return {400, Json{{"fout", tekst(OUDERE_BOUW)}}};
    }
    const std::string vorige =
        vorige_bewijs(server.werkplekken(), veld("vorige"), toezegging_j.get_ref<const std::string&>()).value_or("");

    return server.koppelstaat_bij([&](std::vector<Koppelverzoek>& lijst, KoppelPogingen& pogingen) -> std::pair<int, Json> {
        const auto nu = server.nu();
        opruimen(lijst, pogingen, nu);
        // Refused before anything changes, so that an open request stays as it is: a request
        // now could have no code shown.
        if (auto nee = pogingen_weigering(pogingen, adres, nu)) return {429, std::move(*nee)};
        // A workstation that asks again replaces its own open request.
        if (!adres.empty())
            std::erase_if(lijst, [&](const Koppelverzoek& k) {
                if (!k.open() || k.adres != adres) return false;
                verdwijnen(pogingen, k, nu);
                return true;
            });
        if (!plaats_vrij(lijst)) return {429, Json{{"fout", tekst(TE_VEEL)}}};
        verborgen_plaats_maken(lijst);
        Koppelverzoek k;
        k.naam = naam;
        k.vorige = vorige;
        k.adres = adres;
        k.aangekomen = k.laatst_gevraagd = nu;
        k.id = nieuw_id(lijst, pogingen);
        k.ophaal_hash = *ophaal;
        k.nonce_hash = *toezegging;
        k.hoofd_nonce = willekeur(16);
        k.taal = huidige_taal();
        lijst.push_back(k);
        return {200, Json{{"id", k.id}, {"nonce_hash", hex_kleine_letters(sha256(k.hoofd_nonce))}}};
    });
}

Json koppelverzoek_stand(HoofdServer& server, std::uint64_t id, const std::string& ophaal,
                         const std::optional<std::string>& nonce) {
    const Sha256 ophaal_hash = sha256(ophaal);
    bool onthuld = false;
    Json antwoord = server.koppelstaat_bij([&](std::vector<Koppelverzoek>& lijst, KoppelPogingen& pogingen) -> Json {
        const auto nu = server.nu();
        opruimen(lijst, pogingen, nu);
        auto k = std::find_if(lijst.begin(), lijst.end(), [&](const Koppelverzoek& k) {
            return k.id == id && gelijk_constante_tijd(k.ophaal_hash, ophaal_hash);
        });
        if (k == lijst.end()) return {{"status", "verlopen"}};
        if (!k->onthuld()) {
            // The nonce must open the commitment; a request whose commitment cannot be opened
            // never will be, and goes.
            if (!nonce || !gelijk_constante_tijd(sha256(*nonce), k->nonce_hash)) {
                lijst.erase(k);
                return {{"status", "verlopen"}};
            }
            // The code is made and shown now: this is the attempt the limits count and the
            // moment it takes its place on the screen. Refused, the request ends.
            auto nee = met_taal(k->taal, [&]() -> std::optional<Json> {
                if (auto w = pogingen_weigering(pogingen, k->adres, nu)) return w;
                if (!plaats_vrij(lijst)) return Json{{"fout", tekst(TE_VEEL)}};
                return std::nullopt;
            });
            if (nee) {
                lijst.erase(k);
                return *nee;
            }
            k->code = controlecode(server.fp(), *nonce, k->hoofd_nonce);
            pogingen.onthuld[k->adres] = nu;
            pogingen.per_adres[k->adres].push_back(nu);
            pogingen.alle_afgelost = std::max(pogingen.alle_afgelost, nu) + CODE_DEEL;
            onthuld = true;
        }
        k->laatst_gevraagd = nu;
        switch (k->stand) {
            case Stand::wacht:
                return {{"nonce", k->hoofd_nonce}, {"status", "wacht"}};
            case Stand::toegestaan: {
                Json a = {{"status", "ok"}, {"token", k->token}};
                lijst.erase(k);
                return a;
            }
            case Stand::geweigerd:
                lijst.erase(k);
                return {{"status", "geweigerd"}};
        }
        return {{"status", "verlopen"}};
    });
    if (onthuld) koppel_melden(server);
    return antwoord;
}

Uitkomst<void> koppelverzoek_beantwoorden(HoofdServer& server, std::uint64_t id, bool toestaan) {
    std::vector<Werkplek> weg;
    auto r = server.koppelstaat_bij([&](std::vector<Koppelverzoek>& lijst, KoppelPogingen& pogingen) -> Uitkomst<void> {
        const auto nu = server.nu();
        opruimen(lijst, pogingen, nu);
        if (!toestaan) {
            if (weigeren(lijst, pogingen, {id}, nu) == 0) return fout(std::string(tekst(BESTAAT_NIET)));
            return gelukt();
        }
        auto k = std::find_if(lijst.begin(), lijst.end(),
                              [&](const Koppelverzoek& k) { return k.id == id && k.open() && k.onthuld(); });
        if (k == lijst.end()) return fout(std::string(tekst(BESTAAT_NIET)));
        // The operator has seen this code: the workstation may ask again at once (the count
        // of the minute still holds).
        pogingen.onthuld.erase(k->adres);
        std::string token = willekeur(32);
        Werkplek w{willekeur(6), k->naam, hex_kleine_letters(sha256(token)), nu_lokaal(),
                   hex_kleine_letters(relay_sleutel(token)), ""};
        auto bewaard = server.werkplekken_wijzigen([&](std::vector<Werkplek>& l) {
            if (!k->vorige.empty())
                std::erase_if(l, [&](const Werkplek& oud) {
                    if (!oud.token_hash.starts_with(k->vorige)) return false;
                    weg.push_back(oud);
                    return true;
                });
            l.push_back(w);
        });
        if (!bewaard) {
            weg.clear();
            return bewaard;
        }
        k->stand = Stand::toegestaan;
        k->token = std::move(token);
        return gelukt();
    });
    // The replaced links' relay keys are no longer needed; the new link's id is new, so none
    // of them is its key.
    for (const auto& w : weg) (void)sleutelbos_wissen(server.wegen().sleutelbos, relaysleutel_doel(w.id));
    return r;
}

Uitkomst<std::size_t> koppelverzoeken_weigeren(HoofdServer& server, const std::vector<std::uint64_t>& ids) {
    return server.koppelstaat_bij([&](std::vector<Koppelverzoek>& lijst, KoppelPogingen& pogingen)
                                      -> Uitkomst<std::size_t> {
        const auto nu = server.nu();
        opruimen(lijst, pogingen, nu);
        const std::size_t geraakt = weigeren(lijst, pogingen, ids, nu);
        if (geraakt == 0) return fout(std::string(tekst(BESTAAT_NIET)));
        return geraakt;
    });
}

Json koppelverzoeken_lijst(HoofdServer& server) {
    return server.koppelstaat_bij([&](std::vector<Koppelverzoek>& lijst, KoppelPogingen& pogingen) {
        opruimen(lijst, pogingen, server.nu());
        Json a = Json::array();
        for (const auto& k : lijst)
            if (k.open() && k.onthuld()) a.push_back({{"id", k.id}, {"naam", k.naam}, {"code", k.code}});
        return a;
    });
}

void koppelwegen_zetten(HoofdWegen& wegen) {
    wegen.koppel_ontvangen = koppelverzoek_ontvangen;
    wegen.koppel_stand = koppelverzoek_stand;
}

}  // namespace vz
