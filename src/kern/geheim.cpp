#include "kern/geheim.h"

#include <malloc.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <new>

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
    if (p && geheim_actief()) OPENSSL_cleanse(p, ::malloc_usable_size(p));
    std::free(p);
}

}  // namespace vz

// The program's own operator delete: the C library's free, after overwriting the whole block
// (its usable size, which covers every byte the block ever held) when the thread is marked.
// The sanitizers bring allocators of their own, which are left in place.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void operator delete(void* p) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, std::size_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, std::size_t) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vz::c_blok_teruggeven(nullptr, p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vz::c_blok_teruggeven(nullptr, p); }
#endif
