// Step 4 -> 5: logos, the layout of each company and the logos on its documents.
#include <optional>
#include <string>
#include <utility>

#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"

namespace vz {

namespace {

// Deleting a company removes its layout and logo places, and deleting a logo removes the places
// that show it. The key over CompanyID, Plek and Volgorde allows one logo per position. Sjabloon
// and Kleur have defaults, so a row given nothing but a CompanyID is valid. GLOB is
// case-sensitive, so '#1F5EA8' is refused.
constexpr std::string_view TABELLEN = R"(
CREATE TABLE logo (
  LogoID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL DEFAULT '',
  Mime TEXT NOT NULL CHECK (Mime IN ('image/png', 'image/jpeg', 'image/gif', 'image/svg+xml', 'image/webp', 'image/bmp')),
  Data BLOB NOT NULL CHECK (length(Data) > 0)
) STRICT;
CREATE TABLE opmaak (
  CompanyID INTEGER PRIMARY KEY REFERENCES company (CompanyID) ON DELETE CASCADE,
  Sjabloon TEXT NOT NULL DEFAULT 'zev' CHECK (Sjabloon <> ''),
  Kleur TEXT NOT NULL DEFAULT '#1f5ea8' CHECK (length(Kleur) = 7 AND Kleur GLOB '#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]')
) STRICT;
CREATE TABLE opmaaklogo (
  CompanyID INTEGER NOT NULL REFERENCES company (CompanyID) ON DELETE CASCADE,
  Plek TEXT NOT NULL CHECK (Plek IN ('kop', 'voet')),
  Volgorde INTEGER NOT NULL CHECK (Volgorde >= 1),
  LogoID INTEGER NOT NULL REFERENCES logo (LogoID) ON DELETE CASCADE,
  Hoogte REAL NOT NULL DEFAULT 20 CHECK (Hoogte BETWEEN 5 AND 60),
  PRIMARY KEY (CompanyID, Plek, Volgorde)
) STRICT;
)";


// The length test comes first because substr throws when the offset lies past the end.
bool begint_met(std::string_view b, std::size_t op, std::string_view sig) {
    return op + sig.size() <= b.size() && b.substr(op, sig.size()) == sig;
}

// The image type and where its signature starts, looking within the first 64 bytes.
std::optional<std::pair<std::string, std::size_t>> afbeelding_soort(std::string_view b) {
    // A signature must fit wholly within the window w, so the 8-byte PNG signature is found at
    // offset 56 at the latest.
    const std::size_t n = b.size(), w = std::min<std::size_t>(n, 64);
    auto zoek = [&](std::string_view sig) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i + sig.size() <= w; ++i)
            if (b.substr(i, sig.size()) == sig) return i;
        return std::nullopt;
    };
    // PNG, JPEG and GIF may have other bytes in front of them. The offset goes back with the type
    // so that the caller can cut those bytes off.
    if (n >= 8)
        if (auto i = zoek(std::string_view("\x89PNG\r\n\x1a\n", 8))) return std::pair{std::string("image/png"), *i};
    if (n >= 3)
        if (auto i = zoek("\xFF\xD8\xFF")) return std::pair{std::string("image/jpeg"), *i};
    if (n >= 4)
        if (auto i = zoek("GIF8")) return std::pair{std::string("image/gif"), *i};
    // Bytes 4 to 7 of a RIFF file hold its size, which varies, so the two fixed marks around them
    // are tested separately.
    if (n >= 13 && begint_met(b, 0, "RIFF") && begint_met(b, 8, "WEBP"))
        return std::pair{std::string("image/webp"), std::size_t{0}};
    // Two letters easily occur by chance, so they count at the very start and are not searched
    // for.
    if (n >= 2 && begint_met(b, 0, "BM")) return std::pair{std::string("image/bmp"), std::size_t{0}};
    // SVG is text without a fixed signature, and an XML declaration or comment may come before the
    // tag. The offset stays 0 so that this lead-in is kept.
    std::string kop(b.substr(0, std::min<std::size_t>(n, 512)));
    for (auto& c : kop)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (kop.find("<svg") != std::string::npos) return std::pair{std::string("image/svg+xml"), std::size_t{0}};
    return std::nullopt;
}

}  // namespace

// Creates the tables, copies the usable logos, gives each company a layout and then places the
// logos. The links come last because they refer to rows made by the earlier steps. Every error
// returns before the version is raised.
Uitkomst<Stapverslag> migratie_v5(Db& db) {
    const std::string L = "Opmaak en logo's (";
    if (auto r = stap::batch(db, TABELLEN, L + "nieuwe tabellen): "); !r) return fout(r.error());

    Json meldingen = Json::array();
    std::int64_t logos = 0;
    std::optional<std::int64_t> eerste_logo;
    auto heeft_logos = stap::tabel(db, L + "tabellen): ", "logos");
    if (!heeft_logos) return fout(heeft_logos.error());
    if (*heeft_logos) {
        struct Rij {
            std::int64_t id;
            std::string naam;
            std::string data;
        };
        // All rows are read first, and the block closes the reading statement before the inserts
        // start.
        std::vector<Rij> rijen;
        {
            auto s = db.prepare(
                "SELECT LogoID, IFNULL(LogoUserName, ''), Logo FROM logos WHERE Logo IS NOT NULL ORDER BY LogoID");
            if (!s) return fout(L + "logos): " + s.error());
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(L + "logos): " + r.error());
                if (!*r) break;
                Rij rij{s->geheel(0), s->tekst(1), {}};
                // A value that is neither blob nor text leaves data empty. No signature matches
                // that, so the logo ends up in the messages.
                if (s->soort(2) == Kolomsoort::blob || s->soort(2) == Kolomsoort::tekst) rij.data = s->tekst(2);
                rijen.push_back(std::move(rij));
            }
        }
        for (const auto& rij : rijen) {
            auto soort = afbeelding_soort(rij.data);
            // The message keeps the old id and name, and the migration goes on with the next logo.
            if (!soort || soort->second >= rij.data.size()) {
                meldingen.push_back(fmt::format(
                    "Logo {} ({}) is geen afbeelding die VELDORIX ZEV kan tonen; niet overgenomen.", rij.id, rij.naam));
                continue;
            }
            // Drops what precedes the signature: a 1000-byte value with its signature at offset 12
            // is stored as 988 bytes. The view points into rij.data, which stays alive until the
            // insert has run.
            std::string_view data = std::string_view(rij.data).substr(soort->second);
            // The old LogoID is kept, because the rows of companylogo are matched on it further
            // down.
            auto s = db.prepare("INSERT INTO logo (LogoID, Naam, Mime, Data) VALUES (?1, ?2, ?3, ?4)");
            if (!s) return fout(L + "logo): " + s.error());
            s->binden(rij.id, rij.naam, soort->first,
                      Blob{std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())});
            if (auto r = s->uitvoeren(); !r) return fout(L + "logo): " + r.error());
            ++logos;
            // The rows come in order of LogoID, so this is the lowest id that was accepted, not
            // merely the lowest in the old table.
            if (!eerste_logo) eerste_logo = rij.id;
        }
    }

    std::vector<std::int64_t> bedrijven;
    {
        auto s = db.prepare("SELECT CompanyID FROM company ORDER BY CompanyID");
        if (!s) return fout(L + "bedrijven): " + s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(L + "bedrijven): " + r.error());
            if (!*r) break;
            bedrijven.push_back(s->geheel(0));
        }
    }
    // Template and colour take the defaults of the table.
    for (auto id : bedrijven)
        if (auto r = stap::wijzig(db, L + "opmaak): ", "INSERT INTO opmaak (CompanyID) VALUES (?1)", id); !r)
            return fout(r.error());

    std::int64_t koppelingen = 0;
    auto heeft_companylogo = stap::tabel(db, L + "tabellen): ", "companylogo");
    if (!heeft_companylogo) return fout(heeft_companylogo.error());
    if (*heeft_companylogo) {
        // Numbering restarts at 1 for each company. The WHERE clause filters before row_number
        // counts, so a rejected logo leaves no gap: of rows 4, 9 and 12, with the logo of 9
        // rejected, 4 becomes position 1 and 12 position 2. The same filters keep the foreign keys
        // satisfied.
        auto r = stap::wijzig(db, L + "koppelingen): ", R"(
INSERT INTO opmaaklogo (CompanyID, Plek, Volgorde, LogoID)
SELECT cl.CompanyID, 'kop', row_number() OVER (PARTITION BY cl.CompanyID ORDER BY cl.UniquePK), cl.LogoID
  FROM companylogo cl
 WHERE cl.LogoID IN (SELECT LogoID FROM logo)
   AND cl.CompanyID IN (SELECT CompanyID FROM company)
 ORDER BY cl.CompanyID, cl.UniquePK)");
        if (!r) return fout(r.error());
        koppelingen = *r;
    }
    // Runs when no link at all was carried over; a single link for one company is enough to skip
    // it. The table is then still empty, so position 1 is free for every company.
    if (koppelingen == 0 && eerste_logo) {
        auto r = stap::wijzig(db, L + "standaardlogo): ",
                              "INSERT INTO opmaaklogo (CompanyID, Plek, Volgorde, LogoID) "
                              "SELECT CompanyID, 'kop', 1, ?1 FROM company",
                              *eerste_logo);
        if (!r) return fout(r.error());
    }
    if (auto r = stap::versie(db, 5, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 5},
                {"aantallen", {{"logos", logos}, {"bedrijven", static_cast<std::int64_t>(bedrijven.size())}}},
                {"meldingen", meldingen}};
}

}  // namespace vz
