// The main computer's certificate and its start: files, key in the credential store,
// what OpenSSL's own tool reads in them, and a port another program holds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <fcntl.h>

#include <cstdio>
#include <set>

#include <fmt/format.h>

#include "hoofd_hulp.h"
#include "netns.h"
#include "netwerk/certificaat.h"
#include "netwerk/ontdekking.h"
#include "tools/afwachten.h"

namespace vz {
namespace {

using namespace vz::test;

std::string uitvoer(const std::string& opdracht) { return test::uitvoer(opdracht + " 2>&1"); }

std::string sleutel_in_bos(const Sleutelbos& bos) {
    return sleutelbos_lezen(bos, "VELDORIX ZEV hoofdcomputer").value().value_or("");
}

TEST(HoofdCertificaat, NieuweMapKrijgtBestandenEnSleutelInDeSleutelbos) {
    PriveSleutelbos bos;
    const fs::path map = nieuwe_map("cert") / "nog" / "niet";
    auto c = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(lees_bestand(map / "hoofd-cert.pem"), c->pem);
    EXPECT_EQ(lees_bestand(map / "hoofd-cert.der"), c->der);
    EXPECT_FALSE(fs::exists(map / "hoofd-key.pem"));
    EXPECT_EQ(sleutel_in_bos(bos.bos), c->sleutel_pem);
    EXPECT_TRUE(c->sleutel_pem.starts_with("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(c->fp, sha256(lees_bestand(map / "hoofd-cert.der")));

    // OpenSSL's own tool reads curve, signature, name and dates.
    const std::string pem = (map / "hoofd-cert.pem").string(), der = (map / "hoofd-cert.der").string();
    const std::string tekst = uitvoer("openssl x509 -in '" + pem + "' -noout -text");
    EXPECT_NE(tekst.find("ASN1 OID: prime256v1"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("Signature Algorithm: ecdsa-with-SHA256"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("DNS:veldorix-hoofdcomputer"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("Not Before: Jan  1 00:00:00 1975 GMT"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("Not After : Jan  1 00:00:00 4096 GMT"), std::string::npos) << tekst;
    // The DER file is the PEM certificate, and its SHA-256 is the fingerprint.
    EXPECT_EQ(uitvoer("openssl x509 -in '" + pem + "' -outform der | sha256sum").substr(0, 64),
              hex_kleine_letters(c->fp));
    EXPECT_EQ(uitvoer("openssl x509 -inform der -in '" + der + "' -noout -fingerprint -sha256"),
              "sha256 Fingerprint=" + [&] {
                  std::string s;
                  for (auto b : c->fp) s += fmt::format("{}{:02X}", s.empty() ? "" : ":", b);
                  return s;
              }() + "\n");
    fs::remove_all(map.parent_path().parent_path());
}

TEST(HoofdCertificaat, BlijftOfWordtNieuwNaarWatErLigt) {
    PriveSleutelbos bos;
    const fs::path map = nieuwe_map("cert");
    auto eerste = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(eerste) << eerste.error();

    // A second start keeps everything.
    auto tweede = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(tweede);
    EXPECT_EQ(tweede->fp, eerste->fp);

    // A key left in "hoofd-key.pem" by an older folder moves into the store; same fingerprint.
    const std::string sleutel = sleutel_in_bos(bos.bos);
    ASSERT_TRUE(sleutelbos_wissen(bos.bos, "VELDORIX ZEV hoofdcomputer"));
    std::ofstream(map / "hoofd-key.pem") << sleutel;
    auto derde = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(derde);
    EXPECT_EQ(derde->fp, eerste->fp);
    EXPECT_FALSE(fs::exists(map / "hoofd-key.pem"));
    EXPECT_EQ(sleutel_in_bos(bos.bos), sleutel);

    // Without the key in the store a new certificate is made.
    ASSERT_TRUE(sleutelbos_wissen(bos.bos, "VELDORIX ZEV hoofdcomputer"));
    auto vierde = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(vierde);
    EXPECT_NE(vierde->fp, eerste->fp);
    EXPECT_EQ(sleutel_in_bos(bos.bos), vierde->sleutel_pem);

    // A key of another certificate: would fail every start at the port, so it counts as
    // unreadable and both are made again.
    auto ander = certificaat_maken();
    ASSERT_TRUE(ander);
    ASSERT_TRUE(sleutelbos_bewaren(bos.bos, "VELDORIX ZEV hoofdcomputer", ander->sleutel_pem));
    auto vijfde = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(vijfde);
    EXPECT_NE(vijfde->fp, vierde->fp);
    EXPECT_EQ(sleutel_in_bos(bos.bos), vijfde->sleutel_pem);

    // A DER file of another certificate: the fingerprint would not be the served one.
    std::ofstream(map / "hoofd-cert.der", std::ios::binary | std::ios::trunc) << ander->der;
    auto zesde = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(zesde);
    EXPECT_NE(zesde->fp, vijfde->fp);
    EXPECT_EQ(zesde->fp, sha256(lees_bestand(map / "hoofd-cert.der")));

    // A missing file makes it new as well.
    fs::remove(map / "hoofd-cert.pem");
    auto zevende = certificaat_zeker(map, bos.bos);
    ASSERT_TRUE(zevende);
    EXPECT_NE(zevende->fp, zesde->fp);
    fs::remove_all(map);
}

TEST(HoofdCertificaat, EenProfielKrijgtZijnEigenSleutelnaam) {
    ::setenv("VELDORIX_PROFIEL", "Tweede", 1);
    EXPECT_EQ(netwerk_doel("hoofdcomputer"), "VELDORIX ZEV hoofdcomputer (Tweede)");
    ::unsetenv("VELDORIX_PROFIEL");
    EXPECT_EQ(netwerk_doel("hoofdcomputer"), "VELDORIX ZEV hoofdcomputer");
}

TEST(HoofdCertificaat, DeServerToontDitCertificaatAlleenMetTls12En13) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ((*s)->fp(), sha256(lees_bestand(o.map / "hoofd-cert.der")));

    // What a client sees is the certificate of the data folder.
    const std::string gezien =
        uitvoer("openssl s_client -connect 127.0.0.1:47123 </dev/null 2>/dev/null | openssl x509 -outform der | sha256sum");
    EXPECT_EQ(gezien.substr(0, 64), (*s)->fp_tekst());
    EXPECT_NE(uitvoer("openssl s_client -connect 127.0.0.1:47123 -tls1_3 </dev/null").find("TLSv1.3"),
              std::string::npos);
    EXPECT_NE(uitvoer("openssl s_client -connect 127.0.0.1:47123 -tls1_2 </dev/null").find("TLSv1.2"),
              std::string::npos);
    const std::string oud = uitvoer("openssl s_client -connect 127.0.0.1:47123 -tls1_1 -cipher 'DEFAULT:@SECLEVEL=0' </dev/null");
    EXPECT_NE(oud.find("alert protocol version"), std::string::npos) << oud;
    EXPECT_NE(oud.find("Cipher is (NONE)"), std::string::npos) << oud;
    EXPECT_EQ(oud.find("BEGIN CERTIFICATE"), std::string::npos) << oud;
    fs::remove_all(o.map);
}

TEST(HoofdStart, EenBezettePoortGeeftNa16PogingenDeReden) {
    VZ_EIGEN_NETWERK();
    Taal oud = standaard_taal();
    standaard_taal_zetten(NL);
    // Another program listens on 47123.
    int bezet = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(HOOFD_POORT);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(bezet, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(bezet, 4), 0);

    HoofdOmgeving o;
    const auto begin = std::chrono::steady_clock::now();
    auto s = o.starten();
    const auto duur = std::chrono::steady_clock::now() - begin;
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "Hoofdcomputer kan poort 47123 niet openen: Address already in use");
    EXPECT_GE(duur, std::chrono::milliseconds(4500));
    // The certificate was made before the port was tried, and stays.
    EXPECT_TRUE(fs::exists(o.map / "hoofd-cert.pem"));
    ::close(bezet);

    // Once the port is free the next start gets it, with the same certificate.
    auto cert = certificaat_zeker(o.map, o.sleutels.bos);
    auto t = o.starten();
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ((*t)->fp(), cert->fp);
    standaard_taal_zetten(oud);
}

// A restart runs the program anew in this process: the listener and the discovery socket
// must close on exec, or the new program could not open its ports.
TEST(HoofdStart, PoortenSluitenBijEenHerstart) {
    VZ_EIGEN_NETWERK();
    HoofdOmgeving o;
    auto s = o.starten();
    ASSERT_TRUE(s) << s.error();
    std::set<std::pair<int, int>> gezien;  // (type, port)
    ASSERT_TRUE(afwachten([&] {
        gezien.clear();
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            int fd = std::stoi(e.path().filename().string());
            sockaddr_in a{};
            socklen_t l = sizeof a;
            int soort = 0;
            socklen_t sl = sizeof soort;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l) != 0 || a.sin_family != AF_INET) continue;
            if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &soort, &sl) != 0) continue;
            const int poort = ntohs(a.sin_port);
            if (poort != HOOFD_POORT && poort != ONTDEKKING_POORT) continue;
            EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "port " << poort;
            gezien.emplace(soort, poort);
        }
        return gezien.size() == 2;
    }));
    EXPECT_TRUE(gezien.contains({SOCK_STREAM, HOOFD_POORT}));
    EXPECT_TRUE(gezien.contains({SOCK_DGRAM, ONTDEKKING_POORT}));
}

TEST(HoofdStart, EenSleutelbosDieFaaltStoptDeStart) {
    PriveSleutelbos bos;
    const fs::path map = nieuwe_map("cert");
    bos.stuk_maken();
    auto c = certificaat_zeker(map, bos.bos);
    ASSERT_FALSE(c);
    EXPECT_FALSE(fs::exists(map / "hoofd-cert.pem"));
    fs::remove_all(map);
}

}  // namespace
}  // namespace vz
