// The bank tab through the real window: a folder of its own with a copy of a new database
// holding customers, open invoices, expenses and bank transactions, and a run of page steps
// in one program start (the screen-test tool's step file), one JSON value per step.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schermtest.h"
#include "testdb.h"

namespace vz::test {

// Helpers every page step starts with, beside the tool's own waits: `wacht` is `wachtOp`.
inline const std::string PAGINA_HULP = R"(
const wacht = wachtOp;
// Money is written with a no-break space after the sign; the tests compare plain blanks.
const nb = v => (v == null ? v : String(v).replace(/\u00a0/g, ' '));
const bank = s => document.querySelector('#bank ' + s);
const tekst = s => { const e = bank(s); return e ? nb(e.textContent) : null; };
const toastTekst = () => nb(document.getElementById('toast').textContent);
const kies = naam => { const tr = [...document.querySelectorAll('#bank tbody tr[data-i]')].find(tr => tr.children[2].textContent === naam);
  if (!tr) throw new Error('no row ' + naam); tr.click(); return tr; };
const keuzes = () => [...document.querySelectorAll('.bank-dlg .bank-keuze')].map(b => (b.classList.contains('gekozen') ? '> ' : '') + nb(b.textContent));
const vraag = () => { const v = document.querySelector('.bevestig-tekst'); return v ? v.textContent : null; };
const meldingen = window.bankMeldingen || (window.bankMeldingen = []);
if (!window.bankToastGehaakt) { const oud = window.toast; window.toast = (s, ms) => { meldingen.push([nb(s), ms]); oud(s, ms); }; window.bankToastGehaakt = true; }
const cellen = () => [...document.querySelectorAll('#bank tbody tr[data-i]')].map(tr => [...tr.children].map(td => nb(td.textContent)));
)";

// The first step of every run: the whole list loaded, not only its first screenful (the
// screen is in English on the bank tab, chosen by a first start of the program in the same
// profile).
inline const std::vector<std::string> BANK_OPENEN = {
    "await wacht(() => window.vzKlaar && TAAL === 'en' && document.querySelector('#bank tbody tr, #bank .grid-leeg:not(:empty)'));"
    " await wachtTotRustig(); return true;",
};

struct BankScherm {
    std::filesystem::path map, db;
    mutable bool engels_ = false;

    // The database: company 1; customers Jansen BV and Bakkerij De Korf; supplier Energie
    // Direct with its IBAN; invoices F2024-001 (100.00) and F2024-003 (250.00) of Jansen and
    // F2024-002 (121.00) of De Korf; expenses "Stroom juni" (89.95, from Energie Direct) and
    // "Kantoorartikelen" (45.50). `vooraf` adds rows (the transactions).
    template <class F>
    explicit BankScherm(F&& vooraf) {
        std::string sjabloon = (std::filesystem::temp_directory_path() / "vz-bankscherm-XXXXXX").string();
        map = ::mkdtemp(sjabloon.data());
        db = map / "veldorix.sqlite";
        TestDb t;
        auto leeg = t.db.exec("DELETE FROM company; DELETE FROM klanten;");
        EXPECT_TRUE(leeg) << leeg.error();
        t.rij("company", {{"CompanyID", 1}, {"CompanyName", "Eigen"}, {"IsVrijgesteldVanBTW", 0}});
        auto klant = [&](std::int64_t id, const std::string& naam, const std::string& iban) {
            t.rij("klanten", {{"KlantID", id}, {"Bedrijfsnaam", naam}, {"BankRekeningNr", iban}, {"VisibilityFilter", 0}});
        };
        klant(7, "Jansen BV", "NL20INGB0001234567");
        klant(8, "Bakkerij De Korf", "");
        klant(9, "Energie Direct", "NL55RABO0300000001");
        auto factuur = [&](std::int64_t h, const std::string& nummer, double totaal, std::int64_t k, const std::string& datum) {
            t.rij("cards", {{"CardsHandle", h}, {"MasterID", h}, {"KlantID", k}, {"CompanyID", 1}, {"CardType", 0},
                            {"CardStatus", 0}, {"CardID", h}, {"FullCardID", nummer}, {"CardDatum", datum},
                            {"TotaalBedragInclBTW", totaal}, {"Valuta", ""}});
        };
        factuur(1, "F2024-001", 100, 7, "2024-05-01");
        factuur(2, "F2024-002", 121, 8, "2024-05-10");
        factuur(3, "F2024-003", 250, 7, "2024-05-20");
        auto uitgave = [&](std::int64_t id, const std::string& titel, double totaal, const std::string& datum, Json k) {
            t.rij("uitgaven", {{"ID", id}, {"CompanyID", 1}, {"Datum", datum}, {"Titel", titel}, {"IsBetaald", 0},
                               {"KlantID", k}});
            t.rij("uitgaveregels", {{"UitgaveID", id}, {"Aantal", 1}, {"PrijsExclBTW", totaal}, {"BtwPercentage", 0}});
        };
        uitgave(1, "Stroom juni", 89.95, "2024-06-01", 9);
        uitgave(2, "Kantoorartikelen", 45.50, "2024-05-15", nullptr);
        vooraf(t);
        { Db dicht = std::move(t.db); }  // closed: everything is in the main file
        std::filesystem::copy_file(t.pad, db);
    }
    ~BankScherm() {
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }

    static void transactie(TestDb& t, std::int64_t id, const std::string& datum, double bedrag, const std::string& naam,
                           const std::string& iban, const std::string& omschrijving,
                           const std::string& referentie = "") {
        t.rij("banktransacties", {{"ID", id}, {"Referentie", referentie.empty() ? "R" + std::to_string(id) : referentie},
                                  {"Rekening", "NL02ABNA0123456789"}, {"Datum", datum}, {"Bedrag", bedrag},
                                  {"Valuta", "EUR"}, {"Naam", naam}, {"Iban", iban}, {"Omschrijving", omschrijving}});
    }

    // Where a screenshot goes: the folder VZ_BANK_SCHERMAFDRUK names (to look at), else this
    // run's own folder.
    std::string afdruk(const std::string& naam) const {
        const char* m = std::getenv("VZ_BANK_SCHERMAFDRUK");
        return ((m && *m) ? std::filesystem::path(m) : map) / naam;
    }

    // Runs the steps (each page step gets the helpers) with `extra` variables set; the value
    // of every step, or a failure with what the tool wrote.
    ::testing::AssertionResult draaien(const std::vector<std::string>& stappen, std::vector<Json>& waarden,
                                       const std::vector<std::string>& extra = {}) const {
        std::string bestand;
        for (const auto& s : stappen) {
            if (!bestand.empty()) bestand += "\n---\n";
            bestand += s.starts_with("@") ? s : PAGINA_HULP + s;
        }
        const auto pad = map / "stappen.txt";
        std::ofstream(pad) << bestand;
        std::vector<std::string> omgeving{"VELDORIX_DB=" + db.string()};
        omgeving.insert(omgeving.end(), extra.begin(), extra.end());
        if (!engels_) {
            auto taal = toets::schermtest_draaien(
                map, {std::string(toets::NA_DE_START) + "localStorage.setItem('taal', 'en'); localStorage.setItem('tab', 'bank'); return true;"},
                omgeving, {"DBUS_SESSION_BUS_ADDRESS"});
            if (taal.code != 0) return ::testing::AssertionFailure() << "language: " << taal.fout;
            engels_ = true;
        }
        auto r = toets::schermtest_draaien(map, {"-f", pad.string()}, omgeving, {"DBUS_SESSION_BUS_ADDRESS"});
        waarden.clear();
        std::istringstream in(r.uit);
        for (std::string regel; std::getline(in, regel);)
            if (!regel.empty()) waarden.push_back(Json::parse(regel, nullptr, false));
        if (r.code != 0)
            return ::testing::AssertionFailure() << "step " << waarden.size() << " failed: " << r.fout << "\n" << r.uit;
        return ::testing::AssertionSuccess();
    }
};

}  // namespace vz::test
