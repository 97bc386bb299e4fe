// Fuzz target of a received e-invoice: any bytes as the document of an inbox message, by its
// own road (read by the UBL reader, stored in the Peppol inbox of a real database as the
// access point hands it over, in Base64, and booked: read again into a proposed expense). Each
// step answers a result or a message in words, never a crash, a leak, a hang or an exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kern/base64.h"
#include "kern/jsontekst.h"
#include "proef.h"
#include "uitgaven/inkoopvoorstel.h"
#include "uitgaven/peppolinbox.h"
#include "uitgaven/ubl_lezen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vzf::Proefdatabase proef;
    static std::uint64_t bericht = 0;
    if (!data) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto f = vz::binnen_geheugen("e-factuur", [&] { return vz::ubl_lezen(bytes); });
    if (!f) vzf::weigering_nagaan(f.error());
    auto opgeslagen = vz::peppolinbox_opslaan(proef.db, 1, "bericht-" + std::to_string(++bericht), "0106:12345678",
                                              vz::Json("2024-05-01T10:00:00"), vz::base64_coderen(bytes));
    if (!opgeslagen) {
        vzf::weigering_nagaan(opgeslagen.error());
        return 0;
    }
    if (!opgeslagen->value("nieuw", false)) return 0;
    const std::int64_t id = (*opgeslagen)["id"].get<std::int64_t>();
    auto voorstel = vz::peppolinbox_boek(proef.db, id);
    if (!voorstel) vzf::weigering_nagaan(voorstel.error());
    else (void)vz::json_schrijven(*voorstel);
    // The inbox stays small: each case books its own message alone.
    if (!proef.db.uitvoeren("DELETE FROM peppolinbox WHERE UniquePK = ?1", id)) std::abort();
    return 0;
}
