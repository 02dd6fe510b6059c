/*
 * Tracks the render states in force during a walk down the scene tree, one stack per kind. Push
 * and Pop must be paired, because Pop removes the top of the kind without comparing pointers.
 * ApplyTo then resolves the tops into a geometry's slots.
 */
#include "engine/core/RenderStateStack.h"

namespace
{
CRenderState* s_apkDefaultState[CRenderStateStack::KINDS] = {};
}

CRenderState* CRenderStateStack::GetDefaultState(int iKind)
{
    return ValidKind(iKind) ? s_apkDefaultState[iKind] : nullptr;
}

CRenderStateStack::CRenderStateStack()
{
    for (int k = 0; k < KINDS; ++k)
    {
        for (int i = 0; i < ENTRIES; ++i)
            m_aapkEntry[k][i] = nullptr;
        // The default is copied at construction and stays as entry 0 for the life of the stack.
        m_aapkEntry[k][0] = s_apkDefaultState[k];
        m_aiCount[k] = 0;
        m_aiOverflow[k] = 0;
    }
}

void CRenderStateStack::Push(CRenderState* pkState)
{
    if (!pkState)
        return;
    int k = pkState->GetStateType();
    if (!ValidKind(k))
        return;
    if (m_aiCount[k] >= MAX_PUSHED)
    {
        ++m_aiOverflow[k];
        return;
    }
    // The count is also the index of the top, so incrementing first leaves entry 0 alone. No
    // reference is taken: a pushed state must stay alive until its pop.
    m_aapkEntry[k][++m_aiCount[k]] = pkState;
}

void CRenderStateStack::Pop(CRenderState* pkState)
{
    if (!pkState)
        return;
    int k = pkState->GetStateType();
    if (!ValidKind(k))
        return;
    // The pop of a refused push must not take a state that was pushed.
    if (m_aiOverflow[k] > 0)
    {
        --m_aiOverflow[k];
        return;
    }
    if (m_aiCount[k] > 0)
        m_aapkEntry[k][m_aiCount[k]--] = nullptr;
}

void CRenderStateStack::ApplyTo(SmartPointer<CRenderState>* aspkSlots) const
{
    if (!aspkSlots)
        return;
    for (int k = 0; k < KINDS; ++k)
    {
        int iCount = m_aiCount[k];
        // Resolve receives the array from entry 1 on, so the default is not among the states it
        // sees.
        if (iCount > 0)
            aspkSlots[k] = m_aapkEntry[k][iCount]->Resolve(iCount, &m_aapkEntry[k][1]);
        else
            aspkSlots[k] = m_aapkEntry[k][0];
    }
}

int CRenderStateStack::GetCount(int iKind) const
{
    return ValidKind(iKind) ? m_aiCount[iKind] : 0;
}

CRenderState* CRenderStateStack::GetEntry(int iKind, int iEntry) const
{
    if (!ValidKind(iKind) || iEntry < 0 || iEntry >= ENTRIES)
        return nullptr;
    return m_aapkEntry[iKind][iEntry];
}
