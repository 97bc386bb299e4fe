// Who gets a place on an address, as a table: what each connection of the address did, the
// room the address has, and the newcomer's fate. No server, no sockets: every time is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netwerk/plaatskeuze.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using Duur = std::chrono::milliseconds;

const Plaatstijd NU = Plaatstijd{} + 1h;

// A connection that has had `op_draad` on its thread, its last record in `stil` ago, its
// handshake ended `handdruk` ago (if it did).
ZonderToken kop(Duur op_draad, Duur stil, std::optional<Duur> handdruk = std::nullopt) {
    ZonderToken z;
    z.op_draad = NU - op_draad;
    z.laatst_ontvangen = NU - stil;
    z.ontvangen = true;
    if (handdruk) z.handdruk = NU - *handdruk;
    return z;
}
// One that has sent nothing yet in `op_draad` on its thread.
ZonderToken niets(Duur op_draad) {
    ZonderToken z;
    z.op_draad = NU - op_draad;
    return z;
}
ZonderToken ongelezen(ZonderToken z) {
    z.ongelezen = true;
    return z;
}
ZonderToken fase(ZonderToken z, ZonderToken::Fase f) {
    z.fase = f;
    return z;
}

TEST(Plaatskeuze, WaarEenVerbindingIsMetHaarKop) {
    using enum Wachtstand;
    using F = ZonderToken::Fase;
    ZonderToken vorige_kop = kop(300ms, 10ms);
    vorige_kop.handdruk = NU - 20s;  // the handshake of the connection's first request
    const struct {
        const char* wat;
        ZonderToken v;
        Wachtstand stand;
    } gevallen[] = {
        {"its head under way", kop(50ms, 10ms, 40ms), onderweg},
        {"a second on its thread", kop(1s, 10ms), traag},
        {"just under a second", kop(999ms, 10ms), onderweg},
        {"its handshake ended 0.25 s ago", kop(300ms, 20ms, 250ms), traag},
        {"its handshake ended 0.2 s ago", kop(300ms, 20ms, 200ms), onderweg},
        {"a later head: the handshake was its first's", vorige_kop, onderweg},
        {"nothing came in for 0.1 s", kop(200ms, 100ms), stil},
        {"its last record came just now", kop(400ms, 5ms), onderweg},
        {"nothing sent yet", niets(50ms), leeg},
        {"nothing sent for 0.1 s", niets(100ms), stil},
        {"its bytes lie unread, long since", ongelezen(niets(5s)), onderweg},
        {"a link request's body", fase(kop(900ms, 10ms), F::inhoud), onderweg},
        {"a link request's body for a second", fase(kop(1s, 10ms), F::inhoud), traag},
        {"in its handler", fase(kop(30s, 30s), F::handler), geen},
        {"shut down, its thread not let go yet", fase(kop(30s, 30s), F::weg), geen},
    };
    for (const auto& g : gevallen) EXPECT_EQ(wachtstand(g.v, NU), g.stand) << g.wat;
}

// A linked workstation that works from this address, holding `n` of its `grens`.
WerkplekOpAdres werkplek(std::size_t n, std::size_t grens = 32) {
    WerkplekOpAdres w;
    w.verbindingen = n;
    w.grens = grens;
    w.alleen_hier = w.hier_verbonden = true;
    return w;
}

TEST(Plaatskeuze, WieEenPlaatsKrijgt) {
    const Plaatstijd OP_TIJD = NU + 9s;  // the newcomer's head is due then
    // A connection of each kind, by how long it has had its thread.
    const auto vers = [](Duur d) { return kop(d, 1ms); };              // under way
    const auto traag = [](Duur d) { return kop(d, 5ms, d - 5ms); };    // its handshake long done, no head
    const auto stil = [](Duur d) { return kop(d, 150ms); };            // nothing came in for 150 ms
    const auto leeg = [](Duur d) { return niets(d); };                 // sent nothing (under 0.1 s)
    // `n` of one kind, the oldest first: `van` on their threads, each next `stap` less.
    const auto vol = [](auto soort, std::size_t n, Duur van, Duur stap) {
        std::vector<ZonderToken> v;
        for (std::size_t i = 0; i < n; ++i) v.push_back(soort(van - stap * static_cast<int>(i)));
        return v;
    };
    const auto met = [](std::vector<ZonderToken> v, ZonderToken extra) {
        v.push_back(extra);
        return v;
    };
    const auto trage_koppen = [&](std::size_t n) { return vol(traag, n, 3000ms, 10ms); };
    // The workstation's own connection, the newest: its handshake on its way.
    const ZonderToken eigen = kop(20ms, 5ms);

    WerkplekOpAdres ver_weg = werkplek(1);
    ver_weg.alleen_hier = false;  // its token comes from another address too
    WerkplekOpAdres vol_zelf = werkplek(32);
    WerkplekOpAdres weg = werkplek(0);
    weg.hier_verbonden = false;
    weg.tot = NU - 1s;  // last here 61 s ago
    WerkplekOpAdres net_weg = weg;
    net_weg.tot = NU + 1s;

    const Plaatskeuze toe{true, std::nullopt}, nee{false, std::nullopt};
    const auto in_plaats_van = [](std::size_t i) { return Plaatskeuze{true, i}; };
    const struct {
        const char* wat;
        std::vector<ZonderToken> verbindingen;
        Plaatsruimte ruimte;
        Plaatstijd uiterlijk;
        Plaatskeuze keuze;
    } gevallen[] = {
        {"a free place", vol(vers, 3, 200ms, 1ms), {32, {}}, OP_TIJD, toe},
        {"waited for a thread past its deadline", {}, {32, {}}, NU, nee},
        {"an address's own places taken, no workstation there", trage_koppen(32), {32, {}}, OP_TIJD, nee},
        {"the workstation's room beside them", trage_koppen(32), {32, {werkplek(1)}}, OP_TIJD, toe},
        // The room taken too.
        {"a flood that reconnects: all under way, the oldest goes", vol(vers, 8, 200ms, 1ms), {4, {werkplek(28)}},
         OP_TIJD, in_plaats_van(0)},
        {"a flood that reconnects, the workstation's the newest: it stays", met(vol(vers, 7, 200ms, 1ms), eigen),
         {4, {werkplek(28)}}, OP_TIJD, in_plaats_van(0)},
        {"idle connections go before the workstation's", met(vol(leeg, 7, 90ms, 1ms), eigen), {4, {werkplek(28)}},
         OP_TIJD, in_plaats_van(0)},
        {"slow heads go before the workstation's", met(trage_koppen(7), eigen), {4, {werkplek(28)}}, OP_TIJD,
         in_plaats_van(0)},
        {"a slow head before older silent ones", {stil(900ms), stil(800ms), traag(400ms), eigen}, {1, {werkplek(29)}},
         OP_TIJD, in_plaats_van(2)},
        {"silent before sending nothing", {leeg(90ms), stil(300ms), eigen}, {1, {werkplek(30)}}, OP_TIJD,
         in_plaats_van(1)},
        // Its token late: its head still on its way after 0.6 s, beside the flood.
        {"the workstation's token late, the flood silent", {kop(600ms, 30ms), stil(500ms), stil(400ms)},
         {1, {werkplek(30)}}, OP_TIJD, in_plaats_van(1)},
        {"the workstation's token late, the flood sent nothing", {kop(600ms, 30ms), leeg(50ms)}, {1, {werkplek(31)}},
         OP_TIJD, in_plaats_van(1)},
        {"the workstation's bytes unread on a busy server: not slow", {ongelezen(kop(1500ms, 1500ms)), stil(300ms)},
         {1, {werkplek(31)}}, OP_TIJD, in_plaats_van(1)},
        {"in a handler nobody gives way", {fase(traag(5s), ZonderToken::Fase::handler)}, {0, {werkplek(31)}}, OP_TIJD,
         nee},
        // One shut down whose thread is still taken.
        {"one shut down still holds its place where no workstation works",
         met(trage_koppen(31), fase(traag(5s), ZonderToken::Fase::weg)), {32, {}}, OP_TIJD, nee},
        {"one shut down gives up its place on a workstation's address",
         met(trage_koppen(31), fase(traag(5s), ZonderToken::Fase::weg)), {4, {werkplek(4)}}, OP_TIJD, toe},
        // Many workstations behind one address: each brings its room.
        {"two workstations behind one address", trage_koppen(93), {32, {werkplek(1), werkplek(1)}}, OP_TIJD, toe},
        {"two workstations behind one address, both rooms taken", trage_koppen(94), {32, {werkplek(1), werkplek(1)}},
         OP_TIJD, in_plaats_van(0)},
        {"one of them at its share, the other's room", trage_koppen(62), {32, {werkplek(1), vol_zelf}}, OP_TIJD, toe},
        {"one of them at its share, the other's room taken", trage_koppen(63), {32, {werkplek(1), vol_zelf}}, OP_TIJD,
         in_plaats_van(0)},
        {"a token from two addresses lends no room", trage_koppen(32), {32, {ver_weg}}, OP_TIJD, nee},
        {"a workstation gone a minute ago lends no room", trage_koppen(32), {32, {weg}}, OP_TIJD, nee},
        {"one gone within the minute still does", trage_koppen(32), {32, {net_weg}}, OP_TIJD, toe},
    };
    for (const auto& g : gevallen) {
        const Plaatskeuze k = plaats_kiezen(g.verbindingen, g.ruimte, g.uiterlijk, NU);
        EXPECT_EQ(k.toelaten, g.keuze.toelaten) << g.wat;
        EXPECT_EQ(k.verdringen, g.keuze.verdringen) << g.wat;
    }
}

}  // namespace
}  // namespace vz
