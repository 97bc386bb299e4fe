/*
 * Converts a recurrence pattern between three forms: the stored 40-byte blob, the RecurrenceInfo
 * struct and the JSON of the editor. Saving runs from herhaling_lezen, which checks and clamps the
 * input, to herhaling_naar_blob; showing runs from herhaling_uit_blob through herhaling_decoderen
 * to herhaling_json. Writer and reader have to agree on every byte offset, and herhaling_lezen and
 * herhaling_json on the names of the kinds. herhaling_gelijk compares by meaning instead of by
 * bytes, and losse_keren_lezen collects occurrence numbers from a query.
 */
#include "agenda/herhaling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "agenda/dagnummer.h"
#include "agenda/json_lid.h"
#include "agenda/kolommen.h"
#include "kern/argumenten.h"
#include "kern/taal.h"

namespace vz {

namespace {

// The type of v decides how many bytes are written, so a field that changes type shifts the
// layout. memcpy is needed because offsets such as 9 and 18 are not aligned for their types.
template <class T>
void schrijf(std::array<std::uint8_t, HERHALING_BYTES>& b, std::size_t plek, T v) {
    static_assert(std::endian::native == std::endian::little, "the record is little-endian");
    std::memcpy(b.data() + plek, &v, sizeof v);
}

// Does not check the length; herhaling_decoderen does so before its first read.
template <class T>
T lees(std::span<const std::uint8_t> b, std::size_t plek) {
    T v;
    std::memcpy(&v, b.data() + plek, sizeof v);
    return v;
}

constexpr Drietal ONBEKEND{"Onbekende herhaling: {s}", "Unknown recurrence: {s}", "Unbekannte Wiederholung: {s}"};
constexpr Drietal GEEN_EINDE{"Vul de einddatum van de herhaling in", "Fill in the end date of the recurrence",
                             "Geben Sie das Enddatum der Wiederholung ein"};
constexpr Drietal TE_VROEG{"De herhaling eindigt v\u00f3\u00f3r de eerste keer",
                           "The recurrence ends before the first occurrence",
                           "Die Wiederholung endet vor dem ersten Termin"};

// Makes an interval of 0 or less count as 1 in comparisons.
std::int64_t minstens_1(std::int64_t v) { return v < 1 ? 1 : v; }

}  // namespace

// Goes field by field because the compiler pads the struct: the double sits at byte 9 in the
// record, which no aligned struct member could. The last field takes bytes 36 to 39 and so fills
// the 40 exactly.
std::array<std::uint8_t, HERHALING_BYTES> herhaling_naar_blob(const RecurrenceInfo& r) {
    std::array<std::uint8_t, HERHALING_BYTES> b{};
    schrijf(b, 0, r.Aantal);
    schrijf(b, 4, r.DagNummer);
    schrijf(b, 8, r.DagSoort);
    schrijf(b, 9, r.Einddag);
    schrijf(b, 17, r.WeekdagBits);
    schrijf(b, 18, r.Interval);
    schrijf(b, 22, r.Patroon);
    std::memcpy(b.data() + 23, r.Reserve1.data(), 8);
    schrijf(b, 31, r.JaarInterval);
    schrijf(b, 35, r.Reserve2);
    schrijf(b, 36, r.StartDag);
    return b;
}

std::optional<RecurrenceInfo> herhaling_decoderen(std::span<const std::uint8_t> b) {
    // Guards all the fixed offsets below; a shorter blob would be read past its end.
    if (b.size() != HERHALING_BYTES) return std::nullopt;
    RecurrenceInfo r;
    r.Aantal = lees<std::int32_t>(b, 0);
    r.DagNummer = lees<std::int32_t>(b, 4);
    r.DagSoort = b[8];
    r.Einddag = lees<double>(b, 9);
    r.WeekdagBits = b[17];
    r.Interval = lees<std::int32_t>(b, 18);
    r.Patroon = b[22];
    std::memcpy(r.Reserve1.data(), b.data() + 23, 8);
    r.JaarInterval = lees<std::int32_t>(b, 31);
    r.Reserve2 = b[35];
    r.StartDag = lees<std::int32_t>(b, 36);
    return r;
}

std::optional<RecurrenceInfo> herhaling_uit_blob(const Stmt& rij) {
    // The type is checked before the value, so a row whose first column is not an integer gives no
    // record, just like an ordinary appointment or an exception row.
    if (rij.soort(0) != Kolomsoort::geheel || rij.geheel(0) != 1) return std::nullopt;
    return blob_herhaling(rij, 1);
}

Uitkomst<std::optional<RecurrenceInfo>> herhaling_lezen(const Json& h, double start,
                                                        const std::optional<OpgeslagenHerhaling>& opgeslagen) {
    auto lid = [&](std::string_view k) { return json_lid(h, k); };
    const Json* soort_lid = lid("soort");
    // A missing kind, or one that is not a string, means no recurrence and not an error.
    const std::string soort = soort_lid && soort_lid->is_string() ? soort_lid->get<std::string>() : "geen";
    if (soort == "geen") return std::nullopt;
    if (soort == "zoals") {
        // The stored record goes back unchanged, so patterns the editor cannot express survive a
        // save.
        if (opgeslagen && opgeslagen->record) return opgeslagen->record;
        return std::nullopt;
    }
    // Missing becomes 1, 0 becomes 1 and 250 becomes 99.
    const std::int64_t elke = std::clamp<std::int64_t>(arg_geheel_getal_optie(h, "elke").value_or(1), 1, 99);
    const std::int64_t s = dag_van(start);
    const KalenderDatum k = ole_datum(s);

    RecurrenceInfo r;
    r.DagNummer = static_cast<std::int32_t>(k.dag);
    // The weekday of the start is the default: a Wednesday is 3, giving bit value 8.
    r.WeekdagBits = static_cast<std::uint8_t>(1u << weekdag(s));
    r.JaarInterval = 1;
    r.DagSoort = 0;
    r.Reserve1 = {};
    r.Reserve2 = 1;
    r.StartDag = static_cast<std::int32_t>(s);
    bool bewaarregel = false;
    if (soort == "dag") {
        r.Patroon = 0, r.DagSoort = 1, r.Interval = static_cast<std::int32_t>(elke);
    } else if (soort == "werkdag") {
        // The interval stays 1 whatever "elke" says; herhaling_json calls a working-day pattern
        // simple only below 2.
        r.Patroon = 0, r.DagSoort = 2, r.Interval = 1;
    } else if (soort == "week") {
        r.Patroon = 1, r.Interval = static_cast<std::int32_t>(elke);
        std::uint8_t bits = 0;
        if (const Json* w = lid("weekdagen"); w && w->is_array())
            for (const Json& e : *w) {
                if (!e.is_number_integer()) continue;
                // The range is tested in the number's own type, since a huge unsigned value could
                // turn into a small one when converted first. Days 1, 3 and 6 give 2 + 8 + 64 =
                // 74; a duplicate sets the same bit again.
                if (e.is_number_unsigned() ? e.get<std::uint64_t>() < 7 : (e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() < 7))
                    bits |= static_cast<std::uint8_t>(1u << e.get<int>());
            }
        // Without a single valid day the weekday of the start remains, so a weekly series always
        // has a day to fall on.
        if (bits) r.WeekdagBits = bits;
    } else if (soort == "maand") {
        r.Patroon = 2, r.Interval = static_cast<std::int32_t>(elke);
        bewaarregel = true;
    } else if (soort == "jaar") {
        // For a yearly pattern Interval holds the month, so the number of years goes into
        // JaarInterval.
        r.Patroon = 3, r.Interval = static_cast<std::int32_t>(k.maand), r.JaarInterval = static_cast<std::int32_t>(elke);
        bewaarregel = true;
    } else {
        return fout(tekst_format(ONBEKEND, {{"s", soort}}));
    }
    // Editing a monthly or yearly series without moving its start keeps the day (and month)
    // that were stored, also where they differ from the start's own.
    if (bewaarregel && opgeslagen && opgeslagen->record && opgeslagen->record->DagSoort == 0 &&
        opgeslagen->record->Patroon == r.Patroon && dag_van(opgeslagen->start) == s) {
        // A monthly series on day 31 that starts on 30 April would otherwise become one on day 30
        // by a save that changed nothing.
        r.DagNummer = opgeslagen->record->DagNummer;
        if (r.Patroon == 3) r.Interval = opgeslagen->record->Interval;
    }

    const Json* einde = lid("einde");
    const std::string eind_soort = einde && einde->is_string() ? einde->get<std::string>() : "";
    if (eind_soort == "datum") {
        const Json* tot = lid("tot");
        std::optional<double> e;
        if (tot && tot->is_string()) e = ole_datum_lezen(tot->get_ref<const std::string&>());
        if (!e) return fout(std::string(tekst(GEEN_EINDE)));
        // Compares whole days, so a series may end on the day it starts.
        if (static_cast<std::int64_t>(*e) < s) return fout(std::string(tekst(TE_VROEG)));
        r.Aantal = 0;
        r.Einddag = std::floor(*e);
    } else if (eind_soort == "aantal") {
        const Json* a = lid("aantal");
        auto n = arg_geheel_getal_optie(h, "aantal");
        // Without a readable number the count is 10; otherwise 0 becomes 1 and 5000 becomes 999.
        // It never gets 0, which would mean an end date.
        r.Aantal = a && n ? static_cast<std::int32_t>(std::clamp<std::int64_t>(*n, 1, 999)) : 10;
        r.Einddag = -1.0;
    } else {
        // Any other value of "einde", or none, gives a series without end.
        r.Aantal = -1;
        r.Einddag = -1.0;
    }
    return r;
}

Json herhaling_json(const RecurrenceInfo& r) {
    bool eenvoudig;
    std::string soort;
    switch (r.Patroon) {
        case 0:
            // "eenvoudig" tells whether kind and interval describe the record fully. Working days
            // with interval 3 are still reported as "werkdag", but as not simple.
            eenvoudig = r.DagSoort == 1 || (r.DagSoort == 2 && r.Interval < 2);
            soort = r.DagSoort == 1 ? "dag" : "werkdag";
            break;
        case 1: eenvoudig = true, soort = "week"; break;
        case 2: eenvoudig = r.DagSoort == 0, soort = "maand"; break;
        case 3: eenvoudig = r.DagSoort == 0, soort = "jaar"; break;
        default: eenvoudig = false, soort = "jaar"; break;
    }
    Json weekdagen = Json::array();
    // Bit 7 is left out, as it stands for no weekday.
    for (int w = 0; w < 7; ++w)
        if (r.WeekdagBits & (1u << w)) weekdagen.push_back(w);
    // The reverse of herhaling_lezen: "elke" comes from JaarInterval for a yearly pattern, and
    // "tot" is null unless the series ends on a date.
    return Json{
        {"omschrijving", herhaling_omschrijving(r)},
        {"eenvoudig", eenvoudig},
        {"soort", soort},
        {"elke", r.Patroon == 3 ? r.JaarInterval : r.Interval},
        {"weekdagen", weekdagen},
        {"einde", r.Aantal < 0 ? "geen" : r.Aantal == 0 ? "datum" : "aantal"},
        {"aantal", r.Aantal > 0 ? r.Aantal : 0},
        {"tot", r.Aantal == 0 ? Json(ole_datum_tekst(dag_van(r.Einddag))) : Json(nullptr)},
    };
}

bool herhaling_gelijk(const std::optional<RecurrenceInfo>& a, const std::optional<RecurrenceInfo>& b) {
    // Two absent records are equal; one absent and one present are not.
    if (!a || !b) return !a && !b;
    // The eight values that decide what a pattern means.
    auto betekenis = [](const RecurrenceInfo& r) {
        std::array<std::int64_t, 8> v{};
        v[0] = r.Patroon;
        // Every negative count means no end, so -1 and -5 compare equal. The end day counts only
        // when the count is 0.
        v[1] = r.Aantal < 0 ? -1 : r.Aantal;
        v[2] = r.Aantal == 0 ? dag_van(r.Einddag) : 0;
        switch (r.Patroon) {
            case 0:
                v[3] = r.DagSoort;
                // The interval matters only for DagSoort 1; other daily patterns compare equal
                // whatever it holds.
                v[4] = r.DagSoort == 1 ? minstens_1(r.Interval) : 0;
                break;
            case 1:
                v[4] = minstens_1(r.Interval);
                v[5] = r.WeekdagBits & 0x7f;
                break;
            case 2:
                v[3] = r.DagSoort;
                v[4] = minstens_1(r.Interval);
                v[6] = r.DagNummer;
                break;
            case 3:
                v[3] = r.DagSoort;
                // Compared as stored, without a minimum, because this is the month.
                v[4] = r.Interval;
                v[6] = r.DagNummer;
                v[7] = minstens_1(r.JaarInterval);
                break;
            default:
                // An unknown pattern has no known meaning to reduce to, so its fields are compared
                // raw.
                v[3] = r.DagSoort, v[4] = r.Interval, v[5] = r.WeekdagBits, v[6] = r.DagNummer, v[7] = r.JaarInterval;
                break;
        }
        return v;
    };
    return betekenis(*a) == betekenis(*b);
}

// The statement is taken by value and ends with this call. The set drops duplicate numbers and
// keeps them sorted.
Uitkomst<std::set<std::int64_t>> losse_keren_lezen(Stmt stmt, std::int64_t serie) {
    stmt.bind(1, serie);
    std::set<std::int64_t> uit;
    while (true) {
        auto r = stmt.stap();
        // An error halfway discards what was collected, so the caller never takes a partial set
        // for the whole.
        if (!r) return fout(r.error());
        if (!*r) return uit;
        switch (stmt.soort(0)) {
            case Kolomsoort::null: break;
            case Kolomsoort::geheel: uit.insert(stmt.geheel(0)); break;
            default: return fout(kolomsoort_fout(stmt, 0, "Integer"));
        }
    }
}

}  // namespace vz
