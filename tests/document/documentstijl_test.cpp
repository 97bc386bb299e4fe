// The stylesheet the built-in documents share: filling it in gives each built-in document its
// whole text, byte for byte the text it had before its shared rules moved into one file; the
// filling itself is tried on made-up sources.
#include "document/documentstijl.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "betalingen/herinnerteksten.h"
#include "document/ingebouwd.h"
#include "kern/crypto.h"
#include "kern/hex.h"

using namespace vz;

namespace {

std::string sha256_hex(std::string_view t) {
    return hex_kleine_letters(sha256({reinterpret_cast<const std::uint8_t*>(t.data()), t.size()}));
}

// The SHA-256 of each document's text as it stood when each built-in source still held all of
// its own rules. A change to a document's look changes its figure here on purpose.
const std::pair<const char*, const char*> kTeksten[] = {
    {"zev", "e209225d352c4cc3c5a3af73bb6d82c5bf6311ea115426c254e919f755a4cccd"},
    {"klassiek", "efb65d7f8142d337bd95125affcd200f28a561e26d5881d3b5c6e993daec9678"},
    {"strak", "1f94b0ce6dd8703f94997a08ca9dac0d53a6f5c15bd9e2736182d8ea3695117e"},
    {"blok", "dd2acfd0c7c82b7dfa7ef1a3792ac4e826b6b2978018a38b0397f7ea6d813da9"},
    {"elegant", "e737b5e8bce4b46baab347898d7acf7d8e45d668aa3bbe655f448e9e727557c4"},
    {"compact", "440732c84cbd0f390c73e018ce447bb33b7aeb6547efe3d14b627ec23e0430ea"},
};

}  // namespace

TEST(Documentstijl, IngebouwdeDocumentenBlijvenDezelfdeTekst) {
    for (const auto& [id, hash] : kTeksten) {
        const std::string_view html = ingebouwd_sjabloon(id).html;
        EXPECT_EQ(sha256_hex(html), hash) << id;
        EXPECT_EQ(html.find("/*@ "), std::string_view::npos) << id;
    }
    const std::string& brief = herinnerbrief_sjabloon();
    EXPECT_EQ(brief.size(), 7599u);
    EXPECT_EQ(sha256_hex(brief), "f73360db3492849a88dd66e2ebb35fbda36c8a3269782acb3be5a8959a14d625");
    EXPECT_EQ(brief.find("/*@ "), std::string::npos);
    EXPECT_EQ(&brief, &herinnerbrief_sjabloon());  // filled in once
}

TEST(Documentstijl, DelenInvullen) {
    const auto delen = documentstijl_delen();
    EXPECT_EQ(delen, (std::vector<std::string>{"accentkleuren", "paginanummer", "drukkleuren", "stroom", "regelkolommen",
                                               "betaalstatus", "pillen", "qr", "voorwaarden", "betalen-en-slot",
                                               "paginavoet"}));
    const std::string qr =
        ".qr { width: 24mm; height: 24mm; flex: none; }\n"
        ".qr svg { display: block; width: 100%; height: 100%; }\n"
        ".url { overflow-wrap: anywhere; word-break: break-all; color: var(--grijs); }\n";
    const std::pair<std::string, std::string> gevallen[] = {
        {"", ""},
        {"a {}\n/*@ qr */\nb {}", "a {}\n" + qr + "b {}"},
        {"  /*@ qr */  \n", qr},                                   // white space around the line
        {"/*@ qr */", qr},                                          // the last line, without its end
        {"/*@ qr */ a {}\n", "/*@ qr */ a {}\n"},                   // more on the line: no part
        {"/*@ onbekend */\n", "/*@ onbekend */\n"},                 // no such part
        {"/* deel: qr */\n", "/* deel: qr */\n"},                   // a definition is no reference
        {"/*@  */\n/*@*/\n", "/*@  */\n/*@*/\n"},
    };
    for (const auto& [bron, verwacht] : gevallen) EXPECT_EQ(documentstijl_invullen(bron), verwacht) << bron;
    // A part that names other parts has them filled in too.
    const std::string slot = documentstijl_invullen("/*@ betalen-en-slot */\n");
    EXPECT_NE(slot.find(qr), std::string::npos);
    EXPECT_NE(slot.find(".voorwaarden ul, .voorwaarden ol"), std::string::npos);
    EXPECT_EQ(slot.find("/*@"), std::string::npos);
}
