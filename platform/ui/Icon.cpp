/*
 * Loads an icon's PNG images once per module and id and keeps them in a process-wide map. LoadIcon
 * decodes and sorts them, GetIconSizes reads their widths, and ToQIcon turns them into a QIcon on
 * first use. ReleaseQtIcons drops just those QIcons, so handles stay valid and the next ToQIcon
 * builds them again.
 */
#include "platform/ui/Icon.h"

#include "platform/ui/QtBridge.h"
#include "platform/ui/UiLog.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

class CIcon
{
public:
    // Decoded images, smallest first; the Qt icon is made from them on first
    // use, once the application exists.
    std::vector<QImage> m_vecImages;
    // Mutable because an HICON points to a const CIcon, yet ToQIcon fills this in later.
    mutable std::unique_ptr<QIcon> m_pQt;
};

namespace
{
std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<CIcon>>& Icons()
{
    static std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<CIcon>> mapIcons;
    return mapIcons;
}
} // namespace

HICON LoadIcon(HINSTANCE hInstance, UINT nIDIcon)
{
    HINSTANCE hModule =
        hInstance != nullptr ? hInstance : AfxFindResourceHandle(nIDIcon, RT_GROUP_ICON);
    if (hModule == nullptr)
        return nullptr;
    // This makes an empty slot when the key is new; a std::map does not move its nodes, so the
    // reference holds until the erase below.
    auto& rkSlot = Icons()[{hModule, nIDIcon}];
    if (rkSlot)
        return rkSlot.get();
    auto pIcon = std::make_unique<CIcon>();
    for (const SIconResource* pImage : FindIconResources(hModule, nIDIcon))
    {
        QImage kImage;
        if (kImage.loadFromData(pImage->pData, (int)pImage->nSize, "PNG") && !kImage.isNull())
            pIcon->m_vecImages.push_back(kImage.convertToFormat(QImage::Format_ARGB32));
    }
    if (pIcon->m_vecImages.empty())
    {
        UiLogError("icon resource " + std::to_string(nIDIcon) + " not found in " +
                   GetResourceModuleName(hModule));
        // An empty slot left here would be a null pointer that ReleaseQtIcons dereferences. rkSlot
        // dangles after the erase, so nothing may use it.
        Icons().erase({hModule, nIDIcon});
        return nullptr;
    }
    std::sort(pIcon->m_vecImages.begin(), pIcon->m_vecImages.end(),
              [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
    rkSlot = std::move(pIcon);
    return rkSlot.get();
}

std::vector<int> GetIconSizes(HICON hIcon)
{
    std::vector<int> vecSizes;
    if (hIcon != nullptr)
        for (const QImage& rkImage : hIcon->m_vecImages)
            vecSizes.push_back(rkImage.width());
    return vecSizes;
}

void ReleaseQtIcons()
{
    for (auto& rkEntry : Icons())
        rkEntry.second->m_pQt.reset();
}

QIcon ToQIcon(HICON hIcon)
{
    if (hIcon == nullptr)
        return QIcon();
    if (!hIcon->m_pQt)
    {
        hIcon->m_pQt = std::make_unique<QIcon>();
        for (const QImage& rkImage : hIcon->m_vecImages)
            hIcon->m_pQt->addPixmap(QPixmap::fromImage(rkImage));
    }
    return *hIcon->m_pQt;
}
