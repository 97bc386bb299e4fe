#include "backup/backup_support.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>

#include "backup/backup_instellingen.h"
#include "backup/backup_maken.h"
#include "db/hulp.h"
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

// Steps 3 to 10 on the working file.
Uitkomst<void> schrobben(const fs::path& werk) {
    auto kopie = Db::openen(werk.string());
    if (!kopie) return fout(kopie.error());
    Db& db = *kopie;
    if (auto r = db.exec("PRAGMA journal_mode = DELETE; PRAGMA secure_delete = ON;"); !r) return r;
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
    return db.exec("VACUUM");
}

Uitkomst<SupportKopie> kopie_van(Db& db, const std::string& kopienaam, const fs::path& werk) {
    std::error_code ec;
    fs::remove(werk, ec);
    if (auto r = terugzetten_uitvoeren(db, werk); !r) return fout(r.error());
    if (auto r = schrobben(werk); !r) return fout(r.error());
    std::string bytes;
    {
        errno = 0;
        std::ifstream in(werk, std::ios::binary);
        if (!in) return fout(systeemfout_tekst(errno ? errno : ENOENT));
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return fout(systeemfout_tekst(errno ? errno : EIO));
    }
    const ZipItem item{kopienaam, bytes};
    auto zip = zip_schrijven(std::span<const ZipItem>(&item, 1));
    if (!zip) return fout(zip.error());
    std::string zipnaam = kopienaam.substr(0, kopienaam.size() - std::string_view(".sqlite").size()) + ".zip";
    return SupportKopie{std::move(zipnaam), std::vector<std::uint8_t>(zip->begin(), zip->end()), bytes.size()};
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
    auto kopie = op.vergrendeld([&](Db& db) { return support_kopie_maken(db, op.staat.pad, stempel); });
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

Uitkomst<SupportKopie> support_kopie_maken(Db& db, const std::string& databasepad, const std::string& stempel) {
    const std::string kopienaam =
        fmt::format("{}.support-{}-{}.sqlite", database_stam(databasepad), stempel, PROGRAMMA_VERSIE);
    // The program's private temporary folder, not the shared one: the file holds the whole
    // administration until it is scrubbed.
    auto map = tijdelijke_productmap();
    if (!map) return fout(map.error());
    const fs::path werk = *map / ("veldorix-zev-" + std::to_string(::getpid()) + "-" + kopienaam);
    auto uit = kopie_van(db, kopienaam, werk);
    std::error_code ec;
    fs::remove(werk, ec);
    return uit;
}

void registreer_backup(ArmRegister& r) { r.exact("backup_support_sturen", arm_support_sturen); }

}  // namespace vz
