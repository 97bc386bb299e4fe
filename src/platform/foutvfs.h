// A SQLite VFS for the disk-full and I/O-error tests: wraps the default one and asks the
// platform's write seam (platform/schrijffout.h) before every xWrite, xSync and xTruncate, so
// that one arming counts and fails the database's writes and the platform's file writes in
// one sequence. ENOSPC becomes SQLITE_FULL on a write, anything else the I/O error of the
// call, as the unix VFS reports them. A disk that stays full (or failing) also keeps the
// shared-memory file from growing, without counting it: SQLITE_IOERR_SHMSIZE with errno set,
// as a full disk gives it at an opening. Every xRead asks the seam's read point with its file
// and offset, and fails as the unix VFS fails a read: EIO (or ENXIO, ERANGE) as
// SQLITE_IOERR_CORRUPTFS, which SQLite then reports as a damaged file, anything else as
// SQLITE_IOERR_READ.
//
// `FoutVfs v;` makes it the default for every connection opened while the object lives
// (open the database after it); unarmed it passes every call straight through. The program
// sets it up only under the screen-test tool (app/schermtest.h), whose step arms the seam.
#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "platform/schrijffout.h"

namespace vz {

class FoutVfs {
public:
    FoutVfs() {
        echt_ = sqlite3_vfs_find(nullptr);
        vfs_ = *echt_;
        vfs_.zName = "vz-fout";
        vfs_.szOsFile = static_cast<int>(sizeof(Bestand)) + echt_->szOsFile;
        vfs_.pAppData = echt_;
        vfs_.xOpen = &openen;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FoutVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(echt_, 1);
    }
    FoutVfs(const FoutVfs&) = delete;
    FoutVfs& operator=(const FoutVfs&) = delete;

private:
    struct Bestand {
        sqlite3_file basis;
        sqlite3_file* echt;
        schrijffout::Leesbestand soort;
    };
    sqlite3_vfs vfs_{};
    sqlite3_vfs* echt_ = nullptr;

    static sqlite3_file* e(sqlite3_file* f) { return reinterpret_cast<Bestand*>(f)->echt; }
    static int fout(int standaard) {
        const int n = schrijffout::punt();
        if (n == 0) return SQLITE_OK;
        return n == ENOSPC && standaard == SQLITE_IOERR_WRITE ? SQLITE_FULL : standaard;
    }

    static int sluiten(sqlite3_file* f) { return e(f)->pMethods->xClose(e(f)); }
    static int lezen(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        if (const int fout = schrijffout::leespunt(reinterpret_cast<Bestand*>(f)->soort, o))
            return fout == EIO || fout == ENXIO || fout == ERANGE ? SQLITE_IOERR_CORRUPTFS : SQLITE_IOERR_READ;
        return e(f)->pMethods->xRead(e(f), b, n, o);
    }
    static int schrijven(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        if (int r = fout(SQLITE_IOERR_WRITE)) return r;
        return e(f)->pMethods->xWrite(e(f), b, n, o);
    }
    static int afkappen(sqlite3_file* f, sqlite3_int64 n) {
        if (int r = fout(SQLITE_IOERR_TRUNCATE)) return r;
        return e(f)->pMethods->xTruncate(e(f), n);
    }
    static int syncen(sqlite3_file* f, int v) {
        if (int r = fout(SQLITE_IOERR_FSYNC)) return r;
        return e(f)->pMethods->xSync(e(f), v);
    }
    static int grootte(sqlite3_file* f, sqlite3_int64* n) { return e(f)->pMethods->xFileSize(e(f), n); }
    static int slot(sqlite3_file* f, int s) { return e(f)->pMethods->xLock(e(f), s); }
    static int vrij(sqlite3_file* f, int s) { return e(f)->pMethods->xUnlock(e(f), s); }
    static int slotvraag(sqlite3_file* f, int* u) { return e(f)->pMethods->xCheckReservedLock(e(f), u); }
    static int sturing(sqlite3_file* f, int op, void* a) { return e(f)->pMethods->xFileControl(e(f), op, a); }
    static int sector(sqlite3_file* f) { return e(f)->pMethods->xSectorSize(e(f)); }
    static int kenmerken(sqlite3_file* f) { return e(f)->pMethods->xDeviceCharacteristics(e(f)); }
    static int shm_map(sqlite3_file* f, int i, int n, int groeien, void volatile** p) {
        if (groeien && schrijffout::blijvend_punt() != 0) return SQLITE_IOERR_SHMSIZE;
        return e(f)->pMethods->xShmMap(e(f), i, n, groeien, p);
    }
    static int shm_slot(sqlite3_file* f, int o, int n, int v) { return e(f)->pMethods->xShmLock(e(f), o, n, v); }
    static void shm_grens(sqlite3_file* f) { e(f)->pMethods->xShmBarrier(e(f)); }
    static int shm_weg(sqlite3_file* f, int w) { return e(f)->pMethods->xShmUnmap(e(f), w); }
    static int halen(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return e(f)->pMethods->xFetch(e(f), o, n, p); }
    static int loslaten(sqlite3_file* f, sqlite3_int64 o, void* p) { return e(f)->pMethods->xUnfetch(e(f), o, p); }

    static int openen(sqlite3_vfs* v, sqlite3_filename naam, sqlite3_file* f, int vlaggen, int* uit) {
        static const sqlite3_io_methods m1 = {1, sluiten, lezen, schrijven, afkappen, syncen, grootte, slot, vrij,
                                              slotvraag, sturing, sector, kenmerken, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr};
        static const sqlite3_io_methods m2 = {2, sluiten, lezen, schrijven, afkappen, syncen, grootte, slot, vrij,
                                              slotvraag, sturing, sector, kenmerken, shm_map, shm_slot, shm_grens, shm_weg,
                                              nullptr, nullptr};
        static const sqlite3_io_methods m3 = {3, sluiten, lezen, schrijven, afkappen, syncen, grootte, slot, vrij,
                                              slotvraag, sturing, sector, kenmerken, shm_map, shm_slot, shm_grens, shm_weg,
                                              halen, loslaten};
        auto* echt = static_cast<sqlite3_vfs*>(v->pAppData);
        auto* b = reinterpret_cast<Bestand*>(f);
        b->echt = reinterpret_cast<sqlite3_file*>(b + 1);
        b->soort = (vlaggen & SQLITE_OPEN_MAIN_DB) ? schrijffout::Leesbestand::database
                   : (vlaggen & SQLITE_OPEN_WAL)   ? schrijffout::Leesbestand::wal
                                                   : schrijffout::Leesbestand::ander;
        int r = echt->xOpen(echt, naam, b->echt, vlaggen, uit);
        const sqlite3_io_methods* em = b->echt->pMethods;
        b->basis.pMethods = em == nullptr ? nullptr : em->iVersion >= 3 ? &m3 : em->iVersion == 2 ? &m2 : &m1;
        return r;
    }
};

}  // namespace vz
