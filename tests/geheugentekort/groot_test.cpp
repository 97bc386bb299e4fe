// Work over a large administration with too little memory for it: the dashboard, the VAT
// return, one customer's invoice list, the export of the invoices with their lines and a series
// of separate PDFs, each in a child whose address space is limited to what it maps plus a little
// room (as `prlimit --as` does), over a file of 150 001 invoices that the test makes once from
// the program's own new database and plain SQL. Each answers a failure in words or its result,
// the child never aborts, and the program's other calls are answered afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../bench/grootbestand.h"
#include "app/registratie.h"
#include "document/reeks_uitvoer.h"
#include "geheugengrens.h"
#include "kern/dispatcher.h"
#include "kern/jsontekst.h"
#include "kern/taal.h"
#include "opwaardering/openen.h"
#include "platform/staat.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TEKORT = "Niet genoeg geheugen voor ";

struct Grootbestand {
    fs::path map = fs::temp_directory_path() / ("vz-tekort-groot-" + std::to_string(::getpid()));
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    ArmRegister arms;
    Diensten diensten = diensten_bouwen();

    Grootbestand() {
        fs::remove_all(map);
        fs::create_directories(map / "pdf");
        const std::string pad = (map / "groot.sqlite").string();
        {
            Db db = bench_hulp::programmabestand_maken(pad);
            bench_hulp::grootbestand_vullen(db, bench_hulp::omvang_voor(150'001));
            // One customer with every invoice, as a wholesaler's main customer has them.
            bench_hulp::zeker(db.exec("UPDATE cards SET KlantID = 1, LocatieID = 1 WHERE CardType = 0"));
            // The own company whose VAT return it is, of every document.
            bench_hulp::zeker(db.exec(bench_hulp::rijen_sql(db, "company", 1, "CompanyID, CompanyName, LandID",
                                                            "1, 'Groothandel Noord BV', 146")));
            bench_hulp::zeker(db.exec("UPDATE cards SET CompanyID = 1"));
        }
        auto s = database_openen(pad);
        if (!s) throw std::runtime_error(database_open_melding(s.error()));
        alle_arms_registreren(arms);
        // The PDFs of a series as small stand-ins: the browser that makes them is another
        // process, which the limit does not reach.
        diensten.pdf_maker = [](std::string_view html) -> Uitkomst<std::vector<std::uint8_t>> {
            return std::vector<std::uint8_t>(html.begin(), html.begin() + std::min<std::size_t>(html.size(), 64));
        };
        staat->aanroeper = Aanroeper{"s1", "Tester"};
        staat->database = *s;
        staat->lokale_weg = [this](DatabaseStaat& st, const Aanroeper& a, std::string_view naam, const Json& args) {
            return opdracht_uitvoeren(arms, diensten, st, a, naam, args);
        };
    }
    ~Grootbestand() {
        staat->lokale_weg = nullptr;
        staat->database.reset();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    // An opdracht's answer as the test compares it: the size of its JSON, or its failure.
    Json vraag(std::string_view naam, const Json& args) {
        auto u = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, *staat->database, staat->aanroeper, naam, args); });
        if (!u) return Json{{"fout", u.error().tekst()}, {"soort", foutsoort_naam(u.error().soort)}};
        return Json{{"ok", true}};
    }
    Json reeks(int n) {
        ReeksInvoer in;
        for (int i = 1; i <= n; ++i) in.cards_handles.push_back(((i - 1) * 1000000 / 150001) * 8 + 1);
        in.uitvoer = "los";
        in.map = (map / "pdf").string();
        auto u = met_taal(NL, [&] { return reeks_starten(in, staat, nullptr, diensten); });
        if (!u) return Json{{"fout", u.error().tekst()}, {"soort", foutsoort_naam(u.error().soort)}};
        return Json{{"klaar", (*u)["klaar"]}, {"fouten", (*u)["fouten"].size()},
                    {"eerste", (*u)["fouten"].empty() ? Json() : (*u)["fouten"][0]["fout"]}};
    }
};

TEST(Geheugentekort, GrootbestandMetTeWeinigGeheugen) {
    VZ_GEHEUGENGRENS_VEREIST();
    Grootbestand g;
    const Json jaren{{"van", "2016-01-01"}, {"tot", "2026-12-31"}};
    const struct {
        const char* naam;
        std::function<Json()> werk;
    } gevallen[] = {
        {"dashboard", [&] { return g.vraag("dashboard", jaren); }},
        {"rapport_btw", [&] { return g.vraag("rapport_btw", jaren); }},
        {"facturen", [&] { return g.vraag("facturen", Json{{"klantId", 1}}); }},
        {"export", [&] {
             Json a = jaren;
             a["soort"] = "facturen";
             a["uitgebreid"] = true;
             return g.vraag("export", a);
         }},
        {"reeks", [&] { return g.reeks(400); }},
    };
    for (const auto& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        // Room for the program's other calls (the allocator takes the address space in pieces of
        // 32 MiB), far from enough for the whole file.
        const auto b = vzt::begrensd_uitvoeren(std::size_t{96} << 20, [&] {
            Json uit;
            uit["werk"] = geval.werk();
            // The program goes on: a list, a save, the list again.
            uit["klanten"] = g.vraag("klanten", Json{{"eerste", 0}, {"aantal", 50}});
            uit["opslaan"] = g.vraag("klant_save", Json{{"klant", {{"Bedrijfsnaam", "Na het tekort BV"}}}});
            uit["db_info"] = g.vraag("db_info", Json::object());
            return uit.dump();
        });
        ASSERT_TRUE(b.normaal) << "signaal " << b.signaal << ": " << b.antwoord;
        const Json uit = Json::parse(b.antwoord, nullptr, false);
        ASSERT_TRUE(uit.is_object()) << b.antwoord;
        for (const char* k : {"klanten", "opslaan", "db_info"}) EXPECT_EQ(uit[k], (Json{{"ok", true}})) << k;
        const Json& w = uit["werk"];
        if (std::string_view(geval.naam) == "reeks") {
            // Every document made or told in words, none left without a word.
            ASSERT_TRUE(w.contains("klaar")) << w;
            EXPECT_EQ(w["klaar"].get<std::size_t>() + w["fouten"].get<std::size_t>(), 400u) << w;
            if (w["fouten"] != 0) {
                EXPECT_TRUE(w["eerste"].get<std::string>().starts_with(TEKORT)) << w;
            }
        } else {
            EXPECT_EQ(w, (Json{{"fout", std::string(TEKORT) + "de opdracht " + geval.naam +
                                            ". Sluit andere programma's en probeer het opnieuw."},
                               {"soort", "geweigerd"}}));
        }
    }
}

}  // namespace
}  // namespace vz
