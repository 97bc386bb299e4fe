// Bulk mail, each beside a bare SQLite read or write of the same rows in the same run:
//   - the progress of a mail with 10 000 recipients (asked every 1.5 s by every screen that
//     watches a send, under the state lock): at most 2x the bare read, under 20 ms, and a
//     reply under 2 MB (the counter "antwoord_bytes"); beside the bare count query too;
//   - the list over 500 000 recipient rows of 100 mails: at most 2x the bare grouped read
//     (beside both the grouped join and the index-only count per mail and status), under 50 ms;
//   - saving a draft with 20 000 recipients: at most 3x a bare prepared insert of them in one
//     transaction, under 1 s;
//   - the candidates of 50 000 customers with 100 000 addresses: at most 2x the bare reads of
//     the same rows (three queries, maps, the JSON built in one pass), under 1 s; beside the
//     same reads without the JSON too;
//   - the sending thread holds the state lock at most 5 ms per hold (the longest hold of five
//     recipients whose delivery fails at once on a closed loopback port; also with a 5 MB
//     attachment), beside one bare
//     insert of an e-mail log row (its median, and its slowest in the run: "langste_ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "bulkmail/bijlagen.h"
#include "bulkmail/bulkmail.h"
#include "bulkmail/kandidaten.h"
#include "bulkmail/opslaan.h"
#include "bulkmail/versturen.h"
#include "mail/instellingen.h"
#include "bulkmail/overzicht.h"
#include "kern/jsontekst.h"
#include "hulp.h"

namespace {

using namespace vz;
using bench_hulp::zeker;

constexpr int STAND = 10000;
constexpr int MAILS = 100;
constexpr int LIJST = 500000;
constexpr int OPSLAAN = 20000;
constexpr int KLANTEN = 50000;

struct Omgeving {
    bench_hulp::NieuweDatabase n{"bulkmail"};
    Db& db = n.db;
    Json ontvangers = Json::array();
    Omgeving() {
        zeker(db.exec("PRAGMA foreign_keys = ON"));
        zeker(db.exec(
            "BEGIN; INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (2, 'Groot');"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(MAILS) +
            ") INSERT INTO bulkmails (ID, Onderwerp, Status, AangemaaktOp) SELECT n, 'Nieuws ' || n, "
            "CASE n % 3 WHEN 0 THEN 'klaar' WHEN 1 THEN 'gepauzeerd' ELSE 'concept' END, '2026-01-01 10:00:00' "
            "FROM r;"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(LIJST) +
            ") INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, Naam, Email, Status, Foutmelding, "
            "VerstuurdOp) SELECT 1 + n % " + std::to_string(MAILS) + ", n, CASE WHEN n % 2 THEN 2 END, "
            "'Persoon ' || n, 'klant' || n || '@voorbeeld.nl', CASE n % 4 WHEN 0 THEN 'verstuurd' WHEN 1 THEN "
            "'fout' ELSE 'wacht' END, CASE n % 4 WHEN 1 THEN '550 mailbox unavailable' ELSE '' END, CASE n % 4 "
            "WHEN 0 THEN '2026-01-02 10:00:00' END FROM r;"
            "INSERT INTO bulkmails (ID, Onderwerp, Status, AangemaaktOp) VALUES (1000, 'Groot', 'gepauzeerd', "
            "'2026-01-01 10:00:00');"
            "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, Naam, Email, Status, VerstuurdOp) "
            "SELECT 1000, Volgorde, KlantID, Naam, Email, Status, VerstuurdOp FROM bulkmailontvangers "
            "WHERE BulkmailID = 7 ORDER BY ID LIMIT " + std::to_string(STAND) + ";"
            "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, Naam, Email, Status, VerstuurdOp) "
            "SELECT 1000, 10000 + Volgorde, KlantID, Naam, 'b' || Email, Status, VerstuurdOp FROM bulkmailontvangers "
            "WHERE BulkmailID = 8 ORDER BY ID LIMIT " + std::to_string(STAND - LIJST / MAILS) + ";"
            "COMMIT;"));
        zeker(db.exec("BEGIN; DELETE FROM klanten WHERE KlantID > 2;"));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klanten", KLANTEN, "KlantID, Bedrijfsnaam, VolledigeNaam, LanguageID",
                                            "10 + n, 'Klant ' || n, 'Persoon ' || n, 1 + n % 3")));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klantemail", 2 * KLANTEN, "KlantID, Email, VolledigeNaam, IsUseOnFactuurEmail",
                                            "11 + n % " + std::to_string(KLANTEN) + ", 'adres' || n || '@klant.nl', '', n % 3 = 0")));
        zeker(db.exec(bench_hulp::rijen_sql(db, "klantlocaties", KLANTEN, "KlantID, Plaats, LandID, IsFactuurAdres",
                                            "10 + n, 'Plaats ' || (n % 100), 146, 1")));
        zeker(db.exec("COMMIT; ANALYZE;"));
        for (int i = 0; i < OPSLAAN; ++i)
            ontvangers.push_back({{"klantId", i % 2 ? 2 : 3},
                                  {"persoon", "Persoon " + std::to_string(i)},
                                  {"email", "ontvanger" + std::to_string(i) + "@voorbeeld.nl"}});
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

// The mean time inside the handler alone, which is what the state lock holds: the reply is
// written out and freed after the lock is let go. The time per round also counts freeing it.
double slot_ms(std::chrono::steady_clock::duration binnen, const benchmark::State& st) {
    return st.iterations() ? std::chrono::duration<double, std::milli>(binnen).count() / static_cast<double>(st.iterations())
                           : 0;
}

// ---- the progress of one mail with 10 000 recipients

void BM_BulkmailStand10k(benchmark::State& st) {
    auto& o = omgeving();
    if (zeker(bulkmail_stand(o.db, 1000))["tellers"]["totaal"] != STAND) st.SkipWithError("not 10 000 recipients");
    // The answer the arm gives a watching screen: the text the bridge takes as it is.
    const auto eens = json_schrijven(zeker(bulkmail_stand_geschreven(o.db, 1000)));
    std::chrono::steady_clock::duration binnen{};
    for (auto _ : st) {
        const auto t = std::chrono::steady_clock::now();
        auto a = zeker(bulkmail_stand_geschreven(o.db, 1000));
        binnen += std::chrono::steady_clock::now() - t;
        benchmark::DoNotOptimize(a);
    }
    st.counters["antwoord_bytes"] = static_cast<double>(eens.size());
    st.counters["slot_ms"] = slot_ms(binnen, st);
}
BENCHMARK(BM_BulkmailStand10k)->Unit(benchmark::kMillisecond);

void BM_PeerStandKaal10k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare(
            "SELECT o.ID, o.KlantID, o.ContactID, o.Naam, o.Email, o.Status, o.Foutmelding, o.VerstuurdOp, "
            "IFNULL(k.Naam, '') FROM bulkmailontvangers o LEFT JOIN klanten k ON k.KlantID = o.KlantID "
            "WHERE o.BulkmailID = ?1 ORDER BY o.Volgorde, o.ID"));
        s.bind(1, 1000);
        std::size_t n = 0;
        while (zeker(s.stap())) n += s.tekst_zicht(4).size() + s.tekst_zicht(3).size() + s.tekst_zicht(8).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerStandKaal10k)->Unit(benchmark::kMillisecond);

// The bare count query the goal names: the counts per status of the mail, from the index alone.
void BM_PeerStandTelling10k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare("SELECT Status, COUNT(*) FROM bulkmailontvangers WHERE BulkmailID = ?1 GROUP BY Status"));
        s.bind(1, 1000);
        std::int64_t n = 0;
        while (zeker(s.stap())) n += s.geheel(1);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerStandTelling10k)->Unit(benchmark::kMillisecond);

// ---- the list over 500 000 recipient rows

void BM_BulkmailLijst500k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) benchmark::DoNotOptimize(zeker(bulkmail_lijst(o.db)));
}
BENCHMARK(BM_BulkmailLijst500k)->Unit(benchmark::kMillisecond);

void BM_PeerLijstKaal500k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare(
            "SELECT b.ID, COUNT(o.ID), IFNULL(SUM(o.Status = 'verstuurd'), 0), IFNULL(SUM(o.Status = 'fout'), 0), "
            "IFNULL(SUM(o.Status IN ('wacht', 'bezig')), 0), IFNULL(SUM(o.Status = 'overgeslagen'), 0) "
            "FROM bulkmails b LEFT JOIN bulkmailontvangers o ON o.BulkmailID = b.ID GROUP BY b.ID"));
        std::int64_t n = 0;
        while (zeker(s.stap())) n += s.geheel(1);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerLijstKaal500k)->Unit(benchmark::kMillisecond);

// The same counts read bare from the index alone, grouped per mail and status.
void BM_PeerLijstIndex500k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = zeker(o.db.prepare(
            "SELECT BulkmailID, Status, COUNT(*) FROM bulkmailontvangers GROUP BY BulkmailID, Status"));
        std::int64_t n = 0;
        while (zeker(s.stap())) n += s.geheel(2);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerLijstIndex500k)->Unit(benchmark::kMillisecond);

// ---- saving 20 000 recipients

void BM_BulkmailOpslaan20k(benchmark::State& st) {
    auto& o = omgeving();
    const Json args{{"id", 2000}, {"onderwerp", "Groot"}, {"ontvangers", o.ontvangers}};
    zeker(o.db.exec("INSERT OR IGNORE INTO bulkmails (ID, AangemaaktOp) VALUES (2000, '2026-01-01 10:00:00')"));
    for (auto _ : st) {
        auto a = zeker(bulkmail_opslaan(o.db, "bench", args));
        if (a["tellers"]["totaal"] != OPSLAAN) st.SkipWithError("not 20 000 recipients");
    }
}
BENCHMARK(BM_BulkmailOpslaan20k)->Unit(benchmark::kMillisecond);

void BM_PeerOpslaanKaal20k(benchmark::State& st) {
    auto& o = omgeving();
    zeker(o.db.exec("INSERT OR IGNORE INTO bulkmails (ID, AangemaaktOp) VALUES (2001, '2026-01-01 10:00:00')"));
    for (auto _ : st) {
        zeker(o.db.exec("BEGIN; DELETE FROM bulkmailontvangers WHERE BulkmailID = 2001"));
        auto s = zeker(o.db.prepare(
            "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, ContactID, Naam, Email) VALUES (?1, ?2, "
            "?3, ?4, ?5, ?6)"));
        std::int64_t i = 0;
        for (const auto& e : o.ontvangers) {
            s.binden(std::int64_t{2001}, ++i, e["klantId"].get<std::int64_t>() == 2 ? std::optional<std::int64_t>(2)
                                                                                      : std::nullopt,
                     nullptr, e["persoon"].get_ref<const std::string&>(), e["email"].get_ref<const std::string&>());
            zeker(s.uitvoeren());
            s.opnieuw();
        }
        zeker(o.db.exec("COMMIT"));
    }
}
BENCHMARK(BM_PeerOpslaanKaal20k)->Unit(benchmark::kMillisecond);

// ---- the candidates of 50 000 customers

void BM_BulkmailKandidaten50k(benchmark::State& st) {
    auto& o = omgeving();
    std::chrono::steady_clock::duration binnen{};
    for (auto _ : st) {
        const auto t = std::chrono::steady_clock::now();
        auto a = zeker(bulkmail_kandidaten(o.db));
        binnen += std::chrono::steady_clock::now() - t;
        benchmark::DoNotOptimize(a);
    }
    st.counters["slot_ms"] = slot_ms(binnen, st);
}
BENCHMARK(BM_BulkmailKandidaten50k)->Unit(benchmark::kMillisecond);

// The bare reads of the candidates' peers: addresses, contacts and customers with their figures.
constexpr const char* PEER_ADRESSEN_SQL =
    "SELECT KlantID, Email, VolledigeNaam, IsUseOnFactuurEmail FROM klantemail ORDER BY KlantID, UniquePK";
constexpr const char* PEER_CONTACTEN_SQL =
    "SELECT KlantID, ContactID, ContactNaam, ContactEmail, FunctieOmschrijving FROM klantcontacten ORDER BY KlantID, ContactNaam, ContactID";
constexpr const char* PEER_KLANTEN_SQL =
    "SELECT k.KlantID, k.Naam, k.VolledigeNaam, k.IsBedrijf, k.IsAktieveKlant, k.VisibilityFilter, k.LanguageID,\n"
    "IFNULL(l.Plaats, ''), l.LandID, IFNULL(la.Landnaam, ''), IFNULL(o.Openstaand, 0), IFNULL(o.Vervallen, 0),\n"
    "(SELECT MAX(x.CardDatum) FROM cards x WHERE x.KlantID = k.KlantID AND x.CardType = 0 AND x.CardStatus <> 5 "
    "AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = x.CardsHandle))\nFROM klanten k\n"
    "LEFT JOIN klantlocaties l ON l.KlantID = k.KlantID AND l.IsFactuurAdres = 1\n"
    "LEFT JOIN landen la ON la.ID = l.LandID\n"
    "LEFT JOIN (SELECT c.KlantID, SUM(f.Openstaand) AS Openstaand, MAX(c.VervalDatum < date('now', 'localtime')) "
    "AS Vervallen\nFROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle\nWHERE c.CardType = 0 AND "
    "f.Openstaand > 0 AND c.CardStatus IN (0, 9, 10, 11, 12, 13) AND NOT EXISTS (SELECT 1 FROM cardsindemaak m "
    "WHERE m.CardsHandle = c.CardsHandle)\nGROUP BY c.KlantID) o ON o.KlantID = k.KlantID\nWHERE k.KlantID >= 1";

// The same three reads, each row's columns taken, into maps by customer.
void BM_PeerKandidatenKaal50k(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        std::unordered_map<std::int64_t, std::vector<std::string>> adressen, contacten;
        auto a = zeker(o.db.prepare(PEER_ADRESSEN_SQL));
        while (zeker(a.stap())) adressen[a.geheel(0)].push_back(a.tekst(1));
        auto c = zeker(o.db.prepare(PEER_CONTACTEN_SQL));
        while (zeker(c.stap())) contacten[c.geheel(0)].push_back(c.tekst(3));
        auto k = zeker(o.db.prepare(PEER_KLANTEN_SQL));
        std::size_t n = 0;
        while (zeker(k.stap())) n += k.tekst(1).size() + k.tekst(2).size() + adressen[k.geheel(0)].size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PeerKandidatenKaal50k)->Unit(benchmark::kMillisecond);

// The peer the goal names: the same three reads into maps by customer, and the answer's JSON
// built in the same pass, one row per address (or per customer without one) and per contact,
// with the same keys, each value taken as the column gives it (no trimming, folding or check).
void BM_PeerKandidatenJson50k(benchmark::State& st) {
    auto& o = omgeving();
    const Json::object_t vorm = json_vorm({"actief", "afgemeld", "bedrijf", "contactId", "email", "functie", "klant",
                                           "klantId", "laatsteFactuur", "land", "landId", "ongeldig", "openstaand",
                                           "persoon", "plaats", "sleutel", "soort", "standaard", "taal", "vervallen",
                                           "zicht"});
    struct Adres {
        std::string email, naam;
    };
    struct Contact {
        std::int64_t id;
        std::string naam, email, functie;
    };
    for (auto _ : st) {
        std::unordered_map<std::int64_t, std::vector<Adres>> adressen;
        std::unordered_map<std::int64_t, std::vector<Contact>> contacten;
        auto a = zeker(o.db.prepare(PEER_ADRESSEN_SQL));
        while (zeker(a.stap())) adressen[a.geheel(0)].push_back({a.tekst(1), a.tekst(2)});
        auto c = zeker(o.db.prepare(PEER_CONTACTEN_SQL));
        while (zeker(c.stap())) contacten[c.geheel(0)].push_back({c.geheel(1), c.tekst(2), c.tekst(3), c.tekst(4)});
        auto k = zeker(o.db.prepare(PEER_KLANTEN_SQL));
        Json::array_t rijen;
        while (zeker(k.stap())) {
            const std::int64_t id = k.geheel(0);
            auto rij = [&](Json contact_id, std::string_view email, std::string_view persoon, std::string_view functie,
                           const char* soort) {
                JsonRij r(vorm);
                r.zet("actief", k.geheel(4) != 0);
                r.zet("afgemeld", nullptr);
                r.zet("bedrijf", k.geheel(3) != 0);
                r.zet("contactId", std::move(contact_id));
                r.zet("email", email);
                r.zet("functie", functie);
                r.zet("klant", k.tekst_zicht(1));
                r.zet("klantId", id);
                r.zet("laatsteFactuur", k.is_null(12) ? Json(nullptr) : Json(k.tekst_zicht(12)));
                r.zet("land", k.tekst_zicht(9));
                r.zet("landId", k.is_null(8) ? Json(nullptr) : Json(k.geheel(8)));
                r.zet("ongeldig", false);
                r.zet("openstaand", k.getal(10));
                r.zet("persoon", persoon);
                r.zet("plaats", k.tekst_zicht(7));
                r.zet("sleutel", email);
                r.zet("soort", soort);
                r.zet("standaard", true);
                r.zet("taal", k.geheel(6));
                r.zet("vervallen", k.geheel(11) != 0);
                r.zet("zicht", k.geheel(5));
                rijen.emplace_back(std::move(r).klaar());
            };
            if (auto e = adressen.find(id); e == adressen.end()) rij(nullptr, "", k.tekst_zicht(2), "", "klant");
            else
                for (const auto& x : e->second) rij(nullptr, x.email, x.naam, "", "klant");
            if (auto p = contacten.find(id); p != contacten.end())
                for (const auto& x : p->second) rij(x.id, x.email, x.naam, x.functie, "contact");
        }
        Json antwoord{{"rijen", std::move(rijen)}};
        benchmark::DoNotOptimize(antwoord);
    }
}
BENCHMARK(BM_PeerKandidatenJson50k)->Unit(benchmark::kMillisecond);

// ---- how long the sending thread holds the state lock

struct Verzendomgeving {
    bench_hulp::NieuweDatabase n{"bulkmail-slot"};
    std::unique_ptr<DatabaseStaat> staat;
    std::int64_t id = 0;
    // bijlage: the bytes of one attachment the mail carries to every recipient (none when 0).
    explicit Verzendomgeving(std::size_t bijlage = 0) {
        zeker(n.db.exec("PRAGMA foreign_keys = ON"));
        zeker(mail_instellingen_lezen(n.db));
        zeker(n.db.exec("UPDATE email SET ProviderSelection = 1, SmtpHost = '127.0.0.1', SmtpPort = 1, SmtpUser = '', "
                        "EmailUseSSL = 0, AfzenderEmailAdres = 'wij@bedrijf.nl', IsUseCompanyAfzender = 0;"
                        "INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (2, 'Groot');"));
        Json ontvangers = Json::array();
        for (int i = 0; i < 5; ++i)
            ontvangers.push_back({{"klantId", 2}, {"email", "ontvanger" + std::to_string(i) + "@voorbeeld.nl"}});
        id = zeker(bulkmail_opslaan(n.db, "bench",
                                    {{"onderwerp", "Nieuws voor [*KLANTNAAM*]"}, {"tekst", "Beste [*CONTACTNAAM*]"},
                                     {"ontvangers", ontvangers}}))["id"];
        if (bijlage)
            zeker(bulkmail_bijlage_toevoegen(n.db, "bench", id, "brochure.pdf",
                                             std::vector<std::uint8_t>(bijlage, std::uint8_t{'%'})));
        staat.reset(new DatabaseStaat{n.db.pad(), std::move(n.db), {}, nullptr, {}});
    }
    ~Verzendomgeving() { n.db = std::move(staat->db); }
};

void slot_per_ontvanger(benchmark::State& st, Verzendomgeving& o) {
    std::mutex m;
    std::vector<double> holds;
    const BulkmailTempo tempo{.slapen = [](std::chrono::milliseconds) {},
                              .vastgehouden = [&](std::chrono::steady_clock::duration d) {
                                  std::lock_guard l(m);
                                  holds.push_back(std::chrono::duration<double>(d).count());
                              }};
    double langste = 0, som = 0;
    std::size_t aantal = 0;
    for (auto _ : st) {
        zeker(o.staat->db.exec("UPDATE bulkmailontvangers SET Status = 'wacht', Foutmelding = '', EmailLogID = NULL; "
                               "UPDATE bulkmails SET Status = 'gepauzeerd', Melding = ''"));
        {
            std::lock_guard l(m);
            holds.clear();
        }
        zeker(bulkmail_start(*o.staat, Sleutelbos{SleutelbosSoort::bestand}, Aanroeper{"bench", "bench"}, o.id, tempo));
        while (bulkmail_loopt(database_identiteit(o.staat->db), o.id)) std::this_thread::sleep_for(std::chrono::microseconds(200));
        auto slot = zeker(staat_vergrendelen(*o.staat));
        std::lock_guard l(m);
        const double hier = holds.empty() ? 0 : *std::ranges::max_element(holds);
        for (double h : holds) som += h;
        aantal += holds.size();
        langste = std::max(langste, hier);
        st.SetIterationTime(hier);
    }
    st.counters["langste_ms"] = langste * 1000;
    st.counters["gemiddeld_ms"] = aantal ? som / static_cast<double>(aantal) * 1000 : 0;
}
void BM_BulkmailSlotPerOntvanger(benchmark::State& st) {
    static Verzendomgeving o;
    slot_per_ontvanger(st, o);
}
BENCHMARK(BM_BulkmailSlotPerOntvanger)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same with an attachment of 5 MB, as a newsletter with a brochure carries.
void BM_BulkmailSlotMetBijlage(benchmark::State& st) {
    static Verzendomgeving o(5 << 20);
    slot_per_ontvanger(st, o);
}
BENCHMARK(BM_BulkmailSlotMetBijlage)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PeerEmaillogRij(benchmark::State& st) {
    auto& o = omgeving();
    auto s = zeker(o.db.prepare(bench_hulp::rijen_sql(o.db, "emaillog", 1, "Soort, EmailTO, Klant", "4, 'a@b.nl', 'Klant'")));
    // The slowest single insert too: a hold of the sending thread commits as this insert does,
    // so its longest hold is to be read beside the longest wait of a bare commit in the same run.
    std::chrono::steady_clock::duration langste{};
    for (auto _ : st) {
        const auto t = std::chrono::steady_clock::now();
        zeker(s.uitvoeren());
        langste = std::max(langste, std::chrono::steady_clock::now() - t);
        s.opnieuw();
    }
    st.counters["langste_ms"] = std::chrono::duration<double, std::milli>(langste).count();
}
BENCHMARK(BM_PeerEmaillogRij)->Unit(benchmark::kMillisecond);

}  // namespace
