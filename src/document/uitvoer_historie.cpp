/*
 * Records in the history that documents went out, by one of three kinds. The opdracht hands its
 * arguments to the writer, which finds the kind, opens a transaction, checks and logs the
 * documents one by one and commits. Notices go out afterwards, from the list of recorded documents
 * that comes back.
 */
#include "document/uitvoer_historie.h"

#include <optional>

#include "kern/argumenten.h"
#include "verkoop/documentopslag.h"

namespace vz {

std::string bestandsnaam_van_pad(std::string_view pad) {
    auto p = pad.find_last_of("/\\");
    return std::string(p == std::string_view::npos ? pad : pad.substr(p + 1));
}

namespace {

struct Soort {
    std::string_view naam;
    std::int64_t categorie;
};
constexpr Soort kSoorten[] = {{"afdrukken", ACTIE_AFGEDRUKT}, {"pdf", ACTIE_PDF}, {"mailprogramma", ACTIE_EMAIL}};

// True when the document exists, is not being made and is not a scheduled invoice.
Uitkomst<bool> vastleggen_mag(Db& db, std::int64_t kaart) {
    // IFNULL turns an empty type or status into -1, which matches neither 0 nor 5, so the
    // condition does not become NULL and such a document may be recorded.
    auto s = db.prepare(
        "SELECT NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle) "
        "AND NOT (IFNULL(c.CardType, -1) = 0 AND IFNULL(c.CardStatus, -1) = 5) "
        "FROM cards c WHERE c.CardsHandle = ?1");
    if (!s) return fout(s.error());
    s->bind(1, kaart);
    auto r = s->stap();
    if (!r) return fout(r.error());
    // No row means the document does not exist, which answers false like the other refusals.
    return *r && s->geheel(0) != 0;
}

}  // namespace

Uitkomst<std::vector<std::int64_t>> document_uitvoer(Db& db, const Json& args, std::string_view door) {
    std::string gegeven;
    // operator[] on a const object needs a key that is there, hence contains first.
    if (args.is_object() && args.contains("soort") && args["soort"].is_string())
        gegeven = args["soort"].get<std::string>();
    const Soort* soort = nullptr;
    for (const auto& s : kSoorten)
        if (gegeven == s.naam) soort = &s;
    if (!soort) return fout("Onbekende uitvoer: " + gegeven);

    static const Json leeg = Json::array();
    const Json& documenten =
        args.is_object() && args.contains("documenten") && args["documenten"].is_array() ? args["documenten"] : leeg;

    std::vector<std::int64_t> gelogd;
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    // Entries without a usable number are skipped. A number listed twice is logged twice and comes
    // back twice.
    for (const auto& el : documenten) {
        if (!el.is_object()) continue;
        auto kaart = arg_geheel_getal_optie(el, "cardsHandle");
        if (!kaart) continue;
        auto mag = vastleggen_mag(db, *kaart);
        if (!mag) return fout(mag.error());
        if (!*mag) continue;
        std::string omschrijving;
        // A PDF without a file name is still recorded, with an empty description.
        if (soort->categorie == ACTIE_PDF) {
            if (el.contains("bestand") && el["bestand"].is_string())
                omschrijving = bestandsnaam_van_pad(el["bestand"].get<std::string>());
        } else if (soort->categorie == ACTIE_EMAIL) {
            omschrijving = "Klaargezet";
        }
        auto r = actie_loggen(db, *kaart, soort->categorie, omschrijving, "", door);
        if (!r) return fout(r.error());
        gelogd.push_back(*kaart);
    }
    auto c = t.commit();
    if (!c) return fout(c.error());
    return gelogd;
}

void registreer_uitvoer(ArmRegister& r) {
    r.opdracht({.naam = "document_uitvoer",
                .args = {arg::tekst_optie("soort"), arg::lijst_optie("documenten")},
                .slot = Slotvorm::handler,
                .meldingen = {"factuur"},
                .arm = [](Opdracht& op) -> Uitkomst<Json> {
                    auto gelogd = document_uitvoer(op.db(), op.args, op.aanroeper.naam);
                    if (!gelogd) return fout(gelogd.error());
                    // The writer has committed by now, so each notice speaks of a row that is
                    // stored.
                    for (auto kaart : *gelogd) op.melden("factuur", kaart);
                    return Json{{"gelogd", gelogd->size()}};
                }});
}

}  // namespace vz
