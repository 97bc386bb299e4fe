// Fuzz target of the bank statement import: any bytes as one chosen file, by the opdracht's own
// road (Base64 from the screen, a zip of statements or one statement, the bookings into the
// store of a real database). The answer is the counts or a message in words, never a crash, a
// leak, a hang or an exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bank/camt.h"
#include "kern/base64.h"
#include "kern/jsontekst.h"
#include "proef.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vzf::Proefdatabase proef;
    if (!data) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vz::Json args{{"bestanden", vz::Json::array({{{"naam", "afschrift.zip"}, {"data", vz::base64_coderen(bytes)}}})}};
    auto r = vz::bank_camt(proef.db, args);
    if (!r) vzf::weigering_nagaan(r.error());
    else (void)vz::json_schrijven(*r);
    return 0;
}
