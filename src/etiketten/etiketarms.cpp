#include "etiketten/etiketarms.h"

#include <utility>

#include "etiketten/etiketinhoud.h"
#include "etiketten/etiketinstellingen.h"
#include "etiketten/etiketvel.h"
#include "kern/argumenten.h"

namespace vz {

namespace {

// The frame of every label arm: lock, ensure the tables, then the handler (Db&, args).
template <class H>
Arm etiket_arm(std::shared_ptr<const EtiketTabellenZeker> zeker, H handler) {
    return [zeker = std::move(zeker), handler = std::move(handler)](Opdracht& op) {
        return op.vergrendeld([&](Db& db) -> Uitkomst<Json> {
            if (*zeker)
                if (auto r = (*zeker)(db); !r) return fout(r.error());
            return handler(db, op.args);
        });
    };
}

}  // namespace

void registreer_etiketten(ArmRegister& r, EtiketTabellenZeker zeker) {
    auto z = std::make_shared<const EtiketTabellenZeker>(std::move(zeker));
    r.exact("etiket_vellen", etiket_arm(z, [](Db& db, const Json&) { return etiket_vellen(db); }));
    r.exact("etiket_vel_opslaan", etiket_arm(z, [](Db& db, const Json& args) { return etiket_vel_opslaan(db, args); }));
    r.exact("etiket_vel_verwijderen", etiket_arm(z, [](Db& db, const Json& args) -> Uitkomst<Json> {
                // Read after the tables are ensured: a missing id still makes them.
                auto id = arg_geheel_getal(args, "id");
                if (!id) return fout(id.error());
                return etiket_vel_verwijderen(db, *id);
            }));
    r.exact("etiket_instellingen", etiket_arm(z, [](Db& db, const Json&) { return etiket_instellingen(db); }));
    r.exact("etiket_instellingen_opslaan",
            etiket_arm(z, [](Db& db, const Json& args) { return etiket_instellingen_opslaan(db, args); }));
    r.exact("etiket_html", etiket_arm(z, [](Db& db, const Json& args) { return etiket_html(db, args); }));
}

}  // namespace vz
