// The open database shared by call, the direct commands and the event pump.
//
// One SQLite connection behind one mutex. A request that fails unexpectedly while it holds
// the mutex poisons it: from then on every request that needs the database is answered
// with the poisoned-lock text, until the program restarts.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "db/db.h"

namespace vz {

class SessieRegister;  // the session registry of the command core

// How many state locks (of any database) the calling thread holds now. Work that may wait
// long (the credential store, whose keyring may wait for its user) asks it, so that it never
// runs while every other request waits for this thread.
inline int& staat_sloten_van_draad() {
    thread_local int vast = 0;
    return vast;
}
inline bool staat_slot_op_draad() { return staat_sloten_van_draad() > 0; }

// A mutex that can be marked poisoned. Taking it with staat_vergrendelen fails once poisoned.
// It also counts who is waiting for it, so that work in parts can let them go first, and
// marks the thread that holds it (staat_slot_op_draad).
class VergiftigbaarSlot {
public:
    void lock() {
        wachtend_.fetch_add(1, std::memory_order_relaxed);
        m_.lock();
        wachtend_.fetch_sub(1, std::memory_order_relaxed);
        ++staat_sloten_van_draad();
    }
    void unlock() {
        --staat_sloten_van_draad();
        m_.unlock();
    }
    bool try_lock() {
        if (!m_.try_lock()) return false;
        ++staat_sloten_van_draad();
        return true;
    }
    void vergiftigen() { vergiftigd_.store(true, std::memory_order_release); }
    bool vergiftigd() const { return vergiftigd_.load(std::memory_order_acquire); }
    // How many threads are waiting in lock() now.
    int wachtend() const { return wachtend_.load(std::memory_order_relaxed); }

private:
    std::mutex m_;
    std::atomic<bool> vergiftigd_{false};
    std::atomic<int> wachtend_{0};
};

struct DatabaseStaat {
    std::string pad;        // canonical path of the database file
    Db db;                  // use only while holding `slot`
    VergiftigbaarSlot slot;
    std::shared_ptr<SessieRegister> register_;  // own mutex inside
    // The lock on the file beside the database, held as long as this state lives (whoever
    // opens the database puts its lock holder here; this layer only keeps it).
    std::shared_ptr<void> kern;
};

}  // namespace vz
