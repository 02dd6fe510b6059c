/*
 * Keeps a list of tools and shows their texts through Qt in two ways. A whole-window tool has its
 * text set as the tip of its own widget, while a rectangle tool is looked up by an event filter
 * when Qt asks for a tip. Adding, retexting, switching on or off and destroying all go through
 * Apply, which writes the widget tips again from the list and the active flag. Create has to
 * succeed before AddTool, which refuses without a window and needs the filter made there.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "platform/ui/ControlWnd.h"
#include "platform/ui/QtBridge.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

struct CToolTipCtrl::STools
{
    struct STool
    {
        // Together with nId this is the tool's key; once stored it is compared, not followed, so
        // it may outlive its window.
        CWnd* pWnd = nullptr;
        // Turns null when Qt deletes the widget, which is how the loops below pass over a tool
        // whose window went first.
        QPointer<QWidget> pWidget;
        UINT_PTR nId = 0;
        bool bRect = false;
        RECT rect = {0, 0, 0, 0};
        std::string strText;
    };
    std::vector<STool> vecTools;
    // Watches the client areas that hold rectangle tools.
    QPointer<QObject> pFilter;
};

// Shows the tip of the rectangle tool under the mouse.
class CToolTipFilter : public QObject
{
public:
    CToolTipFilter(CToolTipCtrl* pOwner, QObject* pParent) : QObject(pParent), m_pOwner(pOwner) {}
    // Set to null by the owner's destructor; from then on the filter lets every event through.
    CToolTipCtrl* m_pOwner;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::ToolTip || m_pOwner == nullptr || !m_pOwner->m_pTools)
            return false;
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (!m_pOwner->m_bActive)
            return false;
        // The first match in the order of adding wins where rectangles overlap.
        for (const auto& rkTool : m_pOwner->m_pTools->vecTools)
        {
            if (!rkTool.bRect || rkTool.pWidget != pObject)
                continue;
            const QPoint ptPos = pHelp->pos();
            // The right and bottom edges are outside: a rectangle from 10 to 20 takes x from 10 to
            // 19, so neighbours sharing an edge never both match.
            if (ptPos.x() >= rkTool.rect.left && ptPos.x() < rkTool.rect.right &&
                ptPos.y() >= rkTool.rect.top && ptPos.y() < rkTool.rect.bottom)
            {
                QToolTip::showText(pHelp->globalPos(), ToQString(rkTool.strText),
                                   static_cast<QWidget*>(pObject));
                return true;
            }
        }
        // Between the rectangles the tip of the last one must go. Answering true also keeps the
        // widget's own tip handling from running.
        QToolTip::hideText();
        pEvent->ignore();
        return true;
    }
};

namespace
{
// The widget a window's tip belongs to: a control's own widget, or the
// window's client area.
QWidget* TipWidgetOf(CWnd* pWnd)
{
    if (auto* pControl = dynamic_cast<CControlWnd*>(pWnd))
        return pControl->GetControlWidget();
    return pWnd->GetClientWidget();
}
} // namespace

CToolTipCtrl::CToolTipCtrl() : m_pTools(std::make_unique<STools>()) {}

CToolTipCtrl::~CToolTipCtrl()
{
    if (auto* pFilter = dynamic_cast<CToolTipFilter*>(m_pTools->pFilter.data()))
        pFilter->m_pOwner = nullptr;
    // With the flag off, Apply writes empty tips, so widgets that outlive the control do not keep
    // its texts.
    m_bActive = false;
    Apply();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (pParentWnd == nullptr || !pParentWnd->IsWindow())
        return FALSE;
    // The visible style is masked out, so a caller's dwStyle cannot show this empty child window.
    if (!CWnd::Create(nullptr, std::string(), WS_CHILD | (dwStyle & ~WS_VISIBLE), RECT{0, 0, 0, 0},
                      pParentWnd, 0))
        return FALSE;
    // The control's widget owns the filter and deletes it, hence the QPointer and no delete here.
    // The widget exists only after the base Create.
    m_pTools->pFilter = new CToolTipFilter(this, GetWidget());
    m_bActive = true;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const std::string& strText, const RECT* pRect,
                           UINT_PTR nIDTool)
{
    if (pWnd == nullptr || !pWnd->IsWindow() || !IsWindow())
        return FALSE;
    STools::STool kTool;
    kTool.pWnd = pWnd;
    kTool.nId = nIDTool;
    kTool.strText = strText;
    kTool.bRect = pRect != nullptr;
    if (pRect != nullptr)
    {
        kTool.rect = *pRect;
        kTool.pWidget = pWnd->GetClientWidget();
        if (kTool.pWidget != nullptr && m_pTools->pFilter != nullptr)
        {
            // One filter serves all the rectangles of a widget, so it sits there once however many
            // tools share it. DelTool leaves it installed.
            kTool.pWidget->removeEventFilter(m_pTools->pFilter);
            kTool.pWidget->installEventFilter(m_pTools->pFilter);
        }
    }
    else
        kTool.pWidget = TipWidgetOf(pWnd);
    // Tested before DelTool, so a failed call leaves an earlier tool with the same key in place.
    if (kTool.pWidget.isNull())
        return FALSE;
    // Adding under a known window and id replaces that tool, which keeps the pair unique in the
    // list.
    DelTool(pWnd, nIDTool);
    m_pTools->vecTools.push_back(kTool);
    Apply();
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    auto& vecTools = m_pTools->vecTools;
    for (auto it = vecTools.begin(); it != vecTools.end(); ++it)
    {
        if (it->pWnd == pWnd && it->nId == nIDTool)
        {
            // Only a whole-window tool has text on the widget to take back; a rectangle tool is
            // gone once it leaves the list.
            if (!it->bRect && !it->pWidget.isNull())
                it->pWidget->setToolTip(QString());
            vecTools.erase(it);
            return;
        }
    }
}

void CToolTipCtrl::UpdateTipText(const std::string& strText, CWnd* pWnd, UINT_PTR nIDTool)
{
    for (auto& rkTool : m_pTools->vecTools)
    {
        if (rkTool.pWnd == pWnd && rkTool.nId == nIDTool)
            rkTool.strText = strText;
    }
    Apply();
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_bActive = bActivate != FALSE;
    Apply();
}

int CToolTipCtrl::GetToolCount() const
{
    return (int)m_pTools->vecTools.size();
}

std::string CToolTipCtrl::GetTipText(CWnd* pWnd, UINT_PTR nIDTool) const
{
    if (!m_bActive)
        return std::string();
    for (const auto& rkTool : m_pTools->vecTools)
    {
        if (rkTool.pWnd == pWnd && rkTool.nId == nIDTool && !rkTool.pWidget.isNull())
            return rkTool.strText;
    }
    return std::string();
}

// Rectangle tools need nothing here, since the filter reads their text and the active flag at each
// event. An empty string removes a widget's tip.
void CToolTipCtrl::Apply()
{
    for (const auto& rkTool : m_pTools->vecTools)
    {
        if (!rkTool.bRect && !rkTool.pWidget.isNull())
            rkTool.pWidget->setToolTip(m_bActive ? ToQString(rkTool.strText) : QString());
    }
}

LRESULT CToolTipCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
    {
        // The tips go with the control.
        m_bActive = false;
        // Has to run before the list is cleared, because it finds the widgets to blank through the
        // list.
        Apply();
        m_pTools->vecTools.clear();
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
