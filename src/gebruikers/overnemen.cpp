// The older product stored each account's password as Base64 of its bytes, UTF-16LE or
// UTF-8, and its rights as a list of refused item numbers. Each refusal lowers one or more
// areas (never raises): of several refusals on one area the lowest level stays. Accounts
// named "root" are the older product's own and are not taken over.
#include "gebruikers/overnemen.h"

#include <algorithm>
#include <map>

#include "gebruikers/aanmelding.h"
#include "gebruikers/wachtwoord.h"
#include "db/hulp.h"
#include "kern/argumenten.h"
#include "kern/base64.h"
#include "kern/taal.h"
#include "kern/tekstfilters.h"
#include "kern/utf8.h"

namespace vz {

namespace {

constexpr Drietal ZOALS{"Zoals {n}", "Like {n}", "Wie {n}"};
constexpr Drietal GEEN_BEHEERDER{"Geen beheerder in VELDORIX: {n} is beheerder geworden",
                                 "No administrator in VELDORIX: {n} became administrator",
                                 "Kein Administrator in VELDORIX: {n} ist Administrator geworden"};
constexpr Drietal OVERGENOMEN{"{n} gebruiker(s) overgenomen uit VELDORIX", "{n} user(s) taken over from VELDORIX",
                              "{n} Benutzer aus VELDORIX übernommen"};

Uitkomst<bool> rij_bestaat(Db& db, std::string_view sql, std::string_view waarde) {
    auto s = db.prepare(sql);
    if (!s) return fout(s.error());
    s->bind(1, waarde);
    auto r = s->stap();
    if (!r) return fout(r.error());
    return *r;
}

std::string wachtwoord_uit_base64(std::string_view opgeslagen) {
    auto b = base64_decoderen(witruimte_bijknippen(opgeslagen));
    if (!b) return {};
    const auto& x = *b;
    std::size_t nul_hoog = 0;
    for (std::size_t i = 1; i < x.size(); i += 2) nul_hoog += x[i] == 0;
    std::string uit;
    if (!x.empty() && x.size() % 2 == 0 && nul_hoog * 2 >= x.size() / 2) {
        for (std::size_t i = 0; i + 1 < x.size(); i += 2) {
            char32_t c = x[i] | (char32_t{x[i + 1]} << 8);
            if (c >= 0xD800 && c <= 0xDBFF && i + 3 < x.size()) {
                char32_t lo = x[i + 2] | (char32_t{x[i + 3]} << 8);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    utf8_toevoegen(uit, 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
            utf8_toevoegen(uit, c);
        }
    } else {
        std::string_view t(reinterpret_cast<const char*>(x.data()), x.size());
        for (std::size_t i = 0; i < t.size();) utf8_toevoegen(uit, utf8_volgende(t, i));
    }
    return std::string(witruimte_bijknippen(uit));
}

struct Account {
    std::int64_t id;
    std::string volledige_naam, login, wachtwoord;
    bool beheerder;
};

std::string kolom(Db& db, const char* naam) {
    auto k = kolom_bestaat(db, "loginusers", naam);
    return k && *k ? std::string("IFNULL(CAST(") + naam + " AS TEXT), '')" : std::string("''");
}

}  // namespace

Json loginual_rechten(const std::vector<std::int64_t>& items) {
    std::map<std::string, int> onderdelen;
    bool omzet = true, exporteren = true;
    auto zet = [&](const char* g, int n) {
        auto [it, nieuw] = onderdelen.try_emplace(g, n);
        if (!nieuw) it->second = std::min(it->second, n);
    };
    for (auto i : items) {
        switch (i) {
            case 2: case 3: zet("klanten", 1); break;
            case 4: case 5: case 7: zet("instellingen", 1); break;
            case 9: zet("offertes", 1); break;
            case 10: zet("orders", 1); break;
            case 11: zet("concepten", 1); break;
            case 12: case 13: zet("uitgaven", 1); break;
            case 14: exporteren = false; break;
            case 17: case 18: omzet = false; break;
            case 19: zet("dashboard", 0); break;
            case 20: for (auto g : {"offertes", "orders", "concepten", "ingepland"}) zet(g, 0); break;
            case 21: zet("uitgaven", 0); break;
            case 22: zet("uren", 0); break;
            case 23: zet("producten", 0); break;
            case 24: zet("agenda", 0); break;
            case 25: zet("rapportages", 0); break;
            case 26: zet("instellingen", 0); break;
            case 27: zet("klanten", 0); break;
            case 28: zet("projecten", 0); break;
            case 29: zet("woo", 0); break;
            case 30: zet("bank", 0); break;
            default: break;
        }
    }
    Json o = Json::object();
    for (const auto& [k, v] : onderdelen) o[k] = v;
    return Json{{"export", exporteren}, {"omzet", omzet}, {"onderdelen", o}};
}

Uitkomst<std::int64_t> gebruikers_overnemen(Db& db) {
    auto tabel = tabel_bestaat(db, "loginusers");
    if (!tabel) return fout(tabel.error());
    if (!*tabel) return 0;
    const bool is_admin = db.prepare("SELECT IsAdmin FROM loginusers LIMIT 0").has_value();
    const std::string login = kolom(db, "LoginNaam");
    const std::string sql = "SELECT LoginUserID, " + kolom(db, "VolledigeNaam") + ", " + login + ", " +
                            kolom(db, "Password") + ", " + (is_admin ? "IFNULL(IsAdmin, 0)" : "0") +
                            " FROM loginusers WHERE lower(trim(" + login + ")) <> 'root' ORDER BY LoginUserID";
    std::vector<Account> accounts;
    {
        auto s = db.prepare(sql);
        if (!s) return fout(s.error());
        for (;;) {
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) break;
            accounts.push_back({s->geheel(0), s->tekst(1), s->tekst(2), s->tekst(3), s->geheel(4) != 0});
        }
    }
    auto loginual = tabel_bestaat(db, "loginual");
    if (!loginual) return fout(loginual.error());

    std::map<std::string, std::int64_t> rollen_van_tekst;
    std::int64_t aantal = 0;
    std::optional<std::int64_t> eerste, eerste_zonder_weigering;
    for (const auto& a : accounts) {
        const std::string basis = tekens_afkappen(witruimte_bijknippen(a.login), 50);
        if (basis.empty()) continue;
        std::string naam = basis;
        for (int n = 2;; ++n) {
            auto bezet = rij_bestaat(db, "SELECT 1 FROM gebruikers WHERE LoginNaam = ?1 COLLATE NOCASE", naam);
            if (!bezet) return fout(bezet.error());
            if (!*bezet) break;
            const std::string achter = std::to_string(n);
            naam = tekens_afkappen(basis, 50 - achter.size()) + achter;
        }
        std::string weergave = tekens_afkappen(witruimte_bijknippen(a.volledige_naam), 100);
        if (weergave.empty()) weergave = basis;

        std::int64_t rol = 0;
        bool zonder_weigering = false;
        if (a.beheerder) {
            auto s = db.prepare("SELECT RolID FROM rollen WHERE IsBeheerder = 1 ORDER BY RolID LIMIT 1");
            if (!s) return fout(s.error());
            auto r = s->stap();
            if (!r) return fout(r.error());
            if (!*r) return fout(databasefout_tekst(db));
            rol = s->geheel(0);
        } else {
            std::vector<std::int64_t> items;
            if (*loginual) {
                auto s = db.prepare("SELECT DISTINCT UserItem FROM loginual WHERE LoginUserID = ?1");
                if (!s) return fout(s.error());
                s->bind(1, a.id);
                for (;;) {
                    auto r = s->stap();
                    if (!r) return fout(r.error());
                    if (!*r) break;
                    if (!s->is_null(0)) items.push_back(s->geheel(0));
                }
            }
            std::sort(items.begin(), items.end());
            zonder_weigering = items.empty();
            const std::string rechten = loginual_rechten(items).dump();
            if (auto it = rollen_van_tekst.find(rechten); it != rollen_van_tekst.end()) {
                rol = it->second;
            } else {
                const std::string rolbasis = tekens_afkappen(tekst_format(ZOALS, {{"n", weergave}}), 60);
                std::string rolnaam = rolbasis;
                for (int n = 2;; ++n) {
                    auto bezet = rij_bestaat(db, "SELECT 1 FROM rollen WHERE Naam = ?1 COLLATE NOCASE", rolnaam);
                    if (!bezet) return fout(bezet.error());
                    if (!*bezet) break;
                    rolnaam = tekens_afkappen(rolbasis, 55) + " " + std::to_string(n);
                }
                if (auto u = db.uitvoeren("INSERT INTO rollen (Naam, IsBeheerder, Rechten) VALUES (?1, 0, ?2)", rolnaam,
                                          rechten);
                    !u)
                    return fout(u.error());
                rol = db.laatste_id();
                rollen_van_tekst[rechten] = rol;
            }
        }
        const std::string wachtwoord = wachtwoord_uit_base64(a.wachtwoord);
        const bool moet_wijzigen = tekens_tellen(wachtwoord) < MIN_WACHTWOORD;
        if (auto u = db.uitvoeren("INSERT INTO gebruikers (Naam, LoginNaam, Wachtwoord, RolID, IsActief, MoetWijzigen, "
                                  "VeldorixLoginUserID, Aangemaakt) VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6, "
                                  "datetime('now', 'localtime'))",
                                  weergave, naam, wachtwoord_hashen(wachtwoord), rol, moet_wijzigen, a.id);
            !u)
            return fout(u.error());
        const std::int64_t id = db.laatste_id();
        ++aantal;
        if (!eerste) eerste = id;
        if (!eerste_zonder_weigering && !a.beheerder && zonder_weigering) eerste_zonder_weigering = id;
    }
    if (aantal == 0) return 0;
    auto blijft = beheerder_blijft(db);
    if (!blijft) return fout(blijft.error());
    if (!*blijft) {
        const std::int64_t wie = eerste_zonder_weigering.value_or(*eerste);
        if (auto u = db.uitvoeren("UPDATE gebruikers SET RolID = (SELECT MIN(RolID) FROM rollen WHERE IsBeheerder = 1) "
                                  "WHERE GebruikerID = ?1",
                                  wie);
            !u)
            return fout(u.error());
        auto s = db.prepare("SELECT Naam FROM gebruikers WHERE GebruikerID = ?1");
        if (!s) return fout(s.error());
        s->bind(1, wie);
        auto r = s->stap();
        if (!r) return fout(r.error());
        logboek_schrijven(db, "", "", tekst_format(GEEN_BEHEERDER, {{"n", *r ? s->tekst(0) : std::string()}}));
    }
    logboek_schrijven(db, "", "", tekst_format(OVERGENOMEN, {{"n", std::to_string(aantal)}}));
    return aantal;
}

}  // namespace vz
