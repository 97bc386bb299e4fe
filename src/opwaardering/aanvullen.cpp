#include "opwaardering/aanvullen.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bedrijf/documentopties.h"
#include "bedrijf/voorkeuren.h"
#include "db/hulp.h"
#include "kern/instellingen.h"
#include "opwaardering/agenda_v13.h"
#include "opwaardering/etiketten_v31.h"
#include "opwaardering/migratie.h"
#include "opwaardering/woo_v32.h"

namespace vz {

namespace {

// The one-row mail settings as the mail screen made them; a taken-over table may hold more.
constexpr std::string_view EMAIL =
    "CREATE TABLE IF NOT EXISTS email (SmtpHost varchar(250), SmtpPort INTEGER, SmtpUser varchar(250), "
    "SmtpPassword varchar(250), EmailUseSSL INTEGER, ProviderSelection INTEGER, AfzenderEmailAdres varchar(250), "
    "AfzenderNaam varchar(250), IsUseCompanyAfzender INTEGER, IsSendCopyToSelf INTEGER, "
    "IsSendCopyToSelfEmailAddress varchar(250))";

constexpr std::string_view AUTOFILL = "CREATE TABLE IF NOT EXISTS autofillklanten (KlantMemoTokenizerSettings TEXT)";

// Refused Peppol sendings, one row per attempt.
constexpr std::string_view PEPPOLPOGINGEN =
    "CREATE TABLE IF NOT EXISTS peppolpogingen (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardsHandle INTEGER NOT NULL "
    "REFERENCES cards (CardsHandle) ON DELETE CASCADE, CompanyID INTEGER NOT NULL DEFAULT 0, Moment TEXT NOT NULL, "
    "Door TEXT NOT NULL DEFAULT '', Fout TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS peppolpogingen_card ON peppolpogingen (CardsHandle);";

// Each definition with the objects it makes ("table" or "index", name): it runs only
// when one of them is missing.
struct Definitie {
    std::string_view sql;
    std::vector<std::pair<std::string_view, std::string_view>> objecten;
};
const Definitie TABELLEN[] = {
    {EMAIL, {{"table", "email"}}},
    {AUTOFILL, {{"table", "autofillklanten"}}},
    {PEPPOLPOGINGEN, {{"table", "peppolpogingen"}, {"index", "peppolpogingen_card"}}},
    // The same definitions as the steps that first made these tables (19 -> 20 and 22 -> 23).
    {BETAALWIJZEN_V20, {{"table", "betaalwijzen"}, {"index", "betaalwijzen_standaard"}}},
    {MOLLIE_V23, {{"table", "mollie"}, {"table", "betaallinks"}, {"index", "betaallinks_document"}}},
};

// The reminder schedule in config and the intro texts of the later reminder letters.
constexpr std::string_view HERINNER_KOLOMMEN[] = {"HerinnerDagenNaVerval", "HerinnerTermijnHerinnering",
                                                  "HerinnerTermijnAanmaning", "HerinnerTermijnIngebreke"};
constexpr std::string_view INTRO_KOLOMMEN[] = {"IntroTekstAanmaning", "IntroTekstIngebrekestelling"};

std::string klein(std::string_view s) {
    std::string uit(s);
    for (auto& c : uit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return uit;
}

// The columns of one table, read once; only the missing ones are added.
struct Kolommen {
    std::string tabel;
    std::vector<std::string> bestaand;  // lower-cased
    bool er = false;                    // the table exists

    Uitkomst<void> zorg(Db& db, std::string_view kolom, std::string_view soort) {
        if (!er) return gelukt();
        std::string k = klein(kolom);
        for (const auto& b : bestaand)
            if (b == k) return gelukt();
        if (auto r = db.exec("ALTER TABLE " + tabel + " ADD COLUMN " + std::string(kolom) + " " + std::string(soort)); !r)
            return r;
        bestaand.push_back(std::move(k));
        return gelukt();
    }
};

Uitkomst<Kolommen> kolommen(Db& db, std::string_view tabel) {
    auto er = tabel_bestaat(db, tabel);
    if (!er) return fout(er.error());
    Kolommen k{std::string(tabel), {}, *er};
    if (!*er) return k;
    auto lijst = kolommen_lezen(db, tabel);
    if (!lijst) return fout(lijst.error());
    for (const auto& c : *lijst) k.bestaand.push_back(klein(c.naam));
    return k;
}

// Whether the file has the table or index of that name (compared as SQLite compares names).
Uitkomst<bool> object_bestaat(Db& db, std::string_view soort, std::string_view naam) {
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE)");
    if (!s) return fout(s.error());
    s->binden(soort, naam);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

// Runs `sql` when one of `objecten` is missing.
Uitkomst<void> maken_als_ontbreekt(Db& db, std::string_view sql,
                                   const std::vector<std::pair<std::string_view, std::string_view>>& objecten) {
    for (const auto& [soort, naam] : objecten) {
        auto er = object_bestaat(db, soort, naam);
        if (!er) return fout(er.error());
        if (!*er) return db.exec(sql);
    }
    return gelukt();
}

std::string getal_standaard(std::string_view soort, std::int64_t standaard) {
    return std::string(soort) + " DEFAULT " + std::to_string(standaard);
}

// The indexes the lists ask for: a customer's documents newest first (packing slips, the
// customer's document list) and the lines a slip counts of each, the due dates in a calendar
// window, the invoices by date, all documents by date, a series' exceptions, and the
// calendar's count of each label (a walk of that index alone, the
// type read beside the label; removing a label sets its rows' LabelID to NULL). Each where the
// file's table has the columns.
struct Lijstindex {
    std::string_view naam;
    std::string_view tabel;
    std::vector<std::string_view> kolommen;
    std::string_view maak;
};
const Lijstindex INDEXEN[] = {
    {"cards_klant_datum", "cards", {"KlantID", "CardDatum", "CardsHandle"},
     "CREATE INDEX IF NOT EXISTS cards_klant_datum ON cards (KlantID, CardDatum DESC, CardsHandle DESC)"},
    {"cards_vervaldatum", "cards", {"VervalDatum"},
     "CREATE INDEX IF NOT EXISTS cards_vervaldatum ON cards (VervalDatum)"},
    // The invoices of a period and the years that hold invoices (the VAT return, the reports'
    // header), without reading every document.
    {"cards_factuur_datum", "cards", {"CardType", "CardDatum", "KlantID"},
     "CREATE INDEX IF NOT EXISTS cards_factuur_datum ON cards (CardDatum, KlantID) WHERE CardType = 0"},
    // The dashboard's turnover of each day (the invoices not scheduled, their company, customer
    // and amount), read from this index alone instead of one whole document per invoice. Its
    // condition is the dashboard's own: the reports and the VAT return, which leave out more
    // statuses, keep to the index above and the order they add their amounts up in.
    {"cards_factuur_omzet", "cards",
     {"CardDatum", "CompanyID", "KlantID", "TotaalBedragExclBTW", "CardType", "CardStatus"},
     "CREATE INDEX IF NOT EXISTS cards_factuur_omzet ON cards (CardDatum, CompanyID, KlantID, TotaalBedragExclBTW, "
     "CardType, CardStatus) WHERE CardType = 0 AND CardStatus <> 5"},
    // The lines a packing slip counts per document, read from this index alone.
    {"cardlines_pakbon", "cardlines", {"CardsHandle", "IsTextRegel", "CardLineType", "IsKortingRegel", "HideOnPrint"},
     "CREATE INDEX IF NOT EXISTS cardlines_pakbon ON cardlines (CardsHandle) WHERE IFNULL(IsTextRegel, 0) = 0 AND "
     "IFNULL(CardLineType, 0) = 0 AND IFNULL(IsKortingRegel, 0) = 0 AND IFNULL(HideOnPrint, 0) = 0"},
    // The VAT return's lines of a period's invoices with every column it reads of them, in the
    // order the totals engine takes them: read from this index alone, without a look-up of the
    // whole line (a wide row) for each of them.
    {"cardlines_btw", "cardlines",
     {"CardsHandle", "SortOrder", "UniquePK", "BtwCode", "EenheidsBtwPercentage", "TotaalPrijsExclBTWzonderKorting",
      "TotaalPrijsInclBTWzonderKorting", "UserRegelKortingPercentage", "CalculatedRegelKortingsPercentage",
      "CardsHandleInMindering", "CardLineType", "IsTextRegel"},
     "CREATE INDEX IF NOT EXISTS cardlines_btw ON cardlines (CardsHandle, SortOrder, UniquePK, BtwCode, "
     "EenheidsBtwPercentage, TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, "
     "UserRegelKortingPercentage, CalculatedRegelKortingsPercentage, CardsHandleInMindering, CardLineType, "
     "IsTextRegel) WHERE CardLineType = 0 AND IsTextRegel = 0"},
    // The lists of one kind of document other than invoices, newest first (quotes, orders,
    // drafts): only that kind's rows, already in the list's order. Without the invoices, so
    // that it serves only the questions that say "CardType <> 0" and leaves the invoices'
    // questions to the indexes made for them.
    {"cards_soort_datum", "cards", {"CardType", "CardDatum", "CardID"},
     "CREATE INDEX IF NOT EXISTS cards_soort_datum ON cards (CardType, CardDatum DESC, CardID DESC) "
     "WHERE CardType <> 0"},
    // The documents of a period of any kind (a series of documents to print or send), and newest
    // first the dashboard's list, walked in that order instead of sorted once read.
    {"cards_datum", "cards", {"CardDatum", "CardID"}, "CREATE INDEX IF NOT EXISTS cards_datum ON cards (CardDatum, CardID)"},
    // The bank list's expenses not yet booked from a transaction, one look-up per expense
    // instead of a pass over every transaction.
    {"banktransacties_uitgave", "banktransacties", {"UitgaveID"},
     "CREATE INDEX IF NOT EXISTS banktransacties_uitgave ON banktransacties (UitgaveID) WHERE UitgaveID IS NOT NULL"},
    // The bank list's count of the transactions still to process, from this index alone
    // instead of a pass over every transaction.
    {"banktransacties_nieuw", "banktransacties", {"Iban", "Status"},
     "CREATE INDEX IF NOT EXISTS banktransacties_nieuw ON banktransacties (Iban, Status) WHERE Status = 'nieuw'"},
    // Each own account's newest booking, and its newest Ponto booking, where the next fetch
    // starts: one look-up per account instead of a pass over every transaction.
    {"banktransacties_rekening", "banktransacties", {"Rekening", "Datum"},
     "CREATE INDEX IF NOT EXISTS banktransacties_rekening ON banktransacties (Rekening, Datum)"},
    {"banktransacties_ponto", "banktransacties", {"Rekening", "Datum", "Referentie"},
     "CREATE INDEX IF NOT EXISTS banktransacties_ponto ON banktransacties (Rekening, Datum) WHERE Referentie LIKE "
     "'PT-%'"},
    // The invoices' totals for the bank's proposals, in handle order (the order of the
    // payments' index) with every column the open amount needs, so that only the open ones
    // are read from the table.
    {"cards_bank_open", "cards", {"CardsHandle", "CardType", "CardStatus", "TotaalBedragInclBTW"},
     "CREATE INDEX IF NOT EXISTS cards_bank_open ON cards (CardsHandle, CardType, CardStatus, TotaalBedragInclBTW) "
     "WHERE CardType = 0"},
    // The customers' list's figures of each customer (its invoices, their days open, the
    // turnover of a period), gathered customer by customer from this index alone instead of
    // one table row per invoice, in the order the grouping asks.
    {"cards_klant_cijfers", "cards",
     {"CardType", "KlantID", "CardStatus", "CardsHandle", "CardsHandleToOrigineel", "TotaalBedragInclBTW",
      "TotaalBedragExclBTW", "CardDatum"},
     "CREATE INDEX IF NOT EXISTS cards_klant_cijfers ON cards (KlantID, CardStatus, CardsHandle, "
     "CardsHandleToOrigineel, TotaalBedragInclBTW, TotaalBedragExclBTW, CardDatum) WHERE CardType = 0"},
    // The payments each document's open amount and paid state are summed from (the view
    // factuurstand), read from this index alone instead of one table row per payment.
    {"cardpayments_stand", "cardpayments", {"CardsHandle", "BedragVoldaan", "CreditCardsHandle", "DatumVoldaan"},
     "CREATE INDEX IF NOT EXISTS cardpayments_stand ON cardpayments (CardsHandle, BedragVoldaan, CreditCardsHandle, "
     "DatumVoldaan)"},
    // The expense list's lines of each expense in their order with what it sums and names of
    // them (the line totals, generated from amount, price and rate, kept here so that they are
    // not computed again for every list), and the payment channels of each expense, distinct
    // and in order without sorting them.
    {"uitgaveregels_lijst", "uitgaveregels",
     {"UitgaveID", "Volgorde", "ID", "IsBtwAftrekbaar", "Aantal", "PrijsExclBTW", "BtwPercentage", "Omschrijving",
      "KostenplaatsID"},
     "CREATE INDEX IF NOT EXISTS uitgaveregels_lijst ON uitgaveregels (UitgaveID, Volgorde, ID, IsBtwAftrekbaar, "
     "TotaalExclBTW, TotaalInclBTW, Omschrijving, KostenplaatsID)"},
    {"uitgaveregels_via", "uitgaveregels", {"UitgaveID", "BetaaldVia"},
     "CREATE INDEX IF NOT EXISTS uitgaveregels_via ON uitgaveregels (UitgaveID, BetaaldVia) WHERE BetaaldVia <> ''"},
    {"calender_parentid", "calender", {"ParentID"},
     "CREATE INDEX IF NOT EXISTS calender_parentid ON calender (ParentID)"},
    {"calender_labelid", "calender", {"LabelID", "EventType"},
     "CREATE INDEX IF NOT EXISTS calender_labelid ON calender (LabelID, EventType)"},
    // The customers' names and the products' descriptions, the columns their tabs open sorted
    // on, for a first screenful to weigh every row's value from these alone instead of from
    // the wide rows of the table.
    {"klanten_bedrijfsnaam", "klanten", {"Bedrijfsnaam", "VisibilityFilter"},
     "CREATE INDEX IF NOT EXISTS klanten_bedrijfsnaam ON klanten (Bedrijfsnaam, VisibilityFilter)"},
    {"producten_omschrijving", "producten", {"Omschrijving"},
     "CREATE INDEX IF NOT EXISTS producten_omschrijving ON producten (Omschrijving)"},
};

// The calendar's four tables and the LabelID of a legacy `calender`, as steps 13 to 15 make
// them; only when one of them is missing (a file of a build before those tables came with the
// steps).
Uitkomst<void> agenda_aanvullen(Db& db) {
    for (std::string_view tabel : {"agendalabels", "calender", "agendaherinneringen", "agendainstellingen"}) {
        auto er = tabel_bestaat(db, tabel);
        if (!er) return fout(er.error());
        if (!*er) return agenda_tabellen_v13(db);
    }
    auto label = kolom_bestaat(db, "calender", "LabelID");
    if (!label) return fout(label.error());
    if (!*label) return agenda_tabellen_v13(db);
    return gelukt();
}

// The web shop's seven tables, and the conversion of the older plug-in's, as step 32 makes
// them; only when something of it is left to do.
Uitkomst<void> woo_aanvullen(Db& db) {
    auto nodig = woo_tabellen_v32_nodig(db);
    if (!nodig) return fout(nodig.error());
    if (!*nodig) return gelukt();
    auto r = woo_tabellen_v32(db);
    if (!r) return fout(r.error());
    return gelukt();
}

Uitkomst<void> aanvullen(Db& db) {
    for (const auto& d : TABELLEN)
        if (auto r = maken_als_ontbreekt(db, d.sql, d.objecten); !r) return r;
    if (auto r = agenda_aanvullen(db); !r) return r;
    if (auto r = woo_aanvullen(db); !r) return r;
    if (auto r = etiket_tabellen_zeker(db); !r) return r;
    for (const auto& i : INDEXEN) {
        auto er = object_bestaat(db, "index", i.naam);
        if (!er) return fout(er.error());
        if (*er) continue;
        auto k = kolommen(db, i.tabel);
        if (!k) return fout(k.error());
        bool alle = k->er;
        for (auto kolom : i.kolommen)
            alle = alle && std::find(k->bestaand.begin(), k->bestaand.end(), klein(kolom)) != k->bestaand.end();
        if (alle)
            if (auto r = db.exec(i.maak); !r) return r;
    }
    {
        std::string maak = "CREATE TABLE IF NOT EXISTS klantmandatoryfields (UniquePK INTEGER PRIMARY KEY AUTOINCREMENT";
        for (auto f : VERPLICHTE_VELDEN) maak += ", Is" + std::string(f) + " BOOLEAN NOT NULL DEFAULT 0";
        maak += ")";
        if (auto r = maken_als_ontbreekt(db, maak, {{"table", "klantmandatoryfields"}}); !r) return r;
    }

    auto config = kolommen(db, "config");
    if (!config) return fout(config.error());
    for (const auto& v : VOORKEUREN)
        if (auto r = config->zorg(db, v.kolom, getal_standaard("INTEGER", v.standaard)); !r) return r;
    if (auto r = config->zorg(db, "FactuurNummerCustomPrefix", "TEXT DEFAULT ''"); !r) return r;
    if (auto r = config->zorg(db, "VoorschotValue", "REAL DEFAULT 0"); !r) return r;
    if (auto r = config->zorg(db, "ModulesZichtbaar", "TEXT DEFAULT ''"); !r) return r;
    for (auto k : HERINNER_KOLOMMEN)
        if (auto r = config->zorg(db, k, "INTEGER DEFAULT 0"); !r) return r;

    auto rapport = kolommen(db, "reportsettings");
    if (!rapport) return fout(rapport.error());
    for (const auto& d : DOCUMENTOPTIES)
        if (auto r = rapport->zorg(db, d.kolom, getal_standaard("INTEGER", d.standaard)); !r) return r;
    if (auto r = rapport->zorg(db, "CardDateFormat", "INTEGER DEFAULT 0"); !r) return r;

    auto taal = kolommen(db, "reportlanguage");
    if (!taal) return fout(taal.error());
    for (auto k : INTRO_KOLOMMEN)
        if (auto r = taal->zorg(db, k, "TEXT"); !r) return r;

    auto verplicht = kolommen(db, "klantmandatoryfields");
    if (!verplicht) return fout(verplicht.error());
    for (auto f : VERPLICHTE_VELDEN)
        if (auto r = verplicht->zorg(db, "Is" + std::string(f), "BOOLEAN NOT NULL DEFAULT 0"); !r) return r;

    auto autofill = kolommen(db, "autofillklanten");
    if (!autofill) return fout(autofill.error());
    if (auto r = autofill->zorg(db, "KlantMemoTokenizerSettings", "TEXT"); !r) return r;

    auto mail = kolommen(db, "email");
    if (!mail) return fout(mail.error());
    return mail->zorg(db, "AttachmentOptions", "INTEGER NOT NULL DEFAULT 0");
}

}  // namespace

Uitkomst<void> schema_aanvullen(Db& db) {
    auto r = aanvullen(db);
    // Statements prepared against the old columns must not outlive the change.
    db.cache_legen();
    if (!r) return fout("Database aanvullen: " + r.error());
    return gelukt();
}

Uitkomst<void> kolom_toevoegen_als_ontbreekt(Db& db, std::string_view tabel, std::string_view kolom,
                                             std::string_view soort) {
    auto k = kolommen(db, tabel);
    if (!k) return fout(k.error());
    if (!k->er) return fout("no such table: " + std::string(tabel));
    return k->zorg(db, kolom, soort);
}

}  // namespace vz
