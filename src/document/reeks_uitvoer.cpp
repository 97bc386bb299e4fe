#include "document/reeks_uitvoer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "document/direct_document.h"
#include "document/pdfsamen.h"
#include "document/reeks.h"
#include "document/uitvoer_historie.h"
#include "kern/argumenten.h"
#include "kern/geheugen.h"
#include "kern/logring.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"
#include "platform/bestanden.h"
#include "platform/dialogen.h"
#include "platform/pdf.h"
#include "platform/printer.h"
#include "platform/route.h"
#include "platform/schrijffout.h"
#include "platform/schrijven.h"
#include "platform/tijdelijk.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

constexpr Drietal kGeenDocumenten{"Er zijn geen documenten gekozen.", "No documents have been selected.",
                                  "Es sind keine Dokumente ausgewählt."};
constexpr Drietal kLooptAl{"Er loopt al een reeks.", "A batch is already running.", "Es läuft bereits eine Serie."};
constexpr Drietal kBestaanNiet{"De gekozen documenten bestaan niet meer.", "The selected documents no longer exist.",
                               "Die gewählten Dokumente gibt es nicht mehr."};
constexpr Drietal kOnbekend{"Onbekende uitvoer: {u}", "Unknown output: {u}", "Unbekannte Ausgabe: {u}"};
constexpr Drietal kMapTitel{"Map voor de PDF's", "Folder for the PDFs", "Ordner für die PDFs"};
constexpr Drietal kDocumenten{"Documenten", "Documents", "Dokumente"};
constexpr Drietal kNietSchrijven{"Kan {p} niet schrijven ({e}). Staat het bestand nog open?",
                                 "Cannot write {p} ({e}). Is the file still open?",
                                 "{p} kann nicht geschrieben werden ({e}). Ist die Datei noch geöffnet?"};
constexpr Drietal kGeenPdf{"Er is geen PDF gemaakt.", "No PDF has been created.", "Es wurde kein PDF erstellt."};
constexpr Drietal kOngeldigeNaam{"Ongeldige bestandsnaam: \"{b}\"", "Invalid file name: \"{b}\"",
                                 "Ungültiger Dateiname: \"{b}\""};

constexpr std::string_view kStempelStijl =
    "position:fixed;left:0;right:0;top:42%;text-align:center;transform:rotate(-28deg);"
    "font:700 96pt/1 Arial,Helvetica,sans-serif;letter-spacing:.12em;color:rgba(220,38,38,.16);border:0;"
    "pointer-events:none;z-index:2147483647";
constexpr std::size_t kWerkers = 3;
constexpr std::uint64_t kMaxExemplaren = 10;

std::atomic<bool> g_loopt{false};
std::atomic<bool> g_stop{false};

Uitkomst<std::vector<std::uint8_t>> pdf_maken(const Diensten& d, std::string_view html) {
    return d.pdf_maker ? d.pdf_maker(html) : html_naar_pdf_bytes(html, false, std::nullopt, d.limieten);
}

struct ReeksItem {
    std::int64_t cards_handle = 0;
    std::string nummer;
    std::string bestand;
};

struct HtmlOpties {
    std::string stempel;
    Json opmaak;  // {"logos": []} without logos, else null
    bool voorwaarden = false;
};

Json fout_item(const std::string& nummer, const std::string& melding) {
    return Json{{"nummer", nummer}, {"fout", melding}};
}

// The failure entries of one run, in the order they came.
class Fouten {
public:
    void toevoegen(const std::string& nummer, const std::string& melding) {
        std::lock_guard l(slot_);
        lijst_.push_back(fout_item(nummer, melding));
    }
    std::size_t aantal() const {
        std::lock_guard l(slot_);
        return lijst_.size();
    }
    Json lijst() const {
        std::lock_guard l(slot_);
        return lijst_;
    }
    bool noemt(const std::string& nummer) const {
        std::lock_guard l(slot_);
        return std::any_of(lijst_.begin(), lijst_.end(), [&](const Json& f) { return f["nummer"] == nummer; });
    }
    std::string eerste() const {
        std::lock_guard l(slot_);
        if (lijst_.empty() || !lijst_[0]["fout"].is_string()) return {};
        return lijst_[0]["fout"].get<std::string>();
    }

private:
    mutable std::mutex slot_;
    Json lijst_ = Json::array();
};

struct Job {
    std::shared_ptr<PlatformStaat> staat;
    Toepassing* app = nullptr;
    const Diensten* diensten = nullptr;
    std::vector<ReeksItem> items;
    HtmlOpties opties;
    Fouten fouten;

    std::size_t n() const { return items.size(); }

    void melden(std::uint64_t klaar, const std::string& nummer, std::string_view fase) const {
        if (!app) return;
        app->gebeurtenis_sturen("reeks", Json{{"klaar", klaar},
                                              {"totaal", items.size()},
                                              {"nummer", nummer},
                                              {"fouten", fouten.aantal()},
                                              {"fase", fase}});
    }

    Uitkomst<std::string> html(std::int64_t handle) const {
        auto a = document_html_opvragen(staat, handle, std::nullopt, opties.opmaak, opties.voorwaarden);
        if (!a) return fout(a.error());
        return stempel_invoegen(document_html_tekst(*a), opties.stempel);
    }
};

// An open folder, closed on every path.
struct Map {
    int fd = -1;
    int fout_nr = 0;  // why it could not be opened
    explicit Map(const fs::path& p) : fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd < 0) fout_nr = errno;
    }
    ~Map() {
        if (fd >= 0) ::close(fd);
    }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
};

// Writes `bytes` as `naam` inside the open folder: a new file beside it, created without
// following links, then renamed over the name. A link or file of that name is replaced,
// never written through.
// Each call that changes a file asks the write seam first (platform/schrijffout.h); a full or
// failing disk is told in the user's language.
Uitkomst<void> in_map_schrijven(int map_fd, const std::string& naam, std::span<const std::uint8_t> bytes) {
    static std::atomic<std::uint64_t> teller{0};
    const std::string tijdelijk = ".reeks-" + std::to_string(::getpid()) + "-" + std::to_string(teller++) + ".deel";
    if (int e = schrijffout::punt()) return fout(schrijffout_reden(e));
    int fd = ::openat(map_fd, tijdelijk.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fout(schrijffout_reden(errno));
    bool goed = alles_schrijven(fd, bytes.data(), bytes.size());
    int e = errno;
    const int sluiten = schrijffout::punt();
    if ((::close(fd) != 0 || sluiten != 0) && goed) goed = false, e = sluiten != 0 ? sluiten : errno;
    if (goed && (e = schrijffout::punt()) != 0) goed = false;
    if (goed && ::renameat(map_fd, tijdelijk.c_str(), map_fd, naam.c_str()) != 0) goed = false, e = errno;
    if (!goed) {
        ::unlinkat(map_fd, tijdelijk.c_str(), 0);
        return fout(schrijffout_reden(e));
    }
    return gelukt();
}

Uitkomst<std::vector<std::uint8_t>> bestand_lezen(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return fout(iofout_tekst_errno(errno ? errno : ENOENT));
    std::vector<std::uint8_t> uit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fout(iofout_tekst_errno(EIO));
    return uit;
}

// The PDF run: up to three workers take the items in order; item i goes into the open
// folder under naam(i) (none: that item fails with the refusal text). Answers the made flags.
// A worker whose allocation fails leaves its item as it was and takes no more (where the
// address space is limited, a new thread's allocator may get no room of its own at all); this
// thread, which began with room of its own, then makes what the workers left, one at a time,
// and tells a document that does not fit even here as not enough memory for it.
std::vector<bool> pdfs_maken(Job& job, int map_fd, const std::function<Uitkomst<std::string>(std::size_t)>& naam) {
    const std::size_t n = job.n();
    std::vector<bool> gemaakt(n, false);
    std::vector<char> gedaan(n, 0);  // made, or its failure told
    std::mutex gemaakt_slot;
    std::atomic<std::size_t> volgende{0}, klaar{0};
    std::atomic<bool> tekort{false};
    const Taal taal = huidige_taal();
    job.melden(0, job.items[0].nummer, "bezig");
    // One document: made, or its refusal; none where memory ran short.
    auto maken = [&](std::size_t i) -> std::optional<Uitkomst<void>> {
        try {
            auto html = job.html(job.items[i].cards_handle);
            if (!html) return fout(html.error());
            auto bestand = naam(i);
            if (!bestand) return fout(bestand.error());
            auto pdf = pdf_maken(*job.diensten, *html);
            if (!pdf) return fout(pdf.error());
            return in_map_schrijven(map_fd, *bestand, *pdf);
        } catch (const std::bad_alloc&) {
            geheugen_tekort_vergeten();
            return std::nullopt;
        }
    };
    // Its outcome told; a failure to tell it (memory) leaves the item undone.
    auto vastleggen = [&](std::size_t i, const Uitkomst<void>& r) {
        if (!r) job.fouten.toevoegen(job.items[i].nummer, r.error());
        {
            std::lock_guard l(gemaakt_slot);
            gemaakt[i] = r.has_value();
            gedaan[i] = 1;
        }
        try {
            job.melden(klaar.fetch_add(1) + 1, job.items[i].nummer, "bezig");
        } catch (const std::bad_alloc&) {
            geheugen_tekort_vergeten();
        }
    };
    auto gedaan_lezen = [&](std::size_t i) {
        std::lock_guard l(gemaakt_slot);
        return gedaan[i] != 0;
    };
    auto werker = [&] {
        taal_byte() = taal;
        while (!g_stop.load() && !tekort.load()) {
            const std::size_t i = volgende.fetch_add(1);
            if (i >= n) break;
            const auto r = maken(i);
            try {
                if (r) vastleggen(i, *r);
            } catch (const std::bad_alloc&) {
                geheugen_tekort_vergeten();
            }
            if (!r || !gedaan_lezen(i)) tekort = true;
        }
    };
    {
        std::vector<std::jthread> werkers;
        try {
            werkers.reserve(kWerkers);
            for (std::size_t w = 0; w < std::min(n, kWerkers); ++w) werkers.emplace_back(werker);
        } catch (const std::exception&) {
            // No room for another thread: those that started, and this one, do the work.
            geheugen_tekort_vergeten();
        }
    }  // joins
    for (std::size_t i = 0; i < n && !g_stop.load(); ++i) {
        if (gedaan_lezen(i)) continue;
        auto r = maken(i);
        vastleggen(i, r ? *r : Uitkomst<void>(fout(geheugen_tekort_voor(job.items[i].nummer))));
    }
    return gemaakt;
}

std::uint64_t tellen(const std::vector<bool>& v) { return static_cast<std::uint64_t>(std::count(v.begin(), v.end(), true)); }

Uitkomst<std::string> veilige_naam(std::string_view bestand) {
    if (auto b = reeks_bestand_veilig(bestand)) return *b;
    return fout(tekst_format(kOngeldigeNaam, {{"b", std::string(bestand)}}));
}

Uitkomst<Json> los_opslaan(Job& job, const std::string& map_tekst) {
    std::string map(witruimte_bijknippen(map_tekst));
    std::error_code ec;
    if (map.empty() || !fs::is_directory(map, ec)) {
        auto gekozen = map_kiezen(std::string(tekst(kMapTitel)), map);
        if (!gekozen) return Json{{"geannuleerd", true}};
        map = *gekozen;
    }
    Map m(map);
    if (m.fd < 0) return fout(iofout_tekst_errno(m.fout_nr));
    std::uint64_t vervangen = 0;
    for (const auto& item : job.items) {
        auto b = reeks_bestand_veilig(item.bestand);
        struct stat st{};
        if (b && ::fstatat(m.fd, b->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) ++vervangen;
    }
    auto gemaakt = pdfs_maken(job, m.fd, [&](std::size_t i) { return veilige_naam(job.items[i].bestand); });
    const std::uint64_t klaar = tellen(gemaakt);
    Json vastleggen = Json::array();
    for (std::size_t i = 0; i < job.n(); ++i)
        if (gemaakt[i])
            vastleggen.push_back(Json{{"cardsHandle", job.items[i].cards_handle},
                                      {"bestand", *reeks_bestand_veilig(job.items[i].bestand)}});
    document_uitvoeren(job.staat, "pdf", vastleggen);
    job.melden(klaar, "", "klaar");
    const bool gestopt = g_stop.load();
    if (klaar == 0 && job.fouten.aantal() > 0 && !gestopt) return fout(job.fouten.eerste());
    return Json{{"klaar", klaar}, {"totaal", job.n()},       {"gestopt", gestopt},
                {"fouten", job.fouten.lijst()}, {"map", map}, {"vervangen", vervangen}};
}

std::string volgnaam(std::size_t i) {
    std::string s = std::to_string(i);
    if (s.size() < 5) s.insert(0, 5 - s.size(), '0');
    return s + ".pdf";
}

// The made PDFs kept one by one beside the chosen file, when no merged file came of them.
Json los_bewaren(Job& job, const std::vector<bool>& gemaakt, const fs::path& tijdelijk, const fs::path& gekozen,
                 std::uint64_t klaar, const std::string& reden) {
    fs::path map = gekozen;
    map.replace_extension();
    std::error_code ec;
    // A folder that could not be made fails each PDF below with why it cannot be opened.
    (void)mappen_maken(map);
    Map m(map);
    std::unordered_set<std::string> gebruikt;
    Json vastleggen = Json::array();
    bool alles = true;
    for (std::size_t i = 0; i < job.n(); ++i) {
        if (!gemaakt[i]) continue;
        const ReeksItem& item = job.items[i];
        Uitkomst<void> r = gelukt();
        auto naam = veilige_naam(item.bestand);
        std::string uniek;
        if (!naam) {
            r = fout(naam.error());
        } else if (m.fd < 0) {
            r = fout(iofout_tekst_errno(m.fout_nr));
        } else {
            uniek = unieke_bestandsnaam(*naam, gebruikt);
            auto bytes = bestand_lezen(tijdelijk / volgnaam(i));
            r = bytes ? in_map_schrijven(m.fd, uniek, *bytes) : Uitkomst<void>(fout(bytes.error()));
        }
        if (r) {
            vastleggen.push_back(Json{{"cardsHandle", item.cards_handle}, {"bestand", uniek}});
        } else {
            // The answer names the folder as the home of the PDFs: say which one is not there.
            job.fouten.toevoegen(item.nummer, r.error());
            alles = false;
        }
    }
    document_uitvoeren(job.staat, "pdf", vastleggen);
    // A PDF that could not be copied stays in the temporary folder (the start-up cleanup
    // removes it after a day) rather than being lost at once.
    if (alles) fs::remove_all(tijdelijk, ec);
    job.melden(klaar, "", "klaar");
    return Json{{"klaar", klaar},   {"totaal", job.n()}, {"gestopt", false}, {"fouten", job.fouten.lijst()},
                {"map", map.string()}, {"nietSamen", reden}};
}

Uitkomst<Json> samen_opslaan(Job& job, const std::string& naam) {
    std::string voorstel(witruimte_bijknippen(bestandsnaam_streepjes(naam)));
    if (voorstel.empty()) voorstel = std::string(tekst(kDocumenten)) + ".pdf";
    auto gekozen = pdf_opslaan_vragen(voorstel);
    if (!gekozen) return Json{{"geannuleerd", true}};

    auto basis = tijdelijke_map("reeks");
    if (!basis) return fout(basis.error());
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    const fs::path tijdelijk = *basis / std::to_string(nanos);
    std::error_code ec;
    if (int e = mappen_maken(tijdelijk)) return fout(tijdelijke_map_melding(schrijffout_reden(e)));
    Map m(tijdelijk);
    if (m.fd < 0) return fout(tijdelijke_map_melding(iofout_tekst_errno(m.fout_nr)));

    auto gemaakt = pdfs_maken(job, m.fd, [](std::size_t i) -> Uitkomst<std::string> { return volgnaam(i); });
    const std::uint64_t klaar = tellen(gemaakt);
    if (klaar == 0 || g_stop.load()) {
        fs::remove_all(tijdelijk, ec);
        job.melden(klaar, "", "klaar");
        if (g_stop.load())
            return Json{{"klaar", klaar}, {"totaal", job.n()}, {"gestopt", true}, {"geenPdf", true},
                        {"fouten", job.fouten.lijst()}};
        std::string eerste = job.fouten.eerste();
        return fout(eerste.empty() ? std::string(tekst(kGeenPdf)) : eerste);
    }

    job.melden(klaar, "", "samenvoegen");
    std::vector<std::vector<std::uint8_t>> delen;
    for (std::size_t i = 0; i < job.n(); ++i) {
        if (!gemaakt[i]) continue;
        auto b = bestand_lezen(tijdelijk / volgnaam(i));
        if (b) delen.push_back(std::move(*b));
        else job.fouten.toevoegen(job.items[i].nummer, b.error());
    }
    auto samen = pdf_samenvoegen(delen);
    if (!samen) return los_bewaren(job, gemaakt, tijdelijk, *gekozen, klaar, samen.error());

    // Written beside the target and renamed; the separate PDFs go only once it stands.
    if (int e = atomisch_vervangen(*gekozen, std::string_view(reinterpret_cast<const char*>(samen->data()), samen->size()),
                                   0644);
        e != 0) {
        const std::string melding = tekst_format(kNietSchrijven, {{"p", *gekozen}, {"e", iofout_tekst_errno(e)}});
        return los_bewaren(job, gemaakt, tijdelijk, *gekozen, klaar, melding);
    }
    fs::remove_all(tijdelijk, ec);
    const std::string bestand = bestandsnaam_van_pad(*gekozen);
    Json vastleggen = Json::array();
    for (std::size_t i = 0; i < job.n(); ++i)
        if (gemaakt[i] && !job.fouten.noemt(job.items[i].nummer))
            vastleggen.push_back(Json{{"cardsHandle", job.items[i].cards_handle}, {"bestand", bestand}});
    document_uitvoeren(job.staat, "pdf", vastleggen);
    job.melden(klaar, "", "klaar");
    (void)map_tonen_in_verkenner(*gekozen, false);
    return Json{{"klaar", klaar},      {"totaal", job.n()}, {"gestopt", false}, {"fouten", job.fouten.lijst()},
                {"pad", *gekozen}, {"grootte", samen->size()}};
}

Uitkomst<Json> afdrukken(Job& job, std::uint64_t exemplaren) {
    std::uint64_t gedrukt = 0;
    Json vastleggen = Json::array();
    for (const auto& item : job.items) {
        if (g_stop.load()) break;
        job.melden(gedrukt, item.nummer, "bezig");
        Uitkomst<void> r = gelukt();
        if (auto html = job.html(item.cards_handle); !html) {
            r = fout(html.error());
        } else {
            for (std::uint64_t k = 0; k < exemplaren && r; ++k) r = html_afdrukken(*html, std::nullopt, std::nullopt, job.diensten->limieten);
        }
        if (r) {
            vastleggen.push_back(Json{{"cardsHandle", item.cards_handle}});
            ++gedrukt;
            continue;
        }
        job.fouten.toevoegen(item.nummer, r.error());
        if (gedrukt == 0) return fout(r.error());
    }
    document_uitvoeren(job.staat, "afdrukken", vastleggen);
    job.melden(gedrukt, "", "klaar");
    return Json{{"klaar", gedrukt}, {"totaal", job.n()}, {"gestopt", g_stop.load()}, {"fouten", job.fouten.lijst()}};
}

Uitkomst<Json> reeks_uitvoer(DirectContext& c) {
    ReeksInvoer in;
    auto handles = c.args.gehelen("cardsHandles");
    if (!handles) return fout(handles.error());
    in.cards_handles = std::move(*handles);
    auto uitvoer = c.args.tekst("uitvoer");
    if (!uitvoer) return fout(uitvoer.error());
    in.uitvoer = std::move(*uitvoer);
    auto voorwaarden = c.args.waarheid("voorwaarden");
    if (!voorwaarden) return fout(voorwaarden.error());
    in.voorwaarden = *voorwaarden;
    auto logos = c.args.waarheid("zonderLogos");
    if (!logos) return fout(logos.error());
    in.zonder_logos = *logos;
    auto stempel = c.args.tekst_optie("stempel");
    if (!stempel) return fout(stempel.error());
    in.stempel = stempel->value_or("");
    auto exemplaren = c.args.natuurlijk("exemplaren");
    if (!exemplaren) return fout(exemplaren.error());
    if (*exemplaren > std::numeric_limits<std::uint32_t>::max())
        return fout(c.args.verkeerd("exemplaren", "invalid value: integer `" + std::to_string(*exemplaren) + "`, expected u32"));
    in.exemplaren = *exemplaren;
    auto map = c.args.tekst_optie("map");
    if (!map) return fout(map.error());
    in.map = map->value_or("");
    auto naam = c.args.tekst_optie("naam");
    if (!naam) return fout(naam.error());
    in.naam = naam->value_or("");
    return reeks_starten(in, c.staat, c.toepassing, c.diensten);
}

Uitkomst<Json> reeks_kies_map(DirectContext& c) {
    auto begin = c.args.tekst("begin");
    if (!begin) return fout(begin.error());
    auto gekozen = map_kiezen(std::string(tekst(kMapTitel)), *begin);
    return gekozen ? Json(*gekozen) : Json(nullptr);
}

Uitkomst<Json> reeks_stop(DirectContext&) {
    g_stop.store(true);
    return Json(nullptr);
}

}  // namespace

std::string stempel_invoegen(std::string html, std::string_view stempel) {
    std::string t = tekens_afkappen(witruimte_bijknippen(stempel), 30);
    std::erase_if(t, [](char c) { return c == '<' || c == '>' || c == '&' || c == '\'' || c == '"'; });
    t = std::string(witruimte_bijknippen(t));
    if (t.empty()) return html;
    const std::string element =
        "<div aria-hidden=\"true\" style=\"" + std::string(kStempelStijl) + "\">" + t + "</div>";
    std::string klein = html;
    std::transform(klein.begin(), klein.end(), klein.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    const std::size_t p = klein.rfind("</body>");
    if (p == std::string::npos) html += element;
    else html.insert(p, element);
    return html;
}

std::optional<std::string> reeks_bestand_veilig(std::string_view bestand) {
    std::string b = bestandsnaam_streepjes(bestand);
    constexpr std::size_t kMax = 240;
    if (b.size() > kMax) {
        const bool pdf = b.ends_with(".pdf");
        std::string_view stam(b);
        if (pdf) stam.remove_suffix(4);
        // Whole characters only, as many as fit.
        const std::size_t ruimte = kMax - (pdf ? 4 : 0);
        std::size_t i = 0, eind = 0;
        while (i < stam.size()) {
            utf8_volgende(stam, i);
            if (i > ruimte) break;
            eind = i;
        }
        std::string kort(stam.substr(0, eind));
        b = kort + (pdf ? ".pdf" : "");
    }
    if (b.empty() || b == "." || b == "..") return std::nullopt;
    return b;
}

Uitkomst<Json> reeks_starten(const ReeksInvoer& in, const std::shared_ptr<PlatformStaat>& staat, Toepassing* app,
                             const Diensten& diensten) {
    if (in.cards_handles.empty()) return fout(std::string(tekst(kGeenDocumenten)));
    if (g_loopt.exchange(true)) return fout(std::string(tekst(kLooptAl)));
    struct Vrij {
        ~Vrij() { g_loopt.store(false); }
    } vrij;
    g_stop.store(false);

    Job job;
    job.staat = staat;
    job.app = app;
    job.diensten = &diensten;
    job.opties.stempel = in.stempel;
    job.opties.opmaak = in.zonder_logos ? Json{{"logos", Json::array()}} : Json(nullptr);
    job.opties.voorwaarden = in.voorwaarden;

    auto namen = opdracht_route_uitvoeren(staat, "reeks_namen", Json{{"cardsHandles", in.cards_handles}});
    if (!namen) return fout(namen.error());
    if (namen->is_object() && namen->contains("documenten") && (*namen)["documenten"].is_array()) {
        for (const auto& e : (*namen)["documenten"]) {
            if (!e.is_object() || !e.contains("cardsHandle") || !e["cardsHandle"].is_number_integer() ||
                !e.contains("nummer") || !e["nummer"].is_string() || !e.contains("bestand") || !e["bestand"].is_string())
                continue;
            job.items.push_back(ReeksItem{e["cardsHandle"].get<std::int64_t>(), e["nummer"].get<std::string>(),
                                          e["bestand"].get<std::string>()});
        }
    }
    if (job.items.empty()) return fout(std::string(tekst(kBestaanNiet)));

    if (in.uitvoer == "samen") return samen_opslaan(job, in.naam);
    if (in.uitvoer == "afdrukken")
        return afdrukken(job, in.exemplaren == 0 ? 1 : std::min(in.exemplaren, kMaxExemplaren));
    if (in.uitvoer == "los") return los_opslaan(job, in.map);
    return fout(tekst_format(kOnbekend, {{"u", in.uitvoer}}));
}

void registreer_direct_reeks(DirectRegister& r) {
    r.voeg_toe("reeks_kies_map", DirectSoort::Dialoog, reeks_kies_map, true);
    r.voeg_toe("reeks_uitvoer", DirectSoort::Blokkerend, reeks_uitvoer, true);
    r.voeg_toe("reeks_stop", DirectSoort::Inline, reeks_stop);
}

}  // namespace vz
