// Fuzz target of the PDF merge: any bytes as one input and as two copies of it. The merge
// must refuse or answer, never crash, read past the end or hang. (A merged file is not
// always readable again: values are copied as they stand, so a broken input, such as a
// dictionary that never closes, stays broken in the output.)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/pdfsamen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> een(data, data + size);
    for (int n = 1; n <= 2; ++n) {
        std::vector<std::vector<std::uint8_t>> invoer(static_cast<std::size_t>(n), een);
        auto r = vz::pdf_samenvoegen(invoer);
        (void)r;
    }
    return 0;
}
