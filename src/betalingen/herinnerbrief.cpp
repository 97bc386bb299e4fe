// The letter of one reminder step for one invoice, in the invoice's language.
#include <array>

#include "betalingen/herinneringen.h"
#include "betalingen/herinnerteksten.h"
#include "document/document_gegevens.h"
#include "document/document_html.h"
#include "document/formaat.h"
#include "document/mailsjablonen.h"
#include "document/rijke_tekst.h"
#include "document/sjabloon.h"
#include "kern/rijk.h"
#include "kern/utf8.h"
#include "mail/algemeen.h"

namespace vz {

namespace {

// The texts of a Drietal stand in the order Dutch, English, German.
constexpr Drietal KIES_STAP{"Kies herinnering, aanmaning of ingebrekestelling.",
                            "Choose reminder, payment demand or notice of default.",
                            "Wählen Sie Zahlungserinnerung, Mahnung oder Inverzugsetzung."};
constexpr Drietal NIET_MEER_OPEN{
    "Deze factuur staat niet meer open (intussen betaald, gecrediteerd of op een andere status gezet); er gaat geen "
    "herinnering weg.",
    "This invoice is no longer outstanding (paid, credited or set to another status in the meantime); no reminder is "
    "sent.",
    "Diese Rechnung ist nicht mehr offen (inzwischen bezahlt, gutgeschrieben oder auf einen anderen Status gesetzt); "
    "es wird keine Mahnung versendet."};
constexpr Drietal BESTAAT_NIET{"Factuur {ch} bestaat niet (meer).", "Invoice {ch} no longer exists.",
                               "Rechnung {ch} gibt es nicht (mehr)."};
constexpr Drietal BRIEF_FOUT{"Herinneringsbrief: {e}", "Reminder letter: {e}", "Mahnschreiben: {e}"};
// The names in braces must match the keys that herinnering_overmaakverzoek passes, in all three
// languages.
constexpr Drietal OVERMAKEN{
    "Wilt u {b} uiterlijk op {d} overmaken op {iban} ten name van {naam}, onder vermelding van {nr}?",
    "Please transfer {b} no later than {d} to {iban} in the name of {naam}, quoting {nr}.",
    "Bitte überweisen Sie {b} spätestens am {d} auf {iban} lautend auf {naam} unter Angabe von {nr}."};

// A heading of the letter: `sleutel` is the name under which the template reads it, as
// brief.l.<sleutel>.
struct Kop {
    const char* sleutel;
    Drietal tekst;
};
// The template uses each of these keys. A new heading needs an entry here and a larger array size;
// a size larger than the list would leave an entry with a null key.
constexpr std::array<Kop, 11> KOPPEN{{
    {"aan", {"Aan", "To", "An"}},
    {"datum", {"Datum", "Date", "Datum"}},
    {"verval", {"Vervaldatum", "Due date", "Fälligkeitsdatum"}},
    {"uiterste", {"Uiterlijk betalen", "Pay by", "Zahlbar bis"}},
    {"kenmerk", {"Uw kenmerk", "Your reference", "Ihre Referenz"}},
    {"btw", {"Uw btw-nummer", "Your VAT number", "Ihre USt-IdNr."}},
    {"bedrag", {"Bedrag", "Amount", "Betrag"}},
    {"betaald", {"Betaald", "Paid", "Bezahlt"}},
    {"openstaand", {"Openstaand", "Outstanding", "Offen"}},
    {"kosten", {"Buitengerechtelijke incassokosten", "Extrajudicial collection costs",
                "Außergerichtliche Inkassokosten"}},
    {"totaal", {"Te betalen", "Amount due", "Zu zahlen"}},
}};

// The letter texts of the settings, per step. SQL is built only from these fixed names.
struct Brieftekst {
    std::string_view intro_sql, intro_nl_sql, titel_sql, titel_nl_sql;
};
// Joins the step's name to the fixed column prefixes while compiling, so no SQL is put together at
// run time. The four strings must keep the field order of Brieftekst. The queries for row 1 take
// no parameter, which is why brieftekst_lezen runs them through a different function.
#define VZ_BRIEFTEKST(naam)                                                                                \
    Brieftekst {                                                                                           \
        "SELECT IntroTekst" naam " FROM reportlanguage WHERE LanguageID = ?1",                             \
            "SELECT IntroTekst" naam " FROM reportlanguage WHERE LanguageID = 1",                          \
            "SELECT LabelCardType" naam " FROM reportlanguage WHERE LanguageID = ?1",                      \
            "SELECT LabelCardType" naam " FROM reportlanguage WHERE LanguageID = 1"                        \
    }
// Indexed by step - 1: reminder, payment demand, notice of default. INGEBOUWDE_INTRO must keep the
// same order.
constexpr std::array<Brieftekst, 3> BRIEFTEKSTEN{
    {VZ_BRIEFTEKST("Herinnering"), VZ_BRIEFTEKST("Aanmaning"), VZ_BRIEFTEKST("Ingebrekestelling")}};
#undef VZ_BRIEFTEKST
constexpr std::array<std::string_view, 3> INGEBOUWDE_INTRO{INTRO_HERINNERING, INTRO_AANMANING,
                                                            INTRO_INGEBREKESTELLING};

// A text of the settings in the invoice's own LanguageID, else the Dutch row's.
std::string brieftekst_lezen(Db& db, std::string_view sql, std::string_view sql_nl, std::int64_t language_id) {
    // For language 1 the second read would fetch the same row again, so it is skipped. The result
    // can still be empty; the caller then falls back on a built-in intro or the name of the step.
    std::string t = rijke_tekst_lezen(db, sql, language_id);
    if (t.empty() && language_id != 1) t = rijke_tekst_lezen_zonder_parameters(db, sql_nl);
    return t;
}

Json herinnering_koppen(Taal taal) {
    Json l = Json::object();
    for (const auto& k : KOPPEN) l[k.sleutel] = tekst_in_taal(taal, k.tekst);
    return l;
}

// The amount asked for is the outstanding sum plus costs: 500 open with 75 costs asks for 575. The
// sentence is formatted inside met_taal because it must follow the invoice's language, unlike the
// refusals in herinnering_brief, which are made without naming a language. The no-break space
// keeps symbol and number on one line.
std::string herinnering_overmaakverzoek(Taal taal, double open, double kosten, std::string_view symbool,
                                        const std::string& uiterste, std::string_view iban, std::string_view naam,
                                        std::string_view nr) {
    return met_taal(taal, [&] {
        return tekst_format(OVERMAKEN, {{"b", std::string(symbool) + "\u00a0" + getal_tekst(open + kosten, 2)},
                                        {"d", datum_lang(uiterste)},
                                        {"iban", std::string(iban)},
                                        {"naam", std::string(naam)},
                                        {"nr", std::string(nr)}});
    });
}

// The text at o[a][b]; empty where that is no text.
std::string onderveld_tekst(const Json& o, std::string_view a, std::string_view b) {
    // Each level is checked before it is used, so a missing object, a null or a number gives an
    // empty text instead of a JSON type error.
    if (!o.is_object()) return {};
    auto i = o.find(a);
    if (i == o.end() || !i->is_object()) return {};
    auto j = i->find(b);
    return j != i->end() && j->is_string() ? j->get<std::string>() : std::string();
}

// The codes whose values depend on the step and the day; herinnering_brief drops the document's
// own values for them and adds fresh ones.
bool is_lettercode(const std::string& code) {
    return code == "INCASSOKOSTEN" || code == "TOTAALMETKOSTEN" || code == "UITERSTEBETAALDATUM";
}

}  // namespace

// Builds everything needed to send or print one reminder: the filled HTML letter, file name,
// subject, mail text, address and default attachments. It first refuses a wrong step or a settled
// invoice, then reads the amounts, fixes one day for all dates, replaces the step's codes, and
// only then fills the texts and the template. `vandaag` replaces the day that vandaag_lezen would
// give. The first failing read ends the work and its error is returned.
Uitkomst<Json> herinnering_brief(Db& db, const Diensten& diensten, std::int64_t ch, std::int64_t stap,
                                 std::optional<std::int64_t> vandaag) {
    // Must come first: stap - 1 is used below as an index into arrays of three.
    if (stap < 1 || stap > 3) return fout(std::string(tekst(KIES_STAP)));
    auto open = nog_openstaand(db, ch);
    if (!open) return fout(open.error());
    // Only a definite "no" is refused here; an empty answer passes on to the reads below.
    if (*open && !**open) return fout(std::string(tekst(NIET_MEER_OPEN)));

    // Only an invoice gets a letter: a quote or order passes the outstanding check without a
    // row and is refused by the read below, before any letter is made.
    auto dg = document_gegevens(db, diensten, ch, nullptr, Voorwaarden::weglaten);
    if (!dg) return fout(dg.error());

    double o = 0, totaal = 0;
    std::int64_t language_id = 1;
    std::string valuta;
    bool lange_datum = false;
    {
        // Columns are read by position below, so their order matters. A missing, zero or negative
        // LanguageID counts as 1, and CardDateFormat 1 selects the long date for the letter codes.
        // The block around the statement ends its life before the later queries.
        auto s = db.prepare(
            "SELECT f.Openstaand, IFNULL(c.TotaalBedragInclBTW, 0), CASE WHEN IFNULL(c.LanguageID, 0) <= 0 THEN 1 ELSE "
            "c.LanguageID END, IFNULL(c.Valuta, ''), IFNULL((SELECT CardDateFormat FROM reportsettings LIMIT 1), 0) = 1 "
            "FROM cards c JOIN factuurstand f ON f.CardsHandle = c.CardsHandle WHERE c.CardsHandle = ?1 AND "
            "c.CardType = 0");
        if (!s) return fout(s.error());
        s->bind(1, ch);
        auto r = s->stap();
        if (!r) return fout(r.error());
        if (!*r) return fout(tekst_format(BESTAAT_NIET, {{"ch", std::to_string(ch)}}));
        o = s->getal(0);
        totaal = s->getal(1);
        language_id = s->geheel(2);
        valuta = s->tekst(3);
        lange_datum = s->geheel(4) != 0;
    }
    // `taal` chooses among the built-in texts, while language_id is kept as well, because the
    // settings texts are looked up by that number.
    const Taal taal = TaalNummer{language_id}.taal();
    const std::string symbool = valuta_symbool(valuta);

    // One day serves the letter's date, the deadline, the codes and the returned `vandaag`, so
    // they cannot disagree when midnight passes during the work.
    std::int64_t dag = 0;
    if (vandaag) dag = *vandaag;
    else {
        auto v = vandaag_lezen(db);
        if (!v) return fout(v.error());
        dag = *v;
    }
    const HerinneringSchema schema = herinner_schema_lezen(db);
    const std::string uiterste = uiterste_betaaldatum(schema, dag, stap);
    // The first step carries no costs. Later steps compute them over what is still outstanding,
    // not over the invoice total.
    const double kosten = stap == 1 ? 0.0 : incassokosten(o);

    // The letter codes of the document give way to those of this step, made on the same day.
    Plaatshouders paren;
    // The pairs are moved out, so dg->plaatshouders must not be used after this loop; `paren`
    // takes its place for the intro and the mail footer.
    for (auto& p : dg->plaatshouders)
        if (!is_lettercode(p.first)) paren.push_back(std::move(p));
    for (auto& p : herinner_velden_op_dag(schema, dag, o, stap, lange_datum, taal)) paren.push_back(std::move(p));

    const Brieftekst& bt = BRIEFTEKSTEN[stap - 1];
    std::string intro = brieftekst_lezen(db, bt.intro_sql, bt.intro_nl_sql, language_id);
    // The fallback comes before the codes are filled in, so that codes in the built-in intro are
    // replaced too.
    if (intro.empty()) intro = std::string(INGEBOUWDE_INTRO[stap - 1]);
    intro = plaatshouders_invullen(intro, paren);
    // The title is reduced to plain text because it also goes into the subject and the file name.
    // Trimming comes before the test for empty, so a title of mere white space gets the step's
    // name. Codes in a title are not filled in.
    std::string titel(witruimte_bijknippen(rijk_naar_tekst(brieftekst_lezen(db, bt.titel_sql, bt.titel_nl_sql, language_id))));
    if (titel.empty()) titel = herinneringsstap_naam(taal, stap);

    Json& g = dg->gegevens;
    const std::string iban = onderveld_tekst(g, "bedrijf", "iban"), tenaam = onderveld_tekst(g, "bedrijf", "tenaam");
    const std::string nummer = onderveld_tekst(g, "doc", "nummer");
    std::string soort = onderveld_tekst(g, "doc", "soort");
    // This fallback only reaches the mail subject; the template reads doc.soort from the data
    // itself.
    if (soort.empty()) soort = "Factuur";

    // Added next to the document's own data, so the template can use both. With a total of 1000,
    // 400 outstanding and 60 costs, `betaald` is 600 and `totaal` 460. `kosten` is null when there
    // are none and `betaaltekst` is empty without an IBAN, since the template wraps each in a
    // section that should then drop out.
    g["brief"] = Json{
        {"titel", titel},
        {"stap", stap},
        {"datum", dag_nl(dag)},
        {"uiterste", datum_nl(uiterste)},
        {"intro", intro},
        {"bedrag", bedrag_met_valuta(totaal, symbool)},
        {"betaald", bedrag_met_valuta(totaal - o, symbool)},
        {"openstaand", bedrag_met_valuta(o, symbool)},
        {"kosten", kosten > 0 ? Json(bedrag_met_valuta(kosten, symbool)) : Json(nullptr)},
        {"totaal", bedrag_met_valuta(o + kosten, symbool)},
        {"betaaltekst",
         iban.empty() ? std::string() : herinnering_overmaakverzoek(taal, o, kosten, symbool, uiterste, iban, tenaam, nummer)},
        {"l", herinnering_koppen(taal)},
    };
    auto html = sjabloon_vullen(herinnerbrief_sjabloon(), g);
    if (!html) return fout(tekst_format(BRIEF_FOUT, {{"e", html.error()}}));

    // The intro already has its codes filled in; only the seller's footer still needs them. The
    // breaks are added only when there is a footer.
    std::string mailtekst = intro;
    if (std::string voet = verkoper_voettekst(db, ch); !voet.empty())
        mailtekst += "<br><br>" + plaatshouders_invullen(voet, paren);

    // Failing to read the default attachments stops the letter, but an entry without a
    // whole-number id is merely skipped.
    auto standaard = standaard_algemene_documenten(db);
    if (!standaard) return fout(standaard.error());
    Json algemeen = Json::array();
    if (standaard->is_array())
        for (const auto& d : *standaard)
            if (d.is_object() && d.contains("id") && d["id"].is_number_integer()) algemeen.push_back(d["id"]);

    // Stays null when the customer data holds no address, so the field is present in the result
    // either way.
    Json email = nullptr;
    if (auto k = g.find("klant"); k != g.end() && k->is_object())
        if (auto e = k->find("email"); e != k->end()) email = *e;

    // The subject reads like "Factuur 123 (Aanmaning)". `uiterste` is returned as
    // uiterste_betaaldatum gave it, while the letter shows it through datum_nl.
    return Json{{"html", csp_invoegen(*html)},
                {"bestandsnaam", pdf_bestandsnaam(titel, nummer)},
                {"onderwerp", soort + " " + nummer + " (" + titel + ")"},
                {"tekst", mailtekst},
                {"email", email},
                {"uiterste", uiterste},
                {"vandaag", dag_iso(dag)},
                {"titel", titel},
                {"methode", mailmethode(db)},
                {"algemeen", algemeen}};
}

}  // namespace vz
