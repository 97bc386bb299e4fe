#include "opwaardering/voorraadview.h"

#include <fmt/format.h>

#include "db/hulp.h"

namespace vz {

namespace {

// The invoiced quantity of a product is read from two narrow indexes instead of the wide
// rows of its lines and documents: one short range of `cardlines_voorraad` per product and,
// per line, one entry of `cards_voorraad`, small enough to stay in the page cache. The view
// names the second index because the planner would otherwise take the documents' own rows
// by their key. Both are made before the view, at every opening (a no-op when present).
constexpr std::string_view INDEX_TEKST =
    "CREATE INDEX IF NOT EXISTS cardlines_voorraad ON cardlines (ProductID, CardLineType, CardsHandle, Hoeveelheid);\n"
    "CREATE INDEX IF NOT EXISTS cards_voorraad ON cards (CardsHandle, CardType, CardStatus, IsVoorschotNota);\n";

// The lines are read first, by product, and their documents after (CROSS JOIN keeps that order):
// with table statistics, as a file of another program may carry, the planner otherwise chose to
// walk every document for each product.
// The invoiced quantity counts ordinary lines of issued invoices and credit notes; quotes,
// order confirmations, drafts, scheduled and advance invoices and documents still being
// created never count.
constexpr std::string_view VIEW_TEKST =
    "DROP VIEW IF EXISTS productvoorraad;\n"
    "CREATE VIEW productvoorraad AS\n"
    "SELECT p.ProductID AS ProductID,\n"
    "       IFNULL(t.Hoeveelheid, 0)\n"
    "       + IFNULL((SELECT SUM(m.Hoeveelheid) FROM voorraadmutaties m\n"
    "                  WHERE m.ProductID = p.ProductID AND m.Soort = 'correctie'\n"
    "                    AND m.ID > IFNULL(t.ID, 0)), 0)\n"
    "       - (IFNULL((SELECT SUM(l.Hoeveelheid) FROM cardlines l INDEXED BY cardlines_voorraad\n"
    "                   CROSS JOIN cards c INDEXED BY cards_voorraad ON c.CardsHandle = l.CardsHandle\n"
    "                  WHERE l.ProductID = p.ProductID AND c.CardType = 0 AND c.CardStatus <> 5\n"
    "                    AND l.CardLineType = 0 AND IFNULL(c.IsVoorschotNota, 0) = 0"
    "@@INDEMAAK@@), 0)\n"
    "          - IFNULL(t.VerkochtBij, 0)) AS Voorraad,\n"
    "       t.Datum AS TellingDatum\n"
    "FROM producten p\n"
    "LEFT JOIN voorraadmutaties t ON t.ID = (SELECT MAX(m2.ID) FROM voorraadmutaties m2\n"
    "                                         WHERE m2.ProductID = p.ProductID AND m2.Soort = 'telling')\n"
    "WHERE p.VoorraadBijhouden = 1;";


constexpr std::string_view INDEMAAK =
    " AND NOT EXISTS (SELECT 1 FROM cardsindemaak dm WHERE dm.CardsHandle = c.CardsHandle)";

}  // namespace

Uitkomst<std::string> productvoorraad_view_maken(Db& db) {
    auto met_indemaak = tabel_bestaat(db, "cardsindemaak");
    if (!met_indemaak) return fout(met_indemaak.error());
    std::string tekst = std::string(INDEX_TEKST) + std::string(VIEW_TEKST);
    auto pos = tekst.find("@@INDEMAAK@@");
    tekst.replace(pos, 12, *met_indemaak ? INDEMAAK : std::string_view{});
    return tekst;
}

Uitkomst<void> productvoorraad_view_bijwerken(Db& db) {
    std::string opgeslagen;
    {
        auto s = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = 'productvoorraad'");
        if (!s) return fout(s.error());
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return gelukt();
        opgeslagen = s->tekst(0);
    }
    auto begin = opgeslagen.find_first_not_of(" \t\r\n");
    auto eind = opgeslagen.find_last_not_of(" \t\r\n");
    opgeslagen = begin == std::string::npos ? std::string{} : opgeslagen.substr(begin, eind - begin + 1);
    auto maken = productvoorraad_view_maken(db);
    if (!maken) return fout(fmt::format("Producten (voorraad): {}", maken.error()));
    const std::string& nu = *maken;
    if (auto r = db.exec(INDEX_TEKST); !r) return fout(fmt::format("Producten (voorraad): {}", r.error()));
    if (nu.find(opgeslagen) != std::string::npos) return gelukt();
    db.cache_legen();
    if (auto r = db.exec(nu); !r) return fout(fmt::format("Producten (voorraad): {}", r.error()));
    return gelukt();
}

}  // namespace vz
