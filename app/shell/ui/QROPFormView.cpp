/*
 * Turns clicks on the panel into messages for the frame and keeps the step-2 controls consistent.
 * Each option change takes one path: ReadOptionState copies the controls into a value, a rule
 * function alters it, and WriteOptionState puts it back. m_nStep and m_nStyle are the shared state
 * that layout, pictures and click handling read. OnNext moves to step 2 only with convex points
 * and then processes at once, which opens Compare and Ok. Ok alone stores the option values for a
 * later visit.
 */
#include "app/shell/ui/QROPFormView.h"

#include "app/enhance/MainFrameInterface.h"
#include "app/enhance/PanelControls.h"
#include "app/enhance/QRZVAppView.h"
#include "app/enhance/Quadrangle.h"
#include "app/res/ResourceIds.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/SystemVersion.h"

namespace
{
constexpr int STRENGTH_MIN = 0;
constexpr int STRENGTH_MAX = 10;

// Needs the radio ids to be consecutive and in the order of the styles: BOOK_STYLE_OPEN gives the
// first id, a style one higher gives the next. Callers check IsBookStyle first, since another
// value would name a foreign control.
int RadioOfStyle(int style)
{
    return IDC_STYLE_OPEN_BOOK + style - BOOK_STYLE_OPEN;
}
} // namespace

CQROPFormView::CQROPFormView(IMainFrame& frame, CQRZVAppView& view, CKDLocalization& language)
    : CPanelFormView(IDD_QROP_FORM, "book panel", GetBookPictureIds(), frame, view, language),
      m_kCompare(FrameAsMainWindow())
{
}

CQROPFormView::~CQROPFormView()
{
    // The member controls go with the window, before the panel's parts.
    if (IsWindow())
        DestroyWindow();
}

BOOL CQROPFormView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The scroll bars are window styles, so they must be in place before the window is created.
    cs.style |= WS_VSCROLL | WS_HSCROLL;
    return TRUE;
}

// De-skew and auto resize get no handler here: no other control depends on them, and
// ReadOptionState picks up their check marks when the options are wanted.
void CQROPFormView::InstallHandlers()
{
    SetCommandHandler(IDC_BOOK_NEXT, BN_CLICKED, [this] { OnNext(); });
    SetCommandHandler(IDC_BOOK_PREVIOUS, BN_CLICKED, [this] { OnPrevious(); });
    SetCommandHandler(IDC_BOOK_RESET, BN_CLICKED, [this] { OnReset(); });
    SetCommandHandler(IDC_BOOK_OK, BN_CLICKED, [this] { OnOk(); });
    SetCommandHandler(IDC_BOOK_PROCESS, BN_CLICKED, [this] { OnProcess(); });
    SetCommandHandler(IDC_BOOK_CANCEL, BN_CLICKED, [this] { OnCancel(); });
    SetCommandHandler(IDC_STYLE_OPEN_BOOK, BN_CLICKED, [this] { OnStyleRadio(BOOK_STYLE_OPEN); });
    SetCommandHandler(IDC_STYLE_CLOSED_BOOK, BN_CLICKED,
                      [this] { OnStyleRadio(BOOK_STYLE_CLOSED); });
    SetCommandHandler(IDC_STYLE_FOLD_ONLY, BN_CLICKED,
                      [this] { OnStyleRadio(BOOK_STYLE_FOLD_ONLY); });
    SetCommandHandler(IDC_BOOK_SHADOW_REDUCTION, BN_CLICKED, [this] { OnShadowReduction(); });
    SetCommandHandler(IDC_BOOK_CROP, BN_CLICKED, [this] { OnCrop(); });
}

int CQROPFormView::GetHeaderId() const
{
    return IDC_BOOK_HEADER;
}

void CQROPFormView::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_BOOK_OK, m_kOk);
    DDX_Control(pDX, IDC_BOOK_DESKEW, m_kDeskew);
    DDX_Control(pDX, IDC_BOOK_AUTO_RESIZE, m_kAutoResize);
    DDX_Control(pDX, IDC_BOOK_CROP, m_kCrop);
    DDX_Control(pDX, IDC_BOOK_SHADOW_REDUCTION, m_kShadowReduction);
    DDX_Control(pDX, IDC_BOOK_STRENGTH, m_kStrength);
    DDX_Control(pDX, IDC_BOOK_COMPARE, m_kCompare);
    // The radios give an index from 0; the style counts from 1.
    int index = m_nStyle - BOOK_STYLE_OPEN;
    // When saving, DDX_Radio leaves -1 if no radio is checked; the test below then keeps the old
    // style. Index 2 becomes style 3.
    DDX_Radio(pDX, IDC_STYLE_OPEN_BOOK, index);
    if (pDX->m_bSaveAndValidate && index >= 0)
        m_nStyle = index + BOOK_STYLE_OPEN;
    // The layout also runs with each exchange, so an exchange during step 2 applies the entry
    // rules again and greys Compare and Ok.
    LayoutForStep();
}

void CQROPFormView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    MakeToolTip(&m_kCompare);
    m_iScrollX = 0;
    m_iScrollY = 0;
    // Forgets what an earlier Ok stored. Only the strength is taken from these defaults; the four
    // boxes get their start values explicitly below.
    m_kRemembered = SBookOptionControls();
    // The range comes before the position, because a slider confines its position to the range it
    // has at that moment.
    m_kStrength.SetRange(STRENGTH_MIN, STRENGTH_MAX);
    m_kStrength.SetTicFreq(1);
    m_kStrength.SetPos(m_kRemembered.m_iStrengthPosition);
    m_kShadowReduction.SetCheck(BST_CHECKED);
    m_kDeskew.SetCheck(BST_CHECKED);
    m_kCrop.SetCheck(BST_UNCHECKED);
    m_kAutoResize.SetCheck(BST_UNCHECKED);
    ScaleToTemplate();
    SetFonts();
    // The scaler put every control where the template has it; the step
    // moves its own.
    LayoutForStep();
}

void CQROPFormView::SetFonts()
{
    SetPanelFonts(
        "", {IDC_BOOK_HEADER},
        {IDC_BOOK_STEP1_TITLE, IDC_BOOK_STYLE_TITLE, IDC_BOOK_STEP2_TITLE, IDC_BOOK_STRENGTH_TITLE,
         IDC_BOOK_OPEN_LABEL, IDC_BOOK_CLOSED_LABEL, IDC_BOOK_FOLD_LABEL, IDC_BOOK_SHADOW_LABEL,
         IDC_BOOK_DESKEW_LABEL, IDC_BOOK_CROP_LABEL, IDC_BOOK_AUTO_RESIZE_LABEL},
        {IDC_BOOK_CANCEL, IDC_BOOK_NEXT, IDC_BOOK_PROCESS, IDC_BOOK_COMPARE, IDC_BOOK_RESET,
         IDC_BOOK_PREVIOUS, IDC_BOOK_OK, IDC_BOOK_MODERATE, IDC_BOOK_STRONG});
}

// ---------------------------------------------------------------------------
// The panel as the frame sees it

void CQROPFormView::SetBookStyle(int style)
{
    // The style is stored even if it is no book style; the radios then stay as they are. Unlike
    // OnStyleRadio, this tells the frame nothing, as the call comes from outside the panel.
    m_nStyle = style;
    if (IsBookStyle(style))
        CheckStyleRadio(true);
    // The style picture follows.
    Invalidate();
}

void CQROPFormView::CheckStyleRadio(bool focus)
{
    if (!IsBookStyle(m_nStyle))
        return;
    // Checks the one radio and clears the others between the first and last id.
    CheckRadioButton(IDC_STYLE_OPEN_BOOK, IDC_STYLE_FOLD_ONLY, RadioOfStyle(m_nStyle));
    if (focus)
        GotoDlgCtrl(GetDlgItem(RadioOfStyle(m_nStyle)));
}

// Restores values only. Which controls are enabled is settled by the entry rules when
// LayoutForStep reaches step 2.
void CQROPFormView::ApplyRememberedOptions()
{
    m_kShadowReduction.SetCheck(m_kRemembered.m_iShadowReduction);
    m_kStrength.SetPos(m_kRemembered.m_iStrengthPosition);
    m_kDeskew.SetCheck(m_kRemembered.m_iDeskew);
    m_kCrop.SetCheck(m_kRemembered.m_iCrop);
    m_kAutoResize.SetCheck(m_kRemembered.m_iAutoResize);
}

// Reads the live controls, not the remembered values. The enabled flags are left out, so a greyed
// box still counts by its check mark.
BookEnhanceOptions CQROPFormView::GetBookOptions() const
{
    return BookOptionsFromControls(ReadOptionState().m_kValues);
}

// Any pointer may be null; that option is then skipped.
void CQROPFormView::GetBookOptions(bool* shadowReduction, int* strength, bool* deskew, bool* crop,
                                   bool* autoResize) const
{
    const BookEnhanceOptions options = GetBookOptions();
    if (shadowReduction)
        *shadowReduction = options.m_bShadowReduction;
    if (strength)
        *strength = options.m_nShadowStrength;
    if (deskew)
        *deskew = options.m_bDeskew;
    if (crop)
        *crop = options.m_bCrop;
    if (autoResize)
        *autoResize = options.m_bAutoResize;
}

SBookOptionState CQROPFormView::ReadOptionState() const
{
    SBookOptionState state;
    state.m_kValues.m_iShadowReduction = m_kShadowReduction.GetCheck();
    state.m_kValues.m_iStrengthPosition = m_kStrength.GetPos();
    state.m_kValues.m_iDeskew = m_kDeskew.GetCheck();
    state.m_kValues.m_iCrop = m_kCrop.GetCheck();
    state.m_kValues.m_iAutoResize = m_kAutoResize.GetCheck();
    state.m_bStrengthEnabled = m_kStrength.IsWindowEnabled() != FALSE;
    // One end label stands for both, since WriteOptionState enables or greys the pair together. A
    // missing label counts as disabled.
    const CWnd* moderate = GetDlgItem(IDC_BOOK_MODERATE);
    state.m_bStrengthEndsEnabled = moderate && moderate->IsWindowEnabled() != FALSE;
    state.m_bDeskewEnabled = m_kDeskew.IsWindowEnabled() != FALSE;
    state.m_bCropEnabled = m_kCrop.IsWindowEnabled() != FALSE;
    state.m_bAutoResizeEnabled = m_kAutoResize.IsWindowEnabled() != FALSE;
    return state;
}

// The counterpart of ReadOptionState. Setting a check from code raises no BN_CLICKED, so
// OnShadowReduction and OnCrop can call this without being entered again. The shadow box has no
// enabled flag in the state and is never greyed here.
void CQROPFormView::WriteOptionState(const SBookOptionState& state)
{
    m_kShadowReduction.SetCheck(state.m_kValues.m_iShadowReduction);
    m_kStrength.SetPos(state.m_kValues.m_iStrengthPosition);
    m_kDeskew.SetCheck(state.m_kValues.m_iDeskew);
    m_kCrop.SetCheck(state.m_kValues.m_iCrop);
    m_kAutoResize.SetCheck(state.m_kValues.m_iAutoResize);
    // Each label follows its control.
    for (int id : {IDC_BOOK_STRENGTH, IDC_BOOK_STRENGTH_TITLE})
        EnableDlgItem(id, state.m_bStrengthEnabled);
    for (int id : {IDC_BOOK_MODERATE, IDC_BOOK_STRONG})
        EnableDlgItem(id, state.m_bStrengthEndsEnabled);
    for (int id : {IDC_BOOK_DESKEW, IDC_BOOK_DESKEW_LABEL})
        EnableDlgItem(id, state.m_bDeskewEnabled);
    for (int id : {IDC_BOOK_CROP, IDC_BOOK_CROP_LABEL})
        EnableDlgItem(id, state.m_bCropEnabled);
    for (int id : {IDC_BOOK_AUTO_RESIZE, IDC_BOOK_AUTO_RESIZE_LABEL})
        EnableDlgItem(id, state.m_bAutoResizeEnabled);
}

// ---------------------------------------------------------------------------
// Steps

void CQROPFormView::LayoutForStep()
{
    // The data exchange and the base class may ask for a layout while there is no window to
    // arrange.
    if (!IsWindow())
        return;
    ApplyStepLayout(GetBookStepLayout(m_nStep), IDC_BOOK_RESET, IDC_BOOK_PROCESS, IDC_BOOK_CANCEL);
    if (m_nStep != 2)
    {
        for (int id : {IDC_STYLE_OPEN_BOOK, IDC_STYLE_CLOSED_BOOK, IDC_STYLE_FOLD_ONLY})
            EnableDlgItem(id, TRUE);
        return;
    }
    // Nothing to compare or keep before the first result.
    EnableDlgItem(IDC_BOOK_COMPARE, FALSE);
    EnableDlgItem(IDC_BOOK_OK, FALSE);
    // The entry rules start from what the controls show now and from the chosen style, so m_nStyle
    // must be settled before step 2 is laid out.
    SBookOptionState state = ReadOptionState();
    EnterBookOptions(state, m_nStyle);
    WriteOptionState(state);
}

void CQROPFormView::OnNext()
{
    // The points from before the visit's first edit are kept, unless the
    // visit is to restore those of a cancelled one.
    if (m_rFrame.m_nNextCount == 0 && m_rFrame.m_bRestoreSavedPoints == 0)
        m_rView.SaveBookPoints();
    // Counted even if the points are refused below. The first Next saves at 0 and leaves 1; a
    // second Next after a refusal then does not overwrite the saved points with the reinitialised
    // ones.
    ++m_rFrame.m_nNextCount;
    m_rView.ReadBookPoints(m_nStyle);
    // Both shapes are checked, also in the styles that use only one.
    if (IsQuadConvex(m_rView.m_ptQuad) && IsQuadConvex(m_rView.m_ptFoldBand))
    {
        // The step changes before the message goes out, so whatever the frame asks of the panel
        // meanwhile is answered for step 2.
        m_nStep = 2;
        {
            CWaitCursor wait;
            SendToFrame(WM_PANEL_NEXT);
        }
        m_bPointsReinitialised = 0;
        Invalidate();
        LayoutForStep();
        // Must follow LayoutForStep, which greys Compare and Ok; OnProcess makes the first result
        // with the entry options and enables both.
        OnProcess();
        return;
    }
    // The panel stays in step 1. The points are set up afresh, oriented and then applied for the
    // style, in that order, and the flag records that they are no longer the user's own.
    ShowControlPointMessage();
    m_rView.InitBookPoints();
    m_rView.OrientBookPoints();
    m_rView.ApplyBookPoints(m_nStyle);
    m_bPointsReinitialised = 1;
}

void CQROPFormView::OnProcess()
{
    {
        CWaitCursor wait;
        SendToFrame(WM_PANEL_PROCESS);
    }
    EnableDlgItem(IDC_BOOK_COMPARE, TRUE);
    EnableDlgItem(IDC_BOOK_OK, TRUE);
}

void CQROPFormView::OnPrevious()
{
    // From step 2 back to 1, before the message and the layout, which both belong to the step now
    // shown.
    --m_nStep;
    SendToFrame(WM_PANEL_PREVIOUS);
    LayoutForStep();
    Invalidate();
}

void CQROPFormView::OnReset()
{
    // In step 1 Reset concerns the points alone; the options and buttons of step 2 are left as
    // they are.
    if (m_nStep == 1)
    {
        SendToFrame(WM_PANEL_RESET_POINTS);
        return;
    }
    SBookOptionState state = ReadOptionState();
    ResetBookOptions(state, m_nStyle);
    WriteOptionState(state);
    // The controls already hold the reset values here, should the frame read them. Compare and Ok
    // then wait for the next Process.
    SendToFrame(WM_PANEL_RESET_OPTIONS);
    EnableDlgItem(IDC_BOOK_COMPARE, FALSE);
    EnableDlgItem(IDC_BOOK_OK, FALSE);
    Invalidate();
}

void CQROPFormView::OnOk()
{
    CWaitCursor wait;
    // Stored before the message and the hiding, while the controls still show what the user
    // accepted. Cancel never writes m_kRemembered.
    m_kRemembered = ReadOptionState().m_kValues;
    SendToFrame(WM_PANEL_OK);
    HidePanel();
}

void CQROPFormView::OnCancel()
{
    CWaitCursor wait;
    SBookOptionState state = ReadOptionState();
    CancelBookOptions(state);
    // The full range is restored first so that the position written next is not cut off by a
    // narrower one.
    m_kStrength.SetRange(STRENGTH_MIN, STRENGTH_MAX);
    WriteOptionState(state);
    SendToFrame(WM_PANEL_CANCEL);
    HidePanel();
}

void CQROPFormView::OnStyleRadio(int style)
{
    // A radio can report a click merely by receiving the focus, so clicks are ignored unless the
    // frame has the book panel open.
    if (!m_rFrame.m_bBookPanelOpen)
        return;
    m_nStyle = style;
    SendToFrame(WM_PANEL_BOOK_STYLE, (WPARAM)style);
    Invalidate();
}

void CQROPFormView::OnShadowReduction()
{
    // The box has already toggled when the click arrives, so the state read here holds its new
    // value; the rule adjusts the controls that depend on it.
    SBookOptionState state = ReadOptionState();
    OnBookShadowChanged(state, m_nStyle);
    WriteOptionState(state);
}

void CQROPFormView::OnCrop()
{
    SBookOptionState state = ReadOptionState();
    OnBookCropChanged(state);
    WriteOptionState(state);
    // The auto resize picture follows.
    Invalidate();
}

// ---------------------------------------------------------------------------
// Pictures

void CQROPFormView::OnPaint()
{
    // The radios are offered again whenever step 1 is shown.
    if (m_nStep == 1)
        for (int id : {IDC_STYLE_OPEN_BOOK, IDC_STYLE_CLOSED_BOOK, IDC_STYLE_FOLD_ONLY})
            EnableDlgItem(id, TRUE);
    CPanelFormView::OnPaint();
}

// The pictures depend on the enabled flags as well as on step and style, so a change to any of
// these needs an Invalidate to become visible.
std::vector<SPanelPicture> CQROPFormView::GetPictures() const
{
    SBookPictureState state;
    state.m_iStep = m_nStep;
    state.m_iStyle = m_nStyle;
    state.m_bDeskewEnabled = m_kDeskew.IsWindowEnabled() != FALSE;
    state.m_bCropEnabled = m_kCrop.IsWindowEnabled() != FALSE;
    state.m_bAutoResizeEnabled = m_kAutoResize.IsWindowEnabled() != FALSE;
    return GetBookPictures(state);
}

void CQROPFormView::OnPictureClick(POINT point, bool doubleClick)
{
    // The scroll offset goes along so that a click on a scrolled panel still finds the picture
    // under it.
    const EBookPictureHit hit = HitBookPicture(m_nStep, point, GetPanelScroll().y);
    if (m_nStep == 1)
    {
        // 0 serves as "no style hit", as the styles count from 1.
        int style = 0;
        if (hit == EBookPictureHit::StyleOpen)
            style = BOOK_STYLE_OPEN;
        else if (hit == EBookPictureHit::StyleClosed)
            style = BOOK_STYLE_CLOSED;
        else if (hit == EBookPictureHit::StyleFold)
            style = BOOK_STYLE_FOLD_ONLY;
        if (style != 0)
        {
            m_nStyle = style;
            SendToFrame(WM_PANEL_BOOK_STYLE, (WPARAM)style);
            // The first click of a double click has already caused the repaint.
            if (!doubleClick)
                Invalidate();
        }
        // Whatever was clicked, the radios show the style.
        CheckStyleRadio(true);
        return;
    }
    SBookOptionState state = ReadOptionState();
    // False means the click changes nothing, so the controls are not rewritten.
    if (!ClickBookOption(state, m_nStyle, hit))
        return;
    WriteOptionState(state);
    if (hit == EBookPictureHit::Crop)
        Invalidate();
}
