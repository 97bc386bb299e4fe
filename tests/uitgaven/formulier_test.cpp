// The expense form: the new form and its defaults, a stored expense read back, and the
// checks and writes of saving.
#include <gtest/gtest.h>

#include "hulp.h"

namespace vz {
namespace {

using test::Uitgaven;

TEST(UitgaveFormulier, NieuwZonderBedrijfBetaalwijzenOfBtw) {
    Uitgaven u;
    // Both tables are gone, not merely empty: the form has to open without them and fall back on
    // its own defaults.
    u.sql("DROP TABLE betaalwijzen; DROP TABLE btw;");
    auto f = Uitgaven::nl([&] { return uitgave_formulier(u.db, std::nullopt); });
    ASSERT_TRUE(f.is_object()) << f;
    EXPECT_EQ(f["uitgave"]["bedrijf"], nullptr);
    EXPECT_EQ(f["uitgave"]["id"], nullptr);
    // The key is absent for a new expense, whereas bedrijf and id are present with null.
    EXPECT_FALSE(f["uitgave"].contains("gewijzigdOp"));
    EXPECT_EQ(f["keuzes"]["wijzen"], Json::array());
    EXPECT_EQ(f["keuzes"]["standaardVia"], "");
    EXPECT_EQ(f["keuzes"]["bedrijven"], Json::array());
    // A new form starts with one blank line. Its rate of 21 is the fallback for when no VAT table
    // gives a default.
    EXPECT_EQ(f["regels"], Json::parse(R"([{"aantal":1,"aftrekbaar":true,"btw":21.0,"excl":0,"incl":0,
        "kostenplaats":"","omschrijving":"","prijsExcl":0,"via":""}])"));
    EXPECT_EQ(f["bijlagen"], Json::array());
    // Keys in byte order.
    EXPECT_EQ(f.dump().substr(0, 13), R"({"bijlagen":[)");
}

TEST(UitgaveFormulier, NieuwMetStandaarden) {
    Uitgaven u;
    // 7 is added before 3 while the form is expected to choose 3, so the order of adding does not
    // decide.
    u.bedrijf(7);
    u.bedrijf(3);
    // The defaults are deliberately not the obvious ones: 9 instead of the fallback 21, and Kas as
    // the second row, so that the flags and not the position must decide.
    u.sql("DELETE FROM btw; INSERT INTO btw (BtwPercentage, IsDefault) VALUES (9, 1), (21, 0);"
          "DELETE FROM betaalwijzen; INSERT INTO betaalwijzen (Naam, IsStandaard) VALUES ('Bank', 0), ('Kas', 1);");
    auto f = Uitgaven::nl([&] { return uitgave_formulier(u.db, std::nullopt); });
    ASSERT_TRUE(f.is_object()) << f;
    EXPECT_EQ(f["uitgave"]["bedrijf"], 3);
    EXPECT_EQ(f["regels"][0]["btw"], 9.0);
    EXPECT_EQ(f["regels"][0]["via"], "Kas");
    EXPECT_EQ(f["keuzes"]["wijzen"], Json::array({"Bank", "Kas"}));
    EXPECT_EQ(f["keuzes"]["bedrijven"][0], Json({{"id", 3}, {"naam", "Bedrijf 3"}, {"vrijgesteld", false}}));
}

TEST(UitgaveFormulier, OpgeslagenUitgaveTerug) {
    Uitgaven u;
    u.bedrijf(1);
    u.klant(5, "Leverancier");
    // 3 times 0.3333 is 0.9999, which has to come back as an amount of 1.00 and, with 21 % VAT,
    // 1.21. The attachments are sent with b.pdf first to show that reading back puts A.pdf in
    // front.
    auto a = u.opslaan(Uitgaven::invoer(
        {{"klantId", 5},
         {"regels", Json::array({Json{{"omschrijving", "Pennen"}, {"aantal", 3}, {"prijsExcl", 0.3333}, {"btw", 21},
                                      {"kostenplaats", "4100 - Kantoor"}, {"via", "Kas"}}})},
         {"bijlagenNieuw", Json::array({Json{{"naam", "b.pdf"}, {"data", "eHk="}}, Json{{"naam", "A.pdf"}, {"data", "eA=="}}})}}));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(a["nieuw"], true);
    auto f = Uitgaven::nl([&] { return uitgave_formulier(u.db, a["id"].get<std::int64_t>()); });
    ASSERT_TRUE(f.is_object()) << f;
    // Compared as text to pin that the amount is written as a decimal number, 1.0 and not 1.
    EXPECT_EQ(f["regels"][0]["excl"].dump(), "1.0");
    EXPECT_EQ(f["regels"][0]["incl"], 1.21);
    EXPECT_EQ(f["regels"][0]["kostenplaats"], "4100 - Kantoor");
    EXPECT_EQ(f["uitgave"]["relatie"], "Leverancier");
    EXPECT_EQ(f["uitgave"]["bijlagen"], 2);
    EXPECT_EQ(f["uitgave"]["gewijzigdDoor"], "Tester");
    EXPECT_EQ(f["bijlagen"][0]["naam"], "A.pdf");
    // The size counts decoded bytes: the four base64 characters of b.pdf, one of them padding,
    // hold two.
    EXPECT_EQ(f["bijlagen"][1]["grootte"], 2);
    // The supplier row goes: no supplier and no name.
    u.sql("PRAGMA foreign_keys = ON; DELETE FROM klantlocaties WHERE KlantID = 5; DELETE FROM klanten WHERE KlantID = 5;");
    f = Uitgaven::nl([&] { return uitgave_formulier(u.db, a["id"].get<std::int64_t>()); });
    EXPECT_EQ(f["uitgave"]["klantId"], nullptr);
    EXPECT_EQ(f["uitgave"]["relatie"], "");
    // An unknown id is a failure with a message, not an empty new form.
    EXPECT_EQ(Uitgaven::nl([&] { return uitgave_formulier(u.db, 999); }), "Deze uitgave bestaat niet (meer).");
}

TEST(UitgaveOpslaan, ControlesInVolgorde) {
    // A count alone does not make a line: without description and price it is treated as empty and
    // dropped.
    const Json leeg{{"omschrijving", ""}, {"aantal", 5}};
    // The keys of extra replace those of a good line, so a case spells out just the part that is
    // wrong; a null counts as a replacement too.
    auto regel = [](Json extra) {
        Json r{{"omschrijving", "x"}, {"aantal", 1}, {"prijsExcl", 1}, {"btw", 21}};
        for (auto& [k, v] : extra.items()) r[k] = v;
        return r;
    };
    // The number in a message counts the lines that remain after the empty ones are dropped: with
    // an empty line in front, the second line sent is reported as "Regel 1". The texts are one
    // character over their limit, 256 against 255 and 251 against 250.
    const struct {
        const char* wat;
        Json extra;
        std::string fout;
    } gevallen[] = {
        {"geen echte datum", {{"datum", "2024-02-30"}}, "Vul een geldige datum in."},
        {"datum zonder nullen", {{"datum", "2024-3-1"}}, "Vul een geldige datum in."},
        {"titel te lang", {{"titel", std::string(256, 't')}}, "De titel is te lang (hooguit 255 tekens)."},
        {"alleen lege regels", {{"regels", Json::array({leeg})}},
         "Een uitgave heeft minstens één regel met een bedrag of omschrijving."},
        {"aantal 0 na lege regel", {{"regels", Json::array({leeg, regel({{"aantal", 0}})})}},
         "Regel 1: vul een aantal in (niet 0)."},
        {"aantal ontbreekt", {{"regels", Json::array({regel({{"aantal", nullptr}})})}},
         "Regel 1: vul een aantal in (niet 0)."},
        {"btw 100", {{"regels", Json::array({regel({}), regel({{"btw", 100}})})}}, "Regel 2: ongeldig btw-percentage."},
        {"btw negatief", {{"regels", Json::array({regel({{"btw", -1}})})}}, "Regel 1: ongeldig btw-percentage."},
        {"omschrijving 251", {{"regels", Json::array({regel({{"omschrijving", std::string(251, 'o')}})})}},
         "Regel 1: de omschrijving is te lang (hooguit 250 tekens)."},
    };
    Uitgaven u;
    u.bedrijf(1);
    for (const auto& g : gevallen) {
        EXPECT_EQ(u.opslaan(Uitgaven::invoer(g.extra)), g.fout) << g.wat;
        // All cases share one database, so this also shows that no earlier case left an expense
        // behind.
        EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM uitgaven"), "0") << g.wat;
    }
}

TEST(UitgaveOpslaan, GrenzenVanTekst) {
    Uitgaven u;
    u.bedrijf(1);
    // 255 characters of two bytes each, with blanks around: counted in characters, trimmed.
    std::string titel;
    // Each round adds one character of two bytes, 510 bytes in all. A limit that counted bytes
    // would refuse this title.
    for (int i = 0; i < 255; ++i) titel += "\xC3\xA9";
    // A payment method that is too long is treated differently from a title or description: it is
    // not refused but cut, from 60 characters to 50.
    auto a = u.opslaan(Uitgaven::invoer(
        {{"titel", "  " + titel + "  "},
         {"regels", Json::array({Json{{"omschrijving", std::string(250, 'o')}, {"aantal", 1}, {"via", std::string(60, 'v')}}})}}));
    ASSERT_TRUE(a.is_object()) << a;
    // SQLite's length() counts characters of a text, not bytes. These two queries read a single
    // row, so they have to run before the saves below add more expenses.
    EXPECT_EQ(u.tekst("SELECT length(Titel) || '/' || (Titel = trim(Titel)) FROM uitgaven"), "255/1");
    EXPECT_EQ(u.tekst("SELECT length(BetaaldVia) || '/' || length(Omschrijving) FROM uitgaveregels"), "50/250");
    EXPECT_EQ(u.opslaan(Uitgaven::invoer()).is_object(), true);
    // A date may have blanks around it, and the leap day of 2024 is a real date.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"datum", " 2024-02-29 "}})).is_object(), true);
}

TEST(UitgaveOpslaan, BtwCode) {
    // The same rate means something else per country: 9 gives 2 for country 146 but -1 for 18, and
    // 21 gives 1 for 146 but -1 for 50. In these rows -1 stands for a rate without a code in that
    // country. An exempt company or a line that is not deductible gives 0 before the rate matters.
    // The last row shows that the rate is matched with a small tolerance: 9.00005 still counts as
    // 9.
    const struct {
        bool vrij;
        std::int64_t land;
        double pct;
        bool aftrekbaar;
        std::int64_t code;
    } gevallen[] = {
        {false, 146, 9, true, 2},  {false, 146, 12, true, -1}, {false, 146, 0, true, 12}, {false, 146, 21, true, 1},
        {false, -1, 0, true, 5},   {false, 0, 19, true, 13},  {false, 18, 6, true, 4},   {false, 18, 9, true, -1},
        {false, 50, 7, true, 14},  {false, 50, 21, true, -1}, {false, 146, 21, false, 0}, {true, 146, 21, true, 0},
        {false, 146, 9.00005, true, 2},
    };
    for (const auto& g : gevallen)
        EXPECT_EQ(btwcode_uitgave(g.vrij, g.land, g.pct, g.aftrekbaar), g.code) << g.land << " " << g.pct;
}

TEST(UitgaveOpslaan, VrijgesteldBedrijfBewaartNul) {
    Uitgaven u;
    u.bedrijf(1, 146, true);
    // Company 99 does not exist, so the expense goes to company 1, which is exempt. The line is
    // sent with 21 % and stored with rate 0 and code 0.
    auto a = u.opslaan(Uitgaven::invoer({{"bedrijf", 99}}));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(u.tekst("SELECT BtwPercentage || '/' || BtwCode FROM uitgaveregels"), "0.0/0");
    EXPECT_EQ(u.tekst("SELECT CompanyID FROM uitgaven"), "1");
    // The rate sent is still checked.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"regels", Json::array({Json{{"omschrijving", "x"}, {"aantal", 1}, {"btw", 100}}})}})),
              "Regel 1: ongeldig btw-percentage.");
}

TEST(UitgaveOpslaan, LandUitDeLandnaam) {
    Uitgaven u;
    // LandID -1 names no country, so the country has to be found through the text in Land. A rate
    // of 0 makes the outcome visible: code 12 for the Netherlands, code 5 when the country stays
    // unknown.
    u.t.rij("company", {{"CompanyID", 1}, {"CompanyName", "B"}, {"LandID", -1}, {"Land", "Nederland"},
                        {"IsVrijgesteldVanBTW", 0}});
    ASSERT_TRUE(u.opslaan(Uitgaven::invoer({{"regels", Json::array({Json{{"omschrijving", "x"}, {"aantal", 1}, {"btw", 0}}})}}))
                    .is_object());
    // The expected code depends on the country table of the test database: without a row for
    // Nederland, tekst gives "<geen>" and the country cannot be resolved.
    const std::string land = u.tekst("SELECT ID FROM landen WHERE Landnaam = 'Nederland'");
    EXPECT_EQ(u.tekst("SELECT BtwCode FROM uitgaveregels"), land == "<geen>" ? "5" : "12");
}

TEST(UitgaveOpslaan, GeenBedrijf) {
    Uitgaven u;
    // The fixture removes all companies and this test adds none, so there is nothing to book the
    // expense on.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer()), "Er is nog geen eigen bedrijf.");
}

TEST(UitgaveOpslaan, WijzigenLeverancierLocatieEnProject) {
    Uitgaven u;
    u.bedrijf(1);
    u.klant(5, "Vijf");
    u.klant(6, "Zes");
    // Location 50 belongs to customer 5, so it stops fitting once the expense moves to customer 6.
    u.t.rij("klantlocaties", {{"LocatieID", 50}, {"KlantID", 5}});
    auto a = u.opslaan(Uitgaven::invoer({{"klantId", 5}}));
    ASSERT_TRUE(a.is_object()) << a;
    const std::int64_t id = a["id"];
    // Set behind the form's back, so that the next save shows whether values its input does not
    // mention survive.
    u.sql("UPDATE uitgaven SET LocatieID = 50, ProjectID = 8");
    // The same supplier and no projectId key: location and project both stay. The single line in
    // the count shows that saving replaces the old lines instead of adding to them.
    auto b = u.opslaan(Uitgaven::invoer({{"id", id}, {"klantId", 5}}));
    EXPECT_EQ(b, Json({{"id", id}, {"nieuw", false}}));
    EXPECT_EQ(u.tekst("SELECT LocatieID || '/' || ProjectID || '/' || (SELECT COUNT(*) FROM uitgaveregels) FROM uitgaven"),
              "50/8/1");
    // Another supplier clears the location. The project goes because projectId is present with
    // null; leaving the key out, as above, keeps it.
    ASSERT_TRUE(u.opslaan(Uitgaven::invoer({{"id", id}, {"klantId", 6}, {"projectId", nullptr}})).is_object());
    EXPECT_EQ(u.tekst("SELECT IFNULL(LocatieID, 'leeg') || '/' || IFNULL(ProjectID, 'leeg') FROM uitgaven"), "leeg/leeg");
    // An id that does not exist is refused and never turned into a new expense.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"id", id + 1}})), "Deze uitgave bestaat niet (meer).");
}

TEST(UitgaveOpslaan, BijlagenVervangenEnWeg) {
    Uitgaven u;
    u.bedrijf(1);
    // Scan.pdf and scan.pdf count as one name, so the later file replaces the earlier one within
    // the same save. Of a name with a path just the last part is kept.
    auto a = u.opslaan(Uitgaven::invoer(
        {{"bijlagenNieuw", Json::array({Json{{"naam", "Scan.pdf"}, {"data", "MQ=="}}, Json{{"naam", "scan.pdf"}, {"data", "Mg=="}},
                                        Json{{"naam", "../../.profile"}, {"data", "Mw=="}}})}}));
    ASSERT_TRUE(a.is_object()) << a;
    // The inner query fixes the order of the rows, so the joined text does not depend on how
    // SQLite happens to read the table.
    EXPECT_EQ(u.tekst("SELECT group_concat(Bestandsnaam || '=' || CAST(Data AS TEXT), ',') FROM "
                      "(SELECT * FROM uitgavebijlagen ORDER BY ID)"),
              "scan.pdf=2,.profile=3");
    // Another expense's attachment is not removed through this one.
    auto b = u.opslaan(Uitgaven::invoer());
    // The expense b has no attachments, so the lowest ID belongs to a.
    const std::string vreemd = u.tekst("SELECT MIN(ID) FROM uitgavebijlagen");
    // The entry "x" is not a number and is skipped without making the save fail. The same ID sent
    // through its own expense, below, does remove the row.
    ASSERT_TRUE(u.opslaan(Uitgaven::invoer({{"id", b["id"]}, {"bijlagenWeg", Json::array({std::stoll(vreemd), "x"})}}))
                    .is_object());
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM uitgavebijlagen"), "2");
    ASSERT_TRUE(u.opslaan(Uitgaven::invoer({{"id", a["id"]}, {"bijlagenWeg", Json::array({std::stoll(vreemd)})}})).is_object());
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM uitgavebijlagen"), "1");
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"bijlagenNieuw", Json::array({Json{{"naam", "x.pdf"}, {"data", "!!"}}})}})),
              "Het bestand is niet goed overgekomen.");
}

TEST(UitgaveOpslaan, NieuweLeverancierEnFoutenRollenAllesTerug) {
    Uitgaven u;
    u.bedrijf(1);
    // Customer 3 is the highest number in the emptied table, so the supplier made at the end is
    // expected to become 4.
    u.klant(3, "Bestaand");
    const Json relatie{{"naam", " Nieuw B.V. "}, {"land", "nl"}, {"email", "a@b.nl"}, {"iban", "NL00"}};
    const Json met_kp{{"omschrijving", "x"}, {"aantal", 1}, {"kostenplaats", "Nieuwe plek"}};
    // A deleted customer with a new supplier: the contact message and no supplier.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"klantId", 44}, {"nieuweRelatie", relatie}})), "Deze relatie bestaat niet (meer).");
    // A processed bank row: the bank's message; the supplier and cost centre are gone too.
    u.t.rij("banktransacties", {{"ID", 1}, {"Referentie", "r1"}, {"Datum", "2024-03-01"}, {"Bedrag", -10.0},
                                {"Status", "verwerkt"}});
    // Both the supplier and the cost centre in this input are new, so the refused bank row proves
    // that nothing of them outlives the failed save.
    EXPECT_EQ(u.opslaan(Uitgaven::invoer(
                  {{"nieuweRelatie", relatie}, {"bankTransactie", 1}, {"regels", Json::array({met_kp})}})),
              "Deze transactie is al verwerkt; ontkoppel hem eerst.");
    // The two counts are joined as text, not added: "1" customer, the existing one, and "0"
    // expenses make "10".
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM klanten") + u.tekst("SELECT COUNT(*) FROM uitgaven"), "10");
    EXPECT_EQ(u.tekst("SELECT COUNT(*) FROM kostenplaatsen WHERE Naam = 'Nieuwe plek'"), "0");
    // A credit is not a debit.
    u.sql("UPDATE banktransacties SET Status = 'nieuw', Bedrag = 5");
    EXPECT_EQ(u.opslaan(Uitgaven::invoer({{"bankTransactie", 1}})), "Alleen een afschrijving kan bij een uitgave horen.");
    // The debit links, marks the expense paid and makes the supplier.
    u.sql("UPDATE banktransacties SET Bedrag = -10");
    // betaald is sent as false, yet the expense is stored as paid: a linked debit overrules what
    // the form says.
    auto a = u.opslaan(Uitgaven::invoer({{"nieuweRelatie", relatie}, {"bankTransactie", 1}, {"betaald", false}}));
    ASSERT_TRUE(a.is_object()) << a;
    EXPECT_EQ(u.tekst("SELECT Status || '/' || UitgaveID FROM banktransacties"), "verwerkt/" + a["id"].dump());
    EXPECT_EQ(u.tekst("SELECT IsBetaald || '/' || KlantID FROM uitgaven"), "1/4");
    // The name is stored without its blanks and also used as the account holder.
    EXPECT_EQ(u.tekst("SELECT Bedrijfsnaam || '/' || VisibilityFilter || '/' || BankTenNameVan || '/' || GewijzigdDoor "
                      "FROM klanten WHERE KlantID = 4"),
              "Nieuw B.V./2/Nieuw B.V./Tester");
    EXPECT_EQ(u.tekst("SELECT Email FROM klantemail WHERE KlantID = 4"), "a@b.nl");
    // Both sides fall back to 'geen', so the comparison also holds when the country table has no
    // NL. The lookup ignores case, since the input says "nl".
    EXPECT_EQ(u.tekst("SELECT IFNULL(l.CountryLetterCode, 'geen') FROM klantlocaties k LEFT JOIN landen l "
                      "ON l.ID = k.LandID WHERE k.KlantID = 4"),
              u.tekst("SELECT IFNULL((SELECT CountryLetterCode FROM landen WHERE CountryLetterCode = 'NL' COLLATE NOCASE), 'geen')"));
}

}  // namespace
}  // namespace vz
