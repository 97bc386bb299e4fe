// A time zone for one scope: tests that read local time pin it and put the old one back.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vz::test {

// Sets TZ for one scope and puts the old value back.
class Tijdzone {
public:
    explicit Tijdzone(const char* tz) {
        if (const char* o = std::getenv("TZ")) oud_ = o;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~Tijdzone() {
        if (oud_)
            ::setenv("TZ", oud_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    Tijdzone(const Tijdzone&) = delete;
    Tijdzone& operator=(const Tijdzone&) = delete;

private:
    std::optional<std::string> oud_;
};

}  // namespace vz::test
