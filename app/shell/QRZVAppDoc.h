#pragma once
// The document: the file side of the program. It holds no pictures (the view
// does) but the path of the open picture, the JPEG quality of saves, the Open,
// Save and Save As commands, the save question, the scanned-picture save and
// the close request. Dialogs, message boxes, the frame and the application
// are reached through interfaces, so that all of it runs without windows.

#include "app/enhance/ViewHost.h"
#include "app/shell/DocumentHosts.h"
#include "localization/UIBase.h"
#include "platform/win/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

class CKDLocalization;
class CQRZVAppView;

class CQRZVAppDoc : public CUIBase, public IDocumentHost
{
public:
    struct SHosts
    {
        CQRZVAppView* m_pView = nullptr;
        IDocumentFrame* m_pFrame = nullptr;
        IShellApp* m_pApp = nullptr;
        IFileDialogs* m_pDialogs = nullptr;
        IMessageService* m_pMessages = nullptr;
        CKDLocalization* m_pLocalization = nullptr;
    };
    // The folder a scanned picture is proposed in; false when there is none.
    using DesktopQuery = std::function<bool(std::string& folder)>;

    static constexpr const char* SCAN_FILE_NAME = "untitled.bmp";

    CQRZVAppDoc();
    ~CQRZVAppDoc() override;
    CQRZVAppDoc(const CQRZVAppDoc&) = delete;
    CQRZVAppDoc& operator=(const CQRZVAppDoc&) = delete;

    // The hosts may be attached once the windows exist; the localisation
    // table is registered with here.
    void Attach(const SHosts& hosts);
    void SetDesktopQuery(DesktopQuery query) { m_kDesktop = std::move(query); }

    void OnChangeLanguage() override {}

    // The framework's new document: no path.
    BOOL OnNewDocument();
    BOOL OnOpenDocument(const std::string& path);
    // The save question and the save: TRUE when the caller may go on (saved,
    // or the user chose not to save), FALSE when it must stop.
    BOOL OnSaveDocument(const std::string& path);
    // The frame's close while the picture is modified.
    void RequestClose();

    // Commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

    // The filter a path's extension preselects in the save-as dialog: jpg 1,
    // bmp 2, gif 3, anything else the first.
    static int FilterIndexOf(const std::string& path);

    // IDocumentHost (the view's drop handling).
    std::string GetPathName() const override { return m_strPathName; }
    bool SaveModified() override;
    void OpenDocumentFile(const std::string& path) override;
    void ReopenDocument(const std::string& path) override;
    void OpenFileDialogAt(const std::string& folder) override;
    void BringToForeground() override;
    bool IsReopeningSaved() const override { return m_bReopening != 0; }
    void ClearReopenFlag() override { m_bReopening = 0; }

    std::string m_strPathName;
    int m_nJpegQuality = 100;
    // One of the document's dialogs or message boxes is showing.
    int m_bDialogShowing = 0;
    // The next save asks no question (set by the save-as paths).
    int m_bSkipQuestion = 0;
    int m_bScanSaveCancelled = 0;

private:
    int Ask(const std::string& key, const std::vector<std::string>& args, UINT flags);
    std::string Text(const char* key) const;
    bool IsModified() const;
    bool ProposedScanPath(std::string& path) const;
    // The save-as dialog; false when cancelled. The quality comes back
    // whatever the answer.
    bool RunSaveAs(const std::string& proposed, std::string& chosen);
    BOOL SaveScanAs();
    // Save As: the dialog (proposing the path, or the loaded file's when
    // empty), the save without a question, then the saved file opened as the
    // document. True when saved.
    bool SaveAsAndOpen(const std::string& proposedPath);
    bool Reopen(const std::string& path);
    bool OpenThroughApp(const std::string& path);
    void SaveFailed();

    SHosts m_kHosts;
    DesktopQuery m_kDesktop;
    // The document reopens a file it has just saved (no low-memory notice).
    int m_bReopening = 0;
};
