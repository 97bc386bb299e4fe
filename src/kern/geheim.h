// Work on a secret of the user (a note's content, the notes' code) leaves nothing of it in
// freed memory: while a thread is marked, every block it gives back through `operator delete`
// (strings, JSON trees, buffers: all that the standard library allocates) is overwritten
// before it goes. Only marked work pays for that; the rest of the program frees as before.
//
// Two marks. `GeheimBereik` holds for a scope (nested scopes count). `geheim_taak_markeren`
// holds until the owner of the thread ends the task (`geheim_taak_einde`): the reader of the
// window's pipe for one message, the blocking pool for one task, whose answer, arguments and
// closure are freed after the opdracht itself has returned.
//
// Memory that is not freed but reused (a reader's block, a kept buffer) is wiped where it is
// kept, with `geheugen_wissen` / `tekst_wissen`, once the marked work is done with it. A C
// library that allocates with malloc and free (zlib's window and tables, which hold the last
// stretch of what it packs) is given `c_blok_nemen` / `c_blok_teruggeven` as its allocator,
// which free as operator delete does.
#pragma once

#include <cstddef>
#include <string>

namespace vz {

class GeheimBereik {
public:
    GeheimBereik();
    ~GeheimBereik();
    GeheimBereik(const GeheimBereik&) = delete;
    GeheimBereik& operator=(const GeheimBereik&) = delete;
};

// This thread's task handles a secret from now until geheim_taak_einde.
void geheim_taak_markeren();
// Whether the task was marked (read by the thread's owner, to wipe what it keeps).
bool geheim_taak();
void geheim_taak_einde();
// Whether a block freed now is overwritten first.
bool geheim_actief();

// Overwrites `n` bytes at `p` in a way the compiler does not leave out.
void geheugen_wissen(void* p, std::size_t n);
// Overwrites the whole room of `s` (not only its text) and leaves it empty.
void tekst_wissen(std::string& s);

// An allocator pair in the form zlib takes (`zalloc`, `zfree`; `opaque` unused): `aantal`
// blocks of `grootte` bytes from the C library (null when there is no room), and a block given
// back, overwritten first while the thread is marked.
void* c_blok_nemen(void* opaque, unsigned aantal, unsigned grootte);
void c_blok_teruggeven(void* opaque, void* p) noexcept;

}  // namespace vz
