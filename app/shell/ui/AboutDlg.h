#pragma once
// The About box: a borderless modal dialog painted with the mode's picture
// (bitmap 172 for the whiteboard mode, 180 for the book mode) and one block
// of text whose place, font, colour and wording come from the language
// text "IDS_ABOUT_FULL1" (a text-item descriptor in double quotes, see
// TextItem.h); "%ProductBuild" in it shows the product's build. Any key,
// Alt combinations included, and either mouse button close it.
//
// A short, empty or malformed descriptor shows what could be read; a
// missing picture leaves the box at its template size with the text still
// drawn.

#include "app/shell/ui/SkinDialog.h"
#include "localization/UIBase.h"

#include <string>

class CKDLocalization;
class CMainFrameCore;

class CAboutDlg : public CSkinDialog, public CUIBase
{
public:
    static constexpr const char* DESCRIPTOR_KEY = "IDS_ABOUT_FULL1";
    static constexpr const char* BUILD_PLACEHOLDER = "%ProductBuild";

    CAboutDlg(CKDLocalization* table, CWnd* parent, bool whiteboard,
              const std::string& productBuild);
    ~CAboutDlg() override;

    // The box's texts are set once, when it is built.
    void OnChangeLanguage() override {}

    // The descriptor inside its double quotes: the first and last
    // character go only when both are quotes and there are two at least;
    // any other text is taken as it stands.
    static std::string Unquote(const std::string& text);

    CTextItem* GetTextItem() const { return m_pItem; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;

private:
    CKDLocalization* m_pTable;
    CTextItem* m_pItem;
};

// The frame's About command: the box of the frame's mode over the frame
// window, with the build read from the machine settings (the file beside
// the program unless another is named), while the frame's About flag is
// set.
void RunAboutBox(CMainFrameCore& frame, CWnd* frameWindow, CKDLocalization* table,
                 const std::string& machineSettings = std::string());
