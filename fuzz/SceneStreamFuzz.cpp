// Feeds arbitrary bytes to the object stream as a whole scene. What loads is
// updated, drawn, copied, relinked and searched, then saved; what was saved
// must load again, to a scene of the same objects (the same classes in the
// same order), and save again. A load or save that fails there traps, as
// does anything the sanitizers see on the way.

#include "engine/core/ClassFactory.h"
#include "engine/core/GDIRenderer.h"
#include "engine/core/HtmlPage.h"
#include "engine/core/MagickIO.h"
#include "engine/core/Object.h"
#include "engine/core/Spatial.h"
#include "engine/core/Stream.h"
#include "engine/scene/ParticleControl.h"
#include "platform/gdi/MemoryDC.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <magick/MagickCore.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Linked pictures are looked for, and load failures reported, in a folder of
// the target's own, removed with what it holds when the run ends.
std::string g_kFolder;

void RemoveFolder()
{
    std::error_code kError;
    std::filesystem::remove_all(g_kFolder, kError);
}

// A few hundred bytes of embedded JPEG can declare a picture of millions of
// pixels, ordinary work that, decoded and saved again under coverage
// instrumentation, outlasts a run's timeout. The library takes smaller
// pictures here; the readers at their full limits are PictureFuzz's.
constexpr MagickSizeType MAX_PICTURE_PIXELS = 512 * 512;

int FixedDraw()
{
    return 37;
}

void Exercise(CObject* pkRoot)
{
    for (float fTime : {0.0f, 20.0f, 12.0f})
    {
        if (CSpatial* pkSpatial = KdDynamicCast<CSpatial>(pkRoot))
            pkSpatial->UpdateSubtree(fTime, true);
        else
            pkRoot->Update(fTime);
    }
    if (CSpatial* pkSpatial = KdDynamicCast<CSpatial>(pkRoot))
    {
        CMemoryDC kDC;
        if (kDC.Create(64, 48, 24))
        {
            CGDIRenderer kRenderer(&kDC);
            kRenderer.DrawScene(pkSpatial);
        }
    }
    CCopyMap kMap;
    SmartPointer<CObject> spkCopy = pkRoot->DeepCopy(kMap);
    if (spkCopy)
        spkCopy->RelinkByCopyMap(kMap);
    SmartPointer<CObject> spkClone = pkRoot->Clone();
    pkRoot->RelinkByName(pkRoot);
    pkRoot->FindObject(nullptr, nullptr, false);
    std::vector<CObject*> kAll;
    pkRoot->FindAllObjects(kAll, nullptr, nullptr, false);
    CHtmlPage kPage;
    pkRoot->WriteHTML("/nonexistent-folder-for-pages/", kPage);
}

// The classes of the saved objects, in the order the writer lists them.
bool Save(CObject* pkRoot, std::vector<uint8_t>& rkBytes, std::vector<std::string>& rkTypes)
{
    CStream kWriter;
    if (!kWriter.SaveToBuffer(pkRoot, rkBytes))
        return false;
    rkTypes.clear();
    for (CObject* pkObject : kWriter.GetObjectList())
        rkTypes.push_back(pkObject->GetType()->GetName());
    return true;
}

SmartPointer<CObject> Load(const uint8_t* pucData, size_t uiSize)
{
    CStream kReader;
    kReader.SetFolder(g_kFolder.c_str());
    return kReader.LoadFromBuffer(pucData, uiSize);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterEngineClasses();
    MagickLimits(); // the library started, held to the program's limits
    SetMagickResourceLimit(AreaResource, MAX_PICTURE_PIXELS + 1);
    CParticleControl::SetRandomSource(&FixedDraw, nullptr);
    std::error_code kError;
    std::string kTemplate =
        (std::filesystem::temp_directory_path(kError) / "SceneStreamFuzzXXXXXX").string();
    if (!kError && mkdtemp(kTemplate.data()))
    {
        g_kFolder = kTemplate + "/";
        atexit(RemoveFolder);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SmartPointer<CObject> spkRoot = Load(data, size);
    if (!spkRoot)
        return 0;
    Exercise(spkRoot);

    std::vector<uint8_t> kSaved, kAgain;
    std::vector<std::string> kTypes, kTypesAgain;
    if (!Save(spkRoot, kSaved, kTypes))
        __builtin_trap();
    SmartPointer<CObject> spkReloaded = Load(kSaved.data(), kSaved.size());
    if (!spkReloaded)
        __builtin_trap();
    if (!Save(spkReloaded, kAgain, kTypesAgain) || kTypes != kTypesAgain)
        __builtin_trap();
    Exercise(spkReloaded);
    return 0;
}
