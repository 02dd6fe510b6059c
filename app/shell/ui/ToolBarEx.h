#pragma once
// The main frame's toolbar: a CToolBar with a record per button (its label
// among them), text modes (labels under the icons, selective labels to the
// right, none) and icon modes (16 by 15, 24 by 24 or a custom size). An
// icon mode rebuilds the toolbar's own bitmap at the mode's size with the
// four standard colours remapped to the button colours; the image lists the
// frame attaches are what the buttons show, the rebuilt bitmap sets the
// size they show at. A system colour change re-reads the colours and
// rebuilds it again in the same mode.

#include "app/shell/ToolBarRules.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ToolBar.h"

#include <cstdint>
#include <string>
#include <vector>

// The record of one button: what the toolbar control keeps for it, its
// label and a flag.
struct TOOLBAR_BUTTON_INFO
{
    int iBitmap = -1;
    UINT idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    uintptr_t dwData = 0;
    intptr_t iString = -1;
    std::string strLabel;
    bool bFlag = false;
};

class CToolBarEx : public CToolBar
{
public:
    CToolBarEx();
    ~CToolBarEx() override;

    // Builds the records from the toolbar's buttons (extra adds empty ones);
    // button 11 is labelled with the text after the last line break of its
    // command's string. Then text mode 2 and icon mode 0.
    void SetButtonInfo(int extra = 0);
    int GetButtonInfoCount() const { return (int)m_kButtonInfo.size(); }
    const TOOLBAR_BUTTON_INFO* GetButtonInfo(int index) const;
    // A new label for a button (the language changed); shown as the text
    // mode says.
    void SetButtonLabel(int index, const std::string& label);

    void SetTextOptions(int mode, BOOL recalc = TRUE);
    void SetIconOptions(int mode, BOOL recalc = TRUE);
    void SetCustomIconSize(int width, int height);
    int GetTextMode() const { return m_iTextMode; }
    int GetIconMode() const { return m_iIconMode; }

    // Whether a command shows its label in the selective mode: every one.
    virtual BOOL HasButtonText(UINT command);

    // The toolbar's bitmap rebuilt at the icon mode's size.
    const CBitmap& GetScaledBitmap() const { return m_kScaledBitmap; }
    const SToolBarColors& GetColors() const { return m_kColors; }

    // The system colours changed.
    void OnSysColorChange();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyTextMode();
    void ApplyIconMode();
    void Recalc();
    bool LoadScaledBitmap();
    void ReadColors();

    std::vector<TOOLBAR_BUTTON_INFO> m_kButtonInfo;
    int m_iButtonsWhenBuilt = 0;
    int m_iTextMode = TEXT_MODE_UNDER;
    int m_iIconMode = -1;
    SIZE m_kCustomSize = {0, 0};
    SToolBarColors m_kColors;
    CBitmap m_kScaledBitmap;
};
