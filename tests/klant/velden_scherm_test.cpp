// Fields that stay where the user types, through the real window: the customer, company and
// expense forms typed by keyboard only (real keys through the tool, Tab from field to field),
// with stand-ins for PDOK and VIES on 127.0.0.1. At every step each field's place is measured
// while the hint and check lines under the fields come and go, the focus after every Tab is
// named, and at the end each value the form stored is read back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "schermstappen.h"

using vz::toets::SJson;

namespace {

// The measuring every step has: `wie` names an element (its id, else its data attributes, else
// its tag and classes); `meten(root)` takes the place of every shown control under `root` in
// the page (the scroll of the boxes around it left out, so that a field scrolled into view
// counts as staying; a bar that sticks to the edge of the view, which follows the scroll by
// design, is left out) and keeps in window.vzMeting the first place of each, every place that
// differs from it, and every text a line under a field showed.
const char* METEN = R"(
const VELDEN = 'input:not([type=hidden]), select, textarea, button, rijk-memo';
const wie = e => {
  if (!e || e === document.body) return null;
  if (e.id) return '#' + e.id;
  const d = [...e.attributes].filter(a => a.name.startsWith('data-') && a.name !== 'data-i').map(a => '[' + a.name + '="' + a.value + '"]').join('');
  return d || e.tagName.toLowerCase() + [...e.classList].map(k => '.' + k).join('');
};
const plek = e => {
  const r = e.getBoundingClientRect();
  let x = r.left, y = r.top;
  for (let o = e.parentElement; o; o = o.parentElement) { x += o.scrollLeft; y += o.scrollTop; }
  return [Math.round(x), Math.round(y)];
};
const plakt = (e, root) => { for (let o = e; o && o !== root; o = o.parentElement) if (getComputedStyle(o).position === 'sticky') return true; return false; };
const regels = root => [...root.querySelectorAll('.veldregel')].map(r => r.textContent.trim()).filter(Boolean);
const meten = root => {
  const m = window.vzMeting || (window.vzMeting = { basis: {}, bewogen: [], gezien: [], focus: [] });
  const n = {};
  for (const e of root.querySelectorAll(VELDEN)) {
    if (!e.getClientRects().length || plakt(e, root)) continue;
    let k = wie(e);
    n[k] = (n[k] || 0) + 1;
    if (n[k] > 1) k += ' ' + n[k];
    const p = plek(e), v = m.basis[k];
    if (!v) m.basis[k] = p;
    else if (v[0] !== p[0] || v[1] !== p[1]) m.bewogen.push({ veld: k, voor: v, na: p, regels: regels(root) });
  }
  for (const r of regels(root)) if (!m.gezien.includes(r)) m.gezien.push(r);
};
)";

// One field of a form as the test types it: the name `wie` gives it (the focus expected after
// the Tab before it), the text typed into it in parts (after each part but the last the places
// are measured once more; none for a field Tab only passes) and what the step before the
// typing waits for.
struct Veld {
    std::string naam;
    std::vector<std::string> delen;
    std::string wacht;
};

// The steps of one form: for each field the focus named and the places measured, its text
// typed key by key, then Tab.
std::vector<std::string> formulier_stappen(const std::string& root, const std::vector<Veld>& velden) {
    std::vector<std::string> uit;
    auto meting = [&](const std::string& voor, bool focus) {
        return std::string(METEN) + "await wachtTotRustig();\n" + voor + "\nmeten(" + root + ");\n" +
               (focus ? "window.vzMeting.focus.push(wie(document.activeElement));\n" : "") + "return 1;";
    };
    for (const auto& v : velden) {
        uit.push_back(meting(v.wacht, true));
        for (std::size_t i = 0; i < v.delen.size(); ++i) {
            for (auto& s : vz::toets::typ_stappen(v.delen[i])) uit.push_back(s);
            if (i + 1 < v.delen.size()) uit.push_back(meting("", false));
        }
        for (auto& s : vz::toets::toets_stappen("Tab", 9)) uit.push_back(s);
    }
    uit.push_back(meting("", true));
    return uit;
}

std::vector<std::string> namen(const std::vector<Veld>& velden) {
    std::vector<std::string> uit;
    for (const auto& v : velden) uit.push_back(v.naam);
    return uit;
}

// What a form's measuring found; the stored values come beside it from the step that saved.
const char* UITKOMST = R"(
const m = window.vzMeting; window.vzMeting = null;
return { bewogen: m.bewogen, gezien: m.gezien, focus: m.focus };)";

// The customer form, a business: its General tab and its Details tab. After the postcode Tab
// goes to the town while the lookup answers; the street it gives goes into the address, not
// yet reached, and the town typed stays as typed.
const std::vector<Veld> KLANT_ALGEMEEN = {
    {"[data-f=\"Bedrijfsnaam\"]", {"V", "elden Bouw BV"}, ""},
    {"[data-af=\"LocatieNaam\"]", {"Inkoop"}, ""},
    {"[data-f=\"VolledigeNaam\"]", {"Piet Velden"}, ""},
    {"[data-af=\"Land\"]", {}, ""},
    {"[data-af=\"Postcode\"]", {"1234AB"}, ""},
    {"[data-af=\"Plaats\"]", {"Amsterdam"}, "await wacht(() => q('.kf-body [data-af=\"Adres\"]').value === 'Dorpsstraat ');"},
    {"[data-af=\"Adres\"]", {"Kerkstraat 5"}, ""},
    {"[data-af=\"AdresRegel2\"]", {"Achterom"}, ""},
    {"[data-f=\"Telefoon_WERK\"]", {"0201234567"}, ""},
    {"[data-f=\"Telefoon_MOBIEL\"]", {"0612345678"}, ""},
    {"[data-f=\"Telefoon_THUIS\"]", {"0207654321"}, ""},
    {"[data-f=\"Website\"]", {"velden.example"}, ""},
};
const std::vector<Veld> KLANT_GEGEVENS = {
    {"[data-f=\"BtwNummer\"]", {"NL8", "12345678B01"}, ""},
    {"[data-f=\"KvKnummer\"]", {"12345678"}, ""},
    {"[data-f=\"BankRekeningNr\"]", {"NL91", "ABNA0417164300"}, ""},
    {"[data-f=\"BankTenNameVan\"]", {"P Velden"}, ""},
    {"[data-f=\"GeboorteDatum\"][data-veld=\"datum\"]", {"01-02-1980"}, ""},
    {"[data-f=\"VerzekeraarNaam\"]", {"Zilveren Kruis"}, ""},
    {"[data-f=\"PolisNummer\"]", {"P-123"}, ""},
};

// The company form of the settings, a first company. The VAT number's VIES lines (valid, the
// name there, and that it does not resemble the company's) come above the IBAN.
const std::vector<Veld> BEDRIJF = {
    {"#bedr_bedrijfsnaam", {"V", "elden Test BV"}, ""},
    {"#bedr_naam", {"Jan Velden"}, ""},
    {"#bedr_adres", {"Kerkstraat 5"}, ""},
    {"#bedr_adresExtra", {"Achterom"}, ""},
    {"#bedr_postcode", {"1234AB"}, ""},
    {"#bedr_plaats", {"Amsterdam"}, ""},
    {"#bedr_provincie", {"Noord-Holland"}, ""},
    {"#bedr_landId", {}, ""},
    {"#bedr_telefoon", {"0201234567"}, ""},
    {"#bedr_mobiel", {"0612345678"}, ""},
    {"#bedr_website", {"velden.example"}, ""},
    {"#bedr_email", {"jan@velden.example"}, ""},
    {"#bedr_emailNaam", {"Jan"}, ""},
    {"#bedr_kvk", {"12345678"}, ""},
    {"#bedr_btw", {"GR12", "3456789"}, ""},
    {"#bedr_iban", {"NL91", "ABNA0417164300"}, "await wacht(() => q('#viesAnders'));"},
    {"#bedr_tenaam", {"J Velden"}, ""},
    {"#bedr_voorvoegsel", {"VT"}, ""},
};

TEST(VeldenScherm, KlantBedrijfEnUitgaveMetAlleenHetToetsenbord) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Diensten diensten;
    diensten.pdok = [](const httplib::Request&, httplib::Response& a) {
        a.set_content(R"({"response": {"docs": [{"straatnaam": "Dorpsstraat", "woonplaatsnaam": "Ergens"}]}})", "application/json");
    };
    diensten.vies = [](const httplib::Request&, httplib::Response& a) {
        a.set_content(R"({"valid": true, "name": "ZEZUDO B.V.", "address": "Hoofdweg 1"})", "application/json");
    };
    vz::toets::Schermmap map;
    const auto afdruk = [&](const char* naam) { return "@schermafdruk " + (map.pad / naam).string(); };
    const std::string kf = "q('.kf-body')";
    std::vector<std::string> stappen;
    auto erbij = [&](const std::vector<std::string>& s) { stappen.insert(stappen.end(), s.begin(), s.end()); };
    std::vector<std::size_t> uitkomsten;  // the steps whose values the test reads
    auto uitkomst = [&](const std::string& s) {
        uitkomsten.push_back(stappen.size());
        stappen.push_back(s);
    };

    // The screenshot sets the page's size for the whole run, before anything is measured.
    stappen.push_back(afdruk("start.png"));
    // The customer form: a new business, the typing starting in its first field.
    stappen.push_back(std::string(METEN) + R"(
await wacht(() => window.vzKlaar);
// The documents' toolbar under the customers, before a customer is chosen.
const balk = () => [...document.querySelectorAll('#klanten .fa-balk button, #klanten .fa-balk input')].map(b => plek(b));
window.vzBalk = { voor: balk(), kop: tekst('#klanten .fa-kop') };
await KlantForm.open();
await wacht(() => q('.kf-body [data-f="Bedrijfsnaam"]'));
if (!q('.kf-soort button[data-soort="1"]').classList.contains('aan')) { q('.kf-soort button[data-soort="1"]').click(); await wacht(() => q('.kf-body [data-f="Bedrijfsnaam"]')); }
await wachtTotRustig();
meten(q('.kf-body'));
q('.kf-body [data-f="Bedrijfsnaam"]').focus();
return 1;)");
    erbij(formulier_stappen(kf, KLANT_ALGEMEEN));
    uitkomst(std::string(METEN) + UITKOMST);
    stappen.push_back(afdruk("klant-algemeen.png"));
    stappen.push_back(std::string(METEN) + R"(
q('.kf-tabs [data-k="gegevens"]').click();
await wacht(() => q('.kf-body [data-f="BtwNummer"]'));
await wachtTotRustig();
meten(q('.kf-body'));
q('.kf-body [data-f="BtwNummer"]').focus();
return 1;)");
    erbij(formulier_stappen(kf, KLANT_GEGEVENS));
    uitkomst(std::string(METEN) + UITKOMST);
    stappen.push_back(afdruk("klant-gegevens.png"));
    uitkomst(std::string(METEN) + R"(
q('.kf-opslaan').click();
const m = await wacht(() => /Klant (\d+) aangemaakt/.exec(toastTekst()));
await wacht(() => !KlantForm.isOpen());
const a = await api('klant_get', { klantId: Number(m[1]), bewerken: false });
// The saved customer is the chosen one: the toolbar's heading names it, its buttons stay.
await wacht(() => tekst('#klanten .fa-kop').includes('Velden Bouw BV'));
const balk = [...document.querySelectorAll('#klanten .fa-balk button, #klanten .fa-balk input')].map(b => plek(b));
return { id: Number(m[1]), klant: a.klant, locaties: a.locaties, balk: { ...window.vzBalk, na: balk, kopNa: tekst('#klanten .fa-kop') } };)");

    // The company form: the first company of a new database.
    stappen.push_back(std::string(METEN) + R"(
Instellingen.open('bedrijf');
await wacht(() => q('#bedr_bedrijfsnaam'));
await wachtTotRustig();
meten(q('#bedrForm'));
q('#bedr_bedrijfsnaam').focus();
return 1;)");
    erbij(formulier_stappen("q('#bedrForm')", BEDRIJF));
    uitkomst(std::string(METEN) + UITKOMST);
    stappen.push_back(afdruk("bedrijf.png"));
    uitkomst(R"(
await wacht(() => !q('#bedrOpslaan').disabled);
q('#bedrOpslaan').click();
await wacht(() => toastTekst() === 'Bedrijf toegevoegd');
return (await api('bedrijf', {})).bedrijf;)");

    // The expense form: a new expense; the supplier first typed by a name alone, which the save
    // refuses with the supplier's hint line, then by the customer made above.
    stappen.push_back(std::string(METEN) + R"(
Instellingen.sluiten && Instellingen.sluiten();
window.vzOpgeslagen = null;
const oud = window.api;
window.api = async (cmd, args) => { const a = await oud(cmd, args); if (cmd === 'uitgave_opslaan') window.vzOpgeslagen = a; return a; };
await Uitgaven.nieuw();
await wacht(() => q('#uitgDatum') && q('.uitg-oms'));
await wachtTotRustig();
meten(q('.uitg-venster'));
q('#uitgDatum').focus();
q('#uitgDatum').select();
return 1;)");
    const std::vector<Veld> kop = {
        {"#uitgDatum", {"15-03-2026"}, ""},
        {"#uitgTitel", {"Bouwmaterialen"}, ""},
    };
    erbij(formulier_stappen("q('.uitg-venster')", kop));  // its last step names the supplier's field
    erbij(vz::toets::typ_stappen("Iemand"));
    erbij(vz::toets::toets_stappen("s", 83, 2));
    stappen.push_back(std::string(METEN) + "await wacht(() => !q('#uitgLevHint').hidden); await wachtTotRustig();"
                                           " meten(q('.uitg-venster')); return 1;");
    for (int i = 0; i < 6; ++i) erbij(vz::toets::toets_stappen("Backspace", 8));
    erbij(vz::toets::typ_stappen("Velden Bouw BV (1)"));
    erbij(vz::toets::toets_stappen("Tab", 9));
    const std::vector<Veld> rest = {
        {"#uitgBetaald", {}, ""},
        {"input.fld.uitg-oms", {"Cement"}, ""},
        {"input.fld.uitg-kp", {"Bouw"}, ""},
        {"input.fld.uitg-aantal", {"3"}, ""},
        {"input.fld.uitg-prijs", {"12,50"}, ""},
        {"select.fld.uitg-btw", {}, ""},
        {"input.fld.uitg-incl", {}, ""},
        {"input.uitg-aftrek", {}, ""},
        {"input.fld.uitg-via", {"Bank"}, ""},
    };
    erbij(formulier_stappen("q('.uitg-venster')", rest));
    uitkomst(std::string(METEN) + UITKOMST);
    stappen.push_back(afdruk("uitgave.png"));
    erbij(vz::toets::toets_stappen("s", 83, 2));
    uitkomst(R"(
const a = await wacht(() => window.vzOpgeslagen);
await wacht(() => !q('.uitg-venster'));
const u = await api('uitgave', { id: Number(a.id) });
return { kop: u.uitgave, regels: u.regels };)");

    auto r = vz::toets::stappen_draaien(map.pad, stappen, diensten.omgeving());
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit.substr(r.run.uit.size() > 4000 ? r.run.uit.size() - 4000 : 0);
    ASSERT_EQ(r.waarden.size(), stappen.size());
    auto w = [&](std::size_t i) { return r.waarden[uitkomsten.at(i)]; };

    // Nothing moved while the hints and check lines came and went, and they did come.
    SJson algemeen = w(0), gegevens = w(1), bedrijfMeting = w(3), uitgaveMeting = w(5);
    for (const auto* m : {&algemeen, &gegevens, &bedrijfMeting, &uitgaveMeting})
        EXPECT_EQ((*m)["bewogen"], SJson::array()) << (*m)["bewogen"].dump(1);
    auto gezien = [](const SJson& m, const std::string& tekst) {
        for (const auto& g : m["gezien"])
            if (g.get<std::string>().find(tekst) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(gezien(algemeen, "Bedrijfsnaam is verplicht")) << algemeen["gezien"];
    EXPECT_TRUE(gezien(gegevens, "Dit IBAN klopt niet")) << gegevens["gezien"];
    EXPECT_TRUE(gezien(bedrijfMeting, "Geldig volgens VIES")) << bedrijfMeting["gezien"];
    EXPECT_TRUE(gezien(bedrijfMeting, "Die naam lijkt niet op je bedrijfsnaam")) << bedrijfMeting["gezien"];
    EXPECT_TRUE(gezien(uitgaveMeting, "Leverancier: kies er een uit de lijst")) << uitgaveMeting["gezien"];

    // Tab went from field to field in the order they are shown; after the customer's address
    // and numbers comes the delivery button, never in the middle of the address.
    std::vector<std::string> verwacht = namen(KLANT_ALGEMEEN);
    verwacht.push_back("[data-actie=\"anderBezorg\"]");
    EXPECT_EQ(algemeen["focus"], SJson(verwacht));
    // (after the Details tab's last field Tab goes on out of the tab: not counted)
    ASSERT_EQ(gegevens["focus"].size(), KLANT_GEGEVENS.size() + 1);
    gegevens["focus"].erase(gegevens["focus"].size() - 1);
    EXPECT_EQ(gegevens["focus"], SJson(namen(KLANT_GEGEVENS)));
    verwacht = namen(BEDRIJF);
    verwacht.push_back("#bedr_vrijgesteld");
    EXPECT_EQ(bedrijfMeting["focus"], SJson(verwacht));
    verwacht = {"#uitgDatum", "#uitgTitel", "#uitgLeverancier"};
    for (const auto& n : namen(rest)) verwacht.push_back(n);
    verwacht.push_back("button.btn.small.uitg-regelweg");
    EXPECT_EQ(uitgaveMeting["focus"], SJson(verwacht));

    // What each form stored, read back.
    const SJson klant = w(2);
    EXPECT_EQ(klant["id"], 1);
    EXPECT_EQ(klant["balk"]["kopNa"], "Documenten van Velden Bouw BV");
    EXPECT_EQ(klant["balk"]["na"], klant["balk"]["voor"]) << "the documents' toolbar stays where it is: " << klant["balk"];
    const SJson& k = klant["klant"];
    for (const auto& [veld, waarde] : std::vector<std::pair<std::string, std::string>>{
             {"Bedrijfsnaam", "Velden Bouw BV"}, {"VolledigeNaam", "Piet Velden"}, {"Telefoon_WERK", "0201234567"},
             {"Telefoon_MOBIEL", "0612345678"}, {"Telefoon_THUIS", "0207654321"}, {"Website", "velden.example"},
             {"BtwNummer", "NL812345678B01"}, {"KvKnummer", "12345678"}, {"BankRekeningNr", "NL91ABNA0417164300"},
             {"BankTenNameVan", "P Velden"}, {"GeboorteDatum", "1980-02-01"}, {"VerzekeraarNaam", "Zilveren Kruis"},
             {"PolisNummer", "P-123"}})
    {
        // (the date of birth as its day, whatever time the column adds)
        const SJson x = k.value(veld, SJson());
        const std::string s = x.is_string() ? x.get<std::string>() : x.dump();
        EXPECT_EQ(veld == "GeboorteDatum" ? s.substr(0, 10) : s, waarde) << veld << ": " << k.dump();
    }
    ASSERT_EQ(klant["locaties"].size(), 1u) << "a space or Tab made no second address";
    const SJson& l = klant["locaties"][0];
    EXPECT_EQ(l["LocatieNaam"], "Inkoop");
    EXPECT_EQ(l["Postcode"], "1234 AB");
    EXPECT_EQ(l["Plaats"], "Amsterdam") << "the lookup wrote nothing into the town being typed";
    EXPECT_EQ(l["Adres"], "Kerkstraat 5");
    EXPECT_EQ(l["AdresRegel2"], "Achterom");

    const SJson b = w(4);
    for (const auto& [veld, waarde] : std::vector<std::pair<std::string, std::string>>{
             {"bedrijfsnaam", "Velden Test BV"}, {"naam", "Jan Velden"}, {"adres", "Kerkstraat 5"}, {"adresExtra", "Achterom"},
             {"postcode", "1234AB"}, {"plaats", "Amsterdam"}, {"provincie", "Noord-Holland"}, {"telefoon", "0201234567"},
             {"mobiel", "0612345678"}, {"website", "velden.example"}, {"email", "jan@velden.example"}, {"emailNaam", "Jan"},
             {"kvk", "12345678"}, {"btw", "GR123456789"}, {"iban", "NL91ABNA0417164300"}, {"tenaam", "J Velden"},
             {"voorvoegsel", "VT"}}) {
        std::string s = b.value(veld, SJson("")).is_string() ? b[veld].get<std::string>() : b.value(veld, SJson()).dump();
        std::erase(s, ' ');
        std::string v = waarde;
        std::erase(v, ' ');
        EXPECT_EQ(s, v) << veld << ": " << b.dump();
    }

    const SJson u = w(6);
    EXPECT_EQ(u["kop"]["datum"].get<std::string>().substr(0, 10), "2026-03-15") << u.dump();
    EXPECT_EQ(u["kop"]["titel"], "Bouwmaterialen");
    EXPECT_EQ(u["kop"]["klantId"], 1);
    ASSERT_EQ(u["regels"].size(), 1u) << u.dump();
    EXPECT_EQ(u["regels"][0]["omschrijving"], "Cement");
    EXPECT_EQ(u["regels"][0]["kostenplaats"], "Bouw");
    EXPECT_EQ(u["regels"][0]["aantal"], 3);
    EXPECT_EQ(u["regels"][0]["prijsExcl"], 12.5);
    EXPECT_EQ(u["regels"][0]["via"], "Bank");
}

}  // namespace

// What the user types next lands in the field it is meant for, with real keys straight after
// the click or the opening: after "Particulier" (a real click) the name, after "Bedrijf" the
// company name, and in a new expense, which opens with today's date, the title.
TEST(VeldenScherm, NaDeSoortEnBijHetOpenenTyptDeGebruikerInHetVolgendeVeld) {
    VZ_PROGRAMMA_VEREIST("chromium");
    const std::string actief = R"(
const actief = () => { const a = document.activeElement; return a ? a.dataset.f || a.id || a.textContent.trim() : null; };
)";
    vz::toets::Stappenreeks s;
    const auto begin = s.waarde(R"(
await wacht(() => window.vzKlaar);
await KlantForm.open();
await wacht(() => q('.kf-body [data-f="VolledigeNaam"]'));
await wachtTotRustig();
await muisKlik('.kf-soort button[data-soort="0"]');
await wachtTotRustig();
return q('.kf-soort button[data-soort="0"]').classList.contains('aan');)");
    s.erbij(vz::toets::typ_stappen("Jan de Vries"));
    const auto particulier = s.waarde(actief + R"(
const uit = { focus: actief(), naam: q('.kf-body [data-f="VolledigeNaam"]').value, soort: q('.kf-soort .aan').dataset.soort };
await muisKlik('.kf-soort button[data-soort="1"]');
await wachtTotRustig();
return uit;)");
    s.erbij(vz::toets::typ_stappen("Velden BV"));
    const auto bedrijf = s.waarde(actief + R"(
const uit = { focus: actief(), bedrijfsnaam: q('.kf-body [data-f="Bedrijfsnaam"]').value, naam: q('.kf-body [data-f="VolledigeNaam"]').value };
Dialoog.boven().sluit();
await wachtTotRustig();
await Uitgaven.nieuw();
await wacht(() => q('#uitgTitel') && q('.uitg-oms'));
await wachtTotRustig();
window.__datum = q('#uitgDatum').value;
return uit;)");
    s.erbij(vz::toets::typ_stappen("Bouwmaterialen"));
    const auto uitgave = s.waarde(actief + "return { focus: actief(), titel: q('#uitgTitel').value, datum: q('#uitgDatum').value === window.__datum && !!window.__datum };");
    const auto w = vz::toets::stappen_waarden(s.stappen);
    ASSERT_EQ(w.size(), s.stappen.size());
    EXPECT_EQ(w[begin], true);
    EXPECT_EQ(w[particulier], (SJson{{"focus", "VolledigeNaam"}, {"naam", "Jan de Vries"}, {"soort", "0"}}));
    EXPECT_EQ(w[bedrijf], (SJson{{"focus", "Bedrijfsnaam"}, {"bedrijfsnaam", "Velden BV"}, {"naam", "Jan de Vries"}}));
    EXPECT_EQ(w[uitgave], (SJson{{"focus", "uitgTitel"}, {"titel", "Bouwmaterialen"}, {"datum", true}}));
}
