// Room for unwinding from a failed allocation.
//
// A std::bad_alloc unwinds through destructors, and some of them allocate on the way: a JSON
// tree takes a list the size of its children to take itself down without recursion, a
// statement goes back to its connection's cache, a rollback builds its savepoint's name. A
// destructor is noexcept, so such an allocation that fails there ends the program
// (std::terminate) instead of the one request that ran out of memory. And the tree that asks
// is often the very one that holds the memory, which it only gives back once it has its list.
//
// So the program's operator new (kern/geheim.cpp) serves an allocation that fails from this
// room: a stretch of address space reserved when the program starts (untouched, it costs no
// memory), handed out in order and taken back whole once its last block is given back. While an
// exception unwinds on the thread, any allocation may take from all of it. Otherwise only from
// its first NORMAAL_DEEL: a destructor in the normal course (a JSON value that leaves its scope
// takes a list for its children, a quarter of a million of them in that much) must not end the
// program where the thread's allocator has no room any more, while work that goes on allocating
// meets its failure soon and leaves the rest of the room to the unwinding that follows. What does
// not fit fails as before.
#pragma once

#include <cstddef>

namespace vz {

inline constexpr std::size_t NOODRUIMTE = std::size_t{64} << 20;
inline constexpr std::size_t NORMAAL_DEEL = std::size_t{4} << 20;

// A block of `n` bytes aligned to `uitlijning` (a power of two) from the room (`alles`: all of
// it, else its first NORMAAL_DEEL); null when it does not fit (or no room could be reserved).
void* noodruimte_nemen(std::size_t n, std::size_t uitlijning, bool alles) noexcept;
// Whether `p` is a block of the room (then `grootte` is its size), and gives it back. A block
// of any other allocator answers false and is left alone.
bool noodruimte_teruggeven(void* p, std::size_t* grootte = nullptr) noexcept;
// The room's size and what of it is handed out now (for the tests).
std::size_t noodruimte_omvang() noexcept;
std::size_t noodruimte_in_gebruik() noexcept;

}  // namespace vz
