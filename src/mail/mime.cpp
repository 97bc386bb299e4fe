/*
 * Builds the text of a mail as nested MIME parts. mail_bericht_opbouwen and eml_bericht_opbouwen
 * each make their own head lines and hand them to mime_body_opbouwen, which adds the subject, the
 * plain and HTML forms of the body and the attachments. Bodies and attachments go in as base64, so
 * line length and non-ASCII bytes need no further care there. The size sums only reserve memory
 * and never limit the output. eml_maken alone touches the disk: it reads the PDF and puts the
 * draft beside it.
 */
#include "mail/mime.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kern/base64.h"
#include "kern/crypto.h"
#include "kern/rijk.h"
#include "kern/utf8.h"
#include "platform/bestanden.h"
#include "platform/schrijven.h"

namespace vz {

namespace {

constexpr std::string_view CRLF = "\r\n";
// Must stay a multiple of 3: then only the last line can end in "=" padding, and the lines
// together equal the base64 of the whole.
constexpr std::size_t REGEL_BYTES = 57;  // 57 bytes give one base64 line of 76 characters

// The view points into the attachment's own bytes, so the attachment must outlive it.
std::string_view inhoud_van(const MailBijlage& b) {
    return {reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size()};
}

bool is_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Appends the base64 lines of `bytes` to `uit`, no line end after the last line. Encoded a
// line at a time so a large attachment is never held twice in base64.
void regels_toevoegen(std::string& uit, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += REGEL_BYTES) {
        // The line break goes before each line but the first, which leaves the last line open;
        // empty input appends nothing.
        if (i) uit += CRLF;
        uit += base64_coderen(bytes.substr(i, REGEL_BYTES));
    }
}

// Upper bound for what regels_toevoegen appends, counting a line end for the last line too. For 58
// bytes: 80 characters and 2 line ends give 84, while 82 are written.
std::size_t regels_lengte(std::size_t n) {
    const std::size_t regels = (n + REGEL_BYTES - 1) / REGEL_BYTES;
    return (n + 2) / 3 * 4 + regels * 2;
}

// Encoded words of at most 45 UTF-8 bytes each; a character is never split.
std::string woorden_coderen(std::string_view s) {
    std::string uit;
    std::size_t begin = 0, i = 0;
    while (i < s.size()) {
        std::size_t volgende = i;
        utf8_volgende(s, volgende);
        // The character that would pass 45 bytes opens the next word. With 23 two-byte characters
        // the 23rd would make 46, so the words hold 44 and 2 bytes. 45 bytes give 60 base64
        // characters, 72 with the frame, within the 75 allowed for an encoded word.
        if (volgende - begin > 45) {
            // A reader drops the white space between neighbouring encoded words, so the fold adds
            // no blank to the text.
            if (!uit.empty()) uit += "\r\n ";
            uit += mime_kop_coderen(s.substr(begin, i - begin));
            begin = i;
        }
        i = volgende;
    }
    // Writes what is left after the last cut. Empty input still gives one encoded word, with
    // nothing in it.
    if (begin < s.size() || uit.empty()) {
        if (!uit.empty()) uit += "\r\n ";
        uit += mime_kop_coderen(s.substr(begin));
    }
    return uit;
}

// The parts' content is base64, which has neither "-" nor "_", so it cannot contain a line that
// looks like one of these boundaries.
std::string grens_maken(std::string_view voorvoegsel) { return std::string(voorvoegsel) + willekeur(12); }

// "Fri, 5 Dec 2026 14:03:09 +0100" for the local time of `t`.
std::string rfc2822_datum(std::time_t t) {
    // Fixed English names, because the date header needs them whatever locale the program runs in.
    static constexpr const char* dagen[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* maanden[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    const long verschil = tm.tm_gmtoff / 60;
    // The sign is printed apart, since / and % on a negative number would put a minus in both
    // fields. An offset of -12600 seconds is -210 minutes and prints as "-0330".
    const long absoluut = verschil < 0 ? -verschil : verschil;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", dagen[tm.tm_wday], tm.tm_mday,
                  maanden[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, verschil < 0 ? '-' : '+',
                  absoluut / 60, absoluut % 60);
    return buf;
}

std::string message_id_domein(std::string_view afzender) {
    const auto at = afzender.rfind('@');
    if (at == std::string_view::npos) return std::string(MAIL_STANDAARD_DOMEIN);
    std::string_view d = afzender.substr(at + 1);
    while (!d.empty() && d.back() == '>') d.remove_suffix(1);
    return std::string(d);
}

std::string procent_coderen(std::string_view s) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uit;
    uit.reserve(s.size() * 3);
    // Works on bytes, not characters: "é" becomes "%C3%A9" and a blank "%20". The unsigned type
    // keeps b >> 4 within 0 to 15 for bytes from 0x80 up.
    for (unsigned char b : s) {
        const bool blijft = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                            b == '.' || b == '_';
        if (blijft) {
            uit += static_cast<char>(b);
        } else {
            uit += '%';
            uit += hex[b >> 4];
            uit += hex[b & 15];
        }
    }
    return uit;
}

// Begins with its own delimiter line and ends with CR LF, so parts can follow each other directly.
// The closing delimiter is left to the caller.
void bijlagedeel_toevoegen(std::string& uit, std::string_view grens, const MailBijlage& b) {
    uit += "--";
    uit += grens;
    uit += CRLF;
    uit += "Content-Type: " + mime_type_van_naam(b.naam) + "; name=\"" +
           mime_kop_waarde(aanhalingstekens_vervangen(b.naam)) + "\"\r\n";
    uit += "Content-Disposition: attachment; " + mime_bestandsnaam_param(b.naam) + "\r\n";
    uit += "Content-Transfer-Encoding: base64\r\n\r\n";
    regels_toevoegen(uit, inhoud_van(b));
    uit += CRLF;
}

}  // namespace

// Replaces instead of escaping, so the result needs no unescaping: a"b.pdf becomes a_b.pdf. The
// text is rebuilt character by character, with utf8_volgende moving `i` on.
std::string aanhalingstekens_vervangen(std::string_view s) {
    std::string uit;
    uit.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = utf8_volgende(s, i);
        utf8_toevoegen(uit, c == '"' || c == '\\' ? U'_' : c);
    }
    return uit;
}

// Does no splitting: the caller keeps the piece short and cuts it between characters, as
// woorden_coderen does.
std::string mime_kop_coderen(std::string_view stuk) { return "=?utf-8?B?" + base64_coderen(stuk) + "?="; }

std::string mime_kop_waarde(std::string_view tekst) {
    std::string s(tekst);
    // Comes before the ASCII test, because an ASCII value is returned as it is and a line break
    // left in it would start a new header line. A CR LF pair becomes two blanks.
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    if (is_ascii(s)) return s;
    return woorden_coderen(s);
}

std::string base64_regels(std::string_view bytes) {
    std::string uit;
    uit.reserve(regels_lengte(bytes.size()));
    regels_toevoegen(uit, bytes);
    return uit;
}

std::string mime_type_van_naam(std::string_view naam) {
    const auto punt = naam.rfind('.');
    if (punt == std::string_view::npos) return "application/octet-stream";
    std::string ext(naam.substr(punt + 1));
    // Lower-cased by hand for ASCII only, so the locale has no say: "foto.JPG" gives image/jpeg. A
    // name without a dot or with an extension not listed here gets the general binary type.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "pdf") return "application/pdf";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg" || ext == "jfif") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "webp") return "image/webp";
    if (ext == "bmp") return "image/bmp";
    return "application/octet-stream";
}

std::string mime_bestandsnaam_param(std::string_view naam) {
    const std::string schoon = aanhalingstekens_vervangen(naam);
    if (is_ascii(schoon)) return "filename=\"" + schoon + "\"";
    return "filename*=utf-8''" + procent_coderen(schoon);
}

// Quotes, backslashes and line breaks become blanks before the trimming, so a name made up of only
// those counts as no name and gives the bare address.
std::string mail_adres_kop(std::string_view naam, std::string_view adres) {
    std::string n(naam);
    for (char& c : n)
        if (c == '"' || c == '\\' || c == '\r' || c == '\n') c = ' ';
    const std::string_view kern = witruimte_bijknippen(n);
    if (kern.empty()) return std::string(adres);
    if (is_ascii(kern)) return "\"" + std::string(kern) + "\" <" + std::string(adres) + ">";
    return woorden_coderen(kern) + " <" + std::string(adres) + ">";
}

std::string mail_html_document(std::string_view html) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>ul, ol { margin: 4px 0; padding-left: 22px; "
           "}</style></head><body><div style=\"font-family: Arial, Helvetica, sans-serif; font-size: 14px; "
           "line-height: 1.45\">" +
           rijk_schoon(html) + "</div></body></html>";
}

// The 512 bytes are room for the delimiter and header lines; a longer name just makes the string
// grow.
std::string mime_bijlagedeel(std::string_view grens, const MailBijlage& bijlage) {
    std::string uit;
    uit.reserve(regels_lengte(bijlage.bytes.size()) + 512);
    bijlagedeel_toevoegen(uit, grens, bijlage);
    return uit;
}

// The closing delimiter is not included; the caller adds it after the last part.
std::string bijlagedelen_samenvoegen(const std::vector<MailBijlage>& bijlagen, std::string_view grens) {
    std::string uit;
    for (const auto& b : bijlagen) bijlagedeel_toevoegen(uit, grens, b);
    return uit;
}

// The outer multipart/mixed holds a multipart/alternative with the two texts, then the
// attachments. The plain text comes before the HTML because readers show the last alternative they
// can handle.
std::string mime_body_opbouwen(std::string_view kop, std::string_view onderwerp, std::string_view body,
                               const std::vector<MailBijlage>& bijlagen) {
    // The nested levels need different boundaries: with a shared one, the end of the alternatives
    // would also end the whole message.
    const std::string gemengd = grens_maken("----=_VELDORIX_ZEV_");
    const std::string alternatief = grens_maken("----=_VELDORIX_ZEV_ALT_");

    // Every line break of the plain text becomes CR LF.
    std::string tekst;
    {
        const std::string ruw = rijk_naar_tekst(body);
        tekst.reserve(ruw.size() + ruw.size() / 16);
        for (std::size_t i = 0; i < ruw.size(); ++i) {
            // Drops the CR of a pair, as the LF that follows gets its own: "a\r\nb\nc" becomes
            // "a\r\nb\r\nc" without doubling. A CR on its own stays.
            if (ruw[i] == '\r' && i + 1 < ruw.size() && ruw[i + 1] == '\n') continue;
            if (ruw[i] == '\n') tekst += '\r';
            tekst += ruw[i];
        }
    }
    const std::string html = mail_html_document(body);

    std::size_t grootte = kop.size() + onderwerp.size() * 2 + regels_lengte(tekst.size()) +
                          regels_lengte(html.size()) + 1024;
    // A name appears twice in its part, and percent-encoding can triple each byte, hence the
    // factor 6.
    for (const auto& b : bijlagen) grootte += regels_lengte(b.bytes.size()) + b.naam.size() * 6 + 512;

    std::string uit;
    uit.reserve(grootte);
    // An empty head is skipped, since a line end here would be a blank line and close the headers
    // before the subject.
    if (!kop.empty()) {
        uit += kop;
        if (!kop.ends_with(CRLF)) uit += CRLF;
    }
    uit += "Subject: " + mime_kop_waarde(onderwerp) + "\r\n";
    uit += "MIME-Version: 1.0\r\nX-Mailer: VELDORIX ZEV\r\n";
    uit += "Content-Type: multipart/mixed; boundary=\"" + gemengd + "\"\r\n\r\n";
    uit += "--" + gemengd + "\r\n";
    uit += "Content-Type: multipart/alternative; boundary=\"" + alternatief + "\"\r\n\r\n";
    uit += "--" + alternatief + "\r\n";
    uit += "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    regels_toevoegen(uit, tekst);
    // regels_toevoegen leaves its last line open, and a delimiter counts only at the start of a
    // line.
    uit += CRLF;
    uit += "--" + alternatief + "\r\n";
    uit += "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    regels_toevoegen(uit, html);
    uit += CRLF;
    // Must come before the attachments, or they would count as further forms of the text instead
    // of files beside it.
    uit += "--" + alternatief + "--\r\n\r\n";
    for (const auto& b : bijlagen) bijlagedeel_toevoegen(uit, gemengd, b);
    uit += "--" + gemengd + "--\r\n";
    return uit;
}

// Takes no blind-copy list, so such recipients never show in the message. The From value goes in
// unchanged and must already be a finished header value, such as mail_adres_kop gives.
std::string mail_bericht_opbouwen(std::string_view afzender_kop, const std::vector<std::string>& aan,
                                  std::string_view onderwerp, std::string_view body,
                                  const std::vector<MailBijlage>& bijlagen) {
    const std::string domein = message_id_domein(afzender_kop);
    const auto nu = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nu.time_since_epoch()).count();
    std::string kop = "From: " + std::string(afzender_kop) + "\r\nTo: ";
    for (std::size_t i = 0; i < aan.size(); ++i) {
        // Folds the list with one address per line; the leading blank marks each further line as
        // part of To.
        if (i) kop += ",\r\n ";
        kop += aan[i];
    }
    kop += "\r\nDate: " + rfc2822_datum(std::chrono::system_clock::to_time_t(nu)) + "\r\n";
    // The milliseconds come from the same instant as the Date; the random part keeps two mails of
    // the same millisecond apart.
    kop += "Message-ID: <" + std::to_string(ms) + "." + willekeur(8) + "@" + domein + ">\r\n";
    return mime_body_opbouwen(kop, onderwerp, body, bijlagen);
}

// Here `aan` is one text that is encoded as a whole when it is not ASCII, unlike the address list
// of mail_bericht_opbouwen.
std::string eml_bericht_opbouwen(std::string_view aan, std::string_view onderwerp, std::string_view body,
                                 const std::vector<MailBijlage>& bijlagen) {
    return mime_body_opbouwen("X-Unsent: 1\r\nTo: " + mime_kop_waarde(aan) + "\r\n", onderwerp, body, bijlagen);
}

Uitkomst<std::string> eml_maken(const std::string& pdf_pad, std::string_view aan, std::string_view onderwerp,
                                std::string_view body, const std::vector<MailBijlage>& bijlagen) {
    const std::filesystem::path pdf(pdf_pad);
    MailBijlage eerste;
    eerste.naam = pdf.filename().string();
    // A path that ends in a slash has no file name, and the attachment still needs one.
    if (eerste.naam.empty()) eerste.naam = "document.pdf";
    {
        // Cleared so that an older error is not reported for this file; when the stream fails
        // without setting errno, ENOENT stands in.
        errno = 0;
        std::ifstream in(pdf, std::ios::binary);
        if (!in) return fout("PDF lezen: " + systeemfout_tekst(errno ? errno : ENOENT));
        eerste.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return fout("PDF lezen: " + systeemfout_tekst(errno ? errno : EIO));
    }
    std::vector<MailBijlage> alle;
    alle.reserve(bijlagen.size() + 1);
    alle.push_back(std::move(eerste));
    alle.insert(alle.end(), bijlagen.begin(), bijlagen.end());

    std::filesystem::path eml = pdf;
    eml.replace_extension("eml");
    // Replaces an older draft of the same name in one step, so a reader does not meet half a file.
    // The result is 0 or a system error number, which goes into the message.
    const int f = atomisch_vervangen(eml, eml_bericht_opbouwen(aan, onderwerp, body, alle), 0644);
    if (f != 0) return fout("E-mail klaarzetten: " + systeemfout_tekst(f));
    return eml.string();
}

}  // namespace vz
