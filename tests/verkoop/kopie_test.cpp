// Copies and conversions of documents, and the status of quotes and order confirmations,
// through the dispatcher frame over a copy of a new database.
#include <gtest/gtest.h>

#include "documenthulp.h"

using namespace vz;
using namespace vz::test;

namespace {

// Every column of the table but the given ones, from the file's own catalogue.
std::vector<std::string> kolommen(VerkoopFrame& f, const std::string& tabel, const std::vector<std::string>& behalve) {
    // Reading the names from the database at run time means a column that a test adds with ALTER
    // TABLE is compared too, without a list to keep up to date here.
    std::vector<std::string> uit;
    auto s = f.staat->db.prepare("SELECT name FROM pragma_table_info(?1)");
    EXPECT_TRUE(s);
    s->bind(1, tabel);
    while (*s->stap())
        if (std::find(behalve.begin(), behalve.end(), s->tekst(0)) == behalve.end()) uit.push_back(s->tekst(0));
    return uit;
}

// A saved document of the kind with three lines and a filled header; its handle.
std::int64_t bron(VerkoopFrame& f, int soort, std::int64_t klant = 1) {
    // Saving ends the creation stage, so the result counts as a stored document. The third line is
    // text only, and the header fields hold recognisable values that the copy tests look for
    // later.
    const std::int64_t h = f.nieuw(klant, soort);
    Json a = f.opslaan(h, {regel(2, 10), regel(1, 5.5, 9), Json{{"tekst", true}, {"omschrijving", "Tekst"}}},
                       {{"kenmerk", "REF"}, {"ordernummer", "PO-1"}, {"verlegd", true}, {"intro", "Hallo"},
                        {"factuurkorting", 5}, {"verkoper", "Piet"}});
    EXPECT_TRUE(a.is_object()) << a;
    // A test may call this more than once, so location 3 can already exist; it then stays as it
    // was first made, with its first customer.
    f.sql(q("INSERT OR IGNORE INTO klantlocaties (LocatieID, KlantID) VALUES (3, {})", klant));
    // These columns are written straight into the row because the save above does not pass them.
    // The location row has to be there first for LocatieID to point at something.
    f.sql(q("UPDATE cards SET LocatieID = 3, VrijeTekst4 = 'v4', IsShowCardLinesInclBTW = 1 WHERE CardsHandle = {}", h));
    return h;
}

}  // namespace

TEST(Kopie, EveryLineColumnTravelsAlongAlsoOneAddedLater) {
    VerkoopFrame f;
    f.klant(1);
    // The column is added before the source document is made, so the copy has to pick up a column
    // that no fixed list of names could contain.
    f.sql("ALTER TABLE cardlines ADD COLUMN LaterErbij TEXT");
    const std::int64_t h = bron(f, 0);
    // Each line gets its own text, built from its key, and an old date built from its SortOrder.
    // Swapped lines, a dropped column or a fresh creation time in the copy would therefore show up
    // in the comparison.
    f.sql(q("UPDATE cardlines SET LaterErbij = 'mee-' || UniquePK, AangemaaktOp = '2020-01-0' || SortOrder || ' 10:00:00' WHERE "
            "CardsHandle = {}",
            h));
    // Takes out the notifications raised by the setup, so that the check after the copy sees only
    // its own.
    f.meldingen();
    Json a = f.vraag("factuur_kopie", {{"cardsHandle", h}});
    ASSERT_TRUE(a.is_object()) << a;
    const std::int64_t k = a["cardsHandle"];
    EXPECT_EQ(a["regels"], 3);
    EXPECT_EQ(a["kopieVan"], f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", h)));
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",1,false]])", k)));
    // line by line, in order, every column but the keys equal
    for (const auto& kol : kolommen(f, "cardlines", {"UniquePK", "CardsHandle"})) {
        // quote() writes a value as an SQL literal, so the number 1 and the text '1' count as
        // different. The sorted subquery puts the lines in document order before they are joined
        // with a bar.
        const std::string sql = "SELECT group_concat(IFNULL(quote(\"" + kol +
                                "\"), 'null'), '|') FROM (SELECT * FROM cardlines WHERE CardsHandle = {} ORDER BY "
                                "SortOrder, UniquePK)";
        EXPECT_EQ(f.waarde(q(sql, k)), f.waarde(q(sql, h))) << kol;
    }
    // Pairs source and copy lines by SortOrder and counts the pairs where the copy has the higher
    // key. Three means that each line was inserted as a new row and kept its position.
    EXPECT_EQ(f.waarde(q2("SELECT COUNT(*) FROM cardlines a JOIN cardlines b ON b.CardsHandle = {1} AND b.SortOrder = "
                          "a.SortOrder WHERE a.CardsHandle = {0} AND b.UniquePK > a.UniquePK",
                          h, k)),
              "3");
    // the same customer keeps reference, order number, reverse charge and location
    const std::string kop = "SELECT KenmerkOpdrachtgever || '/' || OrderNummer || '/' || IsBtwVerlegd || '/' || "
                            "IFNULL(LocatieID, '-') || '/' || IntroTekst || '/' || KortingOpTotaalBedrag || '/' || "
                            "VerkoperNaam || '/' || VrijeTekst4 || '/' || IsShowCardLinesInclBTW || '/' || "
                            "IFNULL(CardsHandleToOfferte, '-') FROM cards WHERE CardsHandle = {}";
    EXPECT_EQ(f.waarde(q(kop, k)), "REF/PO-1/1/3/Hallo/5.0/Piet/v4/1/-");
    // The copy starts a numbering of its own with a higher MasterID and is in creation for session
    // s1. UitOfferte is empty because a copy, unlike a conversion, has no source quote.
    EXPECT_EQ(f.waarde(q2("SELECT (MasterID > (SELECT MasterID FROM cards WHERE CardsHandle = {0})) || '/' || Sessie || "
                          "'/' || IFNULL(UitOfferte, '-') FROM cards JOIN cardsindemaak USING (CardsHandle) WHERE "
                          "CardsHandle = {1}",
                          h, k)),
              "1/s1/-");
}

// What belongs to the old customer must not reach the new one, and deduction lines stay behind in
// a copy but not in a conversion.
TEST(Kopie, AnotherCustomerAndWhatIsLeftOut) {
    VerkoopFrame f;
    f.klant(1);
    f.klant(2);
    const std::int64_t h = bron(f, 0);
    // a deduction line of an advance invoice is not copied
    f.sql(q("UPDATE cardlines SET CardsHandleInMindering = {0} WHERE CardsHandle = {0} AND SortOrder = 2", h));
    Json a = f.vraag("factuur_kopie", {{"cardsHandle", h}, {"klantId", 2}});
    ASSERT_TRUE(a.is_object()) << a;
    const std::int64_t k = a["cardsHandle"];
    EXPECT_EQ(a["klantId"], 2);
    EXPECT_EQ(a["regels"], 2);
    // Reference and order number become empty, reverse charge goes from 1 to 0 and the location is
    // dropped. Intro text, discount, free text and the display setting are not tied to the
    // customer and stay.
    EXPECT_EQ(f.waarde(q("SELECT KenmerkOpdrachtgever || '/' || OrderNummer || '/' || IsBtwVerlegd || '/' || "
                         "IFNULL(LocatieID, '-') || '/' || IntroTekst || '/' || KortingOpTotaalBedrag || '/' || "
                         "VrijeTekst4 || '/' || IsShowCardLinesInclBTW || '/' || KlantID FROM cards WHERE CardsHandle = {}",
                         k)),
              "//0/-/Hallo/5.0/v4/1/2");
    EXPECT_EQ(f.waarde(q("SELECT COUNT(*) FROM cardlines WHERE CardsHandle = {} AND CardsHandleInMindering IS NOT NULL", k)),
              "0");
    // a quote copy keeps the quote kind; a conversion copies every line
    const std::int64_t o = bron(f, 1);
    // Marks the second of three lines as a deduction, so the same quote gives two lines when
    // copied and three when converted.
    f.sql(q("UPDATE cardlines SET CardsHandleInMindering = {0} WHERE CardsHandle = {0} AND SortOrder = 2", o));
    Json b = f.vraag("offerte_kopie", {{"cardsHandle", o}});
    ASSERT_TRUE(b.is_object()) << b;
    EXPECT_EQ(f.waarde(q("SELECT CardType || '/' || CardStatus FROM cards WHERE CardsHandle = {}", b["cardsHandle"])), "1/2");
    EXPECT_EQ(b["regels"], 2);
    Json c = f.vraag("factuur_uit_offerte", {{"cardsHandle", o}});
    ASSERT_TRUE(c.is_object()) << c;
    EXPECT_EQ(c["regels"], 3);
}

TEST(Kopie, RefusalsInTheirOrder) {
    VerkoopFrame f;
    f.klant(1);
    // The third document is never saved and so remains in creation, which is the state behind the
    // "not been saved yet" refusal.
    const std::int64_t factuur = bron(f, 0), offerte = bron(f, 1), onaf = f.nieuw(1);
    const std::int64_t gepland = bron(f, 0), credit = bron(f, 0);
    f.sql(q("UPDATE cards SET CardStatus = 5 WHERE CardsHandle = {}", gepland));
    // Status, link to the original and negative total are set together to make a full credit note;
    // the case does not show which of them decides.
    f.sql(q2("UPDATE cards SET CardStatus = 4, CardsHandleToOrigineel = {0}, TotaalBedragInclBTW = -5 WHERE CardsHandle = "
             "{1}",
             factuur, credit));
    struct Geval {
        const char* opdracht;
        std::int64_t h;
        const char* verwacht;
    };
    // The wording follows the command, not only the document: handle 999 is a missing invoice for
    // one command and a missing quote for the other.
    for (const Geval& g : {
             Geval{"factuur_kopie", 999, "This invoice no longer exists."},
             Geval{"offerte_kopie", 999, "This quote no longer exists."},
             Geval{"factuur_kopie", offerte, "Only an invoice can be copied here."},
             Geval{"offerte_kopie", factuur, "Only a quote or order confirmation can be copied here."},
             Geval{"factuur_kopie", onaf, "This invoice has not been saved yet."},
             Geval{"factuur_kopie", gepland,
                   "This is the base invoice of a schedule, not a real invoice. Create the invoice in Scheduled; that one "
                   "you can send."},
             Geval{"factuur_kopie", credit,
                   "A credit note cannot be copied. Another credit note? Select the invoice and choose Credit."},
         }) {
        EXPECT_EQ(f.vraag(g.opdracht, {{"cardsHandle", g.h}}, EN), g.verwacht) << g.opdracht << " " << g.h;
    }
    // Without a handle the request fails on the missing field, before any document is looked up.
    EXPECT_EQ(f.vraag("factuur_kopie", Json::object()), "cardsHandle ontbreekt");
    // The one row left belongs to the unsaved invoice made above, so none of the refused copies
    // left a new document behind.
    EXPECT_EQ(f.waarde("SELECT COUNT(*) FROM cardsindemaak"), "1");
}

// Follows one quote to an order confirmation and then to an invoice, with a second session trying
// to get in between. The steps build on each other, so their order matters.
TEST(Conversie, QuoteToOrderAndInvoiceUnderTheSourceLock) {
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t o = bron(f, 1);
    const std::int64_t leeg = f.nieuw(1, 1);
    // Without its row in cardsindemaak the document counts as saved although it has no lines; the
    // last conversion uses it to show that zero lines is allowed.
    f.sql(q("DELETE FROM cardsindemaak WHERE CardsHandle = {}", leeg));  // saved without lines
    f.meldingen();
    // With controle the command only reports whether conversion is possible: it answers true and
    // raises no notification, so no document is announced.
    EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", o}, {"controle", true}}), true);
    EXPECT_EQ(f.meldingen(), Json::array());
    for (int soort : {2, -1})
        EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", o}, {"soort", soort}}, EN),
                  "Only an invoice or order confirmation is possible here.");
    Json a = f.vraag("factuur_uit_offerte", {{"cardsHandle", o}, {"soort", 4}});
    ASSERT_TRUE(a.is_object()) << a;
    const std::int64_t order = a["cardsHandle"];
    EXPECT_EQ(a["offerte"], f.waarde(q("SELECT FullCardID FROM cards WHERE CardsHandle = {}", o)));
    EXPECT_EQ(a["regels"], 3);
    EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},true],["klant",1,false]])", order)));
    // Both CardsHandleToOfferte and UitOfferte point back to the quote. The reference travels
    // along but the order number is empty, whereas a plain copy for the same customer keeps it.
    EXPECT_EQ(f.waarde(q2("SELECT CardType || '/' || CardsHandleToOfferte || '/' || KenmerkOpdrachtgever || '/' || "
                          "IntroTekst || '/' || OrderNummer || '/' || (SELECT UitOfferte FROM cardsindemaak WHERE "
                          "CardsHandle = {1}) FROM cards WHERE CardsHandle = {1}",
                          o, order)),
              fmt::format("4/{0}/REF/Hallo//{0}", o));
    // the quote is locked for the converting session
    EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", o}, {"controle", true}}, EN, &f.ander),
              "This quote is being edited by Anna. Please try again later.");
    EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", o}}, EN, &f.ander),
              "This quote is being edited by Anna. Please try again later.");
    // an order confirmation cannot become an order confirmation; the refusal frees its lock
    const std::vector<Json> bewaard = bewaarde_regels(f, order);
    EXPECT_EQ(bewaard.size(), 3u);
    // The order confirmation has to be saved before it can serve as a source itself, so its own
    // stored lines are sent back unchanged.
    Json opgeslagen = f.opslaan(order, bewaard);
    ASSERT_TRUE(opgeslagen.is_object()) << opgeslagen;
    EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", order}, {"soort", 4}}, EN),
              "Only a quote can become an order confirmation.");
    // The other session gets true here; had the refusal just before kept its lock, the answer
    // would have been that Anna is editing the document.
    EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", order}, {"controle", true}}, EN, &f.ander), true);
    // and an order confirmation becomes an invoice; an invoice does not
    Json b = f.vraag("factuur_uit_offerte", {{"cardsHandle", order}}, EN, &f.ander);
    ASSERT_TRUE(b.is_object()) << b;
    EXPECT_EQ(f.waarde(q("SELECT CardType FROM cards WHERE CardsHandle = {}", b["cardsHandle"])), "0");
    EXPECT_EQ(f.vraag("factuur_uit_offerte", {{"cardsHandle", 999}}, EN),
              "This quote or order confirmation no longer exists.");
    Json c = f.vraag("factuur_uit_offerte", {{"cardsHandle", leeg}});
    ASSERT_TRUE(c.is_object()) << c;
    EXPECT_EQ(c["regels"], 0);
}

TEST(OfferteStatus, AllowedPerKind) {
    VerkoopFrame f;
    f.klant(1);
    const std::int64_t o = bron(f, 1), order = bron(f, 4), factuur = bron(f, 0), onaf = f.nieuw(1, 1);
    struct Geval {
        std::int64_t h, status;
        const char* verwacht;  // nullptr: accepted
    };
    // Status 7 fits a quote but not an order confirmation, and 16 the reverse. The unsaved quote
    // is refused 16 for its kind and 7 for being unsaved, so the kind is checked first. The
    // accepted cases come last because they change the documents.
    for (const Geval& g : {Geval{o, 16, "This status is not possible for a quote."},
                           Geval{o, -1, "This status is not possible for a quote."},
                           Geval{order, 7, "This status is not possible for an order confirmation."},
                           Geval{factuur, 2, "This is not a quote or order confirmation."},
                           Geval{onaf, 16, "This status is not possible for a quote."},
                           Geval{onaf, 7, "This quote has not been saved yet."},
                           Geval{999, 2, "This quote no longer exists."}, Geval{o, 7, nullptr}, Geval{o, 2, nullptr},
                           Geval{order, 16, nullptr}, Geval{order, 0, nullptr}}) {
        // Emptied on each round, so an accepted change is compared with its own notification only.
        f.meldingen();
        Json a = f.vraag("offerte_status", {{"cardsHandle", g.h}, {"status", g.status}}, EN);
        if (!g.verwacht) {
            EXPECT_EQ(a, true) << g.h << " " << g.status;
            EXPECT_EQ(f.waarde(q("SELECT CardStatus || '/' || GewijzigdDoor FROM cards WHERE CardsHandle = {}", g.h)),
                      fmt::format("{}/Anna", g.status));
            // The flag after the handle is false here, while copies and conversions, which make a
            // new document, expect true.
            EXPECT_EQ(f.meldingen(), Json::parse(fmt::format(R"([["factuur",{},false],["klant",1,false]])", g.h)));
        } else {
            EXPECT_EQ(a, g.verwacht) << g.h << " " << g.status;
        }
    }
    EXPECT_EQ(f.vraag("offerte_status", {{"cardsHandle", o}}), "status ontbreekt");
    // a converted quote can be set back by hand; another session's editor blocks it
    f.sql(q("UPDATE cards SET CardStatus = 14 WHERE CardsHandle = {}", o));
    EXPECT_EQ(f.vraag("offerte_status", {{"cardsHandle", o}, {"status", 2}}), true);
    // Opening the quote for editing as Bert takes the lock. It blocks the first session but not
    // Bert himself, who can still change the status below.
    ASSERT_TRUE(f.vraag("factuur", {{"cardsHandle", o}, {"bewerken", true}}, NL, &f.ander).is_object());
    EXPECT_EQ(f.vraag("offerte_status", {{"cardsHandle", o}, {"status", 6}}, EN),
              "This quote is being edited by Bert. Please try again later.");
    EXPECT_EQ(f.vraag("offerte_status", {{"cardsHandle", o}, {"status", 6}}, EN, &f.ander), true);
}
