// SPAKE2 over Ed25519: byte for byte the messages and keys of Debian's python3-spake2 under
// the same fixed entropy, both roles either way round, and the messages either side refuses.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "gereedschap.h"
#include "hoofd_hulp.h"
#include "kern/hex.h"
#include "netwerk/spake2.h"

namespace vz {
namespace {

Bytes van_hex(std::string_view h) {
    Bytes b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}
std::string hex(std::string_view s) { return hex_kleine_letters(bytes_van(s)); }
std::string hex(std::span<const std::uint8_t> s) { return hex_kleine_letters(s); }

// 64 entropy bytes from a label, or all of one byte value.
Bytes entropie(std::string_view label) {
    Bytes e;
    for (const char deel : {'1', '2'}) {
        const Sha256 h = sha256(std::string(label) + deel);
        e.insert(e.end(), h.begin(), h.end());
    }
    return e;
}

std::string python(const std::string& soort, char kant, std::string_view wachtwoord, std::string_view id_a,
                   std::string_view id_b, const Bytes& e, const std::string& inkomend_hex = "") {
    std::string opdracht = "/usr/bin/python3 '" VZ_BRON "/tests/netwerk/spake2_peer.py' " + soort + " " +
                           std::string(1, kant) + " '" + hex(wachtwoord) + "' '" + hex(id_a) + "' '" + hex(id_b) +
                           "' " + hex_kleine_letters(e);
    if (!inkomend_hex.empty()) opdracht += " " + inkomend_hex;
    std::string uit = test::uitvoer(opdracht);
    while (!uit.empty() && uit.back() == '\n') uit.pop_back();
    return uit;
}

// One side of the program, its scalar drawn from the fixed entropy.
Spake2 vast_starten(Spake2Kant kant, std::string_view wachtwoord, std::string_view id_a, std::string_view id_b,
                    const Bytes& e) {
    WillekeurVervangen bron([&](std::span<std::uint8_t> uit) {
        if (uit.size() != e.size()) return false;
        std::copy(e.begin(), e.end(), uit.begin());
        return true;
    });
    auto s = Spake2::starten(kant, wachtwoord, id_a, id_b);
    EXPECT_TRUE(s) << (s ? "" : s.error());
    return std::move(*s);
}

struct Geval {
    const char* naam;
    std::string wachtwoord, id_a, id_b;
    Bytes e_a, e_b;
};

std::vector<Geval> gevallen() {
    return {
        {"koppelcode", "veldorix-koppel-v2:123456789:K7M4Q9XP", "veldorix-werkplek-v2", "veldorix-hoofdcomputer-v2:123456789",
         entropie("a"), entropie("b")},
        {"leeg", "", "", "", entropie("c"), entropie("d")},
        // The largest 512-bit number and zero-led bytes reduce modulo the order like python's.
        {"randen", "w\xc3\xa9\xc3\xa9rwoord", std::string(300, 'x'), "b", Bytes(64, 0xff),
         [] { Bytes b(64, 0); b[63] = 7; return b; }()},
    };
}

TEST(Spake2, ZelfdeBerichtenEnSleutelAlsPython) {
    VZ_VEREIST(test::python_module_aanwezig("spake2"), "python3-spake2");
    for (const Geval& g : gevallen()) {
        SCOPED_TRACE(g.naam);
        // The program as A, python as B.
        {
            Spake2 a = vast_starten(Spake2Kant::A, g.wachtwoord, g.id_a, g.id_b, g.e_a);
            EXPECT_EQ(hex(a.bericht()), python("start", 'A', g.wachtwoord, g.id_a, g.id_b, g.e_a));
            const std::string py_b = python("start", 'B', g.wachtwoord, g.id_a, g.id_b, g.e_b);
            ASSERT_EQ(py_b.size(), 66u);
            EXPECT_EQ(py_b.substr(0, 2), "42");
            const std::string py_sleutel = python("finish", 'B', g.wachtwoord, g.id_a, g.id_b, g.e_b, hex(a.bericht()));
            auto sleutel = a.afmaken(van_hex(py_b));
            ASSERT_TRUE(sleutel);
            EXPECT_EQ(hex(*sleutel), py_sleutel);
        }
        // The program as B, python as A.
        {
            Spake2 b = vast_starten(Spake2Kant::B, g.wachtwoord, g.id_a, g.id_b, g.e_b);
            EXPECT_EQ(hex(b.bericht()), python("start", 'B', g.wachtwoord, g.id_a, g.id_b, g.e_b));
            const std::string py_a = python("start", 'A', g.wachtwoord, g.id_a, g.id_b, g.e_a);
            const std::string py_sleutel = python("finish", 'A', g.wachtwoord, g.id_a, g.id_b, g.e_a, hex(b.bericht()));
            auto sleutel = b.afmaken(van_hex(py_a));
            ASSERT_TRUE(sleutel);
            EXPECT_EQ(hex(*sleutel), py_sleutel);
        }
    }
}

// Two sides of the program with the system's randomness agree on the key exactly when the
// password and both identities agree; a difference anywhere gives each side a key of its own.
TEST(Spake2, SleutelAlleenBijZelfdeWachtwoordEnIdentiteiten) {
    struct Paar {
        const char* naam;
        std::string pw_a, pw_b, ida_a, ida_b, idb_a, idb_b;
        bool gelijk;
    };
    const std::vector<Paar> paren = {
        {"gelijk", "K7M4Q9XP", "K7M4Q9XP", "w", "w", "h", "h", true},
        {"wachtwoord", "K7M4Q9XP", "K7M4Q9XQ", "w", "w", "h", "h", false},
        {"identiteit A", "K7M4Q9XP", "K7M4Q9XP", "w", "v", "h", "h", false},
        {"identiteit B", "K7M4Q9XP", "K7M4Q9XP", "w", "w", "h", "g", false},
    };
    for (const Paar& p : paren) {
        SCOPED_TRACE(p.naam);
        auto a = Spake2::starten(Spake2Kant::A, p.pw_a, p.ida_a, p.idb_a);
        auto b = Spake2::starten(Spake2Kant::B, p.pw_b, p.ida_b, p.idb_b);
        ASSERT_TRUE(a && b);
        auto ka = a->afmaken(b->bericht());
        auto kb = b->afmaken(a->bericht());
        ASSERT_TRUE(ka && kb);
        EXPECT_EQ(*ka == *kb, p.gelijk);
    }
}

TEST(Spake2, WeigertVerkeerdeBerichten) {
    ASSERT_GE(sodium_init(), 0);
    auto a = Spake2::starten(Spake2Kant::A, "pw", "a", "b");
    auto b = Spake2::starten(Spake2Kant::B, "pw", "a", "b");
    ASSERT_TRUE(a && b);
    const Bytes goed(b->bericht().begin(), b->bericht().end());

    auto met_element = [&](Bytes element) {
        element.insert(element.begin(), 'B');
        return element;
    };
    // A valid point of the group plus the point of order 2: on the curve, not in the group.
    Bytes gemengd(32);
    Bytes orde2(32, 0xff);
    orde2[0] = 0xec;
    orde2[31] = 0x7f;
    ASSERT_EQ(crypto_core_ed25519_add(gemengd.data(), goed.data() + 1, orde2.data()), 0);
    Bytes neutraal(32, 0);
    neutraal[0] = 1;
    // y = p: the neutral element's y written with a value above the field.
    Bytes niet_canoniek(32, 0xff);
    niet_canoniek[0] = 0xee;
    niet_canoniek[31] = 0x7f;
    // y = 2 has no x on the curve.
    Bytes niet_op_kromme(32, 0);
    niet_op_kromme[0] = 2;
    ASSERT_NE(crypto_core_ed25519_is_valid_point(niet_op_kromme.data()), 1);

    struct Weigering {
        const char* naam;
        Bytes bericht;
    };
    const std::vector<Weigering> weigeringen = {
        {"leeg", {}},
        {"32 bytes", Bytes(goed.begin(), goed.end() - 1)},
        {"34 bytes", [&] { Bytes x = goed; x.push_back(0); return x; }()},
        {"zelfde kant", [&] { Bytes x = goed; x[0] = 'A'; return x; }()},
        {"symmetrische kant", [&] { Bytes x = goed; x[0] = 'S'; return x; }()},
        {"kleine letter", [&] { Bytes x = goed; x[0] = 'b'; return x; }()},
        {"neutraal element", met_element(neutraal)},
        {"orde 2", met_element(orde2)},
        {"buiten de groep", met_element(gemengd)},
        {"niet canoniek", met_element(niet_canoniek)},
        {"niet op de kromme", met_element(niet_op_kromme)},
        {"nullen", met_element(Bytes(32, 0))},
        // Filled below with the side's own element under B's side byte.
        {"eigen bericht terug", {}},
    };
    for (const Weigering& w : weigeringen) {
        SCOPED_TRACE(w.naam);
        auto s = Spake2::starten(Spake2Kant::A, "pw", "a", "b");
        ASSERT_TRUE(s);
        Bytes bericht = w.bericht;
        if (std::string_view(w.naam) == "eigen bericht terug") {
            bericht.assign(s->bericht().begin(), s->bericht().end());
            bericht[0] = 'B';
        }
        EXPECT_FALSE(s->afmaken(bericht));
    }

    // One side finishes once: the same good message a second time gives nothing.
    ASSERT_TRUE(a->afmaken(goed));
    EXPECT_FALSE(a->afmaken(goed));
    // Side B refuses a message from B as well.
    EXPECT_FALSE(b->afmaken(goed));
}

TEST(Spake2, ZonderWillekeurGeenBegin) {
    WillekeurVervangen leeg([](std::span<std::uint8_t>) { return false; });
    auto s = Spake2::starten(Spake2Kant::A, "pw", "a", "b");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "geen willekeur beschikbaar");
}

}  // namespace
}  // namespace vz
