#pragma once
// What the document and the frame reach beyond the view: the application's
// start-up members and its open-document path, the frame as the document
// sees it, and the file dialogs. Each is a small interface so that the logic
// runs without windows; the window layer and the application implement them.

#include "platform/win/WinTypes.h"

#include <string>

// The application object's members that the document and the frame read and
// write.
class IShellApp
{
public:
    virtual ~IShellApp() = default;
    // A file from the command line is waiting to be opened (start-up, before
    // the window shows).
    virtual bool IsOpenAtStart() const = 0;
    // File Open starts in the start folder while this is set.
    virtual bool IsOpenAtFolder() const = 0;
    virtual std::string GetStartFolder() const = 0;
    // Remembers the folder and sets the open-at-folder flag.
    virtual void SetStartFolder(const std::string& folder) = 0;
    // Clears the flag and empties the folder.
    virtual void ClearStartFolder() = 0;
    // Opens the file as the document (the document's OnOpenDocument) and
    // puts it on the recent-file list; false when it did not open.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // A scanned picture's temporary file, opened as the document but kept
    // off the recent-file list: the next scan overwrites it.
    virtual bool OpenScannedFile(const std::string& path) { return OpenDocumentFile(path); }
    // The recent-file list, most recent first: an entry (empty past its
    // end) and dropping one that could not be opened.
    virtual std::string GetRecentFile(int /*index*/) const { return std::string(); }
    virtual void RemoveRecentFile(int /*index*/) {}
};

// The frame as the document sees it.
class IDocumentFrame
{
public:
    virtual ~IDocumentFrame() = default;
    // False while a scanner's own dialog has the menus and toolbar disabled.
    virtual bool IsInterfaceEnabled() const = 0;
    // The picture came from the scanner and has not been saved yet.
    virtual bool IsScanned() const = 0;
    virtual void SetScanned(bool scanned) = 0;
    // The colour settings back to none (after every successful open).
    virtual void ResetColorSettings() = 0;
    // The operation panel's initial update (after every successful open).
    virtual void ReinitialisePanel() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void BringToFront() = 0;
    // WM_COMMAND and WM_CLOSE to the main window, routed as any other.
    virtual void SendCommand(UINT id) = 0;
    virtual void SendClose() = 0;
};

// The open dialog: the file must exist.
struct SOpenDialogRequest
{
    std::string m_kTitle;
    std::string m_kFilter;        // "text|patterns|...||"
    std::string m_kInitialFolder; // empty: the dialog's own choice
};

// The save-as dialog with its JPEG-quality area: the path, the filter and the
// quality go in and come back whatever the answer.
struct SSaveAsRequest
{
    std::string m_kTitle;
    std::string m_kFilter;
    std::string m_kPath;
    int m_iFilterIndex = 1; // 1-based
    int m_iQuality = 100;
};

class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    // True with the chosen path, false when cancelled.
    virtual bool RunOpenDialog(const SOpenDialogRequest& request, std::string& path) = 0;
    // True when confirmed; the request holds the chosen path, filter and
    // quality (the quality also after a cancel).
    virtual bool RunSaveAsDialog(SSaveAsRequest& request) = 0;
};
