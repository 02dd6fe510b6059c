#pragma once
// CToolTipCtrl: tips for the windows of a parent. A tool is a window (its
// tip shows over all of it) or a rectangle of the parent's client area with
// an id; tips show while the control is active (Activate), as Qt shows tool
// tips: the mouse resting over the tool. Qt watches the mouse itself, so
// RelayEvent has nothing to do and takes any message record. The control is
// a hidden child window of its parent and goes with it; destroying it
// removes its tips. A tool window that goes first simply loses its tip.

#include "platform/ui/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CToolTipFilter;

class CToolTipCtrl : public CWnd
{
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // A window as the tool (pRect null and nIDTool 0), or a rectangle of the
    // given window's client area under nIDTool. FALSE without the window.
    BOOL AddTool(CWnd* pWnd, const std::string& strText, const RECT* pRect = nullptr,
                 UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(const std::string& strText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void Activate(BOOL bActivate);
    bool IsActive() const { return m_bActive; }
    int GetToolCount() const;
    // The text the tool shows now (empty when inactive or unknown).
    std::string GetTipText(CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    template <class TMessage> void RelayEvent(TMessage*) {}

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CToolTipFilter;
    struct STools;

    void Apply();

    std::unique_ptr<STools> m_pTools;
    bool m_bActive = true;
};
