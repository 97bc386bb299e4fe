/*
 * Takes a purchase invoice from file to expense proposal in steps that share no state: each gets
 * what it needs as JSON from the step before. The buyer read by factuurlezen_klaar goes into
 * factuur_lezen_verzoek, which touches no database, and the service's answer goes into
 * factuurlezen_voorstel. There herkenning_lezen cleans texts, dates and amounts and gives credit
 * notes their sign, after which a VoorstelMaker builds the proposal. The maker registered by
 * default turns the cleaned record into a struct with inkoopfactuur_uit_json, which does no
 * cleaning of its own.
 */
#include "uitgaven/factuurlezen.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "kern/argumenten.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "uitgaven/dienstverzoek.h"
#include "uitgaven/gemeen.h"
#include "uitgaven/inkoopvoorstel.h"
#include "uitgaven/ubl_lezen.h"
#include "uitgaven/uitgaven.h"
#include "verkoop/berekening.h"

namespace vz {

namespace {

using uitgaven_intern::tekst_of_leeg;

// {d} becomes "HTTP 500", "HTTP 500 somecode" for a code without its own message, or "JSON" when a
// 200 answer holds no `factuur` object.
constexpr Drietal MISLUKT{"Factuur inlezen is mislukt ({d}).", "Reading the invoice failed ({d}).",
                          "Das Einlesen der Rechnung ist fehlgeschlagen ({d})."};
// Shared by four refusal codes and by the local checks on media type and Base64, so a file refused
// here reads the same as one refused by the service.
constexpr Drietal ONLEESBAAR{
    "Dit bestand kan niet gelezen worden. Gebruik een PDF, JPG of PNG van de factuur of bon.",
    "This file cannot be read. Use a PDF, JPG or PNG of the invoice or receipt.",
    "Diese Datei kann nicht gelesen werden. Verwenden Sie ein PDF, JPG oder PNG der Rechnung oder des Belegs."};
constexpr Drietal TE_DRUK{"De AI-dienst is even te druk. Probeer het over een paar minuten opnieuw.",
                          "The AI service is busy. Please try again in a few minutes.",
                          "Der KI-Dienst ist gerade ausgelastet. Bitte versuchen Sie es in ein paar Minuten erneut."};
constexpr Drietal TE_VEEL{"Te veel facturen achter elkaar. Probeer het straks opnieuw.",
                          "Too many invoices in a row. Please try again later.",
                          "Zu viele Rechnungen hintereinander. Bitte versuchen Sie es später erneut."};
constexpr Drietal UITGESCHAKELD{"Factuur inlezen is tijdelijk uitgeschakeld.", "Invoice reading is temporarily disabled.",
                                "Das Einlesen von Rechnungen ist vorübergehend deaktiviert."};
// The limit of 10 MB is written out in the three texts, so it has to change together with
// MAX_BESTAND.
constexpr Drietal TE_GROOT{"Het bestand is te groot ({n} MB, maximaal 10 MB).", "The file is too large ({n} MB, max. 10 MB).",
                           "Die Datei ist zu groß ({n} MB, maximal 10 MB)."};
// Both amounts come from euro_bedrag_tekst after the sign is applied, so a credit note shows them
// with a minus.
constexpr Drietal BTW_TELT_NIET{
    "De btw-regels tellen op tot {s}, maar het totaal op de factuur is {t}. Kijk de bedragen na.",
    "The VAT lines add up to {s}, but the invoice total is {t}. Please check the amounts.",
    "Die MwSt.-Zeilen ergeben {s}, die Rechnungssumme ist aber {t}. Bitte prüfen Sie die Beträge."};
// Belongs to an empty `factuurdatum` in the record: uitgave_uit_inkoopfactuur then falls back on
// the date of the blank form.
constexpr Drietal GEEN_DATUM{
    "Er staat geen factuurdatum op (of hij was niet te lezen): de datum is nu vandaag.",
    "No invoice date was found (or it could not be read): the date is now today.",
    "Es wurde kein Rechnungsdatum gefunden (oder es war nicht lesbar): das Datum ist jetzt heute."};

// Counts decoded bytes, not the Base64 text, which is about a third longer.
constexpr std::size_t MAX_BESTAND = 10u * 1024u * 1024u;

std::unexpected<VerzoekFout> weigering(std::string code, std::string melding) {
    return std::unexpected(VerzoekFout{std::move(code), std::move(melding)});
}

// A JSON number to cents, half away from zero; anything else (a number written as a text
// too) is 0.
double bedrag_van(const Json& o, std::string_view k) {
    // The elements of `btw_regels` come here unchecked, so the value may be something other than
    // an object.
    if (!o.is_object()) return 0;
    auto it = o.find(k);
    if (it == o.end() || !it->is_number()) return 0;
    const double x = it->get<double>();
    // An infinity or NaN would otherwise spread into the sum of the lines and the comparison with
    // the total.
    if (!std::isfinite(x)) return 0;
    // 0.125 becomes 12.5, rounds to 13 and gives 0.13; -0.125 gives -0.13.
    return std::round(x * 100) / 100;
}

// `weg` is a set of characters, not a substring: with " ." the text "NL 12.34" becomes "NL1234".
std::string zonder(std::string s, std::string_view weg) {
    std::erase_if(s, [&](char c) { return weg.find(c) != std::string_view::npos; });
    return s;
}

// 2024 and 2000 are leap years, 1900 and 2023 are not.
bool schrikkeljaar(int j) { return (j % 4 == 0 && j % 100 != 0) || j % 400 == 0; }

// UNCL 5305 code of the service's category word; an unknown word is standard rated.
std::string categorie_van(std::string_view woord) {
    // Compared exactly and with case: "export" gives G, but "Export" finds nothing and ends as S.
    static constexpr std::pair<std::string_view, std::string_view> WOORDEN[] = {
        {"export", "G"},   {"nultarief", "Z"},  {"verlegd", "AE"},          {"vrijgesteld", "E"},
        {"niet_belast", "O"}, {"intracommunautair", "K"},
    };
    for (auto [w, c] : WOORDEN)
        if (w == woord) return std::string(c);
    // S is also the one code for which herkenning_lezen keeps the percentage, so an unknown word
    // does not lose its rate.
    return "S";
}

}  // namespace

// Settles the company first and then reads its name and VAT number, because the request that
// follows has no database to look them up in.
Uitkomst<Json> factuurlezen_klaar(Db& db, std::optional<std::int64_t> bedrijf) {
    if (!bedrijf) {
        auto form = uitgave_formulier(db, std::nullopt);
        if (!form) return fout(form.error());
        // A missing or negative number in the form leaves `bedrijf` empty, and the query below is
        // then skipped.
        if (auto b = arg_geheel_getal_optie((*form)["uitgave"], "bedrijf"); b && *b >= 0) bedrijf = b;
    }
    std::string naam, btw;
    if (bedrijf) {
        auto s = db.prepare(
            "SELECT CASE WHEN trim(IFNULL(CompanyName, '')) <> '' THEN CompanyName ELSE IFNULL(VolledigeNaam, '') END, "
            "IFNULL(BTWnr, '') FROM company WHERE CompanyID = ?1");
        if (!s) return fout(s.error());
        s->binden(*bedrijf);
        auto rij = s->stap();
        if (!rij) return fout(rij.error());
        // A company number without a row is no failure: the number is still answered, with an
        // empty name and VAT number.
        if (*rij) {
            naam = tekens_afkappen(witruimte_bijknippen(s->tekst(0)), 150);
            btw = tekens_afkappen(witruimte_bijknippen(s->tekst(1)), 40);
        }
    }
    return Json{{"bedrijf", bedrijf ? Json(*bedrijf) : Json()}, {"koper", {{"naam", naam}, {"btw", btw}}}};
}

// The code decides before the status does: the status only shows when the code is empty or not in
// the list. Status 429 with "rateLimited" gives TE_VEEL, without the number.
std::string factuurlezen_melding(long status, std::string_view code) {
    const std::string http = "HTTP " + std::to_string(status);
    // An empty code means that the body of the refusal had no readable first error.
    if (code.empty()) return tekst_format(MISLUKT, {{"d", http}});
    if (code == "invalidFile" || code == "unreadableFile" || code == "fileTooLarge" || code == "refusal")
        return std::string(tekst(ONLEESBAAR));
    if (code == "upstreamBusy" || code == "upstreamUnavailable") return std::string(tekst(TE_DRUK));
    if (code == "rateLimited") return std::string(tekst(TE_VEEL));
    if (code == "ocrDisabled") return std::string(tekst(UITGESCHAKELD));
    return tekst_format(MISLUKT, {{"d", http + " " + std::string(code)}});
}

// The checks run from cheap to costly, and each local refusal carries a code just as a refusal by
// the service does, so callers handle both alike.
std::expected<Json, VerzoekFout> factuur_lezen_verzoek(const Json& klaar, std::string_view mediatype,
                                                       std::string_view base64) {
    if (mediatype != "application/pdf" && mediatype != "image/jpeg" && mediatype != "image/png")
        return weigering("invalidFile", factuurlezen_melding(400, "invalidFile"));
    // Decoded only to check and measure it; the request below sends the text as it came in.
    auto bestand = base64_decoderen(base64);
    if (!bestand || bestand->empty()) return weigering("invalidFile", factuurlezen_melding(400, "invalidFile"));
    // 11 010 048 bytes divided by 1 048 576 is 10.5, shown as "10,5".
    if (bestand->size() > MAX_BESTAND) {
        // One decimal and a decimal comma in every language.
        std::string n = fmt::format("{:.1f}", static_cast<double>(bestand->size()) / (1024.0 * 1024.0));
        std::replace(n.begin(), n.end(), '.', ',');
        return weigering("fileTooLarge", tekst_format(TE_GROOT, {{"n", n}}));
    }
    // A const Json may not be indexed with a missing key, so `contains` goes first here and in
    // `lid`. A missing buyer, name or VAT number is sent as null.
    const Json koper = klaar.is_object() && klaar.contains("koper") ? klaar["koper"] : Json();
    auto lid = [&](std::string_view k) { return koper.is_object() && koper.contains(k) ? koper[k] : Json(); };
    Json velden{{"mediatype", mediatype},
                {"koper_naam", lid("naam")},
                {"koper_btwnummer", lid("btw")},
                {"bestand_base64", base64}};
    // The time limit covers waiting for the service to read the invoice, so the caller may be held
    // here for up to three minutes.
    auto a = dienst_post("factuur_lezen", std::move(velden), std::chrono::seconds(180));
    // No answer came at all, so there is no status; the error is passed on as the message itself.
    if (!a) return weigering("noConnection", a.error());
    // The body is not looked at here; herkenning_lezen decides whether it is usable.
    if (a->status == 200) return std::move(a->inhoud);
    std::string code;
    // The body of a refusal can have any shape, so every level is tested before it is indexed.
    // When one test fails `code` stays empty and the message shows the status alone.
    const Json& j = a->inhoud;
    if (j.is_object() && j.contains("errors") && j["errors"].is_array() && !j["errors"].empty() &&
        j["errors"][0].is_object() && j["errors"][0].contains("code") && j["errors"][0]["code"].is_string())
        code = j["errors"][0]["code"].get<std::string>();
    return weigering(code, factuurlezen_melding(a->status, code));
}

// Drops the code of the failure: a caller that has to tell refusals apart needs
// factuur_lezen_verzoek.
Uitkomst<Json> factuur_lezen_verzoek_tekst(const Json& klaar, const std::string& mediatype, const std::string& data) {
    auto a = factuur_lezen_verzoek(klaar, mediatype, data);
    if (!a) return fout(std::move(a.error().melding));
    return std::move(*a);
}

std::string datum_uit_antwoord(const Json& object, std::string_view lid) {
    const std::string t = tekst_of_leeg(object, lid);
    // The length is settled first, which makes the fixed positions below valid.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return {};
    // With digits only, std::stoi cannot throw and cannot accept a sign or a space, as in "+123".
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return {};
    const int j = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(5, 2)), d = std::stoi(t.substr(8, 2));
    static constexpr int DAGEN[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return {};
    // "2024-02-29" passes because 28 + 1 days are allowed; "2023-02-29" and "2024-04-31" give "".
    if (d > DAGEN[m - 1] + (m == 2 && schrikkeljaar(j) ? 1 : 0)) return {};
    return t;
}

// Works in whole cents, so that euros and cents come from one rounded number: 1234.5 becomes
// 123450, then 1234 and 50.
std::string euro_bedrag_tekst(double bedrag) {
    const std::int64_t centen = verzadigd(std::round(bedrag * 100));
    // Negated as an unsigned number, because the lowest 64-bit value has no positive counterpart
    // and negating it signed would overflow.
    const std::uint64_t a =
        centen < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(centen) : static_cast<std::uint64_t>(centen);
    std::string euros = std::to_string(a / 100);
    // Goes from right to left, so earlier insertions do not shift later positions: "1234567" gets
    // a point at 4 and then at 1, giving "1.234.567". Three digits or fewer get none.
    for (int i = static_cast<int>(euros.size()) - 3; i > 0; i -= 3) euros.insert(static_cast<std::size_t>(i), ".");
    // The sign is written separately, since for -0.50 the euro part is 0 and could not carry it:
    // "-€ 0,50".
    return fmt::format("{}€ {},{:02}", centen < 0 ? "-" : "", euros, a % 100);
}

Uitkomst<HerkendeFactuur> herkenning_lezen(const Json& antwoord) {
    // The one case that fails; inside `factuur` a missing or mistyped member becomes an empty
    // text, 0 or false.
    if (!antwoord.is_object() || !antwoord.contains("factuur") || !antwoord["factuur"].is_object())
        return fout(tekst_format(MISLUKT, {{"d", "JSON"}}));
    const Json& f = antwoord["factuur"];
    const std::string soort = tekst_of_leeg(f, "doc_type");
    // All amounts are multiplied by this, lines and totals alike, so a credit note of 121.00
    // becomes -121.00 throughout. Any other document type, "geen_factuur" too, keeps its signs.
    const double s = soort == "creditnota" ? -1 : 1;
    const Json leeg = Json::object();
    // Refers to either the answer or `leeg` without copying, so `leeg` has to live as long as `l`.
    const Json& l = f.contains("leverancier") && f["leverancier"].is_object() ? f["leverancier"] : leeg;

    Json leverancier = Json::object();
    // These names are the same in the answer and in the record, and inkoopfactuur_uit_json reads
    // them again by the same names.
    for (const char* k : {"naam", "kvk_nummer", "adres", "adres_regel2", "postcode", "plaats", "email", "telefoon"})
        leverancier[k] = tekst_of_leeg(l, k);
    // "nl 1234.56" becomes "NL123456"; the IBAN below loses only its spaces.
    leverancier["btw_nummer"] = zonder(naar_hoofdletters(tekst_of_leeg(l, "btw_nummer")), " .");
    leverancier["landcode"] = naar_hoofdletters(tekst_of_leeg(l, "landcode"));
    leverancier["iban"] = zonder(naar_hoofdletters(tekst_of_leeg(l, "iban")), " ");

    Json regels = Json::array();
    double som = 0;
    if (f.contains("btw_regels") && f["btw_regels"].is_array())
        for (const Json& r : f["btw_regels"]) {
            // An element that is not an object still gives a line, with category S and zero
            // amounts.
            const std::string cat = categorie_van(tekst_of_leeg(r, "categorie"));
            const double excl = s * bedrag_van(r, "bedrag_excl_btw"), btw = s * bedrag_van(r, "btw_bedrag");
            // Adds amounts already rounded to cents and signed, the same form as the total it is
            // compared with.
            som += excl + btw;
            regels.push_back(Json{{"categorie", cat},
                                  {"percentage", cat == "S" ? bedrag_van(r, "percentage") : 0.0},
                                  {"bedrag_excl_btw", excl},
                                  {"btw_bedrag", btw}});
        }

    HerkendeFactuur h;
    // A missing total reads as 0, so lines that add up to 121.00 then lead to the point
    // BTW_TELT_NIET.
    const double incl = s * bedrag_van(f, "totaal_incl_btw");
    h.inkoopfactuur = Json{{"doc_type", s < 0 ? "CreditNote" : "Invoice"},
                           {"factuurnummer", tekst_of_leeg(f, "factuurnummer")},
                           {"factuurdatum", datum_uit_antwoord(f, "factuurdatum")},
                           {"vervaldatum", datum_uit_antwoord(f, "vervaldatum")},
                           {"valuta", naar_hoofdletters(tekst_of_leeg(f, "valuta"))},
                           {"leverancier", std::move(leverancier)},
                           {"btw_regels", regels},
                           {"betalingskenmerk", tekst_of_leeg(f, "betalingskenmerk")},
                           {"totaal_excl_btw", s * bedrag_van(f, "totaal_excl_btw")},
                           {"totaal_incl_btw", incl},
                           {"te_betalen", s * bedrag_van(f, "te_betalen")}};
    h.omschrijving = tekens_afkappen(tekst_of_leeg(f, "omschrijving"), 100);
    h.betaald = f.contains("is_betaald") && f["is_betaald"] == true;
    h.opmerking = tekst_of_leeg(f, "opmerking");
    h.geen_factuur = soort == "geen_factuur";
    // 0.02 itself passes: the sum is compared in whole cents.
    if (!regels.empty() && std::llround(std::fabs(som - incl) * 100) > 2)
        h.controle.push_back(
            tekst_format(BTW_TELT_NIET, {{"s", euro_bedrag_tekst(som)}, {"t", euro_bedrag_tekst(incl)}}));
    // Tests the cleaned date, so an impossible one such as "2024-13-01" gives this point too.
    if (h.inkoopfactuur["factuurdatum"] == "") h.controle.push_back(std::string(tekst(GEEN_DATUM)));
    // The service's own remark comes last, after the points found here.
    if (!h.opmerking.empty()) h.controle.push_back(h.opmerking);
    return h;
}

Uitkomst<Json> factuurlezen_voorstel(Db& db, const Json& antwoord, std::optional<std::int64_t> bedrijf,
                                     const VoorstelMaker& maker) {
    // Success also means that `antwoord` is an object, which the lookup of `model` below relies
    // on.
    auto h = herkenning_lezen(antwoord);
    if (!h) return fout(h.error());
    auto voorstel = maker(db, h->inkoopfactuur, h->omschrijving, h->betaald, bedrijf);
    // A failure of the maker goes back unchanged; only a proposal that exists can take the extra
    // members.
    if (!voorstel) return voorstel;
    (*voorstel)["geenFactuur"] = h->geen_factuur;
    (*voorstel)["controle"] = h->controle;
    (*voorstel)["model"] = antwoord.contains("model") ? antwoord["model"] : Json();
    return voorstel;
}

// Copies the members by name and type, without trimming, rounding or changing signs:
// herkenning_lezen did that. A missing or mistyped member becomes "" or 0.
Inkoopfactuur inkoopfactuur_uit_json(const Json& j) {
    const Json leeg = Json::object();
    auto t = [](const Json& o, const char* k) { return o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : std::string(); };
    auto g = [](const Json& o, const char* k) { return o.contains(k) && o[k].is_number() ? o[k].get<double>() : 0.0; };
    Inkoopfactuur f;
    f.doc_type = t(j, "doc_type");
    f.factuurnummer = t(j, "factuurnummer");
    f.factuurdatum = t(j, "factuurdatum");
    f.vervaldatum = t(j, "vervaldatum");
    f.valuta = t(j, "valuta");
    const Json& l = j.contains("leverancier") && j["leverancier"].is_object() ? j["leverancier"] : leeg;
    // Filled by position, so this order has to follow the fields of Leverancier; the VAT number
    // comes before `kvk_nummer`.
    f.leverancier = Leverancier{t(l, "naam"),     t(l, "btw_nummer"), t(l, "kvk_nummer"), t(l, "adres"),
                                t(l, "adres_regel2"), t(l, "postcode"), t(l, "plaats"),     t(l, "landcode"),
                                t(l, "email"),    t(l, "telefoon"),   t(l, "iban")};
    // BtwRegel is filled by position as well: category, percentage, amount without VAT, VAT.
    if (j.contains("btw_regels") && j["btw_regels"].is_array())
        for (const Json& r : j["btw_regels"])
            f.btw_regels.push_back(BtwRegel{t(r, "categorie"), g(r, "percentage"), g(r, "bedrag_excl_btw"), g(r, "btw_bedrag")});
    f.betalingskenmerk = t(j, "betalingskenmerk");
    f.totaal_excl_btw = g(j, "totaal_excl_btw");
    f.totaal_incl_btw = g(j, "totaal_incl_btw");
    f.te_betalen = g(j, "te_betalen");
    return f;
}

void registreer_factuurlezen(ArmRegister& r) {
    r.opdracht({.naam = "factuurlezen_klaar",
                .args = {arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::handler,
                .arm = [](Opdracht& op) { return factuurlezen_klaar(op.db(), op.geheel_optie("bedrijf")); }});
    // A recognised invoice becomes the same expense proposal as a received e-invoice.
    registreer_factuurlezen_voorstel(r, [](Db& db, const Json& record, std::string_view omschrijving, bool betaald,
                                           std::optional<std::int64_t> bedrijf) {
        // No attachment is passed, so this route adds no `bijlagenNieuw` to the form.
        return uitgave_uit_inkoopfactuur(db, inkoopfactuur_uit_json(record), omschrijving, betaald, bedrijf, std::nullopt);
    });
}

// The maker is moved into the arm, which keeps it for as long as the arm is registered and lends
// it to each call.
void registreer_factuurlezen_voorstel(ArmRegister& r, VoorstelMaker maker) {
    r.opdracht({.naam = "factuurlezen_voorstel",
                .args = {arg::waarde_optie("antwoord"), arg::geheel_optie("bedrijf")},
                .slot = Slotvorm::handler,
                .arm = [maker = std::move(maker)](Opdracht& op) -> Uitkomst<Json> {
                    return factuurlezen_voorstel(op.db(), op.waarde("antwoord"), op.geheel_optie("bedrijf"), maker);
                }});
}

}  // namespace vz
