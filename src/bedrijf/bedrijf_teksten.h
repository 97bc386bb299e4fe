// Old bank and register numbers in the setting texts a user wrote by hand.
//
// Standard texts, text templates, terms, e-mail footers and document templates may hold the
// company's IBAN or KvK number typed out. When the number changes those texts keep the old
// one. This module finds the numbers in those texts that are not (or no longer) an own
// number, lists them for the company screen, and replaces them by the company's current
// number in all texts at once, in one transaction.
//
// The finders work on the bytes of the text (UTF-8 and HTML alike): a hit never starts or
// ends inside a word, and may be written with separators (blank, "-", ".", U+00A0, "&nbsp;",
// "&#160;") between its characters; a replacement keeps that choice (grouped or compact).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.h"
#include "kern/uitkomst.h"

namespace vz {

// One setting text as found: where it lives (fixed names only) and what it holds.
struct TekstPlek {
    std::string naam;  // display name in the thread's language
    std::string_view tabel, kolom, sleutel;
    std::string_view tab;  // tab of the texts screen ("doc", "herinner", "sjab", "vw", "voet", "")
    std::int64_t id = 0;
    std::string inhoud;
};

struct NummerTreffer {
    std::string nummer;     // normalised
    std::size_t begin, eind;  // byte range [begin, eind)
    bool met_scheiding;     // written with separators between its characters
};

// Every company-bound setting text that is not empty, in the fixed order of kinds; terms and
// footers of the given company (none: of no company). A kind whose query fails adds nothing.
std::vector<TekstPlek> bedrijf_tekstsoorten(Db& db, std::optional<std::int64_t> company_id);

// "NL91ABNA0417164300" -> "NL91 ABNA 0417 1643 00".
std::string iban_in_groepen(std::string_view iban);
std::vector<NummerTreffer> ibans_in_tekst(std::string_view tekst);
std::vector<NummerTreffer> kvk_nummers_in_tekst(std::string_view tekst);

// The own numbers: main IBANs of the other companies, the extra IBAN of every company, and the
// given one; the KvK numbers (digits only) of the other companies and the given one.
std::set<std::string> eigen_ibans(Db& db, std::optional<std::int64_t> company_id, std::string_view iban);
std::set<std::string> eigen_kvk_nummers(Db& db, std::optional<std::int64_t> company_id, std::string_view kvk);

// {teksten: [{naam, tab, ibans, kvks}], nieuw, nieuwKvk} for args {companyId, iban, kvk,
// landCode}. Never refuses over a text kind; only a failing read of the companies does.
Uitkomst<Json> bedrijf_teksten(Db& db, const Json& args);
// Replaces the foreign IBANs (soort other than "kvk") or KvK numbers in every text by the
// company's stored number, all or nothing; answers bedrijf_teksten of the company.
Uitkomst<Json> bedrijf_teksten_vervangen(Db& db, std::int64_t company_id, std::string_view soort);

}  // namespace vz
