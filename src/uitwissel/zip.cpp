#include "uitwissel/zip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace vz {
namespace {

constexpr std::uint64_t MAX16 = 0xFFFF;
constexpr std::uint64_t MAX32 = 0xFFFFFFFF;
constexpr std::uint16_t VERSIE = 20, VERSIE64 = 45;
constexpr std::uint16_t DATUM = 0x5021;  // 1 January 2020; time 00:00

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
z_stream* zs(void* p) { return static_cast<z_stream*>(p); }

std::string zlib_fout(z_stream* s, int code) {
    if (s && s->msg) return std::string("zip: ") + s->msg;
    return std::string("zip: ") + zError(code);
}

}  // namespace

namespace zipdetail {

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

ZipSchrijver::ZipSchrijver() = default;

ZipSchrijver::~ZipSchrijver() {
    if (strm_) {
        deflateEnd(zs(strm_));
        delete zs(strm_);
    }
}

Uitkomst<void> ZipSchrijver::begin(std::string_view naam) {
    if (open_) {
        if (auto r = einde(); !r) return r;
    }
    if (!strm_) {
        auto* s = new z_stream{};
        int rc = deflateInit2(s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) {
            std::string t = zlib_fout(s, rc);
            delete s;
            return fout(t);
        }
        strm_ = s;
    } else {
        int rc = deflateReset(zs(strm_));
        if (rc != Z_OK) return fout(zlib_fout(zs(strm_), rc));
    }
    kop_ = uit_.size();
    uit_.append(zipdetail::lokale_kop(naam, 0, 0, 0));
    data_begin_ = uit_.size();
    ingangen_.push_back({std::string(naam), 0, 0, 0, kop_});
    crc_ = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    in_ = 0;
    open_ = true;
    return gelukt();
}

Uitkomst<void> ZipSchrijver::uitstromen(int flush) {
    z_stream* s = zs(strm_);
    std::array<unsigned char, 1 << 16> buf;
    for (;;) {
        s->next_out = buf.data();
        s->avail_out = buf.size();
        int rc = deflate(s, flush);
        if (rc == Z_STREAM_ERROR) return fout(zlib_fout(s, rc));
        uit_.append(reinterpret_cast<const char*>(buf.data()), buf.size() - s->avail_out);
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END) return gelukt();
            if (rc != Z_OK && rc != Z_BUF_ERROR) return fout(zlib_fout(s, rc));
        } else if (s->avail_in == 0 && s->avail_out != 0) {
            return gelukt();
        }
    }
}

Uitkomst<void> ZipSchrijver::schrijf(std::string_view stuk) {
    if (!open_) return fout("zip: geen open ingang");
    z_stream* s = zs(strm_);
    // zlib counts in 32 bits; hand over large pieces in slices.
    while (!stuk.empty()) {
        const std::size_t n = std::min<std::size_t>(stuk.size(), 1u << 30);
        crc_ = static_cast<std::uint32_t>(
            crc32(crc_, reinterpret_cast<const Bytef*>(stuk.data()), static_cast<uInt>(n)));
        s->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stuk.data()));
        s->avail_in = static_cast<uInt>(n);
        if (auto r = uitstromen(Z_NO_FLUSH); !r) return r;
        in_ += n;
        stuk.remove_prefix(n);
    }
    return gelukt();
}

Uitkomst<void> ZipSchrijver::einde() {
    if (!open_) return gelukt();
    z_stream* s = zs(strm_);
    s->next_in = nullptr;
    s->avail_in = 0;
    if (auto r = uitstromen(Z_FINISH); !r) return r;
    open_ = false;
    const std::uint64_t comp = uit_.size() - data_begin_;
    Ingang& ing = ingangen_.back();
    ing.crc = crc_;
    ing.gecomprimeerd = comp;
    ing.ongecomprimeerd = in_;
    std::string kop = zipdetail::lokale_kop(ing.naam, crc_, comp, in_);
    const std::size_t oud = data_begin_ - kop_;
    if (kop.size() != oud) {
        // A size passed 4 GiB after the header was written: make room for its zip64 field.
        uit_.insert(static_cast<std::size_t>(data_begin_), kop.size() - oud, '\0');
    }
    std::copy(kop.begin(), kop.end(), uit_.begin() + static_cast<std::ptrdiff_t>(kop_));
    return gelukt();
}

Uitkomst<std::string> ZipSchrijver::afsluiten() {
    if (auto r = einde(); !r) return std::unexpected(r.error());
    const std::uint64_t cd_begin = uit_.size();
    for (const Ingang& i : ingangen_)
        uit_.append(zipdetail::centrale_kop(i.naam, i.crc, i.gecomprimeerd, i.ongecomprimeerd, i.kop));
    const std::uint64_t cd_grootte = uit_.size() - cd_begin;
    uit_.append(zipdetail::eind(ingangen_.size(), cd_grootte, cd_begin));
    ingangen_.clear();
    std::string r = std::move(uit_);
    uit_.clear();
    return r;
}

Uitkomst<std::string> zip_schrijven(std::span<const ZipItem> items) {
    ZipSchrijver z;
    for (const ZipItem& i : items) {
        if (auto r = z.begin(i.naam); !r) return std::unexpected(r.error());
        if (auto r = z.schrijf(i.data); !r) return std::unexpected(r.error());
        if (auto r = z.einde(); !r) return std::unexpected(r.error());
    }
    return z.afsluiten();
}

}  // namespace vz
