/*
 * Works out document numbers in steps: nummering_instellingen reads the settings,
 * volgend_documentnummer finds the next CardID from the documents in `cards`, and
 * documentnummer_opmaken builds the shown text around it. documentnummer_kiezen joins the last two
 * and counts on where a shown number is taken; conceptnummer runs the whole chain for kind 3.
 * Nothing is reserved or written here, so asking twice without storing a document in between gives
 * the same number.
 */
#include "verkoop/nummering.h"

#include <fmt/format.h>

namespace vz {

Uitkomst<NummerInstellingen> nummering_instellingen(Db& db) {
    auto s = db.prepare(
        "SELECT IFNULL(ContiniousCardID, 0), IFNULL(IsUseCardIdPerCompany, 0), IFNULL(MinimalCardID, 0), "
        "IFNULL(MinimalCardIDOfferte, 0), IFNULL(IsFillGapCardID, 0), IFNULL(IsUseCardTypePrefix, 0), "
        "IFNULL(FactuurNummerPrefixMethod, 0), IFNULL(IsUseDashInCardID, 0), IFNULL(FactuurNummerCustomPrefix, '') "
        "FROM config LIMIT 1");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    NummerInstellingen ni;
    if (!*r) return ni;
    ni.doorlopend = s->geheel(0) != 0;
    ni.per_bedrijf = s->geheel(1) != 0;
    ni.eerste = s->geheel(2);
    ni.eerste_offerte = s->geheel(3);
    ni.gaten_vullen = s->geheel(4) != 0;
    ni.soortletter = s->geheel(5) != 0;
    ni.methode = s->geheel(6);
    ni.streepje = s->geheel(7) != 0;
    ni.eigen_voorvoegsel = s->tekst(8);
    return ni;
}

namespace {

// Whether any document of the kind (and company, when counted per company) holds the number,
// whatever its customer or date: such a number is never handed out a second time.
Uitkomst<bool> nummer_bezet(Db& db, const NummerInstellingen& ni, std::int64_t soort,
                            std::optional<std::int64_t> bedrijf, std::int64_t nummer) {
    // `IS` instead of `=` lets an absent company match the rows whose CompanyID is NULL; with `=`
    // a NULL never compares equal and a held number would look free.
    auto s = db.prepare(ni.per_bedrijf
                            ? "SELECT EXISTS (SELECT 1 FROM cards WHERE CardType = ?1 AND CardID = ?2 AND CompanyID IS ?3)"
                            : "SELECT EXISTS (SELECT 1 FROM cards WHERE CardType = ?1 AND CardID = ?2)");
    if (!s) return fout(s.error());
    s->bind(1, soort).bind(2, nummer);
    if (ni.per_bedrijf) s->bind(3, bedrijf);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

}  // namespace

Uitkomst<std::int64_t> volgend_documentnummer(Db& db, const NummerInstellingen& ni, std::uint64_t soort_u,
                                              std::optional<std::int64_t> bedrijf, std::int32_t jaar) {
    // A kind beyond the signed range matches no document; it is bound as the same bits.
    const auto soort = static_cast<std::int64_t>(soort_u);
    // Padded to four digits because the dates are compared as text: year 987 becomes 0987. The
    // widening to 64 bits keeps the negation from overflowing for the smallest 32-bit year.
    const std::string j = jaar < 0 ? fmt::format("-{:04}", -static_cast<std::int64_t>(jaar)) : fmt::format("{:04}", jaar);
    const std::string van = j + "-01-01", tot = j + "-12-31";

    // Base invoices of schedules carry CardID -1: a year holding only those starts at 1, not 0.
    std::string sql = "SELECT MAX(IFNULL(MAX(CardID), 0), 0) FROM cards WHERE CardType = ?";
    if (ni.per_bedrijf) sql += " AND CompanyID IS ?";
    if (!ni.doorlopend) sql += " AND CardDatum BETWEEN ? AND ?";
    std::int64_t hoogste = 0;
    {
        auto s = db.prepare(sql);
        if (!s) return fout(s.error());
        // The placeholders have no numbers, so values must be bound in the order in which the
        // conditions were appended: kind, company if counted, then the two dates.
        int i = 0;
        s->bind(++i, soort);
        if (ni.per_bedrijf) s->bind(++i, bedrijf);
        if (!ni.doorlopend) {
            s->bind(++i, van);
            s->bind(++i, tot);
        }
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) hoogste = s->geheel(0);
    }
    const std::int64_t eerste = soort == 1 ? ni.eerste_offerte : ni.eerste;
    // With first number 1000 and highest 37 the answer is 1000; with highest 1000 it goes on to
    // 1001. When both are 0 the test fails and numbering starts at 1.
    if (eerste > hoogste) return eerste;
    if (!ni.gaten_vullen) return hoogste + 1;

    // Gaps are sought within `jaar` even when the count runs on across years, and only among
    // numbers from the configured first one upwards.
    std::string gsql =
        "SELECT DISTINCT CardID FROM cards WHERE CardDatum BETWEEN ? AND ? AND CardType = ? AND KlantID >= 1 AND "
        "CardID >= ?";
    if (ni.per_bedrijf) gsql += " AND CompanyID IS ?";
    gsql += " ORDER BY CardID DESC";
    std::vector<std::int64_t> nummers;
    {
        auto s = db.prepare(gsql);
        if (!s) return fout(s.error());
        s->bind(1, van).bind(2, tot).bind(3, soort).bind(4, eerste);
        if (ni.per_bedrijf) s->bind(5, bedrijf);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            nummers.push_back(s->geheel(0));
        }
    }
    if (nummers.empty()) return hoogste + 1;
    std::int64_t vorige = nummers.front();
    // Walks down from the highest number and compares neighbours, so the gap nearest the top is
    // tried first. With 12, 11, 8 and first number 1: 12 to 11 differs by 1, 11 to 8 by 3, so 9 is
    // tried and then 10; if both are held the walk goes on below 8.
    for (std::int64_t n : nummers) {
        if (n <= eerste) break;
        const std::int64_t gat = vorige - n;
        if (gat >= 2 && gat <= 5) {
            // The gap counts among real customers of this year; a number in it may still be held
            // by a document of customer 0 or of another year.
            for (std::int64_t k = n + 1; k < vorige; ++k) {
                auto bezet = nummer_bezet(db, ni, soort, bedrijf, k);
                if (!bezet) return fout(bezet.error());
                if (!*bezet) return k;
            }
        }
        vorige = n;
    }
    return hoogste + 1;
}

std::string documentnummer_opmaken(const NummerInstellingen& ni, std::uint64_t soort, std::int64_t nummer,
                                   std::string_view datum, const std::optional<std::string>& geboortedatum,
                                   std::string_view voorvoegsel, std::int64_t willekeurig) {
    static constexpr std::string_view LETTERS = "FRCTB";
    std::string uit;
    // The kind is the index into LETTERS: 0 gives F, 3 gives T. The bound keeps a higher kind from
    // reading past the end; such a kind gets no letter.
    if (ni.soortletter && soort <= 4) uit += LETTERS[soort];
    const std::string_view streep = ni.streepje ? "-" : "";
    // A date too short for a part gives an empty part; substr starting past the end would throw.
    const std::string_view jaar = datum.size() >= 4 ? datum.substr(0, 4) : std::string_view{};
    const std::string_view maand = datum.size() >= 7 ? datum.substr(5, 2) : std::string_view{};
    switch (ni.methode) {
        case 1: uit += fmt::format("{:04}{}{}", willekeurig, streep, nummer); break;
        case 2: {
            // Leaves at once, so neither the company prefix nor the kind letter stands before this
            // text.
            if (!geboortedatum || geboortedatum->size() < 10) return "n.b.";
            const std::string& g = *geboortedatum;
            uit += g.substr(0, 4) + g.substr(5, 2) + g.substr(8, 2);
            uit += fmt::format("{}{}", streep, nummer);
            break;
        }
        case 3: uit += fmt::format("{}{}{}", jaar, streep, nummer); break;
        case 4: uit += fmt::format("{}{}{}{}", jaar, maand, streep, nummer); break;
        case 5: uit += fmt::format("{}{}{}", ni.eigen_voorvoegsel, streep, nummer); break;
        default: uit += std::to_string(nummer); break;
    }
    // Company prefix AB, kind 0 with letter, method 3 with dash, year 2026 and number 12 give
    // ABF2026-12.
    return std::string(voorvoegsel) + uit;
}

Uitkomst<std::pair<std::int64_t, std::string>> documentnummer_kiezen(Db& db, const NummerInstellingen& ni,
                                                                     std::uint64_t soort,
                                                                     std::optional<std::int64_t> bedrijf,
                                                                     std::int32_t jaar, std::string_view datum,
                                                                     const std::optional<std::string>& geboortedatum,
                                                                     std::string_view voorvoegsel,
                                                                     std::int64_t willekeurig) {
    auto nr = volgend_documentnummer(db, ni, soort, bedrijf, jaar);
    if (!nr) return fout(nr.error());
    std::int64_t n = *nr;
    std::string volledig = documentnummer_opmaken(ni, soort, n, datum, geboortedatum, voorvoegsel, willekeurig);
    if (ni.methode != 3 && ni.methode != 4) return std::pair{n, std::move(volledig)};
    // The company is not part of this test: a number shown by another company's document of the
    // same kind also counts as taken.
    auto s = db.prepare("SELECT 1 FROM cards WHERE CardType = ?1 AND FullCardID = ?2 LIMIT 1");
    if (!s) return fout(s.error());
    for (;;) {
        s->bind(1, static_cast<std::int64_t>(soort)).bind(2, volledig);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return std::pair{n, std::move(volledig)};
        s->opnieuw();
        // Both halves move together: if 2026-12 is taken, n becomes 13 and the text 2026-13, so
        // the CardID handed back still matches what is shown.
        volledig = documentnummer_opmaken(ni, soort, ++n, datum, geboortedatum, voorvoegsel, willekeurig);
    }
}

Uitkomst<std::pair<std::int64_t, std::string>> conceptnummer(Db& db, std::optional<std::int64_t> bedrijf,
                                                             std::string_view datum,
                                                             const std::optional<std::string>& geboortedatum,
                                                             std::string_view voorvoegsel, std::int32_t jaar,
                                                             std::int64_t willekeurig) {
    auto ni = nummering_instellingen(db);
    if (!ni) return fout(ni.error());
    // Kind 3 takes `eerste` as its lowest number, since `eerste_offerte` applies to kind 1 alone.
    return documentnummer_kiezen(db, *ni, 3, bedrijf, jaar, datum, geboortedatum, voorvoegsel, willekeurig);
}

}  // namespace vz
