#include "bulkmail/overzicht.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "bulkmail/bijlagen.h"
#include "kern/jsontekst.h"

namespace vz {

namespace {

Json tekst_of_null(const Stmt& s, int c) { return s.is_null(c) ? Json(nullptr) : Json(s.tekst(c)); }
Json geheel_of_null(const Stmt& s, int c) { return s.is_null(c) ? Json(nullptr) : Json(s.geheel(c)); }

// One row of the list; the keys go in sorted, each at the end.
Json bulkmail_lijst_rij(const Stmt& s) {
    Json::object_t o;
    auto zet = [&](const char* k, Json w) { o.emplace_hint(o.end(), k, std::move(w)); };
    zet("aangemaakt", s.tekst(5));
    const std::int64_t verstuurd = s.geheel(9), mislukt = s.geheel(10), wacht = s.geheel(11), overgeslagen = s.geheel(12);
    zet("aantal", verstuurd + mislukt + wacht + overgeslagen);
    zet("fout", mislukt);
    zet("gestart", tekst_of_null(s, 7));
    zet("gewijzigd", tekst_of_null(s, 6));
    zet("id", s.geheel(0));
    zet("klaar", tekst_of_null(s, 8));
    zet("naam", s.tekst(2));
    zet("onderwerp", s.tekst(3));
    zet("overgeslagen", overgeslagen);
    zet("sjabloon", s.geheel(1) != 0);
    zet("status", s.tekst(4));
    zet("verstuurd", verstuurd);
    zet("wacht", wacht);
    return Json(std::move(o));
}

// Templates to one list, mails to the other, both in the query's order.
std::pair<Json, Json> bulkmail_lijst_splitsen(std::vector<Json> rijen) {
    Json mails = Json::array(), sjablonen = Json::array();
    for (auto& r : rijen) (r["sjabloon"] == true ? sjablonen : mails).push_back(std::move(r));
    return {std::move(mails), std::move(sjablonen)};
}

// The mail's own columns for bulkmail_get; nothing when it does not exist.
Uitkomst<std::optional<Json>> bulkmail_get_rij(Db& db, std::int64_t id) {
    auto s = db.prepare(
        "SELECT ID, IsSjabloon, Naam, Onderwerp, Tekst, CompanyID, FooterID, ZonderVoet, Afmeldregel, Filter, "
        "AangemaaktOp, GewijzigdOp, GewijzigdDoor\nFROM bulkmails WHERE ID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<Json>();
    Json filter = Json::parse(s->tekst_zicht(9), nullptr, false);
    if (filter.is_discarded()) filter = Json::object();
    return std::optional<Json>(Json{{"id", s->geheel(0)},
                                    {"sjabloon", s->geheel(1) != 0},
                                    {"naam", s->tekst(2)},
                                    {"onderwerp", s->tekst(3)},
                                    {"tekst", s->tekst(4)},
                                    {"companyId", geheel_of_null(*s, 5)},
                                    {"footerId", geheel_of_null(*s, 6)},
                                    {"zonderVoet", s->geheel(7) != 0},
                                    {"afmeldregel", s->geheel(8) != 0},
                                    {"filter", std::move(filter)},
                                    {"aangemaakt", s->tekst(10)},
                                    {"gewijzigd", tekst_of_null(*s, 11)},
                                    {"gewijzigdDoor", s->tekst(12)}});
}

struct StandKop {
    std::string status, melding;
    Json gestart, klaar;
};

Uitkomst<std::optional<StandKop>> bulkmail_stand_kop(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT Status, Melding, GestartOp, KlaarOp FROM bulkmails WHERE ID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<StandKop>();
    return std::optional<StandKop>(StandKop{s->tekst(0), s->tekst(1), tekst_of_null(*s, 2), tekst_of_null(*s, 3)});
}

// The keys of one recipient of the progress.
const Json::object_t& ontvanger_vorm() {
    static const Json::object_t vorm =
        json_vorm({"contactId", "email", "fout", "id", "klant", "klantId", "op", "persoon", "status"});
    return vorm;
}

constexpr std::array<std::string_view, 5> ONTVANGERSTATUSSEN{"wacht", "bezig", "verstuurd", "fout", "overgeslagen"};

// Sorts rows that arrive as a few ascending runs: the index gives each status's recipients in
// row-number order, which is mostly their order number's too. The runs are found and merged
// two by two, so a few runs cost a few passes, and any order at worst that of a merge sort.
template <class T, class Minder>
void op_volgorde(std::vector<T>& v, Minder minder) {
    std::vector<std::size_t> grenzen{0};
    for (std::size_t i = 1; i < v.size(); ++i)
        if (minder(v[i], v[i - 1])) grenzen.push_back(i);
    grenzen.push_back(v.size());
    while (grenzen.size() > 2) {
        std::vector<std::size_t> samen{0};
        for (std::size_t k = 0; k + 1 < grenzen.size(); k += 2) {
            if (k + 2 < grenzen.size())
                std::inplace_merge(v.begin() + static_cast<std::ptrdiff_t>(grenzen[k]),
                                   v.begin() + static_cast<std::ptrdiff_t>(grenzen[k + 1]),
                                   v.begin() + static_cast<std::ptrdiff_t>(grenzen[k + 2]), minder);
            samen.push_back(grenzen[std::min(k + 2, grenzen.size() - 1)]);
        }
        grenzen = std::move(samen);
    }
}

}  // namespace

Uitkomst<void> bulkmail_herstel(Db& db) {
    std::vector<std::int64_t> ids;
    {
        auto s = db.prepare("SELECT ID FROM bulkmails WHERE Status = 'bezig'");
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            ids.push_back(s->geheel(0));
        }
    }
    const auto ik = database_identiteit(db);
    for (const auto id : ids) {
        if (bulkmail_loopt(ik, id)) continue;
        if (auto r = db.uitvoeren(
                "UPDATE bulkmailontvangers SET Status = 'fout', Foutmelding = ?2 WHERE BulkmailID = ?1 AND Status = "
                "'bezig'",
                id,
                tekst({"Onderbroken tijdens het versturen: deze e-mail is misschien wél aangekomen. Controleer dat "
                       "voordat je hem opnieuw verstuurt.",
                       "Interrupted while sending: this email may have arrived after all. Check that before sending "
                       "it again.",
                       "Beim Versenden unterbrochen: Diese E-Mail ist möglicherweise doch angekommen. Prüfen Sie das, "
                       "bevor Sie sie erneut senden."}));
            !r)
            return fout(r.error());
        if (auto r = db.uitvoeren(
                "UPDATE bulkmails SET Status = 'gepauzeerd', Melding = ?2 WHERE ID = ?1", id,
                tekst({"Het versturen is onderbroken (ZEV werd afgesloten of de computer met de database "
                       "herstartte). Klik op Hervatten om verder te gaan.",
                       "Sending was interrupted (ZEV was closed or the computer with the database restarted). Click "
                       "Resume to continue.",
                       "Das Versenden wurde unterbrochen (ZEV wurde geschlossen oder der Computer mit der Datenbank "
                       "neu gestartet). Klicken Sie auf Fortsetzen."}));
            !r)
            return fout(r.error());
    }
    return gelukt();
}

Uitkomst<Json> bulkmail_lijst(Db& db) {
    if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
    // Each count walks one range of the index on (BulkmailID, Status) and reads no recipient
    // row. The statuses are exactly these five (the table checks it), so their counts add up
    // to the number of recipients.
    auto s = db.prepare(
        "SELECT b.ID, b.IsSjabloon, b.Naam, b.Onderwerp, b.Status, b.AangemaaktOp, b.GewijzigdOp, b.GestartOp, "
        "b.KlaarOp, "
        "(SELECT COUNT(*) FROM bulkmailontvangers o WHERE o.BulkmailID = b.ID AND o.Status = 'verstuurd'), "
        "(SELECT COUNT(*) FROM bulkmailontvangers o WHERE o.BulkmailID = b.ID AND o.Status = 'fout'), "
        "(SELECT COUNT(*) FROM bulkmailontvangers o WHERE o.BulkmailID = b.ID AND o.Status IN ('wacht', 'bezig')), "
        "(SELECT COUNT(*) FROM bulkmailontvangers o WHERE o.BulkmailID = b.ID AND o.Status = 'overgeslagen') "
        "FROM bulkmails b "
        "ORDER BY b.IsSjabloon, b.Status = 'klaar', COALESCE(b.GestartOp, b.GewijzigdOp, b.AangemaaktOp) DESC, "
        "b.ID DESC");
    if (!s) return fout(s.error());
    std::vector<Json> rijen;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        rijen.push_back(bulkmail_lijst_rij(*s));
    }
    auto [mails, sjablonen] = bulkmail_lijst_splitsen(std::move(rijen));
    auto c = db.prepare("SELECT COUNT(*) FROM emailafmeldingen");
    if (!c) return fout(c.error());
    auto r = c->stap();
    if (!r) return fout(r.error());
    const std::int64_t afgemeld = *r ? c->geheel(0) : 0;
    return Json{{"mails", std::move(mails)}, {"sjablonen", std::move(sjablonen)}, {"afgemeld", afgemeld}};
}

namespace {

// A row's texts lie one after the other from `begin`, in this order; a status outside the
// five is kept as the last text.
enum StandTekst : std::size_t { PERSOON, EMAIL, FOUT, OP, KLANT, ANDERE_STATUS, TEKSTEN };

struct StandRij {
    std::int64_t id = 0, klant_id = 0, contact_id = 0;
    std::size_t begin = 0;
    std::array<std::uint32_t, TEKSTEN> lengte{};  // SQLite keeps no text of 2^31 bytes or more
    std::uint8_t status = 0;  // in ONTVANGERSTATUSSEN
    bool klant_null = true, contact_null = true, op_null = true;
};

// Only the two keys and the row's place are moved while sorting.
struct StandPlaats {
    std::int64_t volgorde, id;
    std::size_t rij;
};

// The progress as read, before it becomes an answer: the recipients in `plaatsen`' order.
struct StandLezing {
    StandKop kop;
    bool loopt = false;
    std::array<std::int64_t, ONTVANGERSTATUSSEN.size()> tellers{};
    std::string teksten;
    std::vector<StandRij> rijen;
    std::vector<StandPlaats> plaatsen;

    std::array<std::string_view, TEKSTEN> teksten_van(const StandRij& r) const {
        std::array<std::string_view, TEKSTEN> t;
        for (std::size_t k = 0, begin = r.begin; k < TEKSTEN; begin += r.lengte[k++])
            t[k] = std::string_view(teksten).substr(begin, r.lengte[k]);
        return t;
    }
    std::string_view status_van(const StandRij& r, const std::array<std::string_view, TEKSTEN>& t) const {
        return r.status < ONTVANGERSTATUSSEN.size() ? ONTVANGERSTATUSSEN[r.status] : t[ANDERE_STATUS];
    }
};

Uitkomst<StandLezing> bulkmail_stand_lezen(Db& db, std::int64_t id) {
    auto kop = bulkmail_stand_kop(db, id);
    if (!kop) return fout(kop.error());
    if (!*kop) return fout(bestaat_niet_meer());
    StandLezing l;
    l.kop = std::move(**kop);
    // The rows come in the index's order and are put in sending order here: sorting two
    // integers per row costs a fraction of SQLite sorting the whole rows. Both keys are
    // integers that are never null (the table is STRICT), so the order is that of
    // "ORDER BY o.Volgorde, o.ID". The texts wait in one buffer.
    auto s = db.prepare(
        "SELECT o.ID, o.KlantID, o.ContactID, o.Naam, o.Email, o.Status, o.Foutmelding, o.VerstuurdOp, "
        "IFNULL(k.Naam, ''), o.Volgorde\nFROM bulkmailontvangers o LEFT JOIN klanten k ON k.KlantID = o.KlantID\n"
        "WHERE o.BulkmailID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        StandRij& o = l.rijen.emplace_back();
        o.begin = l.teksten.size();
        const auto bewaar = [&](StandTekst k, std::string_view t) {
            o.lengte[k] = static_cast<std::uint32_t>(t.size());
            l.teksten.append(t);
        };
        bewaar(PERSOON, s->tekst_zicht(3));
        bewaar(EMAIL, s->tekst_zicht(4));
        bewaar(FOUT, s->tekst_zicht(6));
        o.op_null = s->is_null(7);
        if (!o.op_null) bewaar(OP, s->tekst_zicht(7));
        bewaar(KLANT, s->tekst_zicht(8));
        const auto status = s->tekst_zicht(5);
        o.status = ONTVANGERSTATUSSEN.size();
        for (std::size_t i = 0; i < ONTVANGERSTATUSSEN.size(); ++i)
            if (status == ONTVANGERSTATUSSEN[i]) ++l.tellers[i], o.status = static_cast<std::uint8_t>(i);
        if (o.status == ONTVANGERSTATUSSEN.size()) bewaar(ANDERE_STATUS, status);
        o.id = s->geheel(0);
        o.klant_null = s->is_null(1);
        if (!o.klant_null) o.klant_id = s->geheel(1);
        o.contact_null = s->is_null(2);
        if (!o.contact_null) o.contact_id = s->geheel(2);
        l.plaatsen.push_back({s->geheel(9), o.id, l.rijen.size() - 1});
    }
    op_volgorde(l.plaatsen, [](const StandPlaats& a, const StandPlaats& b) {
        return a.volgorde != b.volgorde ? a.volgorde < b.volgorde : a.id < b.id;
    });
    l.loopt = bulkmail_loopt(database_identiteit(db), id);
    return l;
}

// The counters in the library's key order: the five statuses sorted, "totaal" between them.
Json stand_tellers(const StandLezing& l) {
    std::int64_t totaal = 0;
    Json t = Json::object();
    for (std::size_t i = 0; i < ONTVANGERSTATUSSEN.size(); ++i) {
        t[std::string(ONTVANGERSTATUSSEN[i])] = l.tellers[i];
        totaal += l.tellers[i];
    }
    t["totaal"] = totaal;
    return t;
}

}  // namespace

Uitkomst<Json> bulkmail_stand(Db& db, std::int64_t id) {
    auto l = bulkmail_stand_lezen(db, id);
    if (!l) return fout(l.error());
    // The answer is built in sending order, so that it is freed in the order it was made.
    const auto getal_of_null = [](bool null, std::int64_t g) { return null ? Json(nullptr) : Json(g); };
    Json::array_t ontvangers;
    ontvangers.reserve(l->rijen.size());
    for (const auto& p : l->plaatsen) {
        const StandRij& r = l->rijen[p.rij];
        const auto t = l->teksten_van(r);
        JsonRij o(ontvanger_vorm());
        o.zet("contactId", getal_of_null(r.contact_null, r.contact_id));
        o.zet("email", t[EMAIL]);
        o.zet("fout", t[FOUT]);
        o.zet("id", r.id);
        o.zet("klant", t[KLANT]);
        o.zet("klantId", getal_of_null(r.klant_null, r.klant_id));
        o.zet("op", r.op_null ? Json(nullptr) : Json(t[OP]));
        o.zet("persoon", t[PERSOON]);
        o.zet("status", l->status_van(r, t));
        ontvangers.emplace_back(std::move(o).klaar());
    }
    return Json{{"id", id},
                {"status", std::move(l->kop.status)},
                {"melding", std::move(l->kop.melding)},
                {"loopt", l->loopt},
                {"gestart", std::move(l->kop.gestart)},
                {"klaarOp", std::move(l->kop.klaar)},
                {"tellers", stand_tellers(*l)},
                {"ontvangers", std::move(ontvangers)}};
}

Uitkomst<Json> bulkmail_stand_geschreven(Db& db, std::int64_t id) {
    auto l = bulkmail_stand_lezen(db, id);
    if (!l) return fout(l.error());
    // Room for the keys and punctuation, the numbers at their longest and the texts twice
    // over (a few may need escapes); room that is never written to costs no memory.
    JsonSchrijver w(512 + 2 * (l->kop.status.size() + l->kop.melding.size() + l->teksten.size()) +
                    200 * l->rijen.size());
    const auto getal_of_null = [&](bool null, std::int64_t g) {
        if (null) w.ruw("null");
        else w.geheel(g);
    };
    // The keys in the library's order, the answer's and each recipient's.
    w.ruw("{\"gestart\":");
    w.ruw(json_schrijven(l->kop.gestart));
    w.ruw(",\"id\":");
    w.geheel(id);
    w.ruw(",\"klaarOp\":");
    w.ruw(json_schrijven(l->kop.klaar));
    w.ruw(",\"loopt\":");
    w.ruw(l->loopt ? "true" : "false");
    w.ruw(",\"melding\":");
    w.tekst(l->kop.melding);
    w.ruw(",\"ontvangers\":[");
    bool eerst = true;
    for (const auto& p : l->plaatsen) {
        const StandRij& r = l->rijen[p.rij];
        const auto t = l->teksten_van(r);
        w.ruw(eerst ? "{\"contactId\":" : ",{\"contactId\":");
        eerst = false;
        getal_of_null(r.contact_null, r.contact_id);
        w.ruw(",\"email\":");
        w.tekst(t[EMAIL]);
        w.ruw(",\"fout\":");
        w.tekst(t[FOUT]);
        w.ruw(",\"id\":");
        w.geheel(r.id);
        w.ruw(",\"klant\":");
        w.tekst(t[KLANT]);
        w.ruw(",\"klantId\":");
        getal_of_null(r.klant_null, r.klant_id);
        w.ruw(",\"op\":");
        if (r.op_null) w.ruw("null");
        else w.tekst(t[OP]);
        w.ruw(",\"persoon\":");
        w.tekst(t[PERSOON]);
        w.ruw(",\"status\":");
        w.tekst(l->status_van(r, t));
        w.ruw('}');
    }
    w.ruw("],\"status\":");
    w.tekst(l->kop.status);
    w.ruw(",\"tellers\":");
    w.ruw(json_schrijven(stand_tellers(*l)));
    w.ruw('}');
    return w.klaar();
}

Uitkomst<Json> bulkmail_get(Db& db, std::int64_t id) {
    if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
    auto rij = bulkmail_get_rij(db, id);
    if (!rij) return fout(rij.error());
    if (!*rij) return fout(bestaat_niet_meer());
    Json mail = std::move(**rij);
    auto bijlagen = bulkmail_bijlagen_lijst(db, id);
    if (!bijlagen) return fout(bijlagen.error());
    mail["bijlagen"] = std::move(*bijlagen);
    auto stand = bulkmail_stand(db, id);
    if (!stand) return fout(stand.error());
    for (const char* k : {"status", "melding", "loopt", "gestart", "klaarOp", "tellers", "ontvangers"})
        mail[k] = std::move((*stand)[k]);
    return mail;
}

}  // namespace vz
