/*
 * Reads the supplier and the customer of an invoice from the database and works out their country
 * codes, VAT numbers, endpoints and legal ids. leverancier_lezen and klant_lezen fill a
 * PartijGegevens from text that ubl_kolom_tekst has converted and trimmed, with the country
 * settled by landcode_normaliseren. The identifier functions take plain strings and touch no
 * database; peppol_schema_id and peppol_schema compare landcode with upper-case codes, so it must
 * be normalised first. peppol_adres_kiezen weighs a computed endpoint against one from the address
 * book.
 */
#include "peppol/ubl_partijen.h"

#include <algorithm>
#include <array>
#include <utility>

#include "bedrijf/validators.h"
#include "db/hulp.h"
#include "kern/cp1252.h"
#include "kern/utf8.h"

namespace vz {
namespace {

// The country ids of the takeover data and their ISO 3166 codes; ids not listed have none.
constexpr std::array<std::pair<int, const char*>, 225> LANDEN{{
    {1, "AF"},   {2, "AL"},   {3, "DZ"},   {4, "UM"},   {5, "AD"},   {6, "AO"},   {7, "AI"},   {8, "AQ"},
    {9, "AG"},   {10, "AR"},  {11, "AM"},  {12, "AW"},  {13, "AU"},  {14, "AZ"},  {15, "BH"},  {16, "BD"},
    {17, "BB"},  {18, "BE"},  {19, "BZ"},  {20, "BJ"},  {21, "BM"},  {22, "BT"},  {23, "BO"},  {24, "BA"},
    {25, "BW"},  {26, "BV"},  {27, "BR"},  {29, "BN"},  {30, "BG"},  {31, "BF"},  {32, "BI"},  {33, "KH"},
    {34, "CA"},  {35, "CF"},  {36, "CL"},  {37, "CN"},  {38, "CO"},  {39, "KM"},  {40, "CG"},  {42, "CK"},
    {43, "CR"},  {44, "CU"},  {45, "CY"},  {46, "DK"},  {47, "DJ"},  {48, "DM"},  {49, "DO"},  {50, "DE"},
    {51, "EC"},  {52, "EG"},  {53, "SV"},  {54, "GQ"},  {55, "ER"},  {56, "EE"},  {57, "ET"},  {58, "FO"},
    {59, "FK"},  {60, "FJ"},  {61, "PH"},  {62, "FI"},  {63, "FR"},  {64, "GF"},  {65, "PF"},  {67, "GA"},
    {68, "GM"},  {69, "GE"},  {70, "GH"},  {71, "GI"},  {72, "GD"},  {73, "GR"},  {74, "GL"},  {75, "GP"},
    {77, "GT"},  {78, "GW"},  {79, "GN"},  {80, "GY"},  {81, "HT"},  {83, "HN"},  {84, "HU"},  {85, "HK"},
    {86, "IE"},  {87, "IS"},  {88, "IN"},  {89, "ID"},  {90, "IQ"},  {91, "IR"},  {92, "IL"},  {93, "IT"},
    {94, "CI"},  {95, "JM"},  {96, "JP"},  {97, "YE"},  {99, "JO"},  {101, "CV"}, {102, "CM"}, {103, "KZ"},
    {104, "KE"}, {106, "KG"}, {107, "KI"}, {108, "KW"}, {110, "HR"}, {111, "LA"}, {112, "LS"}, {113, "LV"},
    {114, "LB"}, {115, "LR"}, {116, "LY"}, {117, "LI"}, {118, "LT"}, {119, "LU"}, {120, "VG"}, {121, "VI"},
    {122, "MO"}, {123, "MK"}, {124, "MG"}, {125, "MW"}, {126, "MV"}, {127, "MY"}, {128, "ML"}, {129, "MT"},
    {130, "MA"}, {131, "MH"}, {132, "MQ"}, {133, "MR"}, {134, "MU"}, {135, "YT"}, {136, "MX"}, {137, "FM"},
    {138, "MD"}, {139, "MC"}, {140, "MN"}, {141, "MS"}, {142, "MZ"}, {143, "MM"}, {144, "NA"}, {145, "NR"},
    {146, "NL"}, {148, "NP"}, {149, "NI"}, {150, "NC"}, {151, "NZ"}, {152, "NE"}, {153, "NG"}, {154, "NU"},
    {155, "KP"}, {156, "MP"}, {157, "NO"}, {158, "NF"}, {159, "UA"}, {160, "UZ"}, {161, "OM"}, {163, "AT"},
    {164, "PK"}, {166, "PA"}, {167, "PG"}, {168, "PY"}, {169, "PE"}, {171, "PL"}, {172, "PT"}, {173, "PR"},
    {174, "QA"}, {175, "RE"}, {176, "RO"}, {177, "RU"}, {178, "RW"}, {179, "WS"}, {181, "SM"}, {182, "ST"},
    {183, "SA"}, {184, "SN"}, {185, "SC"}, {186, "SL"}, {187, "SG"}, {188, "SI"}, {189, "SK"}, {190, "SB"},
    {191, "SO"}, {192, "ES"}, {193, "LK"}, {194, "SH"}, {195, "KN"}, {196, "LC"}, {197, "PM"}, {198, "VC"},
    {199, "SD"}, {200, "SR"}, {202, "SZ"}, {203, "SY"}, {204, "TJ"}, {205, "TW"}, {206, "TZ"}, {207, "TH"},
    {208, "TG"}, {210, "TO"}, {211, "TT"}, {212, "TD"}, {213, "CZ"}, {214, "TN"}, {215, "TR"}, {216, "TM"},
    {218, "TV"}, {219, "UG"}, {220, "UY"}, {222, "VA"}, {223, "VE"}, {224, "GB"}, {225, "AE"}, {226, "US"},
    {227, "VN"}, {229, "EH"}, {230, "BY"}, {231, "ZM"}, {232, "ZW"}, {233, "ZA"}, {235, "KR"}, {236, "SE"},
    {237, "CH"}, {238, "BS"}, {239, "CW"}, {240, "SX"}, {241, "RS"}, {242, "ME"}, {243, "JE"}, {244, "GG"},
    {245, "BQ"},
}};

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Changes ASCII letters alone, so the bytes of UTF-8 text stay intact and the result does not
// depend on the locale.
std::string hoofdletters_ascii(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

Uitkomst<void> geen_rij(std::string_view tabel) { return fout("UBL: " + std::string(tabel) + ": geen rij"); }
std::string dbfout(const std::string& e) { return "UBL: " + e; }

}  // namespace

// SQLite keeps the kind per value, so a phone or company number may sit in the column as an
// integer; it is written out in digits. Null, real and blob values give an empty text. Text is
// converted from code page 1252 and trimmed, so callers can test for a missing value with empty().
std::string ubl_kolom_tekst(const Stmt& s, int c) {
    switch (s.soort(c)) {
        case Kolomsoort::tekst: return std::string(witruimte_bijknippen(utf8_of_cp1252(s.tekst_zicht(c))));
        case Kolomsoort::geheel: return std::to_string(s.geheel(c));
        default: return {};
    }
}

// A usable letter code wins over the id. "nl" gives NL; "NLD" or an empty code falls through to
// the id, where 146 gives NL. The result is empty when neither yields a code.
std::string landcode_normaliseren(std::string_view code, std::optional<std::int64_t> land_id) {
    std::string c = hoofdletters_ascii(std::string(witruimte_bijknippen(code)));
    if (c.size() == 2) {
        // The aliases come before the letter test, which would pass them unchanged.
        if (c == "SP") return "ES";
        if (c == "UK") return "GB";
        if (c == "EL") return "GR";
        if (is_letter(c[0]) && is_letter(c[1])) return c;
    }
    if (!land_id) return {};
    // The binary search needs LANDEN sorted by id, with the array size equal to the number of
    // rows: a spare slot at the end would hold id 0 and break the order. A gap such as 28 lands on
    // 29, hence the comparison after it.
    auto it = std::lower_bound(LANDEN.begin(), LANDEN.end(), *land_id,
                               [](const auto& p, std::int64_t id) { return p.first < id; });
    return it != LANDEN.end() && it->first == *land_id ? it->second : "";
}

std::string btw_nummer_met_landcode(std::string_view btw, std::string_view landcode) {
    std::string v = alfanumeriek_hoofdletters(btw);
    // Two leading letters count as a country prefix, whatever landcode says, so a number is not
    // prefixed twice.
    if (v.size() > 2 && is_letter(v[0]) && is_letter(v[1])) return v;
    // "123456789B01" with NL becomes "NL123456789B01"; without a two-character landcode the number
    // stays bare.
    if (landcode.size() == 2 && !v.empty()) {
        std::string land = alfanumeriek_hoofdletters(landcode);
        if (land == "GR") land = "EL";  // the VAT prefix of Greece
        return land + v;
    }
    return v;
}

// The prefix of the VAT number decides the country before landcode does, so a BE number with
// landcode NL follows the Belgian branch. The result is empty when the country is not handled here
// or its numbers do not have a usable length.
std::optional<PeppolAdres> peppol_schema_id(std::string_view btw, std::string_view kvk, std::string_view landcode) {
    const std::string u = alfanumeriek_hoofdletters(btw);
    const std::string land =
        u.size() > 4 && is_letter(u[0]) && is_letter(u[1]) ? u.substr(0, 2) : std::string(landcode);
    if (land == "NL") {
        if (u.size() > 4) return PeppolAdres{"9944", u};
        const std::string d = alleen_cijfers(kvk);
        if (d.size() == 8) return PeppolAdres{"0106", d};
        return std::nullopt;
    }
    if (land == "BE") {
        std::string d = alleen_cijfers(kvk);
        // With too few digits in kvk those of the VAT number are tried: BE0123456789 gives
        // 0123456789. Nine digits get a leading zero below, so 123456789 becomes 0123456789.
        if (d.size() < 9) d = alleen_cijfers(u);
        if (d.size() == 10) return PeppolAdres{"0208", d};
        if (d.size() == 9) return PeppolAdres{"0208", "0" + d};
        return std::nullopt;
    }
    if (land == "DE" && u.size() > 4) return PeppolAdres{"9930", u};
    return std::nullopt;
}

// Length and country choose the scheme. A number that fits none is still returned, trimmed but
// without a scheme, so callers must look at schema before relying on it; a blank text gives no id.
std::optional<RechtspersoonID> peppol_schema(std::string_view kvk, std::string_view landcode) {
    const std::string d = alleen_cijfers(kvk);
    if (landcode == "NL") {
        if (d.size() == 8) return RechtspersoonID{"0106", d};
        if (d.size() == 20) return RechtspersoonID{"0190", d};
    } else if (landcode == "BE") {
        if (d.size() == 10) return RechtspersoonID{"0208", d};
        if (d.size() == 9) return RechtspersoonID{"0208", "0" + d};
    }
    const auto bijgeknipt = witruimte_bijknippen(kvk);
    if (bijgeknipt.empty()) return std::nullopt;
    return RechtspersoonID{std::nullopt, std::string(bijgeknipt)};
}

// Leans on the fallback in peppol_schema: an id without a scheme means the digits did not fit.
// Both 8 and 20 digits count as valid.
bool nl_kvk_geldig(std::string_view kvk) {
    auto s = peppol_schema(kvk, "NL");
    return s && s->schema;
}

PeppolAdres peppol_adres_kiezen(const PeppolAdres& berekend, const std::optional<PeppolAdres>& adresboek) {
    // The scheme is written into an attribute: only a plain code of letters and digits is
    // taken from outside, anything else keeps the computed endpoint.
    if (!adresboek || adresboek->schema.empty() || adresboek->id.empty() ||
        !std::all_of(adresboek->schema.begin(), adresboek->schema.end(), is_ascii_alnum))
        return berekend;
    // An address book entry that differs from the computed endpoint only in the letter case of its
    // id gives the computed spelling; a real difference lets the address book win.
    const bool zelfde = adresboek->schema == berekend.schema &&
                        hoofdletters_ascii(adresboek->id) == hoofdletters_ascii(berekend.id);
    return zelfde ? berekend : *adresboek;
}

// Three reads in a row: the company row, the country row and the checked VAT number. A missing
// company is an error, while a missing country row leaves the landcode empty and a missing peppol
// row keeps the company's own number.
Uitkomst<PartijGegevens> leverancier_lezen(Db& db, std::int64_t company_id) {
    auto s = db.prepare(
        "SELECT CompanyName, VolledigeNaam, Adres, Postcode, Woonplaats, LandID, Land, BTWnr, KvKnummer, Telefoon, "
        "BankRekening, IsVrijgesteldVanBTW, "
        "IFNULL((SELECT AfzenderEmailAdres FROM companyemail e WHERE e.CompanyID = co.CompanyID "
        "ORDER BY e.UniquePK LIMIT 1), '') "
        "FROM company co WHERE CompanyID = ?1");
    if (!s) return fout(dbfout(s.error()));
    s->bind(1, company_id);
    auto r = s->stap();
    if (!r) return fout(dbfout(r.error()));
    if (!*r) return fout(geen_rij("company").error());
    PartijGegevens p;
    p.naam = ubl_kolom_tekst(*s, 0);
    if (p.naam.empty()) p.naam = ubl_kolom_tekst(*s, 1);
    p.straat = ubl_kolom_tekst(*s, 2);
    p.postcode = ubl_kolom_tekst(*s, 3);
    p.plaats = ubl_kolom_tekst(*s, 4);
    const auto land_id = s->geheel_optie(5);
    const std::string land = ubl_kolom_tekst(*s, 6);
    p.btw = ubl_kolom_tekst(*s, 7);
    p.kvk = ubl_kolom_tekst(*s, 8);
    p.contact = ubl_kolom_tekst(*s, 1);
    p.telefoon = ubl_kolom_tekst(*s, 9);
    p.bank = ubl_kolom_tekst(*s, 10);
    p.vrijgesteld = !s->is_null(11) && s->getal(11) != 0;
    p.email = ubl_kolom_tekst(*s, 12);

    // The country row by id when that row has a name, else by the company's country name
    // (an id of -1, or 0 pointing at the empty row, falls back to the name).
    auto l = db.prepare(
        "SELECT CountryLetterCode, ID FROM landen WHERE ID = ?1 AND trim(Landnaam) <> '' "
        "UNION ALL SELECT * FROM (SELECT CountryLetterCode, ID FROM landen WHERE Landnaam = ?2 LIMIT 1) LIMIT 1");
    if (!l) return fout(dbfout(l.error()));
    l->bind(1, land_id);
    l->bind(2, land);
    auto lr = l->stap();
    if (!lr) return fout(dbfout(lr.error()));
    // The id comes from the row found, not from the company, so a row found by name can still
    // yield a code through its id.
    if (*lr) p.landcode = landcode_normaliseren(ubl_kolom_tekst(*l, 0), l->geheel_optie(1));

    // The table may be absent, and preparing a query on an absent table fails, which would end the
    // whole read with an error.
    auto t = tabel_bestaat(db, "peppol");
    if (!t) return fout(dbfout(t.error()));
    if (*t) {
        auto g = db.prepare("SELECT GecontroleerdBtw FROM peppol WHERE CompanyID = ?1");
        if (!g) return fout(dbfout(g.error()));
        g->bind(1, company_id);
        auto gr = g->stap();
        if (!gr) return fout(dbfout(gr.error()));
        if (*gr) {
            std::string gecontroleerd = ubl_kolom_tekst(*g, 0);
            if (!gecontroleerd.empty()) p.btw = std::move(gecontroleerd);
        }
    }
    return p;
}

Uitkomst<PartijGegevens> klant_lezen(Db& db, std::int64_t klant_id, std::optional<std::int64_t> locatie_id) {
    // The address comes from the given location; without one the left joins find nothing, and
    // address and country stay empty. The subquery on rowid picks one country row, so a repeated
    // id in landen cannot double the result. An email address marked for invoices goes before the
    // others.
    auto s = db.prepare(
        "SELECT k.Bedrijfsnaam, k.Naam, k.VolledigeNaam, l.Adres, l.Postcode, l.Plaats, la.CountryLetterCode, "
        "l.LandID, la.Landnaam, k.BtwNummer, k.KvKnummer, k.Telefoon_WERK, "
        "IFNULL((SELECT Email FROM klantemail e WHERE e.KlantID = k.KlantID "
        "ORDER BY e.IsUseOnFactuurEmail DESC, e.UniquePK LIMIT 1), '') "
        "FROM klanten k LEFT JOIN klantlocaties l ON l.LocatieID = ?2 "
        "LEFT JOIN landen la ON la.rowid = (SELECT rowid FROM landen WHERE ID = l.LandID LIMIT 1) "
        "WHERE k.KlantID = ?1");
    if (!s) return fout(dbfout(s.error()));
    s->bind(1, klant_id);
    s->bind(2, locatie_id);
    auto r = s->stap();
    if (!r) return fout(dbfout(r.error()));
    if (!*r) return fout(geen_rij("klanten").error());
    PartijGegevens p;
    // The first column with text wins: Bedrijfsnaam, then Naam, then VolledigeNaam.
    for (int c : {0, 1, 2})
        if (p.naam.empty()) p.naam = ubl_kolom_tekst(*s, c);
    p.straat = ubl_kolom_tekst(*s, 3);
    p.postcode = ubl_kolom_tekst(*s, 4);
    p.plaats = ubl_kolom_tekst(*s, 5);
    p.landcode = landcode_normaliseren(ubl_kolom_tekst(*s, 6), s->geheel_optie(7));
    p.landnaam = ubl_kolom_tekst(*s, 8);
    p.btw = ubl_kolom_tekst(*s, 9);
    p.kvk = ubl_kolom_tekst(*s, 10);
    p.contact = ubl_kolom_tekst(*s, 2);
    p.telefoon = ubl_kolom_tekst(*s, 11);
    p.email = ubl_kolom_tekst(*s, 12);
    return p;
}

}  // namespace vz
