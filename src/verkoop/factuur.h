// Loading a sales document: the whole document in one answer (`FactuurAntwoord`), and the
// lists of documents the screens show.
//
// The answer is a JSON object:
//   kop         the header: column name -> value of the header statement (paid state from the
//               view `factuurstand`; a credit note recognised as "Creditfactuur", IsCredit 1)
//   regels      a Tabel of every line, ordered by SortOrder
//   betalingen  a Tabel of the payments, dated ones first in date order
//   btw         the recalculated VAT groups [{naam, code, pct, excl, btw, incl}]
//   berekend    {excl, incl, aantal}: the recalculated totals
//   controle    "klopt", "oudeRekenwijze" or "anders": recorded totals against the recalculation
//   termijn     {soort, bron, aantal, modus, termijnen}: the document's place in instalments
//   historie    at most 500 [{moment, categorie, omschrijving, door}], newest first
//   voorschot   null, or the advance data of an advance invoice
// A document whose customer row or paid state is missing does not exist for the loader.
// Instalment and advance data that cannot be read become null (0 for termijn.aantal), so a
// database without the instalment tables still opens every document.
//
// Readers only: they run on the caller's connection under the state lock, with no transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/diensten.h"

namespace vz {

// The instalment overview comes from the neighbour in `diensten` (Diensten::factuur).
Uitkomst<Json> factuur_laden(Db& db, const Diensten& diensten, std::int64_t handle);

// The answer of the opdracht `factuur`: the loaded document with `versie` (the stamp of the
// document as stored), `kop` showing a document in creation as -1 "In de maak", what the
// printed document shows that the window shows too (`adres`: the customer's address lines,
// from FactuurBuren::adres; `prijzenIncl`: whether the unit prices are printed including VAT),
// and, when it is opened for editing, `nietBewerkbaar` (null or the reason), `btwKeuzes` and
// `betalingstermijn` (the customer's payment term in days, which the due date follows).
Uitkomst<Json> factuur_openen(Db& db, const Diensten& diensten, std::int64_t handle, bool bewerken);

// null, or the advance object {isBedrag, waarde, inclBtw, werkExcl, werkIncl, excl, incl,
// eindnota} of an advance invoice.
Json voorschot_gegevens(Db& db, std::int64_t handle);

// [{id, naam}] of the own companies, in CompanyID order.
Uitkomst<Json> bedrijven(Db& db);

// What the documents ask of the modules above them.
struct FactuurBuren {
    // The instalment overview of a document (its keys `modus` and `termijnen` are passed on),
    // from the instalments module; without one those keys stay null.
    std::function<Uitkomst<Json>(Db&, std::int64_t handle)> termijnen_overzicht;
    // The Peppol columns PeppolMap and PeppolReden of the invoice list (SQL select items),
    // from the Peppol module; without one both are empty texts.
    std::function<Uitkomst<std::string>(Db&)> peppol_kolommen;
    // The customer's address lines as the document prints them, for a header as
    // factuur_laden gives it, from the documents module; without one the opened document
    // has no `adres` and the window writes the header's own address.
    std::function<Json(Db&, const Json& kop)> adres;
};

// The document lists as Tabels: the documents of one customer; the quotes (1) or order
// confirmations (4), written as their text (kern/jsontekst.h); the drafts.
Uitkomst<Json> facturen_lijst(Db& db, const Diensten& diensten, std::int64_t klant);
Uitkomst<Json> offertes_lijst(Db& db, std::int32_t soort);
// Its first screenful: the first `eerste` rows of that list in its order; with `totalen` also
// "aantal" (the number of rows of the whole list) and "sommen" (its amount columns summed).
Uitkomst<Json> offertes_eerste(Db& db, std::int32_t soort, std::int64_t eerste, bool totalen);
Uitkomst<Json> concepten_lijst(Db& db);

}  // namespace vz
