// The dashboard's figures over plain rows, with today given, and the rights filters of its arm.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fmt/format.h>

#include "betalingen/geld.h"
#include "betalingen/herinneringen.h"
#include "gebruikers/aanmelding.h"
#include "rapportages/dashboard.h"
#include "rapportframe.h"
#include "schemavrij.h"

namespace vz::test {
namespace {

// The fixed day that dash() passes unless a test gives another. The expected figures hang on it:
// it makes 2024 the default period and chart year, May this month and April last month.
constexpr const char* VANDAAG = "2024-05-15";

// Each test gets a fixture of its own, so the rows of one test never show up in the figures of
// another.
struct Dashboard : ::testing::Test, RapportFrame {
    // Calls the dashboard directly, without the dispatcher and so without its rights filters. A
    // failure comes back as its message in a JSON string, which a test can compare with ==. That
    // is why most tests first assert is_object() before they read keys.
    Json dash(Json args = Json::object(), const char* vandaag = VANDAAG) {
        auto a = dashboard_op(db(), args, vandaag);
        return a ? *a : Json(a.error());
    }
    // The column of the document list by name, for every row.
    std::vector<Json> kolom(const Json& a, const std::string& naam) {
        const Json& t = a["documenten"];
        std::size_t i = 0;
        while (i < t["columns"].size() && t["columns"][i] != naam) ++i;
        // A name that is not among the columns leaves i one past the last of them, so that at(i)
        // throws on a row as wide as the column list. Without rows the result is simply empty,
        // whatever the name.
        std::vector<Json> uit;
        for (const auto& r : t["rows"]) uit.push_back(r.at(i));
        return uit;
    }
};

TEST_F(Dashboard, AnEmptyDatabaseGivesZerosThroughout) {
    Json a = dash();
    ASSERT_TRUE(a.is_object()) << a;
    // Without arguments the period is the whole calendar year of today, up to 31 December and not
    // up to today.
    EXPECT_EQ(a["van"], "2024-01-01");
    EXPECT_EQ(a["tot"], "2024-12-31");
    EXPECT_EQ(a["vandaag"], VANDAAG);
    EXPECT_EQ(a["filter"], "alles");
    // A negative company means no filter on company.
    EXPECT_EQ(a["bedrijf"], -1);
    EXPECT_EQ(a["grafiekjaar"], 2024);
    for (const auto& [k, v] : a["omzet"].items()) EXPECT_EQ(v, 0) << k;
    for (const auto& [k, v] : a["werk"].items()) EXPECT_EQ(v, 0) << k;
    ASSERT_EQ(a["maanden"].size(), 12u);
    // The chart keeps twelve entries without any turnover, in calendar order: index 11 is month
    // 12.
    EXPECT_EQ(a["maanden"][11], Json::parse(R"({"maand":12,"omzet":0.0,"vorigJaar":0.0})"));
    ASSERT_EQ(a["tellers"].size(), 12u);
    for (const auto& [k, v] : a["tellers"].items()) EXPECT_EQ(v, 0) << k;
    EXPECT_EQ(a["documenten"]["columns"].size(), 27u);
    EXPECT_EQ(a["documenten"]["columns"][0], "CardsHandle");
    EXPECT_EQ(a["documenten"]["columns"][26], "PeppolReden");
    EXPECT_EQ(a["documenten"]["rows"], Json::array());
    EXPECT_EQ(a["bank"], Json::parse(R"({"totaal":0,"teVerwerken":0})"));
    EXPECT_EQ(a["debiteuren"], Json::array());
    EXPECT_EQ(a["bedrijven"], Json::array());
    EXPECT_EQ(a["jaren"], Json::array());
    EXPECT_EQ(a["herinneringen"], 0);
    EXPECT_EQ(a["peppolUit"], Json::parse(R"({"verstuurd":0,"mislukt":0,"bedrag":0})"));
    // The key is left out altogether when turnover is shown. DashboardRechten below sees it set to
    // true when turnover is hidden.
    EXPECT_FALSE(a.contains("geenOmzet"));
    EXPECT_TRUE(a["uitgaven"].is_object()) << a["uitgaven"];
    EXPECT_TRUE(a["mollie"].is_object()) << a["mollie"];
    EXPECT_TRUE(a["concepten"].is_object()) << a["concepten"];

    // Without the inbox table the inbox has only its two counts.
    db().schema_vergrendelen(false);
    ASSERT_TRUE(db().exec("DROP TABLE IF EXISTS peppolinbox"));
    EXPECT_EQ(dash()["peppol"], Json::parse(R"({"totaal":0,"teBoeken":0})"));
}

// The Peppol pieces of the dashboard ask whether the Peppol tables exist: when that question
// cannot be answered the dashboard fails, rather than count the sendings as none or read the
// tables as if they were there.
TEST_F(Dashboard, AFailedSchemaQuestionFailsTheDashboard) {
    // The same call must succeed first, so that the failure further on can only come from the
    // schema questions.
    ASSERT_TRUE(dash().is_object());
    schemavragen_laten_mislukken(db());
    // Not through dash(), which would reduce the error to its message: the test needs the kind of
    // error too.
    auto a = dashboard_op(db(), Json::object(), VANDAAG);
    // The streamed text is evaluated only when the assertion fails, which is just when a holds a
    // value to dump.
    ASSERT_FALSE(a) << a->dump();
    EXPECT_EQ(a.error().soort, Foutsoort::fout) << a.error();
}

TEST_F(Dashboard, ArgumentsFallBackWithoutAMessage) {
    // Blanks around a date are dropped before its form is judged.
    EXPECT_EQ(dash({{"van", " 2024-03-01 "}})["van"], "2024-03-01");
    // The form needs two digits for month and day. A refused date falls back to the first day of
    // today's year.
    EXPECT_EQ(dash({{"van", "2024-3-1"}})["van"], "2024-01-01");
    EXPECT_EQ(dash({{"van", 20240301}})["van"], "2024-01-01");
    // Only the form is tested, not the calendar: 31 February is kept as given. Dates are compared
    // as text, so it still works as a bound that takes in the whole of February.
    EXPECT_EQ(dash({{"van", "2024-02-31"}})["van"], "2024-02-31");
    // Only a whole number counts as a company: 2.0, the text "2" and null all fall back to -1.
    for (const Json& b : {Json(2.0), Json("2"), Json(nullptr)}) EXPECT_EQ(dash({{"bedrijf", b}})["bedrijf"], -1) << b;
    EXPECT_EQ(dash({{"bedrijf", -7}})["bedrijf"], -7);
    EXPECT_EQ(dash({{"bedrijf", 3}})["bedrijf"], 3);
    // The fallback is the year of van, here 2023, and not today's 2024. The refused years 3000 and
    // 1899 lie outside the range, while 2999 below is still accepted.
    EXPECT_EQ(dash({{"van", "2023-07-01"}, {"grafiekjaar", 3000}})["grafiekjaar"], 2023);
    EXPECT_EQ(dash({{"van", "2023-07-01"}, {"grafiekjaar", 1899}})["grafiekjaar"], 2023);
    EXPECT_EQ(dash({{"van", "2023-07-01"}, {"grafiekjaar", 2020.0}})["grafiekjaar"], 2023);
    EXPECT_EQ(dash({{"grafiekjaar", 2999}})["grafiekjaar"], 2999);
    // The one argument here that does give a message: a text that is no known filter. A filter
    // that is no text at all falls back to "alles" like the others.
    EXPECT_EQ(dash({{"filter", "x"}}), Json("Onbekend dashboardfilter: x"));
    EXPECT_EQ(dash({{"filter", 3}})["filter"], "alles");
    EXPECT_TRUE(dash({{"filter", "ingepland"}}).is_object());
}

TEST_F(Dashboard, OpenOverdueScheduledAndInCreation) {
    bedrijf(1, "Eigen");
    klant(1, "Bakker");
    klant(2, "Appel");
    // With no total including VAT given, the frame stores 21 % on top: 100 becomes 121 and the 50
    // below becomes 60.50. The open sums further on add up to 181.50 because of it.
    auto vervalt = document("2024-05-01", 100, {{"VervalDatum", VANDAAG}, {"KlantID", 2}});
    document("2024-05-02", 50, {{"VervalDatum", "2024-05-16"}});
    // Status 5 is a scheduled invoice: it has its own counter and filter, and stays out of
    // turnover, open sums and the ordinary list.
    auto basis = document("2024-05-03", 70, {{"CardStatus", 5}});
    auto maak = document("2024-05-04", 30);
    // A row in this table is what marks an invoice as in creation; its own status says nothing of
    // it.
    rij("cardsindemaak", {{"CardsHandle", maak}, {"Sessie", "s9"}, {"Begonnen", "2024-05-04"}});
    auto origineel = document("2024-04-01", 200, {{"CardStatus", 4}});
    // The note points to its original and both have status 4, so neither is open. In turnover they
    // add up to 200 - 200 = 0, but both count as documents.
    document("2024-04-02", -200, {{"CardStatus", 4}, {"CardsHandleToOrigineel", origineel},
                                  {"TotaalBedragInclBTW", -242}});

    Json a = dash();
    ASSERT_TRUE(a.is_object()) << a;
    // 100 + 50 + 200 - 200 = 150. The scheduled 70 and the 30 in creation would make it 250.
    EXPECT_DOUBLE_EQ(a["omzet"]["jaar"].get<double>(), 150) << "the credit note cancels; neither 5 nor in creation";
    EXPECT_DOUBLE_EQ(a["omzet"]["maand"].get<double>(), 150);
    EXPECT_DOUBLE_EQ(a["omzet"]["vorigeMaand"].get<double>(), 0);
    // The two open invoices, the credited original and its credit note.
    EXPECT_EQ(a["omzet"]["periodeAantal"], 4);
    EXPECT_EQ(a["werk"]["openstaandAantal"], 2);
    EXPECT_DOUBLE_EQ(a["werk"]["openstaand"].get<double>(), 181.5);
    EXPECT_EQ(a["werk"]["vervallenAantal"], 1) << "due today is overdue";
    EXPECT_DOUBLE_EQ(a["werk"]["vervallen"].get<double>(), 121);
    // Counted from the document dates: 14 days for 1 May and 13 for 2 May, so (14 + 13) / 2 =
    // 13.5. It is a plain mean over the invoices; weighted by amount it would be about 13.67.
    EXPECT_DOUBLE_EQ(a["werk"]["gemiddeldDagenOpen"].get<double>(), 13.5);
    EXPECT_EQ(a["tellers"]["vervallen"], 1);
    EXPECT_EQ(a["tellers"]["openstaand"], 2);
    EXPECT_EQ(a["tellers"]["ingepland"], 1);
    EXPECT_EQ(a["tellers"]["credit"], 2);
    EXPECT_EQ(a["tellers"]["alles"], 5) << "the base invoice is left out, the one in creation listed";
    EXPECT_EQ(a["tellers"]["facturen"], 5);
    ASSERT_EQ(a["debiteuren"].size(), 2u);
    // The largest open amount comes first: Appel with 121 before Bakker with 60.50.
    EXPECT_EQ(a["debiteuren"][0]["klantId"], 2);
    EXPECT_DOUBLE_EQ(a["debiteuren"][0]["vervallen"].get<double>(), 121);
    EXPECT_DOUBLE_EQ(a["debiteuren"][1]["vervallen"].get<double>(), 0);
    EXPECT_EQ(a["bedrijven"], Json::parse(R"([{"id":1,"naam":"Eigen"}])"));
    EXPECT_EQ(a["jaren"], Json::parse("[2024]"));

    auto handles = kolom(a, "CardsHandle");
    EXPECT_EQ(std::ranges::find(handles, Json(basis)), handles.end());
    // The place of the document in one column is its row number, and so serves as index in every
    // other column of the same answer. The assertion after it keeps a missing document from
    // indexing past the end.
    auto i = std::ranges::find(handles, Json(maak)) - handles.begin();
    ASSERT_LT(static_cast<std::size_t>(i), handles.size());
    EXPECT_EQ(kolom(a, "StatusText")[static_cast<std::size_t>(i)], "In de maak");
    EXPECT_EQ(kolom(a, "CardStatus")[static_cast<std::size_t>(i)], -1);
    // Only the credit note has the mark, not the credited original, though the counter above
    // counts both as credit. The row order is 4 May, 2 May, 1 May, 2 April, 1 April.
    EXPECT_EQ(kolom(a, "IsCredit"), (std::vector<Json>{0, 0, 0, 1, 0})) << "newest first";

    Json ingepland = dash({{"filter", "ingepland"}});
    EXPECT_EQ(kolom(ingepland, "CardsHandle"), std::vector<Json>{Json(basis)});
    Json vervallen = dash({{"filter", "vervallen"}});
    EXPECT_EQ(kolom(vervallen, "CardsHandle"), std::vector<Json>{Json(vervalt)});
    // Age runs from the document date: 1 May to 15 May is 14 days. Counted from the due date,
    // which is today, it would be 0.
    EXPECT_EQ(kolom(vervallen, "DagenOud"), std::vector<Json>{Json(14)});
}

// The reminders due are counted from the open invoices alone, and the links paid this month
// read from the links: the same figures as the reminder list and a plain sum of the links.
TEST_F(Dashboard, RemindersDueAndThisMonthsPaidLinks) {
    bedrijf(1, "Eigen");
    bedrijf(2, "Ander");
    klant(1, "Bakker");
    klant(2, "Appel");
    std::vector<std::int64_t> handles;
    for (int i = 0; i < 12; ++i) {
        // One third is not yet due, one third fell due early in April and one third in January, so
        // that the distance to the due date varies along with the reminder level below.
        const std::string verval = i % 3 == 0 ? "2024-06-30" : i % 3 == 1 ? "2024-04-0" + std::to_string(1 + i % 9) : "2024-01-15";
        // Customer and company alternate together: an even i is customer 1 of company 1, an odd i
        // customer 2 of company 2. Number 5 gets status 4 and so is not open.
        handles.push_back(document("2024-01-0" + std::to_string(1 + i % 9), 10 + i,
                                   {{"VervalDatum", verval}, {"KlantID", 1 + i % 2}, {"CompanyID", 1 + i % 2},
                                    {"HerinneringSeverity", i % 4}, {"CardStatus", i == 5 ? 4 : 0}}));
    }
    // Far more than the 14.52 this invoice comes to (12 plus 21 %), so it is no longer open and no
    // reminder is due for it.
    betaling(handles[2], 1000, "2024-02-01");
    rij("cardsindemaak", {{"CardsHandle", handles[4]}, {"Sessie", "s1"}, {"Begonnen", "2024-05-01"}});
    // Of the four links, the first was paid on the last day of April and the last is not paid
    // although it has a payment date. This leaves "completed" 20.20 and "paid" 30.30 for May; both
    // statuses count as paid.
    const double bedragen[] = {10.1, 20.2, 30.3, 0.05};
    for (int i = 0; i < 4; ++i)
        rij("betaallinks", {{"CardsHandle", handles[static_cast<std::size_t>(i)]}, {"MollieID", "tr_" + std::to_string(i)},
                            {"Status", i == 3 ? "open" : i == 1 ? "completed" : "paid"}, {"Bedrag", bedragen[i]},
                            {"BetaaldOp", i == 0 ? "2024-04-30" : "2024-05-02"}});

    // The reminder list itself, for the same day, is the reference: the dashboard must arrive at
    // its number by its own shorter way.
    auto lijst = herinneringen_lijst(db(), *herinner_dag(VANDAAG));
    ASSERT_TRUE(lijst) << lijst.error();
    std::int64_t aan_de_beurt = 0;
    for (const auto& r : (*lijst)["rijen"]) aan_de_beurt += r["aanDeBeurt"] == true;
    // Without an invoice due the comparison below would hold as 0 = 0 and prove nothing.
    ASSERT_GT(aan_de_beurt, 0);
    Json a = dash();
    EXPECT_EQ(a["herinneringen"], aan_de_beurt);
    // All links count here, the open one and the one paid last month included.
    EXPECT_EQ(a["mollie"]["links"], 4);
    EXPECT_EQ(a["mollie"]["betaald"], 2) << "this month's paid links only";
    EXPECT_EQ(a["mollie"]["betaaldBedrag"], 20.2 + 30.3);
    Json eigen = dash({{"bedrijf", 1}});
    EXPECT_EQ(eigen["mollie"]["betaald"], 1) << "one paid link is of the other company";
    EXPECT_EQ(eigen["mollie"]["betaaldBedrag"], 30.3);
    EXPECT_EQ(eigen["herinneringen"], a["herinneringen"]) << "the reminders are of all companies";
}

// The years are found by stepping down the documents' date index a year at a time: the same
// years as reading every document, whatever their type and order.
TEST_F(Dashboard, TheYearsOfEveryCustomersDocumentOnceNewestFirst) {
    bedrijf(1, "Eigen");
    klant(0, "Zonder klant");
    klant(1, "Bakker");
    // Out of order on purpose, with 2022 and 2024 twice, and with the last day before and the
    // first day of the lower limit, 1900.
    for (const char* d : {"2024-06-15", "2019-07-07", "2024-01-01", "2022-02-02", "1999-01-01", "1900-01-01", "2031-02-03",
                          "2022-12-31", "1899-12-31"})
        document(d, 10);
    document("2026-03-01", 10, {{"CardType", 1}});
    document("2023-05-05", 10, {{"CardType", 4}});
    document("2025-05-05", 10, {{"KlantID", 0}});
    const Json jaren = dash()["jaren"];
    EXPECT_EQ(jaren.front(), 2031);
    EXPECT_TRUE(std::ranges::find(jaren, Json(2026)) != jaren.end()) << "a quote's year counts" << jaren;
    EXPECT_TRUE(std::ranges::find(jaren, Json(2025)) == jaren.end()) << "a document without customer does not";
    Json alle = Json::array();
    // The reference reads each document and lets DISTINCT remove the doubles. The limit is a text
    // comparison: "1900-01-01" is longer than "1900" and sorts after it, "1899-12-31" sorts before
    // it.
    auto s = db().prepare("SELECT DISTINCT CAST(substr(CardDatum, 1, 4) AS INTEGER) AS j FROM cards WHERE KlantID >= 1 "
                          "AND CardDatum >= '1900' ORDER BY j DESC");
    ASSERT_TRUE(s) << s.error();
    while (s->stap().value_or(false)) alle.push_back(s->geheel(0));
    // The whole list must match, so a year skipped while stepping down shows as well as one found
    // twice.
    EXPECT_EQ(jaren, alle);
}

// The invoice state is gathered once per call: the file's view read in table order, and only
// for the documents of the period, the open invoices and the scheduled ones. Every figure and
// every filter's list is the same as when the view is read as it is (a view of another form
// is), to the bit; open and scheduled documents of other years still count where they should,
// and unpaid ones that are not open nowhere.
TEST_F(Dashboard, TheInvoiceStateReadOnceGivesTheViewsFigures) {
    bedrijf(1, "Eigen");
    bedrijf(2, "Ander");
    klant(0, "Zonder klant");
    klant(1, "Bakker");
    klant(2, "Appel");
    const auto credit = document("2024-04-01", 80, {{"CardStatus", 4}});
    const auto oud = document("2022-03-01", 100, {{"VervalDatum", "2022-03-31"}});
    // 242 including VAT, of which 100.30 is paid in three parts, the last of them settled with a
    // credit note: partly paid is still open.
    const auto deels = document("2023-06-01", 200, {{"VervalDatum", "2023-07-01"}, {"KlantID", 2}});
    betaling(deels, 100, "2023-06-10");
    betaling(deels, 0.1, "2023-06-11");
    betaling(deels, 0.2, "2023-06-12", {{"CreditCardsHandle", credit}});
    const auto gepland = document("2023-01-10", 70, {{"CardStatus", 5}});
    const auto bijna = document("2024-02-01", 50);
    // Leaves half a cent of the 60.50, which must count as paid.
    betaling(bijna, 60.5 - 0.005, "2024-02-05");
    const auto drie = document("2024-03-01", 10, {{"VervalDatum", "2024-03-31"}});
    for (double b : {0.1, 0.2, 0.3}) betaling(drie, b, "2024-03-02");
    // A settlement with a credit note and without a date still lowers the open amount: 12.10 -
    // 0.60 - 1 = 10.50, the figure expected below.
    betaling(drie, 1, nullptr, {{"CreditCardsHandle", credit}});
    // Paid 29 more than its 121: an overpaid invoice must not turn up among the open ones with a
    // negative amount.
    const auto te_veel = document("2024-02-10", 100, {{"CompanyID", 2}});
    betaling(te_veel, 150, "2024-02-11");
    document("2024-04-02", 90, {{"CardType", 1}, {"CardStatus", 2}});
    document("2024-04-03", 15, {{"CardStatus", 17}});
    const auto aangemaand = document("2024-04-04", 40, {{"CardStatus", 10}, {"VervalDatum", "2024-05-04"}});
    betaling(aangemaand, 8, "2024-04-20");
    const auto betaald = document("2021-05-05", 30);
    betaling(betaald, 36.3, "2021-05-20");
    // Open by a cent, and open again after a refund: both outside the period.
    const auto cent = document("2022-05-01", 100);
    betaling(cent, 120.99, "2022-05-02");
    const auto terug = document("2022-06-01", 100);
    betaling(terug, 121, "2022-06-02");
    betaling(terug, -10, "2022-06-03");
    // Unpaid but never open, outside the period: credited, uncollectable, less than a cent left.
    document("2022-07-01", 100, {{"CardStatus", 4}});
    document("2022-07-02", 100, {{"CardStatus", 17}});
    const auto bijna_oud = document("2022-07-03", 100);
    betaling(bijna_oud, 121 - 0.007, "2022-07-04");
    const auto later = document("2025-01-01", 60, {{"CompanyID", 2}, {"KlantID", 2}, {"VervalDatum", "2025-01-31"}});
    document("2024-01-05", 25, {{"KlantID", 0}});
    document("2024-04-05", 5, {{"CardType", 3}});
    // Failed Peppol sends: of an open invoice and of a paid one.
    for (auto [h, id] : {std::pair{drie, "p1"}, std::pair{betaald, "p2"}}) {
        rij("peppolcards", {{"CardsHandle", h}, {"InvoiceID", id}, {"DateCreate", "2024-03-02T10:00:00"}});
        // The folder name has blanks around it and must still be recognised as failed.
        rij("peppolinvoices", {{"InvoiceID", id}, {"InvoiceFolder", " failed "}, {"DetailedStatus", "x"}});
    }

    // The answers are picked by position further on: 0 to 11 are the filters in this order, 12 to
    // 15 the questions per company, 16 and 17 the other periods. Add a new question at the end, or
    // those numbers shift.
    const std::vector<Json> vragen = [] {
        std::vector<Json> v;
        for (const char* f : {"alles", "facturen", "offertes", "credit", "concepten", "orders", "nietinbaar",
                              "openstaand", "vervallen", "ingepland", "betaallink", "peppolmislukt"})
            v.push_back({{"filter", f}});
        v.push_back({{"filter", "openstaand"}, {"bedrijf", 2}});
        v.push_back({{"bedrijf", 2}});
        v.push_back({{"filter", "ingepland"}, {"bedrijf", 1}});
        v.push_back({{"filter", "ingepland"}, {"bedrijf", 2}});
        v.push_back({{"van", "2023-01-01"}, {"tot", "2023-12-31"}});
        v.push_back({{"van", "2000-01-01"}, {"tot", "2030-12-31"}});
        return v;
    }();
    auto antwoorden = [&] {
        std::vector<Json> uit;
        for (const auto& v : vragen) {
            Json a = dash(v);
            // Taken out of both sets of answers, so that the comparison at the end does not look
            // at it.
            if (a.is_object()) a["documenten"].erase("ms");
            uit.push_back(std::move(a));
        }
        return uit;
    };
    const std::string view = waarde("SELECT sql FROM sqlite_master WHERE name = 'factuurstand'");
    // The replacement further on cuts off exactly this many characters. Were the view to begin
    // differently, it would damage the statement, so the test stops here.
    ASSERT_TRUE(view.starts_with("CREATE VIEW factuurstand AS\n")) << view;
    // Must be gathered before the view is replaced: these are the answers of the quick way, and
    // the later ones are held against them.
    const std::vector<Json> snel = antwoorden();

    const Json& alles = snel[0];
    ASSERT_TRUE(alles.is_object()) << alles;
    EXPECT_EQ(alles["tellers"]["openstaand"], 7) << "open invoices of every year";
    EXPECT_EQ(alles["tellers"]["ingepland"], 1) << "the scheduled one of last year";
    // The eight of 2024: the credited one, three sent invoices paid or not, one uncollectable, one
    // with status 10, and the documents of type 1 and type 3. The document of customer 0 is left
    // out.
    EXPECT_EQ(alles["tellers"]["alles"], 8) << "the period's documents with a customer";
    EXPECT_EQ(alles["werk"]["openstaandAantal"], 7);
    // Sorted, because the expected handles stand in the order in which the documents were made and
    // the list has its own order.
    std::vector<Json> open = kolom(snel[7], "CardsHandle");
    std::ranges::sort(open);
    EXPECT_EQ(open, (std::vector<Json>{oud, deels, drie, aangemaand, cent, terug, later}));
    EXPECT_EQ(kolom(snel[9], "CardsHandle"), std::vector<Json>{Json(gepland)});
    EXPECT_EQ(kolom(snel[12], "CardsHandle"), std::vector<Json>{Json(later)});
    const std::vector<Json> handles = kolom(alles, "CardsHandle");
    const auto i = static_cast<std::size_t>(std::ranges::find(handles, Json(bijna)) - handles.begin());
    EXPECT_EQ(kolom(alles, "IsBedragReedsVoldaan").at(i), 1) << "half a cent short is paid";
    const Json open_drie = kolom(alles, "OpenstaandBedrag").at(
        static_cast<std::size_t>(std::ranges::find(handles, Json(drie)) - handles.begin()));
    // Two sends failed, but only one counts: that of the invoice still open.
    EXPECT_EQ(alles["peppolUit"]["mislukt"], 1) << alles["peppolUit"];
    EXPECT_EQ(alles["peppolUit"]["bedrag"], open_drie) << "the open amount of the open one alone";
    EXPECT_DOUBLE_EQ(open_drie.get<double>(), 10.5);
    // All nineteen documents except the scheduled one and the one of customer 0.
    EXPECT_EQ(kolom(snel[17], "CardsHandle").size(), 17u) << "a wide period lists the paid one of 2021 too";
    // One company's figures: its own documents of the period and its own open and scheduled
    // invoices; the reminders still of every company.
    const Json& ander = snel[13];
    EXPECT_EQ(ander["tellers"]["alles"], 1) << ander["tellers"];
    // This is the invoice of 2025: open invoices count whatever the period, while the list below
    // has only the overpaid one of 2024.
    EXPECT_EQ(ander["tellers"]["openstaand"], 1);
    EXPECT_EQ(ander["werk"]["openstaandAantal"], 1);
    EXPECT_EQ(kolom(ander, "CardsHandle"), std::vector<Json>{Json(te_veel)});
    EXPECT_EQ(ander["herinneringen"], alles["herinneringen"]);
    EXPECT_EQ(kolom(snel[14], "CardsHandle"), std::vector<Json>{Json(gepland)});
    EXPECT_EQ(kolom(snel[15], "CardsHandle"), std::vector<Json>{});

    // The same view under a text of another form: read as it is.
    db().schema_vergrendelen(false);
    std::string anders = view;
    // Only the line break after AS becomes a space. The view means the same, but its text no
    // longer has the known beginning.
    anders.replace(0, std::string_view("CREATE VIEW factuurstand AS\n").size(), "CREATE VIEW factuurstand AS ");
    ASSERT_TRUE(db().exec("DROP VIEW factuurstand"));
    ASSERT_TRUE(db().exec(anders));
    const std::vector<Json> gewoon = antwoorden();
    // Compared without tolerance: a sum added up in another order, and so different in its last
    // bit, fails here.
    for (std::size_t k = 0; k < vragen.size(); ++k) EXPECT_EQ(snel[k], gewoon[k]) << vragen[k];
}

TEST_F(Dashboard, AtMostEightDebtorsLargestFirst) {
    bedrijf(1, "Eigen");
    for (int k = 1; k <= 10; ++k) {
        klant(k, "Klant " + std::to_string(k));
        document("2024-01-01", 10 * k, {{"KlantID", k}});
    }
    Json d = dash()["debiteuren"];
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(d[0]["klantId"], 10);
    // Customer k owes 10 * k plus VAT, so places one to eight are customers 10 down to 3, and 1
    // and 2 drop off.
    EXPECT_EQ(d[7]["klantId"], 3);
}

TEST_F(Dashboard, WindowsAroundTodayAndTheChart) {
    bedrijf(1, "Eigen");
    klant(1, "Bakker");
    document("2023-02-28", 1);
    document("2023-03-01", 10);
    document("2024-01-31", 100);
    document("2024-02-29", 1000);
    document("2022-12-31", 5);
    Json a = dash(Json::object(), "2024-02-29");
    ASSERT_TRUE(a.is_object()) << a;
    // A year back from 29 February has no such day. The window ends before 1 March 2023, so it
    // takes the 1 of 28 February and not the 10 of the day after.
    EXPECT_DOUBLE_EQ(a["omzet"]["vorigJaarTotNu"].get<double>(), 1) << "28 February, not 1 March";
    EXPECT_DOUBLE_EQ(a["omzet"]["vorigJaar"].get<double>(), 11);
    EXPECT_DOUBLE_EQ(a["omzet"]["vorigeMaand"].get<double>(), 100);
    EXPECT_DOUBLE_EQ(a["omzet"]["maand"].get<double>(), 1000);
    EXPECT_DOUBLE_EQ(a["maanden"][1]["omzet"].get<double>(), 1000);
    EXPECT_DOUBLE_EQ(a["maanden"][1]["vorigJaar"].get<double>(), 1);
    EXPECT_DOUBLE_EQ(a["maanden"][2]["vorigJaar"].get<double>(), 10);
    // With 2023 as chart year the comparison year is 2022, whose December holds the 5.
    EXPECT_DOUBLE_EQ(dash({{"grafiekjaar", 2023}})["maanden"][11]["vorigJaar"].get<double>(), 5);
    Json leeg = dash({{"van", "2024-06-01"}, {"tot", "2024-01-01"}});
    EXPECT_EQ(leeg["omzet"]["periodeAantal"], 0) << "van after tot: empty period, no message";
    EXPECT_EQ(leeg["tellers"]["alles"], 0);
}

// The statements that join the invoice state with its documents look each document up; a
// state table the planner takes for larger than the documents had it pass over all of them
// first, for a Bloom filter, in every such statement.
TEST_F(Dashboard, TheStateLooksUpItsDocuments) {
    bedrijf(1, "Eigen");
    klant(1, "Bakker");
    for (int i = 0; i < 60; ++i) document(fmt::format("2024-0{}-{:02}", 1 + i % 9, 1 + i % 28), 10 + i);
    db().schema_vergrendelen(false);
    // Gives the planner real row counts for the documents, against which it weighs the state
    // table.
    ASSERT_TRUE(db().exec("ANALYZE"));
    std::vector<std::string> gelezen;
    // SQLite calls the function as each statement starts, with the statement in p. A C callback
    // cannot capture, so the list travels along as the context pointer.
    sqlite3_trace_v2(
        db().ruw(), SQLITE_TRACE_STMT,
        [](unsigned, void* uit, void* p, void*) {
            // The text with the bound values filled in, so that it can be explained later without
            // binding anything. It belongs to the caller and must be released with sqlite3_free;
            // it is null when memory runs out.
            if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p))) {
                static_cast<std::vector<std::string>*>(uit)->push_back(sql);
                sqlite3_free(sql);
            }
            return 0;
        },
        &gelezen);
    const Json a = dash();
    // Tracing has to stop before the loop: the EXPLAIN statements run there would otherwise be
    // added to the very list being walked through.
    sqlite3_trace_v2(db().ruw(), 0, nullptr, nullptr);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["werk"]["openstaandAantal"], 60);
    int samen = 0;
    for (const auto& sql : gelezen) {
        // Leaves out whatever fills or clears the state, and the queries that do not touch it.
        if (!sql.starts_with("SELECT") || sql.find("dashboard_stand") == std::string::npos) continue;
        auto s = db().prepare("EXPLAIN QUERY PLAN " + sql);
        ASSERT_TRUE(s) << s.error();
        // A Bloom filter right after a pass over the state (s, or f in the reminders).
        std::string plan, vorige;
        bool filter = false;
        while (s->stap().value_or(false)) {
            // Column 3 of a query plan row is its description; the ones before it are numbers.
            const std::string regel = s->tekst(3);
            plan += regel + "\n";
            const bool over_stand = vorige.starts_with("SCAN s") || vorige.starts_with("SEARCH f ") || vorige == "SCAN f";
            filter = filter || (regel.starts_with("BLOOM FILTER") && over_stand);
            vorige = regel;
        }
        EXPECT_FALSE(filter) << sql << "\n" << plan;
        ++samen;
    }
    // Guards against an empty success: if the state table were renamed, no statement would be
    // examined and no filter ever found.
    EXPECT_GE(samen, 5) << "the open sums, the debtors, the counters, the list and the reminders";
}

// The turnover figures and the chart are added up from each day's turnover; they must be the
// plain sums over the documents, each window read on its own, to the cent: sub-cent amounts,
// credit notes, an amount left empty, every kind of document the turnover leaves out, and days
// on either edge of every window.
TEST_F(Dashboard, TurnoverFromTheDaysIsThePlainSumToTheCent) {
    bedrijf(1, "Eigen");
    bedrijf(2, "Ander");
    klant(0, "Zonder klant");
    klant(1, "Bakker");
    // The days stand in pairs on either side of the year and month limits, such as 31 December and
    // 1 January. The billion with one cent tests that a large sum does not lose the cent.
    const std::vector<std::pair<const char*, double>> dagen{
        {"2021-12-31", 7},        {"2022-12-31", 5},        {"2023-01-01", 10.004},  {"2023-01-01", 10.004},
        {"2023-02-28", 0.1},      {"2023-02-28", 0.2},      {"2023-03-01", 0.00999}, {"2023-05-31", 12.345},
        {"2023-06-01", 1.005},    {"2023-12-31", 99.99},    {"2024-01-01", 0.07},    {"2024-01-31", 33.333},
        {"2024-02-01", -0.01},    {"2024-02-29", 1000.1},   {"2024-02-29", 0.3},     {"2024-03-01", 2.675},
        {"2024-06-30", 1e9 + 0.01}, {"2024-07-01", 4.4},    {"2024-12-31", 0.015},   {"2025-01-01", 8}};
    for (const auto& [d, x] : dagen) document(d, x);
    const auto origineel = document("2024-02-10", 200, {{"CardStatus", 4}});
    document("2024-02-11", -200, {{"CardStatus", 4}, {"CardsHandleToOrigineel", origineel}});
    document("2024-02-12", -0.004, {{"CardStatus", 4}});
    // SUM passes over an empty amount, but the document still counts in the number of documents.
    document("2024-02-13", 0, {{"TotaalBedragExclBTW", nullptr}});
    document("2024-02-14", 50, {{"CardStatus", 5}});
    document("2024-02-15", 60, {{"CardType", 1}});
    document("2024-02-16", 70, {{"KlantID", 0}});
    document("2024-02-17", 80, {{"CompanyID", 2}});
    const auto maak = document("2024-02-18", 90);
    rij("cardsindemaak", {{"CardsHandle", maak}, {"Sessie", "s1"}, {"Begonnen", "2024-02-18"}});

    // The reference: one window summed straight from the documents. The end is exclusive unless
    // tot_erbij is set, and a negative company takes them all.
    const auto plain = [&](const std::string& van, const std::string& tot, bool tot_erbij, std::int64_t bedrijf) {
        auto s = db().prepare(
            "SELECT IFNULL(SUM(c.TotaalBedragExclBTW), 0), COUNT(*) FROM cards c WHERE c.CardType = 0 AND c.CardStatus "
            "<> 5 AND c.KlantID >= 1 AND (?3 < 0 OR c.CompanyID = ?3) AND NOT EXISTS (SELECT 1 FROM cardsindemaak m "
            "WHERE m.CardsHandle = c.CardsHandle) AND c.CardDatum >= ?1 AND (c.CardDatum < ?2 OR (?4 AND c.CardDatum = "
            "?2)) ORDER BY c.CardsHandle");
        EXPECT_TRUE(s);
        s->bind(1, van);
        s->bind(2, tot);
        s->bind(3, bedrijf);
        s->bind(4, tot_erbij ? 1 : 0);
        EXPECT_TRUE(s->stap());
        // Rounded once, after adding. The two amounts of 10.004 on 1 January 2023 give 20.008 and
        // so 20.01; rounded one by one they would give 20.00.
        return std::pair{decimaal_afronden(s->getal(0), 2), s->geheel(1)};
    };
    struct Geval {
        const char* vandaag;
        Json args;
        // ?5 .. ?11 of the windows: this year, next year, last year, a year ago tomorrow, this
        // month, next month, last month; the chart year.
        std::array<const char*, 7> vensters;
        std::int64_t grafiekjaar;
    };
    // Among them a leap day, a January whose last month lies in the previous year, a December
    // whose next month lies in the next, and a period of a single day for the second company.
    const std::vector<Geval> gevallen{
        {"2024-02-29", Json::object(),
         {"2024-01-01", "2025-01-01", "2023-01-01", "2023-03-01", "2024-02-01", "2024-03-01", "2024-01-01"}, 2024},
        {"2024-01-15", {{"van", "2023-06-01"}, {"tot", "2024-02-31"}, {"bedrijf", 1}},
         {"2024-01-01", "2025-01-01", "2023-01-01", "2023-01-16", "2024-01-01", "2024-02-01", "2023-12-01"}, 2023},
        {"2024-12-31", {{"van", "2000-01-01"}, {"tot", "2030-12-31"}, {"grafiekjaar", 2022}},
         {"2024-01-01", "2025-01-01", "2023-01-01", "2024-01-01", "2024-12-01", "2025-01-01", "2024-11-01"}, 2022},
        {"2024-06-30", {{"van", "2024-06-30"}, {"tot", "2024-06-30"}, {"bedrijf", 2}},
         {"2024-01-01", "2025-01-01", "2023-01-01", "2023-07-01", "2024-06-01", "2024-07-01", "2024-05-01"}, 2024},
    };
    for (const auto& g : gevallen) {
        Json a = dash(g.args, g.vandaag);
        ASSERT_TRUE(a.is_object()) << a;
        const std::int64_t b = a["bedrijf"];
        const auto& v = g.vensters;
        // Each window ends where the next begins: last year at the start of this year, last month
        // at the start of this month. Only the period of the arguments includes its last day.
        const std::vector<std::pair<const char*, std::pair<double, std::int64_t>>> verwacht{
            {"jaar", plain(v[0], v[1], false, b)},         {"vorigJaar", plain(v[2], v[0], false, b)},
            {"vorigJaarTotNu", plain(v[2], v[3], false, b)}, {"maand", plain(v[4], v[5], false, b)},
            {"vorigeMaand", plain(v[6], v[4], false, b)},    {"periode", plain(a["van"], a["tot"], true, b)}};
        for (const auto& [k, w] : verwacht) EXPECT_EQ(a["omzet"][k], w.first) << g.vandaag << " " << k;
        EXPECT_EQ(a["omzet"]["periodeAantal"], plain(a["van"], a["tot"], true, b).second) << g.vandaag;
        EXPECT_EQ(a["grafiekjaar"], g.grafiekjaar);
        for (int m = 1; m <= 12; ++m) {
            const auto maand = [&](std::int64_t jaar) {
                const std::string van = fmt::format("{:04}-{:02}-01", jaar, m);
                // December ends at 1 January of the year after; a month 13 would be no date.
                const std::string tot = m == 12 ? fmt::format("{:04}-01-01", jaar + 1) : fmt::format("{:04}-{:02}-01", jaar, m + 1);
                return plain(van, tot, false, b).first;
            };
            const Json& rij = a["maanden"][static_cast<std::size_t>(m - 1)];
            EXPECT_EQ(rij["omzet"], maand(g.grafiekjaar)) << g.vandaag << " " << m;
            EXPECT_EQ(rij["vorigJaar"], maand(g.grafiekjaar - 1)) << g.vandaag << " " << m;
        }
    }
    // The sub-cent amounts of one day add up before the cent is taken.
    EXPECT_EQ(dash({{"van", "2023-01-01"}, {"tot", "2023-01-01"}})["omzet"]["periode"], 20.01);
}

// The arm: the rights filters on a real dispatcher call (today from the clock, so the
// period is given).
const Json JAAR{{"van", "2024-01-01"}, {"tot", "2024-12-31"}};

// Adds a role and one active user to the fixture, because the rights filters depend on who is
// signed in and on whether there are users at all.
struct DashboardRechten : Dashboard {
    DashboardRechten() {
        bedrijf(1, "Eigen");
        klant(1, "Bakker");
        document("2024-01-01", 100);
        rij("rollen", {{"RolID", 7}, {"Naam", "Rol"}, {"Rechten", "{}"}});
        rij("gebruikers", {{"GebruikerID", 3}, {"Naam", "Piet"}, {"LoginNaam", "piet"}, {"RolID", 7},
                           {"Wachtwoord", "pbkdf2-sha256$x"}, {"Aangemaakt", "2024-01-01"}});
    }
    // The sign-in is registered under the file's path and the session, outside this object, so it
    // is withdrawn here. This runs before the base parts are destroyed, while staat and wie still
    // exist.
    ~DashboardRechten() override { aanmelding_zetten(staat->pad, wie.sessie, std::nullopt); }
    // Replaces the whole rights text of role 7, so a limit from an earlier call is gone, and signs
    // in as user 3, who has that role.
    void rechten(const std::string& r) {
        sql("UPDATE rollen SET Rechten = '" + r + "' WHERE RolID = 7");
        aanmelding_zetten(staat->pad, wie.sessie, SessieGebruiker{"Piet", 3});
    }
};

TEST_F(DashboardRechten, WithoutASignInEverySeparateFigureIsHidden) {
    Json a = vraag("dashboard", JAAR);
    ASSERT_TRUE(a.is_object()) << a;
    for (const char* k : {"bank", "uitgaven", "concepten", "peppol", "peppolUit", "omzet"})
        EXPECT_EQ(a[k], nullptr) << k;
    // A hidden count becomes 0 and a hidden list becomes empty, while the separate blocks above
    // become null; the keys themselves stay.
    EXPECT_EQ(a["werk"]["ingeplandAantal"], 0);
    EXPECT_EQ(a["maanden"], Json::array());
    EXPECT_EQ(a["geenOmzet"], true);
    EXPECT_EQ(a["debiteuren"], Json::array());
    EXPECT_EQ(a["documenten"]["rows"], Json::array());
    EXPECT_EQ(a["documenten"]["columns"].size(), 27u);

    // With no active user left nobody needs to sign in, and the same call without a sign-in shows
    // everything.
    sql("UPDATE gebruikers SET IsActief = 0");
    Json alles = vraag("dashboard", JAAR);
    EXPECT_FALSE(alles.contains("geenOmzet"));
    EXPECT_TRUE(alles["omzet"].is_object());
    EXPECT_EQ(alles["documenten"]["rows"].size(), 1u);
}

TEST_F(DashboardRechten, CustomersAndTurnoverRightsThinTheDocumentList) {
    rechten(R"({"omzet": false})");
    Json a = vraag("dashboard", JAAR);
    ASSERT_EQ(a["documenten"]["rows"].size(), 1u) << a;
    // Without the turnover right the row stays, with its customer, but its amounts are emptied.
    EXPECT_EQ(kolom(a, "TotaalBedragExclBTW"), std::vector<Json>{nullptr});
    EXPECT_EQ(kolom(a, "OpenstaandBedrag"), std::vector<Json>{nullptr});
    EXPECT_EQ(kolom(a, "Klant"), std::vector<Json>{"Bakker"});
    EXPECT_EQ(a["geenOmzet"], true);
    EXPECT_EQ(a["debiteuren"].size(), 1u);

    // Turnover is visible again here, as the new text no longer forbids it. Now the rows and
    // debtors go, because they name customers.
    rechten(R"({"onderdelen": {"klanten": 0}})");
    a = vraag("dashboard", JAAR);
    EXPECT_EQ(a["documenten"]["rows"], Json::array());
    EXPECT_EQ(a["debiteuren"], Json::array());
    EXPECT_EQ(a["werk"]["openstaand"], 0);
    // The number of open invoices names nobody and stays, although the amount beside it is set to
    // 0.
    EXPECT_EQ(a["werk"]["openstaandAantal"], 1);
    EXPECT_TRUE(a["omzet"].is_object());

    // A role without any entry forbids nothing: what is not mentioned is allowed.
    rechten("{}");
    a = vraag("dashboard", JAAR);
    EXPECT_EQ(kolom(a, "TotaalBedragExclBTW"), std::vector<Json>{100.0});
}

}  // namespace
}  // namespace vz::test
