// Managing users and roles: the list, saving and deleting, and the rule that at least one
// active administrator remains while any user is active.
#include "gebruikers/aanmelding.h"
#include "gebruikers/wachtwoord.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "mail/instellingen.h"

namespace vz {

namespace {

// The three texts of a Drietal stand in the order Dutch, English, German. This one is returned by
// laatste_beheerder_bewaken after a change has been written but before it is committed.
constexpr Drietal LAATSTE_BEHEERDER{
    "Er moet minstens één actieve gebruiker met de rol Beheerder blijven; anders kan niemand de gebruikers nog "
    "beheren.",
    "At least one active user with the Administrator role must remain; otherwise nobody can manage the users.",
    "Es muss mindestens ein aktiver Benutzer mit der Rolle Administrator bleiben; sonst kann niemand die Benutzer "
    "verwalten."};
constexpr Drietal NAAM_LEEG{"Vul een naam en een gebruikersnaam in.", "Enter a name and a user name.",
                            "Geben Sie einen Namen und einen Benutzernamen ein."};
constexpr Drietal TE_LANG{"De naam of gebruikersnaam is te lang.", "The name or user name is too long.",
                          "Der Name oder Benutzername ist zu lang."};
constexpr Drietal KIES_ROL{"Kies een rol.", "Choose a role.", "Wählen Sie eine Rolle."};
// A placeholder such as {n} has to carry the same name in all three languages, because the
// tekst_format call supplies one set of names whichever text is chosen.
constexpr Drietal LOGIN_BESTAAT{"De gebruikersnaam {n} bestaat al.", "The user name {n} already exists.",
                                "Der Benutzername {n} existiert bereits."};
constexpr Drietal ADRES_ONGELDIG{"{a} is geen geldig e-mailadres.", "{a} is not a valid email address.",
                                 "{a} ist keine gültige E-Mail-Adresse."};
constexpr Drietal ZELF_UIT{"Je kunt jezelf niet uitzetten.", "You cannot deactivate yourself.",
                           "Sie können sich nicht selbst deaktivieren."};
constexpr Drietal ZELF_WEG{"Je kunt jezelf niet verwijderen.", "You cannot delete yourself.",
                           "Sie können sich nicht selbst löschen."};
constexpr Drietal LOG_OPGESLAGEN{"Gebruiker {n} opgeslagen", "User {n} saved", "Benutzer {n} gespeichert"};
constexpr Drietal LOG_VERWIJDERD{"Gebruiker {n} verwijderd", "User {n} deleted", "Benutzer {n} gelöscht"};
// The 60 in these texts repeats the limit tested in rol_opslaan; change both together.
constexpr Drietal ROLNAAM{"Vul een naam voor de rol in (hooguit 60 tekens).",
                          "Enter a name for the role (at most 60 characters).",
                          "Geben Sie einen Namen für die Rolle ein (höchstens 60 Zeichen)."};
constexpr Drietal ROL_BESTAAT{"Er is al een rol {n}.", "There already is a role {n}.", "Es gibt bereits eine Rolle {n}."};
constexpr Drietal ROL_WEG{"Deze rol bestaat niet meer.", "This role no longer exists.", "Diese Rolle existiert nicht mehr."};
constexpr Drietal LOG_ROL_OPGESLAGEN{"Rol {n} opgeslagen", "Role {n} saved", "Rolle {n} gespeichert"};
constexpr Drietal ROL_BEHEERDER{"De rol Beheerder kan niet weg.", "The Administrator role cannot be deleted.",
                                "Die Rolle Administrator kann nicht gelöscht werden."};
constexpr Drietal ROL_HEEFT{"De rol {n} heeft nog {a} gebruiker(s); geef die eerst een andere rol.",
                            "The role {n} still has {a} user(s); give them another role first.",
                            "Die Rolle {n} hat noch {a} Benutzer; geben Sie diesen zuerst eine andere Rolle."};
constexpr Drietal LOG_ROL_VERWIJDERD{"Rol {n} verwijderd", "Role {n} deleted", "Rolle {n} gelöscht"};

// An id above 0 names an existing record; anything else is a new one (-1).
std::int64_t bestaand_id(const Json& o) {
    auto id = arg_geheel_getal_optie(o, "id");
    // With id 7 the result is 7; with 0, -3 or no id it is -1. The duplicate checks exclude the
    // record's own id with <>, and -1 excludes no existing record there, so a new name is compared
    // with all of them.
    return id && *id > 0 ? *id : -1;
}

// The fields of one save as the caller sent them. The two optionals tell "not sent" from a sent
// value: on an update an unsent field keeps what is stored, on an insert it becomes false or an
// empty address. The other fields have no such state, so an update always writes naam, login, rol
// and actief.
struct GebruikerInvoer {
    std::int64_t id = -1;
    std::string naam, login, wachtwoord;
    // Stays -1 when rolId is missing or not a whole number; the role lookup then finds no row and
    // the save ends with KIES_ROL.
    std::int64_t rol = -1;
    // A save that leaves out actief makes the user active, for an existing user as well as a new
    // one.
    bool actief = true;
    std::optional<bool> moet_wijzigen;
    std::optional<std::string> email;
};

GebruikerInvoer invoer_lezen(const Json& args) {
    GebruikerInvoer g;
    const Json leeg = Json::object();
    // A missing record reads as an empty object, so the caller gets the ordinary "enter a name"
    // message from gebruiker_controleren and no separate error. leeg is a named local because o
    // refers to it until the function ends.
    const Json& o = args.is_object() && args.contains("gebruiker") ? args["gebruiker"] : leeg;
    g.id = bestaand_id(o);
    g.naam = std::string(witruimte_bijknippen(tekst_arg(o, "naam")));
    g.login = std::string(witruimte_bijknippen(tekst_arg(o, "loginNaam")));
    // Names and the address are trimmed, the password is not: spaces at its ends are part of what
    // gets hashed.
    g.wachtwoord = tekst_arg(o, "wachtwoord");
    if (o.is_object()) {
        if (auto it = o.find("rolId"); it != o.end() && it->is_number_integer()) g.rol = it->get<std::int64_t>();
        if (auto it = o.find("actief"); it != o.end() && it->is_boolean()) g.actief = it->get<bool>();
        if (auto it = o.find("moetWijzigen"); it != o.end() && it->is_boolean()) g.moet_wijzigen = it->get<bool>();
        // An empty text still sets the optional, so sending "" clears a stored address while
        // leaving the member out keeps it.
        if (auto it = o.find("email"); it != o.end() && it->is_string())
            g.email = std::string(witruimte_bijknippen(it->get<std::string>()));
    }
    return g;
}

Uitkomst<bool> bestaat(Db& db, std::string_view sql, auto... waarden) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->binden(waarden...);
    // One step is enough, since only the presence of a row matters. A failed query comes back as a
    // failure and never as "no row", which the duplicate checks would take for a free name.
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r;
}

// Checks 2 to 8 of a save; nothing when the save may go on.
std::optional<std::string> gebruiker_controleren(Db& db, const std::string& pad, const Aanroeper& wie,
                                                 const GebruikerInvoer& g) {
    if (g.naam.empty() || g.login.empty()) return std::string(tekst(NAAM_LEEG));
    // tekens_tellen is used instead of size(), because a letter such as é takes two bytes in
    // UTF-8. A login of exactly 50 characters passes, 51 is refused.
    if (tekens_tellen(g.login) > 50 || tekens_tellen(g.naam) > 100) return std::string(tekst(TE_LANG));
    auto rol = bestaat(db, "SELECT 1 FROM rollen WHERE RolID = ?1", g.rol);
    if (!rol) return rol.error();
    if (!*rol) return std::string(tekst(KIES_ROL));
    // NOCASE makes "Jan" and "jan" the same login name, matching the lookup in herstel.cpp. SQLite
    // folds only the letters A to Z this way, so É and é remain different. Excluding g.id lets a
    // user be saved under an unchanged name.
    auto bezet = bestaat(db, "SELECT GebruikerID FROM gebruikers WHERE LoginNaam = ?1 COLLATE NOCASE AND GebruikerID <> ?2",
                         g.login, g.id);
    if (!bezet) return bezet.error();
    if (*bezet) return tekst_format(LOGIN_BESTAAT, {{"n", g.login}});
    if (g.email && !g.email->empty() && (tekens_tellen(*g.email) > 250 || !emailadres_geldig(*g.email)))
        return tekst_format(ADRES_ONGELDIG, {{"a", *g.email}});
    // A new user must have a password, so an empty one is tested too and refused by the
    // requirements. For an existing user an empty password means "keep the present one" and skips
    // the test.
    if (g.id < 0 || !g.wachtwoord.empty())
        if (auto m = wachtwoord_eisen(g.wachtwoord)) return m;
    // Only an existing user can be the caller. A support session has a negative id and therefore
    // never equals g.id here.
    if (g.id > 0 && !g.actief)
        if (auto zelf = sessie_gebruiker(pad, wie); zelf && zelf->id == g.id) return std::string(tekst(ZELF_UIT));
    return std::nullopt;
}

std::string aangemelde_naam(const std::string& pad, const Aanroeper& wie) {
    auto g = sessie_gebruiker(pad, wie);
    return g ? g->naam : std::string();
}

Uitkomst<std::int64_t> gebruiker_schrijven(Db& db, const std::string& pad, const Aanroeper& wie,
                                           const GebruikerInvoer& g, const std::string& hash) {
    // The user row, the administrator check and the log line share one transaction. Each return
    // before t.commit() leaves the changes uncommitted, which is what lets the check run after the
    // write.
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    std::int64_t id = g.id;
    if (g.id > 0) {
        if (auto u = db.uitvoeren("UPDATE gebruikers SET Naam = ?1, LoginNaam = ?2, RolID = ?3, IsActief = ?4 "
                                  "WHERE GebruikerID = ?5",
                                  g.naam, g.login, g.rol, g.actief, g.id);
            !u)
            return fout(u.error());
        // SQLite counts a matched row even when its values stay the same, so 0 means that the user
        // no longer exists. It has to be read before the next statement, which sets a new count.
        if (db.wijzigingen() == 0) return fout(gebruiker_weg());
        // An empty hash is the sign from gebruiker_opslaan that the password stays. Writing it
        // anyway would replace the stored hash with an empty text.
        if (!hash.empty())
            if (auto u = db.uitvoeren("UPDATE gebruikers SET Wachtwoord = ?1 WHERE GebruikerID = ?2", hash, g.id); !u)
                return fout(u.error());
        if (g.moet_wijzigen)
            if (auto u = db.uitvoeren("UPDATE gebruikers SET MoetWijzigen = ?1 WHERE GebruikerID = ?2", *g.moet_wijzigen, g.id);
                !u)
                return fout(u.error());
        if (g.email)
            if (auto u = db.uitvoeren("UPDATE gebruikers SET Email = ?1 WHERE GebruikerID = ?2", *g.email, g.id); !u)
                return fout(u.error());
    } else {
        if (auto u = db.uitvoeren("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, IsActief, MoetWijzigen, "
                                  "Aangemaakt, Email) VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime('now', 'localtime'), ?7)",
                                  g.naam, g.login, hash, g.rol, g.actief, g.moet_wijzigen.value_or(false),
                                  g.email.value_or(""));
            !u)
            return fout(u.error());
        // Read directly after the INSERT, because a later insert on the same connection, such as
        // one into the log, would replace the value.
        id = db.laatste_id();
    }
    // Checked on the state as it would be after this save, so one test covers switching a user
    // off, giving an administrator another role and creating a first user without the
    // administrator role.
    if (auto m = laatste_beheerder_bewaken(db)) return fout(*m);
    logboek_schrijven(db, aangemelde_naam(pad, wie), wie.naam, tekst_format(LOG_OPGESLAGEN, {{"n", g.login}}));
    if (auto c = t.commit(); !c) return fout(c.error());
    return id;
}

}  // namespace

Uitkomst<bool> beheerder_blijft(Db& db) {
    // SUM over no rows is NULL, which IFNULL turns into 0. With three active users and no
    // administrator among them the counts are 3 and 0, and the answer is false; with 0 active
    // users it is true, since no sign-in is needed then.
    auto s = db.prepare("SELECT COUNT(*), IFNULL(SUM(r.IsBeheerder), 0) FROM gebruikers g "
                        "JOIN rollen r ON r.RolID = g.RolID WHERE g.IsActief = 1");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return !*r || s->geheel(0) == 0 || s->geheel(1) != 0;
}

std::optional<std::string> laatste_beheerder_bewaken(Db& db) {
    auto b = beheerder_blijft(db);
    // A failed query is returned as a message too, so callers stop the change when the check could
    // not be made.
    if (!b) return b.error();
    if (*b) return std::nullopt;
    return std::string(tekst(LAATSTE_BEHEERDER));
}

Uitkomst<Json> gebruikers_lijst(Db& db) {
    Json gebruikers = Json::array(), rollen = Json::array(), logboek = Json::array();
    // The numbers passed to geheel and tekst below are positions in this SELECT, counted from 0; a
    // column added in the middle shifts all that follow.
    auto g = db.prepare("SELECT g.GebruikerID, g.Naam, g.LoginNaam, g.RolID, r.Naam, g.IsActief, g.MoetWijzigen, "
                        "g.LaatstAangemeld, r.IsBeheerder, g.Email FROM gebruikers g JOIN rollen r ON r.RolID = g.RolID "
                        "ORDER BY g.Naam COLLATE NOCASE");
    if (!g) return fout(g.error());
    for (;;) {
        auto r = g->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        gebruikers.push_back(Json{{"id", g->geheel(0)},
                                  {"naam", g->tekst(1)},
                                  {"loginNaam", g->tekst(2)},
                                  {"rolId", g->geheel(3)},
                                  {"rol", g->tekst(4)},
                                  {"actief", g->geheel(5) != 0},
                                  {"moetWijzigen", g->geheel(6) != 0},
                                  {"laatstAangemeld", g->is_null(7) ? Json(nullptr) : Json(g->tekst(7))},
                                  {"beheerder", g->geheel(8) != 0},
                                  {"email", g->tekst(9)}});
    }
    // The subquery counts inactive users too, the same count that rol_verwijderen uses to refuse a
    // delete.
    auto r = db.prepare("SELECT RolID, Naam, IsBeheerder, Rechten, (SELECT COUNT(*) FROM gebruikers g WHERE g.RolID = "
                        "rollen.RolID) FROM rollen ORDER BY IsBeheerder DESC, Naam COLLATE NOCASE");
    if (!r) return fout(r.error());
    for (;;) {
        auto s = r->stap();
        if (!s) return fout(s.error());
        if (!*s) break;
        // Parsing without exceptions turns damaged text in Rechten into a discarded JSON value, so
        // one bad role does not throw and break off the whole list.
        auto rechten = rechten_lezen(r->geheel(2) != 0, Json::parse(r->tekst_zicht(3), nullptr, false));
        rollen.push_back(Json{{"id", r->geheel(0)},
                              {"naam", r->tekst(1)},
                              {"beheerder", r->geheel(2) != 0},
                              {"rechten", rechten_json(rechten)},
                              {"aantal", r->geheel(4)}});
    }
    // The newest 200 entries, newest first. Each becomes an array and not an object, so the order
    // moment, who, workstation, event is part of the answer's form.
    auto l = db.prepare("SELECT Moment, Wie, Werkplek, Gebeurtenis FROM gebruikerlogboek ORDER BY ID DESC LIMIT 200");
    if (!l) return fout(l.error());
    for (;;) {
        auto s = l->stap();
        if (!s) return fout(s.error());
        if (!*s) break;
        logboek.push_back(Json::array({l->tekst(0), l->tekst(1), l->tekst(2), l->tekst(3)}));
    }
    return Json{{"gebruikers", gebruikers},
                {"rollen", rollen},
                {"logboek", logboek},
                {"minWachtwoord", MIN_WACHTWOORD},
                {"onderdelen", onderdelen_lijst()}};
}

Uitkomst<Json> gebruiker_opslaan(const OnderSlot& slot, const std::string& pad, const Aanroeper& wie, const Json& args) {
    const GebruikerInvoer g = invoer_lezen(args);
    // Checked once before the slow hash, without holding the lock during it, and again in the
    // turn that writes, since another opdracht may have run in between.
    std::optional<std::string> melding;
    // The slot itself returns only a lock failure; the outcome of the check arrives through
    // melding. Both have to be tested, in this order.
    if (auto s = slot([&](Db& db) { melding = gebruiker_controleren(db, pad, wie, g); }); !s) return fout(s.error());
    if (melding) return fout(*melding);
    // A new user always gets a hash; for an existing user an empty password gives an empty hash,
    // which gebruiker_schrijven reads as "leave it".
    const std::string hash = g.wachtwoord.empty() && g.id > 0 ? std::string() : wachtwoord_hashen(g.wachtwoord);

    Uitkomst<Json> uit = Json();
    if (auto s = slot([&](Db& db) {
            auto actief = actieve_gebruiker_bestaat(db);
            // Taken before the write, because afterwards the new user may already count as active
            // and the change from open use to required sign-in could no longer be seen.
            const bool was_actief = actief && *actief;
            if (auto m = gebruiker_controleren(db, pad, wie, g)) return void(uit = fout(*m));
            auto id = gebruiker_schrijven(db, pad, wie, g, hash);
            if (!id) return void(uit = fout(id.error()));
            auto zelf = sessie_gebruiker(pad, wie);
            auto nu = actieve_gebruiker_bestaat(db);
            // The save that creates the first active user closes the open state. The caller, who
            // has no sign-in yet, is signed in as that user; without this their next opdracht
            // would be refused by the gate.
            if (!was_actief && !zelf && nu && *nu)
                aanmelding_zetten(pad, wie.sessie, SessieGebruiker{g.naam, *id});
            else if (zelf && zelf->id == *id)
                aanmelding_zetten(pad, wie.sessie, SessieGebruiker{g.naam, *id});
            // Built last, after the sign-in registry has changed, so the status describes the
            // session as it is now.
            uit = Json{{"id", *id}, {"status", aanmelding_antwoord(db, pad, wie)}};
        });
        !s)
        return fout(s.error());
    return uit;
}

Uitkomst<Json> gebruiker_verwijderen(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args) {
    auto id = arg_geheel_getal(args, "id");
    if (!id) return fout(id.error());
    // Comes before the last-administrator rule and holds even when other administrators remain.
    if (auto zelf = sessie_gebruiker(pad, wie); zelf && zelf->id == *id) return fout(std::string(tekst(ZELF_WEG)));
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    auto s = db.prepare("SELECT LoginNaam FROM gebruikers WHERE GebruikerID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // Deleting a user who is already gone counts as done: the answer is the normal status, nothing
    // is logged and the transaction has nothing to commit.
    if (!*r) return Json{{"status", aanmelding_antwoord(db, pad, wie)}};
    // The login name is copied now because the log line needs it after the row has been deleted.
    const std::string login = s->tekst(0);
    s = fout(std::string());  // the statement goes back before the delete
    if (auto u = db.uitvoeren("DELETE FROM gebruikers WHERE GebruikerID = ?1", *id); !u) return fout(u.error());
    // Counts after the delete but inside the transaction, so removing the last active
    // administrator while others are active ends before the commit.
    if (auto m = laatste_beheerder_bewaken(db)) return fout(*m);
    logboek_schrijven(db, aangemelde_naam(pad, wie), wie.naam, tekst_format(LOG_VERWIJDERD, {{"n", login}}));
    if (auto c = t.commit(); !c) return fout(c.error());
    return Json{{"status", aanmelding_antwoord(db, pad, wie)}};
}

Uitkomst<Json> rol_opslaan(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args) {
    const Json leeg = Json::object();
    const Json& o = args.is_object() && args.contains("rol") ? args["rol"] : leeg;
    const std::int64_t id = bestaand_id(o);
    const std::string naam(witruimte_bijknippen(tekst_arg(o, "naam")));
    if (naam.empty() || tekens_tellen(naam) > 60) return fout(std::string(tekst(ROLNAAM)));
    auto bezet = bestaat(db, "SELECT RolID FROM rollen WHERE Naam = ?1 COLLATE NOCASE AND RolID <> ?2", naam, id);
    if (!bezet) return fout(bezet.error());
    if (*bezet) return fout(tekst_format(ROL_BESTAAT, {{"n", naam}}));
    const Json rechten = o.is_object() && o.contains("rechten") ? o["rechten"] : Json();
    // The rights go through rechten_lezen and rechten_opslagvorm before they are stored, so the
    // column holds the program's own form and not the caller's JSON as it arrived. The false says
    // that this is not an administrator role.
    const std::string tekst_rechten = rechten_opslagvorm(rechten_lezen(false, rechten)).dump();
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    std::int64_t rol = id;
    if (id > 0) {
        // The CASE keeps the rights of the administrator role as stored; for that role only the
        // name can change here, and no error is given.
        if (auto u = db.uitvoeren("UPDATE rollen SET Naam = ?1, Rechten = CASE WHEN IsBeheerder = 1 THEN Rechten ELSE ?2 "
                                  "END WHERE RolID = ?3",
                                  naam, tekst_rechten, id);
            !u)
            return fout(u.error());
        // A role deleted meanwhile is not saved; saying it was would mislead the administrator.
        if (db.wijzigingen() == 0) return fout(std::string(tekst(ROL_WEG)));
    } else {
        // IsBeheerder is fixed at 0, so this opdracht cannot create a second administrator role,
        // whatever the caller sends.
        if (auto u = db.uitvoeren("INSERT INTO rollen (Naam, IsBeheerder, Rechten) VALUES (?1, 0, ?2)", naam, tekst_rechten);
            !u)
            return fout(u.error());
        rol = db.laatste_id();
    }
    logboek_schrijven(db, aangemelde_naam(pad, wie), wie.naam, tekst_format(LOG_ROL_OPGESLAGEN, {{"n", naam}}));
    if (auto c = t.commit(); !c) return fout(c.error());
    return Json{{"id", rol}, {"status", aanmelding_antwoord(db, pad, wie)}};
}

Uitkomst<Json> rol_verwijderen(Db& db, const std::string& pad, const Aanroeper& wie, const Json& args) {
    auto id = arg_geheel_getal(args, "id");
    if (!id) return fout(id.error());
    // Name, kind and user count come from one query, so the two refusals below judge the same row.
    // ?1 occurs twice but is bound once.
    auto s = db.prepare("SELECT Naam, IsBeheerder, (SELECT COUNT(*) FROM gebruikers WHERE RolID = ?1) FROM rollen "
                        "WHERE RolID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, *id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return Json{{"status", aanmelding_antwoord(db, pad, wie)}};
    const std::string naam = s->tekst(0);
    const bool beheerder = s->geheel(1) != 0;
    const std::int64_t aantal = s->geheel(2);
    s = fout(std::string());
    if (beheerder) return fout(std::string(tekst(ROL_BEHEERDER)));
    // Users who are switched off count as well, since their rows still point to the role. Because
    // a role in use cannot go, a delete never changes who is an administrator and the
    // last-administrator check is not needed.
    if (aantal > 0) return fout(tekst_format(ROL_HEEFT, {{"n", naam}, {"a", std::to_string(aantal)}}));
    if (auto u = db.uitvoeren("DELETE FROM rollen WHERE RolID = ?1", *id); !u) return fout(u.error());
    logboek_schrijven(db, aangemelde_naam(pad, wie), wie.naam, tekst_format(LOG_ROL_VERWIJDERD, {{"n", naam}}));
    return Json{{"status", aanmelding_antwoord(db, pad, wie)}};
}

}  // namespace vz
