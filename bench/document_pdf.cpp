// The direct command document_pdf of a one-page invoice, the save dialog answered by a
// stand-in zenity, with the PDF browser warm (goal: under 150 ms), beside, as the peer in
// the same process, html_naar_pdf of the same page alone: the difference is what the
// command adds (the routing, the document HTML, the dialog process and the history row).
// document_versturen of the same invoice (goal: at most 50 ms beyond the PDF and the
// delivery) against the same peer; its own mail server refuses the connection at once, so
// delivery costs nothing and what remains is the command: the PDF read back, the folder
// removed, preparation with the PDF as attachment and the log row.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <benchmark/benchmark.h>

#include "document/arms_document.h"
#include "document/direct_document.h"
#include "document/direct_documentmail.h"
#include "document/document_html.h"
#include "document/uitvoer_historie.h"
#include "mail/arms_mail.h"
#include "mail/instellingen.h"
#include "overname/nieuw.h"
#include "platform/pdf.h"
#include "platform/route.h"
#include "platform/staat.h"
#include "app/registratie.h"

namespace {
// The services as the program builds them.
const vz::Diensten& bench_diensten() {
    static const vz::Diensten d = vz::diensten_bouwen();
    return d;
}
}  // namespace

namespace {

namespace fs = std::filesystem;

struct Omgeving {
    fs::path map = fs::temp_directory_path() / ("vz-bench-document-pdf-" + std::to_string(::getpid()));
    vz::ArmRegister arms;
    vz::Diensten diensten;
    vz::DirectRegister direct;
    std::shared_ptr<vz::PlatformStaat> staat = std::make_shared<vz::PlatformStaat>();
    std::string html;

    Omgeving() {
        fs::remove_all(map);
        fs::create_directories(map / "bin");
        const std::string pad = (map / "f.sqlite").string();
        if (auto r = vz::database_nieuw_maken(pad); !r) throw std::runtime_error(r.error());
        auto db = vz::Db::openen(pad);
        if (!db) throw std::runtime_error(db.error());
        for (const char* sql :
             {"INSERT INTO company (CompanyID, CompanyName, VolledigeNaam, Adres, AdresExtra, Postcode, Woonplaats, "
              "Provincie, Land, LandID, BankRekening, BankTenaam, KvKnummer, BTWnr, Telefoon, Website, GSM, "
              "BankrekeningExtra, BankExtraTenaam, CompanyCardIdPrefix, IsVrijgesteldVanBTW) VALUES (1, 'Houtwerk', '', "
              "'Ambachtsweg 14', '', '3542 DK', 'Utrecht', '', 'Nederland', 146, 'NL91ABNA0417164300', '', '81234567', "
              "'NL862345678B01', '030 1234567', 'houtwerk.nl', '', '', '', '', 0)",
              "INSERT INTO klanten (KlantID, Bedrijfsnaam, VolledigeNaam) VALUES (1, 'Bakkerij', 'J. de Boer')",
              "INSERT INTO cards (CardsHandle, MasterID, CardType, KlantID, CompanyID, CardDatum, VervalDatum, FullCardID, "
              "TotaalBedragExclBTW, TotaalBedragInclBTW, IsShowValutaSymbol, IsShowValutaSymbolOpRegel, IsShowProductCode) "
              "VALUES (1, 1, 0, 1, 1, '2025-03-01', '2025-03-31', '2025-0001', 750, 907.5, 1, 1, 1)",
              "INSERT INTO cardlines (CardsHandle, SortOrder, Omschrijving, Hoeveelheid, EenheidsPrijsExclBTW, "
              "EenheidsBtwPercentage, BtwCode, TotaalPrijsExclBTW, TotaalPrijsInclBTW) VALUES "
              "(1, 1, 'Eiken tafel', 1, 750, 21, 1, 750, 907.5)"})
            if (auto u = db->exec(sql); !u) throw std::runtime_error(u.error());
        if (auto m = vz::mail_instellingen_lezen(*db); !m) throw std::runtime_error(m.error());
        if (auto u = db->exec("UPDATE email SET ProviderSelection = 1, SmtpHost = '127.0.0.1', SmtpPort = 1, "
                              "SmtpUser = '', EmailUseSSL = 0, AfzenderNaam = 'Houtwerk', "
                              "AfzenderEmailAdres = 'info@houtwerk.nl', IsUseCompanyAfzender = 0");
            !u)
            throw std::runtime_error(u.error());
        auto h = vz::document_html(*db, bench_diensten(), 1, std::nullopt, nullptr, std::nullopt, std::nullopt);
        if (!h) throw std::runtime_error(h.error());
        html = (*h)["html"].get<std::string>();
        vz::registreer_document(arms);
        vz::registreer_uitvoer(arms);
        vz::registreer_mail(arms);
        vz::registreer_direct_document(direct);
        vz::registreer_direct_documentmail(direct);
        staat->database.reset(new vz::DatabaseStaat{pad, std::move(*db), {}, nullptr, {}});
        staat->lokale_weg = [this](vz::DatabaseStaat& s, const vz::Aanroeper& a, std::string_view naam,
                                     const vz::Json& args) { return vz::opdracht_uitvoeren(arms, diensten, s, a, naam, args); };
        std::ofstream(map / "bin" / "zenity") << "#!/bin/sh\necho '" << (map / "f.pdf").string() << "'\n";
        std::ofstream(map / "bin" / "xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(map / "bin" / "zenity", fs::perms::owner_all);
        fs::permissions(map / "bin" / "xdg-open", fs::perms::owner_all);
        ::setenv("PATH", ((map / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~Omgeving() {
        staat->lokale_weg = nullptr;
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    vz::Uitkomst<vz::Json> commando(const std::string& naam, const vz::Json& args) {
        std::promise<vz::Uitkomst<vz::Json>> p;
        auto f = p.get_future();
        direct.uitvoeren(naam, args, staat, nullptr, [&p](vz::Uitkomst<vz::Json> a) { p.set_value(std::move(a)); });
        return f.get();
    }
    vz::Uitkomst<vz::Json> document_pdf() { return commando("document_pdf", vz::Json{{"cardsHandle", 1}}); }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_DocumentPdfOpdracht(benchmark::State& st) {
    auto& o = omgeving();
    if (auto warm = vz::html_naar_pdf_bytes(o.html); !warm) return st.SkipWithError(warm.error().c_str());
    for (auto _ : st) {
        auto r = o.document_pdf();
        if (!r || !r->is_string()) return st.SkipWithError(r ? "cancelled" : r.error().c_str());
    }
}
BENCHMARK(BM_DocumentPdfOpdracht)->Unit(benchmark::kMillisecond);

void BM_DocumentVersturen(benchmark::State& st) {
    auto& o = omgeving();
    if (auto warm = vz::html_naar_pdf_bytes(o.html); !warm) return st.SkipWithError(warm.error().c_str());
    const vz::Json args{{"cardsHandle", 1}, {"aan", "klant@bakkerij.nl"}, {"onderwerp", "Factuur"}, {"tekst", "Bijgaand"}};
    for (auto _ : st) {
        auto r = o.commando("document_versturen", args);
        // The refused connection is the expected answer; anything else stopped earlier.
        if (r || r.error().find("127.0.0.1") == std::string::npos)
            return st.SkipWithError(r ? "sent" : r.error().c_str());
    }
}
BENCHMARK(BM_DocumentVersturen)->Unit(benchmark::kMillisecond);

void BM_AlleenHtmlNaarPdf(benchmark::State& st) {
    auto& o = omgeving();
    const std::string doel = (o.map / "g.pdf").string();
    if (auto warm = vz::html_naar_pdf_bytes(o.html); !warm) return st.SkipWithError(warm.error().c_str());
    for (auto _ : st) {
        auto r = vz::html_naar_pdf(o.html, doel);
        if (!r) return st.SkipWithError(r.error().c_str());
    }
}
BENCHMARK(BM_AlleenHtmlNaarPdf)->Unit(benchmark::kMillisecond);

}  // namespace
