// Calendar arithmetic of the proleptic Gregorian calendar, shared by everything that turns
// dates into day numbers and back: the legacy tables' day numbers (days since 30 December
// 1899, the fraction the time of day), Excel's serial dates and MySQL dump dates.
// Howard Hinnant's days-from-civil algorithms: exact for every year an int64 can count.
#pragma once

#include <cstdint>

namespace vz {

// Days from 1899-12-30 (day number 0) to 1970-01-01.
inline constexpr std::int64_t DAGNUMMER_1970 = 25569;

struct KalenderDatum {
    std::int64_t jaar;
    unsigned maand;  // 1..12
    unsigned dag;    // 1..31
};

// Days from 1970-01-01 to the date (negative before it). Month 1..12; a day past the month's
// end simply runs on into the next month.
std::int64_t dagen_sinds_1970(std::int64_t jaar, unsigned maand, unsigned dag);
// The date that lies the given number of days after 1970-01-01.
KalenderDatum datum_van_dagen(std::int64_t dagen_sinds_1970);

bool is_schrikkeljaar(std::int64_t jaar);
// True when the three form a real date (month 1..12, day 1..length of that month).
bool is_kalenderdatum(std::int64_t jaar, std::int64_t maand, std::int64_t dag);

}  // namespace vz
