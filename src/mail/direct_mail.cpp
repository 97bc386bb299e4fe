#include "mail/direct_mail.h"

#include <chrono>

#include "kern/argumenten.h"
#include "kern/taal.h"
#include "mail/mime.h"
#include "platform/bestanden.h"
#include "platform/bestandsopdracht.h"
#include "platform/schrijven.h"
#include "platform/staat.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace {

constexpr Drietal GEEN_MAILPROGRAMMA{
    "Er is geen mailprogramma dat .eml-bestanden opent (zoals Outlook of Thunderbird).",
    "There is no mail program that opens .eml files (such as Outlook or Thunderbird).",
    "Es gibt kein E-Mail-Programm, das .eml-Dateien öffnet (wie Outlook oder Thunderbird)."};

Uitkomst<OpgehaaldBestand> ophalen(const PlatformStaat& staat, std::int64_t id) {
    return bestand_ophalen(staat, "algemeen_document", Json{{"id", id}});
}

}  // namespace

Uitkomst<std::vector<MailBijlage>> algemene_documenten_ophalen(const PlatformStaat& staat,
                                                                const std::vector<std::int64_t>& ids) {
    std::vector<MailBijlage> uit;
    for (auto id : ids) {
        auto b = ophalen(staat, id);
        if (!b) return fout(b.error());
        uit.push_back(MailBijlage{std::move(b->naam), std::move(b->inhoud)});
    }
    return uit;
}

Uitkomst<std::filesystem::path> mailmap_maken(bool nanoseconden) {
    auto soort = tijdelijke_map("mail");
    if (!soort) return fout(soort.error());
    const auto sinds = std::chrono::system_clock::now().time_since_epoch();
    const auto getal = nanoseconden ? std::chrono::duration_cast<std::chrono::nanoseconds>(sinds).count()
                                    : std::chrono::duration_cast<std::chrono::milliseconds>(sinds).count();
    const auto map = *soort / std::to_string(getal < 0 ? 0 : getal);
    if (int e = mappen_maken(map)) return fout(tijdelijke_map_melding(schrijffout_reden(e)));
    return map;
}

Uitkomst<void> eml_openen(const std::string& pad) {
    if (!map_tonen_in_verkenner(pad, false)) return fout(std::string(tekst(GEEN_MAILPROGRAMMA)));
    return gelukt();
}

Uitkomst<std::string> eml_klaarzetten(std::string_view aan, std::string_view onderwerp, std::string_view tekst,
                                      const std::vector<MailBijlage>& bijlagen, std::string_view bestandsnaam) {
    auto map = mailmap_maken();
    if (!map) return fout(map.error());
    const auto pad = *map / std::string(bestandsnaam);
    if (const int f = atomisch_vervangen(pad, eml_bericht_opbouwen(aan, onderwerp, tekst, bijlagen), 0644); f != 0)
        return fout("E-mail klaarzetten: " + systeemfout_tekst(f));
    if (auto o = eml_openen(pad.string()); !o) return fout(o.error());
    return pad.string();
}

void registreer_direct_mail(DirectRegister& r) {
    bestandsopdrachten_registreren(r, "algemeen_document_open", "algemeen_document_bewaar", "algemeen_document",
                                   "algemeen");
}

}  // namespace vz
