/*
 * Judges whether one invoice can be sent and collects what the invoice window shows about it. The
 * status check first settles the document, company and key; then the UBL is made and parsed again,
 * so the customer name shown is the one actually written in it. The earlier sendings come from the
 * database and are added last. Database errors pass through peppol_dbfout before they become a
 * message.
 */
#include "peppol/gereedheid.h"

#include <cstring>

#include "db/hulp.h"
#include "kern/taal.h"
#include "kern/utf8.h"
#include "peppol/peppol_client.h"
#include "peppol/peppol_sleutels.h"
#include "peppol/ubl.h"

namespace vz {

namespace {

constexpr Drietal DOCUMENT_WEG{"Dit document bestaat niet (meer).", "This document no longer exists.",
                               "Dieses Dokument existiert nicht (mehr)."};
constexpr Drietal ALLEEN_FACTUREN{"Alleen facturen kunnen via PEPPOL.", "Only invoices can be sent via PEPPOL.",
                                  "Nur Rechnungen können über PEPPOL gesendet werden."};
constexpr Drietal CONCEPT{"Een concept of ingeplande factuur kan niet via PEPPOL.",
                          "A draft or scheduled invoice cannot be sent via PEPPOL.",
                          "Ein Entwurf oder eine geplante Rechnung kann nicht über PEPPOL gesendet werden."};
constexpr Drietal BEDRIJF_WEG{"Het bedrijf van deze factuur bestaat niet meer.",
                              "The company of this invoice no longer exists.",
                              "Die Firma dieser Rechnung existiert nicht mehr."};

// The name of an element without its namespace prefix.
std::string_view lokaal(const pugi::xml_node& n) {
    std::string_view naam = n.name();
    if (auto p = naam.find(':'); p != std::string_view::npos) naam.remove_prefix(p + 1);
    return naam;
}

// First child element with this local name, or an empty node. pugixml lets an empty node be
// searched and read as empty text, so calls can be nested without a check at each level.
pugi::xml_node kind(const pugi::xml_node& ouder, std::string_view naam) {
    for (auto k : ouder.children())
        if (k.type() == pugi::node_element && lokaal(k) == naam) return k;
    return {};
}

std::string tekst_van(const pugi::xml_node& n) { return std::string(witruimte_bijknippen(n.text().get())); }

}  // namespace

// The checks run from document to type, status and company, and the first that fails gives the
// message. A missing key is no failure here: `sleutel` then stays empty and the caller decides.
Uitkomst<PeppolAfzender> peppol_document_controleren(Db& db, const VoorgelezenSleutels& vooraf, std::int64_t handle) {
    std::optional<std::int64_t> bedrijf;
    {
        auto s = db.prepare("SELECT CardType, CardStatus, CompanyID FROM cards WHERE CardsHandle = ?1");
        if (!s) return fout(peppol_dbfout(s.error()));
        s->bind(1, handle);
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        if (!*r) return fout(std::string(tekst(DOCUMENT_WEG)));
        if (s->geheel(0) != 0) return fout(std::string(tekst(ALLEEN_FACTUREN)));
        const auto status = s->geheel(1);
        // These statuses are refused before anything is read about the company or its key.
        if (status == -1 || status == 5 || status == 8) return fout(std::string(tekst(CONCEPT)));
        bedrijf = s->geheel_optie(2);
    }
    if (!bedrijf) return fout(std::string(tekst(BEDRIJF_WEG)));
    PeppolAfzender uit;
    uit.bedrijfId = *bedrijf;
    {
        auto s = db.prepare("SELECT " PEPPOL_BEDRIJFSNAAM_SQL " FROM company k WHERE k.CompanyID = ?1");
        if (!s) return fout(peppol_dbfout(s.error()));
        s->bind(1, *bedrijf);
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        // A company without a row or with a NULL name doesn't fail the check; the name just stays
        // empty.
        if (*r && !s->is_null(0)) uit.bedrijfsnaam = s->tekst(0);
    }
    auto k = peppol_sleutel_lezen(db, vooraf, *bedrijf);
    if (!k) return fout(k.error());
    uit.sleutel = std::move(*k);
    return uit;
}

UblPartij ubl_partij_lezen(const pugi::xml_document& doc, std::string_view partij) {
    UblPartij uit;
    auto p = kind(kind(doc.document_element(), partij), "Party");
    if (!p) return uit;
    // Scheme "0106" with text "12345678" becomes "0106:12345678". Without a schemeID the result is
    // ":12345678", which deelnemer_splitsen refuses because its scheme is empty.
    if (auto e = kind(p, "EndpointID")) uit.deelnemer = std::string(e.attribute("schemeID").value()) + ":" + tekst_van(e);
    for (auto s : p.children()) {
        if (s.type() != pugi::node_element || lokaal(s) != "PartyTaxScheme") continue;
        // The comparison is exact, so "vat" or a value with spaces around it doesn't count.
        if (std::strcmp(kind(kind(s, "TaxScheme"), "ID").text().get(), "VAT") != 0) continue;
        uit.btw = tekst_van(kind(s, "CompanyID"));
        // The first VAT scheme decides, even when its CompanyID is empty.
        break;
    }
    uit.naam = tekst_van(kind(kind(p, "PartyName"), "Name"));
    return uit;
}

// Only text that can't be parsed fails. XML without these parties gives empty fields, so callers
// have to allow for empty values.
Uitkomst<UblPartijen> ubl_partijen_lezen(std::string_view xml) {
    pugi::xml_document doc;
    auto r = doc.load_buffer(xml.data(), xml.size());
    if (!r) return fout(std::string("UBL: ") + r.description());
    UblPartijen uit{ubl_partij_lezen(doc, "AccountingSupplierParty"), ubl_partij_lezen(doc, "AccountingCustomerParty")};
    uit.leverancier.naam.clear();
    return uit;
}

// A numeric moment is shifted to a Julian day for SQLite: 45000.5 becomes 2460019, which is
// "2023-03-15 12:00:00". The left join keeps a sending that has no row in `peppolinvoices`, with
// empty "map" and "status".
Uitkomst<Json> peppol_eerder_lezen(Db& db, std::int64_t handle) {
    Json uit = Json::array();
    auto er = tabel_bestaat(db, "peppolcards");
    if (!er) return fout(peppol_dbfout(er.error()));
    if (!*er) return uit;
    // A legacy row keeps a day number from 30 December 1899, ours an ISO text.
    auto s = db.prepare(
        "SELECT pc.InvoiceID, CASE WHEN typeof(pc.DateCreate) IN ('integer', 'real') "
        "THEN datetime(pc.DateCreate + 2415018.5) ELSE datetime(pc.DateCreate) END, "
        "IFNULL(pi.InvoiceFolder, ''), IFNULL(pi.DetailedStatus, '') "
        "FROM peppolcards pc LEFT JOIN peppolinvoices pi ON pi.InvoiceID = pc.InvoiceID "
        "WHERE pc.CardsHandle = ?1 ORDER BY pc.UniquePK DESC");
    if (!s) return fout(peppol_dbfout(s.error()));
    s->bind(1, handle);
    for (;;) {
        auto r = s->stap();
        if (!r) return fout(peppol_dbfout(r.error()));
        if (!*r) break;
        uit.push_back({{"id", s->is_null(0) ? std::string() : s->tekst(0)},
                       {"moment", s->is_null(1) ? Json(nullptr) : Json(s->tekst(1))},
                       {"map", s->tekst(2)},
                       {"status", s->tekst(3)}});
    }
    return uit;
}

Uitkomst<Json> peppol_stand(Db& db, const VoorgelezenSleutels& vooraf, std::int64_t handle) {
    auto afzender = peppol_document_controleren(db, vooraf, handle);
    // A refused document ends here without "bedrijf" and "klant", and with an empty "eerder" even
    // if it was sent before. Readers of the answer can't count on those two keys.
    if (!afzender)
        return Json{{"kan", false}, {"ingesteld", false}, {"probleem", afzender.error()}, {"eerder", Json::array()}};
    Json probleem = nullptr;
    std::string klant;
    auto ubl = ubl_maken(db, handle, UblOpties{});
    // A UBL that can't be made is reported as the problem but doesn't stop the rest. If the made
    // UBL can't be parsed, only the customer name stays empty.
    if (!ubl) probleem = ubl.error();
    else if (auto partijen = ubl_partijen_lezen(ubl->xml)) klant = std::move(partijen->klant.naam);
    auto eerder = peppol_eerder_lezen(db, handle);
    if (!eerder) return fout(eerder.error());
    const bool sleutel = afzender->sleutel.has_value();
    // Sending needs both a UBL and a key. With only the key missing, "probleem" is null and
    // "ingesteld" false tells the reason.
    return Json{{"kan", ubl.has_value() && sleutel},
                {"ingesteld", sleutel},
                {"bedrijf", afzender->bedrijfsnaam},
                {"klant", klant},
                {"probleem", std::move(probleem)},
                {"eerder", std::move(*eerder)}};
}

}  // namespace vz
