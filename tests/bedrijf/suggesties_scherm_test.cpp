// The register's suggestion list never writes over what was typed, through the real window with
// the real mouse: in the company details (searched by register number and by name) and in the
// customer form. A press meant for the field the list has just come to cover goes to that field;
// a company chosen fills only what is empty or what the list itself filled, and asks before it
// writes over a typed value, the answer that keeps focused. Beside it the table of that rule.
// The register and its branch lookup are stand-ins on 127.0.0.1.
#include <string>

#include <gtest/gtest.h>

#include "bedrijfscherm.h"
#include "gereedschap.h"

using vz::toets::SJson;

namespace {

// `onder(lijst, wortel)`: the first shown field under `wortel` that the list covers (part of),
// with the middle of the part covered, where a press meant for the field lands. The list's
// moment of holding still is set per step: pressed at once, however slow the machine; or waited
// for, as a user who reads the list.
const std::string HULP = R"(
await wacht(() => window.vzKlaar);
const onder = (lijst, wortel) => {
  const l = lijst.getBoundingClientRect();
  for (const v of wortel.querySelectorAll('input:not([type=checkbox]), select, textarea')) {
    const r = v.getBoundingClientRect();
    const links = Math.max(l.left, r.left), rechts = Math.min(l.right, r.right), boven = Math.max(l.top, r.top), beneden = Math.min(l.bottom, r.bottom);
    if (!v.disabled && r.width && rechts - links > 4 && beneden - boven > 4) return { veld: v, punt: { x: (links + rechts) / 2, y: (boven + beneden) / 2 } };
  }
  return { veld: null };
};
const rijp = async () => wacht(() => q('.kvk-lijst') && !q('.kvk-lijst').classList.contains('kvk-nieuw'));
const waarden = ks => Object.fromEntries(ks.map(k => [k, q('#bedr_' + k).value]));
const VELDEN = ['bedrijfsnaam', 'naam', 'adres', 'postcode', 'plaats', 'kvk', 'website'];
)";

class Suggesties : public vz::toets::Instellingenscherm {
protected:
    void SetUp() override {
        diensten.dienst = [](const SJson& j, httplib::Response& a) {
            const std::string actie = j.value("action", "");
            if (actie == "kvk_zoeken") {
                a.set_content(SJson{{"resultaten",
                                     {{{"naam", "Bakker Zezudo BV"}, {"kvknummer", "12345678"}, {"vestigingsnummer", "000012345678"},
                                       {"straat", "Hoofdweg"}, {"huisnummer", "1"}, {"postcode", "1234AB"}, {"plaats", "Ergens"}}}}}
                                  .dump(),
                              "application/json");
            } else if (actie == "kvk_vestiging") {
                a.set_content(SJson{{"naam", "Bakker Zezudo BV"}, {"kvknummer", "12345678"}, {"straat", "Hoofdweg"}, {"huisnummer", "1"},
                                    {"postcode", "1234AB"}, {"plaats", "Ergens"}, {"website", "www.bakkerzezudo.nl"}}
                                  .dump(),
                              "application/json");
            } else {
                a.set_content(R"({"ok":true})", "application/json");
            }
        };
    }
};

}  // namespace

// Which fields a chosen company fills: each field as it stands, the company's value, whether it
// is the field searched with, and what the list itself wrote there before.
TEST_F(Suggesties, RegelVanHetInvullen) {
    VZ_PROGRAMMA_VEREIST("chromium");
    struct Geval {
        const char* naam;
        const char *nu, *nieuw;
        bool zoekveld;
        const char* eerder;  // nullptr: the list wrote nothing there
        const char* uit;     // vullen, vragen or blijft
    } const gevallen[] = {
        {"empty", "", "Hoofdweg 1", false, nullptr, "vullen"},
        {"blanks only", "  ", "Hoofdweg 1", false, nullptr, "vullen"},
        {"typed otherwise", "Kerkstraat 5", "Hoofdweg 1", false, nullptr, "vragen"},
        {"typed alike", "Hoofdweg 1 ", "Hoofdweg 1", false, nullptr, "blijft"},
        {"the field searched with", "Bakke", "Bakker Zezudo BV", true, nullptr, "vullen"},
        {"what the list wrote before", "Dorpsweg 2", "Hoofdweg 1", false, "Dorpsweg 2", "vullen"},
        {"changed after the list wrote it", "Dorpsweg 2a", "Hoofdweg 1", false, "Dorpsweg 2", "vragen"},
        {"no value in the register, typed", "Ergens", "", false, nullptr, "blijft"},
        {"no value in the register, the list's own", "Ergens", "", false, "Ergens", "vullen"},
    };
    SJson tabel = SJson::array();
    for (const auto& g : gevallen)
        tabel.push_back({{"voorstel", {{"sleutel", "v"}, {"naam", "V"}, {"nu", g.nu}, {"nieuw", g.nieuw}, {"zoekveld", g.zoekveld}}},
                         {"eerder", g.eerder ? SJson{{"v", g.eerder}} : SJson::object()}});
    auto r = draai({"await wacht(() => window.vzKlaar);\nreturn " + tabel.dump() +
                    ".map(g => { const u = KvkZoek.vullingKiezen([g.voorstel], g.eerder);\n"
                    "  return 'v' in u.vullen ? 'vullen' : u.vragen.length ? 'vragen' : 'blijft'; });"});
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), 1u) << r.run.uit;
    for (std::size_t i = 0; i < std::size(gevallen); ++i) EXPECT_EQ(r.waarden[0][i], gevallen[i].uit) << gevallen[i].naam;
}

TEST_F(Suggesties, BedrijfsgegevensEnKlantformulier) {
    VZ_PROGRAMMA_VEREIST("chromium");
    vz::toets::Stappenreeks s;
    // A new company: name, your name and address typed, then the register number, and at once
    // a press on the VAT number, which the list that just came covers.
    s.waarde(HULP + R"(
Instellingen.open('bedrijf');
await wacht(() => q('#bedr_bedrijfsnaam'));
await wachtTotRustig();
typ('#bedr_bedrijfsnaam', 'Mijn Eigen Zaak'); typ('#bedr_naam', 'Zoz Zezudo'); typ('#bedr_adres', 'Kerkstraat 5');
await wachtTotRustig();
KvkZoek.tijden.rijp = 60000;
typ('#bedr_kvk', '12345678');
await wacht(() => q('.kvk-lijst .rij'));
return 1;)");
    s.waarde("@schermafdruk " + (tmp.pad / "lijst.png").string());
    const std::size_t meteen = s.waarde(HULP + R"(
const lijst = q('.kvk-lijst');
const btw = q('#bedr_btw');
const { veld, punt } = onder(lijst, q('#bedrForm'));
const bedekt = veld === btw;
await muisKlik(punt);
await wachtTotRustig();
return { bedekt, focus: document.activeElement === btw, lijst: !!q('.kvk-lijst'), vraag: !!q('.bevestig'), velden: waarden(VELDEN) };)");
    // Chosen as meant, once the list holds still: asked before the typed name and address go.
    const std::size_t gekozen = s.waarde(HULP + R"(
KvkZoek.tijden.rijp = 500;
typ('#bedr_kvk', '12345678');
await rijp();
await muisKlik(q('.kvk-lijst .rij'));
await wacht(() => q('.bevestig-wrap'));
await wachtTotRustig();
return { titel: tekst('.bevestig-wrap .dlg-titel'), tekst: tekst('.bevestig-tekst'), ja: tekst('.bevestig-wrap .ja'),
  nee: tekst('.bevestig-wrap .nee'), houden: document.activeElement === q('.bevestig-wrap .nee') };)");
    s.waarde("@schermafdruk " + (tmp.pad / "vervangen.png").string());
    const std::size_t leeg = s.waarde(HULP + R"(
q('.bevestig-wrap .nee').click();
await wachtTotRustig();
return waarden(VELDEN);)");
    // From the company name: the list covers "Je naam"; a press there at once goes there.
    const std::size_t naam = s.waarde(HULP + R"(
KvkZoek.tijden.rijp = 60000;
typ('#bedr_bedrijfsnaam', 'Bakker');
const lijst = await wacht(() => q('.kvk-lijst .rij') && q('.kvk-lijst'));
const veld = q('#bedr_naam');
const { veld: bedekt_, punt } = onder(lijst, q('#bedrForm'));
const bedekt = bedekt_ === veld;
await muisKlik(punt);
await wachtTotRustig();
const meteen = { bedekt, focus: document.activeElement === veld, lijst: !!q('.kvk-lijst'), vraag: !!q('.bevestig'), velden: waarden(VELDEN) };
// Chosen as meant: the name searched with is the company's, the street the user typed only when
// asked; what the list filled before it fills again without a question.
KvkZoek.tijden.rijp = 500;
typ('#bedr_bedrijfsnaam', 'Bakker Z');
await rijp();
await muisKlik(q('.kvk-lijst .rij'));
await wacht(() => q('.bevestig-wrap'));
const vraag = tekst('.bevestig-tekst');
q('.bevestig-wrap .ja').click();
await wachtTotRustig();
return { meteen, vraag, velden: waarden(VELDEN), focus: document.activeElement === veld };)");
    // The customer form: the address typed stays unless asked; a press on the field under the list
    // goes there.
    s.waarde(HULP + R"(
await KlantForm.open();
await wacht(() => q('.kf-body [data-f="Bedrijfsnaam"]'));
await wachtTotRustig();
typ('.kf [data-af="Adres"]', 'Markt 2');
KvkZoek.tijden.rijp = 60000;
typ('.kf [data-f="Bedrijfsnaam"]', 'Bakker');
await wacht(() => q('.kvk-lijst .rij'));
return 1;)");
    s.waarde("@schermafdruk " + (tmp.pad / "klantlijst.png").string());
    const std::size_t klant = s.waarde(HULP + R"(
const lijst = q('.kvk-lijst');
const { veld, punt } = onder(lijst, q('.kf-body'));
if (!veld) return { fout: 'no field under the list' };
await muisKlik(punt);
await wachtTotRustig();
const meteen = { onder: veld.dataset.f, focus: document.activeElement === veld, lijst: !!q('.kvk-lijst'), vraag: !!q('.bevestig'),
  naam: KlantForm._staat().rec.Bedrijfsnaam };
KvkZoek.tijden.rijp = 500;
typ('.kf [data-f="Bedrijfsnaam"]', 'Bakker Z');
await rijp();
await muisKlik(q('.kvk-lijst .rij'));
await wacht(() => q('.bevestig-wrap'));
await wachtTotRustig();
const vraag = { tekst: tekst('.bevestig-tekst'), houden: document.activeElement === q('.bevestig-wrap .nee') };
q('.bevestig-wrap .nee').click();
await wachtTotRustig();
const r = KlantForm._staat().rec, l = r._locaties[0];
const uit = { meteen, vraag, rec: [r.Bedrijfsnaam, r.KvKnummer, r.Website, l.Adres, l.Postcode, l.Plaats] };
KlantForm._staat().initial = JSON.stringify(r);
q('.kf-sluit').click();
await wachtTotRustig();
return uit;)");
    auto r = draai(s.stappen);
    ASSERT_EQ(r.run.code, 0) << r.run.fout;
    ASSERT_EQ(r.waarden.size(), s.stappen.size()) << r.run.uit;
    const SJson getypt = {{"bedrijfsnaam", "Mijn Eigen Zaak"}, {"naam", "Zoz Zezudo"}, {"adres", "Kerkstraat 5"}, {"postcode", ""},
                          {"plaats", ""}, {"kvk", "12345678"}, {"website", ""}};
    EXPECT_EQ(r.waarden[meteen], (SJson{{"bedekt", true}, {"focus", true}, {"lijst", false}, {"vraag", false}, {"velden", getypt}}));
    const SJson& g = r.waarden[gekozen];
    EXPECT_EQ(g["titel"], "Gegevens uit het register");
    EXPECT_EQ(g["tekst"],
              "Je typte hier al andere gegevens dan die van Bakker Zezudo BV in het register:\n"
              "Bedrijfsnaam: “Mijn Eigen Zaak” → “Bakker Zezudo BV”\nAdres: “Kerkstraat 5” → “Hoofdweg 1”\nDeze velden vervangen?");
    EXPECT_EQ(g["ja"], "Vervangen");
    EXPECT_EQ(g["nee"], "Alleen lege velden");
    EXPECT_EQ(g["houden"], true);
    EXPECT_EQ(r.waarden[leeg], (SJson{{"bedrijfsnaam", "Mijn Eigen Zaak"}, {"naam", "Zoz Zezudo"}, {"adres", "Kerkstraat 5"}, {"postcode", "1234 AB"},
                                      {"plaats", "Ergens"}, {"kvk", "12345678"}, {"website", "www.bakkerzezudo.nl"}}))
        << "only the empty fields are filled";
    const SJson& n = r.waarden[naam];
    SJson zo = r.waarden[leeg];
    zo["bedrijfsnaam"] = "Bakker";
    EXPECT_EQ(n["meteen"], (SJson{{"bedekt", true}, {"focus", true}, {"lijst", false}, {"vraag", false}, {"velden", zo}}));
    EXPECT_EQ(n["vraag"], "Je typte hier al andere gegevens dan die van Bakker Zezudo BV in het register:\n"
                          "Adres: “Kerkstraat 5” → “Hoofdweg 1”\nDeze velden vervangen?");
    zo["bedrijfsnaam"] = "Bakker Zezudo BV";
    zo["adres"] = "Hoofdweg 1";
    EXPECT_EQ(n["velden"], zo);
    EXPECT_EQ(n["focus"], true) << "the cursor goes on to your name";
    const SJson& k = r.waarden[klant];
    EXPECT_EQ(k["meteen"], (SJson{{"onder", "VolledigeNaam"}, {"focus", true}, {"lijst", false}, {"vraag", false}, {"naam", "Bakker"}})) << k;
    EXPECT_EQ(k["vraag"], (SJson{{"tekst", "Je typte hier al andere gegevens dan die van Bakker Zezudo BV in het register:\n"
                                           "Adres: “Markt 2” → “Hoofdweg 1”\nDeze velden vervangen?"},
                                 {"houden", true}}));
    EXPECT_EQ(k["rec"], SJson::array({"Bakker Zezudo BV", "12345678", "www.bakkerzezudo.nl", "Markt 2", "1234 AB", "Ergens"}));
}
