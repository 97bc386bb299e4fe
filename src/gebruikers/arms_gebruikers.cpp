#include "gebruikers/arms_gebruikers.h"

#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/taal.h"

namespace vz {

namespace {

constexpr Drietal kEerstAanmelden{"Meld je eerst aan.", "Please sign in first.", "Bitte melden Sie sich zuerst an."};

// Whether any user is active; a database without the users table has none.
Uitkomst<bool> actieve_gebruiker_bestaat(Db& db) {
    auto tabel = tabel_bestaat(db, "gebruikers");
    if (!tabel) return fout(tabel.error());
    if (!*tabel) return false;
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM gebruikers WHERE IsActief = 1)");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

}  // namespace

Uitkomst<Json> rechten_eis_afhandelen(Db& db, const Json& args) {
    auto wat = arg_tekst(args, "wat");
    if (!wat) return fout(wat.error());
    auto actief = actieve_gebruiker_bestaat(db);
    if (!actief) return fout(actief.error());
    if (!*actief) return Json{{"ok", true}};
    // Signing in arrives with the users screens; until then no session is signed in.
    return fout("NIET_AANGEMELD: " + std::string(tekst(kEerstAanmelden)));
}

void registreer_gebruikers(ArmRegister& r) {
    r.exact("rechten_eis", [](Opdracht& op) {
        return op.vergrendeld([&](Db& db) { return rechten_eis_afhandelen(db, op.args); });
    });
}

}  // namespace vz
