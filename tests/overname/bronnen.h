// Legacy sources for takeover tests, built in code on the upgrade tests' legacy fixtures.
//
// `nieuwste_bron` is a small business at the newest legacy structure "32.1.1.1.QZ": its own
// settings row, header texts already in `companytext`, payment rows, every one-time fix done.
// `oude_bron` is the same business kept by an old version: tables and columns that later
// versions added are missing, the dropped table `reportlines` is still there, the header texts
// live in `reportlanguage`, the settings only in `settings`, credit notes are of kind 2, no
// payment rows, legacy status texts, memos in Windows-1252 and RTF, and no fix done.
//
// Both give an SQLite file at `pad` (replaced when present). The takeover-run and screen tests
// build their sources with these too: compile bronnen.cpp and legacy.cpp with the test.
#pragma once

#include <string>

namespace vz::overnamebron {

void nieuwste_bron(const std::string& pad);
void oude_bron(const std::string& pad);

}  // namespace vz::overnamebron
