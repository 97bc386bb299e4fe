// Days, moments and figures as the screens show them, through the real window in Amsterdam
// time: every screen's today is the user's own day (also in the first half hour of a year,
// when the UTC date is still the old one), moments are written as the screens write dates,
// the document window shows a line and an address as the printed document does, and the
// quotes' filter buttons never show a count that the whole list then changes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "amsterdamscherm.h"
#include "db/db.h"
#include "document/uitvoer.h"
#include "gereedschap.h"

using vz::toets::SJson;

namespace {

namespace fs = std::filesystem;

const std::string HULP = std::string(R"(
await wacht(() => window.vzKlaar);
)") + vz::toets::DOCUMENT_HULP;

class DagenScherm : public vz::toets::AmsterdamScherm {
protected:
    DagenScherm() : AmsterdamScherm(HULP) {}

    void sql(const std::string& s) {
        auto d = vz::Db::openen(db().string());
        ASSERT_TRUE(d) << d.error();
        auto r = d->exec(s);
        ASSERT_TRUE(r) << s << ": " << r.error();
    }
    // A save dialog that always answers `doel` (found through PATH, with a display).
    std::vector<std::string> opslaan_naar(const fs::path& doel) {
        std::ofstream(bin() / "zenity") << "#!/bin/sh\necho '" << doel.string() << "'\n";
        fs::permissions(bin() / "zenity", fs::perms::owner_all);
        return {"DISPLAY=:99"};
    }
};

// An ISO date ("2026-12-28") anywhere in a text: the first one found, or "".
std::string iso_in(const std::string& s) {
    std::smatch m;
    return std::regex_search(s, m, std::regex(R"(\d{4}-\d{2}-\d{2})")) ? m.str() : std::string();
}

}  // namespace

// At 00:30 in Amsterdam on 1 January (31 December 23:30 UTC) the shell's today is 1 January, and
// so is that of every screen that shows one: each asks the shell for it (the page counts the
// asks) and shows its answer. A UTC date would make it 31 December.
TEST_F(DagenScherm, OmHalfEenOpNieuwjaarsnachtIsVandaagOveralEenJanuari) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({R"(
klokOp('2025-12-31T23:30:00Z');
const echt = window.vandaag;
window.vandaagGevraagd = 0;
window.vandaag = () => { ++window.vandaagGevraagd; return echt(); };
// Every screen below takes its today from the shell: the asks it made, and what it shows.
const uit = { uur: new Date().getHours(), shell: vandaag(), voorkeuren: Voorkeuren.vandaag(), schermen: {} };
const scherm = async (naam, doe) => { const voor = vandaagGevraagd; const v = await doe(); uit.schermen[naam] = { gevraagd: vandaagGevraagd - voor, toont: v }; };
const k = await api('klant_save', { klant: { Bedrijfsnaam: 'Nachtwerk BV', IsBedrijf: 1 } });
const h = await doc(k.klantId, 0, '2025-12-01', [regel('Werk', 100)]);
await api('termijnen_opslaan', { cardsHandle: h, termijnen: [
  { omschrijving: 'Eerste', datum: '2025-12-31', soort: 'percentage', waarde: 50, inclBtw: true },
  { omschrijving: 'Tweede', datum: '2026-01-01', soort: 'rest', waarde: null, inclBtw: true }] });
// The invoice window: an instalment due on 31 December is overdue, the one of 1 January not yet.
await scherm('factuur', async () => {
  await Factuur.open({ CardsHandle: h, FullCardID: '' });
  const rijen = await wacht(() => { const b = [...document.querySelectorAll('#factDlg .fd-blok')].find(x => x.querySelector('h4') && x.querySelector('h4').textContent === 'Betaalschema'); return b && [...b.querySelectorAll('.r')]; });
  return rijen.map(r => r.textContent);
});
// The payments dialog: a payment is dated today.
await scherm('betalingen', async () => {
  Factuur.sluit();
  await Betalingen.open({ CardsHandle: h });
  const v = await wacht(() => q('.betdlg [data-v="datum"]'));
  const d = v.value;
  Betalingen.sluit();
  return d;
});
// The mail log: its period ends today.
await scherm('emaillog', async () => {
  EmailLog.open();
  const d = (await wacht(() => q('.el-tot'))).value;
  await wachtTotRustig();
  return d;
});
klokTerug();
window.vandaag = echt;
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 2u) << r.run.uit;
    const SJson& u = r.waarden[1];
    SCOPED_TRACE(u.dump());
    EXPECT_EQ(u["uur"], 0) << "the page's clock stands at 00:30 Amsterdam time";
    EXPECT_EQ(u["shell"], "2026-01-01");
    EXPECT_EQ(u["voorkeuren"], "2026-01-01");
    for (const auto& [naam, s] : u["schermen"].items()) EXPECT_GE(s["gevraagd"].get<int>(), 1) << naam << " takes the shell's today";
    ASSERT_EQ(u["schermen"]["factuur"]["toont"].size(), 2u);
    EXPECT_NE(u["schermen"]["factuur"]["toont"][0].get<std::string>().find("vervallen"), std::string::npos);
    EXPECT_EQ(u["schermen"]["factuur"]["toont"][1].get<std::string>().find("vervallen"), std::string::npos);
    EXPECT_EQ(u["schermen"]["betalingen"]["toont"], "2026-01-01");
    EXPECT_EQ(u["schermen"]["emaillog"]["toont"], "2026-01-01");
}

// The bulk-mail progress, its mail list and unsubscribe list and the Backup page write every
// moment as dd-mm-yyyy hh:mm: no ISO date in their text (the backups' own file names aside).
TEST_F(DagenScherm, BulkmailEnBackupSchrijvenMomentenAlsDeSchermen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    sql("INSERT INTO bulkmails (ID, Onderwerp, Tekst, Status, AangemaaktOp, GewijzigdOp, GestartOp, KlaarOp) VALUES "
        "(1, 'Nieuwjaar', 'Hallo', 'klaar', '2026-12-28 05:40:00', '2026-12-28 05:41:00', '2026-12-28 05:50:00', "
        "'2026-12-28 05:52:00');"
        "INSERT INTO bulkmailontvangers (BulkmailID, Volgorde, Naam, Email, Status, VerstuurdOp, Foutmelding) VALUES "
        "(1, 1, 'Jan', 'jan@voorbeeld.nl', 'verstuurd', '2026-12-28 05:51:07', ''),"
        "(1, 2, 'Piet', 'piet@voorbeeld.nl', 'fout', NULL, '550 onbekend');"
        "INSERT INTO emailafmeldingen (Email, AfgemeldOp, Reden) VALUES ('weg@voorbeeld.nl', '2026-12-27 14:03:00', 'verzoek');");
    auto r = draai({R"(
await invoke('backup_nu', { taal: 'nl' });
Bulkmail.open();
const st = () => Bulkmail._staat();
await wacht(() => document.querySelector('.bm-maillijst tbody tr[data-i]'));
await wachtTotRustig();
document.querySelector('.bm-maillijst tbody tr[data-i]').click();
await wacht(() => st().mail && st().mail.id === 1 && document.querySelectorAll('.bm-voortgang tbody tr[data-i]').length === 2);
await wachtTotRustig();
const voortgang = document.querySelector('.bm-p-voortgang').textContent;
const verstuurd = [...document.querySelectorAll('.bm-voortgang tbody tr[data-i]')].map(tr => tr.cells[4].textContent);
document.querySelector('.bm-afmeldknop').click();
await wacht(() => document.querySelector('.bm-afm-lijst tbody tr'));
await wachtTotRustig();
const afmeldingen = document.querySelector('.bm-afmdlg').textContent;
const sinds = document.querySelector('.bm-afm-lijst tbody tr').cells[2].textContent;
return { voortgang, verstuurd, afmeldingen, sinds, maillijst: document.querySelector('.bm-maillijst').textContent };)",
                    "@schermafdruk " + afdruk("bulkmail-momenten.png") + " 1440x900",
                    R"(
document.querySelector('.bm-afmdlg .dlg-f .btn').click();
await wacht(() => !q('.bm-afmdlg'));
q('.bm-dlg .x').click();
await wacht(() => !q('.bm-dlg'));
Instellingen.open('backup');
await wacht(() => q('#bkLijst tbody tr[data-i]') && q('#bkLaatste'));
await wachtTotRustig();
const sectie = q('#instBackup');
// The backups' file names hold their stamp: their text left out.
const namen = [...document.querySelectorAll('#bkLijst tbody tr[data-i]')].map(tr => tr.cells[0].textContent.split(' · ')[0]);
let tekstZonderNamen = sectie.textContent;
for (const n of namen) tekstZonderNamen = tekstZonderNamen.split(n).join('');
return { tekst: tekstZonderNamen, laatste: tekst('#bkLaatste'), gemaakt: q('#bkLijst tbody tr[data-i]').cells[1].textContent, namen };)",
                    "@schermafdruk " + afdruk("backup-momenten.png") + " 1440x900"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 5u) << r.run.uit;
    const SJson& b = r.waarden[1];
    SCOPED_TRACE(b.dump());
    EXPECT_EQ(iso_in(b["voortgang"]), "");
    EXPECT_EQ(iso_in(b["afmeldingen"]), "");
    EXPECT_EQ(iso_in(b["maillijst"]), "");
    EXPECT_EQ(b["verstuurd"], SJson::parse(R"(["28-12-2026 05:51", ""])"));
    EXPECT_EQ(b["sinds"], "27-12-2026 14:03");
    const SJson& k = r.waarden[3];
    SCOPED_TRACE(k.dump());
    EXPECT_FALSE(k["namen"].empty());
    EXPECT_EQ(iso_in(k["tekst"]), "");
    const std::regex moment(R"(\d{2}-\d{2}-\d{4} \d{2}:\d{2})");
    EXPECT_TRUE(std::regex_search(k["laatste"].get<std::string>(), moment)) << k["laatste"];
    EXPECT_TRUE(std::regex_match(k["gemaakt"].get<std::string>(), moment)) << k["gemaakt"];
}

// A line of 6 at € 15,00 incl. VAT (€ 12,3967 excl.) on a document in prices excl. VAT, for a
// customer in Belgium: the document window shows the unit price and the line's total as the
// PDF prints them (rendered by the real Chromium path), the line adds up, and the address has
// the country line the PDF prints.
TEST_F(DagenScherm, HetDocumentvensterToontRegelEnAdresZoalsDePdf) {
    VZ_PROGRAMMA_VEREIST("chromium");
    VZ_PROGRAMMA_VEREIST("pdftotext");
    sql("INSERT INTO klanten (KlantID, Bedrijfsnaam, IsBedrijf) VALUES (501, 'Prijs en Co', 1);"
        "INSERT INTO klantlocaties (KlantID, Adres, Postcode, Plaats, LandID, IsHoofdLocatie, IsFactuurAdres) SELECT "
        "501, 'Hoogstraat 5', '1000', 'Brussel', ID, 1, 1 FROM landen WHERE Landnaam = 'België';");
    const fs::path pdf = tmp.pad / "document.pdf";
    auto r = draai({R"(
const h = await doc(501, 0, '2026-03-02', [regel('Koffie', 15 / 1.21, 6)]);
await Factuur.open({ CardsHandle: h, FullCardID: '' });
const tr = await wacht(() => [...document.querySelectorAll('#factDlg .fd-regels tbody tr')].find(r => r.textContent.includes('Koffie')));
const cel = i => tr.cells[i].textContent.replace(/\s/g, ' ');
window.h = h;
return { aantal: cel(2), prijs: cel(4), totaal: cel(tr.cells.length - 1), adres: q('#factDlg .fd-adres').innerText.split('\n').filter(Boolean) };)",
                    "@schermafdruk " + afdruk("documentvenster.png"), R"(
Factuur.sluit();
await invoke('document_pdf', { cardsHandle: window.h });
return true;)"},
                   opslaan_naar(pdf));
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 4u) << r.run.uit;
    const SJson& v = r.waarden[1];
    SCOPED_TRACE(v.dump());
    ASSERT_TRUE(fs::exists(pdf));
    std::string tekst = vz::test::opdracht_uitvoer("pdftotext -layout '" + pdf.string() + "' -");
    for (std::size_t p; (p = tekst.find("\u00a0")) != std::string::npos;) tekst.replace(p, 2, " ");
    std::string regel;
    std::istringstream in(tekst);
    for (std::string s; std::getline(in, s);)
        if (s.find("Koffie") != std::string::npos) regel = s;
    ASSERT_FALSE(regel.empty()) << tekst;
    SCOPED_TRACE(regel);
    // The window's unit price and total, each as the PDF's line writes it.
    EXPECT_EQ(v["aantal"], "6");
    EXPECT_EQ(v["prijs"], "€ 12,3967");
    EXPECT_EQ(v["totaal"], "€ 74,38");
    EXPECT_NE(regel.find("12,3967"), std::string::npos);
    EXPECT_NE(regel.find("74,38"), std::string::npos);
    // The line adds up: 6 × 12,3967 = 74,3802.
    EXPECT_EQ(std::lround(6 * 12.3967 * 100), 7438);
    // Every address line of the window stands in the PDF, the country line last.
    ASSERT_FALSE(v["adres"].empty());
    EXPECT_EQ(v["adres"].back(), "BELGIË");
    for (const auto& a : v["adres"]) EXPECT_NE(tekst.find(a.get<std::string>()), std::string::npos) << a;
}

// The quotes' tab opened on a file of hundreds: the filter buttons are watched from before the
// tab is built; every text any of them shows is its name alone or its name with the count the
// whole list gives it, never a count ("0") that the whole list then changes.
TEST_F(DagenScherm, DeFilterknoppenVanOffertesTonenAlleenAantallenDieKloppen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    sql("INSERT INTO klanten (KlantID, Bedrijfsnaam) VALUES (1, 'Klant');"
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 400) "
        "INSERT INTO cards (MasterID, CardType, CardStatus, KlantID, CardDatum, CardID, CardsEngine, FullCardID, "
        "TotaalBedragExclBTW, TotaalBedragInclBTW) SELECT n, 1, CASE n % 4 WHEN 0 THEN 2 WHEN 1 THEN 6 WHEN 2 THEN 7 "
        "ELSE 3 END, 1, date('2026-01-01', '+' || (n % 300) || ' days'), n, 1, 'O' || n, 100, 121 FROM r;");
    auto r = draai({R"(
const knoppen = () => [...document.querySelectorAll('#offertes .dl-filters [data-filter]')];
const gezien = [];
const kijk = () => { for (const b of knoppen()) gezien.push([b.dataset.filter, b.textContent]); };
const waarnemer = new MutationObserver(kijk);
waarnemer.observe(document.body, { subtree: true, childList: true, characterData: true });
toonTab('offertes');
await wacht(() => knoppen().length && knoppen().every(b => /\d$/.test(b.textContent)), 60000);
await wachtTotRustig(60000);
kijk();
waarnemer.disconnect();
const eind = Object.fromEntries(knoppen().map(b => [b.dataset.filter, b.textContent]));
const naam = s => s.replace(/ \d+$/, '');
const fout = gezien.filter(([k, s]) => s !== eind[k] && s !== naam(eind[k]));
return { eind, fout: [...new Set(fout.map(x => x.join(': ')))], gezien: gezien.length, zonder: [...new Set(gezien.filter(([k, s]) => s === naam(eind[k])).map(x => x[0]))] };)",
                    "@schermafdruk " + afdruk("offertes-filters.png")});
    ASSERT_EQ(r.run.code, 0) << r.run.fout << r.run.uit;
    ASSERT_EQ(r.waarden.size(), 3u) << r.run.uit;
    const SJson& f = r.waarden[1];
    SCOPED_TRACE(f.dump());
    EXPECT_EQ(f["eind"]["alle"], "Alle 400");
    EXPECT_EQ(f["eind"]["aangeboden"], "Aangeboden 100");
    EXPECT_EQ(f["eind"]["geweigerd"], "Geweigerd 100");
    EXPECT_TRUE(f["fout"].empty()) << f["fout"];
    EXPECT_GT(f["gezien"].get<int>(), 0);
    // The buttons stood without a count while the whole list was being read.
    EXPECT_FALSE(f["zonder"].empty());
}
