// The document data of stored documents: language, company, customer, lines, totals, state,
// texts and placeholders, on a real new database.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "document/document_gegevens.h"
#include "document/document_html.h"
#include "documentdata.h"
#include "kern/taal.h"

namespace vz {
namespace {

using test::Documenten;

// Wraps document options in the shape of the voorbeeld argument, so a test can switch them for one
// call without storing anything.
Json opties(Json o) { return Json{{"documentopties", std::move(o)}}; }

// A failure is recorded and yields a null Json. Indexing that gives more nulls, so the test goes
// on to report mismatches instead of stopping here. The error text is only read when the
// expectation fails.
Json gegevens(Documenten& t, std::int64_t h, const Json* voorbeeld = nullptr,
              Voorwaarden v = Voorwaarden::volgens_mailinstelling) {
    auto d = document_gegevens(t.db, test::document_diensten(), h, voorbeeld, v);
    EXPECT_TRUE(d) << d.error();
    return d ? d->gegevens : Json();
}

// Returns the value of the first placeholder with this code. The marker for a missing code keeps
// it distinct from a placeholder that exists but is empty.
std::string plaatshouder(Documenten& t, std::int64_t h, const std::string& code) {
    auto d = document_gegevens(t.db, test::document_diensten(), h, nullptr, Voorwaarden::weglaten);
    EXPECT_TRUE(d) << d.error();
    for (const auto& [c, w] : d->plaatshouders)
        if (c == code) return w;
    return "<geen " + code + ">";
}

// Ids of zero and below become 1, Dutch. Id 5 stays 5 in taalId but takes English texts, so the
// number and the language have to be checked separately.
TEST(DocumentGegevens, TaalVolgtHetDocument) {
    struct Geval {
        std::int64_t language_id, taal_id;
        const char* taal;
        const char* soort;
    } gevallen[] = {{0, 1, "nl", "Factuur"}, {-4, 1, "nl", "Factuur"}, {1, 1, "nl", "Factuur"},
                    {2, 2, "en", "Invoice"}, {5, 5, "en", "Invoice"},   {3, 3, "de", "Rechnung"}};
    Documenten t;
    // Each case gets its own document, because the handle is advanced at the end of the loop.
    std::int64_t h = 1;
    for (const auto& g : gevallen) {
        t.document(h, {{"LanguageID", g.language_id}});
        Json d = gegevens(t, h);
        EXPECT_EQ(d["taalId"], g.taal_id) << g.language_id;
        EXPECT_EQ(d["taal"], g.taal) << g.language_id;
        EXPECT_EQ(d["doc"]["soort"], g.soort) << g.language_id;
        ++h;
    }
    // The same rule on the type itself: 3 is German, an id without its own language (7) gives
    // English, and 0 gives Dutch.
    EXPECT_EQ(TaalNummer{3}.taal(), DE);
    EXPECT_EQ(TaalNummer{7}.taal(), EN);
    EXPECT_EQ(TaalNummer{0}.taal(), NL);
}

// Picks the text colour that stays readable on the accent: dark on light yellow and white, white
// on dark blue and black.
TEST(DocumentGegevens, KleurOpAccent) {
    EXPECT_EQ(kleur_op_accent("#ffeb3b"), "#111827");
    EXPECT_EQ(kleur_op_accent("#1f5ea8"), "#ffffff");
    EXPECT_EQ(kleur_op_accent("#000000"), "#ffffff");
    EXPECT_EQ(kleur_op_accent("#ffffff"), "#111827");
}

TEST(DocumentGegevens, BedrijfUitZijnRij) {
    Documenten t;
    t.document(1);
    Json b = gegevens(t, 1)["bedrijf"];
    EXPECT_EQ(b["naam"], "Houtwerk Van Dijk B.V.");
    EXPECT_EQ(b["adres"], Json({"Ambachtsweg 14", "3542 DK  Utrecht", "Nederland"}));
    EXPECT_EQ(b["telefoon"], "06 12345678");  // the mobile number stands in
    EXPECT_EQ(b["email"], "info@houtwerk.nl");
    EXPECT_EQ(b["website"], "houtwerk.nl");
    EXPECT_EQ(b["iban"], "NL91 ABNA 0417 1643 00");
    EXPECT_EQ(b["tenaam"], "Houtwerk Van Dijk B.V.");
    // An account number that is not an IBAN is trimmed but not grouped in fours. An empty town
    // also takes the two separating spaces with it, leaving only the postcode.
    t.zet("UPDATE company SET BankRekening = ' 12.34.56.789 ', Woonplaats = ''");
    b = gegevens(t, 1)["bedrijf"];
    EXPECT_EQ(b["iban"], "12.34.56.789");
    EXPECT_EQ(b["adres"][1], "3542 DK");
}

TEST(DocumentGegevens, OnbewaardBedrijfUitHetVoorbeeld) {
    Documenten t;
    t.document(1);
    // Values not yet saved replace the stored company for this call only. They get the same
    // treatment as stored ones: the lower-case IBAN comes out in capitals and groups of four, and
    // the colour in lower case.
    Json voorbeeld{{"bedrijf", {{"bedrijfsnaam", "Nieuwe Naam"}, {"iban", "nl91abna0417164300"}, {"landId", 146}}},
                   {"kleur", "#ABCDEF"}};
    Json d = gegevens(t, 1, &voorbeeld);
    EXPECT_EQ(d["bedrijf"]["naam"], "Nieuwe Naam");
    EXPECT_EQ(d["bedrijf"]["iban"], "NL91 ABNA 0417 1643 00");
    EXPECT_EQ(d["kleur"], "#abcdef");
    auto nog = t.tekst("SELECT CompanyName FROM company WHERE CompanyID = 1");
    EXPECT_EQ(nog, "Houtwerk Van Dijk B.V.");  // nothing stored
    // Three-digit colours are not accepted; the result is the colour the document has without an
    // override.
    Json slecht{{"kleur", "#abc"}};
    EXPECT_EQ(gegevens(t, 1, &slecht)["kleur"], "#1f5ea8");
}

TEST(DocumentGegevens, OpmaakKleurEnLogos) {
    Documenten t;
    t.document(1);
    // The header logos are stored with Volgorde opposite to LogoID: logo 2 has position 1 and logo
    // 1 has position 2. The expected order, twee.png before een.png, therefore proves sorting by
    // position and not by id.
    t.zet("INSERT INTO opmaak (CompanyID, Sjabloon, Kleur) VALUES (1, 'strak', '#ffeb3b');"
          "INSERT INTO logo (LogoID, Naam, Mime, Data) VALUES (1, 'een.png', 'image/png', x'89504E47'),"
          " (2, 'twee.png', 'image/png', x'89504E4701'), (3, 'voet.png', 'image/png', x'89504E4702');"
          "INSERT INTO opmaaklogo (CompanyID, Plek, Volgorde, LogoID, Hoogte) VALUES (1, 'kop', 2, 1, 12),"
          " (1, 'kop', 1, 2, 20), (1, 'voet', 1, 3, 9);");
    auto d = document_gegevens(t.db, test::document_diensten(), 1, nullptr, Voorwaarden::weglaten);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->sjabloon, "strak");
    EXPECT_EQ(d->gegevens["kleur"], "#ffeb3b");
    EXPECT_EQ(d->gegevens["kleurOp"], "#111827");
    ASSERT_EQ(d->gegevens["logoKop"].size(), 2u);
    EXPECT_EQ(d->gegevens["logoKop"][0]["naam"], "twee.png");
    EXPECT_EQ(d->gegevens["logoKop"][1]["naam"], "een.png");
    EXPECT_EQ(d->gegevens["logoKop"][1]["hoogte"], 12.0);
    EXPECT_TRUE(d->gegevens["logoKop"][0]["src"].get<std::string>().starts_with("data:image/png;base64,"));
    EXPECT_EQ(d->gegevens["logoVoet"].size(), 1u);
    // An empty list means no logos at all, which differs from leaving the key out: then the stored
    // logos are used.
    Json leeg{{"logos", Json::array()}};
    Json zonder = gegevens(t, 1, &leeg);
    EXPECT_EQ(zonder["logoKop"], Json::array());
    EXPECT_EQ(zonder["logoVoet"], Json::array());
    // The image is looked up by id, but its place comes from the override: logo 3 is stored under
    // voet and appears here under kop.
    Json een{{"logos", Json::array({Json{{"logoId", 3}, {"plek", "kop"}, {"hoogte", 30}}})}};
    EXPECT_EQ(gegevens(t, 1, &een)["logoKop"][0]["naam"], "voet.png");
}

TEST(DocumentGegevens, BtwRegimeEnValuta) {
    Documenten t;
    t.zet("UPDATE klanten SET BtwNummer = 'NL 0044 95445B01' WHERE KlantID = 1");
    // Reverse charge set on the document as a whole, in a foreign currency. The currency code is
    // stored in lower case and shown in capitals in the total labels.
    t.document(1, {{"IsBtwVerlegd", 1}, {"LanguageID", 2}, {"Valuta", "usd"}});
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 100}, {"BtwCode", 6}, {"EenheidsBtwPercentage", 0}});
    t.totalen_opslaan(1);
    Json d = gegevens(t, 1);
    EXPECT_EQ(d["totaal"]["btwTekst"], "VAT reverse-charged to NL 0044 95445B01.");
    EXPECT_EQ(d["l"]["totaal"], "Total (USD)");
    EXPECT_EQ(d["l"]["totaalExcl"], "Total excl. VAT (USD)");
    // The amount keeps the decimal comma although the document is English. A no-break space
    // separates symbol and number, so an ordinary space in the expectation would not match.
    EXPECT_EQ(d["totaal"]["excl"], "$\u00a0100,00");
    EXPECT_EQ(d["kolommen"]["btw"], false);
    // Here the document flag is not set; the line codes 8 and 9 bring in the sentences. Two
    // different codes give two sentences, joined by a space, and no VAT amounts are listed beside
    // them.
    t.document(2, {{"LanguageID", 2}});
    t.regel(2, 1, {{"EenheidsPrijsExclBTW", 100}, {"BtwCode", 8}, {"EenheidsBtwPercentage", 0}});
    t.regel(2, 2, {{"EenheidsPrijsExclBTW", 50}, {"BtwCode", 9}, {"EenheidsBtwPercentage", 0}});
    t.totalen_opslaan(2);
    Json icp = gegevens(t, 2);
    EXPECT_EQ(icp["totaal"]["btwTekst"],
              "Intra-Community supply, VAT reverse-charged to NL 0044 95445B01. Intra-Community service, VAT "
              "reverse-charged to NL 0044 95445B01.");
    EXPECT_TRUE(icp["totaal"]["btw"].empty());
    // Without a foreign currency the label carries no currency code.
    EXPECT_EQ(icp["l"]["totaal"], "Total");
    EXPECT_EQ(icp["klant"]["btwNummer"], "NL 0044 95445B01");
}

TEST(DocumentGegevens, PlaatshoudersInTeksten) {
    Documenten t;
    // A known code is replaced by its value with HTML escaping, hence the &amp; in the customer
    // name. An unknown code stays in the text exactly as typed.
    t.document(1, {{"IntroTekst", "Beste [*KLANTNAAM*], [*ONBEKEND*]"},
                   {"CardDatum", "2024-01-15"},
                   {"VervalDatum", "2024-02-14"}});
    EXPECT_EQ(gegevens(t, 1)["doc"]["intro"], "Beste A &amp; B, [*ONBEKEND*]");
    // From 15 January to 14 February is 16 + 14 = 30 days.
    EXPECT_EQ(plaatshouder(t, 1, "BETAALTERMIJNDAGEN"), "30");
    EXPECT_EQ(plaatshouder(t, 1, "DOCUMENTTYPE"), "factuur");
    EXPECT_EQ(plaatshouder(t, 1, "BTWNUMMERKLANT"), "NL004495445B01");
    // With the dates swapped the term is still 30, not -30: the distance counts, not the
    // direction. The German document type keeps its capital, where the Dutch one is in lower case.
    t.document(2, {{"CardDatum", "2024-02-14"}, {"VervalDatum", "2024-01-15"}, {"LanguageID", 3}});
    EXPECT_EQ(plaatshouder(t, 2, "BETAALTERMIJNDAGEN"), "30");
    EXPECT_EQ(plaatshouder(t, 2, "DOCUMENTTYPE"), "Rechnung");
    // Without a due date there is nothing to subtract, and the term is 0 rather than empty.
    t.document(3, {{"VervalDatum", nullptr}});
    EXPECT_EQ(plaatshouder(t, 3, "BETAALTERMIJNDAGEN"), "0");
}

TEST(DocumentGegevens, KortingInDeOmschrijving) {
    Documenten t;
    t.document(1);
    // 2 x 50 is 100, and 10% of that gives the 10,00 shown in the description.
    t.regel(1, 1, {{"Omschrijving", "Stoel"}, {"Hoeveelheid", 2}, {"EenheidsPrijsExclBTW", 50},
                   {"UserRegelKortingPercentage", 10}});
    t.totalen_opslaan(1);
    // Moving the discount into the description hides its column, but the line still carries the
    // 10%. The second option drops the currency sign from line amounts; the unit price stays the
    // one before discount.
    Json v = opties({{"kortingInOmschrijving", true}, {"valutaSymboolRegel", false}});
    Json d = gegevens(t, 1, &v);
    EXPECT_EQ(d["regels"][0]["omschrijving"], "Stoel - Korting 10% - (10,00)");
    EXPECT_EQ(d["regels"][0]["korting"], "10%");
    EXPECT_EQ(d["kolommen"]["korting"], false);
    EXPECT_EQ(d["regels"][0]["prijs"], "50,00");
}

TEST(DocumentGegevens, BetaalstandVanEenFactuur) {
    struct Geval {
        double betaald;
        const char* status;
        const char* klasse;
        // The total is exactly 100, as the lines carry no VAT. A payment of 99.997 leaves 0.003
        // open, less than half a cent, and counts as paid in full.
        bool is_betaald;
    } gevallen[] = {{0, "Status: open", "", false},
                    {40, "Status: deels betaald", "deels", false},
                    {99.997, "Status: betaald", "betaald", true}};
    Documenten t;
    std::int64_t h = 1;
    Json v = opties({{"status", true}});
    for (const auto& g : gevallen) {
        t.document(h);
        t.regel(h, 1, {{"EenheidsPrijsExclBTW", 100}, {"EenheidsBtwPercentage", 0}, {"BtwCode", 0}});
        t.totalen_opslaan(h);
        // The zero case stores no payment row at all, rather than a payment of 0.
        if (g.betaald) t.betaling(h, g.betaald);
        Json d = gegevens(t, h, &v);
        EXPECT_EQ(d["doc"]["status"], g.status) << g.betaald;
        EXPECT_EQ(d["doc"]["statusKlasse"], g.klasse) << g.betaald;
        EXPECT_EQ(d["totaal"]["isBetaald"], g.is_betaald) << g.betaald;
        ++h;
    }
    // An invoice of 0.00 is neither paid nor partly paid.
    t.document(h);
    // Total and payments are both zero here, so a bare test of paid against total would call this
    // invoice paid.
    Json d = gegevens(t, h, &v);
    EXPECT_EQ(d["doc"]["status"], "Status: open");
    EXPECT_EQ(d["totaal"]["isBetaald"], false);
}

TEST(DocumentGegevens, GecrediteerdIsNietBetaald) {
    Documenten t;
    Json v = opties({{"status", true}});
    // Status 4 without a link to an original is the invoice that was credited. The second document
    // has the same status, but its CardsHandleToOrigineel makes it the credit note.
    t.document(1, {{"CardStatus", 4}});
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 100}});
    t.totalen_opslaan(1);
    t.document(2, {{"CardStatus", 4}, {"CardsHandleToOrigineel", 1}});
    t.regel(2, 1, {{"EenheidsPrijsExclBTW", 100}, {"Hoeveelheid", -1}});
    t.totalen_opslaan(2);
    Json factuur = gegevens(t, 1, &v), credit = gegevens(t, 2, &v);
    EXPECT_EQ(factuur["totaal"]["isBetaald"], false);
    EXPECT_EQ(factuur["doc"]["status"], "");  // credited: neither paid nor open
    EXPECT_EQ(factuur["doc"]["statusKlasse"], "");
    EXPECT_EQ(credit["totaal"]["isBetaald"], false);
    // The status names the number of the original, found through the link, while the title uses
    // the credit note's own number.
    EXPECT_EQ(credit["doc"]["status"], "Creditering van factuur 2025-1");
    EXPECT_EQ(credit["doc"]["soort"], "Creditfactuur");
    EXPECT_EQ(credit["titel"], "Creditfactuur 2025-2");
    EXPECT_EQ(credit["doc"]["isCredit"], true);
    // A credit note answers true to both flags, so code that treats it differently has to test
    // isCredit as well.
    EXPECT_EQ(credit["doc"]["isFactuur"], true);
    EXPECT_EQ(credit["l"]["aanKop"], "Creditfactuur aan");
}

TEST(DocumentGegevens, OvermaakverzoekEnGeldigheid) {
    Documenten t;
    t.document(1);
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 100}});
    t.totalen_opslaan(1);
    Json d = gegevens(t, 1);
    // 100 plus 21% VAT makes the 121,00 to be paid. Amount, due date, account, account holder and
    // document number all end up in this one sentence.
    EXPECT_EQ(d["betaaltekst"],
              "Wilt u €\u00a0121,00 vóór 31 maart 2025 overmaken op NL91 ABNA 0417 1643 00 ten name van Houtwerk "
              "Van Dijk B.V., onder vermelding van 2025-1?");
    // Without a due date the sentence loses only its date clause; the rest of the request stays.
    t.zet("UPDATE cards SET VervalDatum = NULL WHERE CardsHandle = 1");
    EXPECT_EQ(gegevens(t, 1)["betaaltekst"],
              "Wilt u €\u00a0121,00 overmaken op NL91 ABNA 0417 1643 00 ten name van Houtwerk Van Dijk B.V., "
              "onder vermelding van 2025-1?");
    // On a quote the same VervalDatum is read as the end of its validity, so both the sentence and
    // the label change, and there is no payment link.
    t.document(2, {{"CardType", 1}, {"VervalDatum", "2025-06-30"}, {"LanguageID", 2}});
    Json o = gegevens(t, 2);
    EXPECT_EQ(o["betaaltekst"], "This quote is valid until 30 June 2025.");
    EXPECT_EQ(o["doc"]["vervalLabel"], "Valid until");
    EXPECT_EQ(o["betaallink"], nullptr);
    // This type has an amount but asks for no payment, while its heading is still that of an
    // invoice.
    t.document(3, {{"CardType", 4}});
    t.regel(3, 1, {{"EenheidsPrijsExclBTW", 100}});
    t.totalen_opslaan(3);
    EXPECT_EQ(gegevens(t, 3)["betaaltekst"], "");
    EXPECT_EQ(gegevens(t, 3)["l"]["aanKop"], "Factuur aan");
}

TEST(DocumentGegevens, VerborgenRegelsTellenWelMee) {
    Documenten t;
    t.document(1);
    // The hidden line is the only one with a product code, so the code column must stay off:
    // columns follow the printed lines. The totals and the VAT row still include its 10.
    t.regel(1, 1, {{"EenheidsPrijsExclBTW", 10}, {"HideOnPrint", 1}, {"ProductCode", "X"}});
    t.totalen_opslaan(1);
    Json d = gegevens(t, 1);
    EXPECT_TRUE(d["regels"].empty());
    EXPECT_EQ(d["kolommen"]["code"], false);
    EXPECT_EQ(d["totaal"]["excl"], "€\u00a010,00");
    EXPECT_EQ(d["totaal"]["btw"][0]["naam"], "Btw 21%");
}

TEST(DocumentGegevens, VoorwaardenEnVoetregel) {
    Documenten t;
    t.document(1);
    // The terms are stored per company and language, and their placeholders are filled in like
    // those in other texts.
    t.rij("companyvoorwaarden", {{"CompanyID", 1}, {"LanguageID", 1}, {"Voorwaarden", "Art. 1 [*DOCNUMMER*]"}});
    EXPECT_EQ(gegevens(t, 1, nullptr, Voorwaarden::volgens_mailinstelling)["voorwaarden"], "Art. 1 2025-1");
    // Leaving the terms out empties the text but not the flag, so a caller can still tell that
    // there are terms.
    Json zonder = gegevens(t, 1, nullptr, Voorwaarden::weglaten);
    EXPECT_EQ(zonder["voorwaarden"], "");
    EXPECT_EQ(zonder["heeftVoorwaarden"], true);
    t.document(2, {{"CardType", 3}});
    Json v = opties({{"voetregel", true}});
    // For this document type the footer stays empty even with the option switched on.
    EXPECT_EQ(gegevens(t, 2, &v)["voetregel"], "");
}

TEST(DocumentGegevens, OnbestaandDocument) {
    Documenten t;
    // There is no document to take a language from, so the message follows the language of the
    // surrounding met_taal.
    auto d = met_taal(EN, [&] { return document_gegevens(t.db, test::document_diensten(), 77, nullptr, Voorwaarden::weglaten); });
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error(), "This document no longer exists.");
}

// Every key of the hand-written data the built-in templates were made against is in the data
// of a stored invoice (per kind of line for the lines).
void sleutels_vergelijken(const Json& voorbeeld, const Json& echt, const std::string& pad) {
    // The comparison goes one way: the stored document may have more keys than the example, but
    // not fewer. Anything that is not an object ends the recursion, so values are never compared.
    // A failed assertion leaves only the current level; the callers continue with their other
    // keys.
    if (voorbeeld.is_object()) {
        ASSERT_TRUE(echt.is_object()) << pad;
        for (auto& [k, v] : voorbeeld.items()) {
            ASSERT_TRUE(echt.contains(k)) << pad << "." << k;
            // For these keys only their presence is checked here; the test below compares the
            // lines by kind.
            if (k == "regels" || k == "logoKop" || k == "logoVoet" || k == "betaallink" || k == "termijnen") continue;
            if (!echt[k].is_null()) sleutels_vergelijken(v, echt[k], pad + "." + k);
        }
    }
}

TEST(DocumentGegevens, AlleSleutelsVanDeVoorbeeldgegevens) {
    Documenten t;
    // The document needs one line of each kind (ordinary, text and subtotal) and a payment, so
    // that the keys belonging to them have something to appear in.
    t.document(1, {{"IsShowCardStatus", 1}});
    t.regel(1, 1, {{"Omschrijving", "Toonbank"}, {"EenheidsPrijsExclBTW", 2450}, {"ProductCode", "MW-1"}});
    t.regel(1, 2, {{"Omschrijving", "<b>Kop</b>"}, {"IsTextRegel", 1}, {"EenheidsBtwPercentage", 0}});
    t.regel(1, 3, {{"Omschrijving", "Sub"}, {"CardLineType", 1}, {"EenheidsPrijsExclBTW", 10}});
    t.totalen_opslaan(1);
    t.betaling(1, 100, {{"DatumVoldaan", "2025-03-05"}});
    // One Dutch document serves for all three example files, since only keys are compared and not
    // the translated texts.
    Json d = gegevens(t, 1);
    for (const char* taal : {"nl", "en", "de"}) {
        std::ifstream in(std::string(VZ_BRON) + "/tests/document/gegevens/" + taal + ".json");
        ASSERT_TRUE(in) << taal;
        Json voorbeeld = Json::parse(in);
        sleutels_vergelijken(voorbeeld, d, taal);
        // Lines: each kind carries the keys the hand-written lines of that kind carry.
        for (const auto& r : voorbeeld["regels"]) {
            // Text is tested first, then subtotal; a line with neither flag is an ordinary one.
            const char* soort = r.value("isTekst", false) ? "isTekst" : r.value("isSubtotaal", false) ? "isSubtotaal" : "isRegel";
            const Json* echt = nullptr;
            // A line's kind is recognised by the presence of the key, not its value. With several
            // lines of one kind, the last is used.
            for (const auto& e : d["regels"])
                if (e.contains(soort)) echt = &e;
            ASSERT_TRUE(echt) << soort;
            // Flags starting with "is" that are false in the example are passed over, as a stored
            // line may simply omit them.
            for (auto& [k, v] : r.items())
                if (!(v.is_boolean() && !v.get<bool>() && k.starts_with("is"))) {
                    EXPECT_TRUE(echt->contains(k)) << soort << "." << k;
                }
        }
    }
}

TEST(DocumentGegevens, ZesSjablonenInDrieTalen) {
    Documenten t;
    std::int64_t h = 1;
    // Three languages times six templates gives 18 renderings; each language has its own document,
    // numbered 2025-1 to 2025-3.
    for (std::int64_t taal : {1, 2, 3}) {
        t.document(h, {{"LanguageID", taal}});
        t.regel(h, 1, {{"Omschrijving", "Stoel"}, {"EenheidsPrijsExclBTW", 50}});
        t.totalen_opslaan(h);
        for (const char* id : {"zev", "klassiek", "strak", "blok", "elegant", "compact"}) {
            auto a = document_html(t.db, test::document_diensten(), h, id, nullptr, std::nullopt, std::nullopt);
            ASSERT_TRUE(a) << id << " " << taal << ": " << a.error();
            // Checking the returned id shows that the requested template was used and not a
            // fallback, which could contain the same line and number.
            EXPECT_EQ((*a)["sjabloon"], id);
            const std::string html = (*a)["html"];
            EXPECT_NE(html.find("Stoel"), std::string::npos) << id;
            EXPECT_NE(html.find("2025-" + std::to_string(h)), std::string::npos) << id;
        }
        ++h;
    }
}

}  // namespace
}  // namespace vz
