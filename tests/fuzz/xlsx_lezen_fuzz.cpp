// Fuzz target of the workbook reader: any bytes dropped on the import tab, through the body of
// the direct command that reads them (Base64 from the screen, the reader, the sheets as the
// screen's JSON). The answer is the sheets or a message in words, never a crash, a leak, a hang
// or an exception, also on zip bombs and odd XML.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kern/base64.h"
#include "kern/jsontekst.h"
#include "proef.h"
#include "uitwissel/uitwisselscherm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!data) return 0;
    auto r = vz::importbestand_lezen(vz::base64_coderen(std::string_view(reinterpret_cast<const char*>(data), size)),
                                     std::string("werkmap.xlsx"));
    if (!r) vzf::weigering_nagaan(r.error());
    else (void)vz::json_schrijven(*r);
    return 0;
}
