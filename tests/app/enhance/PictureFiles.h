/*
 * Makes small pictures from a function of the pixel position, saves them as files and reads
 * pictures or files back as plain bytes. A test picks a PixelFunction such as Gradient, and
 * WritePicture builds the image in memory, sets its resolution and saves it; WriteScene takes the
 * same path with a rendered photo. Saved files are also handed to KeepFuzzSeed. The Pixels
 * functions leave out row padding, so pictures with different strides can be compared.
 */
#pragma once
// Pictures and picture files made in the tests: a private temporary folder,
// pictures drawn by a function, and byte-level comparisons.

#include "engine/core/Image.h"
#include "support/PageScene.h"
#include "support/SeedCorpus.h"
#include "support/TempFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using PixelFunction = std::function<void(int x, int y, unsigned char bgr[3])>;

inline std::unique_ptr<KD::CImage> MakePicture(int w, int h, const PixelFunction& f)
{
    std::unique_ptr<KD::CImage> image(new KD::CImage);
    if (!image->Create(w, h, PF_BGR24))
        return nullptr;
    CPixelBuffer& px = image->m_kPixels;
    // The pixel address is taken through the lock, which stays in place until the function
    // returns, after the last pixel is written.
    CBlockLock lock(px.m_uiBlock);
    unsigned char* p = lock.GetPointer(px.m_pucPixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f(x, y, p + (size_t)y * px.m_iStride + 3 * x);
    return image;
}

inline PixelFunction Gradient()
{
    return [](int x, int y, unsigned char* p)
    {
        // The casts wrap on purpose of the pattern: x = 40, y = 0 gives 280, stored as 24, and x +
        // y = 201 gives -1, stored as 255.
        p[0] = (unsigned char)(x * 7 + y);
        p[1] = (unsigned char)(x * 3 + y * 5);
        p[2] = (unsigned char)(200 - x - y);
    };
}

inline std::string ReadBytes(const std::string& path);

inline bool WritePicture(const std::string& path, int w, int h, const PixelFunction& f,
                         int dpi = 96, int quality = 90)
{
    std::unique_ptr<KD::CImage> image = MakePicture(w, h, f);
    if (!image)
        return false;
    // Set before saving, so that the file is written with this resolution.
    image->m_kPixels.m_iDpiX = image->m_kPixels.m_iDpiY = dpi;
    if (!image->SaveFile(path.c_str(), quality))
        return false;
    KeepFuzzSeed("picture", ReadBytes(path));
    return true;
}

// A photo of the scene as a JPEG file.
inline bool WriteScene(const std::string& path, const SPageScene& scene)
{
    std::vector<BYTE> pixels = scene.Render();
    return WritePicture(
        path, scene.m_iWidth, scene.m_iHeight,
        [&](int x, int y, unsigned char* p)
        { memcpy(p, &pixels[((size_t)y * scene.m_iWidth + x) * 3], 3); },
        300, 95);
}

inline std::string ReadBytes(const std::string& path)
{
    std::string out;
    if (FILE* f = fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.append(buffer, n);
        fclose(f);
    }
    return out;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes)
{
    KeepFuzzSeed("picture", bytes);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool done = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed whether or not the write was complete, and a failed close counts as
    // failure because buffered bytes may be written only then.
    return fclose(f) == 0 && done;
}

// The pixel rows of a 24-bit picture or buffer, packed.
inline std::vector<unsigned char> Pixels(const CPixelBuffer& px)
{
    std::vector<unsigned char> out;
    CBlockLock lock(px.m_uiBlock);
    const unsigned char* p = lock.GetPointer(px.m_pucPixels);
    if (!p)
        return out;
    // The length without padding; the stride is used just to find where a row starts.
    const size_t row = (size_t)px.m_iWidth * px.m_iBytesPerPixel;
    for (int y = 0; y < px.m_iHeight; ++y)
        out.insert(out.end(), p + (size_t)y * px.m_iStride, p + (size_t)y * px.m_iStride + row);
    return out;
}

inline std::vector<unsigned char> Pixels(const KD::CImage* image)
{
    if (!image)
        return {};
    return Pixels(image->m_kPixels);
}

inline const unsigned char* PixelAt(const KD::CImage* image, int x, int y)
{
    const CPixelBuffer& px = image->m_kPixels;
    // Steps 3 bytes per pixel, so the picture must be 24-bit and the position inside it. The
    // pointer leads into the picture's own memory.
    return px.m_pucPixels + (size_t)y * px.m_iStride + 3 * x;
}
