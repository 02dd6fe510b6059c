#pragma once
// The window base of the program, shaped as MFC's CWnd, over a Qt widget.
//
// - Messages carry Win32's numbers (Messages.h) and are delivered
//   synchronously: SendMessage calls the receiver's WindowProc and returns its
//   answer. Nothing is posted and nothing bubbles to the parent. WindowProc
//   looks up a handler set with SetMessageHandler and otherwise calls
//   DefWindowProc; a window class overrides either.
// - Input arrives as Win32's messages: WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK
//   (double clicks only in classes with CS_DBLCLKS, in Win32's order: down,
//   up, double click, up) with MK_ flags in wParam and the client point in
//   lParam (x low, y high, signed 16-bit halves); WM_MOUSEWHEEL with the
//   delta in the high half of wParam and the screen point in lParam;
//   WM_SETCURSOR before each mouse message while no window has the capture;
//   WM_KEYDOWN/WM_KEYUP with VK_ codes and WM_CHAR with the character.
// - SetCapture sends every mouse message to the window, inside the client
//   area or not, with a button down or not, until ReleaseCapture.
// - Timers deliver WM_TIMER with their id in wParam.
// - WM_PAINT: the handler draws through CPaintDC into the window's paint
//   buffer, which goes to the screen in one transfer afterwards. Invalidate
//   with erasing first sends WM_ERASEBKGND (wParam: the window's CTextDC);
//   the default fills the buffer with the class background, when it has one.
// - The window's own scroll bars follow SCROLLINFO's rules (ScrollInfo.h);
//   the program moves them: a click or drag on a bar sends WM_HSCROLL or
//   WM_VSCROLL with an SB_ code and changes nothing until the handler calls
//   SetScrollInfo. Bars that are not needed disappear and the client area
//   grows by their thickness (GetSystemMetrics(SM_CXVSCROLL)).
// - A window that is destroyed (DestroyWindow, or the C++ object deleted)
//   first gets WM_DESTROY, then its children do; child windows go with their
//   parent. A window may destroy itself while it handles a message.
//
// Text is UTF-8 std::string throughout the layer.

#include "platform/ui/ClickTracker.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScrollInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CFont;
class CTextDC;
class CTimerTable;
class CWndWidget;
class CWndClient;
class QWidget;

// WM_CREATE's lParam.
struct CREATESTRUCT
{
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    class CWnd* pParent = nullptr;
};

// A message on its way to a window, as pre-translation sees it.
struct MSG
{
    class CWnd* hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// WM_GETMINMAXINFO's lParam: a top-level window's size limits (0: none).
struct MINMAXINFO
{
    POINT ptReserved = {0, 0};
    POINT ptMaxSize = {0, 0};
    POINT ptMaxPosition = {0, 0};
    POINT ptMinTrackSize = {0, 0};
    POINT ptMaxTrackSize = {0, 0};
};

class CWnd
{
public:
    using MessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;

    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creation. A WS_CHILD window needs a created parent and lies at rect in
    // its client area; any other window is top-level at rect on the screen
    // (owned by the parent when one is given) and first gets WM_GETMINMAXINFO,
    // whose tracking sizes bound what the user can resize it to. The class name is one
    // registered in WndClass.h, null for the default class. WM_CREATE (lParam:
    // a CREATESTRUCT) answering -1 fails the creation; then WM_SIZE, and with
    // WS_VISIBLE the window is shown (WM_SHOWWINDOW). FALSE when the window
    // exists already, the class is unknown or a child lacks its parent.
    virtual BOOL Create(const char* pszClassName, const std::string& strWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();
    // Whether the window exists (between Create and its destruction).
    BOOL IsWindow() const { return m_pWidget != nullptr; }

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // An empty handler removes the message's handler.
    void SetMessageHandler(UINT message, MessageHandler fnHandler);

    // Input (key downs and ups, characters, mouse buttons and moves, the
    // wheel) is offered to its window and then to each parent up to the
    // top-level window before it is delivered; TRUE takes the message, which
    // is then not delivered (a key down taken also takes its characters).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers pMsg from pTarget up to its top-level window; TRUE when taken.
    static BOOL WalkPreTranslateTree(CWnd* pTarget, MSG* pMsg);
    // Files dropped on the window arrive as WM_DROPFILES (DropFiles.h).
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Family.
    CWnd* GetParent() const { return m_pParent; }
    // The child window with the control id (direct children only).
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const { return (int)m_nID; }
    std::vector<CWnd*> GetChildren() const;

    // Styles.
    DWORD GetStyle() const { return m_dwStyle; }
    // Changes style bits only; TRUE when anything changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    UINT GetClassStyle() const { return m_uClassStyle; }
    const std::string& GetClassName() const { return m_strClassName; }

    // Geometry. Window rectangles are on the screen, client ones start at 0.
    void GetClientRect(RECT* pRect) const;
    void GetWindowRect(RECT* pRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* pRect, BOOL bRepaint = TRUE);
    void ClientToScreen(POINT* pPoint) const;
    void ScreenToClient(POINT* pPoint) const;
    void ClientToScreen(RECT* pRect) const;
    void ScreenToClient(RECT* pRect) const;

    // State. ShowWindow answers whether the window was visible before;
    // EnableWindow whether it was disabled before.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const std::string& strText);
    std::string GetWindowText() const { return m_strText; }
    // Answers the window that had the focus.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // WM_SETFONT: the window does not own the font.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const { return m_pFont; }
    // A top-level window's icon (its class's icon until set); one icon
    // serves both Win32 sizes, its images are the sizes. Answers the icon
    // before.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon = TRUE);
    HICON GetIcon(BOOL bBigIcon = TRUE) const { return m_hIcon; }

    // Painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* pRect, BOOL bErase = TRUE);
    // Paints now when something is invalid and the window is visible.
    void UpdateWindow();
    // The window's own device context over the paint buffer; its state lasts
    // as long as the window. Null when the window does not exist.
    CTextDC* GetDC();
    int ReleaseDC(CDC* pDC);

    // Mouse capture. Answers the window that had it.
    CWnd* SetCapture();
    static BOOL ReleaseCapture();
    static CWnd* GetCapture();

    // Timers: WM_TIMER with the id every nElapse ms (at least 10). Setting a
    // running id restarts it. Answers nonzero on success (kill with the id
    // given, even id 0).
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // The window's own scroll bars (SB_HORZ, SB_VERT). A window created with
    // WS_HSCROLL/WS_VSCROLL has the bar with the range 0..100; SetScrollInfo
    // and ShowScrollBar give a window a bar it lacked. GetScrollInfo sets
    // fMask to nMask and answers FALSE for a bar the window does not have.
    int SetScrollInfo(int nBar, const SCROLLINFO* pInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask = SIF_ALL) const;
    int GetScrollPos(int nBar) const;
    // Answers the position before.
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    int GetScrollLimit(int nBar) const;
    // SB_HORZ, SB_VERT or SB_BOTH; the next SetScrollInfo decides again.
    void ShowScrollBar(int nBar, BOOL bShow = TRUE);
    bool IsScrollBarShown(int nBar) const;

    // The Qt side, for embedding windows in Qt layouts and for tests: the
    // outer widget (window rectangle) and the client widget.
    QWidget* GetWidget() const;
    QWidget* GetClientWidget() const;

private:
    friend class CWndWidget;
    friend class CWndClient;
    friend class CFrameWnd;
    friend class CClientDC;
    friend class CPaintDC;

    struct SScrollBarSlot
    {
        bool bPresent = false;
        bool bShown = false;
        CScrollBarState state;
    };

    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void SendDestroyMessages();
    void Unlink();
    void DeleteWidget();
    void LayoutClient();
    void SyncScrollBar(int nBar);
    void OnScrollAction(int nBar, int nAction);
    void OnScrollTrack(int nBar, int nPosition);
    void OnScrollReleased(int nBar);
    void EnsurePaintBuffer();
    bool AttachPaintBuffer(CTextDC& dc);
    void FillPaintBuffer(COLORREF kColor);

    CWndWidget* m_pWidget = nullptr;
    CWndClient* m_pClient = nullptr;
    CWnd* m_pParent = nullptr;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    std::string m_strClassName;
    UINT m_uClassStyle = 0;
    HCURSOR m_hClassCursor = nullptr;
    HICON m_hIcon = nullptr;
    bool m_bHasBackground = false;
    COLORREF m_kBackground = 0;
    std::string m_strText;
    CFont* m_pFont = nullptr;
    std::map<UINT, MessageHandler> m_mapHandlers;

    SScrollBarSlot m_bars[2];
    std::unique_ptr<CTimerTable> m_pTimers;
    CClickTracker m_clicks;

    // Paint buffer: 24-bit top-down rows, 4-byte aligned, of the client size;
    // null while a buffer of that size cannot be had (painting is skipped).
    struct SPaintBufferFree
    {
        void operator()(BYTE* pBuffer) const;
    };
    std::unique_ptr<BYTE[], SPaintBufferFree> m_pPaint;
    int m_nPaintWidth = 0;
    int m_nPaintHeight = 0;
    int m_nPaintStride = 0;
    std::unique_ptr<CTextDC> m_pOwnDC;
    RECT m_rcPaint = {0, 0, 0, 0};
    bool m_bInPaint = false;
    bool m_bErasePending = true;
    bool m_bUpdatePending = false;

    bool m_bSizeMessages = false;
    SIZE m_sizeReported = {-1, -1};
    int m_nLayoutDepth = 0;

    static CWnd* s_pCapture;
    static CWnd* s_pFocus;
    static int s_nDispatchDepth;
};

// Delivers a message synchronously; 0 for no receiver.
inline LRESULT SendMessage(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pWnd ? pWnd->SendMessage(message, wParam, lParam) : 0;
}
