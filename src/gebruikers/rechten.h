// Rights areas, the rights record of a role, and which role may run which opdracht.
//
// A role gives each of sixteen areas a level: 0 no access, 1 view, 2 edit (dashboard and
// reports only ever 1), plus two flags: `omzet` (may see revenue) and `export` (may export
// and import). Stored in `rollen.Rechten` as JSON; whatever the text leaves out is the most
// open value, so '{}' grants everything. An administrator role may do everything whatever
// its text says.
//
// Every one of the program's opdracht names has exactly one rule in one table (rechten.cpp),
// looked up by one hash lookup per opdracht: open, any signed-in user, administrator only,
// export/import, revenue, by document kind, or an area at a level. A test holds that table
// against the full list of names.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"

namespace vz {

struct Rechten {
    std::map<std::string, std::uint8_t, std::less<>> onderdelen = {};  // stated levels only
    bool beheerder = false;
    bool omzet = true;
    bool exporteren = true;
};

struct Onderdeel {
    std::string_view sleutel, nl, en, de;
    std::uint8_t max;
};
extern const std::array<Onderdeel, 16> ONDERDELEN;

Rechten rechten_lezen(bool beheerder, const Json& j);
std::uint8_t onderdeel_niveau(const Rechten& r, std::string_view gebied);
std::uint8_t onderdeel_max_niveau(std::string_view gebied);
std::string onderdeel_naam(std::string_view gebied);
bool is_onderdeel(std::string_view gebied);
// {onderdelen: all sixteen, omzet, export} as the front end receives it.
Json rechten_json(const Rechten& r);
// The stored form: {"export", "omzet", "onderdelen"} with only the stated areas.
Json rechten_opslagvorm(const Rechten& r);
Json onderdelen_lijst();

// Nothing when the role's level of the area reaches `nodig`, else the refusal text.
std::optional<std::string> geen_recht_melding(const Rechten& r, std::string_view gebied, std::uint8_t nodig);
// Nothing when the role may run the opdracht, else the refusal text.
std::optional<std::string> opdracht_rechten(Db& db, const Rechten& r, std::string_view naam, const Json& args);
// "Dit mag alleen een beheerder."
std::string alleen_beheerder();

// How the table classifies a name, for the test that every name has a rule.
enum class Regelsoort { onbekend, open, ieder, beheer, uitwisseling, omzet, document, nieuw_document, gebied };
Regelsoort regelsoort(std::string_view naam);

// The answer filters of the dashboard and the PEPPOL overview; `rol` nothing means no rights.
// `gebruikers_actief` false lets the answer out unchanged.
Json dashboard_filteren(bool gebruikers_actief, const std::optional<Rechten>& rol, Json antwoord);
Json peppol_overzicht_filteren(bool gebruikers_actief, const std::optional<Rechten>& rol, Json antwoord);

// Which lists of the PEPPOL overview the caller may not see: the outgoing ones need customers,
// the incoming ones expenses. A hidden list is answered empty, with "uitVerborgen" or
// "inVerborgen" true beside it.
struct PeppolVerborgen {
    bool uit = false;
    bool in = false;
};
PeppolVerborgen peppol_verborgen(bool gebruikers_actief, const std::optional<Rechten>& rol);

}  // namespace vz
