#pragma once
// The document's open and save-as dialogs (IFileDialogs) over the window
// layer's file dialog: open asks for an existing file; save-as is SAVEASFILE
// with its JPEG-quality area and asks before replacing a file.

#include "app/shell/DocumentHosts.h"
#include "app/shell/ui/DialogTexts.h"

class CWnd;

class CFileDialogs : public IFileDialogs
{
public:
    explicit CFileDialogs(const SDialogTexts& texts) : m_kTexts(texts) {}

    // The window the dialogs belong to (null: none).
    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    bool RunOpenDialog(const SOpenDialogRequest& request, std::string& path) override;
    bool RunSaveAsDialog(SSaveAsRequest& request) override;

private:
    SDialogTexts m_kTexts;
    CWnd* m_pOwner = nullptr;
};
