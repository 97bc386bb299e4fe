#include "app/schermtest.h"

#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/kalelijsten.h"
#include "db/db.h"
#include "kern/base64.h"
#include "kern/kern.h"
#include "kern/tabel.h"
#include "platform/direct.h"
#include "platform/foutvfs.h"
#include "platform/omgeving.h"
#include "platform/schrijffout.h"
#include "platform/schrijven.h"
#include "platform/venster.h"
#include "platform/verbinding.h"

namespace vz {

namespace {

// A step that waits for another program (a second computer, a workstation over the mailbox)
// may wait up to 85 s for it on a loaded machine; the step's own limit stays above that.
constexpr std::chrono::seconds STAPLIMIET{90};

Uitkomst<Json> devtools(Venster& v, const std::string& methode, const Json& params, bool pagina = true,
                        const std::string& wacht_op = {}) {
    return v.devtools(methode, params, pagina, STAPLIMIET, wacht_op);
}

Uitkomst<Json> schermafdruk(Venster& v, const Json& stap) {
    std::string pad = stap.value("schermafdruk", "");
    int b = stap.value("breedte", 1440), h = stap.value("hoogte", 880);
    if (pad.empty() || b <= 0 || h <= 0) return fout(std::string("schermafdruk: pad, breedte en hoogte nodig"));
    auto maat = devtools(v, "Emulation.setDeviceMetricsOverride",
                         {{"width", b}, {"height", h}, {"deviceScaleFactor", 1}, {"mobile", false}});
    if (!maat) return fout(maat.error());
    auto beeld = devtools(v, "Page.captureScreenshot", {{"format", "png"}, {"fromSurface", true}});
    if (!beeld) return fout(beeld.error());
    auto png = base64_decoderen(beeld->value("data", ""));
    if (!png || png->empty()) return fout(std::string("schermafdruk: geen beeld"));
    std::string_view inhoud(reinterpret_cast<const char*>(png->data()), png->size());
    if (atomisch_vervangen(pad, inhoud, 0644) != 0) return fout("schermafdruk: " + pad + " niet geschreven");
    return Json{{"pad", pad}, {"breedte", b}, {"hoogte", h}};
}

Uitkomst<Json> bestanden(Venster& v, const Json& stap) {
    const Json& paden = stap["bestanden"];
    std::string selector = stap.value("selector", "input[type=file]");
    if (!paden.is_array()) return fout(std::string("bestanden: een lijst van paden nodig"));
    auto el = devtools(v, "Runtime.evaluate",
                       {{"expression", "document.querySelector(" + Json(selector).dump() + ")"}, {"returnByValue", false}});
    if (!el) return fout(el.error());
    std::string object = el->value("/result/objectId"_json_pointer, std::string());
    if (object.empty()) return fout("bestanden: niets gevonden voor " + selector);
    if (auto r = devtools(v, "DOM.setFileInputFiles", {{"files", paden}, {"objectId", object}}); !r) return fout(r.error());
    // The page learns of the choice as it would from the user.
    auto e = devtools(v, "Runtime.callFunctionOn",
                      {{"functionDeclaration",
                        "function() { this.dispatchEvent(new Event('input', {bubbles: true}));"
                        " this.dispatchEvent(new Event('change', {bubbles: true})); return this.files.length; }"},
                       {"objectId", object},
                       {"returnByValue", true}});
    if (!e) return fout(e.error());
    return e->value("/result/value"_json_pointer, Json());
}

Uitkomst<Json> schrijffout_stap(const Json& stap) {
    const std::string soort = stap["schrijffout"].is_string() ? stap["schrijffout"].get<std::string>() : "";
    Json telling = {{"geteld", schrijffout::geteld()}, {"gefaald", schrijffout::gefaald()}};
    if (soort == "vol") schrijffout::wapenen(1, ENOSPC, true);
    else if (soort == "iofout") schrijffout::wapenen(1, EIO, true);
    else if (soort == "uit") schrijffout::ontwapenen();
    else return fout(std::string("schrijffout: vol, iofout of uit nodig"));
    return telling;
}

Uitkomst<Json> stap_uitvoeren(Venster& v, const Json& stap) {
    if (!stap.is_object()) return fout(std::string("een stap is een object"));
    if (stap.contains("script")) {
        if (!stap["script"].is_string()) return fout(std::string("script: tekst nodig"));
        const auto voor = v.vernieuwingen();
        auto w = v.evalueren(stap["script"].get<std::string>(), STAPLIMIET);
        // The page that ran it is gone: the step ends with it, the next runs in the new page.
        if (!w && v.vernieuwingen() != voor) return Json{{"vernieuwd", true}};
        return w;
    }
    if (stap.contains("schermafdruk")) return schermafdruk(v, stap);
    if (stap.contains("bestanden")) return bestanden(v, stap);
    if (stap.contains("klok")) {
        if (!stap["klok"].is_number() || stap["klok"].get<double>() < 0) return fout(std::string("klok: ms nodig"));
        auto r = devtools(v, "Emulation.setVirtualTimePolicy", {{"policy", "advance"}, {"budget", stap["klok"]}}, true,
                          "Emulation.virtualTimeBudgetExpired");
        if (!r) return fout(r.error());
        return Json(stap["klok"]);
    }
    if (stap.contains("klembord")) {
        auto r = devtools(v, "Browser.grantPermissions",
                          {{"origin", std::string(VENSTER_OORSPRONG)},
                           {"permissions", Json::array({"clipboardReadWrite", "clipboardSanitizedWrite"})}},
                          false);
        if (!r) return fout(r.error());
        // The clipboard serves a focused document only; a headless page never has focus.
        if (auto f = devtools(v, "Emulation.setFocusEmulationEnabled", {{"enabled", true}}); !f) return fout(f.error());
        return Json(true);
    }
    if (stap.contains("schrijffout")) return schrijffout_stap(stap);
    if (stap.contains("devtools")) {
        if (!stap["devtools"].is_string()) return fout(std::string("devtools: methode nodig"));
        return devtools(v, stap["devtools"].get<std::string>(), stap.value("params", Json::object()),
                        !stap.value("browser", false));
    }
    return fout("onbekende stap: " + stap.dump());
}

}  // namespace

bool schermtest_gevraagd() { return omgevingswaarde("VELDORIX_SCHERMTEST_FD").has_value(); }

void schermtest_voorbereiden() {
    if (!schermtest_gevraagd()) return;
    static const FoutVfs vfs;  // for the rest of the run
}

void registreer_direct_schermtest(DirectRegister& r, const ArmRegister& arms, const Diensten& diensten) {
    if (!schermtest_gevraagd()) return;
    r.voeg_toe("schermtest_ander", DirectSoort::Blokkerend, [&arms, &diensten](DirectContext& c) -> Uitkomst<Json> {
        auto cmd = c.args.tekst("cmd");
        if (!cmd) return fout(cmd.error());
        const Json& alle = c.args.ruw();
        auto args = alle.find("args");
        if (!c.staat || !c.staat->database) return fout(std::string("schermtest_ander: geen database op deze computer"));
        static const Aanroeper ander{"schermtest-ander", "Andere werkplek"};
        return opdracht_taak(arms, diensten, *c.staat->database, ander, *cmd,
                             args == alle.end() ? Json::object() : *args, c.taal);
    }, true);
    // A fault of the program inside the database state lock, as a real opdracht's handler would
    // meet it: through the frame, which reports it and leaves the lock poisoned.
    r.voeg_toe("schermtest_paniek", DirectSoort::Blokkerend, [&diensten](DirectContext& c) -> Uitkomst<Json> {
        if (!c.staat || !c.staat->database) return fout(std::string("schermtest_paniek: geen database op deze computer"));
        ArmRegister kapot;
        kapot.exact("db_info", [](Opdracht& op) -> Uitkomst<Json> {
            return op.vergrendeld([](Db&) -> Uitkomst<Json> { throw std::logic_error("schermtest_paniek"); });
        });
        static const Aanroeper ander{"schermtest-paniek", "Schermtest"};
        auto u = opdracht_taak(kapot, diensten, *c.staat->database, ander, "db_info", Json::object(), c.taal);
        if (u) return fout(std::string("schermtest_paniek: de opdracht slaagde"));
        return Json{{"fout", u.error().tekst()}, {"soort", foutsoort_naam(u.error().soort)}};
    }, true);
    // A real click of the mouse where the page says, as the user's hand gives it: moved
    // there, pressed and let go, through the browser's own input, so that it lands on what is
    // drawn at that point (not on the element a script would name) and the browser does with
    // it what it does with the user's (a middle or Ctrl click on a link included).
    r.voeg_toe("schermtest_muis", DirectSoort::Blokkerend, [](DirectContext& c) -> Uitkomst<Json> {
        auto* v = dynamic_cast<Venster*>(c.toepassing);
        if (!v) return fout(std::string("schermtest_muis: geen venster"));
        const Json& a = c.args.ruw();
        if (!a.contains("x") || !a.contains("y") || !a["x"].is_number() || !a["y"].is_number())
            return fout(std::string("schermtest_muis: x en y nodig"));
        const std::string knop = a.value("knop", "left");
        const int knoppen = knop == "left" ? 1 : knop == "right" ? 2 : knop == "middle" ? 4 : -1;
        if (knoppen < 0) return fout("schermtest_muis: onbekende knop " + knop);
        const int toetsen = a.value("toetsen", 0);
        for (const auto& [soort, ingedrukt] : {std::pair{"mouseMoved", 0}, {"mousePressed", knoppen}, {"mouseReleased", 0}}) {
            Json e{{"type", soort}, {"x", a["x"]}, {"y", a["y"]}, {"modifiers", toetsen}, {"buttons", ingedrukt}};
            if (std::string_view(soort) != "mouseMoved") {
                e["button"] = knop;
                e["clickCount"] = a.value("keer", 1);
            }
            if (auto r = devtools(*v, "Input.dispatchMouseEvent", e); !r) return fout(r.error());
        }
        return Json(true);
    });
    // Text typed as the user's keys give it, into what has the focus, through the browser's own
    // input (trusted input events), where a step can choose the text only once it sees the field.
    r.voeg_toe("schermtest_typ", DirectSoort::Blokkerend, [](DirectContext& c) -> Uitkomst<Json> {
        auto* v = dynamic_cast<Venster*>(c.toepassing);
        if (!v) return fout(std::string("schermtest_typ: geen venster"));
        const Json& a = c.args.ruw();
        if (!a.contains("tekst") || !a["tekst"].is_string()) return fout(std::string("schermtest_typ: tekst nodig"));
        if (auto r = devtools(*v, "Input.insertText", Json{{"text", a["tekst"]}}); !r) return fout(r.error());
        return Json(true);
    });
    // The pages the window's browser holds now, and how many beside the window's own it
    // opened and the window closed (platform/venster.h).
    r.voeg_toe("schermtest_paginas", DirectSoort::Blokkerend, [](DirectContext& c) -> Uitkomst<Json> {
        auto* v = dynamic_cast<Venster*>(c.toepassing);
        if (!v) return fout(std::string("schermtest_paginas: geen venster"));
        auto doelen = devtools(*v, "Target.getTargets", Json::object(), false);
        if (!doelen) return fout(doelen.error());
        Json paginas = Json::array();
        for (const Json& t : doelen->value("targetInfos", Json::array()))
            if (t.value("type", "") == "page") paginas.push_back(t.value("url", ""));
        return Json{{"paginas", paginas}, {"gesloten", v->vreemde_paginas_gesloten()}};
    });
    struct Lezer {
        std::mutex slot;
        std::string pad;
        std::optional<Db> db;
    };
    auto lezer = std::make_shared<Lezer>();
    r.voeg_toe("schermtest_lijst", DirectSoort::Blokkerend, [lezer](DirectContext& c) -> Uitkomst<Json> {
        auto naam = c.args.tekst("naam");
        if (!naam) return fout(naam.error());
        const auto sql = kale_lijst(*naam);
        if (!sql) return fout("schermtest_lijst: geen lijst " + *naam);
        const auto pad = c.staat ? databasepad_tekst(*c.staat) : std::nullopt;
        if (!pad) return fout(std::string("schermtest_lijst: geen database op deze computer"));
        std::lock_guard l(lezer->slot);
        if (!lezer->db || lezer->pad != *pad) {
            // Opened as the program opens its database, so that the page cache is sized alike
            // and the peer reads as fast as the lists do; then no change can pass.
            auto db = Db::openen(*pad);
            if (!db) return fout(db.error());
            if (auto q = db->exec("PRAGMA query_only = 1"); !q) return fout(q.error());
            lezer->db.emplace(std::move(*db));
            lezer->pad = *pad;
        }
        auto t = tabel_opvragen(*lezer->db, *sql);
        if (!t) return fout(t.error());
        return tabel_naar_waarde(*t);
    });
}

void schermtest_starten(Venster& venster) {
    auto fd_tekst = omgevingswaarde("VELDORIX_SCHERMTEST_FD");
    if (!fd_tekst) return;
    int fd = std::atoi(fd_tekst->c_str());
    ::unsetenv("VELDORIX_SCHERMTEST_FD");
    if (fd < 3) return;
    // A restart ends the run in this process image: the tool hears so on one line of its own
    // before the descriptor goes, instead of telling it from a window that closed.
    struct Kanaal {
        std::mutex slot;
        int fd;
        bool dicht = false;
    };
    auto kanaal = std::make_shared<Kanaal>();
    kanaal->fd = fd;
    venster.bij_herstart([kanaal] {
        std::lock_guard l(kanaal->slot);
        if (!kanaal->dicht) alles_doorgeven(kanaal->fd, "{\"herstart\":true}\n");
    });
    std::thread([&venster, kanaal, fd] {
        // The steps up to the end of their line (or of the input): the tool keeps its end open
        // for the go-ahead after a pause.
        std::string bron;
        char buf[65536];
        ssize_t n;
        while (bron.find('\n') == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0)
            bron.append(buf, static_cast<size_t>(n));
        Json stappen = Json::parse(bron, nullptr, false);
        if (!stappen.is_array()) stappen = Json::array({{{"script", bron}}});
        for (const Json& stap : stappen) {
            if (stap.is_object() && stap.contains("pauze")) {
                // The tool looks at this process from outside meanwhile (its memory), and says
                // when to go on with one byte.
                std::string tekst = Json{{"waarde", ::getpid()}}.dump() + "\n";
                char verder = 0;
                {
                    std::lock_guard l(kanaal->slot);
                    if (!alles_doorgeven(fd, tekst)) break;
                }
                if (::read(fd, &verder, 1) != 1) break;
                continue;
            }
            auto w = stap_uitvoeren(venster, stap);
            Json antwoord = w ? Json{{"waarde", *w}} : Json{{"fout", w.error()}};
            std::string tekst = antwoord.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
            std::lock_guard l(kanaal->slot);
            if (!alles_doorgeven(kanaal->fd, tekst) || !w) break;  // a test that left has nobody to tell
        }
        std::lock_guard l(kanaal->slot);
        kanaal->dicht = true;
        ::close(kanaal->fd);
    }).detach();
}

}  // namespace vz
