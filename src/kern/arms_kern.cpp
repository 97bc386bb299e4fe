#include "kern/arms_kern.h"

#include "kern/modules.h"
#include "kern/sessies.h"

namespace vz {

namespace {

// The session list. It needs no database work of its own (the frame has already been
// through the state lock, so a poisoned lock still answers here).
Uitkomst<Json> arm_sessies(Opdracht& op) {
    Json lijst = Json::array();
    for (const auto& s : op.sessies().sessies()) lijst.push_back(s.naar_json());
    return lijst;
}

constexpr const char* BESTURINGSSYSTEEM =
#if defined(_WIN32)
    "windows";
#elif defined(__APPLE__)
    "macos";
#else
    "linux";
#endif

constexpr const char* ARCHITECTUUR =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#elif defined(__i386__)
    "x86";
#else
    "onbekend";
#endif

Uitkomst<Json> arm_db_info(Opdracht& op) {
    Db& db = op.db();
    auto s = db.prepare("SELECT sqlite_version()");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    std::string versie = *r ? s->tekst(0) : std::string();

    std::string pad = op.staat.pad;
    if (pad.starts_with("\\\\?\\")) pad.erase(0, 4);

    Json veldorix = nullptr;
    if (auto a = db.prepare("SELECT AppVersion FROM config LIMIT 1")) {
        auto ar = a->stap();
        if (ar && *ar && !a->is_null(0)) veldorix = a->tekst(0);
    }
    std::int64_t structuur = 0;
    if (auto u = db.prepare("PRAGMA user_version")) {
        auto ur = u->stap();
        if (ur && *ur) structuur = u->geheel(0);
    }

    Json j = Json::object();
    j["path"] = pad;
    j["sqlite"] = versie;
    j["os"] = BESTURINGSSYSTEEM;
    j["arch"] = ARCHITECTUUR;
    j["veldorix"] = veldorix;
    j["structuur"] = structuur;
    return j;
}

}  // namespace

void registreer_kern(ArmRegister& r) {
    r.opdracht({.naam = "sessies", .slot = Slotvorm::geen, .arm = arm_sessies});
    r.opdracht({.naam = "db_info", .slot = Slotvorm::handler, .arm = arm_db_info});
    // The providers are added by the modules that register after this one.
    r.opdracht({.naam = "modules",
                .slot = Slotvorm::handler,
                .arm = [standen = r.modulestanden()](Opdracht& op) { return modules(op.db(), *standen); }});
    // modules_opslaan reads the choice itself: a "modules" that is no object keeps every
    // module as it is.
    r.opdracht({.naam = "modules_opslaan",
                .args = {arg::object_optie("modules")},
                .slot = Slotvorm::handler,
                .meldingen = {"modules"},
                .arm = [standen = r.modulestanden()](Opdracht& op) {
                    auto a = modules_opslaan(op.db(), op.args, *standen);
                    if (a) op.melden("modules", 0, false);
                    return a;
                }});
}

}  // namespace vz
