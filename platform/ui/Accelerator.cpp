/*
 * Keeps accelerator tables in one store shared by the whole program and turns key messages into
 * WM_COMMAND. Registration files a table under an id, loading hands out a plain pointer to the
 * current table of that id, and translation asks that table for a command under the live modifier
 * keys.
 */
#include "platform/ui/Accelerator.h"

#include "platform/ui/InputState.h"
#include "platform/ui/Wnd.h"

#include <map>
#include <memory>
#include <utility>

namespace
{
struct SAcceleratorStore
{
    std::map<UINT, HACCEL> mapCurrent;
    // Every table ever registered: a handle never dangles.
    std::vector<std::unique_ptr<CAcceleratorTable>> vecAll;
};

SAcceleratorStore& Store()
{
    static SAcceleratorStore kStore;
    return kStore;
}
} // namespace

CAcceleratorTable::CAcceleratorTable(std::vector<ACCEL> vecEntries)
    : m_vecEntries(std::move(vecEntries))
{
}

WORD CAcceleratorTable::Match(UINT message, WPARAM wParam, bool bControl, bool bShift,
                              bool bAlt) const
{
    if (message != WM_KEYDOWN && message != WM_CHAR)
        return 0;
    for (const ACCEL& rkEntry : m_vecEntries)
    {
        const bool bVirtual = (rkEntry.fVirt & FVIRTKEY) != 0;
        if (bVirtual)
        {
            // Modifiers must be equal, not merely present: an FVIRTKEY | FCONTROL entry is passed
            // over while Shift is down too, so Ctrl+S and Ctrl+Shift+S can be separate entries.
            if (message != WM_KEYDOWN || wParam != rkEntry.key ||
                bControl != ((rkEntry.fVirt & FCONTROL) != 0) ||
                bShift != ((rkEntry.fVirt & FSHIFT) != 0) || bAlt != ((rkEntry.fVirt & FALT) != 0))
                continue;
        }
        else if (message != WM_CHAR || wParam != rkEntry.key ||
                 bAlt != ((rkEntry.fVirt & FALT) != 0))
            continue;
        return rkEntry.cmd;
    }
    return 0;
}

void RegisterAcceleratorTable(UINT nID, std::vector<ACCEL> vecEntries)
{
    SAcceleratorStore& rkStore = Store();
    // The unique_ptr keeps the table at a fixed address when the vector grows; the plain pointers
    // in mapCurrent and in callers rely on that.
    rkStore.vecAll.push_back(std::make_unique<CAcceleratorTable>(std::move(vecEntries)));
    rkStore.mapCurrent[nID] = rkStore.vecAll.back().get();
}

HACCEL LoadAccelerators(UINT nID)
{
    auto it = Store().mapCurrent.find(nID);
    return it == Store().mapCurrent.end() ? nullptr : it->second;
}

int TranslateAccelerator(CWnd* pWnd, HACCEL hAccel, const MSG* pMsg)
{
    if (pWnd == nullptr || hAccel == nullptr || pMsg == nullptr || !pWnd->IsWindow())
        return 0;
    // A negative GetKeyState means the key is down; the toggle bit alone does not count.
    const WORD nCommand = hAccel->Match(pMsg->message, pMsg->wParam, GetKeyState(VK_CONTROL) < 0,
                                        GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0);
    if (nCommand == 0)
        return 0;
    // HIWORD 1: the command came from an accelerator.
    pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(nCommand, 1), 0);
    return 1;
}
