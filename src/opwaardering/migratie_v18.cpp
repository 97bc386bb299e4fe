// Step 17 -> 18: legacy product images become rows of productafbeeldingen.
#include <algorithm>

#include "opwaardering/migratie.h"
#include "opwaardering/stap_hulp.h"
#include "producten/afbeeldingen.h"

namespace vz {

namespace {

const std::string L = "Productafbeeldingen (";

// UNIQUE (ProductID, Volgorde) relies on the numbering in migratie_v18. The MimeType list has to
// include whatever mime_herkennen can return, since another type would make the insert fail and
// end the step.
constexpr std::string_view TABEL = R"(
CREATE TABLE IF NOT EXISTS productafbeeldingen (
  ID INTEGER PRIMARY KEY,
  ProductID INTEGER NOT NULL REFERENCES producten (ProductID) ON DELETE CASCADE,
  Volgorde INTEGER NOT NULL,
  Bestandsnaam TEXT NOT NULL CHECK (length(Bestandsnaam) BETWEEN 1 AND 255),
  MimeType TEXT NOT NULL CHECK (MimeType IN ('image/jpeg', 'image/png', 'image/gif', 'image/webp', 'image/bmp')),
  Data BLOB NOT NULL CHECK (length(Data) > 0),
  Url TEXT NOT NULL DEFAULT '' CHECK (length(Url) <= 1000),
  WooID INTEGER CHECK (WooID IS NULL OR WooID > 0),
  ToegevoegdOp TEXT CHECK (ToegevoegdOp IS NULL OR datetime(ToegevoegdOp) = ToegevoegdOp),
  UNIQUE (ProductID, Volgorde)
) STRICT;
)";

}  // namespace

Uitkomst<Stapverslag> migratie_v18(Db& db) {
    if (auto r = stap::batch(db, TABEL, "Productafbeeldingen: "); !r) return fout(r.error());
    // Each row read raises exactly one of these four, so together they equal the number of legacy
    // rows. The tests run in a fixed order: a row without a product counts as such even if its
    // data is unusable too.
    std::int64_t geschreven = 0, dubbel = 0, zonder_product = 0, geen = 0;
    auto heeft = stap::kolom(db, "productimages", "ImageBlob");
    if (!heeft) return fout(L + "lezen): " + heeft.error());
    if (*heeft) {
        {
            // Sorting by ProductID keeps the images of one product together, which the duplicate
            // test and the numbering depend on. A value in ImageBlob that is neither blob nor text
            // is read as NULL.
            auto s = db.prepare(
                "SELECT IFNULL(i.ProductID, 0), IFNULL(i.ImageFilename, ''), IFNULL(i.ImageURL, ''), "
                "i.ProductImageIndex, CASE WHEN typeof(i.ImageBlob) IN ('blob', 'text') THEN i.ImageBlob END, "
                "EXISTS (SELECT 1 FROM producten p WHERE p.ProductID = i.ProductID) "
                "FROM productimages i ORDER BY i.ProductID, i.ProductImageIndex, i.UniquePK");
            if (!s) return fout(L + "lezen): " + s.error());
            std::int64_t huidig = 0;
            bool eerste = true;
            std::vector<std::string> gezien;  // the bytes written for the current product
            for (;;) {
                auto r = s->stap();
                if (!r) return fout(L + "lezen): " + r.error());
                if (!*r) break;
                std::int64_t product = s->geheel(0);
                // At a new product the list is emptied, so the same picture may be stored once for
                // each product and Volgorde starts at 1 again.
                if (eerste || product != huidig) {
                    gezien.clear();
                    huidig = product;
                    eerste = false;
                }
                // Column 5 is the EXISTS test; inserting such a row would break the foreign key to
                // producten.
                if (s->geheel(5) == 0) {
                    ++zonder_product;
                    continue;
                }
                std::string data = s->is_null(4) ? std::string{} : s->tekst(4);
                auto mime = mime_herkennen(data);
                if (!mime) {
                    ++geen;
                    continue;
                }
                // Compares the full bytes, whatever the file name or URL says. The list holds
                // complete images, so memory use grows with the distinct images of one product.
                if (std::find(gezien.begin(), gezien.end(), data) != gezien.end()) {
                    ++dubbel;
                    continue;
                }
                std::string naam = afbeelding_bestandsnaam(stap::als_tekst(s->tekst(1)), *mime);
                std::string url = stap::tekens_afkappen(stap::trim(stap::als_tekst(s->tekst(2))), 1000);
                std::optional<std::int64_t> woo;
                // ProductImageIndex is taken over as WooID just when the row also has a URL and
                // the value is a positive integer; otherwise woo stays empty and NULL is stored.
                if (!url.empty() && s->soort(3) == Kolomsoort::geheel && s->geheel(3) > 0) woo = s->geheel(3);
                auto ins = db.prepare(
                    "INSERT INTO productafbeeldingen (ProductID, Volgorde, Bestandsnaam, MimeType, Data, Url, WooID, "
                    "ToegevoegdOp) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL)");
                if (!ins) return fout(L + "schrijven): " + ins.error());
                // Volgorde follows the images written, not the rows read: A, A, an unrecognised
                // file and B give A at 1 and B at 2. The Blob is a view on data, so data may not
                // be moved into gezien until uitvoeren has run.
                ins->binden(product, static_cast<std::int64_t>(gezien.size() + 1), naam, *mime,
                            Blob{std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())}, url,
                            woo);
                if (auto w = ins->uitvoeren(); !w) return fout(L + "schrijven): " + w.error());
                ++geschreven;
                gezien.push_back(std::move(data));
            }
        }
        // The reading statement ended with the block above, which has to happen before
        // productimages can be dropped.
        db.cache_legen();
        if (auto d = stap::batch(db, "DROP TABLE productimages", L + "opruimen): "); !d) return fout(d.error());
    }
    // Counts products in the table itself, because the loop counts images and a product can have
    // several.
    auto producten = stap::getal(db, L + "tellen): ", "SELECT COUNT(DISTINCT ProductID) FROM productafbeeldingen");
    if (!producten) return fout(producten.error());
    if (auto r = stap::versie(db, 18, L + "versie): "); !r) return fout(r.error());
    return Json{{"versie", 18},          {"afbeeldingen", geschreven}, {"producten", *producten},
                {"dubbelWeggelaten", dubbel}, {"zonderProduct", zonder_product}, {"geenAfbeelding", geen}};
}

}  // namespace vz
