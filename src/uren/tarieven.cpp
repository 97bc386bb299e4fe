/*
 * Chooses the rate proposed for a new entry or trip, and saves the settings, the employees and the
 * customers' own rates from which that choice is made. The savers read their arguments with the
 * shared readers, return the first message they meet and then run one statement. An employee's or
 * customer's rate that is left out is stored as NULL, which uren_tarief passes over; a rate of 0
 * is a real rate and is used.
 */
#include "uren/tarieven.h"

#include "db/db.h"
#include "kern/taal.h"
#include "uren/uren.h"

namespace vz {

Uitkomst<Json> uren_tarief(Db& db, std::optional<std::int64_t> klant, std::optional<std::int64_t> project,
                           std::optional<std::int64_t> medewerker) {
    // One read of all four sources: an absent id (bound as NULL) joins nothing, like an id
    // without a row.
    auto s = db.prepare(
        "SELECT c.UurTarief, c.KmTarief, p.UurTarief, p.KmTarief, k.UurTarief, k.KmTarief, m.UurTarief, m.KmTarief "
        "FROM urenconfig c LEFT JOIN projecten p ON p.ID = ?1 LEFT JOIN klanttarieven k ON k.KlantID = ?2 "
        "LEFT JOIN medewerkers m ON m.ID = ?3 WHERE c.ID = 1");
    if (!s) return fout(uren_fout(s.error()));
    // The values follow the numbers in the statement, project first, and not the order of the
    // parameters. Swapped ids would still run, but would pick another row's rate.
    s->binden(project, klant, medewerker);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    // The settings are the left side of the joins, so an unknown project, customer or employee
    // still yields a row; no row means the settings row is absent.
    if (!*r) return fout(uren_fout("urenconfig: no row 1"));
    static constexpr const char* BRON[] = {"standaard", "project", "klant", "medewerker"};
    // The columns come in pairs, hourly then mileage, one pair per source in the order of BRON, so
    // source b sits at kolom + 2 * b. For the mileage rate (kolom 1) without a project rate and
    // with 0.30 for the customer, column 3 is NULL, column 5 gives 0.30 and the source is "klant".
    auto kies = [&](int kolom) {
        for (int b : {1, 2, 3})
            if (!s->is_null(kolom + 2 * b)) return std::pair{s->getal(kolom + 2 * b), BRON[b]};
        return std::pair{s->getal(kolom), BRON[0]};
    };
    // The two rates are chosen apart: the hourly rate may come from the project and the mileage
    // rate from the settings.
    auto [uur, uurbron] = kies(0);
    auto [km, kmbron] = kies(1);
    return Json{{"uur", uur}, {"uurBron", uurbron}, {"km", km}, {"kmBron", kmbron}};
}

// Writes the whole settings row, so a key left out does not keep its stored value: `afronden`
// becomes 1, `groeperen` becomes "regel" and the address becomes empty. An unknown `groeperen`
// also becomes "regel", without a message.
Uitkomst<Json> uren_instellingen_opslaan(Db& db, const Json& args) {
    auto uur = uren_getal_arg(args, "uurTarief");
    auto km = uren_getal_arg(args, "kmTarief");
    if (!uur || !km || *uur < 0 || *km < 0)
        return fout(std::string(tekst({"Vul een geldig uur- en kilometertarief in.", "Enter a valid hourly and mileage rate.",
                                       "Geben Sie einen gültigen Stunden- und Kilometertarif ein."})));
    // The ranges of the VAT percentage and the rounding are the table's to check.
    const auto btw = uren_getal_arg(args, "btw");
    const auto afronden = uren_geheel_arg(args, "afronden").value_or(1);
    std::string groeperen = "regel";
    if (auto g = uren_tekst_arg(args, "groeperen", std::string::npos);
        g && (*g == "dag" || *g == "regel" || *g == "project" || *g == "totaal"))
        groeperen = *g;
    // A product that no longer exists is saved as none; an error here is a database failure.
    auto urenproduct = uren_product_arg(db, args, "urenProduct");
    if (!urenproduct) return fout(urenproduct.error());
    auto rittenproduct = uren_product_arg(db, args, "rittenProduct");
    if (!rittenproduct) return fout(rittenproduct.error());
    auto adres = uren_tekst_arg(args, "vertrekAdres", 200);
    if (!adres) return fout(adres.error());
    auto s = db.prepare(
        "UPDATE urenconfig SET UurTarief = ?1, KmTarief = ?2, BtwPercentage = ?3, UrenProductID = ?4, "
        "RittenProductID = ?5, Afronden = ?6, Groeperen = ?7, VertrekAdres = ?8 WHERE ID = 1");
    if (!s) return fout(uren_fout(s.error()));
    s->binden(*uur, *km, btw, *urenproduct, *rittenproduct, afronden, groeperen, *adres);
    if (auto r = s->uitvoeren(); !r) {
        // A check rule of the table refuses the value (ongeldig).
        if (r.error().soort == Foutsoort::ongeldig)
            return fout(std::string(tekst({"Een instelling heeft een ongeldige waarde.", "A setting has an invalid value.",
                                           "Eine Einstellung hat einen ungültigen Wert."})));
        return fout(uren_fout(r.error()));
    }
    return Json(true);
}

Uitkomst<Json> medewerker_opslaan(Db& db, const Json& args) {
    auto naam = uren_tekst_arg(args, "naam", 80);
    if (!naam) return fout(naam.error());
    if (naam->empty()) return fout(std::string(tekst({"Vul een naam in.", "Enter a name.", "Geben Sie einen Namen ein."})));
    auto uur = uren_tarief_arg(args, "uurTarief");
    if (!uur) return fout(uur.error());
    auto km = uren_tarief_arg(args, "kmTarief");
    if (!km) return fout(km.error());
    const bool actief = uren_vlag_arg(args, "actief", true);
    const auto id = uren_id_arg(args);
    // An id of 0 or below reads as absent and so leads to the insert. The update takes the id as
    // ?1, which moves the other values up one number; hence the two bindings below.
    auto s = id ? db.prepare("UPDATE medewerkers SET Naam = ?2, UurTarief = ?3, KmTarief = ?4, IsActief = ?5 WHERE ID = ?1")
                : db.prepare("INSERT INTO medewerkers (Naam, UurTarief, KmTarief, IsActief) VALUES (?1, ?2, ?3, ?4)");
    if (!s) return fout(uren_fout(s.error()));
    if (id)
        s->binden(*id, *naam, *uur, *km, actief);
    else
        s->binden(*naam, *uur, *km, actief);
    if (auto r = s->uitvoeren(); !r) {
        // The name is taken (a unique rule: conflict).
        if (r.error().soort == Foutsoort::conflict)
            return fout(std::string(
                tekst({"Die naam bestaat al.", "That name already exists.", "Diesen Namen gibt es schon."})));
        return fout(uren_fout(r.error()));
    }
    // An id that names nobody saved nothing: saying so beats a reply that claims a save.
    if (id && db.wijzigingen() == 0) return fout(std::string(tekst(MEDEWERKER_WEG)));
    return Json{{"id", id ? *id : db.laatste_id()}};
}

Uitkomst<Json> medewerker_verwijderen(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM uren WHERE MedewerkerID = ?1) OR "
                        "EXISTS (SELECT 1 FROM ritten WHERE MedewerkerID = ?1)");
    if (!s) return fout(uren_fout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(uren_fout(r.error()));
    // The query gives one row holding 0 or 1; a single entry or trip is enough to refuse.
    if (*r && s->geheel(0) != 0)
        return fout(std::string(tekst(
            {"Deze medewerker heeft uren of ritten. Zet hem op niet actief in plaats van verwijderen.",
             "This employee has hours or trips. Set them to inactive instead of deleting.",
             "Dieser Mitarbeiter hat Stunden oder Fahrten. Setzen Sie ihn auf inaktiv, statt ihn zu löschen."})));
    if (auto w = db.uitvoeren("DELETE FROM medewerkers WHERE ID = ?1", id); !w) return fout(uren_fout(w.error()));
    return Json(true);
}

Uitkomst<Json> klanttarief_opslaan(Db& db, const Json& args) {
    auto klant = uren_id_arg(args, "klantId");
    if (!klant)
        return fout(std::string(tekst(KIES_KLANT)));
    auto uur = uren_tarief_arg(args, "uurTarief");
    if (!uur) return fout(uur.error());
    auto km = uren_tarief_arg(args, "kmTarief");
    if (!km) return fout(km.error());
    // Both columns are overwritten, so a rate left out clears the stored one: 80 per hour without
    // a mileage rate stores 80 and NULL, and uren_tarief then turns to the employee for the
    // mileage. A rate of 0 counts as given and keeps the row.
    auto w = uur->has_value() || km->has_value()
                 ? db.uitvoeren("INSERT INTO klanttarieven (KlantID, UurTarief, KmTarief) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT (KlantID) DO UPDATE SET UurTarief = excluded.UurTarief, KmTarief = excluded.KmTarief",
                                *klant, *uur, *km)
                 : db.uitvoeren("DELETE FROM klanttarieven WHERE KlantID = ?1", *klant);
    if (!w) return fout(uren_fout(w.error()));
    return Json(true);
}

}  // namespace vz
