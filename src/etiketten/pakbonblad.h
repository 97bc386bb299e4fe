// The sheet of one document on a run of slips: the object the slip template reads for it
// (header fields, title, addresses, labels, lines, columns and the switches of its blocks).
//
// Three kinds of slip share it: the packing slip (goes with the shipment), the warehouse slip
// (internal, for picking) and the work slip (for whoever does the work).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "etiketten/pakbonregels.h"
#include "etiketten/pakbonteksten.h"
#include "etiketten/pakbonvolgorde.h"
#include "kern/taal.h"
#include "kern/uitkomst.h"

namespace vz {

// The choices of one run of slips.
struct PakbonOpties {
    PakbonSoort soort = PakbonSoort::pakbon;
    std::string tekst;  // the note at the top of every sheet, trimmed
    std::map<std::int64_t, std::int64_t> bezorg;  // customer number -> chosen delivery location
    PakbonVolgorde sortering = PakbonVolgorde::volgorde;
    bool locatie = true;
    bool voorraad = false;
    bool diensten = false;
    bool handtekening = true;
    bool vierkant = false;
    bool samenvoegen = false;
    bool afvinken = false;
    bool opmerkingen = false;

    bool magazijn() const { return soort == PakbonSoort::magazijnbon; }
    bool werk() const { return soort == PakbonSoort::werkbon; }
    PakbonWeergave weergave() const { return {magazijn(), locatie, voorraad, afvinken}; }
};

// One document as its slip shows it, assembled by the renderer.
struct PakbonDocument {
    std::string nummer;     // the shown number
    std::string soortnaam;  // the kind of document in its own language ("Factuur", "Offerte" …)
    std::vector<PakbonRegel> regels;  // selected and completed, in document order
    std::vector<std::string> afleveradres;
    std::vector<std::string> factuuradres;  // empty when it equals the delivery address
    std::string contact, telefoon;          // work slips only
    Json gegevens;                          // the document data of its template
    std::int64_t handle = 0;
    std::int64_t klant = 0;
    std::int64_t taal_id = 1;  // LanguageID, 1 when not above 0
    Taal taal = NL;
    bool factuur = false;  // kind 0
    PakbonDocumentKolommen kolommen;
};

// The member of an object; null when it is missing or the value is no object.
const Json& pakbon_lid(const Json& obj, std::string_view sleutel);

// The sheet object of one document. `afgedrukt` is the time of printing as the footer shows
// it. Never fails: what is missing becomes null or empty.
Json pakbon_gegevens(Db& db, const PakbonDocument& d, const PakbonOpties& o, const std::string& afgedrukt);

}  // namespace vz
