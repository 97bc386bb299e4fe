// Taking the database state lock.
//
// The lock around the one connection can be poisoned: a request that fails unexpectedly
// (an exception escapes) while it holds the lock marks it, and from then on every request
// is answered with the poisoned-lock text until the program restarts, so that nobody works
// on a connection left in an unknown state. A failed allocation is no such fault: it is the
// request's own shortage of memory. What it unwinds through rolls back what the request began
// (its transactions, its statements), and once the connection has nothing open the lock stays
// sound; the request answers in words (kern/geheugen.h) and the next one works.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "db/staat.h"
#include "kern/geheugen.h"
#include "kern/uitkomst.h"

namespace vz {

// The text of a poisoned lock, the same in every language.
inline constexpr const char* VERGIFTIGD_SLOT = "poisoned lock: another task failed inside";

// Whether the connection has nothing of a request open any more, after a failed allocation
// unwound through the request: a transaction still open is rolled back. False when it cannot
// be (the connection's state is then unknown).
bool verbinding_na_tekort_herstellen(Db& db) noexcept;

// The lock that a failed allocation unwound past on this thread and left sound, since the last
// ask (which forgets it); null for none. Should the exception that reaches the frame prove to
// be another after all, the frame poisons that lock still.
VergiftigbaarSlot* na_tekort_gezond_gelaten() noexcept;
void na_tekort_gezond_laten(VergiftigbaarSlot* slot) noexcept;

// Holds the state lock for its lifetime. When it is destroyed while an exception unwinds
// past it, it poisons the lock before releasing it, unless that exception is a failed
// allocation and the connection (`db`, when given) has been set back to nothing open.
class StaatSlot {
public:
    explicit StaatSlot(VergiftigbaarSlot& slot, Db* db = nullptr)
        : slot_(&slot), db_(db), uitzonderingen_(std::uncaught_exceptions()) {
        // A mark left by an earlier failed allocation that someone caught without forgetting it
        // says nothing of what may unwind past this hold.
        if (uitzonderingen_ == 0) geheugen_tekort_vergeten();
    }
    StaatSlot(StaatSlot&& o) noexcept : slot_(o.slot_), db_(o.db_), uitzonderingen_(o.uitzonderingen_) {
        o.slot_ = nullptr;
    }
    StaatSlot& operator=(StaatSlot&&) = delete;
    StaatSlot(const StaatSlot&) = delete;
    StaatSlot& operator=(const StaatSlot&) = delete;
    ~StaatSlot() { vrijgeven(); }

    // Releases early (idempotent).
    void vrijgeven() noexcept {
        if (!slot_) return;
        if (std::uncaught_exceptions() > uitzonderingen_) {
            if (geheugen_tekort_ontrolt() && db_ && verbinding_na_tekort_herstellen(*db_)) na_tekort_gezond_laten(slot_);
            else slot_->vergiftigen();
        }
        slot_->unlock();
        slot_ = nullptr;
    }

private:
    VergiftigbaarSlot* slot_;
    Db* db_;
    int uitzonderingen_;
};

// Waits for the lock. When it is poisoned it is released again and the poisoned-lock text
// is the failure.
Uitkomst<StaatSlot> staat_vergrendelen(VergiftigbaarSlot& slot, Db* db = nullptr);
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
