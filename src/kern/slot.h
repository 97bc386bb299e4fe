// Taking the database state lock.
//
// The lock around the one connection can be poisoned: a request that fails unexpectedly
// (an exception escapes) while it holds the lock marks it, and from then on every request
// is answered with the poisoned-lock text until the program restarts, so that nobody works
// on a connection left in an unknown state.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "db/staat.h"
#include "kern/uitkomst.h"

namespace vz {

// The text of a poisoned lock, the same in every language.
inline constexpr const char* VERGIFTIGD_SLOT = "poisoned lock: another task failed inside";

// Holds the state lock for its lifetime. When it is destroyed while an exception unwinds
// past it, it poisons the lock before releasing it.
class StaatSlot {
public:
    explicit StaatSlot(VergiftigbaarSlot& slot) : slot_(&slot), uitzonderingen_(std::uncaught_exceptions()) {}
    StaatSlot(StaatSlot&& o) noexcept : slot_(o.slot_), uitzonderingen_(o.uitzonderingen_) { o.slot_ = nullptr; }
    StaatSlot& operator=(StaatSlot&&) = delete;
    StaatSlot(const StaatSlot&) = delete;
    StaatSlot& operator=(const StaatSlot&) = delete;
    ~StaatSlot() { vrijgeven(); }

    // Releases early (idempotent).
    void vrijgeven() {
        if (!slot_) return;
        if (std::uncaught_exceptions() > uitzonderingen_) slot_->vergiftigen();
        slot_->unlock();
        slot_ = nullptr;
    }

private:
    VergiftigbaarSlot* slot_;
    int uitzonderingen_;
};

// Waits for the lock. When it is poisoned it is released again and the poisoned-lock text
// is the failure.
Uitkomst<StaatSlot> staat_vergrendelen(VergiftigbaarSlot& slot);
Uitkomst<StaatSlot> staat_vergrendelen(DatabaseStaat& staat);

// The failure of taking a poisoned lock as its text (the lock is already released).
std::string vergiftigd_slot_tekst();

// The database for work in parts that asks the credential store between them: an open
// database's state, whose lock each part takes, or a connection the caller holds alone (a test,
// a tool), which needs none.
class DbToegang {
public:
    DbToegang(DatabaseStaat& staat) : staat_(&staat), db_(&staat.db) {}  // NOLINT: both convert
    DbToegang(Db& db) : db_(&db) {}                                         // NOLINT
    // f(Db&) under the state lock (at once for a connection of the caller's); a poisoned lock
    // gives its text without calling f.
    template <class F>
    auto vergrendeld(F&& f) -> decltype(f(std::declval<Db&>())) {
        if (!staat_) return f(*db_);
        auto slot = staat_vergrendelen(*staat_);
        if (!slot) return fout(slot.error());
        return f(*db_);
    }

private:
    DatabaseStaat* staat_ = nullptr;
    Db* db_;
};

// The declared opdracht whose handler the calling thread runs in the frame: its name, and
// whether its declaration says that it asks the credential store (Verklaring::sleutelbos).
// Nothing outside a handler run by the frame (a background job, a direct command, a handler
// a test calls by hand). The credential store checks it (platform/sleutelbos.h).
struct DraadOpdracht {
    std::string_view naam;
    bool sleutelbos = false;
};
const DraadOpdracht* draad_opdracht();

// Marks the calling thread as running `o` for its lifetime (the frame, around a handler).
class DraadOpdrachtMarkering {
public:
    explicit DraadOpdrachtMarkering(const DraadOpdracht& o);
    DraadOpdrachtMarkering(const DraadOpdrachtMarkering&) = delete;
    DraadOpdrachtMarkering& operator=(const DraadOpdrachtMarkering&) = delete;
    ~DraadOpdrachtMarkering();

private:
    const DraadOpdracht* vorige_;
};

}  // namespace vz
