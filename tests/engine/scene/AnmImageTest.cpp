/*
 * Checks animated pictures from file to screen: reading frames through MagickCore, playing them
 * into a target image with CAnmImageControl, and saving, loading and copying the objects through
 * CStream. WriteGif makes the animation files and WriteStreamFile the scene files, in a temporary
 * folder of each test. Animations loaded by name are found again by their path while they live, so
 * a test must drop its references before the same path can be loaded afresh. The loader tests feed
 * it damaged, oversized and hand-made files, and the last test covers CSprite, which holds a
 * single image.
 */
#include "engine/scene/AnmImage.h"
#include "engine/core/MagickIO.h"
#include "engine/scene/AnmImageControl.h"
#include "engine/scene/MagickFrames.h"
#include "engine/scene/Sprite.h"

#include "engine/core/StreamRoundTrip.h"
#include "engine/scene/SceneTestUtil.h"
#include "support/FifoWatch.h"
#include "support/GifBytes.h"
#include "support/SeedCorpus.h"

#include <gtest/gtest.h>
#include <magick/MagickCore.h>

#include <cstring>

using KD::CImage;

namespace
{
// One solid frame: its size, its place on the canvas, its delay in hundredths of a second and its
// colour.
struct SFrameSpec
{
    int iWidth, iHeight, iX, iY, iDelay;
    unsigned char ucR, ucG, ucB;
};

// Writes an animated GIF of solid frames through MagickCore.
bool WriteGif(const std::string& kPath, const std::vector<SFrameSpec>& kFrames)
{
    // MagickFalse tells the library not to install its own signal handlers.
    MagickCoreGenesis(nullptr, MagickFalse);
    ExceptionInfo* pException = AcquireExceptionInfo();
    Image* pList = nullptr;
    for (const SFrameSpec& rkSpec : kFrames)
    {
        std::vector<unsigned char> kRgb;
        // The samples are laid down as R, G, B with one byte each, matching the "RGB" map and
        // CharPixel passed to ConstituteImage.
        for (int i = 0; i < rkSpec.iWidth * rkSpec.iHeight; ++i)
            kRgb.insert(kRgb.end(), {rkSpec.ucR, rkSpec.ucG, rkSpec.ucB});
        Image* pFrame = ConstituteImage(rkSpec.iWidth, rkSpec.iHeight, "RGB", CharPixel,
                                        kRgb.data(), pException);
        // Stopping early leaves a list shorter than kFrames, which the length check below turns
        // into a failure.
        if (!pFrame)
            break;
        pFrame->delay = (size_t)rkSpec.iDelay;
        pFrame->ticks_per_second = 100;
        // The canvas is 8 x 8 for every file, whatever the size of the frames; x and y place the
        // frame on it.
        pFrame->page.width = 8;
        pFrame->page.height = 8;
        pFrame->page.x = rkSpec.iX;
        pFrame->page.y = rkSpec.iY;
        // The list takes the frame over, so DestroyImageList below frees all of them at once.
        AppendImageToList(&pList, pFrame);
    }
    bool bOk = pList != nullptr && GetImageListLength(pList) == kFrames.size();
    if (bOk)
    {
        ImageInfo* pInfo = AcquireImageInfo();
        CopyMagickString(pInfo->magick, "GIF", MaxTextExtent);
        // Joins all frames into one blob; without it each image could become a file of its own.
        pInfo->adjoin = MagickTrue;
        for (Image* p = pList; p; p = GetNextImageInList(p))
            CopyMagickString(p->magick, "GIF", MaxTextExtent);
        size_t uiLength = 0;
        void* pBlob = ImagesToBlob(pInfo, pList, &uiLength, pException);
        bOk = pBlob != nullptr && uiLength > 0;
        if (bOk)
        {
            KeepFuzzSeed("picture", pBlob, uiLength);
            FILE* f = fopen(kPath.c_str(), "wb");
            // A file that can't be opened and a short write both count as failure, and only an
            // opened file is closed.
            bOk = f && fwrite(pBlob, 1, uiLength, f) == uiLength;
            if (f)
                fclose(f);
        }
        // The blob belongs to the caller and is freed with MagickCore's own function, not with
        // free or delete.
        if (pBlob)
            RelinquishMagickMemory(pBlob);
        DestroyImageInfo(pInfo);
    }
    if (pList)
        DestroyImageList(pList);
    DestroyExceptionInfo(pException);
    return bOk;
}

// Red, green and blue with three different delays, so a wrong frame or a wrong delay can be told
// from the result.
const std::vector<SFrameSpec> THREE_FRAMES = {
    {8, 8, 0, 0, 10, 255, 0, 0}, {8, 8, 0, 0, 20, 0, 255, 0}, {8, 8, 0, 0, 30, 0, 0, 255}};

// B, G, R(, A) bytes of one pixel.
std::vector<unsigned char> PixelAt(CImage& rkImage, int iX, int iY)
{
    // The bytes are copied out while the lock is held, so the vector stays valid after it. The
    // byte order is B first, so a red pixel reads as 0, 0, 255.
    const CPixelBuffer& rkBuffer = rkImage.m_kPixels;
    CBlockLock kLock(rkBuffer.m_uiBlock);
    unsigned char* pucRow =
        kLock.GetPointer(rkBuffer.m_pucPixels) + (size_t)iY * rkBuffer.m_iStride;
    unsigned char* p = pucRow + (size_t)iX * rkBuffer.m_iBytesPerPixel;
    return std::vector<unsigned char>(p, p + rkBuffer.m_iBytesPerPixel);
}

void WriteStreamFile(const std::string& kPath, CObject* pkRoot)
{
    // ASSERT_TRUE returns from this helper only, and needs it to return void. The calling test
    // goes on after a failure here.
    CStream kWriter;
    ASSERT_TRUE(kWriter.SaveToFile(pkRoot, kPath.c_str()));
}
} // namespace

TEST(AnmImageTest, ThreeFrameGifPlaysFramesByTheirStartTimes)
{
    CTempFolder kDir;
    std::string kGif = kDir / "anim.gif";
    ASSERT_TRUE(WriteGif(kGif, THREE_FRAMES));

    SmartPointer<CAnmImage> spkAnm = CAnmImage::LoadFrames(kGif.c_str(), PS_HEAP);
    ASSERT_NE(spkAnm.Get(), nullptr);
    ASSERT_EQ(spkAnm->GetFrameCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        CAnmImage::SFrame kFrame = spkAnm->GetFrame(i);
        ASSERT_NE(kFrame.m_spkImage.Get(), nullptr);
        EXPECT_EQ(kFrame.m_iDelay, THREE_FRAMES[(size_t)i].iDelay);
        EXPECT_EQ(kFrame.m_spkImage->m_kPixels.m_iWidth, 8);
        EXPECT_EQ(kFrame.m_spkImage->m_kPixels.m_iDpiX, 300) << "GIF has no resolution unit";
    }
    // An index past the last frame gives an empty frame instead of an error.
    EXPECT_EQ(spkAnm->GetFrame(3).m_spkImage.Get(), nullptr);

    SmartPointer<CImage> spkTarget = MakeSolidImage(8, 8, PF_BGR24, 0);
    CAnmImageControl kControl;
    // Lies well above the largest time used below, 10000.
    kControl.m_fMaxTime = 100000.0f;
    kControl.m_spkAnmImage = spkAnm;
    kControl.SetObject(spkTarget);

    // Colour (B, G, R) each frame leaves in the target.
    const std::vector<unsigned char> akColour[3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    // Times are in milliseconds and delays in hundredths. A frame's delay is the wait before it
    // appears: frame 1 starts at 20 * 10 = 200 and frame 2 at 200 + 300 = 500, while frame 0 shows
    // from the beginning. The order of the rows matters: 200 gives frame 1 when reached from 150,
    // but frame 0 when time jumps back from 10000.
    const struct
    {
        float fTime;
        int iFrame;
    } akCases[] = {{150, 0}, {200, 1}, {499, 1}, {500, 2}, {10000, 2}, {200, 0}, {0, 0}, {-5, 0}};
    int iUpdates = spkTarget->GetUpdateCount();
    for (const auto& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.fTime);
        ASSERT_TRUE(kControl.Update(rkCase.fTime));
        EXPECT_EQ(PixelAt(*spkTarget, 3, 3), akColour[rkCase.iFrame]);
        // Each successful Update counts as one change of the target, even when the frame stays the
        // same, as at 499 after 200.
        EXPECT_EQ(spkTarget->GetUpdateCount(), ++iUpdates);
    }
}

TEST(AnmImageTest, BlendHonoursPlacementAndAlphaAndNeedsFrames)
{
    SmartPointer<CImage> spkTarget = MakeSolidImage(6, 6, PF_BGR24, 0x000000);
    SmartPointer<CAnmImage> spkAnm = new CAnmImage;
    // A plain pointer until AddFrame below puts it into the frame's smart pointer. The colour is
    // opaque green, with alpha in the top byte.
    CImage* pkFrame = MakeSolidImage(2, 2, PF_BGRA32, 0xFF00FF00);
    // One transparent pixel in the frame's top-left corner.
    {
        CBlockLock kLock(pkFrame->m_kPixels.m_uiBlock);
        // Byte 3 of a B, G, R, A pixel is its alpha.
        kLock.GetPointer(pkFrame->m_kPixels.m_pucPixels)[3] = 0;
    }
    // A frame without an image is refused and must not leave an entry behind.
    EXPECT_FALSE(spkAnm->AddFrame(nullptr, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(spkAnm->GetFrameCount(), 0);

    CAnmImageControl kControl;
    kControl.m_spkAnmImage = spkAnm;
    kControl.SetObject(spkTarget);
    EXPECT_FALSE(kControl.Update(0.0f)) << "no frames, nothing blended";
    // A failed Update must not mark the target as changed.
    EXPECT_EQ(spkTarget->GetUpdateCount(), 0);

    // After the image come the tag, the delay, x, y and three colour bytes. At (3, 1) the 2 x 2
    // frame covers columns 3 and 4 of rows 1 and 2.
    ASSERT_TRUE(spkAnm->AddFrame(pkFrame, 7, 0, 3, 1, 1, 2, 3));
    ASSERT_TRUE(kControl.Update(0.0f));
    // The target keeps its black under the transparent pixel; the frame is blended over it, not
    // copied.
    EXPECT_EQ(PixelAt(*spkTarget, 3, 1), (std::vector<unsigned char>{0, 0, 0})) << "transparent";
    EXPECT_EQ(PixelAt(*spkTarget, 4, 1), (std::vector<unsigned char>{0, 255, 0}));
    EXPECT_EQ(PixelAt(*spkTarget, 4, 2), (std::vector<unsigned char>{0, 255, 0}));
    EXPECT_EQ(PixelAt(*spkTarget, 2, 1), (std::vector<unsigned char>{0, 0, 0})) << "outside";
    EXPECT_EQ(PixelAt(*spkTarget, 5, 1), (std::vector<unsigned char>{0, 0, 0})) << "outside";

    // Refusals: inactive, no object, an object that is not an image.
    kControl.m_bActive = false;
    EXPECT_FALSE(kControl.Update(0.0f));
    kControl.m_bActive = true;
    CSprite kNotAnImage;
    kControl.SetObject(&kNotAnImage);
    EXPECT_FALSE(kControl.Update(0.0f));
    // This also takes the local sprite away from the control, since kNotAnImage is destroyed
    // before kControl.
    kControl.SetObject(nullptr);
    EXPECT_FALSE(kControl.Update(0.0f));
}

TEST(AnmImageTest, FramesRecordCloneDeepCopyAndControlRoundTrip)
{
    SmartPointer<CAnmImage> spkAnm = new CAnmImage;
    SmartPointer<CImage> spkFirst = MakeSolidImage(2, 2, PF_BGR24, 0x112233);
    SmartPointer<CImage> spkSecond = MakeSolidImage(3, 1, PF_BGR24, 0x445566);
    spkAnm->AddFrame(spkFirst, 4, 10, 1, 2, 9, 8, 7);
    spkAnm->AddFrame(spkSecond, 5, 20, 3, 4, 6, 5, 4);
    // The 48 is 24 bytes for each of the two frames. A record with a file name is sized
    // differently, as a later test checks.
    EXPECT_EQ(spkAnm->GetDiskUsed() - spkAnm->CObject::GetDiskUsed(), 4 + 4 + 48);

    ExpectStreamRoundTrip(*spkAnm,
                          [](const CAnmImage& a, const CAnmImage& b)
                          {
                              ASSERT_EQ(b.GetFrameCount(), 2);
                              CAnmImage::SFrame kFrame = b.GetFrame(1);
                              EXPECT_EQ(kFrame.m_iTag, 5);
                              EXPECT_EQ(kFrame.m_iDelay, 20);
                              EXPECT_EQ(kFrame.m_iX, 3);
                              EXPECT_EQ(kFrame.m_iY, 4);
                              EXPECT_EQ(kFrame.m_aucColour[0], 6);
                              EXPECT_EQ(kFrame.m_aucColour[2], 4);
                              // AddFrame takes three colour bytes; the fourth stays 0 and must
                              // survive the stream as such.
                              EXPECT_EQ(kFrame.m_aucColour[3], 0);
                              ASSERT_NE(kFrame.m_spkImage.Get(), nullptr);
                              EXPECT_EQ(kFrame.m_spkImage->m_kPixels.m_iWidth, 3);
                          });

    spkAnm->SetFileName("named.gif");
    SmartPointer<CObject> spkClone = spkAnm->Clone();
    CAnmImage* pkClone = KdDynamicCast<CAnmImage>(spkClone.Get());
    // A clone does not take the file name along, but its frames point to the same images as the
    // original's.
    EXPECT_EQ(pkClone->GetFileName(), nullptr);
    ASSERT_EQ(pkClone->GetFrameCount(), 2);
    EXPECT_EQ(pkClone->GetFrame(0).m_spkImage.Get(), spkFirst.Get());
    // The name has to go before the animation is streamed again below. A named record stands for
    // its file, so loading it would look for named.gif instead of bringing back the two frames.
    spkAnm->SetFileName(nullptr);

    CAnmImageControl kControl;
    kControl.m_iFrameCache = 1;
    kControl.m_spkAnmImage = spkAnm;
    // The map leads from the id of an original object to its copy. It lets the test reach the copy
    // of a frame's image without going through the animation.
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kControl.DeepCopy(kMap);
    CAnmImageControl* pkCopy = KdDynamicCast<CAnmImageControl>(spkCopy.Get());
    ASSERT_NE(pkCopy, nullptr);
    ASSERT_NE(pkCopy->m_spkAnmImage.Get(), nullptr);
    // DeepCopy follows the link and copies the animation and its frame images too, where Clone of
    // the animation shared the images.
    EXPECT_NE(pkCopy->m_spkAnmImage.Get(), spkAnm.Get());
    CImage* pkFrameCopy = pkCopy->m_spkAnmImage->GetFrame(0).m_spkImage;
    EXPECT_EQ(pkFrameCopy, kMap.Find(spkFirst->GetObjectId()));
    EXPECT_NE(pkFrameCopy, spkFirst.Get());
    SmartPointer<CObject> spkControlClone = kControl.Clone();
    // Clone of a control keeps plain values such as m_iFrameCache but leaves the animation link
    // empty.
    EXPECT_EQ(KdDynamicCast<CAnmImageControl>(spkControlClone.Get())->m_spkAnmImage.Get(), nullptr);
    EXPECT_EQ(KdDynamicCast<CAnmImageControl>(spkControlClone.Get())->m_iFrameCache, 1);

    ExpectStreamRoundTrip(kControl,
                          [](const CAnmImageControl& a, const CAnmImageControl& b)
                          {
                              ASSERT_NE(b.m_spkAnmImage.Get(), nullptr);
                              // The animation travels with the control in the same stream, so both
                              // frames must be there after loading.
                              EXPECT_EQ(b.m_spkAnmImage->GetFrameCount(), 2);
                          });
}

TEST(AnmImageTest, NamedRecordsResolveBesideTheStreamAndShareOneLoad)
{
    CTempFolder kDir;
    ASSERT_TRUE(WriteGif(kDir / "anim.gif", THREE_FRAMES));
    const std::string kExpected = kDir / "anim.gif";
    // A bare name, a relative path with backslashes and an absolute path with a drive. The folders
    // in the last two don't exist here, so all three must lead to the file of that name beside the
    // stream.
    for (const char* pcName : {"anim.gif", "frames\\anim.gif", "D:\\gone\\anim.gif"})
    {
        SCOPED_TRACE(pcName);
        SmartPointer<CAnmImage> spkNamed = new CAnmImage;
        spkNamed->SetFileName(pcName);
        // A named record adds a 4-byte length and the name as it was set; the frames are not in
        // it.
        EXPECT_EQ(spkNamed->GetDiskUsed(),
                  spkNamed->CObject::GetDiskUsed() + 4 + (int)std::strlen(pcName));
        std::string kStream = kDir / "scene.kds";
        WriteStreamFile(kStream, spkNamed);

        // Two separate readers are used, so the shared object can't come from links within one
        // stream. It has to be found by its path.
        CStream kFirst, kSecond;
        SmartPointer<CObject> spkA = kFirst.LoadFromFile(kStream.c_str());
        SmartPointer<CObject> spkB = kSecond.LoadFromFile(kStream.c_str());
        CAnmImage* pkA = KdDynamicCast<CAnmImage>(spkA.Get());
        ASSERT_NE(pkA, nullptr);
        EXPECT_EQ(spkA.Get(), spkB.Get()) << "the second record yields the first object";
        ASSERT_NE(pkA->GetFileName(), nullptr);
        // The loaded object carries the resolved path, not the name in the record, and
        // FindImagePath finds it under that path.
        EXPECT_EQ(kExpected, pkA->GetFileName());
        EXPECT_EQ(pkA->GetFrameCount(), 3);
        EXPECT_EQ(CAnmImage::FindImagePath(kExpected.c_str()), pkA);
        // Both references must go before the destructor can run. If the object lived on, the next
        // name would find it and its own load would go untested.
        spkA = nullptr;
        spkB = nullptr;
        EXPECT_EQ(CAnmImage::FindImagePath(kExpected.c_str()), nullptr) << "destructor removed it";
    }
}

TEST(AnmImageTest, ANameThatLeavesNoPathIsRefused)
{
    // Without a stream folder, a name of one bare separator resolves to
    // nothing, which could not be saved back as a name.
    SmartPointer<CAnmImage> spkNamed = new CAnmImage;
    spkNamed->SetFileName("\\");
    CStream kWriter;
    std::vector<uint8_t> kBytes;
    // Saving takes the name as it is. The refusal comes on loading, which returns null and leaves
    // the reader in a failed state.
    ASSERT_TRUE(kWriter.SaveToBuffer(spkNamed, kBytes));
    CStream kReader;
    EXPECT_EQ(kReader.LoadFromBuffer(kBytes.data(), kBytes.size()).Get(), nullptr);
    EXPECT_FALSE(kReader.IsOk());
    EXPECT_EQ(CAnmImage::FindImagePath(""), nullptr);
}

TEST(AnmImageTest, ALaterRecordOfALoadedFileLeavesTheLoadedObjectAsItIs)
{
    // Both kinds of picture found by path: the later record yields the object
    // already loaded, and its own links (here a control chain) are not put
    // onto it; that object may belong to a scene loaded earlier.
    CTempFolder kDir;
    ASSERT_TRUE(WriteGif(kDir / "anim.gif", THREE_FRAMES));
    {
        // The block ends this picture's life before any stream is read, so only the file remains.
        CImage kPicture;
        ASSERT_TRUE(kPicture.Create(2, 2, PF_BGR24));
        ASSERT_TRUE(kPicture.SaveFile((kDir / "pic.bmp").c_str(), -1));
    }
    // Captures nothing, so it converts to the plain function pointer in SCase. The object it
    // returns has no owner until the caller puts it into a smart pointer.
    auto NamedImage = [](const std::string& kPath) -> CObject*
    {
        CImage* pkImage = new CImage;
        pkImage->SetFileName(kPath.c_str());
        return pkImage;
    };
    auto NamedAnimation = [](const std::string& kPath) -> CObject*
    {
        CAnmImage* pkAnm = new CAnmImage;
        pkAnm->SetFileName(kPath.c_str());
        return pkAnm;
    };
    struct SCase
    {
        CObject* (*pfnMake)(const std::string&);
        std::string kPath;
    } akCases[] = {{NamedImage, kDir / "pic.bmp"}, {NamedAnimation, kDir / "anim.gif"}};
    for (const SCase& rkCase : akCases)
    {
        SCOPED_TRACE(rkCase.kPath);
        SmartPointer<CObject> spkPlain = rkCase.pfnMake(rkCase.kPath);
        SmartPointer<CObject> spkControlled = rkCase.pfnMake(rkCase.kPath);
        // Both records name the same file, but only this one has a control linked to it.
        spkControlled->AttachControl(new CAnmImageControl);
        std::vector<uint8_t> kPlain, kControlled;
        CStream kWriter;
        ASSERT_TRUE(kWriter.SaveToBuffer(spkPlain, kPlain));
        ASSERT_TRUE(kWriter.SaveToBuffer(spkControlled, kControlled));
        // The objects that were saved carry the same path. Releasing them makes sure that the
        // second load can only meet the object made by the first.
        spkPlain = nullptr;
        spkControlled = nullptr;

        CStream kFirst, kSecond;
        SmartPointer<CObject> spkLoaded = kFirst.LoadFromBuffer(kPlain.data(), kPlain.size());
        ASSERT_NE(spkLoaded.Get(), nullptr);
        SmartPointer<CObject> spkAgain =
            kSecond.LoadFromBuffer(kControlled.data(), kControlled.size());
        EXPECT_EQ(spkAgain.Get(), spkLoaded.Get());
        // The control in the second record was read but not attached to the shared object.
        EXPECT_EQ(spkLoaded->GetFirstControl(), nullptr);
    }
}

TEST(AnmImageTest, MissingAnimationIsReportedBesideTheStream)
{
    CTempFolder kDir;
    SmartPointer<CAnmImage> spkNamed = new CAnmImage;
    spkNamed->SetFileName("gone.gif");
    std::string kStream = kDir / "scene.kds";
    WriteStreamFile(kStream, spkNamed);
    CStream kReader;
    SmartPointer<CObject> spkLoaded = kReader.LoadFromFile(kStream.c_str());
    CAnmImage* pkLoaded = KdDynamicCast<CAnmImage>(spkLoaded.Get());
    // A missing file does not fail the load: the object comes back without frames, so the rest of
    // a scene could still be used.
    ASSERT_NE(pkLoaded, nullptr);
    EXPECT_EQ(pkLoaded->GetFrameCount(), 0);
    const std::string kPath = kDir / "gone.gif";
    // The report is written to the folder of the stream, and both of its lines give the resolved
    // path rather than the bare name in the record.
    EXPECT_EQ(ReadTextFile(kDir / "ImageLoadFailed.txt"),
              "LinkFileName = " + kPath + "\nLocalLinkFileName = " + kPath + "\n");
}

TEST(AnmImageTest, LoaderReadsOnlyRegularFilesNoLargerThanAPictureCanNeed)
{
    CTempFolder kDir;
    std::vector<SMagickFrame> kFrames;
    // Opening a pipe for reading normally blocks until something writes to it. The loader has to
    // turn it down without waiting, or loading would hang.
    CFifoWatch kFifo(kDir / "pipe.gif");
    ASSERT_TRUE(kFifo.IsMade());
    EXPECT_TRUE(kFifo.ReturnsWithoutWaiting(
        [&] { EXPECT_FALSE(MagickReadFrames(kFifo.Path().c_str(), PS_HEAP, kFrames)); }));
    EXPECT_EQ(CAnmImage::LoadFrames(kDir.Folder().c_str(), PS_HEAP), nullptr) << "a folder";

    // Still and animated pictures with a sparse tail past the largest size.
    SmartPointer<CImage> spkStill = MakeSolidImage(3, 2, PF_BGR24, 0x123456);
    ASSERT_TRUE(spkStill->SaveFile((kDir / "still.bmp").c_str(), -1));
    ASSERT_TRUE(WriteGif(kDir / "anim.gif", THREE_FRAMES));
    for (const char* pcName : {"still.bmp", "anim.gif"})
    {
        SCOPED_TRACE(pcName);
        const std::string kPath = kDir / pcName;
        // Reading the file at its normal size first shows that the refusal below comes from the
        // length alone.
        EXPECT_TRUE(MagickReadFrames(kPath.c_str(), PS_HEAP, kFrames));
        // truncate also lengthens a file. The added tail is a hole that takes next to no disk
        // space, so a file one byte over the limit is cheap to make.
        ASSERT_EQ(truncate(kPath.c_str(), (off_t)MAGICK_MAX_FILE_BYTES + 1), 0);
        EXPECT_FALSE(MagickReadFrames(kPath.c_str(), PS_HEAP, kFrames));
        // kFrames still held the frames of the successful read; a refusal has to clear them.
        EXPECT_TRUE(kFrames.empty());
    }
}

TEST(AnmImageTest, AFramesDisposalIsCarriedAsTheFileGaveIt)
{
    // Every value of the three bits, the ones no disposal method names too.
    for (int iDisposal = 0; iDisposal < 8; ++iDisposal)
    {
        SCOPED_TRACE(iDisposal);
        // The length is given because the bytes contain zeros, which would otherwise end the
        // string early.
        std::string kGif("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
        // The disposal value sits two bits up in its byte, so 3 is written as 12 and 7 as 28.
        kGif +=
            std::string("\x21\xF9\x04", 3) + (char)(iDisposal << 2) + std::string("\x0A\0\0\0", 4);
        kGif += std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3B", 16);
        KeepFuzzSeed("picture", kGif);
        std::vector<SMagickFrame> kFrames;
        ASSERT_TRUE(MagickReadFramesBytes((const unsigned char*)kGif.data(), kGif.size(), PS_HEAP,
                                          kFrames));
        ASSERT_EQ(kFrames.size(), 1u);
        EXPECT_EQ(kFrames[0].iTag, iDisposal);
        EXPECT_EQ(kFrames[0].iDelay, 10);
    }
}

TEST(AnmImageTest, TheFramesReadAreThoseTheWalkBeforeTheDecoderFound)
{
    // The first frame's one pixel needs only the first sub-block of its
    // data; the decoder's block loop takes up right after it and finds a
    // second, large frame. The walk that checks the frames before the
    // decoder runs finds it too, and the frames read are the two it found.
    std::vector<uint8_t> kGif = TestGif::Screen();
    TestGif::PutDescriptor(kGif, 1, 1);
    kGif.insert(kGif.end(), {2, 1, 0x44}); // clear, 0: the frame is full
    TestGif::PutDescriptor(kGif, 4000, 4000);
    kGif.push_back(2);
    TestGif::PutSubBlocks(kGif, TestGif::ZeroRunCodes(4000 * 4000));
    kGif.push_back(0x3B);
    // A running count, so it is compared with its own earlier value and not with 0; other reads
    // may have raised it.
    const unsigned long uiMisses = MagickFrameWalkMisses();
    std::vector<SMagickFrame> kFrames;
    ASSERT_TRUE(MagickReadFramesBytes(kGif.data(), kGif.size(), PS_HEAP, kFrames));
    ASSERT_EQ(kFrames.size(), 2u);
    EXPECT_EQ(kFrames[0].spkImage->m_kPixels.m_iWidth, 1);
    EXPECT_EQ(kFrames[1].spkImage->m_kPixels.m_iWidth, 4000);
    EXPECT_EQ(kFrames[1].spkImage->m_kPixels.m_iHeight, 4000);
    // No new miss means that the walk and the decoder agreed on the frames.
    EXPECT_EQ(MagickFrameWalkMisses(), uiMisses);
}

TEST(AnmImageTest, LoaderRefusesWhatItCannotReadAndTakesStillPictures)
{
    CTempFolder kDir;
    std::vector<SMagickFrame> kFrames;
    EXPECT_FALSE(MagickReadFrames((kDir / "none.gif").c_str(), PS_HEAP, kFrames));
    {
        FILE* f = fopen((kDir / "junk.gif").c_str(), "wb");
        // fputs stops at the zero byte, so the file holds 7 bytes and breaks off right after the
        // signature's first following byte.
        fputs("GIF89a\x08\x00", f);
        fclose(f);
    }
    EXPECT_EQ(CAnmImage::LoadFrames((kDir / "junk.gif").c_str(), PS_HEAP), nullptr);

    // A GIF announcing a frame too big for any buffer is refused before decoding.
    ASSERT_TRUE(WriteGif(kDir / "big.gif", {{2, 2, 0, 0, 0, 1, 2, 3}}));
    std::string kBytes = ReadTextFile(kDir / "big.gif");
    // The search starts behind the 13 fixed bytes at the front, so a byte of the same value in
    // them isn't taken for the frame's descriptor.
    size_t uiDescriptor = kBytes.find('\x2C', 13);
    ASSERT_NE(uiDescriptor, std::string::npos);
    // Width and height both become 0xFFFF, which is 65535. The rest of the file stays as written,
    // so the size is the only reason to refuse it.
    kBytes[uiDescriptor + 5] = kBytes[uiDescriptor + 6] = '\xFF';
    kBytes[uiDescriptor + 7] = kBytes[uiDescriptor + 8] = '\xFF';
    {
        FILE* f = fopen((kDir / "big.gif").c_str(), "wb");
        fwrite(kBytes.data(), 1, kBytes.size(), f);
        fclose(f);
    }
    EXPECT_FALSE(MagickReadFrames((kDir / "big.gif").c_str(), PS_HEAP, kFrames));

    // Hand-made GIFs of 1x1 frames: a few are read, one more than an
    // animation may have is refused by the block walk before decoding.
    auto WriteFrames = [&](const std::string& kName, int iCount)
    {
        std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
        kGif += std::string("\0\0\0\xFF\xFF\xFF", 6); // two-colour table
        // Each frame adds just 15 bytes, so even a file above the frame limit stays small and
        // quick to write.
        for (int i = 0; i < iCount; ++i)
            kGif += std::string("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
        kGif += '\x3B';
        FILE* f = fopen((kDir / kName).c_str(), "wb");
        fwrite(kGif.data(), 1, kGif.size(), f);
        fclose(f);
    };
    WriteFrames("few.gif", 3);
    EXPECT_TRUE(MagickReadFrames((kDir / "few.gif").c_str(), PS_HEAP, kFrames));
    EXPECT_EQ(kFrames.size(), 3u);
    // One frame above the limit; the three frames of few.gif are still in kFrames and must be gone
    // after the refusal.
    WriteFrames("many.gif", MAGICK_MAX_FRAMES + 1);
    EXPECT_FALSE(MagickReadFrames((kDir / "many.gif").c_str(), PS_HEAP, kFrames));
    EXPECT_TRUE(kFrames.empty());

    // A BMP at 40 pixels per centimetre: one frame of 102 dpi.
    SmartPointer<CImage> spkStill = MakeSolidImage(3, 2, PF_BGR24, 0x123456);
    ASSERT_TRUE(spkStill->SaveFile((kDir / "still.bmp").c_str(), -1));
    std::string kBmp = ReadTextFile(kDir / "still.bmp");
    ASSERT_GT(kBmp.size(), 46u);
    const int32_t iPerMetre = 4000;
    // Overwrites the horizontal resolution in the file's header, and the next line the vertical
    // one. They are stored per metre: 4000 is 40 per centimetre, and 40 * 2.54 = 101.6 rounds to
    // 102.
    std::memcpy(&kBmp[38], &iPerMetre, 4);
    std::memcpy(&kBmp[42], &iPerMetre, 4);
    {
        FILE* f = fopen((kDir / "still.bmp").c_str(), "wb");
        fwrite(kBmp.data(), 1, kBmp.size(), f);
        fclose(f);
    }
    SmartPointer<CAnmImage> spkAnm = CAnmImage::LoadFrames((kDir / "still.bmp").c_str(), PS_HEAP);
    ASSERT_NE(spkAnm.Get(), nullptr);
    ASSERT_EQ(spkAnm->GetFrameCount(), 1);
    const CPixelBuffer& rkStill = spkAnm->GetFrame(0).m_spkImage->m_kPixels;
    EXPECT_EQ(rkStill.m_iWidth, 3);
    EXPECT_EQ(rkStill.m_iDpiX, 102);
    EXPECT_EQ(rkStill.m_iDpiY, 102);

    // Only values per centimetre are converted. Per inch they pass unchanged, and without a unit
    // the number is ignored and 300 is used, as for the GIF frames above.
    EXPECT_EQ(MagickFrameDpi(40.0, PixelsPerCentimeterResolution), 102);
    EXPECT_EQ(MagickFrameDpi(72.0, PixelsPerInchResolution), 72);
    EXPECT_EQ(MagickFrameDpi(72.0, UndefinedResolution), 300);
}

TEST(SpriteTest, CloneOwnsPixelsAndRecordRoundTrips)
{
    CSprite kSprite;
    kSprite.SetName("sprite");
    kSprite.m_spkImage = MakeSolidImage(2, 2, PF_BGR24, 0x0000FF);
    kSprite.m_iSetting1 = 9;
    kSprite.m_iSetting2 = -3;
    kSprite.m_bFlag = true;
    kSprite.m_iSetting3 = 42;
    // The 17 bytes fit three 4-byte settings, a 4-byte image link and one byte for the flag.
    EXPECT_EQ(kSprite.GetDiskUsed() - kSprite.CObject::GetDiskUsed(), 17);

    SmartPointer<CObject> spkClone = kSprite.Clone();
    CSprite* pkClone = KdDynamicCast<CSprite>(spkClone.Get());
    ASSERT_NE(pkClone->m_spkImage.Get(), nullptr);
    // Unlike an animation's clone, a sprite's clone gets an image of its own.
    EXPECT_NE(pkClone->m_spkImage.Get(), kSprite.m_spkImage.Get());
    EXPECT_EQ(pkClone->m_iSetting3, 42);
    // Painting the clone green must leave the original blue, which reads as 255, 0, 0 in B, G, R
    // order.
    pkClone->m_spkImage->Fill(0x00FF00);
    EXPECT_EQ(PixelAt(*kSprite.m_spkImage, 0, 0), (std::vector<unsigned char>{255, 0, 0}));

    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = kSprite.DeepCopy(kMap);
    // In a deep copy the sprite must point to the very image the map has recorded, so that other
    // copied objects using that image would share it.
    EXPECT_EQ(KdDynamicCast<CSprite>(spkCopy.Get())->m_spkImage.Get(),
              kMap.Find(kSprite.m_spkImage->GetObjectId()));

    ExpectStreamRoundTrip(kSprite,
                          [](const CSprite& a, const CSprite& b)
                          {
                              EXPECT_EQ(b.m_iSetting1, 9);
                              EXPECT_EQ(b.m_iSetting2, -3);
                              EXPECT_TRUE(b.m_bFlag);
                              EXPECT_EQ(b.m_iSetting3, 42);
                              ASSERT_NE(b.m_spkImage.Get(), nullptr);
                              EXPECT_EQ(b.m_spkImage->m_kPixels.m_iWidth, 2);
                          });
    // With no name given, the search goes by type and reaches the image through the sprite's own
    // link.
    EXPECT_EQ(kSprite.FindObject(nullptr, &CImage::ms_kType, false), kSprite.m_spkImage.Get());
}
