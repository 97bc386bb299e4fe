/*
 * Scans the stored setting texts for bank and register numbers and either lists the ones that
 * belong to no company or overwrites them. The table SOORTEN drives both jobs:
 * bedrijf_tekstsoorten runs its queries and hands out each text together with the table, column
 * and key it came from. The finders turn such a text into normalised numbers with byte ranges, and
 * the sets of own numbers decide which hits count as foreign. bedrijf_teksten only reports them.
 * bedrijf_teksten_vervangen cuts the ranges out, writes the texts back to the same place and ends
 * by reporting again. Nothing is kept in memory between calls.
 */
#include "bedrijf/bedrijf_teksten.h"

#include <algorithm>
#include <array>

#include "bedrijf/validators.h"
#include "kern/argumenten.h"
#include "kern/taal.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal M1{"Sla eerst een geldig IBAN op bij dit bedrijf.", "First save a valid IBAN for this company.",
                     "Speichern Sie zuerst eine gültige IBAN für diese Firma."};
constexpr Drietal M2{"Sla eerst een KvK-nummer van 8 cijfers op bij dit bedrijf.",
                     "First save a CoC number of 8 digits for this company.",
                     "Speichern Sie zuerst eine KvK-Nummer mit 8 Ziffern für diese Firma."};
constexpr Drietal M3{"Dit bedrijf bestaat niet meer.", "This company no longer exists.", "Diese Firma existiert nicht mehr."};

// Tests ASCII ranges by hand, so the outcome doesn't depend on the locale and a negative char is
// no problem. The bytes of a multi-byte UTF-8 character are neither letter nor digit here.
bool alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool cijfer(char c) { return c >= '0' && c <= '9'; }
char hoofd(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the separator at p (blank, "-", ".", U+00A0, "&nbsp;", "&#160;"), or 0.
std::size_t scheiding(std::string_view t, std::size_t p) {
    // A position at or past the end gives 0, so callers may pass one without a test of their own.
    // It also ends the loop in na_scheidingen.
    if (p >= t.size()) return 0;
    char c = t[p];
    if (c == ' ' || c == '-' || c == '.') return 1;
    auto sv = t.substr(p);
    if (sv.starts_with("\xC2\xA0")) return 2;
    if (sv.starts_with("&nbsp;") || sv.starts_with("&#160;")) return 6;
    return 0;
}

// The end of a run of separators starting at p (p itself when there is none).
std::size_t na_scheidingen(std::string_view t, std::size_t p) {
    while (std::size_t n = scheiding(t, p)) p += n;
    return p;
}

// One kind of setting text. Each query must give the row's key as column 0, its name or language
// as column 1 and the text itself as column 2, because bedrijf_tekstsoorten reads them by
// position. The names in tabel, kolom and sleutel are pasted into an UPDATE, so they must stay
// literals and never come from input.
struct Soort {
    Drietal label;
    std::string_view tabel, kolom, sleutel, tab;
    bool met_taal;      // the label gets " (language)"
    bool met_naam;      // the label holds {n}, the row's name
    bool van_bedrijf;   // the query takes the company as ?1
    std::string_view sql;
};

// The order here is the order of the list on screen. For reportlanguage the key is itself the
// language, so column 1 is left empty. companyvoorwaarden has a key of its own and passes its
// language through column 1.
constexpr std::array<Soort, 11> SOORTEN{{
    {{"Introtekst", "Intro text", "Einleitungstext"}, "reportlanguage", "DefaultIntroTekst", "LanguageID", "doc", true, false, false,
     "SELECT LanguageID, '', DefaultIntroTekst FROM reportlanguage ORDER BY LanguageID"},
    {{"Afsluittekst", "Closing text", "Schlusstext"}, "reportlanguage", "DefaultAfsluitTekst", "LanguageID", "doc", true, false, false,
     "SELECT LanguageID, '', DefaultAfsluitTekst FROM reportlanguage ORDER BY LanguageID"},
    {{"Voetregel factuur", "Invoice footer", "Fußzeile Rechnung"}, "reportlanguage", "DefaultFactuurVoetregel", "LanguageID", "doc",
     true, false, false, "SELECT LanguageID, '', DefaultFactuurVoetregel FROM reportlanguage ORDER BY LanguageID"},
    {{"Voetregel offerte", "Quote footer", "Fußzeile Angebot"}, "reportlanguage", "DefaultOfferteVoetregel", "LanguageID", "doc",
     true, false, false, "SELECT LanguageID, '', DefaultOfferteVoetregel FROM reportlanguage ORDER BY LanguageID"},
    {{"Herinnering, begin", "Reminder, opening", "Zahlungserinnerung, Anfang"}, "reportlanguage", "IntroTekstHerinnering",
     "LanguageID", "herinner", true, false, false,
     "SELECT LanguageID, '', IntroTekstHerinnering FROM reportlanguage ORDER BY LanguageID"},
    {{"Aanmaning, begin", "Payment demand, opening", "Mahnung, Anfang"}, "reportlanguage", "IntroTekstAanmaning", "LanguageID",
     "herinner", true, false, false, "SELECT LanguageID, '', IntroTekstAanmaning FROM reportlanguage ORDER BY LanguageID"},
    {{"Ingebrekestelling, begin", "Notice of default, opening", "Inverzugsetzung, Anfang"}, "reportlanguage",
     "IntroTekstIngebrekestelling", "LanguageID", "herinner", true, false, false,
     "SELECT LanguageID, '', IntroTekstIngebrekestelling FROM reportlanguage ORDER BY LanguageID"},
    {{"Sjabloon “{n}”", "Template “{n}”", "Vorlage „{n}“"}, "templates", "Template", "UniquePK", "sjab", false, true, false,
     "SELECT UniquePK, TemplateNaam, Template FROM templates ORDER BY TemplateType, TemplateNaam, UniquePK"},
    {{"Algemene voorwaarden", "Terms and conditions", "AGB"}, "companyvoorwaarden", "Voorwaarden", "UniquePK", "vw", true, false,
     true, "SELECT UniquePK, CAST(LanguageID AS TEXT), Voorwaarden FROM companyvoorwaarden WHERE CompanyID = ?1 ORDER BY LanguageID"},
    {{"E-mailvoettekst “{n}”", "Email footer “{n}”", "E-Mail-Fußzeile „{n}“"}, "emailfooter", "FooterText", "FooterID", "voet",
     false, true, true,
     "SELECT FooterID, TemplateNaam, FooterText FROM emailfooter WHERE CompanyID = ?1 ORDER BY TemplateNaam, FooterID"},
    {{"Documentsjabloon “{n}”", "Document template “{n}”", "Dokumentvorlage „{n}“"}, "sjabloon", "Html", "SjabloonID", "", false,
     true, false, "SELECT SjabloonID, Naam, Html FROM sjabloon ORDER BY Naam"},
}};

std::string taalnaam_van_id(Db& db, std::int64_t id) {
    if (auto s = db.prepare("SELECT Language FROM reportuserlanguage WHERE ID = ?1")) {
        s->bind(1, id);
        auto r = s->stap();
        if (r && *r) return taalnaam(s->tekst(0));
    }
    // A language without a row, or a failing query, is shown by its number, so the label still
    // tells the rows apart.
    return std::to_string(id);
}

// Reads a whole number with an optional sign and answers 1 for whatever is not one: "12" gives 12,
// "-3" gives -3, but "", "+" and "2a" give 1.
std::int64_t als_geheel_of_1(std::string_view t) {
    t = witruimte_bijknippen(t);
    if (t.empty()) return 1;
    std::int64_t v = 0;
    bool negatief = t[0] == '-';
    std::size_t i = negatief || t[0] == '+' ? 1 : 0;
    if (i == t.size()) return 1;
    for (; i < t.size(); ++i) {
        // The bound is tested before multiplying: as long as v is at most (INT64_MAX - 9) / 10, v
        // * 10 + 9 still fits, so the next digit can't overflow.
        if (!cijfer(t[i]) || v > (INT64_MAX - 9) / 10) return 1;
        v = v * 10 + (t[i] - '0');
    }
    return negatief ? -v : v;
}

// The hits of one finder whose number is not an own number, each once, as printed.
std::vector<std::string> vreemde(const std::vector<NummerTreffer>& treffers, const std::set<std::string>& eigen, bool iban) {
    std::vector<std::string> uit;
    for (const auto& t : treffers) {
        if (eigen.count(t.nummer)) continue;
        std::string getoond = iban ? iban_in_groepen(t.nummer) : t.nummer;
        // A linear search instead of a set keeps the numbers in the order in which they first
        // appear in the text.
        if (std::find(uit.begin(), uit.end(), getoond) == uit.end()) uit.push_back(getoond);
    }
    return uit;
}


// Gives the trimmed text of a member, or "" when the object, the member or its text type is
// missing. The type must be tested before get_ref, which throws on another kind.
std::string tekst_lid(const Json& o, std::string_view k) {
    if (!o.is_object()) return {};
    auto it = o.find(k);
    return it != o.end() && it->is_string() ? std::string(witruimte_bijknippen(it->get_ref<const std::string&>())) : std::string();
}

}  // namespace

std::vector<TekstPlek> bedrijf_tekstsoorten(Db& db, std::optional<std::int64_t> company_id) {
    std::vector<TekstPlek> uit;
    for (const auto& k : SOORTEN) {
        auto s = db.prepare(k.sql);
        if (!s) continue;
        // -1 is never handed out as an AUTOINCREMENT key, so without a company the terms and
        // footers normally give no rows.
        if (k.van_bedrijf) s->bind(1, company_id.value_or(-1));
        // The rows of one kind are gathered apart and moved to the result only after the last step
        // succeeded. A query that breaks off halfway thus leaves no partial list behind.
        std::vector<TekstPlek> deze;
        bool gelukt_ = true;
        for (;;) {
            auto r = s->stap();
            if (!r) {
                gelukt_ = false;
                break;
            }
            if (!*r) break;
            // NULL, numbers and blobs are passed over along with empty texts, so a replacement
            // never writes text over a value of another type.
            if (s->soort(2) != Kolomsoort::tekst || s->tekst_zicht(2).empty()) continue;
            // The string_views point at the literals in SOORTEN and stay valid. The key and the
            // text are copied out of the statement, whose row is gone after the next step.
            TekstPlek p{{}, k.tabel, k.kolom, k.sleutel, k.tab, s->geheel(0), s->tekst(2)};
            std::string rijnaam(witruimte_bijknippen(s->tekst_zicht(1)));
            std::int64_t taal = k.tabel == "companyvoorwaarden" ? als_geheel_of_1(s->tekst_zicht(1)) : p.id;
            if (k.met_naam) p.naam = tekst_format(k.label, {{"n", rijnaam}});
            else p.naam = std::string(tekst(k.label));
            if (k.met_taal) p.naam += " (" + taalnaam_van_id(db, taal) + ")";
            deze.push_back(std::move(p));
        }
        if (gelukt_) std::move(deze.begin(), deze.end(), std::back_inserter(uit));
    }
    return uit;
}

// The last group may be shorter, as substr stops at the end: 18 characters become 4, 4, 4, 4 and
// 2.
std::string iban_in_groepen(std::string_view iban) {
    std::string uit;
    for (std::size_t i = 0; i < iban.size(); i += 4) {
        if (i) uit += ' ';
        uit.append(iban.substr(i, 4));
    }
    return uit;
}

std::vector<NummerTreffer> ibans_in_tekst(std::string_view t) {
    std::vector<NummerTreffer> uit;
    std::size_t i = 0;
    while (i + 4 <= t.size()) {
        // A candidate starts with two letters and two digits and has no letter or digit right
        // before it. The loop condition guarantees that all four bytes exist.
        if ((i > 0 && alnum(t[i - 1])) || !alnum(t[i]) || cijfer(t[i]) || !alnum(t[i + 1]) || cijfer(t[i + 1]) ||
            !cijfer(t[i + 2]) || !cijfer(t[i + 3])) {
            ++i;
            continue;
        }
        char land[2] = {hoofd(t[i]), hoofd(t[i + 1])};
        // The country fixes how many characters to collect; 0 means that no IBAN starts here. The
        // array has no closing zero, hence the explicit length 2.
        std::size_t lengte = static_cast<std::size_t>(iban_lengte(std::string_view(land, 2)));
        if (lengte == 0) {
            ++i;
            continue;
        }
        std::string nummer;
        // p reads ahead over separators while eind stays just past the last character taken, so
        // blanks after the number never fall inside the range. "NL91 ABNA 0417 1643 00" gives 18
        // characters, the range 0 to 22, and met true.
        std::size_t p = i, eind = i;
        bool met = false;
        while (nummer.size() < lengte) {
            if (p < t.size() && alnum(t[p])) {
                nummer += hoofd(t[p++]);
                eind = p;
                continue;
            }
            std::size_t q = na_scheidingen(t, p);
            if (q > p && q < t.size() && alnum(t[q])) {
                met = true;
                p = q;
                continue;
            }
            break;
        }
        // A number that runs on into another letter or digit is no hit. The check by
        // iban_controleren then drops strings that merely have the right shape and length.
        if (nummer.size() == lengte && (eind >= t.size() || !alnum(t[eind]))) {
            if (auto ok = iban_controleren(nummer); ok && *ok == nummer) {
                uit.push_back(NummerTreffer{nummer, i, eind, met});
                // Going on after the hit keeps the ranges ascending and without overlap, which
                // bedrijf_teksten_vervangen relies on.
                i = eind;
                continue;
            }
        }
        // After a failed attempt only one byte is passed, since the real number may start within
        // the stretch just tried. In "NL12 NL91ABNA0417164300" the attempt at 0 swallows part of
        // the second number and fails, and the one at 5 succeeds.
        ++i;
    }
    return uit;
}

std::vector<NummerTreffer> kvk_nummers_in_tekst(std::string_view t) {
    static constexpr std::array<std::string_view, 4> SLEUTELWOORDEN{"kamer van koophandel", "handelsregister", "k.v.k.", "kvk"};
    // Only ASCII capitals are lowered, byte for byte, so a position in the copy is the same
    // position in t.
    std::string klein(t);
    for (auto& c : klein)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::string_view k = klein;
    std::vector<NummerTreffer> uit;
    std::size_t a = 0;
    while (a < t.size()) {
        // Every keyword starts with k or h: the other bytes are passed at once.
        if ((k[a] != 'k' && k[a] != 'h') || (a > 0 && alnum(t[a - 1]))) {
            ++a;
            continue;
        }
        std::size_t woord = 0;
        for (auto w : SLEUTELWOORDEN)
            if (k.substr(a).starts_with(w)) {
                woord = w.size();
                break;
            }
        if (woord == 0) {
            ++a;
            continue;
        }
        std::size_t na_woord = a + woord, p = na_woord;
        a = na_woord;  // without a hit the scan goes on after the keyword
        // Limits how much filler may stand between keyword and number. "KvK onder nummer 12345678"
        // spends 1 + 5 + 1 + 6 + 1 = 14 of the 40.
        int budget = 40;
        bool mislukt = false;
        while (budget > 0) {
            if (p >= t.size()) {
                mislukt = true;
                break;
            }
            // An HTML tag is passed whole and costs nothing, so markup between keyword and number
            // does no harm. A tag that is never closed ends the attempt.
            if (t[p] == '<') {
                auto gt = t.find('>', p);
                if (gt == std::string_view::npos) {
                    mislukt = true;
                    break;
                }
                p = gt + 1;
                continue;
            }
            int kosten = 0;
            // A separator costs 1 even when it is an entity of six bytes; the filler words cost
            // their length.
            std::size_t lengte = scheiding(t, p);
            if (lengte) kosten = 1;
            else if (std::string_view("#(,/:").find(t[p]) != std::string_view::npos) lengte = 1, kosten = 1;
            else if (k.substr(p).starts_with("nummer")) lengte = 6, kosten = 6;
            else if (k.substr(p).starts_with("onder")) lengte = 5, kosten = 5;
            else if (k.substr(p).starts_with("nr") || k.substr(p).starts_with("no")) lengte = 2, kosten = 2;
            if (!lengte) break;
            p += lengte;
            budget = std::max(0, budget - kosten);
        }
        // The number must start on its own: "KvK 12345678" goes on, "KvK12345678" does not, as a
        // letter stands right before the digit. The scan then resumes after the keyword.
        if (mislukt || p >= t.size() || !cijfer(t[p]) || (p > 0 && alnum(t[p - 1]))) continue;
        std::string nummer;
        std::size_t q = p, eind = p;
        bool met = false;
        while (nummer.size() < 8) {
            if (q < t.size() && cijfer(t[q])) {
                nummer += t[q++];
                eind = q;
                continue;
            }
            std::size_t r = na_scheidingen(t, q);
            if (r > q && r < t.size() && cijfer(t[r])) {
                met = true;
                q = r;
                continue;
            }
            break;
        }
        // Exactly eight digits count: of "123456789" the first eight are taken, but the ninth
        // follows directly and rejects them.
        if (nummer.size() != 8 || (eind < t.size() && alnum(t[eind]))) continue;
        uit.push_back(NummerTreffer{nummer, p, eind, met});
        a = eind;
    }
    return uit;
}

std::set<std::string> eigen_ibans(Db& db, std::optional<std::int64_t> company_id, std::string_view iban) {
    std::set<std::string> uit{alfanumeriek_hoofdletters(iban)};
    if (auto s = db.prepare("SELECT CompanyID, IFNULL(BankRekening, ''), IFNULL(BankrekeningExtra, '') FROM company")) {
        for (;;) {
            auto r = s->stap();
            if (!r || !*r) break;
            // The stored main IBAN of the company itself is left out on purpose of the set, so
            // once the number given differs from it, the old one counts as foreign. Without a
            // company every main IBAN is an own number.
            if (!company_id || s->geheel(0) != *company_id) uit.insert(alfanumeriek_hoofdletters(s->tekst_zicht(1)));
            uit.insert(alfanumeriek_hoofdletters(s->tekst_zicht(2)));
        }
    }
    // Companies without a number add "", which is no number and is taken out again.
    uit.erase("");
    return uit;
}

std::set<std::string> eigen_kvk_nummers(Db& db, std::optional<std::int64_t> company_id, std::string_view kvk) {
    std::set<std::string> uit{alleen_cijfers(kvk)};
    if (auto s = db.prepare("SELECT CompanyID, IFNULL(KvKnummer, '') FROM company")) {
        for (;;) {
            auto r = s->stap();
            if (!r || !*r) break;
            if (!company_id || s->geheel(0) != *company_id) uit.insert(alleen_cijfers(s->tekst_zicht(1)));
        }
    }
    uit.erase("");
    return uit;
}

Uitkomst<Json> bedrijf_teksten(Db& db, const Json& args) {
    auto company = arg_geheel_getal_optie(args, "companyId");
    std::string iban = tekst_lid(args, "iban"), kvk = tekst_lid(args, "kvk"), land = tekst_lid(args, "landCode");
    for (auto& c : land) c = hoofd(c);
    // KvK numbers are looked for only when the country is the Netherlands or not filled in;
    // otherwise both kvks and nieuwKvk stay empty.
    bool kvk_zoeken = land.empty() || land == "NL";
    // The numbers come from the arguments, not from the database, so one typed but not yet stored
    // already counts as own.
    auto ibans = eigen_ibans(db, company, iban);
    auto kvks = eigen_kvk_nummers(db, company, kvk);
    Json teksten = Json::array();
    for (const auto& p : bedrijf_tekstsoorten(db, company)) {
        auto vi = vreemde(ibans_in_tekst(p.inhoud), ibans, true);
        std::vector<std::string> vk;
        if (kvk_zoeken) vk = vreemde(kvk_nummers_in_tekst(p.inhoud), kvks, false);
        if (vi.empty() && vk.empty()) continue;
        teksten.push_back(Json{{"naam", p.naam}, {"tab", p.tab}, {"ibans", vi}, {"kvks", vk}});
    }
    auto nieuw = iban_controleren(iban);
    std::string cijfers = alleen_cijfers(kvk);
    // An IBAN that fails its check, or is empty, gives "" for nieuw; a KvK number does so unless
    // it has eight digits.
    return Json{{"teksten", std::move(teksten)},
                {"nieuw", nieuw && !nieuw->empty() ? iban_in_groepen(*nieuw) : std::string()},
                {"nieuwKvk", kvk_zoeken && cijfers.size() == 8 ? cijfers : std::string()}};
}

Uitkomst<Json> bedrijf_teksten_vervangen(Db& db, std::int64_t company_id, std::string_view soort) {
    auto s = db.prepare(
        "SELECT IFNULL(c.BankRekening, ''), IFNULL(c.KvKnummer, ''), "
        "IFNULL((SELECT l.CountryLetterCode FROM landen l WHERE l.ID = c.LandID AND c.LandID <> -1), '') "
        "FROM company c WHERE c.CompanyID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, company_id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(std::string(tekst(M3)));
    std::string bank = s->tekst(0), kvk = s->tekst(1), land = s->tekst(2);
    bool is_kvk = soort == "kvk";
    std::string nieuw, gegroepeerd;
    std::set<std::string> eigen;
    if (!is_kvk) {
        auto u = iban_controleren(bank);
        // An empty IBAN can pass the check without being a number, so it is refused separately;
        // otherwise the foreign numbers would be replaced by nothing.
        if (!u || u->empty()) return fout(std::string(tekst(M1)));
        nieuw = *u;
        gegroepeerd = iban_in_groepen(nieuw);
        eigen = eigen_ibans(db, company_id, nieuw);
    } else {
        nieuw = alleen_cijfers(kvk);
        if (nieuw.size() != 8) return fout(std::string(tekst(M2)));
        gegroepeerd = nieuw.substr(0, 4) + " " + nieuw.substr(4);
        eigen = eigen_kvk_nummers(db, company_id, nieuw);
    }
    Transactie t(db);
    if (t.beginfout()) return fout(*t.beginfout());
    // The texts are read again inside the transaction, because the byte ranges hold only for
    // exactly the content that is about to be rewritten.
    for (const auto& p : bedrijf_tekstsoorten(db, company_id)) {
        auto treffers = is_kvk ? kvk_nummers_in_tekst(p.inhoud) : ibans_in_tekst(p.inhoud);
        std::string tekst_ = p.inhoud;
        bool veranderd = false;
        // Works from the last hit to the first, since a replacement of another length shifts
        // everything behind it. When 22 bytes become 18 the rest moves up by 4, while the ranges
        // before it stay right.
        for (auto it = treffers.rbegin(); it != treffers.rend(); ++it) {
            if (eigen.count(it->nummer)) continue;
            tekst_.replace(it->begin, it->eind - it->begin, it->met_scheiding ? gegroepeerd : nieuw);
            veranderd = true;
        }
        if (!veranderd) continue;
        // Sets a single column, so several texts of one reportlanguage row can be updated in turn
        // without undoing each other.
        auto u = db.uitvoeren("UPDATE " + std::string(p.tabel) + " SET " + std::string(p.kolom) + " = ?1 WHERE " +
                                  std::string(p.sleutel) + " = ?2",
                              tekst_, p.id);
        if (!u) return fout(p.naam + ": " + u.error());
    }
    if (auto c = t.commit(); !c) return fout(c.error());
    // Reports from the stored numbers after the commit, so what is still listed is what the
    // replacement left.
    return bedrijf_teksten(db, Json{{"companyId", company_id}, {"iban", bank}, {"kvk", kvk}, {"landCode", land}});
}

}  // namespace vz
