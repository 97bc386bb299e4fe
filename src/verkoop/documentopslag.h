// The document store: the one writer of the document tables.
//
// cards (the document head: status, totals, number, the lock of a document in creation),
// cardlines (its lines) and cardactionlog (what happened to it afterwards) are written here
// and nowhere else. Other modules read those tables freely, but a change goes through one of
// the functions below, so that a rule about documents (a status that may not go back, a
// number given once, the output summary that follows the action log) has one place to live.
// The upgrade steps under opwaardering/ are frozen history and keep their own SQL.
//
// The functions open no transaction of their own unless they say so: a caller that changes
// several documents, or a document and its neighbours, wraps them in its own Transactie.
// Every function runs on the caller's thread under the database state lock it holds.
//
// documentopslag.cpp holds the sales module's own writes and the action log,
// documentopslag_termijnen.cpp those of the schedules, documentopslag_overname.cpp the repairs
// of a takeover; scripts/documentopslag fails on such a write anywhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"
#include "verkoop/berekening.h"
#include "verkoop/documentland.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/mindering.h"

namespace vz {

// ---- The action log -------------------------------------------------------------------
//
// Each action (printed, saved as PDF, mailed, sent over Peppol, reminded, paid by link,
// approved online ...) is one row of the legacy table cardactionlog, which the document
// screen shows as the document's history. For the four output kinds the document also
// carries a summary in cards.UitvoerNaar ("Print, PDF, Email, PEPPOL" or part of it, always
// in that order) so lists can show at a glance what was already sent.

// Categories of cardactionlog.
enum ActieSoort : std::int64_t {
    ACTIE_HERINNERING = 1,
    ACTIE_AANMANING = 2,
    ACTIE_INGEBREKESTELLING = 3,
    ACTIE_OPGESLAGEN = 4,
    ACTIE_AFGEDRUKT = 5,
    ACTIE_PDF = 6,
    ACTIE_EMAIL = 7,
    ACTIE_AANGEMAAKT = 8,
    ACTIE_BETAALLINK = 9,
    ACTIE_GEKOPIEERD = 10,
    ACTIE_PEPPOL = 11,
    ACTIE_ONLINE_AKKOORD = 12,
};

// Writes one row (texts trimmed and cut to 250, 10 and 200 characters; the time is now in
// local time as a day number) and, for the output kinds, refreshes UitvoerNaar.
Uitkomst<void> actie_loggen(Db& db, std::int64_t cards_handle, std::int64_t categorie, std::string_view omschrijving,
                            std::string_view extra_info, std::string_view door);

// ---- New documents -----------------------------------------------------------------------

// A new document row, its defaults taken from the customer, the general settings and the
// payment-link settings (nieuw_document in factuur_nieuw.h works out the number and dates).
struct NieuwDocument {
    std::int64_t master_id = 0;
    std::optional<std::int64_t> bedrijf;
    std::string vandaag, verval;  // CardDatum, VervalDatum
    std::int64_t nummer = 0;      // CardID
    std::string volledig;         // FullCardID
    std::string_view door;
    std::int64_t klant = 0;
    std::int64_t soort = 0;
    std::int64_t status = 0;
};
// Gives the new handle.
Uitkomst<std::int64_t> document_invoegen(Db& db, const NieuwDocument& n);
// Intro and closing text of the document's language ('' without them).
Uitkomst<void> taalteksten_zetten(Db& db, std::int64_t handle);
// The document's country (cards.LandID) as verkoop/documentland.h's rule gives it on road
// `weg`: written only where the rule takes it from the customer's address. Every function here
// that makes a document ends with it, and so does every save; nothing else writes the column.
Uitkomst<void> documentland_zetten(Db& db, std::int64_t handle, Landweg weg);

// ---- Saving from the editor ------------------------------------------------------------
//
// document_opslaan (factuur_opslaan.h) reads and checks everything first and writes nothing;
// what it worked out comes here to be written, inside its transaction.

struct DocumentOpslag {
    std::int64_t handle = 0;
    KopInvoer kop;
    std::vector<RegelInvoer> regels;
    Doorrekening doorrekening;  // of `regels`, line by line
    bool in_de_maak = false;    // the document is still in creation (a cardsindemaak row)
    std::optional<std::int64_t> uit_offerte;
};

struct DocumentGeschreven {
    std::int64_t weg = 0;                       // lines deleted
    std::optional<std::int64_t> credit_van;    // the invoice a credit note was booked against
    std::optional<std::int64_t> eindnota_van;  // the advance invoice the lines deduct
};

// In order: the advance settings, the header, the project, the totals (when there are lines),
// the lines left out deleted, every line updated or inserted at its place; for a document in
// creation the status of the quote, order confirmation or draft it came from, the booking of
// a credit note (which may still refuse), and finally it leaves cardsindemaak. A failing line
// is "Regel n opslaan: ...". The caller rolls back on any failure.
Uitkomst<DocumentGeschreven> document_schrijven(Db& db, const DocumentOpslag& o, std::string_view door);

// What became of a draft that was turned into a real document: when the new document is
// saved, its draft (kind 3) gets status 14 (converted to invoice) for an invoice and 2
// (offered) for any other kind, with the time of the change and the user's name. A source of
// another kind is left alone. Zero rows changed is no error.
Uitkomst<void> brondocument_status(Db& db, std::int64_t bron, std::int64_t nieuw, std::string_view gebruiker);

// ---- Status ------------------------------------------------------------------------------

// CardStatus of one document, nothing else.
Uitkomst<void> document_status_zetten(Db& db, std::int64_t handle, std::int64_t status);
// CardStatus of a document of kind `soort`, with the time of the change and `door`.
Uitkomst<void> status_wijzigen(Db& db, std::int64_t handle, std::int64_t soort, std::int64_t status,
                               std::string_view door);

// ---- Made from another document -------------------------------------------------------

// A document made from a draft takes the draft's header (unlike a copy also the language,
// currency, rate and project) and points back to it.
Uitkomst<void> conceptkop_overnemen(Db& db, std::int64_t nieuw, std::int64_t ontwerp);
// Removes a draft: documents made from it no longer point at it, its lines go, and the
// draft itself (kind 3). Gives the number of drafts removed (1, or 0 when it was none).
Uitkomst<std::int64_t> concept_wissen(Db& db, std::int64_t ontwerp);
// A document made from a quote or order confirmation: its reference, discount and texts, and
// the link back to `bron`.
Uitkomst<void> offertekop_zetten(Db& db, std::int64_t nieuw, std::int64_t bron, std::string_view kenmerk, double korting,
                                 std::int64_t korting_type, std::string_view intro, std::string_view afsluit);
// A new invoice becomes an advance invoice: 50 percent unless a positive advance is set.
Uitkomst<void> voorschotnota_markeren(Db& db, std::int64_t handle);
// The final invoice of an advance invoice takes its header and is marked final.
Uitkomst<void> eindnotakop_van_voorschot(Db& db, std::int64_t nieuw, std::int64_t voorschot);
// The credit note of `factuur`: a copy of the invoice row (MasterID `master`), with number
// `nummer`/`volledig`, date `vandaag`, status 4, the link to the invoice and negated totals;
// then its lines copied with quantities, cost prices and totals negated. Gives the handle.
struct CreditKop {
    std::int64_t master = 0;
    std::int64_t nummer = 0;
    std::string volledig;
    std::string vandaag;
    std::int64_t origineel_nummer = 0;  // the invoice's CardID
    std::string_view door;
};
Uitkomst<std::pair<std::int64_t, std::int64_t>> creditnota_schrijven(Db& db, std::int64_t factuur, const CreditKop& k);
// A document still in creation is thrown away: its lines, its cardsindemaak row and itself.
Uitkomst<void> onaf_document_verwijderen(Db& db, std::int64_t handle);
// The credited invoice returns to status 0 (only from status 4).
Uitkomst<void> creditering_terugdraaien(Db& db, std::int64_t factuur, std::string_view door);
// An invoice's lines and the invoice itself (kind 0); the number of invoices removed.
Uitkomst<std::int64_t> factuur_verwijderen(Db& db, std::int64_t handle);

// ---- Reminders and customers ------------------------------------------------------------

// A reminder step (1 to 3) recorded on invoice `handle`: the invoice shows the reminder at
// that severity with status 9 + step (IsIncludedOrgCardHerinnering: sent by e-mail with the
// invoice), then one action-log row of category `stap` with `omschrijving`, `datum` as extra
// information and `door` cut to 200 characters, written as given. False, with nothing
// written, when no invoice has that handle.
Uitkomst<bool> herinnering_boeken(Db& db, std::int64_t handle, std::int64_t stap, bool via_email,
                                  std::string_view omschrijving, std::string_view datum, std::string_view door);

// A customer's delivery location is deleted: the documents that named it name none.
Uitkomst<void> locatie_loskoppelen(Db& db, std::int64_t locatie_id);

// ---- Copies ------------------------------------------------------------------------------

// Which lines a copy takes: all; all but those deducting an advance invoice; or all, with the
// deduction column left NULL (a final invoice repeats the lines but deducts nothing by them).
enum class Regelfilter { Alle, ZonderMindering, MinderingLeeg };

// Copies the lines of `bron` onto `doel` in display order (SortOrder, key), every column but
// the two keys (and, with ZonderMindering, not the lines that deduct an advance invoice).
// Runs inside the caller's transaction; gives the number of lines copied.
Uitkomst<std::int64_t> cardlines_kopieren(Db& db, std::int64_t bron, std::int64_t doel,
                                          Regelfilter filter = Regelfilter::Alle);

// Texts, discount and display flags of `bron` onto `doel`; with `zelfde_klant` also the
// reference, order number, reverse charge and location (which belong to the customer).
Uitkomst<void> kop_kopieren(Db& db, std::int64_t bron, std::int64_t doel, bool zelfde_klant);

// Inserts one line of an instalment or a deduction (mindering.h's Termijnregel).
Uitkomst<void> termijnregel_invoegen(Db& db, const Termijnregel& r);

// Writes the totals of a document (TotaalBedragExclBTW ... TotaalKostPrijsInclBTW).
Uitkomst<void> totalen_schrijven(Db& db, std::int64_t handle, const DocumentTotalen& t);

// ---- Schedules and instalments ---------------------------------------------------------
//
// The schedules module (termijnen) makes invoices of periods and instalments from a base
// invoice or a quote; these are its writes.

// A base invoice copied from `bron`: every column of the file's cards, with the fixed values
// of a base invoice (kind 0, status 5, no number, dates of today, links cleared) and `door`
// as GewijzigdDoor. Gives the new handle.
Uitkomst<std::int64_t> basisfactuur_kopie_invoegen(Db& db, std::int64_t bron, std::string_view door);
// A new document becomes a base invoice: status 5, no number, no due date.
Uitkomst<void> basisfactuur_markeren(Db& db, std::int64_t handle);
// Deletes the lines of `handle` and the document itself when it is a base invoice.
Uitkomst<void> basisfactuur_verwijderen(Db& db, std::int64_t handle);
// The header fields an invoice of a period takes from its base invoice (reference, order
// number, discount, texts, location, seller, VAT display, language, currency, project, the
// free texts); the rest is that of a new invoice.
Uitkomst<void> periodekop_overnemen(Db& db, std::int64_t nieuw, std::int64_t basis);
// The header of an instalment invoice from its quote; the document discount is the final
// invoice's alone, so it is cleared.
Uitkomst<void> termijnkop_overnemen(Db& db, std::int64_t nieuw, std::int64_t bron);
// The final invoice takes the quote's document discount and texts.
Uitkomst<void> eindnotakop_overnemen(Db& db, std::int64_t nieuw, std::int64_t bron);
// The standard texts of the document's language, where the language has them.
Uitkomst<void> standaardteksten_zetten(Db& db, std::int64_t handle);
// Intro and closing text of one document.
Uitkomst<void> teksten_zetten(Db& db, std::int64_t handle, std::string_view intro, std::string_view afsluit);
// Description and note of one line.
Uitkomst<void> regeltekst_zetten(Db& db, std::int64_t regel, std::string_view omschrijving,
                                 std::string_view aantekening);
// Every line of the document that has a delivery date gets `datum`.
Uitkomst<void> leverdatums_zetten(Db& db, std::int64_t handle, std::string_view datum);

// ---- Repairs after a takeover ----------------------------------------------------------
//
// The start-up after a takeover mends what the legacy program left in its documents; each
// step is one function here and gives the number of documents it changed.

// Fully paid: BedragVoldaan the size of `bedrag`, nothing open, paid flag, status 1.
Uitkomst<void> document_voldaan_zetten(Db& db, std::int64_t handle, double bedrag);
// Credit notes kept as kind 2 become credited invoices (kind 0, status 4).
Uitkomst<std::int64_t> creditsoort_herstellen(Db& db);
// Invoices with nothing open are paid (status 1 and the paid flag); paid ones have nothing open.
Uitkomst<std::int64_t> openstaand_nul_betaald(Db& db);
// Links a document to a project (-1: none), unless it is still being made; gives the number
// of documents changed (0 or 1).
Uitkomst<std::int64_t> document_project_zetten(Db& db, std::int64_t handle, std::int64_t project);
// Every document of a project back to none (-1); gives their number.
Uitkomst<std::int64_t> project_documenten_loskoppelen(Db& db, std::int64_t project);
// The next free MasterID for a document that has a negative one.
Uitkomst<void> masterid_geven(Db& db, std::int64_t handle);
// The shown number of one document.
Uitkomst<void> documentnummer_zetten(Db& db, std::int64_t handle, std::string_view nummer);
// Quotes with status 0 or 1 become status 2.
Uitkomst<std::int64_t> offertestatus_herstellen(Db& db);
// The paid flag off where more than 0.05 is open; a paid document without payment date gets
// its document date.
Uitkomst<std::int64_t> voldaanvlag_herstellen(Db& db);
// DagenOud of invoices: `vandaag` (a day number) minus the document date while open, else 0;
// 0 for credited documents.
Uitkomst<void> dagen_oud_bijwerken(Db& db, double vandaag);
// Older copies of a document (same MasterID, not the highest handle) go, with every row of
// a table whose foreign key points at them. Gives the number of documents removed.
Uitkomst<std::int64_t> dubbele_documenten_verwijderen(Db& db);

// ---- Document options -------------------------------------------------------------------

// Copies the general value of every per-document option (reportsettings, else its default)
// onto every document. Gives the number of documents changed.
Uitkomst<std::int64_t> documentopties_toepassen(Db& db);

}  // namespace vz
