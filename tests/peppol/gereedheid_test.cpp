// Readiness of an invoice for Peppol, and the Peppol opdrachten.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "peppol/peppol_sleutels.h"
#include "hulp.h"
#include "nep_peppyrus.h"
#include "peppol/gereedheid.h"
#include "peppol/peppol_opdracht.h"
#include "uitgaven/ubl_lezen.h"

namespace vz::test {
namespace {

const std::string CONCEPT = "Een concept of ingeplande factuur kan niet via PEPPOL.";

// The UBL fixture with the credential store of PeppolOmgeving (nothing is asked over the net).
struct StandDb : UblDb {
    PeppolOmgeving omgeving{"http://127.0.0.1:1"};
    void sleutel(std::int64_t bedrijf) {
        sql("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (" + std::to_string(bedrijf) +
            ", lower(hex(randomblob(16))), 'pk_0123456789abcdefghijklmnop')");
    }
    Json stand(std::int64_t h) {
        auto a = met_taal(NL, [&] { auto v = peppol_documentsleutel_voorlezen(db, omgeving.bos, h);
            if (!v) return Uitkomst<Json>(fout(v.error()));
            return peppol_stand(db, *v, h); });
        return a ? *a : Json(a.error());
    }
};

TEST(PeppolStand, DocumentControle) {
    StandDb d;
    d.sleutel(1);
    d.eenvoudig(1);
    d.eenvoudig(2, {{"CardType", 1}});
    d.eenvoudig(3, {{"CardStatus", 8}});
    d.eenvoudig(4, {{"CardStatus", 5}});
    d.eenvoudig(5, {{"CardStatus", -1}});
    d.eenvoudig(6, {{"CompanyID", nullptr}});
    struct Geval {
        std::int64_t h;
        std::string probleem;
    } gevallen[] = {
        {2, "Alleen facturen kunnen via PEPPOL."},
        {3, CONCEPT},
        {4, CONCEPT},
        {5, CONCEPT},
        {6, "Het bedrijf van deze factuur bestaat niet meer."},
        {99, "Dit document bestaat niet (meer)."},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(d.stand(g.h), (Json{{"kan", false}, {"ingesteld", false}, {"probleem", g.probleem},
                                      {"eerder", Json::array()}}))
            << g.h;

    // A credit note is an invoice with status 4 and passes the check.
    d.eenvoudig(7, {{"CardStatus", 4}});
    auto v = peppol_documentsleutel_voorlezen(d.db, d.omgeving.bos, 7);
    ASSERT_TRUE(v) << v.error();
    auto a = peppol_document_controleren(d.db, *v, 7);
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->bedrijfId, 1);
    EXPECT_EQ(a->bedrijfsnaam, "Acme");
    EXPECT_EQ(a->sleutel, "pk_0123456789abcdefghijklmnop");
}

TEST(PeppolStand, SleutelEnUbl) {
    StandDb d;
    d.eenvoudig(1);
    // No key and a good UBL: nothing to mend, just not set up.
    EXPECT_EQ(d.stand(1), (Json{{"kan", false},
                                {"ingesteld", false},
                                {"bedrijf", "Acme"},
                                {"klant", "Klant BV"},
                                {"probleem", nullptr},
                                {"eerder", Json::array()}}));
    d.sleutel(1);
    Json a = d.stand(1);
    EXPECT_EQ(a["kan"], true);
    EXPECT_EQ(a["ingesteld"], true);

    // The writer's refusal lands in "probleem" with an empty customer.
    d.klant(2, {{"Bedrijfsnaam", ""}, {"VolledigeNaam", ""}});
    d.eenvoudig(2, {{"KlantID", 2}, {"LocatieID", 2}});
    auto ubl = d.maak(2);
    ASSERT_FALSE(ubl);
    a = d.stand(2);
    EXPECT_EQ(a["kan"], false);
    EXPECT_EQ(a["ingesteld"], true);
    EXPECT_EQ(a["klant"], "");
    EXPECT_EQ(a["probleem"], ubl.error());
}

TEST(PeppolStand, EerdereVerzendingen) {
    StandDb d;
    d.eenvoudig(1);
    // A taken-over database's table, which allows a missing moment.
    d.sql("DROP TABLE peppolcards; CREATE TABLE peppolcards (UniquePK INTEGER PRIMARY KEY AUTOINCREMENT, "
          "CardsHandle INTEGER, InvoiceID varchar(150), IsSendToBugTracker boolean, DateCreate DATETIME)");
    d.t.rij("peppolcards", {{"CardsHandle", 1}, {"InvoiceID", "m1"}, {"DateCreate", 45000.5}});
    d.t.rij("peppolcards", {{"CardsHandle", 1}, {"InvoiceID", "m2"}, {"DateCreate", "2024-05-06T07:08:09"}});
    d.t.rij("peppolcards", {{"CardsHandle", 1}, {"InvoiceID", "m3"}, {"DateCreate", nullptr}});
    d.t.rij("peppolcards", {{"CardsHandle", 2}, {"InvoiceID", "m4"}, {"DateCreate", 45000}});
    d.t.rij("peppolinvoices", {{"CompanyID", 1}, {"InvoiceID", "m2"}, {"InvoiceFolder", "SENT"},
                               {"DetailedStatus", "Delivered"}});
    EXPECT_EQ(d.stand(1)["eerder"], (Json{{{"id", "m3"}, {"moment", nullptr}, {"map", ""}, {"status", ""}},
                                          {{"id", "m2"}, {"moment", "2024-05-06 07:08:09"}, {"map", "SENT"},
                                           {"status", "Delivered"}},
                                          {{"id", "m1"}, {"moment", "2023-03-15 12:00:00"}, {"map", ""},
                                           {"status", ""}}}));
    // A database without the table has no earlier sendings.
    d.sql("DROP TABLE peppolcards");
    Json a = d.stand(1);
    EXPECT_EQ(a["eerder"], Json::array());
    EXPECT_TRUE(a["probleem"].is_null());
}

TEST(PeppolStand, PartijenUitDeUbl) {
    const std::string kop = "<Invoice " + ubl_naamruimten("Invoice") + ">";
    const std::string xml = kop + R"(
<cac:AccountingSupplierParty><cac:Party>
  <cbc:EndpointID schemeID="9944">NL812345678B01</cbc:EndpointID>
  <cac:PartyName><cbc:Name>Acme</cbc:Name></cac:PartyName>
  <cac:PartyTaxScheme><cbc:CompanyID>NL0</cbc:CompanyID><cac:TaxScheme><cbc:ID>LOC</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
  <cac:PartyTaxScheme><cbc:CompanyID> NL812345678B01 </cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
</cac:Party></cac:AccountingSupplierParty>
<AccountingCustomerParty><Party>
  <EndpointID> 12345678 </EndpointID>
  <PartyName><Name> Klant BV </Name></PartyName>
</Party></AccountingCustomerParty>
</Invoice>)";
    auto p = ubl_partijen_lezen(xml);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->leverancier.btw, "NL812345678B01");
    EXPECT_EQ(p->leverancier.deelnemer, "9944:NL812345678B01");
    EXPECT_EQ(p->leverancier.naam, "");
    EXPECT_EQ(p->klant.btw, "");
    EXPECT_EQ(p->klant.deelnemer, ":12345678");
    EXPECT_EQ(p->klant.naam, "Klant BV");

    p = ubl_partijen_lezen(kop + "</Invoice>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->klant.deelnemer, "");
    auto kapot = ubl_partijen_lezen("<Invoice><cac:Party>");
    ASSERT_FALSE(kapot);
    EXPECT_TRUE(kapot.error().starts_with("UBL: ")) << kapot.error();
}

TEST(PeppolOpdracht, NamenEnArgumenten) {
    PeppolFrame p;
    struct Geval {
        const char* naam;
        Json args;
        std::string fout;  // "" when the arm answers
    } gevallen[] = {
        {"peppol_Stand", {{"cardsHandle", 1}}, "Onbekend commando: peppol_Stand"},
        {"peppol_stand", {{"cardsHandle", "12"}}, "cardsHandle ontbreekt"},
        {"peppol_stand", {{"cardsHandle", 12.5}}, "cardsHandle ontbreekt"},
        {"peppol_stand", {{"cardsHandle", 12.0}}, "cardsHandle ontbreekt"},
        {"peppol_stand", Json::object(), "cardsHandle ontbreekt"},
        {"peppol_stand", {{"cardsHandle", 18446744073709551615ull}}, "cardsHandle ontbreekt"},
        {"peppol_controleren", {{"bedrijf", 1.0}}, "bedrijf ontbreekt"},
        {"peppol_opslaan", {{"bedrijf", "1"}, {"sleutel", "x"}}, "bedrijf ontbreekt"},
        {"peppol_stand", {{"cardsHandle", -3}}, ""},
    };
    for (const auto& g : gevallen) {
        Json a = p.vraag(g.naam, g.args);
        if (g.fout.empty()) EXPECT_TRUE(a.is_object()) << g.naam << " " << g.args << ": " << a;
        else EXPECT_EQ(a, g.fout) << g.naam << " " << g.args;
    }
    // -3 is read and answered for a document that does not exist.
    EXPECT_EQ(p.vraag("peppol_stand", {{"cardsHandle", -3}})["probleem"], "Dit document bestaat niet (meer).");
    // A key that is not text counts as empty: the removal.
    EXPECT_EQ(p.vraag("peppol_opslaan", {{"bedrijf", 1}, {"sleutel", 5}})["weg"], true);
    EXPECT_TRUE(p.nep.gevraagd().empty());
    EXPECT_EQ(p.f.meldingen(), Json::array());
    // Removing the key of a company that does not exist meets the foreign key.
    Json weg = p.vraag("peppol_opslaan", {{"bedrijf", 9}, {"sleutel", ""}});
    ASSERT_TRUE(weg.is_string()) << weg;
    EXPECT_TRUE(weg.get<std::string>().starts_with("PEPPOL: FOREIGN KEY")) << weg;
}

TEST(PeppolOpdracht, GeenSlotTijdensEenVerzoek) {
    PeppolFrame p;
    p.oude_sleutel(1, PEPPOLSLEUTEL);
    p.nep.hangen = true;
    Json controle;
    std::atomic<bool> controle_klaar{false};
    std::thread t([&] {
        controle = p.vraag("peppol_controleren", {{"bedrijf", 1}});
        controle_klaar = true;
    });
    EXPECT_TRUE(vz::test::afwachten([&] { return p.nep.hangend > 0; }));
    EXPECT_EQ(p.nep.hangend, 1);
    // While the access point keeps the check waiting, other opdrachten go through. The check
    // cannot end before the peer is let go below, except by its own time limit, and then it
    // fails at the end: an opdracht that waited for it shows either way, however slow the
    // machine.
    Json inst = p.vraag("peppol_instellingen");
    EXPECT_FALSE(controle_klaar) << "the settings waited for the check";
    EXPECT_EQ(inst["bedrijven"][0]["heeftSleutel"], true) << inst;
    EXPECT_EQ(p.vraag("peppol_stand", {{"cardsHandle", 5}})["kan"], false);
    EXPECT_EQ(p.nep.hangend, 1);
    p.nep.hangen = false;
    t.join();
    ASSERT_TRUE(controle.is_object()) << controle;
    EXPECT_EQ(p.f.waarde("SELECT GecontroleerdBtw FROM peppol WHERE CompanyID = 1"), "NL812345678B01");
}

}  // namespace
}  // namespace vz::test
