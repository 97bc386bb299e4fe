// A user's file too large for this computer's memory.
//
// A workbook, a bank statement, an e-invoice, a dump or a backup that needs more memory than
// the computer has is refused with the file's name, "too large for this computer's memory",
// and the program goes on. Two roads lead there. An allocation that fails: the program's
// operator new throws std::bad_alloc on any thread (kern/geheim.cpp), SQLite answers
// SQLITE_NOMEM (Db::draad_geheugentekort), a parser its own out-of-memory; each reader turns
// that into this answer where it knows the file. And, on a system that promises more memory
// than it has (Linux's overcommit, where an allocation never fails and the kernel ends the
// process once the pages are touched), what the file itself declares it will take, held
// against the memory available before anything of that size is allocated
// (geheugen_beschikbaar).
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "kern/uitkomst.h"

namespace vz {

// "{n} is too large for this computer's memory. …" in the thread's language; `naam` is the
// file as the user knows it (empty: "This file").
std::string geheugen_tekort_tekst(std::string_view naam);
// That text as the reader's failure, once what the allocator keeps of the blocks freed on the
// way went back to the system (geheugen_teruggeven): the program goes on in the room the file
// took.
Fout geheugen_tekort(std::string_view naam);

// Hands back to the system what the allocator keeps of freed blocks (mimalloc's collection of
// this thread's heap, else the C library's trim): kept, that room would still count against an
// address-space limit, and the next mapping (SQLite's shared memory, a thread's stack) would
// fail where the memory is free.
void geheugen_teruggeven();

// The bytes this computer can still give without taking them from another program: the
// memory available and the free swap (/proc/meminfo's MemAvailable and SwapFree). Unknown
// (no /proc): UINT64_MAX, and only a failed allocation refuses. An address-space limit
// (RLIMIT_AS) is not counted: there an allocation that does not fit fails, which unwinds.
std::uint64_t geheugen_beschikbaar();
// The same from the text of /proc/meminfo.
std::uint64_t geheugen_beschikbaar(std::string_view meminfo);

// Whether an XML text of `n` bytes can be parsed in the memory `geheugen`: its tree (pugixml,
// the text parsed in place) took 1.0 to 1.4 times the text on bank statements and e-invoices,
// so twice the text is held against what there is.
inline bool xml_past(std::uint64_t n, std::uint64_t geheugen) { return n <= geheugen / 2; }

// A failed allocation as it unwinds. The program's operator new (kern/geheim.cpp) marks the
// thread as it throws std::bad_alloc: with the number of exceptions then in flight, so that
// code that an exception unwinds past (the database state lock, kern/slot.h) can ask whether
// it is that failed allocation, a shortage of memory of the one request, and not a fault of
// the program. Whoever catches the failed allocation and answers it forgets the mark.
void geheugen_tekort_merken() noexcept;
// Whether the exception unwinding now is the failed allocation marked last (asked in a
// destructor).
bool geheugen_tekort_ontrolt() noexcept;
void geheugen_tekort_vergeten() noexcept;

// "Not enough memory for {wat}. …" in the thread's language; `wat` names the work as the user
// knows it ("the export to Excel", "the command rapport_btw").
std::string geheugen_tekort_voor_tekst(std::string_view wat);
// That text as the failure of the work (Foutsoort::geweigerd), once what the allocator keeps
// went back to the system and the mark is forgotten: a failed allocation that was caught.
Fout geheugen_tekort_voor(std::string_view wat);
// The work `wat` for the command `naam` in the thread's language ("de opdracht rapport_btw").
std::string opdracht_als_werk(std::string_view naam);

// Takes a JSON tree down without allocating, deepest first, and leaves it empty. The library's
// own destructor first takes a list the size of a value's children, and a destructor that holds
// a long list and may run where memory has run out (after a failure answered as such) calls this
// in its place.
void json_afbreken(Json& j) noexcept;

// Runs the reader `lezen` (answering an Uitkomst) and answers a std::bad_alloc thrown in it
// as the file `naam` being too large for memory; `tekort`, when given, is then set.
template <class F>
auto binnen_geheugen(std::string_view naam, F&& lezen, bool* tekort = nullptr) -> std::invoke_result_t<F> {
    try {
        return std::forward<F>(lezen)();
    } catch (const std::bad_alloc&) {
        if (tekort) *tekort = true;
        return std::unexpected(geheugen_tekort(naam));
    }
}

}  // namespace vz
