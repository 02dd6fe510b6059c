#pragma once
// A window that writes down the messages it receives, for the window
// layer's tests.

#include "platform/ui/Wnd.h"

#include <set>
#include <vector>

struct SRecordedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CRecordingWnd : public CWnd
{
public:
    // Messages left out of the record (all are recorded when empty).
    std::set<UINT> m_setIgnored;
    std::vector<SRecordedMessage> m_vecMessages;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (m_setIgnored.count(message) == 0)
            m_vecMessages.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }

    std::vector<UINT> Numbers() const
    {
        std::vector<UINT> vecNumbers;
        for (const auto& m : m_vecMessages)
            vecNumbers.push_back(m.message);
        return vecNumbers;
    }

    std::vector<SRecordedMessage> Only(std::set<UINT> setMessages) const
    {
        std::vector<SRecordedMessage> vecOut;
        for (const auto& m : m_vecMessages)
            if (setMessages.count(m.message))
                vecOut.push_back(m);
        return vecOut;
    }
};

inline RECT MakeRect(int x, int y, int cx, int cy)
{
    return RECT{x, y, x + cx, y + cy};
}
