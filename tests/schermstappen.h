// Screen tests in steps: stand-ins for the maker's service, PDOK and VIES on 127.0.0.1 whose
// answers a test sets, and a runner that gives the page's steps (separated by "---") to the
// screen-test tool in one program start and reads one JSON value per step.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tools/lusdienst.h"
#include <nlohmann/json.hpp>

#include "schermtest.h"

namespace vz::toets {

using SJson = nlohmann::json;

// Helpers every step starts with, beside the tool's own waits (`wachtOp`, `wachtTotRustig`):
// `wacht` is `wachtOp` by its shorter name, typing into a field, choosing, reading texts.
inline constexpr const char* STAP_HULP = R"(
const wacht = wachtOp;
const q = s => document.querySelector(s);
const typ = (el, v) => { el = typeof el === 'string' ? q(el) : el; el.focus(); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
const kies = (el, v) => { el = typeof el === 'string' ? q(el) : el; el.value = v; el.dispatchEvent(new Event('change', { bubbles: true })); };
const tekst = s => (q(s) ? q(s).textContent : null);
const toastTekst = () => q('#toast').textContent;
// A real click of the mouse, through the browser's input (schermtest_muis): at the middle of an
// element as it is drawn now, or at a point {x, y} kept from before; `opties` names another
// button or modifiers ({knop: 'middle'}, {toetsen: 2}).
const midden = e => { const r = e.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; };
const muisKlik = async (doel, opties = {}) => {
  const e = typeof doel === 'string' ? q(doel) : doel;
  const p = e instanceof Element ? midden(e) : e;
  await invoke('schermtest_muis', Object.assign({ x: p.x, y: p.y }, opties));
};
// Text typed as by the user's keys into what has the focus, through the browser's input
// (schermtest_typ), where the step chooses the text.
const typToetsen = tekst => invoke('schermtest_typ', { tekst });
// The page's clock at a given moment, running on from there (`klokTerug` gives the real one back).
const klokOp = iso => {
  const Echt = window.EchtDate || Date;
  window.EchtDate = Echt;
  const verschil = new Echt(iso).getTime() - Echt.now();
  window.Date = class extends Echt {
    constructor(...a) { if (a.length) super(...a); else super(Echt.now() + verschil); }
    static now() { return Echt.now() + verschil; }
  };
};
const klokTerug = () => { if (window.EchtDate) window.Date = window.EchtDate; };
// A Grid's header clicked three times: what `lees` reads after sorting up, down and not at all.
const kolomSorteren = (lijst, titel, lees) => {
  const kop = [...document.querySelectorAll(lijst + ' th')].find(th => th.textContent === titel);
  const uit = [];
  for (let i = 0; i < 3; ++i) { kop.click(); uit.push(lees()); }
  return uit;
};
)";

// Page helpers for steps that need real documents: `doc(klantId, soort, datum, regels)` saves a
// document of that kind and date with the lines and answers its handle; `regel(omschrijving,
// prijs, hoeveelheid)` is one line at 21 % VAT.
inline constexpr const char* DOCUMENT_HULP = R"(
const doc = async (klantId, soort, datum, regels) => {
  const n = await api('factuur_nieuw', { klantId, soort });
  const d = await api('factuur', { cardsHandle: n.cardsHandle, bewerken: true });
  await api('factuur_opslaan', { cardsHandle: n.cardsHandle, versie: d.versie, kop: soort === 0 ? { datum, vervaldatum: datum, regelsIncl: false } : { datum, regelsIncl: false }, regels });
  return n.cardsHandle;
};
const regel = (omschrijving, prijs, hoeveelheid = 1) => ({ tekst: false, herrekenen: true, omschrijving, hoeveelheid, prijs, pct: 21, korting: 0 });
)";

// Stand-ins in `map`/bin for the program's desktop helpers: a save dialog (zenity) that is
// cancelled the first time and answers `doel` after that, and an xdg-open that does nothing.
// Answers the folder to put in front of PATH.
inline std::filesystem::path opslaan_eerst_geannuleerd(const std::filesystem::path& map, const std::filesystem::path& doel) {
    const auto bin = map / "bin", keer = map / "keer";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "zenity") << "#!/bin/sh\necho x >> '" << keer.string() << "'\n[ $(wc -l < '" << keer.string()
                                  << "') -eq 1 ] && exit 1\necho '" << doel.string() << "'\n";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    return bin;
}

// Real keys through the tool, as DevTools steps: `toets_stappen` one key pressed and let go
// (a key without text: Tab, Enter, Backspace; `modifiers` as DevTools counts them, 8 for
// Shift), `typ_stappen` a text typed key by key (each character a key with its text), as a
// user at the keyboard types, with the key events, the input and the default actions.
inline std::vector<std::string> toets_stappen(const std::string& toets, int code, int modifiers = 0) {
    SJson neer{{"type", "rawKeyDown"}, {"key", toets}, {"code", toets}, {"windowsVirtualKeyCode", code},
               {"nativeVirtualKeyCode", code}, {"modifiers", modifiers}};
    if (toets == "Enter") {
        neer["type"] = "keyDown";
        neer["text"] = "\r";
    }
    SJson op = neer;
    op["type"] = "keyUp";
    op.erase("text");
    return {"@devtools Input.dispatchKeyEvent " + neer.dump(), "@devtools Input.dispatchKeyEvent " + op.dump()};
}
inline std::vector<std::string> typ_stappen(const std::string& tekst) {
    std::vector<std::string> uit;
    for (char c : tekst) {
        const std::string k(1, c);
        SJson neer{{"type", "keyDown"}, {"key", k}, {"text", k}, {"unmodifiedText", k}};
        if (c == ' ') neer["code"] = "Space";
        SJson op{{"type", "keyUp"}, {"key", k}};
        uit.push_back("@devtools Input.dispatchKeyEvent " + neer.dump());
        uit.push_back("@devtools Input.dispatchKeyEvent " + op.dump());
    }
    return uit;
}

// Steps put together in order, for a test that reads the values of some of them: `erbij` adds
// steps (keys typed, a script), `waarde` adds a script and answers its place among the values.
struct Stappenreeks {
    std::vector<std::string> stappen;
    void erbij(const std::vector<std::string>& s) { stappen.insert(stappen.end(), s.begin(), s.end()); }
    std::size_t waarde(std::string s) {
        stappen.push_back(std::move(s));
        return stappen.size() - 1;
    }
};

class Diensten {
public:
    // The maker's service: an answer per action; a mail is kept, and the action
    // "kvk_zoeken" for the name "laatste-code-N" answers the last mailed code as a hit, so that
    // a step can type the code it could not otherwise read.
    std::function<void(const SJson&, httplib::Response&)> dienst;
    std::function<void(const httplib::Request&, httplib::Response&)> pdok, vies;

    Diensten() {
        server_.Post("/api", [this](const httplib::Request& v, httplib::Response& a) {
            SJson j = SJson::parse(v.body, nullptr, false);
            {
                std::lock_guard l(m_);
                verzoeken_.push_back(j);
            }
            if (j.is_object() && j.contains("message")) {
                a.set_content("{}", "application/json");
                return;
            }
            const std::string naam = j.is_object() ? j.value("naam", "") : "";
            if (naam.rfind("laatste-code", 0) == 0) {
                a.set_content(SJson{{"resultaten", {{{"naam", laatste_code()}}}}}.dump(), "application/json");
                return;
            }
            if (dienst) dienst(j, a);
            else a.set_content(R"({"ok":true})", "application/json");
        });
        server_.Get("/pdok", [this](const httplib::Request& v, httplib::Response& a) {
            if (pdok) pdok(v, a);
            else a.status = 503;
        });
        server_.Post("/vies", [this](const httplib::Request& v, httplib::Response& a) {
            {
                std::lock_guard l(m_);
                vies_verzoeken_.push_back(SJson::parse(v.body, nullptr, false));
            }
            if (vies) vies(v, a);
            else a.status = 503;
        });
        poort_ = vz::test::lus_starten(server_, draad_);
    }
    ~Diensten() {
        vz::test::lus_stoppen(server_, draad_);
    }
    std::vector<std::string> omgeving() const {
        const std::string b = "http://127.0.0.1:" + std::to_string(poort_);
        return {"VELDORIX_API=" + b + "/api", "VELDORIX_PDOK=" + b + "/pdok", "VELDORIX_VIES=" + b + "/vies"};
    }
    std::vector<SJson> verzoeken() {
        std::lock_guard l(m_);
        return verzoeken_;
    }
    std::vector<SJson> vies_verzoeken() {
        std::lock_guard l(m_);
        return vies_verzoeken_;
    }
    std::vector<SJson> mails() {
        std::vector<SJson> uit;
        for (const auto& j : verzoeken())
            if (j.is_object() && j.contains("message")) uit.push_back(j);
        return uit;
    }

private:
    std::string laatste_code() {
        std::lock_guard l(m_);
        for (auto it = verzoeken_.rbegin(); it != verzoeken_.rend(); ++it) {
            if (!it->is_object() || !it->contains("message")) continue;
            const std::string s = (*it)["message"].value("Subject", "");
            if (s.size() >= 6) return s.substr(s.size() - 6);
        }
        return "";
    }
    httplib::Server server_;
    int poort_ = 0;
    std::thread draad_;
    std::mutex m_;
    std::vector<SJson> verzoeken_, vies_verzoeken_;
};

// A folder of its own for one test's program runs, removed afterwards.
struct Schermmap {
    std::filesystem::path pad;
    Schermmap() {
        std::string s = (std::filesystem::temp_directory_path() / "vz-schermstap-XXXXXX").string();
        pad = ::mkdtemp(s.data());
    }
    ~Schermmap() {
        if (std::getenv("VZ_SCHERMSTAP_BEWAREN")) return;
        std::error_code e;
        std::filesystem::remove_all(pad, e);
    }
};

struct Stappenrun {
    Schermrun run;
    std::vector<SJson> waarden;  // one per step that ran
};

// Runs the steps in one program start inside `map`; every script step gets STAP_HULP first.
// Steps that begin with "@" are the tool's own; `opties` are the tool's (--zichtbaar).
inline Stappenrun stappen_draaien(const std::filesystem::path& map, const std::vector<std::string>& stappen,
                                  const std::vector<std::string>& extra, const std::vector<std::string_view>& weg = {},
                                  const std::vector<std::string>& opties = {}) {
    std::ostringstream bestand;
    for (std::size_t i = 0; i < stappen.size(); ++i) {
        if (i) bestand << "\n---\n";
        if (stappen[i].rfind("@", 0) == 0) bestand << stappen[i];
        else bestand << STAP_HULP << stappen[i];
    }
    const auto pad = map / "stappen.txt";
    std::ofstream(pad) << bestand.str() << "\n";
    Stappenrun r;
    std::vector<std::string> args = opties;
    args.insert(args.end(), {"-f", pad.string()});
    r.run = schermtest_draaien(map, args, extra, weg);
    std::istringstream uit(r.run.uit);
    for (std::string regel; std::getline(uit, regel);)
        if (!regel.empty()) r.waarden.push_back(SJson::parse(regel, nullptr, false));
    return r;
}

// The steps in a folder of their own beside the stand-ins (the given ones, else silent ones):
// one value per step, or, when the run fails or a value is missing, a failure of the
// calling test and no values.
inline std::vector<SJson> stappen_waarden(const std::vector<std::string>& stappen, Diensten* eigen = nullptr) {
    Schermmap map;
    Diensten stil;
    auto r = stappen_draaien(map.pad, stappen, (eigen ? *eigen : stil).omgeving());
    if (r.run.code != 0 || r.waarden.size() != stappen.size()) {
        ADD_FAILURE() << "exit " << r.run.code << "\n" << r.run.fout << "\n" << r.run.uit;
        return {};
    }
    return r.waarden;
}

}  // namespace vz::toets
