// `termijn_factureren` through the dispatcher frame: the check and the edit lock on the quote,
// the three change notices, and the lock's end when the invoice in creation is saved or
// discarded.
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "db/staat.h"
#include "kern/dispatcher.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "termijn_db.h"
#include "termijnen/arms_termijnen.h"
#include "verkoop/arms_verkoop.h"

namespace vz {
namespace {

// Runs real calls as two sessions, Anna and Bert, against one quote with instalments of 30 %, 20 %
// and the rest. The fixture fills the tables first, then hands the database to the state that the
// calls work on. A test makes a call as one session and then asks as the other whether the quote
// is free, so the lock is seen from outside through the error text. Direct queries on the tables
// confirm the link between instalment and invoice and the record of invoices in creation.
const Aanroeper ANNA{"s1", "Anna"}, BERT{"s2", "Bert"};

class TermijnFactureren : public ::testing::Test {
protected:
    // Declared before `staat`, so it is destroyed after it: the state closes first, the test
    // database object goes last.
    test::TermijnDb t;
    std::int64_t offerte = 0, t1 = 0, t2 = 0, rest = 0;
    std::unique_ptr<DatabaseStaat> staat;
    ArmRegister arms;
    Diensten diensten;
    void SetUp() override {
        // Two companies: the invoice takes the quote's unless the call names another.
        for (int id : {1, 2}) t.rij("company", {{"CompanyID", id}, {"CompanyName", fmt::format("Bedrijf {}", id)}});
        offerte = t.document(1, {{1000, 21}}, {{"FullCardID", "2024-0017"}, {"CompanyID", 1}});
        t1 = t.termijn(offerte, 1, "percentage", 30);
        t2 = t.termijn(offerte, 2, "percentage", 20);
        rest = t.termijn(offerte, 3, "rest", std::nullopt);
        // The connection moves out of `t` here. Rows made with the helpers of `t` must therefore
        // be written before this line; later reads go through `staat->db`.
        staat.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        registreer_verkoop(arms);
        registreer_termijnen(arms);
    }
    // The language is set around the whole call, because error texts are made while it runs. `wie`
    // decides which session holds or meets the lock.
    Uitkomst<Json> vraag(std::string_view naam, const Json& args, const Aanroeper& wie = ANNA, Taal taal = NL) {
        return met_taal(taal, [&] { return opdracht_uitvoeren(arms, diensten, *staat, wie, naam, args); });
    }
    // With `controle` set the call answers true or an error and makes no invoice.
    Uitkomst<Json> controle(std::int64_t id, const Aanroeper& wie) {
        return vraag("termijn_factureren", {{"id", id}, {"controle", true}}, wie);
    }
    // Returns errors, a missing row and SQL NULL as readable text, so a failing comparison shows
    // which of them it was.
    std::string waarde(const std::string& sql) {
        auto s = staat->db.prepare(sql);
        if (!s) return "<" + s.error() + ">";
        auto r = s->stap();
        if (!r || !*r) return "<geen>";
        return s->is_null(0) ? "NULL" : s->tekst(0);
    }
    std::string factuur_van(std::int64_t id) {
        return waarde(fmt::format("SELECT FactuurCardsHandle FROM termijnen WHERE TermijnID = {}", id));
    }
    const std::string bezet = "Deze offerte wordt nu bewerkt door Anna. Probeer het straks opnieuw.";
};

TEST_F(TermijnFactureren, SlotBlijftTotOpslaan) {
    SessieRegister& reg = sessie_register(*staat);
    ASSERT_EQ(controle(t1, ANNA), Json(true));
    reg.wijziging_melden("klant", 1, false, BERT);  // a poll since 0 only learns where the ring stands
    // Taken after Bert's notice, so that one is not counted among the three expected below.
    const std::uint64_t seq = reg.seq();
    auto a = vraag("termijn_factureren", {{"id", t1}});
    ASSERT_TRUE(a) << a.error();
    const std::int64_t h = (*a)["cardsHandle"];
    // The creation record holds the caller's session and the quote the invoice came from.
    EXPECT_EQ(waarde(fmt::format("SELECT Sessie || ' ' || UitOfferte FROM cardsindemaak WHERE CardsHandle = {}", h)),
              fmt::format("s1 {}", offerte));

    // Waiting 0 ms returns only what is already there, so the notices must have been sent before
    // the call returned.
    auto w = reg.wijzigingen_wachten(seq, Aanroeper{"s3", "Kijker"}, std::chrono::milliseconds(0));
    ASSERT_EQ(w.events.size(), 3u);
    // The order counts: the new invoice first, then the quote, which is also reported as "factuur"
    // but not as new, then the customer.
    const std::tuple<std::string, std::int64_t, bool> verwacht[] = {
        {"factuur", h, true}, {"factuur", offerte, false}, {"klant", 1, false}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::make_tuple(w.events[i].soort, w.events[i].id, w.events[i].nieuw), verwacht[i]) << i;

    // The quote stays locked for Anna's session: Bert can neither check nor invoice.
    EXPECT_EQ(controle(t2, BERT).error(), bezet);
    EXPECT_EQ(vraag("termijn_factureren", {{"id", t2}}, BERT).error(), bezet);
    EXPECT_EQ(vraag("termijn_factureren", {{"id", t2}, {"controle", true}}, BERT, EN).error(),
              "This quote is being edited by Anna. Try again later.");
    // The lock belongs to a session, so its holder still passes the check for another instalment.
    EXPECT_EQ(controle(t2, ANNA), Json(true));
    // Anna's second try fails, and the lock she already held stays hers.
    EXPECT_EQ(vraag("termijn_factureren", {{"id", t1}}).error(),
              "Factuur " + (*a)["fullCardId"].get<std::string>() + " van deze termijn is nog in de maak.");
    EXPECT_EQ(controle(t2, BERT).error(), bezet);

    // Saving the invoice ends its creation and hands the quote back.
    Json regels = Json::array();
    {
        // The save call is given the keys of the lines the invoice already has, so they are read
        // back first.
        auto s = staat->db.prepare("SELECT UniquePK FROM cardlines WHERE CardsHandle = ?1 ORDER BY SortOrder");
        s->bind(1, h);
        while (*s->stap()) regels.push_back(Json{{"uniquePk", s->geheel(0)}});
    }
    auto o = vraag("factuur_opslaan", {{"cardsHandle", h}, {"kop", {{"datum", "2027-01-10"}}}, {"regels", regels}});
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(controle(t2, BERT), Json(true));
    // Invoiced: the check still answers true, the real call says why not.
    EXPECT_EQ(controle(t1, BERT), Json(true));
    const std::string nummer = (*a)["fullCardId"];
    EXPECT_EQ(vraag("termijn_factureren", {{"id", t1}}, BERT).error(), "Deze termijn is al gefactureerd (" + nummer + ").");
    auto b = vraag("termijn_factureren", {{"id", t2}}, BERT);
    ASSERT_TRUE(b) << b.error();
    // Bert's own invoice is now in creation, so the lock has changed sides and Anna is the one
    // refused.
    EXPECT_EQ(controle(t2, ANNA).error(), "Deze offerte wordt nu bewerkt door Bert. Probeer het straks opnieuw.");
}

// Discarding has to undo three things: the link on the instalment, the creation record and the
// lock. If one stayed behind, Bert's call at the end would be refused.
TEST_F(TermijnFactureren, WeggooienOpentTermijnEnOfferte) {
    auto a = vraag("termijn_factureren", {{"id", t1}});
    ASSERT_TRUE(a) << a.error();
    const std::int64_t h = (*a)["cardsHandle"];
    EXPECT_EQ(factuur_van(t1), std::to_string(h));
    EXPECT_EQ(vraag("factuur_weggooien", {{"cardsHandle", h}}), Json(true));
    EXPECT_EQ(factuur_van(t1), "NULL");
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM cardsindemaak"), "0");
    EXPECT_EQ(controle(t1, BERT), Json(true));
    auto b = vraag("termijn_factureren", {{"id", t1}}, BERT);
    ASSERT_TRUE(b) << b.error();
}

TEST_F(TermijnFactureren, MisluktGeeftSlotTerug) {
    // The rest waits for the other instalments: refused, and the quote is free again.
    EXPECT_EQ(vraag("termijn_factureren", {{"id", rest}}).error(),
              "Factureer eerst Termijn 1; de eindnota trekt alle andere termijnen af.");
    EXPECT_EQ(controle(t1, BERT), Json(true));
    // The one card is the quote itself: a refused call leaves no half-made invoice.
    EXPECT_EQ(waarde("SELECT COUNT(*) FROM cards"), "1");

    // An id sent as text counts as missing, even when it holds digits. 987654 is an id no
    // instalment has, and both the check and the real call refuse it.
    struct Geval {
        Json args;
        Taal taal;
        std::string fout;
    } gevallen[] = {
        {Json::object(), NL, "id ontbreekt"},
        {{{"id", "3"}}, EN, "id ontbreekt"},
        {{{"id", 987654}}, NL, "Deze termijn bestaat niet (meer)."},
        {{{"id", 987654}, {"controle", true}}, EN, "This instalment no longer exists."},
        {{{"id", 987654}}, DE, "Diese Rate gibt es nicht (mehr)."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(vraag("termijn_factureren", g.args, ANNA, g.taal).error(), g.fout) << g.args;
}

// Only a JSON integer names the company; 2.0 and "2" leave the quote's own.
TEST_F(TermijnFactureren, BedrijfAlleenAlsGeheelGetal) {
    struct Geval {
        std::int64_t termijn;
        Json bedrijf;
        // The quote has company 1, so only the integer 2 may lead to another outcome.
        std::string verwacht;
    } gevallen[] = {{t1, 2.0, "1"}, {t2, "2", "1"}, {t1, 2, "2"}};
    for (const auto& g : gevallen) {
        auto a = vraag("termijn_factureren", {{"id", g.termijn}, {"bedrijf", g.bedrijf}});
        ASSERT_TRUE(a) << a.error();
        const std::int64_t h = (*a)["cardsHandle"];
        EXPECT_EQ(waarde(fmt::format("SELECT CompanyID FROM cards WHERE CardsHandle = {}", h)), g.verwacht) << g.bedrijf;
        // Opens the instalment and the quote again. The third case uses t1 a second time and would
        // be refused without this, hence ASSERT.
        ASSERT_EQ(vraag("factuur_weggooien", {{"cardsHandle", h}}), Json(true));
    }
}

}  // namespace
}  // namespace vz
