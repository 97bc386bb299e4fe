/*
 * Saves, deletes and marks hours entries and trips. Both saves follow one path: read and check the
 * arguments, check the references, and for an existing id ask `uren_regel_wijzigbaar` before one
 * INSERT or UPDATE goes through `schrijven`. Deleting and marking take a list of ids and run in a
 * transaction, so that the list is committed as a whole or not at all.
 */
#include "uren/invoer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "db/db.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "uren/uren.h"

namespace vz {

namespace {

std::string tarief_negatief() {
    return std::string(
        tekst({"Een tarief kan niet negatief zijn.", "A rate cannot be negative.", "Ein Tarif kann nicht negativ sein."}));
}

// A time argument: absent when empty, else its minutes after midnight or the not-a-time message.
Uitkomst<std::optional<int>> tijd_arg(const Json& args, std::string_view sleutel) {
    const std::string t = uren_tekst_arg(args, sleutel, std::string::npos).value_or("");
    if (t.empty()) return std::optional<int>{};
    // The test is for presence, so 00:00 gives 0 minutes and stays different from an absent time.
    if (auto m = tijd_lezen(t)) return std::optional<int>{*m};
    return fout(tekst_format({"“{x}” is geen tijd (uu:mm).", "“{x}” is not a time (hh:mm).", "„{x}“ ist keine Uhrzeit (hh:mm)."},
                             {{"x", t}}));
}

// The reply of a save: the id written and whether it was a new row.
Uitkomst<Json> schrijven(Db& db, Stmt& s, std::optional<std::int64_t> id) {
    if (auto r = s.uitvoeren(); !r) return fout(uren_fout(r.error()));
    // Without an id the row is new, and its key has to be asked from the database right after the
    // insert, before another insert replaces it.
    return Json{{"id", id ? *id : db.laatste_id()}, {"nieuw", !id}};
}

}  // namespace

Uitkomst<Json> uur_opslaan(Db& db, const Json& args, std::string_view naam, std::int64_t nu) {
    auto datum = uren_datum_controleren(args);
    if (!datum) return fout(datum.error());
    auto begin = tijd_arg(args, "begin");
    if (!begin) return fout(begin.error());
    auto eind = tijd_arg(args, "eind");
    if (!eind) return fout(eind.error());
    // Given `minuten` win over the times, which are then only stored. Otherwise an end earlier
    // than the start falls on the next day: 22:00 to 01:30 is 90 + 1440 - 1320 = 210 minutes. One
    // time alone leaves 0 and is refused below.
    std::int64_t minuten = 0;
    if (auto m = uren_geheel_arg(args, "minuten"))
        minuten = *m;
    else if (*begin && *eind)
        minuten = **eind > **begin ? **eind - **begin : **eind + 1440 - **begin;
    if (minuten <= 0)
        return fout(std::string(tekst({"Vul een tijd in (bijvoorbeeld 2,5 of 2:30 of 9:00-11:30).",
                                       "Enter a time (for example 2.5 or 2:30 or 9:00-11:30).",
                                       "Geben Sie eine Zeit ein (zum Beispiel 2,5 oder 2:30 oder 9:00-11:30)."})));
    // Exactly 1440 passes; the limit also holds for minutes that were given directly.
    if (minuten > 1440)
        return fout(std::string(tekst({"Meer dan 24 uur op één dag kan niet.", "More than 24 hours on one day is not possible.",
                                       "Mehr als 24 Stunden an einem Tag geht nicht."})));
    auto ref = uren_verwijzingen_controleren(db, args);
    if (!ref) return fout(ref.error());
    auto oms = uren_tekst_arg(args, "omschrijving", 512);
    if (!oms) return fout(oms.error());
    const double tarief = uren_getal_arg(args, "tarief").value_or(0);
    if (tarief < 0) return fout(tarief_negatief());
    const bool declarabel = uren_vlag_arg(args, "declarabel", true);
    // An id means changing an existing row, which must first be allowed; without one there is no
    // row to ask about.
    const auto id = uren_id_arg(args);
    if (id)
        if (auto w = uren_regel_wijzigbaar(db, "uren", *id); !w) return fout(w.error());
    // An absent time is passed on as an empty optional, so that it stays different from midnight.
    auto tijd = [](const std::optional<int>& m) { return m ? std::optional<std::string>(tijd_tekst(*m)) : std::nullopt; };
    // Both statements number the first thirteen values alike, so one `binden` call serves them,
    // and the UPDATE only adds the id as ?14. A new column has to go into both texts and shifts
    // that number.
    auto s = db.prepare(id ? "UPDATE uren SET Datum = ?1, Begin = ?2, Eind = ?3, Minuten = ?4, KlantID = ?5, LocatieID = ?6, "
                             "ProjectID = ?7, MedewerkerID = ?8, Omschrijving = ?9, Tarief = ?10, IsDeclarabel = ?11, "
                             "GewijzigdOp = ?12, GewijzigdDoor = ?13 WHERE ID = ?14"
                           : "INSERT INTO uren (Datum, Begin, Eind, Minuten, KlantID, LocatieID, ProjectID, MedewerkerID, "
                             "Omschrijving, Tarief, IsDeclarabel, GewijzigdOp, GewijzigdDoor) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    if (!s) return fout(uren_fout(s.error()));
    s->binden(*datum, tijd(*begin), tijd(*eind), minuten, ref->klant, ref->locatie, ref->project, ref->medewerker, *oms,
              tarief, declarabel, lokaal_moment(nu), naam);
    if (id) s->bind(14, *id);
    return schrijven(db, *s, id);
}

Uitkomst<Json> rit_opslaan(Db& db, const Json& args, std::string_view naam, std::int64_t nu) {
    auto datum = uren_datum_controleren(args);
    if (!datum) return fout(datum.error());
    const auto begin = uren_geheel_arg(args, "beginStand");
    const auto eind = uren_geheel_arg(args, "eindStand");
    if ((begin && *begin < 0) || (eind && *eind < 0))
        return fout(std::string(tekst({"Een kilometerstand kan niet negatief zijn.", "An odometer reading cannot be negative.",
                                       "Ein Kilometerstand kann nicht negativ sein."})));
    if (begin && eind && *eind < *begin)
        return fout(std::string(tekst({"De eindstand is lager dan de beginstand.",
                                       "The final reading is lower than the starting reading.",
                                       "Der Endstand ist niedriger als der Anfangsstand."})));
    const bool retour = uren_vlag_arg(args, "retour", false);
    // The sources are tried in order. Readings 1000 and 1084 give 84, with or without `retour`.
    // Without a usable pair, which includes two equal readings, `afstand` is a one-way distance:
    // 42 with `retour` becomes 84. Only then does `kilometers` count, taken as the total and not
    // doubled. A negative `afstand` becomes 0 and is refused by the next test.
    double km = 0;
    if (begin && eind && *eind > *begin)
        km = static_cast<double>(*eind - *begin);  // the readings already cover the way back
    else if (auto afstand = uren_getal_arg(args, "afstand"))
        km = std::max(*afstand, 0.0) * (retour ? 2 : 1);
    else if (auto k = uren_getal_arg(args, "kilometers"))
        km = *k;
    // Written as a negation so that NaN, for which the comparison is false, is refused together
    // with zero and negative values.
    if (!(km > 0))
        return fout(std::string(tekst({"Vul de kilometers in (of de begin- en eindstand).",
                                       "Enter the kilometres (or the start and final readings).",
                                       "Geben Sie die Kilometer ein (oder Anfangs- und Endstand)."})));
    const bool zakelijk = uren_vlag_arg(args, "zakelijk", true);
    // A negative number counts as 0. The limit is the distance after doubling, so a return trip of
    // 2 times 42 allows up to 84 private kilometres.
    const double prive = std::max(uren_getal_arg(args, "priveKm").value_or(0), 0.0);
    if (prive > km)
        return fout(std::string(tekst({"Er zijn meer privékilometers dan gereden kilometers.",
                                       "There are more private kilometres than driven.",
                                       "Es gibt mehr private Kilometer als gefahrene."})));
    auto ref = uren_verwijzingen_controleren(db, args);
    if (!ref) return fout(ref.error());
    const double tarief = uren_getal_arg(args, "kmTarief").value_or(0);
    if (tarief < 0) return fout(tarief_negatief());
    // A private trip is never billable.
    const bool declarabel = zakelijk && uren_vlag_arg(args, "declarabel", true);
    auto oms = uren_tekst_arg(args, "omschrijving", 512);
    if (!oms) return fout(oms.error());
    auto van = uren_tekst_arg(args, "van", 200);
    if (!van) return fout(van.error());
    auto naar = uren_tekst_arg(args, "naar", 200);
    if (!naar) return fout(naar.error());
    auto kenteken = uren_tekst_arg(args, "kenteken", 20);
    if (!kenteken) return fout(kenteken.error());
    const auto id = uren_id_arg(args);
    if (id)
        if (auto w = uren_regel_wijzigbaar(db, "ritten", *id); !w) return fout(w.error());
    // Nineteen values are shared by the two statements here, and the id of an UPDATE is ?20.
    auto s = db.prepare(
        id ? "UPDATE ritten SET Datum = ?1, KlantID = ?2, LocatieID = ?3, ProjectID = ?4, MedewerkerID = ?5, "
             "Omschrijving = ?6, VanAdres = ?7, NaarAdres = ?8, BeginStand = ?9, EindStand = ?10, Kilometers = ?11, "
             "IsRetour = ?12, IsZakelijk = ?13, PriveKilometers = ?14, Kenteken = ?15, KmTarief = ?16, IsDeclarabel = ?17, "
             "GewijzigdOp = ?18, GewijzigdDoor = ?19 WHERE ID = ?20"
           : "INSERT INTO ritten (Datum, KlantID, LocatieID, ProjectID, MedewerkerID, Omschrijving, VanAdres, NaarAdres, "
             "BeginStand, EindStand, Kilometers, IsRetour, IsZakelijk, PriveKilometers, Kenteken, KmTarief, IsDeclarabel, "
             "GewijzigdOp, GewijzigdDoor) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
             "?18, ?19)");
    if (!s) return fout(uren_fout(s.error()));
    // Private kilometres are stored only for a business trip; for a private one the given number
    // is replaced by 0, after it was checked against the total.
    s->binden(*datum, ref->klant, ref->locatie, ref->project, ref->medewerker, *oms, *van, *naar, begin, eind, km, retour,
              zakelijk, zakelijk ? prive : 0.0, naar_hoofdletters(*kenteken), tarief, declarabel, lokaal_moment(nu), naam);
    if (id) s->bind(20, *id);
    return schrijven(db, *s, id);
}

Uitkomst<Json> uren_verwijderen(Db& db, const Json& args) {
    auto tabel = uren_soort_tabel(args);
    if (!tabel) return fout(tabel.error());
    // The transaction covers the checks and the deletes, so one row that may not be changed ends
    // the request with nothing committed, not even the rows deleted before it in the loop.
    Transactie t(db);
    if (t.beginfout()) return fout(uren_fout(*t.beginfout()));
    std::int64_t verwijderd = 0;
    for (auto id : uren_ids_arg(args, "ids")) {
        if (auto w = uren_regel_wijzigbaar(db, *tabel, id); !w) return fout(w.error());
        auto r = db.uitvoeren(*tabel == "ritten" ? "DELETE FROM ritten WHERE ID = ?1" : "DELETE FROM uren WHERE ID = ?1", id);
        if (!r) return fout(uren_fout(r.error()));
        verwijderd += db.wijzigingen();
    }
    if (auto c = t.commit(); !c) return fout(uren_fout(c.error()));
    return Json{{"verwijderd", verwijderd}};
}

Uitkomst<Json> uren_markeren(Db& db, const Json& args, std::string_view naam, std::int64_t nu) {
    auto tabel = uren_soort_tabel(args);
    if (!tabel) return fout(tabel.error());
    const bool gefactureerd = uren_vlag_arg(args, "gefactureerd", true);
    const bool rit = *tabel == "ritten";
    // The WHERE clause makes the update selective: rows already in the wanted state, and on
    // marking also those not billable, are passed over without an error. Releasing does not look
    // at `IsDeclarabel`. The four texts use ?1 for the id, ?2 for the name and ?3 for the moment,
    // so one call fits them.
    const char* sql = gefactureerd
                          ? (rit ? "UPDATE ritten SET IsGefactureerd = 1, GewijzigdOp = ?3, GewijzigdDoor = ?2 "
                                   "WHERE ID = ?1 AND IsGefactureerd = 0 AND IsDeclarabel = 1"
                                 : "UPDATE uren SET IsGefactureerd = 1, GewijzigdOp = ?3, GewijzigdDoor = ?2 "
                                   "WHERE ID = ?1 AND IsGefactureerd = 0 AND IsDeclarabel = 1")
                          // Released: free of its invoice and line, which themselves stay as they are.
                          : (rit ? "UPDATE ritten SET IsGefactureerd = 0, CardsHandle = NULL, CardLineID = NULL, "
                                   "GewijzigdOp = ?3, GewijzigdDoor = ?2 WHERE ID = ?1 AND IsGefactureerd = 1"
                                 : "UPDATE uren SET IsGefactureerd = 0, CardsHandle = NULL, CardLineID = NULL, "
                                   "GewijzigdOp = ?3, GewijzigdDoor = ?2 WHERE ID = ?1 AND IsGefactureerd = 1");
    Transactie t(db);
    if (t.beginfout()) return fout(uren_fout(*t.beginfout()));
    const std::string moment = lokaal_moment(nu);
    std::int64_t gewijzigd = 0;
    for (auto id : uren_ids_arg(args, "ids")) {
        auto r = db.uitvoeren(sql, id, naam, moment);
        if (!r) return fout(uren_fout(r.error()));
        // Counts rows changed, not ids asked for: marking 3, 3 and 8, where 8 is already marked
        // and 3 is open and billable, gives 1, because the second 3 finds nothing left to change.
        gewijzigd += db.wijzigingen();
    }
    if (auto c = t.commit(); !c) return fout(uren_fout(c.error()));
    return Json{{"gewijzigd", gewijzigd}};
}

}  // namespace vz
