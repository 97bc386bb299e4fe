// The main computer's mailbox loop and the handling of one fetched item.
//
// A fetched item is the pair (id, d): the request id under which a workstation posted it and
// its frame in base64. The frame is one length byte L, L bytes of sender id (UTF-8) and the
// payload. For an ordinary request the sender id is the workstation's short id (the first 16
// characters of its token hash) and the payload the request sealed under its relay key, for
// the associated data "<hub>:<id>:V". Whatever cannot be opened is answered by a plain
// refusal {"fout": word, "t": now}, so that the workstation learns why at once (and corrects
// its clock from `t`); only a `d` that is not base64 gets no answer at all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kern/base64.h"
#include "kern/cp1252.h"  // geldige_utf8
#include "kern/jsontekst.h"
#include "netwerk/brievenbus.h"
#include "netwerk/hoofdserver.h"
#include "netwerk/koppel_internet.h"
#include "netwerk/koppelcode.h"
#include "netwerk/netwerklog.h"
#include "netwerk/relay.h"
#include "netwerk/relay_sleutels.h"
#include "netwerk/werkplek.h"  // vingerafdruk_lezen: 64 hexadecimal digits as 32 bytes

namespace vz {

namespace {

using Monotoon = std::chrono::steady_clock;

constexpr std::int64_t KLOK_MARGE = 300;                 // seconds a request's t may be off
constexpr std::chrono::seconds ONTHOUDEN = HoofdServer::AANGENOMEN_BEWAREN;  // how long an accepted id is a replay
constexpr std::size_t KORTE_ID = 16;

// An opdracht's answer in it may be a written one (kern/jsontekst.h).
std::string compact(const Json& j) { return json_schrijven(j); }

long long ms_sinds(Monotoon::time_point begin) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Monotoon::now() - begin).count();
}

std::string tekst_van(const Json& j, const char* sleutel) {
    auto it = j.find(sleutel);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The relay key of the linked workstation whose token hash begins with this short id.
std::optional<Sha256> sleutel_van(HoofdServer& server, std::string_view afzender) {
    if (afzender.size() != KORTE_ID) return std::nullopt;
    for (const Werkplek& w : server.werkplekken()) {
        if (w.relay_sleutel.empty() || !std::string_view(w.token_hash).starts_with(afzender)) continue;
        return vingerafdruk_lezen(w.relay_sleutel);
    }
    return std::nullopt;
}

// Waits `duur`, or less when a test asks the loop to stop.
void rusten(const RelayStaat& relay, std::chrono::milliseconds duur) {
    const auto eind = Monotoon::now() + duur;
    while (!relay.stop_gevraagd() && Monotoon::now() < eind)
        std::this_thread::sleep_for(std::min<Monotoon::duration>(eind - Monotoon::now(), std::chrono::milliseconds(50)));
}

}  // namespace

std::optional<Json> koppel_tijd_controle(HoofdServer& server, const std::string& id, const Json& verzoek) {
    std::int64_t t = 0;
    if (auto it = verzoek.find("t"); it != verzoek.end() && it->is_number_integer()) {
        if (it->is_number_unsigned()) {
            const auto u = it->get<std::uint64_t>();
            t = u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(u);
        } else {
            t = std::max<std::int64_t>(it->get<std::int64_t>(), 0);
        }
    }
    const std::int64_t nu = nu_unix();
    const std::int64_t verschil = t > nu ? t - nu : nu - t;
    if (verschil > KLOK_MARGE) return fout_antwoord("verlopen");
    if (!server.verzoek_id_aannemen(id, ONTHOUDEN)) return fout_antwoord("herhaald");
    return std::nullopt;
}

std::optional<std::string> hub_antwoord_maken(HoofdServer& server, const std::string& hub, const std::string& id,
                                              const std::string& d) {
    auto frame = base64_decoderen(d);
    if (!frame) return std::nullopt;
    const std::string_view f(reinterpret_cast<const char*>(frame->data()), frame->size());
    if (f.empty()) return compact(fout_antwoord("leeg"));
    // A workstation that pairs has no key here yet: its steps carry a sender of their own.
    if (auto koppel = koppel_item_beantwoorden(server, hub, id, f)) return koppel;
    const std::size_t l = static_cast<std::uint8_t>(f[0]);
    if (l >= f.size() || !geldige_utf8(f.substr(1, l))) return compact(fout_antwoord("kapot"));
    const std::string_view afzender = f.substr(1, l), inhoud = f.substr(1 + l);

    auto sleutel = sleutel_van(server, afzender);
    if (!sleutel) return compact(fout_antwoord("onbekend"));
    auto open = ontsleutelen(*sleutel, bytes_van(relay_extra(hub, id, RICHTING_VRAAG)), bytes_van(inhoud));
    if (!open) return compact(fout_antwoord("onleesbaar"));
    const Json verzoek = Json::parse(open->begin(), open->end(), nullptr, false);
    if (!verzoek.is_object() || tekst_van(verzoek, "id") != id) return compact(fout_antwoord("onleesbaar"));
    if (auto weigering = koppel_tijd_controle(server, id, verzoek)) return compact(*weigering);

    HoofdVerzoek v;
    v.methode = tekst_van(verzoek, "m");
    v.url = tekst_van(verzoek, "p");
    if (std::string a = tekst_van(verzoek, "a"); !a.empty()) v.token = std::move(a);
    v.sessie = tekst_van(verzoek, "s");
    v.versie = tekst_van(verzoek, "v");
    v.inhoud = tekst_van(verzoek, "b");
    v.adres = "internet";
    HoofdAntwoord a = verzoek_routeren(server, v);

    const std::string klaar = compact(Json{{"b", std::move(a.inhoud)}, {"c", a.status}, {"id", id}});
    auto dicht = versleutelen(*sleutel, bytes_van(relay_extra(hub, id, RICHTING_ANTWOORD)), bytes_van(klaar));
    if (!dicht) {
        // No random bytes for the nonce (or a key of the wrong size): nothing sealed can go out,
        // and this computer cannot keep any secret safe; as for every random draw, it stops.
        std::fputs((dicht.error() + "\n").c_str(), stderr);
        std::abort();
    }
    return std::string(dicht->begin(), dicht->end());
}

void hub_verzoek_afhandelen(std::shared_ptr<RelayStaat> relay, const std::string& hub, const std::string& geheim,
                            const std::string& id, const std::string& d) {
    auto antwoord = hub_antwoord_maken(relay->server(), hub, id, d);
    if (!antwoord) return;
    constexpr int POGINGEN = 4;
    for (int poging = 1; poging <= POGINGEN; ++poging) {
        const auto begin = Monotoon::now();
        BrievenbusOproep o = brievenbus_antwoord(hub, geheim, id, *antwoord);
        netwerk_log("hub antwoord " + id.substr(0, 6) + " (" + std::to_string(antwoord->size()) + " bytes) " +
                    (o.gelukt() ? "ok" : "MISLUKT") + " in " + std::to_string(ms_sinds(begin)) + " ms");
        // Any answer of the mailbox ends it, an error status too: only silence is tried again.
        if (o.beantwoord() || poging == POGINGEN) break;
        rusten(*relay, relay->haken().tijden.opnieuw);
    }
    // The slot of a code that a pairing step used up is let go only once its answer is out.
    koppelcode_plek_vrijgeven(relay->server(), hub, geheim);
}

void brievenbus_lus(std::shared_ptr<RelayStaat> relay) {
    const RelayTijden& tijden = relay->haken().tijden;
    const SlaapblokkadeMaker& maker = relay->haken().wakker_houden;
    std::unique_ptr<Slaapblokkade> wakker;
    bool geprobeerd = false;  // a hold that could not be had is asked again only after a switch
    while (!relay->stop_gevraagd()) {
        relay->beurt_tellen();
        const auto ident = relay->werkend();
        // The computer stays awake exactly while working from outside is on: asked every turn,
        // so that switching off lets it sleep within one turn.
        if (!ident) {
            wakker.reset();
            geprobeerd = false;
            rusten(*relay, tijden.uit);
            continue;
        }
        if (!wakker && !geprobeerd) {
            wakker = maker ? maker() : logind_slaap_blokkeren("Werken van buitenaf staat aan");
            geprobeerd = true;
        }

        const int wacht = relay->thuis_actief() ? 15 : 0;
        const auto begin = Monotoon::now();
        BrievenbusOproep o = brievenbus_haal(ident->id, ident->geheim, wacht);
        if (o.gelukt()) {
            Json lijst = Json::parse(o.uitkomst->inhoud, nullptr, false);
            if (!lijst.is_array()) lijst = Json::array();
            netwerk_log("hub haal wacht=" + std::to_string(wacht) + " -> " + std::to_string(lijst.size()) + " in " +
                        std::to_string(ms_sinds(begin)) + " ms");
            relay->poll_gelukt(!lijst.empty());
            for (const Json& item : lijst) {
                std::string id = item.is_object() ? tekst_van(item, "id") : std::string();
                std::string d = item.is_object() ? tekst_van(item, "d") : std::string();
                std::thread([relay, hub = ident->id, geheim = ident->geheim, id = std::move(id), d = std::move(d)] {
                    hub_verzoek_afhandelen(relay, hub, geheim, id, d);
                }).detach();
            }
            if (lijst.empty() && wacht == 0) rusten(*relay, tijden.leeg);
        } else if (o.status() == 409) {
            // This hub id is someone else's now: a new identity, saved, and on at once.
            relay->cfg_bij([](HubCfg& c) { c.id.clear(); });
            relay_geheim(*relay);
            // A link code lives at the old hub's slot: it cannot be reached any more.
            koppelcode_bij_relay(relay->server());
        } else {
            relay->poll_mislukt(brievenbus_fout(o));
            rusten(*relay, tijden.fout);
        }
    }
    relay->gestopt_zetten();
}

}  // namespace vz
