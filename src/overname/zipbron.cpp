/*
 * Lists the entries of a backup zip from the directory at the end of the file, then unpacks one
 * chosen entry to disk in pieces of 64 KB. The method, packed size and header position found while
 * listing steer the unpacking, so an entry has to come from a listing of the same file. Both steps
 * work on a file the caller has opened: they move its read position and leave it open. Failures
 * come back as a message, either about a damaged zip or the system's own text.
 */
#include "overname/zipbron.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "kern/taal.h"
#include "uitwissel/tekens.h"

namespace vz {
namespace {

constexpr Drietal kGeenZip{"Dit is geen (heel) zip-bestand.", "This is not a (complete) zip file.",
                           "Dies ist keine (vollständige) ZIP-Datei."};
constexpr Drietal kBeschadigd{"Backup is beschadigd: {e}", "The backup is damaged: {e}", "Die Sicherung ist beschädigt: {e}"};
constexpr Drietal kMethode{"Onbekende zip-compressie ({m}).", "Unknown zip compression ({m}).",
                           "Unbekannte ZIP-Komprimierung ({m})."};
constexpr Drietal kSchijfVol{"te weinig vrije schijfruimte om uit te pakken", "too little free disk space to unpack",
                             "zu wenig freier Speicherplatz zum Entpacken"};

// Zip numbers are little-endian, so the bytes 34 12 (hex) give 0x1234. Building them byte by byte
// works at any address, aligned or not.
std::uint32_t le16(const unsigned char* b) { return b[0] | (b[1] << 8); }
std::uint32_t le32(const unsigned char* b) { return le16(b) | (static_cast<std::uint32_t>(le16(b + 2)) << 16); }

std::string systeemfout() { return std::strerror(errno); }

// Leaves the read position at the end of the file, so whoever reads next has to seek first.
Uitkomst<std::uint64_t> bestandsgrootte(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return fout(systeemfout());
    long n = std::ftell(f);
    if (n < 0) return fout(systeemfout());
    return static_cast<std::uint64_t>(n);
}

// Reads exactly `n` bytes or fails. A short read without a stream error means the file ended too
// early, which is reported as an incomplete zip instead of a system error.
Uitkomst<void> lezen(std::FILE* f, std::uint64_t pos, unsigned char* buf, std::size_t n) {
    if (std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0) return fout(systeemfout());
    if (std::fread(buf, 1, n, f) != n) return fout(std::ferror(f) ? systeemfout() : std::string(tekst(kGeenZip)));
    return {};
}

std::string beschadigd(const std::string& e) { return tekst_format(kBeschadigd, {{"e", e}}); }

}  // namespace

Uitkomst<std::vector<BackupZipItem>> zip_inhoud_lezen(std::FILE* f) {
    auto grootte = bestandsgrootte(f);
    if (!grootte) return fout(grootte.error());
    if (*grootte < 22) return fout(std::string(tekst(kGeenZip)));
    // The end record is 22 bytes plus a comment of at most 65,535, so it must start within the
    // last 65,557 bytes. A smaller file is read whole.
    const std::uint64_t staart = std::min<std::uint64_t>(*grootte, 65'557);
    std::vector<unsigned char> t(staart);
    if (auto r = lezen(f, *grootte - staart, t.data(), t.size()); !r) return fout(r.error());
    std::int64_t eind = -1;
    // Searches backwards, so the signature nearest the end of the file wins. Starting 22 bytes
    // before the end keeps the whole fixed record inside the buffer, which the reads up to `e +
    // 19` below depend on.
    for (std::int64_t p = static_cast<std::int64_t>(staart) - 22; p >= 0; --p) {
        if (t[p] == 'P' && t[p + 1] == 'K' && t[p + 2] == 5 && t[p + 3] == 6) {
            eind = p;
            break;
        }
    }
    if (eind < 0) return fout(std::string(tekst(kGeenZip)));
    const unsigned char* e = t.data() + eind;
    const std::uint32_t aantal = le16(e + 10);
    const std::uint64_t mapgrootte = le32(e + 12), mappos = le32(e + 16);
    // A directory said to lie beyond the file is no complete zip; the old reader would
    // have tried to read gigabytes on the file's word.
    if (mappos > *grootte || mapgrootte > *grootte - mappos) return fout(std::string(tekst(kGeenZip)));
    std::vector<unsigned char> map(mapgrootte);
    if (mapgrootte > 0) {
        if (auto r = lezen(f, mappos, map.data(), map.size()); !r) return fout(r.error());
    }
    std::vector<BackupZipItem> items;
    std::uint64_t p = 0;
    // `p` never exceeds `mapgrootte` here, because the check at the end of the loop stops first;
    // otherwise this unsigned subtraction would wrap. The 46 bytes are the fixed part of a
    // directory entry.
    while (items.size() < aantal && mapgrootte - p >= 46) {
        const unsigned char* h = map.data() + p;
        if (!(h[0] == 'P' && h[1] == 'K' && h[2] == 1 && h[3] == 2)) break;
        const std::uint64_t naamlen = le16(h + 28), extralen = le16(h + 30), commentaar = le16(h + 32);
        // The name must fit in what is left of the directory. With 60 bytes left, 14 remain after
        // the fixed part, so a name of 15 ends the listing.
        if (naamlen > mapgrootte - p - 46) break;
        BackupZipItem item;
        item.naam = utf8_gerepareerd(std::string_view(reinterpret_cast<const char*>(h + 46), naamlen));
        for (char& c : item.naam) {
            if (c == '\\') c = '/';
        }
        item.methode = le16(h + 10);
        item.gecomprimeerd = le32(h + 20);
        item.positie = le32(h + 42);
        items.push_back(std::move(item));
        // The extra field and the comment are skipped unread, but their lengths count to reach the
        // next entry.
        p += 46 + naamlen + extralen + commentaar;
        if (p > mapgrootte) break;
    }
    return items;
}

Uitkomst<void> zip_uitpakken(std::FILE* f, const BackupZipItem& item, const std::string& doel, std::uint64_t reserve) {
    // 0 is stored and 8 is deflate. Refusing the others here, before `doel` is opened, leaves an
    // existing target untouched.
    if (item.methode != 0 && item.methode != 8)
        return fout(tekst_format(kMethode, {{"m", std::to_string(item.methode)}}));
    auto grootte = bestandsgrootte(f);
    if (!grootte) return fout(grootte.error());
    unsigned char kop[30];
    if (item.positie > *grootte || *grootte - item.positie < 30) return fout(beschadigd(std::string(tekst(kGeenZip))));
    if (auto r = lezen(f, item.positie, kop, sizeof kop); !r) return fout(r.error());
    // The name and extra lengths are taken from the local header, since its extra field may differ
    // in length from the directory's. Position 1000 with a name of 9 and an extra field of 28 puts
    // the data at 1067.
    const std::uint64_t begin = item.positie + 30ull + le16(kop + 26) + le16(kop + 28);
    if (begin > *grootte) return fout(beschadigd(std::string(tekst(kGeenZip))));
    if (std::fseek(f, static_cast<long>(begin), SEEK_SET) != 0) return fout(systeemfout());
    // Only what the file really holds is read, whatever the header claims.
    std::uint64_t over = std::min<std::uint64_t>(item.gecomprimeerd, *grootte - begin);

    std::error_code ec;
    auto ruimte = std::filesystem::space(std::filesystem::path(doel).parent_path(), ec);
    // Room for the output, measured once before writing: 100 MB free with a reserve of 64 MB
    // allows 36 MB. When the free space can't be determined there is no limit, and a full disk
    // shows up as a write error.
    const std::uint64_t vrij = ec ? UINT64_MAX : (ruimte.available > reserve ? ruimte.available - reserve : 0);

    // Closes the target on every return. A failure further on leaves the partly written file in
    // place for the caller to remove.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> uit(std::fopen(doel.c_str(), "wb"), std::fclose);
    if (!uit) return fout(systeemfout());
    std::uint64_t geschreven = 0;
    auto schrijven = [&](const unsigned char* b, std::size_t n) -> Uitkomst<void> {
        // `geschreven` never passes `vrij`, so the subtraction can't wrap. The check comes before
        // the write, so a refused piece never reaches the disk.
        if (n > vrij - geschreven) return fout(beschadigd(std::string(tekst(kSchijfVol))));
        if (std::fwrite(b, 1, n, uit.get()) != n) return fout(systeemfout());
        geschreven += n;
        return {};
    };
    std::vector<unsigned char> in(1 << 16), buf(1 << 16);
    if (item.methode == 0) {
        while (over > 0) {
            std::size_t n = std::fread(in.data(), 1, std::min<std::uint64_t>(over, in.size()), f);
            if (n == 0) {
                if (std::ferror(f)) return fout(systeemfout());
                break;
            }
            over -= n;
            if (auto r = schrijven(in.data(), n); !r) return r;
        }
    } else {
        z_stream s{};
        // Negative window bits select raw deflate, as zip entries hold it: without zlib's own
        // header and checksum.
        if (inflateInit2(&s, -15) != Z_OK) return fout(beschadigd("zlib"));
        // Set up only after the initialisation succeeded, so zlib's state is released on each
        // return below.
        std::unique_ptr<z_stream, int (*)(z_stream*)> einde(&s, inflateEnd);
        bool klaar = false;
        while (!klaar) {
            if (s.avail_in == 0) {
                // The packed bytes are used up but the deflate stream hasn't ended, so the entry
                // is cut off.
                if (over == 0) return fout(beschadigd("unexpected end of stream"));
                std::size_t n = std::fread(in.data(), 1, std::min<std::uint64_t>(over, in.size()), f);
                if (n == 0) return fout(beschadigd(std::ferror(f) ? systeemfout() : "unexpected end of stream"));
                over -= n;
                s.next_in = in.data();
                s.avail_in = static_cast<uInt>(n);
            }
            // The output buffer starts empty each round, so its size minus `avail_out` is exactly
            // what this round produced.
            s.next_out = buf.data();
            s.avail_out = static_cast<uInt>(buf.size());
            int rc = inflate(&s, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                klaar = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                // Z_BUF_ERROR doesn't get here: it only means no progress was possible, and the
                // next round brings fresh output space and, when needed, more input.
                return fout(beschadigd(s.msg ? s.msg : "invalid deflate stream"));
            }
            if (auto r = schrijven(buf.data(), buf.size() - s.avail_out); !r) return r;
        }
    }
    // Brings out a write error still held in the buffer. The close in the deleter comes too late
    // for that, as its result is dropped.
    if (std::fflush(uit.get()) != 0) return fout(systeemfout());
    return {};
}

}  // namespace vz
