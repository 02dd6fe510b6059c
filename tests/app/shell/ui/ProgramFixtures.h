#pragma once
// Photos the program's tests open: a book lying open on a desk, and a
// whiteboard on a wall with a few strokes; and a picture file read back.

#include "app/enhance/PictureFiles.h"

#include <cstring>
#include <string>

// An open book, 1280 x 960, turned a little, as a JPEG.
inline bool MakeBookPhoto(const std::string& path)
{
    SPageScene scene;
    scene.m_iWidth = 1280, scene.m_iHeight = 960;
    scene.m_dCentreX = 640, scene.m_dCentreY = 480;
    scene.m_dHalfWidth = 560, scene.m_dHalfHeight = 360;
    scene.m_dAngle = -4;
    scene.m_dGutter = 0;
    scene.m_dScale = 2;
    return WriteScene(path, scene);
}

// A whiteboard, 1200 x 900: a light board with dark strokes on a grey wall.
inline bool MakeBoardPhoto(const std::string& path)
{
    return WritePicture(
        path, 1200, 900,
        [](int x, int y, unsigned char* p)
        {
            int v = 96 + (x * 7 + y * 3) % 9;
            if (x > 150 && x < 1050 && y > 120 && y < 780)
            {
                // Light falls off towards the right of the board.
                v = 228 - (x - 150) / 30;
                const bool stroke = (y > 250 && y < 262 && x > 250 && x < 800) ||
                                    (x > 300 && x < 312 && y > 300 && y < 650) ||
                                    (y > 500 && y < 510 && x > 420 && x < 950);
                if (stroke)
                    v = 40;
            }
            p[0] = (unsigned char)std::min(255, v + 6);
            p[1] = (unsigned char)v;
            p[2] = (unsigned char)v;
        },
        96, 92);
}

// The size of a picture file; false when it cannot be read.
inline bool ReadPictureSize(const std::string& path, int& width, int& height)
{
    KD::CImage image;
    if (!image.LoadFile(path.c_str()))
        return false;
    width = image.m_kPixels.m_iWidth;
    height = image.m_kPixels.m_iHeight;
    return width > 0 && height > 0;
}
