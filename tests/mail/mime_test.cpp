/*
 * Tests the building of mail messages from the inside out: header values and encoded words, base64
 * lines, attachment types and names, then whole messages and the .eml draft beside a PDF. Small
 * results are compared with literal text, while values that differ per message, such as the
 * Message-ID and boundary, are matched by pattern. Whole messages are also written to a temporary
 * folder and parsed by Python and mshow, so that the builder is judged by readers that share no
 * code with it.
 */
#include "mail/mime.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "gereedschap.h"
#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/hex.h"
#include "mail_hulp.h"

namespace vz {
namespace {

using test::bestand_lezen;
using test::bijlage_van;
using test::bestand_schrijven;
using test::draaien;
using test::MailMap;

std::string willekeurige_inhoud(std::size_t n) {
    auto b = willekeurige_bytes(n);
    return std::string(b->begin(), b->end());
}

// Every line break is CR LF and the text ends in one.
bool alleen_crlf(const std::string& s) {
    // Checks both directions: a LF needs a CR before it and a CR needs a LF after it. An empty
    // text fails, because it does not end in a line break.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) return false;
    }
    return s.ends_with("\r\n");
}

// Returns the first line of a header's value, or an empty string when the header is absent. The
// first header of a message has no line break before it and is handled by the starts_with case.
// Elsewhere the search includes the line break, so the name cannot match halfway through a line.
std::string kop_van(const std::string& bericht, std::string_view naam) {
    const auto p = bericht.find("\r\n" + std::string(naam) + ": ");
    const auto begin = bericht.starts_with(std::string(naam) + ": ") ? 0 : p + 2;
    // When find gives npos, p + 2 wraps round to 1, so begin alone does not show that the header
    // is missing; p has to be tested as well.
    if (begin != 0 && p == std::string::npos) return {};
    const auto eind = bericht.find("\r\n", begin);
    return bericht.substr(begin + naam.size() + 2, eind - begin - naam.size() - 2);
}

TEST(MimeKop, WaardenEnWoorden) {
    // ASCII stays as it is, however long; line breaks become blanks.
    const std::string lang(300, 'x');
    EXPECT_EQ(mime_kop_waarde(lang), lang);
    // CR and LF each become one blank, so a CR LF pair leaves two.
    EXPECT_EQ(mime_kop_waarde("a\r\nb\nc"), "a  b c");
    EXPECT_EQ(mime_kop_waarde("Café"), "=?utf-8?B?Q2Fmw6k=?=");

    // Long non-ASCII: words of at most 45 bytes, never a split character, folded with CR LF blank.
    std::string s;
    // Each round adds characters of 2, 3 and 1 bytes, 240 bytes in all. That does not fit in one
    // word, and a cut at a fixed byte count could land inside a character.
    for (int i = 0; i < 40; ++i) s += "é€a";
    const std::string w = mime_kop_waarde(s);
    std::string terug;
    std::size_t begin = 0;
    while (true) {
        const auto eind = w.find("\r\n ", begin);
        const std::string woord = w.substr(begin, eind == std::string::npos ? std::string::npos : eind - begin);
        ASSERT_TRUE(woord.starts_with("=?utf-8?B?") && woord.ends_with("?=")) << woord;
        // The prefix takes 10 characters, 45 bytes become 60 in base64 and the suffix takes 2,
        // together 72.
        EXPECT_LE(woord.size(), 72u);
        const auto bytes = base64_decoderen(woord.substr(10, woord.size() - 12));
        ASSERT_TRUE(bytes.has_value());
        EXPECT_LE(bytes->size(), 45u);
        const std::string stuk(bytes->begin(), bytes->end());
        // In UTF-8 a byte of the form 10xxxxxx continues a character, so a word may not begin with
        // one.
        EXPECT_NE(static_cast<unsigned char>(stuk[0]) & 0xC0, 0x80u) << "a word begins inside a character";
        terug += stuk;
        if (eind == std::string::npos) break;
        // Skips the CR, LF and blank of the fold, three characters, to the start of the next word.
        begin = eind + 3;
    }
    EXPECT_EQ(terug, s);
}

TEST(MimeKop, Base64Regels) {
    EXPECT_EQ(base64_regels(""), "");
    // 57 bytes fill exactly one line of 76 characters, and no line break follows the last line.
    // One byte more adds a CR LF and a group of four characters.
    const std::string r57 = base64_regels(std::string(57, 'a'));
    EXPECT_EQ(r57.size(), 76u);
    EXPECT_EQ(r57.find('\r'), std::string::npos);
    const std::string r58 = base64_regels(std::string(58, 'a'));
    EXPECT_EQ(r58.find("\r\n"), 76u);
    EXPECT_EQ(r58.size(), 76u + 2 + 4);
}

TEST(MimeKop, TypeVanNaam) {
    // The type follows from the part after the last dot, whatever its case. An unknown extension,
    // a missing one and a name that ends in a dot all give the general binary type.
    const std::vector<std::pair<std::string, std::string>> gevallen = {
        {"scan.JPG", "image/jpeg"},     {"a.tar.gz", "application/octet-stream"},
        {"factuur.pdf", "application/pdf"}, {"x.Jfif", "image/jpeg"},
        {"logo.png", "image/png"},      {"geen_punt", "application/octet-stream"},
        {"eindigt.", "application/octet-stream"}, {"a.webp", "image/webp"},
        {"", "application/octet-stream"},
    };
    for (const auto& [naam, type] : gevallen) EXPECT_EQ(mime_type_van_naam(naam), type) << naam;
}

TEST(MimeKop, BestandsnaamEnAdres) {
    // In a plain file name a quote and a backslash become underscores, since either would upset
    // the quoted value. A name with other than ASCII characters takes the filename* form, with its
    // UTF-8 bytes and blanks percent-encoded: é becomes %C3%A9.
    EXPECT_EQ(mime_bestandsnaam_param("a\"b\\c.pdf"), "filename=\"a_b_c.pdf\"");
    EXPECT_EQ(mime_bestandsnaam_param("Café 1.pdf"), "filename*=utf-8''Caf%C3%A9%201.pdf");
    // This name holds nothing but quotes, a backslash and blanks. Nothing is left after cleaning,
    // so the bare address is used, as for an empty name.
    EXPECT_EQ(mail_adres_kop(" \"\\ \" ", "a@b.nl"), "a@b.nl");
    EXPECT_EQ(mail_adres_kop("", "a@b.nl"), "a@b.nl");
    // Each quote becomes a blank, which explains the double blanks. A name that needs an encoded
    // word is written without quotes, because inside quotes it would not be decoded.
    EXPECT_EQ(mail_adres_kop("Jan \"J\" Jansen", "a@b.nl"), "\"Jan  J  Jansen\" <a@b.nl>");
    EXPECT_EQ(mail_adres_kop("Café", "a@b.nl"), "=?utf-8?B?Q2Fmw6k=?= <a@b.nl>");
    // A quote in a file name cannot break the Content-Type header's name parameter.
    const std::string deel = mime_bijlagedeel("G", bijlage_van("a\"b.pdf", "x"));
    EXPECT_NE(deel.find("Content-Type: application/pdf; name=\"a_b.pdf\"\r\n"), std::string::npos) << deel;
}

TEST(MimeBericht, KopEnGrenzen) {
    // Two messages from the same sender are built so that their Message-ID and boundary can be
    // shown to differ.
    const std::string a = mail_bericht_opbouwen("\"Bedrijf\" <info@bedrijf.nl>", {"x@y.nl", "z@y.nl"}, "Hallo",
                                                "<p>Regel<br>twee</p>", {});
    const std::string b = mail_bericht_opbouwen("\"Bedrijf\" <info@bedrijf.nl>", {"x@y.nl"}, "Hallo", "<p>x</p>", {});
    EXPECT_TRUE(alleen_crlf(a));
    // Several recipients are folded one to a line, each next line starting with a blank.
    EXPECT_TRUE(a.starts_with("From: \"Bedrijf\" <info@bedrijf.nl>\r\nTo: x@y.nl,\r\n z@y.nl\r\nDate: "));
    // The domain after the @ comes from the sender's address, also when a display name surrounds
    // it.
    const std::regex id(R"(Message-ID: <(\d+)\.([0-9a-f]{16})@bedrijf\.nl>)");
    std::smatch ma, mb;
    ASSERT_TRUE(std::regex_search(a, ma, id));
    ASSERT_TRUE(std::regex_search(b, mb, id));
    EXPECT_NE(ma[2].str(), mb[2].str());
    // The backslash before the last quote is needed: without it the characters )" would end the
    // raw string too early. The first boundary in the message is the outer one, as the check on
    // its closing line shows.
    const std::regex grens(R"(boundary="(----=_VELDORIX_ZEV_[0-9a-f]{24})\")");
    ASSERT_TRUE(std::regex_search(a, ma, grens));
    ASSERT_TRUE(std::regex_search(b, mb, grens));
    EXPECT_NE(ma[1].str(), mb[1].str());
    // Without attachments: the closing alternative boundary, an empty line, the closing mixed one.
    EXPECT_TRUE(a.ends_with("--\r\n\r\n--" + ma[1].str() + "--\r\n"));
    EXPECT_EQ(a.find("Bcc"), std::string::npos);

    // A sender without an @ offers no domain, so the Message-ID falls back to the standard one.
    const std::string zonder_at = mail_bericht_opbouwen("geen adres", {"x@y.nl"}, "", "", {});
    EXPECT_NE(zonder_at.find("@" + std::string(MAIL_STANDAARD_DOMEIN) + ">"), std::string::npos);
    // A name of a single quote cleans to nothing, which leaves a bare address in From. The domain
    // must then be found without angle brackets.
    const std::string kaal = mail_bericht_opbouwen(mail_adres_kop("\"", "p@q.be"), {"x@y.nl"}, "", "", {});
    EXPECT_TRUE(kaal.starts_with("From: p@q.be\r\n"));
    EXPECT_NE(kaal.find("@q.be>\r\n"), std::string::npos);

    // Were the line break kept, "breuk" would start a header line of its own.
    const std::string onderwerp = mail_bericht_opbouwen("a@b.nl", {"x@y.nl"}, "Regel\r\nbreuk", "", {});
    EXPECT_EQ(kop_van(onderwerp, "Subject"), "Regel  breuk");
}

TEST(MimeBericht, PlatteTekstAlleenCrlf) {
    const std::string m = mail_bericht_opbouwen("a@b.nl", {"x@y.nl"}, "s", "een<br>twee", {});
    // Cuts out the plain text part: from the empty line after its headers to the next boundary.
    // The line breaks of the base64 are removed before decoding.
    const auto p = m.find("text/plain");
    const auto begin = m.find("\r\n\r\n", p) + 4;
    const auto eind = m.find("\r\n--", begin);
    std::string b64 = m.substr(begin, eind - begin);
    std::erase(b64, '\r');
    std::erase(b64, '\n');
    const auto t = base64_decoderen(b64);
    ASSERT_TRUE(t.has_value());
    // The decoded text need not end in a line break but alleen_crlf demands one, so it is added
    // for the check.
    EXPECT_TRUE(alleen_crlf(std::string(t->begin(), t->end()) + "\r\n"));
}

// Parses the message with Python's email package and prints what it found as JSON, including every
// defect the parser noted. Attachments come back as name, type and SHA-256. The hash needs bytes,
// which Python gives for parts that are not text; an attachment of a text type would yield a str
// and make the script fail.
constexpr const char* PYTHON_ORAKEL = R"PY(
import sys, json, hashlib, email, email.utils
from email import policy
data = open(sys.argv[1], 'rb').read()
m = email.message_from_bytes(data, policy=policy.default)
defecten = [type(d).__name__ for p in m.walk() for d in p.defects] + [type(d).__name__ for d in m.defects]
uit = {'defecten': defecten, 'subject': str(m['Subject']), 'to': str(m['To']), 'bijlagen': []}
if m['Date'] is not None:
    uit['datum'] = email.utils.parsedate_to_datetime(str(m['Date'])).isoformat()
for p in m.iter_attachments():
    uit['bijlagen'].append([p.get_filename(), p.get_content_type(), hashlib.sha256(p.get_content()).hexdigest()])
body = m.get_body(('plain',))
uit['tekst'] = body.get_content()
uit['html'] = m.get_body(('html',)).get_content()
print(json.dumps(uit))
)PY";

TEST(MimeBericht, PythonEnMshowLezenHetTerug) {
    VZ_VEREIST(test::python_module_aanwezig("email"), "python3");
    MailMap map;
    // The names cover a blank with an extra dot, characters outside ASCII, and a file without
    // content. The 58 bytes are one more than a base64 line holds.
    const std::vector<MailBijlage> bijlagen = {
        bijlage_van("Pakbon 12.3.pdf", willekeurige_inhoud(100000)),
        bijlage_van("Été €.png", willekeurige_inhoud(58)),
        bijlage_van("leeg.txt", ""),
    };
    // The second subject is longer than the 45 bytes of one encoded word, so Python has to join
    // several words again.
    const std::vector<std::string> onderwerpen = {"Factuur 2026-001", "Café, crème brûlée en ĳs: " + std::string(60, 'x')};
    for (const auto& onderwerp : onderwerpen) {
        for (const bool met_bijlagen : {false, true}) {
            // The conditional makes a temporary vector, which the const reference keeps alive
            // until the end of the loop body.
            const auto& lijst = met_bijlagen ? bijlagen : std::vector<MailBijlage>{};
            const std::string bericht = mail_bericht_opbouwen(mail_adres_kop("Bedrijf é", "info@bedrijf.nl"),
                                                              {"x@y.nl", "z@y.nl"}, onderwerp,
                                                              "<p>Hallo <b>daar</b></p><p>Tweede</p>", lijst);
            ASSERT_TRUE(alleen_crlf(bericht));
            const auto pad = map.pad / "bericht.eml";
            bestand_schrijven(pad, bericht);
            bestand_schrijven(map.pad / "orakel.py", PYTHON_ORAKEL);
            int status = 0;
            const std::string uit =
                draaien({"/usr/bin/python3", (map.pad / "orakel.py").string(), pad.string()}, "", status);
            ASSERT_EQ(status, 0) << uit;
            const auto j = nlohmann::json::parse(uit);
            EXPECT_TRUE(j["defecten"].empty()) << j.dump();
            EXPECT_EQ(j["subject"], onderwerp);
            // The folded To header must read back as one line with both addresses.
            EXPECT_EQ(j["to"], "x@y.nl, z@y.nl");
            EXPECT_TRUE(j.contains("datum"));
            // The plain text has lost the tags around "daar", while the HTML part still has them.
            EXPECT_NE(j["tekst"].get<std::string>().find("Hallo daar"), std::string::npos) << j["tekst"];
            EXPECT_NE(j["html"].get<std::string>().find("<b>daar</b>"), std::string::npos);
            ASSERT_EQ(j["bijlagen"].size(), lijst.size());
            for (std::size_t i = 0; i < lijst.size(); ++i) {
                EXPECT_EQ(j["bijlagen"][i][0], lijst[i].naam);
                EXPECT_EQ(j["bijlagen"][i][1], mime_type_van_naam(lijst[i].naam));
                EXPECT_EQ(j["bijlagen"][i][2], hex_kleine_letters(sha256(lijst[i].bytes)));
            }
        }
    }

    VZ_PROGRAMMA_VEREIST("mshow");
    const std::string bericht = mail_bericht_opbouwen("a@b.nl", {"x@y.nl"}, "Café", "<p>x</p>", bijlagen);
    const auto uitpak = map.pad / "uit";
    std::filesystem::create_directory(uitpak);
    bestand_schrijven(uitpak / "bericht", bericht);
    int status = 0;
    // mshow -x writes the attachments into the current folder. draaien starts programs without a
    // shell, so sh is named here to do the cd first. The && makes the status fail if any of the
    // steps does.
    const std::string lijst =
        draaien({"/bin/sh", "-c", "cd '" + uitpak.string() + "' && mshow -t ./bericht && mshow -x ./bericht"}, "", status);
    ASSERT_EQ(status, 0) << lijst;
    for (const auto& b : bijlagen) {
        // The empty attachment is left to the Python check, which compares its hash too.
        if (b.bytes.empty()) continue;
        EXPECT_EQ(hex_kleine_letters(sha256(bestand_lezen(uitpak / b.naam))), hex_kleine_letters(sha256(b.bytes)))
            << b.naam << "\n" << lijst;
    }
}

TEST(Eml, DraftNaastDePdf) {
    MailMap map;
    const auto pdf = map.pad / "Pakbon 12.3.pdf";
    const std::string pdf_inhoud = "%PDF-1.4\n" + willekeurige_inhoud(3000);
    bestand_schrijven(pdf, pdf_inhoud);
    // The recipients are one text here, and it goes into the To header unchanged, semicolon
    // included.
    const auto pad = eml_maken(pdf.string(), "x@y.nl; z@y.nl", "Pakbon", "<p>Zie bijlage</p>", {bijlage_van("extra.png", "png")});
    ASSERT_TRUE(pad.has_value()) << pad.error();
    // The last extension alone is replaced; the dot in "12.3" stays.
    EXPECT_EQ(*pad, (map.pad / "Pakbon 12.3.eml").string());
    const std::string eml = bestand_lezen(*pad);
    EXPECT_TRUE(eml.starts_with("X-Unsent: 1\r\nTo: x@y.nl; z@y.nl\r\nSubject: Pakbon\r\n"));
    // The draft carries no sender, date or Message-ID, unlike the messages built for sending.
    for (const char* kop : {"\r\nFrom:", "\r\nDate:", "\r\nMessage-ID:"}) EXPECT_EQ(eml.find(kop), std::string::npos);
    const auto eerste = eml.find("filename=\"Pakbon 12.3.pdf\"");
    const auto tweede = eml.find("filename=\"extra.png\"");
    ASSERT_NE(eerste, std::string::npos);
    // The PDF itself comes first, then the extra attachments.
    EXPECT_LT(eerste, tweede);
    // The first 200 characters span two full lines and part of a third, so this checks the line
    // breaks as well as the content.
    EXPECT_NE(eml.find(base64_regels(pdf_inhoud).substr(0, 200)), std::string::npos);

    // A PDF that cannot be read gives an error that names the step, and no draft is left behind.
    const auto fout = eml_maken((map.pad / "weg.pdf").string(), "x@y.nl", "s", "", {});
    ASSERT_FALSE(fout.has_value());
    EXPECT_TRUE(fout.error().starts_with("PDF lezen: ")) << fout.error();
    EXPECT_FALSE(std::filesystem::exists(map.pad / "weg.eml"));
}

}  // namespace
}  // namespace vz
