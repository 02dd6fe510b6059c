#pragma once
// Pictures and fake printers for the print-preview library's tests.

#include "engine/core/Image.h"
#include "platform/spooler/FakeSpooler.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace PrintFixtures
{
// A 24-bit heap picture of w x h in one colour (0x00RRGGBB) at dpi.
inline std::unique_ptr<KD::CImage> Picture(int w, int h, uint32_t rgb = 0x00FF0000, int dpi = 96)
{
    auto picture = std::make_unique<KD::CImage>(PS_HEAP);
    if (!picture->Create(w, h, PF_BGR24))
        return nullptr;
    picture->Fill(rgb);
    picture->m_kPixels.m_iDpiX = dpi;
    picture->m_kPixels.m_iDpiY = dpi;
    return picture;
}

// A picture of the program's raw form (width, height, a word, the format,
// then 24-bit rows top down), such as the start pictures; null when the
// file cannot be read or is not of that form.
inline std::unique_ptr<KD::CImage> RawPicture(const std::string& path, int dpi = 150)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    auto word = [&](size_t at)
    {
        return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
               (uint32_t)bytes[at + 3] << 24;
    };
    if (bytes.size() < 16 || word(12) != (uint32_t)PF_BGR24)
        return nullptr;
    const int w = (int)word(0), h = (int)word(4);
    if (w <= 0 || h <= 0 || 16 + (size_t)w * 3 * h > bytes.size())
        return nullptr;
    auto picture = std::make_unique<KD::CImage>(PS_HEAP);
    if (!picture->Create(w, h, PF_BGR24))
        return nullptr;
    for (int y = 0; y < h; ++y)
        memcpy(picture->m_kPixels.m_pucPixels + (size_t)y * picture->m_kPixels.m_iStride,
               bytes.data() + 16 + (size_t)y * w * 3, (size_t)w * 3);
    picture->m_kPixels.m_iDpiX = picture->m_kPixels.m_iDpiY = dpi;
    return picture;
}

// The colour of a pixel as 0x00RRGGBB.
inline uint32_t PixelAt(const KD::CImage& image, int x, int y)
{
    const CPixelBuffer& b = image.m_kPixels;
    const unsigned char* p =
        b.m_pucPixels + (size_t)y * b.m_iStride + (size_t)x * b.m_iBytesPerPixel;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

// A spooler with the named printers (see CFakeSpooler::MakePrinter), the
// first of them the default.
inline std::shared_ptr<CFakeSpooler> Spooler(std::initializer_list<const char*> names,
                                             bool withDefault = true)
{
    auto spooler = std::make_shared<CFakeSpooler>();
    for (const char* name : names)
        spooler->m_kPrinters.push_back(CFakeSpooler::MakePrinter(name));
    if (withDefault && names.size() > 0)
        spooler->m_strDefault = *names.begin();
    return spooler;
}

// A printer without margins: page metrics in round numbers (8 x 10 inches
// at dpiX x dpiY, code 300).
inline SFakePrinter PlainPrinter(const std::string& name, int dpiX = 100, int dpiY = 100)
{
    SFakePrinter printer = CFakeSpooler::MakePrinter(name, dpiX, dpiY);
    SPaperSize paper;
    paper.strName = "Plain";
    paper.wId = 300;
    paper.kSize = {2032, 2540};
    paper.kSize100 = {20320, 25400};
    paper.kMargins100 = {0, 0, 0, 0};
    printer.kCaps.kPapers = {paper};
    printer.wPaper = 300;
    return printer;
}
} // namespace PrintFixtures
