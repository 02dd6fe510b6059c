/*
 * Builds small JPEG files byte by byte and checks what CExifReader returns for them. Build turns
 * directories into TIFF data, App1 wraps that in an Exif segment, and Jpeg joins segments into a
 * file, which ReadBytes stores and reads with a new reader. Damaged input comes from the helpers'
 * override values or from editing the finished bytes. An accepted file gives 1 and a refused one
 * 0; a resolution that was not found is -1 either way. The later tests reuse one reader, or give
 * it a stream or a memory block.
 */
#include "app/shell/ExifReader.h"

#include "support/ByteWriter.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef std::vector<uint8_t> Bytes;

struct SField
{
    uint16_t tag;
    // RATIONAL values (numerator, denominator), stored after the directories.
    std::vector<std::pair<uint32_t, uint32_t>> rationals;
    // For other fields: a SHORT in the value slot.
    uint16_t shortValue = 0;
    // Overrides of the stored count and value offset.
    int64_t count = -1;
    // Both overrides are 64-bit so that a negative value can mean "not set" while the full 32-bit
    // range, 0xFFFFFFFF included, can still be stored. This one acts only on a field with
    // rationals; a SHORT has no offset.
    int64_t offset = -1;
};
typedef std::vector<SField> Directory;

// TIFF data: the header, the directories one after another (each pointing to
// the next, the last to 0 unless next says otherwise), then the rationals.
class CTiff
{
public:
    explicit CTiff(bool motorola) : m_bMotorola(motorola) {}

    Bytes Build(const std::vector<Directory>& dirs, const std::vector<int64_t>& next = {}) const
    {
        Bytes out;
        out.push_back(m_bMotorola ? 'M' : 'I');
        out.push_back(m_bMotorola ? 'M' : 'I');
        Put16(out, 42);
        // With no directories the first offset is 0 and the result is just the 8 header bytes.
        Put32(out, dirs.empty() ? 0 : 8);
        std::vector<uint32_t> dirAt;
        uint32_t at = 8;
        // The offsets are worked out before anything is written, because a directory stores the
        // offset of the one after it. Two entries take 2 + 24 + 4 = 30 bytes, so for
        // Build({Dpi(300, 200)}) the directory is at 8, the two values are at 38 and 46, and the
        // data ends at 54.
        for (const Directory& d : dirs)
        {
            dirAt.push_back(at);
            at += 2 + 12 * (uint32_t)d.size() + 4;
        }
        uint32_t data = at;
        for (size_t i = 0; i < dirs.size(); ++i)
        {
            Put16(out, (uint16_t)dirs[i].size());
            for (const SField& f : dirs[i])
            {
                Put16(out, f.tag);
                Put16(out, f.rationals.empty() ? 3 : 5);
                // An override changes only the stored count; the number of rationals written at
                // the end stays the same.
                Put32(out, f.count >= 0 ? (uint32_t)f.count
                                        : (f.rationals.empty() ? 1 : (uint32_t)f.rationals.size()));
                if (f.rationals.empty())
                {
                    // The SHORT fills the first two of the slot's four bytes in either byte order;
                    // the zero after it keeps the entry at 12 bytes.
                    Put16(out, f.shortValue);
                    Put16(out, 0);
                }
                else
                {
                    Put32(out, f.offset >= 0 ? (uint32_t)f.offset : data);
                    // This moves on even when the stored offset was overridden, since the value is
                    // still written below and the offsets of later fields depend on it.
                    data += 8 * (uint32_t)f.rationals.size();
                }
            }
            // A negative or absent element keeps the normal link. With two directories of two
            // entries, {-1, 8} leaves the first pointing to 38 and sends the second back to 8,
            // which makes a cycle.
            int64_t n = i < next.size() && next[i] >= 0 ? next[i] : -1;
            uint32_t nextAt = n >= 0 ? (uint32_t)n : (i + 1 < dirs.size() ? dirAt[i + 1] : 0);
            Put32(out, nextAt);
        }
        // The values must go out in the same order in which the loop above gave them their
        // offsets.
        for (const Directory& d : dirs)
        {
            for (const SField& f : d)
            {
                for (auto [num, den] : f.rationals)
                {
                    Put32(out, num);
                    Put32(out, den);
                }
            }
        }
        return out;
    }

    // Public because the longest-segment test also encodes numbers outside Build.
    void Put16(Bytes& out, uint16_t v) const
    {
        (m_bMotorola ? TestBytes::PutBe16 : TestBytes::PutLe16)(out, v);
    }
    void Put32(Bytes& out, uint32_t v) const
    {
        (m_bMotorola ? TestBytes::PutBe32 : TestBytes::PutLe32)(out, v);
    }

private:
    bool m_bMotorola;
};

Bytes Segment(uint8_t marker, const Bytes& payload, int length = -1)
{
    // The length counts its own two bytes but not the marker, so Jfif's 14-byte payload gives 16.
    // It is stored high byte first whatever the TIFF byte order. A given length replaces only this
    // number; the whole payload is still written.
    int l = length >= 0 ? length : (int)payload.size() + 2;
    Bytes out = {0xFF, marker, (uint8_t)(l >> 8), (uint8_t)l};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes App1(const Bytes& tiff, int length = -1)
{
    // TIFF offsets count from the byte after these six, so Build's offsets need no shift here.
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return Segment(0xE1, payload, length);
}

Bytes Jpeg(const std::vector<Bytes>& segments, bool withEnd = true)
{
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    if (withEnd)
        out.insert(out.end(), {0xFF, 0xD9});
    // Only files as built here are passed on; copies that a test cuts afterwards are not.
    KeepFuzzSeed("exif", out);
    return out;
}

SField Resolution(uint16_t tag, uint32_t num, uint32_t den)
{
    return SField{tag, {{num, den}}};
}

Directory Dpi(uint32_t x, uint32_t y)
{
    return {Resolution(282, x, 1), Resolution(283, y, 1)};
}

Bytes Jfif()
{
    return Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 72, 0, 72, 0, 0});
}

struct SOutcome
{
    int read;
    int x;
    int y;
};

// The reader is new on each call, so no case can pass on values left by an earlier one.
SOutcome ReadBytes(const Bytes& bytes)
{
    CTempFile file(std::string(bytes.begin(), bytes.end()));
    CExifReader reader;
    int read = reader.Read(file.Path());
    return {read, reader.GetXResolution(), reader.GetYResolution()};
}

const CTiff kIntel(false);
const CTiff kMotorola(true);
} // namespace

TEST(ExifReader, ReadsTheResolutionOfTheFirstDirectory)
{
    struct SCase
    {
        const char* name;
        Bytes file;
        SOutcome outcome;
    };
    // Outcomes are in the order read, x, y. A file can be accepted and still have -1 for one or
    // both resolutions. Fractions are cut off without a centimetre unit: 7/2 gives 3 and 11811/100
    // gives 118. In centimetres 118.11 * 2.54 = 299.9994 and 118 * 2.54 = 299.72 both round to
    // 300.
    const SCase cases[] = {
        {"intel", Jpeg({App1(kIntel.Build({Dpi(300, 200)}))}), {1, 300, 200}},
        {"motorola", Jpeg({App1(kMotorola.Build({Dpi(300, 150)}))}), {1, 300, 150}},
        {"app0 first", Jpeg({Jfif(), App1(kIntel.Build({Dpi(240, 240)}))}), {1, 240, 240}},
        {"quantisation table first",
         Jpeg({Segment(0xDB, Bytes(65, 1)), App1(kMotorola.Build({Dpi(96, 96)}))}),
         {1, 96, 96}},
        {"zero denominator",
         Jpeg({App1(kMotorola.Build({{Resolution(282, 72, 0), Resolution(283, 72, 1)}}))}),
         {1, -1, 72}},
        {"no resolution", Jpeg({App1(kIntel.Build({{SField{274, {}, 1}}}))}), {1, -1, -1}},
        {"last non-zero value wins",
         Jpeg({App1(
             kIntel.Build({{SField{282, {{100, 1}, {300, 1}, {5, 0}}}, SField{283, {{7, 2}}}}}))}),
         {1, 300, 3}},
        // The thumbnail's directory does not override the picture's.
        {"thumbnail", Jpeg({App1(kIntel.Build({Dpi(300, 300), Dpi(72, 72)}))}), {1, 300, 300}},
        {"only the thumbnail has one", Jpeg({App1(kIntel.Build({{}, Dpi(72, 72)}))}), {1, -1, -1}},
        // Centimetres become dots per inch, to the nearest dot.
        {"centimetres",
         Jpeg({App1(kMotorola.Build(
             {{Resolution(282, 11811, 100), Resolution(283, 118, 1), SField{296, {}, 3}}}))}),
         {1, 300, 300}},
        {"inches",
         Jpeg({App1(kIntel.Build({{Resolution(282, 11811, 100), SField{296, {}, 2}}}))}),
         {1, 118, -1}},
        // Chains that point back end where they loop.
        {"cycle", Jpeg({App1(kIntel.Build({Dpi(300, 300), Dpi(72, 72)}, {-1, 8}))}), {1, 300, 300}},
        {"self loop", Jpeg({App1(kMotorola.Build({Dpi(200, 200)}, {8}))}), {1, 200, 200}},
        // Counts and offsets past the data read only what is there.
        {"value past the data",
         Jpeg({App1(kIntel.Build({{SField{282, {{300, 1}}, 0, -1, 60000}}}))}),
         {1, -1, -1}},
        {"huge value count",
         Jpeg({App1(kIntel.Build({{SField{282, {{300, 1}}, 0, 0xFFFFFFFF}}}))}),
         {1, 300, -1}},
        {"next directory past the data",
         Jpeg({App1(kIntel.Build({Dpi(300, 300)}, {0x7FFFFFF0}))}),
         {1, 300, 300}},
        {"comment first",
         Jpeg({Segment(0xFE, {'h', 'i'}), App1(kIntel.Build({Dpi(300, 300)}))}),
         {0, -1, -1}},
        {"bmp", Bytes({'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0}), {0, -1, -1}},
        {"no exif", Jpeg({Jfif(), Segment(0xDA, {0, 0})}), {0, -1, -1}},
        {"other app1",
         Jpeg({Segment(0xE1, {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, 0, 0})}),
         {0, -1, -1}},
        {"empty", Bytes(), {0, -1, -1}},
    };
    for (const SCase& c : cases)
    {
        SOutcome o = ReadBytes(c.file);
        EXPECT_EQ(c.outcome.read, o.read) << c.name;
        EXPECT_EQ(c.outcome.x, o.x) << c.name;
        EXPECT_EQ(c.outcome.y, o.y) << c.name;
    }
}

TEST(ExifReader, EntryCountPastTheDataStopsAtTheLastWholeEntry)
{
    Bytes tiff = kIntel.Build({Dpi(300, 200)});
    // Claim 5000 entries: the two real ones are read, the rest is not there.
    tiff[8] = 0x88;
    // The entry count is at byte 8, right after the header, low byte first: 0x88 0x13 is 0x1388,
    // or 5000.
    tiff[9] = 0x13;
    SOutcome o = ReadBytes(Jpeg({App1(tiff)}));
    EXPECT_EQ(1, o.read);
    EXPECT_EQ(300, o.x);
    EXPECT_EQ(200, o.y);
}

TEST(ExifReader, RefusesTruncatedAndShortSegments)
{
    // Built without the end marker, so the file's last byte is also the segment's last and
    // removing one byte cuts the segment itself.
    Bytes whole = Jpeg({App1(kIntel.Build({Dpi(300, 300)}))}, false);
    ASSERT_EQ(1, ReadBytes(whole).read);

    Bytes cut(whole.begin(), whole.end() - 1);
    SOutcome o = ReadBytes(cut);
    EXPECT_EQ(0, o.read);
    EXPECT_EQ(-1, o.x);

    // A file that ends inside the window before the length is known.
    EXPECT_EQ(0, ReadBytes(Bytes(whole.begin(), whole.begin() + 8)).read);

    // Segments too short to hold "Exif" and the TIFF header.
    for (int length : {0, 2, 8, 12, 15})
        EXPECT_EQ(0, ReadBytes(Jpeg({App1(kIntel.Build({Dpi(300, 300)}), length)})).read) << length;
    // The shortest that holds both: a header whose first directory is absent.
    Bytes header = kIntel.Build({});
    // 16 is the 2 length bytes, the 6 of the Exif prefix and the 8 of the TIFF header, one more
    // than the longest length refused above.
    EXPECT_EQ(1, ReadBytes(Jpeg({App1(header, 16)})).read);
}

// The segment length is two bytes, so the reader's 99,999-byte limit is never
// the one that binds: the longest possible segment, 65,535 bytes, is read to
// its last byte.
TEST(ExifReader, ReadsTheLongestSegment)
{
    const size_t length = 65535;
    // The 8 bytes taken off are the length field and the Exif prefix.
    const size_t tiffSize = length - 8;
    Bytes tiff = kMotorola.Build({{SField{282, {{600, 1}}, 0, -1, (int64_t)tiffSize - 8},
                                   SField{283, {{300, 1}}, 0, -1, (int64_t)tiffSize - 16}}});
    // Build put the two values right after the directory, but the stored offsets point to the last
    // 16 bytes. Those exist only after this resize, so it has to come before the calls to put.
    tiff.resize(tiffSize, 0);
    auto put = [&](size_t at, uint32_t num, uint32_t den)
    {
        Bytes r;
        kMotorola.Put32(r, num);
        kMotorola.Put32(r, den);
        std::copy(r.begin(), r.end(), tiff.begin() + (long)at);
    };
    put(tiffSize - 8, 600, 1);
    put(tiffSize - 16, 300, 1);
    Bytes file = Jpeg({App1(tiff)});
    // Bytes 0 to 3 are the start marker and the APP1 marker, so these two are the length: 0xFFFF
    // is 65,535.
    ASSERT_EQ(0xFF, file[4]);
    ASSERT_EQ(0xFF, file[5]);
    SOutcome o = ReadBytes(file);
    EXPECT_EQ(1, o.read);
    EXPECT_EQ(600, o.x);
    EXPECT_EQ(300, o.y);

    // One byte short of that length at the end of the file.
    Bytes cut(file.begin(), file.end() - 3);
    EXPECT_EQ(0, ReadBytes(cut).read);
}

// One reader goes through success, a refused file and a missing file, and after each failure the
// values must be back at -1. The byte order must not carry over from one file to the next either.
TEST(ExifReader, EachReadStartsAfresh)
{
    Bytes good = Jpeg({App1(kIntel.Build({Dpi(300, 300)}))});
    CTempFile goodFile(std::string(good.begin(), good.end()));
    CTempFile bmp("BM123456");
    CExifReader reader;
    EXPECT_EQ(-1, reader.GetXResolution());
    EXPECT_EQ(1, reader.Read(goodFile.Path()));
    EXPECT_EQ(300, reader.GetXResolution());
    EXPECT_EQ(0, reader.Read(bmp.Path()));
    EXPECT_EQ(-1, reader.GetXResolution());
    EXPECT_EQ(-1, reader.GetYResolution());
    EXPECT_EQ(0, reader.Read("/no/such/folder/photo.jpg"));
    EXPECT_EQ(-1, reader.GetXResolution());

    // A big-endian file, then a little-endian one, with the same reader.
    Bytes motorola = Jpeg({App1(kMotorola.Build({Dpi(150, 75)}))});
    CTempFile motorolaFile(std::string(motorola.begin(), motorola.end()));
    EXPECT_EQ(1, reader.Read(motorolaFile.Path()));
    EXPECT_EQ(150, reader.GetXResolution());
    EXPECT_EQ(1, reader.Read(goodFile.Path()));
    EXPECT_EQ(300, reader.GetYResolution());
}

// A stream read from where it stands: the JPEG starts after other data.
TEST(ExifReader, ReadsAStreamFromItsPosition)
{
    Bytes jpeg = Jpeg({Jfif(), App1(kMotorola.Build({Dpi(250, 125)}))});
    std::string bytes = "prefix--" + std::string(jpeg.begin(), jpeg.end());
    CTempFile file(bytes);
    FILE* f = fopen(file.Path().c_str(), "rb");
    ASSERT_NE(nullptr, f);
    // The prefix is 8 characters long, so the stream stands on the JPEG's first byte.
    ASSERT_EQ(0, fseek(f, 8, SEEK_SET));
    CExifReader reader;
    EXPECT_EQ(1, reader.Read(f));
    EXPECT_EQ(250, reader.GetXResolution());
    EXPECT_EQ(125, reader.GetYResolution());
    // The stream still belongs to the test after Read, so it is closed here.
    fclose(f);
}

// Bytes already in memory read as the file would; none give nothing.
TEST(ExifReader, ReadsBytesInMemory)
{
    const Bytes jpeg = Jpeg({Jfif(), App1(kIntel.Build({Dpi(300, 200)}))});
    CExifReader reader;
    EXPECT_EQ(1, reader.Read(jpeg.data(), jpeg.size()));
    EXPECT_EQ(300, reader.GetXResolution());
    EXPECT_EQ(200, reader.GetYResolution());
    // The file has 86 bytes and its APP1 segment covers bytes 20 to 83, so half of it, 43 bytes,
    // ends inside that segment. The values of the successful read before it must be gone.
    EXPECT_EQ(0, reader.Read(jpeg.data(), jpeg.size() / 2));
    EXPECT_EQ(-1, reader.GetXResolution());
    EXPECT_EQ(0, reader.Read(nullptr, 10));
    EXPECT_EQ(0, reader.Read(jpeg.data(), 0));
}
