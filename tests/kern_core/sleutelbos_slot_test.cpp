// No call waits on the credential store behind the state lock. The store refuses a call made
// under the lock (in this, the test build), or from an opdracht that does not declare that it
// asks the store; and every opdracht the register says asks it runs against a Secret Service
// that answers after five seconds while another opdracht is answered within 100 ms.
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "app/registratie.h"
#include "bulkmail/bulkmail.h"
#include "geheimdienst.h"
#include "gereedschap.h"
#include "hulp.h"
#include "mail/instellingen.h"
#include "opdrachtframe.h"
#include "peppol/hulp.h"
#include "peppol/peppol_sleutels.h"
#include "platform/sleutelbos.h"
#include "tools/afwachten.h"
#include "woo/winkel.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

TEST(SleutelbosSlot, OnderHetSlotIsEenFout) {
    const auto map = fs::temp_directory_path() / ("vz_sleutelbos_slot_" + std::to_string(::getpid()));
    fs::remove_all(map);
    ::setenv("APPDATA", map.c_str(), 1);
    const Sleutelbos bos{SleutelbosSoort::bestand};
    toets::TijdelijkeStaat staat;
    {
        auto slot = staat_vergrendelen(*staat);
        ASSERT_TRUE(slot);
        EXPECT_THROW((void)sleutelbos_lezen(bos, "VELDORIX ZEV proef"), std::logic_error);
        EXPECT_THROW((void)sleutelbos_bewaren(bos, "VELDORIX ZEV proef", "x"), std::logic_error);
        EXPECT_THROW((void)sleutelbos_wissen(bos, "VELDORIX ZEV proef"), std::logic_error);
        EXPECT_THROW(SleutelDoelSlot("VELDORIX ZEV proef"), std::logic_error);
    }
    EXPECT_TRUE(sleutelbos_bewaren(bos, "VELDORIX ZEV proef", "x"));
    EXPECT_EQ(sleutelbos_lezen(bos, "VELDORIX ZEV proef").value(), std::optional<std::string>("x"));

    // Through the frame: the slip is a fault of the program (its reply names it), whether the
    // handler holds the lock or its declaration does not say that it asks the store.
    ArmRegister arms;
    const Arm lezen = [&](Opdracht&) -> Uitkomst<Json> {
        auto g = sleutelbos_lezen(bos, "VELDORIX ZEV proef");
        if (!g) return fout(g.error());
        return Json(g->value_or(""));
    };
    arms.opdracht({.naam = "a", .slot = Slotvorm::fase, .sleutelbos = true, .arm = lezen});
    arms.opdracht({.naam = "b", .slot = Slotvorm::fase, .arm = lezen});
    arms.opdracht({.naam = "c", .slot = Slotvorm::fase, .sleutelbos = true, .arm = [&](Opdracht& op) {
                       return op.vergrendeld([&](Db&) { return lezen(op); });
                   }});
    const Diensten d;
    auto vraag = [&](std::string_view naam) { return opdracht_uitvoeren(arms, d, *staat, {"s", "n"}, naam, Json::object()); };
    EXPECT_EQ(vraag("a").value(), Json("x"));
    for (auto naam : {"b", "c"}) {
        auto r = vraag(naam);
        ASSERT_FALSE(r) << naam;
        EXPECT_NE(r.error().find("panicked"), std::string::npos) << r.error();
        EXPECT_NE(r.error().find("sleutelbos"), std::string::npos) << r.error();
    }
    // A declaration that holds the lock for the whole handler cannot ask the store.
    EXPECT_THROW(arms.opdracht({.naam = "d", .slot = Slotvorm::handler, .sleutelbos = true, .arm = lezen}),
                 std::logic_error);
    fs::remove_all(map);
}

// Arguments that bring each opdracht to the store with the rows below; an opdracht not named
// here gets its required arguments as 1 or "". They run side by side, so those that save keep
// what the others read (the same mail settings, the shop's address) or only remove a key that
// the others still look up in the store.
Json argumenten(const Verklaring& v) {
    const Json smtp{{"methode", "smtp"}, {"host", "127.0.0.1"}, {"poort", 1}, {"gebruiker", "u"},
                    {"afzenderEmail", "wij@bedrijf.example"}, {"aan", "a@b.example"}};
    const Json bulk{{"id", 1}, {"onderwerp", "Nieuws"}, {"tekst", "Hallo"}, {"aan", "a@b.example"}};
    static const std::map<std::string_view, Json> vast = {
        {"mail_instellingen_opslaan", smtp},
        {"mail_testen", smtp},
        {"mail_testmail", smtp},
        {"mail_versturen", {{"cardsHandle", 1}, {"aan", "a@b.example"}, {"onderwerp", "Factuur"}}},
        {"productafbeelding_mailen", {{"id", 1}, {"aan", "a@b.example"}, {"onderwerp", "Kabel"}}},
        {"peppol_opslaan", {{"bedrijf", 1}, {"sleutel", ""}}},
        {"woo_opslaan", {{"bedrijf", 1}, {"url", "https://127.0.0.1:1"}}},
        {"peppol_bijwerken", {{"nu", true}}},
        {"mollie_bijwerken", {{"cardsHandle", 1}}},
        {"betaallink_intrekken", {{"cardsHandle", 1}, {"id", 1}}},
        {"bulkmail_start", {{"id", 1}}},
        {"bulkmail_opnieuw", {{"id", 2}}},
        {"bulkmail_testmail", bulk},
        {"woo_producten_uitvoeren",
         {{"bedrijf", 1}, {"acties", Json::array({{{"soort", "prijs"}, {"rij", 1}, {"richting", "naarWinkel"}}})}}},
    };
    if (auto it = vast.find(v.naam); it != vast.end()) return it->second;
    Json a = Json::object();
    for (const auto& x : v.args) {
        if (!x.verplicht) continue;
        if (x.soort == Argsoort::tekst) a[std::string(x.sleutel)] = "";
        else if (x.soort == Argsoort::object) a[std::string(x.sleutel)] = Json::object();
        else if (x.soort == Argsoort::lijst) a[std::string(x.sleutel)] = Json::array();
        else a[std::string(x.sleutel)] = 1;
    }
    return a;
}

// How long `f` kept the calling thread blocked (as behind a lock): its time neither on a
// processor nor waiting for one, by the scheduler's own count, so that a busy machine does not
// count as a wait. The whole time where the count cannot be read.
std::chrono::milliseconds geblokkeerd(const std::function<void()>& f) {
    const auto bezet = [] {
        std::ifstream in("/proc/thread-self/schedstat");
        long long loopt = 0, wacht = 0;
        in >> loopt >> wacht;
        return std::chrono::nanoseconds(loopt + wacht);
    };
    const auto begin = std::chrono::steady_clock::now();
    const auto voor = bezet();
    f();
    const auto na = bezet();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin - (na - voor));
}

TEST(SleutelbosSlot, ElkeSleutelbosOpdrachtLaatAnderenDoor) {
    // Every outside service at a closed port on this computer.
    for (auto naam : {"VELDORIX_API", "VELDORIX_MOLLIE_API", "VELDORIX_PEPPOL_URL", "VELDORIX_GOOGLE_API", "VELDORIX_PONTO_API"})
        ::setenv(naam, "http://127.0.0.1:1", 1);
    NepGeheimdienst dienst;
    VZ_VEREIST(dienst.starten(), "dbus-daemon");
    // An own company, a customer and an open invoice of 121 euro.
    test::OpdrachtFrame f(
        [](test::TestDb& t) {
            test::UblRijen r(t);
            r.basis();
            r.factuur(1);
            r.regel(1, 100, 21);
            r.totalen_zetten(1);
        },
        [](ArmRegister& a) { alle_arms_registreren(a); });
    f.diensten = diensten_bouwen();
    f.diensten.sleutelbos = Sleutelbos{SleutelbosSoort::secret_service};
    f.diensten.limieten.mollie_verbinden = 1000ms;
    f.diensten.limieten.mollie_totaal = 2000ms;
    const Sleutelbos& bos = f.diensten.sleutelbos;

    // What the store and the file hold for each kind of secret: Mollie switched on, a Peppol key
    // for the company, the own mail server signing in, a web shop with a linked product, a
    // product image, a sending to follow at Peppol, and two bulk mails (one to start, one paused
    // with a failed recipient).
    const std::string id(32, 'a');
    const std::int64_t bedrijf = 1;
    auto bewaard = [&](const std::string& doel, const std::string& geheim) {
        auto b = sleutelbos_bewaren(bos, doel, geheim);
        ASSERT_TRUE(b) << b.error();
    };
    f.sql("INSERT OR IGNORE INTO mollie (ID, SleutelID) VALUES (1, '" + id + "')");
    f.sql("UPDATE mollie SET IsActief = 1, SleutelID = '" + id + "'");
    bewaard("VELDORIX ZEV Mollie " + id, "test_abcdefghij0123456789");
    f.sql("INSERT INTO peppol (CompanyID, SleutelID) VALUES (1, '" + id + "')");
    bewaard(peppol_sleutel_doel(id), "pk_0123456789abcdefghijklmnop");
    ASSERT_TRUE(mail_instellingen_lezen(f.staat->db));
    f.sql("UPDATE email SET ProviderSelection = 1, SmtpHost = '127.0.0.1', SmtpPort = 1, SmtpUser = 'u', "
          "AfzenderEmailAdres = 'wij@bedrijf.example', IsUseCompanyAfzender = 0");
    bewaard("VELDORIX ZEV SMTP u@127.0.0.1", "geheim");
    f.rij("woowinkels", {{"ID", 1}, {"CompanyID", bedrijf}, {"SleutelID", id}, {"Url", "https://127.0.0.1:1"}});
    bewaard(woo_sleutel_doel(id), "ck_aaaaaaaaaaaaaaaaaaaa\ncs_bbbbbbbbbbbbbbbbbbbb");
    f.rij("producten", {{"ProductID", 1}, {"Omschrijving", "Kabel"}, {"PrijsExclBTW", 10.0}, {"PrijsInclBTW", 12.1}});
    f.rij("wooproducten", {{"ID", 1}, {"WinkelID", 1}, {"WooID", 10}, {"ProductID", 1}, {"Naam", "Kabel"}});
    f.sql("INSERT INTO productafbeeldingen (ID, ProductID, Volgorde, Bestandsnaam, MimeType, Data) "
          "VALUES (1, 1, 1, 'kabel.png', 'image/png', X'89504E470D0A1A0A')");
    f.sql("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) VALUES (1, 'm1', 0, "
          "julianday('now', 'localtime') - 2415018.5)");
    f.rij("peppolinvoices", {{"CompanyID", bedrijf}, {"InvoiceID", "m1"}, {"InvoiceFolder", "OUTBOX"}});
    for (int i = 0; i < 2; ++i) {
        const Json m = f.vraag("bulkmail_opslaan", {{"onderwerp", "Nieuws"}, {"tekst", "Hallo"},
                                                    {"ontvangers", Json::array({{{"email", "a@b.example"}}})}});
        ASSERT_TRUE(m.is_object()) << m;
    }
    f.sql("UPDATE bulkmails SET Status = 'gepauzeerd' WHERE ID = 2");
    f.sql("UPDATE bulkmailontvangers SET Status = 'fout' WHERE BulkmailID = 2");

    std::vector<const Verklaring*> opdrachten;
    for (const auto& naam : f.arms.exacte_namen())
        if (const auto* v = f.arms.verklaring(naam); v && v->sleutelbos) opdrachten.push_back(v);
    ASSERT_GE(opdrachten.size(), 20u) << "the register declares too few opdrachten that ask the store";

    // Beside them another opdracht that takes the state lock, every 20 ms. A call that starts
    // while every opdracht still running waits in the store, well before the store answers any
    // of them, has nothing but a slip to wait for: it may be held up no more than 100 ms. The
    // rest of the calls meet the opdrachten' own short database parts, but never a wait for the
    // store. What counts is the time a call was blocked, not the time a busy machine took to
    // run it.
    constexpr auto VERTRAGING = 5000ms;
    constexpr auto BINNEN = 100ms;
    dienst.vertraging_zetten(VERTRAGING);
    std::atomic<std::size_t> bezig{opdrachten.size()};
    const DatabaseIdentiteit db_id = database_identiteit(f.staat->db);
    std::atomic<bool> klaar{false};
    std::atomic<long long> langste_stil{0}, langste{0};
    std::atomic<int> stil{0};
    std::thread ander([&] {
        while (!klaar) {
            // Every opdracht still running, and every sending thread of the bulk mails, waits
            // in the store (read in this order, a count can only come out too high).
            const std::size_t nog = bezig;
            const auto begin = std::chrono::steady_clock::now();
            const auto w = dienst.wachtend();
            const std::size_t verzenders = bulkmail_loopt(db_id, 1) + bulkmail_loopt(db_id, 2);
            const bool alle_wachten = w.aantal > 0 && w.aantal >= nog + verzenders && begin + 2 * BINNEN < w.eerste;
            Uitkomst<Json> r;
            const auto duur = geblokkeerd([&] {
                                  r = opdracht_uitvoeren(f.arms, f.diensten, *f.staat, f.wie, "modules", Json::object());
                              }).count();
            EXPECT_TRUE(r) << r.error();
            langste = std::max<long long>(langste, duur);
            if (alle_wachten) {
                ++stil;
                langste_stil = std::max<long long>(langste_stil, duur);
            }
            std::this_thread::sleep_for(20ms);
        }
    });
    std::vector<std::future<std::pair<Uitkomst<Json>, std::chrono::milliseconds>>> lopend;
    for (const auto* v : opdrachten)
        lopend.push_back(std::async(std::launch::async, [&, v] {
            const auto begin = std::chrono::steady_clock::now();
            auto r = opdracht_uitvoeren(f.arms, f.diensten, *f.staat, f.wie, v->naam, argumenten(*v));
            --bezig;
            return std::pair{std::move(r), std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - begin)};
        }));
    for (std::size_t i = 0; i < lopend.size(); ++i) {
        auto [r, duur] = lopend[i].get();
        const std::string naam(opdrachten[i]->naam);
        if (!r) {
            EXPECT_EQ(r.error().find("panicked"), std::string::npos) << naam << ": " << r.error();
        }
        // Answered only after the store did: it reached the store with these rows.
        EXPECT_GE(duur, VERTRAGING) << naam << " did not wait for the credential store ("
                                    << (r ? r->dump() : r.error()) << ")";
    }
    klaar = true;
    ander.join();
    // The sending threads of the bulk mails end before their database goes.
    for (std::int64_t mail : {1, 2})
        EXPECT_TRUE(test::afwachten([&] { return !bulkmail_loopt(db_id, mail); },
                                    std::chrono::seconds(60)))
            << "bulk mail " << mail << " still sending";
    { auto slot = staat_vergrendelen(*f.staat); }
    EXPECT_GT(stil.load(), 20) << "too few calls while every opdracht waited in the store";
    EXPECT_LT(langste_stil.load(), BINNEN.count()) << "another opdracht waited " << langste_stil.load() << " ms";
    EXPECT_LT(langste.load(), VERTRAGING.count() / 2) << "another opdracht waited " << langste.load() << " ms";
}

}  // namespace
}  // namespace vz
