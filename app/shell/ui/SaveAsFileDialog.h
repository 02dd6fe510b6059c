#pragma once
// The save-as dialog of the document (SAVEASFILE): the file dialog with an
// area below its own controls (template 183) that shows the JPEG quality
// and opens the JPEG-quality dialog. Choosing another type in the type list
// puts its extension on the name in the name box and offers the quality
// only for JPEG. The caller sets m_nJpegQuality before DoModal and reads it
// back afterwards, whatever the answer.

#include "app/shell/ui/DialogTexts.h"
#include "engine/core/PictureProbe.h"
#include "localization/UIBase.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Font.h"

#include <string>

// The quality text: format is used only when it holds exactly one integer
// conversion (%d, %i or %u with flags and a width of at most two digits;
// "%%" is a '%'); otherwise the label, a blank and the number.
std::string FormatJpegQualityText(const std::string& format, const std::string& label, int quality);

// The name with its extension (from the last '.' of its last part) replaced
// by ext, which starts with a '.'; a name without one gets ext appended.
std::string ReplaceExtension(const std::string& name, const std::string& ext);

class SAVEASFILE : public CFileDialog, public CUIBase
{
public:
    // The types of the save filter, by filter index: the picture kinds.
    enum
    {
        TYPE_JPEG = PICTURE_JPEG,
        TYPE_BMP = PICTURE_BMP,
        TYPE_GIF = PICTURE_GIF,
    };

    SAVEASFILE(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
               const char* filter, CWnd* parent, const SDialogTexts& texts);
    ~SAVEASFILE() override;

    // Texts are taken once, when the area initialises.
    void OnChangeLanguage() override {}

    // The area's window while the dialog runs (tests look at it).
    CDialog& GetArea() { return m_kArea; }
    // Button 5000: the JPEG-quality dialog with the current quality.
    void OnQualityButton();

    int m_nJpegQuality = 0;

protected:
    BOOL OnInitDialog() override;
    void OnTypeChange() override;
    void OnDestroy() override;

private:
    void ShowQuality();
    void EnableQuality(bool enable);
    static const char* ExtensionOf(DWORD filterIndex);

    SDialogTexts m_kTexts;
    CDialog m_kArea;
    CFont m_kFont;
    bool m_bListening = false;
};
