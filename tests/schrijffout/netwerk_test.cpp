// Disk full and I/O errors at every write of making the main computer's certificate: its folder,
// the certificate as PEM and DER, and its key in the credential store (here the file store).
// What a failure left is never taken for a certificate: the next start makes one whole, whose
// files and key belong together.
#include <gtest/gtest.h>

#include "kern/taal.h"
#include "lus.h"
#include "netwerk/certificaat.h"
#include "platform/sleutelbos.h"
#include "tools/variabele.h"

using namespace vz;
using namespace vz::test;
namespace fs = std::filesystem;

TEST(Schrijffout, HoofdcertificaatMaken) {
    lus("making the main computer's certificate", [](const Storing& f) -> std::uint64_t {
        const TijdelijkeMap t("vz-cert");
        const Omgeving sleutels("APPDATA", (t.pad / "sleutels").string());
        fs::create_directories(t.pad / "sleutels");
        const Sleutelbos bos{SleutelbosSoort::bestand};
        const fs::path map = t.pad / "gegevens" / "netwerk";
        Uitkomst<HoofdCertificaat> a = fout(std::string());
        std::uint64_t geteld = 0;
        {
            Wapen w(f.n, f.fout, f.blijvend);
            a = met_taal(NL, [&] { return certificaat_zeker(map, bos); });
            geteld = schrijffout::geteld();
        }
        // Whatever stands in the folder: whole files only.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(map, ec))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        if (f.n > 0 && !a) {
            EXPECT_TRUE(a.error().ends_with("de schijf is vol") || a.error().ends_with("de schijf gaf een schrijffout"))
                << a.error();
        }
        // The next start (or this one, when it succeeded) finds files and key that belong
        // together; after a success it keeps that certificate.
        auto opnieuw = certificaat_zeker(map, bos);
        EXPECT_TRUE(opnieuw) << opnieuw.error();
        if (!opnieuw) return geteld;
        if (a) {
            EXPECT_EQ(opnieuw->der, a->der) << "a certificate answered as made was made again";
        }
        auto derde = certificaat_zeker(map, bos);
        EXPECT_TRUE(derde && derde->der == opnieuw->der && derde->sleutel_pem == opnieuw->sleutel_pem);
        return geteld;
    });
}
