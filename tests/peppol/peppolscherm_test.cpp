// The PEPPOL tab and the PEPPOL settings through the real window: sendings, a refused
// attempt and received documents in one list with its filters, statuses and texts; the key
// cards against the stand-in access point. Texts from outside never run as markup.
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hulp.h"
#include "nep_peppyrus.h"
#include "schermstappen.h"

namespace fs = std::filesystem;

namespace vz::test {
namespace {

using toets::SJson;

constexpr const char* PRIK_REDEN = "<img src=x onerror=\"window.geprikt=1\">";
constexpr const char* PRIK_NAAM = "<img src=x onerror=\"window.geprikt=2\">";

constexpr double DAG = 45352;  // 1 March 2024
constexpr double UUR = 1.0 / 24;

// Company 1 Acme (complete), company 2 Beta (no address); customer 1 Klant BV; invoices 1..4
// sent over Peppol in the states the tab shows, one refused attempt, four received documents.
struct PeppolScherm {
    toets::Schermmap map;
    fs::path db = map.pad / "veldorix.sqlite";

    explicit PeppolScherm(bool met_rijen = true, const std::function<void(UblDb&)>& extra = {}) {
        UblDb u;
        u.sql("DELETE FROM company");
        u.bedrijf(1, {{"BTWnr", "NL812345678B01"}});
        u.bedrijf(2, {{"CompanyName", "Beta"}, {"BTWnr", "BE0123456749"}, {"Adres", ""}, {"Postcode", ""}});
        if (met_rijen) vullen(u);
        if (extra) extra(u);
        { Db dicht = std::move(u.t.db); }
        fs::copy_file(u.t.pad, db);
    }

    static void vullen(UblDb& u) {
        for (int h = 1; h <= 4; ++h) u.eenvoudig(h, {{"FullCardID", "F-00" + std::to_string(h)}});
        auto verzending = [&](std::int64_t h, const std::string& id, double moment, const std::string& map,
                              const std::string& reden) {
            u.t.rij("peppolcards", {{"CardsHandle", h}, {"InvoiceID", id}, {"IsSendToBugTracker", 0}, {"DateCreate", moment}});
            if (map.empty()) return;
            u.t.rij("peppolinvoices", {{"CompanyID", 1}, {"InvoiceID", id}, {"InvoiceSender", "0106:1"},
                                       {"InvoiceRecipient", "0208:0123456749"}, {"InvoiceDirection", "OUTGOING"},
                                       {"InvoiceFolder", map}, {"InvoiceCreated", "2024-03-01"}, {"InvoiceConfirmed", 0},
                                       {"DetailedStatus", reden}});
        };
        verzending(1, "m1", DAG + 9 * UUR, "SENT", "");
        verzending(2, "m2a", DAG + 10 * UUR, "FAILED", "Geen ontvanger");
        verzending(2, "m2b", DAG + 11 * UUR, "SENT", "");
        verzending(3, "m3", DAG + 12 * UUR, "FAILED", PRIK_REDEN);
        verzending(4, "m4", DAG + 13 * UUR, "", "");
        u.sql("CREATE TABLE IF NOT EXISTS peppolpogingen (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardsHandle INTEGER NOT NULL, "
              "CompanyID INTEGER NOT NULL DEFAULT 0, Moment TEXT NOT NULL, Door TEXT NOT NULL DEFAULT '', "
              "Fout TEXT NOT NULL DEFAULT '')");
        u.t.rij("peppolpogingen", {{"CardsHandle", 3}, {"CompanyID", 1}, {"Moment", "2024-03-01 08:00:00.000"},
                                   {"Door", "PC1"}, {"Fout", "PEPPOL (Peppyrus) nam de factuur niet aan (422): nee"}});
        auto ontvangen = [&](const std::string& id, const std::string& soort, const std::string& naam,
                             const std::string& moment, double incl) {
            u.t.rij("peppolinbox", {{"CompanyID", 1}, {"MessageID", id}, {"Sender", "0106:55"},
                                    {"OntvangenDatum", moment}, {"DocType", soort}, {"FactuurNummer", "L-" + id},
                                    {"LeverancierNaam", naam}, {"LeverancierBtwNummer", ""}, {"Valuta", "EUR"},
                                    {"TotaalExclBTW", incl}, {"TotaalInclBTW", incl}, {"TeBetalen", incl},
                                    {"Iban", ""}, {"BetalingsKenmerk", ""}, {"HasPDF", 1}, {"IsBetaald", 0},
                                    {"IsConfirmed", 1}, {"PaymentMasterID", -1}, {"XmlContent", "<x/>"}});
        };
        ontvangen("i1", "Invoice", PRIK_NAAM, "2024-03-02 09:30:00", 60.5);
        ontvangen("i2", "CreditNote", "Leverancier Twee", "2024-03-02 08:00:00", -20);
        ontvangen("i3", "ONLEESBAAR", "", "2024-02-28 07:00:00", 0);
        ontvangen("i4", "ApplicationResponse", "Klant BV", "2024-02-27 07:00:00", 0);
    }

    std::vector<std::string> omgeving(const std::string& peppol = "http://127.0.0.1:1/v1") const {
        // No session bus: keys go to the file store in this run's own folder.
        return {"VELDORIX_DB=" + db.string(), "VELDORIX_PEPPOL_URL=" + peppol, "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    }
    // Where a screenshot goes: VZ_PEPPOL_SCHERMAFDRUK when set (to look at), else this run's folder.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_PEPPOL_SCHERMAFDRUK");
        return ((m && *m) ? fs::path(m) : map.pad) / naam;
    }
    std::vector<SJson> draaien(const std::vector<std::string>& stappen, const std::string& peppol = "http://127.0.0.1:1/v1") {
        auto r = toets::stappen_draaien(map.pad, stappen, omgeving(peppol));
        EXPECT_EQ(r.run.code, 0) << r.run.fout << "\n" << r.run.uit;
        EXPECT_EQ(r.waarden.size(), stappen.size()) << r.run.fout << "\n" << r.run.uit;
        return r.waarden;
    }
};

// The tab's rows as [direction, status, number, customer or supplier, explanation] and its
// filter buttons as "label count".
constexpr const char* RIJEN = R"(
const rijen = () => [...document.querySelectorAll('#peppol tbody tr[data-i]')].map(tr => [...tr.children].map(td => td.textContent));
const filters = () => [...document.querySelectorAll('#peppol .peppol-filters button')].filter(b => !b.hidden).map(b => b.textContent);
)";

TEST(PeppolScherm, TabMetFiltersStatussenEnTeksten) {
    PeppolScherm s;
    const std::string open = std::string(RIJEN) +
        "await wacht(() => window.vzKlaar); toonTab('peppol');"
        "await wacht(() => document.querySelectorAll('#peppol tbody tr[data-i]').length === 10); await wachtTotRustig();";
    auto w = s.draaien({
        std::string("localStorage.setItem('taal', 'nl'); return true;"),
    });
    w = s.draaien({
        open + "return {rijen: rijen().map(r => [r[2], r[3], r[4], r[5], r[7]]), filters: filters(),"
               " chip: !q('#peppol .peppol-chip').hidden && q('#peppol .peppol-chip').textContent,"
               " grijs: [...document.querySelectorAll('#peppol .badge.st-grijs')].map(b => b.closest('tr').children[3].textContent + ' ' + b.closest('tr').children[4].textContent),"
               " geprikt: window.geprikt ?? null};",
        "@schermafdruk " + s.afdruk("peppol-tab.png") + " 1400x520",
        RIJEN + std::string("q('#peppolFilter-mislukt').click(); await wachtTotRustig();"
                            "return {rijen: rijen().map(r => [r[3], r[4]]), opslag: localStorage.getItem('peppol.filter')};"),
    });
    ASSERT_EQ(w.size(), 3u);
    const SJson verwacht = {
        {"Ontvangen", "te boeken", "L-i1", PRIK_NAAM, ""},
        {"Ontvangen", "te boeken", "L-i2", "Leverancier Twee", "creditnota"},
        {"Verzonden", "onderweg", "F-004", "Klant BV", "Aangeboden, wacht op aflevering"},
        {"Verzonden", "mislukt", "F-003", "Klant BV", PRIK_REDEN},
        {"Verzonden", "afgeleverd", "F-002", "Klant BV", "Afgeleverd bij de ontvanger"},
        {"Verzonden", "mislukt", "F-002", "Klant BV", "Daarna opnieuw verstuurd · Geen ontvanger"},
        {"Verzonden", "afgeleverd", "F-001", "Klant BV", "Afgeleverd bij de ontvanger"},
        {"Verzonden", "niet aangenomen", "F-003", "Klant BV", "PEPPOL (Peppyrus) nam de factuur niet aan (422): nee"},
        {"Ontvangen", "onleesbaar", "L-i3", "", "onleesbaar: niets te boeken"},
    };
    // Newest first; the application response (27 February) comes after the unreadable one.
    auto rijen = w[0]["rijen"];
    ASSERT_EQ(rijen.size(), 10u) << rijen;
    for (std::size_t i = 0; i < verwacht.size(); ++i) EXPECT_EQ(rijen[i], verwacht[i]) << i;
    EXPECT_EQ(rijen[9][0], "Ontvangen");
    EXPECT_EQ(rijen[9][1], "bericht");
    EXPECT_EQ(rijen[9][4], "geen factuur maar een ApplicationResponse");
    EXPECT_EQ(w[0]["filters"], (SJson{"Alles 10", "Inbox 4", "Uitbox 6", "Mislukt 3"}));
    EXPECT_EQ(w[0]["chip"], "PEPPOL is niet ingesteld");
    EXPECT_EQ(w[0]["grijs"], (SJson{"mislukt F-002", "bericht L-i4"}));
    EXPECT_TRUE(w[0]["geprikt"].is_null());
    EXPECT_EQ(w[2]["rijen"], SJson::array({SJson{"mislukt", "F-003"}, SJson{"niet aangenomen", "F-003"}, SJson{"onleesbaar", "L-i3"}}));
    EXPECT_EQ(w[2]["opslag"], "mislukt");

    // The choice is kept for the next start of this workstation.
    w = s.draaien({std::string(RIJEN) +
                   "await wacht(() => window.vzKlaar); toonTab('peppol');"
                   "await wacht(() => document.querySelectorAll('#peppol tbody tr[data-i]').length === 3);"
                   "return q('#peppol .peppol-filters .actief').dataset.filter;"});
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], "mislukt");
}

TEST(PeppolScherm, InstellingenSleutelKaarten) {
    NepPeppyrus nep;
    nep.organisaties[PEPPOLSLEUTEL] = {{"name", "ACME b.v."}, {"street", "Stationsstraat"}, {"houseNumber", "1"},
                                       {"zipCode", "3511 AA"}, {"city", "Utrecht"}, {"country", "NL"},
                                       {"VAT", "NL812345678B01"}};
    PeppolScherm s(false);
    const std::string kaart = R"(
const kaart = id => q('#instPeppol .pp-kaart[data-bedrijf="' + id + '"]');
const kaartTekst = id => kaart(id).textContent;
const uitslag = id => { const u = kaart(id).querySelector('.pp-uitslag'); return u ? u.textContent : null; };
)";
    auto w = s.draaien({"localStorage.setItem('taal', 'nl'); return true;"}, nep.basis());
    w = s.draaien(
        {
            kaart + "await wacht(() => window.vzKlaar); Instellingen.open('peppol');"
                    "await wacht(() => kaart(2));"
                    "return {acme: kaartTekst(1), beta: q('#instPeppol .pp-kaart[data-bedrijf=\"2\"] .pp-ontbreekt').textContent};",
            // An empty field asks for the key without a call.
            kaart + "kaart(1).querySelector('[data-a=opslaan]').click(); await wachtTotRustig(); return uitslag(1);",
            kaart + "kaart(1).querySelector('input').value = '  " + PEPPOLSLEUTEL + "  ';"
                    "kaart(1).querySelector('[data-a=opslaan]').click();"
                    "await wacht(() => uitslag(1) && !uitslag(1).startsWith('Bezig'));"
                    "await wacht(() => kaart(1).querySelector('[data-a=weghalen]'));"
                    "const pagina = document.documentElement.outerHTML + JSON.stringify({...localStorage}) +"
                    " [...document.querySelectorAll('input')].map(i => i.value).join('|');"
                    "return {uitslag: uitslag(1), kaart: kaartTekst(1), veld: kaart(1).querySelector('input').value,"
                    " lek: pagina.includes('" + PEPPOLSLEUTEL.substr(0, 12) + "')};",
            "@schermafdruk " + s.afdruk("peppol-instellingen.png") + " 1100x700",
            kaart + "kaart(1).querySelector('[data-a=weghalen]').click();"
                    "await wacht(() => q('.bevestig-wrap'));"
                    "[...document.querySelectorAll('.bevestig-wrap button')].find(b => b.textContent === 'Weghalen').click();"
                    "await wacht(() => uitslag(1) === 'De sleutel is weggehaald.');"
                    "return kaartTekst(1);",
        },
        nep.basis());
    ASSERT_EQ(w.size(), 5u);
    EXPECT_NE(w[0]["acme"].get<std::string>().find("Niet ingesteld"), std::string::npos) << w[0];
    EXPECT_EQ(w[0]["beta"], "Voor PEPPOL ontbreekt bij de bedrijfsgegevens: adres, postcode. Bedrijfsgegevens…");
    EXPECT_EQ(w[1], "Plak eerst de PEPPOL-sleutel.");
    EXPECT_EQ(w[2]["uitslag"], "De sleutel werkt. Bij Peppyrus: ACME b.v. · Stationsstraat 1 · 3511 AA Utrecht · NL812345678B01");
    EXPECT_NE(w[2]["kaart"].get<std::string>().find("Ingesteld"), std::string::npos) << w[2];
    EXPECT_NE(w[2]["kaart"].get<std::string>().find("Sleutel eindigt op mnop"), std::string::npos) << w[2];
    EXPECT_EQ(w[2]["veld"], "");
    EXPECT_EQ(w[2]["lek"], false);
    EXPECT_NE(w[4].get<std::string>().find("Niet ingesteld"), std::string::npos) << w[4];
    // One request: the check of the saved key; the empty field and the removal asked nothing.
    EXPECT_EQ(nep.gevraagd(), (std::vector<std::string>{"/v1/organization/info"}));
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// The PEPPOL column of the document lists over the customer's invoices as `facturen` gives
// them: a check, a cross with the reason, an arrow; nothing for an invoice never sent; gone
// when the module is off.
TEST(PeppolScherm, LijstKolom) {
    PeppolScherm s;
    auto w = s.draaien({"localStorage.setItem('taal', 'nl'); return true;"});
    w = s.draaien({
        "await wacht(() => window.vzKlaar);"
        "const rijen = await api('facturen', {klantId: 1});"
        "const div = document.createElement('div'); div.style.height = '300px'; document.body.append(div);"
        "const g = new Grid(div, {id: 'pptest', key: 'CardsHandle', columns: [{field: 'FullCardID', title: 'Nr'}, Peppol.lijstKolom()]});"
        "g.setData(toObjects(rijen));"
        "const cel = nr => { const tr = [...div.querySelectorAll('tbody tr[data-i]')].find(tr => tr.children[0].textContent === nr);"
        "  const s = tr.children[1].querySelector('span'); return s ? [s.textContent, s.title, getComputedStyle(s).color] : null; };"
        "const uit = {een: cel('F-001'), twee: cel('F-002'), drie: cel('F-003'), vier: cel('F-004'), kop: div.querySelector('thead').textContent};"
        "Modules.aan = () => false; g.herschik(); uit.zonder = div.querySelector('thead').textContent;"
        "uit.geprikt = window.geprikt ?? null; return uit;",
    });
    ASSERT_EQ(w.size(), 1u);
    const auto& u = w[0];
    EXPECT_EQ(u["een"][0], "✓");
    EXPECT_EQ(u["een"][1], "PEPPOL: afgeleverd");
    EXPECT_EQ(u["twee"][1], "PEPPOL: afgeleverd");  // the newest sending counts
    EXPECT_EQ(u["drie"][0], "✗");
    EXPECT_EQ(u["drie"][1], std::string("PEPPOL: mislukt – ") + PRIK_REDEN);
    EXPECT_EQ(u["vier"][0], "➜");
    EXPECT_EQ(u["vier"][1], "PEPPOL: onderweg");
    EXPECT_NE(u["een"][2], u["drie"][2]);
    EXPECT_NE(u["kop"].get<std::string>().find("PEPPOL"), std::string::npos);
    EXPECT_EQ(u["zonder"].get<std::string>().find("PEPPOL"), std::string::npos);
    EXPECT_TRUE(u["geprikt"].is_null());
}

// The tab on a file of thousands of sendings beside the attempt and the received documents:
// its first screenful comes first with the whole list's counts on its filters, and is the head
// of what the whole list shows; then the whole list scrolls to its last row and sorts.
TEST(PeppolScherm, EersteSchermEnDanDeHeleLijst) {
    constexpr int N = 3000;
    PeppolScherm s(true, [](UblDb& u) {
        // Every third sending failed and went out again a day later; one in seven is a text moment.
        u.sql("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " + std::to_string(N) +
              ") INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) SELECT 1 + n % 4, "
              "'g' || n, 0, CASE WHEN n % 7 = 0 THEN datetime(45000 + n / 10.0 + 2415018.5) ELSE 45000 + n / 10.0 END "
              "FROM r;"
              "INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, InvoiceDirection, "
              "InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) SELECT 1, InvoiceID, '0106:1', "
              "'0208:0123456749', 'OUTGOING', CASE WHEN UniquePK % 3 = 0 THEN 'FAILED' ELSE 'SENT' END, '2024-03-01', 0, "
              "'' FROM peppolcards WHERE InvoiceID LIKE 'g%'");
    });
    s.draaien({"localStorage.setItem('taal', 'nl'); return true;"});
    auto w = s.draaien({std::string(RIJEN) + R"(
await wacht(() => window.vzKlaar);
toonTab('peppol');
await wachtTotRustig(60000);
const echt = Grid.prototype.setData;
let g = null, voorlopig = null;
Grid.prototype.setData = function (rows) {
  if (this.id === 'peppol' && this._voorlopig) {
    g = this;
    voorlopig = { kop: this.view.map(r => r.sleutel), filters: filters() };
  }
  return echt.call(this, rows);
};
await Peppol.laad();
await wachtTotRustig(60000);
Grid.prototype.setData = echt;
const heel = { kop: g ? g.view.slice(0, voorlopig.kop.length).map(r => r.sleutel) : null, n: g ? g.view.length : 0, filters: filters() };
const volgorde = g.view.map(r => String(r.dag ?? ''));
const nieuwsteEerst = volgorde.every((d, i) => i === 0 || volgorde[i - 1] >= d);
g.scroll.scrollTop = g.scroll.scrollHeight;
await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
const getekend = [...g.tbody.querySelectorAll('tr[data-i]')];
const laatste = Number(getekend[getekend.length - 1].dataset.i);
const th = [...q('#peppol thead').querySelectorAll('th')].find(t => t.dataset.f === 'bedrag');
th.click();
await wachtTotRustig(60000);
const bedragen = g.view.map(r => Number(r.bedrag) || 0);
const oplopend = bedragen.every((v, i) => i === 0 || bedragen[i - 1] <= v);
th.click(); th.click();
await wachtTotRustig(60000);
g.scroll.scrollTop = 0;
return { voorlopig, heel, nieuwsteEerst, laatste, oplopend, gesorteerd: bedragen.length };)",
                        "@schermafdruk " + s.afdruk("peppol-groot.png") + " 1400x700"});
    ASSERT_EQ(w.size(), 2u);
    const SJson& m = w[0];
    SCOPED_TRACE(m.dump());
    ASSERT_TRUE(m["voorlopig"].is_object()) << "the first screenful came first";
    const int alles = N + 10;  // the five sendings, the attempt and the four received documents beside them
    EXPECT_EQ(m["heel"]["n"], alles);
    EXPECT_EQ(m["heel"]["filters"], m["voorlopig"]["filters"]);
    EXPECT_EQ(m["heel"]["filters"][0], "Alles " + std::to_string(alles).insert(1, "."));
    EXPECT_GE(m["voorlopig"]["kop"].size(), 20u);
    EXPECT_LT(m["voorlopig"]["kop"].size(), 200u);
    EXPECT_EQ(m["heel"]["kop"], m["voorlopig"]["kop"]);
    EXPECT_TRUE(m["nieuwsteEerst"].get<bool>());
    EXPECT_EQ(m["laatste"], alles - 1);
    EXPECT_TRUE(m["oplopend"].get<bool>());
    EXPECT_EQ(m["gesorteerd"], alles);
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// At start the window asks the access point for the state of recent sendings; a second call
// within 240 s (another window on the same main computer) is throttled by the back end.
// The tab's refresh fetches the inbox, then the states with `nu`, and says when nothing changed.
TEST(PeppolScherm, VerversenEnAchtergrond) {
    NepPeppyrus nep;
    nep.organisaties[PEPPOLSLEUTEL] = {{"name", "Acme"}, {"VAT", "NL812345678B01"}};
    nep.verzonden["recent"] = {{"id", "recent"}, {"folder", "OUTBOX"}};
    PeppolScherm s(false);
    {
        // A key taken over in plain text (moved into the credential store on first read) and
        // one sending of today, still on its way.
        auto db = Db::openen(s.db.string());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (1, "
                             "lower(hex(randomblob(16))), '" + PEPPOLSLEUTEL + "')"));
        ASSERT_TRUE(db->exec("INSERT INTO cards (CardsHandle, MasterID, CardType, CardStatus, CardID, FullCardID, KlantID, "
                             "CompanyID, CardDatum) VALUES (1, 1, 0, 2, 1, 'F-001', 1, 1, date('now'))"));
        ASSERT_TRUE(db->exec("INSERT INTO peppolcards (CardsHandle, InvoiceID, IsSendToBugTracker, DateCreate) VALUES "
                             "(1, 'recent', 0, julianday('now', 'localtime') - 2415018.5);"
                             "INSERT INTO peppolinvoices (CompanyID, InvoiceID, InvoiceSender, InvoiceRecipient, "
                             "InvoiceDirection, InvoiceFolder, InvoiceCreated, InvoiceConfirmed, DetailedStatus) VALUES "
                             "(1, 'recent', '0106:1', '0106:2', 'OUTGOING', 'OUTBOX', date('now'), 0, '')"));
    }
    auto w = s.draaien({"localStorage.setItem('taal', 'nl'); return true;"}, nep.basis());
    nep.vergeten();
    w = s.draaien(
        {
            // The start's background refresh asked once; a second refresh right after is skipped.
            "await wacht(() => window.vzKlaar); await wachtTotRustig();"
            "const tweede = await api('peppol_bijwerken', {}); return tweede;",
            // Showing the tab refreshes it once by itself; once that has ended, the refresh button
            // fetches the inbox, then the states regardless of the throttle. (Which of the two
            // ends first is up to the machine's speed, so the step waits for the tab's own.)
            "toonTab('peppol'); await wacht(() => document.querySelectorAll('#peppol tbody tr[data-i]').length === 1);"
            "await wacht(() => !q('#peppolVervers').disabled); await wachtTotRustig();"
            "q('#toast').textContent = ''; q('#peppolVervers').click();"
            "await wacht(() => toastTekst() !== '' && !q('#peppolVervers').disabled);"
            "return toastTekst();",
        },
        nep.basis());
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0]["overgeslagen"], true);
    EXPECT_EQ(w[1], "Alles is bijgewerkt; niets nieuws");
    std::vector<std::string> gevraagd;
    for (const auto& v : nep.gevraagd())
        if (v.starts_with("/v1/message/recent")) gevraagd.push_back(v.substr(0, v.find('?')));
    // Once at start, once when the tab was shown, once for the button: never for the throttled call.
    EXPECT_EQ(gevraagd.size(), 3u) << testing::PrintToString(nep.gevraagd());
    bool inbox = false;
    for (const auto& v : nep.gevraagd()) inbox = inbox || v.starts_with("/v1/message/list");
    EXPECT_TRUE(inbox) << testing::PrintToString(nep.gevraagd());
}

}  // namespace
}  // namespace vz::test

namespace vz::test {
namespace {

// The preview's PEPPOL panel: the button only with a key for the invoice's company, sending
// only when the invoice can go, its problem shown; a send shows the folder and the earlier
// sendings and reaches the access point; "Stand bij PEPPOL bijwerken" shows what went wrong.
TEST(PeppolScherm, VoorbeeldPaneel) {
    NepPeppyrus nep;
    nep.organisaties[PEPPOLSLEUTEL] = {{"name", "Acme"}, {"VAT", "NL812345678B01"}};
    nep.deelnemers["81234567801|NL"] = "0106:12345678";
    nep.deelnemers["12345678901|NL"] = "0106:87654321";
    // 1 can go; 2 has no lines, which an e-invoice cannot carry; 3 belongs to Beta, which has no key.
    PeppolScherm s(false, [](UblDb& u) {
        u.eenvoudig(1);
        u.factuur(2);
        u.eenvoudig(3, {{"CompanyID", 2}});
        u.sql("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (1, lower(hex(randomblob(16))), '" +
              PEPPOLSLEUTEL + "')");
    });
    const std::string hulp = R"(
const vb = () => Voorbeeld.staat();
const melding = () => q('#vbMelding') ? q('#vbMelding').textContent : '';
const openVoorbeeld = async h => {
  if (vb() && vb().open) { q('#vbDlg [data-a=terug]').click(); await wacht(() => !vb().open); }
  if (window.Factuur && Factuur._staat && Factuur._staat.open) Factuur.sluit();
  await Factuur.open({ CardsHandle: h, FullCardID: '' });
  await wacht(() => q('#factDlg [data-a=voorbeeld]'));
  q('#factDlg [data-a=voorbeeld]').click();
  await wacht(() => vb() && vb().open && vb().geladen);
};
)";
    auto w = s.draaien({"localStorage.setItem('taal', 'nl'); return true;"}, nep.basis());
    w = s.draaien(
        {
            hulp + "await wacht(() => window.vzKlaar); await openVoorbeeld(1);"
                   "await wacht(() => q('#vbPaneel [data-a=peppol]')); q('#vbPaneel [data-a=peppol]').click();"
                   "await wacht(() => q('#vbPaneel [data-a=peppolSturen]') && !vb().bezig);"
                   "const aan = !q('#vbPaneel [data-a=peppolSturen]').disabled;"
                   "q('#vbPeppolPdf').click(); q('#vbPaneel [data-a=peppolSturen]').click();"
                   "await wacht(() => melding().startsWith('Aangeboden'), 20000);"
                   "return {aan, melding: melding(), eerder: [...document.querySelectorAll('#vbPaneel .vb-eerder div')].map(d => d.textContent.split(' · ').slice(1))};",
            hulp + "await openVoorbeeld(2);"
                   "await wacht(() => q('#vbPaneel [data-a=peppol]')); q('#vbPaneel [data-a=peppol]').click();"
                   "await wacht(() => q('#vbPaneel [data-a=peppolSturen]') && !vb().bezig);"
                   "return {probleem: q('#vbPaneel .vb-fout').textContent, uit: q('#vbPaneel [data-a=peppolSturen]').disabled};",
            hulp + "await openVoorbeeld(3); await wachtTotRustig(); return !!q('#vbPaneel [data-a=peppol]');",
        },
        nep.basis());
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0]["aan"], true);
    EXPECT_EQ(w[0]["melding"], "Aangeboden aan het PEPPOL-netwerk (onderweg). Of hij is afgeleverd, zie je hierboven met "
                               "\"Stand bij PEPPOL bijwerken\".");
    EXPECT_EQ(w[0]["eerder"], Json::parse(R"J([["onderweg"]])J"));
    EXPECT_EQ(w[1]["probleem"], "De factuur heeft geen regels met een bedrag.");
    EXPECT_EQ(w[1]["uit"], true);
    EXPECT_EQ(w[2], false);  // Beta has no key
    {
        std::lock_guard l(nep.m);
        ASSERT_EQ(nep.ontvangen.size(), 1u);
        EXPECT_EQ(nep.ontvangen[0]["fileName"], "invoice.xml");
    }

    // The access point now refuses the key: the refresh shows it.
    {
        std::lock_guard l(nep.m);
        nep.geforceerd = 401;
        nep.geforceerd_inhoud = R"({"message":"Unauthorized"})";
    }
    w = s.draaien({hulp + "await wacht(() => window.vzKlaar); await openVoorbeeld(1);"
                          "await wacht(() => q('#vbPaneel [data-a=peppol]')); q('#vbPaneel [data-a=peppol]').click();"
                          "await wacht(() => q('#vbPaneel [data-a=peppolStand]') && !vb().bezig); q('#vbPaneel [data-a=peppolStand]').click();"
                          "await wacht(() => melding() && !melding().endsWith('…'), 20000);"
                          "return {melding: melding(), fout: q('#vbMelding').classList.contains('fout')};",
                   "@schermafdruk " + s.afdruk("peppol-paneel.png") + " 1300x800"},
                  nep.basis());
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0]["melding"].get<std::string>().find("Acme"), std::string::npos) << w[0];
    EXPECT_EQ(w[0]["fout"], true);
}

}  // namespace
}  // namespace vz::test
