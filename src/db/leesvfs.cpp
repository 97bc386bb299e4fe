/*
 * Puts a VFS of its own between SQLite and the default one. SQLite picks it by the name that
 * lees_vfs_naam gives, openen then pairs each file with one opened by the VFS behind, and the
 * method tables M1 to M3 send later calls on to that second file. Results pass through as they
 * come, except in lezen, which rewrites one read error and notes failed reads with Db. Calls that
 * concern no open file look up the VFS behind again through onder.
 */
#include "db/leesvfs.h"

#include <sqlite3.h>

#include <cstring>

#include "db/db.h"

namespace vz {

namespace {

// One open file: ours in front, the default VFS's own behind it (on the heap: which VFS is the
// default, and so how large its file is, is known only at the opening).
struct Bestand {
    // Must stay the first member: SQLite holds a sqlite3_file*, and the functions below cast that
    // same address to Bestand*.
    sqlite3_file basis;
    sqlite3_vfs* vfs;
    // Owned by this struct: openen allocates it, and sluiten, or openen itself when there is
    // nothing to close, frees it.
    sqlite3_file* onder;
};

sqlite3_file* o(sqlite3_file* f) { return reinterpret_cast<Bestand*>(f)->onder; }

// Other results, SQLITE_IOERR_SHORT_READ among them, go back unchanged, since SQLite handles a
// read past the end of a file itself.
int lezen(sqlite3_file* f, void* b, int n, sqlite3_int64 plek) {
    int rc = o(f)->pMethods->xRead(o(f), b, n, plek);
    // Comes before the test below, so that a rewritten error is noted as well.
    if (rc == SQLITE_IOERR_CORRUPTFS) rc = SQLITE_IOERR_READ;
    if (rc == SQLITE_IOERR_READ) Db::leesfout_noteren();
    return rc;
}

// The memory goes even when the close behind reports an error, for SQLite does not close a file
// twice; the result is kept first and returned after the cleanup.
int sluiten(sqlite3_file* f) {
    auto* b = reinterpret_cast<Bestand*>(f);
    const int rc = b->onder->pMethods->xClose(b->onder);
    sqlite3_free(b->onder);
    b->onder = nullptr;
    b->basis.pMethods = nullptr;
    return rc;
}
int schrijven(sqlite3_file* f, const void* b, int n, sqlite3_int64 p) { return o(f)->pMethods->xWrite(o(f), b, n, p); }
int afkappen(sqlite3_file* f, sqlite3_int64 n) { return o(f)->pMethods->xTruncate(o(f), n); }
int syncen(sqlite3_file* f, int v) { return o(f)->pMethods->xSync(o(f), v); }
int grootte(sqlite3_file* f, sqlite3_int64* n) { return o(f)->pMethods->xFileSize(o(f), n); }
int slot(sqlite3_file* f, int s) { return o(f)->pMethods->xLock(o(f), s); }
int vrij(sqlite3_file* f, int s) { return o(f)->pMethods->xUnlock(o(f), s); }
int slotvraag(sqlite3_file* f, int* u) { return o(f)->pMethods->xCheckReservedLock(o(f), u); }
int sturing(sqlite3_file* f, int op, void* a) { return o(f)->pMethods->xFileControl(o(f), op, a); }
int sector(sqlite3_file* f) { return o(f)->pMethods->xSectorSize(o(f)); }
int kenmerken(sqlite3_file* f) { return o(f)->pMethods->xDeviceCharacteristics(o(f)); }
// Reached only through M2 and M3, so the file behind has the shared memory methods that WAL mode
// needs.
int shm_map(sqlite3_file* f, int i, int n, int groeien, void volatile** p) {
    return o(f)->pMethods->xShmMap(o(f), i, n, groeien, p);
}
int shm_slot(sqlite3_file* f, int p, int n, int v) { return o(f)->pMethods->xShmLock(o(f), p, n, v); }
void shm_grens(sqlite3_file* f) { o(f)->pMethods->xShmBarrier(o(f)); }
int shm_weg(sqlite3_file* f, int w) { return o(f)->pMethods->xShmUnmap(o(f), w); }
int halen(sqlite3_file* f, sqlite3_int64 p, int n, void** u) { return o(f)->pMethods->xFetch(o(f), p, n, u); }
int loslaten(sqlite3_file* f, sqlite3_int64 p, void* u) { return o(f)->pMethods->xUnfetch(o(f), p, u); }

// As many methods as the file behind has: a version 1 file has no shared memory, and SQLite
// asks for none.
constexpr sqlite3_io_methods M1 = {1,       sluiten, lezen,   schrijven, afkappen, syncen,  grootte,
                                   slot,    vrij,    slotvraag, sturing, sector,   kenmerken, nullptr,
                                   nullptr, nullptr, nullptr, nullptr,   nullptr};
// Version 2 adds the four shared memory methods, and version 3 below also xFetch and xUnfetch for
// mapped pages.
constexpr sqlite3_io_methods M2 = {2,        sluiten,  lezen,     schrijven, afkappen, syncen,  grootte,
                                   slot,     vrij,     slotvraag, sturing,   sector,   kenmerken, shm_map,
                                   shm_slot, shm_grens, shm_weg,  nullptr,   nullptr};
constexpr sqlite3_io_methods M3 = {3,        sluiten,  lezen,     schrijven, afkappen, syncen,  grootte,
                                   slot,     vrij,     slotvraag, sturing,   sector,   kenmerken, shm_map,
                                   shm_slot, shm_grens, shm_weg,  halen,     loslaten};

// Declared ahead because onder needs it, while its own table holds functions that call onder.
sqlite3_vfs* eigen();

// The VFS behind ours: SQLite's default now, or the one that was when ours was made should
// ours ever be made the default.
sqlite3_vfs* onder() {
    sqlite3_vfs* v = sqlite3_vfs_find(nullptr);
    // Without this test, a call would come back to our own functions without end once ours is the
    // default.
    return v == eigen() ? static_cast<sqlite3_vfs*>(eigen()->pAppData) : v;
}

// SQLite supplies szOsFile bytes at f, and calls xClose later only if pMethods is set on return;
// hence it is cleared before anything can fail.
int openen(sqlite3_vfs*, sqlite3_filename naam, sqlite3_file* f, int vlaggen, int* uit) {
    auto* b = reinterpret_cast<Bestand*>(f);
    b->basis.pMethods = nullptr;
    // Looked up once and kept, so that the size allocated and the xOpen called belong to the same
    // VFS.
    b->vfs = onder();
    b->onder = static_cast<sqlite3_file*>(sqlite3_malloc(b->vfs->szOsFile));
    if (!b->onder) return SQLITE_NOMEM;
    // Zeroed so that methods left unset by a failed xOpen read as null below.
    std::memset(b->onder, 0, static_cast<std::size_t>(b->vfs->szOsFile));
    const int rc = b->vfs->xOpen(b->vfs, naam, b->onder, vlaggen, uit);
    const sqlite3_io_methods* m = b->onder->pMethods;
    // Nothing was opened behind, and sluiten will not be called for this file, so the memory is
    // freed here.
    if (m == nullptr) {
        sqlite3_free(b->onder);
        b->onder = nullptr;
        return rc;
    }
    // Even when the opening failed: SQLite closes a file whose methods are set.
    b->basis.pMethods = m->iVersion >= 3 ? &M3 : m->iVersion == 2 ? &M2 : &M1;
    return rc;
}

// From here on the calls carry no open file; each asks onder afresh and passes that VFS, not ours,
// as the first argument.
int wissen(sqlite3_vfs*, const char* naam, int sync) { return onder()->xDelete(onder(), naam, sync); }
int toegang(sqlite3_vfs*, const char* naam, int vlag, int* uit) { return onder()->xAccess(onder(), naam, vlag, uit); }
int volledig(sqlite3_vfs*, const char* naam, int n, char* uit) { return onder()->xFullPathname(onder(), naam, n, uit); }
void* dl_openen(sqlite3_vfs*, const char* naam) { return onder()->xDlOpen(onder(), naam); }
void dl_fout(sqlite3_vfs*, int n, char* uit) { onder()->xDlError(onder(), n, uit); }
void (*dl_symbool(sqlite3_vfs*, void* h, const char* naam))(void) { return onder()->xDlSym(onder(), h, naam); }
void dl_sluiten(sqlite3_vfs*, void* h) { onder()->xDlClose(onder(), h); }
int willekeur(sqlite3_vfs*, int n, char* uit) { return onder()->xRandomness(onder(), n, uit); }
int slapen(sqlite3_vfs*, int us) { return onder()->xSleep(onder(), us); }
int tijd(sqlite3_vfs*, double* uit) { return onder()->xCurrentTime(onder(), uit); }
int laatste_fout(sqlite3_vfs*, int n, char* uit) { return onder()->xGetLastError(onder(), n, uit); }
int tijd64(sqlite3_vfs*, sqlite3_int64* uit) {
    sqlite3_vfs* v = onder();
    // The integer clock exists from VFS version 2 on and may be null even then.
    if (v->iVersion >= 2 && v->xCurrentTimeInt64) return v->xCurrentTimeInt64(v, uit);
    double d = 0;
    // The older clock gives days as a fraction, turned into milliseconds: 2460000.5 days become
    // 212544043200000.
    const int rc = v->xCurrentTime(v, &d);
    *uit = static_cast<sqlite3_int64>(d * 86400000.0);
    return rc;
}

// Made and registered once, for the life of the process: SQLite keeps the address.
sqlite3_vfs* eigen() {
    // A function static is built once even when threads arrive together, and its address stays
    // fixed.
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs* basis = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v{};
        // Version 2 is what makes SQLite look at xCurrentTimeInt64; the system call methods of
        // version 3 are not offered.
        v.iVersion = 2;
        // Only our own part: the file behind has its own allocation, whatever its size.
        v.szOsFile = static_cast<int>(sizeof(Bestand));
        v.mxPathname = basis->mxPathname;
        v.zName = "vz-lezen";
        // Kept for onder, which falls back on it when the default turns out to be ours.
        v.pAppData = basis;
        v.xOpen = openen;
        v.xDelete = wissen;
        v.xAccess = toegang;
        v.xFullPathname = volledig;
        v.xDlOpen = dl_openen;
        v.xDlError = dl_fout;
        v.xDlSym = dl_symbool;
        v.xDlClose = dl_sluiten;
        v.xRandomness = willekeur;
        v.xSleep = slapen;
        v.xCurrentTime = tijd;
        v.xGetLastError = laatste_fout;
        v.xCurrentTimeInt64 = tijd64;
        return v;
    }();
    return &vfs;
}

}  // namespace

const char* lees_vfs_naam() {
    // The static makes later calls return the name without registering again.
    static const char* const naam = [] {
        sqlite3_vfs_register(eigen(), 0);
        return eigen()->zName;
    }();
    return naam;
}

}  // namespace vz
