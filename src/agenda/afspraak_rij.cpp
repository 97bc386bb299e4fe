#include "agenda/afspraak_rij.h"

#include "agenda/dagnummer.h"
#include "agenda/kolommen.h"
#include "agenda/standaardlabels.h"
#include "kern/cp1252.h"
#include "kern/taal.h"

namespace vz {

namespace {

// Typed reading of one column; the first wrong storage class ends the row.
class Lezer {
public:
    explicit Lezer(const Stmt& s) : s_(s) {}
    const std::optional<std::string>& fout() const { return fout_; }

    std::optional<std::int64_t> geheel_of_niets(int c) {
        if (s_.soort(c) == Kolomsoort::null) return std::nullopt;
        if (s_.soort(c) != Kolomsoort::geheel) return mis(c, "Integer"), std::nullopt;
        return s_.geheel(c);
    }
    std::int64_t geheel(int c) { return geheel_of_niets(c).value_or(0); }
    std::optional<double> getal_of_niets(int c) {
        switch (s_.soort(c)) {
            case Kolomsoort::null: return std::nullopt;
            case Kolomsoort::geheel:
            case Kolomsoort::getal: return s_.getal(c);
            default: return mis(c, "Real"), std::nullopt;
        }
    }
    std::optional<std::string> tekst_of_niets(int c) {
        if (s_.soort(c) == Kolomsoort::null) return std::nullopt;
        if (s_.soort(c) != Kolomsoort::tekst) return mis(c, "Text"), std::nullopt;
        return utf8_of_cp1252(s_.tekst_zicht(c));
    }
    std::string tekst(int c) { return tekst_of_niets(c).value_or(""); }
    // NULL, or the bytes of a BLOB.
    bool blob_of_niets(int c) {
        if (s_.soort(c) == Kolomsoort::null || s_.soort(c) == Kolomsoort::blob) return true;
        mis(c, "Blob");
        return false;
    }

private:
    void mis(int c, std::string_view verwacht) {
        if (!fout_) fout_ = kolomsoort_fout(s_, c, verwacht);
    }
    const Stmt& s_;
    std::optional<std::string> fout_;
};

Json of_null(const std::optional<std::int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Uitkomst<AfspraakRij> afspraak_rij_lezen(const Stmt& s) {
    Lezer l(s);
    AfspraakRij r;
    r.ID = l.geheel(0);
    r.Caption = l.tekst(1);
    r.Location = l.tekst(2);
    r.Message = l.tekst(3);
    r.Start = l.getal_of_niets(4).value_or(0);
    r.Finish = l.getal_of_niets(5).value_or(0);
    r.Options = l.geheel(6);
    r.EventType = l.geheel(7);
    r.ParentID = l.geheel_of_niets(8);
    r.RecurrenceIndex = l.geheel(9);
    if (l.blob_of_niets(10)) r.RecurrenceInfo = blob_herhaling(s, 10);
    r.LabelID = l.geheel_of_niets(11);
    if (l.blob_of_niets(12)) {
        if (s.soort(12) == Kolomsoort::null) {
            r.ResourceTekst = resource_tekst(std::nullopt);
        } else {
            const auto b = s.blob(12);
            r.ResourceTekst = resource_tekst(std::span<const std::uint8_t>(b));
        }
    }
    if (auto minuten = l.geheel_of_niets(13))
        r.herinnering = AfspraakHerinnering{*minuten, l.getal_of_niets(14), l.geheel_of_niets(15)};
    r.LabelKleur = l.tekst_of_niets(16);
    if (l.fout()) return vz::fout(*l.fout());
    return r;
}

Uitkomst<std::vector<AfspraakRij>> eigen_afspraken_lezen(Stmt& s) {
    std::vector<AfspraakRij> rijen;
    while (true) {
        auto r = s.stap();
        if (!r) return fout(r.error());
        if (!*r) return rijen;
        auto rij = afspraak_rij_lezen(s);
        if (!rij) return fout(rij.error());
        if (rij->ResourceTekst == "0") rijen.push_back(std::move(*rij));
    }
}

std::string resource_tekst(std::optional<std::span<const std::uint8_t>> waarde) {
    if (!waarde) return "0";
    std::span<const std::uint8_t> b = *waarde;
    while (!b.empty() && b.back() == 0) b = b.first(b.size() - 1);
    std::size_t begin = b.size();
    while (begin > 0 && b[begin - 1] >= '0' && b[begin - 1] <= '9') --begin;
    if (begin == b.size()) return "?";
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(begin), b.end());
}

Json afspraak_herhaling(const AfspraakRij& rij, bool keer) {
    return keer && rij.RecurrenceInfo ? Json(herhaling_omschrijving(*rij.RecurrenceInfo)) : Json(nullptr);
}

Json afspraak_item(const AfspraakRij& rij, double start, double eind, bool keer, std::int64_t index) {
    return afspraak_item(rij, start, eind, keer, index, afspraak_herhaling(rij, keer));
}

Json afspraak_item(const AfspraakRij& rij, double start, double eind, bool keer, std::int64_t index, const Json& herhaling) {
    // Filled member by member, in the order of the keys, each placed at the end with a hint:
    // a month view builds thousands of these, and the nested initializer lists cost a copy of
    // every value, a search of the members a few string comparisons more.
    Json item = Json::object();
    auto& o = item.get_ref<Json::object_t&>();
    auto zet = [&o](const char* sleutel, auto&& waarde) { o.emplace_hint(o.end(), sleutel, std::forward<decltype(waarde)>(waarde)); };
    zet("agenda", "afspraken");
    zet("eind", ole_tijd_tekst(eind));
    zet("heleDag", rij.hele_dag());
    zet("herhaling", herhaling);
    zet("herinnering", rij.herinnering ? Json(rij.herinnering->Minuten) : Json(nullptr));
    zet("id", rij.ID);
    zet("index", keer ? Json(index) : Json(nullptr));
    zet("kleur", rij.LabelKleur ? Json(*rij.LabelKleur) : Json(nullptr));
    zet("label", of_null(rij.LabelID));
    zet("locatie", rij.Location);
    zet("notitie", rij.Message);
    zet("ouder", of_null(rij.ParentID));
    zet("soort", rij.EventType);
    zet("start", ole_tijd_tekst(start));
    zet("titel", rij.Caption);
    return item;
}

void standaardlabels_vertalen(Db& db) {
    const Taal vraag = taal_byte();
    if (vraag > DE) return;
    // Only the ten labels exactly as the opening made them: IDs 1 to 10 in their first order,
    // their own colours, all names in one language.
    std::optional<Taal> gemaakt;
    {
        auto s = db.prepare("SELECT ID, Naam, Kleur, Volgorde FROM agendalabels ORDER BY ID");
        if (!s) return;
        int i = 0;
        for (;; ++i) {
            auto r = s->stap();
            if (!r) return;
            if (!*r) break;
            if (i >= 10 || s->geheel(0) != i + 1 || s->geheel(3) != i + 1 || s->tekst(2) != STANDAARDLABELS[i].kleur) {
                s->opnieuw();
                return;
            }
            std::optional<Taal> deze;
            for (const Taal t : {NL, EN, DE})
                if (s->tekst(1) == tekst_in_taal(t, STANDAARDLABELS[i].naam)) deze = t;
            if (!deze || (gemaakt && *gemaakt != *deze)) {
                s->opnieuw();
                return;
            }
            gemaakt = deze;
        }
        if (i != 10) return;
    }
    // Still the program's own labels: they follow the program's language, also when it changes
    // after they were made. A request in another language (a workstation set to one of its
    // own) leaves them, so that two languages in one office do not rename them back and forth.
    if (!gemaakt || *gemaakt == vraag || vraag != standaard_taal()) return;
    Transactie tx(db);
    if (tx.beginfout()) return;
    for (int i = 0; i < 10; ++i)
        if (!db.uitvoeren("UPDATE agendalabels SET Naam = ?2 WHERE ID = ?1", i + 1,
                          tekst_in_taal(vraag, STANDAARDLABELS[i].naam)))
            return;
    (void)tx.commit();
}

Uitkomst<Json> agenda_labels_lijst(Db& db) {
    auto mis = [](const std::string& e) { return fout("Agenda-labels: " + e); };
    standaardlabels_vertalen(db);
    // One pass over the appointments for all labels together (a count per label would read the
    // whole table once for every label).
    auto s = db.prepare(
        "SELECT l.ID, l.Naam, l.Kleur, IFNULL(n.Aantal, 0) FROM agendalabels l LEFT JOIN "
        "(SELECT LabelID, COUNT(*) AS Aantal FROM calender WHERE LabelID IS NOT NULL AND IFNULL(EventType, 0) <> 3 "
        "GROUP BY LabelID) n ON n.LabelID = l.ID ORDER BY l.Volgorde, l.ID");
    if (!s) return mis(s.error());
    Json lijst = Json::array();
    while (true) {
        auto r = s->stap();
        if (!r) return mis(r.error());
        if (!*r) return lijst;
        lijst.push_back(Json{{"id", s->geheel(0)}, {"naam", s->tekst(1)}, {"kleur", s->tekst(2)}, {"aantal", s->geheel(3)}});
    }
}

}  // namespace vz
