// Series output, the data side: which documents a series may hold (a search or a list handed
// over by a screen), their PDF file names from the one pattern the business stores in
// `config.FileNameBuilderFormatPDF`, and the three opdrachten over them:
//
//   reeks_zoek {van, tot, nummerVan, nummerTot, klantId, bedrijfId, soorten, status,
//               cardsHandles, sortering}
//       -> {documenten: [...], patroon, standaardPatroon: "2;1;0", bedrijven: [{id, naam}]}
//   reeks_namen {cardsHandles} -> {documenten: [{cardsHandle, nummer, bestand}]}
//   reeks_patroon_opslaan {patroon} -> {patroon}
//
// Arguments of a wrong kind count as absent. A pattern is the token numbers 0-7 (number,
// customer, kind, contact, own company, "(", ")", "-") joined by ";". File names within one
// series are unique without regard to case, so that a case-insensitive folder (SMB, vfat)
// never has one file overwrite another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/db.h"
#include "kern/dispatcher.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

inline constexpr std::string_view STANDAARD_PATROON = "2;1;0";

// One candidate document.
struct ReeksDocument {
    std::int64_t cards_handle = 0;
    std::string nummer;  // FullCardID, else CardID as text
    std::int64_t card_id = 0;
    std::string soort;   // "factuur", "credit", "offerte", "order"
    std::int64_t status = 0;
    std::string status_tekst;
    std::string datum;        // "%Y-%m-%d" or ""
    std::string vervaldatum;  // the same
    std::int64_t klant_id = 0;
    std::string bedrijfsnaam;
    std::string volledige_naam;
    std::optional<std::int64_t> bedrijf_id;
    std::string bedrijf;
    double excl = 0, incl = 0, openstaand = 0;
    std::string valuta;
    Taal taal = NL;
};

// The selection of one search. With `cards_handles` only that list counts.
struct ReeksFilter {
    std::optional<std::string> van, tot;  // exactly 10 characters, else none
    std::optional<std::string> nummer_van, nummer_tot;
    std::optional<std::int64_t> klant_id, bedrijf_id;
    std::vector<std::string> soorten;
    std::string status;
    std::optional<std::vector<std::int64_t>> cards_handles;
    std::string sortering;
    std::string vandaag;  // "%Y-%m-%d", local
};

ReeksFilter reeks_filter_lezen(const Json& args);
Uitkomst<std::vector<ReeksDocument>> reeks_documenten_laden(Db& db, const ReeksFilter& f);
// The rows a search keeps, in the search's order.
std::vector<ReeksDocument> reeks_kiezen(std::vector<ReeksDocument> docs, const ReeksFilter& f);

bool patroon_geldig(std::string_view patroon);
// The stored pattern, or "2;1;0" when there is none or it is not valid.
std::string reeks_patroon_lezen(Db& db);
// "Factuur", "Creditfactuur", "Offerte", "Orderbevestiging" in the thread's language.
std::string documentsoort_naam(std::string_view soort);
// The file name of one document by the pattern, ending in ".pdf".
std::string reeks_bestandsnaam(std::string_view patroon, const ReeksDocument& d);
// `naam`, or its stem with " (2)", " (3)" ... before ".pdf", whichever is not yet in
// `gebruikt` (compared case-folded); the answer is added.
std::string unieke_bestandsnaam(std::string naam, std::unordered_set<std::string>& gebruikt);

Uitkomst<Json> reeks_zoek(Db& db, const Json& args);
// The same answer as a written answer (kern/jsontekst.h), its text byte for byte what the
// library writes for reeks_zoek's tree: the opdracht's own road, as a search can hold a
// hundred thousand rows.
Uitkomst<Json> reeks_zoek_geschreven(Db& db, const Json& args);
Uitkomst<Json> reeks_namen(Db& db, const Json& args);
Uitkomst<Json> reeks_patroon_opslaan(Db& db, const Json& args);

void registreer_reeks(ArmRegister& r);

}  // namespace vz
