/*
 * Builds a zip archive in one growing string, packing the entries' data with zlib. An entry starts
 * with a local header whose sizes and CRC are zero; its data is then cut into fixed pieces that
 * stuk_inpakken packs independently, and kop_bijwerken rewrites the header once the totals are
 * known. Pieces come either one by one through schrijf and einde, or from geheel, which spreads
 * them over threads; both share the cut, so they give the same stream. The offsets kept per entry
 * count from the start of that string, and afsluiten turns them into the central directory.
 */
#include "uitwissel/zip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "kern/geheim.h"

namespace vz {
namespace {

constexpr std::uint64_t MAX16 = 0xFFFF;
constexpr std::uint64_t MAX32 = 0xFFFFFFFF;
constexpr std::uint16_t VERSIE = 20, VERSIE64 = 45;
constexpr std::uint16_t DATUM = 0x5021;  // 1 January 2020; time 00:00

// Writes the low 16 bits and drops the rest, so a caller must clamp a value or choose the zip64
// form first. DATUM, 0x5021, goes out as 21 50.
void le16(std::string& s, std::uint64_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void le32(std::string& s, std::uint64_t v) {
    le16(s, v & 0xFFFF);
    le16(s, (v >> 16) & 0xFFFF);
}
void le64(std::string& s, std::uint64_t v) {
    le32(s, v & MAX32);
    le32(s, v >> 32);
}

std::string zlib_fout(z_stream* s, int code) {
    if (s && s->msg) return std::string("zip: ") + s->msg;
    return std::string("zip: ") + zError(code);
}

}  // namespace

namespace zipdetail {

// Without zip64 the length is 30 plus the name, with it 20 more. begin writes it with zeros to
// hold the place; kop_bijwerken builds it again with the real values.
std::string lokale_kop(std::string_view naam, std::uint32_t crc, std::uint64_t gecomprimeerd,
                       std::uint64_t ongecomprimeerd) {
    // In a local header the zip64 field carries both sizes, or neither.
    const bool z64 = gecomprimeerd >= MAX32 || ongecomprimeerd >= MAX32;
    std::string s;
    s.reserve(30 + naam.size() + (z64 ? 20 : 0));
    le32(s, 0x04034b50);
    le16(s, z64 ? VERSIE64 : VERSIE);
    le16(s, 0);  // flags
    le16(s, 8);  // deflate
    le16(s, 0);  // time
    le16(s, DATUM);
    le32(s, crc);
    le32(s, z64 ? MAX32 : gecomprimeerd);
    le32(s, z64 ? MAX32 : ongecomprimeerd);
    le16(s, naam.size());
    // 20 is the whole extra field: 2 bytes id, 2 bytes length, and the 16 bytes of the two sizes
    // that the inner length counts.
    le16(s, z64 ? 20 : 0);
    s.append(naam);
    if (z64) {
        le16(s, 0x0001);
        le16(s, 16);
        le64(s, ongecomprimeerd);
        le64(s, gecomprimeerd);
    }
    return s;
}

std::string centrale_kop(std::string_view naam, std::uint32_t crc, std::uint64_t gecomprimeerd,
                         std::uint64_t ongecomprimeerd, std::uint64_t kop) {
    // In the central directory the zip64 field holds only the values that overflowed, in
    // the fixed order uncompressed size, compressed size, header offset.
    std::string extra;
    // Tested per value, unlike the local header: with 5 GiB uncompressed, 1 GiB compressed and
    // offset 0 the extra data is 8 bytes, the field 12, and the compressed size stays in its
    // 32-bit place.
    if (ongecomprimeerd >= MAX32) le64(extra, ongecomprimeerd);
    if (gecomprimeerd >= MAX32) le64(extra, gecomprimeerd);
    if (kop >= MAX32) le64(extra, kop);
    const bool z64 = !extra.empty();
    std::string s;
    s.reserve(46 + naam.size() + (z64 ? 4 + extra.size() : 0));
    le32(s, 0x02014b50);
    le16(s, z64 ? VERSIE64 : VERSIE);  // made by
    le16(s, z64 ? VERSIE64 : VERSIE);  // needed
    le16(s, 0);
    le16(s, 8);
    le16(s, 0);
    le16(s, DATUM);
    le32(s, crc);
    le32(s, std::min(gecomprimeerd, MAX32));
    le32(s, std::min(ongecomprimeerd, MAX32));
    le16(s, naam.size());
    le16(s, z64 ? 4 + extra.size() : 0);
    le16(s, 0);  // comment
    le16(s, 0);  // disk
    le16(s, 0);  // internal attributes
    le32(s, 0);  // external attributes
    le32(s, std::min(kop, MAX32));
    s.append(naam);
    if (z64) {
        le16(s, 0x0001);
        le16(s, extra.size());
        s.append(extra);
    }
    return s;
}

std::string eind(std::uint64_t aantal, std::uint64_t cd_grootte, std::uint64_t cd_begin) {
    std::string s;
    if (aantal >= MAX16 || cd_grootte >= MAX32 || cd_begin >= MAX32) {
        const std::uint64_t z64_begin = cd_begin + cd_grootte;
        le32(s, 0x06064b50);
        // The signature and this size field itself (12 bytes) are not counted: 2 + 2 + 4 + 4 + 4 *
        // 8 = 44 of the record's 56 bytes.
        le64(s, 44);  // size of the rest of this record
        le16(s, VERSIE64);
        le16(s, VERSIE64);
        le32(s, 0);
        le32(s, 0);
        le64(s, aantal);
        le64(s, aantal);
        le64(s, cd_grootte);
        le64(s, cd_begin);
        le32(s, 0x07064b50);
        le32(s, 0);
        // The zip64 end record follows the directory directly, so it lies at cd_begin +
        // cd_grootte.
        le64(s, z64_begin);
        le32(s, 1);
    }
    le32(s, 0x06054b50);
    le16(s, 0);
    le16(s, 0);
    le16(s, std::min(aantal, MAX16));
    le16(s, std::min(aantal, MAX16));
    le32(s, std::min(cd_grootte, MAX32));
    le32(s, std::min(cd_begin, MAX32));
    le16(s, 0);
    return s;
}

}  // namespace zipdetail

namespace {

// The cut decides the packed bytes: another piece size gives another archive for the same data. It
// also keeps a piece's length well within zlib's 32-bit uInt.
constexpr std::size_t STUK = std::size_t{4} << 20;
constexpr std::size_t VENSTER = std::size_t{32} << 10;

struct GepaktStuk {
    std::string bytes;
    std::uint32_t crc = 0;
    std::string fout;
};

// One piece of an entry: `voor` is what comes before it (its last 32 KiB the dictionary); the
// last piece ends the stream, every other one ends on a byte with a sync flush.
void stuk_inpakken(std::string_view voor, std::string_view stuk, bool laatste, GepaktStuk& uit) {
    const auto* data = reinterpret_cast<const Bytef*>(stuk.data());
    // The CRC of this piece alone, started afresh, so pieces can be done in any order and joined
    // later with crc32_combine.
    uit.crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(stuk.size())));
    z_stream z{};
    // Its window and tables hold the last stretch of what it packed: under a secret mark they
    // are overwritten when they go, as the writer's own buffers are.
    z.zalloc = c_blok_nemen;
    z.zfree = c_blok_teruggeven;
    // Negative window bits ask for raw deflate without zlib's header and trailer, which a zip
    // entry must not contain; 15 bits is the 32 KiB window that VENSTER matches.
    if (int rc = deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); rc != Z_OK) {
        uit.fout = zlib_fout(&z, rc);
        return;
    }
    if (voor.size() > VENSTER) voor.remove_prefix(voor.size() - VENSTER);
    if (!voor.empty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(voor.data()), static_cast<uInt>(voor.size()));
    // Room for the whole result, because deflate is called just once; the 16 extra bytes leave
    // space for the flush marker and keep avail_out above zero on success.
    uit.bytes.resize(deflateBound(&z, static_cast<uLong>(stuk.size())) + 16);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(stuk.size());
    z.next_out = reinterpret_cast<Bytef*>(uit.bytes.data());
    z.avail_out = static_cast<uInt>(uit.bytes.size());
    const int rc = deflate(&z, laatste ? Z_FINISH : Z_SYNC_FLUSH);
    // All input taken and room left over: the flush is complete (a full buffer might still
    // hold bytes back).
    if (rc != (laatste ? Z_STREAM_END : Z_OK) || z.avail_in != 0 || z.avail_out == 0)
        uit.fout = zlib_fout(&z, rc == Z_OK ? Z_BUF_ERROR : rc);
    uit.bytes.resize(uit.bytes.size() - z.avail_out);
    // The result is ignored on purpose: after a sync flush the stream has not ended, and zlib then
    // reports Z_DATA_ERROR although the piece is good.
    deflateEnd(&z);
}

}  // namespace

ZipSchrijver::ZipSchrijver() = default;

ZipSchrijver::~ZipSchrijver() = default;

Uitkomst<void> ZipSchrijver::begin(std::string_view naam) {
    if (open_) {
        if (auto r = einde(); !r) return r;
    }
    kop_ = uit_.size();
    uit_.append(zipdetail::lokale_kop(naam, 0, 0, 0));
    data_begin_ = uit_.size();
    ingangen_.push_back({std::string(naam), 0, 0, 0, kop_});
    crc_ = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    in_ = 0;
    stuk_.clear();
    // An entry is a stream of its own, so its first piece must not refer back to the previous
    // entry's data.
    venster_.clear();
    open_ = true;
    return gelukt();
}

Uitkomst<void> ZipSchrijver::stuk_uit(bool laatste) {
    GepaktStuk g;
    // Packed before venster_ changes: the dictionary has to be what precedes this piece, not the
    // piece itself.
    stuk_inpakken(venster_, stuk_, laatste, g);
    if (!g.fout.empty()) return fout(g.fout);
    uit_.append(g.bytes);
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, g.crc, static_cast<z_off_t>(stuk_.size())));
    in_ += stuk_.size();
    // A long piece supplies the whole next window by itself; a shorter one is added to the old
    // window, which is then trimmed from the front.
    if (stuk_.size() >= VENSTER) {
        venster_.assign(stuk_, stuk_.size() - VENSTER, VENSTER);
    } else {
        venster_ += stuk_;
        if (venster_.size() > VENSTER) venster_.erase(0, venster_.size() - VENSTER);
    }
    stuk_.clear();
    return gelukt();
}

Uitkomst<void> ZipSchrijver::schrijf(std::string_view stuk) {
    if (!open_) return fout("zip: geen open ingang");
    while (!stuk.empty()) {
        // A full piece is packed only once more data follows: the entry's last piece ends
        // the stream, so it waits for einde().
        if (stuk_.size() == STUK) {
            // Exactly 4 MiB written and then ended thus gives one final piece, not a full piece
            // followed by an empty one, which is also how geheel counts.
            if (auto r = stuk_uit(false); !r) return r;
        }
        const std::size_t n = std::min(stuk.size(), STUK - stuk_.size());
        if (stuk_.capacity() < STUK) stuk_.reserve(std::min(STUK, stuk_.size() + stuk.size()));
        stuk_.append(stuk.substr(0, n));
        stuk.remove_prefix(n);
    }
    return gelukt();
}

// Takes the place of schrijf and einde: call it straight after begin, as it does not look at stuk_
// or venster_, and it leaves the entry closed.
Uitkomst<void> ZipSchrijver::geheel(std::string_view data, unsigned draden) {
    // Rounds up: 9 MiB gives pieces of 4, 4 and 1 MiB. Empty data still gets one piece, since the
    // stream needs its final block.
    const std::size_t stukken = std::max<std::size_t>(1, (data.size() + STUK - 1) / STUK);
    std::vector<GepaktStuk> gepakt(stukken);
    std::atomic<std::size_t> volgende{0};
    auto werker = [&] {
        // The counter hands out an index once, and a worker writes just gepakt[i], so no lock is
        // needed.
        for (std::size_t i; (i = volgende.fetch_add(1)) < stukken;) {
            const std::size_t begin = i * STUK;
            stuk_inpakken(data.substr(0, begin), data.substr(begin, STUK), i + 1 == stukken, gepakt[i]);
        }
    };
    {
        const std::size_t n = std::min<std::size_t>({std::max(1u, draden), stukken});
        // The threads join when this block ends, so the results below are complete before they are
        // read. The calling thread works too: for n of 8, seven helpers start.
        std::vector<std::jthread> hulp;
        for (std::size_t d = 1; d < n; ++d) hulp.emplace_back(werker);
        werker();
    }
    std::size_t grootte = 0;
    for (const auto& g : gepakt) {
        if (!g.fout.empty()) return fout(g.fout);
        grootte += g.bytes.size();
    }
    uit_.reserve(uit_.size() + grootte + 1024);
    for (std::size_t i = 0; i < stukken; ++i) {
        uit_.append(gepakt[i].bytes);
        // Swapping frees the piece's memory at once, where clear() would keep its capacity.
        std::string().swap(gepakt[i].bytes);
        const std::size_t n = std::min(STUK, data.size() - i * STUK);
        crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, gepakt[i].crc, static_cast<z_off_t>(n)));
    }
    in_ = data.size();
    return kop_bijwerken();
}

Uitkomst<void> ZipSchrijver::einde() {
    // Harmless without an open entry, which lets afsluiten call it unconditionally.
    if (!open_) return gelukt();
    if (auto r = stuk_uit(true); !r) return r;
    return kop_bijwerken();
}

// The entry's stream is complete: its local header gets the sizes and the CRC.
Uitkomst<void> ZipSchrijver::kop_bijwerken() {
    open_ = false;
    stuk_.clear();
    venster_.clear();
    // Measured before the header can grow, so the added zip64 bytes are not counted as data.
    const std::uint64_t comp = uit_.size() - data_begin_;
    Ingang& ing = ingangen_.back();
    ing.crc = crc_;
    ing.gecomprimeerd = comp;
    ing.ongecomprimeerd = in_;
    std::string kop = zipdetail::lokale_kop(ing.naam, crc_, comp, in_);
    const std::size_t oud = data_begin_ - kop_;
    // For an 8-byte name the header grows from 38 to 58 bytes. This entry is the last in uit_, so
    // just its own data shifts and earlier offsets stay right.
    if (kop.size() != oud) {
        // A size passed 4 GiB after the header was written: make room for its zip64 field.
        uit_.insert(static_cast<std::size_t>(data_begin_), kop.size() - oud, '\0');
    }
    std::copy(kop.begin(), kop.end(), uit_.begin() + static_cast<std::ptrdiff_t>(kop_));
    return gelukt();
}

Uitkomst<std::string> ZipSchrijver::afsluiten() {
    if (auto r = einde(); !r) return std::unexpected(r.error());
    // Taken after einde, which may still append data or lengthen a header.
    const std::uint64_t cd_begin = uit_.size();
    for (const Ingang& i : ingangen_)
        uit_.append(zipdetail::centrale_kop(i.naam, i.crc, i.gecomprimeerd, i.ongecomprimeerd, i.kop));
    const std::uint64_t cd_grootte = uit_.size() - cd_begin;
    uit_.append(zipdetail::eind(ingangen_.size(), cd_grootte, cd_begin));
    ingangen_.clear();
    std::string r = std::move(uit_);
    // A moved-from string has unspecified contents; clearing it makes the writer reusable from
    // offset 0.
    uit_.clear();
    return r;
}

Uitkomst<std::string> zip_schrijven(std::span<const ZipItem> items) {
    ZipSchrijver z;
    // hardware_concurrency may return 0 when the number is unknown; that becomes one thread.
    const unsigned draden = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    for (const ZipItem& i : items) {
        if (auto r = z.begin(i.naam); !r) return std::unexpected(r.error());
        if (auto r = z.geheel(i.data, draden); !r) return std::unexpected(r.error());
    }
    return z.afsluiten();
}

}  // namespace vz
