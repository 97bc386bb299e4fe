// Random patterns of the kinds RFC 5545 can express, expanded over random windows: every
// occurrence's number and day must equal those of Debian's python3-dateutil rrule
// (herhaling_orakel.py beside this file).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "agenda/dagnummer.h"
#include "agenda/herhaling_uitvouwen.h"
#include "toeval.h"
#include "gereedschap.h"

namespace vz {
namespace {

// Draws 3000 random recurrence records, each with a start, an end and a window of days, and
// expands them with herhaling_uitvouwen. Inputs and results go together into one temporary JSON
// file, which the Python script reads to work out the same occurrences and compare. The test
// passes only if the script exits with zero and its summary names the full number of cases. The
// seed is kept for the failure message, so that a failing draw can be told from others.
TEST(AgendaOrakel, KerenGelijkAanRrule) {
    if (!test::python_module_aanwezig("dateutil.rrule")) {
        // FAIL and GTEST_SKIP both return from the test body. Under CI a missing module counts as
        // a failure, so the comparison cannot drop out there unnoticed.
        if (test::onder_ci()) FAIL() << "python3-dateutil ontbreekt";
        GTEST_SKIP() << "python3-dateutil ontbreekt";
    }
    test::Toeval toeval;
    const unsigned zaad = toeval.zaad;
    auto geheel = [&](std::int64_t van, std::int64_t tot) { return toeval.geheel(van, tot); };
    auto soms = [&](std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) { return toeval.soms(a, b, c, d); };
    constexpr int AANTAL = 3000;
    Json gevallen = Json::array();
    for (int i = 0; i < AANTAL; ++i) {
        RecurrenceInfo r;
        r.Patroon = static_cast<std::uint8_t>(geheel(0, 3));
        switch (r.Patroon) {
            case 0:
                r.DagSoort = static_cast<std::uint8_t>(geheel(1, 3));
                r.Interval = static_cast<std::int32_t>(soms(1, 3, 1, 40));
                break;
            case 1:
                r.WeekdagBits = static_cast<std::uint8_t>(geheel(1, 255));  // bit 7 now and then: no weekday
                // Of the values 1 to 255 only 128 has no weekday bit; it becomes 130, which adds
                // Monday (bit 1). A weekly record therefore has at least one day to land on.
                if ((r.WeekdagBits & 0x7f) == 0) r.WeekdagBits |= 2;
                r.Interval = static_cast<std::int32_t>(geheel(1, 5));
                break;
            default:
                r.DagSoort = static_cast<std::uint8_t>(geheel(0, 10));
                // With DagSoort 0 this is a day of the month, with extra draws from 28 to 31,
                // where short months matter.
                r.DagNummer = static_cast<std::int32_t>(r.DagSoort == 0 ? soms(1, 31, 28, 31) : geheel(1, 5));
                r.Interval = static_cast<std::int32_t>(geheel(1, 12));  // months, or the month of a yearly one
                r.JaarInterval = static_cast<std::int32_t>(r.Patroon == 3 ? geheel(1, 4) : 1);
                break;
        }
        // Mostly ordinary years; now and then centuries where the leap rule turns.
        const std::int64_t s = soms(ole_dagnummer(1990, 1, 1), ole_dagnummer(2040, 1, 1), ole_dagnummer(1601, 1, 1),
                                    ole_dagnummer(2399, 1, 1));
        // At most 1439 minutes are added, so the start stays within day s and s can be handed to
        // the script as the start day.
        const double start = static_cast<double>(s) + geheel(0, 1439) / 1440.0;
        const double eind = start + geheel(0, 1440 * 3) / 1440.0;
        switch (geheel(0, 2)) {
            case 0: r.Aantal = -1; break;
            case 1: r.Aantal = static_cast<std::int32_t>(geheel(1, 40)); break;
            default:
                r.Aantal = 0;
                // The quarter-day fraction reaches the expansion, but the script gets only dag_van
                // of it: the time within the end day must make no difference.
                r.Einddag = static_cast<double>(s + soms(0, 400, 0, 4000)) + geheel(0, 3) / 4.0;
                break;
        }
        const std::int64_t van = s + soms(-40, 400, 400, 5000);
        const std::int64_t tot = van + geheel(0, 45);
        Json keren = Json::array();
        for (const Keer& k : herhaling_uitvouwen(r, start, eind, van, tot)) keren.push_back({k.index, dag_van(k.start)});
        // span counts the day boundaries an occurrence crosses: from 23:00 with a length of two
        // hours it is 1.
        gevallen.push_back(Json{{"patroon", r.Patroon},
                                {"dagsoort", r.DagSoort},
                                {"dagnummer", r.DagNummer},
                                {"weekdagbits", r.WeekdagBits},
                                {"interval", r.Interval},
                                {"jaarinterval", r.JaarInterval},
                                {"aantal", r.Aantal},
                                {"einddag", dag_van(r.Einddag)},
                                {"start", s},
                                {"span", dag_van(start + (eind - start)) - s},
                                {"van", van},
                                {"tot", tot},
                                {"keren", keren}});
    }
    const auto pad = std::filesystem::temp_directory_path() / ("vz-herhaling-" + std::to_string(::getpid()) + ".json");
    {
        // The inner scope closes the stream, so the whole text is in the file before Python opens
        // it.
        std::ofstream uit(pad);
        uit << gevallen.dump();
    }
    const std::string opdracht =
        "/usr/bin/python3 '" VZ_BRON "/tests/agenda/herhaling_orakel.py' '" + pad.string() + "' 2>&1";
    std::string verslag;
    FILE* pijp = ::popen(opdracht.c_str(), "r");
    ASSERT_NE(pijp, nullptr);
    char buf[4096];
    while (std::size_t k = std::fread(buf, 1, sizeof buf, pijp)) verslag.append(buf, k);
    // pclose waits for the script to end; only then may its input file be removed.
    const int status = ::pclose(pijp);
    std::filesystem::remove(pad);
    EXPECT_EQ(status, 0) << "seed " << zaad << "\n" << verslag;
    // Exit status zero alone would not show that all 3000 cases were read and compared.
    EXPECT_NE(verslag.find(std::to_string(AANTAL) + " gevallen, 0 verschillen"), std::string::npos) << verslag;
}

}  // namespace
}  // namespace vz
