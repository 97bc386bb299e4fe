// The e-mail log over 100 000 rows (goal: under 300 ms) and the mail settings asked before
// every document preview (goal: under 10 ms). The peer of the log is one plain query that
// reads the newest 5001 rows by key without the moment or the join: the floor of any list.
// What a mail with a 5 MB PDF holds the state lock for, preparation and the log row
// together (goal: under 20 ms); its peer is decoding the attachment's Base64 alone, which
// preparation cannot do without.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "db/db.h"
#include "mail/instellingen.h"
#include "mail/logboek.h"
#include "mail/voorbereiden.h"
#include "kern/base64.h"
#include "hulp.h"

namespace {

using namespace vz;
namespace fs = std::filesystem;

struct Omgeving : bench_hulp::NieuweDatabase {
    Omgeving() : NieuweDatabase("mail") {
        // 100 000 log rows over three years.
        auto r = db.exec(
            "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO emaillog (EventDate, LoginUserID, Soort, Provider, Status, EmailTO, EmailBCC, Afzender, "
            "Onderwerp, Document, Klant, AantalBijlagen, Foutmelding) SELECT 45000 + i / 91.0, 0, 1, 5, i % 17 != 0, "
            "'klant' || i || '@voorbeeld.nl', '', 'info@x.nl', 'Factuur ' || i, 'F' || i, 'Klant ' || i, 1, "
            "CASE WHEN i % 17 = 0 THEN '550 mailbox vol' ELSE '' END FROM n; COMMIT; ANALYZE;");
        if (!r) throw std::runtime_error(r.error());
    }
};

Omgeving& omgeving() {
    static Omgeving o;
    return o;
}

void BM_Emaillog(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = emaillog(o.db, Json::object());
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Emaillog)->Unit(benchmark::kMillisecond);

void BM_EmaillogPeer(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto s = o.db.prepare("SELECT UniquePK, EventDate, Status, Soort, Provider, EmailTO, EmailBCC, Afzender, "
                               "Onderwerp, Document, Klant, AantalBijlagen, Foutmelding FROM emaillog "
                               "ORDER BY UniquePK DESC LIMIT 5001");
        Json rijen = Json::array();
        while (*s->stap()) rijen.push_back({s->geheel(0), s->getal(1), s->tekst(5), s->tekst(8), s->tekst(12)});
        benchmark::DoNotOptimize(rijen);
    }
}
BENCHMARK(BM_EmaillogPeer)->Unit(benchmark::kMillisecond);

void BM_MailInstellingen(benchmark::State& st) {
    auto& o = omgeving();
    for (auto _ : st) {
        auto r = mail_instellingen(o.db, *smtp_wachtwoord_voorlezen(o.db, Sleutelbos{SleutelbosSoort::bestand}), 1);
        if (!r) st.SkipWithError(r.error().c_str());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MailInstellingen)->Unit(benchmark::kMillisecond);

const std::string& pdf_base64() {
    static const std::string b = [] {
        std::string pdf(5u << 20, '\0');
        for (std::size_t i = 0; i < pdf.size(); ++i) pdf[i] = static_cast<char>((i * 2654435761u) >> 13);
        return base64_coderen(std::string_view(pdf));
    }();
    return b;
}

void BM_VoorbereidenEnLoggen(benchmark::State& st) {
    auto& o = omgeving();
    if (!mail_instellingen_lezen(o.db) || !o.db.exec("UPDATE email SET ProviderSelection = 5, SmtpHost = ''"))
        st.SkipWithError("instellingen");
    const Json args{{"cardsHandle", 1},          {"aan", "klant@voorbeeld.nl"}, {"onderwerp", "Factuur 1"},
                    {"tekst", "<p>Bijgaand</p>"}, {"bijlageNaam", "factuur.pdf"}, {"bijlage", pdf_base64()},
                    {"algemeen", Json::array()}};
    for (auto _ : st) {
        auto m = mail_voorbereiden(o.db, *smtp_wachtwoord_voorlezen(o.db, Sleutelbos{SleutelbosSoort::bestand}), args, false);
        if (!m) st.SkipWithError(m.error().c_str());
        else emaillog_schrijven(o.db, *m, std::nullopt, "bench");
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_VoorbereidenEnLoggen)->Unit(benchmark::kMillisecond);

void BM_VoorbereidenPeer(benchmark::State& st) {
    for (auto _ : st) {
        auto b = base64_decoderen(pdf_base64());
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_VoorbereidenPeer)->Unit(benchmark::kMillisecond);

}  // namespace
