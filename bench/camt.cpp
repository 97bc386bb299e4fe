// Speed of the CAMT import, against a peer run from the same program:
//   - bank_camt of one camt.052 report with 10 000 entries (about 5 MiB: Base64 decoded,
//     parsed and stored in a new database), against Debian's aqbanking-cli importing the same
//     file with its camt.052.001.02 profile (a process of its own per run; skipped when the
//     tool is missing). The goal: under 0.5 s and no slower than the peer.
//   - bank_camt of a 30 MiB report (about 60 000 entries): under 3 s, with the process's peak
//     resident memory, counted from just before the first run, under 8 times the file
//     (counter `geheugen_x_bestand`; it runs first, as the peak is the process's own and
//     later runs only show growth beyond it).
// The stored rows are removed after each run (outside the timing), so every run stores all.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bank/camt.h"
#include "kern/base64.h"
#include "overname/nieuw.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace vz;

namespace {

template <class T>
T zeker(Uitkomst<T> r) {
    if (!r) throw std::runtime_error(r.error());
    if constexpr (!std::is_void_v<T>) return std::move(*r);
}

// A camt.052.001.02 report of n entries in the shape banks send: party, account, agent,
// references and remittance per entry.
std::string rapport(int n) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.02\">"
        "<BkToCstmrAcctRpt><GrpHdr><MsgId>BENCH</MsgId><CreDtTm>2024-03-31T18:00:00</CreDtTm></GrpHdr><Rpt><Id>R-2024-1</Id>"
        "<CreDtTm>2024-03-31T18:00:00</CreDtTm><Acct><Id><IBAN>NL26VAYB8060476890</IBAN></Id><Ccy>EUR</Ccy></Acct>\n";
    for (int i = 1; i <= n; ++i) {
        const bool debet = i % 3 == 0;
        const std::string rol = debet ? "Cdtr" : "Dbtr";
        s += fmt::format(
            "<Ntry><NtryRef>NTRY{0:08}</NtryRef><Amt Ccy=\"EUR\">{1}.{2:02}</Amt><CdtDbtInd>{3}</CdtDbtInd><Sts>BOOK</Sts>"
            "<BookgDt><Dt>2024-{4:02}-{5:02}</Dt></BookgDt><ValDt><Dt>2024-{4:02}-{5:02}</Dt></ValDt>"
            "<AcctSvcrRef>SVC{0:010}</AcctSvcrRef>"
            "<NtryDtls><TxDtls>"
            "<RltdPties><{6}><Nm>Klant {7} B.V.</Nm></{6}><{6}Acct><Id><IBAN>NL{8:02}RABO0{9:09}</IBAN></Id></{6}Acct></RltdPties>"
            "<RltdAgts><{6}Agt><FinInstnId><BIC>RABONL2U</BIC></FinInstnId></{6}Agt></RltdAgts>"
            "<RmtInf><Ustrd>Factuur {0}</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n",
            i, 10 + i % 990, i % 100, debet ? "DBIT" : "CRDT", 1 + i % 12, 1 + i % 28, rol, i % 500, 10 + i % 89,
            i % 1000000);
    }
    s += "</Rpt></BkToCstmrAcctRpt></Document>\n";
    if (s.size() > CAMT_MAX_BESTAND) throw std::runtime_error(fmt::format("{} entries make {} bytes", n, s.size()));
    return s;
}

struct Omgeving {
    fs::path map;
    Db db;
    explicit Omgeving(const char* naam) : map(maak_map(naam)), db(openen(map)) {}
    ~Omgeving() {
        std::error_code ec;
        fs::remove_all(map, ec);
    }
    static fs::path maak_map(const char* naam) {
        std::string sjabloon = (fs::temp_directory_path() / fmt::format("vz-bench-{}-XXXXXX", naam)).string();
        return ::mkdtemp(sjabloon.data());
    }
    static Db openen(const fs::path& map) {
        const std::string pad = (map / "veldorix.sqlite").string();
        zeker(database_nieuw_maken(pad));
        return zeker(Db::openen(pad));
    }
};

long piek_kib() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

void importeren(benchmark::State& st, int posten) {
    Omgeving o("camt");
    const std::string bestand = rapport(posten);
    const Json args{{"bestanden", Json::array({Json{{"naam", "rapport.xml"}, {"data", base64_coderen(bestand)}}})}};
    const long voor = piek_kib();
    for (auto _ : st) {
        Json a = zeker(bank_camt(o.db, args));
        if (a["nieuw"] != posten) throw std::runtime_error("niet alles opgeslagen: " + a.dump());
        st.PauseTiming();
        zeker(o.db.exec("DELETE FROM banktransacties"));
        st.ResumeTiming();
    }
    st.counters["MiB"] = static_cast<double>(bestand.size()) / (1 << 20);
    st.counters["geheugen_x_bestand"] = static_cast<double>(piek_kib() - voor) * 1024 / static_cast<double>(bestand.size());
}

void CamtImport(benchmark::State& st) { importeren(st, static_cast<int>(st.range(0))); }

// The peer: aqbanking-cli reads the same report into a context file of its own.
void AqbankingImport(benchmark::State& st) {
    const char* cli = "/usr/bin/aqbanking-cli";
    if (::access(cli, X_OK) != 0) {
        st.SkipWithError("aqbanking-cli is not installed (Debian: aqbanking-tools)");
        return;
    }
    Omgeving o("aqbanking");
    const fs::path xml = o.map / "rapport.xml", ctx = o.map / "uit.ctx";
    std::ofstream(xml, std::ios::binary) << rapport(static_cast<int>(st.range(0)));
    const std::string cfg = (o.map / "aqcfg").string(), in = xml.string(), uit = ctx.string();
    for (auto _ : st) {
        const char* argv[] = {cli, "-D", cfg.c_str(), "import", "--importer=camt", "--profile=052_001_02",
                              "-f", in.c_str(), "-c", uit.c_str(), nullptr};
        posix_spawn_file_actions_t acties;
        posix_spawn_file_actions_init(&acties);
        posix_spawn_file_actions_addopen(&acties, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, cli, &acties, nullptr, const_cast<char**>(argv), environ) != 0)
            throw std::runtime_error("aqbanking-cli did not start");
        posix_spawn_file_actions_destroy(&acties);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            st.SkipWithError("aqbanking-cli did not read the report");
            return;
        }
        st.PauseTiming();
        fs::remove(ctx);
        st.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(CamtImport)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CamtImport)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AqbankingImport)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
