// Declared opdrachten as the frame runs them: the argument schema it checks, the lock it holds,
// and what it does when a handler strays from its declaration.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "hulp.h"
#include "kern/kern.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "tools/afwachten.h"

namespace vz {
namespace {

using toets::TijdelijkeStaat;

// Each test registers small handlers in an ArmRegister of its own and runs them by name through
// opdracht_taak, which gives back either the handler's Json or an error with a text and a
// Foutsoort. The declaration (args, slot, meldingen, fouten) sits beside the handler, so a test
// sets what was declared against what the handler then does through op. Handlers report to the
// test by their reply or by captured counters and flags, which show whether a line in the handler
// was reached. Only the last test reads the log, and it empties the log ring before its first
// request.
const Aanroeper VENSTER{"00112233aabbccdd", "anna op werkplek"};

// The texts stand in the order Dutch, English, German. The schema is given the address of this
// constant, so it lives at namespace scope and outlasts every register that points to it.
constexpr Drietal GEEN_BESTAND{"Geen bestand gekozen", "No file chosen", "Keine Datei gewählt"};

// Looks for a piece of text within each line, not for a whole line, and stops at the first hit. An
// empty log gives false, so a check that something was not logged also holds when nothing was
// logged at all.
bool in_log(std::string_view stuk) {
    for (const auto& l : logregels())
        if (l.find(stuk) != std::string::npos) return true;
    return false;
}

// Every case goes through twice, once with the argument left out and once with a value of another
// type. Both must give the same text and the same Foutsoort.
TEST(Verklaring, SchemaWeigertMetStandaardOfEigenTekst) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    int gedraaid = 0;
    r.opdracht({.naam = "proef",
                .args = {arg::geheel("id"), arg::tekst("bestand", &GEEN_BESTAND), arg::object("kaart"), arg::lijst("ids"),
                         arg::getal("bedrag"), arg::waarde("iets")},
                .slot = Slotvorm::geen,
                .arm = [&](Opdracht&) -> Uitkomst<Json> {
                    // Counts how often the handler is entered, which tells a refusal by the schema
                    // from one by the handler.
                    ++gedraaid;
                    return Json(true);
                }});
    // Holds a valid value for each declared argument, so that changing one key leaves exactly one
    // reason to refuse.
    const Json goed{{"id", 3}, {"bestand", "a.csv"}, {"kaart", Json::object()}, {"ids", Json::array()}, {"bedrag", 1.5},
                    {"iets", "x"}};
    struct Geval {
        const char* sleutel;
        Json fout_waarde;  // a value of another JSON type than declared
        Taal taal;
        const char* antwoord;
    };
    // The text "12" is not converted to the number 12, and null counts as a wrong type even for
    // arg::waarde. The standard text stays Dutch under EN ("id ontbreekt"), while an own text
    // follows the language: bestand gives "No file chosen" under EN and "Keine Datei gewählt"
    // under DE.
    const Geval gevallen[] = {
        {"id", "12", NL, "id ontbreekt"},
        {"id", true, EN, "id ontbreekt"},
        {"bestand", 5, EN, "No file chosen"},
        {"bestand", Json::array(), DE, "Keine Datei gewählt"},
        {"bestand", nullptr, NL, "Geen bestand gekozen"},
        {"kaart", Json::array(), NL, "kaart ontbreekt"},
        {"ids", Json::object(), NL, "ids ontbreekt"},
        {"bedrag", "1,5", NL, "bedrag ontbreekt"},
        {"iets", nullptr, NL, "iets ontbreekt"},
    };
    for (const auto& g : gevallen) {
        // Both variants start from a fresh copy of goed, so no case carries its damage into the
        // next.
        Json zonder = goed;
        zonder.erase(g.sleutel);
        Json verkeerd = goed;
        verkeerd[g.sleutel] = g.fout_waarde;
        for (const Json& args : {zonder, verkeerd}) {
            auto a = opdracht_taak(r, diensten, *st, VENSTER, "proef", args, g.taal);
            ASSERT_FALSE(a) << g.sleutel << " " << args.dump();
            EXPECT_EQ(a.error(), g.antwoord) << args.dump();
            EXPECT_EQ(a.error().soort, Foutsoort::ongeldig);
        }
    }
    // The first of several wrong arguments in the declared order is the one refused.
    auto a = opdracht_taak(r, diensten, *st, VENSTER, "proef", Json{{"bestand", 1}}, NL);
    // Here id is absent and bestand is a number. As id is declared first, its text comes back and
    // not "Geen bestand gekozen".
    EXPECT_EQ(a.error(), "id ontbreekt");
    // A request that is no object misses every argument.
    a = opdracht_taak(r, diensten, *st, VENSTER, "proef", Json::array({3}), NL);
    EXPECT_EQ(a.error(), "id ontbreekt");
    // Still zero after all the refusals: the arguments are checked before the handler starts. The
    // valid request below then brings it to one.
    EXPECT_EQ(gedraaid, 0);
    ASSERT_TRUE(opdracht_taak(r, diensten, *st, VENSTER, "proef", goed, NL));
    EXPECT_EQ(gedraaid, 1);
}

// A wrong type in an optional argument does not refuse the request; the handler sees the argument
// as absent. Only verplicht could cause a refusal here.
TEST(Verklaring, OptieVanAnderTypeTeltAlsAfwezig) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.opdracht({.naam = "proef",
                .args = {arg::geheel_optie("n"), arg::tekst_optie("t"), arg::object_optie("o"), arg::lijst_optie("l"),
                         arg::getal_optie("g"), arg::vlag("v"), arg::geheel("verplicht")},
                .slot = Slotvorm::geen,
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    // The word "geen" marks an absent option in the reply, so that it can't be
                    // confused with a value. For an absent object or list op.waarde gives null,
                    // and op.waar gives false.
                    return Json{{"n", op.geheel_optie("n") ? Json(*op.geheel_optie("n")) : Json("geen")},
                                {"t", op.tekst_optie("t").value_or("geen")},
                                {"o", op.waarde("o")},
                                {"l", op.waarde("l")},
                                {"g", op.getal_optie("g") ? Json(*op.getal_optie("g")) : Json("geen")},
                                {"v", op.waar("v")},
                                {"verplicht", op.geheel("verplicht")}};
                }});
    // Each option has a value close to its type but not of it: "7" for a whole number, 1 for a
    // flag, "2" for an amount. None is converted. A fraction does pass for a whole number:
    // verplicht 4.9 is accepted and read as 4.
    auto a = opdracht_taak(r, diensten, *st, VENSTER, "proef",
                           Json{{"n", "7"}, {"t", 7}, {"o", Json::array()}, {"l", Json::object()}, {"g", "2"}, {"v", 1},
                                {"verplicht", 4.9}},
                           NL);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"n", "geen"}, {"t", "geen"}, {"o", nullptr}, {"l", nullptr}, {"g", "geen"}, {"v", false},
                        {"verplicht", 4}}));
    // The same handler with values of the declared types, which must come back unchanged, a
    // negative whole number included.
    a = opdracht_taak(r, diensten, *st, VENSTER, "proef",
                      Json{{"n", 7}, {"t", ""}, {"o", {{"x", 1}}}, {"l", {1}}, {"g", 2.5}, {"v", true}, {"verplicht", -1}}, NL);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"n", 7}, {"t", ""}, {"o", {{"x", 1}}}, {"l", {1}}, {"g", 2.5}, {"v", true}, {"verplicht", -1}}));
}

TEST(Verklaring, OptieNagaanAlsVerplicht) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.opdracht({.naam = "proef",
                .args = {arg::geheel_optie("naar")},
                .slot = Slotvorm::geen,
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    // The argument is declared optional, so the frame lets the request through
                    // without it. The handler asks for it here and passes on the refusal, which
                    // reads the same as the one the schema gives for a required argument.
                    auto n = op.geheel_nagaan("naar");
                    if (!n) return fout(n.error());
                    return Json(*n);
                }});
    struct Geval {
        Json args;
        Json antwoord;  // a text: the refusal
    };
    // Fractions are cut off towards zero, so 2.9 gives 2 and -2.9 gives -2, not -3. A number
    // beyond the range, such as 1e300, ends at INT64_MAX.
    const Geval gevallen[] = {
        {Json{{"naar", 4}}, 4},
        {Json{{"naar", 2.9}}, 2},
        {Json{{"naar", -2.9}}, -2},
        {Json{{"naar", 1e300}}, INT64_MAX},
        {Json{{"naar", "4"}}, "naar ontbreekt"},
        {Json{{"naar", nullptr}}, "naar ontbreekt"},
        {Json::object(), "naar ontbreekt"},
    };
    for (const auto& g : gevallen) {
        auto a = opdracht_taak(r, diensten, *st, VENSTER, "proef", g.args, EN);
        // The type of the expected answer chooses the check: a text stands for a refusal, a number
        // for a reply.
        if (g.antwoord.is_string()) {
            ASSERT_FALSE(a) << g.args.dump();
            EXPECT_EQ(a.error(), g.antwoord.get<std::string>());
            EXPECT_EQ(a.error().soort, Foutsoort::ongeldig);
        } else {
            ASSERT_TRUE(a) << g.args.dump() << ": " << a.error();
            EXPECT_EQ(*a, g.antwoord) << g.args.dump();
        }
    }
}

TEST(Verklaring, HandlerHoudtHetSlotVast) {
    TijdelijkeStaat st("CREATE TABLE t (x INTEGER);");
    ArmRegister r;
    Diensten diensten;
    std::atomic<bool> ander_had_het{false};
    // Declared outside the handler because the thread can finish only after the handler has given
    // up the lock. Joining it inside the handler would wait forever.
    std::thread ander;
    r.opdracht({.naam = "proef",
                .slot = Slotvorm::handler,
                .arm = [&](Opdracht& op) -> Uitkomst<Json> {
                    // Another thread that asks for the lock now waits until the handler is done.
                    ander = std::thread([&] {
                        // Blocks for as long as the frame holds the lock for the handler, so the
                        // flag on the next line can become true only after that.
                        auto s = staat_vergrendelen(*st);
                        ander_had_het = true;
                    });
                    // Waits until the other thread is really queued for the lock. Without this, a
                    // flag that is still false could just mean that the thread had not started
                    // yet.
                    const bool wacht = test::afwachten([&] { return op.staat.slot.wachtend() == 1; });
                    const bool nog_niet = !ander_had_het.load();
                    // Asking for the lock again under the frame's hold runs at once.
                    auto binnen = op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
                        if (auto e = db.exec("INSERT INTO t VALUES (1)"); !e) return fout(e.error());
                        // Comparing the addresses shows that op.vergrendeld hands out the same
                        // connection as op.db().
                        return Json(&db == &op.db());
                    });
                    if (!binnen) return binnen;
                    return Json{{"wacht", wacht}, {"nog_niet", nog_niet}, {"zelfde", *binnen}};
                }});
    auto a = opdracht_taak(r, diensten, *st, VENSTER, "proef", Json::object(), NL);
    // Joined before the first ASSERT, since a failing ASSERT leaves the test at once and
    // destroying a thread that can still be joined ends the whole program.
    ander.join();
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, (Json{{"wacht", true}, {"nog_niet", true}, {"zelfde", true}}));
    EXPECT_TRUE(ander_had_het.load());
    EXPECT_FALSE(st->slot.vergiftigd());
}

// Each of the four handlers departs from its declaration in one way and would count in na_fout if
// it got past that call.
TEST(Verklaring, AfwijkingVanDeVerklaringIsEenFout) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    int na_fout = 0;
    r.opdracht({.naam = "zonder_slot",
                .slot = Slotvorm::geen,
                .arm = [&](Opdracht& op) -> Uitkomst<Json> {
                    // The declaration says Slotvorm::geen, so asking for the lock is itself the
                    // departure.
                    auto a = op.vergrendeld([](Db&) -> Uitkomst<Json> { return Json(1); });
                    ++na_fout;
                    return a;
                }});
    r.opdracht({.naam = "onverklaard",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::fase,
                .arm = [&](Opdracht& op) -> Uitkomst<Json> {
                    // The request does contain naam, but the declaration does not, so having the
                    // value at hand is not enough to read it.
                    auto t = op.tekst_optie("naam");
                    ++na_fout;
                    return Json(t.value_or(""));
                }});
    r.opdracht({.naam = "ander_type",
                .args = {arg::geheel("id")},
                .slot = Slotvorm::fase,
                .arm = [&](Opdracht& op) -> Uitkomst<Json> {
                    // Here id is declared, but as a whole number; reading it as text is refused
                    // although the value is there.
                    auto t = op.tekst("id");
                    ++na_fout;
                    return Json(t);
                }});
    r.opdracht({.naam = "verbinding_zonder_slot",
                .slot = Slotvorm::fase,
                .arm = [&](Opdracht& op) -> Uitkomst<Json> {
                    // With Slotvorm::fase the connection is asked for outside op.vergrendeld, at a
                    // moment when the handler holds no lock.
                    op.db();
                    ++na_fout;
                    return Json(true);
                }});
    for (auto naam : {"zonder_slot", "onverklaard", "ander_type", "verbinding_zonder_slot"}) {
        // One request serves all four and has both id and naam, so no refusal can come from a
        // missing argument.
        auto a = opdracht_taak(r, diensten, *st, VENSTER, naam, Json{{"id", 1}, {"naam", "x"}}, EN);
        ASSERT_FALSE(a) << naam;
        EXPECT_NE(a.error().find("panicked"), std::string::npos) << a.error();
        EXPECT_NE(a.error().find(naam), std::string::npos) << a.error();
        // The kind is fout and not ongeldig: the handler is to blame, not the request.
        EXPECT_EQ(a.error().soort, Foutsoort::fout) << naam;
    }
    // Zero means that each handler was broken off at the departing call itself and did not go on
    // with some substitute value.
    EXPECT_EQ(na_fout, 0);
    // None of them held the lock when it threw, so it is sound.
    EXPECT_FALSE(st->slot.vergiftigd());
}

TEST(Verklaring, OnverklaardeMeldingOfFoutsoortKomtInHetLog) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.opdracht({.naam = "melder",
                .slot = Slotvorm::geen,
                .meldingen = {"klant"},
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    op.melden("klant", 1);
                    // The handler declares klant only, so this second one is logged while the
                    // first is not.
                    op.melden("product", 2);
                    return Json(true);
                }});
    r.opdracht({.naam = "zoeker",
                .slot = Slotvorm::geen,
                .fouten = {Foutsoort::niet_gevonden},
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    // Without soort in the request both comparisons fail and the handler ends in
                    // niet_gevonden, the one kind it declares.
                    if (op.args.value("soort", "") == "conflict") return fout("bezet", Foutsoort::conflict);
                    if (op.args.value("soort", "") == "ongeldig") return fout("fout", Foutsoort::ongeldig);
                    return fout("weg", Foutsoort::niet_gevonden);
                }});
    // in_log searches every line in the ring, so lines left by earlier tests could make a check
    // below pass or fail wrongly.
    logring_legen();
    // The reply stands as the handler gave it; only the log tells.
    auto a = opdracht_taak(r, diensten, *st, VENSTER, "melder", Json::object(), NL);
    ASSERT_TRUE(a) << a.error();
    EXPECT_TRUE(in_log("opdracht melder meldt een wijziging product, die het niet verklaart"));
    EXPECT_FALSE(in_log("wijziging klant"));

    a = opdracht_taak(r, diensten, *st, VENSTER, "zoeker", Json::object(), NL);
    EXPECT_EQ(a.error(), "weg");
    a = opdracht_taak(r, diensten, *st, VENSTER, "zoeker", Json{{"soort", "ongeldig"}}, NL);
    EXPECT_EQ(a.error(), "fout");
    // This covers the two requests above. The kind ongeldig is not among the declared fouten
    // either, yet it is not logged. The check has to come before the request with conflict, which
    // writes a line that begins with this very text.
    EXPECT_FALSE(in_log("opdracht zoeker gaf"));
    a = opdracht_taak(r, diensten, *st, VENSTER, "zoeker", Json{{"soort", "conflict"}}, NL);
    EXPECT_EQ(a.error(), "bezet");
    EXPECT_EQ(a.error().soort, Foutsoort::conflict);
    EXPECT_TRUE(in_log("opdracht zoeker gaf een fout van de soort conflict, die het niet verklaart"));
}

}  // namespace
}  // namespace vz
