// Invoice recognition against a stand-in of the maker's service on 127.0.0.1: the request
// frame, the checks before anything is sent, the refusals' messages, the preparation, and
// how the service's answer becomes the record, the checks and the proposal's extra keys.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "backup/meldpunt.h"
#include "hulp.h"
#include "kern/base64.h"
#include "platform/omgeving.h"
#include "uitgaven/dienstverzoek.h"
#include "uitgaven/factuurlezen.h"
#include "tools/lusdienst.h"
#include "vz/versie.h"

using namespace vz;

namespace {

// The stand-in service, answering a recognised empty invoice unless the test says otherwise.
struct Herkenningsdienst : test::Meldpunt {
    Herkenningsdienst() { antwoorden(200, R"({"factuur":{},"model":"m"})"); }
    // Copies the bodies out of the received requests in the order ontvangen() gives them, so a
    // test can take the second request with .at(1).
    std::vector<std::string> ontvangen_inhoud() const {
        std::vector<std::string> uit;
        for (const auto& o : ontvangen()) uit.push_back(o.inhoud);
        return uit;
    }
};

// The same shape that factuurlezen_klaar returns. In the request koper.naam travels as koper_naam
// and koper.btw as koper_btwnummer.
const Json KLAAR{{"bedrijf", 1}, {"koper", {{"naam", "Bouw BV"}, {"btw", "NL001"}}}};

// Folds both outcomes into one text so that a table can compare them: the compact JSON on success,
// "code: melding" on failure. An error without a code therefore starts with ": ", and a JSON null
// answer reads "null".
std::string lezen(Taal taal, std::string_view type, const std::string& data) {
    auto a = met_taal(taal, [&] { return factuur_lezen_verzoek(KLAAR, type, data); });
    return a ? a->dump() : a.error().code + ": " + a.error().melding;
}

}  // namespace

// The order of the steps matters: VELDORIX_API is changed after the answered request, because from
// then on dienst_post no longer reaches the service d.
TEST(Dienstverzoek, FrameEnAdres) {
    Herkenningsdienst d;
    const std::string computer = dienst_computernaam();
    // A host name can be fully qualified, but the name that is sent must hold no dot, so no domain
    // part goes along.
    EXPECT_EQ(computer.find('.'), std::string::npos);
    // The frame wins from the caller: the action, versie and computernaam in the body are replaced
    // and b stays. PROGRAMMA_VERSIE + 1 is pointer arithmetic, not a sum: the version text from
    // its second character on, with .ZEV behind it.
    EXPECT_EQ(dienst_inhoud("offerte_link", Json{{"b", 1}, {"action", "x"}, {"versie", 1}, {"computernaam", "y"}}),
              R"({"action":"offerte_link","b":1,"computernaam":")" + computer + R"(","versie":")" + std::string(vz::PROGRAMMA_VERSIE + 1) + R"(.ZEV"})");
    // An array has no keys to merge, so what remains is the frame itself.
    EXPECT_EQ(dienst_inhoud("a", Json::array()), R"({"action":"a","computernaam":")" + computer +
                                                     R"(","versie":")" + std::string(vz::PROGRAMMA_VERSIE + 1) + R"(.ZEV"})");
    auto a = dienst_post("iets", Json{{"x", "é"}}, std::chrono::seconds(5));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(a->inhoud["model"], "m");
    ASSERT_EQ(d.ontvangen().size(), 1u);
    EXPECT_EQ(d.ontvangen()[0].soort, "application/json");
    EXPECT_EQ(d.ontvangen()[0].accept, "application/json");
    EXPECT_EQ(Json::parse(d.ontvangen()[0].inhoud)["x"], "é");

    ::setenv("VELDORIX_API", "", 1);
    // An empty variable counts as not set and gives the built-in address.
    EXPECT_EQ(dienst_adres(), MAKER_DIENST);
    ::setenv("VELDORIX_API", " http://elders ", 1);
    // Any other value is taken as it stands; the blanks around it are not trimmed.
    EXPECT_EQ(dienst_adres(), " http://elders ");
    ::setenv("VELDORIX_API", "http://127.0.0.1:1/veldorix-api/index.php", 1);
    // Port 1 on the loopback address is expected to have no listener, so the connection fails at
    // once instead of using up the five seconds. The reason between the brackets is left open and
    // just the text around it is pinned.
    auto geen = met_taal(EN, [] { return dienst_post("iets", Json::object(), std::chrono::seconds(5)); });
    ASSERT_FALSE(geen);
    EXPECT_TRUE(geen.error().starts_with("No connection with the VELDORIX service (")) << geen.error();
    EXPECT_TRUE(geen.error().ends_with("). Check the internet connection.")) << geen.error();
}

TEST(Factuurlezen, ControlesVoordatErIetsGaat) {
    Herkenningsdienst d;
    // 10485760 is 10 * 1024 * 1024, the largest size accepted; one byte more is refused. The limit
    // counts the decoded bytes: as base64 the accepted file is already 13981016 characters. The
    // refusal still says 10,0 MB, because the one extra byte disappears in the rounding to one
    // decimal.
    const std::string tien = base64_coderen(std::string(10485760, 'a'));
    const std::string te_groot = base64_coderen(std::string(10485761, 'a'));
    const std::string onleesbaar =
        "invalidFile: Dit bestand kan niet gelezen worden. Gebruik een PDF, JPG of PNG van de factuur of bon.";
    struct Geval {
        Taal taal;
        std::string type, data, verwacht;
    };
    // The last five rows share one message, whether the media type, the padding or the missing
    // content is at issue. Data that does pass further on is iVBORw== as image/png and /9j/ as
    // image/jpeg.
    const Geval gevallen[] = {
        {NL, "application/pdf", te_groot, "fileTooLarge: Het bestand is te groot (10,0 MB, maximaal 10 MB)."},
        {EN, "application/pdf", te_groot, "fileTooLarge: The file is too large (10,0 MB, max. 10 MB)."},
        {NL, "image/JPEG", "JVBERi0=", onleesbaar},
        {NL, "image/jpg", "JVBERi0=", onleesbaar},
        {NL, "image/png", "JVBERi0", onleesbaar},
        {NL, "image/png", "QR==", onleesbaar},
        {NL, "image/png", "", onleesbaar},
    };
    for (const auto& g : gevallen) EXPECT_EQ(lezen(g.taal, g.type, g.data), g.verwacht) << g.type;
    // Looked at once after the whole table: a single request from any of the seven rows would show
    // up here.
    EXPECT_TRUE(d.ontvangen().empty()) << "nothing is sent";

    // The file of exactly the limit is the first one to reach the service, which is why one
    // request is expected and v[0] is this one.
    EXPECT_EQ(lezen(NL, "application/pdf", tien), R"({"factuur":{},"model":"m"})");
    auto v = d.ontvangen_inhoud();
    ASSERT_EQ(v.size(), 1u);
    const Json j = Json::parse(v[0]);
    EXPECT_EQ(j["bestand_base64"].get<std::string>().size(), tien.size());
    // Compared as a bool on purpose: EXPECT_EQ on the two values would print both texts of some 14
    // million characters on a failure.
    EXPECT_EQ(j["bestand_base64"] == tien, true);
    EXPECT_EQ(j["action"], "factuur_lezen");
    EXPECT_EQ(j["mediatype"], "application/pdf");
    EXPECT_EQ(j["koper_naam"], "Bouw BV");
    EXPECT_EQ(j["koper_btwnummer"], "NL001");
    // Without a koper the request still goes out. The lookup on the parsed temporary yields null
    // for a null value and for an absent key alike, so this accepts both.
    auto zonder_koper = factuur_lezen_verzoek(Json{{"bedrijf", nullptr}}, "image/png", "iVBORw==");
    ASSERT_TRUE(zonder_koper);
    EXPECT_EQ(Json::parse(d.ontvangen_inhoud().at(1))["koper_naam"], nullptr);
}

TEST(Factuurlezen, WeigeringenVanDeDienst) {
    Herkenningsdienst d;
    struct Geval {
        Taal taal;
        int status;
        std::string inhoud, verwacht;
    };
    // A known code has its own text per language; an unknown one (x) gets the general message with
    // status and code, taken from the first of the errors. A code that is not a text (7) and a
    // body that is not JSON leave the code empty. Only status 200 counts as success: 201 with a
    // good invoice is refused. Status 200 without JSON is no error here but a null, which
    // factuurlezen_voorstel turns into a message later.
    const Geval gevallen[] = {
        {EN, 429, R"({"errors":[{"code":"rateLimited"}]})",
         "rateLimited: Too many invoices in a row. Please try again later."},
        {NL, 502, "<html><body>Bad gateway</body></html>", ": Factuur inlezen is mislukt (HTTP 502)."},
        {NL, 400, R"({"errors":[{"code":"x"},{"code":"y"}]})", "x: Factuur inlezen is mislukt (HTTP 400 x)."},
        {NL, 201, R"({"factuur":{"doc_type":"factuur"},"model":"m"})", ": Factuur inlezen is mislukt (HTTP 201)."},
        {NL, 400, R"({"errors":[{"code":7}]})", ": Factuur inlezen is mislukt (HTTP 400)."},
        {DE, 503, R"({"errors":[{"code":"upstreamBusy"}]})",
         "upstreamBusy: Der KI-Dienst ist gerade ausgelastet. Bitte versuchen Sie es in ein paar Minuten erneut."},
        {EN, 403, R"({"errors":[{"code":"ocrDisabled"}]})", "ocrDisabled: Invoice reading is temporarily disabled."},
        {NL, 422, R"({"errors":[{"code":"refusal"}]})",
         "refusal: Dit bestand kan niet gelezen worden. Gebruik een PDF, JPG of PNG van de factuur of bon."},
        {NL, 200, "geen json", "null"},
    };
    for (const auto& g : gevallen) {
        // Replaces the previous answer before each request, so one service handles the whole
        // table.
        d.antwoorden(g.status, g.inhoud);
        EXPECT_EQ(lezen(g.taal, "image/jpeg", "/9j/"), g.verwacht) << g.status;
    }
    ::setenv("VELDORIX_API", "http://127.0.0.1:1/veldorix-api/index.php", 1);
    // A failed connection has a code of its own, unlike the HTTP refusals, where the code comes
    // from the service's answer.
    EXPECT_TRUE(lezen(NL, "image/jpeg", "/9j/").starts_with("noConnection: Geen verbinding met de VELDORIX-dienst ("));
}

TEST(Factuurlezen, Voorbereiding) {
    test::Uitgaven u;
    auto klaar = [&](std::optional<std::int64_t> b) { return test::Uitgaven::nl([&] { return factuurlezen_klaar(u.db, b); }); };
    // The fixture empties the company table, so at this point there is no company to choose:
    // bedrijf is null and the buyer's fields are empty texts, not null.
    EXPECT_EQ(klaar(std::nullopt), Json::parse(R"({"bedrijf":null,"koper":{"btw":"","naam":""}})"));
    u.t.rij("company", {{"CompanyID", 4}, {"CompanyName", "  "}, {"VolledigeNaam", " Jan de Bouwer "}, {"BTWnr", " NL9 "}});
    u.t.rij("company", {{"CompanyID", 7}, {"CompanyName", std::string(200, 'n')}});
    // With no company asked for, 4 is taken and not 7. Its CompanyName is only blanks, so
    // VolledigeNaam is used instead, and both name and VAT number are trimmed.
    EXPECT_EQ(klaar(std::nullopt), Json::parse(R"({"bedrijf":4,"koper":{"btw":"NL9","naam":"Jan de Bouwer"}})"));
    // A name of 200 characters is cut to 150 rather than refused.
    EXPECT_EQ(klaar(7)["koper"]["naam"], std::string(150, 'n'));
    // An unknown company is no error: the id comes back unchanged with an empty buyer.
    EXPECT_EQ(klaar(99), Json::parse(R"({"bedrijf":99,"koper":{"btw":"","naam":""}})"));
}

TEST(Factuurlezen, DatumEnEuroTekst) {
    // The form must be exactly yyyy-mm-dd after trimming, and the day must exist: 29 February
    // passes in 2024, a leap year, and not in 2023. Anything else becomes an empty text instead of
    // an error.
    const std::pair<const char*, const char*> datums[] = {
        {"2024-02-29", "2024-02-29"}, {" 2024-03-01 ", "2024-03-01"}, {"2023-02-29", ""}, {"2024-02-30", ""},
        {"2024-2-3", ""},             {"03-02-2024", ""},             {"2024-02-03T10:00", ""}, {"2024-13-01", ""},
    };
    for (auto [in, uit] : datums) EXPECT_EQ(datum_uit_antwoord(Json{{"d", in}}, "d"), uit) << in;
    // A number is not read as a date, even when its digits would form one.
    EXPECT_EQ(datum_uit_antwoord(Json{{"d", 20240203}}, "d"), "");
    // The minus goes before the euro sign. Rounding happens before the grouping, so 999.999
    // becomes 1.000,00 with a thousands point, and a value that is not a number counts as zero.
    const std::pair<double, const char*> bedragen[] = {
        {1234.5, "€ 1.234,50"}, {-0.5, "-€ 0,50"}, {0, "€ 0,00"}, {1234567.891, "€ 1.234.567,89"},
        {-100, "-€ 100,00"},    {0.005, "€ 0,01"}, {std::nan(""), "€ 0,00"}, {999.999, "€ 1.000,00"},
    };
    for (auto [in, uit] : bedragen) EXPECT_EQ(euro_bedrag_tekst(in), uit) << in;
    // Amounts that do not fit are clamped to the range of a signed 64-bit count of cents. That
    // range reaches one further below zero than above it, hence 07 at the top and 08 at the
    // bottom.
    EXPECT_EQ(euro_bedrag_tekst(1e300), "€ 92.233.720.368.547.758,07");
    EXPECT_EQ(euro_bedrag_tekst(-1e300), "-€ 92.233.720.368.547.758,08");
}

namespace {

// A stand-in of the proposal builder that shows what it was given.
Uitkomst<Json> echo(Db&, const Json& f, std::string_view omschrijving, bool betaald, std::optional<std::int64_t> bedrijf) {
    // The arguments go under uitgave and gekregen, apart from the keys factuurlezen_voorstel adds
    // itself (controle, model, geenFactuur), so a test can read both sides from one result. A
    // missing company becomes null.
    return Json{{"uitgave", {{"titel", omschrijving}}},
                {"gekregen", {{"factuur", f}, {"betaald", betaald}, {"bedrijf", bedrijf ? Json(*bedrijf) : Json()}}}};
}

// Runs factuurlezen_voorstel on a fresh database with echo as the builder. A failure comes back as
// a JSON text, which is why the callers first assert that the result is an object.
Json voorstel(const Json& antwoord, std::optional<std::int64_t> bedrijf = std::nullopt) {
    test::Uitgaven u;
    return test::Uitgaven::nl([&] { return factuurlezen_voorstel(u.db, antwoord, bedrijf, echo); });
}

}  // namespace

TEST(Factuurlezen, CreditnotaEnControles) {
    const Json a = Json::parse(R"({"factuur":{
        "doc_type":"creditnota","totaal_excl_btw":100,"totaal_incl_btw":121,"te_betalen":121,
        "btw_regels":[{"categorie":"verlegd","percentage":21,"bedrag_excl_btw":100,"btw_bedrag":0}],
        "factuurdatum":"2024-2-3","valuta":"usd","is_betaald":"true","opmerking":"Let op",
        "leverancier":{"naam":" Leverancier ","btw_nummer":"nl 123.456.b01","iban":"nl91 abna 0417 1643 00","landcode":"nl"}},
        "model":{"naam":"m1"}})");
    Json v = voorstel(a, 3);
    ASSERT_TRUE(v.is_object()) << v;
    const Json& f = v["gekregen"]["factuur"];
    // The doc_type "creditnota" turns the sign of the totals and of the amounts in the VAT lines:
    // the service sends 121 and the builder gets -121.
    EXPECT_EQ(f["doc_type"], "CreditNote");
    EXPECT_EQ(f["totaal_excl_btw"], -100.0);
    EXPECT_EQ(f["totaal_incl_btw"], -121.0);
    EXPECT_EQ(f["te_betalen"], -121.0);
    // "verlegd" becomes category AE and its rate is forced to 0, although the service sent 21.
    EXPECT_EQ(f["btw_regels"], Json::parse(R"([{"bedrag_excl_btw":-100.0,"btw_bedrag":-0.0,"categorie":"AE","percentage":0.0}])"));
    EXPECT_EQ(f["valuta"], "USD");
    // 2024-2-3 lacks its leading zeros, so the date is dropped; that causes the second message
    // under controle.
    EXPECT_EQ(f["factuurdatum"], "");
    EXPECT_EQ(f["leverancier"]["naam"], "Leverancier");
    // Blanks and dots are taken out and the letters raised: "nl 123.456.b01" becomes NL123456B01.
    EXPECT_EQ(f["leverancier"]["btw_nummer"], "NL123456B01");
    EXPECT_EQ(f["leverancier"]["iban"], "NL91ABNA0417164300");
    EXPECT_EQ(f["leverancier"]["landcode"], "NL");
    // A field the service left out reaches the builder as an empty text.
    EXPECT_EQ(f["leverancier"]["email"], "");
    // The text "true" is not the boolean true, so the expense does not count as paid.
    EXPECT_EQ(v["gekregen"]["betaald"], false);
    EXPECT_EQ(v["gekregen"]["bedrijf"], 3);
    EXPECT_EQ(v["geenFactuur"], false);
    EXPECT_EQ(v["model"], a["model"]);
    // The lines add up to -100 + 0 = -100 against a total of -121, which gives the first message.
    // The missing date follows, and the service's own remark comes last.
    EXPECT_EQ(v["controle"],
              (Json{"De btw-regels tellen op tot -€ 100,00, maar het totaal op de factuur is -€ 121,00. Kijk de bedragen na.",
                    "Er staat geen factuurdatum op (of hij was niet te lezen): de datum is nu vandaag.", "Let op"}));
}

TEST(Factuurlezen, AntwoordGevallen) {
    // Builds an answer with a good date and a total of 121, so that a message under controle can
    // only come from what extra adds.
    auto met = [](const std::string& extra) {
        return Json::parse(R"({"factuur":{"factuurdatum":"2024-02-03","totaal_incl_btw":121.00,)" + extra + "}}");
    };
    // Stops just before the VAT amount; each case completes it with a number and "}]". The rate
    // 20.999 is expected back as 21.
    const std::string regel = R"("btw_regels":[{"categorie":"standaard","percentage":20.999,"bedrag_excl_btw":100,"btw_bedrag":)";
    struct Geval {
        const char* naam;
        Json antwoord;
        Json controle;
    };
    // 100 + 21.02 differs 0.02 from the total of 121 and is tolerated; 100 + 21.03 differs 0.03
    // and is reported. When btw_regels is not a list there is nothing to add up, so no message
    // follows.
    const Geval gevallen[] = {
        {"0.02 verschil", met(regel + "21.02}]"), Json::array()},
        {"0.03 verschil", met(regel + "21.03}]"),
         Json{"De btw-regels tellen op tot € 121,03, maar het totaal op de factuur is € 121,00. Kijk de bedragen na."}},
        {"geen regels", met(R"("btw_regels":"geen")"), Json::array()},
    };
    for (const auto& g : gevallen) {
        Json v = voorstel(g.antwoord);
        ASSERT_TRUE(v.is_object()) << g.naam << v;
        EXPECT_EQ(v["controle"], g.controle) << g.naam;
        EXPECT_EQ(v["model"], nullptr);
    }
    // The comparison of doc_type is case-sensitive: "Creditnota" with a capital leaves the amounts
    // positive. The description of 300 characters is cut to 100 before the builder gets it.
    Json v = voorstel(met(regel + "21}]" + R"(,"doc_type":"Creditnota","omschrijving":")" + std::string(300, 'x') +
                          R"(","is_betaald":true)"));
    EXPECT_EQ(v["gekregen"]["factuur"]["btw_regels"][0]["categorie"], "S");
    EXPECT_EQ(v["gekregen"]["factuur"]["btw_regels"][0]["percentage"], 21.0);
    EXPECT_EQ(v["gekregen"]["factuur"]["totaal_incl_btw"], 121.0) << "only \"creditnota\" turns the sign";
    EXPECT_EQ(v["uitgave"]["titel"], std::string(100, 'x'));
    EXPECT_EQ(v["gekregen"]["betaald"], true);
    EXPECT_EQ(v["gekregen"]["bedrijf"], nullptr);
    // A document that is no invoice still gives a proposal, with a flag for the caller, and a
    // total sent as text does not make it fail.
    EXPECT_EQ(voorstel(Json::parse(R"({"factuur":{"doc_type":"geen_factuur","totaal_incl_btw":"121"}})"))["geenFactuur"],
              true);
    // Null, a factuur that is not an object and an answer without factuur all end in the same
    // message. The null is what factuur_lezen_verzoek returns for an unreadable answer with status
    // 200.
    for (const Json& zonder : {Json(), Json::parse(R"({"factuur":"x"})"), Json::parse(R"({"model":1})")})
        EXPECT_EQ(voorstel(zonder), "Factuur inlezen is mislukt (JSON).") << zonder;
}

// The requests carry the host name, the buyer and whole files: a redirect is answered as
// it came and nothing is sent on.
TEST(Dienstverzoek, VolgtGeenDoorverwijzing) {
    httplib::Server s;
    // Atomic because the handler counts on the server's side while the test reads it in its own
    // thread.
    std::atomic<int> elders{0};
    // Status 307 keeps method and body, so a client that followed it would post the complete
    // request again to /elders.
    s.Post("/api/index.php", [](const httplib::Request&, httplib::Response& a) { a.set_redirect("/elders", 307); });
    s.Post("/elders", [&](const httplib::Request&, httplib::Response& a) {
        ++elders;
        a.set_content("{}", "application/json");
    });
    std::thread draad;
    const int poort = vz::test::lus_starten(s, draad);
    ::setenv("VELDORIX_API", ("http://127.0.0.1:" + std::to_string(poort) + "/api/index.php").c_str(), 1);
    // For the invoice call the redirect is an ordinary refusal without a code; dienst_post itself,
    // below, returns it as an answer with its status.
    EXPECT_EQ(lezen(NL, "image/png", "iVBORw=="), ": Factuur inlezen is mislukt (HTTP 307).");
    auto a = dienst_post("offerte_status", Json::object(), std::chrono::seconds(5));
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->status, 307);
    // The server stops first, since join waits until the listening thread ends. The count is read
    // after that, when no handler can still raise it.
    s.stop();
    draad.join();
    ::unsetenv("VELDORIX_API");
    EXPECT_EQ(elders.load(), 0);
}
