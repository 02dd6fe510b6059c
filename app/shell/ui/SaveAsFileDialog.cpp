/*
 * Adds a JPEG quality area to the file dialog and keeps it in step with the chosen type. The
 * constructor reserves the area's height, OnInitDialog creates the controls in it, and from then
 * on type changes and the quality button drive the updates. The filter index in m_ofn decides both
 * the extension and whether the quality controls are enabled, while m_nJpegQuality holds the
 * number shown and edited. m_bListening records whether the dialog is registered with the language
 * table, so that it is taken off once, by OnDestroy or else by the destructor.
 */
#include "app/shell/ui/SaveAsFileDialog.h"

#include "app/res/ResourceIds.h"
#include "app/shell/ui/JapaneseControlFont.h"
#include "app/shell/ui/JpegQualityDlg.h"
#include "engine/core/PictureTypes.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ResourceModule.h"
#include "platform/win/PathParts.h"

#include <cstdio>

namespace
{
// The area's height in pixels: its template's height in the base units of
// its font.
int AreaHeight()
{
    HINSTANCE module = AfxFindResourceHandle(IDD_SAVEASFILE_AREA, RT_DIALOG);
    const SDialogTemplate* dlg = FindDialogTemplate(module, IDD_SAVEASFILE_AREA);
    if (!dlg)
        return 0;
    // This font serves only to measure: the template's height is in dialog units, whose pixel size
    // depends on the font.
    CFont font;
    CreateTemplateFont(font, *dlg, UI_LOGPIXELS);
    const SIZE units = MeasureDialogBaseUnits(&font);
    return DialogUnitsToPixelsY(dlg->cy, units.cy);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Copies format piece by piece and falls back to the label when anything in it does not fit. With
// quality 75, "Q: %d%%" gives "Q: 75%", while "%s", "%123d", a '%' at the end or two numbers give
// label + " 75".
std::string FormatJpegQualityText(const std::string& format, const std::string& label, int quality)
{
    std::string out;
    int conversions = 0;
    bool valid = true;
    for (size_t i = 0; i < format.size() && valid; ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        size_t at = i + 1;
        if (at < format.size() && format[at] == '%')
        {
            out += '%';
            // The loop's own ++i then steps past the second '%'.
            i = at;
            continue;
        }
        // Flags, a width of at most two digits, then the conversion.
        std::string spec = "%";
        while (at < format.size() && std::string("-+ 0#").find(format[at]) != std::string::npos)
            spec += format[at++];
        int digits = 0;
        // Reads up to three digits so that a third one is noticed and refused below; a width of 99
        // at most keeps the number within the buffer.
        while (at < format.size() && IsDigit(format[at]) && digits < 3)
        {
            spec += format[at++];
            ++digits;
        }
        if (digits > 2 || at >= format.size() ||
            (format[at] != 'd' && format[at] != 'i' && format[at] != 'u'))
        {
            valid = false;
            break;
        }
        // %i and %u become %d too, as the argument is an int.
        spec += 'd';
        char buffer[128];
        snprintf(buffer, sizeof(buffer), spec.c_str(), quality);
        out += buffer;
        ++conversions;
        i = at;
    }
    if (valid && conversions == 1)
        return out;
    const std::string number = std::to_string(quality);
    return label.empty() ? number : label + " " + number;
}

// "photo.bmp" with ".jpg" keeps 9 - 4 = 5 characters and gives "photo.jpg".
std::string ReplaceExtension(const std::string& name, const std::string& ext)
{
    return name.substr(0, name.size() - Platform::ExtensionOf(name).size()) + ext;
}

SAVEASFILE::SAVEASFILE(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                       DWORD flags, const char* filter, CWnd* parent, const SDialogTexts& texts)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags | OFN_ENABLETEMPLATE, filter, parent),
      m_kTexts(texts)
{
    // The height is set before the dialog's window exists; it is 0 when the template is not found.
    SetChildAreaHeight(AreaHeight());
}

SAVEASFILE::~SAVEASFILE()
{
    // Still true only if OnDestroy has not run since the dialog registered; the table must not
    // keep a pointer to a destroyed object.
    if (m_bListening && m_kTexts.m_pTable)
        m_kTexts.m_pTable->RemoveListener(this);
}

// The result can be null, which the callers check; they pass ext + 1 to SetDefaultExtension to
// leave out the dot.
const char* SAVEASFILE::ExtensionOf(DWORD filterIndex)
{
    // The save filter lists the kinds in their order.
    return PictureExtensionOf((int)filterIndex);
}

BOOL SAVEASFILE::OnInitDialog()
{
    // After a failure here m_bListening stays false, and ShowQuality and EnableQuality do nothing
    // because the area has no window.
    CWnd* host = GetChildArea();
    if (!host || !m_kArea.Create(IDD_SAVEASFILE_AREA, host))
        return TRUE; // the dialog still saves, without its quality area
    m_kArea.SetCommandHandler(IDC_BUTTON_JPEGQLITY, BN_CLICKED, [this]() { OnQualityButton(); });
    EnableQuality(m_ofn.nFilterIndex == TYPE_JPEG);
    // A name typed without an extension takes the chosen type's.
    if (const char* ext = ExtensionOf(m_ofn.nFilterIndex))
        SetDefaultExtension(ext + 1);
    ApplyJapaneseControlFont(&m_kArea, m_kFont, m_kTexts.m_bJapanese,
                             {(int)IDC_STATIC_JPEGQUALITY, (int)IDC_BUTTON_JPEGQLITY});
    if (m_kTexts.m_pTable)
    {
        m_kTexts.m_pTable->AddListener(this);
        m_bListening = true;
        if (const SDialogTemplate* dlg = m_kArea.GetTemplate())
        {
            for (UINT i = 0; i < dlg->nItems; ++i)
            {
                // An empty text leaves the template's own text on the control.
                const std::string text = m_kTexts.Text(dlg->pItems[i].pszTextKey);
                if (!text.empty())
                    m_kArea.SetDlgItemText((int)dlg->pItems[i].nId, text);
            }
        }
    }
    // Comes after the loop, which may have put the bare label on the quality line.
    ShowQuality();
    return TRUE;
}

// The label comes from the table, or from the template when the table has none; it matters only
// when the table's format cannot be used.
void SAVEASFILE::ShowQuality()
{
    if (!m_kArea.IsWindow())
        return;
    std::string label = m_kTexts.Text("IDC_STATIC_JPEGQUALITY");
    if (label.empty())
    {
        const SDialogTemplate* dlg = m_kArea.GetTemplate();
        const SDialogItemTemplate* item = dlg ? dlg->FindItem(IDC_STATIC_JPEGQUALITY) : nullptr;
        label = item && item->pszText ? item->pszText : "";
    }
    m_kArea.SetDlgItemText(
        IDC_STATIC_JPEGQUALITY,
        FormatJpegQualityText(m_kTexts.Text("IDC_STATIC_JPEGQUALITY_SHOW"), label, m_nJpegQuality));
}

void SAVEASFILE::EnableQuality(bool enable)
{
    if (!m_kArea.IsWindow())
        return;
    m_kArea.EnableDlgItem(IDC_STATIC_JPEGQUALITY, enable ? TRUE : FALSE);
    m_kArea.EnableDlgItem(IDC_BUTTON_JPEGQLITY, enable ? TRUE : FALSE);
}

// An index without an extension changes nothing. Otherwise the name, the default extension and the
// quality controls change together; m_nJpegQuality is kept, so going back to JPEG offers the same
// number.
void SAVEASFILE::OnTypeChange()
{
    const char* ext = ExtensionOf(m_ofn.nFilterIndex);
    if (!ext)
        return;
    SetFileNameText(ReplaceExtension(GetFileNameText(), ext));
    SetDefaultExtension(ext + 1);
    EnableQuality(m_ofn.nFilterIndex == TYPE_JPEG);
}

void SAVEASFILE::OnQualityButton()
{
    // The quality dialog works on its own copy, so cancelling it leaves the number as it was.
    CJpegQualityDlg dialog(nullptr, m_kTexts);
    dialog.m_nQuality = m_nJpegQuality;
    if (dialog.DoModal() != IDOK)
        return;
    m_nJpegQuality = dialog.m_nQuality;
    ShowQuality();
}

void SAVEASFILE::OnDestroy()
{
    if (m_bListening && m_kTexts.m_pTable)
        m_kTexts.m_pTable->RemoveListener(this);
    // Keeps the destructor from removing the listener a second time.
    m_bListening = false;
    if (m_kArea.IsWindow())
        m_kArea.DestroyWindow();
    CFileDialog::OnDestroy();
}
