// The web-shop link: the sub-dispatcher of the opdrachten whose names begin with "woo_", and
// the small helpers every web-shop handler shares.
//
// The link keeps nothing of its own outside the database and the credential store: no
// static, no cache, no lock. The one lock is the database state's. `woo_opdracht` gets the
// state unlocked: it takes the lock for the table probe, and then either holds it for a
// handler that only works on the database, or hands the state to a handler that talks to the
// shop, which locks only around its own database work (so no request waits on a shop).
//
// The seven tables of the link are made by the upgrade step that introduced them, and at every
// opening the completion of the schema makes any that a file lacks and converts a table of the
// older web-shop plug-in; the link itself never changes the schema. A connection that lacks
// one of the seven answers that the database does not know the link, before any handler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/staat.h"
#include "kern/diensten.h"
#include "kern/dispatcher.h"
#include "kern/slot.h"
#include "kern/uitkomst.h"

namespace vz {

// What one web-shop opdracht is given. The arguments the sub-dispatcher reads itself come
// ready: `bedrijf` (a JSON integer within the signed 64-bit range, else absent), `id` (same
// rule; woo_bestelling only) and `alles` (only the JSON value true).
struct WooAanvraag {
    DatabaseStaat& staat;
    const Json& args;
    std::optional<std::int64_t> bedrijf;
    std::int64_t id = 0;
    bool alles = false;
    std::string_view door;    // the caller's display name, for the log book
    std::string_view sessie;  // the caller's session (invoicing only)
    Klok klok{};              // the program's clock (tests set their own)
    Sleutelbos bos{};         // the credential store that keeps the shops' keys
    // The locked connection, for handlers the sub-dispatcher holds the lock for; null for
    // handlers that take the lock themselves.
    Db* db = nullptr;
    // The handler's own change notices (the "woo" notice is added by the sub-dispatcher).
    std::vector<Melding> meldingen;
};

using WooHandler = Uitkomst<Json> (*)(WooAanvraag&);

struct WooAntwoord {
    Json antwoord;
    std::vector<Melding> meldingen;  // in the order to publish
};

// The sub-dispatcher (see above). An unknown name is "Onbekend commando: " and the name before
// anything else happens; the shops' keys are kept in `bos`.
Uitkomst<WooAntwoord> woo_opdracht(DatabaseStaat& staat, std::string_view naam, const Json& args,
                                   std::string_view door, std::string_view sessie, const Sleutelbos& bos,
                                   const Klok& klok = Klok{});

// The prefix arm "woo_": hands the opdracht over unlocked and publishes its notices.
void registreer_woo(ArmRegister& r);

// ---------------------------------------------------------------- shared helpers

// The state lock; a poisoned lock gives its text.
Uitkomst<StaatSlot> woo_vergrendelen(DatabaseStaat& staat);
// The reply with the one notice of topic "woo".
WooAntwoord woo_met_wijziging(Json antwoord);
// The local date and time now as "%Y-%m-%d %H:%M:%S".
std::string datumtijd_tekst();
// "WooCommerce: " and the database's message (not translated).
std::string woo_databasefout(std::string_view melding);
inline std::string woo_databasefout(const char* melding) { return woo_databasefout(std::string_view(melding)); }
inline std::string woo_databasefout(const std::string& melding) { return woo_databasefout(std::string_view(melding)); }
// The same for a failure of the database, whose kind stays.
Fout woo_databasefout(const Fout& f);
// Rounded to two decimals, written with two decimals and a decimal comma (12.5 -> "12,50").
std::string woo_bedrag_komma(double bedrag);
// A number as its decimal text, a string trimmed at both ends, anything else "".
std::string woo_json_tekst(const Json& w);
// woo_json_tekst, and plain text (tags dropped, entities decoded) when it holds "&" or "<".
std::string woo_winkeltekst(const Json& w);
// The member `k` of an object from the shop; a discarded value when there is none.
const Json& woo_veld(const Json& o, const char* k);
// A shop time (date, "T", time) as "%Y-%m-%d %H:%M:%S"; nothing when it is not one.
std::optional<std::string> woo_winkeldatum(const Json& w);

}  // namespace vz
