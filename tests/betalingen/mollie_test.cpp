// Mollie settings, the API key and the client, through the dispatcher frame against a stand-in
// of Mollie's API on 127.0.0.1.
#include <cctype>
#include <fstream>
#include <future>
#include <iterator>

#include "nepmollie.h"
#include "platform/omgeving.h"
#include "sleutelring.h"
#include "tools/afwachten.h"
#include "vz/versie.h"

using namespace vz;
using vz::test::MollieFrame;
using vz::test::TESTSLEUTEL;

namespace {

// The name of the entry in the credential store depends on SleutelID, so it is read from the
// database at each call.
std::string doel(MollieFrame& f) {
    return productversie_tekst("Mollie", f.waarde("SELECT SleutelID FROM mollie WHERE ID = 1"));
}
// Reading has two ways to yield nothing: the store can fail, or it can answer that there is no
// entry. Both become "<geen>", so a test that expects this text does not tell them apart.
std::string opgeslagen(MollieFrame& f) {
    auto s = sleutelbos_lezen(f.omgeving.bos, doel(f));
    return s && *s ? **s : "<geen>";
}

// Strips blanks at both ends. The cast is needed because isspace is undefined for negative char
// values, which bytes above 127 can be.
std::string zonder_blanco(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

}  // namespace

// A key first has to have the right form, is then tried at Mollie, and is stored only after that.
TEST(Mollie, SleutelVormEnProef) {
    const std::string weiger = "This is not a Mollie API key (it starts with test_… or live_…).";
    struct G {
        std::string sleutel;
        std::string fout;  // empty: tried at Mollie and stored
        std::string modus;
    };
    // After test_ or live_ only letters and digits are allowed. 19 of them are too few, while the
    // 23 of the live key pass, so the length is a minimum and not a fixed size. Blanks around the
    // key are dropped; a dash or a second underscore is refused.
    const G gevallen[] = {
        {"test_abcdefghij012345678", weiger, ""},  // 19 after the prefix
        {TESTSLEUTEL, "", "test"},
        {"  " + TESTSLEUTEL + "\t\n", "", "test"},
        {"test_abcdefghij-123456789", weiger, ""},
        {"test_abcdefghij_123456789", weiger, ""},
        {"live_abcdefghij0123456789XYZ", "", "live"},
        {"sk_abcdefghij0123456789XYZ", weiger, ""},
    };
    for (const auto& g : gevallen) {
        MollieFrame f;
        f.nep.sleutel = zonder_blanco(g.sleutel);
        Json a = f.vraag("mollie_opslaan", {{"sleutel", g.sleutel}});
        if (!g.fout.empty()) {
            EXPECT_EQ(a, g.fout) << g.sleutel;
            EXPECT_TRUE(f.nep.gevraagd().empty()) << "a key of the wrong form is never sent: " << g.sleutel;
            EXPECT_EQ(opgeslagen(f), "<geen>");
            continue;
        }
        ASSERT_TRUE(a.is_object()) << g.sleutel << " " << a;
        // The trial is a single small read, which creates nothing at Mollie.
        EXPECT_EQ(f.nep.gevraagd(), std::vector<std::string>{"GET /v2/payment-links?limit=2"});
        // The + 1 skips the first character of the version text.
        EXPECT_EQ(f.nep.agent, "VELDORIX ZEV/" + std::string(vz::PROGRAMMA_VERSIE + 1));
        EXPECT_EQ(a["modus"], g.modus);
        EXPECT_EQ(a["heeftSleutel"], true);
        const std::string schoon = f.nep.sleutel;
        // The answer shows no more of the key than its last four characters, enough to recognise
        // it.
        EXPECT_EQ(a["sleutelEind"], schoon.substr(schoon.size() - 4));
        EXPECT_EQ(opgeslagen(f), schoon);
        // Never in the database file, never in the answer.
        std::ifstream in(f.t.pad, std::ios::binary);
        // The file is searched as raw bytes, so the key would be noticed in whatever table or
        // column it had ended up.
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(schoon), std::string::npos);
        EXPECT_EQ(a.dump().find(schoon), std::string::npos);
    }
}

// A refused key makes the whole call fail: switch and amount sent in the same call are not stored
// either.
TEST(Mollie, GeweigerdeSleutelLaatAllesStaan) {
    MollieFrame f;
    f.aan({{"vanaf", 5}});
    // Blanks that mean nothing by themselves, but show afterwards whether the failed call touched
    // this column.
    f.sql("UPDATE mollie SET SleutelUitVeldorix = '   '");
    Json a = f.vraag("mollie_opslaan", {{"sleutel", "live_abcdefghij0123456789"}, {"actief", false}, {"vanaf", 9}});
    EXPECT_EQ(a, "Mollie refuses the API key. Check it under Settings → Mollie.");
    EXPECT_EQ(opgeslagen(f), TESTSLEUTEL);
    EXPECT_EQ(f.waarde("SELECT IsActief || ' ' || GebruikVanaf || ' [' || SleutelUitVeldorix || ']' FROM mollie"),
              "1 5.0 [   ]");
}

// A key taken over in the column SleutelUitVeldorix is moved to the credential store, after which
// the column is emptied.
TEST(Mollie, OvergenomenSleutelVerhuist) {
    MollieFrame f;
    // Only blanks: ignored and left where it is.
    f.sql("UPDATE mollie SET SleutelUitVeldorix = ' \t '");
    Json a = f.vraag("mollie", {});
    EXPECT_EQ(a["heeftSleutel"], false);
    EXPECT_EQ(f.waarde("SELECT SleutelUitVeldorix FROM mollie"), " \t ");
    // A real one moves into the store on the first Mollie opdracht, trimmed; any form works.
    f.sql("UPDATE mollie SET SleutelUitVeldorix = ' oudesleutelXYZ9 '");
    a = f.vraag("mollie", {});
    EXPECT_EQ(a["heeftSleutel"], true);
    // The key starts with neither test_ nor live_, so the mode stays empty. The check on form
    // applies to keys entered by hand, not to one taken over.
    EXPECT_EQ(a["modus"], "");
    EXPECT_EQ(a["sleutelEind"], "XYZ9");
    EXPECT_EQ(f.waarde("SELECT SleutelUitVeldorix FROM mollie"), "NULL");
    EXPECT_EQ(opgeslagen(f), "oudesleutelXYZ9");
    // Removing the key clears it, also a second time.
    f.sql("UPDATE mollie SET SleutelUitVeldorix = 'nog-een'");
    for (int i = 0; i < 2; ++i) {
        a = f.vraag("mollie_opslaan", {{"sleutel", " "}});
        EXPECT_EQ(a["heeftSleutel"], false) << a;
    }
    EXPECT_EQ(f.waarde("SELECT SleutelUitVeldorix FROM mollie"), "NULL");
    EXPECT_EQ(opgeslagen(f), "<geen>");
}

TEST(Mollie, Instellingen) {
    struct G {
        Json args;
        std::string fout;
        // The row is compared after refusals as well, so a setting stored halfway would show.
        std::string rij;  // IsActief GebruikVanaf IsToonQr afterwards
    };
    // Half a cent goes up: 2.005 becomes 2.01 and 1.005 becomes 1.01, although both are slightly
    // below the half as a double. The refusal over a missing key also drops the amount and qr of
    // the second case. A text such as "3" is ignored and leaves 2.0, a negative amount is refused,
    // and -0.0 is stored as plain 0.0.
    const G gevallen[] = {
        {{{"actief", true}}, "Enter the Mollie API key first.", "0 2.0 1"},
        {{{"actief", true}, {"vanaf", 7}, {"qr", false}}, "Enter the Mollie API key first.", "0 2.0 1"},
        {{{"vanaf", 2.005}}, "", "0 2.01 1"},
        {{{"vanaf", 1.005}, {"qr", false}}, "", "0 1.01 0"},
        {{{"vanaf", -0.01}}, "Invalid amount for \"from\".", "0 2.0 1"},
        {{{"vanaf", "3"}}, "", "0 2.0 1"},
        {{{"vanaf", -0.0}}, "", "0 0.0 1"},
    };
    for (const auto& g : gevallen) {
        MollieFrame f;
        Json a = f.vraag("mollie_opslaan", g.args);
        if (g.fout.empty()) {
            EXPECT_TRUE(a.is_object()) << g.args << a;
        } else {
            EXPECT_EQ(a, g.fout) << g.args;
        }
        EXPECT_EQ(f.waarde("SELECT IsActief || ' ' || GebruikVanaf || ' ' || IsToonQr FROM mollie"), g.rij) << g.args;
    }
    MollieFrame f;
    // The same refusal in Dutch: the language comes with the call and not from the settings.
    EXPECT_EQ(f.vraag("mollie_opslaan", {{"actief", true}}, NL), "Vul eerst de Mollie API-sleutel in.");
    EXPECT_EQ(f.vraag("mollie_testen", {}), "There is no Mollie API key yet.");
    f.aan();
    EXPECT_EQ(f.vraag("mollie_testen", {}), (Json{{"modus", "test"}}));
    // The full answer of the settings: the key itself is not in it, only its mode and last four
    // characters.
    EXPECT_EQ(f.vraag("mollie", {}),
              (Json{{"actief", true}, {"vanaf", 2.0}, {"qr", true}, {"heeftSleutel", true}, {"modus", "test"},
                    {"sleutelEind", "6789"}}));
}

TEST(Mollie, FoutenVanMollie) {
    struct G {
        int status;
        std::string inhoud;
        std::string fout;
    };
    // The detail of Mollie is passed on, with the field in brackets when it is filled. Without a
    // detail only the status remains, a title alone is not enough. 401 has its own message and
    // ignores the detail. A 200 that is not JSON counts as an error, so a login page of a network
    // is not taken for an answer.
    const G gevallen[] = {
        {422, R"({"status":422,"title":"Unprocessable Entity","detail":"The amount is lower than the minimum","field":"amount"})",
         "Mollie: The amount is lower than the minimum [amount] (HTTP 422)."},
        {422, R"({"detail":"Bad","field":""})", "Mollie: Bad (HTTP 422)."},
        {500, "<html><body>Internal Server Error</body></html>", "Mollie gave an error (HTTP 500)."},
        {404, R"({"title":"Not Found"})", "Mollie gave an error (HTTP 404)."},
        {401, R"({"detail":"x"})", "Mollie refuses the API key. Check it under Settings → Mollie."},
        {200, "<html>a captive portal</html>", "Unexpected answer from Mollie ("},
        {302, "", "Unexpected answer from Mollie ("},
    };
    for (const auto& g : gevallen) {
        MollieFrame f;
        f.aan();
        f.nep.geforceerd = g.status;
        f.nep.geforceerd_inhoud = g.inhoud;
        Json a = f.vraag("mollie_testen", {});
        ASSERT_TRUE(a.is_string()) << a;
        // Only the beginning is compared, because the text after the bracket differs with the
        // cause.
        EXPECT_TRUE(a.get<std::string>().starts_with(g.fout)) << a;
        // An error message may be shown or logged, so the key must not be in it.
        EXPECT_EQ(a.get<std::string>().find(TESTSLEUTEL), std::string::npos);
    }
}

// A redirect is never followed: the bearer key reaches Mollie's base address only, not even
// another port of the same computer.
TEST(Mollie, GeenDoorverwijzing) {
    MollieFrame f;
    f.aan();
    vz::test::NepMollie elders;
    for (int status : {301, 302, 307, 308})
        for (const std::string& naar : {elders.basis(), f.nep.basis() + "/elders"}) {
            // The log is emptied each round, so the count of one below belongs to this status and
            // target.
            f.nep.vergeten();
            f.nep.geforceerd = status;
            f.nep.geforceerd_locatie = naar + "/payment-links?limit=2";
            Json a = f.vraag("mollie_testen", {});
            EXPECT_TRUE(a.is_string() && a.get<std::string>().starts_with("Unexpected answer from Mollie (")) << a;
            // One request means that even a redirect to the same server is not followed; it ends
            // as an unexpected answer.
            EXPECT_EQ(f.nep.gevraagd().size(), 1u) << status << " " << naar;
        }
    EXPECT_TRUE(elders.gevraagd().empty());
}

TEST(Mollie, AdresEnVerbinding) {
    MollieFrame f;
    f.aan();
    // Set but empty: the built-in address.
    ::setenv("VELDORIX_MOLLIE_API", "", 1);
    // The address is looked up at each call, so the changes to the variable below take effect at
    // once.
    EXPECT_EQ(mollie_api_adres(), "https://api.mollie.com/v2");
    ::setenv("VELDORIX_MOLLIE_API", f.nep.basis().c_str(), 1);
    EXPECT_EQ(mollie_ophalen("http://127.0.0.2:1/v2/payment-links", TESTSLEUTEL, Limieten{}),
              Uitkomst<Json>(fout("Mollie: onverwacht adres http://127.0.0.2:1/v2/payment-links")));
    // Begins with the same characters as the base address but goes on with an x, so comparing the
    // beginning alone would let it through. The base has to end at a boundary in the path.
    EXPECT_EQ(mollie_ophalen(f.nep.basis() + "x/payment-links", TESTSLEUTEL, Limieten{}),
              Uitkomst<Json>(fout("Mollie: onverwacht adres " + f.nep.basis() + "x/payment-links")));
    EXPECT_TRUE(f.nep.gevraagd().empty());
    // Nobody listening.
    ::setenv("VELDORIX_MOLLIE_API", "http://127.0.0.1:1/v2", 1);
    Json a = f.vraag("mollie_testen", {});
    // The reason between the brackets comes from the connection and can differ per system, so only
    // the text around it is fixed.
    EXPECT_TRUE(a.get<std::string>().starts_with("No connection with Mollie (")) << a;
    EXPECT_TRUE(a.get<std::string>().ends_with("). Check the internet connection.")) << a;
}

// While Mollie hangs, the state lock is free: other opdrachten answer at once.
TEST(Mollie, HangendMollieHoudtNiemandOp) {
    MollieFrame f;
    f.aan();
    f.document(1, 121);
    f.link(1, "pl_h", 121);
    f.nep.hangen = true;
    // Short limits, so the hanging request gives up after at most 1.5 seconds and the test does
    // not wait for the normal ones.
    f.diensten.limieten.mollie_verbinden = std::chrono::milliseconds(500);
    f.diensten.limieten.mollie_totaal = std::chrono::milliseconds(1500);
    Json uit;
    std::thread t([&] { uit = f.vraag("mollie_bijwerken", {{"cardsHandle", 1}, {"stil", false}}); });
    // Waits until the request has really arrived. Without this the calls below might run before
    // the refresh had started, and would prove nothing about the lock.
    ASSERT_TRUE(vz::test::afwachten([&] { return !f.nep.gevraagd().empty(); })) << "Mollie was not asked";
    Json b = f.vraag("betalingen", {{"cardsHandle", 1}});
    EXPECT_TRUE(b.is_object()) << b;
    Json m = f.vraag("mollie", {});
    EXPECT_EQ(m["actief"], true);
    t.join();
    f.nep.hangen = false;
    ASSERT_TRUE(uit.is_string()) << uit;
    EXPECT_TRUE(uit.get<std::string>().starts_with("No connection with Mollie (")) << uit;
}

// While the credential store holds its answer back (a keyring waiting to be unlocked), the
// settings wait for it without the state lock: another opdracht is answered meanwhile, and the
// settings come once the store answers.
TEST(Mollie, InstellingenWachtenOpDeSleutelbosZonderSlot) {
    MollieFrame f;
    f.aan({{"vanaf", 5}});
    f.document(1, 121);
    // Made after aan(), so the key is already in the store when reading from it is held back.
    OpgehoudenBestandsbos bos(f.omgeving.map);
    ASSERT_TRUE(bos.klaar());
    auto instellingen = std::async(std::launch::async, [&] { return f.vraag("mollie", {}); });
    // From here on the settings are demonstrably waiting for the store.
    ASSERT_TRUE(vz::test::afwachten([&] { return bos.wordt_gelezen(); })) << "the store was not asked";
    auto ander = std::async(std::launch::async, [&] { return f.vraag("betalingen", {{"cardsHandle", 1}}); });
    // The 20 seconds are only an upper bound; the wait ends as soon as the answer is there.
    const bool beantwoord = ander.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A wait of zero only looks at the state. It has to happen before loslaten(), after which the
    // settings may finish at any moment.
    const bool wacht_nog = instellingen.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    // Released before the checks: a failed ASSERT leaves the test, and the futures of std::async
    // wait in their destructor until their call is done.
    bos.loslaten();
    ASSERT_TRUE(beantwoord) << "another opdracht waited for the credential store";
    EXPECT_TRUE(ander.get().is_object());
    EXPECT_TRUE(wacht_nog) << "the settings did not wait for the store";
    const Json a = instellingen.get();
    EXPECT_EQ(a["heeftSleutel"], true) << a;
    EXPECT_EQ(a["modus"], "test");
    EXPECT_EQ(a["vanaf"], 5);
    EXPECT_EQ(a["actief"], true);
}

// Arguments are not converted: 1.5 is not cut down to 1 and the text "1" is not read as a number;
// both count as missing. For the refresh null equals leaving cardsHandle out, which means all
// invoices.
TEST(Mollie, Argumenten) {
    MollieFrame f;
    EXPECT_EQ(f.vraag("betaallinks", {}), "cardsHandle ontbreekt");
    EXPECT_EQ(f.vraag("betaallinks", {{"cardsHandle", 1.5}}), "cardsHandle ontbreekt");
    EXPECT_EQ(f.vraag("betaallink_intrekken", {{"cardsHandle", 1}}), "id ontbreekt");
    EXPECT_EQ(f.vraag("betaallinks", {{"cardsHandle", 99}}), "This invoice no longer exists.");
    EXPECT_EQ(f.vraag("mollie_bijwerken", {{"cardsHandle", "1"}}), "cardsHandle ontbreekt");
    EXPECT_TRUE(f.vraag("mollie_bijwerken", {{"cardsHandle", nullptr}}).is_object());
}
