// A private cupsd on 127.0.0.1 for the printing tests: configuration, spool and state in a
// temporary folder, queues that write what they receive to a file (raw queues, so the file is
// the document as sent), CUPS_SERVER pointed at it while the object lives.
#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vz::test {

struct Wachtrij {
    std::string naam;
    bool standaard = false;
    bool gestopt = false;  // keeps its jobs pending, so MaxJobsPerPrinter refuses the third
};

struct PrivateCups {
    std::filesystem::path map;
    pid_t pid = -1;
    int poort = 0;
    bool klaar = false;

    static int vrije_poort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t l = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
        ::close(s);
        return ntohs(a.sin_port);
    }

    explicit PrivateCups(const std::vector<Wachtrij>& rijen) {
        namespace fs = std::filesystem;
        map = fs::temp_directory_path() / ("vz-cups-" + std::to_string(::getpid()));
        fs::remove_all(map);
        for (auto d : {"spool", "cache", "state", "log", "tmp", "uit"}) fs::create_directories(map / d);
        fs::permissions(map / "uit", fs::perms::all);
        poort = vrije_poort();
        std::ofstream(map / "cupsd.conf") << "Listen 127.0.0.1:" << poort
                                          << "\nBrowsing No\nLogLevel warn\nPreserveJobFiles Yes\nMaxJobsPerPrinter 2\nWebInterface No\n"
                                             "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
        std::ofstream(map / "cups-files.conf")
            << "ServerRoot " << map.string() << "\nRequestRoot " << (map / "spool").string() << "\nCacheDir "
            << (map / "cache").string() << "\nStateDir " << (map / "state").string() << "\nTempDir "
            << (map / "tmp").string() << "\nErrorLog " << (map / "log/error_log").string() << "\nAccessLog "
            << (map / "log/access_log").string() << "\nPageLog " << (map / "log/page_log").string()
            << "\nFileDevice Yes\n";
        std::ofstream p(map / "printers.conf");
        for (const auto& r : rijen) {
            const char* soort = r.standaard ? "DefaultPrinter" : "Printer";
            p << "<" << soort << " " << r.naam << ">\nDeviceURI file://" << (map / "uit" / r.naam).string()
              << "\nState " << (r.gestopt ? "Stopped" : "Idle") << "\nAccepting Yes\n</" << soort << ">\n";
        }
        p.close();
        ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(poort)).c_str(), 1);
        ::setenv("HOME", map.c_str(), 1);  // no lpoptions of the user running the tests
        cupsSetServer(nullptr);             // this thread may have asked an earlier server
        pid = ::fork();
        if (pid == 0) {
            const std::string c = (map / "cupsd.conf").string(), s = (map / "cups-files.conf").string();
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100 && !klaar; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(poort));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            klaar = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(s);
        }
    }
    ~PrivateCups() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        ::unsetenv("CUPS_SERVER");
        std::error_code ec;
        std::filesystem::remove_all(map, ec);
    }

    // Jobs the queue received, finished or not.
    int banen(const std::string& naam) const {
        cups_job_t* jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, naam.c_str(), 0, CUPS_WHICHJOBS_ALL);
        cupsFreeJobs(n, jobs);
        return n < 0 ? 0 : n;
    }
    // The id of the queue's newest job (0: none).
    int nieuwste(const std::string& naam) const {
        cups_job_t* jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, naam.c_str(), 0, CUPS_WHICHJOBS_ALL);
        int id = 0;
        for (int i = 0; i < n; ++i) id = std::max(id, jobs[i].id);
        cupsFreeJobs(n, jobs);
        return id;
    }
    // One attribute of the queue's newest job as the scheduler keeps it, in IPP's text form
    // ("" when the job does not have it).
    std::string jobattribuut(const std::string& naam, const char* attribuut) const {
        ipp_t* vraag = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const std::string uri = "ipp://localhost/printers/" + naam;
        ippAddString(vraag, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ippAddInteger(vraag, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nieuwste(naam));
        ippAddString(vraag, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t* antwoord = cupsDoRequest(CUPS_HTTP_DEFAULT, vraag, "/");
        std::string uit;
        if (ipp_attribute_t* a = antwoord ? ippFindAttribute(antwoord, attribuut, IPP_TAG_ZERO) : nullptr) {
            char buf[512];
            ippAttributeString(a, buf, sizeof buf);
            uit = buf;
        }
        ippDelete(antwoord);
        return uit;
    }
    // The document of the queue's newest job as CUPS received it (job files are kept).
    std::filesystem::path ontvangen(const std::string& naam) const {
        const int id = nieuwste(naam);
        char bestand[32];
        std::snprintf(bestand, sizeof bestand, "d%05d-001", id);
        return map / "spool" / bestand;
    }
};

}  // namespace vz::test
