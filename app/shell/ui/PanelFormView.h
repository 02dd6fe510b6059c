#pragma once
// What the book and whiteboard panels share: a form on the mode's template
// in the splitter's right pane that sends its messages to the frame, paints
// its pictures under its controls, keeps its own scroll position, shows the
// compare button's tooltip, takes its texts from the language table and
// serves the view's progress calls. Each panel adds its steps, buttons and
// pictures.
//
// Creation fails, with the reason logged and a message to the user, when the
// template or one of the panel's pictures is missing.

#include "app/enhance/CompareButton.h"
#include "app/enhance/PanelLayout.h"
#include "app/enhance/ViewHost.h"
#include "app/shell/FrameWindows.h"
#include "app/shell/ui/DialogFontScaler.h"
#include "localization/UIBase.h"
#include "platform/gdi/Brush.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Font.h"
#include "platform/ui/FormView.h"
#include "platform/ui/ToolTipCtrl.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CKDLocalization;
class CQRZVAppView;
class IMainFrame;

class CPanelFormView : public CFormView,
                       public IOperationPanel,
                       public IProgressTarget,
                       public CUIBase
{
public:
    // The panels' face and the colour of their headers.
    static constexpr COLORREF PANEL_COLOR = 0xF3F3F3;
    static constexpr COLORREF HEADER_TEXT_COLOR = RGB(72, 87, 144);
    // Fonts and layouts are made for this resolution, whatever the display.
    static constexpr double PANEL_DPI = 96.0;

    ~CPanelFormView() override;

    // The window from the template, after the pictures: FALSE, logged and
    // told to the user, when either is missing.
    BOOL Create(CWnd* pParentWnd, const RECT& rect, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE) override;
    BOOL Create(CWnd* parent, UINT id, const RECT& rect) { return Create(parent, rect, id); }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- IOperationPanel, the parts both panels share
    bool ArePointsReinitialised() const override { return m_bPointsReinitialised != 0; }
    int GetStep() const override { return m_nStep; }
    void ShowControl(int id, bool show) override;
    void EnableControl(int id, bool enable) override;
    void EnableWindow(BOOL enable) override;

    // ---- IProgressTarget
    void SetProgressRange(int control, int lower, int upper) override;
    void SetProgressPos(int control, int position) override;
    void SetProgressText(int control, const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // ---- CUIBase: every control the template gives a key gets its text,
    // but only when the language file was read at start.
    void OnChangeLanguage() override;

    // The panel's own scroll position, which its pictures and click regions
    // follow.
    POINT GetPanelScroll() const { return POINT{m_iScrollX, m_iScrollY}; }
    CToolTipCtrl* GetToolTip() const { return m_pToolTip.get(); }
    const CDialogFontScaler& GetFontScaler() const { return m_kScaler; }
    // The pictures painted now, in order.
    virtual std::vector<SPanelPicture> GetPictures() const = 0;

protected:
    CPanelFormView(UINT templateId, const char* panelName, std::span<const UINT> pictureIds,
                   IMainFrame& frame, CQRZVAppView& view, CKDLocalization& language);

    // A panel message to the frame, handled before this returns.
    LRESULT SendToFrame(UINT message, WPARAM wParam = 0);
    // The frame hides the column; the panel goes back to step 1.
    void HidePanel();
    virtual void LayoutForStep() = 0;
    // Shows and hides the step's controls and moves Reset (with the size of
    // process) and Cancel to their places.
    void ApplyStepLayout(const SPanelStepLayout& layout, int reset, int process, int cancel);
    // The message box of refused control points.
    void ShowControlPointMessage();

    // Parts of the initial update.
    void MakeToolTip(CWnd* compare);
    // The font scaler re-lays the controls from the template at 96 dots per
    // inch; the form keeps its pane's size and scrolls the template's.
    void ScaleToTemplate();
    // A font at a point size of the display's vertical resolution.
    static void MakeFont(CFont& font, int points, int weight, const char* face);
    void SetFontOf(std::initializer_list<int> ids, CFont& font);
    // The panels' font rule: the header in 10-point bold of its face, the
    // labels bold (9-point MS UI Gothic on the old system, else 8-point),
    // and in Japanese the buttons and small texts in a face that has the
    // characters.
    void SetPanelFonts(const char* headerFace, std::initializer_list<int> header,
                       std::initializer_list<int> labels, std::initializer_list<int> japanese);
    bool IsJapanese() const;
    // The text of a key, or the fallback when the table has none.
    std::string Text(const char* key, const char* fallback) const;

    // The compare button's messages go to the frame as the main window's.
    CCompareButton::MainWindowQuery FrameAsMainWindow();

    // Handlers.
    void OnPaint() override;
    CBrush* OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDown(UINT nFlags, POINT point) override;
    void OnLButtonDblClk(UINT nFlags, POINT point) override;
    // A click on the pictures (a double click counts as one).
    virtual void OnPictureClick(POINT point, bool doubleClick) = 0;
    // The id of the header, drawn in the header colour.
    virtual int GetHeaderId() const = 0;
    // Command handlers set once the window exists.
    virtual void InstallHandlers() = 0;

    IMainFrame& m_rFrame;
    CQRZVAppView& m_rView;
    CKDLocalization& m_rLanguage;

    int m_nStep = 1;
    int m_bPointsReinitialised = 0;
    int m_iScrollX = 0;
    int m_iScrollY = 0;

    CFont m_kHeaderFont;
    CFont m_kLabelFont;
    CFont m_kJapaneseFont;

private:
    // The frame as the compare button's main window.
    class CFrameTarget : public IMessageTarget
    {
    public:
        explicit CFrameTarget(IMainFrame& frame) : m_rFrame(frame) {}
        LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        IMainFrame& m_rFrame;
    };

    bool LoadPictures();
    void ScrollOwnBar(int bar, UINT code);

    UINT m_uTemplateId;
    const char* m_pcPanelName;
    std::span<const UINT> m_kPictureIds;
    std::map<UINT, std::unique_ptr<CBitmap>> m_kPictures;
    CBrush m_kPanelBrush;
    CBrush m_kHollowBrush;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    CWnd* m_pToolTipTool = nullptr;
    CDialogFontScaler m_kScaler;
    std::vector<std::unique_ptr<CWaitCursor>> m_kWaitCursors;
    CFrameTarget m_kFrameTarget;
};
