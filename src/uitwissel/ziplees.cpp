#include "uitwissel/ziplees.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include "uitwissel/tekens.h"

namespace vz {
namespace {

constexpr std::uint64_t MAX_VERHOUDING = 1032;        // deflate's largest expansion per input byte
constexpr std::uint64_t EERSTE_RUIMTE = 16ull << 20;  // most reserved before inflating

std::uint64_t le16(std::string_view b, std::uint64_t p) {
    return static_cast<unsigned char>(b[p]) | (static_cast<std::uint64_t>(static_cast<unsigned char>(b[p + 1])) << 8);
}
std::uint64_t le32(std::string_view b, std::uint64_t p) { return le16(b, p) | (le16(b, p + 2) << 16); }
std::uint64_t le64(std::string_view b, std::uint64_t p) { return le32(b, p) | (le32(b, p + 4) << 32); }

constexpr std::uint64_t ALLES32 = 0xFFFF'FFFF, ALLES16 = 0xFFFF;

// The values of an entry's zip64 extra field (header 0x0001), which holds, in this order, only
// the fields that the central directory gives as all ones. False when the field is there but too
// short for them.
bool zip64_velden(std::string_view extra, std::uint64_t& ongecomp, std::uint64_t& gecomp, std::uint64_t& kop) {
    for (std::uint64_t p = 0; p + 4 <= extra.size();) {
        const std::uint64_t id = le16(extra, p), maat = le16(extra, p + 2);
        if (p + 4 + maat > extra.size()) return true;  // a broken field list: nothing more to take
        if (id == 1) {
            std::uint64_t q = p + 4;
            for (std::uint64_t* v : {&ongecomp, &gecomp, &kop}) {
                if (*v != ALLES32) continue;
                if (q + 8 > p + 4 + maat) return false;
                *v = le64(extra, q);
                q += 8;
            }
            return true;
        }
        p += 4 + maat;
    }
    return true;
}

enum class Opblaasfout { beschadigd, ingang_grens, totaal_grens, geheugen };

// Raw deflate to its end. A cap when it gives more than `max_ingang` bytes or pushes `totaal`
// past `max_totaal`; damaged when the stream does not decode, ends early, or gives more than
// `grens` (its declared size, where that is below the cap); out of memory when it pushes
// `totaal` past `geheugen`.
std::expected<std::string, Opblaasfout> opblazen(std::string_view in, std::uint64_t verwacht, std::uint64_t grens,
                                                 std::uint64_t max_ingang, std::uint64_t& totaal,
                                                 std::uint64_t max_totaal, std::uint64_t geheugen) {
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) return std::unexpected(Opblaasfout::beschadigd);
    std::string uit;
    // The stated size is only a hint: never more than the compressed bytes can give, and
    // never a large block up front (entries may share their data; growth is by doubling).
    const std::uint64_t te_verantwoorden = std::min<std::uint64_t>(in.size() * MAX_VERHOUDING + 64, EERSTE_RUIMTE);
    uit.reserve(static_cast<std::size_t>(std::min({verwacht, te_verantwoorden, grens})));
    std::size_t gelezen = 0;
    bool klaar = false;
    char buf[1 << 16];
    while (!klaar) {
        if (s.avail_in == 0 && gelezen < in.size()) {
            const std::size_t n = std::min<std::size_t>(in.size() - gelezen, 1u << 30);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + gelezen));
            s.avail_in = static_cast<uInt>(n);
            gelezen += n;
        }
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        const int rc = inflate(&s, Z_NO_FLUSH);
        const std::size_t n = sizeof buf - s.avail_out;
        if (rc == Z_STREAM_END) {
            klaar = true;
        } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && n > 0)) {
            inflateEnd(&s);
            return std::unexpected(Opblaasfout::beschadigd);  // corrupt, or truncated (no input left and no progress)
        }
        if (uit.size() + n > grens || totaal + n > max_totaal || totaal + n > geheugen) {
            inflateEnd(&s);
            return std::unexpected(uit.size() + n > max_ingang ? Opblaasfout::ingang_grens
                                   : totaal + n > max_totaal   ? Opblaasfout::totaal_grens
                                   : uit.size() + n > grens    ? Opblaasfout::beschadigd
                                                               : Opblaasfout::geheugen);
        }
        uit.append(buf, n);
        totaal += n;
    }
    inflateEnd(&s);
    if (uit.capacity() > 2 * uit.size() + 4096) uit.shrink_to_fit();
    return uit;
}

std::unexpected<ZipLeesProbleem> probleem(ZipLeesFout soort, std::string ingang = {}) {
    return std::unexpected(ZipLeesProbleem{soort, std::move(ingang)});
}

// The central directory, one record at a time.
class MapLezer {
public:
    // Finds the end record; beschadigd without one, or with a zip64 end record outside the bytes.
    static std::expected<MapLezer, ZipLeesProbleem> openen(std::string_view f, std::uint64_t eind_zoekbereik) {
        const std::uint64_t n = f.size();
        if (n < 22) return probleem(ZipLeesFout::beschadigd);
        std::uint64_t eocd = n;
        const std::uint64_t ondergrens = n - 22 >= eind_zoekbereik ? n - 22 - eind_zoekbereik : 0;
        for (std::uint64_t p = n - 22;; --p) {
            if (f[p] == 'P' && f[p + 1] == 'K' && f[p + 2] == 5 && f[p + 3] == 6) {
                eocd = p;
                break;
            }
            if (p == ondergrens) break;
        }
        if (eocd == n) return probleem(ZipLeesFout::beschadigd);
        MapLezer m(f, le16(f, eocd + 10), le32(f, eocd + 16));
        // A count or a place that does not fit the end record stands in the zip64 end record,
        // which its locator (20 bytes, right before the end record) points to.
        if ((m.over_ == ALLES16 || m.p_ == ALLES32) && eocd >= 20 &&
            f.substr(eocd - 20, 4) == std::string_view("PK\6\7", 4)) {
            const std::uint64_t z = le64(f, eocd - 20 + 8);
            if (z > n || n - z < 56 || f.substr(z, 4) != std::string_view("PK\6\6", 4))
                return probleem(ZipLeesFout::beschadigd);
            m.over_ = le64(f, z + 32);
            m.p_ = le64(f, z + 48);
        }
        return m;
    }

    // The next record; none past the last; beschadigd for one outside the bytes.
    std::expected<std::optional<ZipMapIngang>, ZipLeesProbleem> volgende() {
        if (over_ == 0) return std::optional<ZipMapIngang>();
        --over_;
        const std::uint64_t n = f_.size(), p = p_;
        // The place may come from the zip64 end record, anywhere up to 2^64: p + 46 would wrap.
        if (p > n || n - p < 46 || f_.substr(p, 4) != std::string_view("PK\1\2", 4))
            return probleem(ZipLeesFout::beschadigd);
        ZipMapIngang i;
        i.methode = le16(f_, p + 10);
        i.gecomp = le32(f_, p + 20);
        i.ongecomp = le32(f_, p + 24);
        i.kop = le32(f_, p + 42);
        const std::uint64_t naamlen = le16(f_, p + 28), extralen = le16(f_, p + 30), commentaar = le16(f_, p + 32);
        if (naamlen > n - p - 46) return probleem(ZipLeesFout::beschadigd);
        if ((i.gecomp == ALLES32 || i.ongecomp == ALLES32 || i.kop == ALLES32) &&
            !zip64_velden(f_.substr(p + 46 + naamlen, extralen), i.ongecomp, i.gecomp, i.kop))
            return probleem(ZipLeesFout::beschadigd);
        i.naam = utf8_gerepareerd(f_.substr(p + 46, naamlen));
        p_ = p + 46 + naamlen + extralen + commentaar;
        return std::optional<ZipMapIngang>(std::move(i));
    }

private:
    MapLezer(std::string_view f, std::uint64_t aantal, std::uint64_t p) : f_(f), over_(aantal), p_(p) {}
    std::string_view f_;
    std::uint64_t over_, p_;  // records still to read, and where the next one is said to lie
};

}  // namespace

std::expected<std::vector<ZipMapIngang>, ZipLeesProbleem> zip_map_lezen(std::string_view f,
                                                                        std::uint64_t eind_zoekbereik) {
    auto m = MapLezer::openen(f, eind_zoekbereik);
    if (!m) return std::unexpected(m.error());
    std::vector<ZipMapIngang> map;
    for (;;) {
        auto i = m->volgende();
        if (!i) return std::unexpected(i.error());
        if (!*i) return map;
        map.push_back(std::move(**i));
    }
}

std::expected<std::string, ZipLeesProbleem> zip_ingang_uitpakken(std::string_view f, const ZipMapIngang& ingang,
                                                                const ZipLeesregels& regels, ZipTelling& telling) {
    const std::uint64_t n = f.size(), kop = ingang.kop, gecomp = ingang.gecomp, ongecomp = ingang.ongecomp;
    std::uint64_t& totaal = telling.totaal;
    if (regels.opgegeven_grootte) {
        // Sizes of the 64-bit extension may come near 2^64: compared so that no sum wraps.
        if (ongecomp > regels.max_opgegeven - telling.opgegeven) return probleem(ZipLeesFout::te_groot);
    }
    if (kop > n || n - kop < 30 || f.substr(kop, 4) != std::string_view("PK\3\4", 4))
        return probleem(ZipLeesFout::beschadigd);
    const std::uint64_t begin = kop + 30 + le16(f, kop + 26) + le16(f, kop + 28);
    if (begin > n || gecomp > n - begin) return probleem(ZipLeesFout::beschadigd);
    const std::string_view data = f.substr(begin, gecomp);
    const std::uint64_t grens = regels.opgegeven_grootte ? std::min(ongecomp, regels.max_ingang) : regels.max_ingang;
    std::string inhoud;
    if (ingang.methode == 0) {
        if (data.size() > regels.max_ingang) return probleem(ZipLeesFout::boven_grens, ingang.naam);
        if (data.size() > regels.max_totaal - totaal) return probleem(ZipLeesFout::boven_grens);
        if (data.size() > regels.geheugen - totaal) return probleem(ZipLeesFout::geen_geheugen, ingang.naam);
        totaal += data.size();
        inhoud.assign(data);
    } else if (ingang.methode == 8) {
        // What the entry says it unpacks to, as far as its cap lets it, must fit in memory
        // before anything is inflated.
        if (std::min(grens, ongecomp) > regels.geheugen - totaal) return probleem(ZipLeesFout::geen_geheugen, ingang.naam);
        auto o = opblazen(data, ongecomp, grens, regels.max_ingang, totaal, regels.max_totaal, regels.geheugen);
        if (!o) {
            switch (o.error()) {
                case Opblaasfout::ingang_grens: return probleem(ZipLeesFout::boven_grens, ingang.naam);
                case Opblaasfout::totaal_grens: return probleem(ZipLeesFout::boven_grens);
                case Opblaasfout::geheugen: return probleem(ZipLeesFout::geen_geheugen, ingang.naam);
                case Opblaasfout::beschadigd: break;
            }
            return probleem(ZipLeesFout::beschadigd);
        }
        inhoud = std::move(*o);
    } else {
        return probleem(ZipLeesFout::onbekende_methode, ingang.naam);
    }
    telling.opgegeven += ongecomp;
    return inhoud;
}

std::expected<std::vector<ZipIngang>, ZipLeesProbleem> zip_ingangen_lezen(std::string_view f,
                                                                         const ZipLeesregels& regels) {
    auto m = MapLezer::openen(f, regels.eind_zoekbereik);
    if (!m) return std::unexpected(m.error());
    std::vector<ZipIngang> ingangen;
    ZipTelling telling;
    // Record by record: what an entry meets is told before a later record is looked at.
    for (;;) {
        auto i = m->volgende();
        if (!i) return std::unexpected(i.error());
        if (!*i) break;
        if (!regels.nemen((*i)->naam)) continue;
        auto inhoud = zip_ingang_uitpakken(f, **i, regels, telling);
        if (!inhoud) return std::unexpected(inhoud.error());
        ingangen.push_back({std::move((*i)->naam), std::move(*inhoud)});
    }
    if (ingangen.empty()) return probleem(ZipLeesFout::leeg);
    return ingangen;
}

}  // namespace vz
