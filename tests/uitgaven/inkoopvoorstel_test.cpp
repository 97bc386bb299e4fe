// The expense proposal from a purchase invoice, and booking a row of the Peppol inbox.
#include <gtest/gtest.h>

#include "geheugengrens.h"
#include "hulp.h"
#include "kern/base64.h"
#include "uitgaven/inkoopvoorstel.h"
#include "uitgaven/peppolinbox.h"

namespace vz::test {
namespace {

// Builds an invoice whose parts the proposal needs are filled in. The totals stay 0 unless given,
// since the VAT lines lead when there are any.
Inkoopfactuur factuur(std::vector<BtwRegel> regels, double excl = 0, double incl = 0) {
    Inkoopfactuur f;
    f.doc_type = "Invoice";
    f.factuurnummer = "2024-17";
    f.factuurdatum = "2024-03-15";
    f.valuta = "EUR";
    f.leverancier.naam = "Leverancier B.V.";
    f.btw_regels = std::move(regels);
    f.totaal_excl_btw = excl;
    f.totaal_incl_btw = incl;
    return f;
}

struct Voorstel : Uitgaven {
    // The base empties the company table first, so company 1 is the one a proposal falls back on
    // when none is given.
    Voorstel() { bedrijf(1); }
    Json voorstel(const Inkoopfactuur& f, std::optional<std::int64_t> b = std::nullopt) {
        return nl([&] { return uitgave_uit_inkoopfactuur(db, f, "", false, b, std::nullopt); });
    }
    // A UBL document stored in the inbox; its row id.
    std::int64_t inbox(const std::string& xml, const std::string& id = "m1") {
        const Json a = nl([&] { return peppolinbox_opslaan(db, 1, id, "s", "2024-05-06", base64_coderen(xml)); });
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(a.is_object()) << a;
        return a.value("id", std::int64_t{0});
    }
    // Gives one of three results: a proposal, an object with uitgaveId when the row is already
    // booked, or the text of a refusal.
    Json boek(std::int64_t id) {
        return nl([&] { return peppolinbox_boek(db, id); });
    }
};

TEST(InkoopVoorstel, Prijzen) {
    struct {
        const char* naam;
        BtwRegel regel;
        double prijs, excl, incl;
    } gevallen[] = {
        {"past", {"S", 21, 100, 21}, 100, 100, 121},
        {"negende kandidaat", {"S", 21, 8.26, 1.74}, 8.2604, 8.26, 10.00},
        {"btw past niet bij het tarief", {"S", 21, 10, 5}, 12.3967, 12.40, 15.00},
        {"creditnota", {"S", 21, -100, -21}, -100, -100, -121},
    };
    Voorstel t;
    for (const auto& g : gevallen) {
        const Json v = t.voorstel(factuur({g.regel}));
        ASSERT_EQ(v["regels"].size(), 1u) << v;
        const Json& r = v["regels"][0];
        EXPECT_EQ(r["prijsExcl"], g.prijs) << g.naam;
        EXPECT_EQ(r["excl"], g.excl) << g.naam;
        EXPECT_EQ(r["incl"], g.incl) << g.naam;
        EXPECT_EQ(r["btw"], 21) << g.naam;
        EXPECT_EQ(r["aftrekbaar"], true);
        EXPECT_EQ(r["aantal"], 1);
        EXPECT_EQ(r["omschrijving"], "Factuur 2024-17, btw 21%");
    }
}

TEST(InkoopVoorstel, ZonderBtwRegelsUitDeTotalen) {
    Voorstel t;
    // Without VAT lines one line is made from the totals, and the rate follows from them: 109
    // against 100 is 9 %.
    const Json v = t.voorstel(factuur({}, 100, 109));
    ASSERT_EQ(v["regels"].size(), 1u);
    EXPECT_EQ(v["regels"][0]["btw"], 9);
    EXPECT_EQ(v["regels"][0]["incl"], 109);
    EXPECT_EQ(v["regels"][0]["omschrijving"], "Factuur 2024-17, btw 9%");
}

// Amounts a hostile document could carry end as clamped numbers, never as undefined conversions.
TEST(InkoopVoorstel, ReuzenbedragenWordenBegrensd) {
    Voorstel t;
    const Json v = t.voorstel(factuur({{"S", 21, 1e300, 1e300}}));
    ASSERT_EQ(v["regels"].size(), 1u) << v;
    // Just the type is pinned: the amount has to remain a number that JSON can carry.
    EXPECT_TRUE(v["regels"][0]["excl"].is_number());
}

TEST(InkoopVoorstel, VrijgesteldBedrijf) {
    Voorstel t;
    t.bedrijf(2, 146, true);
    // An exempt company cannot reclaim VAT, so the VAT becomes part of the price: 8.26 + 1.74 =
    // 10.00 and 10 + 0.9 = 10.90. The lines stay separate although both end at rate 0.
    const Json v = t.voorstel(factuur({{"S", 21, 8.26, 1.74}, {"S", 9, 10, 0.9}}), 2);
    ASSERT_EQ(v["regels"].size(), 2u);
    EXPECT_EQ(v["uitgave"]["bedrijf"], 2);
    for (const auto& [r, prijs] : {std::pair{v["regels"][0], 10.0}, std::pair{v["regels"][1], 10.9}}) {
        EXPECT_EQ(r["btw"], 0);
        EXPECT_EQ(r["aftrekbaar"], false);
        EXPECT_EQ(r["prijsExcl"], prijs);
        EXPECT_EQ(r["incl"], prijs);
    }
}

TEST(InkoopVoorstel, LeverancierZoeken) {
    Voorstel t;
    // Customers 5 and 6 have the same VAT number in different case, so the comparison must ignore
    // case and then choose between the two.
    t.t.rij("klanten", {{"KlantID", 5}, {"Bedrijfsnaam", "Op Btw"}, {"BtwNummer", "nl812345678b01"}});
    t.t.rij("klanten", {{"KlantID", 6}, {"Bedrijfsnaam", "Ook Op Btw"}, {"BtwNummer", "NL812345678B01"}});
    // Customer 7 would match on both of its numbers if short ones were searched: "NL1", and
    // "12-34" against "12.34" once the signs are dropped.
    t.t.rij("klanten", {{"KlantID", 7}, {"Bedrijfsnaam", "Kort"}, {"BtwNummer", "NL1"}, {"KvKnummer", "12.34"}});
    t.t.rij("klanten", {{"KlantID", 8}, {"Bedrijfsnaam", "Op Naam"}, {"BtwNummer", ""}});
    struct {
        const char* btw;
        const char* kvk;
        const char* naam;
        Json klant;
    } gevallen[] = {
        {"NL 8123.45-678 B01", "", "", 5},  // the lower KlantID of two
        {"NL1", "12-34", "", nullptr},      // four characters or less are never searched
        {"NL1", "", "op naam", 8},
        {"", "", "Niemand", nullptr},
    };
    for (const auto& g : gevallen) {
        Inkoopfactuur f = factuur({{"S", 21, 100, 21}});
        // Replaces the name that factuur() filled in as well, so the second row really has no
        // supplier name.
        f.leverancier.btw_nummer = g.btw, f.leverancier.kvk_nummer = g.kvk, f.leverancier.naam = g.naam;
        const Json v = t.voorstel(f);
        EXPECT_EQ(v["uitgave"]["klantId"], g.klant) << g.btw << g.naam;
        if (g.klant.is_null()) {
            EXPECT_EQ(v["uitgave"]["relatie"], "");
            // A new supplier is proposed just when the invoice names one; with an empty name there
            // is nothing to create.
            EXPECT_EQ(v["nieuweRelatie"].is_object(), std::string(g.naam) != "");
            EXPECT_EQ(v["uitgave"]["titel"], "Factuur 2024-17 van " + std::string(g.naam));
        } else {
            EXPECT_EQ(v["nieuweRelatie"], nullptr);
        }
    }
}

TEST(InkoopVoorstel, DubbelEnKostenplaats) {
    Voorstel t;
    t.klant(5, "Leverancier B.V.");
    t.t.rij("kostenplaatsen", {{"ID", 99}, {"Omschrijving", "Kantoor"}});
    // An earlier expense with the same supplier and title. Its date and amount differ from the
    // invoice's, so the duplicate found first must rest on the title.
    t.t.rij("uitgaven", {{"ID", 40}, {"CompanyID", 1}, {"Datum", "2024-01-02"}, {"Titel", "Factuur 2024-17 van Leverancier B.V."},
                         {"KlantID", 5}});
    // This line gives the supplier a cost centre, which the proposal then takes over for the new
    // line. Its 10 at 21 % makes a total of 12.10 for the comparison further down.
    t.t.rij("uitgaveregels", {{"UitgaveID", 40}, {"KostenplaatsID", 99}, {"PrijsExclBTW", 10}, {"BtwPercentage", 21}});
    const Json v = t.voorstel(factuur({{"S", 21, 100, 21}}));
    EXPECT_EQ(v["dubbel"], (Json{{"titel", "Factuur 2024-17 van Leverancier B.V."}, {"datum", "2024-01-02"}}));
    EXPECT_EQ(v["regels"][0]["kostenplaats"], "Kantoor");
    EXPECT_EQ(v["uitgave"]["klantId"], 5);
    EXPECT_EQ(v["uitgave"]["datum"], "2024-03-15");
    EXPECT_EQ(v["valuta"], "EUR");
    // Without a number: the same day and total within half a cent.
    Inkoopfactuur f = factuur({{"S", 21, 100, 21}}, 10, 12.1);
    // Without a number the title cannot identify the invoice, so the search falls to date and
    // total.
    f.factuurnummer.clear();
    f.factuurdatum = "2024-01-02";
    EXPECT_EQ(t.voorstel(f)["dubbel"]["datum"], "2024-01-02");
    // One cent more is outside the half cent of tolerance, so the same day alone does not make a
    // duplicate.
    f.totaal_incl_btw = 12.11;
    EXPECT_EQ(t.voorstel(f)["dubbel"], nullptr);
}

TEST(InkoopVoorstel, BijlageNamen) {
    // Name and number are joined with a blank, and a slash becomes an underscore. Blanks and a dot
    // at the end are removed before the extension is added, so "Firma B.V." gives "Firma B.V.pdf"
    // and not two dots in a row. With both empty the name is "factuur".
    struct {
        const char* naam;
        const char* nummer;
        const char* uit;
    } gevallen[] = {{"Leverancier B.V.", "F/2024/17", "Leverancier B.V. F_2024_17.pdf"},
                    {"", "", "factuur.pdf"},
                    {"Firma B.V.", "", "Firma B.V.pdf"},
                    {" Firma. ", "", "Firma.pdf"}};
    for (const auto& g : gevallen) {
        Inkoopfactuur f;
        f.leverancier.naam = g.naam, f.factuurnummer = g.nummer;
        EXPECT_EQ(bijlage_naam_inkoopfactuur(f, "pdf"), g.uit) << g.naam;
    }
}

// The slashes in the number exercise the file name rule. Other tests insert elements by cutting
// off the last 10 characters, the length of "</Invoice>", so the document has to end with exactly
// that tag.
const std::string UBL = "<Invoice><ID>F/2024/17</ID><IssueDate>2024-03-15</IssueDate><AccountingSupplierParty><Party>"
                        "<PartyName><Name>Leverancier B.V.</Name></PartyName></Party></AccountingSupplierParty>"
                        "<TaxTotal><TaxSubtotal><TaxableAmount>100</TaxableAmount><TaxAmount>21</TaxAmount><TaxCategory>"
                        "<Percent>21</Percent></TaxCategory></TaxSubtotal></TaxTotal></Invoice>";

TEST(PeppolInboxBoeken, VoorstelMetDeXmlAlsBijlageEnDanGeboekt) {
    Voorstel t;
    const std::int64_t rij = t.inbox(UBL);
    const Json v = t.boek(rij);
    ASSERT_TRUE(v.is_object()) << v;
    EXPECT_EQ(v["peppolInbox"], rij);
    EXPECT_EQ(v["uitgave"]["titel"], "Factuur F/2024/17 van Leverancier B.V.");
    EXPECT_EQ(v["uitgave"]["bedrijf"], 1);
    ASSERT_EQ(v["bijlagenNieuw"].size(), 1u);
    // This invoice has no PDF inside, so the XML itself becomes the attachment. The slashes are
    // replaced in the file name but stay in the title above.
    EXPECT_EQ(v["bijlagenNieuw"][0]["naam"], "Leverancier B.V. F_2024_17.xml");
    // The size is that of the decoded document, and the data below must be the stored bytes
    // unchanged.
    EXPECT_EQ(v["bijlagenNieuw"][0]["grootte"], UBL.size());
    EXPECT_EQ(v["bijlagenNieuw"][0]["data"], base64_coderen(UBL));

    // Saving the proposal books the row; booking it again opens that expense.
    Json invoer{{"datum", v["uitgave"]["datum"]}, {"titel", v["uitgave"]["titel"]}, {"regels", v["regels"]},
                {"nieuweRelatie", v["nieuweRelatie"]}, {"bijlagenNieuw", v["bijlagenNieuw"]}, {"peppolInbox", rij}};
    const Json a = t.opslaan(invoer);
    ASSERT_TRUE(a.is_object()) << a;
    // For a booked row the result holds nothing but the expense's id, so the caller can tell it
    // from a proposal.
    EXPECT_EQ(t.boek(rij), (Json{{"uitgaveId", a["id"]}}));
    EXPECT_EQ(t.tekst("SELECT printf('%.2f', SUM(TotaalInclBTW)) FROM uitgaveregels"), "121.00");

    // Another save with the same row while it is booked: refused, nothing stored.
    invoer["titel"] = "Nog eens";
    EXPECT_EQ(t.opslaan(invoer), Json("Deze PEPPOL-factuur is intussen al geboekt (op een andere werkplek?)."));
    // The count shows that the refused save left no second expense behind.
    EXPECT_EQ(t.tekst("SELECT COUNT(*) FROM uitgaven"), "1");

    // An expense deleted behind the row's back (the unlink has not run): a fresh proposal.
    t.sql("DELETE FROM uitgaven");
    EXPECT_EQ(t.boek(rij)["peppolInbox"], rij);
}

TEST(PeppolInboxBoeken, PdfWordtDeBijlage) {
    Voorstel t;
    // The attachment goes in just before the closing tag, which is cut off and put back behind it.
    const std::string xml = UBL.substr(0, UBL.size() - 10) +
                            "<AdditionalDocumentReference><Attachment><EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">" +
                            base64_coderen("%PDF") + "</EmbeddedDocumentBinaryObject></Attachment></AdditionalDocumentReference></Invoice>";
    const Json v = t.boek(t.inbox(xml));
    ASSERT_TRUE(v.is_object()) << v;
    // An embedded PDF takes the place of the XML as the attachment, and the extension follows it.
    EXPECT_EQ(v["bijlagenNieuw"][0]["naam"], "Leverancier B.V. F_2024_17.pdf");
    EXPECT_EQ(v["bijlagenNieuw"][0]["data"], base64_coderen("%PDF"));
}

TEST(PeppolInboxBoeken, BoekenGeweigerd) {
    Voorstel t;
    // Storing accepts a document that is no invoice, and even text that is no XML; booking is
    // where they are refused.
    const std::int64_t antwoord = t.inbox("<ApplicationResponse><ID>1</ID></ApplicationResponse>", "a");
    const std::int64_t onleesbaar = t.inbox("geen xml", "b");
    // Put in directly with XmlContent 0, a row that does exist but has no document with it. It
    // gets another message than the unknown row 999.
    t.t.rij("peppolinbox", {{"UniquePK", 50}, {"MessageID", "c"}, {"PaymentMasterID", -1}, {"XmlContent", 0}});
    EXPECT_EQ(t.boek(antwoord), Json("Dit is geen factuur maar een ApplicationResponse."));
    // The reason of the XML parser between the brackets is left open.
    EXPECT_TRUE(t.boek(onleesbaar).get<std::string>().starts_with("De e-factuur is geen geldige XML ("));
    EXPECT_EQ(t.boek(50), Json("Van deze factuur is de e-factuur (UBL) niet bewaard."));
    EXPECT_EQ(t.boek(999), Json("Deze factuur staat niet (meer) in de inbox."));
    // Comes last, since the cases above need the table.
    t.sql("DROP TABLE peppolinbox");
    EXPECT_EQ(t.boek(antwoord), Json("Er is geen PEPPOL-inbox."));
}

// On a computer whose memory an e-invoice does not fit (the address space limited to what the
// program maps plus 64 MiB), booking one of 100 MiB is refused as too large for this computer's
// memory, by its number; the next booking is answered.
TEST(PeppolInboxBoeken, TeGrootVoorHetGeheugenNoemtDeFactuur) {
    VZ_GEHEUGENGRENS_VEREIST();
    Voorstel t;
    // 100u << 20 is 104857600 characters, 100 MiB in one note. The number stands at the front of
    // the document, and the message has to name it.
    const std::string groot = UBL.substr(0, UBL.size() - 10) + "<Note>" + std::string(100u << 20, 'x') + "</Note></Invoice>";
    // Both are stored before the limit applies, so the limited part has nothing to do but book.
    const std::int64_t rij = t.inbox(groot, "groot"), klein = t.inbox(UBL, "klein");
    const auto uit = vzt::begrensd_uitvoeren(std::size_t{64} << 20, [&] {
        // Opens its own connection to the same database file inside the limited run, and returns a
        // failure to open as text so that it shows up in the comparison.
        auto db = Db::openen(t.t.pad.string());
        if (!db) return std::string(db.error());
        auto boek = [&](std::int64_t id) {
            auto r = met_taal(NL, [&] { return peppolinbox_boek(*db, id); });
            return r ? (*r)["uitgave"]["titel"].get<std::string>() : std::string(r.error());
        };
        // The large one goes first: the answer for the small one then proves that the same
        // connection still works after memory ran out.
        return boek(rij) + "\n" + boek(klein);
    });
    // Separates an orderly refusal from a run that ended by a signal, in which case the text alone
    // would explain little.
    EXPECT_TRUE(uit.normaal) << "signaal " << uit.signaal << ": " << uit.antwoord;
    EXPECT_EQ(uit.antwoord,
              "De e-factuur F/2024/17 is te groot voor het geheugen van deze computer. Sluit andere programma's, of "
              "verdeel de gegevens over kleinere bestanden, en probeer het opnieuw.\n"
              "Factuur F/2024/17 van Leverancier B.V.");
}

}  // namespace
}  // namespace vz::test
