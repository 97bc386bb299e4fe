/*
 * Brings the program from its folders to a filled AppStaat, and handles its closing and the
 * takeover without a window. The desktop start first copies settings from the previous app folder,
 * then takes the instance lock, and only then runs the setup, which reads the link settings, picks
 * the mode and opens the database or the link. Most setup failures do not stop the start: they are
 * stored in the state's reden, so that the window can still open and tell the user. Functions
 * registered for closing are kept in a list shared by the whole process, guarded by a mutex, and
 * run when the window's loop has ended.
 */
#include "app/opstart.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fmt/format.h>
#include <mutex>
#include <vector>

#include "app/schermtest.h"
#include "backup/backup_instellingen.h"
#include "backup/backup_namen.h"
#include "backup/terugzetten.h"
#include "opwaardering/migratie.h"
#include "opwaardering/openen.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "overname/nieuw.h"
#include "platform/mappen.h"
#include "platform/omgeving.h"
#include "platform/schrijven.h"
#include "platform/slotbestand.h"
#include "platform/tijdelijk.h"
#include "platform/verbinding.h"
#include "vz/versie.h"

namespace vz {

namespace fs = std::filesystem;

// Two modules keep this number separately; whoever raises SCHEMA_NIEUWSTE must raise
// NIEUWSTE_STRUCTUUR with it, or the build stops here.
static_assert(NIEUWSTE_STRUCTUUR == SCHEMA_NIEUWSTE, "the backup module's structure version lags the schema");

namespace {

// The three texts are Dutch, English and German and must use the same placeholders. {o} is
// normally the path of the file kept aside, but holds the error text when moving it aside failed.
constexpr Drietal VERBINDING_BESCHADIGD{
    "De koppelingsinstellingen ({p}) konden niet gelezen worden; het bestand staat opzij als {o}. Koppel deze "
    "computer opnieuw als werkplek, of kies de database.",
    "The link settings ({p}) could not be read; the file was kept aside as {o}. Link this computer again as a "
    "workstation, or choose the database.",
    "Die Verbindungseinstellungen ({p}) konnten nicht gelesen werden; die Datei wurde als {o} beiseitegelegt. "
    "Koppeln Sie diesen Computer erneut als Arbeitsplatz oder wählen Sie die Datenbank."};
// Serves two failures of instantie_slot_nemen: the folder cannot be made, or the lock file fails
// for another reason than being held already.
constexpr Drietal MAP_ALLEEN_LEZEN{
    "In de gegevensmap {p} kan niet geschreven worden ({e}). VELDORIX ZEV heeft een map nodig waarin het mag schrijven.",
    "The data folder {p} cannot be written to ({e}). VELDORIX ZEV needs a folder it may write in.",
    "In den Datenordner {p} kann nicht geschrieben werden ({e}). VELDORIX ZEV braucht einen Ordner, in den es schreiben darf."};
constexpr Drietal NIEUWE_DB_NIET{"Kan geen nieuwe database maken ({p}): {e}", "Cannot create a new database ({p}): {e}",
                                 "Neue Datenbank kann nicht angelegt werden ({p}): {e}"};

// Guards afsluiters, and is held only while that list is changed or copied, not while its
// functions run.
std::mutex afsluit_slot;
std::vector<std::function<void(const std::shared_ptr<AppStaat>&)>> afsluiters;

// Follows symbolic links and accepts folders as well as files. Any failure of stat counts as
// absent, so a dangling link or a path that may not be searched gives false too.
bool bestaat(const std::string& pad) {
    struct stat st {};
    return ::stat(pad.c_str(), &st) == 0;
}

}  // namespace


// Must come before anything that uses the data folder exclusively, such as opening the database or
// the browser profile. Success means this process keeps the lock until it ends; there is no
// function to give it back.
Uitkomst<void> instantie_slot_nemen(const std::string& gegevensmap) {
    static std::mutex m;
    // Static, so that the lock files outlive the call: as a local, the Slotbestand would be
    // destroyed on return and the lock would not last for the run.
    static std::vector<Slotbestand> gehouden;
    // The folder has to exist before the lock file can be made in it; a result other than 0 is the
    // error code that becomes {e}.
    if (int e = mappen_maken(gegevensmap))
        return fout(met_taal(standaard_taal(),
                             [&] { return tekst_format(MAP_ALLEEN_LEZEN, {{"p", gegevensmap}, {"e", schrijffout_reden(e)}}); }));
    if (auto wortel = basismap(Basismap::instellingen)) prive_maken_onder(*wortel, gegevensmap);
    else prive_maken(gegevensmap);
    auto slot = ofd_slot_nemen((fs::path(gegevensmap) / "instantie.slot").string());
    if (!slot) {
        return fout(met_taal(standaard_taal(), [&] {
            // A held lock means another run uses this folder, so the message for a database that
            // is already open is reused, with the data folder as its path.
            if (slot.error().soort == Slotfout::Soort::Bezet) {
                DatabaseOpenFout f{};
                f.soort = DatabaseOpenFout::Soort::AlOpen;
                f.pad = gegevensmap;
                return database_open_melding(f);
            }
            return tekst_format(MAP_ALLEEN_LEZEN, {{"p", gegevensmap}, {"e", std::strerror(slot.error().fout)}});
        }));
    }
    std::lock_guard l(m);
    gehouden.push_back(std::move(*slot));
    return gelukt();
}

// Returns an error only when the data folder or the database folder cannot be determined; other
// failures give a valid state with reden set. It may run on its own thread while the browser
// starts, so it must not touch the window.
Uitkomst<std::shared_ptr<AppStaat>> opstart_setup(const OpstartHaken& haken, const Diensten& diensten) {
    (void)opruimdraad_starten();  // a cleanup that cannot start only leaves old files

    auto map = gegevensmap_bepalen();
    if (!map) return fout(map.error());
    auto staat = std::make_shared<AppStaat>();
    staat->lokale_weg = haken.lokale_weg;
    staat->doorstuur_weg = haken.doorstuur_weg;
    staat->sleutelbos = diensten.sleutelbos;
    staat->gegevensmap = *map;
    prive_maken(*map);
    // Damaged link settings are kept aside and said; a workstation must never go on as a
    // program of its own with a new, empty database without the user choosing it.
    auto gelezen = config_lezen_streng(*map);
    // Once set, the branches below try neither the link nor the database, and the text becomes the
    // state's reden.
    std::optional<std::string> verbinding_fout;
    if (!gelezen) {
        auto opzij = verbinding_opzij_zetten(*map);
        verbinding_fout = met_taal(standaard_taal(), [&] {
            return tekst_format(VERBINDING_BESCHADIGD, {{"p", (fs::path(*map) / "verbinding.json").string()},
                                                        {"o", opzij ? *opzij : opzij.error()}});
        });
        if (haken.logregel) haken.logregel(*verbinding_fout + " (" + gelezen.error() + ")");
    } else if (*gelezen) {
        staat->config = **gelezen;
        // A token that an older version left in the file does not stay there in plain text.
        if (auto r = oud_token_verplaatsen(*staat); !r && haken.logregel)
            haken.logregel("token van de koppeling blijft in verbinding.json: " + r.error());
    }
    // Texts made from here on use the saved language; the message about damaged settings was made
    // before this, in the language that was set earlier.
    standaard_taal_zetten(taal_code(staat->config.taal));
    const std::string& m = staat->config.modus;
    // An empty or unknown mode becomes "alleen", so the rest of the program meets just these three
    // values.
    staat->modus = m == "werkplek" ? "werkplek" : m == "hoofd" ? "hoofd" : "alleen";
    staat->aanroeper.sessie = sessie_id_maken();
    staat->aanroeper.naam = gebruikersnaam_lezen();

    bool eerste_start_gelukt = false;
    if (verbinding_fout) {
        staat->reden = RedenTekst{*verbinding_fout};
    } else if (staat->modus == "werkplek") {
        // A workstation opens no database of its own: it ends up with a link to the main computer
        // or with a reason why there is none.
        if (!staat->config.hoofd) {
            staat->reden = RedenNietGekoppeld{};
        } else if (haken.verbinding_laden) {
            auto v = haken.verbinding_laden(*staat->config.hoofd, staat->aanroeper.sessie);
            if (v)
                staat->hoofd = *v;
            else
                staat->reden = RedenTekst{v.error()};
        } else {
            staat->reden = RedenNietGekoppeld{};
        }
    } else {
        auto dbmap = databasemap_bepalen();
        if (!dbmap) return fout(dbmap.error());
        auto [pad, eerste_start] = databasepad_bepalen(*map, *dbmap);
        std::optional<std::string> nieuw_fout;
        bool nieuw_gemaakt = false;
        // After damaged link settings only the user makes a new database.
        if (eerste_start && verbinding_ooit_beschadigd(*map)) eerste_start = false;
        // Only a first start without a file makes a database. When the path was known before but
        // the file is gone, nothing is made here and database_openen reports what is wrong.
        if (eerste_start && !bestaat(pad)) {
            auto r = database_nieuw_maken(pad);
            if (!r)
                nieuw_fout = r.error();
            else
                nieuw_gemaakt = true;
        }
        // What the program makes is its user's alone, whatever the umask; a database chosen
        // elsewhere keeps its folder as the user set it.
        nieuw_restant_opruimen(pad);
        if (auto wortel = basismap(Basismap::gegevens)) prive_maken_onder(*wortel, *dbmap);
        else prive_maken(*dbmap);
        if (nieuw_gemaakt || fs::path(pad).parent_path() == fs::path(*dbmap)) database_prive_maken(pad);
        // Stands between making the file and opening it, because a restore replaces a file that
        // must not be in use yet.
        if (bestaat(pad) && haken.terugzetten_bij_start) haken.terugzetten_bij_start(*map, pad);
        // A failed creation skips database_openen altogether, so that the user sees the cause and
        // not a second error that follows from it.
        if (nieuw_fout) {
            std::string tekst = met_taal(standaard_taal(), [&] {
                return tekst_format(NIEUWE_DB_NIET, {{"p", pad}, {"e", *nieuw_fout}});
            });
            if (haken.fout_melden) haken.fout_melden("fout bij nieuwe database", tekst, std::source_location::current());
            staat->reden = RedenTekst{tekst};
        } else {
            auto db = database_openen(pad, {.schema_vergrendeld = schermtest_gevraagd(), .stappen = diensten.stappen,
                                                 .sleutelbos = diensten.sleutelbos});
            // The installation notice follows a first start whose step of making the file
            // did not fail, also when the default file was there already.
            eerste_start_gelukt = eerste_start;
            (void)nieuw_gemaakt;
            if (db) {
                staat->database = *db;
            } else {
                DatabaseOpenFout f = db.error();
                using S = DatabaseOpenFout::Soort;
                // A file that is damaged (or no database at all) is told with the backup that
                // can take its place.
                if (f.soort == S::GeenDatabase) {
                    // Looks in the backup folder in use for files that carry this database's base
                    // name, and offers the first one listed. With no backup, f.backup stays as it
                    // was.
                    auto lijst = backups_in_map(backupmap_in_gebruik(backup_instellingen_lezen(*map), pad),
                                                database_stam(pad), {"backup"});
                    if (!lijst.empty()) f.backup = lijst.front().pad.string();
                }
                // These four kinds are also recorded through fout_melden; the other kinds reach
                // the user through reden alone.
                if ((f.soort == S::Maken || f.soort == S::Vergrendelen || f.soort == S::Openen ||
                     f.soort == S::Anders) &&
                    haken.fout_melden)
                    haken.fout_melden("fout bij database openen", database_open_melding(f),
                                     std::source_location::current());
                // Works out where a new database could be made. For /mnt/schijf/zaak.sqlite that
                // is the same path while /mnt/schijf is a folder. If that folder is gone it is the
                // default path, unless the environment fixes the path or a default file exists
                // already; then weg.nieuw stays empty.
                if (f.soort == S::NietMeer) {
                    DbWeg weg{pad, std::nullopt};
                    fs::path ouder = fs::path(pad).parent_path();
                    std::string standaard = (fs::path(*dbmap) / "veldorix.sqlite").string();
                    // A bare file name has an empty parent path, which stands for the current
                    // folder.
                    if (fs::is_directory(ouder.empty() ? fs::path(".") : ouder))
                        weg.nieuw = pad;
                    else if (!databasepad_uit_omgeving() && !bestaat(standaard))
                        weg.nieuw = standaard;
                    staat->db_weg = weg;
                }
                staat->reden = RedenFout{f};
            }
        }
        // The server needs an open database, and the relay needs a running server. If the server
        // fails to start, the database stays open and reden tells why.
        if (staat->modus == "hoofd" && staat->database && haken.hoofdcomputer_starten) {
            auto s = haken.hoofdcomputer_starten(staat->database, *map, staat->aanroeper.naam);
            if (s) {
                staat->server = *s;
                if (haken.relay_starten) staat->relay = haken.relay_starten(staat->server, *map);
            } else {
                staat->reden = RedenTekst{s.error()};
            }
        }
    }

    if (haken.crash_map_instellen) {
        // Describes for crash reports how this start ended, so it has to be made after the
        // database step.
        std::string wat = staat->database ? fmt::format("structure v{} (own database)", SCHEMA_NIEUWSTE)
                          : staat->modus == "werkplek" ? "on the main computer"
                                                       : "not opened";
        haken.crash_map_instellen(*map, staat->modus, wat);
    }
    if (eerste_start_gelukt && haken.installatie_melden) haken.installatie_melden(staat->modus);
    if (haken.logregel) haken.logregel(fmt::format("start {} ({})", PROGRAMMA_VERSIE, staat->modus));
    return staat;
}

// Functions run in the order in which they were added.
void bij_afsluiten(std::function<void(const std::shared_ptr<AppStaat>&)> f) {
    std::lock_guard l(afsluit_slot);
    afsluiters.push_back(std::move(f));
}

void afsluiten_afhandelen(const std::shared_ptr<AppStaat>& staat) {
    tijdelijke_mappen_legen({"afdruk", "bijlagen", "uitgaven", "algemeen", "afbeeldingen"}, std::chrono::seconds(120));
    std::vector<std::function<void(const std::shared_ptr<AppStaat>&)>> lijst;
    {
        std::lock_guard l(afsluit_slot);
        // Copied so that the functions run without the lock: one that calls bij_afsluiten would
        // otherwise wait for itself. What it adds is not run in this pass.
        lijst = afsluiters;
    }
    for (auto& f : lijst) f(staat);
}

std::string voortgangsregel(double fractie, const std::string& stap) {
    double procent = std::nearbyint(fractie * 100.0);  // the default rounding: ties to even
    return fmt::format("{:>3}% {}\n", static_cast<long long>(procent), stap);
}

// Progress and errors go to fouten and the result alone to uit, so that a caller can read the JSON
// apart from the rest. The return value is the exit code: 0 for success, 1 for a failed takeover.
int importeer_zonder_venster(const std::string& bron, const std::string& doel, const OvernameFunctie& overname,
                             std::ostream& uit, std::ostream& fouten) {
    auto r = overname(bron, doel, [&](const std::string& stap, double f) {
        fouten << voortgangsregel(f, stap);
        fouten.flush();
    });
    if (!r) {
        fouten << "FOUT: " << r.error() << "\n";
        return 1;
    }
    try {
        uit << r->dump(2) << "\n";
    } catch (...) {
        // The takeover itself has succeeded by now, so a result that cannot be written as text
        // gives an empty line and still exit code 0.
        uit << "\n";
    }
    return 0;
}

// Copies a folder with its subfolders and stops at the first error it returns, leaving what was
// copied so far; instellingen_overnemen therefore points it at a work folder that it can remove.
Uitkomst<void> map_kopieren(const std::string& bron, const std::string& doel) {
    std::error_code ec;
    if (int e = mappen_maken(doel)) return fout(schrijffout_reden(e));
    fs::directory_iterator it(bron, ec);
    if (ec) return fout(ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return fout(ec.message());
        const auto& e = *it;
        fs::path naar = fs::path(doel) / e.path().filename();
        // Looks at the entry itself and not at what a link points to, so links are not walked as
        // folders and a circle of links cannot keep the recursion going.
        auto st = e.symlink_status(ec);
        if (ec) return fout(ec.message());
        if (st.type() == fs::file_type::directory) {
            if (auto r = map_kopieren(e.path().string(), naar.string()); !r) return r;
        } else {
            // Read in full and written whole (as its user's alone), as every file the program
            // writes: a full disk leaves no half file, and says so.
            std::ifstream in(e.path(), std::ios::binary);
            std::string inhoud((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in && !in.eof()) return fout(e.path().string() + ": " + std::strerror(errno));
            if (int f = atomisch_vervangen(naar, inhoud, 0600, Umask::negeren)) return fout(schrijffout_reden(f));
        }
    }
    return gelukt();
}

// A failure is written to fouten and does not stop the start; the next start tries again because
// the new folder is still absent.
void instellingen_overnemen(std::ostream& fouten) {
    struct Map {
        Basismap basis;
        const char* onder;
    };
    for (Map m : {Map{Basismap::instellingen, ""}, Map{Basismap::gegevens, "EBWebView/Default/Local Storage"}}) {
        auto b = basismap_variabele(m.basis);
        if (!b) continue;
        fs::path oud = *b / APP_ID_VORIG, nieuw = *b / APP_ID;
        // Tests the whole app folder, before m.onder is added: once the new folder exists,
        // whatever it holds, nothing is copied over it.
        if (bestaat(nieuw.string()) || !bestaat(oud.string())) continue;
        if (*m.onder) {
            oud /= m.onder;
            nieuw /= m.onder;
        }
        if (!bestaat(oud.string())) continue;
        // Copied into a work folder beside the new one, which gets its name only when the copy is
        // whole: a copy that failed half-way (a full disk) leaves no folder that would stop the
        // next start from trying again. A work folder a crash left is removed first.
        const fs::path top = *b / APP_ID, werk = *b / (std::string(APP_ID) + ".overnemen");
        std::error_code ec;
        fs::remove_all(werk, ec);
        // Rebuilds the inner path within the work folder: for the second entry that is
        // werk/EBWebView/Default/Local Storage, while for the first the relative path is "." and
        // the copy lands in werk itself.
        const fs::path naar = werk / nieuw.lexically_relative(top);
        auto r = map_kopieren(oud.string(), naar.lexically_normal().string());
        if (r) {
            // Renames the work folder as a whole to the app folder, so the inner path is in place
            // at once.
            if (int e = atomisch_plaatsen(werk, top)) r = fout(schrijffout_reden(e));
        }
        if (!r) {
            fs::remove_all(werk, ec);
            fouten << "Instellingen overnemen uit " << oud.string() << ": " << r.error() << "\n";
        }
    }
}

}  // namespace vz
