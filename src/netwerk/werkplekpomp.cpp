/*
 * Keeps a workstation in step with the main computer by polling in one endless loop on the calling
 * thread. Each turn greets if due, polls from the last sequence number, reports a changed route,
 * then handles the answer or the failure. The connection state, sequence number and retry count
 * live in the loop's locals, so a new call starts afresh.
 */
#include "netwerk/werkplekpomp.h"

#include <algorithm>
#include <thread>

#include "netwerk/netwerklog.h"
#include "platform/verbinding.h"

namespace vz {

namespace {

using namespace std::chrono;

// A negative, fractional or textual seq counts as absent; the caller picks the fallback.
std::optional<std::uint64_t> seq_van(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto s = j.find("seq");
    if (s == j.end() || !s->is_number_unsigned()) return std::nullopt;
    return s->get<std::uint64_t>();
}

void melden(const WerkplekPompHaken& h, const std::string& soort, const Json& velden = Json::object()) {
    if (h.melden) h.melden(soort, velden);
}

// A failure to write verbinding.json is left: the next change tries again.
void relay_bewaren(PlatformStaat& staat, const std::string& relay) {
    (void)config_wijzigen(staat, [&](Config& c) {
        if (!c.hoofd || c.hoofd->relay == relay) return false;
        c.hoofd->relay = relay;
        return true;
    });
}

void route_bewaren(PlatformStaat& staat, bool internet) {
    (void)config_wijzigen(staat, [&](Config& c) {
        // The usual outcome, since this is called after each answered poll.
        if (!c.hoofd || c.hoofd->internet == internet) return false;
        c.hoofd->internet = internet;
        return true;
    });
}

}  // namespace

void werkplek_pomp_draaien(PlatformStaat& staat, HoofdVerbinding& v, const WerkplekPompHaken& h) {
    std::uint64_t seq = 0;
    const std::string eigen_sessie = staat.aanroeper.sessie;
    // Starting as connected means a first poll that succeeds sends no "online", while one that
    // fails does send "offline".
    bool verbonden = true, route_internet = false, gegroet = false;
    auto groet_tijd = steady_clock::now();
    unsigned pogingen = 0;
    while (!h.doorgaan || h.doorgaan()) {
        if (steady_clock::now() - groet_tijd > h.groet_opnieuw) gegroet = false;
        // A failed greeting leaves gegroet false, so the next connected turn on the local network
        // tries again.
        if (verbonden && !gegroet && !v.via_internet()) {
            if (auto g = hallo_vragen(v)) {
                gegroet = true;
                groet_tijd = steady_clock::now();
                if (auto r = g->find("relay"); g->is_object() && r != g->end() && r->is_string()) {
                    v.relay_id_zetten(r->get<std::string>());
                    relay_bewaren(staat, r->get<std::string>());
                }
            }
        }

        // While offline the poll asks from 0, which is answered at once, so a return shows without
        // waiting for a new notice.
        auto r = wacht_op_wijzigingen(v, verbonden ? seq : 0);
        netwerk_log("luister seq=" + std::to_string(seq) + " online=" + (verbonden ? "true" : "false") + " -> " +
                    (r ? r->dump(-1, ' ', false, Json::error_handler_t::replace) : r.error()));

        // Compared before the result is looked at, so a switch is reported even when the poll
        // failed. Dropping the greeting makes a return to the local network greet again.
        if (v.via_internet() != route_internet) {
            route_internet = v.via_internet();
            melden(h, "via", {{"via", route_internet ? "internet" : "netwerk"}});
            gegroet = false;
        }

        if (r) {
            route_bewaren(staat, route_internet);
            if (!verbonden) {
                verbonden = true;
                // Takes over the current position without passing on this answer's notices: with
                // seq 41 before the outage and 57 now, the window gets just "online" and polling
                // goes on from 57.
                seq = seq_van(*r).value_or(0);
                if (h.offline_zetten) h.offline_zetten(std::nullopt);
                melden(h, "online");
                gegroet = false;
                pogingen = 0;
            } else {
                const std::uint64_t nieuw = seq_van(*r).value_or(seq);
                auto reset = r->is_object() ? r->find("reset") : r->end();
                // Tests the seq that was polled with, so it must precede the update below; from 0
                // there was no position to lose.
                if (r->is_object() && reset != r->end() && reset->is_boolean() && reset->get<bool>() && seq != 0)
                    melden(h, "reset");
                seq = nieuw;
                Json rest = h.eigen_merken     ? h.eigen_merken(eigen_sessie, *r)
                            : r->is_object() ? r->value("events", Json::array())
                                             : Json::array();
                if (rest.is_array() && !rest.empty()) melden(h, "events", {{"events", rest}});
            }
            // A ring that never held a notice stands at 0, and a poll from 0 is answered at
            // once: until the first notice, ask again after a short pause instead of spinning.
            if (seq == 0) std::this_thread::sleep_for(h.pauze_bij_nul);
            continue;
        }

        // Updated at each failure, whereas the "offline" event goes out once per outage.
        if (h.offline_zetten) h.offline_zetten(r.error());
        if (verbonden) {
            verbonden = false;
            melden(h, "offline", {{"fout", r.error()}});
            pogingen = 0;
        }
        // Over the mailbox 3, 6, 12, 24, then 30 s; on the local network always the same.
        milliseconds pauze = h.pauze;
        // The inner min bounds the shift: 3 << 4 is 48, which the outer one cuts to 30. Failures
        // on the local network count too, so a later switch to the mailbox may start at a longer
        // pause.
        if (v.via_internet()) pauze = std::min<milliseconds>(seconds(3 << std::min(pogingen, 4u)), seconds(30));
        std::this_thread::sleep_for(pauze);
        ++pogingen;
    }
}

}  // namespace vz
