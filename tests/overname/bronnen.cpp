/*
 * Fills an SQLite file with one small business, either in the newest legacy structure or in an
 * older one. Both builders clear the path, create the base structure and write their rows in a
 * single transaction. The old variant first reshapes the tables, because its later inserts use
 * columns added there. The business rows are shared, and a flag switches only how accented text is
 * stored and how the credit note is marked.
 */
#include "bronnen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../opwaardering/legacy.h"
#include "overname/herstel.h"

namespace vz::overnamebron {

namespace {

using legacy::rij;
using legacy::Sql;
using legacy::Waarde;

// The failure is recorded without stopping, so the builder runs on and later statements may fail
// as a consequence.
void zeker(const Uitkomst<void>& r, const char* wat) {
    if (!r) ADD_FAILURE() << wat << ": " << r.error();
}

// Day numbers (days since 1899-12-30): 45300 is 2024-01-09.
constexpr int kJanuari = 45300;

// The business both sources hold: two companies, three customers, a product, paid and open
// invoices, a quote and their lines.
void bedrijf_vullen(Db& db, bool nieuw) {
    rij(db, "company", {{"CompanyID", 1}, {"CompanyName", "Bakkerij Veld"}, {"CompanyCardIdPrefix", ""}});
    // Prefix C returns in the shown numbers of cards 13 and 14, the two that belong to this
    // company.
    rij(db, "company", {{"CompanyID", 2}, {"CompanyName", "Veld Catering"}, {"CompanyCardIdPrefix", "C"}});
    rij(db, "klanten", {{"KlantID", 5}, {"Bedrijfsnaam", "Jansen BV"}, {"Achternaam", "Jansen"}, {"IsBedrijf", 1}});
    // Birth dates are day numbers too: 29000 is 1979-05-25.
    rij(db, "klanten", {{"KlantID", 6}, {"Voornaam", "Els"}, {"Achternaam", "de Vries"}, {"GeboorteDatum", 29000}});
    // The old source stores the memo as raw bytes, with é as the single byte E9 of Windows-1252.
    // That is not valid UTF-8, so it goes in as a hex literal instead of an ordinary string.
    rij(db, "klanten", {{"KlantID", 7}, {"Achternaam", "Bos"},
                        {"Notities", nieuw ? Waarde("Caf\u00e9 het Hoekje") : Waarde(Sql{"X'436166E92068657420486F656B6A65'"})}});
    rij(db, "producten", {{"ProductID", 3}, {"ProductGroep", "Brood"}, {"Omschrijving", "Volkoren"},
                          {"BtwPercentage", 9}, {"PrijsExclBTW", 100}, {"PrijsInclBTW", 109}});

    // The rows below are filled by position, so a field that is added or moved needs the same
    // change in each row.
    struct Kaart {
        int handle, kaart, type, status, klant, bedrijf;
        double totaal, open;
        int voldaan;
        const char* nummer;
        int master;
    };
    // Invoice 10 is paid, 11 is open without a shown number, 13 is paid but its legacy
    // credit note (14, kind 2 in old versions) cancels it, 12 is a quote.
    const Kaart kaarten[] = {
        {10, 101, 0, 1, 5, 1, 109, 0, 1, "2024-101", 1000},
        {11, 102, 0, 0, 6, 1, 218, 218, 0, "", 1001},
        {12, 7, 1, 0, 5, 1, 54.5, 0, 0, "O7", 1002},
        {13, 103, 0, 0, 7, 2, 109, 109, 0, "C2024-103", 1003},
        {14, 104, nieuw ? 0 : 2, nieuw ? 4 : 0, 7, 2, -109, 0, 0, "C2024-104", 1004},
    };
    for (const auto& k : kaarten) {
        // Dates follow from the handle: card 10 is dated 45310 (2024-01-19) and due on 45340
        // (2024-02-18). Only card 14 points to an original, card 103 with master 1003, which is
        // invoice 13; the others get -1.
        rij(db, "cards", {{"CardsHandle", k.handle}, {"CardID", k.kaart}, {"CardType", k.type}, {"CardStatus", k.status},
                          {"KlantID", k.klant}, {"CompanyID", k.bedrijf}, {"CardDatum", kJanuari + k.handle},
                          {"VervalDatum", kJanuari + k.handle + 30}, {"TotaalBedragInclBTW", k.totaal},
                          {"TotaalBedragExclBTW", k.totaal / 1.09}, {"OpenstaandBedrag", k.open},
                          {"IsBedragReedsVoldaan", k.voldaan}, {"BedragVoldaan", k.voldaan ? k.totaal : 0},
                          {"FullCardID", k.nummer}, {"MasterID", k.master},
                          {"OriginalCardID", k.handle == 14 ? 103 : -1}, {"OriginalMasterID", k.handle == 14 ? 1003 : -1}});
        // The quantity is derived from the total at 109 per piece, so line and card agree: 218
        // gives 2, the quote of 54.5 gives 0.5 and the credit note gives -1.
        rij(db, "cardlines", {{"CardsHandle", k.handle}, {"ProductID", 3}, {"Hoeveelheid", k.totaal / 109},
                              {"EenheidsPrijsExclBTW", 100}, {"EenheidsBtwPercentage", 9}, {"SortOrder", 1},
                              {"Omschrijving", nieuw ? Waarde("Caf\u00e9brood") : Waarde(Sql{"X'436166E962726F6F64'"})}});
    }
}

// SQLite's side files go too, since a leftover journal or WAL could be applied to the new database
// of the same name. A file that does not exist is no error.
void opnieuw(const std::string& pad) {
    std::error_code ec;
    for (const char* a : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(pad + a, ec);
}

}  // namespace

void nieuwste_bron(const std::string& pad) {
    opnieuw(pad);
    Db db = legacy::basis(pad);
    zeker(db.exec("BEGIN"), "begin");
    bedrijf_vullen(db, true);
    // These settings go into config here and into settings in the old source, with different
    // values, so a result shows which one was read.
    rij(db, "config", {{"FactuurNummerPrefixMethod", 3}, {"IsUseDashInCardID", 1}, {"DefaultBetalingsTermijn", 14}});
    // The payment belongs to card 10, the only one marked as paid, for its full 109 and two days
    // after its date.
    rij(db, "cardpayments", {{"Cardshandle", 10}, {"BedragVoldaan", 109}, {"BedragVoldaanVia", "Bank"},
                             {"DatumVoldaan", kJanuari + 12}, {"CreditMasterID", -1}});
    for (int taal = 0; taal <= 1; ++taal)
        rij(db, "companytext", {{"CompanyID", 1}, {"LanguageID", taal}, {"PrintAreaAantalVrijeInvulVakken", 4},
                                {"PrintAreaBedrijf1", taal == 0 ? "Bakkerij Veld" : "Veld Bakery"}});
    rij(db, "aantekeningen", {{"KlantID", 5}, {"Aantekening", "Levert op dinsdag"}});
    // The newest version has done every one-time fix, those in program code included.
    Json lijst = Json::parse(appfixlijst_json());
    // The names come from the program's own list, so a fix added there is marked as done here
    // without a change to this loop.
    for (const auto& e : lijst) rij(db, "appfixes", {{"AppFix", e["naam"].get<std::string>()}});
    zeker(db.exec("COMMIT"), "commit");
}

void oude_bron(const std::string& pad) {
    opnieuw(pad);
    Db db = legacy::basis(pad);
    // What later versions added is missing; what they dropped is still there.
    for (const char* t : {"companytext", "peppolcards", "peppolcompany", "peppolconfig", "peppolinbox", "peppolinvoices",
                          "woocustomers", "wooorderfees", "wooorderlines", "wooorders", "wooproducts", "woosettings",
                          "wootaxrates", "cardsmollie", "molliesettings", "projectbudget"})
        legacy::tabel_weg(db, t);
    // bedrijf_vullen sets none of the dropped columns, so its inserts fit both structures. A
    // column it starts to use cannot be dropped here.
    legacy::kolom_weg(db, "klanten", "WooCustomerID");
    legacy::kolom_weg(db, "klanten", "RFID");
    legacy::kolom_weg(db, "cards", "WooOrderID");
    legacy::kolom_weg(db, "cards", "IsShowQrCode");
    legacy::kolom_weg(db, "producten", "WooProductID");
    legacy::kolom_weg(db, "settings", "FileNameBuilderFormatPDF");
    // The two added columns must exist before the reportlanguage rows below are written.
    zeker(db.exec("ALTER TABLE reportlanguage ADD COLUMN PrintAreaBedrijf1 longblob;"
                  "ALTER TABLE reportlanguage ADD COLUMN PrintAreaBedrijf2 longblob;"
                  "CREATE TABLE reportlines (ReportID INTEGER, Regel varchar(80));"
                  "INSERT INTO reportlines VALUES (1, 'Totaal'), (1, 'BTW');"),
          "oude tabellen");

    zeker(db.exec("BEGIN"), "begin");
    bedrijf_vullen(db, false);
    rij(db, "settings", {{"FactuurNummerPrefixMethod", 4}, {"IsUseDashInCardID", 0}, {"DefaultBetalingsTermijn", 30}});
    rij(db, "reportlanguage", {{"LanguageID", 0}, {"PrintAreaBedrijf1", "Bakkerij Veld"}, {"PrintAreaBedrijf2", "Dorpsstraat 1"}});
    rij(db, "reportlanguage", {{"LanguageID", 1}, {"PrintAreaBedrijf1", "Veld Bakery"}});
    // With the RTF control words removed this reads the same as the plain note in the newest
    // source.
    rij(db, "aantekeningen", {{"KlantID", 5}, {"Aantekening", "{\\rtf1\\ansi Levert op \\b dinsdag\\b0}"}});
    // Legacy status texts and a status of the user's own.
    zeker(db.exec("UPDATE cardstatus SET StatusText = 'Betaald (oud)' WHERE CardStatus = 1;"
                  "INSERT INTO cardstatus (CardStatus, StatusText) VALUES (40, 'Wacht op klant');"
                  "DELETE FROM eenheden; INSERT INTO eenheden VALUES ('doos'), ('pallet');"),
          "oude rijen");
    // Without the commit, closing the database would roll back the rows and leave only the
    // reshaped structure, which was changed before the transaction began.
    zeker(db.exec("COMMIT"), "commit");
}

}  // namespace vz::overnamebron
