// An opdracht that runs out of memory inside the database state lock fails in words and the
// database goes on working; a fault of the program inside the lock still poisons it, for good.
// Each case runs in a child whose address space is limited to what it maps plus a little room
// (geheugengrens.h), over a new database of the program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/registratie.h"
#include "db/db.h"
#include "geheugengrens.h"
#include "kern/dispatcher.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "opwaardering/openen.h"
#include "overname/nieuw.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Rows until the memory runs out: a list of objects, as a list screen's answer grows.
[[noreturn]] void tot_het_geheugen_op_is() {
    Json lijst = Json::array();
    for (std::int64_t i = 0;; ++i)
        lijst.push_back(Json{{"id", i}, {"naam", "Klant nummer " + std::to_string(i)}, {"plaats", "Amsterdam"}});
}

Uitkomst<void> klant_erbij(Db& db, const char* naam) {
    return db.uitvoeren("INSERT INTO klanten (Bedrijfsnaam, IsBedrijf) VALUES (?1, 1)", std::string(naam));
}

// The ways an opdracht can fail inside the lock, each under the name of a real opdracht that
// the case does not ask again afterwards.
struct Geval {
    const char* naam;
    const char* wat;
    bool vergiftigd;  // the lock poisoned afterwards
};

void gevallen_registreren(ArmRegister& r) {
    // The frame holds the lock for the whole handler; its transaction unwinds.
    r.opdracht({.naam = "dashboard", .slot = Slotvorm::handler, .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    Transactie t(op.db());
                    if (auto k = klant_erbij(op.db(), "Half Bewaard BV"); !k) return fout(k.error());
                    tot_het_geheugen_op_is();
                }});
    // The handler takes the lock for its own phase and left a transaction open by hand.
    r.opdracht({.naam = "rapport_btw", .slot = Slotvorm::fase, .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    return op.vergrendeld([](Db& db) -> Uitkomst<Json> {
                        if (auto b = db.exec("BEGIN"); !b) return fout(b.error());
                        if (auto k = klant_erbij(db, "Open Gelaten BV"); !k) return fout(k.error());
                        tot_het_geheugen_op_is();
                    });
                }});
    // A fault of the program inside the lock.
    r.opdracht({.naam = "rapport_omzet", .slot = Slotvorm::fase, .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    return op.vergrendeld([](Db& db) -> Uitkomst<Json> {
                        if (auto k = klant_erbij(db, "Kapot BV"); !k) return fout(k.error());
                        throw std::logic_error("kapot");
                    });
                }});
    // A shortage of memory the handler answered itself, then a fault: still a fault.
    r.opdracht({.naam = "rapport_winst", .slot = Slotvorm::handler, .arm = [](Opdracht&) -> Uitkomst<Json> {
                    try {
                        tot_het_geheugen_op_is();
                    } catch (const std::bad_alloc&) {
                    }
                    throw std::out_of_range("daarna kapot");
                }});
    alle_arms_registreren(r);
}

struct NieuweDatabase {
    fs::path map = fs::temp_directory_path() / ("vz-tekort-frame-" + std::to_string(::getpid()));
    std::shared_ptr<DatabaseStaat> staat;
    NieuweDatabase() {
        fs::remove_all(map);
        fs::create_directories(map);
        const std::string pad = (map / "nieuw.sqlite").string();
        auto n = database_nieuw_maken(pad);
        if (!n) throw std::runtime_error(n.error());
        auto s = database_openen(pad);
        if (!s) throw std::runtime_error(database_open_melding(s.error()));
        staat = *s;
    }
    ~NieuweDatabase() {
        staat.reset();
        std::error_code ec;
        fs::remove_all(map, ec);
    }
};

TEST(Geheugentekort, InHetSlotEenFoutInWoordenEnDeDatabaseWerktDoor) {
    VZ_GEHEUGENGRENS_VEREIST();
    ArmRegister arms;
    gevallen_registreren(arms);
    const Diensten diensten = diensten_bouwen();
    const Aanroeper wie{"s1", "Tester"};
    const Geval gevallen[] = {
        {"dashboard", "de opdracht dashboard", false},
        {"rapport_btw", "de opdracht rapport_btw", false},
        {"rapport_omzet", nullptr, true},
        {"rapport_winst", nullptr, true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        NieuweDatabase d;
        DatabaseStaat& st = *d.staat;
        auto vraag = [&](std::string_view naam, const Json& args) {
            auto u = met_taal(NL, [&] { return opdracht_uitvoeren(arms, diensten, st, wie, naam, args); });
            return u ? Json{{"ok", true}} : Json{{"fout", u.error().tekst()}, {"soort", foutsoort_naam(u.error().soort)}};
        };
        const auto b = vzt::begrensd_uitvoeren(std::size_t{48} << 20, [&] {
            Json uit;
            uit["geval"] = vraag(g.naam, Json{{"van", "2026-01-01"}, {"tot", "2026-12-31"}});
            uit["vergiftigd"] = st.slot.vergiftigd();
            // The next requests on the database: a list, a save, the list again.
            uit["klanten"] = vraag("klanten", Json::object());
            uit["opslaan"] = vraag("klant_save", Json{{"klant", {{"Bedrijfsnaam", "Daarna BV"}}}});
            auto namen = staat_vergrendelen(st);
            if (namen) {
                auto s = st.db.prepare("SELECT group_concat(Bedrijfsnaam, ',') FROM klanten");
                if (s && s->stap().value_or(false)) uit["namen"] = s->is_null(0) ? "" : s->tekst(0);
                uit["in_transactie"] = st.db.in_transactie();
            }
            return uit.dump();
        });
        ASSERT_TRUE(b.normaal) << "signaal " << b.signaal << ": " << b.antwoord;
        const Json uit = Json::parse(b.antwoord, nullptr, false);
        ASSERT_TRUE(uit.is_object()) << b.antwoord;
        if (!g.vergiftigd) {
            EXPECT_EQ(uit["geval"], (Json{{"fout", "Niet genoeg geheugen voor " + std::string(g.wat) +
                                                      ". Sluit andere programma's en probeer het opnieuw."},
                                          {"soort", "geweigerd"}}));
            EXPECT_EQ(uit["vergiftigd"], false);
            EXPECT_EQ(uit["klanten"], (Json{{"ok", true}}));
            EXPECT_EQ(uit["opslaan"], (Json{{"ok", true}}));
            // What the opdracht began is gone, and nothing stayed open.
            EXPECT_EQ(uit["namen"], "Daarna BV");
            EXPECT_EQ(uit["in_transactie"], false);
        } else {
            EXPECT_NE(uit["geval"]["fout"].get<std::string>().find("panicked"), std::string::npos) << uit;
            EXPECT_EQ(uit["geval"]["soort"], "herstart");
            EXPECT_EQ(uit["vergiftigd"], true);
            for (const char* k : {"klanten", "opslaan"})
                EXPECT_EQ(uit[k], (Json{{"fout", VERGIFTIGD_SLOT}, {"soort", "herstart"}})) << k;
            EXPECT_FALSE(uit.contains("namen"));
        }
    }
}

}  // namespace
}  // namespace vz
