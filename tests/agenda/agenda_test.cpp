// The agenda view on a new database: the period, series with their changed and deleted
// occurrences, other resources, due dates and birthdays.
#include <sqlite3.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "agenda/agenda.h"
#include "agenda/dagnummer.h"
#include "agenda_db.h"
#include "schemavrij.h"

namespace vz {
namespace {

const std::int64_t VAN = ole_dagnummer(2026, 12, 14), TOT = ole_dagnummer(2026, 12, 20);
const Json WEEK{{"van", "2026-12-14T23:59"}, {"tot", "2026-12-20"}};

class AgendaView : public ::testing::Test {
protected:
    test::AgendaDb d;
    Json ok(const Json& args, std::int64_t vandaag = VAN + 2) {
        auto r = agenda_op(d.db, args, vandaag);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error());
        return r.value_or(Json());
    }
    // The appointment items as "titel index start" lines, in the reply's order.
    static std::vector<std::string> afspraken(const Json& a) {
        std::vector<std::string> uit;
        for (const Json& i : a["items"])
            if (i["agenda"] == "afspraken")
                uit.push_back(i["titel"].get<std::string>() + " " + (i["index"].is_null() ? "-" : i["index"].dump()) + " " +
                              i["start"].get<std::string>());
        return uit;
    }
    void schakel(bool vervaldata, bool verjaardagen) {
        ASSERT_TRUE(d.db.uitvoeren("UPDATE agendainstellingen SET VervaldataTonen = ?1, VerjaardagenTonen = ?2", vervaldata,
                                   verjaardagen));
    }
};

TEST_F(AgendaView, Periode) {
    auto fout = [&](const Json& args) {
        auto r = agenda_op(d.db, args, VAN);
        return r ? std::string("gelukt") : r.error();
    };
    EXPECT_EQ(fout(Json::object()), "Agenda: van ontbreekt");
    EXPECT_EQ(fout({{"van", "14-12-2026"}, {"tot", "2026-12-20"}}), "Agenda: van ontbreekt");
    EXPECT_EQ(fout({{"van", "2026-12-14"}, {"tot", 46376}}), "Agenda: tot ontbreekt");
    EXPECT_EQ(fout({{"van", "2026-12-14"}, {"tot", "2026-12-13"}}), "Agenda: periode te lang");
    EXPECT_EQ(fout({{"van", "2026-01-01"}, {"tot", "2027-02-06"}}), "Agenda: periode te lang");  // 401 days on
    EXPECT_EQ(fout({{"van", "2026-01-01"}, {"tot", "2027-02-05"}}), "gelukt");                   // 400
    EXPECT_EQ(fout({{"van", "2026-12-14"}, {"tot", "2026-12-14"}}), "gelukt");
    const Json leeg = ok(WEEK);
    EXPECT_EQ(leeg["van"], "2026-12-14");
    EXPECT_EQ(leeg["tot"], "2026-12-20");
    EXPECT_EQ(leeg["items"], Json::array());
    EXPECT_EQ(leeg["labels"].size(), 10u);
    EXPECT_EQ(leeg["agendas"], (Json{{"vervaldata", true}, {"verjaardagen", false}}));
}

TEST_F(AgendaView, ReeksMetUitzonderingen) {
    // Every day at 09:00 from 10 December: numbers 4 to 10 fall in the week.
    const double start = ole_dagnummer(2026, 12, 10) + 0.375;
    const std::int64_t reeks = d.afspraak({{"titel", "Dagstart"}, {"start", start}, {"eind", start + 0.25}, {"label", 3},
                                           {"herhaling", {{"dagsoort", 1}}}});
    auto uitzondering = [&](std::int64_t soort, std::int64_t index, double begin, Json extra = Json::object()) {
        Json w{{"titel", "Los " + std::to_string(index)}, {"soort", soort}, {"ouder", reeks}, {"index", index},
               {"start", begin}, {"eind", begin + 0.25}};
        w.update(extra);
        d.afspraak(w);
    };
    uitzondering(4, 5, TOT + 3.5);                     // moved out of the week: its number is hidden
    uitzondering(4, 20, VAN + 2.6);                    // moved into it: shown once, at its place
    uitzondering(3, 7, VAN + 3.375);                   // deleted
    uitzondering(3, 8, VAN + 4.375, {{"bron", "Kamer 2"}});   // another calendar's: hides nothing
    uitzondering(4, 9, VAN + 1.5, {{"resource", "res12"}});  // nor does another resource's
    d.afspraak({{"titel", "Los 30"}, {"soort", 4}, {"ouder", reeks}, {"index", 30}, {"start", VAN - 0.5},
                {"eind", static_cast<double>(VAN)}});  // ends at midnight before the week: not shown, but hides 30
    d.afspraak({{"titel", "Tot middernacht"}, {"start", VAN - 0.5}, {"eind", static_cast<double>(VAN)}});
    d.afspraak({{"titel", "Na de week"}, {"start", static_cast<double>(TOT + 1)}});
    d.afspraak({{"titel", "Ander"}, {"start", VAN + 1.5}, {"resource", "12"}});

    const Json a = ok(WEEK);
    EXPECT_EQ(afspraken(a), (std::vector<std::string>{
                                "Los 20 20 2026-12-16T14:24", "Tot middernacht - 2026-12-13T12:00",
                                "Dagstart 4 2026-12-14T09:00", "Dagstart 6 2026-12-16T09:00", "Dagstart 8 2026-12-18T09:00",
                                "Dagstart 9 2026-12-19T09:00", "Dagstart 10 2026-12-20T09:00"}))
        << a.dump(1);
    for (const Json& i : a["items"]) {
        if (i["titel"] == "Los 20") {
            EXPECT_EQ(i["soort"], 4);
            EXPECT_EQ(i["ouder"], reeks);
            EXPECT_EQ(i["herhaling"], nullptr);
        } else if (i["titel"] == "Dagstart") {
            EXPECT_EQ(i["soort"], 1);
            EXPECT_EQ(i["id"], reeks);
            EXPECT_EQ(i["kleur"], "#a4de64");
            EXPECT_EQ(i["herhaling"], "Elke dag");
            EXPECT_EQ(i["eind"].get<std::string>().substr(11), "15:00");
        }
    }
}

TEST_F(AgendaView, VervaldataEnVerjaardagen) {
    d.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Acme BV"}, {"VolledigeNaam", "Piet Acme"}, {"GeboorteDatum", "2000-02-29"}});
    d.rij("klanten", {{"KlantID", 2}, {"Bedrijfsnaam", ""}, {"VolledigeNaam", "Jan"}, {"GeboorteDatum", "1900-01-02"}});
    d.rij("klanten", {{"KlantID", 3}, {"Bedrijfsnaam", "Nieuw"}, {"VolledigeNaam", ""}, {"GeboorteDatum", "2026-12-15"}});
    d.rij("klanten", {{"KlantID", 4}, {"Bedrijfsnaam", ""}, {"VolledigeNaam", "Oud"}, {"GeboorteDatum", "1990-01-02"}});
    auto kaart = [&](std::int64_t h, std::int64_t soort, std::int64_t status, const char* verval, double incl) {
        d.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardID", 100 + h}, {"FullCardID", h == 4 ? "" : "F" + std::to_string(h)},
                        {"CardType", soort}, {"CardStatus", status}, {"KlantID", 1}, {"VervalDatum", verval},
                        {"TotaalBedragInclBTW", incl}, {"Valuta", "EUR"}});
    };
    kaart(1, 0, 3, "2026-12-20", 121);         // due on the last day, part paid
    kaart(2, 0, 3, "2026-12-21", 50);          // the day after
    kaart(3, 0, 3, "2026-12-15", 80);          // paid
    kaart(4, 1, 2, "2026-12-14", 300);         // an offered quote, numbered by its CardID
    kaart(5, 1, 3, "2026-12-14", 300);         // an accepted quote
    kaart(6, 0, 17, "2026-12-15", 70);         // uncollectible
    kaart(7, 0, 3, "2026-12-15", 60);          // still being made
    d.rij("cardpayments", {{"CardsHandle", 1}, {"BedragVoldaan", 21}, {"DatumVoldaan", "2026-12-01"}});
    d.rij("cardpayments", {{"CardsHandle", 3}, {"BedragVoldaan", 80}, {"DatumVoldaan", "2026-12-01"}});
    d.rij("cardsindemaak", {{"CardsHandle", 7}, {"Sessie", "s1"}, {"Begonnen", "2026-12-15"}});

    const Json a = ok(WEEK, VAN + 2);
    std::map<std::int64_t, Json> verval;
    for (const Json& i : a["items"]) verval[i["cardsHandle"]] = i;
    ASSERT_EQ(verval.size(), 2u) << a.dump(1);
    EXPECT_EQ(verval[1], (Json{{"agenda", "vervaldata"}, {"cardsHandle", 1}, {"cardType", 0}, {"klantId", 1},
                               {"titel", "Factuur F1"}, {"nummer", "F1"}, {"klant", "Acme BV"}, {"bedrag", 100.0},
                               {"valuta", "EUR"}, {"start", "2026-12-20T00:00"}, {"heleDag", true}, {"verlopen", false}}));
    EXPECT_EQ(verval[4]["titel"], "Offerte 104");
    EXPECT_EQ(verval[4]["bedrag"], 300.0);
    EXPECT_EQ(verval[4]["verlopen"], true);
    // The items come in no particular order (the screen sorts them): the invoice by its handle.
    const Json de = *met_taal(DE, [&] { return agenda_op(d.db, WEEK, VAN); });
    const auto rechnung = std::find_if(de["items"].begin(), de["items"].end(),
                                       [](const Json& i) { return i.value("cardsHandle", Json()) == 1; });
    ASSERT_NE(rechnung, de["items"].end()) << de.dump(1);
    EXPECT_EQ((*rechnung)["titel"].get<std::string>().substr(0, 3), "Rec");

    schakel(false, true);
    const Json feb = ok({{"van", "2027-02-20"}, {"tot", "2028-03-01"}});
    std::vector<std::string> jarig;
    for (const Json& i : feb["items"]) jarig.push_back(i["titel"].get<std::string>() + " " + i["start"].get<std::string>() + " " + i["leeftijd"].dump());
    EXPECT_EQ(jarig, (std::vector<std::string>{"Piet Acme 2027-02-28T00:00 27", "Piet Acme 2028-02-29T00:00 28",
                                               "Nieuw 2027-12-15T00:00 1", "Oud 2028-01-02T00:00 38"}));
    EXPECT_EQ(feb["items"][0]["geboren"], "2000-02-29");
    // Not in the year of birth; across New Year with the age of the new year.
    const Json dec = ok({{"van", "2026-12-01"}, {"tot", "2027-01-07"}});
    ASSERT_EQ(dec["items"].size(), 1u);
    EXPECT_EQ(dec["items"][0]["start"], "2027-01-02T00:00");
    EXPECT_EQ(dec["items"][0]["leeftijd"], 37);

    schakel(false, false);
    const Json uit = ok(WEEK);
    EXPECT_EQ(uit["agendas"], (Json{{"vervaldata", false}, {"verjaardagen", false}}));
    EXPECT_EQ(uit["items"], Json::array());
}

// The file's customer names and document numbers are never NULL (NOT NULL columns), but an
// older or damaged file could hold one: a row of such texts still shows, with the texts empty.
// Views of those names in the temporary schema, which unqualified names in the view's queries
// reach first, stand in for such a file; the invoice's open amount is read from the file's own
// tables as before.
TEST_F(AgendaView, OntbrekendeNaamOfNummerIsLeeg) {
    d.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Acme BV"}, {"VolledigeNaam", "Piet"}, {"GeboorteDatum", "1980-12-16"}});
    for (const auto& [h, soort, status] : {std::tuple{1, 0, 3}, std::tuple{4, 1, 2}})
        d.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"CardID", 100 + h}, {"FullCardID", "F" + std::to_string(h)},
                        {"CardType", soort}, {"CardStatus", status}, {"KlantID", 1}, {"VervalDatum", "2026-12-17"},
                        {"TotaalBedragInclBTW", 121}, {"Valuta", "EUR"}});
    schakel(true, true);
    auto sql = [&](const std::string& q) {
        auto r = test::schema_sql(d.db, q);
        ASSERT_TRUE(r) << q << ": " << r.error();
    };
    sql("CREATE TEMP VIEW klanten AS SELECT KlantID, NULL AS Bedrijfsnaam, NULL AS VolledigeNaam, GeboorteDatum FROM "
        "main.klanten");
    sql("CREATE TEMP VIEW cards AS SELECT CardsHandle, CardType, NULL AS FullCardID, NULL AS CardID, CardStatus, KlantID, "
        "VervalDatum, TotaalBedragInclBTW, Valuta FROM main.cards");
    const Json a = ok(WEEK);
    std::vector<std::string> gezien;
    for (const Json& i : a["items"])
        gezien.push_back(i["agenda"].get<std::string>() + "|" + i["titel"].get<std::string>() + "|" +
                         i.value("nummer", std::string("-")) + "|" + i.value("klant", std::string("-")) + "|" +
                         i.value("bedrag", Json(0)).dump());
    std::sort(gezien.begin(), gezien.end());
    EXPECT_EQ(gezien, (std::vector<std::string>{"verjaardagen||-|-|0", "vervaldata|Factuur |||121.0",
                                                "vervaldata|Offerte |||121.0"}))
        << a.dump(1);
}

// The due dates are found through the index on VervalDatum and each customer by its key, and
// an invoice's open amount is read from the view with both keys bound, so that SQLite takes
// them into the view's grouping instead of grouping every document first.
TEST_F(AgendaView, VervaldatumPlanGebruiktDeIndexen) {
    d.rij("klanten", {{"KlantID", 1}, {"Bedrijfsnaam", "Acme BV"}});
    d.rij("cards", {{"CardsHandle", 1}, {"MasterID", 1}, {"CardID", 101}, {"FullCardID", "F1"}, {"CardType", 0},
                    {"CardStatus", 3}, {"KlantID", 1}, {"VervalDatum", "2026-12-17"}, {"TotaalBedragInclBTW", 121}});
    // The statements the view runs, as SQLite saw them.
    std::vector<std::string> gelopen;
    sqlite3_trace_v2(
        d.db.ruw(), SQLITE_TRACE_STMT,
        [](unsigned, void* c, void* p, void*) {
            static_cast<std::vector<std::string>*>(c)->push_back(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
            return 0;
        },
        &gelopen);
    const Json a = ok(WEEK);
    sqlite3_trace_v2(d.db.ruw(), 0, nullptr, nullptr);
    ASSERT_EQ(a["items"].size(), 1u) << a.dump(1);
    auto plan = [&](const std::string& bevat) {
        auto it = std::find_if(gelopen.begin(), gelopen.end(), [&](const std::string& q) { return q.find(bevat) != std::string::npos; });
        EXPECT_NE(it, gelopen.end()) << bevat;
        if (it == gelopen.end()) return std::string();
        auto s = d.db.prepare("EXPLAIN QUERY PLAN " + *it);
        EXPECT_TRUE(s) << *it;
        std::string uit;
        while (s) {
            auto r = s->stap();
            if (!r || !*r) break;
            uit += s->tekst(3) + "\n";
        }
        return uit;
    };
    const std::string verval = plan("FROM cards c CROSS JOIN klanten k");
    EXPECT_NE(verval.find("SEARCH c USING INDEX cards_vervaldatum (VervalDatum>? AND VervalDatum<?)"), std::string::npos)
        << verval;
    EXPECT_NE(verval.find("SEARCH k USING INTEGER PRIMARY KEY (rowid=?)"), std::string::npos) << verval;
    EXPECT_EQ(verval.find("SCAN c"), std::string::npos) << verval;
    const std::string open = plan("FROM factuurstand WHERE");
    EXPECT_EQ(open.find("SCAN c"), std::string::npos) << open;
    EXPECT_NE(open.find("SEARCH c USING"), std::string::npos) << open;
}

TEST_F(AgendaView, ArmLeestZonderMelding) {
    d.afspraak({{"titel", "Overleg"}, {"start", VAN + 0.5}});
    test::AgendaArms a(std::move(d.db));
    auto r = a.vraag("agenda", WEEK);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["items"].size(), 1u);
    EXPECT_FALSE(a.gemeld());
    auto f = a.vraag("agenda", {{"van", "2026-12-14"}});
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error(), "Agenda: tot ontbreekt");
}

}  // namespace
}  // namespace vz
