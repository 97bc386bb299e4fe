// The web-shop link: its fifteen opdrachten (registreer_woo), and the small helpers every
// web-shop handler shares.
//
// The link keeps nothing of its own outside the database and the credential store: no
// static, no cache, no lock. The one lock is the database state's. A handler that only works
// on the database is declared to run under it; one that talks to the shop locks only around
// its own database work, so that no request waits on a shop.
//
// The seven tables of the link are made by the upgrade step that introduced them, and at every
// opening the completion of the schema makes any that a file lacks and converts a table of the
// older web-shop plug-in; the link itself never changes the schema, and never asks whether
// they are there.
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

// The context of a web-shop handler that works in phases, taken from its opdracht: the state,
// the arguments, the caller and the services; `bedrijf` is the declared argument of that
// name. Notices go straight to the opdracht's.
struct WooAanvraag {
    DatabaseStaat& staat;
    const Json& args;
    std::optional<std::int64_t> bedrijf;
    std::string_view door;    // the caller's display name, for the log book
    std::string_view sessie;  // the caller's session
    const Klok& klok;         // the program's clock (tests set their own)
    const Sleutelbos& bos;    // the credential store that keeps the shops' keys
    std::vector<Melding>& meldingen;
};
WooAanvraag woo_aanvraag(Opdracht& op);

// Declares the fifteen opdrachten of the link.
void registreer_woo(ArmRegister& r);

// ---------------------------------------------------------------- shared helpers

// The state lock; a poisoned lock gives its text.
Uitkomst<StaatSlot> woo_vergrendelen(DatabaseStaat& staat);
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
