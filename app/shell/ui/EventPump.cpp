#include "app/shell/ui/EventPump.h"

#include "platform/ui/UiApplication.h"

bool CEventPump::PumpPending(bool holdPictureCommands)
{
    const bool wasHolding = m_bHolding;
    m_bHolding = holdPictureCommands;
    ++m_iDepth;
    CUiApplication::PumpMessages();
    --m_iDepth;
    m_bHolding = wasHolding;
    if (!m_bQuitRequested)
        return true;
    m_bQuitRequested = false;
    return false;
}

void CEventPump::PostQuit()
{
    // Qt ends its loop once control returns to it, which is after the
    // pipeline and the handler that started it have returned.
    ++m_iQuitsPosted;
    CUiApplication::Quit(m_iExitCode);
}

void CEventPump::RequestQuit(int exitCode)
{
    m_iExitCode = exitCode;
    if (m_iDepth > 0)
    {
        m_bQuitRequested = true;
        return;
    }
    ++m_iQuitsPosted;
    CUiApplication::Quit(exitCode);
}
