// Expenses: the expense form, saving and deleting an expense, its attachments and the list.
//
// Tables `uitgaven`, `uitgaveregels` and `uitgavebijlagen` (made by the upgrade). Line totals
// are generated columns, so every total is a sum of rounded line totals. Every database
// failure is answered as "Uitgave: " (in the request's language) and SQLite's own text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// "Uitgave: " / "Expense: " / "Ausgabe: " followed by the text.
std::string uitgavefout(std::string_view tekst);

// The expense window's record {uitgave, regels, bijlagen, keuzes}: the stored expense with
// `id`, else a new one with one default line. Every proposed expense (bank debit, received
// e-invoice, recognition) starts from this same builder without an id. Only reads.
Uitkomst<Json> uitgave_formulier(Db& db, std::optional<std::int64_t> id);

// The legacy VAT code of a line from the company's exemption and country (a `landen` ID,
// 0 or less unknown), the stored rate and the deductibility.
std::int64_t btwcode_uitgave(bool vrijgesteld, std::int64_t land, double pct, bool aftrekbaar);

// Checks and writes one expense (the window's `UitgaveInvoer`) in one transaction with its
// lines, cost centres, attachments, new supplier and links; {id, nieuw} or one message.
Uitkomst<Json> uitgave_opslaan(Db& db, const Json& invoer, std::string_view door);

// Deletes an expense and undoes its bank and inbox links, in one transaction; {id}.
Uitkomst<Json> uitgave_verwijderen(Db& db, std::int64_t id);

// One attachment's name and its bytes in Base64: {naam, data}.
Uitkomst<Json> uitgavebijlage(Db& db, std::int64_t id);

// The expense list: one row per expense with its totals, newest first, as a `Tabel` value
// written as its text (kern/jsontekst.h).
Uitkomst<Json> uitgaven_lijst(Db& db);

// The list's first screenful as the tab shows it, read on its own: {columns, ms, rows} of the
// first `eerste` rows of that list in its order among those in the period and of the status
// asked, and "jaar", the year it took ("alle", or null when it was to take the newest and
// there are no expenses). `args`: "jaar" ("alle" or four digits; missing or
// anything else: the newest year with expenses), "periode" ("jaar", "q1" to "q4", "m1" to
// "m12"; else the whole year), "filter" ("betaald", "open"; else all). With "totalen" true
// also "aantal" and "sommen" (the amount columns summed) of the rows it chose from,
// "aantallen" ({alle, betaald, open} of the period) and "jaren" (every year with expenses,
// newest first).
Uitkomst<Json> uitgaven_eerste(Db& db, std::int64_t eerste, const Json& args);

}  // namespace vz
