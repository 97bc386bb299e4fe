/*
 * Builds a new sales document from a customer, a kind and an optional company, and keeps the
 * register that ties an unfinished document to the session making it. nieuw_document gathers the
 * customer's payment term, the company with its prefix and the dates, has a number chosen from
 * them and inserts the row; nieuw_document_maken wraps that and the registration in one
 * transaction. The functions share no state except the database behind the connection they are
 * given, and a database error travels up unchanged through their results. The rest are lookups:
 * who is still making a document, which columns a table has, and how advance and final invoices
 * point to each other.
 */
#include "verkoop/factuur_nieuw.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "db/hulp.h"
#include "kern/taal.h"
#include "verkoop/documentopslag.h"
#include "verkoop/nummering.h"

namespace vz {

namespace {

constexpr Drietal ALLEEN_DEZE_SOORTEN{
    "Alleen een nieuwe factuur, offerte, concept of orderbevestiging kan hier.",
    "Only a new invoice, quote, draft or order confirmation is possible here.",
    "Hier ist nur eine neue Rechnung, ein Angebot, ein Entwurf oder eine Auftragsbestätigung möglich."};
constexpr Drietal KIES_KLANT{"Kies eerst een klant.", "Select a customer first.", "Wählen Sie zuerst einen Kunden."};
constexpr Drietal BEDRIJF_WEG{"Dat bedrijf bestaat niet (meer).", "That company no longer exists.",
                              "Diese Firma gibt es nicht (mehr)."};
constexpr Drietal KIES_BEDRIJF{"Kies voor welk bedrijf het document is.", "Select the company this document is for.",
                               "Wählen Sie, für welche Firma das Dokument ist."};

// A query without a row gives 0, which the caller cannot tell from a stored 0. The statements used
// here are aggregates or EXISTS, which give a row even on an empty table. The parameter is bound
// only when there is one, so the SQL must contain ?1 exactly when p is given.
Uitkomst<std::int64_t> een_getal(Db& db, std::string_view sql, std::optional<std::int64_t> p = std::nullopt) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    if (p) s->bind(1, *p);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return 0;
    return s->geheel(0);
}

}  // namespace

Uitkomst<std::string> vandaag_factuur_nieuw(Db& db) {
    auto s = db.prepare("SELECT date('now', 'localtime')");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return s->tekst(0);
}

// SQLite keeps 'now' fixed within one step of a statement, so the two dates cannot fall on either
// side of midnight. With "+14 days" on 2024-01-20 the result is 2024-01-20 and 2024-02-03.
Uitkomst<DatumsEnVolgnummer> datums_en_volgnummer(Db& db, std::string_view modificator) {
    auto s = db.prepare("SELECT date('now', 'localtime'), date('now', 'localtime', ?1), abs(random()) % 10000");
    if (!s) return fout(s.error());
    s->bind(1, modificator);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return DatumsEnVolgnummer{s->tekst(0), s->tekst(1), s->geheel(2)};
}

// An empty table gives 1, a highest MasterID of 41 gives 42. Nothing is reserved: a second call
// before the insert returns the same number, so reading and inserting belong in one transaction.
Uitkomst<std::int64_t> volgend_masterid(Db& db) { return een_getal(db, "SELECT IFNULL(MAX(MasterID), 0) + 1 FROM cards"); }

// The input is checked before anything is written: kind, customer and company are refused first,
// then dates and numbers are worked out, and document_invoegen comes last but for the default
// texts. A refusal is a message in the language of the request, ready to show.
Uitkomst<Json> nieuw_document(Db& db, std::int64_t klant, std::uint64_t soort, std::optional<std::int64_t> bedrijf,
                              std::string_view door) {
    // The kind is unsigned, so these two tests leave exactly 0, 1, 3 and 4.
    if (soort > 4 || soort == 2) return fout(std::string(tekst(ALLEEN_DEZE_SOORTEN)));

    std::int64_t termijn = 0;
    std::optional<std::string> geboortedatum;
    {
        // The extra KlantID >= 1 keeps out a row with id 0 or lower even if the table has one; the
        // user is then asked to choose a customer. A payment term that is NULL counts as 0 days,
        // which makes the due date today.
        auto s = db.prepare("SELECT IFNULL(BetalingsTermijn, 0), GeboorteDatum FROM klanten WHERE KlantID = ?1 AND KlantID >= 1");
        if (!s) return fout(s.error());
        s->bind(1, klant);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(std::string(tekst(KIES_KLANT)));
        termijn = s->geheel(0);
        geboortedatum = s->tekst_optie(1);
    }

    auto aantal = een_getal(db, "SELECT COUNT(*) FROM company");
    if (!aantal) return fout(aantal.error());
    std::optional<std::int64_t> gekozen;
    if (bedrijf) {
        // EXISTS gives 0 or 1, so 0 here means that the company is gone and not that the query
        // found no row.
        auto er = een_getal(db, "SELECT EXISTS (SELECT 1 FROM company WHERE CompanyID = ?1)", *bedrijf);
        if (!er) return fout(er.error());
        if (*er == 0) return fout(std::string(tekst(BEDRIJF_WEG)));
        gekozen = bedrijf;
    } else if (*aantal > 1) {
        return fout(std::string(tekst(KIES_BEDRIJF)));
    } else {
        // Reached with at most one company. MIN over an empty table still gives a row, holding
        // NULL, so gekozen then stays without a value and the document gets no company.
        auto s = db.prepare("SELECT MIN(CompanyID) FROM company");
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) gekozen = s->geheel_optie(0);
    }

    // Stays empty when there is no company; the number is then chosen without a company prefix.
    std::string voorvoegsel;
    if (gekozen) {
        auto s = db.prepare("SELECT IFNULL(CompanyCardIdPrefix, '') FROM company WHERE CompanyID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, *gekozen);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) voorvoegsel = s->tekst(0);
    }

    // The + in the format writes the sign for positive terms too, as SQLite's date modifiers are
    // usually written: 14 becomes "+14 days", 0 becomes "+0 days" and -7 becomes "-7 days".
    auto d = datums_en_volgnummer(db, fmt::format("{:+} days", termijn));
    if (!d) return fout(d.error());
    std::int32_t jaar = 0;
    {
        const std::string& v = d->vandaag;
        // Reads the year from the first four characters, 2024 from "2024-05-17". The min keeps the
        // range inside a shorter text, and the test on p demands that all four characters were
        // used, so "202-" fails instead of giving year 202.
        auto [p, ec] = std::from_chars(v.data(), v.data() + std::min<std::size_t>(v.size(), 4), jaar);
        if (ec != std::errc{} || v.size() < 4 || p != v.data() + 4) return fout(std::string("datum"));
    }

    auto ni = nummering_instellingen(db);
    if (!ni) return fout(ni.error());
    auto gekozen_nr = documentnummer_kiezen(db, *ni, soort, gekozen, jaar, d->vandaag, geboortedatum, voorvoegsel,
                                            d->willekeurig);
    if (!gekozen_nr) return fout(gekozen_nr.error());
    const auto& [nr, volledig] = *gekozen_nr;
    auto master = volgend_masterid(db);
    if (!master) return fout(master.error());

    // The starting status follows from the kind: 1 gets 2, 3 gets 8, and 0 and 4 get 0.
    const std::int64_t status = soort == 1 ? 2 : soort == 3 ? 8 : 0;
    auto handle = document_invoegen(db, NieuwDocument{*master, gekozen, d->vandaag, d->verval, nr, volledig, door, klant,
                                                      static_cast<std::int64_t>(soort), status});
    if (!handle) return fout(handle.error());
    // Empty texts are no reason to lose the document: a failure here is ignored.
    (void)taalteksten_zetten(db, *handle);
    return Json{{"cardsHandle", *handle}, {"fullCardId", volledig}, {"klantId", klant}};
}

// The row written here is what onaf_document_sessie looks up later. The database sets the starting
// time itself, in local time.
Uitkomst<void> onaf_document_registreren(Db& db, std::int64_t handle, std::string_view sessie,
                                         std::optional<std::int64_t> uit_offerte) {
    return db.uitvoeren(
        "INSERT INTO cardsindemaak (CardsHandle, Sessie, UitOfferte, Begonnen) VALUES (?1, ?2, ?3, "
        "datetime('now', 'localtime'))",
        handle, sessie, uit_offerte);
}

Uitkomst<Json> nieuw_document_maken(Db& db, std::int64_t klant, std::uint64_t soort, std::optional<std::int64_t> bedrijf,
                                    std::string_view door, std::string_view sessie) {
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto doc = nieuw_document(db, klant, soort, bedrijf, door);
    if (!doc) return fout(doc.error());
    // The handle is taken from the answer of nieuw_document, so the key cardsHandle must keep its
    // name and stay an integer there. A failed registration returns before the commit, and the new
    // document goes with it.
    if (auto r = onaf_document_registreren(db, (*doc)["cardsHandle"].get<std::int64_t>(), sessie, std::nullopt); !r)
        return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());
    return doc;
}

// The result has two layers: a failure is a database error, while a success without a value means
// that no session is registered for this document.
Uitkomst<std::optional<std::string>> onaf_document_sessie(Db& db, std::int64_t handle) {
    auto s = db.prepare("SELECT Sessie FROM cardsindemaak WHERE CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::string>{};
    return std::optional<std::string>{s->tekst(0)};
}

Uitkomst<void> document_nog_in_aanmaak(Db& db, std::int64_t handle, std::string_view sessie) {
    static constexpr Drietal ANDERE_COMPUTER{
        "Dit document wordt op een andere computer nog gemaakt en is nog niet opgeslagen. Versturen kan pas als het "
        "daar is opgeslagen.",
        "This document is still being created on another computer and has not been saved yet. Sending is possible "
        "once it has been saved there.",
        "Dieses Dokument wird auf einem anderen Computer noch erstellt und ist noch nicht gespeichert. Senden ist erst "
        "möglich, wenn es dort gespeichert wurde."};
    auto maker = onaf_document_sessie(db, handle);
    if (!maker) return fout(maker.error());
    // The first star opens the result, the second the optional. Without a registered session the
    // comparison is skipped and sending may go on.
    if (*maker && **maker != sessie) return fout(std::string(tekst(ANDERE_COMPUTER)));
    return gelukt();
}

std::vector<std::string> sleutelkolommen_weglaten(const std::vector<std::string>& namen) {
    std::vector<std::string> uit;
    for (const auto& n : namen)
        if (n != "CardsHandle" && n != "UniquePK") uit.push_back(n);
    return uit;
}

Uitkomst<std::vector<std::string>> kolommenlijst(Db& db, std::string_view tabel,
                                                 const std::vector<std::string>& weglaten) {
    auto s = db.prepare("SELECT name FROM pragma_table_info(?1)");
    if (!s) return fout(s.error());
    s->bind(1, tabel);
    std::vector<std::string> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        std::string naam = s->tekst(0);
        if (std::find(weglaten.begin(), weglaten.end(), naam) == weglaten.end()) uit.push_back(std::move(naam));
    }
    return uit;
}

std::string kolommen_gequoot(const std::vector<std::string>& namen) {
    std::string uit;
    for (const auto& n : namen) {
        if (!uit.empty()) uit += ", ";
        uit += sql_naam_quoten(n);
    }
    return uit;
}

// Two kinds of link count: a line of the other document that deducts this advance, or the other
// document marked as final invoice and pointing to it. Either is enough. Documents with status 4
// drop out, so crediting the final invoice removes the link that blocks changes to the advance
// invoice.
Uitkomst<std::optional<Nummerverwijzing>> eindnota_van_voorschot(Db& db, std::int64_t voorschot) {
    auto s = db.prepare(
        "SELECT e.CardsHandle, CASE WHEN e.FullCardID = '' THEN CAST(e.CardID AS TEXT) ELSE e.FullCardID END "
        "FROM cards e WHERE e.CardsHandle <> ?1 AND e.CardType = 0 AND e.CardStatus <> ?2 AND (EXISTS (SELECT 1 "
        "FROM cardlines l WHERE l.CardsHandle = e.CardsHandle AND l.CardsHandleInMindering = ?1) OR "
        "(e.IsEindNota = 1 AND e.CardsHandleToVoorschot = ?1)) ORDER BY e.CardsHandle LIMIT 1");
    if (!s) return fout(s.error());
    s->bind(1, voorschot).bind(2, 4);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Nummerverwijzing>{};
    return std::optional<Nummerverwijzing>{Nummerverwijzing{s->geheel(0), s->tekst(1)}};
}

// Follows the link the other way, from the document's own lines. The join demands IsVoorschotNota
// = 1, so a line pointing to another sort of document does not count. There is no ordering: if the
// lines deduct several advance invoices, one of them is returned and which one is not fixed.
Uitkomst<std::optional<std::int64_t>> verrekende_voorschotnota(Db& db, std::int64_t handle) {
    auto s = db.prepare(
        "SELECT v.CardsHandle FROM cardlines l JOIN cards v ON v.CardsHandle = l.CardsHandleInMindering "
        "WHERE l.CardsHandle = ?1 AND v.IsVoorschotNota = 1 AND v.CardsHandle <> ?1 LIMIT 1");
    if (!s) return fout(s.error());
    s->bind(1, handle);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::int64_t>{};
    return std::optional<std::int64_t>{s->geheel(0)};
}

}  // namespace vz
