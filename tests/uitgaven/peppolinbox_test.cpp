// The Peppol inbox store and list on a real database: uniqueness, decoding, unreadable
// documents, receipt times and the legacy day numbers.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "hulp.h"
#include "kern/base64.h"
#include "uitgaven/peppolinbox.h"

namespace vz::test {
namespace {

// Reads the fixture in binary mode, so its size can be compared with the stored blob's length
// further on. If the file cannot be opened the result is an empty string and no error is raised
// here, so the failure shows at the caller's first assertion.
std::string voorbeeld() {
    std::ifstream f(std::filesystem::path(VZ_FIXTURES) / "peppol" / "base-example.xml", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Base64 broken into lines of 76 characters, as mail and many services write it.
std::string in_regels(const std::string& b64) {
    std::string uit;
    // The last, shorter piece gets its line ending too: 100 characters become 76 + CRLF + 24 +
    // CRLF, 104 in all. An empty string stays empty.
    for (std::size_t i = 0; i < b64.size(); i += 76) uit += b64.substr(i, 76) + "\r\n";
    return uit;
}

// Adds the inbox calls to the shared expense fixture. Each call goes through nl(), which turns a
// refusal into a JSON string with its message, so a test compares success and failure with the
// same EXPECT_EQ.
struct Inbox : Uitgaven {
    // Company 1 and the sender 0208:123 are fixed here. A stored message gives an object with
    // "nieuw"; a refused one gives the message as a string, so check is_object() or "nieuw" before
    // reading further.
    Json opslaan(const std::string& id, const std::string& inhoud, const Json& ontvangen = "2024-05-06T09:30:00Z") {
        return nl([&] { return peppolinbox_opslaan(db, 1, id, "0208:123", ontvangen, inhoud); });
    }
    Json lijst() { return nl([&] { return peppolinbox_lijst(db); }); }
    // Counts in the table itself rather than through lijst(), so a fault in the list cannot hide a
    // stored row.
    std::int64_t rijen() { return std::stoll(tekst("SELECT COUNT(*) FROM peppolinbox")); }
};

// One database per test: a second copy under the test's own name would meet the first's files.
void zelfde_bericht_tweemaal(bool unieke_index) {
    {
        Inbox t;
        // An upgraded database has the plain index of the upgrade step.
        if (!unieke_index)
            t.sql("DROP INDEX peppolinbox_messageid; CREATE INDEX peppolinbox_messageid ON peppolinbox (MessageID);");
        // With the plain index the database accepts a second row with the same MessageID, so in
        // that run the store has to notice the duplicate itself.
        const std::string inhoud = base64_coderen(voorbeeld());
        const Json a = t.opslaan("m1", inhoud);
        ASSERT_TRUE(a.is_object()) << a;
        EXPECT_EQ(a["nieuw"], true);
        EXPECT_TRUE(a["id"].is_number_integer());
        // The whole object is compared: a repeated message answers only "nieuw": false, without an
        // id.
        EXPECT_EQ(t.opslaan("m1", inhoud), (Json{{"nieuw", false}}));
        EXPECT_EQ(t.rijen(), 1);
    }
}
TEST(PeppolInbox, ZelfdeBerichtTweemaalGeeftEenRij) { zelfde_bericht_tweemaal(true); }
TEST(PeppolInbox, ZelfdeBerichtTweemaalNaOpwaardering) { zelfde_bericht_tweemaal(false); }

TEST(PeppolInbox, OpgeslagenVelden) {
    Inbox t;
    // The line breaks inside the base64 have to be skipped in decoding; the length check below
    // shows that the content is still byte for byte as long as the fixture.
    const Json a = t.opslaan("m1", in_regels(base64_coderen(voorbeeld())));
    ASSERT_EQ(a["nieuw"], true) << a;
    // All columns are joined into one string. In SQLite, joining with NULL gives NULL, so one
    // unexpected NULL makes the whole comparison fail.
    EXPECT_EQ(t.tekst("SELECT DocType || '|' || FactuurNummer || '|' || FactuurDatum || '|' || VervalDatum || '|' || "
                      "LeverancierNaam || '|' || LeverancierBtwNummer || '|' || Valuta || '|' || TotaalExclBTW || '|' || "
                      "TotaalInclBTW || '|' || TeBetalen || '|' || Iban || '|' || HasPDF || IsBetaald || IsConfirmed || '|' || "
                      "PaymentMasterID || '|' || OntvangenDatum || '|' || Sender FROM peppolinbox"),
              "Invoice|Snippet1|2017-11-13|2017-12-01|SupplierTradingName Ltd.|GB1232434|EUR|1325|1656.25|1656.25|"
              "IBAN32423940|000|-1|2024-05-06 09:30:00|0208:123");
    // length() counts bytes for a blob but characters for text, so the type is checked along with
    // the length.
    EXPECT_EQ(t.tekst("SELECT typeof(XmlContent) || length(XmlContent) FROM peppolinbox"),
              "blob" + std::to_string(voorbeeld().size()));
}

TEST(PeppolInbox, OpslaanGeweigerd) {
    // In order: text that is not base64, base64 that holds only white space and so gives no
    // content, and an id of spaces with a document that is otherwise fine.
    struct {
        std::string id, inhoud, melding;
    } gevallen[] = {
        {"m1", "%%%%", "De e-factuur m1 kon niet gelezen worden (Ongeldige base64-tekst.)."},
        {"m2", " \r\n", "De e-factuur m2 is leeg."},
        {"  ", base64_coderen("<a/>"), "PEPPOL: bericht zonder id"},
    };
    Inbox t;
    for (const auto& g : gevallen) {
        EXPECT_EQ(t.opslaan(g.id, g.inhoud), Json(g.melding));
        EXPECT_EQ(t.rijen(), 0);
    }
    // Without the table only saving reports a message; the list and the confirmation lookup answer
    // empty, so their callers need no special case.
    t.sql("DROP TABLE peppolinbox");
    EXPECT_EQ(t.opslaan("m", base64_coderen("<a/>")), Json("Er is geen PEPPOL-inbox."));
    EXPECT_EQ(t.lijst(), Json::array());
    EXPECT_EQ(t.nl([&] { return peppolinbox_bevestigd(t.db, {"m"}); }), Json::object());
}

// Not XML, and an entity bomb behind a DOCTYPE: stored as unreadable, so the fetch can
// confirm it and it never comes back.
TEST(PeppolInbox, OnleesbaarWordtBewaard) {
    const std::string bom =
        "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"lol\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><Invoice><ID>&c;</ID></Invoice>";
    Inbox t;
    for (const std::string& doc : {std::string("gewoon een tekst"), bom}) {
        // The query below reads the table without a WHERE, so it must hold just the row of this
        // round.
        t.sql("DELETE FROM peppolinbox");
        ASSERT_EQ(t.opslaan("m" + std::to_string(doc.size()), base64_coderen(doc))["nieuw"], true);
        // "0000" is the three amounts and HasPDF. The dates are NULL here and need IFNULL, or they
        // would turn the whole joined string into NULL.
        EXPECT_EQ(t.tekst("SELECT DocType || '|' || FactuurNummer || LeverancierNaam || Valuta || Iban || "
                          "BetalingsKenmerk || '|' || TotaalExclBTW || TotaalInclBTW || TeBetalen || HasPDF || '|' || "
                          "IFNULL(FactuurDatum, 'null') || IFNULL(VervalDatum, 'null') || '|' || length(XmlContent) "
                          "FROM peppolinbox"),
                  "ONLEESBAAR||0000|nullnull|" + std::to_string(doc.size()));
    }
}

TEST(PeppolInbox, Ontvangstmoment) {
    // Seconds since 1970, equal to 09:30:00 UTC on 2024-05-06. The expected text is computed in
    // the machine's own zone: two hours ahead of UTC it reads 11:30:00.
    const std::int64_t sec = 1714987800;  // some moment
    std::time_t tt = sec;
    std::tm tm{};
    ::localtime_r(&tt, &tm);
    char lokaal[32];
    std::strftime(lokaal, sizeof lokaal, "%Y-%m-%d %H:%M:%S", &tm);
    // Date texts keep their clock time without a zone shift, and an impossible hour falls back to
    // midnight. Seconds or milliseconds, as number or text, become local time; whatever cannot be
    // read becomes the current time.
    struct {
        Json ontvangen;
        std::string moment;  // "nu": the current time
    } gevallen[] = {
        {"2024-05-06T09:30:00.000Z", "2024-05-06 09:30:00"},
        {"2024-05-06", "2024-05-06 00:00:00"},
        {"2024-05-06 25:00:00", "2024-05-06 00:00:00"},
        {sec * 1000, lokaal},
        {std::to_string(sec), lokaal},
        {sec, lokaal},
        {12.5, "nu"},
        {"letters", "nu"},
        {nullptr, "nu"},
        {"99999999999999999999", "nu"},
    };
    int n = 0;
    Inbox t;
    for (const auto& g : gevallen) {
        t.sql("DELETE FROM peppolinbox");
        const std::time_t voor = std::time(nullptr);
        ASSERT_EQ(t.opslaan("m" + std::to_string(++n), base64_coderen("x"), g.ontvangen)["nieuw"], true);
        const std::time_t na = std::time(nullptr);
        const std::string moment = t.tekst("SELECT OntvangenDatum FROM peppolinbox");
        if (g.moment != "nu") {
            EXPECT_EQ(moment, g.moment) << g.ontvangen;
            continue;
        }
        // The save may fall just before or after a second changes, so every second between the two
        // clock readings is accepted.
        bool binnen = false;
        for (std::time_t s = voor; s <= na; ++s) {
            std::tm m{};
            ::localtime_r(&s, &m);
            char b[32];
            std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &m);
            binnen = binnen || moment == b;
        }
        EXPECT_TRUE(binnen) << g.ontvangen << " gave " << moment;
    }
}

TEST(PeppolInbox, LijstMetOudeRijen) {
    Inbox t;
    t.bedrijf(1);
    t.t.rij("peppolinbox", {{"CompanyID", 1}, {"MessageID", "oud"}, {"OntvangenDatum", 45000.5},
                            {"DocType", "Invoice"}, {"FactuurDatum", 0}, {"VervalDatum", 45010},
                            {"PaymentMasterID", -1}, {"XmlContent", ""}});
    // A credit note booked to an expense that was deleted meanwhile (the unlink has not run).
    ASSERT_EQ(t.opslaan("nieuw", base64_coderen(
                                     "<CreditNote><ID>C1</ID><LegalMonetaryTotal><TaxInclusiveAmount>12.10"
                                     "</TaxInclusiveAmount></LegalMonetaryTotal></CreditNote>"))["nieuw"],
              true);
    t.sql("UPDATE peppolinbox SET PaymentMasterID = 999 WHERE MessageID = 'nieuw'");
    // The first row has its receipt time as text, the second as a day number, so both forms pass
    // through one list.
    const Json l = t.lijst();
    ASSERT_EQ(l.size(), 2u) << l;
    // Text receipt times sort before day numbers, as SQLite orders mixed types.
    EXPECT_EQ(l[0]["bericht"], "nieuw");
    EXPECT_EQ(l[0]["credit"], true);
    // The document holds 12.10 as a positive amount; the list gives a credit note's amount a minus
    // sign.
    EXPECT_EQ(l[0]["incl"], -12.1);
    // Expense 999 does not exist, so the list gives null for the link instead of an id that leads
    // nowhere.
    EXPECT_EQ(l[0]["uitgaveId"], nullptr);
    EXPECT_EQ(l[0]["uitgave"], nullptr);
    EXPECT_EQ(l[0]["ontvangen"], "2024-05-06");
    // Day 45000 counted from 1899-12-30 is 2023-03-15, and the half is noon. An invoice date of 0
    // means no date, hence the null below.
    EXPECT_EQ(l[1]["ontvangen"], "2023-03-15");
    EXPECT_EQ(l[1]["moment"], "2023-03-15 12:00:00");
    EXPECT_EQ(l[1]["datum"], nullptr);
    EXPECT_EQ(l[1]["verval"], "2023-03-25");
    EXPECT_EQ(l[1]["credit"], false);
    EXPECT_EQ(l[1]["pdf"], false);
    EXPECT_EQ(l[1]["bedrijfId"], 1);

    // An id that is not in the inbox is left out of the answer; it does not come back as false.
    EXPECT_EQ(t.nl([&] { return peppolinbox_bevestigd(t.db, {"oud", "onbekend", "nieuw"}); }),
              (Json{{"oud", false}, {"nieuw", false}}));
    // The lambda names its return type because its two returns, an error and a result, have
    // different types.
    ASSERT_EQ(t.nl([&]() -> Uitkomst<Json> {
                  if (auto r = peppolinbox_bevestigen(t.db, "oud"); !r) return fout(r.error());
                  return peppolinbox_bevestigd(t.db, {"oud"});
              }),
              (Json{{"oud", true}}));
}

}  // namespace
}  // namespace vz::test
