#include "kern/geheim.h"

#include <malloc.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "kern/geheugen.h"
#include "kern/noodruimte.h"

namespace vz {

namespace {

thread_local unsigned bereiken = 0;
thread_local bool taak = false;

}  // namespace

GeheimBereik::GeheimBereik() { ++bereiken; }
GeheimBereik::~GeheimBereik() { --bereiken; }

void geheim_taak_markeren() { taak = true; }
bool geheim_taak() { return taak; }
void geheim_taak_einde() { taak = false; }
bool geheim_actief() { return taak || bereiken != 0; }

void geheugen_wissen(void* p, std::size_t n) {
    if (p && n) OPENSSL_cleanse(p, n);
}

void tekst_wissen(std::string& s) {
    geheugen_wissen(s.data(), s.capacity());
    s.clear();
}

void* c_blok_nemen(void*, unsigned aantal, unsigned grootte) { return std::calloc(aantal, grootte); }

void c_blok_teruggeven(void*, void* p) noexcept {
    std::size_t grootte = 0;
    if (noodruimte_teruggeven(p, &grootte)) {
        if (geheim_actief()) OPENSSL_cleanse(p, grootte);
        return;
    }
    if (p && geheim_actief()) OPENSSL_cleanse(p, ::malloc_usable_size(p));
    std::free(p);
}

}  // namespace vz

// The program's own operator new and delete. New is the C library's malloc (mimalloc's, where
// it is linked), and where that has no room the standard's answer: the new-handler, else
// std::bad_alloc, on whatever thread asked, so that a reader of a file too large for memory
// unwinds to where it can refuse the file. mimalloc's own operator new, which would stand in
// otherwise, is built as C: where it has no room it aborts the process, whatever new-handler
// is installed (its own look-up of the handler answers none). An allocation that fails while
// an exception unwinds on the thread comes from the room kept for that, and in the normal course
// a little of it (kern/noodruimte.h): destructors allocate too. The std::bad_alloc thrown marks the thread
// (kern/geheugen.h), so that what it unwinds past can tell a shortage of memory from a fault. Delete is the C library's
// free, after overwriting the whole block (its usable size, which covers every byte the block
// ever held) when the thread is marked. The sanitizers bring allocators of their own, which
// are left in place.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// What `geven` gives, or where it has no room the room for unwinding, else the standard's
// answer: the new-handler, else std::bad_alloc.
template <class F>
void* met_handler(std::size_t n, std::size_t uitlijning, F geven) {
    for (;;) {
        if (void* p = geven()) return p;
        const bool ontrollen = std::uncaught_exceptions() > 0;
        if (void* p = vz::noodruimte_nemen(n, uitlijning, ontrollen)) return p;
        const std::new_handler h = std::get_new_handler();
        if (!h) {
            vz::geheugen_tekort_merken();
            throw std::bad_alloc();
        }
        h();
    }
}

// The nothrow forms: null where the others throw.
template <class F>
void* zonder_werpen(F geven) noexcept {
    try {
        return geven();
    } catch (...) {
        return nullptr;
    }
}

void* blok(std::size_t n) {
    if (n == 0) n = 1;
    return met_handler(n, alignof(std::max_align_t), [n] { return std::malloc(n); });
}

void* uitgelijnd_blok(std::size_t n, std::align_val_t a) {
    const std::size_t uitlijning = std::max(static_cast<std::size_t>(a), sizeof(void*));
    // aligned_alloc takes a size that is a multiple of the alignment.
    if (n > SIZE_MAX - uitlijning) {
        vz::geheugen_tekort_merken();
        throw std::bad_alloc();
    }
    const std::size_t maat = n == 0 ? uitlijning : (n + uitlijning - 1) / uitlijning * uitlijning;
    return met_handler(maat, uitlijning, [&] { return std::aligned_alloc(uitlijning, maat); });
}

}  // namespace

void* operator new(std::size_t n) { return blok(n); }
void* operator new[](std::size_t n) { return blok(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return zonder_werpen([n] { return blok(n); });
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return zonder_werpen([n] { return blok(n); });
}
// The aligned forms give a block of the C library's aligned_alloc, which free takes back; their
// deletes are the program's own too, since a block of the room for unwinding is no block of
// the C library's.
void* operator new(std::size_t n, std::align_val_t a) { return uitgelijnd_blok(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return uitgelijnd_blok(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return zonder_werpen([n, a] { return uitgelijnd_blok(n, a); });
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return zonder_werpen([n, a] { return uitgelijnd_blok(n, a); });
}
void operator delete(void* p) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, std::size_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, std::size_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, std::align_val_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, std::align_val_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    vz::c_blok_teruggeven(nullptr, p);
}
#endif
