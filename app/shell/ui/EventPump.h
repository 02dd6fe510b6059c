#pragma once
// The pump the pipelines call between their steps (IEventPump), and the one
// way the program ends its message loop. Pending events are delivered while
// a pipeline runs; what must not run under it (closing, exiting, opening,
// dropping, rotating, every command that replaces pictures) is held by the
// frame's logic and the view, which see the pipeline running. A request to
// end the program made while a pipeline pumps is taken by the pump, which
// answers false; the view posts it again, and the loop ends once control is
// back in it, after the pipeline has returned.

#include "app/enhance/ViewHost.h"

class CEventPump : public IEventPump
{
public:
    bool PumpPending(bool holdPictureCommands) override;
    void PostQuit() override;

    // Ends the message loop with the code; while a pipeline pumps, the
    // request goes to that pump first.
    void RequestQuit(int exitCode = 0);

    bool IsPumping() const { return m_iDepth > 0; }
    // The pump running now holds picture commands back.
    bool IsHolding() const { return m_bHolding; }
    int GetExitCode() const { return m_iExitCode; }
    // How many quit requests reached the message loop.
    int GetQuitsPosted() const { return m_iQuitsPosted; }

private:
    int m_iDepth = 0;
    bool m_bHolding = false;
    bool m_bQuitRequested = false;
    int m_iExitCode = 0;
    int m_iQuitsPosted = 0;
};
