// The bulk-mail window through the real program on a new database: the recipients that the
// filter chooses from real customer rows, single addresses, composing with a placeholder and
// the preview, attachments, templates, the unsubscribe list, sending to a real SMTP server on
// a loopback address with resending the failed, pausing and resuming, and the mail list as a
// workbook. What the window did is read back from the page, the opdrachten and the server.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "db/db.h"
#include "gereedschap.h"
#include "mail/instellingen.h"
#include "smtp_bulk.h"
#include "uitwissel/hulp.h"
#include "verkoopscherm/nieuwedbscherm.h"

using vz::test::BulkSmtp;
using vz::toets::SJson;

namespace {

// Page helpers of every step. `vraag` counts the opdrachten the page asks.
const std::string HULP = R"(
await wacht(() => window.vzKlaar);
const BOOS = '<img src=x onerror=alert(1)>';
if (!window.vraag) {
  window.vraag = [];
  const echt = window.api;
  window.api = (cmd, args) => { window.vraag.push(cmd); return echt(cmd, args); };
}
const vragen = c => vraag.filter(v => v === c).length;
const bm = s => q('.bm-dlg ' + s);
const alle = s => [...document.querySelectorAll('.bm-dlg ' + s)];
const st = () => Bulkmail._staat();
const ontvangers = () => st().berekend.ontvangers.map(r => r.email);
const redenVan = email => { const x = st().berekend.rijen.find(x => x.r.email === email); return x ? x.reden : null; };
const tellers = () => Object.fromEntries(alle('.bm-reden').filter(s => !s.hidden).map(s => [s.dataset.filter, s.querySelector('.bm-tel').textContent]));
const cellen = () => alle('.bm-ontvangers tbody tr[data-i]').map(tr => [...tr.cells].slice(1).map(c => c.textContent));
const zet = (f, v) => {
  const e = bm('.bm-filter [data-f="' + f + '"]');
  if (e.type === 'checkbox') { e.checked = v; e.dispatchEvent(new Event('change', { bubbles: true })); } else if (e.tagName === 'SELECT') kies(e, v); else typ(e, v);
};
const vinkVan = email => alle('.bm-ontvangers tbody tr[data-i]').find(tr => tr.cells[3].textContent === email).querySelector('.bm-aan');
const openBm = async () => {
  Bulkmail.open();
  await wacht(() => st().mail && bm('.bm-p-opstellen .bm-onderwerp'));
  await wachtTotRustig();
};
const naarTab = async n => { bm('.bm-tabs [data-tab="' + n + '"]').click(); await wachtTotRustig(); };
const frameTekst = () => bm('.bm-vb-frame').contentDocument.body.textContent;
const ja = async () => { await wacht(() => q('.bevestig .ja')); q('.bevestig .ja').click(); };
const mailRij = (onderwerp, status) => alle('.bm-maillijst tbody tr[data-i]').find(tr => tr.cells[0].textContent === onderwerp && (!status || tr.cells[1].textContent === status));
)";

class BulkmailScherm : public vz::toets::NieuweDbScherm {
protected:
    // HULP goes in front of the steps, so it runs again for each of them on the same page. Its
    // test on window.vraag is what keeps api wrapped once; a second wrapper would note an opdracht
    // twice and spoil the counts that vragen() gives.
    BulkmailScherm() : NieuweDbScherm(HULP) {}

    // Customers straight into the file before the program opens it, with their addresses as
    // stored (one not plausible, one unsubscribed in other capitals, one twice), and a contact
    // person's address with a blank at its end, which counts trimmed (the customers' own address
    // table refuses such an address, so none is ever read as stored with its blank).
    void sql(const std::string& s) {
        // A connection of its own, closed again when the function returns. The tests fill the
        // tables through it before draai starts the program, which so finds the rows in place. A
        // failed ASSERT ends this helper but not the test that called it.
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        auto r = d->exec(s);
        ASSERT_TRUE(r) << s << ": " << r.error();
    }
    // Method 1 is plain SMTP, here without login or SSL, which is how the local server is reached.
    // The host is also what the screen reports behind "via" after a test mail.
    void smtp_instellen(const std::string& host, int poort) {
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        ASSERT_TRUE(vz::mail_instellingen_lezen(*d));
        auto r = d->uitvoeren(
            "UPDATE email SET ProviderSelection = 1, SmtpHost = ?1, SmtpPort = ?2, SmtpUser = '', EmailUseSSL = 0, "
            "AfzenderNaam = 'Wij', AfzenderEmailAdres = 'wij@bedrijf.nl', IsUseCompanyAfzender = 0",
            host, poort);
        ASSERT_TRUE(r) << r.error();
    }
    // Each customer stands for one rule: 101 has two addresses of which one is for invoices, 102
    // has markup as its name, 103 has the visibility of suppliers, 104 is inactive, 105 has an
    // address without a dot in the domain, 106 is unsubscribed in other capitals, 107 shares an
    // address with 101 and 108 has none. The expected lists in the test follow from these rows, so
    // a change here moves many of them.
    void klanten() {
        sql("DELETE FROM klantemail; DELETE FROM klantcontacten; DELETE FROM klantlocaties;"
            "INSERT INTO klanten (KlantID, Bedrijfsnaam, IsBedrijf, IsAktieveKlant, VisibilityFilter) VALUES "
            "(101, 'Bakkerij Jansen', 1, 1, 0), (102, '<img src=x onerror=alert(1)>', 0, 1, 1),"
            "(103, 'Leverancier BV', 1, 1, 2), (104, 'Oud BV', 1, 0, 0), (105, 'Spatie', 0, 1, 0),"
            "(106, 'Afgemeld BV', 1, 1, 0), (107, 'Dubbel BV', 1, 1, 0), (108, 'Zonder Adres', 0, 1, 0);"
            "INSERT INTO klantemail (UniquePK, KlantID, Email, VolledigeNaam, IsUseOnFactuurEmail) VALUES "
            "(1, 101, 'info@jansen.nl', 'Jan Jansen', 1), (2, 101, 'tweede@jansen.nl', '', 0), (3, 102, 'boos@x.nl', '', 0),"
            "(4, 103, 'lev@x.nl', '', 0), (5, 104, 'oud@x.nl', '', 0), (6, 105, 'spatie@x', '', 0),"
            "(7, 106, 'Weg@X.nl', '', 0), (8, 107, 'info@jansen.nl', '', 0);"
            "INSERT INTO klantcontacten (ContactID, KlantID, ContactNaam, ContactEmail, FunctieOmschrijving) VALUES "
            "(1, 101, 'Piet Jansen', 'piet@jansen.nl', 'Inkoop'), (2, 105, 'Bep Blanco', 'blanco@x.nl ', '');"
            "INSERT INTO klantlocaties (LocatieID, KlantID, Plaats, IsFactuurAdres) VALUES (1, 101, 'Utrecht', 1), (2, 102, 'Gent', 1);"
            "INSERT INTO emailafmeldingen (Email, AfgemeldOp, Reden) VALUES ('wEg@x.NL', '2026-01-01 10:00:00', 'verzoek');");
    }
};

// The workbook as openpyxl reads it: {"bladen": [{naam, rijen}]}.
SJson werkboek_lezen(const std::filesystem::path& pad) {
    // With the third argument false the parser throws nothing on bad input but gives a discarded
    // value, so a script that failed shows up in the test's ASSERT on "bladen" and not as an
    // exception.
    return SJson::parse(vzt::uitvoeren(std::string(vzt::PYTHON) + " " + vzt::q(std::filesystem::path(VZ_BRON) / "tests/uitwissel/openpyxl_lezen.py") +
                                       " " + vzt::q(pad)),
                        nullptr, false);
}

}  // namespace

// One session of the program in which the steps build on each other: the draft composed and given
// attachments early on is saved, made into a template, sent, resent and copied later. The steps
// share the page, its language and the database, so a step cannot be moved or dropped without
// touching those behind it.
TEST_F(BulkmailScherm, FilterOntvangersOpstellenSjablonenVersturenEnExcel) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_VEREIST(vz::test::python_module_aanwezig("aiosmtpd"), "python3-aiosmtpd");
    VZ_VEREIST(vz::test::python_module_aanwezig("openpyxl"), "python3-openpyxl");
    klanten();
    // This server refuses the second address of customer 101 with a permanent 550, at the first
    // sending and again at the resending, which gives the run its one failed recipient.
    BulkSmtp smtp("127.0.0.41", SJson{{"tweede@jansen.nl", "550 mailbox onbekend"}});
    ASSERT_TRUE(smtp.klaar());
    smtp_instellen("127.0.0.41", smtp.poort());
    // Three files for the attachments: one beyond the limit of 7 MiB.
    std::ofstream(tmp.pad / "prijslijst.txt") << std::string(3000, 'p');
    // Ten bytes over the limit by itself, so it is refused whatever else is attached. It comes
    // last among the choices: the two files before it must stay when it is refused.
    std::ofstream(tmp.pad / "groot.bin") << std::string(7 * 1024 * 1024 + 10, 'g');
    std::ofstream(tmp.pad / "folder.pdf") << std::string(5000, 'f');
    // The save dialog answers a path of this folder; the opened workbook is not shown.
    const auto bin = tmp.pad / "bin";
    std::filesystem::create_directories(bin);
    const auto werkboek = tmp.pad / "bulkmails.xlsx";
    // The open dialog answers the paths of "keuzes", one a call, in order (a typed path and
    // Enter); the save dialog the workbook's path.
    const auto keuzes = tmp.pad / "keuzes";
    // One path a line; the dialog script below takes the first line and removes it, so the order
    // here is the order of the three clicks on the attachment button.
    std::ofstream(keuzes) << (tmp.pad / "prijslijst.txt").string() << "\n" << (tmp.pad / "folder.pdf").string() << "\n"
                          << (tmp.pad / "groot.bin").string() << "\n";
    // The script wraps its arguments in blanks, so that --save is found as a whole word also when
    // it comes first or last. For a save it prints the workbook's path and stops. Otherwise it
    // prints the first line of the choices and writes the rest back through a second file, since
    // tail cannot read a file that its own output is overwriting.
    std::ofstream(bin / "zenity") << "#!/bin/sh\ncase \" $* \" in *\" --save \"*) printf '%s\\n' '" << werkboek.string()
                                  << "'; exit 0;; esac\nhead -n 1 '" << keuzes.string() << "'\ntail -n +2 '" << keuzes.string()
                                  << "' > '" << keuzes.string() << ".rest'\nmv '" << keuzes.string() << ".rest' '"
                                  << keuzes.string() << "'\n";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    // Without the execute bit the search through PATH would pass the scripts over, and a real
    // dialog, if installed, would open and wait for a person.
    for (const char* n : {"zenity", "xdg-open"}) std::filesystem::permissions(bin / n, std::filesystem::perms::owner_all);
    // The save dialog is found through PATH and a display (headless, nothing draws on it).
    setenv("PATH", (bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")).c_str(), 1);
    setenv("DISPLAY", ":99", 1);

    // draai takes the steps as text and gives one value for each, what the script returned; a
    // screenshot is a step too and takes a place in the list, here the indexes 1, 5 and 14. The
    // checks after the run therefore count with w[2] for the filters, w[3] for the single address
    // and so on. Nothing is checked between the steps; the exit code is looked at first, with the
    // output printed beside it.
    auto r = draai({
        R"(
// An open invoice past its due date for the bakery; a general document that is also an attachment.
const n = await api('factuur_nieuw', { klantId: 101, soort: 0 });
const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: { datum: '2026-01-10', vervaldatum: '2026-01-24', regelsIncl: false },
  regels: [{ tekst: false, herrekenen: true, omschrijving: 'Broodkratten', hoeveelheid: 4, prijs: 125, pct: 21, korting: 0 }] });
await api('algemeen_document_toevoegen', { naam: 'prijslijst.txt', data: btoa('oud') });
await api('algemeen_document_toevoegen', { naam: 'voorwaarden.txt', data: btoa('Algemene voorwaarden') });
await openBm();
return { aantal: bm('.bm-aantal').textContent, tellers: tellers(), ontvangers: ontvangers(), cellen: cellen(), knop: !!q('#bulkmailKnop'),
  img: alle('.bm-ontvangers img').length };)",
        "@schermafdruk " + afdruk("bulkmail-ontvangers.png") + " 1440x900",
        R"(
const uit = {};
zet('bron', 'contacten'); uit.contacten = ontvangers();
uit.blanco = st().berekend.rijen.filter(x => x.r.email.startsWith('blanco@')).map(x => [x.r.email, x.reden]);
uit.blancoCel = alle('.bm-ontvangers tbody tr[data-i]').filter(tr => tr.cells[3].textContent.startsWith('blanco@')).map(tr => tr.cells[6].textContent);
zet('bron', 'beide'); uit.beide = ontvangers();
zet('bron', 'klanten'); zet('adressen', 'alle'); uit.alleAdressen = ontvangers();
zet('adressen', 'factuur'); zet('open', 'open'); uit.open = ontvangers();
zet('open', 'vervallen'); uit.vervallen = ontvangers();
zet('open', 'geen'); uit.geen = ontvangers();
zet('open', 'alle'); zet('relatie', 'leveranciers'); uit.leveranciers = ontvangers();
zet('relatie', 'klanten'); zet('actief', false); uit.nietActief = ontvangers();
zet('actief', true); zet('plaats', 'UTRECHT'); uit.plaats = ontvangers();
zet('plaats', ''); zet('zoek', 'JaNsEn'); uit.zoek = ontvangers(); uit.zoekDubbel = redenVan('info@jansen.nl');
zet('zoek', '');
// Switching the first of two rows with one address off: the second stays a duplicate.
vinkVan('info@jansen.nl').click();
uit.naUit = ontvangers(); uit.tellersUit = tellers();
uit.redenen = st().berekend.rijen.filter(x => x.r.email === 'info@jansen.nl').map(x => x.reden);
bm('.bm-allesuit').click(); uit.allesUit = ontvangers();
bm('.bm-allesaan').click(); uit.allesAan = ontvangers();
// Clear filter keeps what was switched off.
vinkVan('info@jansen.nl').click();
zet('bron', 'beide'); zet('plaats', 'utrecht');
bm('.bm-wisfilter').click();
uit.gewist = { bron: bm('.bm-filter [data-f="bron"]').value, plaats: bm('.bm-filter [data-f="plaats"]').value, ontvangers: ontvangers(), uit: st().filter.uit };
vinkVan('info@jansen.nl').click();
uit.terug = ontvangers();
return uit;)",
        R"(
// A single address: the screen's own check, then one added whatever the filter.
bm('.bm-los').click();
await wacht(() => q('.bm-los-adres'));
typ('.bm-los-adres', 'x@y');
q('.bm-los-ok').click();
await wacht(() => !q('.bm-losdlg .dlg-fout').hidden);
const fout = q('.bm-losdlg .dlg-fout').textContent;
typ('.bm-los-adres', ' los@extra.nl ');
typ('.bm-los-naam', 'Losse Lies');
q('.bm-los-ok').click();
await wacht(() => !q('.bm-losdlg'));
zet('zoek', 'nergens');
const metZoek = cellen();
// Clear filter keeps the single address too.
bm('.bm-wisfilter').click();
const gewist = { zoek: bm('.bm-filter [data-f="zoek"]').value, extra: st().filter.extra.map(e => e.email) };
return { fout, metZoek, gewist, ontvangers: ontvangers() };)",
        R"(
// Compose: a field inserted where the cursor stands; the preview of the chosen recipient.
await naarTab('opstellen');
typ('.bm-onderwerp', 'Nieuws voor [*KLANTNAAM*]');
const memo = bm('.bm-tekst');
memo.value = 'Beste , tot ziens [*ONZIN*] [*BTWNUMMERKLANT*]<script>parent.geraakt = 1</script>';
memo.dispatchEvent(new Event('input', { bubbles: true }));
const tekstNode = memo._tekst.firstChild;
const sel = document.getSelection();
const rng = document.createRange();
rng.setStart(tekstNode, 6); rng.collapse(true);
memo._tekst.focus();
sel.removeAllRanges(); sel.addRange(rng);
await wachtTotRustig();
kies('.bm-velden', 'KLANTNAAM');
await wachtTotRustig();
const memoTekst = memo.value;
await wacht(() => bm('.bm-vb-onderwerp').textContent === 'Nieuws voor Bakkerij Jansen');
await wachtTotRustig();
const eerste = { van: bm('.bm-vb-van').textContent, aan: bm('.bm-vb-aan').textContent, nr: bm('.bm-vb-nr').textContent,
  let: bm('.bm-vb-let').textContent, frame: frameTekst(), sandbox: bm('.bm-vb-frame').getAttribute('sandbox') };
bm('.bm-vb-volgende').click();
await wacht(() => bm('.bm-vb-aan').textContent.includes('boos@x.nl'));
await wachtTotRustig();
const tweede = { onderwerp: bm('.bm-vb-onderwerp').textContent, frame: frameTekst(), img: bm('.bm-vb-frame').contentDocument.querySelectorAll('img').length,
  scripts: bm('.bm-vb-frame').contentDocument.querySelectorAll('script').length, nr: bm('.bm-vb-nr').textContent };
return { tekst: memoTekst, eerste, tweede, geraakt: window.geraakt === undefined ? null : window.geraakt };)",
        "@schermafdruk " + afdruk("bulkmail-opstellen.png") + " 1440x900",
        R"(
// Attachments: the draft gets its number first.
bm('.bm-afmeldregel').click();
return { id: st().mail.id };)",
        R"(
// Three files through the program's own open dialog, one at a time; the last is too large.
for (let i = 0; i < 3; ++i) {
  bm('.bm-bijlageknop').click();
  await wachtTotRustig();
}
return alle('.bm-bijlagen li').length;)",
        R"(
await wacht(() => bm('.bm-fouten').textContent);
await wachtTotRustig();
const bijlagen = alle('.bm-bijlagen li').map(li => [li.querySelector('.bm-bijlagenaam').textContent, li.querySelector('.bm-grootte').textContent]);
const opties = [...bm('.bm-algemeen').options].map(o => [o.textContent, o.disabled]);
const fouten = bm('.bm-fouten').textContent;
const keuze = [...bm('.bm-algemeen').options].find(o => o.textContent.startsWith('voorwaarden')).value;
kies('.bm-algemeen', keuze);
await wacht(() => alle('.bm-bijlagen li').length === 3);
await wachtTotRustig();
const na = [...bm('.bm-algemeen').options].map(o => [o.textContent, o.disabled]);
const id = st().mail.id;
const opgeslagen = await api('bulkmail_get', { id });
return { id, fouten, mails: (await api('bulkmail_lijst', {})).mails.length, bijlagen, opties, na, status: opgeslagen.status, vuil: st().vuil,
  titel: bm('.bm-titel').textContent };)",
        R"(
// Saving keeps the filter; opening the draft again restores it.
await naarTab('ontvangers');
zet('adressen', 'alle');
bm('.bm-opslaan').click();
await wacht(() => !st().vuil);
await wachtTotRustig();
bm('.bm-nieuw').click();
await wacht(() => st().mail.id === null);
await wachtTotRustig();
mailRij('Nieuws voor [*KLANTNAAM*]').click();
await wacht(() => st().mail.id !== null);
await wachtTotRustig();
const m = await api('bulkmail_get', { id: st().mail.id });
return { adressen: bm('.bm-filter [data-f="adressen"]').value, filter: st().filter, ontvangers: ontvangers(),
  opgeslagen: m.ontvangers.map(o => [o.email, o.klantId, o.persoon]), afmeldregel: m.afmeldregel, tekst: m.tekst };)",
        R"(
// A test mail goes out with the mail's attachments, to the given address.
await naarTab('opstellen');
typ('.bm-testaan', 'test@x.nl');
bm('.bm-testknop').click();
await wacht(() => toastTekst().startsWith('Testmail'));
await wachtTotRustig();
return { toast: toastTekst() };)",
        R"(
// Templates: a name is asked; a new mail from the template; applying one keeps the recipients.
const concept = st().mail.id;
bm('.bm-alssjabloon').click();
await wacht(() => q('.bm-sjabloon-ok'));
q('.bm-sjabloon-ok').click();
await wacht(() => q('.bm-sjabloonnaam').closest('dialog').querySelector('.dlg-fout:not([hidden])'));
const zonderNaam = q('.bm-sjabloonnaam').closest('dialog').querySelector('.dlg-fout').textContent;
typ('.bm-sjabloonnaam', 'Nieuwsbrief');
q('.bm-sjabloon-ok').click();
await wacht(() => alle('.bm-sjablonen li[data-id]').length === 1);
await wachtTotRustig();
bm('.bm-sjablonen li[data-id]').click();
await wacht(() => st().mail.sjabloon);
await wachtTotRustig();
const sjabloon = { tabs: alle('.bm-tabs [data-tab]').map(b => b.dataset.tab), naam: bm('.bm-titel').textContent,
  bijlagen: alle('.bm-bijlagen li').length };
bm('.bm-metsjabloon').click();
await wacht(() => !st().mail.sjabloon && st().mail.id !== concept);
await wachtTotRustig();
const nieuw = { onderwerp: bm('.bm-onderwerp').value, ontvangers: ontvangers(), filter: st().filter, bijlagen: alle('.bm-bijlagen li').length };
// Apply the template to a draft with a single address: the recipients stay.
const losEerst = st().filter.extra.length;
bm('.bm-los').click();
await wacht(() => q('.bm-los-adres'));
typ('.bm-los-adres', 'nog@een.nl');
q('.bm-los-ok').click();
await wacht(() => !q('.bm-losdlg'));
typ('.bm-onderwerp', 'Iets anders');
bm('.bm-opslaan').click();
await wacht(() => !st().vuil);
await wachtTotRustig();
const sjabloonId = st() && [...bm('.bm-toepassen').options].find(o => o.textContent === 'Nieuwsbrief').value;
kies('.bm-toepassen', sjabloonId);
await wacht(() => bm('.bm-onderwerp').value === 'Nieuws voor [*KLANTNAAM*]');
await wachtTotRustig();
const toegepast = { ontvangers: ontvangers(), opgeslagen: (await api('bulkmail_get', { id: st().mail.id })).ontvangers.map(o => o.email),
  bijlagen: alle('.bm-bijlagen li').length, losEerst };
typ('.bm-onderwerp', 'Tweede brief');
bm('.bm-opslaan').click();
await wacht(() => !st().vuil);
await wachtTotRustig();
return { zonderNaam, sjabloon, nieuw, toegepast };)",
        R"(
// The unsubscribe list: the candidates are loaded again after each change.
const voor = vragen('bulkmail_kandidaten');
bm('.bm-afmeldknop').click();
await wacht(() => q('.bm-afm-adressen'));
const lijst0 = [...document.querySelectorAll('.bm-afm-lijst tbody tr')].map(tr => [...tr.cells].slice(0, 2).map(c => c.textContent));
typ('.bm-afm-adressen', 'boos@x.nl');
typ('.bm-afm-reden', 'telefonisch');
q('.bm-afm-erbij').click();
await wacht(() => document.querySelectorAll('.bm-afm-lijst tbody tr').length === 2);
await wachtTotRustig();
const lijst1 = [...document.querySelectorAll('.bm-afm-lijst tbody tr')].map(tr => [...tr.cells].slice(0, 2).map(c => c.textContent));
const boos = redenVan('boos@x.nl');
const na1 = vragen('bulkmail_kandidaten') - voor;
q('.bm-afm-lijst tr[data-email="boos@x.nl"] .bm-afm-weg').click();
await wacht(() => document.querySelectorAll('.bm-afm-lijst tbody tr').length === 1);
await wachtTotRustig();
const terug = redenVan('boos@x.nl');
const na2 = vragen('bulkmail_kandidaten') - voor;
q('.bm-afmdlg .dlg-f .btn').click();
await wachtTotRustig();
return { lijst0, lijst1, boos, terug, na1, na2 };)",
        R"(
// Sending the saved draft: an address unsubscribed behind the screen's back is left out at the
// start; the progress is asked while the mail is being sent.
mailRij('Nieuws voor [*KLANTNAAM*]').click();
await wacht(() => st().mail.id !== null && st().mail.onderwerp === 'Nieuws voor [*KLANTNAAM*]' && !st().mail.sjabloon);
await wachtTotRustig();
await api('emailafmelden', { emails: ['OUD@x.nl'], reden: 'achter de rug om' });
zet('actief', false);
const voor = ontvangers();
const standVoor = vragen('bulkmail_stand');
bm('.bm-verstuur').click();
const vraagTekst = (await wacht(() => q('.bevestig .bevestig-tekst'))).textContent;
await ja();
await wacht(() => st().mail.status === 'klaar', 60000);
await wachtTotRustig(60000);
return { voor, vraagTekst, weggelaten: toastTekst(), vermeld: bm('.bm-weggelaten').textContent, standen: vragen('bulkmail_stand') - standVoor,
  klok: st().standKlok, tellers: st().mail.tellers, tab: st().tab, opnieuwZichtbaar: !bm('.bm-opnieuw').hidden,
  alleenLezen: { kopie: !!bm('.bm-kopie'), opslaan: !!bm('.bm-opslaan'), onderwerp: bm('.bm-onderwerp').disabled, verstuur: !!bm('.bm-verstuur') },
  boos: alle('.bm-voortgang tbody tr[data-i]').map(tr => tr.cells[0].textContent).filter(x => x === BOOS).length,
  img: alle('.bm-voortgang img').length };)",
        "@schermafdruk " + afdruk("bulkmail-voortgang.png") + " 1440x900",
        R"(
// Resending the failed from the screen.
bm('.bm-opnieuw').click();
await wachtTotRustig(60000);
return { tellers: st().mail.tellers, fout: st().mail.ontvangers.filter(o => o.status === 'fout').map(o => [o.email, o.fout.length > 0]) };)",
        R"(
// A sent mail copied to a new draft: its filter and recipients computed anew.
bm('.bm-kopie').click();
await wacht(() => st().mail.status === 'concept' && st().mail.id !== null);
await wachtTotRustig();
const kopie = { ontvangers: ontvangers(), tab: st().tab, actief: st().filter.actief };
// The mail list as a workbook.
bm('.bm-excel').click();
await wacht(() => toastTekst().startsWith('Opgeslagen'));
await wachtTotRustig();
localStorage.setItem('taal', 'en');
return { kopie, lijst: alle('.bm-maillijst tbody tr[data-i]').map(tr => [...tr.cells].map(c => c.textContent)) };)",
        R"(
// A new draft without a number is saved before its test mail; then it goes again.
bm('.bm-nieuw').click();
await wacht(() => st().mail.id === null && st().mail.status === 'concept');
await wachtTotRustig();
await naarTab('opstellen');
typ('.bm-onderwerp', 'Los concept');
const memo = bm('.bm-tekst');
memo.value = 'Hallo';
memo.dispatchEvent(new Event('input', { bubbles: true }));
typ('.bm-testaan', 'concept@x.nl');
bm('.bm-testknop').click();
await wacht(() => toastTekst().startsWith('Testmail'));
await wachtTotRustig();
const id = st().mail.id;
const m = id === null ? null : await api('bulkmail_get', { id });
if (id !== null) await api('bulkmail_verwijderen', { id });
return { id, onderwerp: m && m.onderwerp, status: m && m.status, toast: toastTekst() };)",
    });
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    const auto& w = r.waarden;
    ASSERT_EQ(w.size(), 18u) << r.run.uit;

    // The default filter: invoice addresses of active customers with visibility 0 or 1.
    EXPECT_EQ(w[0]["ontvangers"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl"])")) << w[0];
    EXPECT_EQ(w[0]["aantal"], "2 ontvangers");
    EXPECT_EQ(w[0]["tellers"], SJson::parse(R"({"geen": "1", "ongeldig": "1", "afgemeld": "1", "dubbel": "1"})")) << w[0];
    EXPECT_TRUE(w[0]["knop"]);
    // The name made of markup has to appear as text: no img element may arise from it in the
    // table, and the same characters must stand in the name column (cell 0, as cellen() leaves out
    // the tick column).
    EXPECT_EQ(w[0]["img"], 0);
    bool boos_als_tekst = false;
    for (const auto& c : w[0]["cellen"])
        if (c[0] == "<img src=x onerror=alert(1)>") boos_als_tekst = true;
    EXPECT_TRUE(boos_als_tekst) << w[0]["cellen"];

    const auto& f = w[2];
    EXPECT_EQ(f["contacten"], SJson::parse(R"(["piet@jansen.nl", "blanco@x.nl"])")) << f;
    // The address was stored with a blank at its end. It is read without it and has no reason
    // against it, so it counts as a recipient.
    EXPECT_EQ(f["blanco"], SJson::parse(R"([["blanco@x.nl", ""]])")) << f;
    EXPECT_EQ(f["blancoCel"], SJson::parse(R"([""])")) << f;
    // With both sources the rows come grouped by customer: 101's own address, then its contact
    // person, then 102, then the contact person of 105, whose own address is not plausible.
    EXPECT_EQ(f["beide"], SJson::parse(R"(["info@jansen.nl", "piet@jansen.nl", "boos@x.nl", "blanco@x.nl"])")) << f;
    EXPECT_EQ(f["alleAdressen"], SJson::parse(R"(["info@jansen.nl", "tweede@jansen.nl", "boos@x.nl"])")) << f;
    // The invoice made in the first step, 4 × 125 plus 21% makes 605, belongs to 101 and is past
    // its due date, so that customer is the one found both as open and as overdue.
    EXPECT_EQ(f["open"], SJson::parse(R"(["info@jansen.nl"])")) << f;
    EXPECT_EQ(f["vervallen"], SJson::parse(R"(["info@jansen.nl"])")) << f;
    // The shared address comes second here, not first: 101 has an open invoice and drops out, and
    // with it the row that made 107 a duplicate. 107 now brings the address in itself, after 102.
    // Duplicates are thus judged after the filter, not before.
    EXPECT_EQ(f["geen"], SJson::parse(R"(["boos@x.nl", "info@jansen.nl"])")) << f;
    // Visibility 0 belongs to both kinds, 1 to customers and 2 to suppliers: 101 stays, 102 goes
    // and 103 appears.
    EXPECT_EQ(f["leveranciers"], SJson::parse(R"(["info@jansen.nl", "lev@x.nl"])")) << f;
    EXPECT_EQ(f["nietActief"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl", "oud@x.nl"])")) << f;
    EXPECT_EQ(f["plaats"], SJson::parse(R"(["info@jansen.nl"])")) << f;
    EXPECT_EQ(f["zoek"], SJson::parse(R"(["info@jansen.nl"])")) << f;
    EXPECT_EQ(f["zoekDubbel"], "");
    // Switching off one of two rows with the same address must not let the other step in, or the
    // person would get the mail after all. The first row therefore keeps its claim to the address:
    // the reasons are "uit" and "dubbel", not "uit" and empty.
    EXPECT_EQ(f["naUit"], SJson::parse(R"(["boos@x.nl"])")) << f;
    EXPECT_EQ(f["redenen"], SJson::parse(R"(["uit", "dubbel"])")) << f;
    EXPECT_EQ(f["tellersUit"]["uit"], "1");
    EXPECT_EQ(f["tellersUit"]["dubbel"], "1");
    EXPECT_EQ(f["allesUit"], SJson::array());
    EXPECT_EQ(f["allesAan"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl"])")) << f;
    EXPECT_EQ(f["gewist"]["bron"], "klanten");
    EXPECT_EQ(f["gewist"]["plaats"], "");
    EXPECT_EQ(f["gewist"]["ontvangers"], SJson::parse(R"(["boos@x.nl"])")) << f;
    // What was switched off is kept by a key with the customer number and the address, apart from
    // the filter fields, so clearing those leaves it in force. The next click on the same tick
    // removes the key and the address is back.
    EXPECT_EQ(f["gewist"]["uit"], SJson::parse(R"(["k:101:info@jansen.nl"])")) << f;
    EXPECT_EQ(f["terug"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl"])")) << f;

    // A domain without a dot is refused by the screen itself, and the small window stays open with
    // the error; the second attempt has blanks around the address, which are trimmed.
    EXPECT_EQ(w[3]["fout"], "x@y is geen geldig e-mailadres.");
    // The search text matches no customer, and the single address still stands: the filter does
    // not apply to it. Its row has an empty customer name and is marked "los adres".
    EXPECT_EQ(w[3]["metZoek"], SJson::parse(R"([["", "Losse Lies", "los@extra.nl", "", "los adres", ""]])")) << w[3];
    EXPECT_EQ(w[3]["gewist"], SJson::parse(R"({"zoek": "", "extra": ["los@extra.nl"]})")) << w[3];
    EXPECT_EQ(w[3]["ontvangers"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl", "los@extra.nl"])")) << w[3];

    const auto& o = w[4];
    // The cursor stood at position 6, just after "Beste ", and the chosen field lands there,
    // before the comma. The script element set along with the text is gone from the value.
    EXPECT_EQ(o["tekst"], "Beste [*KLANTNAAM*], tot ziens [*ONZIN*] [*BTWNUMMERKLANT*]") << o;
    EXPECT_EQ(o["eerste"]["van"], "\"Wij\" <wij@bedrijf.nl>") << o;
    EXPECT_EQ(o["eerste"]["aan"], "\"Jan Jansen\" <info@jansen.nl>") << o;
    EXPECT_EQ(o["eerste"]["nr"], "1 / 3");
    EXPECT_NE(o["eerste"]["let"].get<std::string>().find("ONZIN"), std::string::npos) << o;
    EXPECT_NE(o["eerste"]["let"].get<std::string>().find("BTWNUMMERKLANT"), std::string::npos) << o;
    EXPECT_NE(o["eerste"]["frame"].get<std::string>().find("Beste Bakkerij Jansen, tot ziens"), std::string::npos) << o;
    // allow-same-origin lets the page and these steps read the frame's document; without
    // allow-scripts beside it the browser runs no script in there.
    EXPECT_EQ(o["eerste"]["sandbox"], "allow-same-origin");
    // The second recipient is the customer named with markup. The name goes into the subject and
    // the text as characters, so the frame holds neither an image nor a script; geraakt, which the
    // typed script would have set on the page, is still undefined and comes back as null.
    EXPECT_EQ(o["tweede"]["onderwerp"], "Nieuws voor <img src=x onerror=alert(1)>");
    EXPECT_NE(o["tweede"]["frame"].get<std::string>().find("Beste <img src=x onerror=alert(1)>,"), std::string::npos) << o;
    EXPECT_EQ(o["tweede"]["img"], 0);
    EXPECT_EQ(o["tweede"]["scripts"], 0);
    EXPECT_EQ(o["tweede"]["nr"], "2 / 3");
    EXPECT_TRUE(o["geraakt"].is_null());

    EXPECT_TRUE(w[6]["id"].is_null()) << "no number before the first attachment";
    EXPECT_EQ(w[7], 2) << "two files chosen and kept, the one too large refused";
    const auto& b = w[8];
    EXPECT_TRUE(b["id"].is_number_integer()) << b;
    EXPECT_NE(b["fouten"].get<std::string>().find("groot.bin: De bijlagen worden samen te groot"), std::string::npos) << b;
    // Sorted by name, not by the order of choosing. The sizes are cut to whole units of 1024
    // bytes: 5000 gives 4.88 and shows 4 kB, 3000 gives 2.93 and shows 2 kB.
    EXPECT_EQ(b["bijlagen"], SJson::parse(R"([["folder.pdf", "4 kB"], ["prijslijst.txt", "2 kB"]])")) << b;
    // A general document is ticked off and disabled when an attachment has its name. It goes by
    // name and not by content: the general prijslijst.txt was stored with another text than the
    // attached file.
    EXPECT_EQ(b["opties"], SJson::parse(R"([["+ Algemeen document", false], ["✓ prijslijst.txt", true], ["voorwaarden.txt", false]])")) << b;
    EXPECT_EQ(b["na"], SJson::parse(R"([["+ Algemeen document", false], ["✓ prijslijst.txt", true], ["✓ voorwaarden.txt", true]])")) << b;
    EXPECT_EQ(b["status"], "concept");
    EXPECT_EQ(b["mails"], 1) << "one draft, however many files";

    const auto& s = w[9];
    EXPECT_EQ(s["adressen"], "alle");
    EXPECT_EQ(s["filter"]["extra"], SJson::parse(R"([{"email": "los@extra.nl", "persoon": "Losse Lies"}])")) << s;
    EXPECT_EQ(s["ontvangers"], SJson::parse(R"(["info@jansen.nl", "tweede@jansen.nl", "boos@x.nl", "los@extra.nl"])")) << s;
    // The person falls back to the customer's name where the address has none, as with the second
    // one of 101. A single address has no customer, hence null.
    EXPECT_EQ(s["opgeslagen"], SJson::parse(R"([["info@jansen.nl", 101, "Jan Jansen"], ["tweede@jansen.nl", 101, "Bakkerij Jansen"],
        ["boos@x.nl", 102, "<img src=x onerror=alert(1)>"], ["los@extra.nl", null, "Losse Lies"]])")) << s;
    EXPECT_EQ(s["afmeldregel"], false);

    EXPECT_EQ(w[10]["toast"], "Testmail verstuurd naar test@x.nl (via 127.0.0.41).") << w[10];

    const auto& sj = w[11];
    EXPECT_EQ(sj["zonderNaam"], "Geef het sjabloon een naam.");
    EXPECT_EQ(sj["sjabloon"]["tabs"], SJson::parse(R"(["opstellen"])"));
    EXPECT_EQ(sj["sjabloon"]["naam"], "Sjabloon: Nieuwsbrief");
    EXPECT_EQ(sj["sjabloon"]["bijlagen"], 3);
    // A mail made from the template gets its subject and its three attachments, but the recipients
    // of the default filter: neither the single address nor the wider address choice of the draft
    // behind the template comes along.
    EXPECT_EQ(sj["nieuw"]["onderwerp"], "Nieuws voor [*KLANTNAAM*]");
    EXPECT_EQ(sj["nieuw"]["ontvangers"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl"])")) << sj;
    EXPECT_EQ(sj["nieuw"]["bijlagen"], 3);
    // Applying a template to an existing draft leaves the recipients alone, here with the address
    // added just before, while the subject is replaced by the template's. The attachments remain
    // three; the draft already had these and they are not doubled.
    EXPECT_EQ(sj["toegepast"]["ontvangers"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl", "nog@een.nl"])")) << sj;
    EXPECT_EQ(sj["toegepast"]["opgeslagen"], SJson::parse(R"(["info@jansen.nl", "boos@x.nl", "nog@een.nl"])")) << sj;
    EXPECT_EQ(sj["toegepast"]["bijlagen"], 3);

    const auto& a = w[12];
    // The list shows the address as it was stored and finds the customer by it, although the
    // customer's own address is written with other capitals.
    EXPECT_EQ(a["lijst0"], SJson::parse(R"([["wEg@x.NL", "Afgemeld BV"]])")) << a;
    EXPECT_EQ(a["lijst1"][0], SJson::parse(R"(["boos@x.nl", "<img src=x onerror=alert(1)>"])")) << a;
    EXPECT_EQ(a["boos"], "afgemeld");
    EXPECT_EQ(a["terug"], "");
    EXPECT_EQ(a["na1"], 1);
    // Counted from the same starting point as na1, so 2 means one reload for adding and one for
    // removing. Without the reload the reason behind the address would keep showing the old state.
    EXPECT_EQ(a["na2"], 2);

    const auto& v = w[13];
    // Switching off the limit to active customers brings in 104. That address was unsubscribed by
    // a direct opdracht the screen did not hear of, so it is still in this list and in the
    // question's count of 5; the start compares again and leaves it out, which makes the 1 in the
    // notice below.
    EXPECT_EQ(v["voor"], SJson::parse(R"(["info@jansen.nl", "tweede@jansen.nl", "boos@x.nl", "oud@x.nl", "los@extra.nl"])")) << v;
    EXPECT_EQ(v["vraagTekst"], "De e-mail gaat naar 5 ontvangers. Nu versturen?");
    EXPECT_EQ(v["weggelaten"], "1 adressen zijn weggelaten (dubbel, ongeldig of afgemeld).");
    EXPECT_EQ(v["vermeld"], "1 adressen zijn weggelaten (dubbel, ongeldig of afgemeld).") << v;
    EXPECT_GE(v["standen"], 1) << v;
    EXPECT_TRUE(v["klok"].is_null()) << "the progress is no longer asked once the mail is sent";
    EXPECT_EQ(v["tab"], "voortgang");
    // Four of the five remain after the start: 101's first address, 102 and the single address are
    // sent, 101's second is refused by the server.
    EXPECT_EQ(v["tellers"]["verstuurd"], 3) << v;
    EXPECT_EQ(v["tellers"]["fout"], 1) << v;
    EXPECT_TRUE(v["opnieuwZichtbaar"]);
    EXPECT_EQ(v["alleenLezen"], SJson::parse(R"({"kopie": true, "opslaan": false, "onderwerp": true, "verstuur": false})")) << v;
    EXPECT_EQ(v["boos"], 1);
    EXPECT_EQ(v["img"], 0);

    EXPECT_EQ(w[15]["tellers"]["fout"], 1) << w[15];
    EXPECT_EQ(w[15]["fout"], SJson::parse(R"([["tweede@jansen.nl", true]])")) << w[15];
    EXPECT_EQ(w[16]["kopie"]["tab"], "ontvangers");
    EXPECT_EQ(w[16]["kopie"]["actief"], false) << "the copy keeps the sent mail's filter";
    EXPECT_TRUE(w[17]["id"].is_number_integer()) << w[17];
    EXPECT_EQ(w[17]["onderwerp"], "Los concept") << w[17];
    EXPECT_EQ(w[17]["status"], "concept") << w[17];
    // The language was set to English one step earlier, yet this text is Dutch: the setting does
    // not touch a page that is already loaded. The second draai below loads a new page and finds
    // it English.
    EXPECT_EQ(w[17]["toast"], "Testmail verstuurd naar concept@x.nl (via 127.0.0.41).") << w[17];

    // The server saw every recipient once with one address each (the failed one twice, after
    // resending), and the test mail.
    const auto data = smtp.tel("data");
    // The unsubscribed address is missing here, which shows that leaving it out was more than a
    // matter of display. The two for 101's second address are the sending and the resending.
    EXPECT_EQ(data, (std::map<std::string, int>{{"boos@x.nl", 1}, {"concept@x.nl", 1}, {"info@jansen.nl", 1}, {"los@extra.nl", 1},
                                                {"test@x.nl", 1}, {"tweede@jansen.nl", 2}}));
    // A delivery has one recipient in the envelope and the same one alone in the To header, so no
    // recipient sees another's address.
    for (const auto& j : smtp.log()) {
        if (j.contains("data")) {
            EXPECT_EQ(j.value("rcpt", 0), 1) << j;
            EXPECT_EQ(j["aan"], SJson::array({j["data"]})) << j;
            EXPECT_EQ(j["bcc"], SJson::array()) << j;
            if (j["data"] == "concept@x.nl") {
                EXPECT_EQ(j["onderwerp"], "[Test] Los concept") << j;
            }
        }
    }

    // The mail list as openpyxl reads it.
    ASSERT_TRUE(std::filesystem::exists(werkboek));
    const auto boek = werkboek_lezen(werkboek);
    ASSERT_TRUE(boek.contains("bladen") && boek["bladen"].size() == 1) << boek;
    EXPECT_EQ(boek["bladen"][0]["rijen"][0], SJson::parse(R"(["Onderwerp", "Status", "Ontvangers"])")) << boek;
    // A heading and three mails: the sent one, the draft made from the template, and the copy. The
    // template itself is not in the list.
    EXPECT_EQ(boek["bladen"][0]["rijen"].size(), 4u) << boek;

    // The same window in English, for the screenshots.
    auto e = draai({
        R"(
await openBm();
const rij = mailRij('Nieuws voor [*KLANTNAAM*]', 'Sent');
return { aantal: bm('.bm-aantal').textContent, knoppen: [bm('.bm-allesaan').textContent, bm('.bm-allesuit').textContent, bm('.bm-wisfilter').textContent],
  status: rij.cells[1].textContent };)",
        "@schermafdruk " + afdruk("bulkmail-ontvangers-en.png") + " 1440x900",
        R"(
mailRij('Nieuws voor [*KLANTNAAM*]', 'Sent').click();
await wacht(() => st().mail.status === 'klaar');
await wachtTotRustig();
return { kopie: bm('.bm-kopie').textContent, status: bm('.bm-status').textContent };)",
        "@schermafdruk " + afdruk("bulkmail-voortgang-en.png") + " 1440x900",
        R"(
await naarTab('opstellen');
await wacht(() => bm('.bm-vb-onderwerp').textContent);
await wachtTotRustig();
return { hint: alle('.bm-opstellen .muted').map(e => e.textContent).find(x => x.includes('7 MB')) };)",
        "@schermafdruk " + afdruk("bulkmail-opstellen-en.png") + " 1440x900",
    });
    ASSERT_EQ(e.run.code, 0) << e.run.fout << "\n" << e.run.uit;
    // Three steps and three screenshots; the steps' own values are at 0, 2 and 4. The row is
    // looked up by subject and status together, because the copy made above has the same subject
    // as the sent mail.
    ASSERT_EQ(e.waarden.size(), 6u);
    EXPECT_EQ(e.waarden[0]["knoppen"], SJson::parse(R"(["All on", "All off", "Clear filter"])"));
    EXPECT_EQ(e.waarden[0]["status"], "Sent");
    EXPECT_EQ(e.waarden[2]["kopie"], "Copy to new email");
    EXPECT_EQ(e.waarden[4]["hint"], "at most 7 MB together");
}

// Two matters in one session: a list longer than the screen shows, and a pause in the middle of a
// delivery. The three customers for the pause come after the 2,500 others, so that sorting by
// address has to bring a row from beyond the cut to the top.
TEST_F(BulkmailScherm, VeelRijenSorteringPauzeEnHervatten) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_VEREIST(vz::test::python_module_aanwezig("aiosmtpd"), "python3-aiosmtpd");
    // 2 500 customers with an address each, and three whose mail is paused and resumed.
    sql("DELETE FROM klantemail; DELETE FROM klantcontacten; DELETE FROM klantlocaties;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
        "INSERT INTO klanten (KlantID, Bedrijfsnaam, IsAktieveKlant) SELECT 1000 + i, 'Klant ' || i, 1 FROM n;"
        "INSERT INTO klantemail (KlantID, Email, IsUseOnFactuurEmail) SELECT KlantID, 'k' || (KlantID - 1000) || '@veel.nl', 1 "
        "FROM klanten WHERE KlantID > 1000;"
        "INSERT INTO klanten (KlantID, Bedrijfsnaam, IsAktieveKlant) VALUES (5001, 'Pauze A', 1), (5002, 'Pauze B', 1), (5003, 'Pauze C', 1);"
        "INSERT INTO klantemail (KlantID, Email, IsUseOnFactuurEmail) VALUES (5001, 'a@pauze.nl', 1), (5002, 'b@pauze.nl', 1), (5003, 'c@pauze.nl', 1);");
    // The third argument makes the server hold the delivery to the second of the three until the
    // file smtp.los() exists, which leaves time to pause while a delivery is under way.
    BulkSmtp smtp("127.0.0.42", SJson::object(), "b@pauze.nl");
    ASSERT_TRUE(smtp.klaar());
    smtp_instellen("127.0.0.42", smtp.poort());

    // The held delivery of b@pauze.nl is released once the screen has paused the mail.
    std::atomic<bool> gelost{false};
    // Runs beside draai, which blocks the test until the session is over, and watches for the
    // pause through a database connection of its own. It works with locals of the test by
    // reference, so it has to be joined before the test can return.
    std::thread loslaten([&] {
        auto d = vz::Db::openen(db().string());
        if (!d) return;
        const bool gepauzeerd = vz::test::afwachten(
            [&] {
                auto s = d->prepare("SELECT COUNT(*) FROM bulkmails WHERE Status = 'gepauzeerd'");
                // A failed query, for instance while the program holds the database, counts as not
                // paused yet and is tried again.
                return s && s->stap().value_or(false) && s->geheel(0) > 0;
            },
            std::chrono::seconds(120));
        // The file is written also when the deadline passed without a pause: the server must let
        // go so the session can end, and gelost then tells that the release did not follow a
        // pause.
        std::ofstream(smtp.los()) << "los";
        gelost = gepauzeerd;
    });

    auto r = draai({
        R"(
await openBm();
const uit = { aantal: bm('.bm-aantal').textContent, getoond: st().getoond, meer: bm('.bm-meer').textContent, eerste: st().eersteRij };
// Sorting by address orders all rows before the first 2000 are taken; the sort is kept.
alle('.bm-ontvangers th').find(th => th.dataset.f === 'email').click();
await wachtTotRustig();
uit.gesorteerd = st().eersteRij;
uit.opslag = JSON.parse(localStorage.getItem('bulkSort'));
q('.bm-dlg .x').click();
await wacht(() => !q('.bm-dlg'));
await openBm();
uit.weer = st().eersteRij;
uit.pijl = alle('.bm-ontvangers th').find(th => th.dataset.f === 'email').textContent;
return uit;)",
        R"(
// Sending three: paused while the second is being delivered, resumed afterwards.
zet('zoek', 'pauze');
const voor = ontvangers();
// Without a subject the start is refused and nothing changes.
bm('.bm-verstuur').click();
await ja();
await wacht(() => toastTekst() === 'Vul een onderwerp in.');
await wachtTotRustig();
const zonderOnderwerp = st().mail.status;
await naarTab('opstellen');
typ('.bm-onderwerp', 'Even pauze');
bm('.bm-tekst').value = 'Beste [*KLANTNAAM*],';
bm('.bm-tekst').dispatchEvent(new Event('input', { bubbles: true }));
bm('.bm-verstuur').click();
await ja();
await wacht(() => st().mail.status === 'bezig' && st().mail.ontvangers.some(o => o.status === 'bezig' && o.email === 'b@pauze.nl'), 30000);
bm('.bm-pauze').click();
await wacht(() => st().mail.status === 'gepauzeerd');
return { voor, zonderOnderwerp, hervatZichtbaar: !bm('.bm-hervat').hidden, pauzeZichtbaar: !bm('.bm-pauze').hidden };)",
        R"(
// The delivery under way finishes; the notice of the thread brings it to the screen.
await wacht(() => st().mail.ontvangers.find(o => o.email === 'b@pauze.nl').status === 'verstuurd', 50000);
await wachtTotRustig();
return { tellers: st().mail.tellers, status: st().mail.status, klok: st().standKlok };)",
        R"(
bm('.bm-hervat').click();
await wacht(() => st().mail.status === 'klaar', 50000);
await wachtTotRustig();
return { tellers: st().mail.tellers, verwijderbaar: !bm('.bm-verwijder').hidden };)",
    });
    // Before the first ASSERT: leaving the test with a thread that is still joinable would destroy
    // it and end the whole process through std::terminate.
    loslaten.join();
    ASSERT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 4u);
    const auto& a = r.waarden[0];
    EXPECT_EQ(a["aantal"], "2.503 ontvangers");
    // 2,500 and 3 make 2,503; the table stops at 2,000 and the line below it accounts for the
    // other 503. The count of recipients is that of the whole list.
    EXPECT_EQ(a["getoond"], 2000);
    EXPECT_EQ(a["meer"], "en nog 503 adressen die hier niet getoond worden");
    EXPECT_EQ(a["eerste"], "k1@veel.nl");
    EXPECT_EQ(a["gesorteerd"], "a@pauze.nl") << "the last rows of the data come first once sorted";
    EXPECT_EQ(a["opslag"], SJson::parse(R"({"field": "email", "dir": 1})"));
    // The window was closed and opened in between, so the order comes from what the page kept in
    // its storage.
    EXPECT_EQ(a["weer"], "a@pauze.nl");
    EXPECT_EQ(a["pijl"], "E-mailadres ▲");

    const auto& p = r.waarden[1];
    EXPECT_TRUE(gelost.load());
    EXPECT_EQ(p["voor"], SJson::parse(R"(["a@pauze.nl", "b@pauze.nl", "c@pauze.nl"])"));
    EXPECT_EQ(p["zonderOnderwerp"], "concept");
    EXPECT_TRUE(p["hervatZichtbaar"]);
    EXPECT_FALSE(p["pauzeZichtbaar"]);
    const auto& g = r.waarden[2];
    EXPECT_EQ(g["status"], "gepauzeerd");
    EXPECT_EQ(g["tellers"]["verstuurd"], 2) << g;
    EXPECT_EQ(g["tellers"]["wacht"], 1) << g;
    EXPECT_TRUE(g["klok"].is_null()) << "no progress asked while paused";
    EXPECT_EQ(r.waarden[3]["tellers"]["verstuurd"], 3) << r.waarden[3];
    EXPECT_TRUE(r.waarden[3]["verwijderbaar"]);
    // One delivery per address over pause and resume: the held one was not sent again, and the one
    // waiting was not skipped.
    EXPECT_EQ(smtp.tel("geleverd"), (std::map<std::string, int>{{"a@pauze.nl", 1}, {"b@pauze.nl", 1}, {"c@pauze.nl", 1}}));
}

// A new mail made from a template is a copy whose row in the mail list counts, at once, the
// recipients its page shows.
TEST_F(BulkmailScherm, EenKopieTeltInDeLijstDeOntvangersVanZijnPagina) {
    VZ_PROGRAMMA_VEREIST("chromium");
    sql("DELETE FROM klantemail; DELETE FROM klantcontacten; DELETE FROM klantlocaties;"
        "INSERT INTO klanten (KlantID, Bedrijfsnaam, IsBedrijf, IsAktieveKlant, VisibilityFilter) VALUES "
        "(201, 'Bakkerij Zoet', 1, 1, 0), (202, 'Fietsen Snel', 1, 1, 0);"
        "INSERT INTO klantemail (KlantID, Email, IsUseOnFactuurEmail) VALUES (201, 'zoet@bakkerij.nl', 1), (202, 'snel@fietsen.nl', 1);");
    auto r = draai({R"(
await openBm();
typ(bm('.bm-p-opstellen .bm-onderwerp'), 'Lente');
bm('.bm-alssjabloon').click();
await wacht(() => q('.bm-sjabloonnaam'));
typ('.bm-sjabloonnaam', 'Nieuwsbrief');
q('.bm-sjabloon-ok').click();
await wacht(() => alle('.bm-sjablonen li[data-id]').length === 1);
await wachtTotRustig();
bm('.bm-sjablonen li[data-id]').click();
await wacht(() => st().mail.sjabloon);
await wachtTotRustig();
bm('.bm-metsjabloon').click();
await wacht(() => !st().mail.sjabloon && st().mail.id !== null);
await wachtTotRustig();
const kol = alle('.bm-maillijst thead th').findIndex(th => th.textContent.startsWith('Ontvangers'));
return { kol, kop: ontvangers().length, id: st().mail.id,
  rijen: alle('.bm-maillijst tbody tr[data-i]').map(tr => [tr.cells[0].textContent, tr.cells[kol] ? tr.cells[kol].textContent : null]) };)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& w = r.waarden[0];
    // findIndex gives -1 when no heading starts with that word; the cells are then null, and this
    // check names the cause before the comparison of rows fails.
    EXPECT_GE(w["kol"], 0) << w;
    // The number on the copy's page, against which the last cell of its row is compared. Both rows
    // are called "Lente": the new mail is saved as a draft when the template is made from it, and
    // the copy takes over the subject.
    EXPECT_EQ(w["kop"], 2) << w;
    // The draft the template was made from, and the copy.
    EXPECT_EQ(w["rijen"], SJson::parse(R"([["Lente", "2"], ["Lente", "2"]])")) << w;
}
