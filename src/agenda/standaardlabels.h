// The ten labels a new calendar starts with: their names in the three languages and their
// colours, in the order of their IDs 1 to 10. The upgrade step that makes the label table
// writes them in the language of the opening; as long as the user has not changed them, the
// label list names them in the program's language whenever a request in that language reads them.
#pragma once

#include <string_view>

#include "kern/taal.h"

namespace vz {

struct Standaardlabel {
    Drietal naam;
    std::string_view kleur;
};

inline constexpr Standaardlabel STANDAARDLABELS[10] = {
    {{"Belangrijk", "Important", "Wichtig"}, "#fc9684"},
    {{"Zakelijk", "Business", "Gesch\u00e4ftlich"}, "#849ee4"},
    {{"Persoonlijk", "Personal", "Pers\u00f6nlich"}, "#a4de64"},
    {{"Vakantie", "Vacation", "Urlaub"}, "#e4e6d4"},
    {{"Moet deelnemen", "Must attend", "Teilnahme erforderlich"}, "#fcb674"},
    {{"Verplaatsing vereist", "Travel required", "Reise erforderlich"}, "#84eef4"},
    {{"Voorbereiding vereist", "Needs preparation", "Vorbereitung erforderlich"}, "#d4ce84"},
    {{"Verjaardag", "Birthday", "Geburtstag"}, "#c4a6f4"},
    {{"Jubileum", "Anniversary", "Jahrestag"}, "#a4cec4"},
    {{"Telefoongesprek", "Phone call", "Telefonanruf"}, "#fce674"},
};

}  // namespace vz
