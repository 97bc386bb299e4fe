/*
 * Stores named sets of product lines and reads them back as JSON for the list, the editing page,
 * the lines to use elsewhere and an Excel sheet. Prices are not kept in a set: each read joins the
 * lines to `producten`, so a changed product price shows at once in the sets that use it. Saving
 * checks the input first, then compares the version and writes the set with its lines in one
 * transaction, and answers with the set as read back. Failures come back as texts, either a
 * message in the user's language or a database error with a prefix.
 */
#include "producten/productsets.h"

#include <cmath>

#include "kern/tabel.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "producten/invoer.h"

namespace vz {

namespace {

// The texts stand in the order Dutch, English, German. This one serves wherever a set is asked for
// by an ID that has no row.
constexpr Drietal M_WEG{"Deze set bestaat niet meer (door een ander verwijderd?)",
                        "This set no longer exists (deleted by someone else?)",
                        "Dieses Set existiert nicht mehr (von jemand anderem gelöscht?)"};
constexpr Drietal M_NAAM{"Geef de set een naam", "Give the set a name", "Geben Sie dem Set einen Namen"};
constexpr Drietal M_NAAM_LANG{"De naam van een set is hooguit 250 tekens", "The name of a set is at most 250 characters",
                              "Der Name eines Sets hat höchstens 250 Zeichen"};
// `tekst_format` fills {n} with the line number, counted from 1. The placeholder has to be spelled
// the same in all three languages.
constexpr Drietal M_REGEL_PRODUCT{"Regel {n}: kies een product", "Line {n}: choose a product",
                                  "Zeile {n}: wählen Sie ein Produkt"};
constexpr Drietal M_REGEL_AANTAL{"Regel {n}: het aantal moet groter zijn dan 0",
                                 "Line {n}: the quantity must be greater than 0",
                                 "Zeile {n}: die Menge muss größer als 0 sein"};
constexpr Drietal M_REGELS{"Een set heeft hooguit {n} regels", "A set has at most {n} lines",
                           "Ein Set hat höchstens {n} Zeilen"};
constexpr Drietal M_GEWIJZIGD{"Deze set is intussen gewijzigd (op een andere werkplek). Open hem opnieuw.",
                              "This set has been changed in the meantime (on another workstation). Open it again.",
                              "Dieses Set wurde inzwischen geändert (an einem anderen Arbeitsplatz). Öffnen Sie es erneut."};
constexpr Drietal M_BESTAAT{"Er is al een set \"{naam}\"", "There already is a set \"{naam}\"",
                            "Es gibt bereits ein Set \"{naam}\""};
// Differs from M_REGEL_PRODUCT: there the line carries no usable product ID, here it has one but
// `producten` has no such row.
constexpr Drietal M_REGEL_WEG{"Regel {n}: dit product bestaat niet meer (door een ander verwijderd?)",
                              "Line {n}: this product no longer exists (deleted by someone else?)",
                              "Zeile {n}: dieses Produkt existiert nicht mehr (von jemand anderem gelöscht?)"};
constexpr Drietal M_AANTAL_SETS{"Het aantal sets moet groter zijn dan 0", "The number of sets must be greater than 0",
                                "Die Anzahl Sets muss größer als 0 sein"};

// Used both for the check and for the number in the message, so the two cannot drift apart.
constexpr std::size_t MAX_REGELS = 500;

// Marks database errors only; messages meant for the user are returned without this prefix.
std::string sfout(const std::string& e) { return "Productset: " + e; }

// The line price: the dealer variant on a dealer line, the selling one otherwise.
#define REGELPRIJS(excl_of_incl)                                                                               \
    "CASE WHEN r.Dealerprijs = 1 THEN p.SpecialePrijs" excl_of_incl " ELSE p.Prijs" excl_of_incl " END"

// Expects a query with one ID as ?1 and a number in its first column, such as SELECT EXISTS. A
// database error stays apart from the answer false, so callers must test the result before its
// value.
Uitkomst<bool> bestaat(Db& db, std::string_view sql, std::int64_t id) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r && s->geheel(0) != 0;
}

// One line that passed the input checks. Its order is not a field: the place in the vector becomes
// Volgorde.
struct Regel {
    std::int64_t product = 0;
    double hoeveelheid = 0;
    bool dealer = false;
};

// Rounds to whole cents, halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double centen(double x) { return std::round(x * 100) / 100; }

}  // namespace

Uitkomst<Json> productsets_lijst(Db& db) {
    // The left joins keep a set without lines in the list: COUNT(r.ID) skips the NULL and gives 0,
    // and IFNULL turns the empty sum into 0. INDEXED BY makes SQLite refuse the query when that
    // automatic index is not there, so changing the key or unique constraint of `productsetregels`
    // can break this list. The amounts are rounded once, after summing.
    auto t = tabel_opvragen(
        db,
        "SELECT s.ID AS ID, s.Naam AS Naam, COUNT(r.ID) AS Regels, "
        "round(IFNULL(SUM(r.Hoeveelheid * " REGELPRIJS("ExclBTW") "), 0), 2) AS PrijsExclBTW, "
        "round(IFNULL(SUM(r.Hoeveelheid * " REGELPRIJS("InclBTW") "), 0), 2) AS PrijsInclBTW "
        "FROM productsets s LEFT JOIN productsetregels r INDEXED BY sqlite_autoindex_productsetregels_1 ON r.SetID = "
        "s.ID "
        "LEFT JOIN producten p ON p.ProductID = r.ProductID GROUP BY s.ID ORDER BY s.Naam COLLATE NOCASE");
    if (!t) return fout(sfout(t.error()));
    return tabel_json(*t);
}

// Also supplies the answer of `productset_opslaan`, so a change of fields here changes that answer
// too.
Uitkomst<Json> productset(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT Naam, GewijzigdOp FROM productsets WHERE ID = ?1");
    if (!s) return fout(sfout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(sfout(r.error()));
    if (!*r) return fout(std::string(tekst(M_WEG)));
    Json uit = Json::object();
    uit["id"] = id;
    uit["naam"] = s->tekst(0);
    // The stamp that a later save compares through `versie_past`; a set without a stamp gives null
    // rather than an empty text.
    auto versie = s->tekst_optie(1);
    uit["versie"] = versie ? Json(*versie) : Json(nullptr);
    // Gives both the selling and the dealer prices next to the Dealerprijs flag, so the receiver
    // can switch a line between them without asking again. `productset_regels` makes that choice
    // in SQL instead. Hidden products are included, with their Verborgen flag.
    auto t = tabel_opvragen_id(
        db,
        "SELECT p.ProductID AS ProductID, p.ProductCode AS ProductCode, p.Omschrijving AS Omschrijving, "
        "p.Eenheid AS Eenheid, r.Hoeveelheid AS Hoeveelheid, r.Dealerprijs AS Dealerprijs, "
        "p.PrijsExclBTW AS PrijsExclBTW, p.BtwPercentage AS BtwPercentage, p.PrijsInclBTW AS PrijsInclBTW, "
        "p.SpecialePrijsExclBTW AS SpecialePrijsExclBTW, p.SpecialePrijsBtwPercentage AS SpecialePrijsBtwPercentage, "
        "p.SpecialePrijsInclBTW AS SpecialePrijsInclBTW, p.Verborgen AS Verborgen "
        "FROM productsetregels r JOIN producten p ON p.ProductID = r.ProductID WHERE r.SetID = ?1 ORDER BY r.Volgorde",
        id);
    if (!t) return fout(sfout(t.error()));
    uit["regels"] = tabel_json(*t);
    return uit;
}

// Adds a set when `id` is absent and replaces the whole set when it is present. The input checks
// come before the transaction, so faulty input never starts one.
Uitkomst<Json> productset_opslaan(Db& db, const Json& args) {
    auto id = veld_id(args, "id");
    std::string naam;
    if (args.is_object() && args.contains("naam") && args["naam"].is_string())
        naam = woorden_samenvoegen(args["naam"].get<std::string>());
    // A missing name, or one that is not a text, is still empty here and gets the same message as
    // a blank one.
    if (naam.empty()) return fout(std::string(tekst(M_NAAM)));
    if (tekens_tellen(naam) > 250) return fout(std::string(tekst(M_NAAM_LANG)));
    std::vector<Regel> regels;
    // Without a `regels` array the set counts as having no lines; for an existing set this means
    // its old lines are removed.
    if (args.is_object() && args.contains("regels") && args["regels"].is_array()) {
        std::size_t n = 0;
        for (const Json& r : args["regels"]) {
            ++n;
            auto product = veld_id(r, "productId");
            if (!product) return fout(tekst_format(M_REGEL_PRODUCT, {{"n", std::to_string(n)}}));
            const Json* h = r.is_object() && r.contains("hoeveelheid") ? &r["hoeveelheid"] : nullptr;
            // Written as a negated range, so a value that compares false with everything (NaN) is
            // refused as well. Fractions such as 0.5 pass; 0 and 1e9 do not.
            if (!h || !h->is_number() || !(h->get<double>() > 0 && h->get<double>() < 1e9))
                return fout(tekst_format(M_REGEL_AANTAL, {{"n", std::to_string(n)}}));
            regels.push_back({*product, h->get<double>(), veld_vlag(r, "dealerprijs")});
        }
    }
    // Comes after the loop, so a faulty line is reported before an excess of lines. 500 lines
    // pass, 501 do not.
    if (regels.size() > MAX_REGELS) return fout(tekst_format(M_REGELS, {{"n", std::to_string(MAX_REGELS)}}));
    auto dbfout = [](const std::string& e) { return "Productset opslaan: " + e; };
    // Spans the version check, the name check and all writes, so the set and its lines are
    // committed together. Each return above the commit leaves the work uncommitted.
    Transactie tx(db);
    if (tx.beginfout()) return fout(dbfout(*tx.beginfout()));
    if (id) {
        auto s = db.prepare("SELECT GewijzigdOp FROM productsets WHERE ID = ?1");
        if (!s) return fout(dbfout(s.error()));
        s->bind(1, *id);
        auto r = s->stap();
        if (!r) return fout(dbfout(r.error()));
        if (!*r) return fout(std::string(tekst(M_WEG)));
        auto opgeslagen = s->tekst_optie(0);
        // Must come before the first write: a save based on an older stamp would otherwise replace
        // the lines someone else just stored.
        if (!versie_past(args, opgeslagen)) return fout(std::string(tekst(M_GEWIJZIGD)));
    }
    {
        // IS NOT leaves out the set being saved, so it may keep its own name. For a new set ?2 is
        // NULL and IS NOT holds for every row; with <> the comparison would yield NULL and no
        // duplicate would be found.
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM productsets WHERE Naam = ?1 AND ID IS NOT ?2)");
        if (!s) return fout(dbfout(s.error()));
        s->binden(naam, id);
        auto r = s->stap();
        if (!r) return fout(dbfout(r.error()));
        if (s->geheel(0) != 0) return fout(tekst_format(M_BESTAAT, {{"naam", naam}}));
    }
    std::int64_t set = 0;
    if (id) {
        // Static, so the text with NIEUWE_VERSIE joined in is built once, at the first update.
        static const std::string BIJWERKEN =
            "UPDATE productsets SET Naam = ?2, GewijzigdOp = " + std::string(NIEUWE_VERSIE) + " WHERE ID = ?1";
        if (auto r = db.uitvoeren(BIJWERKEN, *id, naam); !r) return fout(dbfout(r.error()));
        // Lines are not matched with the old ones but replaced as a whole, so their row IDs do not
        // survive a save. Nothing should hold on to an ID from `productsetregels`.
        if (auto r = db.uitvoeren("DELETE FROM productsetregels WHERE SetID = ?1", *id); !r)
            return fout(dbfout(r.error()));
        set = *id;
    } else {
        if (auto r = db.uitvoeren("INSERT INTO productsets (Naam, GewijzigdOp) VALUES (?1, datetime('now', 'localtime'))",
                                  naam);
            !r)
            return fout(dbfout(r.error()));
        // Has to be read before the lines are inserted, since those inserts produce IDs of their
        // own.
        set = db.laatste_id();
    }
    // Volgorde follows the order of the input from 1, so three lines are stored as 1, 2, 3 and
    // match the numbers in the messages.
    for (std::size_t n = 0; n < regels.size(); ++n) {
        // Asked per line, so the message can name the line whose product has disappeared.
        auto b = bestaat(db, "SELECT EXISTS (SELECT 1 FROM producten WHERE ProductID = ?1)", regels[n].product);
        if (!b) return fout(dbfout(b.error()));
        if (!*b) return fout(tekst_format(M_REGEL_WEG, {{"n", std::to_string(n + 1)}}));
        if (auto r = db.uitvoeren("INSERT INTO productsetregels (SetID, Volgorde, ProductID, Hoeveelheid, Dealerprijs) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)",
                                  set, static_cast<std::int64_t>(n + 1), regels[n].product, regels[n].hoeveelheid,
                                  regels[n].dealer);
            !r)
            return fout(dbfout(r.error()));
    }
    if (auto c = tx.commit(); !c) return fout(dbfout(c.error()));
    // Read after the commit, so the answer carries the new version, which the page needs for its
    // next save.
    auto antwoord = productset(db, set);
    if (!antwoord) return fout(antwoord.error());
    Json uit = Json::object();
    uit["id"] = set;
    uit["set"] = *antwoord;
    return uit;
}

Uitkomst<Json> productset_verwijderen(Db& db, std::int64_t id) {
    if (auto r = db.uitvoeren("DELETE FROM productsets WHERE ID = ?1", id); !r)
        return fout("Productset verwijderen: " + r.error());
    // The count belongs to the last statement, so nothing may run between the DELETE and this
    // test. Zero rows means the set was already gone.
    if (db.wijzigingen() == 0) return fout(std::string(tekst(M_WEG)));
    Json uit = Json::object();
    uit["verwijderd"] = id;
    return uit;
}

// Returns the lines of `aantal` sets with one price per line already chosen. With 3 sets, a line
// of 2.5 comes out as 7.5. A missing `aantal`, or one that is not a number, counts as 1.
Uitkomst<Json> productset_regels(Db& db, std::int64_t id, const Json& args) {
    double aantal = 1;
    if (args.is_object() && args.contains("aantal") && args["aantal"].is_number()) aantal = args["aantal"].get<double>();
    if (!(aantal > 0 && aantal < 1e9)) return fout(std::string(tekst(M_AANTAL_SETS)));
    // An empty set and a deleted one would both give an empty table, so existence is asked
    // separately.
    auto b = bestaat(db, "SELECT EXISTS (SELECT 1 FROM productsets WHERE ID = ?1)", id);
    if (!b) return fout(sfout(b.error()));
    if (!*b) return fout(std::string(tekst(M_WEG)));
    // The group is left-joined, so a product without one keeps its line and gets an empty group
    // name.
    auto t = tabel_opvragen_params(
        db,
        "SELECT p.ProductID AS ProductID, p.ProductCode AS ProductCode, p.Omschrijving AS Omschrijving, "
        "p.Eenheid AS Eenheid, " REGELPRIJS("ExclBTW") " AS PrijsExclBTW, " REGELPRIJS("InclBTW") " AS PrijsInclBTW, "
        "CASE WHEN r.Dealerprijs = 1 THEN p.SpecialePrijsBtwPercentage ELSE p.BtwPercentage END AS BtwPercentage, "
        "p.IsDienst AS IsDienst, p.KostprijsExclBTW AS KostprijsExclBTW, p.KostprijsInclBTW AS KostprijsInclBTW, "
        "IFNULL(g.Naam, '') AS ProductGroep, r.Hoeveelheid * ?2 AS Hoeveelheid "
        "FROM productsetregels r JOIN producten p ON p.ProductID = r.ProductID "
        "LEFT JOIN productgroepen g ON g.ID = p.ProductGroepID WHERE r.SetID = ?1 ORDER BY r.Volgorde",
        {Json(id), Json(aantal)});
    if (!t) return fout(sfout(t.error()));
    return tabel_json(*t);
}

// Describes a workbook as JSON, with one sheet of columns and rows, for one set; it writes no file
// itself.
Uitkomst<Json> productset_excel(Db& db, std::int64_t id) {
    static constexpr Drietal T_WERKMAP{"Productset", "Product set", "Produktset"};
    static constexpr Drietal T_OMSCHRIJVING{"Omschrijving", "Description", "Beschreibung"};
    static constexpr Drietal T_EENHEID{"Eenheid", "Unit", "Einheit"};
    static constexpr Drietal T_AANTAL{"Aantal", "Quantity", "Menge"};
    static constexpr Drietal T_DEALER{"Dealerprijs", "Dealer price", "Händlerpreis"};
    static constexpr Drietal T_STUK{"Per stuk excl. btw", "Each excl. VAT", "Stück netto"};
    static constexpr Drietal T_BTW{"Btw %", "VAT %", "MwSt. %"};
    static constexpr Drietal T_EXCL{"Totaal excl. btw", "Total excl. VAT", "Gesamt netto"};
    static constexpr Drietal T_INCL{"Totaal incl. btw", "Total incl. VAT", "Gesamt brutto"};
    static constexpr Drietal T_JA{"ja", "yes", "ja"};
    static constexpr Drietal T_TOTAAL{"Totaal (1 set)", "Total (1 set)", "Gesamt (1 Set)"};
    auto s = db.prepare("SELECT Naam FROM productsets WHERE ID = ?1");
    if (!s) return fout(sfout(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(sfout(r.error()));
    if (!*r) return fout(std::string(tekst(M_WEG)));
    std::string naam = s->tekst(0);
    auto kol = [](std::string_view titel, const char* soort, int breedte) {
        return Json{{"titel", titel}, {"soort", soort}, {"breedte", breedte}};
    };
    // The nine columns fix the cell order: each product row and the total row below must list nine
    // cells in this same order.
    Json kolommen = Json::array({kol("Code", "tekst", 14), kol(tekst(T_OMSCHRIJVING), "tekst", 44),
                                 kol(tekst(T_EENHEID), "tekst", 10), kol(tekst(T_AANTAL), "getal", 9),
                                 kol(tekst(T_DEALER), "tekst", 12), kol(tekst(T_STUK), "geld", 17),
                                 kol(tekst(T_BTW), "getal", 8), kol(tekst(T_EXCL), "geld", 16),
                                 kol(tekst(T_INCL), "geld", 16)});
    Json rijen = Json::array();
    double tot_excl = 0, tot_incl = 0;
    // Read by position below: 5 is the chosen price without VAT, 6 its VAT percentage and 7 the
    // price with VAT. Inserting a column shifts these numbers.
    auto l = db.prepare(
        "SELECT p.ProductCode, p.Omschrijving, p.Eenheid, r.Hoeveelheid, r.Dealerprijs, " REGELPRIJS("ExclBTW") ", "
        "CASE WHEN r.Dealerprijs = 1 THEN p.SpecialePrijsBtwPercentage ELSE p.BtwPercentage END, " REGELPRIJS("InclBTW")
        " FROM productsetregels r JOIN producten p ON p.ProductID = r.ProductID WHERE r.SetID = ?1 ORDER BY r.Volgorde");
    if (!l) return fout(sfout(l.error()));
    l->bind(1, id);
    for (;;) {
        auto st = l->stap();
        if (!st) return fout(sfout(st.error()));
        if (!*st) break;
        double aantal = l->getal(3), excl = l->getal(5), incl = l->getal(7);
        // Each line is rounded before it is added, so the total equals the sum of the amounts
        // shown: two lines of 0.5 at 0.25 show 0.13 each and total 0.26. The amount with VAT comes
        // from the product's own price with VAT, not from the percentage.
        double regel_excl = centen(aantal * excl), regel_incl = centen(aantal * incl);
        tot_excl += regel_excl;
        tot_incl += regel_incl;
        rijen.push_back(Json::array({l->tekst(0), std::string(witruimte_bijknippen(l->tekst(1))), l->tekst(2), aantal,
                                     l->geheel(4) == 1 ? std::string(tekst(T_JA)) : std::string{}, excl, l->getal(6),
                                     regel_excl, regel_incl}));
    }
    // Unlike the plain arrays above, this row is an object, because it also carries the bold flag.
    // Rounding the totals again removes the tiny remainders of adding fractions.
    rijen.push_back(Json{{"vet", true},
                         {"cellen", Json::array({nullptr, tekst(T_TOTAAL), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 centen(tot_excl), centen(tot_incl)})}});
    // A sheet name holds at most 31 characters.
    Json blad = {{"naam", eerste_tekens(naam, 31)}, {"kolommen", kolommen}, {"rijen", rijen}};
    Json uit = Json::object();
    // Uses the full trimmed name; only the sheet name is shortened.
    uit["naam"] = std::string(tekst(T_WERKMAP)) + " " + std::string(witruimte_bijknippen(naam));
    uit["bladen"] = Json::array({blad});
    return uit;
}

// Names the sets that contain a product, in alphabetical order regardless of ASCII case. DISTINCT
// names a set once even when the product is on several of its lines, for instance at the selling
// and at the dealer price. A product in no set gives an empty list, not a failure.
Uitkomst<std::vector<std::string>> productsets_van_product(Db& db, std::int64_t product) {
    auto s = db.prepare(
        "SELECT DISTINCT s.Naam FROM productsetregels r JOIN productsets s ON s.ID = r.SetID "
        "WHERE r.ProductID = ?1 ORDER BY s.Naam COLLATE NOCASE");
    if (!s) return fout("Productsets: " + s.error());
    s->bind(1, product);
    std::vector<std::string> uit;
    for (;;) {
        auto r = s->stap();
        if (!r) return fout("Productsets: " + r.error());
        if (!*r) break;
        uit.push_back(s->tekst(0));
    }
    return uit;
}

}  // namespace vz
