// The screen tests of the company details and the other settings pages: each test in a folder
// of its own, with stand-ins for the maker's register service, PDOK and VIES on 127.0.0.1 whose
// answers the test sets, and its steps run in one program start.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schermstappen.h"

namespace vz::toets {

class Instellingenscherm : public ::testing::Test {
protected:
    Schermmap tmp;
    Diensten diensten;
    Stappenrun draai(const std::vector<std::string>& stappen) { return stappen_draaien(tmp.pad, stappen, diensten.omgeving()); }
};

}  // namespace vz::toets
