// The state of sent invoices against the stand-in access point: the refresh of one invoice,
// the background refresh with its throttle on an injected monotonic clock, the stored folder
// and reason, and the keys that fail.
#include <gtest/gtest.h>

#include <future>

#include "hulp.h"
#include "nep_peppyrus.h"
#include "peppol/verzonden.h"
#include "sleutelring.h"
#include "tools/afwachten.h"

namespace vz::test {
namespace {

using namespace std::chrono_literals;

const std::string BETASLEUTEL = "pk_beta_0123456789abcdefghij";

// Acme (company 1, key PEPPOLSLEUTEL) with invoices 1 and 2, Beta (company 2, its own key)
// with invoice 3; sendings are written straight into the tables.
struct Stand {
    NepPeppyrus nep;
    PeppolOmgeving omgeving{nep.basis()};
    OpdrachtFrame f{[](TestDb& t) {
                        UblRijen u{t};
                        u.basis();
                        u.bedrijf(2, {{"CompanyName", "Beta"}});
                        u.eenvoudig(1);
                        u.eenvoudig(2);
                        u.eenvoudig(3, {{"CompanyID", 2}});
                        u.sql("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (1, "
                              "lower(hex(randomblob(16))), '" + PEPPOLSLEUTEL + "'), (2, lower(hex(randomblob(16))), '" +
                              BETASLEUTEL + "')");
                    },
                    registreer_peppyrus};
    PeppolRem rem;
    std::chrono::steady_clock::time_point nu{std::chrono::hours(1000)};

    Stand() {
        f.diensten.sleutelbos = omgeving.bos;
        nep.organisaties[PEPPOLSLEUTEL] = {{"name", "Acme"}};
        nep.organisaties[BETASLEUTEL] = {{"name", "Beta"}};
    }
    // A sending `dagen` days old (a day number, as this program writes it, or an ISO text).
    void verzending(std::int64_t h, const std::string& id, const std::string& map, double dagen = 1,
                    std::int64_t bedrijf = 1, bool iso = false) {
        const std::string moment = iso ? "datetime('now', 'localtime', '-" + std::to_string(dagen) + " days')"
                                       : "julianday('now', 'localtime') - 2415018.5 - " + std::to_string(dagen);
        f.sql("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) VALUES (" +
              std::to_string(h) + ", '" + id + "', 0, " + moment + ")");
        f.sql("INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, InvoiceDirection, "
              "InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) VALUES (" + std::to_string(bedrijf) +
              ", '" + id + "', 's', 'r', 'OUTGOING', '" + map + "', 45000, 0, '')");
    }
    void aan_toegangspunt(const std::string& id, const std::string& map, std::optional<Json> rapport = std::nullopt) {
        std::lock_guard l(nep.m);
        nep.verzonden[id] = {{"id", id}, {"folder", map}};
        if (rapport) nep.rapporten[id] = *rapport;
    }
    Json bijwerken(bool direct = false) {
        auto a = met_taal(NL, [&] { return peppol_bijwerken(*f.staat, omgeving.bos, direct, rem, [this] { return nu; }); });
        return a ? *a : Json(a.error());
    }
    std::string stand(const std::string& id) {
        return f.waarde("SELECT InvoiceFolder || '|' || DetailedStatus FROM peppolinvoices WHERE InvoiceID = '" + id +
                        "'");
    }
    std::size_t berichtvragen() {
        std::size_t n = 0;
        for (const auto& v : nep.gevraagd()) n += v.starts_with("/v1/message/");
        return n;
    }
};

TEST(PeppolBijwerken, RemOpDeMonotoneKlok) {
    Stand s;
    s.verzending(1, "m1", "OUTBOX");
    s.aan_toegangspunt("m1", "OUTBOX");
    EXPECT_EQ(s.bijwerken(), (Json{{"gekeken", 1}, {"gewijzigd", Json::array()}}));
    EXPECT_EQ(s.berichtvragen(), 1u);
    s.nu += 100s;
    EXPECT_EQ(s.bijwerken(), (Json{{"gekeken", 0}, {"gewijzigd", Json::array()}, {"overgeslagen", true}}));
    EXPECT_EQ(s.berichtvragen(), 1u);
    // Asked explicitly it runs, and counts as the last start.
    EXPECT_EQ(s.bijwerken(true)["gekeken"], 1);
    EXPECT_EQ(s.berichtvragen(), 2u);
    s.nu += 239s;
    EXPECT_TRUE(s.bijwerken().contains("overgeslagen"));
    s.nu += 1s;
    EXPECT_FALSE(s.bijwerken().contains("overgeslagen"));
    EXPECT_EQ(s.berichtvragen(), 3u);
}

// While the credential store holds its answer back (a keyring waiting to be unlocked), the
// background refresh waits for its keys without the state lock: the lock is free meanwhile
// (the Peppol opdrachten here all read keys themselves, so the lock is asked directly), and
// the refresh goes on once the store answers.
TEST(PeppolBijwerken, SleutelsBuitenHetSlot) {
    Stand s;
    s.verzending(1, "m1", "OUTBOX");
    s.aan_toegangspunt("m1", "OUTBOX");
    ASSERT_EQ(s.bijwerken(true)["gekeken"], 1);  // the keys left in the file go into the store
    s.aan_toegangspunt("m1", "SENT");
    OpgehoudenBestandsbos bos(s.omgeving.map);
    ASSERT_TRUE(bos.klaar());
    auto bijwerken = std::async(std::launch::async, [&] { return s.bijwerken(true); });
    ASSERT_TRUE(afwachten([&] { return bos.wordt_gelezen(); })) << "the store was not asked";
    const bool vrij = afwachten([&] {
        if (!s.f.staat->slot.try_lock()) return false;
        s.f.staat->slot.unlock();
        return true;
    });
    const bool wacht_nog = bijwerken.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    bos.loslaten();
    EXPECT_TRUE(vrij) << "the state lock was held while the credential store answered";
    EXPECT_TRUE(wacht_nog) << "the refresh did not wait for the store";
    EXPECT_EQ(bijwerken.get(), (Json{{"gekeken", 1}, {"gewijzigd", Json::array({1})}}));
    EXPECT_EQ(s.stand("m1"), "SENT|");
}

TEST(PeppolBijwerken, StandEnReden) {
    Stand s;
    s.verzending(1, "m1", "OUTBOX");
    s.verzending(1, "m2", "");
    s.verzending(2, "m3", "AANGEBODEN");
    s.verzending(2, "m4", "OUTBOX", 2, 1, true);
    s.aan_toegangspunt("m1", "sent");
    // A report without transmissionRules is kept whole, as compact JSON cut to 500 characters.
    s.aan_toegangspunt("m2", " Failed ", Json{{"error", std::string(600, 'x')}, {"code", 7}});
    s.aan_toegangspunt("m3", "FAILED", Json{{"transmissionRules", " Could not fetch metadata from SMP for 0106:1 "}});
    s.aan_toegangspunt("m4", "OUTBOX");
    const Json a = s.bijwerken();
    EXPECT_EQ(a["gekeken"], 4);
    // Newest first; invoice 1 changed twice (m2 and m1) and is named once.
    EXPECT_EQ(a["gewijzigd"], Json::array({2, 1}));
    EXPECT_EQ(s.stand("m1"), "SENT|");
    const std::string rapport = Json{{"code", 7}, {"error", std::string(600, 'x')}}.dump();
    EXPECT_EQ(s.stand("m2"), "FAILED|" + rapport.substr(0, 500));
    EXPECT_EQ(s.stand("m3"),
              "FAILED|Het btw-nummer is niet bekend in het PEPPOL-adresboek (SMP). Could not fetch metadata from SMP "
              "for 0106:1");
    EXPECT_EQ(s.stand("m4"), "OUTBOX|");
    // Final states are not asked again.
    s.nep.vergeten();
    EXPECT_EQ(s.bijwerken(true), (Json{{"gekeken", 1}, {"gewijzigd", Json::array()}}));
    EXPECT_EQ(s.nep.gevraagd(), std::vector<std::string>{"/v1/message/m4"});
    // The notices through the dispatcher: one "factuur" per changed invoice.
    s.aan_toegangspunt("m4", "SENT");
    EXPECT_EQ(s.f.vraag("peppol_bijwerken", {{"nu", true}}, NL)["gewijzigd"], Json::array({2}));
    EXPECT_EQ(s.f.meldingen(), Json::array({Json::array({"factuur", 2, false})}));
    // Only a JSON true passes the process's throttle, which that call has just set.
    for (const Json& nu : {Json(1), Json("true"), Json(nullptr)})
        EXPECT_EQ(s.f.vraag("peppol_bijwerken", {{"nu", nu}}, NL)["overgeslagen"], true) << nu;
    EXPECT_EQ(s.f.vraag("peppol_bijwerken", Json::object(), NL)["overgeslagen"], true);
}

TEST(PeppolBijwerken, OudEnGeweigerd) {
    Stand s;
    s.verzending(1, "oud", "OUTBOX", 31);
    s.verzending(1, "a1", "OUTBOX", 1, 1);
    s.verzending(1, "a2", "OUTBOX", 1, 1);
    s.verzending(3, "b1", "OUTBOX", 1, 2);
    s.aan_toegangspunt("b1", "SENT");
    // Acme's key is refused: its second message is skipped without a request; Beta goes on.
    s.nep.organisaties.erase(PEPPOLSLEUTEL);
    const Json a = s.bijwerken();
    EXPECT_EQ(a, (Json{{"gekeken", 3}, {"gewijzigd", Json::array({3})}}));
    EXPECT_EQ(s.nep.gevraagd(), (std::vector<std::string>{"/v1/message/b1", "/v1/message/a2"}));
    // A company whose key is gone is not considered.
    s.f.sql("DELETE FROM peppol WHERE CompanyID = 1");
    EXPECT_EQ(s.bijwerken(true)["gekeken"], 0);

    // Without the state table: nothing to do.
    s.f.sql("DROP TABLE peppolinvoices");
    EXPECT_EQ(s.bijwerken(true), (Json{{"gekeken", 0}, {"gewijzigd", Json::array()}}));
}

TEST(PeppolStatus, EenFactuur) {
    Stand s;
    s.verzending(1, "oud", "OUTBOX", 31);
    s.aan_toegangspunt("oud", "sent");
    // The background refresh leaves a sending of 31 days alone; the invoice's own refresh asks it.
    EXPECT_EQ(s.bijwerken()["gekeken"], 0);
    const Json a = s.f.vraag("peppol_status", {{"cardsHandle", 1}}, NL);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["meldingen"], Json::array());
    ASSERT_EQ(a["eerder"].size(), 1u);
    EXPECT_EQ(a["eerder"][0]["map"], "SENT");
    EXPECT_EQ(s.f.meldingen(), Json::array({Json::array({"factuur", 1, false})}));

    // At most the newest five, stopping at the first failure with the key's text.
    for (int i = 1; i <= 6; ++i) s.verzending(2, "n" + std::to_string(i), "OUTBOX");
    for (int i = 1; i <= 6; ++i) s.aan_toegangspunt("n" + std::to_string(i), "SENT");
    s.nep.vergeten();
    EXPECT_EQ(s.f.vraag("peppol_status", {{"cardsHandle", 2}}, NL)["meldingen"], Json::array());
    EXPECT_EQ(s.nep.gevraagd().size(), 5u);
    EXPECT_EQ(s.stand("n1"), "OUTBOX|");
    EXPECT_EQ(s.stand("n2"), "SENT|");
    s.nep.organisaties.erase(PEPPOLSLEUTEL);
    s.nep.vergeten();
    const Json b = s.f.vraag("peppol_status", {{"cardsHandle", 2}}, NL);
    EXPECT_EQ(b["meldingen"],
              Json::array({"PEPPOL weigert de PEPPOL-sleutel van Acme. Kijk die na bij Instellingen → PEPPOL."}));
    EXPECT_EQ(s.nep.gevraagd().size(), 1u);
    EXPECT_EQ(b["eerder"].size(), 6u);

    // The document check and a company without key.
    EXPECT_EQ(s.f.vraag("peppol_status", {{"cardsHandle", 99}}, NL), "Dit document bestaat niet (meer).");
    s.f.sql("DELETE FROM peppol WHERE CompanyID = 1");
    s.nep.vergeten();
    EXPECT_EQ(s.f.vraag("peppol_status", {{"cardsHandle", 2}}, NL)["meldingen"], Json::array());
    EXPECT_TRUE(s.nep.gevraagd().empty());
}

}  // namespace
}  // namespace vz::test
