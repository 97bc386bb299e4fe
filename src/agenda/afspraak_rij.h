// One appointment row as the calendar reads it, the entry of the agenda view built from it,
// and the label list.
//
// Rows are read with AFSPRAAK_KOLOMMEN from AFSPRAAK_BRON (the row, its reminder and its
// label). Only rows of resource 0 belong to this calendar: CalenderResourceID NULL or empty
// and a ResourceID that resource_tekst reads as "0".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agenda/herhaling.h"
#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// The 17 columns of an appointment, in the order afspraak_rij_lezen reads them.
inline constexpr std::string_view AFSPRAAK_KOLOMMEN =
    "calender.ID, IFNULL(Caption, ''), IFNULL(Location, ''), IFNULL(Message, ''), Start, Finish, "
    "IFNULL(Options, 0), IFNULL(EventType, 0), ParentID, IFNULL(RecurrenceIndex, -1), RecurrenceInfo, "
    "calender.LabelID, ResourceID, h.Minuten, h.Volgende, h.AfgehandeldTot, l.Kleur";
inline constexpr std::string_view AFSPRAAK_BRON =
    "calender LEFT JOIN agendaherinneringen h ON h.ID = calender.ID LEFT JOIN agendalabels l ON l.ID = calender.LabelID";

// The 15 bytes of ResourceID that every row made here gets (resource 0).
inline constexpr std::uint8_t RESOURCE_0[15] = {0x0C, 0x20, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00,
                                                0x12, 0x01, 0x00, 0x00, 0x00, 0x30, 0x00};

struct AfspraakHerinnering {
    std::int64_t Minuten = 0;
    std::optional<double> Volgende;
    std::optional<std::int64_t> AfgehandeldTot;  // series only: the last day whose reminder is done
};

struct AfspraakRij {
    std::int64_t ID = 0;
    std::string Caption, Location, Message;
    double Start = 0, Finish = 0;  // Finish is exclusive
    std::int64_t Options = 0;      // bit 0: all day
    std::int64_t EventType = 0;    // 0 single, 1 series, 3 deleted occurrence, 4 changed occurrence
    std::optional<std::int64_t> ParentID;
    std::int64_t RecurrenceIndex = -1;
    std::optional<::vz::RecurrenceInfo> RecurrenceInfo;  // a 40-byte BLOB only
    std::optional<std::int64_t> LabelID;
    std::string ResourceTekst;
    std::optional<AfspraakHerinnering> herinnering;
    std::optional<std::string> LabelKleur;

    bool hele_dag() const { return (Options & 1) != 0; }
};

// The current row of a statement that selects AFSPRAAK_KOLOMMEN first. A value of another
// storage class than its column is read as fails with a type error.
Uitkomst<AfspraakRij> afspraak_rij_lezen(const Stmt& s);

// Every row of a statement that selects AFSPRAAK_KOLOMMEN first, run to its end, keeping the
// rows of this calendar (ResourceTekst "0"). Failure: the database's message.
Uitkomst<std::vector<AfspraakRij>> eigen_afspraken_lezen(Stmt& s);

// The resource a ResourceID names: NULL "0"; otherwise the run of ASCII digits that ends the
// value once its trailing zero bytes are dropped, "?" when there is none.
std::string resource_tekst(std::optional<std::span<const std::uint8_t>> waarde);

// The agenda view's entry of an appointment, or of occurrence `index` of a series (`keer`)
// from `start` to `eind`. The sentence of the pattern only for occurrences.
Json afspraak_item(const AfspraakRij& rij, double start, double eind, bool keer, std::int64_t index);
// The same with the "herhaling" value given: the sentence made once for all occurrences of a
// series (afspraak_herhaling), instead of once per occurrence.
Json afspraak_item(const AfspraakRij& rij, double start, double eind, bool keer, std::int64_t index, const Json& herhaling);
// The "herhaling" value of an item: the pattern's sentence for an occurrence, else null.
Json afspraak_herhaling(const AfspraakRij& rij, bool keer);

// The default labels, made at opening in the language of that moment, in the program's
// language when a request in that language (the thread's) reads them, as long as nobody has
// changed them. Best effort: a failure leaves them as they are.
void standaardlabels_vertalen(Db& db);

// [{id, naam, kleur, aantal}] in the labels' order (the default labels first given the
// program's language, as above); aantal counts the rows with the label
// that are not deleted occurrences. Failure: "Agenda-labels: " and the database's message.
Uitkomst<Json> agenda_labels_lijst(Db& db);

}  // namespace vz
