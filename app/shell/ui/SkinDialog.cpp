/*
 * Runs a dialog whose look comes from a picture and a list of text items. The picture and the
 * default font have to be set before WM_INITDIALOG, because the fonts, the size and the scaling of
 * the children are worked out there once; a picture set later is painted but resizes nothing.
 * WindowProc does the skin's share of a message first and then hands the message to CDialog.
 */
#include "app/shell/ui/SkinDialog.h"

#include "platform/ui/PaintDC.h"
#include "platform/ui/UiLog.h"

#include <string>

namespace
{
// The list of text items grows in blocks of this many.
constexpr size_t TEXT_ITEM_BLOCK = 10;

const SDialogTemplate kSkinTemplate = {
    .nId = 0,
    .dwStyle = WS_POPUP | DS_MODALFRAME | DS_SETFONT,
    .dwExStyle = 0,
    .x = 0,
    .y = 0,
    .cx = 100,
    .cy = 100,
    .pszCaption = nullptr,
    .pszFontFace = "System",
    .nPointSize = 10,
    .bHasMenu = false,
    .pItems = nullptr,
    .nItems = 0,
};
} // namespace

const SDialogTemplate& CSkinDialog::GetSkinTemplate()
{
    return kSkinTemplate;
}

CSkinDialog::CSkinDialog(CWnd* parent)
{
    // The template has static storage, so this pointer stays valid for the dialog's whole life.
    InitModalIndirect(&kSkinTemplate, parent);
}

CSkinDialog::~CSkinDialog()
{
    // The window goes first: it and its children were given the default font by pointer, so the
    // font has to outlive them.
    if (IsWindow())
        DestroyWindow();
    ReleaseBackground();
    m_kTextItems.clear();
    m_spkDefaultFont.reset();
}

void CSkinDialog::ReleaseBackground()
{
    // The brush is made from the picture, so the two are dropped together.
    m_kPatternBrush.DeleteObject();
    m_spkBackground.reset();
}

bool CSkinDialog::SetBackground(UINT bitmapId)
{
    ReleaseBackground();
    HINSTANCE module = AfxFindResourceHandle(bitmapId, RT_BITMAP);
    auto bitmap = std::make_unique<CBitmap>();
    if (module == nullptr || !bitmap->LoadBitmap(module, bitmapId))
    {
        UiLogError("skinned dialog: background bitmap " + std::to_string(bitmapId) + " not found");
        return false;
    }
    m_spkBackground = std::move(bitmap);
    CreatePatternBrush(m_kPatternBrush, *m_spkBackground);
    return true;
}

CTextItem* CSkinDialog::AddTextItem(int* index)
{
    // Room grows from 0 to 10, then to 20 at the eleventh item. The list holds pointers, so an
    // item returned earlier stays where it is when the list grows.
    if (m_kTextItems.size() == m_kTextItems.capacity())
        m_kTextItems.reserve(m_kTextItems.capacity() + TEXT_ITEM_BLOCK);
    m_kTextItems.push_back(std::make_unique<CTextItem>());
    if (index != nullptr)
        *index = (int)m_kTextItems.size() - 1;
    return m_kTextItems.back().get();
}

void CSkinDialog::SetDefaultFontItem(std::unique_ptr<CTextItem> item)
{
    m_spkDefaultFont = std::move(item);
}

void CSkinDialog::SetDefaultFont(const std::string& descriptor)
{
    auto item = std::make_unique<CTextItem>();
    // An empty descriptor creates no font, and OnSkinInitDialog then leaves the fonts alone.
    item->Parse(descriptor);
    SetDefaultFontItem(std::move(item));
}

void CSkinDialog::OnSkinInitDialog()
{
    if (m_spkDefaultFont && m_spkDefaultFont->m_kFont.IsCreated())
    {
        SetFont(&m_spkDefaultFont->m_kFont, TRUE);
        for (CWnd* child : GetChildren())
            child->SetFont(&m_spkDefaultFont->m_kFont, TRUE);
    }
    if (!m_spkBackground)
        return;
    RECT outer;
    GetWindowRect(&outer);
    // Taken before the dialog is resized, since the scale factors below need the old size.
    const int oldWidth = outer.right - outer.left;
    const int oldHeight = outer.bottom - outer.top;
    const int width = m_spkBackground->GetWidth();
    const int height = m_spkBackground->GetHeight();
    MoveWindow(0, 0, width, height, TRUE);
    // Centred on the parent (the modal loop centres it again, the same way).
    if (CWnd* parent = GetParent())
    {
        RECT area;
        parent->GetWindowRect(&area);
        // A parent from 100 to 900 and a picture 400 wide give a left edge of 100 + (800 - 400) /
        // 2 = 300.
        MoveWindow(area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height, TRUE);
    }
    // The children grow with the picture: the factors relate the picture to
    // the old outer size less one pixel, rectangles in client pixels.
    if (oldWidth <= 1 || oldHeight <= 1)
        return;
    // The check above keeps the divisor at 1 or more. An old width of 201 and a picture of 400
    // give a factor of 2; a child from 10 to 61 then moves to 20 and becomes (51 - 1) * 2 = 100
    // wide.
    const double sx = (double)width / (oldWidth - 1);
    const double sy = (double)height / (oldHeight - 1);
    for (CWnd* child : GetChildren())
    {
        RECT rect;
        child->GetWindowRect(&rect);
        // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
        // screen ones.
        ScreenToClient(&rect);
        child->MoveWindow((int)(rect.left * sx), (int)(rect.top * sy),
                          (int)((rect.right - rect.left - 1) * sx),
                          (int)((rect.bottom - rect.top - 1) * sy), TRUE);
    }
}

void CSkinDialog::OnSkinPaint()
{
    CPaintDC dc(this);
    if (m_spkBackground)
    {
        CTextDC picture;
        picture.CreateCompatibleDC(&dc);
        picture.SelectObject(m_spkBackground.get());
        dc.BitBlt(0, 0, m_spkBackground->GetWidth(), m_spkBackground->GetHeight(), &picture, 0, 0,
                  SRCCOPY);
    }
    dc.SetBkMode(TRANSPARENT);
    for (const auto& item : m_kTextItems)
    {
        dc.SetTextColor(item->m_kColor);
        dc.SelectObject(item->m_kFont.IsCreated() ? &item->m_kFont : nullptr);
        // A copy, so that drawing cannot alter the item's own rectangle.
        RECT rect = item->m_rcItem;
        dc.DrawText(item->m_kText, &rect, DT_WORDBREAK);
    }
    dc.SelectObject(static_cast<CFont*>(nullptr));
}

LRESULT CSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        OnSkinInitDialog();
        break;
    case WM_PAINT:
        OnSkinPaint();
        break;
    case WM_CTLCOLORSTATIC:
        // wParam carries a CDC pointer here, not a handle. The transparent mode lets the picture
        // show behind the label's text; the message's result still comes from CDialog.
        if (auto* dc = reinterpret_cast<CDC*>(wParam))
            dc->SetBkMode(TRANSPARENT);
        break;
    default:
        break;
    }
    // Then the usual path of a dialog.
    return CDialog::WindowProc(message, wParam, lParam);
}
