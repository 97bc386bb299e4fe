// Steps 32 -> 33 and 33 -> 34: customer notes.
//
// The legacy table held one RTF memo per customer. Each becomes one titled note; where the
// conversion would lose a picture, table, object or shape, the legacy bytes are kept as a
// customer attachment beside the note.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "kern/rijk.h"
#include "kern/rtf.h"

namespace vz {

namespace {

// Turns one memo per customer into dated notes, then rebuilds the note table with room for secret
// content, deletion marks, older versions and a log. Step 33 must read the old memos into memory
// first, because this batch drops the table and reuses its name. Each memo is then converted to
// HTML, dated from its own RTF where possible, and linked to a customer attachment when bewaren
// says the original is needed. Step 34 copies the rows into a wider table and compares the counts.
// Both steps write their version last, after every earlier action succeeded.
constexpr std::string_view AANTEKENINGEN_33 = R"(
DROP TABLE IF EXISTS aantekeningbijlagen;
DROP TABLE IF EXISTS aantekeningen;
CREATE TABLE aantekeningen (
  ID INTEGER PRIMARY KEY,
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  Moment TEXT NOT NULL CHECK (Moment GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]' AND strftime('%Y-%m-%d %H:%M', Moment) = Moment),
  Soort TEXT NOT NULL DEFAULT '' CHECK (Soort = trim(Soort) AND length(Soort) <= 50),
  Titel TEXT NOT NULL DEFAULT '' CHECK (Titel = trim(Titel) AND length(Titel) <= 200),
  Tekst TEXT NOT NULL DEFAULT '',
  Vastgezet INTEGER NOT NULL DEFAULT 0 CHECK (Vastgezet IN (0, 1)),
  UitVeldorix INTEGER NOT NULL DEFAULT 0 CHECK (UitVeldorix IN (0, 1)),
  Aangemaakt TEXT NOT NULL CHECK (strftime('%Y-%m-%d %H:%M:%S', Aangemaakt) = Aangemaakt),
  AangemaaktDoor TEXT NOT NULL DEFAULT '',
  Gewijzigd TEXT NOT NULL CHECK (strftime('%Y-%m-%d %H:%M:%S', Gewijzigd) = Gewijzigd),
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  CHECK (Titel <> '' OR Tekst <> '')
) STRICT;
CREATE INDEX aantekeningen_klant ON aantekeningen (KlantID, Moment);
CREATE TABLE aantekeningbijlagen (
  AantekeningID INTEGER NOT NULL REFERENCES aantekeningen (ID) ON DELETE CASCADE,
  Naam TEXT NOT NULL CHECK (Naam <> ''),
  PRIMARY KEY (AantekeningID, Naam COLLATE NOCASE)
) STRICT, WITHOUT ROWID;
)";

// The table is rebuilt by copy, drop and rename because SQLite cannot alter the CHECK constraints
// of an existing table. The copy keeps each ID, and leaves Geheim and Verwijderd NULL. A row with
// Geheim must have empty Soort, Titel and Tekst, so readable text cannot sit beside the secret
// form; the last CHECK therefore accepts such a row without title or text. aantekeningbeveiliging
// holds exactly the row with ID 1, whose Sleutel, Zout, Herstel and HerstelZout are either all
// NULL or all set.
constexpr std::string_view AANTEKENINGEN_34 = R"(
CREATE TABLE aantekeningen_v34 (
  ID INTEGER PRIMARY KEY,
  KlantID INTEGER NOT NULL REFERENCES klanten (KlantID) ON DELETE CASCADE,
  Moment TEXT NOT NULL CHECK (Moment GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]' AND strftime('%Y-%m-%d %H:%M', Moment) = Moment),
  Soort TEXT NOT NULL DEFAULT '' CHECK (Soort = trim(Soort) AND length(Soort) <= 50),
  Titel TEXT NOT NULL DEFAULT '' CHECK (Titel = trim(Titel) AND length(Titel) <= 200),
  Tekst TEXT NOT NULL DEFAULT '',
  Geheim BLOB CHECK (Geheim IS NULL OR (length(Geheim) > 28 AND Soort = '' AND Titel = '' AND Tekst = '')),
  Vastgezet INTEGER NOT NULL DEFAULT 0 CHECK (Vastgezet IN (0, 1)),
  UitVeldorix INTEGER NOT NULL DEFAULT 0 CHECK (UitVeldorix IN (0, 1)),
  Aangemaakt TEXT NOT NULL CHECK (strftime('%Y-%m-%d %H:%M:%S', Aangemaakt) = Aangemaakt),
  AangemaaktDoor TEXT NOT NULL DEFAULT '',
  Gewijzigd TEXT NOT NULL CHECK (strftime('%Y-%m-%d %H:%M:%S', Gewijzigd) = Gewijzigd),
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  Verwijderd TEXT CHECK (Verwijderd IS NULL OR strftime('%Y-%m-%d %H:%M:%S', Verwijderd) = Verwijderd),
  VerwijderdDoor TEXT NOT NULL DEFAULT '',
  CHECK (Titel <> '' OR Tekst <> '' OR Geheim IS NOT NULL)
) STRICT;
INSERT INTO aantekeningen_v34 (ID, KlantID, Moment, Soort, Titel, Tekst, Vastgezet, UitVeldorix, Aangemaakt,
                               AangemaaktDoor, Gewijzigd, GewijzigdDoor)
SELECT ID, KlantID, Moment, Soort, Titel, Tekst, Vastgezet, UitVeldorix, Aangemaakt, AangemaaktDoor, Gewijzigd,
       GewijzigdDoor FROM aantekeningen;
DROP TABLE aantekeningen;
ALTER TABLE aantekeningen_v34 RENAME TO aantekeningen;
CREATE INDEX aantekeningen_klant ON aantekeningen (KlantID, Moment);
CREATE TABLE aantekeningversies (
  ID INTEGER PRIMARY KEY,
  AantekeningID INTEGER NOT NULL REFERENCES aantekeningen (ID) ON DELETE CASCADE,
  Moment TEXT NOT NULL,
  Soort TEXT NOT NULL DEFAULT '',
  Titel TEXT NOT NULL DEFAULT '',
  Tekst TEXT NOT NULL DEFAULT '',
  Geheim BLOB CHECK (Geheim IS NULL OR (length(Geheim) > 28 AND Soort = '' AND Titel = '' AND Tekst = '')),
  Gewijzigd TEXT NOT NULL,
  GewijzigdDoor TEXT NOT NULL DEFAULT '',
  Vervangen TEXT NOT NULL CHECK (strftime('%Y-%m-%d %H:%M:%S', Vervangen) = Vervangen),
  VervangenDoor TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE INDEX aantekeningversies_aantekening ON aantekeningversies (AantekeningID, ID);
CREATE TABLE aantekeninglogboek (
  ID INTEGER PRIMARY KEY,
  Wanneer TEXT NOT NULL CHECK (strftime('%Y-%m-%d %H:%M:%S', Wanneer) = Wanneer),
  Wie TEXT NOT NULL DEFAULT '',
  Actie TEXT NOT NULL CHECK (Actie IN ('aangemaakt', 'verwijderd', 'teruggezet', 'definitief', 'opgeruimd', 'versleuteld', 'ontsleuteld', 'code', 'herstelcode', 'herstelcode_gebruikt', 'toegang', 'vergrendelen')),
  AantekeningID INTEGER,
  KlantID INTEGER,
  Info TEXT NOT NULL DEFAULT ''
) STRICT;
CREATE TABLE aantekeningbeveiliging (
  ID INTEGER PRIMARY KEY CHECK (ID = 1),
  Toegang TEXT CHECK (Toegang IS NULL OR (json_valid(Toegang) AND json_type(Toegang) = 'array')),
  Vergrendelen INTEGER NOT NULL DEFAULT 15 CHECK (Vergrendelen BETWEEN 1 AND 480),
  Iteraties INTEGER NOT NULL DEFAULT 600000 CHECK (Iteraties >= 1),
  Zout BLOB,
  Sleutel BLOB,
  HerstelZout BLOB,
  Herstel BLOB,
  Sinds TEXT,
  CHECK ((Sleutel IS NULL) = (Zout IS NULL) AND (Sleutel IS NULL) = (Herstel IS NULL) AND (Sleutel IS NULL) = (HerstelZout IS NULL))
) STRICT;
INSERT INTO aantekeningbeveiliging (ID) VALUES (1);
)";

// The bytes without leading white space and without one final NUL.
std::string_view kern(std::string_view b) {
    // The NUL goes first and only once; a second one would stay part of the content.
    if (!b.empty() && b.back() == '\0') b.remove_suffix(1);
    auto p = b.find_first_not_of(" \t\n\f\r");
    return p == std::string_view::npos ? std::string_view{} : b.substr(p);
}

// Decides whether the original bytes must be kept beside the note. Only content that starts with
// the RTF signature qualifies, so a plain text memo never does. The words are found as substrings,
// so "\shp" also matches "\shppict"; a match too many costs only an extra attachment.
bool bewaren(std::string_view bytes) {
    auto k = kern(bytes);
    if (!k.starts_with("{\\rtf")) return false;
    for (auto w : {"\\pict", "\\trowd", "\\object", "\\shp"})
        if (k.find(w) != std::string_view::npos) return true;
    return false;
}

// The time of a \revtim or \creatim group: "%Y-%m-%d %H:%M", or nothing when invalid.
std::optional<std::string> rtf_tijd(std::string_view b, std::string_view woord) {
    // Takes the first occurrence of the word and reads up to the next closing brace, or to the end
    // when there is none. With "\revtim\yr2023\mo5\dy7\hr14\min3}" the group starts at "\yr2023"
    // and the result is "2023-05-07 14:03".
    auto p = b.find(woord);
    if (p == std::string_view::npos) return std::nullopt;
    p += woord.size();
    auto e = b.find('}', p);
    std::string_view groep = b.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
    // Optionals keep a missing part apart from a zero: the date parts are required, the time parts
    // are not.
    std::optional<long long> yr, mo, dy, hr, mi;
    for (std::size_t i = 0; i < groep.size();) {
        if (groep[i] != '\\') {
            ++i;
            continue;
        }
        // Stepping past the backslash here guarantees progress, even when no letters or digits
        // follow and the loop continues early.
        ++i;
        std::size_t ws = i;
        while (i < groep.size() && std::isalpha(static_cast<unsigned char>(groep[i]))) ++i;
        std::string_view w = groep.substr(ws, i - ws);
        std::size_t ds = i;
        if (i < groep.size() && groep[i] == '-') ++i;
        while (i < groep.size() && std::isdigit(static_cast<unsigned char>(groep[i]))) ++i;
        std::string_view getal = groep.substr(ds, i - ds);
        // Eleven characters are enough for "-2147483648", the longest 32-bit value, so std::stoll
        // below cannot overflow.
        if (getal.empty() || getal == "-" || getal.size() > 11) continue;
        long long v = std::stoll(std::string(getal));
        if (v < INT32_MIN || v > INT32_MAX) continue;
        if (w == "yr") yr = v;
        else if (w == "mo") mo = v;
        else if (w == "dy") dy = v;
        else if (w == "hr") hr = v;
        else if (w == "min") mi = v;
    }
    // The month range has to be checked before the month is used as an index into dagen.
    if (!yr || !mo || !dy || *yr < 1980 || *yr > 2100 || *mo < 1 || *mo > 12) return std::nullopt;
    static constexpr int dagen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool schrikkel = (*yr % 4 == 0 && *yr % 100 != 0) || *yr % 400 == 0;
    // February 2024 gets 28 + 1 = 29 days, while 2100 keeps 28 because it is divisible by 100 but
    // not by 400.
    int max = dagen[*mo - 1] + ((*mo == 2 && schrikkel) ? 1 : 0);
    long long uur = hr.value_or(0), minuut = mi.value_or(0);
    if (*dy < 1 || *dy > max || uur < 0 || uur >= 24 || minuut < 0 || minuut >= 60) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", *yr, *mo, *dy, uur, minuut);
}

}  // namespace

Uitkomst<Stapverslag> migratie_v33(Db& db) {
    const std::string L = "Aantekeningen: ";
    std::string nu;
    {
        // The local time is read once, so all notes and attachments of this run carry the same
        // creation stamp.
        auto s = db.prepare("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
        if (!s) return fout(L + s.error());
        auto r = s->stap();
        if (!r) return fout(L + r.error());
        nu = s->tekst(0);
    }
    std::vector<std::pair<std::int64_t, std::string>> notities;
    auto heeft = stap::kolom(db, "aantekeningen", "Aantekening");
    if (!heeft) return fout(L + heeft.error());
    // Without the old column there is nothing to carry over: the list stays empty, the tables are
    // still created and all counts end at zero.
    if (*heeft) {
        auto s = db.prepare("SELECT KlantID, Aantekening FROM aantekeningen ORDER BY KlantID");
        if (!s) return fout(L + s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(L + r.error());
            if (!*r) break;
            Kolomsoort t = s->soort(1);
            // A value that is neither text nor blob, such as NULL, becomes an empty memo instead
            // of being dropped, so its row still counts in the report.
            notities.emplace_back(s->geheel(0), (t == Kolomsoort::tekst || t == Kolomsoort::blob) ? s->tekst(1) : std::string{});
        }
    }
    // By now the reading statement has gone out of scope. That matters because SQLite refuses to
    // drop a table while a read from it is unfinished.
    db.cache_legen();
    if (auto r = stap::batch(db, AANTEKENINGEN_33, L); !r) return fout(r.error());
    std::int64_t overgenomen = 0, met_datum = 0, als_bijlage = 0, leeg = 0, zonder_klant = 0;
    for (const auto& [klant, bytes] : notities) {
        auto bestaat = stap::getal(db, L, "SELECT EXISTS (SELECT 1 FROM klanten WHERE KlantID = ?1)", klant);
        if (!bestaat) return fout(bestaat.error());
        // The new table requires an existing customer, so a memo whose customer is gone is counted
        // and skipped instead of failing the whole step.
        if (!*bestaat) {
            ++zonder_klant;
            continue;
        }
        std::string rijk = rtf_naar_html(bytes);
        bool bewaar = bewaren(bytes);
        // A memo without visible text is still taken over when its original must be kept, for
        // example one that holds just a picture.
        if (stap::trim(rijk_naar_tekst(rijk)).empty() && !bewaar) {
            ++leeg;
            continue;
        }
        // The revision time wins over the creation time; a missing or invalid one falls through to
        // the next, and finally to the time of this run.
        auto tijd = rtf_tijd(bytes, "\\revtim");
        if (!tijd) tijd = rtf_tijd(bytes, "\\creatim");
        if (tijd) ++met_datum;
        // Sixteen characters cut "2024-03-05 09:07:42" to "2024-03-05 09:07", the minute form that
        // the CHECK on Moment demands.
        std::string moment = tijd ? *tijd : nu.substr(0, 16);
        // A note must have a title or text; the title is always there.
        auto n = stap::wijzig(db, L,
                              "INSERT INTO aantekeningen (KlantID, Moment, Titel, Tekst, UitVeldorix, Aangemaakt, "
                              "AangemaaktDoor, Gewijzigd, GewijzigdDoor) VALUES (?1, ?2, 'Aantekeningen uit VELDORIX', ?3, 1, "
                              "?4, 'VELDORIX', ?4, 'VELDORIX')",
                              klant, moment, rijk, nu);
        if (!n) return fout(n.error());
        // Must be read before the attachment inserts below, which could change the last inserted
        // ID.
        std::int64_t id = db.laatste_id();
        ++overgenomen;
        if (bewaar) {
            std::string naam = "Aantekeningen uit VELDORIX.rtf";
            // Looks for a name the customer does not use yet, ignoring case: first the plain name,
            // then "(2)", "(3)" and so on.
            for (int i = 2;; ++i) {
                auto bezet = stap::getal(db, L,
                                         "SELECT EXISTS (SELECT 1 FROM klantbijlagen WHERE KlantID = ?1 AND Naam = ?2 COLLATE NOCASE)",
                                         klant, naam);
                if (!bezet) return fout(bezet.error());
                if (!*bezet) break;
                naam = fmt::format("Aantekeningen uit VELDORIX ({}).rtf", i);
            }
            // Drops the same final NUL as kern but keeps leading white space. The Blob is built on
            // a span over bytes, which notities owns and keeps alive during the insert.
            std::string_view inhoud = bytes;
            if (!inhoud.empty() && inhoud.back() == '\0') inhoud.remove_suffix(1);
            auto b = stap::wijzig(db, L, "INSERT INTO klantbijlagen (KlantID, Naam, Inhoud, ToegevoegdOp) VALUES (?1, ?2, ?3, ?4)",
                                  klant, naam,
                                  Blob{std::span(reinterpret_cast<const std::uint8_t*>(inhoud.data()), inhoud.size())}, nu);
            if (!b) return fout(b.error());
            // The note finds its attachment by name, so this must be the same naam that was stored
            // in klantbijlagen.
            if (auto a = stap::wijzig(db, L, "INSERT INTO aantekeningbijlagen (AantekeningID, Naam) VALUES (?1, ?2)", id, naam);
                !a)
                return fout(a.error());
            ++als_bijlage;
        }
    }
    if (auto r = stap::versie(db, 33, "Aantekeningen (versie): "); !r) return fout(r.error());
    // Every memo read lands in exactly one of overgenomen, leeg or zonderKlant; the other two
    // counts are subsets of overgenomen.
    return Json{{"stap", "aantekeningen"},         {"overgenomen", overgenomen}, {"metDatumUitRtf", met_datum},
                {"metOrigineelAlsBijlage", als_bijlage}, {"leeg", leeg},           {"zonderKlant", zonder_klant}};
}

Uitkomst<Stapverslag> migratie_v34(Db& db) {
    // The parenthesis is left open on purpose: each use adds its own part, giving for instance
    // "Aantekeningen beveiligen (tabellen): ".
    const std::string L = "Aantekeningen beveiligen (";
    auto voor = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM aantekeningen");
    if (!voor) return fout(voor.error());
    db.cache_legen();
    if (auto r = stap::batch(db, AANTEKENINGEN_34, L + "tabellen): "); !r) return fout(r.error());
    auto na = stap::getal(db, L + "tellen): ", "SELECT COUNT(*) FROM aantekeningen");
    if (!na) return fout(na.error());
    // A difference means the rebuild lost or gained rows, so the step fails before version 34 is
    // written.
    if (*na != *voor)
        return fout(fmt::format("Aantekeningen beveiligen: {} aantekeningen voor, {} na het ombouwen", *voor, *na));
    if (auto r = stap::versie(db, 34, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 34}, {"aantekeningen", *na}};
}

}  // namespace vz
