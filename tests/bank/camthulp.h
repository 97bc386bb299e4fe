// Helpers of the CAMT tests: the real-world statements and statements built in code.
#pragma once

#include <filesystem>
#include <string>

#include "hulp.h"

namespace vzt {

inline const std::string GEEN_CAMT = "This is not a CAMT file from the bank (camt.052, camt.053 or camt.054).";

// One of the real-world statements copied into the tests.
inline std::string fixture(const std::string& naam) { return lees(fs::path(VZ_CAMT_FIXTURES) / naam); }

// One camt.053 document around the given entries; `stmt` goes before them inside Stmt.
inline std::string camt053(const std::string& posten, const std::string& stmt =
                                                          "<Id>ST1</Id><Acct><Id><IBAN>NL01EIGEN0000000001</IBAN></Id></Acct>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\"><BkToCstmrStmt><GrpHdr/><Stmt>" +
           stmt + posten + "</Stmt></BkToCstmrStmt></Document>";
}

// One entry: amount text, indicator, booking date element content, and the rest.
inline std::string ntry(const std::string& amt, const std::string& rest, const std::string& ind = "CRDT",
                        const std::string& datum = "<Dt>2024-03-01</Dt>") {
    return "<Ntry><Amt Ccy=\"EUR\">" + amt + "</Amt><CdtDbtInd>" + ind + "</CdtDbtInd><Sts>BOOK</Sts><BookgDt>" + datum +
           "</BookgDt>" + rest + "</Ntry>";
}

}  // namespace vzt
