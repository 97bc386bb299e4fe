// Step 34 -> 35: users, roles and the user log; the older product's users taken over.
#include "opwaardering/migratie.h"
#include "opwaardering/stap_haken.h"
#include "opwaardering/stap_hulp.h"
#include "kern/taal.h"

namespace vz {

// Creates the tables, inserts one administrator role and then lets the hook `gebruikers_overnemen`
// bring in the legacy users. The role must come first, because gebruikers.RolID refers to rollen
// and the migrated users need a role to point at. The first error ends the step with a message
// that starts with the shared label L and names the part that failed. The version is raised to 35
// only after all of this has succeeded, and the report carries the number of users the hook
// returned.
Uitkomst<Stapverslag> migratie_v35(Db& db, const StapHaken& haken) {
    const std::string L = "Gebruikers en rollen (";
    if (auto r = stap::batch(db, R"(
CREATE TABLE rollen (
  RolID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL CHECK (Naam = trim(Naam) AND Naam <> '' AND length(Naam) <= 60),
  IsBeheerder INTEGER NOT NULL DEFAULT 0 CHECK (IsBeheerder IN (0, 1)),
  Rechten TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(Rechten))
) STRICT;
CREATE UNIQUE INDEX rollen_naam ON rollen (Naam COLLATE NOCASE);
CREATE TABLE gebruikers (
  GebruikerID INTEGER PRIMARY KEY,
  Naam TEXT NOT NULL CHECK (Naam = trim(Naam) AND Naam <> '' AND length(Naam) <= 100),
  LoginNaam TEXT NOT NULL CHECK (LoginNaam = trim(LoginNaam) AND LoginNaam <> '' AND length(LoginNaam) <= 50),
  Wachtwoord TEXT NOT NULL CHECK (Wachtwoord LIKE 'pbkdf2-sha256$%'),
  RolID INTEGER NOT NULL REFERENCES rollen (RolID),
  IsActief INTEGER NOT NULL DEFAULT 1 CHECK (IsActief IN (0, 1)),
  MoetWijzigen INTEGER NOT NULL DEFAULT 0 CHECK (MoetWijzigen IN (0, 1)),
  LaatstAangemeld TEXT,
  VeldorixLoginUserID INTEGER,
  Aangemaakt TEXT NOT NULL
) STRICT;
CREATE UNIQUE INDEX gebruikers_login ON gebruikers (LoginNaam COLLATE NOCASE);
CREATE TABLE gebruikerlogboek (
  ID INTEGER PRIMARY KEY,
  Moment TEXT NOT NULL,
  Wie TEXT NOT NULL DEFAULT '',
  Werkplek TEXT NOT NULL DEFAULT '',
  Gebeurtenis TEXT NOT NULL
) STRICT;)",
                             L + "tabellen): ");
        !r)
        return fout(r.error());
    // The role name becomes stored data in the language in use during the upgrade; each language
    // other than NL gets the English name.
    std::string naam = huidige_taal() == NL ? "Beheerder" : "Administrator";
    if (auto r = stap::wijzig(db, L + "rol Beheerder): ",
                              "INSERT INTO rollen (RolID, Naam, IsBeheerder, Rechten) VALUES (1, ?1, 1, '{}')", naam);
        !r)
        return fout(r.error());

    // Stays 0 when `loginusers` does not exist or holds nothing but 'root' rows.
    std::int64_t gebruikers = 0;
    auto heeft_loginusers = stap::tabel(db, L + "tabellen): ", "loginusers");
    if (!heeft_loginusers) return fout(heeft_loginusers.error());
    if (*heeft_loginusers) {
        const auto lk = stap::kolommen(db, "loginusers");
        // A NULL login name is counted as '' and so as a user to take over, while ' Root ' is
        // trimmed and lowercased to 'root' and left out.
        std::string login = stap::kolom_of(lk, "u", "LoginNaam", "''");
        auto te_nemen = stap::getal(db, L + "gebruikers): ",
                                    fmt::format("SELECT COUNT(*) FROM loginusers u WHERE lower(trim(IFNULL(CAST({} AS TEXT), ''))) "
                                                "<> 'root'",
                                                login));
        if (!te_nemen) return fout(te_nemen.error());
        // With only 'root' rows present the step succeeds even when the hook is not set.
        if (*te_nemen > 0) {
            // An unset hook is an error here, so the version is not raised while users are still
            // waiting to be taken over.
            const auto& f = haken.gebruikers_overnemen;
            if (!f)
                return fout(L + "gebruikers): het overnemen van gebruikers uit VELDORIX is in deze versie nog niet "
                                "beschikbaar");
            auto n = f(db);
            if (!n) return fout(n.error());
            gebruikers = *n;
            // The legacy sign-in passwords have served their purpose once the users are taken
            // over; they must not stay in the file.
            if (stap::heeft(lk, "Password"))
                if (auto r = stap::wijzig(db, L + "gebruikers): ", "UPDATE loginusers SET Password = ''"); !r)
                    return fout(r.error());
        }
    }
    if (auto r = stap::versie(db, 35, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 35}, {"gebruikers", gebruikers}};
}

}  // namespace vz
