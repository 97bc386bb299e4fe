// The dispatcher frame over a copy of a new database, for the payment and bank arms.
#pragma once

#include "bank/arms_bank.h"
#include "betalingen/arms_betalingen.h"
#include "opdrachtframe.h"

namespace vz::test {

struct ArmFrame : OpdrachtFrame {
    // `vooraf` fills rows through the test helper before the connection moves into the state.
    template <class F>
    explicit ArmFrame(F&& vooraf)
        : OpdrachtFrame(std::forward<F>(vooraf), [](ArmRegister& a) {
              registreer_betalingen(a);
              registreer_bank(a);
          }) {}
    ArmFrame() : ArmFrame([](TestDb&) {}) {}
};

}  // namespace vz::test
