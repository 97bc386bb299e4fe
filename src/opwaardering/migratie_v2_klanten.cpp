// Step 1 -> 2: the customer tables of the legacy structure become this program's customer
// model, and the country table loses its repeated numbers.
//
// Only the takeover of legacy data runs this step, right after it copied the legacy rows into
// the base structure, with foreign-key enforcement off: the new tables are created under
// temporary names (`klanten_v2` ...) with references to their final names, which at that
// moment still name the legacy tables; the legacy tables are dropped and the new ones renamed
// at the end. A failure leaves what was done; the takeover throws the whole file away.
//
// Legacy columns may be missing in older files: every column is looked up in the legacy
// table's column list and a default literal stands in for an absent one. Values are cleaned
// by the column rules: texts trimmed, yes/no in its many legacy spellings to 0/1, day
// numbers to ISO dates. Addresses that the legacy customer card held in its own columns
// become location rows where they add something; contacts written into a legacy location
// become contact persons linked to it.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include <fmt/format.h>
#include <sqlite3.h>

#include "opwaardering/hulp.h"
#include "opwaardering/migratie.h"
#include "kern/utf8.h"
#include "platform/omgeving.h"

namespace vz {

namespace {

// Puts the name of the failing part before the message. The result is a std::unexpected, so a
// function can return it whatever value type its own result has.
std::unexpected<Fout> mis(const char* context, const std::string& e) {
    return fout(std::string(context) + ": " + e);
}

// ---------------------------------------------------------------- small text helpers

// Decodes UTF-8 leniently (an invalid byte counts as U+FFFD) into code points.
std::u32string tekens(std::string_view s) {
    std::u32string uit;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes that the lead byte announces, or -1 when it cannot
        // start a character. The bytes C3 97 give n = 1 and c = 3, and the loop makes that (3 <<
        // 6) | 0x17 = 0xD7.
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence that the end of the text cuts off counts as invalid, which also keeps the
        // loop from reading past the end.
        bool goed = n >= 0 && i + n < s.size();
        for (int k = 1; goed && k <= n; ++k) {
            unsigned char v = static_cast<unsigned char>(s[i + k]);
            if ((v & 0xC0) != 0x80) goed = false;
            c = (c << 6) | (v & 0x3F);
        }
        if (goed) {
            uit.push_back(c);
            i += n + 1;
        } else {
            uit.push_back(0xFFFD);
            // Moves one byte, not the announced length, so that a good character right after a
            // broken lead byte survives: C3 followed by 'A' gives U+FFFD and then 'A'.
            ++i;
        }
    }
    return uit;
}

std::string utf8(std::u32string_view t) {
    std::string uit;
    for (char32_t c : t) utf8_toevoegen(uit, c);
    return uit;
}

// Wider than SQLite's trim(), which by default takes off ordinary blanks alone. A field holding
// just a no-break space or a tab therefore counts as empty here.
bool witruimte(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Lower case for the scripts that country names and addresses here use: Latin (with its
// first two supplements), Greek and Cyrillic.
char32_t klein(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    // 0xD7 is the multiplication sign in the middle of the capitals and has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    // The lower case of this letter lies in the first supplement, so the pair rule below would
    // give a wrong character.
    if (c == 0x178) return 0xFF;
    // In these ranges capital and small letter are neighbours. Here the capital is the even one,
    // so 0x10C becomes 0x10D; in the ranges of the next line it is the odd one, so 0x17D becomes
    // 0x17E.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // 0x3A2 is an unassigned place within the Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // These Cyrillic capitals stand before the basic alphabet and their small letters after it,
    // hence 80 instead of 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Works on code points, so that white space of several bytes goes as a whole and no half character
// is left. A text of nothing but white space ends with b equal to e and gives an empty string.
std::u32string bijgesneden(std::u32string t) {
    size_t b = 0, e = t.size();
    while (b < e && witruimte(t[b])) ++b;
    while (e > b && witruimte(t[e - 1])) --e;
    return t.substr(b, e - b);
}

std::string trim(std::string_view s) { return utf8(bijgesneden(tekens(s))); }

// Leaves white space as it is, so a caller that needs a lookup key trims first, as the country
// lookup does.
std::string kleine_letters(std::string_view s) {
    std::u32string t = tekens(s);
    for (auto& c : t) c = klein(c);
    return utf8(t);
}

// Lower case, every run of white space as one blank, trimmed; zonder_blanco drops all blanks.
std::string genormaliseerd(std::string_view s, bool zonder_blanco = false) {
    std::u32string t = bijgesneden(tekens(s)), uit;
    bool in_ruimte = false;
    for (char32_t c : t) {
        if (witruimte(c)) {
            in_ruimte = true;
            continue;
        }
        // The blank is written just before the next visible character, which turns a run into one:
        // "Kerk   Laan 1" becomes "kerk laan 1". With zonder_blanco "1234 AB" becomes "1234ab".
        if (in_ruimte && !zonder_blanco) uit.push_back(' ');
        in_ruimte = false;
        uit.push_back(klein(c));
    }
    return utf8(uit);
}

// ---------------------------------------------------------------- countries

struct Landenlijst {
    // The numbers that exist in landen. A legacy LandID is tested against this set before it is
    // written, because LandID refers to that table.
    std::set<std::int64_t> nummers;
    // Both the names and the letter codes, trimmed and in lower case, lead to the country number.
    std::unordered_map<std::string, std::int64_t> sleutels;
    std::map<std::string, std::int64_t> onbekend;  // trimmed text as written -> addresses
};

// A country number, no country (nullopt, leeg), or an unknown text.
struct LandUitkomst {
    std::optional<std::int64_t> nummer;
    std::optional<std::string> onbekend;
};

// The written text goes before the number: legacy_nummer counts just when the text is empty, and
// then only if that country exists. A text is tried as a whole name or code first and as the start
// of a name second. Call this once per address, because an unknown text is counted on each call.
LandUitkomst land_bepalen(Landenlijst& l, std::string_view tekst, std::int64_t legacy_nummer) {
    std::string t = trim(tekst);
    if (t.empty()) {
        if (legacy_nummer > 0 && l.nummers.contains(legacy_nummer)) return {legacy_nummer, {}};
        return {};
    }
    std::string k = kleine_letters(t);
    if (auto it = l.sleutels.find(k); it != l.sleutels.end()) return {it->second, {}};
    // Short texts are excluded, as three letters or fewer could begin many names. The length is
    // counted in characters, not bytes.
    if (tekens(k).size() > 3) {
        std::set<std::int64_t> gevonden;
        for (const auto& [sleutel, nr] : l.sleutels)
            if (sleutel.starts_with(k)) gevonden.insert(nr);
        // A set of numbers, so two keys of the same country still make one match. With Nederland
        // as the sole key that starts so, "nederl" finds it; a start shared by two countries finds
        // nothing.
        if (gevonden.size() == 1) return {*gevonden.begin(), {}};
    }
    ++l.onbekend[t];
    return {{}, t};
}

// Keeps the unknown text in the remark of the location, since its LandID stays NULL and the text
// would otherwise be lost.
std::string land_opmerking(const LandUitkomst& u) { return u.onbekend ? "Land uit VELDORIX: " + *u.onbekend : ""; }

// ---------------------------------------------------------------- locations

struct KaartAdres {
    // The address in the form in which it is compared and queued. For addresses from the customer
    // card, naam holds the legacy Afdeling.
    LandUitkomst land;
    std::string naam, adres, regel2, postcode, plaats;
};

// Name and country do not count: a card with nothing but a department or a country has no address.
// The caller tests the department separately where that matters.
bool adres_leeg(const KaartAdres& a) {
    return trim(a.adres).empty() && trim(a.regel2).empty() && trim(a.postcode).empty() && trim(a.plaats).empty();
}

// Key for deciding whether two addresses are the same. It leaves out name and country, so a
// different department does not make a second address. The postcode loses its blanks, which makes
// "1234 AB" and "1234ab" equal, and the bars keep the text of one field from running into the
// next.
std::string adres_sleutel(const KaartAdres& a) {
    return genormaliseerd(a.adres) + "|" + genormaliseerd(a.regel2) + "|" + genormaliseerd(a.postcode, true) + "|" +
           genormaliseerd(a.plaats);
}

// A location row as read from the legacy table, before its flags are put in order. The position in
// vlag is fixed by the SQL: flag v comes from result column 13 + v and goes to parameter 12 + v,
// so the three orders must change together.
struct LegacyLocatie {
    std::int64_t id = 0, klant = 0;
    std::string naam, adres, regel2, postcode, plaats, email, opmerkingen, contact_naam, contact_telefoon;
    std::int64_t land = -1, afstand = 0;
    std::array<bool, 5> vlag{};  // main, invoice, delivery, quote, order
};

// A location made from the customer card. It has no number yet and waits in a queue until the
// legacy locations, which keep theirs, have been inserted.
struct NieuweLocatie {
    std::int64_t klant = 0;
    KaartAdres adres;
    std::string opmerking;
    std::array<bool, 5> vlag{};
    std::optional<std::string> gewijzigd_op;
};

// Contact details found in a legacy location. They are set aside while the locations are written
// and become contact persons once the existing contact persons have been copied.
struct LocatieContact {
    std::int64_t klant = 0, locatie = 0;
    std::string naam, telefoon;
};

// Reads every row of a statement into a callback (text columns as text, numbers as numbers).
template <class F>
Uitkomst<void> rijen(Stmt& s, F&& per_rij) {
    // The callback returns nothing, so it can neither stop the loop nor report an error. That is
    // why the callers below just collect rows in it and do their writing after the loop.
    for (;;) {
        auto r = s.stap();
        if (!r) return fout(r.error());
        if (!*r) return gelukt();
        per_rij(s);
    }
}

std::optional<std::string> tekst_optie(const Stmt& s, int c) { return s.tekst_optie(c); }

}  // namespace

// Fills the _v2 tables while the legacy tables are still there to be read, then swaps them. The
// order matters: customers come first because later parts test against klanten_v2, locations come
// before the links with contact persons, and existing contact persons come before those drawn from
// locations. aantallen collects the counts for the report and meldingen the sentences about what
// was left out or changed.
Uitkomst<Stapverslag> migratie_v2_klanten(Db& db) {
    Json aantallen = Json::object();
    Json meldingen = Json::array();

    // ---- 1. Countries: one row per number, the number unique, the lookup.
    Landenlijst landen;
    // Keeps the oldest row of each repeated number; without that the unique index could not be
    // made. The index is also needed for the references to landen (ID) in the new tables, as
    // SQLite demands a unique parent column.
    if (auto r = db.exec("DELETE FROM landen WHERE rowid NOT IN (SELECT MIN(rowid) FROM landen GROUP BY ID);"
                         "CREATE UNIQUE INDEX IF NOT EXISTS landen_id ON landen (ID);");
        !r)
        return mis("landen", r.error());
    {
        auto s = db.prepare("SELECT ID, Landnaam, CountryLetterCode FROM landen");
        if (!s) return mis("landen", s.error());
        auto r = rijen(*s, [&](Stmt& s) {
            std::int64_t id = s.geheel(0);
            landen.nummers.insert(id);
            // emplace does not overwrite, so when two countries share a name or code the one read
            // first keeps the key.
            landen.sleutels.emplace(kleine_letters(trim(s.tekst_zicht(1))), id);
            std::string code = kleine_letters(trim(s.tekst_zicht(2)));
            if (!code.empty()) landen.sleutels.emplace(code, id);
        });
        if (!r) return mis("landen", r.error());
    }

    // ---- 2. The six new tables.
    if (auto r = db.exec(R"sql(
CREATE TABLE klanten_v2 (
  KlantID INTEGER PRIMARY KEY,
  IsBedrijf INTEGER NOT NULL DEFAULT 1 CHECK (IsBedrijf IN (0, 1)),
  Bedrijfsnaam TEXT NOT NULL DEFAULT '',
  VolledigeNaam TEXT NOT NULL DEFAULT '',
  Naam TEXT GENERATED ALWAYS AS (CASE WHEN Bedrijfsnaam = '' THEN VolledigeNaam WHEN VolledigeNaam = '' THEN Bedrijfsnaam ELSE Bedrijfsnaam || ' - ' || VolledigeNaam END) VIRTUAL,
  Aanhef TEXT NOT NULL DEFAULT '',
  FunctieOmschrijving TEXT NOT NULL DEFAULT '',
  Telefoon_WERK TEXT NOT NULL DEFAULT '',
  Telefoon_MOBIEL TEXT NOT NULL DEFAULT '',
  Telefoon_THUIS TEXT NOT NULL DEFAULT '',
  IsWhatsApp INTEGER NOT NULL DEFAULT 0 CHECK (IsWhatsApp IN (0, 1)),
  Website TEXT NOT NULL DEFAULT '',
  GeboorteDatum TEXT CHECK (GeboorteDatum IS NULL OR date(GeboorteDatum) = GeboorteDatum),
  BtwNummer TEXT NOT NULL DEFAULT '',
  KvKnummer TEXT NOT NULL DEFAULT '',
  BankRekeningNr TEXT NOT NULL DEFAULT '',
  BankTenNameVan TEXT NOT NULL DEFAULT '',
  BurgerServiceNummer TEXT NOT NULL DEFAULT '',
  VerzekeraarNaam TEXT NOT NULL DEFAULT '',
  PolisNummer TEXT NOT NULL DEFAULT '',
  DefaultBtwPercentage REAL NOT NULL DEFAULT 21 CHECK (DefaultBtwPercentage BETWEEN 0 AND 100),
  IsBtwVerlegd INTEGER NOT NULL DEFAULT 0 CHECK (IsBtwVerlegd IN (0, 1)),
  BetalingsTermijn INTEGER NOT NULL DEFAULT 30 CHECK (BetalingsTermijn >= 0),
  StandaardKorting REAL NOT NULL DEFAULT 0,
  KortingType INTEGER NOT NULL DEFAULT 0,
  Valuta TEXT NOT NULL DEFAULT 'EUR' CHECK (Valuta <> ''),
  LanguageID INTEGER NOT NULL DEFAULT 1,
  IsShowCardLinesInclBTW INTEGER NOT NULL DEFAULT 0 CHECK (IsShowCardLinesInclBTW IN (0, 1)),
  IsShowNotitieHint INTEGER NOT NULL DEFAULT 0 CHECK (IsShowNotitieHint IN (0, 1)),
  IsShowKlantDETAILS INTEGER NOT NULL DEFAULT 1 CHECK (IsShowKlantDETAILS IN (0, 1)),
  IsShowKlantTAV INTEGER NOT NULL DEFAULT 1 CHECK (IsShowKlantTAV IN (0, 1)),
  VisibilityFilter INTEGER NOT NULL DEFAULT 0,
  Notities TEXT NOT NULL DEFAULT '',
  IsAktieveKlant INTEGER NOT NULL DEFAULT 1 CHECK (IsAktieveKlant IN (0, 1)),
  IsDemoKlant INTEGER NOT NULL DEFAULT 0 CHECK (IsDemoKlant IN (0, 1)),
  AdresblokTAV TEXT,
  AdresblokDetails TEXT,
  AdresblokBezorg TEXT,
  EigenaarProf INTEGER NOT NULL DEFAULT -1,
  ProjectID INTEGER NOT NULL DEFAULT -1,
  WooCustomerID INTEGER NOT NULL DEFAULT -1,
  RFID TEXT NOT NULL DEFAULT '',
  KindNaam1 TEXT NOT NULL DEFAULT '',
  KindGeboorteDatum1 TEXT,
  KindNaam2 TEXT NOT NULL DEFAULT '',
  KindGeboorteDatum2 TEXT,
  KindNaam3 TEXT NOT NULL DEFAULT '',
  KindGeboorteDatum3 TEXT,
  KindNaam4 TEXT NOT NULL DEFAULT '',
  KindGeboorteDatum4 TEXT,
  WifiWachtwoord TEXT NOT NULL DEFAULT '',
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE TABLE klantlocaties_v2 (
  LocatieID INTEGER PRIMARY KEY,
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  LocatieNaam TEXT NOT NULL DEFAULT '',
  Adres TEXT NOT NULL DEFAULT '',
  AdresRegel2 TEXT NOT NULL DEFAULT '',
  Postcode TEXT NOT NULL DEFAULT '',
  Plaats TEXT NOT NULL DEFAULT '',
  LandID INTEGER REFERENCES landen (ID),
  AfstandEnkeleReis INTEGER NOT NULL DEFAULT 0 CHECK (AfstandEnkeleReis >= 0),
  Email TEXT NOT NULL DEFAULT '',
  Opmerkingen TEXT NOT NULL DEFAULT '',
  IsHoofdLocatie INTEGER NOT NULL DEFAULT 0 CHECK (IsHoofdLocatie IN (0, 1)),
  IsFactuurAdres INTEGER NOT NULL DEFAULT 0 CHECK (IsFactuurAdres IN (0, 1)),
  IsBezorgAdres INTEGER NOT NULL DEFAULT 0 CHECK (IsBezorgAdres IN (0, 1)),
  IsOfferteAdres INTEGER NOT NULL DEFAULT 0 CHECK (IsOfferteAdres IN (0, 1)),
  IsOrderAdres INTEGER NOT NULL DEFAULT 0 CHECK (IsOrderAdres IN (0, 1)),
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  UNIQUE (KlantID, LocatieID)
) STRICT;
CREATE TABLE klantemail_v2 (
  UniquePK INTEGER PRIMARY KEY,
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  Email TEXT NOT NULL CHECK (Email <> '' AND Email = trim(Email)),
  VolledigeNaam TEXT NOT NULL DEFAULT '',
  IsUseOnFactuurEmail INTEGER NOT NULL DEFAULT 1 CHECK (IsUseOnFactuurEmail IN (0, 1)),
  IsUseOnOfferteEmail INTEGER NOT NULL DEFAULT 1 CHECK (IsUseOnOfferteEmail IN (0, 1)),
  IsShowOnDetail INTEGER NOT NULL DEFAULT 0 CHECK (IsShowOnDetail IN (0, 1)),
  UNIQUE (KlantID, Email COLLATE NOCASE)
) STRICT;
CREATE TABLE klantcontacten_v2 (
  ContactID INTEGER PRIMARY KEY,
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  ContactNaam TEXT NOT NULL CHECK (ContactNaam <> ''),
  FunctieOmschrijving TEXT NOT NULL DEFAULT '',
  Adres TEXT NOT NULL DEFAULT '',
  Postcode TEXT NOT NULL DEFAULT '',
  Plaats TEXT NOT NULL DEFAULT '',
  LandID INTEGER REFERENCES landen (ID),
  ContactEmail TEXT NOT NULL DEFAULT '',
  ContactEmailExtra TEXT NOT NULL DEFAULT '',
  ContactTelefoon TEXT NOT NULL DEFAULT '',
  ContactTelefoonExtra TEXT NOT NULL DEFAULT '',
  Opmerkingen TEXT NOT NULL DEFAULT '',
  GewijzigdOp TEXT,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  UNIQUE (KlantID, ContactID)
) STRICT;
CREATE TABLE klantlocatiecontacten_v2 (
  KlantID INTEGER NOT NULL,
  LocatieID INTEGER NOT NULL,
  ContactID INTEGER NOT NULL,
  PRIMARY KEY (LocatieID, ContactID),
  FOREIGN KEY (KlantID, LocatieID) REFERENCES klantlocaties (KlantID, LocatieID) ON DELETE CASCADE,
  FOREIGN KEY (KlantID, ContactID) REFERENCES klantcontacten (KlantID, ContactID) ON DELETE CASCADE
) STRICT, WITHOUT ROWID;
CREATE TABLE klantbijlagen_v2 (
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  Naam TEXT NOT NULL CHECK (Naam <> ''),
  Inhoud BLOB NOT NULL,
  ToegevoegdOp TEXT,
  PRIMARY KEY (KlantID, Naam COLLATE NOCASE)
) STRICT, WITHOUT ROWID;
)sql");
        !r)
        return mis("nieuwe tabellen", r.error());

    // ---- 3. The computer name written as the author of rows this step makes.
    const std::string computer = computernaam();

    // ---- 4. Customers.
    const auto kk = kolommen_van_tabel(db, "klanten");
    // Gives the SQL expression for a column of klanten, or the given literal when the file lacks
    // that column. The helpers below build on it.
    auto k = [&](const char* naam, const char* standaard) { return kolom_of_standaard(kk, "k", naam, standaard); };
    // Asks with an empty literal, which no present column can yield, so an empty answer means the
    // column is absent.
    auto heeft = [&](const char* naam) { return k(naam, "") != ""; };
    auto tekst = [&](const char* naam) { return sql_tekst(k(naam, "''")); };
    auto vlag = [&](const char* naam, int standaard) {
        return heeft(naam) ? sql_vlag(k(naam, "")) : std::to_string(standaard);
    };
    auto geheel = [&](const char* naam, int standaard) {
        return geheel_of_standaard(k(naam, std::to_string(standaard).c_str()), standaard);
    };
    // An absent date column becomes the SQL word NULL, which fits here because the target date
    // columns allow it.
    auto datum = [&](const char* naam) { return heeft(naam) ? sql_dagnummer_datum(k(naam, "")) : "NULL"; };
    {
        // Holds the rate within the CHECK of klanten_v2, so that a strange legacy value cannot
        // fail the whole insert: 121 becomes 100, and a negative rate becomes 0. An absent column
        // gives the default of 21.
        std::string btw = heeft("DefaultBtwPercentage")
                              ? "MIN(MAX(" + sql_reeel(k("DefaultBtwPercentage", ""), "0") + ", 0.0), 100.0)"
                              : "21.0";
        std::string kortingen = heeft("StandaardKorting") ? sql_reeel(k("StandaardKorting", ""), "0") : "0.0";
        // The full name wins; otherwise first and last name are joined. The outer trim removes the
        // blank that stays behind when one of them is empty: '' and 'X' give 'X'.
        std::string naam = fmt::format("CASE WHEN {0} <> '' THEN {0} ELSE trim({1} || ' ' || {2}) END", tekst("VolledigeNaam"),
                                       tekst("Voornaam"), tekst("Achternaam"));
        // The placeholders are filled by position, so the column list, the row of braces and the
        // arguments must keep the same order. The three fixed NULLs are the address blocks, which
        // part 5 fills. A negative payment term becomes 0 and an empty currency EUR, because the
        // CHECKs refuse both. The legacy creation moment and computer name become GewijzigdOp and
        // GewijzigdDoor.
        std::string sql = fmt::format(
            "INSERT INTO klanten_v2 (KlantID, IsBedrijf, Bedrijfsnaam, VolledigeNaam, Aanhef, FunctieOmschrijving, "
            "Telefoon_WERK, Telefoon_MOBIEL, Telefoon_THUIS, IsWhatsApp, Website, GeboorteDatum, BtwNummer, KvKnummer, "
            "BankRekeningNr, BankTenNameVan, BurgerServiceNummer, VerzekeraarNaam, PolisNummer, DefaultBtwPercentage, "
            "IsBtwVerlegd, BetalingsTermijn, StandaardKorting, KortingType, Valuta, LanguageID, IsShowCardLinesInclBTW, "
            "IsShowNotitieHint, IsShowKlantDETAILS, IsShowKlantTAV, VisibilityFilter, Notities, IsAktieveKlant, "
            "IsDemoKlant, AdresblokTAV, AdresblokDetails, AdresblokBezorg, EigenaarProf, ProjectID, WooCustomerID, RFID, "
            "KindNaam1, KindGeboorteDatum1, KindNaam2, KindGeboorteDatum2, KindNaam3, KindGeboorteDatum3, KindNaam4, "
            "KindGeboorteDatum4, WifiWachtwoord, GewijzigdOp, GewijzigdDoor) SELECT "
            "{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, upper({}), {}, {}, {}, {}, {}, {}, {}, {}, MAX({}, 0), {}, {}, "
            "IFNULL(NULLIF({}, ''), 'EUR'), {}, {}, {}, {}, {}, {}, {}, {}, {}, NULL, NULL, NULL, {}, {}, {}, {}, "
            "{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} FROM klanten k",
            k("KlantID", "k.KlantID"), vlag("IsBedrijf", 1), tekst("Bedrijfsnaam"), naam, tekst("Aanhef"),
            tekst("FunctieOmschrijving"), tekst("Telefoon_WERK"), tekst("Telefoon_MOBIEL"), tekst("Telefoon_THUIS"),
            vlag("IsWhatsApp", 0), tekst("Website"), datum("GeboorteDatum"), tekst("BtwNummer"), tekst("KvKnummer"),
            tekst("BankRekeningNr"), tekst("BankTenNameVan"), tekst("BurgerServiceNummer"), tekst("VerzekeraarNaam"),
            tekst("PolisNummer"), btw, vlag("IsBtwVerlegd", 0), geheel("BetalingsTermijn", 30), kortingen,
            geheel("KortingType", 0), tekst("Valuta"), geheel("LanguageID", 1), vlag("IsShowCardLinesInclBTW", 0),
            vlag("IsShowNotitieHint", 0), vlag("IsShowKlantDETAILS", 1), vlag("IsShowKlantTAV", 1),
            geheel("VisibilityFilter", 0), tekst("Notities"), vlag("IsAktieveKlant", 1), vlag("IsDemoKlant", 0),
            geheel("EigenaarProf", -1), geheel("ProjectID", -1), geheel("WooCustomerID", -1), tekst("RFID"),
            tekst("KindNaam1"), datum("KindGeboorteDatum1"), tekst("KindNaam2"), datum("KindGeboorteDatum2"),
            tekst("KindNaam3"), datum("KindGeboorteDatum3"), tekst("KindNaam4"), datum("KindGeboorteDatum4"),
            tekst("WifiWachtwoord"), heeft("DateCreate") ? sql_dagnummer_datumtijd(k("DateCreate", "")) : "NULL",
            tekst("ComputerName"));
        if (auto r = db.exec(sql); !r) return mis("klanten", r.error());
        // Must follow the insert directly, since another write would replace the count.
        aantallen["klanten"] = db.wijzigingen();
    }

    // ---- 5. Address blocks typed by hand on the legacy customer card.
    auto heeft_klantblobs = tabel_bestaat(db, "klantblobs");
    if (!heeft_klantblobs) return mis("adresblokken", heeft_klantblobs.error());
    if (*heeft_klantblobs) {
        const auto kb = kolommen_van_tabel(db, "klantblobs");
        struct Drietal {
            const char *blob, *vlag, *kolom;
        };
        std::int64_t aantal = 0;
        // Each trio names the content column in klantblobs, the autofill flag in klanten and the
        // target column in klanten_v2. The first two may be absent from an older file, and then
        // that block is skipped.
        for (const auto& d : {Drietal{"KlantTAV", "AutofillFieldTAV", "AdresblokTAV"},
                              Drietal{"KlantDETAILS", "AutofillFieldDETAIL", "AdresblokDetails"},
                              Drietal{"KlantBEZORGADRES", "AutofillFieldBEZORGADRES", "AdresblokBezorg"}}) {
            std::string blob = kolom_of_standaard(kb, "b", d.blob, "");
            std::string vl = kolom_of_standaard(kk, "k", d.vlag, "");
            if (blob.empty() || vl.empty()) continue;
            // A flag of 0 means that the block was not filled in automatically. Blocks with
            // another flag value are not copied, and their column stays NULL.
            std::string sql = fmt::format(
                "SELECT b.KlantID, {0} FROM klantblobs b JOIN klanten k ON k.KlantID = b.KlantID "
                "WHERE {1} = 0 AND {0} IS NOT NULL AND length({0}) > 0",
                blob, sql_vlag(vl));
            auto s = db.prepare(sql);
            if (!s) return mis("adresblokken", s.error());
            std::vector<std::pair<std::int64_t, std::string>> blokken;
            auto r = rijen(*s, [&](Stmt& s) {
                // The content may be stored as text or as a blob. Another kind leaves bytes empty,
                // and such a block is dropped further on.
                Kolomsoort soort = s.soort(1);
                std::string bytes;
                if (soort == Kolomsoort::tekst) bytes = s.tekst(1);
                else if (soort == Kolomsoort::blob) {
                    auto v = s.blob(1);
                    bytes.assign(v.begin(), v.end());
                }
                blokken.emplace_back(s.geheel(0), rtf_naar_platte_tekst(bytes));
            });
            if (!r) return mis("adresblokken", r.error());
            std::string upd = std::string("UPDATE klanten_v2 SET ") + d.kolom + " = ?1 WHERE KlantID = ?2";
            for (const auto& [klant, tekst_] : blokken) {
                // Tested after the conversion, since RTF can consist of markup with no visible
                // text. The column then stays NULL instead of holding an empty block.
                if (trim(tekst_).empty()) continue;
                if (auto u = db.uitvoeren(upd, tekst_, klant); !u) return mis("adresblokken", u.error());
                ++aantal;
            }
        }
        if (aantal > 0) aantallen["adresblokkenHandmatig"] = aantal;
    }

    // ---- 6. Locations.
    std::map<std::int64_t, std::vector<LegacyLocatie>> groepen;
    auto heeft_klantlocaties = tabel_bestaat(db, "klantlocaties");
    if (!heeft_klantlocaties) return mis("locaties", heeft_klantlocaties.error());
    if (*heeft_klantlocaties) {
        const auto kl = kolommen_van_tabel(db, "klantlocaties");
        auto l = [&](const char* naam, const char* standaard) { return kolom_of_standaard(kl, "l", naam, standaard); };
        auto lt = [&](const char* naam) { return sql_tekst(l(naam, "''")); };
        // An absent flag column counts as not set; the flag rules further on then give that role
        // to the customer's first location.
        auto lv = [&](const char* naam) { return l(naam, "").empty() ? std::string("0") : sql_vlag(l(naam, "")); };
        // Sorted by customer and then by location number. This decides which location is the first
        // in its group, and so which one keeps or receives a flag.
        std::string sql = fmt::format(
            "SELECT {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} FROM klantlocaties l "
            "ORDER BY 2, 1",
            l("LocatieID", "l.LocatieID"), l("KlantID", "l.KlantID"), lt("LocatieNaam"), lt("Adres"), lt("AdresRegel2"),
            lt("Postcode"), lt("Plaats"), lt("ContactEmail"), lt("Opmerkingen"), lt("ContactNaam"),
            lt("ContactTelefoon"), geheel_of_standaard(l("LandID", "-1"), -1),
            geheel_of_standaard(l("AfstandEnkeleReis", "0"), 0), lv("IsHoofdLocatie"), lv("IsFactuurAdres"),
            lv("IsBezorgAdres"), lv("IsOfferteAdres"), lv("IsOrderAdres"));
        auto s = db.prepare(sql);
        if (!s) return mis("klantlocaties", s.error());
        auto r = rijen(*s, [&](Stmt& s) {
            LegacyLocatie x;
            x.id = s.geheel(0);
            x.klant = s.geheel(1);
            x.naam = s.tekst(2);
            x.adres = s.tekst(3);
            x.regel2 = s.tekst(4);
            x.postcode = s.tekst(5);
            x.plaats = s.tekst(6);
            x.email = s.tekst(7);
            x.opmerkingen = s.tekst(8);
            x.contact_naam = s.tekst(9);
            x.contact_telefoon = s.tekst(10);
            x.land = s.geheel(11);
            x.afstand = s.geheel(12);
            for (int v = 0; v < 5; ++v) x.vlag[v] = s.geheel(13 + v) != 0;
            groepen[x.klant].push_back(std::move(x));
        });
        if (!r) return mis("klantlocaties", r.error());
    }

    // The addresses as the legacy customer card held them in its own columns. The fields that
    // start with b belong to the delivery address; afdeling and land_id stand once on the card.
    struct KlantAdressen {
        std::int64_t klant = 0;
        std::string afdeling, adres, regel2, postcode, plaats, land, badres, bregel2, bpostcode, bplaats, bland;
        std::int64_t land_id = -1;
        std::optional<std::string> aangemaakt;
    };
    std::vector<KlantAdressen> klanten;
    {
        // Sorted by customer number, so the new locations are queued, and therefore numbered, in a
        // repeatable order.
        std::string sql = fmt::format(
            "SELECT {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} FROM klanten k ORDER BY 1",
            k("KlantID", "k.KlantID"), tekst("Afdeling"), tekst("Adres"), tekst("AdresRegel2"), tekst("Postcode"),
            tekst("Woonplaats"), tekst("Land"), tekst("BezorgAdres"), tekst("BezorgAdresRegel2"),
            tekst("BezorgPostcode"), tekst("BezorgWoonplaats"), tekst("BezorgLand"), geheel("LandID", -1),
            heeft("DateCreate") ? sql_dagnummer_datumtijd(k("DateCreate", "")) : "NULL");
        auto s = db.prepare(sql);
        if (!s) return mis("klantadressen", s.error());
        auto r = rijen(*s, [&](Stmt& s) {
            KlantAdressen a;
            a.klant = s.geheel(0);
            a.afdeling = s.tekst(1);
            a.adres = s.tekst(2);
            a.regel2 = s.tekst(3);
            a.postcode = s.tekst(4);
            a.plaats = s.tekst(5);
            a.land = s.tekst(6);
            a.badres = s.tekst(7);
            a.bregel2 = s.tekst(8);
            a.bpostcode = s.tekst(9);
            a.bplaats = s.tekst(10);
            a.bland = s.tekst(11);
            a.land_id = s.geheel(12);
            a.aangemaakt = tekst_optie(s, 13);
            klanten.push_back(std::move(a));
        });
        if (!r) return mis("klantadressen", r.error());
    }

    // One statement serves two loops: the legacy locations bind their own number to ?1, the queued
    // ones bind NULL and let SQLite choose.
    auto invoegen = db.prepare(
        "INSERT INTO klantlocaties_v2 (LocatieID, KlantID, LocatieNaam, Adres, AdresRegel2, Postcode, Plaats, LandID, "
        "AfstandEnkeleReis, Email, Opmerkingen, IsHoofdLocatie, IsFactuurAdres, IsBezorgAdres, IsOfferteAdres, "
        "IsOrderAdres, GewijzigdOp, GewijzigdDoor) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
        "?15, ?16, ?17, ?18)");
    if (!invoegen) return mis("locaties", invoegen.error());

    // New locations wait here until all legacy ones are in. Inserted in between, a new row could
    // be given number 8 while a later customer's legacy location 8 still had to come, and that
    // insert would then fail on the primary key.
    std::vector<NieuweLocatie> wachtrij;
    std::vector<LocatieContact> locatiecontacten;
    std::int64_t uit_veldorix = 0, uit_adres = 0, uit_bezorg = 0, extra = 0;

    for (const auto& a : klanten) {
        LandUitkomst hoofdland = land_bepalen(landen, a.land, a.land_id);
        LandUitkomst bezorgland;
        // A delivery address without a country follows the main address. Just the number is taken
        // over, without a second lookup, so an unknown country is not counted twice.
        if (trim(a.bland).empty()) {
            if (hoofdland.nummer) bezorgland.nummer = hoofdland.nummer;
        } else {
            // The card's LandID belongs to the main address, so -1 is passed and the text alone
            // decides.
            bezorgland = land_bepalen(landen, a.bland, -1);
        }
        KaartAdres hoofd{hoofdland, a.afdeling, a.adres, a.regel2, a.postcode, a.plaats};
        KaartAdres bezorg{bezorgland, a.afdeling, a.badres, a.bregel2, a.bpostcode, a.bplaats};

        auto it = groepen.find(a.klant);
        if (it != groepen.end()) {
            // Taking the group out of the map leaves behind just the locations whose customer is
            // not in klanten; these are counted after the loop.
            std::vector<LegacyLocatie> groep = std::move(it->second);
            groepen.erase(it);
            // Main, invoice, quote and order: only the first keeps its flag, the first gets it
            // when none has it. Delivery: the first gets it when none has it.
            for (int v : {0, 1, 3, 4}) {
                // Flags 0, 1, 1 become 0, 1, 0, and 0, 0, 0 becomes 1, 0, 0. The unique indexes of
                // part 12 rely on this for four of the flags. Index 2, delivery, is not in this
                // loop because a customer may have several delivery locations.
                bool gezien = false;
                for (auto& x : groep) {
                    if (x.vlag[v] && gezien) x.vlag[v] = false;
                    if (x.vlag[v]) gezien = true;
                }
                // front() always exists here, as a group comes into being when its first location
                // is added to it.
                if (!gezien) groep.front().vlag[v] = true;
            }
            if (std::none_of(groep.begin(), groep.end(), [](const LegacyLocatie& x) { return x.vlag[2]; }))
                groep.front().vlag[2] = true;

            std::set<std::string> sleutels;
            for (const auto& x : groep) {
                // SQLite refuses new bindings on a statement that has run and was not reset, so
                // this comes before the first bind.
                invoegen->opnieuw();
                invoegen->bind(1, x.id).bind(2, x.klant).bind(3, x.naam).bind(4, x.adres).bind(5, x.regel2);
                invoegen->bind(6, x.postcode).bind(7, x.plaats);
                // A number that is not in landen, such as the default -1, becomes NULL; otherwise
                // the row would refer to a country that does not exist.
                if (landen.nummers.contains(x.land)) invoegen->bind(8, x.land);
                else invoegen->bind(8, nullptr);
                // The column has a CHECK against negative distances, so a legacy -5 is stored as
                // 0.
                invoegen->bind(9, std::max<std::int64_t>(x.afstand, 0)).bind(10, x.email).bind(11, x.opmerkingen);
                for (int v = 0; v < 5; ++v) invoegen->bind(12 + v, x.vlag[v]);
                invoegen->bind(17, a.aangemaakt).bind(18, computer);
                if (auto r = invoegen->uitvoeren(); !r) return mis("locaties", r.error());
                ++uit_veldorix;
                // A name or a telephone number alone is enough to make a contact person of it in
                // part 8.
                if (!x.contact_naam.empty() || !x.contact_telefoon.empty())
                    locatiecontacten.push_back({x.klant, x.id, x.contact_naam, x.contact_telefoon});
                sleutels.insert(adres_sleutel(KaartAdres{{}, x.naam, x.adres, x.regel2, x.postcode, x.plaats}));
            }
            const std::string hoofdsleutel = adres_sleutel(hoofd);
            // Adds the card's own addresses where the location list does not have them yet. They
            // get no flags, because the group above already fills each role and a second main
            // location would break the unique index.
            for (const KaartAdres* adres : {&hoofd, &bezorg}) {
                if (adres_leeg(*adres)) continue;
                std::string sl = adres_sleutel(*adres);
                if (sleutels.contains(sl)) continue;
                // Compares pointers to know which address this is. When the delivery address
                // equals a main address that was just added, it is not added again.
                if (adres == &bezorg && sl == hoofdsleutel) continue;
                std::string opm = "Adres van de klantkaart in VELDORIX";
                if (std::string lo = land_opmerking(adres->land); !lo.empty()) opm += "\n" + lo;
                wachtrij.push_back({a.klant, *adres, opm, {}, a.aangemaakt});
                ++extra;
            }
        } else {
            // An empty delivery address means delivery to the main address, so it counts as the
            // same one.
            bool zelfde = adres_leeg(bezorg) || adres_sleutel(bezorg) == adres_sleutel(hoofd);
            if (!adres_leeg(hoofd) || !trim(a.afdeling).empty()) {
                // The main address takes all roles, except delivery when a different delivery
                // address follows as its own row. Street A with delivery to street B thus gives A
                // four flags and B one. A card with just a department also gets a row.
                wachtrij.push_back({a.klant, hoofd, land_opmerking(hoofdland), {true, true, zelfde, true, true}, a.aangemaakt});
                ++uit_adres;
                if (!zelfde) {
                    wachtrij.push_back(
                        {a.klant, bezorg, land_opmerking(bezorgland), {false, false, true, false, false}, a.aangemaakt});
                    ++uit_bezorg;
                }
            } else if (!adres_leeg(bezorg)) {
                // With nothing but a delivery address, that one location takes all five roles. A
                // card without any address or department gets no location at all.
                wachtrij.push_back({a.klant, bezorg, land_opmerking(bezorgland), {true, true, true, true, true}, a.aangemaakt});
                ++uit_bezorg;
            }
        }
    }
    for (const auto& n : wachtrij) {
        invoegen->opnieuw();
        // NULL in an INTEGER PRIMARY KEY makes SQLite assign a number, by default one above the
        // highest present. All kept legacy numbers are in the table by now.
        invoegen->bind(1, nullptr).bind(2, n.klant).bind(3, n.adres.naam).bind(4, n.adres.adres);
        invoegen->bind(5, n.adres.regel2).bind(6, n.adres.postcode).bind(7, n.adres.plaats).bind(8, n.adres.land.nummer);
        // The card knew neither a distance nor an e-mail address per location; e-mail addresses go
        // to their own table in part 7.
        invoegen->bind(9, 0).bind(10, "").bind(11, n.opmerking);
        for (int v = 0; v < 5; ++v) invoegen->bind(12 + v, n.vlag[v]);
        invoegen->bind(17, n.gewijzigd_op).bind(18, computer);
        if (auto r = invoegen->uitvoeren(); !r) return mis("locaties", r.error());
    }
    {
        std::int64_t wees = 0;
        // What is left in the map belongs to customers that the loop above did not meet.
        for (const auto& [_, g] : groepen) wees += static_cast<std::int64_t>(g.size());
        if (wees > 0)
            meldingen.push_back(fmt::format("{} locatie(s) van een klant die niet meer bestaat, niet overgenomen.", wees));
    }
    aantallen["locatiesUitVeldorix"] = uit_veldorix;
    aantallen["locatiesUitAdres"] = uit_adres;
    aantallen["locatiesUitBezorgadres"] = uit_bezorg;
    if (extra > 0) aantallen["locatiesExtra"] = extra;
    if (!landen.onbekend.empty()) {
        std::vector<std::pair<std::string, std::int64_t>> lijst(landen.onbekend.begin(), landen.onbekend.end());
        // The commonest texts come first. The sort is stable, so texts with equal counts keep the
        // order of the map they came from.
        std::stable_sort(lijst.begin(), lijst.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::int64_t n = 0;
        for (const auto& [_, c] : lijst) n += c;
        std::string tekst_;
        // At most eight texts are shown, while n counts the addresses of all of them. An entry
        // reads like "Belgi (3×)".
        for (size_t i = 0; i < lijst.size() && i < 8; ++i) {
            if (i) tekst_ += ", ";
            tekst_ += fmt::format("{} ({}\xC3\x97)", lijst[i].first, lijst[i].second);
        }
        meldingen.push_back(
            fmt::format("Onbekend land bij {} adres(sen), in de opmerkingen van de locatie gezet: {}.", n, tekst_));
    }
    invoegen = fout(std::string());  // hand the statement back before the tables change

    // ---- 7. E-mail addresses.
    auto heeft_klantemail = tabel_bestaat(db, "klantemail");
    if (!heeft_klantemail) return mis("e-mailadressen", heeft_klantemail.error());
    if (*heeft_klantemail) {
        const auto km = kolommen_van_tabel(db, "klantemail");
        auto m = [&](const char* naam, const char* standaard) { return kolom_of_standaard(km, "m", naam, standaard); };
        auto mv = [&](const char* naam, int standaard) {
            return m(naam, "").empty() ? std::to_string(standaard) : sql_vlag(m(naam, ""));
        };
        // Addresses of one customer that differ just in letter case become one row, as the unique
        // rule of klantemail_v2 ignores case. MAX over the flags leaves a flag on when one of the
        // merged rows had it. Sorting by the lowest legacy key keeps the new numbers in the old
        // order.
        std::string sql = fmt::format(
            "INSERT INTO klantemail_v2 (KlantID, Email, VolledigeNaam, IsUseOnFactuurEmail, IsUseOnOfferteEmail, "
            "IsShowOnDetail) SELECT KlantID, MIN(e), MAX(n), MAX(f), MAX(o), MAX(d) FROM (SELECT {} AS KlantID, {} AS e, "
            "{} AS n, {} AS f, {} AS o, {} AS d, {} AS pk FROM klantemail m) "
            "WHERE e <> '' AND KlantID IN (SELECT KlantID FROM klanten_v2) GROUP BY KlantID, lower(e) ORDER BY MIN(pk)",
            m("KlantID", "m.KlantID"), sql_tekst(m("Email", "''")), sql_tekst(m("VolledigeNaam", "''")),
            mv("IsUseOnFactuurEmail", 1), mv("IsUseOnOfferteEmail", 1), mv("IsShowOnDetail", 0), m("UniquePK", "m.rowid"));
        if (auto r = db.exec(sql); !r) return mis("klantemail", r.error());
    }
    // The e-mail field on the customer card is a fallback for customers who have no address in
    // klantemail_v2 after the copy above.
    if (heeft("Email")) {
        auto s = db.prepare(
            "SELECT KlantID, Email FROM klanten WHERE trim(IFNULL(Email, '')) <> '' AND KlantID NOT IN (SELECT KlantID "
            "FROM klantemail_v2)");
        if (!s) return mis("klantemail", s.error());
        // Collected first because the query reads klantemail_v2, the very table that the loop
        // below writes to.
        std::vector<std::pair<std::int64_t, std::string>> velden;
        if (auto r = rijen(*s, [&](Stmt& s) { velden.emplace_back(s.geheel(0), s.tekst(1)); }); !r)
            return mis("klantemail", r.error());
        for (const auto& [klant, veld] : velden) {
            size_t b = 0;
            // Runs one position past the end, so that the last piece is closed like the others.
            // "x; y" gives "x", an empty piece between the semicolon and the blank, and "y"; empty
            // pieces are skipped.
            for (size_t i = 0; i <= veld.size(); ++i) {
                if (i < veld.size() && veld[i] != ',' && veld[i] != ';' && veld[i] != ' ') continue;
                std::string stuk = trim(std::string_view(veld).substr(b, i - b));
                b = i + 1;
                if (stuk.empty()) continue;
                // OR IGNORE passes over an address that the field names twice, also when it
                // differs in letter case.
                if (auto r = db.uitvoeren("INSERT OR IGNORE INTO klantemail_v2 (KlantID, Email) VALUES (?1, ?2)", klant, stuk);
                    !r)
                    return mis("klantemail", r.error());
            }
        }
    }
    // A failed count is reported as 0 and does not stop the step; the other counts read with
    // value_or work the same way.
    aantallen["emailadressen"] = geheel_lezen(db, "SELECT COUNT(*) FROM klantemail_v2").value_or(0);

    // ---- 8. Contact persons and their links to locations.
    auto heeft_contacttabel = tabel_bestaat(db, "klantlocatiecontact");
    if (!heeft_contacttabel) return mis("klantcontacten", heeft_contacttabel.error());
    const bool contacttabel = *heeft_contacttabel;
    if (contacttabel) {
        const auto kx = kolommen_van_tabel(db, "klantlocatiecontact");
        auto x = [&](const char* naam, const char* standaard) { return kolom_of_standaard(kx, "x", naam, standaard); };
        auto xt = [&](const char* naam) { return sql_tekst(x(naam, "''")); };
        std::string land = x("LandID", "");
        // An empty name becomes '(zonder naam)', because ContactNaam may not be empty. A country
        // that is not in landen becomes NULL, and contacts of a customer that no longer exists are
        // left out. ContactID keeps its legacy number, which the link table below needs.
        std::string sql = fmt::format(
            "INSERT INTO klantcontacten_v2 (ContactID, KlantID, ContactNaam, FunctieOmschrijving, Adres, Postcode, Plaats, "
            "LandID, ContactEmail, ContactEmailExtra, ContactTelefoon, ContactTelefoonExtra, Opmerkingen, GewijzigdOp, "
            "GewijzigdDoor) SELECT {}, {}, IFNULL(NULLIF({}, ''), '(zonder naam)'), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "
            "{}, {} FROM klantlocatiecontact x WHERE {} IN (SELECT KlantID FROM klanten_v2)",
            x("KlantLocatieContactID", "x.KlantLocatieContactID"), x("KlantID", "x.KlantID"), xt("ContactNaam"),
            xt("FunctieOmschrijving"), xt("Adres"), xt("Postcode"), xt("Plaats"),
            land.empty() ? "NULL" : fmt::format("CASE WHEN {0} IN (SELECT ID FROM landen) THEN {0} END", land),
            xt("ContactEmail"), xt("ContactEmailExtra"), xt("ContactTelefoon"), xt("ContactTelefoonExtra"),
            xt("Opmerkingen"), x("DateCreate", "").empty() ? "NULL" : sql_dagnummer_datumtijd(x("DateCreate", "")),
            xt("ComputerName"), x("KlantID", "x.KlantID"));
        if (auto r = db.exec(sql); !r) return mis("klantcontacten", r.error());
    }
    // The links name contacts by their number in klantlocatiecontact. Without that table they mean
    // nothing, so the second table is then not even looked for.
    auto heeft_koppelingen = contacttabel ? tabel_bestaat(db, "klantlocatiecontacten") : Uitkomst<bool>(false);
    if (!heeft_koppelingen) return mis("klantcontacten", heeft_koppelingen.error());
    if (*heeft_koppelingen) {
        // The joins go to the new tables, so contact and location must both have been carried
        // over. The test on KlantID drops a link between two customers, which the paired foreign
        // keys of the link table do not allow.
        if (auto r = db.exec(
                "INSERT OR IGNORE INTO klantlocatiecontacten_v2 (KlantID, LocatieID, ContactID) "
                "SELECT c.KlantID, l.LocatieID, c.ContactID FROM klantlocatiecontacten o "
                "JOIN klantcontacten_v2 c ON c.ContactID = o.KlantLocatieContactID "
                "JOIN klantlocaties_v2 l ON l.LocatieID = o.LocatieID AND l.KlantID = c.KlantID");
            !r)
            return mis("klantlocatiecontacten", r.error());
        // Read before the count below, so that it still belongs to the insert.
        std::int64_t n = db.wijzigingen();
        std::int64_t m = geheel_lezen(db, "SELECT COUNT(*) FROM klantlocatiecontacten").value_or(0);
        if (n < m)
            meldingen.push_back(fmt::format(
                "{} koppeling(en) tussen contactpersoon en locatie verwezen naar een andere klant of naar niets; niet "
                "overgenomen.",
                m - n));
    }
    // Turns the contact details kept from part 6 into persons linked to their location. An
    // existing contact of the same customer with the same name is reused as it stands; the
    // telephone number is written just when a new person is made. Nameless contacts of one
    // customer share one '(zonder naam)' person.
    for (const auto& c : locatiecontacten) {
        std::string naam = c.naam.empty() ? "(zonder naam)" : c.naam;
        std::optional<std::int64_t> contact;
        {
            auto s = db.prepare("SELECT ContactID FROM klantcontacten_v2 WHERE KlantID = ?1 AND ContactNaam = ?2 COLLATE NOCASE");
            if (!s) return mis("klantcontacten", s.error());
            s->binden(c.klant, naam);
            auto r = s->stap();
            if (!r) return mis("klantcontacten", r.error());
            if (*r) contact = s->geheel(0);
        }
        if (!contact) {
            if (auto r = db.uitvoeren("INSERT INTO klantcontacten_v2 (KlantID, ContactNaam, ContactTelefoon, GewijzigdDoor) "
                                      "VALUES (?1, ?2, ?3, ?4)",
                                      c.klant, naam, c.telefoon, computer);
                !r)
                return mis("klantcontacten", r.error());
            // Must be read directly after the insert, before another insert changes the last
            // number.
            contact = db.laatste_id();
        }
        // The pair may have come along already from klantlocatiecontacten, in which case OR IGNORE
        // leaves it as it is.
        if (auto r = db.uitvoeren(
                "INSERT OR IGNORE INTO klantlocatiecontacten_v2 (KlantID, LocatieID, ContactID) VALUES (?1, ?2, ?3)",
                c.klant, c.locatie, *contact);
            !r)
            return mis("klantlocatiecontacten", r.error());
    }
    aantallen["contactpersonen"] = geheel_lezen(db, "SELECT COUNT(*) FROM klantcontacten_v2").value_or(0);

    // ---- 9. Attachments, each file name once per customer (letter case not counting).
    auto heeft_attachments = tabel_bestaat(db, "attachments");
    if (!heeft_attachments) return mis("bijlagen", heeft_attachments.error());
    if (*heeft_attachments) {
        // The list holds names only: each attachment's content goes from row to row inside
        // SQLite below, so a large legacy file never holds all its attachments in memory at once.
        // A plain flag beside the name rather than an optional text: GCC 12 at -O3 takes the
        // optional's empty string for a read of uninitialised memory when the row is pushed.
        struct Bijlage {
            // The rowid in attachments, by which the content is fetched later without passing
            // through this list.
            std::int64_t rij;
            std::int64_t klant;
            bool met_naam;
            std::string naam;
        };
        std::vector<Bijlage> bijlagen;
        {
            // The order decides who keeps the plain name: of two equal names, the attachment with
            // the lowest rowid stays as it is and the later one gets a number.
            auto s = db.prepare(
                "SELECT rowid, KlantID, FileName FROM attachments WHERE KlantID IN (SELECT KlantID FROM klanten_v2) "
                "ORDER BY KlantID, rowid");
            if (!s) return mis("bijlagen", s.error());
            auto r = rijen(*s, [&](Stmt& s) {
                const bool met_naam = !s.is_null(2);
                bijlagen.push_back({s.geheel(0), s.geheel(1), met_naam, met_naam ? s.tekst(2) : std::string()});
            });
            if (!r) return mis("bijlagen", r.error());
        }
        std::int64_t hernummerd = 0;
        for (const auto& b : bijlagen) {
            std::string naam;
            if (b.met_naam) {
                // The legacy name may be a full path with either kind of slash, and the part after
                // the last one is kept: "C:\docs\a.pdf" gives "a.pdf". One slash at the end is
                // ignored, so "docs/" gives "docs".
                std::string_view v = b.naam;
                size_t eind = v.size();
                if (eind > 0 && (v[eind - 1] == '/' || v[eind - 1] == '\\')) --eind;  // then the part before it
                std::string_view deel = v.substr(0, eind);
                size_t sep = deel.find_last_of("/\\");
                naam = trim(sep == std::string_view::npos ? deel : deel.substr(sep + 1));
            }
            // The table refuses an empty name, so an attachment without a usable one gets this
            // name; further ones of the same customer are numbered below.
            if (naam.empty()) naam = "bijlage";
            std::string stam = naam, ext;
            // Splits at the last dot, so that the number comes before the extension: "a.tar.gz"
            // gives "a.tar" and ".gz". A dot in first place does not count, and ".txt" stays
            // whole.
            if (size_t punt = naam.find_last_of('.'); punt != std::string::npos && punt > 0) {
                stam = naam.substr(0, punt);
                ext = naam.substr(punt);
            }
            std::string kandidaat = naam;
            int teller = 1;
            // Tries names until one is free: when "foto.jpg" is taken, "foto (2).jpg" comes next,
            // then "foto (3).jpg". The comparison uses the same NOCASE as the primary key, so a
            // name found free here is also free for the insert.
            for (;;) {
                auto s = db.prepare("SELECT 1 FROM klantbijlagen_v2 WHERE KlantID = ?1 AND Naam = ?2 COLLATE NOCASE");
                if (!s) return mis("bijlagen", s.error());
                s->binden(b.klant, kandidaat);
                auto r = s->stap();
                if (!r) return mis("bijlagen", r.error());
                if (!*r) break;
                ++teller;
                kandidaat = fmt::format("{} ({}){}", stam, teller, ext);
            }
            // Text and blob content keep their bytes; anything else becomes an empty file.
            auto s = db.prepare(
                "INSERT INTO klantbijlagen_v2 (KlantID, Naam, Inhoud) SELECT ?1, ?2, CASE WHEN typeof(Attachment) "
                "IN ('text', 'blob') THEN CAST(Attachment AS BLOB) ELSE X'' END FROM attachments WHERE rowid = ?3");
            if (!s) return mis("bijlagen", s.error());
            s->bind(1, b.klant).bind(2, kandidaat).bind(3, b.rij);
            if (auto r = s->uitvoeren(); !r) return mis("bijlagen", r.error());
            // A counter above 1 means that at least one name was taken and a number was added.
            if (teller > 1) ++hernummerd;
        }
        if (hernummerd > 0)
            meldingen.push_back(
                fmt::format("{} bijlage(n) met een naam die de klant al had, kregen een volgnummer.", hernummerd));
    }

    // ---- 10. and 11. The legacy tables make way for the new ones.
    db.cache_legen();
    // The linking tables go before the tables they link, and klanten goes last. The names must be
    // free before the renaming below. Tables that an older file lacks are passed over.
    for (const char* t : {"klantblobs", "klantlocatiecontacten", "klantlocatiecontact", "klantlocaties", "klantemail",
                          "attachments", "klanten"}) {
        auto heeft = tabel_bestaat(db, t);
        if (!heeft) return mis("oude tabellen", heeft.error());
        if (!*heeft) continue;
        if (auto r = db.exec(std::string("DROP TABLE \"") + t + "\""); !r) return mis("oude tabellen", r.error());
    }
    // The new tables were written with references to the final names, so after the renaming
    // klantlocaties, for instance, refers to the new klanten.
    for (const char* t : {"klanten", "klantlocaties", "klantemail", "klantcontacten", "klantlocatiecontacten", "klantbijlagen"}) {
        if (auto r = db.exec(fmt::format("ALTER TABLE {0}_v2 RENAME TO {0}", t)); !r)
            return mis("tabellen hernoemen", r.error());
    }

    // ---- 12. Indexes: at most one main, invoice, quote and order location per customer.
    if (auto r = db.exec(
            "CREATE INDEX klantlocaties_klant ON klantlocaties (KlantID);"
            "CREATE UNIQUE INDEX klantlocaties_hoofd ON klantlocaties (KlantID) WHERE IsHoofdLocatie = 1;"
            "CREATE UNIQUE INDEX klantlocaties_factuur ON klantlocaties (KlantID) WHERE IsFactuurAdres = 1;"
            "CREATE UNIQUE INDEX klantlocaties_offerte ON klantlocaties (KlantID) WHERE IsOfferteAdres = 1;"
            "CREATE UNIQUE INDEX klantlocaties_order ON klantlocaties (KlantID) WHERE IsOrderAdres = 1;"
            "CREATE INDEX klantemail_klant ON klantemail (KlantID);"
            "CREATE INDEX klantcontacten_klant ON klantcontacten (KlantID);"
            "CREATE INDEX klantlocatiecontacten_contact ON klantlocatiecontacten (ContactID);");
        !r)
        return mis("indexen", r.error());

    // ---- 13. Documents that name a location that no longer exists.
    if (auto r = db.exec("UPDATE cards SET LocatieID = -1 WHERE LocatieID = 0"); !r) return mis("facturen", r.error());
    // Runs after the renaming, so klantlocaties is the new table, including the locations made
    // from customer cards. Together with the updates before and after it, this leaves a filled
    // LocatieID either at -1 or at an existing location.
    if (auto r = db.exec("UPDATE cards SET LocatieID = -1 WHERE LocatieID > 0 AND LocatieID NOT IN (SELECT LocatieID FROM "
                         "klantlocaties)");
        !r)
        return mis("facturen", r.error());
    // Read before the next update replaces the count. The report thus covers references to
    // vanished locations, not the other values that were merely turned into -1.
    const std::int64_t verweesd = db.wijzigingen();
    if (auto r = db.exec("UPDATE cards SET LocatieID = -1 WHERE LocatieID < -1"); !r) return mis("facturen", r.error());
    if (verweesd > 0)
        meldingen.push_back(fmt::format(
            "{} factuur/facturen wezen naar een locatie die niet meer bestaat; die verwijzing is leeggemaakt.", verweesd));

    // ---- 14. Version.
    if (auto r = db.exec("PRAGMA user_version = 2"); !r) return mis("versie", r.error());
    // The version is set just before this, as the last write, so a database that says 2 has passed
    // all parts.
    return Json{{"aantallen", aantallen}, {"meldingen", meldingen}, {"versie", 2}};
}

}  // namespace vz
