// The dispatcher frame, the call task, the arm registry and the name list.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/registratie.h"
#include "hulp.h"
#include "kern/kern.h"
#include "kern/logring.h"
#include "kern/opdrachtnamen.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "tools/afwachten.h"

namespace vz {
namespace {

using toets::TijdelijkeStaat;
using toets::programma_arms;

const Aanroeper VENSTER{"00112233aabbccdd", "anna op werkplek"};

// The guard test reads CardStatus from these rows: card 12 has status 5 and is refused, card 13
// has status 1 and passes.
constexpr const char* CARDS =
    "CREATE TABLE cards (CardsHandle INTEGER PRIMARY KEY, CardType INTEGER NOT NULL, CardStatus INTEGER NOT NULL);"
    "INSERT INTO cards VALUES (12, 0, 5), (13, 0, 1), (14, 4, 5);";

TEST(Opdrachtnamen, LijstIsVolledigEnUniek) {
    // The array has a fixed size: a name left out of the list leaves an empty one at its end,
    // so the count that matters is that of distinct names that are not empty.
    std::set<std::string_view> verschillend;
    for (std::size_t i = 0; i < OPDRACHT_NAMEN.size(); ++i) {
        std::string_view n = OPDRACHT_NAMEN[i];
        EXPECT_FALSE(n.empty()) << "name " << i << " is empty";
        if (!n.empty()) {
            EXPECT_TRUE(verschillend.insert(n).second) << n << " is in the list twice";
        }
    }
    // This number is kept by hand: adding a name to the list or taking one out means changing it
    // here too.
    EXPECT_EQ(verschillend.size(), 303u);
}

TEST(Opdrachtnamen, RegistratieHoudtZichAanDeLijst) {
    ArmRegister r;
    Diensten diensten;
    alle_arms_registreren(r);
    EXPECT_TRUE(r.dubbel().empty()) << "twice registered: " << (r.dubbel().empty() ? "" : r.dubbel().front());
    for (const auto& n : r.exacte_namen()) EXPECT_TRUE(opdracht_bekend(n)) << n << " is not an opdracht name";
    // A listed name without an arm is only printed and does not fail the test; the four core names
    // at the end are the ones that must have an arm.
    std::vector<std::string_view> ontbrekend;
    for (auto n : OPDRACHT_NAMEN)
        if (!r.zoeken(n)) ontbrekend.push_back(n);
    std::string lijst;
    for (auto n : ontbrekend) lijst += std::string(n) + " ";
    std::cout << ontbrekend.size() << " opdrachten still answer \"Onbekend commando\": " << lijst << "\n";
    for (auto n : {"sessies", "db_info", "modules", "modules_opslaan"}) EXPECT_NE(r.zoeken(n), nullptr) << n;
}

// Both ways of registering note a name that comes back. One repeat gives one entry, in the order
// in which the repeats were made, so "klanten" stands before "woo_orders".
TEST(ArmRegister, Dubbel) {
    ArmRegister r;
    Diensten diensten;
    auto arm = [](Opdracht&) -> Uitkomst<Json> { return Json("x"); };
    r.exact("klanten", arm);
    r.exact("klanten", arm);
    r.opdracht({.naam = "woo_orders", .arm = arm});
    r.opdracht({.naam = "woo_orders", .arm = arm});
    EXPECT_EQ(r.dubbel(), (std::vector<std::string>{"klanten", "woo_orders"}));
}

TEST(Dispatcher, Namen) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.exact("klanten", [](Opdracht&) -> Uitkomst<Json> { return Json("klanten"); });
    r.opdracht({.naam = "woo_orders",
                .arm = [](Opdracht& op) -> Uitkomst<Json> { return Json("woo:" + std::string(op.naam)); }});
    // The views point at string literals, which outlive the loop, so the names stay valid when the
    // calls are made later on.
    for (std::string_view v : {"bulkmail_start", "emailafmeld"})
        r.opdracht({.naam = v, .arm = [](Opdracht& op) -> Uitkomst<Json> { return Json("bulk:" + std::string(op.naam)); }});

    struct Geval {
        std::string naam;
        std::optional<std::string> antwoord;  // nothing: unknown
    };
    // Names match whole and with their case: "bulkmail" is only the start of a registered name and
    // "emailafmeldingen" runs on past one, so both are unknown, just as "Klanten" is.
    const Geval gevallen[] = {
        {"klanten", "klanten"},
        {"Klanten", std::nullopt},
        {"klanten_", std::nullopt},
        {"", std::nullopt},
        {"bulkmail", std::nullopt},
        {"woo_", std::nullopt},
        {"woo_orders", "woo:woo_orders"},
        {"emailafmeld", "bulk:emailafmeld"},
        {"emailafmeldingen", std::nullopt},
        {"bulkmail_start", "bulk:bulkmail_start"},
    };
    for (const auto& g : gevallen) {
        auto a = opdracht_uitvoeren(r, diensten, *st, VENSTER, g.naam, Json::object());
        if (g.antwoord) {
            // The assertion ends the test before the value of a failed answer could be read on the
            // next line.
            ASSERT_TRUE(a) << g.naam << ": " << a.error();
            EXPECT_EQ(*a, Json(*g.antwoord));
        } else {
            ASSERT_FALSE(a) << g.naam;
            EXPECT_EQ(a.error(), "Onbekend commando: " + g.naam);
        }
    }
    // The program's own registry: the prefixes answer as unknown until their modules land,
    // in Dutch whatever the language.
    auto w = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, VENSTER, "woo_orders", Json::object(), EN);
    ASSERT_FALSE(w);
    EXPECT_EQ(w.error(), "Onbekend commando: woo_orders");
    auto k = opdracht_taak(programma_arms(), toets::programma_diensten(), *st, VENSTER, "Klanten", Json::object(), DE);
    EXPECT_EQ(k.error(), "Onbekend commando: Klanten");
}

TEST(CallTaak, TaalVanHetVerzoek) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    // The arm answers with the language that is current while it runs, which lets the test see
    // what the call task set around it.
    r.exact("klanten", [](Opdracht&) -> Uitkomst<Json> { return Json(static_cast<int>(huidige_taal())); });
    r.exact("producten", [](Opdracht&) -> Uitkomst<Json> { return fout(std::string(tekst({"nee", "no", "nein"}))); });
    // Case, a leading space and whatever follows the first two letters make no difference: " en"
    // and "english" both give EN. An unknown, empty or one-letter code gives NL, and so does a "d"
    // followed by an accented letter, although it starts like "de".
    const std::pair<const char*, Taal> gevallen[] = {
        {"EN", EN}, {" en", EN}, {"en-GB", EN}, {"english", EN}, {"de-DE", DE}, {"Deutsch", DE},
        {"nl", NL}, {"fr", NL},  {"e", NL},     {"", NL},        {"d\xC3\xA9", NL},
    };
    for (auto [code, verwacht] : gevallen) {
        auto a = opdracht_taak(r, diensten, *st, VENSTER, "klanten", Json::object(), taal_code(code));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->get<int>(), verwacht) << code;
    }
    // The thread's own byte comes back, also after a failure.
    taal_byte() = TAAL_NIET_GEZET;
    auto f = opdracht_taak(r, diensten, *st, VENSTER, "producten", nullptr, DE);
    EXPECT_EQ(f.error(), "nein");
    EXPECT_EQ(taal_byte(), TAAL_NIET_GEZET);
}

// A call writes its name to the log when it starts, and a failed one adds a second line that says
// only that it failed. The text of the error goes back in the answer and stays out of the log.
TEST(CallTaak, LogregelsZonderFouttekst) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.exact("klanten", [](Opdracht&) -> Uitkomst<Json> { return Json(true); });
    r.exact("producten", [](Opdracht&) -> Uitkomst<Json> { return fout("geheim detail"); });
    // The ring is shared by the whole process, so lines of earlier tests would upset the exact
    // count below.
    logring_legen();
    ASSERT_TRUE(opdracht_taak(r, diensten, *st, VENSTER, "klanten", Json::object(), NL));
    ASSERT_FALSE(opdracht_taak(r, diensten, *st, VENSTER, "producten", Json::object(), NL));
    auto regels = logregels();
    // One line comes from the call that succeeds and two from the one that fails, 1 + 2 = 3.
    ASSERT_EQ(regels.size(), 3u);
    EXPECT_TRUE(regels[0].ends_with(" call klanten")) << regels[0];
    EXPECT_TRUE(regels[1].ends_with(" call producten")) << regels[1];
    EXPECT_TRUE(regels[2].ends_with(" call producten: fout")) << regels[2];
    for (const auto& l : regels) EXPECT_EQ(l.find("geheim"), std::string::npos);
}

// Guards belong to a kind, and a name asks for that kind when it is registered. For such a name
// the frame runs the guards in the order they were added, stops at the first refusal, and calls
// the arm only when all have agreed. The counter records runs of the arm and the list records
// which guards ran.
TEST(Dispatcher, GeregistreerdeBewakingen) {
    TijdelijkeStaat st(CARDS);
    ArmRegister r;
    Diensten diensten;
    int gelopen = 0;
    // The same arm serves all three names, so one counter covers every run, whichever name was
    // called.
    auto arm = [&](Opdracht&) -> Uitkomst<Json> {
        ++gelopen;
        return Json("gedaan");
    };
    r.exact("factuur_wissen", arm, {Wachtsoort::document});
    r.exact("factuur", arm);
    r.opdracht({.naam = "woo_orders", .arm = arm});
    // A guard of the kind that reads the database (under the lock the frame holds), and a
    // second one that only runs when the first lets the request through.
    std::vector<std::string> volgorde;
    r.bewaking(Wachtsoort::document, [&](Db& db, const Json& args) -> Uitkomst<void> {
        volgorde.push_back("eerste");
        auto s = db.prepare("SELECT CardStatus FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        // A request without the key binds 0, which matches no card in this table, so this guard
        // would let it through.
        s->binden(args.value("cardsHandle", 0));
        auto rij = s->stap();
        // The arguments go into the message so that the test can tell that the guard saw the
        // request as it was sent and that its text reaches the caller unchanged.
        if (rij && *rij && s->geheel(0) == 5) return fout("nee: " + args.dump());
        return gelukt();
    });
    r.bewaking(Wachtsoort::document, [&](Db&, const Json&) -> Uitkomst<void> {
        volgorde.push_back("tweede");
        return gelukt();
    });
    // Only the name registered with the kind is guarded; the other two share its arm but not its
    // guards.
    EXPECT_TRUE(r.bewaakt("factuur_wissen", Wachtsoort::document));
    EXPECT_FALSE(r.bewaakt("factuur", Wachtsoort::document));
    EXPECT_FALSE(r.bewaakt("woo_orders", Wachtsoort::document));

    struct Geval {
        std::string naam;
        Json args;
        std::vector<std::string> bewakingen;  // the guards that ran, in order
        bool geweigerd;
    };
    // With card 12 the first guard refuses, so "tweede" is missing from the list. With card 13
    // both guards run and then the arm.
    const Geval gevallen[] = {
        {"factuur_wissen", {{"cardsHandle", 12}}, {"eerste"}, true},
        {"factuur_wissen", {{"cardsHandle", 13}}, {"eerste", "tweede"}, false},
        {"factuur", {{"cardsHandle", 12}}, {}, false},    // no guard asked for
        {"woo_orders", {{"cardsHandle", 12}}, {}, false},  // a declaration asks for none
        {"onbekend", {{"cardsHandle", 12}}, {}, true},     // "Onbekend commando"
    };
    for (const auto& g : gevallen) {
        volgorde.clear();
        // The counter runs on over all the rows, so each row looks at the difference: 0 for a
        // refusal, 1 otherwise.
        const int voor = gelopen;
        auto a = opdracht_uitvoeren(r, diensten, *st, VENSTER, g.naam, g.args);
        EXPECT_EQ(volgorde, g.bewakingen) << g.naam << " " << g.args.dump();
        EXPECT_EQ(!a, g.geweigerd) << g.naam << " " << g.args.dump();
        EXPECT_EQ(gelopen - voor, g.geweigerd ? 0 : 1) << g.naam;
        // The unknown name is refused as well, but with a different text, so the guard's message
        // is checked for the guarded name alone.
        if (g.naam == "factuur_wissen" && g.geweigerd) {
            EXPECT_EQ(a.error(), "nee: {\"cardsHandle\":12}");
        }
    }
    // The guards' shared read has ended with them, refusal or not.
    EXPECT_FALSE(st->db.in_transactie());
    // The refusal still counts as activity of the caller.
    auto s = sessie_register(*st).sessies();
    // The five requests came under one session id and leave one entry, not five.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].sessie, VENSTER.sessie);

    // A gate that refuses comes first: no guard runs.
    r.poort_zetten([](Db&, const std::string&, const Aanroeper&, std::string_view, const Json&) -> Uitkomst<Aanroeper> {
        return fout("aanmelden");
    });
    volgorde.clear();
    auto a = opdracht_uitvoeren(r, diensten, *st, VENSTER, "factuur_wissen", {{"cardsHandle", 12}});
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "aanmelden");
    EXPECT_TRUE(volgorde.empty());
}

// What an arm reports with melden is held back until the arm has returned, and published only if
// it succeeded. The name on the notice is that of the caller the gate handed back, not the one who
// came in.
TEST(Dispatcher, MeldingenAlleenNaSuccesEnMetEffectieveAanroeper) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.exact("klant_save", [](Opdracht& op) -> Uitkomst<Json> {
        op.melden("klant", 7, true);
        // The notice is not published while the arm still runs.
        EXPECT_EQ(op.sessies().seq(), 0u);
        return Json::object();
    });
    r.exact("product_opslaan", [](Opdracht& op) -> Uitkomst<Json> {
        // This notice is dropped, because the arm goes on to fail.
        op.melden("product", 3);
        return fout("mislukt");
    });
    // The gate may replace the caller: it keeps the session and turns "anna op werkplek" into
    // "Anna (anna op werkplek)", the name expected at the end.
    r.poort_zetten([](Db&, const std::string&, const Aanroeper& a, std::string_view, const Json&) -> Uitkomst<Aanroeper> {
        return Aanroeper{a.sessie, "Anna (" + a.naam + ")"};
    });
    // The failing call goes first, so that the number is still 0 afterwards and the 1 seen later
    // can only come from the arm that succeeded.
    ASSERT_FALSE(opdracht_uitvoeren(r, diensten, *st, VENSTER, "product_opslaan", Json::object()));
    EXPECT_EQ(sessie_register(*st).seq(), 0u);
    ASSERT_TRUE(opdracht_uitvoeren(r, diensten, *st, VENSTER, "klant_save", Json::object()));
    // A new reader learns where the ring stands; the notice names the effective caller.
    auto a = sessie_register(*st).wijzigingen_wachten(0, VENSTER, std::chrono::milliseconds(0));
    EXPECT_EQ(a.seq, 1u);
    EXPECT_TRUE(a.events.empty());
    // The lookup by kind and id does not depend on where a reader stands in the ring, so it finds
    // the notice that the new reader did not get.
    auto e = sessie_register(*st).laatste_wijziger("klant", 7);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, "Anna (anna op werkplek)");
}

// A refusal by the gate leaves no session behind, whereas one by a guard does count as activity:
// the gate decides before the caller is recorded.
TEST(Dispatcher, PoortWeigertZonderActiviteit) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    r.exact("klanten", [](Opdracht&) -> Uitkomst<Json> { return Json(true); });
    r.poort_zetten([](Db&, const std::string&, const Aanroeper&, std::string_view naam, const Json&) -> Uitkomst<Aanroeper> {
        return fout("NIET_AANGEMELD: Meld je eerst aan. (" + std::string(naam) + ")");
    });
    auto a = opdracht_uitvoeren(r, diensten, *st, VENSTER, "klanten", Json::object());
    EXPECT_EQ(a.error(), "NIET_AANGEMELD: Meld je eerst aan. (klanten)");
    EXPECT_TRUE(sessie_register(*st).sessies().empty());
    // Waiting for changes passes through the same gate, under the name "wacht", so a caller who is
    // refused cannot listen in either.
    auto w = wacht_via_poort(r, *st, VENSTER);
    EXPECT_EQ(w.error(), "NIET_AANGEMELD: Meld je eerst aan. (wacht)");
}

// Work in parts lets whoever waits for the state lock go first: released between two parts,
// the lock goes to the waiting thread before the next part takes it; with nobody waiting the
// part goes on at once.
TEST(Dispatcher, DeelwerkLaatWachtendenVoor) {
    TijdelijkeStaat st;
    Diensten diensten;
    // The request is built by hand, without the dispatcher, so that this thread can take and
    // release the lock between its parts.
    Opdracht op(*st, diensten, VENSTER, "deel", Json::object());
    const std::chrono::seconds ruim{60};
    auto eerste = op.na_anderen_vergrendeld([](Db&) -> Uitkomst<bool> { return true; }, ruim);
    ASSERT_TRUE(eerste && *eerste);

    // While this thread holds the lock, the second thread has to queue for it.
    auto slot = staat_vergrendelen(*st);
    ASSERT_TRUE(slot);
    std::atomic<bool> wachter_was_er{false};
    std::thread wachter([&] {
        auto s = staat_vergrendelen(*st);
        wachter_was_er = true;
    });
    // The lock may be released only once the other thread is counted as waiting. Released sooner,
    // it could go to the part below before that thread had arrived, and the result would say
    // nothing about the order.
    ASSERT_TRUE(test::afwachten([&] { return st->slot.wachtend() == 1; }));
    // The lock is given up here and not at the end of the scope, because the part below takes it
    // again in this same thread.
    slot->vrijgeven();
    // The part answers with the flag as it finds it under the lock: true means that the waiting
    // thread had its turn first.
    auto deel = op.na_anderen_vergrendeld([&](Db&) -> Uitkomst<bool> { return wachter_was_er.load(); }, ruim);
    // The join stands before the assertions, since leaving the test with a thread still joinable
    // would end the whole program.
    wachter.join();
    ASSERT_TRUE(deel);
    EXPECT_TRUE(*deel) << "the part took the lock before the thread that was waiting for it";
    EXPECT_EQ(st->slot.wachtend(), 0);
}

// An exception does harm only when it leaves code that holds the state lock: the lock is then
// marked as poisoned and later calls are turned away. The harmless case has to be tried first,
// because the mark stays for the rest of the test.
TEST(Dispatcher, VergiftigdSlot) {
    TijdelijkeStaat st;
    ArmRegister r;
    Diensten diensten;
    // Registered first, so that these stand-ins win over the modules' own arms of the names.
    r.exact("klanten", [](Opdracht& op) -> Uitkomst<Json> {
        return op.vergrendeld([](Db&) -> Uitkomst<Json> { throw std::runtime_error("kapot"); });
    });
    r.exact("producten", [](Opdracht&) -> Uitkomst<Json> { throw std::runtime_error("buiten het slot"); });
    alle_arms_registreren(r);

    // An exception outside the state lock is a message, and the lock stays sound.
    auto p = opdracht_taak(r, diensten, *st, VENSTER, "producten", Json::object(), NL);
    ASSERT_FALSE(p);
    EXPECT_NE(p.error().find("buiten het slot"), std::string::npos);
    EXPECT_FALSE(st->slot.vergiftigd());
    // A normal call still succeeds here, so the failures further down come from the second
    // exception and not from this one.
    EXPECT_TRUE(opdracht_taak(r, diensten, *st, VENSTER, "sessies", Json::object(), NL));

    auto k = opdracht_taak(r, diensten, *st, VENSTER, "klanten", Json::object(), NL);
    ASSERT_FALSE(k);
    EXPECT_TRUE(st->slot.vergiftigd());
    // "Klanten" is no registered name, yet it gets the message about the lock, which therefore
    // goes ahead of "Onbekend commando". The text also stays English although the request asks for
    // German.
    for (auto naam : {"sessies", "db_info", "modules", "Klanten", "klant_sluit"}) {
        auto a = opdracht_taak(r, diensten, *st, VENSTER, naam, Json::object(), DE);
        ASSERT_FALSE(a) << naam;
        EXPECT_EQ(a.error(), "poisoned lock: another task failed inside") << naam;
    }
    // The lock itself is free again: another thread can take and release it.
    std::thread t([&] { EXPECT_FALSE(staat_vergrendelen(*st)); });
    t.join();
}

TEST(Sessies, OnafDocumentenVanVerdwenenSessiesOpruimen) {
    TijdelijkeStaat st(
        "CREATE TABLE cardsindemaak (CardsHandle INTEGER PRIMARY KEY, Sessie TEXT NOT NULL);"
        "INSERT INTO cardsindemaak VALUES (1, 'levend'), (2, 'weg'), (3, 'weg'), (4, 'kapot');");
    // Only "levend" is known to the session register; "weg" and "kapot" have shown no activity, so
    // their documents are up for discarding.
    sessie_register(*st).activiteit(Aanroeper{"levend", "L"});
    OnafLijst lijst = [](Db& db) -> Uitkomst<std::vector<std::pair<std::int64_t, std::string>>> {
        auto s = db.prepare("SELECT CardsHandle, Sessie FROM cardsindemaak ORDER BY CardsHandle");
        if (!s) return fout(s.error());
        std::vector<std::pair<std::int64_t, std::string>> uit;
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            // A step without a row is the normal end of the list, while a failed step is passed on
            // as an error.
            if (!*r) break;
            uit.emplace_back(s->geheel(0), s->tekst(1));
        }
        return uit;
    };
    OnafWeggooien weg = [](Db& db, std::int64_t h) -> Uitkomst<void> {
        if (h == 4) return fout("mag niet");  // a failed discard is left for a later round
        return db.uitvoeren("DELETE FROM cardsindemaak WHERE CardsHandle = ?1", h);
    };
    // Document 1 stays because its session is active, 2 and 3 are deleted, and 4 stays because its
    // discard fails: "1,4" is left.
    onaf_documenten_opruimen(*st, lijst, weg);
    auto s = st->db.prepare("SELECT group_concat(CardsHandle) FROM cardsindemaak");
    // An aggregate without GROUP BY gives one row even for an empty table, so this step has to
    // find one.
    ASSERT_TRUE(*s->stap());
    EXPECT_EQ(s->tekst(0), "1,4");

    // With a poisoned lock nothing happens and nothing fails.
    st->slot.vergiftigen();
    // Document 4 would still qualify for discarding, so it is the poisoned lock alone that keeps
    // this function from being called.
    onaf_documenten_opruimen(*st, lijst, [](Db&, std::int64_t) -> Uitkomst<void> {
        ADD_FAILURE() << "must not run";
        return gelukt();
    });
    ArmRegister r;
    Diensten diensten;
    // The register has no gate that could refuse, so this error comes from the lock.
    EXPECT_EQ(wacht_via_poort(r, *st, VENSTER).error(), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace vz
