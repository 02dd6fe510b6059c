#pragma once
// Render states pushed on the way down the scene tree, per kind: entry 0 is
// the kind's default state, entries 1 to 127 the pushed ones.

#include "engine/core/RenderState.h"
#include "engine/core/SmartPointer.h"

class CRenderStateStack
{
public:
    static constexpr int KINDS = CRenderState::STATE_KINDS;
    static constexpr int ENTRIES = 128;
    static constexpr int MAX_PUSHED = ENTRIES - 1;

    CRenderStateStack();
    CRenderStateStack(const CRenderStateStack&) = delete;
    CRenderStateStack& operator=(const CRenderStateStack&) = delete;

    // Ignored (and remembered, so that the matching pop is skipped) when 127
    // states of the kind are pushed already; a state of no valid kind is
    // ignored too.
    void Push(CRenderState* pkState);
    // Clears the top entry of the state's kind, whatever it holds.
    void Pop(CRenderState* pkState);
    // Slot k of the geometry becomes what the top pushed state of kind k
    // resolves to, or the kind's default state when none is pushed.
    void ApplyTo(SmartPointer<CRenderState>* aspkSlots) const;

    int GetCount(int iKind) const;
    CRenderState* GetEntry(int iKind, int iEntry) const;

    // The per-kind default states; the engine sets none.
    static CRenderState* GetDefaultState(int iKind);

private:
    static bool ValidKind(int iKind) { return iKind >= 0 && iKind < KINDS; }

    CRenderState* m_aapkEntry[KINDS][ENTRIES];
    int m_aiCount[KINDS];
    // Pushes refused for overflow that still wait for their pop.
    int m_aiOverflow[KINDS];
};
