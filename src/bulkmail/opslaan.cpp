/*
 * Saves, copies, fills from a template and deletes bulk mails; templates are rows of the same
 * table bulkmails, told apart by IsSjabloon. Saving, copying and applying each open a transaction,
 * do all their writes, commit, and only then read the mail back through bulkmail_get for the
 * answer. Every failure on the way returns before the commit. Recipients and attachments belong to
 * a mail through BulkmailID, so a new mail needs its id before those rows can be written.
 */
#include "bulkmail/opslaan.h"

#include <string>
#include <unordered_set>

#include "bulkmail/invullen.h"
#include "bulkmail/overzicht.h"
#include "kern/rijk.h"
#include "kern/utf8.h"
#include "mail/instellingen.h"

namespace vz {

namespace {

// Whether a one-row lookup by id finds its row (prepared once, run per entry).
Uitkomst<bool> gevonden(Stmt& s) {
    auto r = s.stap();
    // Reset before the error check, so the statement can be bound again for the next entry
    // whatever the outcome of this one.
    s.opnieuw();
    if (!r) return fout(r.error());
    return *r;
}

// Arguments that are no object, a missing key and a value that is not a string all give the empty
// text.
std::string tekst_van(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return {};
    auto it = args.find(sleutel);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The recipient list: rewritten as a whole; the number of entries left out.
Uitkomst<std::int64_t> ontvangers_schrijven(Db& db, std::int64_t id, const Json& lijst) {
    auto afgemeld = afgemelde_adressen(db);
    if (!afgemeld) return fout(afgemeld.error());
    // The old rows go first, so an empty list leaves the mail without recipients. This relies on
    // the transaction of bulkmail_opslaan: a failure further on returns before its commit.
    if (auto r = db.uitvoeren("DELETE FROM bulkmailontvangers WHERE BulkmailID = ?1", id); !r) return fout(r.error());
    auto klant = db.prepare("SELECT KlantID FROM klanten WHERE KlantID = ?1");
    if (!klant) return fout(klant.error());
    auto contact = db.prepare("SELECT ContactID FROM klantcontacten WHERE ContactID = ?1 AND KlantID = ?2");
    if (!contact) return fout(contact.error());
    auto invoegen = db.prepare(
        "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, KlantID, ContactID, Naam, Email) VALUES (?1, ?2, ?3, "
        "?4, ?5, ?6)");
    if (!invoegen) return fout(invoegen.error());

    std::unordered_set<std::string> gezien;
    std::int64_t volgorde = 0, weggelaten = 0;
    for (const auto& e : lijst) {
        const std::string adres = bulkmail_arg_tekst(e, "email");
        // The table wants the first at sign after at least one character; the address check
        // looks at the last one, so "@x@y.nl" passes it and is left out here.
        const bool bruikbaar = emailadres_geldig(adres) && adres.find('@') > 0;
        std::string sleutel = naar_kleine_letters(adres);
        // The order of the tests matters: only a usable address that is not unsubscribed enters
        // `gezien`, and the key is moved only after its last look-up. Of entries that differ only
        // in capitals the first is kept. Four entries, being one address, the same in capitals,
        // one invalid and one unsubscribed, give one row and a count of 3.
        if (!bruikbaar || afgemeld->contains(sleutel) || !gezien.insert(std::move(sleutel)).second) {
            ++weggelaten;
            continue;
        }
        // An unknown customer does not cost the recipient its place: the row is written with both
        // ids NULL.
        std::optional<std::int64_t> klant_id, contact_id;
        if (auto k = bulkmail_arg_getal(e, "klantId")) {
            klant->bind(1, *k);
            auto g = gevonden(*klant);
            if (!g) return fout(g.error());
            if (*g) klant_id = k;
        }
        // The contact must belong to the customer just found; otherwise the recipient keeps its
        // customer and only ContactID stays NULL.
        if (auto c = bulkmail_arg_getal(e, "contactId"); c && klant_id) {
            contact->binden(*c, *klant_id);
            auto g = gevonden(*contact);
            if (!g) return fout(g.error());
            if (*g) contact_id = c;
        }
        // Numbered only when written, so entries left out leave no gaps: if the second of three is
        // dropped, the others get 1 and 2.
        invoegen->binden(id, ++volgorde, klant_id, contact_id, bulkmail_arg_tekst(e, "persoon"), adres);
        auto r = invoegen->uitvoeren();
        invoegen->opnieuw();
        if (!r) return fout(r.error());
    }
    return weggelaten;
}

}  // namespace

std::string sjabloon_zonder_naam() {
    return std::string(
        tekst({"Geef het sjabloon een naam.", "Give the template a name.", "Geben Sie der Vorlage einen Namen."}));
}

// Inserts without an `id` and updates with one. An update replaces the content instead of merging
// it: a missing `tekst` is stored as empty and a missing `filter` as {}. Only the recipients are
// left as they were when `ontvangers` is missing.
Uitkomst<Json> bulkmail_opslaan(Db& db, std::string_view door, const Json& args) {
    Transactie tx(db);
    if (tx.beginfout()) return fout(*tx.beginfout());
    auto stempel = bulkmail_tijdstempel(db);
    if (!stempel) return fout(stempel.error());

    const bool sjabloon = bulkmail_arg_vlag(args, "sjabloon", false);
    const std::string naam = bulkmail_arg_tekst(args, "naam");
    if (sjabloon && naam.empty()) return fout(sjabloon_zonder_naam());

    std::optional<std::int64_t> company_id;
    // A company that no longer exists is stored as NULL and does not stop the save; only a failing
    // query does.
    if (auto c = bulkmail_arg_getal(args, "companyId")) {
        auto s = db.prepare("SELECT CompanyID FROM company WHERE CompanyID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, *c);
        auto g = gevonden(*s);
        if (!g) return fout(g.error());
        if (*g) company_id = c;
    }
    std::optional<std::int64_t> footer_id;
    if (auto f = bulkmail_arg_getal(args, "footerId")) {
        // No such footer, and no footer table at all, both mean the company's default.
        if (auto s = db.prepare("SELECT FooterID FROM emailfooter WHERE FooterID = ?1")) {
            s->bind(1, *f);
            if (auto g = gevonden(*s); g && *g) footer_id = f;
        }
    }
    const auto filter_arg = args.is_object() ? args.find("filter") : args.end();
    const std::string filter =
        args.is_object() && filter_arg != args.end() && filter_arg->is_object() ? filter_arg->dump() : "{}";
    const std::string onderwerp = onderwerp_op_een_regel(bulkmail_arg_tekst(args, "onderwerp"));
    const std::string tekst_rijk = rijk_schoon(tekst_van(args, "tekst"));
    const bool zonder_voet = bulkmail_arg_vlag(args, "zonderVoet", false);
    const bool afmeldregel = bulkmail_arg_vlag(args, "afmeldregel", true);

    std::int64_t id = 0;
    if (auto gegeven = bulkmail_arg_getal(args, "id")) {
        id = *gegeven;
        // The UPDATE below matches on ID alone, so whether this mail may still be changed has to
        // be settled here.
        if (auto g = bulkmail_bewerkbaar(db, id); !g) return fout(g.error());
        if (auto r = db.uitvoeren(
                "UPDATE bulkmails SET IsSjabloon = ?1, Naam = ?2, Onderwerp = ?3, Tekst = ?4, CompanyID = ?5, "
                "FooterID = ?6, ZonderVoet = ?7, Afmeldregel = ?8, Filter = ?9, GewijzigdOp = ?10, GewijzigdDoor = ?11 "
                "WHERE ID = ?12",
                sjabloon, naam, onderwerp, tekst_rijk, company_id, footer_id, zonder_voet, afmeldregel, filter,
                *stempel, door, id);
            !r)
            return fout(r.error());
    } else {
        // ?10 is used twice, so a new mail starts with equal creation and change times.
        if (auto r = db.uitvoeren(
                "INSERT INTO bulkmails (IsSjabloon, Naam, Onderwerp, Tekst, CompanyID, FooterID, ZonderVoet, "
                "Afmeldregel, Filter, AangemaaktOp, GewijzigdOp, GewijzigdDoor) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                "?8, ?9, ?10, ?10, ?11)",
                sjabloon, naam, onderwerp, tekst_rijk, company_id, footer_id, zonder_voet, afmeldregel, filter,
                *stempel, door);
            !r)
            return fout(r.error());
        // Read directly after this insert, because writing the recipients inserts rows of its own.
        id = db.laatste_id();
    }

    std::int64_t weggelaten = 0;
    // An empty array clears the list, while a missing key or another type leaves it alone. For a
    // template even an empty array is refused; the mail's row has been written by then, but not
    // committed.
    if (const auto o = args.is_object() ? args.find("ontvangers") : args.end();
        args.is_object() && o != args.end() && o->is_array()) {
        if (sjabloon)
            return fout(std::string(tekst({"Een sjabloon heeft geen ontvangers.", "A template has no recipients.",
                                           "Eine Vorlage hat keine Empfänger."})));
        auto w = ontvangers_schrijven(db, id, *o);
        if (!w) return fout(w.error());
        weggelaten = *w;
    }
    if (auto c = tx.commit(); !c) return fout(c.error());

    auto mail = bulkmail_get(db, id);
    if (!mail) return fout(mail.error());
    (*mail)["weggelaten"] = weggelaten;
    return mail;
}

// Copies the content and the attachments, never the recipients. A copy as template takes the given
// name and an empty filter; a copy as mail gets an empty name and keeps the source's filter.
Uitkomst<Json> bulkmail_kopieren(Db& db, std::string_view door, std::int64_t bron, bool als_sjabloon,
                                 std::string_view naam) {
    Transactie tx(db);
    if (tx.beginfout()) return fout(*tx.beginfout());
    auto stempel = bulkmail_tijdstempel(db);
    if (!stempel) return fout(stempel.error());
    std::string filter = "{}";
    if (!als_sjabloon) {
        auto s = db.prepare("SELECT Filter FROM bulkmails WHERE ID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, bron);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(bestaat_niet_meer());
        filter = s->tekst(0);
    }
    if (auto r = db.uitvoeren(
            "INSERT INTO bulkmails (IsSjabloon, Naam, Onderwerp, Tekst, CompanyID, FooterID, ZonderVoet, Afmeldregel, "
            "Filter, AangemaaktOp, GewijzigdOp, GewijzigdDoor) SELECT ?2, ?3, Onderwerp, Tekst, CompanyID, FooterID, "
            "ZonderVoet, Afmeldregel, ?4, ?5, ?5, ?6 FROM bulkmails WHERE ID = ?1",
            bron, als_sjabloon, als_sjabloon ? naam : std::string_view(), filter, *stempel, door);
        !r)
        return fout(r.error());
    // INSERT ... SELECT from a missing source succeeds with no rows, so the count is what reveals
    // it. It has to come before laatste_id, which would otherwise not belong to a new mail.
    if (db.wijzigingen() == 0) return fout(bestaat_niet_meer());
    const std::int64_t id = db.laatste_id();
    if (auto r = db.uitvoeren(
            "INSERT INTO bulkmailbijlagen (BulkmailID, Naam, Inhoud) SELECT ?2, Naam, Inhoud FROM bulkmailbijlagen "
            "WHERE BulkmailID = ?1",
            bron, id);
        !r)
        return fout(r.error());
    if (auto c = tx.commit(); !c) return fout(c.error());
    return bulkmail_get(db, id);
}

Uitkomst<Json> bulkmail_sjabloon_toepassen(Db& db, std::string_view door, std::int64_t id, std::int64_t sjabloon_id) {
    Transactie tx(db);
    if (tx.beginfout()) return fout(*tx.beginfout());
    if (auto g = bulkmail_bewerkbaar(db, id); !g) return fout(g.error());
    auto stempel = bulkmail_tijdstempel(db);
    if (!stempel) return fout(stempel.error());
    // Replaces six content columns and leaves the mail's own name, filter and recipients alone.
    // Without the EXISTS, a missing source would set all six to NULL; with it no row changes, and
    // the count below reports that.
    if (auto r = db.uitvoeren(
            "UPDATE bulkmails SET (Onderwerp, Tekst, CompanyID, FooterID, ZonderVoet, Afmeldregel) =\n"
            "(SELECT Onderwerp, Tekst, CompanyID, FooterID, ZonderVoet, Afmeldregel FROM bulkmails WHERE ID = ?2),\n"
            "GewijzigdOp = ?3, GewijzigdDoor = ?4\n"
            "WHERE ID = ?1 AND EXISTS (SELECT 1 FROM bulkmails WHERE ID = ?2)",
            id, sjabloon_id, *stempel, door);
        !r)
        return fout(r.error());
    if (db.wijzigingen() == 0)
        return fout(std::string(
            tekst({"Dit sjabloon bestaat niet meer.", "This template no longer exists.", "Diese Vorlage existiert nicht mehr."})));
    // A mail applied to itself keeps its attachments: deleting them first would leave none to copy.
    if (sjabloon_id != id) {
        if (auto r = db.uitvoeren("DELETE FROM bulkmailbijlagen WHERE BulkmailID = ?1", id); !r) return fout(r.error());
        if (auto r = db.uitvoeren(
                "INSERT INTO bulkmailbijlagen (BulkmailID, Naam, Inhoud) SELECT ?1, Naam, Inhoud FROM bulkmailbijlagen "
                "WHERE BulkmailID = ?2",
                id, sjabloon_id);
            !r)
            return fout(r.error());
    }
    if (auto c = tx.commit(); !c) return fout(c.error());
    return bulkmail_get(db, id);
}

Uitkomst<void> bulkmail_verwijderen(Db& db, std::int64_t id) {
    if (auto h = bulkmail_herstel(db); !h) return fout(h.error());
    const auto wordt_verstuurd = [] {
        return fout(std::string(tekst({"Deze e-mail wordt nu verstuurd: pauzeer eerst.",
                                       "This email is being sent now: pause first.",
                                       "Diese E-Mail wird gerade versendet: zuerst pausieren."})));
    };
    auto status = bulkmail_status_optie(db, id);
    if (!status) return fout(status.error());
    const bool bezig = *status == "bezig";
    // The stored status does not decide alone: a mail that bulkmail_loopt reports as running is
    // refused too. The database's identity goes along because a mail id is only unique within its
    // own database.
    if (bezig || bulkmail_loopt(database_identiteit(db), id)) return wordt_verstuurd();
    return db.uitvoeren("DELETE FROM bulkmails WHERE ID = ?1", id);
}

}  // namespace vz
