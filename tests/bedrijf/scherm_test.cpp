// The company screen, the register and postcode search in its form, and the preference and
// text panels of the settings, through the real window with stand-ins for the maker's
// register service, PDOK and VIES on 127.0.0.1.
#include <algorithm>

#include <gtest/gtest.h>

#include "bedrijfscherm.h"
#include "gereedschap.h"

using vz::toets::SJson;

namespace {

// Opens the company page and waits for its first field. The options of the country list are found
// by their text, so land('Nederland') gives the value that kies needs. A const lives in its own
// step only, which is why a later step defines land again.
const char* BEDRIJF_OPEN = R"(
await wacht(() => window.vzKlaar);
Instellingen.open('bedrijf');
await wacht(() => q('#bedr_bedrijfsnaam'));
const land = code => [...q('#bedr_landId').options].find(o => o.textContent === code).value;
)";

// Gives each test the same answers from the outside services. A test can still replace one before
// it calls draai, which hands their settings to the program.
class BedrijfScherm : public vz::toets::Instellingenscherm {
protected:
    void SetUp() override {
        // One handler for the whole register service, choosing by the action in the request.
        // Reading with a default keeps a request without that key from throwing; it ends in the
        // last branch.
        diensten.dienst = [](const SJson& j, httplib::Response& a) {
            const std::string actie = j.value("action", "");
            const std::string naam = j.value("naam", "");
            // Has to stand before the general search, which would match the same action. The rfind
            // with position 0 tests the start of the name. The result carries markup as its name,
            // and window.geraakt is set if the page ever runs it.
            if (actie == "kvk_zoeken" && naam.rfind("Kwaad", 0) == 0) {
                a.set_content(SJson{{"resultaten", {{{"naam", "<img src=x onerror=\"window.geraakt=1\">"}, {"kvknummer", "12345678"}}}}}.dump(),
                              "application/json");
            } else if (actie == "kvk_zoeken") {
                // The postcode comes without a blank and the street apart from the house number,
                // so the page has to join and format them itself.
                a.set_content(SJson{{"resultaten",
                                     {{{"naam", "Bakker Zezudo BV"}, {"kvknummer", "12345678"}, {"vestigingsnummer", "000012345678"},
                                       {"straat", "Hoofdweg"}, {"huisnummer", "1"}, {"postcode", "1234AB"}, {"plaats", "Ergens"},
                                       {"hoofdvestiging", true}}}}}
                                  .dump(),
                              "application/json");
            } else if (actie == "kvk_vestiging") {
                // The address lookup of a chosen branch fails in all tests, which forces the page
                // to fill the form from the row in the list.
                a.status = 500;
            } else {
                // Other actions get a plain success, so they don't disturb a test that isn't about
                // them.
                a.set_content(R"({"ok":true})", "application/json");
            }
        };
        diensten.pdok = [](const httplib::Request& v, httplib::Response& a) {
            // The test types 9999zz in small letters, so this matches only if the page sends the
            // postcode in capitals and without a blank.
            if (v.get_param_value("q").find("9999ZZ") != std::string::npos) {
                a.status = 500;
                return;
            }
            // Any other query gets this street and town, whatever the postcode, so a test can use
            // a second postcode merely to start a new lookup.
            a.set_content(R"({"response": {"docs": [{"straatnaam": "Dorpsstraat", "woonplaatsnaam": "Ergens"}]}})", "application/json");
        };
        // Calls each number valid and gives the name in capitals with dots, to be compared with
        // the name typed in the form.
        diensten.vies = [](const httplib::Request&, httplib::Response& a) {
            a.set_content(R"({"valid": true, "name": "ZEZUDO B.V.", "address": "Hoofdweg 1"})", "application/json");
        };
    }
    // The names searched for, in order of arrival. The service also receives other actions, which
    // are left out.
    std::vector<std::string> zoekvragen() {
        std::vector<std::string> uit;
        for (const auto& j : diensten.verzoeken())
            if (j.value("action", "") == "kvk_zoeken") uit.push_back(j.value("naam", ""));
        return uit;
    }
};

}  // namespace

TEST_F(BedrijfScherm, ControlesViesOudeNummersEnTerugkomen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The steps run one after the other in the same page, so the second goes on with the form the
    // first left unsaved. The first goes through a wrong IBAN, an empty one, a VAT number and a
    // change of page. The second saves, stores terms with another IBAN through the api, reloads
    // the page to get the replace button and then types yet another IBAN without saving.
    auto r = draai({
        std::string(BEDRIJF_OPEN) + R"(
typ('#bedr_bedrijfsnaam', 'Zezudo BV'); typ('#bedr_naam', 'Zoz Zezudo');
typ('#bedr_iban', 'NL00 FOUT');
await wacht(() => q('[data-wrap=iban]').classList.contains('fout'));
const rood = { opslaan: q('#bedrOpslaan').disabled, status: tekst('#bedrStatus') };
typ('#bedr_iban', ''); typ('#bedr_btw', '');
await wacht(() => !q('[data-wrap=iban]').classList.contains('fout') && q('[data-wrap=iban]').classList.contains('waarsch'));
const oranje = { opslaan: q('#bedrOpslaan').disabled, status: tekst('#bedrStatus'), btw: q('[data-wrap=btw]').classList.contains('waarsch') };
typ('#bedr_btw', 'GR123456789');
await wacht(() => q('#viesGeldig'));
const vies = { geldig: tekst('#viesGeldig'), bekend: tekst('#viesBekend'), anders: !!q('#viesAnders'), titel: tekst('#bedrVoorbeeldTitel') };
// Away and back: the unsaved values stay.
Instellingen.open('algemeen');
await wacht(() => q('#instKleur'));
Instellingen.open('bedrijf');
await wacht(() => q('#bedr_bedrijfsnaam'));
const terug = { naam: q('#bedr_bedrijfsnaam').value, btw: q('#bedr_btw').value, stip: q('#instLijst [data-sectie=bedrijf]').classList.contains('gewijzigd') };
return { rood, oranje, vies, terug };)",
        R"(
typ('#bedr_iban', 'NL91 ABNA 0417 1643 00');
await wachtTotRustig();
await wacht(() => !q('#bedrOpslaan').disabled);
q('#bedrOpslaan').click();
// A new database has no company yet: this is the first.
await wacht(() => toastTekst() === 'Bedrijf toegevoegd');
const id = (await api('bedrijf', {})).bedrijf.id;
// Terms that still hold another IBAN.
await api('teksten_opslaan', { voorwaarden: [{ bedrijf: id, taal: 1, tekst: 'Betaal op NL20INGB0001234567.' }] });
await Bedrijf.toon();
await wacht(() => q('[data-vervang=iban]'));
const knop = q('[data-vervang=iban]').textContent;
typ('#bedr_iban', 'NL02ABNA0123456789');
await wacht(() => q('[data-na-opslaan=iban]'));
const na = { tekst: tekst('[data-na-opslaan=iban]'), knop: !!q('[data-vervang=iban]') };
return { knop, na, stip: q('#instLijst [data-sectie=bedrijf]').classList.contains('gewijzigd') };)",
        "@schermafdruk " + (tmp.pad / "bedrijf.png").string(),
    });
    // Checked first, so that a run that broke off shows its own error output instead of a missing
    // value.
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // A screenshot step counts as a value too, so two scripts and one picture make three. The size
    // has to hold before the values are indexed.
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // A wrong IBAN blocks saving and says so in the status line.
    EXPECT_EQ(a["rood"]["opslaan"], true);
    EXPECT_EQ(a["rood"]["status"], "Verbeter eerst wat rood is");
    // An empty IBAN and an empty VAT number only give a warning: the fields are marked, but saving
    // stays possible.
    EXPECT_EQ(a["oranje"]["opslaan"], false);
    EXPECT_EQ(a["oranje"]["status"], "Nieuw bedrijf, nog niet opgeslagen");
    EXPECT_EQ(a["oranje"]["btw"], true);
    EXPECT_EQ(a["vies"]["geldig"], "✓ Geldig volgens VIES");
    EXPECT_EQ(a["vies"]["bekend"], "Daar bekend als: ZEZUDO B.V., Hoofdweg 1");
    // The typed "Zezudo BV" and the "ZEZUDO B.V." from VIES differ in case and dots alone, and
    // that doesn't bring up #viesAnders.
    EXPECT_EQ(a["vies"]["anders"], false);
    EXPECT_EQ(a["vies"]["titel"], "Er is nog geen document om als voorbeeld te tonen.");
    // After the change of page the fields still hold the unsaved values, and the dot in the list
    // of sections still marks them as changed.
    EXPECT_EQ(a["terug"], (SJson{{"naam", "Zezudo BV"}, {"btw", "GR123456789"}, {"stip", true}}));
    // GR goes to VIES as the Greek prefix EL, once for the number.
    const auto vies = diensten.vies_verzoeken();
    // One request, although the page was left, opened again, saved and shown anew with the same
    // number in it. The size is asserted before the first element is read.
    ASSERT_EQ(vies.size(), 1u);
    EXPECT_EQ(vies[0], (SJson{{"countryCode", "EL"}, {"vatNumber", "123456789"}}));
    const SJson& b = r.waarden[1];
    // The button names the saved IBAN in groups of four, while the terms still hold the other one.
    EXPECT_EQ(b["knop"], "Vervangen door NL91 ABNA 0417 1643 00");
    EXPECT_EQ(b["na"]["tekst"], "Na opslaan kun je ze hier in één keer vervangen door NL02 ABNA 0123 4567 89.");
    // With an unsaved IBAN in the form the button gives way to a notice: replacing waits until the
    // new number is stored, so the terms can't get a number that the company doesn't have.
    EXPECT_EQ(b["na"]["knop"], false);
    // The save cleared the form's unsaved state; typing the third IBAN marks it again.
    EXPECT_EQ(b["stip"], true);
}

TEST_F(BedrijfScherm, RegisterEnPostcodeZoeken) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The picture is taken between the two scripts because the list is still open there; the next
    // script picks a row and closes it. That script then tries the postcode lookup with an empty
    // address, a lone house number, a town typed by the user, a failing service and a German
    // company, and ends with the crafted name. Each case empties or sets the fields it depends on,
    // as the form carries over from the one before.
    auto r = draai({
        std::string(BEDRIJF_OPEN) + R"(
kies('#bedr_landId', land('Nederland'));
// Typing on within 600 ms sends only the last text.
typ('#bedr_bedrijfsnaam', 'Bakk');
typ('#bedr_bedrijfsnaam', 'Bakke');
const teVroeg = !!q('.kvk-lijst');
await wacht(() => q('.kvk-lijst'));
const lijst = { rij: q('.kvk-lijst .rij').textContent, voet: tekst('.kvk-lijst .voet') };
return { teVroeg, lijst };)",
        "@schermafdruk " + (tmp.pad / "kvklijst.png").string(),
        R"(
const land = code => [...q('#bedr_landId').options].find(o => o.textContent === code).value;
// A branch whose address lookup fails: filled from the list, with the notice.
q('.kvk-lijst .rij').dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
await wacht(() => toastTekst().startsWith('Het adres kon niet worden opgehaald: '));
const gekozen = { naam: q('#bedr_bedrijfsnaam').value, kvk: q('#bedr_kvk').value, adres: q('#bedr_adres').value,
                  postcode: q('#bedr_postcode').value, plaats: q('#bedr_plaats').value, lijst: !!q('.kvk-lijst') };
// Postcode with an empty address: street and a blank, cursor after it.
typ('#bedr_adres', ''); typ('#bedr_plaats', '');
typ('#bedr_postcode', '1234ab');
await wacht(() => q('#bedr_adres').value === 'Dorpsstraat ');
const a = q('#bedr_adres');
const leeg = { postcode: q('#bedr_postcode').value, plaats: q('#bedr_plaats').value, focus: document.activeElement === a, cursor: a.selectionStart === a.value.length };
// A lone house number keeps its place after the street.
typ('#bedr_adres', '12a');
typ('#bedr_postcode', '1235ab');
await wacht(() => q('#bedr_adres').value !== '12a');
const nummer = q('#bedr_adres').value;
// A town the user typed stays.
typ('#bedr_adres', ''); typ('#bedr_plaats', 'Mijnstad');
typ('#bedr_postcode', '1234ab');
await wacht(() => q('#bedr_adres').value === 'Dorpsstraat ');
await wachtTotRustig();
const eigenPlaats = q('#bedr_plaats').value;
// A failing lookup changes nothing.
typ('#bedr_adres', ''); typ('#bedr_plaats', 'Eigen');
typ('#bedr_postcode', '9999zz');
await wachtTotRustig();
const mislukt = { adres: q('#bedr_adres').value, postcode: q('#bedr_postcode').value, plaats: q('#bedr_plaats').value };
// A German company: no list and no completion.
kies('#bedr_landId', land('Duitsland'));
typ('#bedr_bedrijfsnaam', 'Bakkerei Duits');
typ('#bedr_postcode', '1234ab');
await wachtTotRustig();
const duits = { lijst: !!q('.kvk-lijst'), adres: q('#bedr_adres').value, label: tekst('#lbl_kvk') };
// A crafted name from the register stays text.
kies('#bedr_landId', land('Nederland'));
typ('#bedr_bedrijfsnaam', 'Kwaad');
await wacht(() => q('.kvk-lijst'));
await wachtTotRustig();
const kwaad = { img: document.querySelectorAll('.kvk-lijst img').length, geraakt: window.geraakt === 1, tekst: q('.kvk-lijst b').textContent };
return { gekozen, leeg, nummer, eigenPlaats, mislukt, duits, kwaad };)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // The picture takes index 1, so the answer of the second script is at index 2.
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    // Read directly after typing, before the waiting time is over, so no list may be there yet.
    EXPECT_EQ(r.waarden[0]["teVroeg"], false);
    // textContent joins the parts of the row without a separator, hence "BV" directly followed by
    // "hoofdvestiging" and "Hoofdweg".
    EXPECT_EQ(r.waarden[0]["lijst"]["rij"], "Bakker Zezudo BVhoofdvestigingHoofdweg 1, 1234AB Ergens · KvK 12345678");
    EXPECT_EQ(r.waarden[0]["lijst"]["voet"],
              "Uit het Handelsregister van de KvK. Kies je bedrijf om de naam, het adres, het KvK-nummer en de website in te vullen.");
    const SJson& b = r.waarden[2];
    // The address is "Hoofdweg" and "1" from the list row, since the lookup of the branch answered
    // 500. The postcode 1234AB gets its blank, and choosing a row closes the list.
    EXPECT_EQ(b["gekozen"], (SJson{{"naam", "Bakker Zezudo BV"}, {"kvk", "12345678"}, {"adres", "Hoofdweg 1"},
                                   {"postcode", "1234 AB"}, {"plaats", "Ergens"}, {"lijst", false}}));
    // The typed 1234ab is rewritten as 1234 AB. The cursor stands behind the blank after the
    // street, so the house number can be typed at once.
    EXPECT_EQ(b["leeg"], (SJson{{"postcode", "1234 AB"}, {"plaats", "Ergens"}, {"focus", true}, {"cursor", true}}));
    // The field held only "12a"; the street is put in front of it instead of replacing it.
    EXPECT_EQ(b["nummer"], "Dorpsstraat 12a");
    EXPECT_EQ(b["eigenPlaats"], "Mijnstad") << "the lookup fills only an empty town or the one it filled";
    // Even the spelling of the postcode stays as typed: the blank and the capitals come with a
    // lookup that succeeds.
    EXPECT_EQ(b["mislukt"], (SJson{{"adres", ""}, {"postcode", "9999zz"}, {"plaats", "Eigen"}}));
    // The address was emptied before the failed lookup and is still empty, so the German postcode
    // filled in nothing. The label changes from KvK to the general word for the register.
    EXPECT_EQ(b["duits"], (SJson{{"lijst", false}, {"adres", ""}, {"label", "Handelsregister"}}));
    // No img element was made and its handler didn't run; the b element holds the markup letter
    // for letter as text.
    EXPECT_EQ(b["kwaad"], (SJson{{"img", 0}, {"geraakt", false}, {"tekst", "<img src=x onerror=\"window.geraakt=1\">"}}));
    // Looks at what reached the service, which is stronger than looking at the list: a search that
    // was sent but not shown would be found here.
    const auto vragen = zoekvragen();
    EXPECT_EQ(std::count(vragen.begin(), vragen.end(), "Bakk"), 0);
    // "Bakk" was overtaken within the waiting time and not sent, "Bakke" was sent once, and the
    // German name not at all.
    EXPECT_EQ(std::count(vragen.begin(), vragen.end(), "Bakke"), 1);
    EXPECT_EQ(std::count(vragen.begin(), vragen.end(), "Bakkerei Duits"), 0);
}

TEST_F(BedrijfScherm, VoorkeurenEnTeksten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The first script leaves two pages with unsaved work, the documents panel and the address
    // block, and the second adds the terms. The second then asks for another language and declines
    // to throw the work away. The third saves the texts, which is possible only because the
    // language switch was called off and the typed terms are still in the form.
    auto r = draai({R"(
await wacht(() => window.vzKlaar);
const vink = (sleutel) => { const v = q('input[data-sleutel=' + sleutel + ']'); v.click(); };
Instellingen.open('nummering');
await wacht(() => q('input[data-sleutel=doorlopend]'));
const soort = typeof Voorkeuren.editor().decimalen;
vink('doorlopend'); vink('doorlopend');
const heenEnWeer = q('#instNum [data-rol=opslaan]').disabled;
// Unsaved documents panel, then the numbering panel saved.
Instellingen.open('documenten');
await wacht(() => q('input[data-sleutel=status]'));
const status = q('input[data-sleutel=status]').checked;
vink('status');
Instellingen.open('nummering');
await wacht(() => q('#instNum input[data-sleutel=doorlopend]'));
vink('doorlopend');
q('#instNum [data-rol=opslaan]').click();
await wacht(() => toastTekst() === 'Opgeslagen');
Instellingen.open('documenten');
await wacht(() => q('input[data-sleutel=status]'));
const bewaard = { status: q('input[data-sleutel=status]').checked !== status, stip: q('#instLijst [data-sectie=documenten]').classList.contains('gewijzigd'),
                  nummering: q('#instLijst [data-sectie=nummering]').classList.contains('gewijzigd') };
// Fixed text in the address-block configurator.
Instellingen.open('klantinst');
await wacht(() => q('[data-vast="0"]'));
const vast = w => { const v = q('[data-vast="0"]'); v.value = w; v.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); };
vast('123');
const geweigerd = tekst('#adresMelding');
vast('12a');
const chips = [...document.querySelectorAll('[data-regel="0"] .chip')].map(c => c.firstChild.textContent);
// An unknown stored colour scheme shows as blue.
localStorage.setItem('kleurschema', 'roze');
Instellingen.open('algemeen');
await wacht(() => q('#instKleur'));
const kleur = q('#instKleur').value;
localStorage.removeItem('kleurschema');
return { soort, heenEnWeer, bewaard, geweigerd, chips, kleur };)",
                      R"(
await api('bedrijf_opslaan', { bedrijfsnaam: 'Zezudo BV', landId: null });
Instellingen.open('teksten', 'vw');
await wacht(() => q('#voorwaardenMee'));
typ('#instTeksten textarea.tekstveld', 'Betaling binnen <b>14</b> dagen na factuur');
Instellingen.open('algemeen');
await wacht(() => q('[data-taal=en]'));
q('[data-taal=en]').click();
await wacht(() => q('.bevestig-wrap'));
const vraag = { tekst: tekst('.bevestig-tekst'), ja: tekst('.bevestig-wrap .ja') };
q('.bevestig-wrap .nee').click();
await wachtTotRustig();
return { vraag, taal: TAAL, stip: q('#instLijst [data-sectie=teksten]').classList.contains('gewijzigd') };)",
                      R"(
Instellingen.open('teksten');
await wacht(() => q('#tekstOpslaan'));
q('#tekstOpslaan').click();
await wacht(() => toastTekst() === 'Teksten opgeslagen');
const t = await api('teksten', {});
return { intro: t.voorwaarden[0].tekst, stip: q('#instLijst [data-sectie=teksten]').classList.contains('gewijzigd') };)",
                      "@schermafdruk " + (tmp.pad / "teksten.png").string()});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    // Three scripts and one picture.
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The setting reaches the editor as a number and not as the text of one.
    EXPECT_EQ(a["soort"], "number");
    EXPECT_EQ(a["heenEnWeer"], true) << "on and off again counts as unchanged";
    // Saving the numbering panel leaves the unsaved tick of the documents panel alone: its value
    // is still the changed one and its dot is still there, while the numbering page counts as
    // saved.
    EXPECT_EQ(a["bewaard"], (SJson{{"status", true}, {"stip", true}, {"nummering", false}}));
    // A stored line of the address block mixes numbers and fixed text, as in "2;16;1x" of the
    // version test. A fixed "123" would be read back as a field, while "12a" can't be mistaken for
    // one.
    EXPECT_EQ(a["geweigerd"], "Alleen cijfers kan niet als vaste tekst: dat zou een veld worden.");
    // Has to hold before back(), which is undefined on an empty array.
    ASSERT_FALSE(a["chips"].empty());
    // The new text is added at the end of the line and shown in quotation marks, which set it
    // apart from a field.
    EXPECT_EQ(a["chips"].back(), "“12a”");
    // The stored "roze" is no known scheme, so the choice falls back on blue. The script removes
    // the key again, as the later steps share the same storage.
    EXPECT_EQ(a["kleur"], "blauw");
    const SJson& b = r.waarden[1];
    // Another language loads the screen anew: each page with unsaved work asks first, in its
    // name, the first down the list first (the customer settings hold the address-block chip
    // added in the step before, the texts the terms typed here); kept, the language stays.
    EXPECT_EQ(b["vraag"]["tekst"], "De wijzigingen in “Klanten” zijn nog niet opgeslagen. Wijzigingen weggooien?");
    EXPECT_EQ(b["vraag"]["ja"], "Weggooien");
    EXPECT_EQ(b["taal"], "nl");
    // Declining keeps the typed terms as unsaved work.
    EXPECT_EQ(b["stip"], true);
    EXPECT_EQ(r.waarden[2]["stip"], false);
    // Looks for one word from the end of the typed text, so the check doesn't depend on how the
    // bold tag is stored.
    EXPECT_NE(r.waarden[2]["intro"].get<std::string>().find("factuur"), std::string::npos);
}

// The preview with a stand-in for the document page inside the page's own request function:
// an answer that arrives after a newer request is dropped, the frame keeps its scroll position
// and runs no script of the document.
TEST_F(BedrijfScherm, VoorbeeldLaatsteAntwoordEnScrollpositie) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // The script puts its own function in place of window.api. The company answer gets document 7
    // as its example, as the empty database has none, and other commands go on to the real
    // function. The second document request waits until laatLos is called, which happens after the
    // third has been shown, so the answers arrive in the order 1, 3, 2. The document is 4000
    // pixels high to give it something to scroll, and holds a script and a broken image that would
    // both set geraakt on the page.
    auto r = draai({R"(
await wacht(() => window.vzKlaar);
const echt = window.api;
let n = 0, laatLos = null;
const gevraagd = [];
window.api = async (cmd, args) => {
  if (cmd === 'bedrijf') { const a = await echt(cmd, args); a.voorbeeld = 7; return a; }
  if (cmd !== 'document_html') return echt(cmd, args);
  const mijn = ++n;
  gevraagd.push({ handle: args.cardsHandle, naam: args.opmaak.bedrijf.bedrijfsnaam, logos: args.opmaak.logos, kleur: !!args.opmaak.kleur });
  if (mijn === 2) await new Promise(los => { laatLos = los; });
  return { html: '<div style="height:4000px"><h1 id="kop">doc ' + mijn + '</h1><script>parent.geraakt = 1<' + '/script><img src=x onerror="parent.geraakt=1"></div>', bestandsnaam: 'Factuur ' + mijn + '.PDF' };
};
Instellingen.open('bedrijf');
await wacht(() => q('#bedrFrame') && q('#bedrFrame').contentDocument && q('#bedrFrame').contentDocument.getElementById('kop'));
const f = q('#bedrFrame');
// Loaded and zoomed to the frame's width before the user scrolls.
await wacht(() => f.contentDocument.documentElement.style.zoom);
f.contentWindow.scrollTo(0, 600);
await wachtTotRustig();
typ('#bedr_bedrijfsnaam', 'Zezudo');
await wacht(() => n === 2);
typ('#bedr_bedrijfsnaam', 'Zezudo BV');
await wacht(() => n === 3);
await wacht(() => f.contentDocument.getElementById('kop') && f.contentDocument.getElementById('kop').textContent === 'doc 3');
await wachtTotRustig();
// The answer to the second request comes last.
laatLos();
await wachtTotRustig();
return { kop: f.contentDocument.getElementById('kop').textContent, titel: tekst('#bedrVoorbeeldTitel'), scroll: f.contentWindow.scrollY,
         sandbox: f.getAttribute('sandbox'), geraakt: window.geraakt === 1, gevraagd };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The second answer came in last, yet the frame still shows the third: the newest request
    // counts, not the newest answer.
    EXPECT_EQ(a["kop"], "doc 3");
    // The title is the file name without its extension, also when that is written in capitals.
    EXPECT_EQ(a["titel"], "Factuur 3");
    // The frame got a new document after scrolling to 600, so the position has to be put back
    // after loading; 2 pixels of difference are allowed.
    EXPECT_NEAR(a["scroll"].get<double>(), 600, 2);
    // Same origin without allow-scripts: the page can reach into the frame to zoom, scroll and
    // read it, while the browser runs no script of the document.
    EXPECT_EQ(a["sandbox"], "allow-same-origin");
    EXPECT_EQ(a["geraakt"], false);
    // One request for opening the page and one for each of the two names typed. They carry the
    // unsaved form, so the preview follows the typing without a save.
    ASSERT_EQ(a["gevraagd"].size(), 3u);
    // A new database has no company yet: the new form previews with the default layout.
    EXPECT_EQ(a["gevraagd"][2], (SJson{{"handle", 7}, {"naam", "Zezudo BV"}, {"logos", SJson::array()}, {"kleur", true}}));
}
