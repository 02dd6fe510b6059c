/*
 * Keeps a doubly linked list of commands with a cursor, m_pkCurrent. Undo and Redo run a command
 * and move the cursor one step only if it succeeds; PushCommand cuts off what follows the cursor
 * and appends there. m_iCount is the cursor's position counted from the base, not the list's
 * length. Commands are refused until Reset has run.
 */
#include "app/shell/UndoHistory.h"

CUndoHistory::CUndoHistory(int limit) : m_iLimit(limit < 1 ? 1 : limit) {}

CUndoHistory::~CUndoHistory()
{
    DeleteFrom(m_pkFirst);
}

void CUndoHistory::DeleteFrom(CUndoCommand* command)
{
    if (!command)
        return;
    // The surviving predecessor must not keep a pointer to a deleted command.
    if (command->m_pkPrevious)
        command->m_pkPrevious->m_pkNext = nullptr;
    if (command == m_pkFirst)
        m_pkFirst = nullptr;
    while (command)
    {
        CUndoCommand* next = command->m_pkNext;
        if (command == m_pkCurrent)
            m_pkCurrent = nullptr;
        delete command;
        command = next;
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
    // The base has no predecessor, so it is never undone.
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

bool CUndoHistory::PushCommand(std::unique_ptr<CUndoCommand> command)
{
    if (!command || !m_bEnabled || !m_bRecording)
        return false;
    CUndoCommand* added = command.release();
    added->m_pkHistory = this;
    if (m_pkCurrent)
    {
        // Commands awaiting redo are not in m_iCount, so deleting them needs no correction.
        DeleteFrom(m_pkCurrent->m_pkNext);
        m_pkCurrent->m_pkNext = added;
        added->m_pkPrevious = m_pkCurrent;
    }
    else
    {
        DeleteFrom(m_pkFirst);
        m_pkFirst = added;
    }
    m_pkCurrent = added;
    m_iCount++;

    // With a limit of 2, a base and two commands give 3 - 1 = 2 and stay; a third gives 3 and one
    // goes.
    if (m_iCount - 1 > m_iLimit)
    {
        // The base stays; the oldest command after it goes. A snapshot told
        // it is dropped swaps itself into the base's place first.
        m_pkFirst->m_pkNext->OnDropped();
        // Read only after OnDropped: if that called SwapWithFirst, the old base is now second and
        // is deleted instead.
        CUndoCommand* dropped = m_pkFirst->m_pkNext;
        m_pkFirst->m_pkNext = dropped->m_pkNext;
        if (dropped->m_pkNext)
            dropped->m_pkNext->m_pkPrevious = m_pkFirst;
        if (m_pkCurrent == dropped)
            m_pkCurrent = m_pkFirst;
        delete dropped;
        m_iCount--;
    }
    return true;
}

bool CUndoHistory::SwapWithFirst(CUndoCommand* command)
{
    CUndoCommand* first = m_pkFirst;
    if (!command || !first || first->m_pkNext != command)
        return false;
    // Base, command, third becomes command, base, third; the count and the cursor stay as they
    // are.
    CUndoCommand* third = command->m_pkNext;
    command->m_pkPrevious = nullptr;
    command->m_pkNext = first;
    first->m_pkPrevious = command;
    first->m_pkNext = third;
    if (third)
        third->m_pkPrevious = first;
    m_pkFirst = command;
    return true;
}
