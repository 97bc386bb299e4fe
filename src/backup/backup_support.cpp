#include "backup/backup_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <atomic>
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
#include "kern/slot.h"
#include "kern/taal.h"
#include "mail/systeemmails.h"
#include "mail/versturen.h"
#include "mail/voorbereiden.h"
#include "platform/bestanden.h"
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
    auto tabellen = teksten_lezen(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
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
        if (!::mkdtemp(sjabloon.data())) return fout(systeemfout_tekst(errno));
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

// The checked copy of the open database at `werk`: only the VACUUM INTO holds the lock.
Uitkomst<void> kopie_schrijven(DatabaseStaat& staat, const fs::path& werk) {
    std::int64_t versie = 0;
    {
        auto slot = staat_vergrendelen(staat);
        if (!slot) return fout(slot.error());
        versie = structuurversie_lezen(staat.db);
        if (auto r = staat.db.uitvoeren("VACUUM INTO ?1", werk.string()); !r) return r;
    }
    // SQLite makes the file by the umask; the copy of the database is its user's alone.
    if (::chmod(werk.c_str(), 0600) != 0) return fout(systeemfout_tekst(errno));
    return backup_kopie_controleren(werk, versie);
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

// Pieces of the compacted copy packed apart, each a run of deflate blocks that ends on a byte
// (the last one the final block), so that the runs laid end to end are the entry's one
// deflate stream, as parallel gzip does it. Each piece starts from the 32 KiB before it as its
// dictionary, so the archive is hardly larger than one packed in one go; the piece size is
// fixed, so the same copy always gives the same bytes whatever the number of threads.
constexpr std::size_t STUK = std::size_t{4} << 20;
constexpr std::size_t VENSTER = std::size_t{32} << 10;

struct GepaktStuk {
    std::string bytes;
    std::uint32_t crc = 0;
    std::string fout;
};

void stuk_inpakken(std::string_view alles, std::size_t i, GepaktStuk& uit) {
    const std::size_t begin = i * STUK, n = std::min(STUK, alles.size() - begin);
    const bool laatste = begin + n == alles.size();
    const auto* data = reinterpret_cast<const Bytef*>(alles.data());
    uit.crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data + begin, static_cast<uInt>(n)));
    z_stream z{};
    // Level 6: level 1 runs faster but makes a mid-sized administration miss the mail's limit.
    if (int rc = deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); rc != Z_OK) {
        uit.fout = "zip: deflateInit2 " + std::to_string(rc);
        return;
    }
    const std::size_t vorig = std::min(begin, VENSTER);
    if (vorig) deflateSetDictionary(&z, data + begin - vorig, static_cast<uInt>(vorig));
    uit.bytes.resize(deflateBound(&z, static_cast<uLong>(n)) + 16);
    z.next_in = const_cast<Bytef*>(data + begin);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = reinterpret_cast<Bytef*>(uit.bytes.data());
    z.avail_out = static_cast<uInt>(uit.bytes.size());
    const int rc = deflate(&z, laatste ? Z_FINISH : Z_SYNC_FLUSH);
    // All input taken and room left over: the flush is complete (a full buffer might still hold
    // bytes back).
    if (rc != (laatste ? Z_STREAM_END : Z_OK) || z.avail_in != 0 || z.avail_out == 0)
        uit.fout = "zip: deflate " + std::to_string(rc);
    uit.bytes.resize(uit.bytes.size() - z.avail_out);
    deflateEnd(&z);
}

// The zip of `data` as the one entry `naam`: a zip as ZipSchrijver writes it (raw deflate,
// level 6, the same fixed header fields), packed on up to four threads. Packing is most of the
// time between the request and the mail; the state lock is not held.
Uitkomst<std::string> zip_van(std::string_view data, const std::string& naam) {
    const std::size_t stukken = std::max<std::size_t>(1, (data.size() + STUK - 1) / STUK);
    std::vector<GepaktStuk> gepakt(stukken);
    std::atomic<std::size_t> volgende{0};
    auto werker = [&] {
        for (std::size_t i; (i = volgende.fetch_add(1)) < stukken;) stuk_inpakken(data, i, gepakt[i]);
    };
    {
        const std::size_t draden = std::min<std::size_t>({4, stukken, std::max(1u, std::thread::hardware_concurrency())});
        std::vector<std::jthread> hulp;
        for (std::size_t d = 1; d < draden; ++d) hulp.emplace_back(werker);
        werker();
    }
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    std::uint64_t grootte = 0;
    for (std::size_t i = 0; i < stukken; ++i) {
        if (!gepakt[i].fout.empty()) return fout(gepakt[i].fout);
        const std::size_t n = std::min(STUK, data.size() - i * STUK);
        crc = static_cast<std::uint32_t>(crc32_combine(crc, gepakt[i].crc, static_cast<z_off_t>(n)));
        grootte += gepakt[i].bytes.size();
    }
    std::string zip = zipdetail::lokale_kop(naam, crc, grootte, data.size());
    zip.reserve(zip.size() + grootte + 2 * naam.size() + 128);
    for (auto& g : gepakt) {
        zip += g.bytes;
        std::string().swap(g.bytes);
    }
    const std::uint64_t cd_begin = zip.size();
    zip += zipdetail::centrale_kop(naam, crc, grootte, data.size(), 0);
    zip += zipdetail::eind(1, zip.size() - cd_begin, cd_begin);
    return zip;
}

std::string begintijd() {
    const std::time_t nu = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&nu, &t);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M", &t);
    return buf;
}

Uitkomst<Json> arm_support_sturen(Opdracht& op) {
    if (!op.args.is_object() || !op.args.contains("toestemming") || op.args["toestemming"] != true)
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
    if (auto r = kopie_schrijven(staat, werk); !r) return fout(r.error());
    if (auto r = stap("kopie"); !r) return fout(r.error());
    {
        auto kopie = Db::openen(werk.string());
        if (!kopie) return fout(kopie.error());
        if (auto r = schrobben(*kopie); !r) return fout(r.error());
        if (auto r = stap("schrobben"); !r) return fout(r.error());
        // Rebuilt into a file of its own, which holds only the live rows: no free page keeps an
        // old value, and the file is written once (VACUUM in place writes it twice).
        if (auto r = kopie->uitvoeren("VACUUM INTO ?1", compact.string()); !r) return fout(r.error());
        if (::chmod(compact.c_str(), 0600) != 0) return fout(systeemfout_tekst(errno));
        if (auto r = stap("comprimeren"); !r) return fout(r.error());
    }
    weg(werk);
    auto bestand = Gekoppeld::openen(compact);
    if (!bestand) return fout(bestand.error());
    const std::uint64_t grootte = bestand->inhoud().size();
    auto zip = zip_van(bestand->inhoud(), kopienaam);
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

void registreer_backup(ArmRegister& r) { r.exact("backup_support_sturen", arm_support_sturen); }

}  // namespace vz
