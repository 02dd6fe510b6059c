/*
 * Keeps the cursors behind HCURSOR handles and shows them through Qt. Standard cursors are made
 * when first loaded, while resource cursors must be registered before LoadCursor finds them.
 * SetCursor remembers the current handle and applies it to the target widget through ToQCursor.
 * The wait and modal scopes work apart from that, on Qt's stack of override cursors, and share one
 * depth count. Cursor objects are never freed while the tables live, so handles stay usable after
 * a replacement.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/QtBridge.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

// An HCURSOR points at one of these: either a Qt shape, or an image with its hot spot, as
// m_bStandard says.
class CCursor
{
public:
    UINT m_nId = 0;
    bool m_bStandard = true;
    Qt::CursorShape m_kShape = Qt::ArrowCursor;
    QImage m_image;
    int m_xHot = 0;
    int m_yHot = 0;
    // Built on first use, once the application exists.
    mutable std::unique_ptr<QCursor> m_pQt;
};

namespace
{
struct SCursorTables
{
    std::map<UINT, std::unique_ptr<CCursor>> mapStandard;
    std::map<UINT, std::unique_ptr<CCursor>> mapResource;
    // Cursors replaced or unregistered stay alive: a handle may still be held.
    std::vector<std::unique_ptr<CCursor>> vecRetired;
};

SCursorTables& Tables()
{
    static SCursorTables kTables;
    return kTables;
}

// Does not own the cursor. It may point at a retired one, which the tables keep alive.
HCURSOR s_hCurrent = nullptr;
QPointer<QWidget> s_pTarget;
// How many CWaitCursor objects have an override on Qt's stack now. The modal scope reads it but
// does not count itself.
int s_nWaitDepth = 0;

bool StandardShape(UINT nId, Qt::CursorShape& kShape)
{
    switch (nId)
    {
    case IDC_ARROW:
        kShape = Qt::ArrowCursor;
        return true;
    case IDC_IBEAM:
        kShape = Qt::IBeamCursor;
        return true;
    case IDC_WAIT:
        kShape = Qt::WaitCursor;
        return true;
    case IDC_CROSS:
        kShape = Qt::CrossCursor;
        return true;
    case IDC_UPARROW:
        kShape = Qt::UpArrowCursor;
        return true;
    case IDC_SIZENWSE:
        kShape = Qt::SizeFDiagCursor;
        return true;
    case IDC_SIZENESW:
        kShape = Qt::SizeBDiagCursor;
        return true;
    case IDC_SIZEWE:
        kShape = Qt::SizeHorCursor;
        return true;
    case IDC_SIZENS:
        kShape = Qt::SizeVerCursor;
        return true;
    case IDC_SIZEALL:
        kShape = Qt::SizeAllCursor;
        return true;
    case IDC_NO:
        kShape = Qt::ForbiddenCursor;
        return true;
    case IDC_HAND:
        kShape = Qt::PointingHandCursor;
        return true;
    case IDC_APPSTARTING:
        kShape = Qt::BusyCursor;
        return true;
    default:
        return false;
    }
}
} // namespace

HCURSOR LoadStandardCursor(UINT nIDCursor)
{
    Qt::CursorShape kShape;
    if (!StandardShape(nIDCursor, kShape))
        return nullptr;
    // The slot is made only after the id is known to be good, so unknown ids leave no empty
    // entries. Later calls for the same id return the same handle.
    auto& pSlot = Tables().mapStandard[nIDCursor];
    if (!pSlot)
    {
        pSlot = std::make_unique<CCursor>();
        pSlot->m_nId = nIDCursor;
        pSlot->m_kShape = kShape;
    }
    return pSlot.get();
}

HCURSOR LoadCursor(UINT nIDResource)
{
    auto& mapCursors = Tables().mapResource;
    auto it = mapCursors.find(nIDResource);
    return it == mapCursors.end() ? nullptr : it->second.get();
}

HCURSOR RegisterCursor(UINT nIDResource, const BYTE* pBgra, int nWidth, int nHeight, int xHotSpot,
                       int yHotSpot)
{
    // Cursors are small; anything larger than this is not one.
    constexpr int MAX_SIDE = 256;
    // The limit also keeps the row length of nWidth * 4 bytes small, at most 1024.
    if (pBgra == nullptr || nWidth < 1 || nHeight < 1 || nWidth > MAX_SIDE || nHeight > MAX_SIDE)
        return nullptr;
    auto pCursor = std::make_unique<CCursor>();
    pCursor->m_nId = nIDResource;
    pCursor->m_bStandard = false;
    // BGRA bytes are ARGB32 words on a little-endian machine; copy, the
    // caller's rows need not outlive the call.
    pCursor->m_image = QImage(pBgra, nWidth, nHeight, nWidth * 4, QImage::Format_ARGB32).copy();
    // A hot spot outside the image moves to its nearest edge: for a width of 32, 40 becomes 31 and
    // -3 becomes 0.
    pCursor->m_xHot = std::clamp(xHotSpot, 0, nWidth - 1);
    pCursor->m_yHot = std::clamp(yHotSpot, 0, nHeight - 1);
    auto& rkTables = Tables();
    auto& pSlot = rkTables.mapResource[nIDResource];
    if (pSlot)
        rkTables.vecRetired.push_back(std::move(pSlot));
    // Holders of the old handle keep the old picture. They get the new one only by calling
    // LoadCursor again.
    pSlot = std::move(pCursor);
    return pSlot.get();
}

void UnregisterCursors()
{
    auto& rkTables = Tables();
    for (auto& [id, pCursor] : rkTables.mapResource)
        rkTables.vecRetired.push_back(std::move(pCursor));
    rkTables.mapResource.clear();
}

UINT GetCursorId(HCURSOR hCursor)
{
    return hCursor ? hCursor->m_nId : 0;
}

bool IsStandardCursor(HCURSOR hCursor)
{
    return hCursor && hCursor->m_bStandard;
}

// A null handle hides the pointer, as on Win32. An image cursor needs a QPixmap, which needs the
// application, so until there is one the arrow stands in and nothing is cached.
QCursor ToQCursor(HCURSOR hCursor)
{
    if (hCursor == nullptr)
        return QCursor(Qt::BlankCursor);
    if (hCursor->m_bStandard)
        return QCursor(hCursor->m_kShape);
    if (QGuiApplication::instance() == nullptr)
        return QCursor(Qt::ArrowCursor);
    if (!hCursor->m_pQt)
        hCursor->m_pQt = std::make_unique<QCursor>(QPixmap::fromImage(hCursor->m_image),
                                                   hCursor->m_xHot, hCursor->m_yHot);
    return *hCursor->m_pQt;
}

// Must run while the application still exists, because the tables outlive it and pixmaps must not.
// The images stay, so a later ToQCursor builds the cursor again. Standard cursors never cache one.
void ReleaseQtCursors()
{
    auto& rkTables = Tables();
    for (auto& [id, pCursor] : rkTables.mapResource)
        pCursor->m_pQt.reset();
    for (auto& pCursor : rkTables.vecRetired)
        pCursor->m_pQt.reset();
}

void SetCursorTarget(QWidget* pWidget)
{
    s_pTarget = pWidget;
}

QWidget* GetCursorTarget()
{
    return s_pTarget.data();
}

// The handle is remembered even with no target widget. Setting a target later does not apply it;
// that takes another SetCursor.
HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR hPrevious = s_hCurrent;
    s_hCurrent = hCursor;
    if (QWidget* pTarget = s_pTarget.data())
        pTarget->setCursor(ToQCursor(hCursor));
    return hPrevious;
}

HCURSOR GetCursor()
{
    return s_hCurrent;
}

CWaitCursor::CWaitCursor()
{
    if (QGuiApplication::instance() == nullptr)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++s_nWaitDepth;
    // Set only when an override was really pushed, so the destructor pops nothing for an object
    // made before the application.
    m_bActive = true;
}

CWaitCursor::~CWaitCursor()
{
    if (!m_bActive || QGuiApplication::instance() == nullptr || s_nWaitDepth == 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    --s_nWaitDepth;
}

void CWaitCursor::Restore()
{
    // Replaces the top override without pushing another, so each destructor still has exactly one
    // to pop.
    if (QGuiApplication::instance() != nullptr && s_nWaitDepth > 0)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

CModalCursorScope::CModalCursorScope()
{
    // With no wait cursor showing there is nothing to cover, and an arrow override would hide the
    // widgets' own cursors.
    if (QGuiApplication::instance() == nullptr || s_nWaitDepth == 0)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_bActive = true;
}

CModalCursorScope::~CModalCursorScope()
{
    // Qt pops whichever override is on top, so these scopes and the wait cursors must end in the
    // reverse order of their start.
    if (m_bActive && QGuiApplication::instance() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}
