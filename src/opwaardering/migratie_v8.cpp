// Step 7 -> 8: document texts and legacy memo columns become rich text.
//
// Stored values are handed to the RTF reader as the bytes they are: a memo that is valid
// UTF-8 is read as such, anything else as Windows-1252, so legacy text is never decoded twice.
#include <cstdint>

#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "kern/rijk.h"
#include "kern/rtf.h"

namespace vz {

namespace {

// The letters and digits of a text (ASCII letters and digits, and every character beyond
// Latin-1 punctuation), to compare two texts by their words alone.
std::string alleen_alfanumeriek(std::string_view s) {
    // Works on UTF-8 one character at a time. Dropped characters leave nothing behind, not even a
    // space, so differences in spacing and line breaks do not count.
    std::string uit;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (std::isalnum(c)) uit += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the length and the first bits of the code point. For the bytes C3 A9
        // that is length 2 and value 3, and the next byte makes it 3 * 64 + 41 = 233, which is
        // kept as a letter.
        std::size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t cp = c < 0xE0 ? (c & 0x1F) : c < 0xF0 ? (c & 0x0F) : (c & 0x07);
        // The bound on i + k keeps a sequence cut off at the end of the text from reading past it;
        // substr below clips in the same way.
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // Besides Latin-1 punctuation this drops the signs for times and divide, general
        // punctuation such as curly quotes and dashes, and currency signs such as the euro
        // (0x20AC).
        bool teken = (cp >= 0x80 && cp <= 0xBF) || cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F) ||
                     (cp >= 0x20A0 && cp <= 0x20CF);
        if (!teken) uit.append(s.substr(i, len));
        i += len;
    }
    return uit;
}

// Also true for an empty string, where the search finds nothing either.
bool leeg(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// Chooses between the current text and its RTF copy. The copy wins if it starts as RTF, converts
// to something, and either the current text is blank or both have the same letters and digits.
// "Dank u!" and a copy reading "Dank u" both reduce to "Danku", so the copy is used; one differing
// letter, even in case, keeps the current text.
std::string omzetten(const std::string& huidig, const std::optional<std::string>& kopie, bool& uit_rtf) {
    // Set before any return, because the caller passes variables that have no value yet.
    uit_rtf = false;
    if (kopie && kopie->size() >= 5 && kopie->compare(0, 5, "{\\rtf") == 0) {
        std::string r = rtf_naar_html(*kopie);
        if (!r.empty() && (leeg(huidig) || alleen_alfanumeriek(huidig) == alleen_alfanumeriek(rijk_naar_tekst(r)))) {
            uit_rtf = true;
            return r;
        }
    }
    return rtf_naar_html(huidig);
}

// The statements share a contract: lezen takes an exclusive lower bound as ?1 and returns key and
// text in key order, and schrijven takes the key as ?1 and the new text as ?2.
struct Memo {
    std::string_view tabel, sleutel, kolom, lezen, schrijven;
};

// Read in slices by key, so two million lines never sit in memory at once and no reading
// statement is open while a row is written.
constexpr Memo MEMOS[] = {
    {"cardlines", "UniquePK", "Omschrijving",
     "SELECT UniquePK, Omschrijving FROM cardlines WHERE UniquePK > ?1 AND Omschrijving IS NOT NULL "
     "AND Omschrijving <> '' ORDER BY UniquePK LIMIT 5000",
     "UPDATE cardlines SET Omschrijving = ?2 WHERE UniquePK = ?1"},
    {"cardlines", "UniquePK", "Aantekening",
     "SELECT UniquePK, Aantekening FROM cardlines WHERE UniquePK > ?1 AND Aantekening IS NOT NULL "
     "AND Aantekening <> '' ORDER BY UniquePK LIMIT 5000",
     "UPDATE cardlines SET Aantekening = ?2 WHERE UniquePK = ?1"},
    {"klanten", "KlantID", "Notities",
     "SELECT KlantID, Notities FROM klanten WHERE KlantID > ?1 AND Notities IS NOT NULL AND Notities <> '' "
     "ORDER BY KlantID LIMIT 5000",
     "UPDATE klanten SET Notities = ?2 WHERE KlantID = ?1"},
    {"klantlocaties", "LocatieID", "Opmerkingen",
     "SELECT LocatieID, Opmerkingen FROM klantlocaties WHERE LocatieID > ?1 AND Opmerkingen IS NOT NULL "
     "AND Opmerkingen <> '' ORDER BY LocatieID LIMIT 5000",
     "UPDATE klantlocaties SET Opmerkingen = ?2 WHERE LocatieID = ?1"},
    {"klantcontacten", "ContactID", "Opmerkingen",
     "SELECT ContactID, Opmerkingen FROM klantcontacten WHERE ContactID > ?1 AND Opmerkingen IS NOT NULL "
     "AND Opmerkingen <> '' ORDER BY ContactID LIMIT 5000",
     "UPDATE klantcontacten SET Opmerkingen = ?2 WHERE ContactID = ?1"},
};

}  // namespace

// Converts the documents first, as these may have an RTF copy beside them, and then the memo
// columns, which have none. The version is raised after both.
Uitkomst<Stapverslag> migratie_v8(Db& db) {
    const std::string L = "intro/afsluiting: ";
    auto blobs = stap::tabel(db, L, "cardsblobs");
    if (!blobs) return fout(blobs.error());
    struct Doc {
        std::int64_t handle;
        std::string intro, slot;
        std::optional<std::string> kintro, kslot;
    };
    std::vector<Doc> docs;
    {
        // Several copies may exist for one document; the one with the highest rowid is taken, so
        // each document comes back once. The left joins keep documents without a copy. Both
        // queries return the same five columns, so one loop reads either.
        auto s = db.prepare(
            *blobs
                ? "SELECT c.CardsHandle, IFNULL(c.IntroTekst, ''), IFNULL(c.AfsluitTekst, ''), b.IntroTekst, b.AfsluitTekst "
                  "FROM cards c LEFT JOIN (SELECT Cardshandle AS h, MAX(rowid) AS r FROM cardsblobs GROUP BY Cardshandle) m "
                  "ON m.h = c.CardsHandle LEFT JOIN cardsblobs b ON b.rowid = m.r ORDER BY c.CardsHandle"
                : "SELECT CardsHandle, IFNULL(IntroTekst, ''), IFNULL(AfsluitTekst, ''), NULL, NULL FROM cards");
        if (!s) return fout(L + s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(L + r.error());
            if (!*r) break;
            // A blob in the current text stops the whole migration, whereas the copies below may
            // be text or blob.
            if (s->soort(1) == Kolomsoort::blob || s->soort(2) == Kolomsoort::blob) return fout(L + "tekst van document is geen tekst");
            auto kopie = [&](int c) -> std::optional<std::string> {
                Kolomsoort t = s->soort(c);
                if (t == Kolomsoort::tekst || t == Kolomsoort::blob) return s->tekst(c);
                return std::nullopt;
            };
            docs.push_back({s->geheel(0), s->tekst(1), s->tekst(2), kopie(3), kopie(4)});
        }
    }
    std::int64_t documenten = 0, uit_rtf = 0;
    for (const auto& d : docs) {
        bool a, b;
        std::string intro = omzetten(d.intro, d.kintro, a);
        std::string slot = omzetten(d.slot, d.kslot, b);
        // Counts texts, not documents: one whose intro and closing text both come from RTF adds 2.
        uit_rtf += (a ? 1 : 0) + (b ? 1 : 0);
        if (intro != d.intro || slot != d.slot) {
            if (auto r = stap::wijzig(db, L, "UPDATE cards SET IntroTekst = ?2, AfsluitTekst = ?3 WHERE CardsHandle = ?1",
                                      d.handle, intro, slot);
                !r)
                return fout(r.error());
            ++documenten;
        }
    }
    Json verslag{{"versie", 8}, {"documenten", documenten}, {"uitRtf", uit_rtf}, {"regels", 0}};
    // One counter per entry of MEMOS, in the same order. A new or moved entry needs this size and
    // the report at the end changed with it.
    std::int64_t tellingen[5] = {};
    for (std::size_t m = 0; m < std::size(MEMOS); ++m) {
        const auto& memo = MEMOS[m];
        const std::string E = fmt::format("{}.{}: ", memo.tabel, memo.kolom);
        // Starts this low so that zero and negative keys are read too.
        std::int64_t vanaf = INT64_MIN;
        for (;;) {
            std::vector<std::pair<std::int64_t, std::string>> rijen;
            {
                auto s = db.prepare(memo.lezen);
                if (!s) return fout(E + s.error());
                s->bind(1, vanaf);
                for (;;) {
                    auto r = s->stap();
                    if (!r) return fout(E + r.error());
                    if (!*r) break;
                    Kolomsoort t = s->soort(1);
                    // Any other type is read as empty, but its key still counts for moving on to
                    // the next slice.
                    rijen.emplace_back(s->geheel(0), (t == Kolomsoort::tekst || t == Kolomsoort::blob) ? s->tekst(1) : std::string{});
                }
            }
            // A table with 12000 filled memos gives slices of 5000, 5000 and 2000 rows, and the
            // fourth, empty one ends the loop.
            if (rijen.empty()) break;
            // The next slice starts after the last key read, whether or not its rows change, so
            // converted text is not read and converted again.
            vanaf = rijen.back().first;
            for (const auto& [k, waarde] : rijen) {
                std::string nieuw = rtf_naar_html(waarde);
                if (nieuw == waarde) continue;
                if (auto r = stap::wijzig(db, E, memo.schrijven, k, nieuw); !r) return fout(r.error());
                ++tellingen[m];
            }
        }
    }
    // The first two entries are both columns of cardlines, so a line with both memos changed
    // counts twice.
    verslag["regels"] = tellingen[0] + tellingen[1];
    verslag["klanten"] = tellingen[2];
    verslag["locaties"] = tellingen[3];
    verslag["contacten"] = tellingen[4];
    if (auto r = stap::versie(db, 8, "Memo's met opmaak (versie): "); !r) return fout(r.error());
    return verslag;
}

}  // namespace vz
