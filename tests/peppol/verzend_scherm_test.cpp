// document_peppol through the real window against the stand-in access point: without a PDF
// the e-invoice goes out bare; with one, the program makes the invoice's PDF in its "peppol"
// temporary folder, embeds it, and leaves no sending folder behind.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "gereedschap.h"
#include "hulp.h"
#include "kern/base64.h"
#include "nep_peppyrus.h"
#include "schermtest.h"

namespace fs = std::filesystem;

namespace vz::test {
namespace {

TEST(DocumentPeppolScherm, MetEnZonderPdf) {
    VZ_PROGRAMMA_VEREIST("pdfinfo");
    NepPeppyrus nep;
    nep.organisaties[PEPPOLSLEUTEL] = {{"name", "Acme"}};
    nep.deelnemers["88887766601|NL"] = "0106:88887766";
    nep.deelnemers["12345678901|NL"] = "0106:87654321";
    // mkdtemp overwrites the X's in place, so the template has to be a writable string.
    std::string sjabloon = (fs::temp_directory_path() / "vz-peppol-scherm-XXXXXX").string();
    const fs::path map = ::mkdtemp(sjabloon.data());
    const std::string m = map.string();
    {
        UblDb u;
        u.eenvoudig(1);
        u.sql("INSERT INTO peppol (CompanyID, SleutelID, SleutelUitVeldorix) VALUES (1, lower(hex(randomblob(16))), '" +
              PEPPOLSLEUTEL + "')");
        { Db dicht = std::move(u.t.db); }
        // The connection was moved into a block of its own that has ended, so the copy is taken
        // after that handle is gone.
        fs::copy_file(u.t.pad, map / "veldorix.sqlite");
    }
    // The third call leaves out pdf and its rejection is caught; uncaught, it would lose the two
    // earlier answers as well.
    const std::string script =
        "const zonder = await invoke('document_peppol', {cardsHandle: 1, pdf: false});"
        "const met = await invoke('document_peppol', {cardsHandle: 1, pdf: true});"
        "let fout; try { await invoke('document_peppol', {cardsHandle: 1}); } catch (e) { fout = String(e); }"
        "return {zonder, met, fout};";
    const auto run = toets::schermtest_draaien(
        map, {script},
        {"VELDORIX_DB=" + m + "/veldorix.sqlite", "DISPLAY=:99", "VELDORIX_PEPPOL_URL=" + nep.basis()});
    const fs::path peppolmap = map / ("VELDORIX-ZEV-" + std::to_string(::getuid())) / "peppol";
    const bool peppolmap_er = fs::exists(peppolmap);
    // is_empty throws on a path that does not exist, hence the check on peppolmap_er first.
    const bool peppolmap_leeg = peppolmap_er && fs::is_empty(peppolmap);
    std::vector<Json> ontvangen;
    {
        std::lock_guard l(nep.m);
        ontvangen = nep.ontvangen;
    }
    ASSERT_EQ(run.code, 0) << run.fout;
    // With exceptions off, unparsable output gives a discarded value, which the is_object check
    // reports along with the raw text.
    auto j = Json::parse(run.uit, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.uit;
    EXPECT_EQ(j["zonder"]["id"], "m1") << j;
    EXPECT_EQ(j["zonder"]["map"], "OUTBOX");
    EXPECT_EQ(j["met"]["id"], "m2") << j;
    EXPECT_EQ(j["met"]["eerder"].size(), 2u);
    EXPECT_NE(j["fout"].get<std::string>().find("pdf"), std::string::npos) << j["fout"];
    // Fatal on a mismatch, because the checks below index messages 0 and 1.
    ASSERT_EQ(ontvangen.size(), 2u);
    // Content that does not decode becomes an empty string, so no empty optional is dereferenced.
    auto xml = [&](std::size_t i) {
        auto b = base64_decoderen(ontvangen[i]["fileContent"].get<std::string>());
        return b ? std::string(b->begin(), b->end()) : std::string();
    };
    EXPECT_EQ(Doc(xml(0)).aantal("//cbc:EmbeddedDocumentBinaryObject"), 0u);
    Doc d(xml(1));
    EXPECT_EQ(d["//cbc:EmbeddedDocumentBinaryObject/@mimeCode"], "application/pdf");
    const std::string naam = d["//cbc:EmbeddedDocumentBinaryObject/@filename"];
    EXPECT_TRUE(naam.ends_with(".pdf")) << naam;
    auto pdf = base64_decoderen(d["//cbc:EmbeddedDocumentBinaryObject"]);
    ASSERT_TRUE(pdf);
    std::ofstream(map / "ingebed.pdf", std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()),
                                                                static_cast<std::streamsize>(pdf->size()));
    const std::string info = draai("pdfinfo " + q(map / "ingebed.pdf")).second;
    // The sending folder was made inside the kind's folder and removed once the PDF was read.
    EXPECT_TRUE(peppolmap_er);
    EXPECT_TRUE(peppolmap_leeg);
    // The folder can go now: info already holds pdfinfo's output.
    fs::remove_all(map);
    // pdfinfo pads its labels to a fixed column, so the spaces are part of the match.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
}

}  // namespace
}  // namespace vz::test
