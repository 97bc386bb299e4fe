// The document arms on a test database, reached through the routing as the program does,
// with the direct commands of the document window registered, a stand-in bin folder first
// on PATH (zenity, a recording xdg-open) and a display set. The database file is handed to
// the state once the documents are in; the history is read back from the same connection.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "document/arms_document.h"
#include "document/direct_document.h"
#include "document/uitvoer_historie.h"
#include "documentdata.h"
#include "platform/direct.h"
#include "platform/route.h"
#include "platform/staat.h"

namespace vz::test {

// Keeps every event the commands send, in order.
struct Gebeurtenissen : Toepassing {
    std::mutex slot;
    std::vector<std::pair<std::string, Json>> lijst;
    void gebeurtenis_sturen(const std::string& naam, const Json& inhoud) override {
        std::lock_guard l(slot);
        lijst.emplace_back(naam, inhoud);
    }
    void herstarten() override {}
    void titel_zetten(const std::string&) override {}
    std::vector<Json> van(const std::string& naam) {
        std::lock_guard l(slot);
        std::vector<Json> uit;
        for (const auto& [n, j] : lijst)
            if (n == naam) uit.push_back(j);
        return uit;
    }
};

struct DirectOmgeving {
    Documenten d;
    ArmRegister arms;
    Diensten diensten;
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    DirectRegister direct{diensten};
    Gebeurtenissen app;
    std::filesystem::path bin = std::filesystem::temp_directory_path() / ("vz-bin-" + std::to_string(::getpid()));
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";

    explicit DirectOmgeving(const std::function<void(Documenten&)>& vullen) {
        vullen(d);
        registreer_document(arms);
        registreer_uitvoer(arms);
        registreer_direct_document(direct);
        staat->aanroeper = Aanroeper{"s1", "Tester"};
        staat->database.reset(new DatabaseStaat{d.pad.string(), std::move(d.db), {}, nullptr, {}});
        staat->lokale_weg = [this](DatabaseStaat& s, const Aanroeper& a, std::string_view naam, const Json& args) {
            return opdracht_uitvoeren(arms, diensten, s, a, naam, args);
        };
        std::filesystem::create_directories(bin);
        maak("xdg-open", "printf '%s\\n' \"$@\" >> '" + (bin / "xdg.log").string() + "'\n");
        ::setenv("PATH", (bin.string() + ":" + oud_pad).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~DirectOmgeving() {
        staat->lokale_weg = nullptr;
        ::setenv("PATH", oud_pad.c_str(), 1);
        map_opruimen(bin);  // the PDF browser may still be leaving its profile in here
    }
    void maak(const std::string& naam, const std::string& inhoud) {
        std::ofstream(bin / naam) << "#!/bin/sh\n" << inhoud;
        std::filesystem::permissions(bin / naam, std::filesystem::perms::owner_all);
    }
    Db& db() { return staat->database->db; }
    // Sends the invoke without waiting for its answer.
    std::future<Uitkomst<Json>> starten(const std::string& naam, const Json& args) {
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto toekomst = beloofd->get_future();
        EXPECT_TRUE(direct.uitvoeren(naam, args, staat, &app,
                                     [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
        return toekomst;
    }
    Uitkomst<Json> invoke(const std::string& naam, const Json& args) {
        auto toekomst = starten(naam, args);
        if (toekomst.wait_for(std::chrono::seconds(120)) != std::future_status::ready) return fout("(geen antwoord)");
        return toekomst.get();
    }
    // The history of one document: "category:description" per row, joined by "|".
    std::string historie(std::int64_t handle) {
        auto s = db().prepare(
            "SELECT IFNULL(group_concat(Category || ':' || Omschrijving, '|'), '') FROM "
            "(SELECT * FROM cardactionlog WHERE CardsHandle = ?1 ORDER BY UniquePK)");
        if (!s) return "<fout>";
        s->bind(1, handle);
        if (!s->stap()) return "<fout>";
        return s->tekst(0);
    }
};

}  // namespace vz::test
