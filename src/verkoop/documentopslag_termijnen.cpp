// The writes of the schedules module: base invoices and the invoices of periods and
// instalments made from them.
#include "verkoop/documentopslag.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "db/hulp.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

// What a base invoice gets in place of the source's value; every other column is copied.
// ?2 is the caller's name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> BASIS_KOLOMMEN{{
    {"MasterID", "(SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards)"},
    {"CardType", "0"},
    {"CardStatus", "5"},
    {"CardID", "-1"},
    {"FullCardID", "''"},
    {"CardDatum", "date('now', 'localtime')"},
    {"VervalDatum", "NULL"},
    {"IngeplandVanDatum", "NULL"},
    {"IngeplandTotDatum", "NULL"},
    {"IngeplandInterval", "-1"},
    {"IngeplandReferentie", "''"},
    {"HerinneringSeverity", "0"},
    {"WooOrderID", "-1"},
    {"CardsHandleToOrigineel", "NULL"},
    {"CardsHandleToVoorschot", "NULL"},
    {"CardsHandleToOfferte", "NULL"},
    {"IsVoorschotNota", "0"},
    {"IsEindNota", "0"},
    {"CalenderResourceID", "''"},
    {"GewijzigdOp", "datetime('now', 'localtime')"},
    {"GewijzigdDoor", "?2"},
}};

// A name not in BASIS_KOLOMMEN comes back as the quoted column itself, so the source's value is
// copied: CardStatus gives 5, KlantID gives the source's KlantID. The match is case-sensitive.
std::string basis_expressie(const std::string& kolom) {
    for (const auto& [naam, expressie] : BASIS_KOLOMMEN)
        if (naam == kolom) return std::string(expressie);
    return sql_naam_quoten(kolom);
}

// The invoice list in factuur.cpp leaves out type 0 with status 5, which keeps base invoices out
// of it. BASIS_KOLOMMEN holds the same two values as text, so they must change together.
constexpr std::int64_t SOORT_FACTUUR = 0, STATUS_GEPLAND = 5;

}  // namespace

// Inserts one row in cards and gives its handle; the rows of cardlines are not copied here.
// CardsHandle is left out of the columns so that SQLite hands out a new one.
Uitkomst<std::int64_t> basisfactuur_kopie_invoegen(Db& db, std::int64_t bron, std::string_view door) {
    auto kolommen = kolommenlijst(db, "cards", {"CardsHandle"});
    if (!kolommen) return fout(kolommen.error());
    std::string expressies;
    // Walks the same list in the same order as the INSERT's column names, which is what pairs each
    // expression with its column.
    for (const auto& k : *kolommen) {
        if (!expressies.empty()) expressies += ", ";
        expressies += basis_expressie(k);
    }
    auto s = db.prepare(fmt::format("INSERT INTO cards ({}) SELECT {} FROM cards WHERE CardsHandle = ?1",
                                    kolommen_gequoot(*kolommen), expressies));
    if (!s) return fout(s.error());
    s->bind(1, bron);
    // A file without GewijzigdDoor has no second parameter to bind.
    if (s->parameters() >= 2) s->bind(2, door);
    if (auto r = s->uitvoeren(); !r) return fout(r.error());
    // Read before the next call, which might insert rows of its own and move the last id.
    const std::int64_t handle = db.laatste_id();
    if (auto r = documentland_zetten(db, handle, Landweg::maken); !r) return fout(r.error());
    return handle;
}

// Gives an existing document the status and blank number that a copy gets from BASIS_KOLOMMEN.
// CardType is not touched, so it must already be 0 for basisfactuur_verwijderen to delete the
// card.
Uitkomst<void> basisfactuur_markeren(Db& db, std::int64_t handle) {
    return db.uitvoeren("UPDATE cards SET CardStatus = ?2, CardID = -1, FullCardID = '', VervalDatum = NULL "
                        "WHERE CardsHandle = ?1",
                        handle, STATUS_GEPLAND);
}

// The handle must be that of a base invoice: the lines go by handle alone, and only the card's own
// delete asks for type 0 and status 5.
Uitkomst<void> basisfactuur_verwijderen(Db& db, std::int64_t handle) {
    if (auto r = db.uitvoeren("DELETE FROM cardlines WHERE CardsHandle = ?1", handle); !r) return r;
    return db.uitvoeren("DELETE FROM cards WHERE CardsHandle = ?1 AND CardType = ?2 AND CardStatus = ?3", handle,
                        SOORT_FACTUUR, STATUS_GEPLAND);
}

// Dates, number, status and totals stay the new document's own. If basis does not exist, the
// subselect gives no row and no heading field changes.
Uitkomst<void> periodekop_overnemen(Db& db, std::int64_t nieuw, std::int64_t basis) {
    if (auto r = db.uitvoeren(
            "UPDATE cards SET KenmerkOpdrachtgever = b.KenmerkOpdrachtgever, OrderNummer = b.OrderNummer, "
            "KortingOpTotaalBedrag = b.KortingOpTotaalBedrag, KortingOpTotaalBedragType = b.KortingOpTotaalBedragType, "
            "IntroTekst = b.IntroTekst, AfsluitTekst = b.AfsluitTekst, LocatieID = b.LocatieID, VerkoperNaam = b.VerkoperNaam, "
            "IsBtwVerlegd = b.IsBtwVerlegd, IsShowCardLinesInclBTW = b.IsShowCardLinesInclBTW, "
            "IsShowEenheidsprijsInclBTW = b.IsShowEenheidsprijsInclBTW, LanguageID = b.LanguageID, Valuta = b.Valuta, "
            "ValutaKoers = b.ValutaKoers, ProjectID = b.ProjectID, VrijeTekst1 = b.VrijeTekst1, VrijeTekst2 = b.VrijeTekst2, "
            "VrijeTekst3 = b.VrijeTekst3, VrijeTekst4 = b.VrijeTekst4, VrijeTekst5 = b.VrijeTekst5 "
            "FROM (SELECT * FROM cards WHERE CardsHandle = ?2) b WHERE cards.CardsHandle = ?1",
            nieuw, basis);
        !r)
        return r;
    return documentland_zetten(db, nieuw, Landweg::maken);
}

// Unlike periodekop_overnemen, this links the document to its source through CardsHandleToOfferte,
// by which the quote list finds the invoices made from it, and it sets the discount to 0.
Uitkomst<void> termijnkop_overnemen(Db& db, std::int64_t nieuw, std::int64_t bron) {
    return db.uitvoeren(
        "UPDATE cards SET KenmerkOpdrachtgever = b.KenmerkOpdrachtgever, OrderNummer = b.OrderNummer, "
        "IsBtwVerlegd = b.IsBtwVerlegd, IsShowCardLinesInclBTW = b.IsShowCardLinesInclBTW, "
        "IsShowEenheidsprijsInclBTW = b.IsShowEenheidsprijsInclBTW, LanguageID = b.LanguageID, Valuta = b.Valuta, "
        "ValutaKoers = b.ValutaKoers, ProjectID = b.ProjectID, VerkoperNaam = b.VerkoperNaam, "
        "CardsHandleToOfferte = b.CardsHandle, KortingOpTotaalBedrag = 0, KortingOpTotaalBedragType = 0 "
        "FROM (SELECT * FROM cards WHERE CardsHandle = ?2) b WHERE cards.CardsHandle = ?1",
        nieuw, bron);
}

// Brings in the source's discount and texts. On a document that also goes through
// termijnkop_overnemen this must come second, as that one sets the discount to 0.
Uitkomst<void> eindnotakop_overnemen(Db& db, std::int64_t nieuw, std::int64_t bron) {
    return db.uitvoeren(
        "UPDATE cards SET KortingOpTotaalBedrag = b.KortingOpTotaalBedrag, "
        "KortingOpTotaalBedragType = b.KortingOpTotaalBedragType, IntroTekst = b.IntroTekst, "
        "AfsluitTekst = b.AfsluitTekst FROM (SELECT * FROM cards WHERE CardsHandle = ?2) b WHERE cards.CardsHandle = ?1",
        nieuw, bron);
}

// The texts are looked up by the document's own LanguageID, so the language must be set first. An
// unknown language or a NULL default keeps the present text; an empty default replaces it.
Uitkomst<void> standaardteksten_zetten(Db& db, std::int64_t handle) {
    return db.uitvoeren(
        "UPDATE cards SET IntroTekst = IFNULL((SELECT r.DefaultIntroTekst FROM reportlanguage r "
        "WHERE r.LanguageID = cards.LanguageID), IntroTekst), AfsluitTekst = IFNULL((SELECT r.DefaultAfsluitTekst "
        "FROM reportlanguage r WHERE r.LanguageID = cards.LanguageID), AfsluitTekst) WHERE CardsHandle = ?1",
        handle);
}

// Both texts are replaced whatever they were, so a caller who changes one must pass the other as
// it stands.
Uitkomst<void> teksten_zetten(Db& db, std::int64_t handle, std::string_view intro, std::string_view afsluit) {
    return db.uitvoeren("UPDATE cards SET IntroTekst = ?2, AfsluitTekst = ?3 WHERE CardsHandle = ?1", handle, intro,
                        afsluit);
}

// regel is the UniquePK of one line, not the handle of a document.
Uitkomst<void> regeltekst_zetten(Db& db, std::int64_t regel, std::string_view omschrijving,
                                 std::string_view aantekening) {
    return db.uitvoeren("UPDATE cardlines SET Omschrijving = ?2, Aantekening = ?3 WHERE UniquePK = ?1", regel,
                        omschrijving, aantekening);
}

// Lines without a delivery date stay without one: of three lines with a date on two, two change.
Uitkomst<void> leverdatums_zetten(Db& db, std::int64_t handle, std::string_view datum) {
    return db.uitvoeren("UPDATE cardlines SET DatumLevering = ?2 WHERE CardsHandle = ?1 AND DatumLevering IS NOT NULL",
                        handle, datum);
}

}  // namespace vz
