// An environment variable set for one scope, for tests that point the program elsewhere.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vz::test {

// Sets (or, with nothing, unsets) a variable for one test and puts the old value back.
class Omgeving {
public:
    Omgeving(const char* naam, const std::optional<std::string>& waarde) : naam_(naam) {
        if (const char* o = std::getenv(naam)) oud_ = o;
        if (waarde) {
            ::setenv(naam, waarde->c_str(), 1);
        } else {
            ::unsetenv(naam);
        }
    }
    ~Omgeving() {
        if (oud_) {
            ::setenv(naam_, oud_->c_str(), 1);
        } else {
            ::unsetenv(naam_);
        }
    }
    Omgeving(const Omgeving&) = delete;
    Omgeving& operator=(const Omgeving&) = delete;

private:
    const char* naam_;
    std::optional<std::string> oud_;
};

}  // namespace vz::test
