// The general-document commands as the page calls them: the opdracht along the routing,
// the file written privately, and handed to the desktop.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "db/staat.h"
#include "tools/afwachten.h"
#include "kern/dispatcher.h"
#include "mail/arms_mail.h"
#include "mail/direct_mail.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "testdb.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// Remembers an environment variable when constructed and puts it back when destroyed. It never
// sets the variable itself; the DirectFrame constructor does that.
class Omgeving {
public:
    explicit Omgeving(const char* naam) : naam_(naam) {
        // The value is copied, because a later setenv may invalidate the pointer that getenv gave.
        if (const char* v = std::getenv(naam)) oud_ = v;
    }
    ~Omgeving() {
        if (oud_) ::setenv(naam_, oud_->c_str(), 1);
        else ::unsetenv(naam_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the string literals used
    // here do.
    const char* naam_;
    // Empty means the variable did not exist, which differs from one that was set to an empty
    // text: the first is unset again, the second is set back to empty.
    std::optional<std::string> oud_;
};

struct DirectFrame {
    test::TestDb t;
    ArmRegister arms;
    Diensten diensten;
    std::shared_ptr<PlatformStaat> staat = std::make_shared<PlatformStaat>();
    fs::path map;
    // As members these read the old values before the constructor body changes the variables, and
    // they restore them after the destructor body has run.
    Omgeving pad{"PATH"}, downloads{"XDG_DOWNLOAD_DIR"}, runtime{"XDG_RUNTIME_DIR"};
    DirectRegister direct;

    DirectFrame() {
        // The process id keeps test programs that run side by side out of each other's folder;
        // remove_all clears what an earlier process with the same id may have left.
        map = fs::temp_directory_path() / ("vz-mail-direct-" + std::to_string(::getpid()));
        fs::remove_all(map);
        fs::create_directories(map / "bin");
        fs::create_directories(map / "run");
        // The XDG specification wants the runtime folder open to its owner alone, so the mode is
        // replaced rather than left to the umask.
        fs::permissions(map / "run", fs::perms::owner_all, fs::perm_options::replace);
        // A stand-in xdg-open records its arguments, one per line.
        std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '"
                                                << (map / "xdg-open.log").string() << "'\n";
        // This dbus-send always fails. It is found before the system's own, because bin comes
        // first in PATH.
        std::ofstream(map / "bin" / "dbus-send") << "#!/bin/sh\nexit 1\n";
        fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
        fs::permissions(map / "bin" / "dbus-send", fs::perms::owner_all);
        ::setenv("PATH", ((map / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        ::setenv("XDG_DOWNLOAD_DIR", (map / "Downloads").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (map / "run").c_str(), 1);

        registreer_mail(arms);
        registreer_direct_mail(direct);
        staat->aanroeper = Aanroeper{"0123456789abcdef", "PC1"};
        // The connection moves into the shared state, so from here on tests reach the database
        // through staat->database and not through t.db.
        staat->database.reset(new DatabaseStaat{t.pad.string(), std::move(t.db), {}, nullptr, {}});
        staat->lokale_weg = [this](DatabaseStaat& s, const Aanroeper& wie, std::string_view naam, const Json& args) {
            return opdracht_uitvoeren(arms, diensten, s, wie, naam, args);
        };
    }
    ~DirectFrame() {
        // The function captures this, while staat is a shared pointer that others may still hold;
        // clearing it keeps them from calling into a destroyed frame.
        staat->lokale_weg = nullptr;
        // The connection goes back to t, so that TestDb is whole again when its own destructor
        // runs.
        t.db = std::move(staat->database->db);
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program inside a destructor.
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    // Runs a command directly, without the routing, and turns an error into a JSON string so that
    // both outcomes can be compared with one value.
    Json opdracht(std::string_view naam, const Json& args) {
        auto r = opdracht_uitvoeren(arms, diensten, *staat->database, staat->aanroeper, naam, args);
        return r ? *r : Json(r.error());
    }
    Uitkomst<Json> invoke(const std::string& naam, const Json& args) {
        // The callback shares ownership of the promise, so an answer that comes after the wait of
        // twenty seconds below still finds it alive.
        auto beloofd = std::make_shared<std::promise<Uitkomst<Json>>>();
        auto antwoord = beloofd->get_future();
        EXPECT_TRUE(direct.uitvoeren(naam, args, staat, nullptr,
                                     [beloofd](Uitkomst<Json> a) { beloofd->set_value(std::move(a)); }));
        if (antwoord.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return fout("geen antwoord");
        return antwoord.get();
    }
    // Reads the log again until it holds something, since the desktop opener may still be running
    // when the command has answered.
    std::string xdg_log() {
        std::string s;
        vz::test::afwachten([&] {
            std::ifstream in(map / "xdg-open.log");
            s.assign(std::istreambuf_iterator<char>(in), {});
            return !s.empty();
        });
        return s;
    }
};

unsigned modus(const std::string& pad) {
    // Zeroed first, so a failed stat gives mode 0 rather than a stray value.
    struct stat st {};
    EXPECT_EQ(::stat(pad.c_str(), &st), 0) << pad;
    return st.st_mode & 0777;
}

TEST(AlgemeenDocumentDirect, BewarenTweemaalGeeftVrijeNamen) {
    DirectFrame f;
    auto toe = f.opdracht("algemeen_document_toevoegen", {{"naam", "voorwaarden.pdf"}, {"data", "JVBERi0="}});
    ASSERT_TRUE(toe.is_object()) << toe.dump();
    const Json args{{"id", toe["id"]}, {"taal", "en"}};
    auto een = f.invoke("algemeen_document_bewaar", args);
    auto twee = f.invoke("algemeen_document_bewaar", args);
    ASSERT_TRUE(een) << een.error();
    ASSERT_TRUE(twee) << twee.error();
    EXPECT_EQ(*een, (f.map / "Downloads" / "voorwaarden.pdf").string());
    // The second save never overwrites the first: a number goes before the extension.
    EXPECT_EQ(*twee, (f.map / "Downloads" / "voorwaarden (1).pdf").string());
    EXPECT_EQ(modus(*een), 0600u);
    std::ifstream in(een->get<std::string>());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "%PDF-");

    auto weg = f.invoke("algemeen_document_bewaar", {{"id", 999}, {"taal", "en"}});
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "This general document no longer exists.");
}

TEST(AlgemeenDocumentDirect, OpenenInDeTijdelijkeMap) {
    DirectFrame f;
    auto toe = f.opdracht("algemeen_document_toevoegen", {{"naam", "prijs lijst.pdf"}, {"data", "JVBERi0="}});
    ASSERT_TRUE(toe.is_object()) << toe.dump();
    const std::int64_t id = toe["id"];
    auto a = f.invoke("algemeen_document_open", {{"id", id}});
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(*a, nullptr);
    const auto verwacht = f.map / "run" / "VELDORIX-ZEV" / "algemeen" / std::to_string(id) / "prijs lijst.pdf";
    EXPECT_EQ(f.xdg_log(), verwacht.string() + "\n");  // one argument, blank and all
    EXPECT_EQ(modus(verwacht.string()), 0600u);

    // Here the same id twice counts twice, unlike in algemene_documenten_bijlagen.
    auto alle = algemene_documenten_ophalen(*f.staat, {id, id});
    ASSERT_TRUE(alle) << alle.error();
    EXPECT_EQ(alle->size(), 2u);
}

TEST(MailArms, ArgumentenEnAntwoorden) {
    DirectFrame f;
    const struct {
        const char* naam;
        Json args;
        Json antwoord;
    } gevallen[] = {
        {"algemeen_document", Json::object(), "id ontbreekt"},
        {"algemeen_document", {{"id", "1"}}, "id ontbreekt"},
        {"algemeen_document_wissen", Json::array(), "id ontbreekt"},
        {"algemeen_document_toevoegen", {{"naam", "a.pdf"}}, "data ontbreekt"},
        {"algemeen_document_omschrijving", {{"id", 1}}, "omschrijving ontbreekt"},
        {"algemeen_document_toevoegen", {{"naam", "a.pdf"}, {"data", "YQ=="}, {"omschrijving", 5}},
         {{"id", 1}, {"naam", "a.pdf"}, {"vervangen", false}}},
        {"algemene_documenten_standaard", {{"aan", "true"}}, nullptr},
        {"algemeen_document_wissen", {{"id", 1}}, {{"gewist", 1}}},
    };
    // The cases share one database and their order matters: the sixth adds document 1 and the last
    // deletes it. That sixth case also shows that a description which is no text is ignored. An
    // answer of null in the table means that only the default switch is checked, where the text
    // "true" does not count as the boolean.
    for (const auto& g : gevallen) {
        auto a = f.opdracht(g.naam, g.args);
        if (g.antwoord.is_null()) {
            EXPECT_EQ(a["standaard"], false) << g.naam;
        } else {
            EXPECT_EQ(a, g.antwoord) << g.naam << " " << g.args.dump();
        }
    }
    // The settings carry the general documents; a handle that is no integer counts as none.
    f.opdracht("algemeen_document_toevoegen", {{"naam", "b.pdf"}, {"data", "Yg=="}});
    auto m = f.opdracht("mail_instellingen", {{"cardsHandle", "41"}});
    ASSERT_TRUE(m.is_object()) << m.dump();
    // Only b.pdf is left, as the loop deleted a.pdf again.
    EXPECT_EQ(m["algemeen"]["documenten"].size(), 1u);
    EXPECT_EQ(m["algemeen"]["standaard"], false);
    auto l = f.opdracht("emaillog", {{"van", 20240101}});
    EXPECT_EQ(l["rijen"], Json::array());
}

}  // namespace
}  // namespace vz
