/*
 * Binds four named commands to the backup code and turns its results into Json or an error text.
 * Registration stores a function with each name; a call then gets a DirectContext, from which it
 * takes its arguments and the shared state with the data folder and the database path. An absent
 * database path makes a save or a backup end in the workstation text. A handler returns at the
 * first step that fails, so later steps can count on the earlier ones.
 */
#include "backup/backup_direct.h"

#include <limits>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "kern/taal.h"
#include "platform/dialogen.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "platform/verbinding.h"

namespace vz {
namespace {

constexpr Drietal OP_WERKPLEK{"Op een werkplek maakt de hoofdcomputer de backups.",
                              "On a workstation, the main computer makes the backups.",
                              "An einem Arbeitsplatz erstellt der Hauptcomputer die Sicherungen."};
constexpr Drietal KIES_TITEL{"Map voor de backups", "Folder for the backups", "Ordner für die Sicherungen"};

// Narrows a 64-bit count with a check, because a bare cast would wrap: 4294967297 would become 1
// and pass the later range check as a valid number. `k` serves to name the argument in the error.
Uitkomst<std::uint32_t> u32(const DirectArgs& a, std::string_view k, std::uint64_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max())
        return fout(a.verkeerd(k, "invalid value: integer `" + std::to_string(n) + "`, expected u32"));
    return static_cast<std::uint32_t>(n);
}

// An unknown or empty mode in the configuration counts as "alleen".
std::string modus_van(const Config& c) {
    return c.modus == "werkplek" ? "werkplek" : c.modus == "hoofd" ? "hoofd" : "alleen";
}

Uitkomst<Json> backup_instellingen(DirectContext& c) {
    auto gemeld = c.args.waarheid_optie("gemeld");
    if (!gemeld) return fout(gemeld.error());
    const Config cfg = c.staat->config_kopie();
    const std::string modus = modus_van(cfg);
    Json j = backup_overzicht(c.staat->gegevensmap, databasepad_tekst(*c.staat), modus, gemeld->value_or(false));
    if (modus == "werkplek" && cfg.hoofd) j["hoofd"] = cfg.hoofd->naam;
    return j;
}

Uitkomst<Json> backup_opslaan(DirectContext& c) {
    auto aan = c.args.waarheid("aan");
    if (!aan) return fout(aan.error());
    auto map = c.args.tekst("map");
    if (!map) return fout(map.error());
    auto aantal_n = c.args.natuurlijk("aantal");
    if (!aantal_n) return fout(aantal_n.error());
    auto aantal = u32(c.args, "aantal", *aantal_n);
    if (!aantal) return fout(aantal.error());
    std::optional<std::uint32_t> tussendoor;
    // Left out and null mean the same: `tussendoor` stays empty and the save keeps the interval
    // already stored. A given 0 is a real value and switches the in-between backups off.
    if (!c.args.waarde_optie("tussendoor").is_null()) {
        auto t = c.args.natuurlijk("tussendoor");
        if (!t) return fout(t.error());
        auto t32 = u32(c.args, "tussendoor", *t);
        if (!t32) return fout(t32.error());
        tussendoor = *t32;
    }
    if (auto recht = rechten_eis(*c.staat, "beheer"); !recht) return fout(recht.error());
    auto db = databasepad_tekst(*c.staat);
    if (!db) return fout(std::string(tekst(OP_WERKPLEK)));
    if (auto r = backup_instellingen_controleren(c.staat->gegevensmap, *aan, *map, *aantal, tussendoor); !r)
        return fout(r.error());
    return Json(nullptr);
}

Uitkomst<Json> backup_nu_taak(DirectContext& c) {
    if (auto recht = rechten_eis(*c.staat, "beheer"); !recht) return fout(recht.error());
    auto db = databasepad_tekst(*c.staat);
    if (!db) return fout(std::string(tekst(OP_WERKPLEK)));
    return backup_nu_maken(c.staat->gegevensmap, *db);
}

Uitkomst<Json> backup_kies_map(DirectContext& c) {
    auto begin = c.args.tekst("begin");
    if (!begin) return fout(begin.error());
    auto gekozen = map_kiezen(std::string(tekst(KIES_TITEL)), *begin);
    // A dialog without a choice answers null, not an error.
    return gekozen ? Json(*gekozen) : Json(nullptr);
}

}  // namespace

void registreer_direct_backup(DirectRegister& r) {
    r.voeg_toe("backup_instellingen", DirectSoort::Synchroon, backup_instellingen, true);
    r.voeg_toe("backup_opslaan", DirectSoort::Synchroon, backup_opslaan, true);
    // This command copies and checks a whole database before it answers, hence the blocking kind.
    r.voeg_toe("backup_nu", DirectSoort::Blokkerend, backup_nu_taak, true);
    r.voeg_toe("backup_kies_map", DirectSoort::Dialoog, backup_kies_map, true);
}

}  // namespace vz
