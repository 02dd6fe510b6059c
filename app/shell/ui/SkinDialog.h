#pragma once
// A modal dialog without a caption, built from a small template in memory
// (100 by 100 dialog units, "System" 10 points, no items), painted with a
// background picture and text items drawn over it with word wrap. With a
// picture the dialog takes the picture's size when it initialises and its
// children are scaled with it; without one it keeps the template's size and
// still draws its texts. The About box is one.

#include "app/shell/ui/TextItem.h"
#include "platform/gdi/Brush.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <string>
#include <vector>

class CSkinDialog : public CDialog
{
public:
    explicit CSkinDialog(CWnd* parent);
    ~CSkinDialog() override;

    // Replaces the picture (and its pattern brush) by the bitmap resource,
    // from the module that holds it. False, logged, when there is none; the
    // dialog then has no picture.
    bool SetBackground(UINT bitmapId);
    // A new, empty text item at the end of the list; index receives its place.
    CTextItem* AddTextItem(int* index = nullptr);
    // The item whose font goes to the dialog and all its children when it
    // initialises; its other fields are not used.
    void SetDefaultFontItem(std::unique_ptr<CTextItem> item);
    // The same from a text-item descriptor (TextItem.h).
    void SetDefaultFont(const std::string& descriptor);

    CBitmap* GetBackground() const { return m_spkBackground.get(); }
    CBrush* GetBackgroundBrush()
    {
        return m_kPatternBrush.IsCreated() ? &m_kPatternBrush : nullptr;
    }
    const std::vector<std::unique_ptr<CTextItem>>& GetTextItems() const { return m_kTextItems; }
    CTextItem* GetDefaultFontItem() const { return m_spkDefaultFont.get(); }

    // The template every skinned dialog is made from.
    static const SDialogTemplate& GetSkinTemplate();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSkinInitDialog();
    void OnSkinPaint();
    void ReleaseBackground();

    std::unique_ptr<CBitmap> m_spkBackground;
    CBrush m_kPatternBrush;
    std::vector<std::unique_ptr<CTextItem>> m_kTextItems;
    std::unique_ptr<CTextItem> m_spkDefaultFont;
};
