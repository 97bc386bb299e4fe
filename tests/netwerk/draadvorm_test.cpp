// What the main computer and a workstation say to each other, as shapes: each message's keys
// and the kinds of their values, taken from a real pairing on the network (both sides of this
// build, the main computer in a network of the test's own), from the routes around it and
// from the frames of a pairing over the internet. An older build only compares versions
// before it pairs, so a build that says any of it differently must call itself another
// version: the fingerprint of the shapes is recorded here beside the version that brought
// them, and the program's version may not stand still while the shapes change.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

#include "hoofd_hulp.h"
#include "kern/hex.h"
#include "netns.h"
#include "netwerk/koppel_internet.h"
#include "netwerk/koppelen.h"
#include "netwerk/werkplek_koppelen.h"
#include "vz/versie.h"

namespace vz {
namespace {

using namespace vz::test;

// Every version whose wire differs from the one before it, oldest first, with the
// fingerprint of its shapes. A change of the shapes is a new line with a new version: raise
// project(VERSION) in CMakeLists.txt and add the program's version with the fingerprint the
// test names. (V2027.1.6 and before committed to no nonce in pairing.)
const struct {
    const char* versie;
    const char* vingerafdruk;
} DRADEN[] = {
    {"V2027.1.7", "758248a80efe3624"},
};

// The shape of a JSON value: its kind, and for an object its keys in order with theirs; an
// array holds the shapes its elements have.
std::string vorm(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object: {
            std::string s = "{";
            for (auto it = j.begin(); it != j.end(); ++it) s += (s.size() > 1 ? "," : "") + it.key() + ":" + vorm(*it);
            return s + "}";
        }
        case Json::value_t::array: {
            std::set<std::string> delen;
            for (const auto& e : j) delen.insert(vorm(e));
            std::string s = "[";
            for (const auto& d : delen) s += (s.size() > 1 ? "|" : "") + d;
            return s + "]";
        }
        case Json::value_t::string: return "s";
        case Json::value_t::boolean: return "b";
        case Json::value_t::number_float: return "f";
        case Json::value_t::null: return "0";
        default: return "n";
    }
}

// The messages seen, by name, each with the shapes it came in.
struct Draad {
    std::mutex slot;
    std::map<std::string, std::set<std::string>> berichten;

    void zien(const std::string& naam, const std::string& v) {
        std::lock_guard l(slot);
        berichten[naam].insert(v);
    }
    void zien(const std::string& naam, const Json& j) { zien(naam, vorm(j)); }
    std::string tekst() {
        std::lock_guard l(slot);
        std::string t;
        for (const auto& [naam, vormen] : berichten)
            for (const auto& v : vormen) t += naam + " = " + v + "\n";
        return t;
    }
};

std::vector<std::uint32_t> getallen(std::string_view v) {
    while (v.starts_with('V')) v.remove_prefix(1);
    std::vector<std::uint32_t> g;
    for (std::size_t i = 0; i <= v.size();) {
        const std::size_t punt = std::min(v.find('.', i), v.size());
        g.push_back(static_cast<std::uint32_t>(std::stoul(std::string(v.substr(i, punt - i)))));
        i = punt + 1;
    }
    return g;
}

// Pairing on the network with both sides of this build, the main computer's routes seeing
// every message: a first link, a second that proves the first and is refused, a third from
// the refused computer, a poll of a request that is gone.
void op_het_netwerk(Draad& d) {
    HoofdOmgeving o;
    HoofdWegen w = o.wegen();
    koppelwegen_zetten(w);
    w.koppel_ontvangen = [&d, ontvangen = w.koppel_ontvangen](HoofdServer& s, const Json& inhoud, const std::string& a) {
        d.zien("POST /koppel", inhoud);
        auto r = ontvangen(s, inhoud, a);
        d.zien("POST /koppel " + std::to_string(r.first), r.second);
        return r;
    };
    w.koppel_stand = [&d, stand = w.koppel_stand](HoofdServer& s, std::uint64_t id, const std::string& ophaal,
                                                  const std::optional<std::string>& nonce) {
        d.zien("GET /koppel/{id} nonce", nonce ? Json(*nonce) : Json());
        Json a = stand(s, id, ophaal, nonce);
        d.zien("GET /koppel/{id} 200", a);
        return a;
    };
    auto s = o.starten(std::move(w));
    ASSERT_TRUE(s) << s.error();
    HoofdServer& hs = **s;
    VerzondenKoppelverzoeken verzonden;
    const std::string adres = adres_met_poort("127.0.0.1");
    const auto antwoord = [&](bool ja) {
        const Json lijst = koppelverzoeken_lijst(hs);
        ASSERT_EQ(lijst.size(), 1u) << lijst;
        ASSERT_TRUE(koppelverzoek_beantwoorden(hs, lijst[0]["id"], ja));
    };
    auto eerste = koppelverzoek_sturen(verzonden, adres, "Kassa", std::nullopt);
    ASSERT_TRUE(eerste) << eerste.error();
    antwoord(true);
    auto ok = koppelverzoek_volgen(verzonden, adres, (*eerste)["fp"], (*eerste)["id"]);
    ASSERT_TRUE(ok) << ok.error();
    ASSERT_EQ(ok->value("status", ""), "ok") << *ok;
    const std::string token = (*ok)["token"];
    auto tweede = koppelverzoek_sturen(verzonden, adres, "Kassa", token);
    ASSERT_TRUE(tweede) << tweede.error();
    antwoord(false);
    ASSERT_TRUE(koppelverzoek_volgen(verzonden, adres, (*tweede)["fp"], (*tweede)["id"]));
    ASSERT_FALSE(koppelverzoek_sturen(verzonden, adres, "Kassa", token)) << "kept out";
    ASSERT_TRUE(koppelverzoek_volgen(verzonden, adres, (*tweede)["fp"], 12345));

    // The routes around it, as the workstation and an older one meet them.
    const auto route = [&](const std::string& naam, const std::string& methode, const std::string& url,
                           std::optional<std::string> token_, std::string versie) {
        const HoofdAntwoord a = verzoek_routeren(hs, {methode, url, token_, "s1", versie, "{}", "127.0.0.1"});
        d.zien(naam + " " + std::to_string(a.status), a.inhoud);
        return a;
    };
    const std::string v = PROGRAMMA_VERSIE;
    route("GET /hallo", "GET", "/hallo", std::nullopt, "");
    route("X-Versie other", "POST", "/api/test_wie", token, "V1");
    route("no token", "POST", "/api/test_wie", std::nullopt, v);
    // An opdracht's own answer is its own: only the envelope around it counts.
    const HoofdAntwoord wie = verzoek_routeren(hs, {"POST", "/api/test_wie", token, "s1", v, "{}", "127.0.0.1"});
    d.zien("POST /api/{cmd} " + std::to_string(wie.status), wie.inhoud.contains("ok") ? "{ok:*}" : vorm(wie.inhoud));
    route("POST /api/{cmd}", "POST", "/api/geen_opdracht", token, v);
    route("GET /wacht", "GET", "/wacht?max=0&sinds=1", token, v);
    route("GET /onbekend", "GET", "/onbekend", token, v);
}

// Pairing over the internet, the frames as the mailbox carries them between the two sides.
void via_internet(Draad& d) {
    const std::string hub = "123456789";
    HoofdOmgeving o;
    HoofdWegen w;
    w.sleutelbos = o.sleutels.bos;
    auto s = std::make_shared<HoofdServer>(o.map, "Piet op HOOFD", o.db, sha256("certificaat"), std::vector<Werkplek>{},
                                           std::move(w));
    s->relay_id_zetten(hub);
    auto code = koppelcode_nieuw(*s, hub, [](const std::string&) -> Uitkomst<bool> { return true; },
                                 static_cast<std::uint64_t>(nu_unix()));
    ASSERT_TRUE(code) << code.error();
    KoppelVervoer vervoer;
    vervoer.zoek = [&](const std::string&) -> Uitkomst<std::optional<Json>> { return std::optional(Json{{"hub", hub}}); };
    vervoer.vraag = [&](const std::string&, const std::string& id, const std::string& frame,
                        std::chrono::seconds) -> Uitkomst<std::string> {
        const Json bericht = Json::parse(frame.substr(1 + KOPPEL_AFZENDER.size()));
        const std::string stap = "koppel-v2 " + bericht.value("stap", Json()).dump();
        d.zien(stap, bericht);
        std::string antwoord = koppelframe_beantwoorden(*s, frame.substr(1 + KOPPEL_AFZENDER.size()), hub, id);
        const Json open = Json::parse(antwoord, nullptr, false);
        d.zien(stap + " answer", open.is_discarded() ? std::string("sealed") : vorm(open));
        return antwoord;
    };
    vervoer.pauze = std::chrono::milliseconds(0);
    auto r = koppelen_via_internet((*code)["code"], "Jan op THUIS", std::nullopt, vervoer);
    ASSERT_TRUE(r) << r.error();
    d.zien("koppel-v2 2 answer as the workstation reads it", *r);
}

TEST(Draadvorm, EenAndereDraadIsEenAndereVersie) {
    VZ_EIGEN_NETWERK();
    Draad d;
    op_het_netwerk(d);
    via_internet(d);
    const std::string tekst = d.tekst();
    const std::string vingerafdruk = hex_kleine_letters(sha256(tekst)).substr(0, 16);

    for (std::size_t i = 1; i < std::size(DRADEN); ++i)
        EXPECT_LT(getallen(DRADEN[i - 1].versie), getallen(DRADEN[i].versie)) << "each wire a version of its own";
    const auto& laatste = DRADEN[std::size(DRADEN) - 1];
    EXPECT_LE(getallen(laatste.versie), getallen(PROGRAMMA_VERSIE));
    EXPECT_EQ(vingerafdruk, laatste.vingerafdruk)
        << "What the main computer and the workstation say to each other is no longer what " << laatste.versie
        << " says: raise project(VERSION) in CMakeLists.txt and record {\"" << PROGRAMMA_VERSIE << "\", \""
        << vingerafdruk << "\"} in DRADEN. The shapes now:\n"
        << tekst;
}

}  // namespace
}  // namespace vz
