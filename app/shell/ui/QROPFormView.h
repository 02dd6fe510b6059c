#pragma once
// The book operation panel: the right-hand pane in book mode. Step 1 shows
// the book style over the control points that the user drags in the display
// window; step 2 offers shadow reduction with its strength, de-skew, crop
// and auto resize, with Process, Compare, Previous and Ok. Reset and Cancel
// are in both steps. It never touches a picture: every action is a panel
// message to the frame, and only Next asks the view for the points.

#include "app/enhance/BookOptionRules.h"
#include "app/shell/ui/CompareButtonCtrl.h"
#include "app/shell/ui/PanelFormView.h"
#include "platform/ui/Button.h"
#include "platform/ui/SliderCtrl.h"

class CQROPFormView : public CPanelFormView
{
public:
    CQROPFormView(IMainFrame& frame, CQRZVAppView& view, CKDLocalization& language);
    ~CQROPFormView() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;

    // ---- IOperationPanel
    void SetBookStyle(int style) override;
    void ApplyRememberedOptions() override;
    BookEnhanceOptions GetBookOptions() const override;
    BoardEnhanceOptions GetBoardOptions() const override { return BoardEnhanceOptions(); }
    void OnCancel() override;

    void GetBookOptions(bool* shadowReduction, int* strength, bool* deskew, bool* crop,
                        bool* autoResize) const;
    int GetBookStyle() const { return m_nStyle; }
    // The values Ok remembered last.
    const SBookOptionControls& GetRememberedOptions() const { return m_kRemembered; }
    // The step-2 controls as the rules see them.
    SBookOptionState ReadOptionState() const;
    std::vector<SPanelPicture> GetPictures() const override;

    // ---- Buttons and boxes (the handlers of their clicks)
    void OnNext();
    void OnProcess();
    void OnPrevious();
    void OnReset();
    void OnOk();
    void OnStyleRadio(int style);
    void OnShadowReduction();
    void OnCrop();

protected:
    void LayoutForStep() override;
    void OnPaint() override;
    void OnPictureClick(POINT point, bool doubleClick) override;
    int GetHeaderId() const override;
    void InstallHandlers() override;

private:
    void WriteOptionState(const SBookOptionState& state);
    void SetFonts();
    void CheckStyleRadio(bool focus);

    int m_nStyle = BOOK_STYLE_OPEN;
    SBookOptionControls m_kRemembered;

    CButton m_kOk;
    CButton m_kDeskew;
    CButton m_kAutoResize;
    CButton m_kCrop;
    CButton m_kShadowReduction;
    CSliderCtrl m_kStrength;
    CCompareButtonCtrl m_kCompare;
};
