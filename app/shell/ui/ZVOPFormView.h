#pragma once
// The whiteboard operation panel: the right-hand pane in whiteboard mode.
// Step 1 asks the user to drag the four control points onto the board;
// step 2 offers four enhancement templates and the manual enhancement of
// brightness, background, detail and thicker strokes, with Process,
// Compare, Previous and Ok. Reset and Cancel are in both steps. Every action
// is a panel message to the frame; only Next asks the view for the
// quadrangle.

#include "app/shell/ui/CompareButtonCtrl.h"
#include "app/shell/ui/PanelFormView.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"

class CZVOPFormView : public CPanelFormView
{
public:
    CZVOPFormView(IMainFrame& frame, CQRZVAppView& view, CKDLocalization& language);
    ~CZVOPFormView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;

    // ---- IOperationPanel
    void SetBookStyle(int) override {}
    void ApplyRememberedOptions() override;
    BookEnhanceOptions GetBookOptions() const override { return BookEnhanceOptions(); }
    BoardEnhanceOptions GetBoardOptions() const override;
    void OnCancel() override;

    void GetBoardOptions(int* brightness, int* background, int* detail, bool* thicker) const;
    // The controls as they are now, and the values Ok remembered last.
    SBoardOptionControls ReadOptionControls() const;
    const SBoardOptionControls& GetRememberedOptions() const { return m_kRemembered; }
    std::vector<SPanelPicture> GetPictures() const override;

    // ---- Buttons (the handlers of their clicks)
    void OnNext();
    void OnTemplate(int control);
    void OnProcess();
    void OnPrevious();
    void OnReset();
    void OnOk();

protected:
    void LayoutForStep() override;
    void OnPictureClick(POINT point, bool doubleClick) override;
    int GetHeaderId() const override;
    void InstallHandlers() override;

private:
    void WriteOptionControls(const SBoardOptionControls& controls);
    void SetFonts();

    SBoardOptionControls m_kRemembered;
    int m_iThicker = BST_UNCHECKED;

    CProgressCtrl m_kProgress;
    CSliderCtrl m_kDetail;
    CSliderCtrl m_kBackground;
    CSliderCtrl m_kBrightness;
    CCompareButtonCtrl m_kCompare;
};
