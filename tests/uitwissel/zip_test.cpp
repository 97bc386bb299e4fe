// The zip writer, checked byte by byte and by real readers (Python's zipfile, Info-ZIP).
#include "uitwissel/zip.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include "grenswerkmappen.h"
#include "hulp.h"
#include "uitwissel/ziplees.h"

using namespace vz;
using namespace vzt;

namespace {

// Reads from the highest byte down, shifting the result up by eight each round: bytes 50 4b 03 04
// give 0x04034b50. The cast to unsigned char matters because a negative char would sign-extend and
// set the upper bits. There is no length check here, so the caller must make sure p + 3 lies
// inside b.
std::uint32_t le32(std::string_view b, std::size_t p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[p + i]);
    return v;
}
// Both bytes are promoted to int for the shift and the or, so the result has to be narrowed back.
// For example, 21 50 gives 0x5021.
std::uint16_t le16(std::string_view b, std::size_t p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[p]) | (static_cast<unsigned char>(b[p + 1]) << 8));
}
// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
std::uint64_t le64(std::string_view b, std::size_t p) { return le32(b, p) | (std::uint64_t{le32(b, p + 4)} << 32); }

}  // namespace

TEST(ZipSchrijven, EmptyListIsTheEndRecordAlone) {
    auto z = zip_schrijven({});
    ASSERT_TRUE(z.has_value());
    // The lengths are explicit because the record is full of NUL bytes: 4 signature bytes and 18
    // zeros make the 22 bytes of an end record with zero counts, size, offset and comment length.
    EXPECT_EQ(*z, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

// The empty entry comes first, so its local header starts at offset 0 and its data at 34, after 30
// fixed bytes and the 4 of "leeg".
TEST(ZipSchrijven, FixedHeaderFieldsAndEmptyEntry) {
    const std::vector<ZipItem> items = {{"leeg", ""}, {"a/b.txt", "hallo"}};
    auto z = zip_schrijven(items);
    ASSERT_TRUE(z.has_value());
    const std::string& s = *z;
    EXPECT_EQ(le32(s, 0), 0x04034b50u);
    EXPECT_EQ(le16(s, 4), 20);
    // Zero flags mean no data descriptor follows the data, so the CRC and sizes in the local
    // header must already be the final ones.
    EXPECT_EQ(le16(s, 6), 0);
    EXPECT_EQ(le16(s, 8), 8);
    EXPECT_EQ(le16(s, 10), 0);
    // DOS date: (2020 - 1980) << 9 is 0x5000, month 1 << 5 is 0x20 and day 1 makes 0x5021. A fixed
    // date keeps the output independent of the clock.
    EXPECT_EQ(le16(s, 12), 0x5021);
    EXPECT_EQ(le32(s, 14), 0u);  // CRC-32 of nothing
    EXPECT_EQ(le32(s, 22), 0u);
    EXPECT_EQ(le16(s, 28), 0);
    // A final block with fixed codes takes 3 header bits and a 7-bit end code, 10 bits in all and
    // so two bytes. The length 2 is needed because the second byte is NUL.
    EXPECT_EQ(s.substr(34, 2), std::string("\x03\x00", 2));  // one empty final block
    EXPECT_EQ(le32(s, 18), 2u);
    // Counting back 22 bytes finds the end record because the archive carries no comment.
    const std::size_t eind = s.size() - 22;
    EXPECT_EQ(le32(s, eind), 0x06054b50u);
    EXPECT_EQ(le16(s, eind + 8), 2);
    EXPECT_EQ(le16(s, eind + 10), 2);
    // Directory offset plus directory size must land exactly on the end record, so there is no gap
    // or overlap between them.
    EXPECT_EQ(le32(s, eind + 16) + le32(s, eind + 12), eind);
    const std::size_t cd = le32(s, eind + 16);
    EXPECT_EQ(le32(s, cd), 0x02014b50u);
    EXPECT_EQ(le16(s, cd + 4), 20);
    EXPECT_EQ(le16(s, cd + 6), 20);
    EXPECT_EQ(le16(s, cd + 30), 0);
    EXPECT_EQ(le32(s, cd + 38), 0u);
}

TEST(ZipSchrijven, SameInputSameBytesHoweverTheDataIsCut) {
    std::string data;
    // The largest product, 199999 * 7919, is about 1.58 billion and still fits an int. The result
    // is 778000 bytes of text.
    for (int i = 0; i < 200000; ++i) data += std::to_string(i * 7919 % 1000) + ",";
    const std::vector<ZipItem> items = {{"x.csv", data}, {"y", "kort"}};
    auto a = zip_schrijven(items), b = zip_schrijven(items);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    ZipSchrijver z;
    ASSERT_TRUE(z.begin("x.csv"));
    // substr shortens the last slice to what is left, here 223 bytes after 1001 full slices. A
    // begin for the next entry also finishes the one before it; afsluiten finishes the last.
    for (std::size_t i = 0; i < data.size(); i += 777) ASSERT_TRUE(z.schrijf(std::string_view(data).substr(i, 777)));
    ASSERT_TRUE(z.begin("y"));
    ASSERT_TRUE(z.schrijf("ko"));
    ASSERT_TRUE(z.schrijf("rt"));
    auto c = z.afsluiten();
    ASSERT_TRUE(c);
    EXPECT_EQ(*a, *c);
}

// Entries of several pieces (packed apart, on several threads when given whole): the same bytes
// however they are handed over, and readers take the pieces as the one stream they must be.
TEST(ZipSchrijven, EntriesOfSeveralPiecesAreOneStreamHoweverHandedOver) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    std::string tekst;
    for (std::uint64_t i = 0; tekst.size() < 9 * MiB + 123; ++i) tekst += "Factuurregel " + std::to_string(i * 7919 % 100003) + " levering\n";
    // Cutting to the exact size gives two full pieces of 4 MiB and a third of 1 MiB + 123 bytes,
    // so a short last piece is covered as well.
    tekst.resize(9 * MiB + 123);
    std::string ruis(8 * MiB, '\0');  // exactly two pieces, hardly compressible
    // The cast keeps bits 13 to 20 of the product, which come out the same whether size_t is 32 or
    // 64 bits wide.
    for (std::size_t i = 0; i < ruis.size(); ++i) ruis[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::vector<ZipItem> items = {{"tekst.txt", tekst}, {"klein", "kort"}, {"ruis.bin", ruis}};
    auto heel = zip_schrijven(items);
    ASSERT_TRUE(heel);
    EXPECT_EQ(*heel, *zip_schrijven(items));
    struct Geval {
        const char* naam;
        std::size_t plak;  // handed to ZipSchrijver in slices of this size
    };
    // The slice sizes meet the 4 MiB piece boundary in different ways: 777001 bytes straddles it
    // in the sixth slice, 4 MiB hits it exactly, one byte more runs just over it, and 1 GiB
    // exceeds both large entries, so they arrive in one call.
    for (const Geval g : {Geval{"odd slices", 777 * 1000 + 1}, Geval{"one piece each", 4 * MiB},
                          Geval{"past a piece", 4 * MiB + 1}, Geval{"whole", std::size_t{1} << 30}}) {
        SCOPED_TRACE(g.naam);
        ZipSchrijver z;
        for (const auto& it : items) {
            ASSERT_TRUE(z.begin(it.naam));
            for (std::size_t i = 0; i < it.data.size(); i += g.plak) ASSERT_TRUE(z.schrijf(it.data.substr(i, g.plak)));
        }
        auto gesneden = z.afsluiten();
        ASSERT_TRUE(gesneden);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(*gesneden == *heel);
    }
    // The pieces' dictionaries keep the archive near one packed in a single stream.
    z_stream s{};
    // Negative window bits give raw deflate without the zlib header and trailer, as a zip entry
    // holds it, so the two sizes can be compared directly.
    ASSERT_EQ(deflateInit2(&s, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // A buffer of deflateBound bytes lets one deflate call with Z_FINISH complete the stream. What
    // avail_out has left over is then subtracted to get the packed size.
    std::string een(deflateBound(&s, tekst.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(tekst.data());
    s.avail_in = static_cast<uInt>(tekst.size());
    s.next_out = reinterpret_cast<Bytef*>(een.data());
    s.avail_out = static_cast<uInt>(een.size());
    ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    const std::size_t enkel = een.size() - s.avail_out;
    deflateEnd(&s);
    // tekst.txt is the first entry, so its packed size sits at offset 18 of the archive.
    const std::size_t tekst_gepakt = le32(*heel, 18);
    // Allows one percent plus 64 bytes: a single stream of 1000000 bytes puts the limit at
    // 1010064.
    EXPECT_LT(tekst_gepakt, enkel + enkel / 100 + 64) << enkel;

    TijdelijkeMap m;
    schrijf(m / "stukken.zip", *heel);
    int rc = -1;
    const std::string t = uitvoeren("unzip -t " + q(m / "stukken.zip") + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << t;
    const std::string py = R"PY(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    d = z.read(i)
    print(i.filename, len(d), zlib.crc32(d) == i.CRC, zlib.crc32(d))
)PY";
    std::string verwacht;
    for (const auto& it : items)
        verwacht += it.naam + " " + std::to_string(it.data.size()) + " True " +
                    std::to_string(crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size()))) +
                    "\n";
    EXPECT_EQ(python(py, q(m / "stukken.zip")), verwacht);
}

TEST(ZipSchrijven, RealReadersExtractEveryEntryInOrder) {
    std::string groot;
    for (int i = 0; i < 50000; ++i) groot += "regel " + std::to_string(i) + "\n";
    std::string binair;
    // The multiplication is unsigned and wraps modulo 2^32; the top byte of the result is kept.
    for (int i = 0; i < 70000; ++i) binair += static_cast<char>((i * 2654435761u) >> 24);
    const std::vector<ZipItem> items = {
        {"[Content_Types].xml", "<x/>"}, {"leeg", ""}, {"map/groot.txt", groot}, {"binair.bin", binair}};
    auto z = zip_schrijven(items);
    ASSERT_TRUE(z);
    TijdelijkeMap m;
    schrijf(m / "a.zip", *z);
    int rc = -1;
    const std::string t = uitvoeren("unzip -t " + q(m / "a.zip") + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << t;
    EXPECT_NE(t.find("No errors detected"), std::string::npos) << t;
    const std::string zi = uitvoeren("zipinfo -v " + q(m / "a.zip"));
    EXPECT_NE(zi.find("minimum software version required to extract:   2.0"), std::string::npos) << zi;
    EXPECT_NE(zi.find("2020 Jan 1 00:00:00"), std::string::npos) << zi;
    EXPECT_EQ(zi.find("extended local header:                          yes"), std::string::npos);

    const std::string py = R"PY(
import sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    d = z.read(i)
    assert zlib.crc32(d) == i.CRC
    print(i.filename, i.file_size, i.create_version, i.extract_version, i.flag_bits, i.compress_type, i.date_time, len(i.extra))
)PY";
    const std::string arg = q(m / "a.zip");
    const std::string uit = python(py, arg);
    std::string verwacht;
    for (const auto& it : items) {
        // After name and size come the versions made by and needed (20 is 2.0), no flags, method
        // 8, the fixed date and no extra field. The empty entry is deflated too. infolist follows
        // the central directory, so this also checks the order.
        verwacht += it.naam + " " + std::to_string(it.data.size()) + " 20 20 0 8 (2020, 1, 1, 0, 0, 0) 0\n";
    }
    EXPECT_EQ(uit, verwacht);
}

TEST(ZipSchrijven, Zip64OnlyPastTheLimits) {
    using namespace zipdetail;
    // Below the limits: classic records, no extra fields.
    EXPECT_EQ(lokale_kop("n", 1, 0xFFFFFFFE, 0xFFFFFFFE).size(), 31u);
    // 0xFFFFFFFE is the largest value stored directly, because 0xFFFFFFFF marks a value moved to
    // zip64; for the entry count 65534 and 65535 play the same parts. The sizes are 46 fixed bytes
    // plus one for the name.
    EXPECT_EQ(centrale_kop("n", 1, 5, 0xFFFFFFFE, 0xFFFFFFFE).size(), 47u);
    EXPECT_EQ(eind(65534, 0xFFFFFFFE, 0xFFFFFFFE).size(), 22u);

    // A local header with one size past 4 GiB carries both sizes in its zip64 field.
    const std::string l = lokale_kop("n", 7, 100, 0x100000000);
    // The field adds 2 bytes of id, 2 of length and two 8-byte sizes. The packed size of 100 would
    // fit the classic field but is marked as moved too.
    ASSERT_EQ(l.size(), 31u + 20);
    EXPECT_EQ(le16(l, 4), 45);
    EXPECT_EQ(le32(l, 18), 0xFFFFFFFFu);
    EXPECT_EQ(le32(l, 22), 0xFFFFFFFFu);
    EXPECT_EQ(le16(l, 28), 20);
    EXPECT_EQ(le16(l, 31), 1);
    EXPECT_EQ(le16(l, 33), 16);
    // The zip64 field puts the unpacked size first and the packed size second, the reverse of the
    // fixed header.
    EXPECT_EQ(le64(l, 35), 0x100000000u);
    EXPECT_EQ(le64(l, 43), 100u);

    // The central header carries only what overflowed: here the offset alone.
    const std::string c = centrale_kop("n", 7, 100, 200, 0x123456789);
    ASSERT_EQ(c.size(), 47u + 12);
    EXPECT_EQ(le16(c, 6), 45);
    EXPECT_EQ(le32(c, 20), 100u);
    EXPECT_EQ(le32(c, 24), 200u);
    EXPECT_EQ(le32(c, 42), 0xFFFFFFFFu);
    EXPECT_EQ(le16(c, 30), 12);
    EXPECT_EQ(le16(c, 47), 1);
    EXPECT_EQ(le16(c, 49), 8);
    EXPECT_EQ(le64(c, 51), 0x123456789u);

    const std::string e = eind(3, 100, 0x100000000);
    // The zip64 end record (56), its locator (20) and the classic end record (22) follow each
    // other, so they start at 0, 56 and 76.
    ASSERT_EQ(e.size(), 56u + 20 + 22);
    EXPECT_EQ(le32(e, 0), 0x06064b50u);
    EXPECT_EQ(le64(e, 48), 0x100000000u);
    EXPECT_EQ(le32(e, 56), 0x07064b50u);
    // The locator points at the zip64 end record, which comes right after the directory: offset
    // 0x100000000 plus size 100.
    EXPECT_EQ(le64(e, 64), 0x100000000u + 100);
    EXPECT_EQ(le32(e, 76), 0x06054b50u);
    // The count of 3 fits, so it stays in the classic record even though the offset beside it is
    // marked as moved.
    EXPECT_EQ(le16(e, 76 + 10), 3);
    EXPECT_EQ(le32(e, 76 + 16), 0xFFFFFFFFu);
}

TEST(ZipSchrijven, MoreThan65535EntriesAreReadBackWhole) {
    std::vector<std::string> namen;
    // All names are in place before items is built, so no later push_back moves these strings.
    for (int i = 0; i < 70000; ++i) namen.push_back("m/" + std::to_string(i));
    std::vector<ZipItem> items;
    for (const auto& n : namen) items.push_back({n, n});
    auto z = zip_schrijven(items);
    ASSERT_TRUE(z);
    TijdelijkeMap m;
    schrijf(m / "veel.zip", *z);
    const std::string py = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
l = z.infolist()
assert z.testzip() is None
assert all(i.filename == 'm/%d' % k and z.read(i) == i.filename.encode() for k, i in enumerate(l))
print(len(l))
)PY";
    const std::string arg = q(m / "veel.zip");
    // The count has to be compared as well, since all() is also true for an empty list.
    EXPECT_EQ(python(py, arg), "70000\n");
    int rc = -1;
    const std::string t = uitvoeren("unzip -tqq " + q(m / "veel.zip") + " 2>&1", &rc);
    EXPECT_EQ(rc, 0) << t.substr(0, 500);
}

TEST(ZipSchrijven, AnEntryPast4GiBGetsItsZip64Field) {
    // 4 GiB and a little of zeros, handed over in pieces; the archive stays a few MiB.
    const std::string nul(1 << 24, '\0');
    ZipSchrijver z;
    ASSERT_TRUE(z.begin("voor.txt"));
    ASSERT_TRUE(z.schrijf("eerst"));
    ASSERT_TRUE(z.begin("groot.bin"));
    const std::uint64_t stukken = 257;  // 257 x 16 MiB = 4 GiB + 16 MiB
    for (std::uint64_t i = 0; i < stukken; ++i) ASSERT_TRUE(z.schrijf(nul));
    ASSERT_TRUE(z.begin("na.txt"));
    ASSERT_TRUE(z.schrijf("daarna"));
    auto a = z.afsluiten();
    ASSERT_TRUE(a);
    TijdelijkeMap m;
    schrijf(m / "groot.zip", *a);
    const std::string py = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print([(i.filename, i.file_size, i.extract_version) for i in z.infolist()])
print(z.read('voor.txt'), z.read('na.txt'))
)PY";
    const std::string arg = q(m / "groot.zip");
    // The expected size is 257 << 24 = 4311744512. Only the large entry needs version 45: na.txt
    // comes after it, but the zeros pack so small that its offset stays under the limit. Python
    // reads back just the two small entries.
    EXPECT_EQ(python(py, arg),
              "[('voor.txt', 5, 20), ('groot.bin', " + std::to_string(stukken << 24) +
                  ", 45), ('na.txt', 6, 20)]\nb'eerst' b'daarna'\n");
}

namespace {

// Turns a result or an error into one string, so a test can check names, sizes, order and failure
// in a single comparison. By default the memory limit is out of reach, and the filter accepts
// every entry.
std::string lezen(const std::string& zip, std::uint64_t geheugen = UINT64_MAX) {
    ZipLeesregels r;
    r.nemen = [](std::string_view) { return true; };
    r.geheugen = geheugen;
    auto i = zip_ingangen_lezen(zip, r);
    if (!i) {
        switch (i.error().soort) {
            case ZipLeesFout::geen_geheugen: return "geen geheugen: " + i.error().ingang;
            case ZipLeesFout::beschadigd: return "beschadigd";
            default: return "anders";
        }
    }
    std::string uit;
    for (const auto& g : *i) uit += g.naam + "=" + std::to_string(g.inhoud.size()) + ";";
    return uit;
}

}  // namespace

// Sizes and places that hold all ones in the central directory are read from the entry's zip64
// extra field; a field too short for them is a damaged archive.
TEST(ZipLezen, GroottesUitHetZip64Veld) {
    const std::vector<HandIngang> ingangen{{"a.xml", "abc", 0, 3}, {"b.xml", blanco_deflate(5000), 8, 5000}};
    EXPECT_EQ(lezen(handzip(ingangen, false)), "a.xml=3;b.xml=5000;");
    EXPECT_EQ(lezen(handzip(ingangen, true)), "a.xml=3;b.xml=5000;");
    std::string kort = handzip(ingangen, true);
    // The search starts at the first central directory signature, so an equal field in a local
    // header is passed over. The bytes are id 1 and length 0x18 = 24, three 8-byte values.
    const std::size_t veld = kort.find(std::string("\x01\x00\x18\x00", 4), kort.find("PK\1\2"));
    ASSERT_NE(veld, std::string::npos);
    // Changes just the low byte of the length, from 24 to 8. The archive keeps its size, so every
    // other offset still holds.
    kort[veld + 2] = 8;  // the field holds one value where three are all ones
    EXPECT_EQ(lezen(kort), "beschadigd");
}

// The memory the entries may take: an entry whose declared size passes it is refused before it
// is inflated, and one that declares less than it gives is stopped where it passes it.
TEST(ZipLezen, WatNietInHetGeheugenPastWordtNietUitgepakt) {
    const std::string tien = blanco_deflate(10u << 20);
    EXPECT_EQ(lezen(handzip({{"a.xml", "abc", 0, 3}, {"b.xml", tien, 8, 10u << 20}}, false), 1u << 20),
              "geen geheugen: b.xml");
    // The declared 1000 bytes pass the check up front, so the refusal has to come while inflating,
    // once the output goes over 1 MiB.
    EXPECT_EQ(lezen(handzip({{"b.xml", tien, 8, 1000}}, false), 1u << 20), "geen geheugen: b.xml");
    // Method 0 is stored data: the limit holds for entries that need no inflating too.
    EXPECT_EQ(lezen(handzip({{"a.xml", std::string(2u << 20, 'x'), 0, 2u << 20}}, false), 1u << 20),
              "geen geheugen: a.xml");
    // The same 10 MiB stream is read whole under a limit of 11 MiB, which shows that the refusals
    // above come from the limit and not from the data.
    EXPECT_EQ(lezen(handzip({{"b.xml", tien, 8, 10u << 20}}, false), 11u << 20), "b.xml=10485760;");
}
