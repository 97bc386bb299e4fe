#include "backup/backup_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <thread>
#include <utility>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/slot.h"
#include "kern/taal.h"
#include "mail/systeemmails.h"
#include "mail/versturen.h"
#include "mail/voorbereiden.h"
#include "platform/bestanden.h"
#include "platform/schrijven.h"
#include "platform/tijdelijk.h"
#include "uitwissel/zip.h"
#include "vz/versie.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr Drietal GEEN_TOESTEMMING{"Zonder toestemming gaat er geen backup naar support.",
                                   "Without permission no backup is sent to support.",
                                   "Ohne Zustimmung wird keine Sicherung an den Support gesendet."};
// The scheme word of the stored hashes (which the table's check demands) without their four
// parts: no password ever matches it.
constexpr const char* WACHTWOORD_MARKER = "pbkdf2-sha256$llj542$egc-yftt-lashvll";

std::string ascii_klein(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool geheim(const std::string& tabel, const std::string& kolom) {
    const std::string k = ascii_klein(kolom);
    for (const char* g : {"token", "apikey", "password", "smtppassword", "wifiwachtwoord", "sleuteluitveldorix"})
        if (k == g) return true;
    return k == "sleutel" && ascii_klein(tabel) == "offerteakkoord";
}

// The secrets of the working copy, on its own connection.
Uitkomst<void> schrobben(Db& db) {
    // The working copy is thrown away on any failure, so it needs no sync to the disk.
    if (auto r = db.exec("PRAGMA journal_mode = DELETE; PRAGMA secure_delete = ON; PRAGMA synchronous = OFF;"); !r)
        return r;
    auto tabellen = tabellen_lezen(db);
    if (!tabellen) return fout(tabellen.error());
    bool gebruikers = false, kluis = false;
    for (const auto& t : *tabellen) {
        gebruikers = gebruikers || ascii_klein(t) == "gebruikers";
        kluis = kluis || ascii_klein(t) == "aantekeningbeveiliging";
        for (const auto& k : kolommen_van_tabel(db, t)) {
            if (!geheim(t, k)) continue;
            const std::string kol = sql_naam_quoten(k);
            if (auto r = db.exec("UPDATE " + sql_naam_quoten(t) + " SET " + kol + " = '' WHERE " + kol +
                                 " IS NOT NULL AND typeof(" + kol + ") IN ('text', 'blob') AND " + kol + " <> ''");
                !r)
                return r;
        }
    }
    if (gebruikers)
        if (auto r = db.uitvoeren("UPDATE gebruikers SET Wachtwoord = ?1", std::string(WACHTWOORD_MARKER)); !r) return r;
    if (kluis)
        if (auto r = db.exec("UPDATE aantekeningbeveiliging SET Zout = randomblob(length(Zout)), "
                             "Sleutel = randomblob(length(Sleutel)), HerstelZout = randomblob(length(HerstelZout)), "
                             "Herstel = randomblob(length(Herstel)) WHERE Sleutel IS NOT NULL");
            !r)
            return r;
    return gelukt();
}

// A fresh folder for one copy, removed with everything in it when the object goes.
class Werkmap {
public:
    static Uitkomst<Werkmap> maken() {
        auto prive = tijdelijke_productmap();
        if (!prive) return fout(prive.error());
        std::string sjabloon = (*prive / ("veldorix-zev-" + std::to_string(::getpid()) + "-XXXXXX")).string();
        // mkdtemp makes it 0700 and never reuses an existing name.
        if (int e = nieuwe_map_maken(sjabloon)) return fout(schrijf_systeemfout_tekst(e));
        return Werkmap(fs::path(sjabloon));
    }
    Werkmap(Werkmap&& o) noexcept : pad_(std::exchange(o.pad_, {})) {}
    Werkmap& operator=(Werkmap&&) = delete;
    ~Werkmap() {
        std::error_code ec;
        if (!pad_.empty()) fs::remove_all(pad_, ec);
    }
    const fs::path& pad() const { return pad_; }

private:
    explicit Werkmap(fs::path p) : pad_(std::move(p)) {}
    fs::path pad_;
};

// The copy of the open database at `werk`, and its structure version: only the VACUUM INTO
// holds the lock. The copy is thrown away on any failure, so it need not reach the disk: the
// connection's sync level, which VACUUM INTO takes for its target, is off for that statement
// and put back before the lock goes (the database's own commits keep their level).
Uitkomst<std::int64_t> kopie_schrijven(DatabaseStaat& staat, const fs::path& werk) {
    auto slot = staat_vergrendelen(staat);
    if (!slot) return fout(slot.error());
    const std::int64_t versie = structuurversie_lezen(staat.db);
    std::string terug;
    {
        auto niveau = staat.db.prepare("PRAGMA synchronous");
        if (!niveau) return fout(niveau.error());
        auto rij = niveau->stap();
        if (!rij) return fout(rij.error());
        if (!*rij) return fout(std::string("PRAGMA synchronous"));
        terug = "PRAGMA synchronous = " + std::to_string(niveau->geheel(0));
    }
    if (auto r = staat.db.exec("PRAGMA synchronous = OFF"); !r) return fout(r.error());
    Db::draad_opslagfout_wissen();
    auto r = staat.db.uitvoeren("VACUUM INTO ?1", werk.string());
    if (auto t = staat.db.exec(terug); !t) return fout(t.error());
    // A full or failing disk is told as such, in the user's language. It met the copy, not the
    // database, so the connection does not keep it (the dispatcher would tell it as a change
    // that was not saved).
    Db::draad_opslagfout_wissen();
    if (!r) return fout(schrijffout_reden(r.error()));
    slot->vrijgeven();
    // SQLite makes the file by the umask; the copy of the database is its user's alone.
    if (::chmod(werk.c_str(), 0600) != 0) return fout(systeemfout_tekst(errno));
    return versie;
}

// The compacted copy mapped into memory, read-only, for packing: no copy of the whole
// administration is made (it lies in the page cache already, just written). The file is in the
// copy's private folder, which nobody else changes while it is mapped.
class Gekoppeld {
public:
    static Uitkomst<Gekoppeld> openen(const fs::path& pad) {
        const int fd = ::open(pad.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fout(systeemfout_tekst(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int e = errno;
            ::close(fd);
            return fout(systeemfout_tekst(e));
        }
        Gekoppeld g;
        g.n_ = static_cast<std::size_t>(st.st_size);
        if (g.n_ > 0) {
            void* p = ::mmap(nullptr, g.n_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p == MAP_FAILED) {
                const int e = errno;
                ::close(fd);
                return fout(systeemfout_tekst(e));
            }
            g.p_ = p;
        }
        ::close(fd);
        return g;
    }
    Gekoppeld() = default;
    Gekoppeld(Gekoppeld&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
    Gekoppeld& operator=(Gekoppeld&& o) noexcept {
        if (this != &o) {
            vrijgeven();
            p_ = std::exchange(o.p_, nullptr);
            n_ = std::exchange(o.n_, 0);
        }
        return *this;
    }
    ~Gekoppeld() { vrijgeven(); }
    std::string_view inhoud() const { return p_ ? std::string_view(static_cast<const char*>(p_), n_) : std::string_view(); }

private:
    void vrijgeven() {
        if (p_) ::munmap(p_, n_);
        p_ = nullptr;
    }
    void* p_ = nullptr;
    std::size_t n_ = 0;
};

std::string begintijd() {
    const std::time_t nu = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&nu, &t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M", &t);
    return buf;
}

Uitkomst<Json> arm_support_sturen(Opdracht& op) {
    if (!op.waar("toestemming"))
        return fout(std::string(tekst(GEEN_TOESTEMMING)));
    const std::string stempel = begintijd();
    auto kopie = support_kopie_maken(op.staat, stempel);
    if (!kopie) return fout(kopie.error());
    const std::uint64_t grootte = kopie->zip.size();
    const std::string zipnaam = kopie->zipnaam;
    auto mail = op.vergrendeld([&](Db& db) {
        return supportmail_opbouwen(db, op.args, kopie->zipnaam, std::move(kopie->zip), kopie->grootte);
    });
    if (!mail) return fout(mail.error());
    if (auto a = mail_afleveren_en_loggen(op, *mail); !a) return fout(a.error());
    return Json{{"aan", adressen_samenvoegen(mail->aan)},
                {"bestand", zipnaam},
                {"grootte", grootte},
                {"antwoord", mail->afzender_email}};
}

}  // namespace

Uitkomst<SupportKopie> support_kopie_maken(DatabaseStaat& staat, const std::string& stempel, const SupportStap& na_stap) {
    const std::string kopienaam =
        fmt::format("{}.support-{}-{}.sqlite", database_stam(staat.pad), stempel, PROGRAMMA_VERSIE);
    auto stap = [&](std::string_view naam) -> Uitkomst<void> { return na_stap ? na_stap(naam) : gelukt(); };
    // The program's private temporary folder, not the shared one: the file holds the whole
    // administration until it is scrubbed.
    auto map = Werkmap::maken();
    if (!map) return fout(map.error());
    const fs::path werk = map->pad() / ("veldorix-zev-" + std::to_string(::getpid()) + "-" + kopienaam);
    const fs::path compact = map->pad() / kopienaam;
    // Files done with are removed beside the work that follows (unlinking 100 MB takes a
    // while); joined before the folder goes, so nothing outlives the call.
    std::vector<std::jthread> opruimen;
    auto weg = [&opruimen](const fs::path& pad) {
        opruimen.emplace_back([pad] {
            std::error_code ec;
            fs::remove(pad, ec);
        });
    };
    auto versie = kopie_schrijven(staat, werk);
    if (!versie) return fout(versie.error());
    if (auto r = stap("kopie"); !r) return fout(r.error());
    {
        auto kopie = Db::openen(werk.string());
        if (!kopie) return fout(kopie.error());
        if (auto r = schrobben(*kopie); !r) return fout(schrijffout_reden(r.error()));
        if (auto r = stap("schrobben"); !r) return fout(r.error());
        // The copy's check (its version, quick_check) reads it on a connection of its own
        // beside the compaction, which only reads it too; both end before anything goes on.
        Uitkomst<void> gecontroleerd = gelukt();
        {
            std::jthread controle([&] { gecontroleerd = backup_kopie_controleren(werk, *versie); });
            // Rebuilt into a file of its own, which holds only the live rows: no free page keeps
            // an old value, and the file is written once (VACUUM in place writes it twice).
            auto r = kopie->uitvoeren("VACUUM INTO ?1", compact.string());
            controle.join();
            if (!gecontroleerd) return fout(gecontroleerd.error());
            if (!r) return fout(schrijffout_reden(r.error()));
        }
        if (::chmod(compact.c_str(), 0600) != 0) return fout(systeemfout_tekst(errno));
        if (auto r = stap("comprimeren"); !r) return fout(r.error());
    }
    weg(werk);
    auto bestand = Gekoppeld::openen(compact);
    if (!bestand) return fout(bestand.error());
    const std::uint64_t grootte = bestand->inhoud().size();
    // Packing is most of the time between the request and the mail; the state lock is not held.
    const ZipItem ingang{kopienaam, bestand->inhoud()};
    auto zip = zip_schrijven({&ingang, 1});
    // Unmapped and removed beside the rest, on every road.
    opruimen.emplace_back([b = std::move(*bestand), compact]() mutable {
        b = Gekoppeld();
        std::error_code ec;
        fs::remove(compact, ec);
    });
    if (!zip) return fout(zip.error());
    if (auto r = stap("zip"); !r) return fout(r.error());
    std::string zipnaam = kopienaam.substr(0, kopienaam.size() - std::string_view(".sqlite").size()) + ".zip";
    return SupportKopie{std::move(zipnaam), std::vector<std::uint8_t>(zip->begin(), zip->end()), grootte};
}

void registreer_backup(ArmRegister& r) {
    // The copy is made and sent without the state lock; the mail is built and logged under it.
    r.opdracht({.naam = "backup_support_sturen",
                .args = {arg::vlag("toestemming"), arg::tekst_optie("antwoord"), arg::tekst_optie("bericht")},
                .slot = Slotvorm::fase,
                .fouten = {Foutsoort::buitendienst},
                .arm = arm_support_sturen});
}

}  // namespace vz
