/*
 * Holds the statements that write `cards` and `cardlines`: inserting, saving, copying, crediting,
 * changing status and deleting, plus the action log. Apart from the data they are given, the
 * functions share no state and open no transaction; the caller must hold one around a sequence,
 * since several of them do their work in more than one statement. New documents start in
 * document_invoegen, get a header from one of the copying functions and lines from
 * cardlines_kopieren, and are finished by document_schrijven on the first save. Wherever a
 * location may have changed, documentland_zetten follows, because it reads the row as stored.
 */
#include "verkoop/documentopslag.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "bedrijf/documentopties.h"
#include "db/hulp.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "verkoop/creditnota.h"
#include "verkoop/documentland.h"
#include "verkoop/factuur_nieuw.h"
#include "verkoop/mindering.h"

namespace vz {

namespace {

// The SQL expression of the output summary of the document whose CardsHandle is the SQL
// expression `kolom` (a fixed column name, never outside input).
std::string uitvoer_naar_sql(std::string_view kolom) {
    // The order here is the order in the summary. With a print and an e-mail logged the pieces are
    // "Print, ", "" and "Email, ", and rtrim takes the trailing comma and space off: "Print,
    // Email". Without any of these actions the result is an empty text.
    static constexpr std::pair<int, const char*> SOORTEN[] = {{5, "Print"}, {6, "PDF"}, {7, "Email"}, {11, "PEPPOL"}};
    std::string sql = "rtrim(";
    bool eerste = true;
    for (auto [cat, label] : SOORTEN) {
        if (!eerste) sql += " || ";
        eerste = false;
        sql += "CASE WHEN EXISTS (SELECT 1 FROM cardactionlog u WHERE u.CardsHandle = ";
        sql += kolom;
        sql += " AND u.Category = ";
        sql += std::to_string(cat);
        sql += ") THEN '";
        sql += label;
        sql += ", ' ELSE '' END";
    }
    sql += ", ', ')";
    return sql;
}

constexpr Drietal REGEL_OPSLAAN{"Regel {n} opslaan: {e}", "Saving line {n}: {e}", "Zeile {n} speichern: {e}"};

// Text of spaces only becomes NULL, other text is stored trimmed. Used for dates, where an empty
// text would not read as "no date".
std::optional<std::string> leeg_is_null(std::string_view s) {
    std::string t = bijsnijden(s);
    if (t.empty()) return std::nullopt;
    return t;
}

// Uses the same parameter numbers as REGEL_INVOEGEN, so one series of binds in document_schrijven
// serves both; a column added to one needs the same number in the other. The document handle in
// the WHERE keeps a line key of another document from being changed. The subselect turns a product
// that no longer exists into NULL.
constexpr std::string_view REGEL_BIJWERKEN =
    "UPDATE cardlines SET SortOrder = ?3, BtwCode = ?4, ProductID = (SELECT ProductID FROM producten WHERE ProductID = "
    "?5), EenheidsBtwPercentage = ?6, UserRegelKortingPercentage = ?7, CalculatedRegelKortingsPercentage = ?8, "
    "DatumLevering = ?9, Omschrijving = ?10, Aantekening = ?11, ProductCode = ?12, Eenheid = ?13, ProductGroep = ?14, "
    "Hoeveelheid = ?15, EenheidsPrijsExclBTW = ?16, KostPrijsExclBTW = ?17, KostPrijsInclBTW = ?18, "
    "TotaalPrijsExclBTWzonderKorting = ?19, TotaalPrijsInclBTWzonderKorting = ?20, TotaalPrijsExclBTW = ?21, "
    "TotaalPrijsInclBTW = ?22, IsDienst = ?23, IsExport = ?24, IsKortingRegel = ?25, IsTextRegel = ?26, "
    "HideOnPrint = ?27, IsGeleverd = ?28 WHERE UniquePK = ?1 AND CardsHandle = ?2";
// The insert has no use for the line key ?1, but the final condition names it, so that the
// numbering equals that of REGEL_BIJWERKEN and nothing is inserted when a key is bound.
constexpr std::string_view REGEL_INVOEGEN =
    "INSERT INTO cardlines (CardsHandle, SortOrder, BtwCode, ProductID, EenheidsBtwPercentage, "
    "UserRegelKortingPercentage, CalculatedRegelKortingsPercentage, DatumLevering, Omschrijving, Aantekening, "
    "ProductCode, Eenheid, ProductGroep, Hoeveelheid, EenheidsPrijsExclBTW, KostPrijsExclBTW, KostPrijsInclBTW, "
    "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW, "
    "IsDienst, IsExport, IsKortingRegel, IsTextRegel, HideOnPrint, IsGeleverd, CardLineType, AangemaaktOp) SELECT ?2, "
    "?3, ?4, (SELECT ProductID FROM producten WHERE ProductID = ?5), ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
    "?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, 0, datetime('now', 'localtime') WHERE ?1 IS NULL";


// Runs one statement and gives the number of rows it changed.
template <class... A>
Uitkomst<std::int64_t> gewijzigd(Db& db, std::string_view sql, const A&... a) {
    // The count belongs to the last statement run, so it is read directly after it.
    if (auto r = db.uitvoeren(sql, a...); !r) return fout(r.error());
    return static_cast<std::int64_t>(db.wijzigingen());
}

// The new row in one statement over the customer row. ?1 MasterID, ?2 company, ?3 today,
// ?4 due date, ?5 CardID, ?6 FullCardID, ?7 door, ?8 customer, ?9 kind, ?10 status.
constexpr std::string_view NIEUW_SQL =
    "INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, LocatieID, CompanyID, CardDatum, VervalDatum, "
    "CardID, CardsEngine, FullCardID, IsBtwVerlegd, IsShowCardLinesInclBTW, IsShowKlantDETAILS, IsShowKlantTAV, "
    "KortingOpTotaalBedrag, KortingOpTotaalBedragType, LanguageID, ProjectID, Valuta, ValutaKoers, VoorschotType, "
    "VoorschotValue, IsIncludedOrgCardHerinnering, IsShowCardStatus, IsShowEenheidsprijsInclBTW, IsShowIsGeleverd, "
    "IsShowKortingBedragInSummary, IsShowKortingInOmschrijving, IsShowKortingTotaalAbsoluteInSummary, "
    "IsShowProductCode, IsShowValuta, IsShowValutaSymbol, IsShowValutaSymbolOpRegel, IsShowVoetregel, IsShowQrCode, "
    "GewijzigdOp, GewijzigdDoor) "
    "SELECT ?1, ?9, ?10, k.KlantID, NULL, ?2, ?3, ?4, ?5, 1, ?6, "
    "IFNULL(k.IsBtwVerlegd, 0) <> 0, IFNULL(k.IsShowCardLinesInclBTW, 0) <> 0, IFNULL(k.IsShowKlantDETAILS, 0) <> 0, "
    "IFNULL(k.IsShowKlantTAV, 0) <> 0, CAST(IFNULL(k.StandaardKorting, 0) AS REAL), IFNULL(k.KortingType, 0), "
    "IFNULL(k.LanguageID, 1), IFNULL(k.ProjectID, -1), x.Valuta, "
    "IFNULL((SELECT CAST(v.ValutaKoers AS REAL) FROM valuta v WHERE v.ShortDescription = x.Valuta), 1), "
    "IFNULL(cf.VoorschotType, 0), CAST(IFNULL(cf.VoorschotValue, 0) AS REAL), 1, "
    "IFNULL(r.IsShowCardStatus, 0) <> 0, IFNULL(r.IsShowEenheidsprijsInclBTW, 0) <> 0, "
    "IFNULL(r.IsShowIsGeleverd, 0) <> 0, IFNULL(r.IsShowKortingBedragInSummary, 0) <> 0, "
    "IFNULL(r.IsShowKortingInOmschrijving, 0) <> 0, IFNULL(r.IsShowKortingTotaalAbsoluteInSummary, 0) <> 0, "
    "IFNULL(r.IsShowProductCode, 0) <> 0, IFNULL(r.IsShowValuta, 0) <> 0, IFNULL(r.IsShowValutaSymbol, 0) <> 0, "
    "IFNULL(r.IsShowValutaSymbolOpRegel, 0) <> 0, IFNULL(r.IsShowVoetregel, 0) <> 0, "
    "IFNULL((SELECT m.IsToonQr FROM mollie m WHERE m.ID = 1), 0) <> 0, datetime('now', 'localtime'), ?7 "
    "FROM klanten k "
    "JOIN (SELECT COALESCE(NULLIF(trim(IFNULL(k2.Valuta, '')), ''), "
    "(SELECT v.ShortDescription FROM valuta v WHERE IFNULL(v.IsDefault, 0) <> 0 LIMIT 1), 'EUR') AS Valuta "
    "FROM klanten k2 WHERE k2.KlantID = ?8) x "
    "LEFT JOIN (SELECT * FROM reportsettings LIMIT 1) r ON 1 "
    "LEFT JOIN (SELECT VoorschotType, VoorschotValue FROM config LIMIT 1) cf ON 1 "
    "WHERE k.KlantID = ?8";

}  // namespace

// Fills the row from the customer, the report settings and the configuration in one statement. The
// currency is the customer's, else the default one, else EUR, with rate 1 when the currency is not
// in the table. The location starts as NULL; the copying functions may set it later.
Uitkomst<std::int64_t> document_invoegen(Db& db, const NieuwDocument& n) {
    auto s = db.prepare(NIEUW_SQL);
    if (!s) return fout(s.error());
    s->binden(n.master_id, n.bedrijf, n.vandaag, n.verval, n.nummer, n.volledig, n.door, n.klant, n.soort, n.status);
    if (auto r = s->uitvoeren(); !r) return fout(r.error());
    const std::int64_t handle = db.laatste_id();
    // Comes after the insert because the country is worked out from the stored row. With no
    // location yet, it follows the customer's invoice address, then the main location, then the
    // first.
    if (auto r = documentland_zetten(db, handle, Landweg::maken); !r) return fout(r.error());
    return handle;
}

// Looks up the texts by the language in the row, so LanguageID must be set first. Texts already
// present are replaced, and become empty when the language has no row.
Uitkomst<void> taalteksten_zetten(Db& db, std::int64_t handle) {
    return db.uitvoeren(
        "UPDATE cards SET IntroTekst = IFNULL((SELECT IFNULL(l.DefaultIntroTekst, '') FROM reportlanguage l "
        "WHERE l.LanguageID = cards.LanguageID), ''), AfsluitTekst = IFNULL((SELECT IFNULL(l.DefaultAfsluitTekst, '') "
        "FROM reportlanguage l WHERE l.LanguageID = cards.LanguageID), '') WHERE CardsHandle = ?1",
        handle);
}

// Writes only when the country comes from the customer's address. For a document that keeps its
// own there is nothing to store, so the column is left untouched.
Uitkomst<void> documentland_zetten(Db& db, std::int64_t handle, Landweg weg) {
    auto land = documentland_bepalen(db, handle, weg);
    if (!land) return fout(land.error());
    if (!*land || (*land)->bron == Landbron::eigen) return gelukt();
    // Writes -1 when the chosen address has no country.
    return db.uitvoeren("UPDATE cards SET LandID = ?2 WHERE CardsHandle = ?1", handle, (*land)->land.land);
}

// Saves a whole document from its input and the recalculation: header, country, project, totals,
// lines, and on the first save the effects on other documents. The order matters:
// creditnota_boeken reads the stored total, so the totals come before it. The caller must roll
// back on an error, as earlier steps have then already been written.
Uitkomst<DocumentGeschreven> document_schrijven(Db& db, const DocumentOpslag& o, std::string_view door) {
    // The condition on IsVoorschotNota keeps these values off a document that is no advance
    // invoice, even when the recalculation carries them. Type 1 is an amount, 0 is not.
    if (o.doorrekening.voorschot) {
        const VoorschotData& v = *o.doorrekening.voorschot;
        if (auto r = db.uitvoeren(
                "UPDATE cards SET VoorschotType = ?2, VoorschotValue = ?3 WHERE CardsHandle = ?1 AND IsVoorschotNota = 1",
                o.handle, v.is_bedrag ? 1 : 0, v.waarde);
            !r)
            return fout(r.error());
    }

    const std::optional<std::string> verval = leeg_is_null(o.kop.vervaldatum);
    // With reverse-charged VAT the lines are shown without VAT, whatever the user chose.
    const bool incl = o.kop.regels_incl && !o.kop.verlegd;
    // One flag (?10) sets both the line prices and the unit price, so the two displays cannot
    // differ after a save. A discount that is negative, infinite or not a number is stored as 0:
    // -5 becomes 0.
    if (auto r = db.uitvoeren(
            "UPDATE cards SET CardDatum = ?2, VervalDatum = ?3, KenmerkOpdrachtgever = ?4, OrderNummer = ?5, "
            "VerkoperNaam = ?6, IntroTekst = ?7, AfsluitTekst = ?8, IsBtwVerlegd = ?9, IsShowCardLinesInclBTW = ?10, "
            "IsShowEenheidsprijsInclBTW = ?10, KortingOpTotaalBedrag = ?11, KortingOpTotaalBedragType = ?12, "
            "GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?13 WHERE CardsHandle = ?1",
            o.handle, o.kop.datum, verval, o.kop.kenmerk, o.kop.ordernummer, o.kop.verkoper, o.kop.intro, o.kop.afsluit, o.kop.verlegd,
            incl, std::isfinite(o.kop.factuurkorting) ? std::max(o.kop.factuurkorting, 0.0) : 0.0,
            o.kop.factuurkorting_is_bedrag ? 1 : 0, door);
        !r)
        return fout(r.error());
    // The country the recalculation worked with: the document's own, or for one stored without
    // a country its customer's.
    if (auto r = documentland_zetten(db, o.handle, Landweg::opslaan); !r) return fout(r.error());
    // No project in the input leaves the stored one alone; an id that is not in `projecten` is
    // stored as -1.
    if (o.kop.project_id) {
        if (auto r = db.uitvoeren("UPDATE cards SET ProjectID = IFNULL((SELECT ID FROM projecten WHERE ID = ?2), -1) "
                                  "WHERE CardsHandle = ?1",
                                  o.handle, *o.kop.project_id);
            !r)
            return fout(r.error());
    }
    const DocumentTotalen& tot = o.doorrekening.totalen;
    // When nothing was counted and there is no ordinary line, the totals already stored are kept
    // instead of being overwritten.
    if (tot.aantal > 0 || o.doorrekening.heeft_gewone_regel) {
        if (auto r = totalen_schrijven(db, o.handle, tot); !r) return fout(r.error());
    }

    DocumentGeschreven g;
    {
        // Stored lines that are missing from the input are the ones the user removed. New lines
        // have no key yet and play no part here.
        std::unordered_set<std::int64_t> houden;
        for (const auto& r : o.regels)
            if (r.unique_pk) houden.insert(*r.unique_pk);
        // The keys are collected first and deleted after the loop, so the table does not change
        // under the query that is reading it.
        std::vector<std::int64_t> wissen;
        auto s = db.prepare("SELECT UniquePK FROM cardlines WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, o.handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            if (!houden.contains(s->geheel(0))) wissen.push_back(s->geheel(0));
        }
        for (std::int64_t pk : wissen) {
            if (auto r = db.uitvoeren("DELETE FROM cardlines WHERE UniquePK = ?1 AND CardsHandle = ?2", pk, o.handle); !r)
                return fout(r.error());
            g.weg += db.wijzigingen();
        }
    }

    {
        // Both statements are prepared once and reused for the lines; which of the two runs
        // depends on whether the line has a key.
        auto bij = db.prepare(REGEL_BIJWERKEN);
        if (!bij) return fout(bij.error());
        auto nieuw = db.prepare(REGEL_INVOEGEN);
        if (!nieuw) return fout(nieuw.error());
        // Input line i and calculated line i belong together, so `doorrekening.regels` must have
        // at least as many entries as `regels`. The position becomes SortOrder, counted from 1:
        // moving a line in the list is enough to reorder it.
        for (std::size_t i = 0; i < o.regels.size(); ++i) {
            const RegelInvoer& in = o.regels[i];
            const RegelUitkomst& u = o.doorrekening.regels[i];
            const bool tk = in.tekst;
            Stmt& s = in.unique_pk ? *bij : *nieuw;
            // The statement may still stand at the end of an earlier line; SQLite refuses new
            // values until it is reset.
            s.opnieuw();
            s.bind(1, in.unique_pk).bind(2, o.handle).bind(3, static_cast<std::int64_t>(i + 1));
            // A text line gets the fixed code 16, and zero for its percentages, quantity and
            // prices, regardless of what the recalculation holds for it.
            s.bind(4, tk ? std::int64_t{16} : u.btw_code);
            // Zero and negative ids mean "no product" and are bound as NULL.
            if (in.product_id && *in.product_id > 0) s.bind(5, *in.product_id);
            else s.bind(5, nullptr);
            // The user's line discount is held between 0 and 100, so 120 is stored as 100. The
            // calculated discount next to it is stored as it comes.
            s.bind(6, tk ? 0.0 : u.pct).bind(7, tk ? 0.0 : std::clamp(u.user_korting, 0.0, 100.0));
            s.bind(8, tk ? 0.0 : u.berekende_korting).bind(9, leeg_is_null(in.datum_levering));
            s.bind(10, in.omschrijving).bind(11, in.aantekening).bind(12, in.product_code).bind(13, in.eenheid);
            s.bind(14, in.product_groep).bind(15, tk ? 0.0 : u.hoeveelheid).bind(16, tk ? 0.0 : u.eenheid_excl);
            s.bind(17, tk ? 0.0 : u.kost_excl).bind(18, tk ? 0.0 : u.kost_incl);
            // The four line totals are taken from the recalculation for text lines too, without
            // the zeroing used above.
            s.bind(19, u.excl_zk).bind(20, u.incl_zk).bind(21, u.excl).bind(22, u.incl);
            s.bind(23, in.is_dienst).bind(24, in.is_export).bind(25, in.is_korting_regel).bind(26, in.tekst);
            s.bind(27, in.hide_on_print).bind(28, in.is_geleverd);
            // The message counts lines from 1, as SortOrder does, so the user can find the line.
            if (auto r = s.uitvoeren(); !r)
                return fout(tekst_format(REGEL_OPSLAAN, {{"n", std::to_string(i + 1)}, {"e", r.error()}}));
        }
    }

    // Only the first save changes the source. This statement touches quotes and order
    // confirmations (CardType 1 and 4): the source gets 15 when an order confirmation was made
    // from it, else 14. A quote turned into an invoice thus gets 14.
    if (o.in_de_maak && o.uit_offerte) {
        if (auto r = db.uitvoeren(
                "UPDATE cards SET CardStatus = CASE WHEN (SELECT CardType FROM cards WHERE CardsHandle = ?5) = ?6 THEN 15 "
                "ELSE ?2 END, GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?3 WHERE CardsHandle = ?1 AND "
                "CardType IN (?4, ?6)",
                *o.uit_offerte, 14, door, 1, o.handle, 4);
            !r)
            return fout(r.error());
        // Runs for every source, but its own condition limits it to drafts, so of the two updates
        // at most one changes a row.
        if (auto r = brondocument_status(db, *o.uit_offerte, o.handle, door); !r) return fout(r.error());
    }
    // Only for the first save: booking again on a later save would credit the invoice twice. A
    // refusal ends the save with an error.
    if (o.in_de_maak) {
        auto c = creditnota_boeken(db, o.handle);
        if (!c) return fout(c.error());
        g.credit_van = *c;
        // Runs after the lines are stored; what it finds is passed to the caller in
        // `eindnota_van`.
        auto v = verrekende_voorschotnota(db, o.handle);
        if (!v) return fout(v.error());
        g.eindnota_van = *v;
    }
    // Being listed in `cardsindemaak` is what marks a document as unsaved for the checks and the
    // draft summary. Removing it is the last step, so the document counts as saved only when the
    // rest has succeeded. On later saves there is no row and this does nothing.
    if (auto r = db.uitvoeren("DELETE FROM cardsindemaak WHERE CardsHandle = ?1", o.handle); !r) return fout(r.error());
    return g;
}

// Updates a source that is a draft and leaves other kinds alone. The new document's kind, read
// from its row, decides: an invoice gives the draft 14, a quote or order confirmation gives it 2.
// In both cases it no longer has the status 8 by which open drafts are counted.
Uitkomst<void> brondocument_status(Db& db, std::int64_t bron, std::int64_t nieuw, std::string_view gebruiker) {
    return db.uitvoeren(
        "UPDATE cards SET CardStatus = CASE (SELECT n.CardType FROM cards n WHERE n.CardsHandle = ?2) WHEN ?4 THEN ?5 "
        "ELSE ?6 END, GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?3 WHERE CardsHandle = ?1 AND "
        "CardType = ?7",
        bron, nieuw, gebruiker, 0, 14, 2, 3);
}

// Sets the bare status: no test of the kind and no trace of who changed it. creditnota_boeken uses
// it to mark an invoice as credited.
Uitkomst<void> document_status_zetten(Db& db, std::int64_t handle, std::int64_t status) {
    return db.uitvoeren("UPDATE cards SET CardStatus = ?2 WHERE CardsHandle = ?1", handle, status);
}

// Also records time and user, and tests the kind. A handle of another kind changes no row and is
// still reported as success.
Uitkomst<void> status_wijzigen(Db& db, std::int64_t handle, std::int64_t soort, std::int64_t status,
                               std::string_view door) {
    return db.uitvoeren("UPDATE cards SET CardStatus = ?2, GewijzigdOp = datetime('now', 'localtime'), "
                        "GewijzigdDoor = ?3 WHERE CardsHandle = ?1 AND CardType = ?4",
                        handle, status, door, soort);
}

Uitkomst<std::int64_t> cardlines_kopieren(Db& db, std::int64_t bron, std::int64_t doel, Regelfilter filter) {
    // The names come from the file's own catalogue and stand in the statement only quoted.
    auto namen = kolommenlijst(db, "cardlines", {});
    if (!namen) return fout(namen.error());
    // For MinderingLeeg the deduction columns are left out of the list, so the copied lines get
    // the column defaults there. Otherwise they are copied with the rest, without the key columns.
    const auto kolommen =
        filter == Regelfilter::MinderingLeeg ? kolommen_zonder_mindering(*namen) : sleutelkolommen_weglaten(*namen);
    const std::string lijst = kolommen_gequoot(kolommen);
    // The condition is added only when the file's table has the deduction columns; without them
    // the statement would name an unknown column and fail.
    const bool zonder = filter == Regelfilter::ZonderMindering && kolom_mindering_aanwezig(kolommen);
    // The same list fills both the insert and the select, so values and columns match by position.
    // The ORDER BY makes the new lines arise in the order of the old ones, with the old key
    // deciding between equal SortOrder values.
    if (auto r = db.uitvoeren(fmt::format("INSERT INTO cardlines (CardsHandle, {0}) SELECT ?1, {0} FROM cardlines WHERE "
                                          "CardsHandle = ?2{1} ORDER BY SortOrder, UniquePK",
                                          lijst, zonder ? " AND CardsHandleInMindering IS NULL" : ""),
                              doel, bron);
        !r)
        return fout(r.error());
    // The number of lines copied; 0 for a source without lines is no error.
    return db.wijzigingen();
}

// Copies in two parts: first what suits any customer, such as texts, discount and display choices,
// then what belongs to one customer. Language, currency, rate and project are not copied, so the
// copy keeps those of its customer.
Uitkomst<void> kop_kopieren(Db& db, std::int64_t bron, std::int64_t doel, bool zelfde_klant) {
    if (auto r = db.uitvoeren(
            "UPDATE cards SET IntroTekst = b.IntroTekst, AfsluitTekst = b.AfsluitTekst, VerkoperNaam = b.VerkoperNaam, "
            "KortingOpTotaalBedrag = b.KortingOpTotaalBedrag, KortingOpTotaalBedragType = b.KortingOpTotaalBedragType, "
            "IsShowCardLinesInclBTW = b.IsShowCardLinesInclBTW, IsShowEenheidsprijsInclBTW = "
            "b.IsShowEenheidsprijsInclBTW, VrijeTekst1 = b.VrijeTekst1, VrijeTekst2 = b.VrijeTekst2, VrijeTekst3 = "
            "b.VrijeTekst3, VrijeTekst4 = b.VrijeTekst4, VrijeTekst5 = b.VrijeTekst5 FROM (SELECT * FROM cards WHERE "
            "CardsHandle = ?2) b WHERE cards.CardsHandle = ?1",
            doel, bron);
        !r)
        return r;
    // For another customer the reference, order number, reverse charge and location stay as
    // document_invoegen made them. The location in particular would point to an address of the
    // wrong customer.
    if (!zelfde_klant) return {};
    if (auto r = db.uitvoeren(
            "UPDATE cards SET KenmerkOpdrachtgever = b.KenmerkOpdrachtgever, OrderNummer = b.OrderNummer, IsBtwVerlegd = "
            "b.IsBtwVerlegd, LocatieID = b.LocatieID FROM (SELECT * FROM cards WHERE CardsHandle = ?2) b WHERE "
            "cards.CardsHandle = ?1",
            doel, bron);
        !r)
        return r;
    // The copied location can have another country than the address used when the row was
    // inserted, so the country is chosen again.
    return documentland_zetten(db, doel, Landweg::maken);
}

// The two absolute columns hold the sums of the lines: Netto without VAT, Bruto with VAT.
// creditnota_schrijven negates the same eight columns, so a total added here has to be added
// there.
Uitkomst<void> totalen_schrijven(Db& db, std::int64_t handle, const DocumentTotalen& t) {
    return db.uitvoeren(
        "UPDATE cards SET TotaalBedragExclBTW = ?2, TotaalBedragInclBTW = ?3, TotaalExclBTWZonderKorting = ?4, "
        "TotaalInclBTWZonderKorting = ?5, TotaalAbsoluteNetto = ?6, TotaalAbsoluteBruto = ?7, "
        "TotaalKostPrijsExclBTW = ?8, TotaalKostPrijsInclBTW = ?9 WHERE CardsHandle = ?1",
        handle, t.excl, t.incl, t.excl_zk, t.incl_zk, t.regelsom_excl, t.regelsom_incl, t.kost_excl, t.kost_incl);
}

Uitkomst<std::pair<std::int64_t, std::int64_t>> creditnota_schrijven(Db& db, std::int64_t factuur, const CreditKop& k) {
    // The copy runs over whatever columns the file's `cards` has, so nothing of the invoice is lost.
    auto kolommen = kolommenlijst(db, "cards", {"CardsHandle"});
    if (!kolommen) return fout(kolommen.error());
    std::string expressies;
    // One expression for each column of the list, in the same order; the insert and select lists
    // must stay equal in length. The new MasterID enters here.
    for (const auto& e : masterid_kolommen(*kolommen, k.master)) expressies += (expressies.empty() ? "" : ", ") + e;
    if (auto r = db.uitvoeren(fmt::format("INSERT INTO cards ({}) SELECT {} FROM cards WHERE CardsHandle = ?1",
                                          kolommen_gequoot(*kolommen), expressies),
                              factuur);
        !r)
        return fout(r.error());
    // Must be read before the lines are copied, as inserting those changes the last id.
    const std::int64_t credit = db.laatste_id();
    // Starts from an exact copy and resets what may not carry over: links to a quote or advance,
    // reminders, the schedule and the web-shop order. The due date equals the date. The totals
    // read their old values on the right-hand side, so 121.00 becomes -121.00. Status 4 with the
    // link in CardsHandleToOrigineel is what later identifies the row as a credit note.
    if (auto r = db.uitvoeren(
            "UPDATE cards SET CardID = ?2, FullCardID = ?3, CardDatum = ?4, VervalDatum = ?4, CardStatus = ?5, "
            "OriginalCardID = ?6, CardsHandleToOrigineel = ?7, CardsHandleToOfferte = NULL, CardsHandleToVoorschot = NULL, "
            "CardsHandleIfFailure = -1, HerinneringSeverity = 0, IsShowHerinnering = 0, IsIngeplandRecord = 0, "
            "IngeplandVanDatum = NULL, IngeplandTotDatum = NULL, IngeplandInterval = 0, IngeplandReferentie = '', "
            "WooOrderID = -1, CalenderResourceID = '', TotaalBedragExclBTW = -TotaalBedragExclBTW, "
            "TotaalBedragInclBTW = -TotaalBedragInclBTW, TotaalExclBTWZonderKorting = -TotaalExclBTWZonderKorting, "
            "TotaalInclBTWZonderKorting = -TotaalInclBTWZonderKorting, TotaalAbsoluteBruto = -TotaalAbsoluteBruto, "
            "TotaalAbsoluteNetto = -TotaalAbsoluteNetto, TotaalKostPrijsExclBTW = -TotaalKostPrijsExclBTW, "
            "TotaalKostPrijsInclBTW = -TotaalKostPrijsInclBTW, GewijzigdOp = datetime('now', 'localtime'), "
            "GewijzigdDoor = ?8 WHERE CardsHandle = ?1",
            credit, k.nummer, k.volledig, k.vandaag, 4, k.origineel_nummer, factuur, k.door);
        !r)
        return fout(r.error());
    // The invoice's country, copied with its row: the credit note stands in the invoice's box.
    if (auto r = documentland_zetten(db, credit, Landweg::crediteren); !r) return fout(r.error());

    auto regels = cardlines_kopieren(db, factuur, credit);
    if (!regels) return fout(regels.error());
    // The quantity and totals change sign, the unit price does not: 3 at 10.00 is 30.00 and
    // becomes -3 at 10.00, -30.00. Negating the price as well would make a recalculated line
    // positive again.
    if (auto r = db.uitvoeren(
            "UPDATE cardlines SET Hoeveelheid = -Hoeveelheid, KostPrijsExclBTW = -KostPrijsExclBTW, "
            "KostPrijsInclBTW = -KostPrijsInclBTW, TotaalPrijsExclBTW = -TotaalPrijsExclBTW, "
            "TotaalPrijsInclBTW = -TotaalPrijsInclBTW, TotaalPrijsExclBTWzonderKorting = "
            "-TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting = -TotaalPrijsInclBTWzonderKorting "
            "WHERE CardsHandle = ?1",
            credit);
        !r)
        return fout(r.error());
    return std::pair{credit, *regels};
}

// Takes over the whole header, including what kop_kopieren leaves out, because the customer stays
// the same. The values replace those nieuw_document took from the customer. CardsHandleToOfferte
// is set to the draft, and takes it out of the open drafts once the new document is saved.
Uitkomst<void> conceptkop_overnemen(Db& db, std::int64_t nieuw, std::int64_t ontwerp) {
    if (auto r = db.uitvoeren(
            "UPDATE cards SET KenmerkOpdrachtgever = b.KenmerkOpdrachtgever, OrderNummer = b.OrderNummer, "
            "KortingOpTotaalBedrag = b.KortingOpTotaalBedrag, KortingOpTotaalBedragType = b.KortingOpTotaalBedragType, "
            "IntroTekst = b.IntroTekst, AfsluitTekst = b.AfsluitTekst, LocatieID = b.LocatieID, VerkoperNaam = "
            "b.VerkoperNaam, IsBtwVerlegd = b.IsBtwVerlegd, IsShowCardLinesInclBTW = b.IsShowCardLinesInclBTW, "
            "IsShowEenheidsprijsInclBTW = b.IsShowEenheidsprijsInclBTW, LanguageID = b.LanguageID, Valuta = b.Valuta, "
            "ValutaKoers = b.ValutaKoers, ProjectID = b.ProjectID, VrijeTekst1 = b.VrijeTekst1, VrijeTekst2 = "
            "b.VrijeTekst2, VrijeTekst3 = b.VrijeTekst3, VrijeTekst4 = b.VrijeTekst4, VrijeTekst5 = b.VrijeTekst5, "
            "CardsHandleToOfferte = ?2 FROM (SELECT * FROM cards WHERE CardsHandle = ?2) b WHERE cards.CardsHandle = ?1", nieuw, ontwerp);
        !r)
        return r;
    // The location was just replaced, so the country is derived again from the new one.
    return documentland_zetten(db, nieuw, Landweg::maken);
}

// Clears the links of documents made from the draft, then removes the lines and finally the
// header. The kind is tested only at the header, so the caller has to check it beforehand and roll
// back when the count is not 1, as concept_verwijderen does.
Uitkomst<std::int64_t> concept_wissen(Db& db, std::int64_t ontwerp) {
    if (auto r = db.uitvoeren("UPDATE cards SET CardsHandleToOfferte = NULL WHERE CardsHandleToOfferte = ?1", ontwerp); !r)
        return fout(r.error());
    if (auto r = db.uitvoeren("DELETE FROM cardlines WHERE CardsHandle = ?1", ontwerp); !r) return fout(r.error());
    return gewijzigd(db, "DELETE FROM cards WHERE CardsHandle = ?1 AND CardType = 3", ontwerp);
}

// Writes the values it is given instead of reading them from the source, so the caller can adapt
// them first. Of `bron` only the handle is stored, as the link back.
Uitkomst<void> offertekop_zetten(Db& db, std::int64_t nieuw, std::int64_t bron, std::string_view kenmerk, double korting,
                                 std::int64_t korting_type, std::string_view intro, std::string_view afsluit) {
    return db.uitvoeren("UPDATE cards SET KenmerkOpdrachtgever = ?2, KortingOpTotaalBedrag = ?3, "
                        "KortingOpTotaalBedragType = ?4, IntroTekst = ?5, AfsluitTekst = ?6, CardsHandleToOfferte = "
                        "?7 WHERE CardsHandle = ?1",
                        nieuw, kenmerk, korting, korting_type, intro, afsluit, bron);
}

// The advance invoice points to itself in CardsHandleToVoorschot. SQLite evaluates the right-hand
// sides on the old row, so the type is judged by the old value: type 1 with value 0 becomes type 0
// with 50, while type 1 with 250 stays as it is.
Uitkomst<void> voorschotnota_markeren(Db& db, std::int64_t handle) {
    return db.uitvoeren(
            "UPDATE cards SET IsVoorschotNota = 1, IsEindNota = 0, CardsHandleToVoorschot = CardsHandle, "
            "VoorschotType = CASE WHEN IFNULL(VoorschotValue, 0) > 0 AND VoorschotType = 1 THEN 1 ELSE 0 END, "
            "VoorschotValue = CASE WHEN IFNULL(VoorschotValue, 0) > 0 THEN VoorschotValue ELSE 50 END WHERE "
            "CardsHandle = ?1", handle);
}

// Copies the advance invoice's header, including language, currency and location, and sets the
// flags to final invoice. The advance value is cleared, so the new document does not ask for an
// advance itself, and the link in CardsHandleToVoorschot is left empty here.
Uitkomst<void> eindnotakop_van_voorschot(Db& db, std::int64_t nieuw, std::int64_t voorschot) {
    if (auto r = db.uitvoeren(
            "UPDATE cards SET IntroTekst = b.IntroTekst, AfsluitTekst = b.AfsluitTekst, VerkoperNaam = b.VerkoperNaam, "
            "KortingOpTotaalBedrag = b.KortingOpTotaalBedrag, KortingOpTotaalBedragType = b.KortingOpTotaalBedragType, "
            "IsShowCardLinesInclBTW = b.IsShowCardLinesInclBTW, IsShowEenheidsprijsInclBTW = "
            "b.IsShowEenheidsprijsInclBTW, VrijeTekst1 = b.VrijeTekst1, VrijeTekst2 = b.VrijeTekst2, VrijeTekst3 = "
            "b.VrijeTekst3, VrijeTekst4 = b.VrijeTekst4, VrijeTekst5 = b.VrijeTekst5, KenmerkOpdrachtgever = "
            "b.KenmerkOpdrachtgever, OrderNummer = b.OrderNummer, IsBtwVerlegd = b.IsBtwVerlegd, LocatieID = "
            "b.LocatieID, LanguageID = b.LanguageID, Valuta = b.Valuta, ValutaKoers = b.ValutaKoers, ProjectID = "
            "b.ProjectID, IsEindNota = 1, IsVoorschotNota = 0, CardsHandleToVoorschot = NULL, VoorschotValue = 0 "
            "FROM (SELECT * FROM cards WHERE CardsHandle = ?2) b WHERE cards.CardsHandle = ?1", nieuw, voorschot);
        !r)
        return r;
    // Follows the copied location, not the country stored on the advance invoice.
    return documentland_zetten(db, nieuw, Landweg::maken);
}

// Removes the lines and the registration before the header they refer to, and stops at the first
// error. It does not test whether the document is in creation: the caller must pass only such a
// handle.
Uitkomst<void> onaf_document_verwijderen(Db& db, std::int64_t handle) {
    for (const char* sql : {"DELETE FROM cardlines WHERE CardsHandle = ?1", "DELETE FROM cardsindemaak WHERE CardsHandle = ?1",
                            "DELETE FROM cards WHERE CardsHandle = ?1"})
        if (auto r = db.uitvoeren(sql, handle); !r) return r;
    return gelukt();
}

// Sets a fully credited invoice back to status 0; with any other status nothing happens and no
// error is given. A credit note has status 4 too, so the handle must be the invoice's. Payment
// rows of part credits are not touched.
Uitkomst<void> creditering_terugdraaien(Db& db, std::int64_t factuur, std::string_view door) {
    return db.uitvoeren("UPDATE cards SET CardStatus = 0, GewijzigdOp = datetime('now', 'localtime'), "
                        "GewijzigdDoor = ?2 WHERE CardsHandle = ?1 AND CardStatus = ?3",
                        factuur, door, 4);
}

// Gives the number of headers deleted: 0 when the handle is no invoice. The lines are deleted
// before the kind is tested, so on 0 the caller must roll back to keep them.
Uitkomst<std::int64_t> factuur_verwijderen(Db& db, std::int64_t handle) {
    if (auto r = db.uitvoeren("DELETE FROM cardlines WHERE CardsHandle = ?1", handle); !r) return fout(r.error());
    return gewijzigd(db, fmt::format("DELETE FROM cards WHERE CardsHandle = ?1 AND CardType = {}", 0), handle);
}

// Adds a single line with quantity 1 and no discount; that is why ?7 and ?8 each fill both the
// total with and the total without discount. CardsHandleInMindering ties the line to the document
// it deducts, and is what the ZonderMindering filter of cardlines_kopieren tests.
Uitkomst<void> termijnregel_invoegen(Db& db, const Termijnregel& r) {
    return db.uitvoeren(
        "INSERT INTO cardlines (CardsHandle, SortOrder, BtwCode, EenheidsBtwPercentage, Omschrijving, Hoeveelheid, "
        "EenheidsPrijsExclBTW, TotaalPrijsExclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTWzonderKorting, "
        "TotaalPrijsInclBTW, IsDienst, IsExport, CardsHandleInMindering, UserRegelKortingPercentage, "
        "CalculatedRegelKortingsPercentage, KostPrijsExclBTW, KostPrijsInclBTW, Aantekening, ProductCode, Eenheid, "
        "ProductGroep, IsKortingRegel, IsTextRegel, HideOnPrint, IsGeleverd, CardLineType, AangemaaktOp) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 1, ?6, ?7, ?7, ?8, ?8, ?9, ?10, ?11, 0, 0, 0, 0, '', '', '', '', 0, 0, 0, 0, 0, "
        "datetime('now', 'localtime'))",
        r.cards_handle, r.sort_order, r.btw_code, r.pct, r.omschrijving, r.prijs_excl, r.excl, r.incl, r.dienst,
        r.export_, r.in_mindering);
}

Uitkomst<bool> herinnering_boeken(Db& db, std::int64_t handle, std::int64_t stap, bool via_email,
                                  std::string_view omschrijving, std::string_view datum, std::string_view door) {
    // The status follows from the step by adding 9: step 1 gives status 10, step 2 gives 11. A
    // missing or non-positive language is set to 1 at the same time.
    if (auto u = db.uitvoeren(
            "UPDATE cards SET IsShowHerinnering = 1, HerinneringSeverity = ?2, CardStatus = ?3, "
            "IsIncludedOrgCardHerinnering = ?4, LanguageID = CASE WHEN IFNULL(LanguageID, 0) <= 0 THEN 1 ELSE "
            "LanguageID END WHERE CardsHandle = ?1 AND CardType = 0",
            handle, stap, stap + 9, via_email);
        !u)
        return fout(u.error());
    // No invoice with this handle: false is returned, not an error, and nothing is logged.
    if (db.wijzigingen() == 0) return false;
    // The step also serves as the log category. LoginUserID is the lowest user id, or 0 without
    // users, so the person who acted is found in `Door`, not there.
    if (auto u = db.uitvoeren(
            "INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo, Door) "
            "VALUES (?1, IFNULL((SELECT MIN(LoginUserID) FROM loginusers), 0), ?2, julianday('now', 'localtime') - "
            "2415018.5, ?3, ?4, ?5)",
            handle, stap, omschrijving, datum, tekens_afkappen(door, 200));
        !u)
        return fout(u.error());
    return true;
}

// The documents keep their stored country: a later save leaves a known one alone, so losing the
// address does not change it.
Uitkomst<void> locatie_loskoppelen(Db& db, std::int64_t locatie_id) {
    return db.uitvoeren("UPDATE cards SET LocatieID = NULL WHERE LocatieID = ?1", locatie_id);
}

Uitkomst<void> actie_loggen(Db& db, std::int64_t cards_handle, std::int64_t categorie, std::string_view omschrijving,
                            std::string_view extra_info, std::string_view door) {
    // Whitespace is tidied before the cut, so it does not use up the limits of 250, 10 and 200
    // characters.
    const std::string o = tekens_afkappen(witruimte_bijknippen(omschrijving), 250);
    const std::string e = tekens_afkappen(witruimte_bijknippen(extra_info), 10);
    const std::string d = tekens_afkappen(witruimte_bijknippen(door), 200);
    auto r = db.uitvoeren(
        "INSERT INTO cardactionlog (CardsHandle, LoginUserID, Category, EventDate, Omschrijving, ExtraInfo, Door) "
        "VALUES (?1, IFNULL((SELECT MIN(LoginUserID) FROM loginusers), 0), ?2, "
        "julianday('now', 'localtime') - 2415018.5, ?3, ?4, ?5)",
        cards_handle, categorie, o, e, d);
    if (!r) return r;
    // Only these categories can change the output summary; others skip the update. A category
    // added to uitvoer_naar_sql has to be added here as well, or its label appears only after
    // another output action.
    if (categorie == ACTIE_AFGEDRUKT || categorie == ACTIE_PDF || categorie == ACTIE_EMAIL || categorie == ACTIE_PEPPOL) {
        // Built once, on first use; the handle is the only part that varies and is bound.
        static const std::string sql =
            "UPDATE cards SET UitvoerNaar = " + uitvoer_naar_sql("cards.CardsHandle") + " WHERE CardsHandle = ?1";
        // Comes after the insert because the summary is derived from the log, including the row
        // just added. It is rebuilt in full, so printing twice still gives "Print" once.
        return db.uitvoeren(sql, cards_handle);
    }
    return gelukt();
}

// Puts the current report settings on all documents in one UPDATE without a WHERE, replacing
// choices made per document.
Uitkomst<std::int64_t> documentopties_toepassen(Db& db) {
    std::string sql = "UPDATE cards SET ";
    bool eerste = true;
    for (const auto& d : DOCUMENTOPTIES) {
        if (!d.per_document) continue;
        if (!eerste) sql += ", ";
        eerste = false;
        std::string k(d.kolom);
        // The option has the same column name in `cards` and `reportsettings`. The default from
        // the options table is used when there is no settings row or its value is NULL.
        sql += k + " = IFNULL((SELECT r." + k + " FROM reportsettings r LIMIT 1), " + std::to_string(d.standaard) + ")";
    }
    if (auto u = db.exec(sql); !u) return fout(u.error());
    // SQLite also counts rows whose values stay the same, so this is the number of documents, not
    // of real differences.
    return std::int64_t{db.wijzigingen()};
}

}  // namespace vz
