/*
 * Measures and draws UTF-8 text with Qt's font metrics and painter on a device context's pixel
 * rows. The context's own DrawText and the hook for other contexts both end in DrawTextWith, which
 * either measures (DT_CALCRECT) or wraps the pixels in a QImage, paints and answers a height. The
 * context works from its own copy of the selected font; the font pointer only tells callers what
 * was selected.
 */
#include "platform/ui/TextDC.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/QtBridge.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <vector>

namespace
{
// A negative count means zero-terminated text; otherwise at most nCount bytes are read, so the
// text needs no terminator. The count is in bytes, so one that ends inside a multibyte character
// spoils that character.
QString TextOf(const char* pszText, int nCount)
{
    if (pszText == nullptr)
        return QString();
    // A count past a terminating zero stops at the zero.
    size_t nLength = nCount < 0 ? std::strlen(pszText) : strnlen(pszText, (size_t)nCount);
    return QString::fromUtf8(pszText, (qsizetype)nLength);
}

// Vertical centring and bottom alignment count only with DT_SINGLELINE: DT_VCENTER | DT_WORDBREAK
// gives AlignTop with TextWordWrap. DT_SINGLELINE also wins over DT_WORDBREAK when both are set.
int QtFlags(UINT nFormat)
{
    int nFlags = 0;
    if (nFormat & DT_CENTER)
        nFlags |= Qt::AlignHCenter;
    else if (nFormat & DT_RIGHT)
        nFlags |= Qt::AlignRight;
    else
        nFlags |= Qt::AlignLeft;
    if ((nFormat & DT_SINGLELINE) && (nFormat & DT_VCENTER))
        nFlags |= Qt::AlignVCenter;
    else if ((nFormat & DT_SINGLELINE) && (nFormat & DT_BOTTOM))
        nFlags |= Qt::AlignBottom;
    else
        nFlags |= Qt::AlignTop;
    if (nFormat & DT_SINGLELINE)
        nFlags |= Qt::TextSingleLine;
    else if (nFormat & DT_WORDBREAK)
        nFlags |= Qt::TextWordWrap;
    if (nFormat & DT_EXPANDTABS)
        nFlags |= Qt::TextExpandTabs;
    if (!(nFormat & DT_NOPREFIX))
        nFlags |= Qt::TextShowMnemonic;
    if (nFormat & DT_NOCLIP)
        nFlags |= Qt::TextDontClip;
    return nFlags;
}

QColor ToQColor(COLORREF kColor)
{
    return QColor(GetRValue(kColor), GetGValue(kColor), GetBValue(kColor));
}

int DrawTextWith(CDC* pDC, const QFont& rkFont, const char* pszText, int nCount, RECT* pRect,
                 UINT nFormat)
{
    if (pDC == nullptr || pszText == nullptr || pRect == nullptr)
        return 0;
    QString kText = TextOf(pszText, nCount);
    QFontMetrics kMetrics(rkFont);
    const int nFlags = QtFlags(nFormat);

    if (nFormat & DT_CALCRECT)
    {
        // Win32: one line sets the right edge to the text; several lines keep
        // the width (widened for a word that does not fit) and set the bottom.
        const bool bWrap = !(nFormat & DT_SINGLELINE) && (nFormat & DT_WORDBREAK);
        // Unwrapped text gets a practically endless box, so the text alone decides the width. A
        // wrapped box is at least 1 pixel wide, also for an empty or inverted rectangle.
        int nWidth = bWrap ? std::max<LONG>(pRect->right - pRect->left, 1) : 0x3FFFFFFF;
        // The alignments are masked out because centred or right-aligned text would land far out
        // in so large a box; only the size of the result is used.
        QRect rcBound = kMetrics.boundingRect(QRect(0, 0, nWidth, 0x3FFFFFFF),
                                              nFlags & ~(Qt::AlignVCenter | Qt::AlignBottom) &
                                                  ~Qt::AlignHCenter & ~Qt::AlignRight,
                                              kText);
        // Empty text still measures one line high, with a width of 0.
        int nHeight = kText.isEmpty() ? kMetrics.height() : rcBound.height();
        pRect->right = pRect->left + (kText.isEmpty() ? 0 : rcBound.width());
        pRect->bottom = pRect->top + nHeight;
        return nHeight;
    }

    SDCSurface kSurface;
    if (!pDC->GetSurface(kSurface) || kSurface.pBits == nullptr ||
        (kSurface.nBitsPerPixel != 24 && kSurface.nBitsPerPixel != 32))
        return 0;

    // The rectangle is logical, the pixels are in device units. QRect includes its second corner,
    // hence the - 1: left 10 and right 30 become columns 10 to 29, a width of 20.
    POINT kCorners[2] = {{pRect->left, pRect->top}, {pRect->right, pRect->bottom}};
    pDC->LPtoDP(kCorners, 2);
    QRect rcTarget(QPoint(kCorners[0].x, kCorners[0].y),
                   QPoint(kCorners[1].x - 1, kCorners[1].y - 1));

    if ((nFormat & DT_END_ELLIPSIS) && rcTarget.width() > 0)
    {
        // Each line is cut to the width with "..." at its end.
        QStringList kLines = kText.split(QLatin1Char('\n'));
        for (QString& rkLine : kLines)
            rkLine = kMetrics.elidedText(rkLine, Qt::ElideRight, rcTarget.width(),
                                         nFlags & Qt::TextShowMnemonic);
        kText = kLines.join(QLatin1Char('\n'));
    }

    const QImage::Format kFormat =
        kSurface.nBitsPerPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    // The bytes of a row that hold pixels, without padding: 5 pixels at 24 bits take 15 bytes,
    // though the stride may be 16.
    const long long iRowBytes = (long long)kSurface.nWidth * (kSurface.nBitsPerPixel / 8);
    // Qt wants top-down rows on 4-byte boundaries; other rows go through a
    // copy.
    const bool bDirect = kSurface.nStride > 0 && kSurface.nStride % 4 == 0 &&
                         reinterpret_cast<uintptr_t>(kSurface.pBits) % 4 == 0;
    QImage kImage;
    if (bDirect)
    {
        // This image borrows the surface's memory, so the painter writes straight into the
        // context's pixels and nothing is copied back.
        kImage =
            QImage(kSurface.pBits, kSurface.nWidth, kSurface.nHeight, kSurface.nStride, kFormat);
    }
    else
    {
        kImage = QImage(kSurface.nWidth, kSurface.nHeight, kFormat);
        if (kImage.isNull())
            return 0;
        // Row 0 starts at pBits and a negative stride steps back through memory: with a stride of
        // -16, row 2 lies 32 bytes before pBits.
        for (int y = 0; y < kSurface.nHeight; ++y)
            std::memcpy(kImage.scanLine(y), kSurface.pBits + (long long)y * kSurface.nStride,
                        (size_t)iRowBytes);
    }

    QRect rcBound;
    {
        // The enclosing block ends the painter before the rows are copied back below.
        QPainter kPainter(&kImage);
        kPainter.setFont(rkFont);
        // Measured before drawing, because in OPAQUE mode the background must be filled under the
        // text first.
        rcBound = kPainter.boundingRect(rcTarget, nFlags, kText);
        if (pDC->GetBkMode() == OPAQUE)
        {
            QRect rcFill = (nFormat & DT_NOCLIP) ? rcBound : rcBound.intersected(rcTarget);
            kPainter.fillRect(rcFill, ToQColor(pDC->GetBkColor()));
        }
        kPainter.setPen(ToQColor(pDC->GetTextColor()));
        kPainter.drawText(rcTarget, nFlags, kText);
    }

    if (!bDirect)
    {
        // Only the pixel bytes go back, so any padding between rows keeps its content.
        for (int y = 0; y < kSurface.nHeight; ++y)
            std::memcpy(kSurface.pBits + (long long)y * kSurface.nStride, kImage.constScanLine(y),
                        (size_t)iRowBytes);
    }

    if (kText.isEmpty())
        return 0;
    // Here the answer runs from the rectangle's top to the text's bottom. With the top at 10 and
    // the text on rows 15 to 24 it is 24 + 1 - 10 = 15, while the text itself is 10 high.
    if ((nFormat & DT_SINGLELINE) && (nFormat & (DT_VCENTER | DT_BOTTOM)))
        return rcBound.bottom() + 1 - rcTarget.top();
    return rcBound.height();
}

int DefaultDrawText(CDC* pDC, const char* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    return DrawTextWith(pDC, ToQFont(nullptr), pszText, nCount, pRect, nFormat);
}
} // namespace

void InstallTextService()
{
    CDC::SetDrawTextHook(&DefaultDrawText);
}

CFont* CTextDC::SelectObject(CFont* pFont)
{
    CFont* pPrevious = m_pFont;
    // The pointer is kept only to be handed out again; the description copied into m_font is what
    // draws. A font without a description falls back to the default font but still counts as the
    // current one.
    m_pFont = pFont;
    LOGFONT kLogFont;
    if (pFont != nullptr && pFont->GetLogFont(&kLogFont))
        m_font.CreateFontIndirect(&kLogFont);
    else
        m_font.DeleteObject();
    return pPrevious;
}

CBitmap* CTextDC::SelectObject(CBitmap* pBitmap)
{
    CBitmap* pPrevious = m_pBitmap;
    // The record changes only once the pixels are attached. Null answers a bitmap that could not
    // be selected, and also a first selection, which had none before it.
    if (pBitmap != nullptr && pBitmap->IsCreated() &&
        Attach(pBitmap->GetBits(), pBitmap->GetWidth(), pBitmap->GetHeight(), pBitmap->GetStride(),
               24))
        m_pBitmap = pBitmap;
    else if (pBitmap == nullptr)
    {
        Detach();
        m_pBitmap = nullptr;
    }
    else
        return nullptr;
    return pPrevious;
}

void CTextDC::SelectFontOf(const CTextDC& rkOther)
{
    m_pFont = rkOther.m_pFont;
    LOGFONT kLogFont;
    if (rkOther.m_font.GetLogFont(&kLogFont))
        m_font.CreateFontIndirect(&kLogFont);
    else
        m_font.DeleteObject();
}

SIZE CTextDC::GetTextExtent(const std::string& str) const
{
    return GetTextExtent(str.data(), (int)std::min<size_t>(str.size(), 0x7FFFFFFF));
}

SIZE CTextDC::GetTextExtent(const char* pszText, int nCount) const
{
    QFontMetrics kMetrics(ToQFont(&m_font));
    QString kText = TextOf(pszText, nCount);
    // The width is the advance of the text, and the height is the font's line height whatever the
    // text, even when it is empty.
    return SIZE{(LONG)kMetrics.horizontalAdvance(kText), (LONG)kMetrics.height()};
}

BOOL CTextDC::GetTextMetrics(TEXTMETRIC* pMetrics) const
{
    if (pMetrics == nullptr)
        return FALSE;
    QFont kFont = ToQFont(&m_font);
    QFontMetrics kMetrics(kFont);
    pMetrics->tmAscent = kMetrics.ascent();
    pMetrics->tmDescent = kMetrics.descent();
    // With an ascent of 15, a descent of 4 and a pixel size of 16, the height is 19 and the
    // internal leading 3.
    pMetrics->tmHeight = kMetrics.ascent() + kMetrics.descent();
    pMetrics->tmInternalLeading = std::max(0, pMetrics->tmHeight - kFont.pixelSize());
    pMetrics->tmExternalLeading = std::max(0, kMetrics.leading());
    pMetrics->tmAveCharWidth = kMetrics.averageCharWidth();
    pMetrics->tmMaxCharWidth = kMetrics.maxWidth();
    pMetrics->tmWeight = kFont.weight();
    return TRUE;
}

int CTextDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex)
    {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return UI_LOGPIXELS;
    // The resolution is the size of the attached pixels, not of the screen.
    case HORZRES:
        return GetWidth();
    case VERTRES:
        return GetHeight();
    case BITSPIXEL:
        return GetBitsPerPixel();
    default:
        return 0;
    }
}

int CTextDC::DrawText(const char* pszText, int nCount, RECT* pRect, UINT nFormat)
{
    return DrawTextWith(this, ToQFont(&m_font), pszText, nCount, pRect, nFormat);
}

int CTextDC::DrawText(const std::string& str, RECT* pRect, UINT nFormat)
{
    return DrawText(str.data(), (int)std::min<size_t>(str.size(), 0x7FFFFFFF), pRect, nFormat);
}

BOOL CTextDC::TextOut(int x, int y, const std::string& str)
{
    // An empty rectangle is enough, because DT_NOCLIP lets the text run past it; DT_NOPREFIX keeps
    // each "&" as written.
    RECT rect = {x, y, x, y};
    DrawText(str, &rect, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_LEFT | DT_TOP);
    return TRUE;
}
