// Fuzz target of the workbook reader: any bytes, read as an import file. The reader must
// answer sheets or a message, never crash, leak or hang, also on zip bombs and odd XML.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "uitwissel/xlsxlees.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!data) return 0;
    auto r = vz::xlsx_lezen(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)r;
    return 0;
}
