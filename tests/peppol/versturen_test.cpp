// Sending an invoice over Peppol against the stand-in access point: the checks that end a
// send before any request, the address book, the POST body and its e-invoice, the refusals
// that are recorded as attempts, the recording of a success, and a success whose recording
// fails.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "kern/base64.h"
#include "nep_peppyrus.h"

namespace vz::test {
namespace {

namespace fs = std::filesystem;

// Expected when the answer has no usable message id. The invoice may have arrived all the same, so
// the text asks the user to look first instead of sending again.
const std::string GEEN_NUMMER =
    "PEPPOL (Peppyrus) gaf geen berichtnummer terug; kijk bij Peppyrus of de factuur is aangekomen voor je hem "
    "opnieuw verstuurt.";
// Expected for status 401, which has its own text without the status code or the body of the
// answer.
const std::string SLEUTEL_GEWEIGERD = "PEPPOL weigert de PEPPOL-sleutel van Acme. Kijk die na bij Instellingen → PEPPOL.";

// Acme (company 1, key PEPPOLSLEUTEL) with invoice 1 to Klant BV; company 2 "Zonder" without a
// key and its invoice 2; customer 2 without VAT number (KvK 12345678) with invoice 3; a quote
// 4, a draft 5 and invoice 6 with reverse charge for customer 2, which the UBL refuses.
struct Verzenden {
    // The order of these members matters: omgeving is initialised with the address that nep gives,
    // so nep must be declared, and thus constructed, first. Destruction runs the other way round,
    // so nep outlives the other two.
    NepPeppyrus nep;
    PeppolOmgeving omgeving{nep.basis()};
    OpdrachtFrame f{[](TestDb& t) {
                        UblRijen u{t};
                        u.basis();
                        u.bedrijf(2, {{"CompanyName", "Zonder"}, {"BTWnr", "NL812345678B01"}});
                        u.klant(2, {{"Bedrijfsnaam", "Geen Btw BV"}, {"BtwNummer", ""}, {"KvKnummer", "12345678"}});
                        u.eenvoudig(1);
                        u.eenvoudig(2, {{"CompanyID", 2}});
                        u.eenvoudig(3, {{"KlantID", 2}, {"LocatieID", 2}});
                        u.eenvoudig(4, {{"CardType", 1}});
                        u.eenvoudig(5, {{"CardStatus", -1}});
                        u.eenvoudig(6, {{"KlantID", 2}, {"LocatieID", 2}, {"IsBtwVerlegd", 1}});
                        u.sql("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (1, "
                              "lower(hex(randomblob(16))), '" + PEPPOLSLEUTEL + "')");
                    },
                    registreer_peppyrus};

    Verzenden() {
        f.diensten.sleutelbos = omgeving.bos;
        // The address book is keyed by number and country. The two entries differ in form on
        // purpose: one participant id has the iso6523 prefix and the other lacks it, and a send
        // must cope with both. Customer 2 has no entry, which the test for an unknown customer
        // relies on.
        nep.organisaties[PEPPOLSLEUTEL] = {{"name", "Acme"}};
        nep.deelnemers["88887766601|NL"] = "iso6523-actorid-upis::0106:88887766";
        nep.deelnemers["12345678901|NL"] = "0106:87654321";
    }
    // Runs the command and gives its reply: an object on success, the message as a string on a
    // refusal. Fields in extra are set last, so they can replace cardsHandle itself, for instance
    // by the string "1" to test its type.
    Json versturen(std::int64_t h, const Json& extra = Json::object(), const Aanroeper* door = nullptr) {
        Json args{{"cardsHandle", h}};
        for (auto& [k, v] : extra.items()) args[k] = v;
        return f.vraag("peppol_versturen", args, NL, door);
    }
    // Tells a missing table apart from an empty one, so a test expecting "0" also proves that the
    // table exists.
    std::string pogingen() {
        if (f.waarde("SELECT COUNT(*) FROM sqlite_master WHERE name = 'peppolpogingen'") == "0") return "geen tabel";
        return f.waarde("SELECT COUNT(*) FROM peppolpogingen");
    }
    std::string laatste_fout() { return f.waarde("SELECT Fout FROM peppolpogingen ORDER BY ID DESC LIMIT 1"); }
    // Decodes the e-invoice from the i-th POST body, counted from 0 over the life of the fixture.
    // An index without a POST throws; content that is no valid base64 gives an empty string.
    std::string xml(std::size_t i = 0) {
        std::lock_guard l(nep.m);
        auto b = base64_decoderen(nep.ontvangen.at(i)["fileContent"].get<std::string>());
        return b ? std::string(b->begin(), b->end()) : std::string();
    }
    std::size_t posts() {
        std::lock_guard l(nep.m);
        return nep.ontvangen.size();
    }
};

TEST(PeppolVersturen, VoorElkVerzoekGeenPoging) {
    Verzenden v;
    // Marks document 1 as being made in another session, which is what the first case below runs
    // into.
    v.f.rij("cardsindemaak", {{"CardsHandle", 1}, {"Sessie", "andere"}});
    struct Geval {
        std::int64_t h;
        std::string melding;
    } gevallen[] = {
        {1, "Dit document wordt op een andere computer nog gemaakt en is nog niet opgeslagen. Versturen kan pas als "
            "het daar is opgeslagen."},
        {2, "Er is nog geen PEPPOL-sleutel voor Zonder. Stel die in bij Instellingen → PEPPOL."},
        {4, "Alleen facturen kunnen via PEPPOL."},
        {5, "Een concept of ingeplande factuur kan niet via PEPPOL."},
        {6, "Btw verlegd of intracommunautair zonder btw-nummer van de klant."},
        {99, "Dit document bestaat niet (meer)."},
    };
    for (const auto& g : gevallen) EXPECT_EQ(v.versturen(g.h), g.melding) << g.h;
    // A handle of the wrong type is treated as absent; the string "1" is not converted to a
    // number.
    EXPECT_EQ(v.versturen(1, {{"cardsHandle", "1"}}), "cardsHandle ontbreekt");
    EXPECT_TRUE(v.nep.gevraagd().empty());
    EXPECT_EQ(v.pogingen(), "0");
    EXPECT_EQ(v.f.meldingen(), Json::array());

    // The session that is making the document may send it.
    v.f.sql("UPDATE cardsindemaak SET Sessie = 's1'");
    EXPECT_TRUE(v.versturen(1).is_object());
}

TEST(PeppolVersturen, KlantNietInHetAdresboek) {
    Verzenden v;
    // A caller's name of 300 characters, to show below that the recorded name is cut to 200.
    const Aanroeper lang{"s1", std::string(300, 'x')};
    const std::string melding =
        "Geen Btw BV is niet aangemeld bij PEPPOL (niet gevonden in het adresboek met 0106:12345678). Kijk het "
        "btw-nummer van de klant na, of stuur de factuur per e-mail.";
    EXPECT_EQ(v.versturen(3, Json::object(), &lang), melding);
    EXPECT_EQ(v.pogingen(), "1");
    EXPECT_EQ(v.laatste_fout(), melding);
    // Three values in one string: the length of the name, company 1 and document 3.
    EXPECT_EQ(v.f.waarde("SELECT length(Door) || ' ' || CompanyID || ' ' || CardsHandle FROM peppolpogingen"),
              "200 1 3");
    // In LIKE each underscore stands for exactly one character, so this checks the shape of the
    // moment down to milliseconds, not its digits.
    EXPECT_EQ(v.f.waarde("SELECT Moment LIKE '____-__-__ __:__:__.___' FROM peppolpogingen"), "1");
    // Looked up by its participant id (it has no VAT number), and nothing posted.
    EXPECT_EQ(v.nep.gevraagd().back(), "/v1/peppol/lookup?participantId=0106%3A12345678");
    EXPECT_EQ(v.posts(), 0u);

    // The own company missing from the address book.
    v.nep.deelnemers.erase("88887766601|NL");
    // Invoice 1 has a customer who is in the address book, so the sender's missing entry is what
    // ends this send. Unlike the checks before any request, this refusal is recorded, which brings
    // the count to 2.
    EXPECT_EQ(v.versturen(1),
              "Acme staat (nog) niet in het PEPPOL-adresboek. Kijk bij Instellingen → PEPPOL of de sleutel klopt, of "
              "vraag Peppyrus of de aanmelding rond is.");
    EXPECT_EQ(v.pogingen(), "2");
}

TEST(PeppolVersturen, Berichtinhoud) {
    Verzenden v;
    const Json a = v.versturen(1);
    ASSERT_TRUE(a.is_object()) << a;
    ASSERT_EQ(v.posts(), 1u);
    Json body;
    {
        // The body is copied under the lock, so the assertions after it need not hold the mutex.
        std::lock_guard l(v.nep.m);
        body = v.nep.ontvangen[0];
    }
    // Sender and recipient go out exactly as the address book gave them, with or without the
    // prefix. In the UBL below the same id is split: 0106 becomes the schemeID and 88887766 the
    // endpoint.
    EXPECT_EQ(body["sender"], "iso6523-actorid-upis::0106:88887766");
    EXPECT_EQ(body["recipient"], "0106:87654321");
    EXPECT_EQ(body["processType"], "cenbii-procid-ubl::urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    EXPECT_EQ(body["documentType"],
              "busdox-docid-qns::urn:oasis:names:specification:ubl:schema:xsd:Invoice-2::Invoice##urn:cen.eu:en16931:"
              "2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0::2.1");
    EXPECT_EQ(body["fileName"], "invoice.xml");
    // The final UBL carries the endpoints of the address book, and no attachment without a PDF.
    Doc d(v.xml());
    EXPECT_EQ(d["/Invoice/cac:AccountingSupplierParty/cac:Party/cbc:EndpointID"], "88887766");
    EXPECT_EQ(d["/Invoice/cac:AccountingSupplierParty/cac:Party/cbc:EndpointID/@schemeID"], "0106");
    EXPECT_EQ(d["/Invoice/cac:AccountingCustomerParty/cac:Party/cbc:EndpointID"], "87654321");
    EXPECT_EQ(d.aantal("//cbc:EmbeddedDocumentBinaryObject"), 0u);

    // With a PDF and without a name: "factuur.pdf".
    const std::string pdf = base64_coderen(std::string("%PDF-1.4 klein"));
    ASSERT_TRUE(v.versturen(1, {{"pdf", pdf}}).is_object());
    Doc m(v.xml(1));
    // The base64 text of the argument must appear unchanged in the XML.
    EXPECT_EQ(m["//cbc:EmbeddedDocumentBinaryObject"], pdf);
    EXPECT_EQ(m["//cbc:EmbeddedDocumentBinaryObject/@filename"], "factuur.pdf");
    ASSERT_TRUE(v.versturen(1, {{"pdf", pdf}, {"pdfNaam", "F-2024-1.pdf"}}).is_object());
    EXPECT_EQ(Doc(v.xml(2))["//cbc:EmbeddedDocumentBinaryObject/@filename"], "F-2024-1.pdf");
}

// The checkers of the e-invoice on what the stand-in received: the EN 16931 rules and the sums.
TEST(PeppolVersturen, BerichtDoorDeRegels) {
    const fs::path modules = fs::path(VZ_BRON) / "build" / "node" / "node_modules";
    VZ_PROGRAMMA_VEREIST("node");
    VZ_VEREIST(fs::exists(modules / "node-schematron" / "package.json"),
               "node-schematron in build/node (scripts/afhankelijkheden)");
    Verzenden v;
    ASSERT_TRUE(v.versturen(1, {{"pdf", base64_coderen(std::string("%PDF-1.4 klein"))}}).is_object());
    const fs::path bestand = v.omgeving.map / "verzonden.xml";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the checkers open it.
    std::ofstream(bestand) << v.xml();
    // NODE_PATH lets the script find node-schematron in the build directory, outside its own
    // folder.
    auto [rc, uit] = draai("NODE_PATH=" + q(modules) + " node " + q(fs::path(VZ_PEPPOL_TESTMAP) / "schematron.js") +
                           " " + q(fs::path(VZ_FIXTURES) / "peppol" / "rules" / "CEN-EN16931-UBL.sch") + " " +
                           q(bestand));
    EXPECT_EQ(rc, 0) << uit;
    // The summary must name one file: an exit code of 0 alone would not show that the document was
    // looked at.
    EXPECT_NE(uit.find("1 bestanden, 0 fouten"), std::string::npos) << uit;
    // And its sums, counted in decimals.
    auto [rc2, uit2] = draai("python3 " + q(fs::path(VZ_PEPPOL_TESTMAP) / "ubl_sommen.py") + " " + q(bestand));
    EXPECT_EQ(rc2, 0) << uit2;
    EXPECT_NE(uit2.find("1 bestanden, 0 fouten"), std::string::npos) << uit2;
}

TEST(PeppolVersturen, WeigeringenWordenVastgelegd) {
    Verzenden v;
    // Two spaces and 1998 letters, 2000 characters in all. The expected message holds 598 letters:
    // the body is first cut to 600 characters and then trimmed of its two spaces. Trimming first
    // would leave 600 letters.
    const std::string lang = "  " + std::string(1998, 'a');
    struct Geval {
        int status;
        std::optional<std::string> inhoud;
        std::string melding;
    } gevallen[] = {
        {422, lang, "PEPPOL (Peppyrus) nam de factuur niet aan (422): " + std::string(598, 'a')},
        {401, std::nullopt, SLEUTEL_GEWEIGERD},
        {500, "", "PEPPOL (Peppyrus) nam de factuur niet aan (500): "},
        {0, "geen json", GEEN_NUMMER},
        {0, R"({"id": "  ", "folder": "OUTBOX"})", GEEN_NUMMER},
        {0, R"({"folder": "OUTBOX"})", GEEN_NUMMER},
    };
    int n = 0;
    for (const auto& g : gevallen) {
        {
            std::lock_guard l(v.nep.m);
            v.nep.post_status = g.status;
            v.nep.post_inhoud = g.inhoud;
        }
        EXPECT_EQ(v.versturen(1), g.melding) << g.status;
        // Each refusal adds exactly one attempt, and its recorded text is the same as the message
        // the user gets.
        EXPECT_EQ(v.pogingen(), std::to_string(++n));
        EXPECT_EQ(v.laatste_fout(), g.melding);
    }
    // Every case got as far as the POST; the refusal came from the answer, not from an earlier
    // check.
    EXPECT_EQ(v.posts(), std::size(gevallen));
    // A refused send leaves no trace of a sent message: no row in peppolcards, no line in the
    // action log and no notification.
    EXPECT_EQ(v.f.waarde("SELECT COUNT(*) FROM peppolcards"), "0");
    EXPECT_EQ(v.f.waarde("SELECT COUNT(*) FROM cardactionlog WHERE Category = 11"), "0");
    EXPECT_EQ(v.f.meldingen(), Json::array());
}

TEST(PeppolVersturen, Aangeboden) {
    Verzenden v;
    // The spaces around the id must be gone in the reply and in both tables.
    v.nep.post_inhoud = R"({"id": " abc ", "folder": "OUTBOX"})";
    const Json a = v.versturen(1);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["id"], "abc");
    EXPECT_EQ(a["map"], "OUTBOX");
    EXPECT_EQ(a["afzender"], "iso6523-actorid-upis::0106:88887766");
    EXPECT_EQ(a["ontvanger"], "0106:87654321");
    // The list of earlier sends already includes the one just made, so it was read after the
    // recording.
    ASSERT_EQ(a["eerder"].size(), 1u);
    EXPECT_EQ(a["eerder"][0]["id"], "abc");
    EXPECT_EQ(a["eerder"][0]["map"], "OUTBOX");
    EXPECT_FALSE(a.contains("waarschuwing"));
    // DateCreate is a real number of days since 30 December 1899, in local time; 2415018.5 is the
    // Julian day of that date. For example, 1 January 2000 is 2451544.5 - 2415018.5 = 36526. The
    // margin of 0.01 day is a little over 14 minutes.
    EXPECT_EQ(v.f.waarde("SELECT CardsHandle || ' ' || InvoiceID || ' ' || IsSendToBugTracker || ' ' || "
                         "typeof(DateCreate) || ' ' || (abs(DateCreate + 2415018.5 - julianday('now', 'localtime')) "
                         "< 0.01) FROM peppolcards"),
              "1 abc 0 real 1");
    // This answer names no direction or confirmation, so OUTGOING and 0 are the defaults.
    // DetailedStatus must be an empty string and not NULL, because one NULL would make the whole
    // concatenation NULL.
    EXPECT_EQ(v.f.waarde("SELECT CompanyID || ' ' || InvoiceID || ' ' || InvoiceSender || ' ' || InvoiceRecipient || "
                         "' ' || InvoiceDirection || ' ' || InvoiceFolder || ' ' || InvoiceConfirmed || ' [' || "
                         "DetailedStatus || ']' FROM peppolinvoices"),
              "1 abc iso6523-actorid-upis::0106:88887766 0106:87654321 OUTGOING OUTBOX 0 []");
    // Here IFNULL makes a NULL and an empty ExtraInfo count as equal.
    EXPECT_EQ(v.f.waarde("SELECT Omschrijving || ' ' || Door || ' [' || IFNULL(ExtraInfo, '') || ']' FROM "
                         "cardactionlog WHERE Category = 11"),
              "Aangeboden Tester []");
    EXPECT_EQ(v.f.meldingen(), Json::array({Json::array({"factuur", 1, false})}));
    // The attempts table holds failures; a successful send adds nothing to it.
    EXPECT_EQ(v.pogingen(), "0");

    // Direction and confirmation as the answer gives them.
    v.nep.post_inhoud = R"({"id": "def", "folder": " ", "direction": "OUT", "confirmed": true})";
    const Json b = v.versturen(1);
    // A folder of blanks is trimmed to an empty string and, unlike a blank id, does not make the
    // send fail.
    EXPECT_EQ(b["map"], "");
    EXPECT_EQ(b["eerder"].size(), 2u);
    EXPECT_EQ(v.f.waarde("SELECT InvoiceDirection || ' ' || InvoiceConfirmed FROM peppolinvoices WHERE InvoiceID = "
                         "'def'"),
              "OUT 1");
}

// Once the access point took the invoice, a failing recording is no failed send: the rows
// written stay, the reply carries the message id and a warning, and no attempt is recorded.
TEST(PeppolVersturen, VastleggenMisluktNaAanname) {
    Verzenden v;
    // The trigger makes the insert into peppolinvoices fail while other tables stay writable. Its
    // text, schijf vol, must come back in the warning.
    v.f.sql("CREATE TRIGGER vol BEFORE INSERT ON peppolinvoices BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    const Json a = v.versturen(1);
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["id"], "m1");
    EXPECT_EQ(a["map"], "OUTBOX");
    EXPECT_EQ(a["waarschuwing"],
              "De factuur is bij PEPPOL (Peppyrus) aangekomen onder berichtnummer m1, maar het vastleggen hier "
              "mislukte (PEPPOL: schijf vol). Verstuur hem niet opnieuw.");
    EXPECT_EQ(a["eerder"].size(), 1u);
    // The row in peppolcards was written before the failing insert and is not rolled back with it.
    // Putting both inserts in one transaction would lose the message id here.
    EXPECT_EQ(v.f.waarde("SELECT InvoiceID FROM peppolcards"), "m1");
    EXPECT_EQ(v.pogingen(), "0");
    // The notification goes out as it does after a full success, since the invoice did get sent.
    EXPECT_EQ(v.f.meldingen(), Json::array({Json::array({"factuur", 1, false})}));
}

}  // namespace
}  // namespace vz::test
