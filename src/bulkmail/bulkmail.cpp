#include "bulkmail/bulkmail.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "kern/base64.h"
#include "kern/rijk.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr auto GROOTSTE = std::numeric_limits<std::int64_t>::max();
constexpr auto KLEINSTE = std::numeric_limits<std::int64_t>::min();

const Json* waarde_van(const Json& args, std::string_view sleutel) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(sleutel);
    return it == args.end() ? nullptr : &*it;
}

// A decimal integer with at most one leading sign that fits in 64 bits.
std::optional<std::int64_t> geheel_uit_tekst(std::string_view t) {
    bool negatief = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negatief = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    // Gathered as a negative number, so the lowest value fits too.
    std::int64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        const int cijfer = c - '0';
        if (n < (KLEINSTE + cijfer) / 10) return std::nullopt;
        n = n * 10 - cijfer;
    }
    if (negatief) return n;
    if (n == KLEINSTE) return std::nullopt;
    return -n;
}

struct Lopend {
    std::mutex m;
    std::vector<std::pair<DatabaseIdentiteit, std::int64_t>> lijst;
};

// Never destroyed: a detached sending thread may still use it while the process exits.
Lopend& lopend() {
    static auto* l = new Lopend;
    return *l;
}

}  // namespace

std::optional<std::int64_t> bulkmail_arg_getal(const Json& args, std::string_view sleutel) {
    const Json* w = waarde_van(args, sleutel);
    if (!w) return std::nullopt;
    return bulkmail_getal(*w);
}

std::optional<std::int64_t> bulkmail_getal(const Json& waarde) {
    const Json* w = &waarde;
    if (w->is_number_unsigned()) {
        const auto u = w->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(GROOTSTE) ? GROOTSTE : static_cast<std::int64_t>(u);
    }
    if (w->is_number_integer()) return w->get<std::int64_t>();
    if (w->is_number_float()) {
        const double d = std::trunc(w->get<double>());
        if (std::isnan(d)) return std::nullopt;
        if (d >= 9223372036854775808.0) return GROOTSTE;
        if (d <= -9223372036854775808.0) return KLEINSTE;
        return static_cast<std::int64_t>(d);
    }
    if (w->is_string()) return geheel_uit_tekst(witruimte_bijknippen(w->get_ref<const std::string&>()));
    return std::nullopt;
}

std::string bulkmail_arg_tekst(const Json& args, std::string_view sleutel) {
    const Json* w = waarde_van(args, sleutel);
    return w ? bulkmail_tekst(*w) : std::string();
}

std::string bulkmail_tekst(const Json& w) {
    if (!w.is_string()) return {};
    return std::string(witruimte_bijknippen(w.get_ref<const std::string&>()));
}

Uitkomst<std::int64_t> bulkmail_arg_id(const Json& args) {
    const Json* w = waarde_van(args, "id");
    return bulkmail_id(w ? *w : Json());
}

Uitkomst<std::int64_t> bulkmail_id(const Json& w) {
    auto id = bulkmail_getal(w);
    if (!id) return fout("id ontbreekt");
    return *id;
}

bool bulkmail_arg_vlag(const Json& args, std::string_view sleutel, bool standaard) {
    const Json* w = waarde_van(args, sleutel);
    if (!w) return standaard;
    if (w->is_boolean()) return w->get<bool>();
    if (w->is_number_unsigned()) return w->get<std::uint64_t>() != 0;
    if (w->is_number_integer()) return w->get<std::int64_t>() != 0;
    return standaard;
}

std::vector<std::string> tekstenlijst_lezen(const Json& lijst) {
    std::vector<std::string> uit;
    if (!lijst.is_array()) return uit;
    for (const auto& e : lijst)
        if (e.is_string()) uit.emplace_back(witruimte_bijknippen(e.get_ref<const std::string&>()));
    return uit;
}

Uitkomst<std::vector<std::uint8_t>> bijlage_base64_lezen(std::string_view tekst) {
    auto b = base64_decoderen(tekst);
    if (!b) return fout(std::string(vz::tekst({"De bijlage is beschadigd.", "The attachment is damaged.",
                                              "Der Anhang ist beschädigt."})));
    return std::move(*b);
}

std::string onderwerp_op_een_regel(std::string_view onderwerp) {
    std::string uit;
    std::size_t begin = 0;
    while (begin <= onderwerp.size()) {
        auto eind = onderwerp.find_first_of("\r\n", begin);
        if (eind == std::string_view::npos) eind = onderwerp.size();
        const auto stuk = witruimte_bijknippen(onderwerp.substr(begin, eind - begin));
        if (!stuk.empty()) {
            if (!uit.empty()) uit += ' ';
            uit += stuk;
        }
        begin = eind + 1;
    }
    return uit;
}

BulkmailInhoud bulkmail_inhoud_uit_args(const Json& args) {
    BulkmailInhoud c;
    c.onderwerp = onderwerp_op_een_regel(bulkmail_arg_tekst(args, "onderwerp"));
    if (const Json* t = waarde_van(args, "tekst"); t && t->is_string()) c.tekst = rijk_schoon(t->get_ref<const std::string&>());
    c.company_id = bulkmail_arg_getal(args, "companyId");
    c.footer_id = bulkmail_arg_getal(args, "footerId");
    c.zonder_voet = bulkmail_arg_vlag(args, "zonderVoet", false);
    c.afmeldregel = bulkmail_arg_vlag(args, "afmeldregel", true);
    return c;
}

BulkmailOntvanger bulkmail_ontvanger_uit_args(const Json& ontvanger) {
    static const Json leeg = Json::object();
    const Json& o = ontvanger.is_object() ? ontvanger : leeg;
    return {bulkmail_arg_getal(o, "klantId"), bulkmail_arg_tekst(o, "persoon"), bulkmail_arg_tekst(o, "email")};
}

Uitkomst<BulkmailInhoud> bulkmail_inhoud_lezen(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT Onderwerp, Tekst, CompanyID, FooterID, ZonderVoet, Afmeldregel FROM bulkmails WHERE ID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(sqlite3_errstr(SQLITE_DONE));
    return BulkmailInhoud{s->tekst(0), s->tekst(1), s->geheel_optie(2), s->geheel_optie(3), s->geheel(4) != 0,
                          s->geheel(5) != 0};
}

Uitkomst<std::optional<std::string>> bulkmail_status_optie(Db& db, std::int64_t id) {
    auto s = db.prepare("SELECT Status FROM bulkmails WHERE ID = ?1");
    if (!s) return fout(s.error());
    s->bind(1, id);
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return std::optional<std::string>();
    return std::optional<std::string>(s->tekst(0));
}

Uitkomst<std::string> bulkmail_status(Db& db, std::int64_t id) {
    auto s = bulkmail_status_optie(db, id);
    if (!s) return fout(s.error());
    if (!*s) return fout(sqlite3_errstr(SQLITE_DONE));
    return std::move(**s);
}

Uitkomst<std::int64_t> emailafmelding_wissen(Db& db, std::string_view adres) {
    if (auto r = db.uitvoeren("DELETE FROM emailafmeldingen WHERE Email = ?1", adres); !r) return fout(r.error());
    return db.wijzigingen();
}

std::string bestaat_niet_meer() {
    return std::string(
        tekst({"Deze e-mail bestaat niet meer.", "This email no longer exists.", "Diese E-Mail existiert nicht mehr."}));
}

Uitkomst<void> bulkmail_bewerkbaar(Db& db, std::int64_t id) {
    auto s = bulkmail_status_optie(db, id);
    if (!s) return fout(s.error());
    if (!*s) return fout(bestaat_niet_meer());
    if (**s == "concept") return gelukt();
    return fout(std::string(tekst(
        {"Deze e-mail is al (deels) verstuurd en kan niet meer veranderen. Maak er een kopie van om hem opnieuw te "
         "gebruiken.",
         "This email has already been (partly) sent and can no longer change. Make a copy to use it again.",
         "Diese E-Mail wurde bereits (teilweise) versendet und kann nicht mehr geändert werden. Erstellen Sie eine "
         "Kopie, um sie wieder zu verwenden."})));
}

Uitkomst<std::string> bulkmail_tijdstempel(Db& db) {
    auto s = db.prepare("SELECT datetime('now', 'localtime')");
    if (!s) return fout(s.error());
    auto r = s->stap();
    if (!r) return fout(r.error());
    if (!*r) return fout(sqlite3_errstr(SQLITE_DONE));
    return s->tekst(0);
}

DatabaseIdentiteit database_identiteit(const Db& db) { return db.ruw(); }

void bulkmail_lopend_erbij(DatabaseIdentiteit db, std::int64_t id) {
    auto& l = lopend();
    std::lock_guard slot(l.m);
    l.lijst.emplace_back(db, id);
}

bool bulkmail_loopt(DatabaseIdentiteit db, std::int64_t id) {
    auto& l = lopend();
    std::lock_guard slot(l.m);
    return std::ranges::find(l.lijst, std::pair{db, id}) != l.lijst.end();
}

void bulkmail_lopend_weg(DatabaseIdentiteit db, std::int64_t id) {
    auto& l = lopend();
    std::lock_guard slot(l.m);
    std::erase(l.lijst, std::pair{db, id});
}

Json::object_t json_vorm(std::initializer_list<const char*> sleutels) {
    Json::object_t o;
    for (const char* k : sleutels) o.emplace(k, nullptr);
    return o;
}

}  // namespace vz
