// Pairing while addresses of the network flood the main computer, each flood against a real
// main computer in a network of its own: addresses that ask as often as they like and never
// reveal (4, 8 and 20 of them), addresses that reveal and hold their places (8, and 40 to
// press the count of codes), and meanwhile a real workstation that pairs again and again,
// the user at the main computer doing what its bar shows. The link requests' clock runs five
// times as fast as the real one, so that five minutes of the limits pass in one; the floods
// run side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "hoofd_hulp.h"
#include "kern/taal.h"
#include "koppelaanvraag.h"
#include "netns.h"
#include "netwerk/koppelen.h"
#include "netwerk/werkplek_koppelen.h"
#include "tools/afwachten.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;
using namespace std::chrono_literals;
using Klok = std::chrono::steady_clock;

constexpr int SNEL = 5;
// On the fast clock: how long each flood goes on, how soon the workstation must pair each
// time, and how long it waits after a pairing before it pairs again.
constexpr Klok::duration PROEF = 5min, KOPPELEN_BINNEN = 60s, TUSSEN_KOPPELINGEN = 20s;

// The link requests' clock: five times as fast as the real one from its start.
struct SnelleKlok {
    Klok::time_point begin = Klok::now();
    Klok::time_point nu() const { return begin + (Klok::now() - begin) * SNEL; }
};

// A wait on the fast clock, in real time.
Klok::duration echt(Klok::duration d) { return d / SNEL; }

// What the user at the main computer presses on the requests the bar shows that are not the
// workstation's: "Alle weigeren" on them all, also on one alone; or what the bar offers, the
// row's "Weigeren" on one alone and "Alle weigeren" on several.
enum class Gebruiker { alle_weigeren, zoals_de_balk };

struct Vloed {
    const char* naam;
    int adressen;
    bool onthullen;         // reveals and holds its place, else asks and never reveals
    Klok::duration binnen;  // the workstation pairs within this, each time
    Gebruiker gebruiker = Gebruiker::alle_weigeren;
};

// What one flood and the workstation beside it met, on the fast clock.
struct Uitslag {
    std::string fout;                          // the set-up failed
    std::vector<Klok::duration> koppeltijden;  // of each pairing, from its first try
    Klok::duration nog_bezig{};                // a pairing still under way at the end
    std::vector<std::string> werkplekfouten;   // what the workstation was told meanwhile
    int alle_weigeren = 0;                     // the user's refusals of everything shown
    int weigeren = 0;                          // the user's refusals of one request alone
    std::size_t register_grootte = 0;          // the linked workstations at the end
    std::atomic<int> verzoeken{0};             // the flood's requests that got an id
    std::mutex slot;
    // The flood's reveals, each from the moment it was sent to the moment it was answered.
    std::vector<std::pair<Klok::time_point, Klok::time_point>> onthullingen;
};

std::int64_t wacht_van(const Json& j) {
    return j.is_object() && j.contains("wacht") && j["wacht"].is_number_integer() ? j["wacht"].get<std::int64_t>() : 0;
}

// Sleeps `duur` of real time, or until `stop`.
void slapen(Klok::duration duur, const std::atomic<bool>& stop) {
    const auto eind = Klok::now() + duur;
    while (!stop && Klok::now() < eind) std::this_thread::sleep_for(std::min<Klok::duration>(eind - Klok::now(), 50ms));
}

// One address of a flood until `stop`. With the same name as the real workstation: only the
// code tells them apart.
void aanvallen(const std::string& adres, bool onthullen, const SnelleKlok& klok, const std::atomic<bool>& stop,
               Uitslag& u) {
    const httplib::Headers koppen = {{"X-Versie", PROGRAMMA_VERSIE}};
    auto c = koppel_client(adres);
    std::optional<std::pair<std::string, std::string>> open;  // the poll's path and pickup secret
    while (!stop) {
        if (open) {
            // Holds its place: polls as a workstation does, until its request ends.
            auto w = c->Get(open->first.c_str(), {{"X-Versie", PROGRAMMA_VERSIE}, {"Authorization", "Bearer " + open->second}});
            if (koppel_status(w) != "wacht") open.reset();
            slapen(200ms, stop);
            continue;
        }
        Aanvraag a = aanvraag("Kassa op KANTOOR");
        auto r = c->Post("/koppel", koppen, a.inhoud.dump(), "application/json");
        const Json j = r ? Json::parse(r->body, nullptr, false) : Json();
        if (r && r->status == 200) {
            ++u.verzoeken;
            if (onthullen) {
                const std::string pad = "/koppel/" + j.value("id", Json()).dump();
                const auto verstuurd = klok.nu();
                auto w = c->Get((pad + "?nonce=" + a.nonce).c_str(),
                                {{"X-Versie", PROGRAMMA_VERSIE}, {"Authorization", "Bearer " + a.geheim}});
                if (koppel_status(w) == "wacht") {
                    const auto beantwoord = klok.nu();
                    std::lock_guard l(u.slot);
                    u.onthullingen.emplace_back(verstuurd, beantwoord);
                    open.emplace(pad, a.geheim);
                    continue;
                }
            }
            // The next soon: far more often than any limit on requests would let through,
            // without spending the cores of the machine on TLS alone.
            slapen(250ms, stop);
            continue;
        }
        // Refused: a flood that never reveals asks again at once, whatever it was told, so
        // that nothing it may have is left to others; one that reveals asks again the moment
        // the wait it was told has passed, to race for the code.
        if (!onthullen) std::this_thread::sleep_for(10ms);
        else slapen(std::max<Klok::duration>(echt(std::chrono::seconds(wacht_van(j))), 100ms), stop);
    }
}

// The real workstation and the user at the main computer, turn about, until `eind`: the
// workstation asks and polls as its screen does; the user allows the request that shows the
// workstation's code and refuses the others the bar shows, as `gebruiker` says. After each
// pairing the workstation waits a while and pairs again.
void koppelen_en_weigeren(HoofdServer& s, const SnelleKlok& klok, Klok::time_point eind, Gebruiker gebruiker,
                          Uitslag& u) {
    VerzondenKoppelverzoeken verzonden;
    const std::string adres = adres_met_poort("127.0.0.1");
    std::optional<Json> lopend;                // the workstation's request: what its screen shows
    std::optional<Klok::time_point> sinds;     // the first try of this pairing
    Klok::time_point volgende = klok.nu();     // when the next pairing begins
    bool toegestaan = false;                   // the user allowed it: the next poll picks it up
    while (klok.nu() < eind || toegestaan) {
        if (!sinds && klok.nu() >= volgende) sinds = klok.nu();
        if (sinds && !lopend) {
            auto v = koppelverzoek_sturen(verzonden, adres, "Kassa op KANTOOR", std::nullopt);
            if (v) lopend = *v;
            else u.werkplekfouten.push_back(v.error());
        }
        if (lopend) {
            auto st = koppelverzoek_volgen(verzonden, adres, (*lopend)["fp"], (*lopend)["id"]);
            const std::string status = st ? st->value("status", "") : "";
            if (!st) u.werkplekfouten.push_back(st.error());
            if (status == "ok") {
                u.koppeltijden.push_back(klok.nu() - *sinds);
                sinds.reset();
                volgende = klok.nu() + TUSSEN_KOPPELINGEN;
            }
            if (st && status != "wacht") lopend.reset();
            if (status == "ok") continue;
        }
        toegestaan = false;
        std::vector<std::uint64_t> weigeren;
        for (const auto& k : koppelverzoeken_lijst(s)) {
            if (lopend && k["code"] == (*lopend)["code"]) toegestaan = koppelverzoek_beantwoorden(s, k["id"], true).has_value();
            else weigeren.push_back(k["id"]);
        }
        if (weigeren.size() == 1 && gebruiker == Gebruiker::zoals_de_balk) {
            if (koppelverzoek_beantwoorden(s, weigeren[0], false)) ++u.weigeren;
        } else if (!weigeren.empty() && koppelverzoeken_weigeren(s, weigeren)) {
            ++u.alle_weigeren;
        }
        if (!toegestaan) std::this_thread::sleep_for(500ms);
    }
    if (sinds) u.nog_bezig = klok.nu() - *sinds;
}

// A flood in a network of this thread's own, its addresses 10.9.<net>.1 and on.
void vloed_draaien(const Vloed& v, int net, const Sleutelbos& bos, std::mutex& start_slot, Uitslag& u) {
    if (!netns_nieuw()) {
        u.fout = "no network namespace";
        return;
    }
    std::vector<std::string> adressen;
    for (int n = 1; n <= v.adressen; ++n) {
        adressen.push_back("10.9." + std::to_string(net) + "." + std::to_string(n));
        if (!ip("addr add " + adressen.back() + "/32 dev lo")) {
            u.fout = "ip addr add " + adressen.back();
            return;
        }
    }
    const SnelleKlok klok;
    const fs::path map = nieuwe_map(std::string("vloed-") + std::to_string(net));
    auto db = Db::geheugen();
    if (!db) {
        u.fout = db.error();
        return;
    }
    HoofdWegen wegen;
    wegen.sleutelbos = bos;
    wegen.klok = [klok] { return klok.nu(); };  // the server outlives this function
    koppelwegen_zetten(wegen);
    Uitkomst<std::shared_ptr<HoofdServer>> s = fout("");
    {
        // One at a time: the main computers keep their certificates' keys in one store.
        std::lock_guard l(start_slot);
        s = hoofdcomputer_starten(std::make_shared<DatabaseStaat>(std::string(":memory:"), std::move(*db)), map.string(),
                                  "Piet op HOOFD", std::move(wegen));
    }
    if (!s) {
        u.fout = s.error();
        return;
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> vloed;
    for (const auto& a : adressen) vloed.emplace_back(aanvallen, a, v.onthullen, std::cref(klok), std::cref(stop), std::ref(u));
    // Under way once every address got a request in, or the flood that reveals holds the places.
    const bool op_gang = afwachten(
        [&] {
            return v.onthullen ? koppelverzoeken_lijst(**s).size() == MAX_OPEN_KOPPELVERZOEKEN
                               : u.verzoeken >= v.adressen;
        },
        30s);
    if (op_gang) koppelen_en_weigeren(**s, klok, klok.nu() + PROEF, v.gebruiker, u);
    else u.fout = "the flood did not get under way";
    stop = true;
    for (auto& d : vloed) d.join();
    u.register_grootte = (*s)->werkplekken().size();
    std::error_code ec;
    fs::remove_all(map, ec);
}

// Whether the reveals stay within the count in all: over any time t no more than the codes
// that may come at once and one for every share of the window in t. The main computer made
// each between its two moments, so any m of them, from the earliest sent to the latest
// answered, span at least the time that lets m through.
bool binnen_de_grens(std::vector<std::pair<Klok::time_point, Klok::time_point>> o) {
    const auto deel = KOPPEL_POGINGEN_VENSTER / KOPPEL_POGINGEN_IN_ALLES;
    std::sort(o.begin(), o.end());
    for (std::size_t i = 0; i < o.size(); ++i) {
        std::vector<Klok::time_point> beantwoord;
        for (std::size_t j = i; j < o.size(); ++j) beantwoord.push_back(o[j].second);
        std::sort(beantwoord.begin(), beantwoord.end());
        for (std::size_t m = 1; m <= beantwoord.size(); ++m)
            if (m > KOPPEL_POGINGEN_IN_ALLES + static_cast<std::size_t>((beantwoord[m - 1] - o[i].first) / deel))
                return false;
    }
    return true;
}

double s_van(Klok::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(KoppelenTegenEenVloed, EenWerkplekKoppeltTelkensOpTijd) {
    if (!netns_beschikbaar()) GTEST_SKIP() << "no user and network namespaces on this host";
    const Taal oud = standaard_taal();
    standaard_taal_zetten(NL);
    PriveSleutelbos sleutels;
    const Vloed vloeden[] = {
        {"4 addresses that never reveal", 4, false, KOPPELEN_BINNEN},
        {"8 addresses that never reveal", 8, false, KOPPELEN_BINNEN},
        {"20 addresses that never reveal", 20, false, KOPPELEN_BINNEN},
        {"8 addresses that reveal and hold their places", 8, true, KOPPELEN_BINNEN},
        {"20 addresses that reveal and hold their places", 20, true, KOPPELEN_BINNEN},
        {"40 addresses that reveal and hold their places", 40, true, 2 * KOPPEL_POGINGEN_VENSTER},
        // Each refused as the bar offers it: a lone refusal keeps its address out as a refusal of
        // all does, so the flood's addresses take a code each and no more. Forty codes of the
        // flood fit in one window of the shared count (twenty at once, then one every 3 s), so
        // the workstation's can be the forty-first, some 63 s on, and the user's turn besides.
        {"40 addresses that reveal, refused as the bar offers", 40, true, KOPPEL_POGINGEN_VENSTER + 30s,
         Gebruiker::zoals_de_balk},
    };
    constexpr std::size_t N = std::size(vloeden);
    std::vector<std::unique_ptr<Uitslag>> uitslagen;
    for (std::size_t i = 0; i < N; ++i) uitslagen.push_back(std::make_unique<Uitslag>());
    std::mutex start_slot;
    {
        std::vector<std::thread> draden;
        for (std::size_t i = 0; i < N; ++i)
            draden.emplace_back(vloed_draaien, std::cref(vloeden[i]), 20 + static_cast<int>(i), std::cref(sleutels.bos),
                                std::ref(start_slot), std::ref(*uitslagen[i]));
        for (auto& d : draden) d.join();
    }
    standaard_taal_zetten(oud);

    for (std::size_t i = 0; i < N; ++i) {
        const Vloed& v = vloeden[i];
        Uitslag& u = *uitslagen[i];
        SCOPED_TRACE(v.naam);
        ASSERT_EQ(u.fout, "");
        Klok::duration langst{};
        for (auto t : u.koppeltijden) langst = std::max(langst, t);
        std::printf("%s: %zu pairings, the longest %.1f s; %zu codes of the flood, %d of its requests; %d refusals "
                    "of all shown, %d of one alone; %zu refusals to the workstation\n",
                    v.naam, u.koppeltijden.size(), s_van(langst), u.onthullingen.size(), u.verzoeken.load(),
                    u.alle_weigeren, u.weigeren, u.werkplekfouten.size());
        EXPECT_EQ(u.register_grootte, u.koppeltijden.size()) << "no request of the flood was allowed";
        EXPECT_GE(u.verzoeken.load(), v.adressen) << "every address of the flood got requests in";
        EXPECT_TRUE(binnen_de_grens(u.onthullingen)) << "the flood's codes stay within the count, refusals included";
        if (v.onthullen) {
            // Every address showed a code before it was refused; from twenty on that is the
            // count of a window.
            EXPECT_GE(u.onthullingen.size(), static_cast<std::size_t>(v.adressen));
            EXPECT_GE(u.alle_weigeren, 1);
            if (v.gebruiker == Gebruiker::zoals_de_balk) {
                EXPECT_GE(u.weigeren, 1) << "lone requests were refused alone";
                // A refused address is kept out: no code comes twice from one address of the flood.
                EXPECT_LE(u.onthullingen.size(), static_cast<std::size_t>(v.adressen));
            }
        } else {
            EXPECT_TRUE(u.onthullingen.empty());
            EXPECT_EQ(u.alle_weigeren, 0) << "nothing of the flood was shown";
            EXPECT_EQ(u.werkplekfouten, std::vector<std::string>{}) << "nothing of it refused the workstation";
        }
        // Pairing, pausing, pairing: again and again in five minutes, each time within its bound.
        EXPECT_GE(u.koppeltijden.size(), v.binnen <= KOPPELEN_BINNEN ? 4u : 2u);
        EXPECT_LT(langst, v.binnen);
        EXPECT_LT(u.nog_bezig, v.binnen) << "a pairing under way at the end";
    }
}

}  // namespace
}  // namespace vz
