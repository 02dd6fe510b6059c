#pragma once
// The program's side of the print-preview library: loads libHalvesk.so by
// its full path and runs the dialog through the members the library
// exports, so that the program starts and runs without the library (and
// can say so when printing). The dialog is built in the caller's storage,
// as the class's layout in PrintPreviewDlg.h says.

#include "printpreview/PrintPreviewDlg.h"

#include <string>

class CHalveskModule
{
public:
    // The library's file name beside the program.
    static constexpr const char* FILE_NAME = "libHalvesk.so";

    CHalveskModule() = default;
    ~CHalveskModule();
    CHalveskModule(const CHalveskModule&) = delete;
    CHalveskModule& operator=(const CHalveskModule&) = delete;

    // Loads the library at path (a full path) and finds every member the
    // print needs; false, with nothing loaded, when either fails.
    bool Load(const std::string& path);
    void Free();
    bool IsLoaded() const { return m_pModule != nullptr; }
    const std::string& GetError() const { return m_strError; }

    // What RunPrintPreview answers when the dialog would not take the
    // picture: none, its pixels not in memory, or no storage of the
    // library's could hold a copy of it.
    static constexpr int PICTURE_REFUSED = -2;

    // One print: builds the dialog with the language table and parent,
    // gives it the picture and, when there is one, the selected area's
    // picture, loads the settings record, runs the dialog, takes the
    // settings back (whatever the dialog answered) and destroys it.
    // Answers the dialog's result; -1 when the library is not loaded,
    // PICTURE_REFUSED when the picture was refused (the record is untouched
    // then).
    int RunPrintPreview(CKDLocalization* localization, CWnd* parent, KD::CImage* picture,
                        KD::CImage* selectedArea, _PRINTER_SETUP& setup);

private:
    using Construct = void (*)(CPrintPreviewDlg*, CKDLocalization*, CWnd*);
    using Destroy = void (*)(CPrintPreviewDlg*);
    using SetImageCall = BOOL (*)(CPrintPreviewDlg*, UINT, KD::CImage*);
    using ParameterCall = BOOL (*)(CPrintPreviewDlg*, UINT, UINT, long);
    using DoModalCall = INT_PTR (*)(CPrintPreviewDlg*);

    void* m_pModule = nullptr;
    Construct m_pfnConstruct = nullptr;
    Destroy m_pfnDestroy = nullptr;
    SetImageCall m_pfnSetImage = nullptr;
    ParameterCall m_pfnSetParameter = nullptr;
    ParameterCall m_pfnGetParameter = nullptr;
    DoModalCall m_pfnDoModal = nullptr;
    std::string m_strError;
};
