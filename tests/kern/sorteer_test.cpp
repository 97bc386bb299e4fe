#include "kern/sorteer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vz;

TEST(NatuurlijkeVolgorde, Cases) {
    struct Geval {
        const char *a, *b;
        int uit;  // -1 less, 0 equal, 1 greater
    } gevallen[] = {
        {"Factuur 9", "Factuur 10", -1},
        {"2024-9", "2024-10", -1},
        {"a2", "a10", -1},
        {"A2", "a2", 0},
        {"Bakker", "bakker", 0},
        {"x007", "x7", 0},
        {"x007b", "x7c", -1},
        {"", "", 0},
        {"", "0", -1},
        {"abc", "abcd", -1},
        {"1", "a", -1},
        {"2x", "a", -1},
        {"\u0662", "\u0661\u0660", 1},  // Arabic-Indic digits are ordinary characters
        {"ÉCOLE", "école", 0},
        {"123456789012345678901234567890", "99999999999999999999999999999", 1},
        {"a0001b", "a1a", 1},
    };
    for (auto& g : gevallen) {
        auto c = natuurlijk_vergelijken(g.a, g.b);
        int uit = c < 0 ? -1 : c > 0 ? 1 : 0;
        EXPECT_EQ(uit, g.uit) << g.a << " vs " << g.b;
        auto r = natuurlijk_vergelijken(g.b, g.a);
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, -g.uit) << g.b << " vs " << g.a;
    }
    std::vector<std::string> v = {"Factuur 10", "factuur 9", "Factuur 9", "Factuur 1"};
    std::stable_sort(v.begin(), v.end(), NatuurlijkKleiner{});
    EXPECT_EQ(v, (std::vector<std::string>{"Factuur 1", "factuur 9", "Factuur 9", "Factuur 10"}));
}

TEST(Volgorden, Reals) {
    double nan = std::nan("");
    EXPECT_EQ(reeel_gewoon_vergelijken(nan, 1.0), std::weak_ordering::equivalent);
    EXPECT_EQ(reeel_gewoon_vergelijken(1.0, 2.0), std::weak_ordering::less);
    EXPECT_EQ(reeel_totaal_vergelijken(-0.0, 0.0), std::strong_ordering::less);
    EXPECT_EQ(reeel_totaal_vergelijken(nan, INFINITY), std::strong_ordering::greater);
    EXPECT_EQ(reeel_totaal_vergelijken(-nan, -INFINITY), std::strong_ordering::less);
    EXPECT_EQ(byte_vergelijken("é", "z"), std::strong_ordering::greater);
    EXPECT_EQ(byte_vergelijken("ab", "abc"), std::strong_ordering::less);
    std::optional<int> geen, een = 1;
    auto cmp = [](int a, int b) { return std::weak_order(a, b); };
    EXPECT_EQ(optie_vergelijken(geen, een, cmp), std::weak_ordering::less);
    EXPECT_EQ(optie_vergelijken(geen, geen, cmp), std::weak_ordering::equivalent);
}

namespace {
struct Doc {
    std::string nummer, datum, soort, bedrijf, naam;
    std::int64_t klant;
};
ReeksSleutel sleutel(const Doc& d) { return {d.nummer, d.datum, d.soort, d.bedrijf, d.naam, d.klant}; }
std::vector<std::string> nummers(const std::vector<Doc>& v) {
    std::vector<std::string> uit;
    for (auto& d : v) uit.push_back(d.nummer);
    return uit;
}
}  // namespace

TEST(Volgorden, SeriesOutput) {
    std::vector<Doc> docs = {
        {"1", "2024-01-05", "offerte", "", "", 1},     {"2024-10", "2024-01-03", "factuur", "", "", 1},
        {"2024-2", "2024-01-04", "credit", "", "", 1}, {"7", "2024-01-03", "order", "", "", 1},
        {"2024-9", "2024-01-06", "factuur", "", "", 1},
    };
    auto v = docs;
    reeks_sorteren(v, reeks_sortering("nummer"), sleutel);
    EXPECT_EQ(nummers(v), (std::vector<std::string>{"2024-9", "2024-10", "2024-2", "7", "1"}));
    v = docs;
    reeks_sorteren(v, reeks_sortering(" datum "), sleutel);
    EXPECT_EQ(nummers(v), (std::vector<std::string>{"2024-10", "7", "2024-2", "1", "2024-9"}));
    EXPECT_EQ(reeks_sortering(""), ReeksSortering::nummer);

    std::vector<Doc> klanten = {
        {"A", "2024-02-01", "factuur", "Bakker", "", 7}, {"B", "2024-01-01", "factuur", "  ", "Aalders", 9},
        {"C", "2024-01-01", "factuur", "bakker", "", 3}, {"D", "2024-01-01", "factuur", "Bakker", "", 7},
    };
    reeks_sorteren(klanten, ReeksSortering::klant, sleutel);
    EXPECT_EQ(nummers(klanten), (std::vector<std::string>{"B", "C", "D", "A"}));
}

TEST(Volgorden, PackingSlipLines) {
    struct Regel {
        std::string code, locatie;
        double bedrag;
    };
    auto sl = [](const Regel& r) { return PakbonSleutel{"", r.code, r.bedrag, 0, "", r.locatie}; };
    auto codes = [](const std::vector<Regel>& v) {
        std::vector<std::string> c;
        for (auto& r : v) c.push_back(r.code.empty() ? "-" + r.locatie : r.code);
        return c;
    };
    std::vector<Regel> regels = {{"", "", 1}, {"A10", "B", 2}, {"A9", "", 3}, {"", "Z", 4}, {"C1", "B", 5}};
    auto v = regels;
    pakbon_sorteren(v, pakbon_volgorde(2), sl);
    EXPECT_EQ(codes(v), (std::vector<std::string>{"A9", "A10", "C1", "-", "-Z"}));
    v = regels;
    pakbon_sorteren(v, pakbon_volgorde(6), sl);
    EXPECT_EQ(codes(v), (std::vector<std::string>{"A10", "C1", "-Z", "-", "A9"}));
    v = regels;
    pakbon_sorteren(v, pakbon_volgorde(7), sl);
    EXPECT_EQ(codes(v), codes(regels));
    EXPECT_EQ(pakbon_volgorde(0), PakbonVolgorde::volgorde);
    EXPECT_EQ(pakbon_volgorde_naam(pakbon_volgorde(6)), "locatie");
}

TEST(Volgorden, OtherSharedLists) {
    std::vector<std::string> facturen = {"2024", "F-2024-001", "X-1", "AB-12"};
    factuurnummers_langste_eerst(facturen, [](const std::string& s) { return std::string_view(s); });
    EXPECT_EQ(facturen, (std::vector<std::string>{"F-2024-001", "2024", "AB-12", "X-1"}));
    EXPECT_EQ(bank_factuursleutel("F-2024-001"), "f2024001");

    EXPECT_EQ(btw_tarieven_ordenen({21, 9, 9.00001, 0}), (std::vector<double>{21, 9.00001, 0}));

    std::vector<std::string> soorten;
    for (int i = 0; i < 5; ++i) soorten.push_back("Telefoon");
    soorten.insert(soorten.end(), {"bezoek", "", "Afspraak", "bezoek", "Bezoek", "Afspraak", "bezoek", "Bezoek", "Afspraak"});
    EXPECT_EQ(soorten_ordenen(soorten), (std::vector<std::string>{"Telefoon", "bezoek", "Afspraak"}));
}

TEST(Volgorden, BackupsNewestFirst) {
    std::vector<BackupSleutel> b = {{"2026-03-05-0959", 1}, {"2026-03-05-1005", 1}, {"2026-03-05-1005", 2}, {"2026-03-04-2359", 3}};
    std::stable_sort(b.begin(), b.end(), [](auto& x, auto& y) { return backup_vergelijken(x, y) < 0; });
    EXPECT_EQ(b[0].volgnummer, 2);
    EXPECT_EQ(b[1].stempel, "2026-03-05-1005");
    EXPECT_EQ(b[2].stempel, "2026-03-05-0959");
    EXPECT_EQ(b[3].stempel, "2026-03-04-2359");
}

TEST(Volgorden, PaymentMethodsByTotal) {
    auto m = betaalmethoden_samenvatten({{"iDEAL", 10}, {"Bank", 50}, {"ideal", 45}, {"Contant", 55}, {"Pin", 5}, {"pin", 50}});
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].naam, "iDEAL");  // 55, appeared before "Contant" (55) and "Pin" (55)
    EXPECT_EQ(m[0].aantal, 2);
    EXPECT_EQ(m[1].naam, "Contant");
    EXPECT_EQ(m[2].naam, "Pin");
    EXPECT_EQ(m[3].naam, "Bank");
}
