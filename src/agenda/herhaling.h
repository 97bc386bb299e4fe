// The pattern of a recurring appointment: the 40-byte record `RecurrenceInfo` that the
// `calender` table keeps in its column of that name, in the legacy layout, so that series of
// a taken-over database and series made here read alike.
//
// A series is one `calender` row with EventType 1: its Start and Finish are those of its
// first occurrence, its RecurrenceInfo the pattern. Its occurrences are computed on demand
// (herhaling_uitvouwen.h) and numbered from 0; exception rows (EventType 3 deleted, 4
// changed) name their occurrence by that number in RecurrenceIndex.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// Little-endian, packed, in this order (offsets in brackets).
struct RecurrenceInfo {
    std::int32_t Aantal = -1;         // [0]  -1 no end; 0 ends on Einddag; n >= 1 after n occurrences
    std::int32_t DagNummer = 1;       // [4]  DagSoort 0: day of the month; 1..10: ordinal (1..4, 5 last)
    std::uint8_t DagSoort = 0;        // [8]  0 fixed day, 1 day, 2 working day, 3 weekend day, 4..10 Sun..Sat
    double Einddag = -1.0;            // [9]  last day when Aantal is 0, else -1
    std::uint8_t WeekdagBits = 0;     // [17] bit 0 Sunday ... bit 6 Saturday; bit 7 no weekday
    std::int32_t Interval = 1;        // [18] every n days, weeks or months; yearly: the month 1..12
    std::uint8_t Patroon = 0;         // [22] 0 daily, 1 weekly, 2 monthly, 3 yearly
    std::array<std::uint8_t, 8> Reserve1{};  // [23] written as zeros, else kept as read
    std::int32_t JaarInterval = 1;    // [31] yearly: every n years
    std::uint8_t Reserve2 = 1;        // [35] written as 1, else kept as read
    std::int32_t StartDag = 0;        // [36] the day of the series start when the record was built

    bool operator==(const RecurrenceInfo&) const = default;
};

inline constexpr std::size_t HERHALING_BYTES = 40;

std::array<std::uint8_t, HERHALING_BYTES> herhaling_naar_blob(const RecurrenceInfo& r);
// Exactly 40 bytes give a record, every byte taken as stored; any other length gives none.
std::optional<RecurrenceInfo> herhaling_decoderen(std::span<const std::uint8_t> bytes);
// The record of the current row of "SELECT IFNULL(EventType, 0), RecurrenceInfo, ..." (the
// first two columns): only a series (EventType 1) with a 40-byte BLOB has one.
std::optional<RecurrenceInfo> herhaling_uit_blob(const Stmt& rij);

// What a stored appointment brings to herhaling_lezen: its record (if any) and its Start.
struct OpgeslagenHerhaling {
    std::optional<RecurrenceInfo> record;
    double start = 0;
};

// The editor's "herhaling" argument (JSON null when missing) as a record for an appointment
// starting at `start`. Nothing: no recurrence. Failure: a message in the request's language.
// `opgeslagen` only when an existing appointment is saved.
Uitkomst<std::optional<RecurrenceInfo>> herhaling_lezen(const Json& herhaling, double start,
                                                        const std::optional<OpgeslagenHerhaling>& opgeslagen);
// The editor's view of a stored record: {omschrijving, eenvoudig, soort, elke, weekdagen,
// einde, aantal, tot}.
Json herhaling_json(const RecurrenceInfo& r);
// Whether two patterns mean the same (bytes nobody reads, and values that act alike, do not
// count). Two absent records are equal.
bool herhaling_gelijk(const std::optional<RecurrenceInfo>& a, const std::optional<RecurrenceInfo>& b);

// Takes over a statement just prepared with the series id as ?1 and the occurrence number as
// its first column; collects the numbers (NULL skipped, another type is an error).
Uitkomst<std::set<std::int64_t>> losse_keren_lezen(Stmt stmt, std::int64_t serie);

// The sentence of a pattern in the request's language ("Elke 2 weken op ma, wo, zo").
std::string herhaling_omschrijving(const RecurrenceInfo& r);
// "Elke dag", "Elke 3 dagen" ...; unit "dag", "week" or "maand", anything else years.
std::string elke_tekst(std::int32_t n, std::string_view eenheid);

}  // namespace vz
