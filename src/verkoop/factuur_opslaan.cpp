#include "verkoop/factuur_opslaan.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/kalender.h"
#include "kern/sessies.h"
#include "kern/taal.h"
#include "verkoop/creditnota.h"
#include "verkoop/factuur.h"
#include "verkoop/factuur_bewerk.h"
#include "verkoop/factuur_nieuw.h"

namespace vz {

namespace {

constexpr Drietal BESTAAT_NIET{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument gibt es nicht (mehr)."};
constexpr Drietal CREDIT_VAST{"Een creditfactuur of een gecrediteerde factuur kan niet meer gewijzigd worden.",
                              "A credit note or a credited invoice can no longer be changed.",
                              "Eine Gutschrift oder eine gutgeschriebene Rechnung kann nicht mehr geändert werden."};
constexpr Drietal HEEFT_EINDNOTA{
    "Bij deze voorschotnota hoort al eindnota {e}, die het voorschot aftrekt. Wijzigen kan pas als die eindnota weg "
    "of gecrediteerd is.",
    "This advance invoice already has final invoice {e}, which deducts the advance. It can only be changed once that "
    "final invoice is gone or credited.",
    "Zu dieser Vorschussrechnung gehört bereits Schlussrechnung {e}, die den Vorschuss abzieht. Ändern ist erst "
    "möglich, wenn diese Schlussrechnung gelöscht oder gutgeschrieben ist."};
constexpr Drietal VERSTUURD{
    "Deze factuur is al verstuurd (afgedrukt, pdf, e-mail of PEPPOL) en kan niet meer gewijzigd worden. Maak een "
    "creditfactuur (knop Crediteren).",
    "This invoice has already been sent (printed, PDF, email or PEPPOL) and can no longer be changed. Create a credit "
    "note (Credit button).",
    "Diese Rechnung wurde bereits versendet (gedruckt, PDF, E-Mail oder PEPPOL) und kann nicht mehr geändert werden. "
    "Erstellen Sie eine Gutschrift (Schaltfläche Gutschreiben)."};

constexpr Drietal BEWERKT_DOOR{
    "Dit document wordt nu bewerkt door {n}; opslaan kan pas als die klaar is.",
    "This document is being edited by {n}; saving is possible once they are done.",
    "Dieses Dokument wird gerade von {n} bearbeitet; Speichern ist erst möglich, wenn diese Person fertig ist."};
constexpr Drietal INTUSSEN_GEWIJZIGD{
    "Dit document is intussen gewijzigd{door}. Sluit het venster en open het opnieuw; je wijzigingen zijn niet "
    "opgeslagen.",
    "This document has been changed in the meantime{door}. Close the window and open it again; your changes have not "
    "been saved.",
    "Dieses Dokument wurde inzwischen geändert{door}. Schließen Sie das Fenster und öffnen Sie es erneut; Ihre "
    "Änderungen wurden nicht gespeichert."};

constexpr Drietal ZONDER_REGELS{"{naam} zonder regels wordt niet bewaard: voeg een regel toe.{anders}",
                                "{naam} without lines is not saved: add a line.{anders}",
                                "{naam} ohne Zeilen wird nicht gespeichert: Fügen Sie eine Zeile hinzu.{anders}"};
constexpr Drietal NAAM_OFFERTE{"Een offerte", "A quote", "Ein Angebot"};
constexpr Drietal NAAM_CREDIT{"Een creditfactuur", "A credit note", "Eine Gutschrift"};
constexpr Drietal NAAM_ORDER{"Een order", "An order", "Ein Auftrag"};
constexpr Drietal NAAM_FACTUUR{"Een factuur", "An invoice", "Eine Rechnung"};
constexpr Drietal ANNULEREN{" Annuleren gooit hem weg.", " Cancel discards it.", " Abbrechen verwirft es."};

constexpr Drietal DATUM_FOUT{"Vul een geldige factuurdatum in.", "Fill in a valid invoice date.",
                             "Geben Sie ein gültiges Rechnungsdatum ein."};
constexpr Drietal VERVAL_FOUT{"De vervaldatum is geen geldige datum.", "The due date is not a valid date.",
                              "Das Fälligkeitsdatum ist kein gültiges Datum."};
constexpr Drietal LEVER_FOUT{"Regel {n}: de leverdatum is geen geldige datum.",
                             "Line {n}: the delivery date is not a valid date.",
                             "Zeile {n}: Das Lieferdatum ist kein gültiges Datum."};

constexpr Drietal VOORSCHOT_LEEG{"Vul het voorschot in: een percentage of een bedrag groter dan 0.",
                                 "Fill in the advance: a percentage or an amount greater than 0.",
                                 "Geben Sie den Vorschuss ein: einen Prozentsatz oder einen Betrag größer als 0."};
constexpr Drietal VOORSCHOT_PCT{"Het voorschot kan niet meer dan 100 % zijn.", "The advance cannot be more than 100%.",
                                "Der Vorschuss kann nicht mehr als 100 % betragen."};
constexpr Drietal VOORSCHOT_HOOG{"Het voorschot ({v}) is hoger dan het totaal van het werk ({w}).",
                                 "The advance ({v}) is higher than the total of the work ({w}).",
                                 "Der Vorschuss ({v}) ist höher als die Summe der Arbeit ({w})."};
constexpr Drietal REGEL_OPSLAAN{"Regel {n} opslaan: {e}", "Saving line {n}: {e}", "Zeile {n} speichern: {e}"};

std::string weigering(const Drietal& d) { return std::string(tekst(d)); }

std::optional<std::string> leeg_is_null(std::string_view s) {
    std::string t = bijsnijden(s);
    if (t.empty()) return std::nullopt;
    return t;
}

// SQLite's date() gives 2024-02-30 back unchanged, so the day is also checked against its month.
bool datum_geldig(Db& db, std::string_view d) {
    auto s = db.prepare("SELECT date(?1) IS ?1");
    if (!s) return false;
    s->bind(1, d);
    auto r = s->stap();
    if (!r || !*r || s->geheel(0) == 0 || d.size() != 10) return false;
    auto deel = [&](std::size_t b, std::size_t n) { return std::stoll(std::string(d.substr(b, n))); };
    return is_kalenderdatum(deel(0, 4), deel(5, 2), deel(8, 2));
}

Uitkomst<std::optional<std::int64_t>> een_geheel(Db& db, std::string_view sql, std::int64_t p) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, p);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::int64_t>{};
    return s->geheel_optie(0);
}

// The status of a draft the saved document was made from: 14 when the new document is an
// invoice, else 2. A source of another kind is untouched.
Uitkomst<void> concept_bron_status(Db& db, std::int64_t bron, std::int64_t nieuw, std::string_view door) {
    return db.uitvoeren(
        "UPDATE cards SET CardStatus = CASE (SELECT n.CardType FROM cards n WHERE n.CardsHandle = ?2) WHEN ?4 THEN ?5 "
        "ELSE ?6 END, GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?3 WHERE CardsHandle = ?1 AND "
        "CardType = ?7",
        bron, nieuw, door, 0, 14, 2, 3);
}

constexpr std::string_view REGEL_BIJWERKEN =
    "UPDATE cardlines SET SortOrder = ?3, BtwCode = ?4, ProductID = (SELECT ProductID FROM producten WHERE ProductID = "
    "?5), EenheidsBtwPercentage = ?6, UserRegelKortingPercentage = ?7, CalculatedRegelKortingsPercentage = ?8, "
    "DatumLevering = ?9, Omschrijving = ?10, Aantekening = ?11, ProductCode = ?12, Eenheid = ?13, ProductGroep = ?14, "
    "Hoeveelheid = ?15, EenheidsPrijsExclBTW = ?16, KostPrijsExclBTW = ?17, KostPrijsInclBTW = ?18, "
    "TotaalPrijsExclBTWzonderKorting = ?19, TotaalPrijsInclBTWzonderKorting = ?20, TotaalPrijsExclBTW = ?21, "
    "TotaalPrijsInclBTW = ?22, IsDienst = ?23, IsExport = ?24, IsKortingRegel = ?25, IsTextRegel = ?26, "
    "HideOnPrint = ?27, IsGeleverd = ?28 WHERE UniquePK = ?1 AND CardsHandle = ?2";
constexpr std::string_view REGEL_INVOEGEN =
    "INSERT INTO cardlines (CardsHandle, SortOrder, BtwCode, ProductID, EenheidsBtwPercentage, "
    "UserRegelKortingPercentage, CalculatedRegelKortingsPercentage, DatumLevering, Omschrijving, Aantekening, "
    "ProductCode, Eenheid, ProductGroep, Hoeveelheid, EenheidsPrijsExclBTW, KostPrijsExclBTW, KostPrijsInclBTW, "
    "TotaalPrijsExclBTWzonderKorting, TotaalPrijsInclBTWzonderKorting, TotaalPrijsExclBTW, TotaalPrijsInclBTW, "
    "IsDienst, IsExport, IsKortingRegel, IsTextRegel, HideOnPrint, IsGeleverd, CardLineType, AangemaaktOp) SELECT ?2, "
    "?3, ?4, (SELECT ProductID FROM producten WHERE ProductID = ?5), ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
    "?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, 0, datetime('now', 'localtime') WHERE ?1 IS NULL";

}  // namespace

bool wijzigen_altijd_toegestaan(Db& db) {
    auto s = db.prepare("SELECT IFNULL(MAX(IsAllowCardsEdit), 0) FROM config");
    if (!s) return false;
    auto r = s->stap();
    return r && *r && s->geheel(0) != 0;
}

Uitkomst<void> document_wijzigbaar_controleren(Db& db, std::int64_t handle) {
    std::int64_t soort = 0, status = 0;
    bool voorschotnota = false;
    {
        auto s = db.prepare("SELECT CardType, CardStatus, IFNULL(IsVoorschotNota, 0) <> 0 FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(BESTAAT_NIET));
        soort = s->geheel(0);
        status = s->geheel(1);
        voorschotnota = s->geheel(2) != 0;
    }
    if (soort != 0) return {};
    if (status == 4) {
        auto sessie = onaf_document_sessie(db, handle);
        if (!sessie) return fout(sessie.error());
        if (!*sessie) return fout(weigering(CREDIT_VAST));
    } else if (status == 5) {
        return {};
    }
    if (voorschotnota) {
        auto e = eindnota_van_voorschot(db, handle);
        if (!e) return fout(e.error());
        if (*e) return fout(tekst_format(HEEFT_EINDNOTA, {{"e", (*e)->nummer}}));
    }
    if (wijzigen_altijd_toegestaan(db)) return {};
    auto verstuurd = een_geheel(
        db, "SELECT EXISTS (SELECT 1 FROM cardactionlog WHERE CardsHandle = ?1 AND Category IN (5, 6, 7, 11))", handle);
    if (!verstuurd) return fout(verstuurd.error());
    if (verstuurd->value_or(0) != 0) return fout(weigering(VERSTUURD));
    return {};
}

Uitkomst<Json> document_opslaan(Db& db, std::int64_t handle, const Json& args, std::string_view door) {
    auto invoer = documentinvoer_lezen(args);
    if (!invoer) return fout(invoer.error());
    const KopInvoer& kop = invoer->kop;
    const std::vector<RegelInvoer>& regels = invoer->regels;

    bool in_de_maak = false;
    std::optional<std::int64_t> uit_offerte;
    {
        auto s = db.prepare("SELECT UitOfferte FROM cardsindemaak WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (*r) in_de_maak = true, uit_offerte = s->geheel_optie(0);
    }

    if (regels.empty()) {
        auto s = db.prepare(
            "SELECT CardType, EXISTS (SELECT 1 FROM cardlines l WHERE l.CardsHandle = c.CardsHandle), "
            "CardsHandleToOrigineel IS NOT NULL AND CardStatus = 4 FROM cards c WHERE c.CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(weigering(BESTAAT_NIET));
        if (in_de_maak || s->geheel(1) != 0) {
            const std::int64_t soort = s->geheel(0);
            const Drietal& naam = soort == 1                          ? NAAM_OFFERTE
                                  : soort == 2 || s->geheel(2) != 0 ? NAAM_CREDIT
                                  : soort == 4                      ? NAAM_ORDER
                                                                    : NAAM_FACTUUR;
            return fout(tekst_format(ZONDER_REGELS, {{"naam", std::string(tekst(naam))},
                                                     {"anders", in_de_maak ? std::string(tekst(ANNULEREN)) : ""}}));
        }
    }

    if (!datum_geldig(db, kop.datum)) return fout(weigering(DATUM_FOUT));
    const auto verval = leeg_is_null(kop.vervaldatum);
    if (verval && !datum_geldig(db, *verval)) return fout(weigering(VERVAL_FOUT));
    for (std::size_t i = 0; i < regels.size(); ++i) {
        auto d = leeg_is_null(regels[i].datum_levering);
        if (d && !datum_geldig(db, *d)) return fout(tekst_format(LEVER_FOUT, {{"n", std::to_string(i + 1)}}));
    }

    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    if (auto w = document_wijzigbaar_controleren(db, handle); !w) return fout(w.error());
    auto d = regels_doorrekenen(db, handle, kop, regels);
    if (!d) return fout(d.error());

    if (d->voorschot) {
        const VoorschotData& v = *d->voorschot;
        const double werk = v.incl_btw ? v.werk_incl : v.werk_excl;
        if (v.waarde <= 0) return fout(weigering(VOORSCHOT_LEEG));
        if (!v.is_bedrag && v.waarde > 100) return fout(weigering(VOORSCHOT_PCT));
        // A credit note of an advance invoice has a negative work total: the sizes count.
        if (v.is_bedrag && std::fabs(v.waarde) > std::fabs(werk) + 0.005)
            return fout(tekst_format(VOORSCHOT_HOOG, {{"v", bedrag_komma(v.waarde)}, {"w", bedrag_komma(werk)}}));
        if (auto r = db.uitvoeren(
                "UPDATE cards SET VoorschotType = ?2, VoorschotValue = ?3 WHERE CardsHandle = ?1 AND IsVoorschotNota = 1",
                handle, v.is_bedrag ? 1 : 0, v.waarde);
            !r)
            return fout(r.error());
    }

    const bool incl = kop.regels_incl && !kop.verlegd;
    if (auto r = db.uitvoeren(
            "UPDATE cards SET CardDatum = ?2, VervalDatum = ?3, KenmerkOpdrachtgever = ?4, OrderNummer = ?5, "
            "VerkoperNaam = ?6, IntroTekst = ?7, AfsluitTekst = ?8, IsBtwVerlegd = ?9, IsShowCardLinesInclBTW = ?10, "
            "IsShowEenheidsprijsInclBTW = ?10, KortingOpTotaalBedrag = ?11, KortingOpTotaalBedragType = ?12, "
            "GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?13 WHERE CardsHandle = ?1",
            handle, kop.datum, verval, kop.kenmerk, kop.ordernummer, kop.verkoper, kop.intro, kop.afsluit, kop.verlegd,
            incl, std::isfinite(kop.factuurkorting) ? std::max(kop.factuurkorting, 0.0) : 0.0,
            kop.factuurkorting_is_bedrag ? 1 : 0, door);
        !r)
        return fout(r.error());
    if (kop.project_id) {
        if (auto r = db.uitvoeren("UPDATE cards SET ProjectID = IFNULL((SELECT ID FROM projecten WHERE ID = ?2), -1) "
                                  "WHERE CardsHandle = ?1",
                                  handle, *kop.project_id);
            !r)
            return fout(r.error());
    }
    const DocumentTotalen& tot = d->totalen;
    if (tot.aantal > 0 || d->heeft_gewone_regel) {
        if (auto r = db.uitvoeren(
                "UPDATE cards SET TotaalBedragExclBTW = ?2, TotaalBedragInclBTW = ?3, TotaalExclBTWZonderKorting = ?4, "
                "TotaalInclBTWZonderKorting = ?5, TotaalAbsoluteNetto = ?6, TotaalAbsoluteBruto = ?7, "
                "TotaalKostPrijsExclBTW = ?8, TotaalKostPrijsInclBTW = ?9 WHERE CardsHandle = ?1",
                handle, tot.excl, tot.incl, tot.excl_zk, tot.incl_zk, tot.regelsom_excl, tot.regelsom_incl, tot.kost_excl,
                tot.kost_incl);
            !r)
            return fout(r.error());
    }

    std::int64_t weg = 0;
    {
        std::unordered_set<std::int64_t> houden;
        for (const auto& r : regels)
            if (r.unique_pk) houden.insert(*r.unique_pk);
        std::vector<std::int64_t> wissen;
        auto s = db.prepare("SELECT UniquePK FROM cardlines WHERE CardsHandle = ?1");
        if (!s) return fout(s.error());
        s->bind(1, handle);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            if (!houden.contains(s->geheel(0))) wissen.push_back(s->geheel(0));
        }
        for (std::int64_t pk : wissen) {
            if (auto r = db.uitvoeren("DELETE FROM cardlines WHERE UniquePK = ?1 AND CardsHandle = ?2", pk, handle); !r)
                return fout(r.error());
            weg += db.wijzigingen();
        }
    }

    {
        auto bij = db.prepare(REGEL_BIJWERKEN);
        if (!bij) return fout(bij.error());
        auto nieuw = db.prepare(REGEL_INVOEGEN);
        if (!nieuw) return fout(nieuw.error());
        for (std::size_t i = 0; i < regels.size(); ++i) {
            const RegelInvoer& in = regels[i];
            const RegelUitkomst& u = d->regels[i];
            const bool tk = in.tekst;
            Stmt& s = in.unique_pk ? *bij : *nieuw;
            s.opnieuw();
            s.bind(1, in.unique_pk).bind(2, handle).bind(3, static_cast<std::int64_t>(i + 1));
            s.bind(4, tk ? std::int64_t{16} : u.btw_code);
            if (in.product_id && *in.product_id > 0) s.bind(5, *in.product_id);
            else s.bind(5, nullptr);
            s.bind(6, tk ? 0.0 : u.pct).bind(7, tk ? 0.0 : std::clamp(u.user_korting, 0.0, 100.0));
            s.bind(8, tk ? 0.0 : u.berekende_korting).bind(9, leeg_is_null(in.datum_levering));
            s.bind(10, in.omschrijving).bind(11, in.aantekening).bind(12, in.product_code).bind(13, in.eenheid);
            s.bind(14, in.product_groep).bind(15, tk ? 0.0 : u.hoeveelheid).bind(16, tk ? 0.0 : u.eenheid_excl);
            s.bind(17, tk ? 0.0 : u.kost_excl).bind(18, tk ? 0.0 : u.kost_incl);
            s.bind(19, u.excl_zk).bind(20, u.incl_zk).bind(21, u.excl).bind(22, u.incl);
            s.bind(23, in.is_dienst).bind(24, in.is_export).bind(25, in.is_korting_regel).bind(26, in.tekst);
            s.bind(27, in.hide_on_print).bind(28, in.is_geleverd);
            if (auto r = s.uitvoeren(); !r)
                return fout(tekst_format(REGEL_OPSLAAN, {{"n", std::to_string(i + 1)}, {"e", r.error()}}));
        }
    }

    std::optional<std::int64_t> credit_van, eindnota_van;
    if (in_de_maak && uit_offerte) {
        if (auto r = db.uitvoeren(
                "UPDATE cards SET CardStatus = CASE WHEN (SELECT CardType FROM cards WHERE CardsHandle = ?5) = ?6 THEN 15 "
                "ELSE ?2 END, GewijzigdOp = datetime('now', 'localtime'), GewijzigdDoor = ?3 WHERE CardsHandle = ?1 AND "
                "CardType IN (?4, ?6)",
                *uit_offerte, 14, door, 1, handle, 4);
            !r)
            return fout(r.error());
        if (auto r = concept_bron_status(db, *uit_offerte, handle, door); !r) return fout(r.error());
    }
    if (in_de_maak) {
        auto c = creditnota_boeken(db, handle);
        if (!c) return fout(c.error());
        credit_van = *c;
        auto v = verrekende_voorschotnota(db, handle);
        if (!v) return fout(v.error());
        eindnota_van = *v;
    }
    if (auto r = db.uitvoeren("DELETE FROM cardsindemaak WHERE CardsHandle = ?1", handle); !r) return fout(r.error());
    if (auto r = t.commit(); !r) return fout(r.error());

    auto optie = [](const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); };
    return Json{{"excl", tot.excl},
                {"incl", tot.incl},
                {"regels", regels.size()},
                {"weg", weg},
                {"uitOfferte", in_de_maak ? optie(uit_offerte) : Json(nullptr)},
                {"creditVan", optie(credit_van)},
                {"eindnotaVan", optie(eindnota_van)}};
}

Uitkomst<Opgeslagen> factuur_opslaan(DatabaseStaat& staat, const Diensten& diensten, const Aanroeper& wie,
                                     const Json& args) {
    auto handle = arg_geheel_getal(args, "cardsHandle");
    if (!handle) return fout(handle.error());
    const std::string sleutel = factuur_sleutel(*handle);
    SessieRegister& reg = sessie_register(staat);
    if (auto ander = reg.bewerkt_door_ander(sleutel, wie.sessie))
        return fout(tekst_format(BEWERKT_DOOR, {{"n", *ander}}));

    Opgeslagen uit;
    {
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        Db& db = staat.db;
        if (args.is_object() && args.contains("versie") && args["versie"].is_string()) {
            auto doc = factuur_laden(db, diensten, *handle);
            if (!doc) return fout(doc.error());
            if (document_versie(*doc) != args["versie"].get<std::string>()) {
                auto door = reg.laatste_wijziger("factuur", *handle);
                return fout(tekst_format(INTUSSEN_GEWIJZIGD,
                                         {{"door", door_achtervoegsel(door ? std::optional<std::string_view>(*door)
                                                                           : std::nullopt)}}));
            }
        }
        auto klant = een_geheel(db, "SELECT KlantID FROM cards WHERE CardsHandle = ?1", *handle);
        if (!klant) return fout(klant.error());
        auto a = document_opslaan(db, *handle, args, wie.naam);
        if (!a) return fout(a.error());
        uit.antwoord = std::move(*a);
        reg.bewerkslot_vrijgeven(sleutel, wie.sessie);
        for (const char* k : {"uitOfferte", "creditVan", "eindnotaVan"}) {
            const Json& v = uit.antwoord[k];
            if (!v.is_number_integer()) continue;
            reg.bewerkslot_vrijgeven(factuur_sleutel(v.get<std::int64_t>()), wie.sessie);
            uit.meldingen.push_back(Melding{"factuur", v.get<std::int64_t>(), false});
        }
        uit.meldingen.push_back(Melding{"factuur", *handle, false});
        uit.meldingen.push_back(Melding{"klant", klant->value_or(-1), false});
    }
    return uit;
}

}  // namespace vz
