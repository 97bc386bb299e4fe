#include "kern/noodruimte.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace vz {

namespace {

// A JSON list of a million rows takes 16 MB to take itself down, and once more for the room it
// grows into on the way.
constexpr std::size_t OMVANG = NOODRUIMTE;
// Each block's size stands in the bytes before it.
constexpr std::size_t KOP = 16;

std::atomic<char*> basis{nullptr};
std::mutex ruimte_slot;
std::size_t uitgegeven = 0;  // from `basis` on, up to the end of the last block handed out
std::size_t hoogste = 0;     // the most handed out since the room was last empty
std::size_t blokken = 0;     // blocks not given back yet

// Reserved as the program starts, before anything can run short: at a shortage the address
// space for it would be gone. Untouched pages take no memory (and with MAP_NORESERVE no promise
// of it either).
char* reserveren() {
    void* m = ::mmap(nullptr, OMVANG, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return m == MAP_FAILED ? nullptr : static_cast<char*>(m);
}

[[maybe_unused]] const bool gereserveerd = [] {
    basis.store(reserveren(), std::memory_order_release);
    return true;
}();

}  // namespace

void* noodruimte_nemen(std::size_t n, std::size_t uitlijning, bool alles) noexcept {
    char* b = basis.load(std::memory_order_acquire);
    if (!b || n > OMVANG) return nullptr;
    if (uitlijning < KOP) uitlijning = KOP;
    std::lock_guard l(ruimte_slot);
    const std::uintptr_t vrij = reinterpret_cast<std::uintptr_t>(b) + uitgegeven + KOP;
    const std::uintptr_t begin = (vrij + uitlijning - 1) & ~(std::uintptr_t{uitlijning} - 1);
    const std::size_t eind = begin - reinterpret_cast<std::uintptr_t>(b) + n;
    if (eind > (alles ? OMVANG : NORMAAL_DEEL) || eind < uitgegeven) return nullptr;
    char* p = reinterpret_cast<char*>(begin);
    std::memcpy(p - KOP, &n, sizeof n);
    uitgegeven = eind;
    if (eind > hoogste) hoogste = eind;
    ++blokken;
    return p;
}

bool noodruimte_teruggeven(void* p, std::size_t* grootte) noexcept {
    char* b = basis.load(std::memory_order_acquire);
    char* q = static_cast<char*>(p);
    if (!b || q < b || q >= b + OMVANG) return false;
    if (grootte) std::memcpy(grootte, q - KOP, sizeof *grootte);
    std::lock_guard l(ruimte_slot);
    if (blokken > 0 && --blokken == 0) {
        // The last one back: the room starts again from its beginning, and what it held goes
        // back to the system.
        ::madvise(b, hoogste, MADV_DONTNEED);
        uitgegeven = 0;
        hoogste = 0;
    }
    return true;
}

std::size_t noodruimte_omvang() noexcept { return basis.load(std::memory_order_acquire) ? OMVANG : 0; }

std::size_t noodruimte_in_gebruik() noexcept {
    std::lock_guard l(ruimte_slot);
    return uitgegeven;
}

}  // namespace vz
