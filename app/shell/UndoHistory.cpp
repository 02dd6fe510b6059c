#include "app/shell/UndoHistory.h"

CUndoHistory::CUndoHistory(int iLimit) : m_iLimit(iLimit < 1 ? 1 : iLimit) {}

CUndoHistory::~CUndoHistory()
{
    DeleteFrom(m_pkFirst);
}

void CUndoHistory::DeleteFrom(CUndoCommand* pCommand)
{
    if (!pCommand)
        return;
    if (pCommand->m_pkPrevious)
        pCommand->m_pkPrevious->m_pkNext = nullptr;
    if (pCommand == m_pkFirst)
        m_pkFirst = nullptr;
    while (pCommand)
    {
        CUndoCommand* pNext = pCommand->m_pkNext;
        if (pCommand == m_pkCurrent)
            m_pkCurrent = nullptr;
        delete pCommand;
        pCommand = pNext;
    }
}

void CUndoHistory::Clear()
{
    DeleteFrom(m_pkFirst);
    m_pkFirst = nullptr;
    m_pkCurrent = nullptr;
    m_iCount = 0;
    m_bEnabled = false;
}

void CUndoHistory::Reset()
{
    Clear();
    m_bEnabled = true;
}

bool CUndoHistory::Undo()
{
    if (!m_pkCurrent || !m_pkCurrent->m_pkPrevious)
        return false;
    if (!m_pkCurrent->Undo())
        return false;
    m_iCount--;
    m_pkCurrent = m_pkCurrent->m_pkPrevious;
    return true;
}

bool CUndoHistory::Redo()
{
    if (!m_pkCurrent || !m_pkCurrent->m_pkNext)
        return false;
    if (!m_pkCurrent->m_pkNext->Redo())
        return false;
    m_pkCurrent = m_pkCurrent->m_pkNext;
    m_iCount++;
    return true;
}

bool CUndoHistory::PushCommand(std::unique_ptr<CUndoCommand> pCommand)
{
    if (!pCommand || !m_bEnabled || !m_bRecording)
        return false;
    CUndoCommand* pNew = pCommand.release();
    pNew->m_pkHistory = this;
    if (m_pkCurrent)
    {
        DeleteFrom(m_pkCurrent->m_pkNext);
        m_pkCurrent->m_pkNext = pNew;
        pNew->m_pkPrevious = m_pkCurrent;
    }
    else
    {
        DeleteFrom(m_pkFirst);
        m_pkFirst = pNew;
    }
    m_pkCurrent = pNew;
    m_iCount++;

    if (m_iCount - 1 > m_iLimit)
    {
        // The base stays; the oldest command after it goes. A snapshot told
        // it is dropped swaps itself into the base's place first.
        m_pkFirst->m_pkNext->OnDropped();
        CUndoCommand* pDropped = m_pkFirst->m_pkNext;
        m_pkFirst->m_pkNext = pDropped->m_pkNext;
        if (pDropped->m_pkNext)
            pDropped->m_pkNext->m_pkPrevious = m_pkFirst;
        if (m_pkCurrent == pDropped)
            m_pkCurrent = m_pkFirst;
        delete pDropped;
        m_iCount--;
    }
    return true;
}

bool CUndoHistory::SwapWithFirst(CUndoCommand* pCommand)
{
    CUndoCommand* pFirst = m_pkFirst;
    if (!pCommand || !pFirst || pFirst->m_pkNext != pCommand)
        return false;
    CUndoCommand* pThird = pCommand->m_pkNext;
    pCommand->m_pkPrevious = nullptr;
    pCommand->m_pkNext = pFirst;
    pFirst->m_pkPrevious = pCommand;
    pFirst->m_pkNext = pThird;
    if (pThird)
        pThird->m_pkPrevious = pFirst;
    m_pkFirst = pCommand;
    return true;
}
