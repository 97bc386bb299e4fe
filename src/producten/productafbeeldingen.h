// Product images: up to 50 per product, at most 10,000,000 bytes each, kept in the
// database in an order (the lowest position is the main image). Adding, reordering and
// deleting take effect at once. An image's type comes from its first bytes, never from its
// name, and the stored name always ends in the extension of that type, so a file written
// from it is opened as an image and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/db.h"
#include "kern/dispatcher.h"

namespace vz {

Uitkomst<Json> productafbeeldingen_lijst(Db& db, std::int64_t product);
// Opdracht productafbeelding: {id, productId, naam, mime, data (Base64)}.
Uitkomst<Json> productafbeelding_lezen(Db& db, std::int64_t id);
Uitkomst<Json> productafbeelding_toevoegen(Db& db, std::int64_t product, const Json& args);
Uitkomst<Json> productafbeelding_verwijderen(Db& db, std::int64_t id);
Uitkomst<Json> productafbeeldingen_volgorde(Db& db, std::int64_t product, const Json& ids);

// The mail arguments of an image: the request's arguments without cardsHandle and bijlagen,
// with bijlageNaam (its name, ending in its type's extension), bijlage (Base64) and soort 3.
Uitkomst<Json> productafbeelding_mailargumenten(Db& db, std::int64_t id, const Json& args);

// The mail file of an image for the user's mail program (recipients, subject, text, the
// image's name and bytes).
struct AfbeeldingEml {
    std::string aan, onderwerp, tekst, naam;
    std::vector<std::uint8_t> bytes;
};

struct DirectContext;

// What the image commands ask of the mail subsystem (Diensten::productafbeelding); without
// it the image mail refuses with a clear message.
struct ProductafbeeldingBuren {
    // The outgoing mail of an image, run outside the database lock with the mail arguments.
    std::function<Uitkomst<Json>(Opdracht&, const Json& mailargumenten)> mailen;
    // The mail file for the mail program (the mail subsystem owns the message builder).
    std::function<Uitkomst<Json>(DirectContext&, const AfbeeldingEml&)> eml;
};
// "Afbeeldingen mailen kan pas als het mailen is ingericht." in the request's language.
std::string geen_mailer_tekst();

}  // namespace vz
