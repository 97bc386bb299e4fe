// How a CAMT entry becomes a booking. Elements are matched by local name in any namespace, so
// every message version reads alike; paths go from child to child below `Ntry`, with T the
// entry's first `NtryDtls`/`TxDtls`:
//
//   Referentie    `NtryRef` (6 characters or more), else `AcctSvcrRef`, else
//                 T/`Refs`/`AcctSvcrRef`, else the statement's `Id`, "-" and the entry's place
//                 in the statement (1, 2 ...); none: the entry is skipped
//   Rekening      the statement's `Acct`/`Id`/`IBAN`, else `Acct`/`Id`/`Othr`/`Id`
//   Datum         `BookgDt`/`Dt` (or `DtTm` when there is no `Dt`), else the same of `ValDt`;
//                 the written day, a time and its offset are dropped unconverted
//   Bedrag        `Amt` (a "," read as "."), negated when `CdtDbtInd` is DBIT, rounded
//                 to cents from its decimal text
//   Valuta        `Amt`'s attribute `Ccy`, "EUR" when none
//   Naam          T/`RltdPties`/`Cdtr` (debit) or `Dbtr` (credit): the first `Nm` below it,
//                 else `UltmtCdtr`/`UltmtDbtr`/`Nm`; when name and account are both empty, the
//                 other role's party, unless its account is the statement's own
//   Iban          T/`RltdPties`/`CdtrAcct` or `DbtrAcct`, as the statement's account
//   Bic           T/`RltdAgts`/`CdtrAgt` or `DbtrAgt`/`FinInstnId`/`BIC`, else `BICFI`
//   Omschrijving  every T's first `RmtInf`: its `Ustrd` texts, then `Strd`/`CdtrRefInf`/`Ref`,
//                 a piece equal to the one before it left out; none: T/`AddtlTxInf`, else
//                 `AddtlNtryInf`
//
// An entry whose `Sts` (or `Sts`/`Cd`) is there and not BOOK, whose amount is no number or
// which has no date is skipped and counted. One entry is one booking with its own total,
// however many transactions it holds.
#include "bank/camt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <unordered_set>

#include <pugixml.hpp>

#include "bank/bank.h"
#include "betalingen/datum.h"
#include "betalingen/geld.h"
#include "kern/base64.h"
#include "kern/cp1252.h"
#include "kern/geheugen.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "uitwissel/tekens.h"
#include "uitwissel/xmlnamen.h"
#include "uitwissel/ziplees.h"

namespace vz {

namespace {

constexpr Drietal GEEN_BESTAND{"Geen bestand gekozen.", "No file chosen.", "Keine Datei ausgewählt."};
constexpr Drietal TE_GROOT{"{n} is te groot.", "{n} is too large.", "{n} ist zu groß."};
constexpr Drietal ZIP_BESCHADIGD{"Het zip-bestand is beschadigd.", "The zip file is damaged.",
                                 "Die ZIP-Datei ist beschädigt."};
constexpr Drietal ZIP_TE_GROOT{"Het zip-bestand is te groot.", "The zip file is too large.",
                               "Die ZIP-Datei ist zu groß."};
constexpr Drietal ZIP_METHODE{"{n} in het zip-bestand gebruikt een onbekende compressie.",
                              "{n} in the zip file uses an unknown compression.",
                              "{n} in der ZIP-Datei verwendet eine unbekannte Komprimierung."};
constexpr Drietal ZIP_GEEN_XML{"er zit geen XML-bestand in.", "it contains no XML file.",
                               "sie enthält keine XML-Datei."};
constexpr Drietal GEEN_CAMT{"Dit is geen CAMT-bestand van de bank (camt.052, camt.053 of camt.054).",
                            "This is not a CAMT file from the bank (camt.052, camt.053 or camt.054).",
                            "Dies ist keine CAMT-Datei der Bank (camt.052, camt.053 oder camt.054)."};

constexpr std::uint64_t ZIP_MAX_XML = 314'572'800;

// ---- XML by local name ---------------------------------------------------------------------

using xmlnaam::is;
using xmlnaam::lokaal;

pugi::xml_node camt_kind(pugi::xml_node n, std::string_view naam) { return xmlnaam::kind(n, naam); }

template <class... Namen>
pugi::xml_node pad(pugi::xml_node n, Namen... namen) {
    ((n = camt_kind(n, namen)), ...);
    return n;
}

// The character data that forms an element's first child; nothing otherwise. The parser keeps
// such text inside the element (parse_embed_pcdata), which halves the tree of a statement.
std::string_view tekst_van(pugi::xml_node n) {
    if (!n) return {};
    if (*n.value()) return n.value();
    pugi::xml_node k = n.first_child();
    if (k.type() == pugi::node_pcdata || k.type() == pugi::node_cdata) return k.value();
    return {};
}

std::string_view bijgeknipt(pugi::xml_node n) { return witruimte_bijknippen(tekst_van(n)); }

bool ascii_gelijk(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto klein = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return klein(x) == klein(y);
           });
}

// ---- the fields ------------------------------------------------------------------------------

std::string camt_rekening(pugi::xml_node a) {
    pugi::xml_node id = camt_kind(a, "Id");
    if (!id) return {};
    std::string_view s = bijgeknipt(camt_kind(id, "IBAN"));
    if (s.empty()) s = bijgeknipt(pad(id, "Othr", "Id"));
    return iban_normaliseren(s);
}

std::optional<std::string> camt_datum(pugi::xml_node d) {
    if (!d) return std::nullopt;
    pugi::xml_node dt = camt_kind(d, "Dt");
    if (!dt) dt = camt_kind(d, "DtTm");
    std::string_view s = bijgeknipt(dt);
    if (s.size() < 10) return std::nullopt;
    s = s.substr(0, 10);
    if (!iso_datum_geldig(s)) return std::nullopt;
    return std::string(s);
}

struct Partij {
    std::string naam, iban, bic;
};

Partij camt_tegenpartij(pugi::xml_node t, std::string_view rol) {
    Partij p;
    if (!t) return p;
    const std::string r(rol);
    pugi::xml_node partijen = camt_kind(t, "RltdPties");
    p.naam = bijgeknipt(xmlnaam::eerste(camt_kind(partijen, r), "Nm"));
    if (p.naam.empty()) p.naam = bijgeknipt(pad(partijen, "Ultmt" + r, "Nm"));
    p.iban = camt_rekening(camt_kind(partijen, r + "Acct"));
    pugi::xml_node instelling = pad(t, "RltdAgts", r + "Agt", "FinInstnId");
    pugi::xml_node bic = camt_kind(instelling, "BIC");
    if (!bic) bic = camt_kind(instelling, "BICFI");
    p.bic = bijgeknipt(bic);
    return p;
}

std::vector<std::string> camt_mededelingen(const std::vector<pugi::xml_node>& details) {
    std::vector<std::string> stukken;
    auto erbij = [&](std::string_view s) {
        if (!s.empty() && (stukken.empty() || stukken.back() != s)) stukken.emplace_back(s);
    };
    for (pugi::xml_node t : details) {
        pugi::xml_node rmt = camt_kind(t, "RmtInf");
        if (!rmt) continue;
        for (pugi::xml_node k = rmt.first_child(); k; k = k.next_sibling())
            if (is(k, "Ustrd")) erbij(bijgeknipt(k));
        for (pugi::xml_node k = rmt.first_child(); k; k = k.next_sibling())
            if (is(k, "Strd")) erbij(bijgeknipt(pad(k, "CdtrRefInf", "Ref")));
    }
    return stukken;
}

// The amount's text as a decimal number: optional sign, digits with an optional fraction,
// an optional exponent. Infinite and not-a-number spellings are no numbers.
std::optional<double> bedrag_lezen(std::string_view s) {
    std::string t(s);
    std::replace(t.begin(), t.end(), ',', '.');
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t cijfers_begin = i;
    auto cijfers = [&] {
        const std::size_t b = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i - b;
    };
    std::size_t n = cijfers();
    if (i < t.size() && t[i] == '.') {
        ++i;
        n += cijfers();
    }
    if (n == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (cijfers() == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    double v = 0;
    const char* begin = t.data() + cijfers_begin;
    auto r = std::from_chars(begin, t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return t[0] == '-' ? -v : v;
}

struct Afschrift {
    std::string rekening;
    std::string id;
};

// One entry as a booking; nothing when it is to be skipped.
std::optional<BankTransactie> post_lezen(pugi::xml_node ntry, const Afschrift& af, std::int64_t volgnummer) {
    if (pugi::xml_node sts = camt_kind(ntry, "Sts")) {
        pugi::xml_node cd = camt_kind(sts, "Cd");
        std::string_view status = bijgeknipt(cd ? cd : sts);
        if (!status.empty() && !ascii_gelijk(status, "BOOK")) return std::nullopt;
    }
    pugi::xml_node amt = camt_kind(ntry, "Amt");
    auto bedrag = bedrag_lezen(bijgeknipt(amt));
    if (!amt || !bedrag) return std::nullopt;
    const bool debet = ascii_gelijk(bijgeknipt(camt_kind(ntry, "CdtDbtInd")), "DBIT");
    if (debet) *bedrag = -*bedrag;

    const std::string_view valuta = xmlnaam::attr(amt, "Ccy").value();

    auto datum = camt_datum(camt_kind(ntry, "BookgDt"));
    if (!datum) datum = camt_datum(camt_kind(ntry, "ValDt"));
    if (!datum) return std::nullopt;

    std::vector<pugi::xml_node> details;
    for (pugi::xml_node d = ntry.first_child(); d; d = d.next_sibling())
        if (is(d, "NtryDtls"))
            for (pugi::xml_node t = d.first_child(); t; t = t.next_sibling())
                if (is(t, "TxDtls")) details.push_back(t);
    const pugi::xml_node eerste = details.empty() ? pugi::xml_node() : details.front();

    std::string referentie;
    if (std::string_view r = bijgeknipt(camt_kind(ntry, "NtryRef")); tekens_tellen(r) >= 6)
        referentie = r;
    else if (std::string_view a = bijgeknipt(camt_kind(ntry, "AcctSvcrRef")); !a.empty())
        referentie = a;
    else if (std::string_view t = bijgeknipt(pad(eerste, "Refs", "AcctSvcrRef")); !t.empty())
        referentie = t;
    else if (!af.id.empty())
        referentie = af.id + "-" + std::to_string(volgnummer);
    referentie = camt_inkorten(referentie, 120);
    if (referentie.empty()) return std::nullopt;

    Partij partij = camt_tegenpartij(eerste, debet ? "Cdtr" : "Dbtr");
    if (partij.naam.empty() && partij.iban.empty()) {
        Partij ander = camt_tegenpartij(eerste, debet ? "Dbtr" : "Cdtr");
        if (ander.iban != af.rekening) partij = std::move(ander);
    }

    std::string omschrijving;
    for (const std::string& s : camt_mededelingen(details)) {
        if (!omschrijving.empty()) omschrijving += ' ';
        omschrijving += s;
    }
    if (omschrijving.empty()) omschrijving = bijgeknipt(camt_kind(eerste, "AddtlTxInf"));
    if (omschrijving.empty()) omschrijving = bijgeknipt(camt_kind(ntry, "AddtlNtryInf"));

    BankTransactie b;
    b.referentie = std::move(referentie);
    b.rekening = camt_inkorten(af.rekening, 40);
    b.datum = std::move(*datum);
    b.bedrag = decimaal_afronden(*bedrag, 2);
    b.valuta = camt_inkorten(valuta_of_eur(valuta), 8);
    b.naam = camt_inkorten(partij.naam, 140);
    b.iban = camt_inkorten(partij.iban, 40);
    b.bic = camt_inkorten(partij.bic, 15);
    b.omschrijving = camt_inkorten(omschrijving, 1024);
    return b;
}

// ---- encodings ----------------------------------------------------------------------------

// Each byte as one character: Windows-1252, or ISO-8859-15 with its eight own characters.
std::string latijn_naar_utf8(std::string_view bytes, bool iso8859_15) {
    static const std::array<std::string, 256> cp1252 = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) t[b] = cp1252_naar_utf8(std::string(1, static_cast<char>(b)));
        return t;
    }();
    static const std::array<std::string, 256> iso = [] {
        std::array<std::string, 256> t = cp1252;
        const std::pair<unsigned char, char32_t> eigen[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                            {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                            {0xBD, 0x0153}, {0xBE, 0x0178}};
        for (auto [b, c] : eigen) {
            t[b].clear();
            utf8_toevoegen(t[b], c);
        }
        return t;
    }();
    const auto& tabel = iso8859_15 ? iso : cp1252;
    std::string uit;
    uit.reserve(bytes.size() + bytes.size() / 8);
    for (unsigned char b : bytes) uit += tabel[b];
    return uit;
}

std::string met_bestand(std::string_view naam, std::string_view melding) {
    std::string s(naam);
    s += ": ";
    s += melding;
    return s;
}

// Reads one document's text and appends its bookings and skipped count.
Uitkomst<void> document_toevoegen(std::string bytes, std::vector<BankTransactie>& alle, std::int64_t& overgeslagen) {
    auto doc = camt_lezen(tekst_iso8859_15(std::move(bytes)));
    if (!doc) return fout(doc.error());
    overgeslagen += doc->overgeslagen;
    alle.insert(alle.end(), std::make_move_iterator(doc->boekingen.begin()),
                std::make_move_iterator(doc->boekingen.end()));
    return gelukt();
}

std::string zip_melding(const ZipLeesProbleem& p) {
    switch (p.soort) {
        case ZipLeesFout::te_groot:
        case ZipLeesFout::boven_grens: return std::string(tekst(ZIP_TE_GROOT));
        case ZipLeesFout::onbekende_methode: return tekst_format(ZIP_METHODE, {{"n", p.ingang}});
        case ZipLeesFout::leeg: return std::string(tekst(ZIP_GEEN_XML));
        case ZipLeesFout::geen_geheugen: throw std::bad_alloc();  // told with the file's name
        case ZipLeesFout::beschadigd: break;
    }
    return std::string(tekst(ZIP_BESCHADIGD));
}

// One chosen file (a statement, or a zip of them): its bookings and skipped entries appended.
Uitkomst<void> camt_bestand_lezen(const std::string& naam, std::string_view data, std::vector<BankTransactie>& alle,
                                  std::int64_t& overgeslagen) {
    auto gedecodeerd = base64_decoderen(data);
    if (!gedecodeerd) return fout(naam + ": base64");
    if (gedecodeerd->size() > CAMT_MAX_BESTAND) return fout(tekst_format(TE_GROOT, {{"n", naam}}));
    std::string bytes(gedecodeerd->begin(), gedecodeerd->end());
    gedecodeerd->clear();
    gedecodeerd->shrink_to_fit();

    if (bytes.size() >= 4 && bytes.starts_with(std::string_view("PK\3\4", 4))) {
        ZipLeesregels regels;
        regels.nemen = [](std::string_view n) { return !n.ends_with('/') && naar_kleine_letters(n).ends_with(".xml"); };
        regels.max_ingang = ZIP_MAX_XML;
        regels.max_totaal = ZIP_MAX_XML;
        regels.opgegeven_grootte = true;
        regels.max_opgegeven = ZIP_MAX_XML;
        regels.eind_zoekbereik = 65'999;
        // The unpacked statements are parsed one after the other, each in place.
        regels.geheugen = geheugen_beschikbaar() / 2;
        auto ingangen = zip_ingangen_lezen(bytes, regels);
        if (!ingangen) return fout(met_bestand(naam, zip_melding(ingangen.error())));
        bytes.clear();
        bytes.shrink_to_fit();
        for (ZipIngang& ing : *ingangen) {
            auto r = document_toevoegen(std::move(ing.inhoud), alle, overgeslagen);
            if (!r) return fout(naam + " (" + ing.naam + "): " + r.error());
        }
        return gelukt();
    }
    auto r = document_toevoegen(std::move(bytes), alle, overgeslagen);
    if (!r) return fout(met_bestand(naam, r.error()));
    return gelukt();
}

}  // namespace

std::string camt_inkorten(std::string_view tekst, std::size_t n) {
    std::string uit;
    uit.reserve(tekst.size());
    bool blanco = false;
    for (std::size_t i = 0; i < tekst.size();) {
        const std::size_t begin = i;
        const char32_t c = utf8_volgende(tekst, i);
        if (is_witruimte(c)) {
            blanco = !uit.empty();
            continue;
        }
        if (blanco) uit += ' ';
        blanco = false;
        uit.append(tekst.substr(begin, i - begin));
    }
    return tekens_afkappen(uit, n);
}

std::string tekst_iso8859_15(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    const std::string kop = naar_kleine_letters(utf8_gerepareerd(std::string_view(bytes).substr(0, 200)));
    const bool latijn = kop.starts_with("<?xml") &&
                        (kop.find("iso-8859-1") != std::string::npos || kop.find("iso-8859-15") != std::string::npos ||
                         kop.find("windows-1252") != std::string::npos || kop.find("latin1") != std::string::npos);
    if (latijn || !geldige_utf8(bytes))
        return latijn_naar_utf8(bytes, kop.find("iso-8859-15") != std::string::npos);
    return bytes;
}

Uitkomst<CamtDocument> camt_lezen(std::string tekst_, std::uint64_t geheugen) {
    auto geen_camt = [] { return fout(std::string(tekst(GEEN_CAMT))); };
    if (!xml_past(tekst_.size(), geheugen)) throw std::bad_alloc();
    pugi::xml_document doc;
    // A document type is parsed as a node so that it can be refused; entities are never
    // expanded.
    const unsigned opties = pugi::parse_default | pugi::parse_doctype | pugi::parse_embed_pcdata;
    const pugi::xml_parse_result gelezen = doc.load_buffer_inplace(tekst_.data(), tekst_.size(), opties, pugi::encoding_utf8);
    if (gelezen.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!gelezen) return geen_camt();
    for (pugi::xml_node k : doc.children())
        if (k.type() == pugi::node_doctype) return geen_camt();
    pugi::xml_node wortel = doc.document_element();
    pugi::xml_node bericht;
    for (pugi::xml_node k = wortel.first_child(); k && !bericht; k = k.next_sibling())
        if (k.type() == pugi::node_element && lokaal(k.name()).starts_with("BkToCstmr")) bericht = k;
    if (!bericht) return geen_camt();

    CamtDocument uit;
    std::unordered_set<std::string> referenties;
    bool afschriften = false;
    for (pugi::xml_node st = bericht.first_child(); st; st = st.next_sibling()) {
        if (!is(st, "Stmt") && !is(st, "Rpt") && !is(st, "Ntfctn")) continue;
        afschriften = true;
        const Afschrift af{camt_rekening(camt_kind(st, "Acct")), std::string(bijgeknipt(camt_kind(st, "Id")))};
        std::int64_t n = 0;
        for (pugi::xml_node ntry = st.first_child(); ntry; ntry = ntry.next_sibling()) {
            if (!is(ntry, "Ntry")) continue;
            auto b = post_lezen(ntry, af, ++n);
            if (!b) {
                ++uit.overgeslagen;
                continue;
            }
            if (referenties.insert(b->referentie).second) uit.boekingen.push_back(std::move(*b));
        }
    }
    if (!afschriften) return geen_camt();
    return uit;
}

Uitkomst<Json> bank_camt(Db& db, const Json& args) {
    auto lijst = args.find("bestanden");
    if (lijst == args.end() || !lijst->is_array() || lijst->empty()) return fout(std::string(tekst(GEEN_BESTAND)));

    std::vector<BankTransactie> alle;
    std::int64_t overgeslagen = 0;
    for (const Json& e : *lijst) {
        std::string naam = "CAMT";
        std::string_view data;
        if (e.is_object()) {
            if (auto it = e.find("naam"); it != e.end() && it->is_string()) naam = it->get<std::string>();
            if (auto it = e.find("data"); it != e.end() && it->is_string()) data = it->get_ref<const std::string&>();
        }
        // A statement (or a zip of them) too large for this computer's memory is told by its name.
        auto gelezen = binnen_geheugen(naam, [&] { return camt_bestand_lezen(naam, data, alle, overgeslagen); });
        if (!gelezen) return fout(gelezen.error());
    }

    auto opslag = banktransacties_opslaan(db, alle);
    if (!opslag) return fout(opslag.error());
    Json rekeningen = Json::array();
    for (const auto& [rekening, aantal] : opslag->per_rekening) rekeningen.push_back(rekening);
    Json van = nullptr, tot = nullptr;
    if (!alle.empty()) {
        auto [min, max] = std::minmax_element(alle.begin(), alle.end(),
                                              [](const auto& a, const auto& b) { return a.datum < b.datum; });
        van = min->datum;
        tot = max->datum;
    }
    return Json{{"nieuw", opslag->nieuw},
                {"al", opslag->al},
                {"dubbel", opslag->dubbel},
                {"rekeningen", std::move(rekeningen)},
                {"overgeslagen", overgeslagen},
                {"gelezen", static_cast<std::int64_t>(alle.size())},
                {"van", std::move(van)},
                {"tot", std::move(tot)}};
}

}  // namespace vz
