/*
 * Takes the state lock, refusing a poisoned one, and keeps two notes per thread: the opdracht it
 * runs and the lock that a failed allocation left sound.
 */
#include "kern/slot.h"

#include <utility>

namespace vz {

Uitkomst<StaatSlot> staat_vergrendelen(VergiftigbaarSlot& slot, Db* db) {
    slot.lock();
    if (slot.vergiftigd()) {
        // Released by hand, since no StaatSlot exists yet to do it.
        slot.unlock();
        return fout(vergiftigd_slot_tekst(), Foutsoort::herstart);
    }
    return Uitkomst<StaatSlot>(std::in_place, slot, db);
}

Uitkomst<StaatSlot> staat_vergrendelen(DatabaseStaat& staat) { return staat_vergrendelen(staat.slot, &staat.db); }

bool verbinding_na_tekort_herstellen(Db& db) noexcept {
    if (!db.in_transactie()) return true;
    // An exception leaving this noexcept function would end the program, so it becomes false.
    try {
        return db.exec("ROLLBACK") && !db.in_transactie();
    } catch (...) {
        return false;
    }
}

std::string vergiftigd_slot_tekst() { return VERGIFTIGD_SLOT; }

namespace {

thread_local const DraadOpdracht* lopend = nullptr;
thread_local VergiftigbaarSlot* gezond_gelaten = nullptr;

}  // namespace

const DraadOpdracht* draad_opdracht() { return lopend; }

VergiftigbaarSlot* na_tekort_gezond_gelaten() noexcept { return std::exchange(gezond_gelaten, nullptr); }

void na_tekort_gezond_laten(VergiftigbaarSlot* slot) noexcept { gezond_gelaten = slot; }

// Keeping the previous mark lets markings nest; the destructor restores it.
DraadOpdrachtMarkering::DraadOpdrachtMarkering(const DraadOpdracht& o) : vorige_(lopend) { lopend = &o; }

DraadOpdrachtMarkering::~DraadOpdrachtMarkering() { lopend = vorige_; }

}  // namespace vz
