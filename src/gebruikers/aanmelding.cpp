/*
 * Handles sign-in, sign-out, password changes and the check each command passes before it runs.
 * Who is signed in lives only in memory, in a map keyed by database path and session and guarded
 * by one mutex; accounts, roles and rights come from the database on every check, so a change
 * there takes effect at the next command. The password routines receive an `OnderSlot`, which runs
 * a callback with the database, and do the hashing between two such callbacks. As long as no
 * active user exists, commands are let through without signing in.
 */
#include "gebruikers/aanmelding.h"

#include <mutex>
#include <unordered_map>

#include "db/hulp.h"
#include "gebruikers/wachtwoord.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal EERST_AANMELDEN{"Meld je eerst aan.", "Please sign in first.", "Bitte melden Sie sich zuerst an."};
constexpr Drietal ONJUIST{"Onjuiste gebruikersnaam of wachtwoord.", "Incorrect user name or password.",
                          "Benutzername oder Passwort ist falsch."};
constexpr Drietal HUIDIG_FOUT{"Het huidige wachtwoord klopt niet.", "The current password is incorrect.",
                              "Das aktuelle Passwort ist falsch."};
constexpr Drietal LOG_AANGEMELD{"Aangemeld", "Signed in", "Angemeldet"};
constexpr Drietal LOG_MISLUKT{"Aanmelden mislukt", "Sign-in failed", "Anmeldung fehlgeschlagen"};
constexpr Drietal LOG_AFGEMELD{"Afgemeld", "Signed out", "Abgemeld"};
constexpr Drietal LOG_EIGEN_WW{"Eigen wachtwoord gewijzigd", "Changed own password", "Eigenes Passwort geändert"};

constexpr Drietal GEBRUIKER_WEG{"Deze gebruiker bestaat niet meer.", "This user no longer exists.",
                                "Dieser Benutzer existiert nicht mehr."};

// Keeps joined parts apart: without it, path "a" with session "bc" and path "ab" with session "c"
// would give the same key.
constexpr char SCHEIDING = '\x01';

// Guards the map below; whoever calls `aanmeldingen()` must hold it, as the function does not
// lock.
std::mutex register_mutex;
std::unordered_map<std::string, SessieGebruiker>& aanmeldingen() {
    static std::unordered_map<std::string, SessieGebruiker> m;
    return m;
}

std::string register_sleutel(const std::string& pad, const std::string& sessie) {
    std::string k;
    k.reserve(pad.size() + 1 + sessie.size());
    k += pad;
    k += SCHEIDING;
    k += sessie;
    return k;
}

}  // namespace

// The user is looked up before the entry is removed, since the log line needs the name. The answer
// is built afterwards, so it already shows nobody signed in.
Uitkomst<Json> afmelden(Db& db, const std::string& pad, const Aanroeper& wie) {
    if (auto g = sessie_gebruiker(pad, wie)) logboek_schrijven(db, g->naam, wie.naam, tekst(LOG_AFGEMELD));
    aanmelding_zetten(pad, wie.sessie, std::nullopt);
    return aanmelding_antwoord(db, pad, wie);
}

// Reads under the lock, verifies without it, records under it again.
Uitkomst<Json> aanmelden(const Klok& klok, const OnderSlot& slot, const std::string& pad, const Aanroeper& wie,
                         const Json& args) {
    const std::string login(witruimte_bijknippen(tekst_arg(args, "loginNaam")));
    const std::string wachtwoord = tekst_arg(args, "wachtwoord");
    // The failure count hangs on the typed name, not on a user id, so attempts with an unknown
    // name count as well.
    const std::string sleutel = aanmeld_sleutel(pad, login);
    if (auto m = wacht_melding(klok, sleutel)) return fout(*m);

    std::optional<std::pair<std::int64_t, std::string>> gebruiker;
    std::string hash;
    // The callback returns nothing, so a database error leaves it through this variable; an error
    // from `slot` itself is handled separately.
    std::optional<std::string> dbfout;
    if (auto s = slot([&](Db& db) {
            // NOCASE ignores case for ASCII letters only: "Jan" finds "jan", but "É" does not find
            // "é". An inactive account gives no row and is treated as an unknown name.
            auto q = db.prepare("SELECT GebruikerID, Naam, Wachtwoord FROM gebruikers "
                                "WHERE LoginNaam = ?1 COLLATE NOCASE AND IsActief = 1");
            if (!q) return void(dbfout = q.error());
            q->bind(1, login);
            auto r = q->stap();
            if (!r) return void(dbfout = r.error());
            if (*r) {
                gebruiker = std::pair{q->geheel(0), q->tekst(1)};
                hash = q->tekst(2);
            }
        });
        !s)
        return fout(s.error());
    if (dbfout) return fout(*dbfout);

    // An unknown name is verified against a dummy hash as well, so that the response time does not
    // tell whether the name exists. The comma drops that outcome and leaves false.
    const bool goed = gebruiker ? wachtwoord_verifieren(wachtwoord, hash)
                                : (wachtwoord_verifieren(wachtwoord, dummy_hash()), false);

    // Stands as the answer when the callback returns early on a failed attempt. The text is the
    // same for an unknown name and a wrong password.
    Uitkomst<Json> uit = fout(std::string(tekst(ONJUIST)));
    if (auto s = slot([&](Db& db) {
            if (!goed) {
                fout_registreren(klok, sleutel);
                logboek_schrijven(db, login, wie.naam, tekst(LOG_MISLUKT));
                return;
            }
            fouten_wissen(sleutel);
            if (auto u = db.uitvoeren("UPDATE gebruikers SET LaatstAangemeld = datetime('now', 'localtime') "
                                      "WHERE GebruikerID = ?1",
                                      gebruiker->first);
                !u)
                return void(uit = fout(u.error()));
            logboek_schrijven(db, gebruiker->second, wie.naam, tekst(LOG_AANGEMELD));
            // Must precede the answer, which reads the signed-in user back from the register. If
            // the UPDATE above fails, this point is not reached and the session gets no new entry.
            aanmelding_zetten(pad, wie.sessie, SessieGebruiker{gebruiker->second, gebruiker->first});
            uit = aanmelding_antwoord(db, pad, wie);
        });
        !s)
        return fout(s.error());
    return uit;
}

Uitkomst<Json> wachtwoord_wijzigen(const Klok& klok, const OnderSlot& slot, const std::string& pad,
                                   const Aanroeper& wie, const Json& args) {
    const std::string oud = tekst_arg(args, "oud"), nieuw = tekst_arg(args, "nieuw");
    auto g = sessie_gebruiker(pad, wie);
    // A negative id is the built-in support login, which has no row in `gebruikers` and so no
    // password to change here.
    if (!g || g->id < 0) return fout(niet_aangemeld());
    // The doubled separator keeps the count for user id 5 apart from that of somebody signing in
    // under the name "5".
    const std::string sleutel = pad + SCHEIDING + SCHEIDING + std::to_string(g->id);
    if (auto m = wacht_melding(klok, sleutel)) return fout(*m);

    std::string hash;
    std::optional<std::string> dbfout;
    if (auto s = slot([&](Db& db) {
            auto q = db.prepare("SELECT Wachtwoord FROM gebruikers WHERE GebruikerID = ?1");
            if (!q) return void(dbfout = q.error());
            q->bind(1, g->id);
            auto r = q->stap();
            if (!r) return void(dbfout = r.error());
            if (!*r) return void(dbfout = gebruiker_weg());
            hash = q->tekst(0);
        });
        !s)
        return fout(s.error());
    if (dbfout) return fout(*dbfout);
    if (!wachtwoord_verifieren(oud, hash)) {
        fout_registreren(klok, sleutel);
        return fout(std::string(tekst(HUIDIG_FOUT)));
    }
    if (auto m = wachtwoord_eisen(nieuw)) return fout(*m);
    // Hashed before the second callback, so the database is not held during the computation.
    const std::string nieuwe_hash = wachtwoord_hashen(nieuw);

    Uitkomst<Json> uit = Json();
    if (auto s = slot([&](Db& db) {
            if (auto u = db.uitvoeren("UPDATE gebruikers SET Wachtwoord = ?1, MoetWijzigen = 0 WHERE GebruikerID = ?2",
                                      nieuwe_hash, g->id);
                !u)
                return void(uit = fout(u.error()));
            logboek_schrijven(db, g->naam, wie.naam, tekst(LOG_EIGEN_WW));
            uit = aanmelding_antwoord(db, pad, wie);
        });
        !s)
        return fout(s.error());
    return uit;
}

// Answers whether the caller may do `wat`, which is "export" or an area and a level such as
// "area:1". The order matters: without active users everything is allowed, then a signed-in user
// with a role is required, and an administrator passes before `wat` is looked at. Anything not
// recognised, including an unknown area, is left to administrators.
Uitkomst<Json> rechten_eis(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args) {
    const std::string wat = tekst_arg(args, "wat");
    auto actief = actieve_gebruiker_bestaat(db);
    if (!actief) return fout(actief.error());
    if (!*actief) return Json{{"ok", true}};
    auto g = sessie_gebruiker(pad, wie);
    std::optional<Rechten> rol;
    if (g) rol = rol_rechten_lezen(db, g->id);
    if (!rol) return fout(niet_aangemeld());
    if (rol->beheerder) return Json{{"ok", true}};
    if (wat == "export") {
        if (auto m = opdracht_rechten(db, *rol, "export", Json::object())) return fout(*m);
        return Json{{"ok", true}};
    }
    if (auto dubbelepunt = wat.find(':'); dubbelepunt != std::string::npos) {
        std::string_view gebied = std::string_view(wat).substr(0, dubbelepunt);
        if (is_onderdeel(gebied)) {
            std::string_view n = std::string_view(wat).substr(dubbelepunt + 1);
            unsigned niveau = 0;
            // Three digits at most keeps `niveau` at 999 or below, so the sum cannot overflow.
            bool geldig = !n.empty() && n.size() <= 3;
            for (char c : n) {
                if (c < '0' || c > '9') geldig = false;
                else niveau = niveau * 10 + static_cast<unsigned>(c - '0');
            }
            // An unreadable level is taken as 2: "area:", "area:x" and "area:300" all ask for 2,
            // while "area:1" asks for 1. The bound of 255 also makes the cast below lossless.
            if (!geldig || niveau > 255) niveau = 2;
            if (auto m = geen_recht_melding(*rol, gebied, static_cast<std::uint8_t>(niveau))) return fout(*m);
            return Json{{"ok", true}};
        }
    }
    return fout(alleen_beheerder());
}

// Runs the callback at once and takes no lock of its own. `db` is held by reference, so it must
// outlive the returned function.
OnderSlot direct_onder_slot(Db& db) {
    return [&db](const std::function<void(Db&)>& f) -> Uitkomst<void> {
        f(db);
        return gelukt();
    };
}

// A missing key, a value that is not a string and arguments that are not an object all read as
// empty text; the number 5 gives "", not "5".
std::string tekst_arg(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    if (it == args.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::string gebruiker_weg() { return std::string(tekst(GEBRUIKER_WEG)); }

// The prefix is the same in every language; only the sentence after it is translated.
Fout niet_aangemeld() { return Fout("NIET_AANGEMELD: " + std::string(tekst(EERST_AANMELDEN)), Foutsoort::niet_aangemeld); }

std::string aanmeld_sleutel(const std::string& pad, std::string_view login) {
    return pad + SCHEIDING + login_sleutel(login);
}

bool open_opdracht(std::string_view naam) { return regelsoort(naam) == Regelsoort::open; }

// Returns a copy, so the caller can go on using it after the lock is released and the entry has
// changed.
std::optional<SessieGebruiker> sessie_gebruiker(const std::string& pad, const Aanroeper& wie) {
    auto k = register_sleutel(pad, wie.sessie);
    std::lock_guard l(register_mutex);
    auto it = aanmeldingen().find(k);
    if (it == aanmeldingen().end()) return std::nullopt;
    return it->second;
}

// Without a user the entry is removed; removing one that is not there does nothing.
void aanmelding_zetten(const std::string& pad, const std::string& sessie, std::optional<SessieGebruiker> g) {
    auto k = register_sleutel(pad, sessie);
    std::lock_guard l(register_mutex);
    if (g) aanmeldingen()[k] = std::move(*g);
    else aanmeldingen().erase(k);
}

// Empty when the user is gone, inactive or without an existing role, and also when the query
// fails, so callers refuse in each of these cases. A negative id gets administrator rights without
// touching the database.
std::optional<Rechten> rol_rechten_lezen(Db& db, std::int64_t gebruiker) {
    if (gebruiker < 0) return Rechten{.beheerder = true};
    auto s = db.prepare("SELECT r.IsBeheerder, r.Rechten FROM gebruikers g JOIN rollen r ON r.RolID = g.RolID "
                        "WHERE g.GebruikerID = ?1 AND g.IsActief = 1");
    if (!s) return std::nullopt;
    s->bind(1, gebruiker);
    auto r = s->stap();
    if (!r || !*r) return std::nullopt;
    // With these arguments invalid JSON yields a discarded value instead of an exception.
    return rechten_lezen(s->geheel(0) != 0, Json::parse(s->tekst_zicht(1), nullptr, false));
}

Uitkomst<bool> actieve_gebruiker_bestaat(Db& db) {
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM gebruikers WHERE IsActief = 1)");
    if (!s) {
        // A database without the users table (made before users existed, not yet upgraded)
        // has no users; any other failure refuses.
        if (auto t = tabel_bestaat(db, "gebruikers"); t && !*t) return false;
        return fout(s.error());
    }
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

// Returns the caller under whose name the command is to run, or the refusal. Open commands and the
// session "systeem" pass before the database is consulted.
Uitkomst<Aanroeper> poort(Db& db, const std::string& pad, const Aanroeper& wie, std::string_view naam,
                          const Json& args) {
    if (open_opdracht(naam) || wie.sessie == "systeem") return wie;
    auto actief = actieve_gebruiker_bestaat(db);
    if (!actief) return fout(actief.error());
    if (!*actief) return wie;
    auto g = sessie_gebruiker(pad, wie);
    if (!g) return fout(niet_aangemeld());
    auto rol = rol_rechten_lezen(db, g->id);
    if (!rol) {
        // A user deleted or deactivated while signed in loses the session entry here, at the next
        // command.
        aanmelding_zetten(pad, wie.sessie, std::nullopt);
        return fout(niet_aangemeld());
    }
    if (auto m = opdracht_rechten(db, *rol, naam, args)) return fout(*m);
    // These commands keep the caller's own name; for the others the user's is put in front, so
    // user "Jan" calling as "PC1" becomes "Jan (PC1)".
    if (naam.starts_with("gebruiker") || naam.starts_with("rol_")) return wie;
    return Aanroeper{wie.sessie, g->naam + " (" + wie.naam + ")"};
}

// `aangemeld` starts as null and is filled only once user, role and account row have all been
// read, so each early return reports nobody signed in.
Json aanmelding_antwoord(Db& db, const std::string& pad, const Aanroeper& wie) {
    auto actief = actieve_gebruiker_bestaat(db);
    Json a{{"nodig", actief && *actief}, {"aangemeld", nullptr}, {"onderdelen", onderdelen_lijst()}};
    auto g = sessie_gebruiker(pad, wie);
    if (!g) return a;
    auto rol = rol_rechten_lezen(db, g->id);
    if (!rol) return a;
    // Support has no account row, so its details are fixed here; the query below would find
    // nothing for it.
    if (g->id < 0) {
        a["aangemeld"] = Json{{"id", -1},         {"naam", "Support"},   {"loginNaam", "support"},
                              {"rol", "Support"}, {"beheerder", true},   {"support", true},
                              {"moetWijzigen", false}, {"rechten", rechten_json(*rol)}};
        return a;
    }
    auto s = db.prepare("SELECT g.LoginNaam, r.Naam, g.MoetWijzigen FROM gebruikers g JOIN rollen r ON r.RolID = g.RolID "
                        "WHERE g.GebruikerID = ?1");
    if (!s) return a;
    s->bind(1, g->id);
    auto r = s->stap();
    if (!r || !*r) return a;
    a["aangemeld"] = Json{{"id", g->id},          {"naam", g->naam},
                          {"loginNaam", s->tekst(0)}, {"rol", s->tekst(1)},
                          {"beheerder", rol->beheerder}, {"support", false},
                          {"moetWijzigen", s->geheel(2) != 0}, {"rechten", rechten_json(*rol)}};
    return a;
}

}  // namespace vz
