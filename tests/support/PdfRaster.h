/*
 * Turns a PDF into values a test can compare by running the poppler command-line tools and parsing
 * what they leave behind. Page facts come from the text pdfinfo prints. Pixels take a longer path:
 * a page is rendered to a temporary PPM, loaded into memory as packed RGB and then searched for a
 * colour. The functions share no state, so each call starts its own program and results travel
 * through the caller's structs.
 */
#pragma once
// Reading printed PDF documents back in tests: page count and size from
// pdfinfo, a page rendered to pixels with pdftoppm, and the box that the
// pixels of a colour cover.

#include "support/RunProgram.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace PdfRaster
{
inline bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return (bool)out;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private file name under the temporary folder.
inline std::string TempPath(const std::string& suffix)
{
    const char* tmp = getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/plennix-pdf-XXXXXX" + suffix;
    std::vector<char> name(path.begin(), path.end());
    name.push_back(0);
    // mkstemps rewrites the six X's in place, hence the writable, null-terminated copy; the suffix
    // length tells it where they end. The file is created as well as named, so the caller has to
    // remove it.
    int fd = mkstemps(name.data(), (int)suffix.size());
    if (fd >= 0)
        close(fd);
    return name.data();
}

struct SInfo
{
    int pages = 0;
    double width = 0, height = 0; // points, of the first page
};

// Success depends on the page count alone: without a size line, width and height stay as the
// caller passed them.
inline bool GetInfo(const std::string& pdf, SInfo& info)
{
    std::string output;
    if (!TestProgram::Run({"pdfinfo", pdf}, output, true))
        return false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("Pages:", 0) == 0)
            info.pages = atoi(line.c_str() + 6);
        else if (line.rfind("Page size:", 0) == 0)
            sscanf(line.c_str() + 10, " %lf x %lf", &info.width, &info.height);
    }
    return info.pages > 0;
}

struct SImage
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Rows are packed without padding, so with a width of 100 the pixel (2, 1) starts at byte (100
    // + 2) * 3 = 306. Coordinates are not checked.
    const unsigned char* At(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// Page (1-based) at dpi as RGB pixels.
inline bool Render(const std::string& pdf, int page, int dpi, SImage& image)
{
    const std::string base = TempPath("");
    std::string output;
    const std::string pageText = std::to_string(page);
    // With -singlefile pdftoppm adds no page number, so the output is exactly base plus ".ppm".
    const bool ran = TestProgram::Run({"pdftoppm", "-r", std::to_string(dpi), "-f", pageText, "-l",
                                       pageText, "-singlefile", pdf, base},
                                      output, true);
    unlink(base.c_str());
    const std::string ppm = base + ".ppm";
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    bool ok = false;
    if (ran && in >> magic >> image.width >> image.height >> maxValue && magic == "P6" &&
        maxValue == 255)
    {
        // Skips the single whitespace byte that ends the PPM header; left in, it would shift every
        // sample by one byte.
        in.get();
        image.rgb.resize((size_t)image.width * image.height * 3);
        in.read((char*)image.rgb.data(), (std::streamsize)image.rgb.size());
        ok = (bool)in;
    }
    unlink(ppm.c_str());
    return ok;
}

struct SBox
{
    int left = -1, top = -1, right = -1, bottom = -1; // inclusive pixels
    bool Empty() const { return left < 0; }
};

// The box of the pixels whose red, green and blue are within tolerance of
// the colour.
inline SBox FindColour(const SImage& image, int r, int g, int b, int tolerance = 60)
{
    SBox box;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const unsigned char* p = image.At(x, y);
            if (abs(p[0] - r) > tolerance || abs(p[1] - g) > tolerance || abs(p[2] - b) > tolerance)
                continue;
            // The first match replaces the -1 marks, which would otherwise win every min. Matches
            // at (5, 2) and then (3, 7) give left 3, top 2, right 5, bottom 7.
            if (box.Empty())
                box = {x, y, x, y};
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}
} // namespace PdfRaster
