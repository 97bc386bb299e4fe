// The PEPPOL overview: sendings and refused attempts with their newest state, resolved
// failures, the order, deleted invoices, and the rights filter behind the real dispatcher.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "peppol/peppol_sleutels.h"
#include "../gebruikers/omgeving.h"
#include "hulp.h"
#include "kern/jsontekst.h"
#include "peppol/overzicht.h"

namespace vz::test {
namespace {

constexpr const char* POGINGEN_TABEL =
    "CREATE TABLE IF NOT EXISTS peppolpogingen (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "CardsHandle INTEGER NOT NULL REFERENCES cards (CardsHandle) ON DELETE CASCADE, "
    "CompanyID INTEGER NOT NULL DEFAULT 0, Moment TEXT NOT NULL, Door TEXT NOT NULL DEFAULT '', "
    "Fout TEXT NOT NULL DEFAULT '')";

// Day numbers from 30 December 1899: 1 March 2024 is 45352.
constexpr double DAG = 45352;
constexpr double UUR = 1.0 / 24;

struct OverzichtDb : UblDb {
    // A sending at a day number (or a text moment) with its states, oldest first.
    void verzending(std::int64_t handle, const std::string& id, const Json& moment,
                    std::initializer_list<std::pair<std::string, std::string>> standen = {}) {
        t.rij("peppolcards", {{"CardsHandle", handle}, {"InvoiceID", id}, {"IsSendToBugTracker", 0},
                              {"DateCreate", moment}});
        for (const auto& [map, reden] : standen)
            t.rij("peppolinvoices", {{"CompanyID", 1},
                                     {"InvoiceID", id},
                                     {"InvoiceSender", "0106:12345678"},
                                     {"InvoiceRecipient", "0106:" + id},
                                     {"InvoiceDirection", "OUTGOING"},
                                     {"InvoiceFolder", map},
                                     {"InvoiceCreated", "2024-03-01"},
                                     {"InvoiceConfirmed", 0},
                                     {"DetailedStatus", reden}});
    }
    void poging(std::int64_t handle, const std::string& moment, const std::string& fout) {
        sql(POGINGEN_TABEL);
        t.rij("peppolpogingen", {{"CardsHandle", handle}, {"CompanyID", 1}, {"Moment", moment}, {"Door", "PC2"},
                                 {"Fout", fout}});
    }
    Json overzicht() {
        auto a = met_taal(NL, [&] { return peppol_overzicht(db, VoorgelezenSleutels{}); });
        EXPECT_TRUE(a) << (a ? "" : a.error());
        return a ? *a : Json();
    }
    // The outgoing rows by key.
    std::map<std::string, Json> uit() {
        std::map<std::string, Json> m;
        const Json a = overzicht();
        for (const auto& r : a["uit"]) m[r["sleutel"].get<std::string>()] = r;
        return m;
    }
};

TEST(PeppolOverzicht, NieuwsteStandEnOpgelost) {
    OverzichtDb d;
    for (int h = 1; h <= 4; ++h) d.eenvoudig(h);
    // 1: never answered. 2: FAILED at 10:00, then SENT at 11:00. 3: FAILED twice.
    // 4: the newest state row of a message counts (OUTBOX, then " failed ").
    d.verzending(1, "m1", DAG + 9 * UUR);
    d.verzending(2, "m2a", DAG + 10 * UUR, {{"FAILED", "Could not fetch metadata from SMP"}});
    d.verzending(2, "m2b", DAG + 11 * UUR, {{"OUTBOX", ""}, {"SENT", ""}});
    d.verzending(3, "m3a", DAG + 10 * UUR, {{"FAILED", "x"}});
    d.verzending(3, "m3b", DAG + 11 * UUR, {{"FAILED", "y"}});
    d.verzending(4, "m4", DAG + 12 * UUR, {{"OUTBOX", ""}, {" failed ", "laatste"}});
    auto a = d.overzicht();
    ASSERT_EQ(a["uit"].size(), 6u);

    struct Verwacht {
        std::string sleutel, map, reden, adres;
        bool opgelost;
    };
    std::map<std::string, Verwacht> per_bericht;
    for (const auto& r : a["uit"]) per_bericht[r["bericht"].get<std::string>()] = {
        r["sleutel"], r["map"], r["reden"], r["adres"], r["opgelost"]};
    const std::pair<std::string, Verwacht> gevallen[] = {
        {"m1", {"", "AANGEBODEN", "", "", false}},
        {"m2a", {"", "FAILED", "Could not fetch metadata from SMP", "0106:m2a", true}},
        {"m2b", {"", "SENT", "", "0106:m2b", false}},
        {"m3a", {"", "FAILED", "x", "0106:m3a", false}},
        {"m3b", {"", "FAILED", "y", "0106:m3b", false}},
        {"m4", {"", "FAILED", "laatste", "0106:m4", false}},
    };
    for (const auto& [bericht, v] : gevallen) {
        const auto& r = per_bericht.at(bericht);
        EXPECT_EQ(r.map, v.map) << bericht;
        EXPECT_EQ(r.reden, v.reden) << bericht;
        EXPECT_EQ(r.adres, v.adres) << bericht;
        EXPECT_EQ(r.opgelost, v.opgelost) << bericht;
    }
    // Newest first; the moment is the local date-time text of the day number.
    EXPECT_EQ(a["uit"][0]["bericht"], "m4");
    EXPECT_EQ(a["uit"][0]["moment"], "2024-03-01 12:00:00");
    EXPECT_EQ(a["uit"][0]["nummer"], "2024-4");
    EXPECT_EQ(a["uit"][0]["relatie"], "Klant BV");
    EXPECT_DOUBLE_EQ(a["uit"][0]["bedrag"].get<double>(), 121.0);
    EXPECT_EQ(a["uit"][0]["valuta"], "EUR");
    EXPECT_EQ(a["uit"][0]["bedrijfId"], 1);
    EXPECT_EQ(a["uit"][0]["soort"], "verzonden");
    EXPECT_EQ(a["bedrijven"], (Json::array({Json{{"id", 1}, {"naam", "Acme"}}})));
    EXPECT_EQ(a["ingesteld"], false);
    EXPECT_EQ(a["in"], Json::array());
}

TEST(PeppolOverzicht, PogingenVolgordeEnVerwijderdeFactuur) {
    OverzichtDb d;
    for (int h = 1; h <= 3; ++h) d.eenvoudig(h);
    // 1: refused, then sent: resolved. 2: refused twice: not. Equal times keep sendings first.
    d.poging(1, "2024-03-01 09:00:00.125", "PEPPOL (Peppyrus) nam de factuur niet aan (422): nee");
    d.verzending(1, "m1", "2024-03-01 10:00:00", {{"OUTBOX", ""}});
    d.poging(2, "2024-03-01 09:00:00.000", "eerste");
    d.poging(2, "2024-03-01 10:00:00.000", "tweede");
    d.poging(3, "2024-03-01 10:00:00", "even laat");

    auto a = d.overzicht();
    std::vector<std::string> volgorde;
    for (const auto& r : a["uit"]) volgorde.push_back(r["sleutel"]);
    EXPECT_EQ(volgorde, (std::vector<std::string>{"v1", "p3", "p4", "p1", "p2"}));
    auto m = d.uit();
    EXPECT_EQ(m["p1"]["map"], "GEWEIGERD");
    EXPECT_EQ(m["p1"]["soort"], "poging");
    EXPECT_EQ(m["p1"]["moment"], "2024-03-01 09:00:00");
    EXPECT_EQ(m["p1"]["door"], "PC2");
    EXPECT_EQ(m["p1"]["bericht"], "");
    EXPECT_EQ(m["p1"]["opgelost"], true);
    EXPECT_EQ(m["p2"]["opgelost"], false);
    EXPECT_EQ(m["p3"]["opgelost"], false);

    // Without peppolinvoices only the attempts are listed.
    d.sql("DROP TABLE peppolinvoices");
    EXPECT_EQ(d.overzicht()["uit"].size(), 4u);
}

TEST(PeppolOverzicht, VerwijderdeFactuurEnDoor) {
    OverzichtDb d;
    d.eenvoudig(1);
    d.eenvoudig(2);
    d.verzending(1, "m1", DAG + 10 * UUR, {{"SENT", ""}});
    d.verzending(2, "m2", "2024-03-01 11:00:00", {{"SENT", ""}});
    // The action log's entry of each sending, within a thousandth of a day.
    d.t.rij("cardactionlog", {{"CardsHandle", 1}, {"LoginUserID", 0}, {"Category", 11},
                              {"EventDate", DAG + 10 * UUR + 0.0005}, {"Omschrijving", "Aangeboden"},
                              {"ExtraInfo", ""}, {"Door", "Piet (PC1)"}});
    d.t.rij("cardactionlog", {{"CardsHandle", 2}, {"LoginUserID", 0}, {"Category", 11},
                              {"EventDate", DAG + 11 * UUR}, {"Omschrijving", "Aangeboden"},
                              {"ExtraInfo", ""}, {"Door", "Kees (PC2)"}});
    auto m = d.uit();
    EXPECT_EQ(m["v1"]["door"], "Piet (PC1)");
    // A text DateCreate cannot be matched with the log.
    EXPECT_EQ(m["v2"]["door"], "");
    EXPECT_EQ(m["v2"]["moment"], "2024-03-01 11:00:00");
    EXPECT_NEAR(m["v2"]["tijd"].get<double>(), DAG + 11 * UUR, 1e-9);

    // The peppolcards row outlives its invoice when the database does not cascade (older data).
    d.sql("PRAGMA foreign_keys = OFF; DELETE FROM cards WHERE CardsHandle = 1; PRAGMA foreign_keys = ON;");
    m = d.uit();
    ASSERT_TRUE(m.contains("v1"));
    EXPECT_EQ(m["v1"]["bestaat"], false);
    EXPECT_EQ(m["v1"]["nummer"], "");
    EXPECT_EQ(m["v1"]["relatie"], "");
    EXPECT_TRUE(m["v1"]["bedrag"].is_null());
    EXPECT_TRUE(m["v1"]["bedrijfId"].is_null());
    EXPECT_EQ(m["v1"]["cardsHandle"], 1);
}

// The moment of a sending is the day number's date and time, or a text moment as datetime()
// writes it, and its day number that of julianday(): in both answers, whatever form the text
// has.
TEST(PeppolOverzicht, MomentZoalsDatetimeHemGeeft) {
    OverzichtDb d;
    d.eenvoudig(1);
    const Json momenten[] = {DAG + 10 * UUR, 45353, "2024-03-01 11:00:00", "2024-03-01 11:00:00.5",
                             "2024-03-01T11:00:00", "2024-03-01", "2024-03-01 11:00", "2024-02-30 10:00:00",
                             "2024-03-01 24:00:00", " 2024-03-01 11:00:00", "gisteren", ""};
    for (std::size_t i = 0; i < std::size(momenten); ++i) d.verzending(1, "m" + std::to_string(i), momenten[i]);
    d.sql("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) VALUES "
          "(1, 'blob', 0, CAST('2024-03-01 11:00:00' AS BLOB))");
    // Days of every century's kind (leap or not, the calendar's first years, the last day),
    // at the first, a middle and the last second.
    for (const char* jaar : {"0000", "0001", "0099", "0100", "0400", "1582", "1899", "1900", "1970", "2000", "2024", "9999"})
        for (const char* dag : {"01-01", "02-28", "02-29", "03-01", "12-31"})
            for (const char* tijd : {"00:00:00", "12:34:56", "23:59:59"})
                d.verzending(1, "d", std::string(jaar) + "-" + dag + " " + tijd);
    auto s = d.db.prepare(
        "SELECT UniquePK, IFNULL(datetime(CASE WHEN typeof(DateCreate) IN ('integer', 'real') THEN DateCreate + "
        "2415018.5 ELSE DateCreate END), ''), CASE WHEN typeof(DateCreate) IN ('integer', 'real') THEN DateCreate "
        "ELSE julianday(DateCreate) - 2415018.5 END FROM peppolcards");
    ASSERT_TRUE(s) << s.error();
    std::map<std::string, std::string> verwacht;
    std::map<std::string, Json> dagnummers;
    while (*s->stap()) {
        verwacht["v" + std::to_string(s->geheel(0))] = s->tekst(1);
        dagnummers["v" + std::to_string(s->geheel(0))] =
            s->is_null(2) ? Json(nullptr) : s->soort(2) == Kolomsoort::geheel ? Json(s->geheel(2)) : Json(s->getal(2));
    }
    ASSERT_EQ(verwacht.size(), std::size(momenten) + 1 + 12 * 5 * 3);
    auto boom = d.uit();
    const Sleutelbos bos{SleutelbosSoort::bestand};
    auto geschreven = met_taal(NL, [&] { return peppol_overzicht_geschreven(d.db, *peppol_sleutels_voorlezen(d.db, bos)); });
    ASSERT_TRUE(geschreven) << geschreven.error();
    const Json tekst = Json::parse(json_schrijven(*geschreven));
    ASSERT_EQ(tekst["uit"].size(), verwacht.size());
    for (const auto& r : tekst["uit"]) {
        const std::string sleutel = r["sleutel"];
        EXPECT_EQ(r["moment"], verwacht.at(sleutel)) << sleutel;
        EXPECT_EQ(boom.at(sleutel)["moment"], verwacht.at(sleutel)) << sleutel;
        // The day number to the bit, as an integer where it is stored as one.
        EXPECT_EQ(r["tijd"], dagnummers.at(sleutel)) << sleutel << " " << verwacht.at(sleutel);
        EXPECT_EQ(r["tijd"].is_number_integer(), dagnummers.at(sleutel).is_number_integer()) << sleutel;
        EXPECT_EQ(boom.at(sleutel)["tijd"], dagnummers.at(sleutel)) << sleutel;
    }
}

// The written answer is the text of the tree, byte for byte: over texts with quotes, control
// characters, non-ASCII and invalid UTF-8, NULLs of a deleted invoice, negative, large and
// inexact amounts, integer and real day numbers, attempts beside sendings, hidden lists and
// an empty administration.
TEST(PeppolOverzicht, GeschrevenAntwoordIsDeTekstVanDeBoom) {
    auto vergelijk = [](Db& db, const char* geval) {
        const Sleutelbos bos{SleutelbosSoort::bestand};
        auto boom = met_taal(NL, [&] { return peppol_overzicht(db, *peppol_sleutels_voorlezen(db, bos)); });
        ASSERT_TRUE(boom) << geval << boom.error();
        const PeppolVerborgen gevallen[] = {{}, {true, false}, {false, true}, {true, true}};
        for (const auto& v : gevallen) {
            auto geschreven = met_taal(NL, [&] { return peppol_overzicht_geschreven(db, *peppol_sleutels_voorlezen(db, bos), v); });
            ASSERT_TRUE(geschreven) << geval << geschreven.error();
            ASSERT_NE(geschreven_json(*geschreven), nullptr) << geval;
            // The tree as the rights filter leaves it with these lists hidden.
            auto zonder = [](const char* gebied) { return rechten_lezen(false, {{"onderdelen", {{gebied, 0}}}}); };
            Json verwacht = *boom;
            if (v.uit) verwacht = peppol_overzicht_filteren(true, zonder("klanten"), verwacht);
            if (v.in) verwacht = peppol_overzicht_filteren(true, zonder("uitgaven"), verwacht);
            EXPECT_EQ(json_schrijven(*geschreven), verwacht.dump(-1, ' ', false, Json::error_handler_t::replace))
                << geval << " uit " << v.uit << " in " << v.in;
        }
    };
    {
        OverzichtDb leeg;
        vergelijk(leeg.db, "leeg");
    }
    OverzichtDb d;
    for (int h = 1; h <= 4; ++h) d.eenvoudig(h);
    d.verzending(1, "m\"1\\", DAG + 9 * UUR, {{"FAILED", "tab\tlijn\nnul" + std::string(1, '\x01') + "\x1f\x7f"}});
    d.verzending(1, "m1b", 45353, {{"SENT", ""}});  // an integer day number
    d.verzending(2, "m2", "2024-03-01 11:00:00.5", {{"OUTBOX", "Müller — 東京 😀"}});
    d.verzending(3, "m3", DAG + 0.1 + 0.2);
    d.verzending(4, "m4", DAG + 12 * UUR, {{"FAILED", "weg"}});
    d.poging(2, "2024-03-01 08:00:00.000", "niet \"aangenomen\"");
    d.poging(4, "2024-03-01 13:00:00", "later");
    d.t.rij("cardactionlog", {{"CardsHandle", 1}, {"LoginUserID", 0}, {"Category", 11},
                              {"EventDate", DAG + 9 * UUR}, {"Omschrijving", "Aangeboden"},
                              {"ExtraInfo", ""}, {"Door", "Piet \"P\" (PC1)"}});
    d.sql("UPDATE cards SET TotaalBedragInclBTW = -123456789.125 WHERE CardsHandle = 1;"
          "UPDATE cards SET TotaalBedragInclBTW = 1e21, FullCardID = 'F\"2\"\\' WHERE CardsHandle = 2;"
          "UPDATE cards SET TotaalBedragInclBTW = 0.1 + 0.2, Valuta = 'US\"D', CompanyID = NULL WHERE CardsHandle = 3;"
          "UPDATE klanten SET Bedrijfsnaam = CAST(X'436166E920C328' AS TEXT) || char(8);"
          "UPDATE peppolpogingen SET Fout = Fout || CAST(X'FF' AS TEXT) WHERE CardsHandle = 2;"
          "PRAGMA foreign_keys = OFF; DELETE FROM cards WHERE CardsHandle = 4; PRAGMA foreign_keys = ON;");
    vergelijk(d.db, "randgevallen");
    // The edge cases are there: the deleted invoice's NULLs, the resolved failure.
    auto m = d.uit();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_TRUE(m["v5"]["bedrag"].is_null());
    EXPECT_EQ(m["v1"]["opgelost"], true);
    EXPECT_TRUE(m["v4"]["bedrijfId"].is_null());
    EXPECT_TRUE(m["v5"]["bedrijfId"].is_null());
}

// The first screenful is the head of the whole list, row for row and with its `opgelost`, also
// where rows share their time (sendings before attempts, each in their order), where a later
// sending of the same invoice resolves a failure and an older one does not, and for text
// moments, missing times and a deleted invoice; its totals count the whole list's rows and its
// unresolved failures.
TEST(PeppolOverzicht, EersteSchermIsDeKopVanDeHeleLijst) {
    OverzichtDb d;
    for (int h = 1; h <= 6; ++h) d.eenvoudig(h);
    d.verzending(1, "a1", DAG + 9 * UUR, {{"FAILED", "x"}});
    d.verzending(1, "a2", DAG - 30, {{"SENT", ""}});       // older: resolves nothing
    d.verzending(2, "b1", DAG + 10 * UUR, {{"FAILED", "y"}});
    d.verzending(2, "b2", DAG + 40, {{"SENT", ""}});       // much later: resolves b1
    d.verzending(3, "c1", DAG + 10 * UUR, {{"OUTBOX", ""}});  // the same time as b1
    d.verzending(3, "c2", "2024-03-01 10:00:00", {{"FAILED", "tekst"}});  // the same time, as text
    d.verzending(4, "d1", "gisteren");                       // no time
    d.verzending(4, "d2", 45353);                            // an integer day number
    d.verzending(5, "e1", DAG + 2, {{"FAILED", "weg"}});
    d.verzending(6, "f1", "2024-03-01T10:00:00.000", {{"SENT", ""}});  // the same time in another form
    d.poging(3, "2024-03-01 10:00:00", "zelfde tijd");
    d.poging(6, "2024-03-01 10:00:00.000", "ook");
    d.poging(6, "2024-02-01 08:00:00", "ouder");
    d.poging(2, "2024-01-01 08:00:00", "opgelost door b2");
    d.poging(1, "niet te lezen", "geen tijd");
    d.sql("PRAGMA foreign_keys = OFF; DELETE FROM cards WHERE CardsHandle = 5; PRAGMA foreign_keys = ON;");
    const Sleutelbos bos{SleutelbosSoort::bestand};
    auto lees = [&](std::optional<std::int64_t> eerste, bool totalen) {
        auto a = met_taal(NL, [&] { return peppol_overzicht_geschreven(d.db, *peppol_sleutels_voorlezen(d.db, bos), {}, eerste, totalen); });
        EXPECT_TRUE(a) << (a ? "" : a.error());
        return a ? Json::parse(json_schrijven(*a)) : Json();
    };
    const Json heel = lees(std::nullopt, false);
    const std::size_t n = heel["uit"].size();
    ASSERT_EQ(n, 15u);
    std::int64_t mislukt = 0;
    for (const auto& r : heel["uit"])
        if ((r["map"] == "FAILED" || r["map"] == "GEWEIGERD") && !r["opgelost"].get<bool>()) ++mislukt;
    for (std::size_t eerste = 0; eerste <= n + 2; ++eerste) {
        SCOPED_TRACE(eerste);
        const Json deel = lees(static_cast<std::int64_t>(eerste), true);
        ASSERT_EQ(deel["uit"].size(), std::min(eerste, n));
        for (std::size_t i = 0; i < deel["uit"].size(); ++i) EXPECT_EQ(deel["uit"][i].dump(), heel["uit"][i].dump()) << i;
        EXPECT_EQ(deel["uitTotalen"], (Json{{"aantal", n}, {"mislukt", mislukt}}));
        for (const char* sleutel : {"bedrijven", "in", "ingesteld"}) EXPECT_EQ(deel[sleutel], heel[sleutel]) << sleutel;
        EXPECT_FALSE(lees(static_cast<std::int64_t>(eerste), false).contains("uitTotalen"));
    }
    EXPECT_GT(mislukt, 0);
    // Only attempts, or nothing at all.
    d.sql("DROP TABLE peppolinvoices");
    const Json pogingen = lees(std::nullopt, false);
    const Json kop = lees(2, true);
    ASSERT_EQ(kop["uit"].size(), 2u);
    EXPECT_EQ(kop["uit"][0], pogingen["uit"][0]);
    EXPECT_EQ(kop["uit"][1], pogingen["uit"][1]);
    EXPECT_EQ(kop["uitTotalen"]["aantal"], pogingen["uit"].size());
    d.sql("DROP TABLE peppolpogingen");
    EXPECT_EQ(lees(5, true)["uitTotalen"], (Json{{"aantal", 0}, {"mislukt", 0}}));
}

// Behind the real dispatcher: a role without customers sees no outgoing rows, one without
// expenses no incoming ones; without users everything passes.
TEST(PeppolOverzicht, RechtenFilter) {
    toets::Omgeving o;
    registreer_peppol_overzicht(o.arms);
    auto vrij = o.vraag("peppol_overzicht");
    ASSERT_TRUE(vrij) << vrij.error();
    EXPECT_FALSE(vrij->contains("uitVerborgen"));
    EXPECT_FALSE(vrij->contains("inVerborgen"));

    o.gebruiker("baas");
    const auto rol = o.rol("Boekhouder", R"({"onderdelen": {"klanten": 0, "uitgaven": 2, "peppol": 1}})");
    o.gebruiker("boek", rol);
    const Aanroeper wie{"sessie-boek", "PC3"};
    ASSERT_TRUE(o.aanmelden("boek", wie));
    auto a = o.vraag("peppol_overzicht", Json::object(), wie);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ((*a)["uit"], Json::array());
    EXPECT_EQ((*a)["uitVerborgen"], true);
    EXPECT_FALSE(a->contains("inVerborgen"));
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// Three correlated lookups per sending: each must go through an index, not a scan.
TEST(PeppolOverzicht, SubqueriesGebruikenIndexen) {
    OverzichtDb d;
    auto s = d.db.prepare("EXPLAIN QUERY PLAN " + peppol_verzendingen_sql(d.db));
    ASSERT_TRUE(s) << s.error();
    std::string plan;
    for (;;) {
        auto r = s->stap();
        ASSERT_TRUE(r) << r.error();
        if (!*r) break;
        plan += s->tekst(3) + "\n";
    }
    EXPECT_NE(plan.find("INDEX peppolinvoices_invid"), std::string::npos) << plan;
    EXPECT_NE(plan.find("USING INDEX cardactionlog_card"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN pi"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN p2"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN a"), std::string::npos) << plan;
}

}  // namespace
}  // namespace vz::test
