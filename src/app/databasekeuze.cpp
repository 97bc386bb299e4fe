/*
 * Records which database file the next start opens, then asks for the restart. database_nieuw
 * makes a new file and import_gebruik checks an existing one; where database.json has to change,
 * it is written before herstarten, since the new run reads it. import_bronnen changes nothing and
 * gathers what there is to choose from: the sources found, the current path and the previous
 * choice. The commands take their conditions from AppStaat, chiefly modus and db_weg.
 */
#include "app/databasekeuze.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/appstaat.h"
#include "backup/terugzetten.h"
#include "db/db.h"
#include "db/hulp.h"
#include "kern/taal.h"
#include "overname/importbronnen.h"
#include "overname/nieuw.h"
#include "platform/route.h"
#include "platform/verbinding.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal AL_GEOPEND{"Er is al een database geopend.", "A database is already open.",
                             "Es ist bereits eine Datenbank geöffnet."};
constexpr Drietal GEEN_NIEUWE{"Hier kan geen nieuwe database komen.", "A new database cannot be created here.",
                              "Hier kann keine neue Datenbank angelegt werden."};
constexpr Drietal WERKPLEK{
    "Gegevens overnemen kan alleen op de computer waar de gegevens staan (niet op een werkplek).",
    "Importing data is only possible on the computer that holds the data (not on a workstation).",
    "Daten übernehmen geht nur auf dem Computer, auf dem die Daten liegen (nicht an einem Arbeitsplatz)."};
constexpr Drietal VAST{
    "De database is vastgezet via de opdrachtregel of VELDORIX_DB; haal die weg om een andere te kiezen.",
    "The database is fixed via the command line or VELDORIX_DB; remove that to choose another one.",
    "Die Datenbank ist über die Befehlszeile oder VELDORIX_DB festgelegt; entfernen Sie das, um eine andere zu "
    "wählen."};
constexpr Drietal GEEN_VZ_DB{"Dit is geen VELDORIX-database.", "This is not a VELDORIX database.",
                             "Dies ist keine VELDORIX-Datenbank."};
constexpr Drietal OUDE_STRUCTUUR{
    "Deze database heeft nog de VELDORIX-structuur; neem hem over via Gegevens overnemen.",
    "This database still has the VELDORIX structure; import it via Import data.",
    "Diese Datenbank hat noch die VELDORIX-Struktur; übernehmen Sie sie über Daten übernehmen."};

// c.staat must point to an AppStaat: the cast to a reference throws std::bad_cast for any other
// type.
AppStaat& app_staat(DirectContext& c) { return dynamic_cast<AppStaat&>(*c.staat); }

// The program restarts on the new choice and does not come back; without a window (tests)
// the command answers null.
Uitkomst<Json> herstarten(DirectContext& c) {
    if (!c.toepassing) return Json(nullptr);
    c.toepassing->herstarten();
    // Reached only when the restart did not happen; a choice written just before stays on disk and
    // counts at the next start.
    return fout("herstart mislukt");
}

Uitkomst<void> keuze_schrijven(const std::string& gegevensmap, const std::string& pad, const Json& vorige) {
    Json j = {{"pad", pad}, {"vorige", vorige}};  // std::map: keys in alphabetical order
    // With replace, bytes that are not valid UTF-8 become U+FFFD; the default handler of dump
    // would throw on them.
    return zijbestand_schrijven(fs::path(gegevensmap) / "database.json",
                                j.dump(2, ' ', false, Json::error_handler_t::replace));
}

Uitkomst<Json> database_nieuw(DirectContext& c) {
    AppStaat& s = app_staat(c);
    // db_weg is filled only when the chosen file was missing at start, so without it there is
    // nothing to replace.
    if (!s.db_weg) return fout(std::string(tekst(AL_GEOPEND)));
    const DbWeg weg = *s.db_weg;
    if (!weg.nieuw) return fout(std::string(tekst(GEEN_NIEUWE)));
    if (auto r = database_nieuw_maken(*weg.nieuw); !r) return fout(r.error());
    // A new file in the place of the missing one needs no new choice. Made elsewhere, it becomes
    // pad and the missing path becomes vorige.
    if (fs::path(*weg.nieuw) != fs::path(weg.pad)) {
        if (auto r = keuze_schrijven(s.gegevensmap, *weg.nieuw, weg.pad); !r) return fout(r.error());
    }
    return herstarten(c);
}

Uitkomst<Json> import_bronnen(DirectContext& c) {
    AppStaat& s = app_staat(c);
    if (s.modus == "werkplek") return fout(std::string(tekst(WERKPLEK)));
    const auto huidig = databasepad_tekst(s);
    const Json gevonden = importbronnen_zoeken();
    Json vorige;
    // A missing or unreadable database.json is no error here: vorige stays null and the dialog
    // still gets its list.
    std::ifstream in(fs::path(s.gegevensmap) / "database.json", std::ios::binary);
    if (in) {
        std::ostringstream b;
        b << in.rdbuf();
        // With false as last argument a syntax error gives a discarded value instead of an
        // exception, and is_object() is false for that.
        Json d = Json::parse(b.str(), nullptr, false);
        if (d.is_object() && d.contains("vorige") && d["vorige"].is_string()) {
            std::error_code ec;
            // The previous database is offered only while its file exists. The error_code form
            // makes a path that cannot be examined count as absent instead of throwing.
            if (fs::exists(d["vorige"].get<std::string>(), ec)) vorige = d["vorige"];
        }
    }
    return Json{{"bronnen", bronnen_zonder_huidig(gevonden, huidig)},
                {"huidig", huidig ? Json(*huidig) : Json()},
                {"vorige", vorige},
                {"vast", databasepad_uit_omgeving().has_value()},
                {"nieuwste", nieuwste_structuurversie()}};
}

Uitkomst<Json> import_gebruik(DirectContext& c) {
    AppStaat& s = app_staat(c);
    auto pad = c.args.tekst("pad");
    if (!pad) return fout(pad.error());
    if (s.modus == "werkplek") return fout(std::string(tekst(WERKPLEK)));
    if (auto recht = rechten_eis(s, "beheer"); !recht) return fout(recht.error());
    // A path fixed from outside goes before database.json, so a choice written now would have no
    // effect after the restart.
    if (databasepad_uit_omgeving()) return fout(std::string(tekst(VAST)));
    {
        // Read-only, so a wrong path creates no file and the candidate's contents stay as they
        // are. The block closes the connection before the choice is written and the restart
        // begins.
        auto db = Db::openen(*pad, SQLITE_OPEN_READONLY);
        if (!db) return fout(db.error());
        // SQLite may notice only at the first query that a file is no database, so that case is
        // answered here as well as a missing klanten table. An empty klanten table passes, because
        // COUNT(*) still gives its one row.
        auto q = db->prepare("SELECT COUNT(*) FROM klanten");
        if (!q) return fout(std::string(tekst(GEEN_VZ_DB)));
        if (auto r = q->stap(); !r || !*r) return fout(std::string(tekst(GEEN_VZ_DB)));
        if (!heeft_nieuwe_structuur(*db)) return fout(std::string(tekst(OUDE_STRUCTUUR)));
    }
    // The open database becomes the previous one, else the file that was missing at start; with
    // neither it stays null.
    Json vorige;
    if (auto huidig = databasepad_tekst(s))
        vorige = *huidig;
    else if (s.db_weg)
        vorige = s.db_weg->pad;
    if (auto r = keuze_schrijven(s.gegevensmap, *pad, vorige); !r) return fout(r.error());
    return herstarten(c);
}

}  // namespace

Json bronnen_zonder_huidig(const Json& bronnen, const std::optional<std::string>& huidig) {
    const auto eigen = huidig ? pad_vergelijkbaar(*huidig) : std::nullopt;
    Json uit = Json::array();
    for (const auto& b : bronnen) {
        if (eigen && b.is_object() && b.contains("pad") && b["pad"].is_string()) {
            auto p = pad_vergelijkbaar(b["pad"].get<std::string>());
            // Compared as paths instead of strings, so a doubled separator makes no difference.
            if (p && fs::path(*p) == fs::path(*eigen)) continue;
        }
        // Records without a text pad, or whose path cannot be resolved, stay in the list.
        uit.push_back(b);
    }
    return uit;
}

void registreer_direct_databasekeuze(DirectRegister& r) {
    r.voeg_toe("database_nieuw", DirectSoort::Synchroon, database_nieuw, true);
    r.voeg_toe("import_bronnen", DirectSoort::Synchroon, import_bronnen, true);
    r.voeg_toe("import_gebruik", DirectSoort::Synchroon, import_gebruik, true);
}

}  // namespace vz
