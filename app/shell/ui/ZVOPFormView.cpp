/*
 * Runs a two-step panel in which a button handler changes the step or the option controls and
 * sends the frame a message. The sliders and the check box hold the live options, and
 * GetBoardOptions converts them afresh at each call. m_kRemembered is a separate copy, taken on Ok
 * and written back by ApplyRememberedOptions. Controls are therefore set before the message goes
 * out, so that a frame asking for the options while handling it gets the new values.
 */
#include "app/shell/ui/ZVOPFormView.h"

#include "app/enhance/MainFrameInterface.h"
#include "app/enhance/PanelControls.h"
#include "app/enhance/QRZVAppView.h"
#include "app/enhance/Quadrangle.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/SystemVersion.h"

namespace
{
// Symmetric about 0, the neutral position that OnInitialUpdate sets; each slider has eleven
// positions.
constexpr int SLIDER_MIN = -5;
constexpr int SLIDER_MAX = 5;
} // namespace

CZVOPFormView::CZVOPFormView(IMainFrame& frame, CQRZVAppView& view, CKDLocalization& language)
    : CPanelFormView(IDD_ZVOP_FORM, "whiteboard panel", GetBoardPictureIds(), frame, view,
                     language),
      m_kCompare(FrameAsMainWindow())
{
}

CZVOPFormView::~CZVOPFormView()
{
    // The member controls go with the window, before the panel's parts.
    if (IsWindow())
        DestroyWindow();
}

BOOL CZVOPFormView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_VSCROLL;
    return TRUE;
}

void CZVOPFormView::InstallHandlers()
{
    SetCommandHandler(IDC_BOARD_NEXT, BN_CLICKED, [this] { OnNext(); });
    SetCommandHandler(IDC_BOARD_OK, BN_CLICKED, [this] { OnOk(); });
    SetCommandHandler(IDC_BOARD_PREVIOUS, BN_CLICKED, [this] { OnPrevious(); });
    SetCommandHandler(IDC_BOARD_RESET, BN_CLICKED, [this] { OnReset(); });
    SetCommandHandler(IDC_BOARD_PROCESS, BN_CLICKED, [this] { OnProcess(); });
    SetCommandHandler(IDC_BOARD_CANCEL, BN_CLICKED, [this] { OnCancel(); });
    for (int i = 0; i < BOARD_TEMPLATE_COUNT; ++i)
    {
        // Captured by value, so each handler keeps its own id after the loop has moved on, and one
        // OnTemplate serves all the templates.
        const int control = GetBoardTemplates()[i].m_iControl;
        SetCommandHandler((UINT)control, BN_CLICKED, [this, control] { OnTemplate(control); });
    }
}

int CZVOPFormView::GetHeaderId() const
{
    return IDC_BOARD_HEADER;
}

void CZVOPFormView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_BOARD_PROGRESS, m_kProgress);
    DDX_Control(pDX, IDC_BOARD_DETAIL, m_kDetail);
    DDX_Control(pDX, IDC_BOARD_BACKGROUND, m_kBackground);
    DDX_Control(pDX, IDC_BOARD_BRIGHTNESS, m_kBrightness);
    DDX_Control(pDX, IDC_BOARD_COMPARE, m_kCompare);
    DDX_Check(pDX, IDC_BOARD_THICKER, m_iThicker);
}

void CZVOPFormView::OnInitialUpdate()
{
    // Comes first because the slider members need their windows, bound in DoDataExchange, before a
    // range or position can be set.
    CFormView::OnInitialUpdate();
    MakeToolTip(&m_kCompare);
    m_iScrollX = 0;
    m_iScrollY = 0;
    // Values remembered from an earlier Ok are dropped here, so ApplyRememberedOptions gives the
    // defaults until the next Ok.
    m_kRemembered = SBoardOptionControls();
    for (CSliderCtrl* slider : {&m_kBrightness, &m_kBackground, &m_kDetail})
    {
        slider->SetRange(SLIDER_MIN, SLIDER_MAX);
        slider->SetTicFreq(1);
        slider->SetPos(0);
    }
    CheckDlgButton(IDC_BOARD_THICKER, BST_UNCHECKED);
    ScaleToTemplate();
    SetFonts();
    // The scaler put every control where the template has it; the step
    // moves its own.
    LayoutForStep();
}

void CZVOPFormView::SetFonts()
{
    SetPanelFonts("Verdana", {IDC_BOARD_HEADER},
                  {IDC_BOARD_TEMPLATES_TITLE, IDC_BOARD_MANUAL_TITLE, IDC_BOARD_BRIGHTNESS_LABEL,
                   IDC_BOARD_BACKGROUND_LABEL, IDC_BOARD_DETAIL_LABEL, IDC_BOARD_THICKER_LABEL},
                  {IDC_BOARD_STEP1_TITLE, IDC_BOARD_STEP1_TEXT, IDC_TEMPLATE_DETAILED,
                   IDC_TEMPLATE_CLARIFICATION, IDC_TEMPLATE_BRIGHTENING, IDC_TEMPLATE_DARKENING,
                   IDC_BOARD_DARK, IDC_BOARD_BRIGHT, IDC_BOARD_CLEAR_LESS, IDC_BOARD_CLEAR_MORE,
                   IDC_BOARD_SHOW_LESS, IDC_BOARD_SHOW_MORE, IDC_BOARD_NEXT, IDC_BOARD_RESET,
                   IDC_BOARD_CANCEL, IDC_BOARD_COMPARE, IDC_BOARD_PREVIOUS, IDC_BOARD_OK,
                   IDC_BOARD_PROCESS});
}

// ---------------------------------------------------------------------------
// The panel as the frame sees it

SBoardOptionControls CZVOPFormView::ReadOptionControls() const
{
    SBoardOptionControls controls;
    controls.m_iBrightnessPosition = m_kBrightness.GetPos();
    controls.m_iBackgroundPosition = m_kBackground.GetPos();
    controls.m_iDetailPosition = m_kDetail.GetPos();
    controls.m_iThicker = (int)IsDlgButtonChecked(IDC_BOARD_THICKER);
    return controls;
}

void CZVOPFormView::WriteOptionControls(const SBoardOptionControls& controls)
{
    m_kBrightness.SetPos(controls.m_iBrightnessPosition);
    m_kBackground.SetPos(controls.m_iBackgroundPosition);
    m_kDetail.SetPos(controls.m_iDetailPosition);
    CheckDlgButton(IDC_BOARD_THICKER, (UINT)controls.m_iThicker);
}

void CZVOPFormView::ApplyRememberedOptions()
{
    WriteOptionControls(m_kRemembered);
}

BoardEnhanceOptions CZVOPFormView::GetBoardOptions() const
{
    return BoardOptionsFromControls(ReadOptionControls());
}

// Any of the pointers may be null when the caller doesn't need that value. The options are read
// once, so the values handed out belong together.
void CZVOPFormView::GetBoardOptions(int* brightness, int* background, int* detail,
                                    bool* thicker) const
{
    const BoardEnhanceOptions options = GetBoardOptions();
    if (brightness)
        *brightness = options.m_nBrightness;
    if (background)
        *background = options.m_nBackground;
    if (detail)
        *detail = options.m_nDetail;
    if (thicker)
        *thicker = options.m_bThickerStrokes;
}

// ---------------------------------------------------------------------------
// Steps

void CZVOPFormView::LayoutForStep()
{
    // The layout works on child controls, which need the window; OnInitialUpdate calls this again
    // once they exist.
    if (!IsWindow())
        return;
    ApplyStepLayout(GetBoardStepLayout(m_nStep), IDC_BOARD_RESET, IDC_BOARD_PROCESS,
                    IDC_BOARD_CANCEL);
    if (m_nStep == 2)
    {
        // Nothing to compare or keep before the first result.
        EnableDlgItem(IDC_BOARD_OK, FALSE);
        EnableDlgItem(IDC_BOARD_COMPARE, FALSE);
    }
}

void CZVOPFormView::OnNext()
{
    // Saves the points on the first Next only, and not when saved points are being restored. With
    // the count at 1 or more, the points saved earlier stand.
    if (m_rFrame.m_nNextCount == 0 && m_rFrame.m_bRestoreSavedPoints == 0)
        m_rView.SaveBoardPoints();
    // Counted before the convexity test, so a Next that is turned down below counts as well.
    ++m_rFrame.m_nNextCount;
    m_rView.ReadBoardQuad();
    // The corners (0,0), (100,0), (30,30), (0,100) fail, for example: the third lies inside the
    // triangle of the others, so the quadrangle is not convex.
    if (IsQuadConvex(m_rView.m_ptQuad))
    {
        // The masked board is shown; nothing is enhanced before a template
        // or Process.
        m_nStep = 2;
        {
            // The inner braces end the wait cursor as soon as SendToFrame returns, before the
            // panel is laid out for step 2.
            CWaitCursor wait;
            SendToFrame(WM_PANEL_NEXT);
        }
        m_bPointsReinitialised = 0;
        LayoutForStep();
        Invalidate();
        return;
    }
    // The step stays as it was. The default quadrangle is set first and then applied, so the user
    // can start again from usable points.
    ShowControlPointMessage();
    m_rView.SetDefaultBoardQuad();
    m_rView.ApplyBoardQuad();
    m_bPointsReinitialised = 1;
}

void CZVOPFormView::OnTemplate(int control)
{
    const SBoardTemplate* preset = FindBoardTemplate(control);
    if (!preset)
        return;
    CWaitCursor wait;
    // Written before the message, so the preset's values are already in the controls when the
    // frame is told. An id without a template has returned above and changes nothing.
    WriteOptionControls(preset->m_kControls);
    EnableDlgItem(IDC_BOARD_OK, TRUE);
    EnableDlgItem(IDC_BOARD_COMPARE, TRUE);
    SendToFrame(WM_PANEL_TEMPLATE);
}

void CZVOPFormView::OnProcess()
{
    CWaitCursor wait;
    // Unlike a template, Process leaves the controls alone and uses the positions the user has
    // set.
    EnableDlgItem(IDC_BOARD_OK, TRUE);
    EnableDlgItem(IDC_BOARD_COMPARE, TRUE);
    SendToFrame(WM_PANEL_PROCESS);
}

void CZVOPFormView::OnPrevious()
{
    // Expects step 2 and makes it 1. The number changes first because the layout and the picture
    // are both chosen by it.
    --m_nStep;
    SendToFrame(WM_PANEL_PREVIOUS);
    LayoutForStep();
    Invalidate();
}

void CZVOPFormView::OnReset()
{
    CWaitCursor wait;
    // In step 1 only the control points are reset; the option controls keep their values.
    if (m_nStep == 1)
    {
        SendToFrame(WM_PANEL_RESET_POINTS);
        return;
    }
    // Only the live controls return to their defaults; m_kRemembered still holds the values of the
    // last Ok. Ok and Compare are disabled below until a template or Process is used again.
    WriteOptionControls(SBoardOptionControls());
    SendToFrame(WM_PANEL_RESET_OPTIONS);
    EnableDlgItem(IDC_BOARD_COMPARE, FALSE);
    EnableDlgItem(IDC_BOARD_OK, FALSE);
}

void CZVOPFormView::OnOk()
{
    CWaitCursor wait;
    // Taken before the message and before the panel is hidden, so these are the values the user
    // accepted. OnCancel has no such line, which is how the earlier values survive it.
    m_kRemembered = ReadOptionControls();
    SendToFrame(WM_PANEL_OK);
    HidePanel();
}

void CZVOPFormView::OnCancel()
{
    CWaitCursor wait;
    // The controls keep their places until the next opening sets them from
    // the remembered values.
    SendToFrame(WM_PANEL_CANCEL);
    HidePanel();
}

// ---------------------------------------------------------------------------
// Pictures

std::vector<SPanelPicture> CZVOPFormView::GetPictures() const
{
    // Depends on the current step, which is why the handlers that change the step also call
    // Invalidate.
    return {GetBoardPicture(m_nStep)};
}

void CZVOPFormView::OnPictureClick(POINT point, bool)
{
    // The scroll offset is passed along because the picture moves with the panel's contents while
    // the click is given as a point in the window.
    if (!HitBoardThickerPicture(m_nStep, point, GetPanelScroll().y))
        return;
    CWnd* thicker = GetDlgItem(IDC_BOARD_THICKER);
    // The picture stands in for the check box, so it does nothing while the box is disabled.
    if (!thicker || !thicker->IsWindowEnabled())
        return;
    // Only the box changes and no message goes to the frame, so the new state counts from the next
    // time the options are read.
    CheckDlgButton(IDC_BOARD_THICKER, IsDlgButtonChecked(IDC_BOARD_THICKER) == BST_CHECKED
                                          ? BST_UNCHECKED
                                          : BST_CHECKED);
}
