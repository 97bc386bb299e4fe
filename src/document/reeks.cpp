#include "document/reeks.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>
#include <unordered_map>

#include "db/hulp.h"
#include "document/jsongetallen.h"
#include "document/reeksvolgorde.h"
#include "kern/jsontekst.h"
#include "kern/sorteer.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "verkoop/factuurstand_bron.h"

namespace vz {

namespace {

constexpr Drietal kFactuur{"Factuur", "Invoice", "Rechnung"};
constexpr Drietal kCredit{"Creditfactuur", "Credit note", "Gutschrift"};
constexpr Drietal kOfferte{"Offerte", "Quote", "Angebot"};
constexpr Drietal kOrder{"Orderbevestiging", "Order confirmation", "Auftragsbestätigung"};
constexpr Drietal kPatroonFout{"Kies minstens één onderdeel voor de bestandsnaam.",
                               "Choose at least one part for the file name.",
                               "Wählen Sie mindestens einen Teil für den Dateinamen."};

const Drietal& soort_drietal(std::string_view soort) {
    if (soort == "credit") return kCredit;
    if (soort == "offerte") return kOfferte;
    if (soort == "order") return kOrder;
    return kFactuur;
}

const Json& sleutel(const Json& args, std::string_view k) {
    static const Json leeg;
    if (!args.is_object()) return leeg;
    auto it = args.find(k);
    return it == args.end() ? leeg : *it;
}

std::string tekst_bijgeknipt(const Json& v) {
    return v.is_string() ? std::string(witruimte_bijknippen(v.get_ref<const std::string&>())) : std::string();
}

std::string vandaag_lokaal() {
    std::time_t nu = std::time(nullptr);
    std::tm t{};
    localtime_r(&nu, &t);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &t);
    return b;
}

// A pattern part as a token number: digits with an optional "+", 0 to 7.
std::optional<int> token_nummer(std::string_view deel) {
    deel = witruimte_bijknippen(deel);
    if (!deel.empty() && deel.front() == '+') deel.remove_prefix(1);
    if (deel.empty() || !std::all_of(deel.begin(), deel.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t w = 0;
    auto [p, ec] = std::from_chars(deel.data(), deel.data() + deel.size(), w);
    if (ec != std::errc() || w > 7) return std::nullopt;
    return static_cast<int>(w);
}

std::string_view klantnaam_zicht(const ReeksDocument& d) {
    std::string_view n = witruimte_bijknippen(d.bedrijfsnaam);
    return n.empty() ? witruimte_bijknippen(d.volledige_naam) : n;
}

std::string klantnaam(const ReeksDocument& d) { return std::string(klantnaam_zicht(d)); }

// File-name characters to hyphens, runs of white space to one blank, none at the ends: a
// view of `s` itself where it is clean already (printable ASCII, no file-name characters, single
// blanks within), as a search's parts mostly are, else of `buffer`.
std::string_view deel_schoon(std::string_view s, std::string& buffer) {
    auto schoon = [](unsigned char c) {
        return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != ':' && c != '"' && c != '/' && c != '\\' &&
               c != '|' && c != '?' && c != '*';
    };
    bool al_schoon = s.empty() || (s.front() != ' ' && s.back() != ' ');
    for (std::size_t i = 0; al_schoon && i < s.size(); ++i)
        al_schoon = schoon(static_cast<unsigned char>(s[i])) || (s[i] == ' ' && s[i - 1] != ' ');
    if (al_schoon) return s;
    const std::string streep = bestandsnaam_streepjes(s);
    buffer.clear();
    bool blank = false;
    std::size_t i = 0;
    while (i < streep.size()) {
        std::size_t begin = i;
        char32_t c = utf8_volgende(streep, i);
        if (is_witruimte(c)) {
            blank = !buffer.empty();
            continue;
        }
        if (blank) buffer += ' ';
        blank = false;
        buffer.append(streep, begin, i - begin);
    }
    return buffer;
}

// White space off the end only.
void rechts_wit_weg(std::string& s) {
    const std::string proef = "x" + s;
    s.assign(witruimte_bijknippen(proef).substr(1));
}

bool is_geldige_datum_tekst(const Json& v, std::optional<std::string>& uit) {
    std::string t = tekst_bijgeknipt(v);
    if (t.size() != 10) return false;
    uit = t;
    return true;
}

// Natural or numeric comparison of a row's number with a bound (negative: below it).
int nummer_vergelijken(const ReeksDocument& d, const std::string& grens) {
    bool cijfers = !grens.empty() && std::all_of(grens.begin(), grens.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (cijfers) {
        std::int64_t w = 0;
        auto [p, ec] = std::from_chars(grens.data(), grens.data() + grens.size(), w);
        if (ec == std::errc() && p == grens.data() + grens.size()) return d.card_id < w ? -1 : d.card_id > w ? 1 : 0;
    }
    auto c = natuurlijk_vergelijken(d.nummer, grens);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool filter_laat_door(const ReeksDocument& d, const ReeksFilter& f) {
    if (!f.soorten.empty() && std::find(f.soorten.begin(), f.soorten.end(), d.soort) == f.soorten.end()) return false;
    if (f.nummer_van && nummer_vergelijken(d, *f.nummer_van) < 0) return false;
    if (f.nummer_tot && nummer_vergelijken(d, *f.nummer_tot) > 0) return false;
    const bool open = d.soort == "factuur" && d.openstaand > 0.00999;
    if (f.status == "open") return open;
    if (f.status == "vervallen") return open && !d.vervaldatum.empty() && d.vervaldatum < f.vandaag;
    if (f.status == "betaald") return d.soort == "factuur" && d.status == 1;
    return true;
}

ReeksSleutel sleutel_van(const ReeksDocument& d) {
    return ReeksSleutel{d.nummer, d.datum, d.soort, d.bedrijfsnaam, d.volledige_naam, d.klant_id};
}

// The answer row; the document's texts are moved into it (a search answers many thousands
// of rows, so each is built in place rather than copied from an initializer list).
Json reeks_rij(ReeksDocument&& d, std::string bestand) {
    Json::object_t o;
    auto zet = [&](const char* k, Json v) { o.emplace_hint(o.end(), k, std::move(v)); };
    // In key order, so that every insertion lands at the end of the map.
    zet("bedrijf", std::move(d.bedrijf));
    zet("bedrijfId", d.bedrijf_id ? Json(*d.bedrijf_id) : Json(nullptr));
    zet("bestand", std::move(bestand));
    zet("cardsHandle", d.cards_handle);
    zet("datum", std::move(d.datum));
    zet("excl", d.excl);
    zet("incl", d.incl);
    zet("klant", klantnaam(d));
    zet("klantId", d.klant_id);
    zet("nummer", std::move(d.nummer));
    zet("openstaand", d.openstaand);
    std::string soort_tekst = documentsoort_naam(d.soort);
    zet("soort", std::move(d.soort));
    zet("soortTekst", std::move(soort_tekst));
    zet("status", d.status);
    zet("statusTekst", std::move(d.status_tekst));
    zet("valuta", std::move(d.valuta));
    zet("vervaldatum", std::move(d.vervaldatum));
    return Json(std::move(o));
}

// The same row as reeks_rij gives, written as its JSON text: key for key in the same order.
void reeks_rij_schrijven(JsonSchrijver& w, const ReeksDocument& d, const std::string& bestand) {
    w.ruw("{\"bedrijf\":");
    w.tekst(d.bedrijf);
    w.ruw(",\"bedrijfId\":");
    w.geheel_of_null(d.bedrijf_id);
    w.ruw(",\"bestand\":");
    w.tekst(bestand);
    w.ruw(",\"cardsHandle\":");
    w.geheel(d.cards_handle);
    // The dates are as date() writes them, the kind and its name this file's own texts: UTF-8
    // already.
    w.ruw(",\"datum\":");
    w.tekst_utf8(d.datum);
    w.ruw(",\"excl\":");
    w.getal(d.excl);
    w.ruw(",\"incl\":");
    w.getal(d.incl);
    w.ruw(",\"klant\":");
    w.tekst(klantnaam_zicht(d));
    w.ruw(",\"klantId\":");
    w.geheel(d.klant_id);
    w.ruw(",\"nummer\":");
    w.tekst(d.nummer);
    w.ruw(",\"openstaand\":");
    w.getal(d.openstaand);
    w.ruw(",\"soort\":");
    w.tekst_utf8(d.soort);
    w.ruw(",\"soortTekst\":");
    w.tekst_utf8(tekst(soort_drietal(d.soort)));
    w.ruw(",\"status\":");
    w.geheel(d.status);
    w.ruw(",\"statusTekst\":");
    w.tekst(d.status_tekst);
    w.ruw(",\"valuta\":");
    w.tekst(d.valuta);
    w.ruw(",\"vervaldatum\":");
    w.tekst_utf8(d.vervaldatum);
    w.ruw('}');
}

// Room for a row's text: its keys and punctuation, the numbers at their longest and its texts
// twice over (the file name is made of them, and a few may need escapes). Room that is not
// written to is never touched, so a generous measure costs no memory.
std::size_t reeks_rij_ruimte(const ReeksDocument& d) {
    return 512 + 2 * (d.bedrijf.size() + d.datum.size() + d.bedrijfsnaam.size() + d.volledige_naam.size() +
                      d.nummer.size() + d.soort.size() + d.status_tekst.size() + d.valuta.size() +
                      d.vervaldatum.size());
}

Json bedrijven_lijst(Db& db) {
    Json uit = Json::array();
    auto s = db.prepare("SELECT CompanyID, IFNULL(CompanyName, '') FROM company ORDER BY CompanyID");
    if (!s) return uit;
    while (true) {
        auto r = s->stap();
        if (!r || !*r) break;
        uit.push_back(Json{{"id", s->geheel(0)}, {"naam", s->tekst(1)}});
    }
    return uit;
}

}  // namespace

ReeksFilter reeks_filter_lezen(const Json& args) {
    ReeksFilter f;
    is_geldige_datum_tekst(sleutel(args, "van"), f.van);
    is_geldige_datum_tekst(sleutel(args, "tot"), f.tot);
    if (auto t = tekst_bijgeknipt(sleutel(args, "nummerVan")); !t.empty()) f.nummer_van = t;
    if (auto t = tekst_bijgeknipt(sleutel(args, "nummerTot")); !t.empty()) f.nummer_tot = t;
    f.klant_id = json_heel_getal(sleutel(args, "klantId"));
    f.bedrijf_id = json_heel_getal(sleutel(args, "bedrijfId"));
    if (const Json& s = sleutel(args, "soorten"); s.is_array())
        for (const auto& e : s)
            if (e.is_string()) f.soorten.push_back(e.get<std::string>());
    f.status = tekst_bijgeknipt(sleutel(args, "status"));
    f.cards_handles = json_getallen(sleutel(args, "cardsHandles"));
    f.sortering = tekst_bijgeknipt(sleutel(args, "sortering"));
    f.vandaag = vandaag_lokaal();
    return f;
}

namespace {

// The first and last handle of the documents the filter can let through, and how many
// documents lie between them at most. The view sums the payments of every document it is
// asked for, and a range of handles is a condition SQLite hands down into it, so a period of
// one year sums that year's payments, not those of all years.
struct ReeksBereik {
    std::int64_t van = 1, tot = 0;
    std::size_t aantal = 0;
};

Uitkomst<ReeksBereik> reeks_bereik(Db& db, const ReeksFilter& f) {
    if (f.cards_handles) {
        if (f.cards_handles->empty()) return ReeksBereik{};
        auto [a, b] = std::minmax_element(f.cards_handles->begin(), f.cards_handles->end());
        return ReeksBereik{*a, *b, f.cards_handles->size()};
    }
    // A document's date is always a bare date, so comparing it as text is comparing dates.
    auto s = db.prepare(
        "SELECT IFNULL(MIN(CardsHandle), 1), IFNULL(MAX(CardsHandle), 0), count(*) FROM cards "
        "WHERE CardDatum >= IFNULL(?1, '') AND CardDatum <= IFNULL(?2, '9999-12-31') "
        "AND (?3 IS NULL OR KlantID = ?3) AND (?4 IS NULL OR CompanyID = ?4)");
    if (!s) return fout(s.error());
    s->bind(1, f.van).bind(2, f.tot).bind(3, f.klant_id).bind(4, f.bedrijf_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return ReeksBereik{};
    return ReeksBereik{s->geheel(0), s->geheel(1), static_cast<std::size_t>(s->geheel(2))};
}

// The kinds of document (CardType) the filter's kinds can let through, as the list of an SQL
// "IN": only from this fixed table, nothing of the request's text. A chosen list of documents
// is read whatever its kinds (the filter then does not apply); no kinds is every kind.
std::string reeks_soorten_sql(const ReeksFilter& f) {
    if (f.cards_handles || f.soorten.empty()) return "0, 1, 4";
    bool factuur = false, offerte = false, order = false;
    for (const auto& s : f.soorten) {
        factuur = factuur || s == "factuur" || s == "credit";
        offerte = offerte || s == "offerte";
        order = order || s == "order";
    }
    std::string uit;
    for (auto [ja, type] : {std::pair{factuur, "0"}, std::pair{offerte, "1"}, std::pair{order, "4"}})
        if (ja) uit += (uit.empty() ? "" : ", ") + std::string(type);
    return uit.empty() ? "NULL" : uit;
}

}  // namespace

namespace {

// The search's statement: the documents the filter's period, customer, company and kinds can
// let through, with their invoice state, followed by `volgorde` (an ORDER BY, or nothing).
// The invoice state comes from the file's own view, rewritten to sum the payments of these
// documents only; where the view has another form it is read as it is, over the same handles.
// `aantal`, where given, gets the number of documents the statement can give at most.
Uitkomst<Stmt> reeks_statement(Db& db, const ReeksFilter& f, std::string_view volgorde,
                               std::size_t* aantal = nullptr) {
    auto bereik = reeks_bereik(db, f);
    if (!bereik) return fout(bereik.error());
    if (aantal) *aantal = bereik->aantal;
    // Documents being made are no candidates; most of the time there are none, and then no
    // document is looked up among them.
    auto in_de_maak = geheel_lezen(db, "SELECT EXISTS (SELECT 1 FROM cardsindemaak)");
    if (!in_de_maak) return fout(in_de_maak.error());
    // Only the kinds asked for are read: a search for invoices reads no quotes or orders. The
    // period is one BETWEEN, so that each document's date() is worked out once: with a bound
    // missing, '' and '~' lie below and above every date date() writes.
    const std::string voorwaarde =
        "c.KlantID >= 1 AND c.CardType IN (" + reeks_soorten_sql(f) +
        ") AND IFNULL(c.CardStatus, 0) NOT IN (5, 8)\n" +
        (*in_de_maak ? "  AND NOT EXISTS (SELECT 1 FROM cardsindemaak m WHERE m.CardsHandle = c.CardsHandle)\n" : "") +
        "  AND (?1 IS NULL AND ?2 IS NULL OR date(c.CardDatum) BETWEEN IFNULL(?1, '') AND IFNULL(?2, '~'))\n"
        "  AND (?3 IS NULL OR c.KlantID = ?3) AND (?4 IS NULL OR c.CompanyID = ?4)\n"
        "  AND c.CardsHandle BETWEEN ?5 AND ?6";
    const auto bron = factuurstand_bron(db, voorwaarde);
    std::string sql =
        "SELECT c.CardsHandle, IFNULL(NULLIF(c.FullCardID, ''), CAST(c.CardID AS TEXT)), IFNULL(c.CardID, 0),\n"
        "  c.CardType,\n"
        "  (c.CardType = 0 AND c.CardStatus = 4 AND c.CardsHandleToOrigineel IS NOT NULL\n"
        "   AND c.TotaalBedragInclBTW < 0) IS 1,\n"
        "  IFNULL(s.Status, IFNULL(c.CardStatus, 0)), IFNULL(st.StatusText, ''),\n"
        // The dates as stored: reeks_rij_lezen writes them as date() does.
        "  c.CardDatum, c.VervalDatum, c.KlantID,\n"
        "  IFNULL(k.Bedrijfsnaam, ''), IFNULL(k.VolledigeNaam, ''), c.CompanyID, IFNULL(y.CompanyName, ''),\n"
        "  IFNULL(c.TotaalBedragExclBTW, 0), IFNULL(c.TotaalBedragInclBTW, 0), IFNULL(s.Openstaand, 0),\n"
        "  IFNULL(c.Valuta, ''), c.LanguageID\n"
        // The view holds one row for every document, so reading it first and each document
        // by its key gives the rows of a left join without an index built over the view. The
        // CROSS JOIN keeps it first, so that its rows are handed on as they are made rather
        // than stored in a table of their own first.
        "FROM " + (bron ? *bron : std::string("factuurstand")) +
        " s CROSS JOIN cards c ON c.CardsHandle = s.CardsHandle\n"
        "JOIN klanten k ON k.KlantID = c.KlantID\n"
        "LEFT JOIN cardstatus st ON st.CardStatus = IFNULL(s.Status, c.CardStatus)\n"
        "LEFT JOIN company y ON y.CompanyID = c.CompanyID\n";
    // The rewritten view keeps only the documents of the condition; the view itself is
    // narrowed by the range of handles, which SQLite hands down into it.
    if (!bron) sql += "WHERE " + voorwaarde + " AND s.CardsHandle BETWEEN ?5 AND ?6\n";
    sql += volgorde;
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    if (f.cards_handles) {
        s->binden(nullptr, nullptr, nullptr, nullptr, bereik->van, bereik->tot);
    } else {
        s->bind(1, f.van).bind(2, f.tot).bind(3, f.klant_id).bind(4, f.bedrijf_id);
        s->bind(5, bereik->van).bind(6, bereik->tot);
    }
    return s;
}

// One row of reeks_statement into `d`; the texts are assigned into the strings `d` holds, so
// that a row read over an earlier one reuses their room.
void reeks_rij_lezen(Db& db, const Stmt& s, ReeksDocument& d) {
    d.cards_handle = s.geheel(0);
    d.nummer.assign(s.tekst_zicht(1));
    d.card_id = s.geheel(2);
    const std::int64_t type = s.geheel(3);
    d.soort.assign(type == 1 ? "offerte" : type != 0 ? "order" : s.geheel(4) ? "credit" : "factuur");
    d.status = s.geheel(5);
    d.status_tekst.assign(s.tekst_zicht(6));
    datumkolom_lezen(db, s, 7, Datumvorm::datum, d.datum);
    datumkolom_lezen(db, s, 8, Datumvorm::datum, d.vervaldatum);
    d.klant_id = s.geheel(9);
    d.bedrijfsnaam.assign(s.tekst_zicht(10));
    d.volledige_naam.assign(s.tekst_zicht(11));
    d.bedrijf_id = s.geheel_optie(12);
    d.bedrijf.assign(s.tekst_zicht(13));
    d.excl = s.getal(14);
    d.incl = s.getal(15);
    d.openstaand = s.getal(16);
    d.valuta.assign(s.tekst_zicht(17));
    // NULL counts as 1 (Dutch).
    d.taal = taal_van_document(s.is_null(18) ? std::optional<std::int64_t>(1) : s.geheel_optie(18));
}

}  // namespace

Uitkomst<std::vector<ReeksDocument>> reeks_documenten_laden(Db& db, const ReeksFilter& f) {
    // In the order of the handles: the orders of a search are stable, so documents that
    // compare alike keep this order.
    auto s = reeks_statement(db, f, "ORDER BY c.CardsHandle");
    if (!s) return fout(s.error());
    std::vector<ReeksDocument> uit;
    while (true) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        reeks_rij_lezen(db, *s, uit.emplace_back());
    }
    return uit;
}

std::vector<ReeksDocument> reeks_kiezen(std::vector<ReeksDocument> docs, const ReeksFilter& f) {
    if (f.cards_handles) {
        // Position of the first occurrence of each listed document: one hash lookup per row.
        std::unordered_map<std::int64_t, std::size_t> plaats;
        plaats.reserve(f.cards_handles->size());
        for (std::size_t i = 0; i < f.cards_handles->size(); ++i) plaats.emplace((*f.cards_handles)[i], i);
        std::vector<std::pair<std::size_t, ReeksDocument>> gekozen;
        for (auto& d : docs)
            if (auto it = plaats.find(d.cards_handle); it != plaats.end()) gekozen.emplace_back(it->second, std::move(d));
        docs.clear();
        if (f.sortering.empty())
            std::stable_sort(gekozen.begin(), gekozen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [i, d] : gekozen) docs.push_back(std::move(d));
        if (f.sortering.empty()) return docs;
    } else {
        std::erase_if(docs, [&](const ReeksDocument& d) { return !filter_laat_door(d, f); });
    }
    reeks_sorteren(docs, reeks_sortering(f.sortering), sleutel_van);
    return docs;
}

bool patroon_geldig(std::string_view patroon) {
    if (patroon.size() > 80 || witruimte_bijknippen(patroon).empty()) return false;
    std::size_t begin = 0;
    while (true) {
        std::size_t eind = patroon.find(';', begin);
        if (!token_nummer(patroon.substr(begin, eind == std::string_view::npos ? std::string_view::npos : eind - begin)))
            return false;
        if (eind == std::string_view::npos) return true;
        begin = eind + 1;
    }
}

std::string reeks_patroon_lezen(Db& db) {
    auto s = db.prepare("SELECT FileNameBuilderFormatPDF FROM config LIMIT 1");
    if (!s) return std::string(STANDAARD_PATROON);
    auto r = s->stap();
    if (!r || !*r || s->is_null(0)) return std::string(STANDAARD_PATROON);
    std::string p = s->tekst(0);
    return patroon_geldig(p) ? p : std::string(STANDAARD_PATROON);
}

std::string documentsoort_naam(std::string_view soort) { return std::string(tekst(soort_drietal(soort))); }

namespace {

// The file name of reeks_bestandsnaam into `naam`; `buffer` holds a part that had to be
// cleaned. A search makes one name per row in the same two strings, so that their room is
// taken once.
void bestandsnaam_maken(std::string& naam, std::string& buffer, std::string_view patroon, const ReeksDocument& d) {
    naam.clear();
    // Room for a usual name with its ".pdf" at once.
    naam.reserve(96);
    std::size_t begin = 0;
    while (begin <= patroon.size()) {
        std::size_t eind = patroon.find(';', begin);
        if (eind == std::string_view::npos) eind = patroon.size();
        auto nr = token_nummer(patroon.substr(begin, eind - begin));
        begin = eind + 1;
        if (!nr) continue;
        std::string_view ruw;
        switch (*nr) {
            case 0: ruw = d.nummer; break;
            case 1: ruw = klantnaam_zicht(d); break;
            case 2: ruw = met_taal(d.taal, [&] { return tekst(soort_drietal(d.soort)); }); break;
            case 3: ruw = witruimte_bijknippen(d.volledige_naam); break;
            case 4: ruw = witruimte_bijknippen(d.bedrijf); break;
            case 5: ruw = "("; break;
            case 6: ruw = ")"; break;
            default: ruw = "-"; break;
        }
        const std::string_view t = deel_schoon(ruw, buffer);
        if (t.empty()) continue;
        if (t == ")") {
            rechts_wit_weg(naam);
            if (!naam.empty() && naam.back() == '(') {
                naam.pop_back();
                rechts_wit_weg(naam);
            } else {
                naam += ')';
            }
            continue;
        }
        if (!naam.empty() && naam.back() != '(') naam += ' ';
        naam += t;
    }
    for (std::size_t p; (p = naam.find("( ")) != std::string::npos;) naam.erase(p + 1, 1);
    // White space and hyphens off both ends.
    std::string_view v = naam;
    while (true) {
        std::string_view w = witruimte_bijknippen(v);
        std::size_t a = 0, b = w.size();
        while (a < b && w[a] == '-') ++a;
        while (b > a && w[b - 1] == '-') --b;
        if (a == 0 && b == w.size()) {
            v = w;
            break;
        }
        v = w.substr(a, b - a);
    }
    const std::size_t voor = v.empty() ? 0 : static_cast<std::size_t>(v.data() - naam.data()), lengte = v.size();
    naam.erase(voor + lengte);
    naam.erase(0, voor);
    // No more characters than bytes: a short name needs no count.
    if (naam.size() > 150 && tekens_tellen(naam) > 150) {
        naam = tekens_afkappen(naam, 150);
        rechts_wit_weg(naam);
    }
    if (naam.empty() || naam == "(")
        naam = bestandsnaam_streepjes(tekst_in_taal(d.taal, soort_drietal(d.soort)) + " " + d.nummer);
    const std::string_view kern = witruimte_bijknippen(naam);
    const std::size_t kern_begin = kern.empty() ? 0 : static_cast<std::size_t>(kern.data() - naam.data());
    naam.erase(kern_begin + kern.size());
    naam.erase(0, kern_begin);
    naam += ".pdf";
}

}  // namespace

std::string reeks_bestandsnaam(std::string_view patroon, const ReeksDocument& d) {
    std::string naam, buffer;
    bestandsnaam_maken(naam, buffer, patroon, d);
    return naam;
}

namespace {

// The name as the uniqueness compares it: case-folded, an ASCII name in one pass over a copy.
std::string vergelijkingsnaam(std::string_view naam) {
    std::string uit(naam);
    for (char& c : uit) {
        if (static_cast<unsigned char>(c) >= 0x80) return naar_kleine_letters(naam);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return uit;
}

// `naam` made unique in place: `nieuw(n)` adds the case-folded form of n to the names given
// out and tells whether it was not among them yet.
template <class Nieuw>
void uniek_maken(std::string& naam, Nieuw&& nieuw) {
    if (nieuw(naam)) return;
    std::string_view stam(naam);
    if (stam.ends_with(".pdf")) stam.remove_suffix(4);
    for (std::uint64_t n = 2;; ++n) {
        std::string poging = std::string(stam) + " (" + std::to_string(n) + ").pdf";
        if (nieuw(poging)) {
            naam = std::move(poging);
            return;
        }
    }
}

// The case-folded names one search has given out. They lie one after the other in blocks
// that never move, and the set holds views of them: a row's name costs no string of its own.
class GegevenNamen {
public:
    explicit GegevenNamen(std::size_t aantal) { set_.reserve(aantal); }

    bool nieuw(std::string_view naam) {
        const std::string_view v = vouwen(naam);
        if (set_.insert(v).second) return true;
        terug(v.size());
        return false;
    }

private:
    // Folded as vergelijkingsnaam folds: an ASCII name straight into the block.
    std::string_view vouwen(std::string_view naam) {
        char* p = plek(naam.size());
        for (std::size_t i = 0; i < naam.size(); ++i) {
            const char c = naam[i];
            if (static_cast<unsigned char>(c) >= 0x80) {
                terug(naam.size());
                const std::string klein = naar_kleine_letters(naam);
                char* q = plek(klein.size());
                std::copy(klein.begin(), klein.end(), q);
                return {q, klein.size()};
            }
            p[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
        return {p, naam.size()};
    }
    char* plek(std::size_t n) {
        if (n > vrij_) {
            vrij_ = std::max<std::size_t>(n, 1 << 16);
            blokken_.push_back(std::make_unique<char[]>(vrij_));
            plek_ = blokken_.back().get();
        }
        char* p = plek_;
        plek_ += n;
        vrij_ -= n;
        return p;
    }
    // The last n bytes handed out back to the block.
    void terug(std::size_t n) {
        plek_ -= n;
        vrij_ += n;
    }

    std::unordered_set<std::string_view> set_;
    std::vector<std::unique_ptr<char[]>> blokken_;
    char* plek_ = nullptr;
    std::size_t vrij_ = 0;
};

}  // namespace

std::string unieke_bestandsnaam(std::string naam, std::unordered_set<std::string>& gebruikt) {
    uniek_maken(naam, [&](std::string_view n) { return gebruikt.insert(vergelijkingsnaam(n)).second; });
    return naam;
}

namespace {

// The ORDER BY of a search's statement that gives its rows in the search's order as far as
// SQL can tell: the order's keys as SQL compares them, the handle last (the order is stable
// over rows in handle order). The kind rank is that of soort_rang; the number's natural order
// is taken as that of CardID, the customer's name as compared without regard to ASCII case.
std::string reeks_sql_volgorde(ReeksSortering s) {
    const std::string rang =
        "CASE WHEN c.CardType = 1 THEN 3 WHEN c.CardType <> 0 THEN 2 WHEN (c.CardStatus = 4 AND "
        "c.CardsHandleToOrigineel IS NOT NULL AND c.TotaalBedragInclBTW < 0) IS 1 THEN 1 ELSE 0 END";
    switch (s) {
        case ReeksSortering::datum:
            return "ORDER BY IFNULL(date(c.CardDatum), ''), " + rang + ", c.CardID, c.CardsHandle";
        case ReeksSortering::klant:
            return "ORDER BY CASE WHEN trim(IFNULL(k.Bedrijfsnaam, '')) <> '' THEN trim(k.Bedrijfsnaam) ELSE "
                   "trim(IFNULL(k.VolledigeNaam, '')) END COLLATE NOCASE, c.KlantID, IFNULL(date(c.CardDatum), ''), " +
                   rang + ", c.CardID, c.CardsHandle";
        case ReeksSortering::nummer:
        default:
            return "ORDER BY " + rang + ", c.CardID, c.CardsHandle";
    }
}

// The start of the written answer, up to its list of documents.
void reeks_kop_schrijven(JsonSchrijver& w, const std::string& bedrijven) {
    // The keys in the library's order: bedrijven, documenten, patroon, standaardPatroon.
    w.ruw("{\"bedrijven\":");
    w.ruw(bedrijven);
    w.ruw(",\"documenten\":[");
}

// A search's rows written straight from its statement, each as it is read, in the order SQL
// gives them: no copy of the rows is kept. The order is checked row by row against the
// search's own; where SQL's order is not it (numbers whose natural order is not that of
// their CardID, names that SQL compares otherwise), the answer is false and what was written
// is to be thrown away. Not for a chosen list of documents, whose order is the list's.
Uitkomst<bool> reeks_rijen_schrijven(Db& db, const ReeksFilter& f, const std::string& patroon,
                                     const std::string& bedrijven, JsonSchrijver& w) {
    const ReeksSortering sortering = reeks_sortering(f.sortering);
    std::size_t aantal = 0;
    auto s = reeks_statement(db, f, reeks_sql_volgorde(sortering), &aantal);
    if (!s) return fout(s.error());
    // Room for every document the period holds at a generous size per row, so that the text is
    // not copied as it grows: room that is not written to is never touched. Past some tens of
    // thousands of rows the text grows by doubling, so that no search of all years asks for
    // room by the hundred megabytes at once.
    w = JsonSchrijver(512 * (std::min<std::size_t>(aantal, 65536) + 1) + bedrijven.size() + 2 * patroon.size());
    reeks_kop_schrijven(w, bedrijven);
    ReeksDocument d, vorige;
    bool eerst = true;
    GegevenNamen gegeven(aantal);
    std::string naam, buffer;
    while (true) {
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) break;
        reeks_rij_lezen(db, *s, d);
        if (!filter_laat_door(d, f)) continue;
        if (!eerst) {
            const auto c = reeks_vergelijken(sleutel_van(vorige), sleutel_van(d), sortering);
            if (c > 0 || (c == 0 && vorige.cards_handle > d.cards_handle)) return false;
            w.ruw(',');
        }
        eerst = false;
        bestandsnaam_maken(naam, buffer, patroon, d);
        uniek_maken(naam, [&](std::string_view n) { return gegeven.nieuw(n); });
        reeks_rij_schrijven(w, d, naam);
        // What the order compares of this row, for the next; assigned into the room held.
        vorige.cards_handle = d.cards_handle;
        vorige.nummer = d.nummer;
        vorige.soort = d.soort;
        vorige.datum = d.datum;
        vorige.bedrijfsnaam = d.bedrijfsnaam;
        vorige.volledige_naam = d.volledige_naam;
        vorige.klant_id = d.klant_id;
    }
    return true;
}

}  // namespace

Uitkomst<Json> reeks_zoek_geschreven(Db& db, const Json& args) {
    const ReeksFilter f = reeks_filter_lezen(args);
    const std::string patroon = reeks_patroon_lezen(db);
    const std::string bedrijven = json_schrijven(bedrijven_lijst(db));
    JsonSchrijver w;
    bool geschreven = false;
    if (!f.cards_handles) {
        auto r = reeks_rijen_schrijven(db, f, patroon, bedrijven, w);
        if (!r) return fout(r.error());
        geschreven = *r;
    }
    if (!geschreven) {
        // The rows read and put in the search's order first.
        auto docs = reeks_documenten_laden(db, f);
        if (!docs) return fout(docs.error());
        auto rijen = reeks_kiezen(std::move(*docs), f);
        std::size_t ruimte = 256 + bedrijven.size() + 2 * patroon.size();
        for (const auto& d : rijen) ruimte += reeks_rij_ruimte(d);
        w = JsonSchrijver(ruimte);
        reeks_kop_schrijven(w, bedrijven);
        GegevenNamen gegeven(rijen.size());
        std::string naam, buffer;
        bool eerst = true;
        for (const auto& d : rijen) {
            if (!eerst) w.ruw(',');
            eerst = false;
            bestandsnaam_maken(naam, buffer, patroon, d);
            uniek_maken(naam, [&](std::string_view n) { return gegeven.nieuw(n); });
            reeks_rij_schrijven(w, d, naam);
        }
    }
    w.ruw("],\"patroon\":");
    w.tekst(patroon);
    w.ruw(",\"standaardPatroon\":");
    w.tekst(STANDAARD_PATROON);
    w.ruw('}');
    return w.klaar();
}

Uitkomst<Json> reeks_zoek(Db& db, const Json& args) {
    const ReeksFilter f = reeks_filter_lezen(args);
    auto docs = reeks_documenten_laden(db, f);
    if (!docs) return fout(docs.error());
    auto rijen = reeks_kiezen(std::move(*docs), f);
    const std::string patroon = reeks_patroon_lezen(db);
    std::unordered_set<std::string> gebruikt;
    gebruikt.reserve(rijen.size());
    Json lijst = Json::array();
    lijst.get_ref<Json::array_t&>().reserve(rijen.size());
    for (auto& d : rijen) {
        std::string bestand = unieke_bestandsnaam(reeks_bestandsnaam(patroon, d), gebruikt);
        lijst.push_back(reeks_rij(std::move(d), std::move(bestand)));
    }
    return Json{{"documenten", std::move(lijst)},
                {"patroon", patroon},
                {"standaardPatroon", STANDAARD_PATROON},
                {"bedrijven", bedrijven_lijst(db)}};
}

Uitkomst<Json> reeks_namen(Db& db, const Json& args) {
    ReeksFilter f;
    f.cards_handles = json_getallen(sleutel(args, "cardsHandles")).value_or(std::vector<std::int64_t>{});
    auto docs = reeks_documenten_laden(db, f);
    if (!docs) return fout(docs.error());
    std::unordered_map<std::int64_t, std::size_t> per_handle;
    per_handle.reserve(docs->size());
    for (std::size_t i = 0; i < docs->size(); ++i) per_handle.emplace((*docs)[i].cards_handle, i);
    const std::string patroon = reeks_patroon_lezen(db);
    std::unordered_set<std::string> gebruikt;
    gebruikt.reserve(f.cards_handles->size());
    Json lijst = Json::array();
    for (std::int64_t h : *f.cards_handles) {
        auto it = per_handle.find(h);
        if (it == per_handle.end()) continue;
        const ReeksDocument& d = (*docs)[it->second];
        lijst.push_back(Json{{"cardsHandle", h},
                             {"nummer", documentsoort_naam(d.soort) + " " + d.nummer},
                             {"bestand", unieke_bestandsnaam(reeks_bestandsnaam(patroon, d), gebruikt)}});
    }
    return Json{{"documenten", std::move(lijst)}};
}

Uitkomst<Json> reeks_patroon_opslaan(Db& db, const Json& args) {
    const std::string p = tekst_bijgeknipt(sleutel(args, "patroon"));
    if (!patroon_geldig(p)) return fout(std::string(tekst(kPatroonFout)));
    auto u = db.uitvoeren("UPDATE config SET FileNameBuilderFormatPDF = ?1", p);
    if (!u) return fout(u.error());
    return Json{{"patroon", p}};
}

void registreer_reeks(ArmRegister& r) {
    // A search can answer every document of ten years: its answer goes out as written text.
    // Each reads its filter or pattern from the request itself; none is required.
    r.opdracht({.naam = "reeks_zoek",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return reeks_zoek_geschreven(op.db(), op.args); }});
    r.opdracht({.naam = "reeks_namen",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return reeks_namen(op.db(), op.args); }});
    r.opdracht({.naam = "reeks_patroon_opslaan",
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return reeks_patroon_opslaan(op.db(), op.args); }});
}

}  // namespace vz
