// A settings page saves what the user changed and keeps what another computer or page stored
// meanwhile, through the real window: the company details and the reminder schedule with a
// value typed by the user's keys while another session (as a workstation does) stores another
// field of the same record; the field both changed asked about; the discard showing what is
// stored. Beside them the table of the merge rule itself, and every settings page's declaration
// by which the frame merges it, held against a read of its own record.
#include <string>

#include <gtest/gtest.h>

#include "bedrijfscherm.h"
#include "gereedschap.h"

using vz::toets::SJson;

namespace {

// `ander` stores as another session does; `botsing` reads the open question of the fields both
// changed: each row's name and its two choices, and whether the keeping answer has the focus.
const std::string HULP = R"(
await wacht(() => window.vzKlaar);
const ander = (cmd, args) => invoke('schermtest_ander', { cmd, args, taal: 'nl' });
const sectie = async s => { q('#instLijst [data-sectie=' + s + ']').click(); await wachtTotRustig(); };
const botsing = () => ({
  rijen: [...document.querySelectorAll('.inst-botsing .inst-botsing-rij')].map(r => [...r.children].map(c => c.textContent)),
  houden: document.activeElement === q('.inst-botsing .nee'), opslaan: q('.inst-botsing .ja').disabled });
const kiesKant = async (sleutel, kant) => { q('.inst-botsing [data-botsing="' + sleutel + '"][data-kant="' + kant + '"]').click(); bewaar('.inst-botsing .ja'); await wachtTotRustig(); };
const stip = s => q('#instLijst [data-sectie=' + s + ']').classList.contains('gewijzigd');
// A save button pressed, after the last notice went, so that its own notice can be waited for.
const bewaar = s => { q('#toast').textContent = ''; q(s).click(); };
const aanHetEinde = v => { v.focus(); if (v.type !== 'number') v.setSelectionRange(v.value.length, v.value.length); else v.select(); };
)";

using Tussendoor = vz::toets::Instellingenscherm;

}  // namespace

// The merge rule, case by case: what the page read, what its form holds, what is stored now.
TEST_F(Tussendoor, RegelVanHetSamenvoegen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    struct Geval {
        const char* naam;
        SJson basis, mijn, opgeslagen;  // one field's value in each, null for a field missing there
        std::string besluit;            // geen, mijn, ander, beide, vraag
        SJson waarde;                   // what the save writes (null: nothing, the field goes)
    } const gevallen[] = {
        {"by neither", "a", "a", "a", "geen", "a"},
        {"by the user only", "a", "b", "a", "mijn", "b"},
        {"by another only", "a", "a", "c", "ander", "c"},
        {"by both, alike", "a", "b", "b", "beide", "b"},
        {"by both, apart", "a", "b", "c", "vraag", "b"},
        {"a number of days by another", 7, 7, 18, "ander", 18},
        {"a switch by the user", false, true, false, "mijn", true},
        {"new at the user", nullptr, "x", nullptr, "mijn", "x"},
        {"new elsewhere", nullptr, nullptr, "x", "ander", "x"},
        {"deleted by the user", "x", nullptr, "x", "mijn", nullptr},
        {"deleted elsewhere", "x", "x", nullptr, "ander", nullptr},
        {"deleted elsewhere, changed by the user", "x", "y", nullptr, "vraag", "y"},
        {"a blank the page does not count", "a", "a ", "c", "ander", "c"},
        {"a blank the page does not count, nothing elsewhere", "a", " a", "a", "geen", "a"},
    };
    std::string tabel = "[";
    for (const auto& g : gevallen) {
        auto veld = [](const SJson& w) { return w.is_null() ? SJson::object() : SJson{{"v", w}}; };
        tabel += SJson::array({veld(g.basis), veld(g.mijn), veld(g.opgeslagen)}).dump() + ",";
    }
    tabel.back() = ']';
    auto r = draai({"await wacht(() => window.vzKlaar);\n"
                    "const gelijk = (k, a, b) => String(a ?? '').trim() === String(b ?? '').trim() && typeof (a ?? '') === typeof (b ?? '');\n"
                    "return " + tabel + ".map(([b, m, o]) => { const u = Instellingen.samenvoegen(b, m, o, gelijk);\n"
                    "  return { besluit: u.besluiten.v, waarde: u.waarden.v === undefined ? null : u.waarden.v, vragen: u.vragen }; });"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    ASSERT_EQ(r.waarden[0].size(), std::size(gevallen));
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        const auto& g = gevallen[i];
        const SJson& u = r.waarden[0][i];
        EXPECT_EQ(u["besluit"], g.besluit) << g.naam;
        EXPECT_EQ(u["waarde"], g.waarde) << g.naam;
        EXPECT_EQ(u["vragen"], g.besluit == "vraag" ? SJson::array({"v"}) : SJson::array()) << g.naam;
    }
}

TEST_F(Tussendoor, BedrijfsgegevensHoudenWatEldersWerdOpgeslagen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Stappenreeks s;
    s.waarde(HULP + R"(
await api('bedrijf_opslaan', { bedrijfsnaam: 'Zezudo BV', naam: 'Zoz Zezudo', telefoon: '010 12345', iban: 'NL91ABNA0417164300',
  email: 'oud@zezudo.nl', landId: null });
Instellingen.open('bedrijf');
aanHetEinde(await wacht(() => q('#bedr_telefoon')));
await wachtTotRustig();
return 1;)");
    // The user adds a digit to the phone number.
    s.erbij(vz::toets::typ_stappen("6"));
    const std::size_t eerst = s.waarde(HULP + R"(
await wachtTotRustig();
// Meanwhile a workstation stores a new IBAN and e-mail address, as its page does: the whole form.
const g = (await ander('bedrijf', {})).bedrijf;
await ander('bedrijf_opslaan', Object.assign({}, g, { iban: 'NL02ABNA0123456789', email: 'nieuw@zezudo.nl' }));
await sectie('algemeen');
await sectie('bedrijf');
const voor = { telefoon: q('#bedr_telefoon').value, stip: stip('bedrijf') };
bewaar('#bedrOpslaan');
await wacht(() => toastTekst() === 'Bedrijfsgegevens opgeslagen');
await wachtTotRustig();
const b = (await api('bedrijf', {})).bedrijf;
return { voor, opgeslagen: [b.telefoon, b.iban, b.email], scherm: [q('#bedr_telefoon').value, q('#bedr_iban').value, q('#bedr_email').value],
  vraag: !!q('.inst-botsing'), stip: stip('bedrijf') };)");
    // Both change the e-mail address; another also the town: only the address is asked.
    const std::size_t gevraagd = s.waarde(HULP + R"(
typ('#bedr_email', 'ik@zezudo.nl');
const g = (await ander('bedrijf', {})).bedrijf;
await ander('bedrijf_opslaan', Object.assign({}, g, { email: 'hij@zezudo.nl', plaats: 'Ergens' }));
bewaar('#bedrOpslaan');
await wacht(() => q('.inst-botsing'));
await wachtTotRustig();
return botsing();)");
    s.waarde("@schermafdruk " + (tmp.pad / "botsing.png").string());
    const std::size_t teruggegaan = s.waarde(HULP + R"(
// Back to editing: nothing is saved, the work stays.
q('.inst-botsing .nee').click();
await wachtTotRustig();
const b = (await api('bedrijf', {})).bedrijf;
const terug = { opgeslagen: [b.email, b.plaats], scherm: q('#bedr_email').value, stip: stip('bedrijf') };
bewaar('#bedrOpslaan');
await wacht(() => q('.inst-botsing'));
await kiesKant('email', 'mijn');
await wacht(() => toastTekst() === 'Bedrijfsgegevens opgeslagen');
const n = (await api('bedrijf', {})).bedrijf;
// Both change the phone: the stored one stands.
typ('#bedr_telefoon', '010 111');
await ander('bedrijf_opslaan', Object.assign({}, (await ander('bedrijf', {})).bedrijf, { telefoon: '010 222' }));
bewaar('#bedrOpslaan');
await wacht(() => q('.inst-botsing'));
await kiesKant('telefoon', 'opgeslagen');
await wachtTotRustig();
const t2 = (await api('bedrijf', {})).bedrijf;
return { terug, mijn: [n.email, n.plaats, q('#bedr_plaats').value], opgeslagen: [t2.telefoon, q('#bedr_telefoon').value, stip('bedrijf')] };)");
    const std::size_t weg = s.waarde(HULP + R"(
// Discarded: the form shows what is stored now, and a later save keeps it.
typ('#bedr_plaats', 'Mijnstad');
await ander('bedrijf_opslaan', Object.assign({}, (await ander('bedrijf', {})).bedrijf, { website: 'www.zezudo.nl' }));
q('#bedrWeggooien').click();
await wacht(() => q('#bedr_website').value === 'www.zezudo.nl');
await wachtTotRustig();
const weg = { plaats: q('#bedr_plaats').value, stip: stip('bedrijf'), opslaan: q('#bedrOpslaan').disabled };
typ('#bedr_mobiel', '06 1234');
bewaar('#bedrOpslaan');
await wacht(() => toastTekst() === 'Bedrijfsgegevens opgeslagen');
const b = (await api('bedrijf', {})).bedrijf;
return { weg, daarna: [b.website, b.plaats, b.mobiel] };)");
    auto r = draai(s.stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), s.stappen.size()) << r.run.uit;
    const SJson& a = r.waarden[eerst];
    EXPECT_EQ(a["voor"], (SJson{{"telefoon", "010 123456"}, {"stip", true}}));
    EXPECT_EQ(a["opgeslagen"], SJson::array({"010 123456", "NL02ABNA0123456789", "nieuw@zezudo.nl"}))
        << "the typed digit and the workstation's IBAN and address are both stored";
    EXPECT_EQ(a["scherm"], SJson::array({"010 123456", "NL02ABNA0123456789", "nieuw@zezudo.nl"}));
    EXPECT_EQ(a["vraag"], false);
    EXPECT_EQ(a["stip"], false);
    const SJson& v = r.waarden[gevraagd];
    EXPECT_EQ(v["rijen"], SJson::parse(R"j([["E-mailadres (afzender)","Jouw invoer: ik@zezudo.nl","Opgeslagen: hij@zezudo.nl"]])j"));
    EXPECT_EQ(v["houden"], true) << "the answer that keeps has the focus";
    EXPECT_EQ(v["opslaan"], true) << "nothing is saved before every field is chosen";
    const SJson& b = r.waarden[teruggegaan];
    EXPECT_EQ(b["terug"], (SJson{{"opgeslagen", {"hij@zezudo.nl", "Ergens"}}, {"scherm", "ik@zezudo.nl"}, {"stip", true}}));
    EXPECT_EQ(b["mijn"], SJson::array({"ik@zezudo.nl", "Ergens", "Ergens"}));
    EXPECT_EQ(b["opgeslagen"], SJson::array({"010 222", "010 222", false}));
    const SJson& w = r.waarden[weg];
    EXPECT_EQ(w["weg"], (SJson{{"plaats", "Ergens"}, {"stip", false}, {"opslaan", true}}));
    EXPECT_EQ(w["daarna"], SJson::array({"www.zezudo.nl", "Ergens", "06 1234"}));
}

TEST_F(Tussendoor, HerinneringsschemaHoudtWatEldersWerdOpgeslagen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Stappenreeks s;
    s.waarde(HULP + R"(
Instellingen.open('herinneringen');
aanHetEinde(await wacht(() => q('.hr-inst-veld[data-k=dagenNaVerval]')));
await wachtTotRustig();
return 1;)");
    s.erbij(vz::toets::typ_stappen("10"));
    const std::size_t eerst = s.waarde(HULP + R"(
await wachtTotRustig();
// Meanwhile a workstation gives the reminder 18 days, as its page does: all four fields.
const g = await ander('herinnering_schema', {});
await ander('herinnering_schema_opslaan', Object.assign({}, g, { herinnering: 18 }));
await sectie('bedrijf');
await sectie('herinneringen');
const voor = q('.hr-inst-veld[data-k=dagenNaVerval]').value;
bewaar('.hr-inst-bewaar');
await wacht(() => toastTekst() === 'Schema opgeslagen');
await wachtTotRustig();
const v = await api('herinnering_schema', {});
const veld = k => q('.hr-inst-veld[data-k=' + k + ']').value;
return { voor, opgeslagen: [v.dagenNaVerval, v.herinnering], scherm: [veld('dagenNaVerval'), veld('herinnering')], stip: stip('herinneringen') };)");
    const std::size_t gevraagd = s.waarde(HULP + R"(
// Both change the payment demand's term: asked; the user's stands.
typ('.hr-inst-veld[data-k=aanmaning]', '20');
await ander('herinnering_schema_opslaan', Object.assign({}, await ander('herinnering_schema', {}), { aanmaning: 21 }));
bewaar('.hr-inst-bewaar');
await wacht(() => q('.inst-botsing'));
const vraag = botsing();
await kiesKant('aanmaning', 'mijn');
await wacht(() => toastTekst() === 'Schema opgeslagen');
const v = await api('herinnering_schema', {});
// Discarded: the field shows what is stored now.
typ('.hr-inst-veld[data-k=ingebreke]', '9');
await ander('herinnering_schema_opslaan', Object.assign({}, await ander('herinnering_schema', {}), { ingebreke: 12 }));
q('.hr-inst-herstel').click();
await wacht(() => q('.hr-inst-veld[data-k=ingebreke]').value === '12');
await wachtTotRustig();
return { vraag, mijn: [v.aanmaning, v.herinnering, v.dagenNaVerval], weg: { stip: stip('herinneringen'), herstel: q('.hr-inst-herstel').disabled } };)");
    auto r = draai(s.stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), s.stappen.size()) << r.run.uit;
    const SJson& a = r.waarden[eerst];
    EXPECT_EQ(a["voor"], "10");
    EXPECT_EQ(a["opgeslagen"], SJson::array({10, 18})) << "the workstation's 18 days stay";
    EXPECT_EQ(a["scherm"], SJson::array({"10", "18"}));
    EXPECT_EQ(a["stip"], false);
    const SJson& b = r.waarden[gevraagd];
    EXPECT_EQ(b["vraag"]["rijen"], SJson::parse(R"([["Betaaltermijn aanmaning","Jouw invoer: 20","Opgeslagen: 21"]])"));
    EXPECT_EQ(b["vraag"]["houden"], true);
    EXPECT_EQ(b["mijn"], SJson::array({20, 18, 10}));
    EXPECT_EQ(b["weg"], (SJson{{"stip", false}, {"herstel", true}}));
}

// Every settings page that holds work says how the frame merges it with what is stored meanwhile
// (or holds what no other computer or page stores: this computer's backups, keys typed for
// Peppol), and its declaration reads what it drew: right after it is shown, what it read is what
// a read of its record gives now and its form holds the same; taking that read changes nothing.
TEST_F(Tussendoor, ElkeInstellingenpaginaVerklaartHoeZeSamenvoegt) {
    VZ_PROGRAMMA_VEREIST("chromium");
    auto r = draai({HULP + R"(
await api('bedrijf_opslaan', { bedrijfsnaam: 'Zezudo BV', naam: 'Zoz', landId: null });
Instellingen.open('algemeen');
await wachtTotRustig();
const uit = {};
for (const k of [...document.querySelectorAll('#instLijst [data-sectie]')]) {
  const s = k.dataset.sectie;
  Instellingen.open(s);
  await wachtTotRustig();
  const st = Instellingen.stand(s);
  const paneel = q('#instPanelen > section:not([hidden])');
  const werk = vzWerkvakken().find(v => v.element === paneel);
  if (!st) { uit[s] = { stand: false, werk: werk ? !werk.geenWerk : null }; continue; }
  const nu = await st.lezen();
  const gelezen = st.gelezen(), invoer = st.invoer();
  const zelfde = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  st.aannemen(nu, nu.waarden);
  await wachtTotRustig();
  uit[s] = { stand: true, gelezen: zelfde(gelezen, nu.waarden), invoer: zelfde(invoer, gelezen), velden: Object.keys(nu.waarden).length > 0,
    werk: vzWerkvakken().find(v => v.element === q('#instPanelen > section:not([hidden])')).werk };
}
return uit;)"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    const SJson& a = r.waarden[0];
    // The pages without a merge: no work, or what only this computer keeps.
    for (const char* s : {"algemeen", "modules", "gebruikers"}) EXPECT_EQ(a[s], (SJson{{"stand", false}, {"werk", false}})) << s;
    for (const char* s : {"backup", "peppol"}) EXPECT_EQ(a[s]["stand"], false) << s;
    for (const char* s : {"bedrijf", "teksten", "email", "herinneringen", "mollie", "woocommerce", "documenten", "nummering", "invoer",
                          "productinst", "klantinst", "sjablonen"}) {
        EXPECT_EQ(a[s], (SJson{{"stand", true}, {"gelezen", true}, {"invoer", true}, {"velden", true}, {"werk", false}})) << s;
    }
    EXPECT_EQ(a.size(), 17u) << a;
}
