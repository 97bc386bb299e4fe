// The Peppol pieces of the document lists and the dashboard: the newest sending decides,
// states are compared trimmed and upper-cased, and a database without the tables gets the
// neutral pieces. The invoice list of the sales documents carries the columns.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "hulp.h"
#include "peppol/peppol_lijsten.h"
#include "verkoop/factuur.h"

namespace vz::test {
namespace {

struct Lijst : UblDb {
    Diensten diensten;
    Lijst() {
        diensten.factuur = std::make_shared<const FactuurBuren>(FactuurBuren{.termijnen_overzicht = {},
                                                                            .peppol_kolommen = peppol_kolommen_sql,
                                                                            .adres = {}});
        bedrijf(2);
        for (std::int64_t h = 1; h <= 4; ++h) eenvoudig(h, {{"CompanyID", h == 4 ? 2 : 1}});
    }
    void verzending(std::int64_t h, const std::string& id, std::optional<std::string> map, std::string reden = "") {
        sql("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) VALUES (" +
            std::to_string(h) + ", '" + id + "', 0, 46000)");
        if (map)
            sql("INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, InvoiceDirection, "
                "InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) VALUES (1, '" + id +
                "', 's', 'r', 'OUTGOING', '" + *map + "', 46000, 0, '" + reden + "')");
    }
    // "handle:PeppolMap:PeppolReden" per invoice of the customer's list, in handle order.
    std::string kolommen() {
        auto l = facturen_lijst(db, diensten, 1);
        EXPECT_TRUE(l) << (l ? "" : l.error());
        if (!l) return {};
        const Json& k = (*l)["columns"];
        auto kolom = [&](const char* n) { return std::find(k.begin(), k.end(), n) - k.begin(); };
        std::map<std::int64_t, std::string> uit;
        for (const auto& r : (*l)["rows"])
            uit[r[kolom("CardsHandle")].get<std::int64_t>()] = r[kolom("PeppolMap")].get<std::string>() + ":" +
                                                               r[kolom("PeppolReden")].get<std::string>();
        std::string s;
        for (const auto& [h, v] : uit) s += (s.empty() ? "" : " ") + std::to_string(h) + ":" + v;
        return s;
    }
    std::string mislukt() {
        auto s = db.prepare("SELECT group_concat(CardsHandle) FROM (SELECT c.CardsHandle FROM cards c WHERE " +
                            *peppol_mislukt_sql(db) + " ORDER BY 1)");
        EXPECT_TRUE(s);
        auto r = s->stap();
        return r && *r && !s->is_null(0) ? s->tekst(0) : "";
    }
    std::int64_t verzonden(std::int64_t bedrijf = -1) {
        auto n = peppol_verzonden_tellen(db, "(?3 < 0 OR c.CompanyID = ?3)", bedrijf);
        EXPECT_TRUE(n) << n.error();
        return n.value_or(-1);
    }
};

TEST(PeppolLijsten, NieuwsteVerzendingBeslist) {
    Lijst l;
    l.verzending(1, "a", "FAILED", "geweigerd");
    l.verzending(1, "b", "SENT");
    l.verzending(2, "c", " failed ", "SMP");
    l.verzending(3, "d", "FAILED");
    l.verzending(3, "e", std::nullopt);
    l.verzending(4, "f", "outbox");
    EXPECT_EQ(l.kolommen(), "1:SENT: 2:FAILED:SMP 3:AANGEBODEN: 4:OUTBOX:");
    EXPECT_EQ(l.mislukt(), "2");
    EXPECT_EQ(l.verzonden(), 4);
    EXPECT_EQ(l.verzonden(2), 1);
    // A sending of a deleted document is not counted.
    l.sql("PRAGMA foreign_keys = OFF; DELETE FROM cards WHERE CardsHandle = 4");
    EXPECT_EQ(l.verzonden(), 3);
    EXPECT_EQ(l.verzonden(2), 0);
}

// A document never sent has no Peppol state at all: empty columns, and neither failed nor not
// failed (NULL), also beside a sending that belongs to no document.
TEST(PeppolLijsten, NietVerzondenIsGeenStaat) {
    Lijst l;
    l.verzending(1, "a", "FAILED");
    l.verzending(3, "b", "SENT");
    l.sql("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) VALUES (NULL, 'z', 0, 46000)");
    l.sql("INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, InvoiceDirection, "
          "InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) VALUES (1, 'z', 's', 'r', 'OUTGOING', "
          "'FAILED', 46000, 0, 'x')");
    EXPECT_EQ(l.kolommen(), "1:FAILED: 2:: 3:SENT: 4::");
    EXPECT_EQ(l.mislukt(), "1");
    auto s = l.db.prepare("SELECT group_concat(CardsHandle || ':' || IFNULL(m, 'null')) FROM (SELECT c.CardsHandle, " +
                          *peppol_mislukt_sql(l.db) + " AS m FROM cards c ORDER BY 1)");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->stap());
    EXPECT_EQ(s->tekst(0), "1:1,2:null,3:0,4:null");
}

TEST(PeppolLijsten, ZonderTabellen) {
    Lijst l;
    l.verzending(1, "a", "FAILED");
    l.sql("DROP TABLE peppolinvoices");
    EXPECT_EQ(peppol_kolommen_sql(l.db), "'' AS PeppolMap, '' AS PeppolReden");
    EXPECT_EQ(peppol_mislukt_sql(l.db), "0 = 1");
    EXPECT_EQ(l.kolommen(), "1:: 2:: 3:: 4::");
    EXPECT_EQ(l.mislukt(), "");
    EXPECT_EQ(l.verzonden(), 1);
    l.sql("DROP TABLE peppolcards");
    EXPECT_EQ(l.verzonden(), 0);
    // A condition that does not compile counts as nothing.
    EXPECT_EQ(peppol_verzonden_tellen(l.db, "c.Bestaatniet = ?3", 1), 0);
}

// The columns find the newest sending through the index on CardsHandle, not by a scan.
TEST(PeppolLijsten, KolommenGebruikenDeIndex) {
    Lijst l;
    auto s = l.db.prepare("EXPLAIN QUERY PLAN SELECT " + *peppol_kolommen_sql(l.db) + ", " + *peppol_mislukt_sql(l.db) +
                          " FROM cards c");
    ASSERT_TRUE(s);
    std::string plan;
    while (auto r = s->stap()) {
        if (!*r) break;
        plan += s->tekst(3) + "\n";
    }
    EXPECT_NE(plan.find("peppolcards_card"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN pc"), std::string::npos) << plan;
}

}  // namespace
}  // namespace vz::test
