// The users and sign-in screens through the real window: the first administrator made in the
// settings section, roles and their summaries, the sign-in screen at the next start, rights
// that hide tabs, an expired session, the forced password change, the support menu and a
// forgotten password with the code from the stand-in mail service.
#include <filesystem>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "schermstappen.h"

namespace fs = std::filesystem;
using vz::toets::SJson;

namespace {

// Goes in front of a step that starts without a sign-in. Once users exist the flag is waited for
// only after signing in, so those steps wait for the sign-in screen first.
const char* KLAAR = "await wacht(() => window.vzKlaar);\n";

// The settings section "Gebruikers" open, with its users table drawn.
const char* GEBRUIKERS_OPEN = R"(
Instellingen.open('gebruikers');
await wacht(() => q('#gebrNieuw'));
)";

// A user through the user dialog: name, login, role by name, password, and the forced change.
const char* GEBRUIKER_MAKEN = R"(
const gebruikerMaken = async (naam, login, rol, ww, moet, email = '') => {
  q('#gebrNieuw').click();
  await wacht(() => q('#gdNaam'));
  typ('#gdNaam', naam); typ('#gdLogin', login); typ('#gdEmail', email);
  kies('#gdRol', [...q('#gdRol').options].find(o => o.textContent === rol).value);
  typ('#gdWw1', ww); typ('#gdWw2', ww);
  q('#gdMoet').checked = !!moet;
  q('#gdOpslaan').click();
  await wacht(() => !q('#gebrDlg') && [...document.querySelectorAll('#gebrTabel td')].some(td => td.textContent === login));
};
const rolMaken = async (naam, niveaus, omzet = true) => {
  q('#rolNieuw').click();
  await wacht(() => q('#rdNaam'));
  typ('#rdNaam', naam);
  for (const [k, n] of Object.entries(niveaus)) q('input[name="r_' + k + '"][value="' + n + '"]').checked = true;
  q('#rdOmzet').checked = omzet;
  q('#rolDlg button[type=submit]').click();
  await wacht(() => !q('#rolDlg') && [...document.querySelectorAll('#rolTabel td')].some(td => td.textContent === naam));
};
)";

// Each test gets its own directory and services, but all runs inside one test share them. Calling
// draai again is therefore a next start of the program on the same data, with the users and roles
// that the previous run left behind.
class GebruikersScherm : public ::testing::Test {
protected:
    vz::toets::Schermmap tmp;
    vz::toets::Diensten diensten;
    // Each string is one step in the window, and what its script returns lands in "waarden" at the
    // index of the step. A step that starts with "@" is a command to the runner, such as a
    // screenshot, and not script.
    vz::toets::Stappenrun draai(const std::vector<std::string>& stappen) {
        return vz::toets::stappen_draaien(tmp.pad, stappen, diensten.omgeving());
    }
};

}  // namespace

// The four runs build on each other and must stay in this order: the first makes the users and
// roles, the second signs in as piet, the third as kees, whose password change is still due, and
// the fourth resets the password of jan.
TEST_F(GebruikersScherm, EersteBeheerderRollenAanmeldenEnRechten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // No active user: everything open, no sign-in screen, the name button disabled.
    auto r1 = draai({
        std::string(KLAAR) + R"(
return { scherm: !!q('#aanmScherm'), knop: q('#naamKnop').disabled, peppol: Gebruikers.mag('peppol', 2),
         beheerder: Gebruikers.beheerder(), omzet: Gebruikers.magOmzet(), tabs: [...document.querySelectorAll('#tabs [data-tab]')].map(b => b.dataset.tab) };)",
        std::string(KLAAR) + GEBRUIKERS_OPEN + GEBRUIKER_MAKEN + R"(
const uitleg = q('#instGebruikers .uitleg').textContent;
// Unequal passwords stay in the dialog with their message.
q('#gebrNieuw').click();
await wacht(() => q('#gdNaam'));
typ('#gdNaam', 'X'); typ('#gdLogin', 'x'); typ('#gdWw1', 'geheim12'); typ('#gdWw2', 'geheim13');
q('#gdOpslaan').click();
const ongelijk = tekst('#gdFout');
q('#gebrDlg .x').click();
await gebruikerMaken('Jan Jansen', 'jan', 'Beheerder', 'geheim12', false, 'jan@example.nl');
const welkom = toastTekst();
await rolMaken('Inkoop', { klanten: 0, uitgaven: 2, peppol: 2 });
await rolMaken('Kijker', { klanten: 0, uitgaven: 0, producten: 1, peppol: 2 }, false);
await gebruikerMaken('Piet <b>Puk</b>', 'piet', 'Inkoop', 'geheim12', false);
await gebruikerMaken('Kees', 'kees', 'Kijker', 'geheim12', true);
const rollen = [...document.querySelectorAll('#rolTabel tbody tr[data-i]')].map(tr => [tr.cells[0].textContent, tr.cells[1].textContent]);
const staat = [...document.querySelectorAll('#gebrTabel tbody tr[data-i]')].map(tr => [tr.cells[0].textContent, tr.cells[5].textContent]);
// Both lists sort on a header; a double click, Enter on the chosen row and its button open its dialog.
const namen = () => [...document.querySelectorAll('#gebrTabel tbody tr[data-i]')].map(tr => tr.cells[1].textContent);
const [op, af] = kolomSorteren('#gebrTabel', 'Inlognaam', namen);
const dialoogTitel = async (dlg, doe) => {
  doe();
  await wacht(() => q(dlg));
  const uit = tekst(dlg + ' .dlg-h') || q(dlg).textContent.slice(0, 40);
  q(dlg + ' .x').click();
  await wacht(() => !q(dlg));
  return uit;
};
const rij = (tabel, naam) => [...document.querySelectorAll(tabel + ' tbody tr[data-i]')].find(tr => tr.cells[0].textContent === naam);
const geopend = [
  await dialoogTitel('#gebrDlg', () => rij('#gebrTabel', 'Kees').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))),
  await dialoogTitel('#rolDlg', () => { rij('#rolTabel', 'Inkoop').click(); q('#rolTabel .grid-scroll').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })); }),
  await dialoogTitel('#rolDlg', () => rij('#rolTabel', 'Kijker').querySelector('button').click()),
];
return { uitleg, ongelijk, welkom, rollen, staat, op, af, geopend, titel: q('#naamKnop').title, vet: document.querySelectorAll('#gebrTabel b').length };)",
        "@schermafdruk " + (tmp.pad / "gebruikers.png").string(),
    });
    // These are ASSERTs because everything below indexes into the values; after a failed run there
    // may be none, and the error text of the run is the useful message.
    ASSERT_EQ(r1.run.code, 0) << r1.run.fout;
    ASSERT_GE(r1.waarden.size(), 2u);
    const SJson& a = r1.waarden[0];
    EXPECT_EQ(a["scherm"], false);
    EXPECT_EQ(a["knop"], true);
    EXPECT_EQ(a["peppol"], true);
    EXPECT_EQ(a["beheerder"], true);
    EXPECT_EQ(a["omzet"], true);
    const SJson& b = r1.waarden[1];
    // Read before the first user is made; this explanation belongs to the state without users.
    EXPECT_EQ(b["uitleg"],
              "Er zijn nog geen gebruikers: iedereen die VELDORIX ZEV opent, kan alles. Maak eerst een gebruiker met de rol "
              "Beheerder (dat ben jij); daarna moet iedereen zich aanmelden.");
    EXPECT_EQ(b["ongelijk"], "De twee wachtwoorden zijn niet gelijk.");
    // Making the first user signs that person in at once. Without it the window would be shut out
    // by its own new user, and the steps that make roles and more users could not go on.
    EXPECT_EQ(b["welkom"], "Je bent aangemeld als Jan Jansen");
    EXPECT_EQ(b["titel"], "Jan Jansen (Beheerder)");
    // A name with markup stays text.
    EXPECT_EQ(b["vet"], 0);
    // Turned into a lookup on the first cell, so the checks do not depend on the order of the
    // rows.
    SJson rollen = SJson::object();
    for (const auto& r : b["rollen"]) rollen[r[0].get<std::string>()] = r[1];
    EXPECT_EQ(rollen["Beheerder"], "Alles, ook beheer");
    // The summary names only what is limited. uitgaven and peppol were set to the full level 2, so
    // they are not mentioned.
    EXPECT_EQ(rollen["Inkoop"], "geen toegang: Klanten & facturen");
    // Fixed order with a middle dot between the parts: viewing only (producten 1), no access
    // (klanten and uitgaven 0), then the omzet switch that was turned off.
    EXPECT_EQ(rollen["Kijker"], "alleen bekijken: Producten · geen toegang: Klanten & facturen, Uitgaven · geen omzet");
    SJson staat = SJson::object();
    for (const auto& r : b["staat"]) staat[r[0].get<std::string>()] = r[1];
    EXPECT_EQ(staat["Kees"], "kiest nieuw wachtwoord");
    // The cell text is the name directly followed by the "jij" mark of the person's own row,
    // without a blank, so the key reads as one word. The empty state means nothing is pending for
    // Jan.
    EXPECT_EQ(staat["Jan Jansenjij"], "");
    // These are login names from the second column, first in rising and then in falling order.
    EXPECT_EQ(b["op"], (SJson{"jan", "kees", "piet"}));
    EXPECT_EQ(b["af"], (SJson{"piet", "kees", "jan"}));
    // Each text is the heading of the dialog that opened, in the order double click, Enter,
    // button. It shows that the dialog belonged to the intended row, not just that one opened.
    EXPECT_EQ(b["geopend"], (SJson{"Kees", "Inkoop", "Kijker"}));

    // The next start: the sign-in screen, once, also when a screen asks too early.
    auto r2 = draai({
        R"(
await wacht(() => q('#aanmScherm'));
for (const k of ['klanten', 'uitgaven', 'peppol', 'producten']) { if (q('#tabs [data-tab="' + k + '"]')) continue; const b = document.createElement('button'); b.dataset.tab = k; b.textContent = k; q('#tabs').prepend(b); }
let vroeg = null;
try { await api('klanten', {}); } catch (e) { vroeg = e; }
return { vroeg, schermen: document.querySelectorAll('#aanmScherm').length, login: q('#aanmLogin').value };)",
        "@schermafdruk " + (tmp.pad / "aanmelden.png").string(),
        R"(
typ('#aanmLogin', 'piet'); typ('#aanmWw', 'fout');
q('#aanmKnop').click();
await wacht(() => tekst('#aanmFout'));
const fout = tekst('#aanmFout');
typ('#aanmWw', 'geheim12');
q('#aanmKnop').click();
await wacht(() => window.vzKlaar);
const verborgen = [...document.querySelectorAll('#tabs [data-tab]')].filter(b => b.classList.contains('recht-uit')).map(b => b.dataset.tab);
const uit = { fout, verborgen, peppol: Gebruikers.niveau('peppol'), knop: q('#naamKnop').title, laatste: localStorage.getItem('laatsteLogin') };
// The session ends behind the screen's back: the next opdracht brings the sign-in screen.
await api('afmelden', {});
try { await api('klanten', {}); } catch (e) { uit.verlopen = e; }
await wacht(() => q('#aanmScherm'));
try { await api('klanten', {}); } catch (e) { uit.nogmaals = e; }
uit.schermen = document.querySelectorAll('#aanmScherm').length;
return uit;)",
    });
    ASSERT_EQ(r2.run.code, 0) << r2.run.fout;
    // The screenshot step takes up a place of its own, so the two scripts have their results at 0
    // and 2. Adding a step in between shifts these indexes.
    ASSERT_EQ(r2.waarden.size(), 3u);
    // The window passes on only the sentence; the NIET_AANGEMELD part that the back end puts in
    // front is gone by then.
    EXPECT_EQ(r2.waarden[0]["vroeg"], "Meld je eerst aan.");
    // The call that came too early must not lay a second sign-in screen over the first.
    EXPECT_EQ(r2.waarden[0]["schermen"], 1);
    EXPECT_EQ(r2.waarden[0]["login"], "") << "the first user was signed in by the back end, not on this screen";
    const SJson& c = r2.waarden[2];
    EXPECT_FALSE(c["fout"].get<std::string>().empty());
    // The script first adds any of the four tab buttons that is absent, so there is something to
    // hide. Only klanten has level 0 in the role Inkoop; uitgaven, peppol and producten stay
    // visible.
    EXPECT_EQ(c["verborgen"], SJson::array({"klanten"}));
    EXPECT_EQ(c["peppol"], 2);
    // The markup in the name appears as plain characters in the title, followed by the role in
    // brackets.
    EXPECT_EQ(c["knop"], "Piet <b>Puk</b> (Inkoop)");
    // A sign-in through the screen stores the login name for the next start. The first user never
    // used the screen, which is why the field was still empty above.
    EXPECT_EQ(c["laatste"], "piet");
    // The script signs off through the api directly, so the window still thinks piet is there. The
    // next call finds out, fails with the sentence and brings the screen back.
    EXPECT_EQ(c["verlopen"], "Meld je eerst aan.");
    EXPECT_EQ(c["nogmaals"], "Meld je eerst aan.");
    // Two calls failed after the session ended, and still there is one screen.
    EXPECT_EQ(c["schermen"], 1);

    // A role without customers and expenses: no Peppol tab, whatever its Peppol level. The
    // forced change asks only for the new password twice; the support menu has no change item.
    auto r3 = draai({
        R"(
await wacht(() => q('#aanmScherm'));
for (const k of ['klanten', 'uitgaven', 'peppol']) { if (q('#tabs [data-tab="' + k + '"]')) continue; const b = document.createElement('button'); b.dataset.tab = k; b.textContent = k; q('#tabs').prepend(b); }
typ('#aanmLogin', 'kees'); typ('#aanmWw', 'geheim12');
q('#aanmKnop').click();
await wacht(() => q('#wwDlg'));
return { titel: q('#wwDlg .dlg-h span').textContent, oud: !!q('#wwOud'), links: tekst('#wwLinks'),
         velden: document.querySelectorAll('#wwDlg input[type=password]').length };)",
        "@schermafdruk " + (tmp.pad / "kies.png").string(),
        R"(
typ('#wwNieuw1', 'nieuw1234'); typ('#wwNieuw2', 'nieuw1235');
q('#wwDlg button[type=submit]').click();
const ongelijk = tekst('#wwFout');
typ('#wwNieuw2', 'nieuw1234');
q('#wwDlg button[type=submit]').click();
await wacht(() => window.vzKlaar);
const verborgen = [...document.querySelectorAll('#tabs [data-tab]')].filter(b => b.classList.contains('recht-uit')).map(b => b.dataset.tab).sort();
q('#naamKnop').click();
const eigen = [...document.querySelectorAll('#gebrMenu [role=menuitem]')].map(b => b.textContent);
document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
const dicht = !q('#gebrMenu');
await Gebruikers.start({ nodig: true, onderdelen: [], aangemeld: { id: -1, naam: 'Support', loginNaam: 'support', rol: 'Support', beheerder: true, support: true, moetWijzigen: false, rechten: {} } });
q('#naamKnop').click();
const support = [...document.querySelectorAll('#gebrMenu [role=menuitem]')].map(b => b.textContent);
return { ongelijk, verborgen, eigen, dicht, support, klasse: q('#naamKnop').className };)",
    });
    ASSERT_EQ(r3.run.code, 0) << r3.run.fout;
    ASSERT_EQ(r3.waarden.size(), 3u);
    EXPECT_EQ(r3.waarden[0]["titel"], "Kies een nieuw wachtwoord");
    // No field for the old password is shown, and the count of password fields confirms that just
    // the two new ones are there.
    EXPECT_EQ(r3.waarden[0]["oud"], false);
    // The only link in the dialog is signing off, so the change cannot be put off while staying
    // signed in.
    EXPECT_EQ(r3.waarden[0]["links"], "Afmelden");
    EXPECT_EQ(r3.waarden[0]["velden"], 2);
    const SJson& d = r3.waarden[2];
    // The first try differs in its last character and must leave the dialog open, because the
    // script then corrects the second field in place.
    EXPECT_EQ(d["ongelijk"], "De twee nieuwe wachtwoorden zijn niet gelijk.");
    // The script sorts the names, because the buttons it adds go to the front and their order says
    // nothing. peppol is in the list although the role gives it level 2.
    EXPECT_EQ(d["verborgen"], SJson::array({"klanten", "peppol", "uitgaven"}));
    EXPECT_EQ(d["eigen"], SJson::array({"Wachtwoord wijzigen…", "Afmelden"}));
    // Escape must close the menu before the script opens it again for the support user.
    EXPECT_EQ(d["dicht"], true);
    // The support user is a status object handed straight to Gebruikers.start, so this covers the
    // menu of the window and not the support sign-in itself. With the administrator flag set, the
    // item for users and roles appears.
    EXPECT_EQ(d["support"], SJson::array({"Gebruikers en rollen…", "Afmelden"}));
    EXPECT_EQ(d["klasse"], "merk support");

    // Forgotten password: the code mailed, typed with blanks between its digits.
    auto r4 = draai({R"(
await wacht(() => q('#aanmScherm'));
typ('#aanmLogin', 'jan');
q('#aanmVergeten').click();
await wacht(() => q('#aanmMailen'));
q('#aanmMailen').click();
await wacht(() => q('#aanmGemaild'));
const gemaild = tekst('#aanmGemaild');
const code = (await KvkZoek.call('zoeken', { land: 'NL', naam: 'laatste-code-1' }))[0].naam;
typ('#aanmCode', code.split('').join(' '));
typ('#aanmNieuw1', 'anders123'); typ('#aanmNieuw2', 'anders124');
q('#aanmHerstel').click();
const ongelijk = tekst('#aanmFout');
typ('#aanmNieuw2', 'anders123');
q('#aanmHerstel').click();
await wacht(() => window.vzKlaar);
return { gemaild, ongelijk, code, lengte: q('#aanmCode') ? 0 : code.length, toast: toastTekst(), wie: Gebruikers.st.aangemeld.loginNaam };)"});
    ASSERT_EQ(r4.run.code, 0) << r4.run.fout;
    ASSERT_EQ(r4.waarden.size(), 1u);
    const SJson& e = r4.waarden[0];
    // The address given when jan was made in the first run. Only its first letter and the domain
    // are shown, so someone who merely knows the login name does not learn the whole address.
    EXPECT_EQ(e["gemaild"], "De code is gemaild naar j•••@example.nl. Hij werkt 30 minuten.");
    EXPECT_EQ(e["ongelijk"], "De twee nieuwe wachtwoorden zijn niet gelijk.");
    // The script returns 0 while the code field is still on the screen. So 6 proves two things:
    // the code had six characters, and the reset page is gone.
    EXPECT_EQ(e["lengte"], 6);
    EXPECT_EQ(e["toast"], "Nieuw wachtwoord opgeslagen");
    // The reset also signs the person in; nothing was typed on the sign-in screen afterwards.
    EXPECT_EQ(e["wie"], "jan");
}

TEST_F(GebruikersScherm, OnthoudenNaamTabWachtwoordEnterMeldtAan) {
    VZ_PROGRAMMA_VEREIST("chromium");
    // A first administrator; this workstation remembers the name.
    auto r1 = draai({std::string(KLAAR) + GEBRUIKERS_OPEN + GEBRUIKER_MAKEN + R"(
await gebruikerMaken('Jan Jansen', 'jan', 'Beheerder', 'geheim12', false);
localStorage.setItem('laatsteLogin', 'jan');
return 1;)"});
    ASSERT_EQ(r1.run.code, 0) << r1.run.fout;

    // The next start, by real keys only: the name typed over the remembered one, Tab, the
    // password, Enter.
    std::vector<std::string> stappen = {R"(
await wacht(() => q('#aanmScherm') && document.activeElement === q('#aanmLogin'));
const l = q('#aanmLogin');
return { login: l.value, gekozen: l.selectionStart === 0 && l.selectionEnd === l.value.length };)"};
    // Typing and key presses are lists of steps themselves, so they are appended to the list
    // instead of added as one entry.
    auto erbij = [&](const std::vector<std::string>& s) { stappen.insert(stappen.end(), s.begin(), s.end()); };
    erbij(vz::toets::typ_stappen("jan"));
    // 9 and 13 are the key codes of Tab and Enter that go with the key names.
    erbij(vz::toets::toets_stappen("Tab", 9));
    // Taken before the next push_back, so it is the index of the step that reports the focus,
    // however many steps the typing took.
    const std::size_t na_tab = stappen.size();
    stappen.push_back("return { focus: document.activeElement.id, login: q('#aanmLogin').value };");
    erbij(vz::toets::typ_stappen("geheim12"));
    erbij(vz::toets::toets_stappen("Enter", 13));
    // The first wait ends on any of three outcomes: the screen gone, the reset page opened or an
    // error shown. What is on the screen is recorded before the wait for the ready flag, so it
    // tells what Enter did.
    stappen.push_back(R"(
await wacht(() => !q('#aanmScherm') || q('#aanmLogin2') || tekst('#aanmFout'));
const uit = { scherm: !!q('#aanmScherm'), herstel: !!q('#aanmLogin2'), fout: tekst('#aanmFout') };
await wacht(() => window.vzKlaar);
uit.wie = q('#naamKnop').title;
return uit;)");
    auto r2 = draai(stappen);
    ASSERT_EQ(r2.run.code, 0) << r2.run.fout;
    // One value for each step is what makes na_tab and back() point at the right results.
    ASSERT_EQ(r2.waarden.size(), stappen.size());
    EXPECT_EQ(r2.waarden[0], (SJson{{"login", "jan"}, {"gekozen", true}})) << "the typing starts in the name, the remembered one selected";
    // The login is "jan" and not "janjan": the typed name replaced the selected one. Tab then went
    // straight to the password field, without a stop at a link or button in between.
    EXPECT_EQ(r2.waarden[na_tab], (SJson{{"focus", "aanmWw"}, {"login", "jan"}}));
    const SJson& eind = r2.waarden.back();
    EXPECT_EQ(eind["scherm"], false) << eind;
    EXPECT_EQ(eind["herstel"], false) << "Enter did not open the password-reset page";
    // The title is the name with the role in brackets, so it is searched for a part and not
    // compared as a whole.
    EXPECT_NE(eind["wie"].get<std::string>().find("Jan"), std::string::npos) << eind;
}
