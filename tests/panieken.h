// The panics that reach the panic hook (each would be a crash report in the program) while the
// object lives: the hook set to keep their messages, the one before it put back at the end.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kern/paniek.h"

namespace vzt {

class Panieken {
public:
    Panieken() : vorige_(vz::paniek_haak_zetten(&opvangen)) {
        std::lock_guard l(slot());
        lijst().clear();
    }
    ~Panieken() { vz::paniek_haak_zetten(vorige_); }
    Panieken(const Panieken&) = delete;
    Panieken& operator=(const Panieken&) = delete;

    std::vector<std::string> berichten() const {
        std::lock_guard l(slot());
        return lijst();
    }

private:
    static std::mutex& slot() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lijst() {
        static std::vector<std::string> l;
        return l;
    }
    static void opvangen(std::string_view bericht, const std::source_location&) {
        std::lock_guard l(slot());
        lijst().emplace_back(bericht);
    }
    vz::PaniekHaak vorige_;
};

}  // namespace vzt
