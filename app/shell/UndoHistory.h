#pragma once
// A bounded list of undo commands. The history owns its commands; the first
// command is the base that every later state is rebuilt from, so dropping
// an old command never drops the base (a snapshot that is about to be
// dropped takes the base's place instead).

#include "platform/win/WinTypes.h"

#include <memory>
#include <vector>

class CImageLayer;
class CUndoHistory;

// What a command remembers of one layer besides its pixels.
struct SLayerState
{
    int iX = 0;
    int iY = 0;
    bool bHidden = false;
    BYTE ucOpacity = 255;
    int iCanvasWidth = 0;
    int iCanvasHeight = 0;
};

class CUndoCommand
{
public:
    CUndoCommand() = default;
    virtual ~CUndoCommand() = default;
    CUndoCommand(const CUndoCommand&) = delete;
    CUndoCommand& operator=(const CUndoCommand&) = delete;

    // A short name of what the command records.
    virtual const char* GetName() const = 0;
    // 0 plain, 1 a change of one layer's pixels, 2 a snapshot of the canvas.
    virtual int GetType() const { return 0; }
    virtual bool RefersToLayer(int id) const { return false; }
    // False when the command could not restore its state; the history then
    // stays where it was.
    virtual bool Undo() { return true; }
    virtual bool Redo() { return true; }
    // Told just before the history drops the command after the first one.
    virtual void OnDropped() {}

    // Look-ups used while a canvas is rebuilt from earlier commands. Each
    // answers false (or lists nothing) when the command stores no such thing.
    virtual const CImageLayer* FindLayer(int id) const { return nullptr; }
    virtual bool GetStoredSize(int& width, int& height) const { return false; }
    virtual bool GetLayerState(int id, SLayerState& state) const { return false; }
    virtual bool CopyLayerImage(int id, CImageLayer* layer) const { return false; }
    virtual bool GetStoredCurrentId(int& id) const { return false; }
    virtual void GetStoredLayerIds(std::vector<int>& ids) const {}

    CUndoCommand* GetNext() const { return m_pkNext; }
    CUndoCommand* GetPrevious() const { return m_pkPrevious; }
    CUndoHistory* GetHistory() const { return m_pkHistory; }

private:
    friend class CUndoHistory;
    CUndoCommand* m_pkNext = nullptr;
    CUndoCommand* m_pkPrevious = nullptr;
    CUndoHistory* m_pkHistory = nullptr;
};

class CUndoHistory
{
public:
    // A limit below 1 is taken as 1: the list always keeps its base and at
    // least one command after it.
    explicit CUndoHistory(int limit);
    virtual ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Clear, then accept commands.
    virtual void Reset();
    // Deletes every command and stops accepting commands.
    virtual void Clear();
    virtual bool Undo();
    virtual bool Redo();

    // Takes the command after the current one, deleting the commands that
    // followed it and, past the limit, the oldest command but the base.
    // False, with the command deleted, while the history is not enabled or
    // not recording.
    bool PushCommand(std::unique_ptr<CUndoCommand> command);

    // Swaps the second command with the first; false when it is not second.
    bool SwapWithFirst(CUndoCommand* command);

    bool IsRecording() const { return m_bRecording; }
    void SetRecording(bool recording) { m_bRecording = recording; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetLimit() const { return m_iLimit; }
    int GetCount() const { return m_iCount; }
    CUndoCommand* GetFirst() const { return m_pkFirst; }
    CUndoCommand* GetCurrent() const { return m_pkCurrent; }

private:
    void DeleteFrom(CUndoCommand* command);

    bool m_bRecording = true;
    bool m_bEnabled = false;
    CUndoCommand* m_pkCurrent = nullptr;
    CUndoCommand* m_pkFirst = nullptr;
    int m_iLimit;
    int m_iCount = 0;
};
