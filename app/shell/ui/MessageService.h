#pragma once
// Message boxes by text key (IMessageService) over the window layer's
// MessageBox, with the texts of the language table (which holds the
// program's built-in English texts when the language file could not be
// read).

#include "app/enhance/ViewHost.h"

#include <string>
#include <vector>

class CKDLocalization;
class CWnd;

class CMessageService : public IMessageService
{
public:
    explicit CMessageService(const CKDLocalization* table) : m_pTable(table) {}

    // The window the boxes belong to (null: none).
    void SetOwner(CWnd* owner) { m_pOwner = owner; }
    CWnd* GetOwner() const { return m_pOwner; }

    int ShowMessage(const std::string& textKey, const std::vector<std::string>& args,
                    const std::string& captionKey, UINT iconAndButtons) override;

    // The text of a key; empty when the table lacks it.
    std::string Text(const std::string& key) const;

    // Each "%s" of the text takes the next argument ("%%" is one '%',
    // anything else after '%' stays as it is); arguments left over are
    // appended as they stand. No argument is ever read as a format.
    static std::string FillArguments(const std::string& text, const std::vector<std::string>& args);

private:
    const CKDLocalization* m_pTable;
    CWnd* m_pOwner = nullptr;
};
