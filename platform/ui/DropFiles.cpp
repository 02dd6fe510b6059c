/*
 * Turns desktop file drops on a client widget into WM_DROPFILES messages and answers the queries a
 * handler makes about the drop. AcceptDroppedFiles puts an event filter on the widget or takes it
 * off; the filter answers the drag events and, on a drop, builds the block on the stack and sends
 * it to the owning window. The DragQuery functions read that block, so they work only while the
 * message is being handled.
 */
#include "platform/ui/DropFiles.h"

#include "platform/ui/QtBridge.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndWidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Tested before the range check in DragQueryFile, which would otherwise treat it as a bad index
// and answer 0.
constexpr UINT DRAG_QUERY_COUNT = 0xFFFFFFFF;
// AcceptDroppedFiles finds an installed filter again by this object name.
constexpr const char* DROP_FILTER_NAME = "plennix-drop-files";

// Keeps the local files of a mixed drop and skips other URLs, so an empty result means there is
// nothing to deliver.
std::vector<std::string> LocalPaths(const QMimeData* pData)
{
    std::vector<std::string> vecPaths;
    if (pData == nullptr || !pData->hasUrls())
        return vecPaths;
    for (const QUrl& rkUrl : pData->urls())
    {
        if (rkUrl.isLocalFile())
            vecPaths.push_back(FromQString(rkUrl.toLocalFile()));
    }
    return vecPaths;
}

// Sits on a client widget that takes drops and turns a drop into
// WM_DROPFILES to the widget's window.
class CDropFilter : public QObject
{
public:
    explicit CDropFilter(CWndClient* pClient) : QObject(pClient), m_pClient(pClient)
    {
        setObjectName(DROP_FILTER_NAME);
    }

    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pObject != m_pClient)
            return false;
        switch (pEvent->type())
        {
        // Both event classes derive from QDropEvent, so one cast serves them. Returning true keeps
        // the event from the widget's own handlers.
        case QEvent::DragEnter:
        case QEvent::DragMove:
        {
            auto* pDrag = static_cast<QDropEvent*>(pEvent);
            if (LocalPaths(pDrag->mimeData()).empty())
                pDrag->ignore();
            else
                pDrag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop:
        {
            auto* pDrop = static_cast<QDropEvent*>(pEvent);
            std::vector<std::string> vecPaths = LocalPaths(pDrop->mimeData());
            // The QPointer turns null once the client is destroyed.
            CWnd* pOwner = m_pClient.isNull() ? nullptr : m_pClient->m_pOwner;
            if (vecPaths.empty() || pOwner == nullptr)
            {
                pDrop->ignore();
                return true;
            }
            pDrop->acceptProposedAction();
            const QPointF ptPosition = pDrop->position();
            // Floor rounds towards the lower pixel on both sides of zero: 12.7 gives 12 and -0.5
            // gives -1, where a plain cast would give 0.
            CDropFiles kDrop(std::move(vecPaths), POINT{(LONG)std::floor(ptPosition.x()),
                                                        (LONG)std::floor(ptPosition.y())});
            // The block lives exactly as long as the message.
            pOwner->SendMessage(WM_DROPFILES, (WPARAM)&kDrop, 0);
            return true;
        }
        default:
            return false;
        }
    }

private:
    QPointer<CWndClient> m_pClient;
};
} // namespace

CDropFiles::CDropFiles(std::vector<std::string> vecPaths, POINT ptDrop)
    : m_vecPaths(std::move(vecPaths)), m_ptDrop(ptDrop)
{
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, char* pszFile, UINT cch)
{
    if (hDrop == nullptr)
        return 0;
    const std::vector<std::string>& vecPaths = hDrop->GetPaths();
    if (iFile == DRAG_QUERY_COUNT)
        return (UINT)vecPaths.size();
    if (iFile >= vecPaths.size())
        return 0;
    const std::string& strPath = vecPaths[iFile];
    if (pszFile == nullptr)
        return (UINT)strPath.size();
    // Without this, cch - 1 below would wrap round to a huge unsigned count.
    if (cch == 0)
        return 0;
    // One byte is kept for the terminator. For the four bytes of "abé" and cch 4, nCopy starts at
    // 3, byte 3 is a continuation byte, so it drops to 2 and "ab" is copied.
    size_t nCopy = std::min<size_t>(strPath.size(), cch - 1);
    // Never end inside a UTF-8 sequence: back off over continuation bytes.
    if (nCopy < strPath.size())
    {
        while (nCopy > 0 && ((unsigned char)strPath[nCopy] & 0xC0) == 0x80)
            --nCopy;
    }
    std::memcpy(pszFile, strPath.data(), nCopy);
    pszFile[nCopy] = '\0';
    return (UINT)nCopy;
}

std::string DragQueryFile(HDROP hDrop, UINT iFile)
{
    if (hDrop == nullptr || iFile >= hDrop->GetPaths().size())
        return std::string();
    return hDrop->GetPaths()[iFile];
}

BOOL DragQueryPoint(HDROP hDrop, POINT* pPoint)
{
    if (hDrop == nullptr || pPoint == nullptr)
        return FALSE;
    *pPoint = hDrop->GetPoint();
    return TRUE;
}

void DragFinish(HDROP hDrop)
{
    if (hDrop != nullptr)
        hDrop->Finish();
}

void AcceptDroppedFiles(CWnd* pWnd, QWidget* pClient, bool bAccept)
{
    auto* pWndClient = dynamic_cast<CWndClient*>(pClient);
    if (pWnd == nullptr || pWndClient == nullptr)
        return;
    // The filter is the client's only child of its name.
    auto* pFilter = static_cast<CDropFilter*>(
        pWndClient->findChild<QObject*>(DROP_FILTER_NAME, Qt::FindDirectChildrenOnly));
    // Asking twice for the same state adds or removes nothing, so a drop is never sent twice by
    // two filters.
    if (bAccept && pFilter == nullptr)
    {
        pFilter = new CDropFilter(pWndClient);
        pWndClient->installEventFilter(pFilter);
    }
    else if (!bAccept && pFilter != nullptr)
    {
        pWndClient->removeEventFilter(pFilter);
        // Deleting it also takes it out of the client's children, so a later accept finds none and
        // makes a new one.
        delete pFilter;
    }
    pWndClient->setAcceptDrops(bAccept);
}
