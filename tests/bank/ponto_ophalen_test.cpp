// Fetching through the stand-in proxy: the token refresh, the accounts, the pages, the limits,
// and the records stored through bank_opslaan; and the direct command `ponto` with the gate.
#include <gtest/gtest.h>

#include <future>

#include "app/buitendiensten.h"
#include "app/registratie.h"
#include "armframe.h"
#include "bank/ponto.h"
#include "bank/transacties.h"
#include "betalingen/datum.h"
#include "kern/taal.h"
#include "omgeving.h"  // the users tests: a database with users and roles
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/sleutelbos.h"
#include "platform/staat.h"
#include "ponto_nep.h"

using namespace vz;
using namespace std::chrono_literals;
using vz::test::CONNECT;
using vz::test::PontoOmgeving;
using vz::test::PONTO_BOS;

namespace {

const std::string A = "0b9d5b6c-1111-4a2b-9c3d-aaaaaaaaaaaa";
// Upper case on purpose: an account id may use either case, and it returns unchanged in the
// addresses asked for.
const std::string B = "1C8E6A7D-2222-4B3C-8D4E-BBBBBBBBBBBB";

std::string transacties_url(const std::string& id, const std::string& vanaf) {
    return std::string(CONNECT) + "/accounts/" + id + "/transactions?page[limit]=100&filter[executionDate][gte]=" +
           vanaf;
}

// Builds a record in Ponto's shape. The program has to flatten it: the date loses its time part,
// and counterpartReference becomes iban.
Json transactie(const std::string& id, const std::string& datum, double bedrag, const std::string& iban,
                const std::string& omschrijving) {
    return Json{{"id", id},
                {"type", "transaction"},
                {"attributes",
                 {{"executionDate", datum + "T00:00:00.000Z"},
                  {"amount", bedrag},
                  {"currency", "EUR"},
                  {"counterpartName", "Tegenpartij " + id},
                  {"counterpartReference", iban},
                  {"remittanceInformation", omschrijving}}}};
}

Json pagina(Json data, const std::string& volgende = "") {
    Json p{{"data", std::move(data)}, {"links", Json::object()}};
    // A page without next is the last one; the empty links object stays, as the end of the chain.
    if (!volgende.empty()) p["links"]["next"] = volgende;
    return p;
}

// Two good accounts and three whose id is not Ponto's form; A has two pages, B one.
void bank_vullen(vz::test::NepPonto& nep) {
    // The odd ids fail in different ways: a final g that is no hex digit, one character too few,
    // and a number instead of text. The IBAN of A has spaces and lower case, so the lookup in
    // perRekening works only after normalising.
    nep.pagina(std::string(CONNECT) + "/accounts", Json{{"data", Json::array({
        {{"id", A}, {"attributes", {{"reference", " nl91 abna 0417 1643 00"}, {"description", "Zakelijk"}}}},
        {{"id", "0b9d5b6c-1111-4a2b-9c3d-aaaaaaaaaaag"}, {"attributes", {{"reference", "NL00GEEN1"}}}},
        {{"id", "0b9d5b6c-1111-4a2b-9c3d-aaaaaaaaaaa"}, {"attributes", {{"reference", "NL00GEEN2"}}}},
        {{"id", 12}, {"attributes", {{"reference", "NL00GEEN3"}}}},
        {{"id", B}, {"attributes", {{"reference", "BE68539007547034"}, {"description", "Spaar"}}}}})}});
    // This address has another form than the first page's, so it can be reached only by following
    // next as given.
    const std::string tweede = std::string(CONNECT) + "/accounts/" + A + "/transactions?page[after]=t2";
    // The start dates are part of the addresses: 2026-01-01 for A and 2025-12-01 for B. A fetch
    // with the wrong date for an account finds no page.
    nep.pagina(transacties_url(A, "2026-01-01"),
               pagina(Json::array({transactie("t1", "2026-01-05", -12.5, "BE71096123456769", "Huur"),
                                   transactie("t2", "2026-01-06", 250, "DE89370400440532013000", "F-2026-1")}),
                      tweede));
    nep.pagina(tweede, pagina(Json::array({transactie("t3", "2026-01-07", 0.1, "", "")})));
    nep.pagina(transacties_url(B, "2025-12-01"),
               pagina(Json::array({transactie("t4", "2025-12-24", 1000, "NL02ABNA0123456789", "Rente")})));
}

Json ophalen_met(const Json& args, Taal taal = EN) {
    // Flattens the outcome to one Json: an object on success, a text on failure. The callers
    // therefore test is_object() first.
    auto u = met_taal(taal, [&] { return ponto_ophalen(PONTO_BOS, args); });
    return u ? *u : Json(u.error());
}

// B has a start date of its own. The entry for A is no date, so A falls back to the general vanaf.
const Json ARGS = Json::parse(R"({"vanaf":"2026-01-01","perRekening":{"BE68539007547034":"2025-12-01",
                                   "NL91ABNA0417164300":"geen datum"}})");

}  // namespace

TEST(PontoOphalen, RekeningenPaginasEnTokens) {
    PontoOmgeving o;
    bank_vullen(o.nep);
    ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"A1","refresh":"R1"})"));
    // Every "get" comes after the new refresh token is stored.
    std::vector<Json> bij_get;
    // Runs on the proxy's thread in the middle of a fetch and looks into the credential store at
    // that moment. The proxy releases its lock before it calls a handler, so pagina_geven() can
    // take that lock again here.
    o.nep.zetten("get", [&](const Json& v, httplib::Response& a) {
        auto g = sleutelbos_lezen(PONTO_BOS, ponto_sleutelnaam());
        // Two checks, for a failed read and for an absent entry. Either one records a null, which
        // fails the comparison below.
        bij_get.push_back(g && *g ? Json::parse(**g) : Json());
        o.nep.pagina_geven(v, a);
    });

    Json r = ophalen_met(ARGS);
    ASSERT_TRUE(r.is_object()) << r;
    EXPECT_EQ(r["vanaf"], "2026-01-01");
    // The three transactions of A come from two pages. The accounts with an odd id are left out
    // without an error.
    EXPECT_EQ(r["rekeningen"], Json::parse(R"([
        {"iban":"NL91ABNA0417164300","naam":"Zakelijk","aantal":3,"vanaf":"2026-01-01"},
        {"iban":"BE68539007547034","naam":"Spaar","aantal":1,"vanaf":"2025-12-01"}])"));
    ASSERT_EQ(r["transacties"].size(), 4u);
    // An absent bic is reported as null, and the date has lost its time.
    EXPECT_EQ(r["transacties"][0], Json::parse(R"({"id":"t1","rekening":"NL91ABNA0417164300","datum":"2026-01-05",
        "bedrag":-12.5,"valuta":"EUR","naam":"Tegenpartij t1","iban":"BE71096123456769","bic":null,"omschrijving":"Huur"})"));
    std::vector<std::string> ids;
    for (const auto& t : r["transacties"]) ids.push_back(t["id"]);
    // The order is by account and then by page, as delivered.
    EXPECT_EQ(ids, (std::vector<std::string>{"t1", "t2", "t3", "t4"}));
    EXPECT_EQ(r["transacties"][3]["rekening"], "BE68539007547034");

    auto refresh = o.nep.verzoeken("refresh");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0]["refresh_token"], "R1");
    auto gets = o.nep.verzoeken("get");
    ASSERT_EQ(gets.size(), 4u) << "accounts, two pages of A, one of B; none for the odd ids";
    // Fetching uses the token from the refresh just done, not the stored A1.
    for (const auto& g : gets) EXPECT_EQ(g["access_token"], "A2");
    // A refresh token may be valid only once, so R2 has to be stored before anything else can
    // fail.
    for (const auto& s : bij_get) EXPECT_EQ(s, Json::parse(R"({"access":"A2","refresh":"R2"})"));

    // A refresh without a new refresh token keeps the old one; without `vanaf` the default applies.
    o.nep.zetten("get", [&](const Json& v, httplib::Response& a) { o.nep.pagina_geven(v, a); });
    o.nep.zetten("refresh", [](const Json&, httplib::Response& a) {
        a.set_content(R"({"access_token":"A3"})", "application/json");
    });
    // A data field that is no list gives zero accounts rather than an error.
    o.nep.pagina(std::string(CONNECT) + "/accounts", Json{{"data", "geen lijst"}});
    Json leeg = ophalen_met(Json::object());
    ASSERT_TRUE(leeg.is_object()) << leeg;
    EXPECT_EQ(leeg["vanaf"], eerste_vanaf(vandaag_lokaal()));
    EXPECT_EQ(leeg["rekeningen"], Json::array());
    EXPECT_EQ(leeg["transacties"], Json::array());
    // R2 came from the first fetch in this test and must survive an answer that carries only an
    // access token.
    EXPECT_EQ(Json::parse(**sleutelbos_lezen(PONTO_BOS, ponto_sleutelnaam())), Json::parse(R"({"access":"A3","refresh":"R2"})"));
}

TEST(PontoOphalen, GrenzenEnFouten) {
    PontoOmgeving o;
    bank_vullen(o.nep);
    ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"A1","refresh":"R1"})"));

    // At most 100 pages per account, however long `next` goes on.
    for (int i = 0; i < 120; ++i) {
        // The first address replaces B's original page; each later page points to the next. With
        // 120 pages ready, the fetch stops at its own limit and not at a missing page.
        std::string url = i == 0 ? transacties_url(B, "2025-12-01")
                                 : std::string(CONNECT) + "/accounts/" + B + "/transactions?p=" + std::to_string(i);
        o.nep.pagina(url, pagina(Json::array({transactie("b" + std::to_string(i), "2025-12-24", 1, "", "")}),
                                 std::string(CONNECT) + "/accounts/" + B + "/transactions?p=" + std::to_string(i + 1)));
    }
    Json r = ophalen_met(ARGS);
    ASSERT_TRUE(r.is_object()) << r;
    // Reaching the limit is not an error: the first 100 pages, with one transaction each, are
    // kept.
    EXPECT_EQ(r["rekeningen"][1]["aantal"], 100);
    // The 100 of B plus the three of A.
    EXPECT_EQ(r["transacties"].size(), 103u);
    EXPECT_EQ(o.nep.verzoeken("get").size(), 1u + 2u + 100u);

    struct G {
        const char* wat;
        std::string volgende;  // `links`.`next` of B's second page
        Json antwoord;         // of B's third page
        const char* tekst;
    };
    const std::string derde = std::string(CONNECT) + "/accounts/" + B + "/transactions?p=2";
    // In the last three cases next leads away from the Connect base. Comparing the base without
    // its closing slash would let ponto-connect-x through, and comparing only the host would let
    // plain http through. The access token goes along with every get, so such an address must not
    // be asked for at all.
    const G gevallen[] = {
        {"third page of the second account fails", derde, Json(), "Ponto returned an error (404): no such page"},
        {"another host", "https://elders.test/ponto-connect/accounts", Json(),
         "Ponto: onverwacht adres https://elders.test/ponto-connect/accounts"},
        {"the base without its slash", std::string(CONNECT) + "-x/accounts", Json(),
         "Ponto: onverwacht adres https://connect.ponto.test/ponto-connect-x/accounts"},
        {"plain http", "http://connect.ponto.test/ponto-connect/accounts", Json(),
         "Ponto: onverwacht adres http://connect.ponto.test/ponto-connect/accounts"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // Replaces B's second page only; the first still points to it from the loop above.
        o.nep.pagina(std::string(CONNECT) + "/accounts/" + B + "/transactions?p=1",
                     pagina(Json::array({transactie("b1", "2025-12-24", 1, "", "")}), g.volgende));
        // Page 2 gone: its request fails.
        o.nep.zetten("get", [&](const Json& v, httplib::Response& a) {
            if (v["url"] == derde) {
                a.status = 404;
                a.set_content(R"({"errors":[{"code":"resourceNotFound","detail":"no such page"}]})",
                              "application/json");
                return;
            }
            o.nep.pagina_geven(v, a);
        });
        // The proxy keeps the requests of all rounds, so each round counts from here.
        std::size_t voor = o.nep.verzoeken("get").size();
        // The proxy's error is asked for in English and the others in German, yet the text about
        // the address stays Dutch: it is not translated.
        Json f = ophalen_met(ARGS, g.volgende == derde ? EN : DE);
        // A failure on the second account fails the whole fetch; the transactions of A are not
        // returned as a partial result.
        EXPECT_EQ(f, g.tekst);
        auto gets = o.nep.verzoeken("get");
        // Accounts, two pages of A and B's first two make five. The sixth is the failing third
        // page; a refused address is never requested.
        EXPECT_EQ(gets.size() - voor, g.volgende == derde ? 6u : 5u);
        for (const auto& v : gets) EXPECT_TRUE(v["url"].get<std::string>().starts_with(std::string(CONNECT) + "/"));
    }
}

TEST(PontoOphalen, OpslaanGeeftNieuwDanAlEnCamtDubbel) {
    PontoOmgeving o;
    bank_vullen(o.nep);
    ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"A1","refresh":"R1"})"));
    vz::test::ArmFrame f;
    // t2 came in earlier from a CAMT statement, under the bank's own reference.
    BankTransactie camt;
    // The reference differs from PT-t2, but account, date, amount and IBAN equal those of t2, and
    // that is what makes it a double.
    camt.referentie = "CAMT-2026-0001";
    camt.rekening = "NL91ABNA0417164300";
    camt.datum = "2026-01-06";
    camt.bedrag = 250;
    camt.iban = "DE89370400440532013000";
    ASSERT_TRUE(banktransacties_opslaan(f.staat->db, {camt}));

    // In the first round t1, t3 and t4 are new. In the second their references are known, but t2
    // was never stored under its own reference, so it is matched on its content again and stays a
    // double.
    for (const char* verwacht : {R"({"nieuw":3,"al":0,"dubbel":1,"ontvangen":4})",
                                 R"({"nieuw":0,"al":3,"dubbel":1,"ontvangen":4})"}) {
        Json r = ophalen_met(ARGS);
        ASSERT_TRUE(r.is_object()) << r;
        EXPECT_EQ(f.vraag("bank_opslaan", {{"transacties", r["transacties"]}}), Json::parse(verwacht));
    }
    // Exactly one row stands for the t2 booking, the one from the statement.
    EXPECT_EQ(f.waarde("SELECT group_concat(Referentie, ',') FROM (SELECT Referentie FROM banktransacties ORDER BY ID)"),
              "CAMT-2026-0001,PT-t1,PT-t3,PT-t4");
}

namespace {

// One invoke of `ponto` as the window's bridge runs it.
Uitkomst<Json> invoke(const Json& args, std::shared_ptr<PlatformStaat> staat) {
    // Static, so all calls share one set of services and hooks. The status call that overlaps the
    // sign-in goes through the same hooks as the sign-in itself. Initialising a local static is
    // thread-safe in C++, which matters because koppel is invoked from another thread.
    static const Diensten diensten = [] {
        Diensten d;
        d.sleutelbos = PONTO_BOS;
        return d;
    }();
    static const auto haken = [] {
        auto h = std::make_shared<BuitendienstHaken>();
        buitendiensten_aanreiken(*h, diensten);
        return h;
    }();
    DirectRegister r;
    registreer_direct_buitendiensten(r, haken);
    // Shared with the callback: if the wait below gives up, a late answer still finds a living
    // promise.
    auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
    auto antwoord = beloofd->get_future();
    // The result tells only that the command was accepted; the answer itself arrives through the
    // callback.
    EXPECT_TRUE(r.uitvoeren("ponto", args, std::move(staat), nullptr,
                            [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
    // Turns a command that never answers into an error instead of a hanging test run.
    if (antwoord.wait_for(20s) != std::future_status::ready) return fout("no answer");
    return antwoord.get();
}

Json als_json(const Uitkomst<Json>& u) { return u ? *u : Json(u.error()); }

}  // namespace

TEST(PontoCommando, ActiesTaalEnRechtBank2) {
    PontoOmgeving o;
    bank_vullen(o.nep);
    auto omgeving = std::make_shared<toets::Omgeving>();
    // Level 1 on bank lets this role read but not change; the refused actions need level 2.
    const auto lezer = omgeving->rol("Bank lezen", R"({"onderdelen":{"bank":1}})");
    omgeving->gebruiker("beheer");
    omgeving->gebruiker("kim", lezer);
    auto staat = toets::platform_staat(omgeving);
    // Signs in into the caller of staat, which the gate looks at. Signing in the administrator
    // further on switches the rights for the same staat.
    ASSERT_TRUE(omgeving->aanmelden("kim", staat->aanroeper));
    ASSERT_TRUE(sleutelbos_bewaren(PONTO_BOS, ponto_sleutelnaam(), R"({"access":"A1","refresh":"R1"})"));

    // Without "bank:2": status and annuleer work, the other three are refused before anything.
    EXPECT_EQ(als_json(invoke({{"actie", "status"}, {"args", Json::object()}}, staat)),
              Json::parse(R"({"gekoppeld":true,"bezig":false})"));
    // There is no sign-in to cancel, and annuleer still succeeds with an empty answer.
    EXPECT_EQ(als_json(invoke({{"actie", "annuleer"}, {"args", Json::object()}}, staat)), nullptr);
    std::string weigering;
    for (const char* actie : {"koppel", "ophalen", "ontkoppel"}) {
        auto r = invoke({{"actie", actie}, {"args", Json::object()}, {"taal", "en"}}, staat);
        ASSERT_FALSE(r) << actie;
        // Keeps the first refusal, so the other two actions are held to the same text.
        if (weigering.empty()) weigering = r.error();
        EXPECT_EQ(r.error(), weigering) << actie;
    }
    EXPECT_NE(weigering.find("Bank"), std::string::npos) << weigering;
    // The refusal comes before any work: no request to the proxy, no sign-in address written and
    // the stored tokens untouched.
    EXPECT_TRUE(o.nep.verzoeken().empty());
    EXPECT_FALSE(std::filesystem::exists(o.map / "inlogadres.txt"));
    EXPECT_EQ(Json::parse(**sleutelbos_lezen(PONTO_BOS, ponto_sleutelnaam())), Json::parse(R"({"access":"A1","refresh":"R1"})"));
    // Action names are case-sensitive. This text stays Dutch even with taal "de".
    EXPECT_EQ(als_json(invoke({{"actie", "Status"}, {"args", Json::object()}, {"taal", "de"}}, staat)),
              "Onbekende Ponto-actie: Status");
    EXPECT_FALSE(invoke({{"actie", "status"}}, staat)) << "args is required";

    // The administrator may; the German texts come with taal "de".
    ASSERT_TRUE(omgeving->aanmelden("beheer", staat->aanroeper));
    // Removes the stored tokens, which sets up both the failing fetch below and the new sign-in.
    EXPECT_EQ(als_json(invoke({{"actie", "ontkoppel"}, {"args", Json::object()}}, staat)),
              Json::parse(R"({"gekoppeld":false,"bezig":false})"));
    EXPECT_EQ(als_json(invoke({{"actie", "ophalen"}, {"args", Json::object()}, {"taal", "de"}}, staat)),
              "Ponto ist nicht verbunden.");

    // The whole sign-in through the command, the test playing the browser.
    auto koppel = std::async(std::launch::async, [&] {
        // Runs on its own thread, since koppel does not answer until the browser has returned.
        return invoke({{"actie", "koppel"}, {"args", Json::object()}, {"taal", "de"}}, staat);
    });
    // Waits up to 5 seconds for the address file, so the steps below do not start before the
    // sign-in is under way.
    std::string state = o.state();
    ASSERT_FALSE(state.empty());
    // Status has to answer while koppel is still waiting, and reports bezig without gekoppeld.
    EXPECT_EQ(als_json(invoke({{"actie", "status"}, {"args", Json::object()}}, staat)),
              Json::parse(R"({"gekoppeld":false,"bezig":true})"));
    // Plays the browser's return; the state must be the one from the sign-in address, as it ties
    // this return to the pending koppel.
    auto seite = o.terug("/?state=" + state + "&code=abc");
    ASSERT_TRUE(seite);
    // The page shown in the browser follows the language given with koppel.
    EXPECT_NE(seite->body.find("<h2>Ponto ist verbunden</h2>"), std::string::npos) << seite->body;
    // Waits for the koppel call to finish; by then the tokens are stored and bezig has been
    // cleared.
    EXPECT_EQ(als_json(koppel.get()), Json::parse(R"({"gekoppeld":true,"bezig":false})"));
    Json r = als_json(invoke({{"actie", "ophalen"}, {"args", ARGS}}, staat));
    ASSERT_TRUE(r.is_object()) << r;
    // Fetching with the newly obtained tokens proves that the link works, beyond what the status
    // says.
    EXPECT_EQ(r["transacties"].size(), 4u);
}
