#pragma once
// A shown top-level window that writes down what its controls say (commands,
// notices, scroll messages) and can answer their colour questions, for the
// controls' tests.

#include "platform/gdi/DC.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Wnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct SControlNotice
{
    UINT message = 0;
    UINT nId = 0;
    UINT nCode = 0;
    CWnd* pFrom = nullptr;
    // The high half of wParam (scroll positions), sign-extended.
    int nPos = 0;
    // What the parent read from the sender while it handled the notice.
    int nSeen = 0;
};

class CNoticeParent : public CWnd
{
public:
    // Reads something from the sender while the notice is handled (the
    // position a handler would see); its answer lands in nSeen.
    std::function<int(CWnd* pFrom)> m_fnRead;
    // Answers WM_NOTIFY (a nonzero answer vetoes an up-down step).
    LRESULT m_lNotifyAnswer = 0;
    // The colour answer: text colour and brush (null: default).
    COLORREF m_kText = RGB(0, 0, 0);
    CBrush* m_pBrush = nullptr;
    int m_nCtlColorQuestions = 0;
    std::vector<SControlNotice> m_vecNotices;
    std::vector<POINT> m_vecClicks;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_COMMAND:
        {
            auto* pFrom = reinterpret_cast<CWnd*>(lParam);
            m_vecNotices.push_back({message, LOWORD(wParam), HIWORD(wParam), pFrom, 0,
                                    m_fnRead && pFrom ? m_fnRead(pFrom) : 0});
            return 0;
        }
        case WM_NOTIFY:
        {
            auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
            m_vecNotices.push_back({message, (UINT)pHeader->idFrom, pHeader->code,
                                    pHeader->hwndFrom, 0,
                                    m_fnRead ? m_fnRead(pHeader->hwndFrom) : 0});
            return m_lNotifyAnswer;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
        {
            auto* pFrom = reinterpret_cast<CWnd*>(lParam);
            m_vecNotices.push_back({message, pFrom ? (UINT)pFrom->GetDlgCtrlID() : 0,
                                    LOWORD(wParam), pFrom, (int)(SHORT)HIWORD(wParam),
                                    m_fnRead && pFrom ? m_fnRead(pFrom) : 0});
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            ++m_nCtlColorQuestions;
            reinterpret_cast<CDC*>(wParam)->SetTextColor(m_kText);
            return (LRESULT)m_pBrush;
        case WM_LBUTTONDOWN:
            m_vecClicks.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

    std::vector<SControlNotice> Of(UINT message) const
    {
        std::vector<SControlNotice> vecOut;
        for (const auto& notice : m_vecNotices)
            if (notice.message == message)
                vecOut.push_back(notice);
        return vecOut;
    }
};

// Shows the window at (100, 100) with the client size and waits until it is
// on the screen.
inline void ShowParent(CWnd& parent, int nWidth, int nHeight)
{
    ASSERT_TRUE(parent.Create(nullptr, "controls", WS_OVERLAPPED,
                              RECT{100, 100, 100 + nWidth, 100 + nHeight}, nullptr, 0));
    parent.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.GetWidget()));
}

// Runs pending events until the condition holds (false after a bound that
// only keeps a missing event from hanging the test: a busy machine may take
// seconds for what takes milliseconds here).
inline bool ProcessUntil(const std::function<bool()>& fnDone, int nMilliseconds = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone())
    {
        if (timer.elapsed() > nMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void ProcessPending()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline RECT Rect(int x, int y, int cx, int cy)
{
    return RECT{x, y, x + cx, y + cy};
}
