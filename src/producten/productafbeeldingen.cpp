/*
 * Stores, lists, orders and deletes the images of a product in `productafbeeldingen`, and turns
 * one image into the arguments of a mail. The calls that change rows answer with the list as it
 * stands afterwards, read through productafbeeldingen_lijst, so the caller needs no second
 * request. Adding and reordering open a Transactie before they read the stored rows, because what
 * they write rests on what they read. Every refusal for the user is a Drietal text, while database
 * errors are prefixed with the name of the action.
 */
#include "producten/productafbeeldingen.h"

#include <algorithm>
#include <cstdio>

#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "producten/afbeeldingen.h"
#include "producten/invoer.h"

namespace vz {

namespace {

constexpr Drietal M_WEG{"Deze afbeelding bestaat niet meer (door een ander verwijderd?)",
                        "This image no longer exists (deleted by someone else?)",
                        "Dieses Bild existiert nicht mehr (von jemand anderem gelöscht?)"};
constexpr Drietal M_ONLEESBAAR{"De afbeelding is onleesbaar", "The image is unreadable", "Das Bild ist unlesbar"};
constexpr Drietal M_LEEG{"Het bestand is leeg", "The file is empty", "Die Datei ist leer"};
// {mb} is filled by tekst_format with the size in millions of bytes, one decimal; the placeholder
// has to stay spelled the same in all three languages.
constexpr Drietal M_GROOT{"Te groot ({mb} MB); maximaal 10 MB", "Too large ({mb} MB); at most 10 MB",
                          "Zu groß ({mb} MB); höchstens 10 MB"};
constexpr Drietal M_GEEN_BEELD{"Dit is geen afbeelding (JPEG, PNG, GIF, WebP of BMP)",
                               "This is not an image (JPEG, PNG, GIF, WebP or BMP)",
                               "Das ist kein Bild (JPEG, PNG, GIF, WebP oder BMP)"};
constexpr Drietal M_AANTAL{"Een product heeft hooguit {n} afbeeldingen", "A product has at most {n} images",
                           "Ein Produkt hat höchstens {n} Bilder"};
constexpr Drietal M_GEWIJZIGD{
    "De afbeeldingen zijn intussen gewijzigd (op een andere werkplek). Open het product opnieuw.",
    "The images have been changed in the meantime (on another workstation). Open the product again.",
    "Die Bilder wurden inzwischen geändert (an einem anderen Arbeitsplatz). Öffnen Sie das Produkt erneut."};
constexpr Drietal M_GEEN_MAIL{"Afbeeldingen mailen kan pas als het mailen is ingericht.",
                              "Images can be mailed only once mail has been set up.",
                              "Bilder können erst gemailt werden, wenn der Mailversand eingerichtet ist."};

// Compared with >= before the insert: with 49 stored the 50th is still accepted, with 50 stored
// the next is refused.
constexpr std::size_t MAX_AFBEELDINGEN = 50;
// Measured on the decoded bytes, not on the Base64 text, which is about a third longer. Exactly
// 10,000,000 bytes still passes.
constexpr std::size_t MAX_BYTES = 10'000'000;

}  // namespace

// Gives the details without the image itself: only length(Data) is read, so a product with many
// large images still lists cheaply. A product without images, or one that does not exist, gives an
// empty array and no error.
Uitkomst<Json> productafbeeldingen_lijst(Db& db, std::int64_t product) {
    auto fo = [](const std::string& e) { return "Productafbeeldingen: " + e; };
    auto s = db.prepare(
        "SELECT ID, Bestandsnaam, MimeType, length(Data), Url, ToegevoegdOp FROM productafbeeldingen "
        "WHERE ProductID = ?1 ORDER BY Volgorde");
    if (!s) return fout(fo(s.error()));
    s->bind(1, product);
    Json uit = Json::array();
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(fo(r.error()));
        if (!*r) break;
        // A NULL date is kept apart from an empty text, so it reaches the caller as JSON null.
        auto t = s->tekst_optie(5);
        uit.push_back({{"id", s->geheel(0)}, {"naam", s->tekst(1)}, {"mime", s->tekst(2)}, {"grootte", s->geheel(3)},
                       {"url", s->tekst(4)}, {"toegevoegdOp", t ? Json(*t) : Json(nullptr)}});
    }
    return uit;
}

// The only reader here that fetches the bytes, handed over as Base64 because JSON cannot carry raw
// bytes. An ID without a row is refused with M_WEG, not answered with an empty object.
Uitkomst<Json> productafbeelding_lezen(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT ProductID, Bestandsnaam, MimeType, Data FROM productafbeeldingen WHERE ID = ?1");
    if (!s) return fout("Productafbeelding: " + s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout("Productafbeelding: " + r.error());
    if (!*r) return fout(std::string(tekst(M_WEG)));
    Json uit = Json::object();
    uit["id"] = id;
    uit["productId"] = s->geheel(0);
    uit["naam"] = s->tekst(1);
    uit["mime"] = s->tekst(2);
    uit["data"] = base64_coderen(s->blob(3));
    return uit;
}

// The checks that need only the request come first, so an unreadable, empty, oversized or unknown
// file is refused before a transaction is opened.
Uitkomst<Json> productafbeelding_toevoegen(Db& db, std::int64_t product, const Json& args) {
    std::string data = args.is_object() && args.contains("data") && args["data"].is_string()
                           ? args["data"].get<std::string>()
                           : std::string{};
    auto bytes = base64_decoderen(witruimte_bijknippen(data));
    if (!bytes) return fout(std::string(tekst(M_ONLEESBAAR)));
    if (bytes->empty()) return fout(std::string(tekst(M_LEEG)));
    if (bytes->size() > MAX_BYTES) {
        char mb[32];
        std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(bytes->size()) / 1e6);
        return fout(tekst_format(M_GROOT, {{"mb", mb}}));
    }
    std::string_view ruw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto mime = mime_herkennen(ruw);
    if (!mime) return fout(std::string(tekst(M_GEEN_BEELD)));
    std::string naam = args.is_object() && args.contains("naam") && args["naam"].is_string()
                           ? args["naam"].get<std::string>()
                           : std::string{};
    // Has to follow the recognition, as the extension depends on the type found. A missing name
    // goes in as an empty text.
    naam = afbeelding_naam_met_soort(naam, *mime);
    auto fo = [](const std::string& e) { return "Afbeelding toevoegen: " + e; };
    Transactie tx(db);
    if (tx.beginfout()) return fout(fo(*tx.beginfout()));
    {
        // SELECT EXISTS yields one row with 0 or 1 whether or not the product is there, so the
        // value is tested and not the presence of a row.
        auto s = db.prepare("SELECT EXISTS (SELECT 1 FROM producten WHERE ProductID = ?1)");
        if (!s) return fout(fo(s.error()));
        s->bind(1, product);
        auto r = s->stap();
        if (!r) return fout(fo(r.error()));
        if (s->geheel(0) == 0) return fout(std::string(tekst(PRODUCT_WEG)));
    }
    std::int64_t volgorde = 0;
    {
        // Count and highest position come from one row, also for a product without images, where
        // IFNULL turns the missing maximum into 0 and the first image gets position 1. The maximum
        // is used and not the count because deleting leaves gaps: with positions 1 and 3 left, the
        // new image gets 4, where count + 1 would give 3 again.
        auto s = db.prepare("SELECT COUNT(*), IFNULL(MAX(Volgorde), 0) FROM productafbeeldingen WHERE ProductID = ?1");
        if (!s) return fout(fo(s.error()));
        s->bind(1, product);
        auto r = s->stap();
        if (!r) return fout(fo(r.error()));
        if (static_cast<std::size_t>(s->geheel(0)) >= MAX_AFBEELDINGEN)
            return fout(tekst_format(M_AANTAL, {{"n", std::to_string(MAX_AFBEELDINGEN)}}));
        volgorde = s->geheel(1) + 1;
    }
    if (auto r = db.uitvoeren("INSERT INTO productafbeeldingen (ProductID, Volgorde, Bestandsnaam, MimeType, Data, "
                              "ToegevoegdOp) VALUES (?1, ?2, ?3, ?4, ?5, datetime('now', 'localtime'))",
                              product, volgorde, naam, *mime, Blob{*bytes});
        !r)
        return fout(fo(r.error()));
    // Taken right after the INSERT, before another insert on this connection can replace it.
    std::int64_t id = db.laatste_id();
    if (auto c = tx.commit(); !c) return fout(fo(c.error()));
    auto lijst = productafbeeldingen_lijst(db, product);
    if (!lijst) return fout(lijst.error());
    Json uit = Json::object();
    uit["id"] = id;
    uit["afbeeldingen"] = *lijst;
    return uit;
}

Uitkomst<Json> productafbeelding_verwijderen(Db& db, std::int64_t id) {
    auto fo = [](const std::string& e) { return "Afbeelding verwijderen: " + e; };
    // The product is looked up before the delete, since afterwards no row tells whose list has to
    // be returned. The remaining positions are not closed up; only their order matters.
    auto s = db.prepare("SELECT ProductID FROM productafbeeldingen WHERE ID = ?1");
    if (!s) return fout(fo(s.error()));
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(fo(r.error()));
    if (!*r) return fout(std::string(tekst(M_WEG)));
    std::int64_t product = s->geheel(0);
    if (auto d = db.uitvoeren("DELETE FROM productafbeeldingen WHERE ID = ?1", id); !d) return fout(fo(d.error()));
    auto lijst = productafbeeldingen_lijst(db, product);
    if (!lijst) return fout(lijst.error());
    Json uit = Json::object();
    uit["productId"] = product;
    uit["afbeeldingen"] = *lijst;
    return uit;
}

// `ids` must name exactly the product's images, each once, in the wanted order. It is an array of
// numbers: get raises an exception on an element of another type.
Uitkomst<Json> productafbeeldingen_volgorde(Db& db, std::int64_t product, const Json& ids) {
    auto fo = [](const std::string& e) { return "Volgorde van de afbeeldingen: " + e; };
    std::vector<std::int64_t> gevraagd;
    for (const Json& i : ids) gevraagd.push_back(i.get<std::int64_t>());
    Transactie tx(db);
    if (tx.beginfout()) return fout(fo(*tx.beginfout()));
    std::vector<std::int64_t> opgeslagen;
    {
        auto s = db.prepare("SELECT ID FROM productafbeeldingen WHERE ProductID = ?1");
        if (!s) return fout(fo(s.error()));
        s->bind(1, product);
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(fo(r.error()));
            if (!*r) break;
            opgeslagen.push_back(s->geheel(0));
        }
    }
    // A sorted copy is compared, so `gevraagd` keeps the wanted order. Stored 5, 7, 9 matches a
    // request 9, 5, 7; a request 5, 5, 9 or 5, 7 differs and is refused, as is one made before
    // another workstation added or deleted an image.
    auto a = gevraagd;
    std::sort(a.begin(), a.end());
    std::sort(opgeslagen.begin(), opgeslagen.end());
    if (a != opgeslagen) return fout(std::string(tekst(M_GEWIJZIGD)));
    // Frees the positions 1 to n first, so no two images share a position while the loop renumbers
    // them one by one. Swapping positions 1 and 2 goes through -1 and -2; without this step the
    // first update would give two images the same number.
    if (auto r = db.uitvoeren("UPDATE productafbeeldingen SET Volgorde = -Volgorde WHERE ProductID = ?1", product); !r)
        return fout(fo(r.error()));
    for (std::size_t k = 0; k < gevraagd.size(); ++k)
        if (auto r = db.uitvoeren("UPDATE productafbeeldingen SET Volgorde = ?2 WHERE ID = ?1", gevraagd[k],
                                  static_cast<std::int64_t>(k + 1));
            !r)
            return fout(fo(r.error()));
    if (auto c = tx.commit(); !c) return fout(fo(c.error()));
    return productafbeeldingen_lijst(db, product);
}

std::string geen_mailer_tekst() { return std::string(tekst(M_GEEN_MAIL)); }

// Works on a copy of the request; arguments that are not an object count as empty. The image is
// read first, so a deleted one stops the mail here.
Uitkomst<Json> productafbeelding_mailargumenten(Db& db, std::int64_t id, const Json& args) {
    auto beeld = productafbeelding_lezen(db, id);
    if (!beeld) return fout(beeld.error());
    Json a = args.is_object() ? args : Json::object();
    // These two are dropped, and the three keys below overwritten, so the request can choose
    // neither another document nor another attachment than the image read here.
    a.erase("cardsHandle");
    a.erase("bijlagen");
    a["bijlageNaam"] = afbeelding_naam_met_soort((*beeld)["naam"].get<std::string>(), (*beeld)["mime"].get<std::string>());
    a["bijlage"] = (*beeld)["data"];
    a["soort"] = 3;
    return a;
}

}  // namespace vz
