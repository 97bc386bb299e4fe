#include "kern/slot.h"

namespace vz {

Uitkomst<StaatSlot> staat_vergrendelen(VergiftigbaarSlot& slot) {
    slot.lock();
    if (slot.vergiftigd()) {
        slot.unlock();
        return fout(vergiftigd_slot_tekst());
    }
    return Uitkomst<StaatSlot>(std::in_place, slot);
}

Uitkomst<StaatSlot> staat_vergrendelen(DatabaseStaat& staat) { return staat_vergrendelen(staat.slot); }

std::string vergiftigd_slot_tekst() { return VERGIFTIGD_SLOT; }

namespace {

thread_local const DraadOpdracht* lopend = nullptr;

}  // namespace

const DraadOpdracht* draad_opdracht() { return lopend; }

DraadOpdrachtMarkering::DraadOpdrachtMarkering(const DraadOpdracht& o) : vorige_(lopend) { lopend = &o; }

DraadOpdrachtMarkering::~DraadOpdrachtMarkering() { lopend = vorige_; }

}  // namespace vz
