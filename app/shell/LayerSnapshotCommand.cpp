/*
 * Copies a canvas and puts layer stacks back on it for undo and redo. The constructor clones the
 * layers, and Redo clones those copies again for the canvas. Undo does not use this command's own
 * layers: it works out the earlier stack from the commands reached through GetPrevious. Both build
 * the complete stack first and then pass it to Restore, which replaces the canvas contents and
 * lets the host apply size, selection and redraw.
 */
#include "app/shell/LayerSnapshotCommand.h"

#include "app/shell/LayerCanvas.h"

#include <algorithm>

// Without a host or canvas the snapshot stays empty and incomplete, so Redo refuses it.
CLayerSnapshotCommand::CLayerSnapshotCommand(ILayerCanvasHost* host) : m_pkHost(host)
{
    CLayerCanvas* canvas = host ? host->GetCanvas() : nullptr;
    if (!canvas)
    {
        m_bComplete = false;
        return;
    }
    m_iWidth = canvas->GetWidth();
    m_iHeight = canvas->GetHeight();
    for (int i = 0; i < canvas->GetLayerCount(); i++)
    {
        std::unique_ptr<CImageLayer> clone = canvas->GetLayer(i)->Clone();
        if (!clone)
        {
            // The remaining layers are still cloned, but the cleared flag makes Redo refuse this
            // snapshot and a later snapshot's Undo refuse it as a base.
            m_bComplete = false;
            continue;
        }
        m_kLayers.push_back(std::move(clone));
    }
    m_iCurrentId = canvas->GetCurrentLayerId();
}

const CImageLayer* CLayerSnapshotCommand::GetLayer(int index) const
{
    if (index < 0 || index >= (int)m_kLayers.size())
        return nullptr;
    return m_kLayers[index].get();
}

// The returned layer still belongs to this command and lives no longer than it does.
const CImageLayer* CLayerSnapshotCommand::FindLayer(int id) const
{
    for (const auto& layer : m_kLayers)
        if (layer->m_iId == id)
            return layer.get();
    return nullptr;
}

bool CLayerSnapshotCommand::RefersToLayer(int id) const
{
    return FindLayer(id) != nullptr;
}

bool CLayerSnapshotCommand::GetStoredSize(int& width, int& height) const
{
    width = m_iWidth;
    height = m_iHeight;
    return true;
}

// On false the state is left untouched; Undo relies on the result to pass over commands that do
// not hold the layer.
bool CLayerSnapshotCommand::GetLayerState(int id, SLayerState& state) const
{
    const CImageLayer* layer = FindLayer(id);
    if (!layer)
        return false;
    state.iX = layer->m_iX;
    state.iY = layer->m_iY;
    state.bHidden = layer->m_bHidden;
    state.ucOpacity = layer->m_ucOpacity;
    state.iCanvasWidth = m_iWidth;
    state.iCanvasHeight = m_iHeight;
    return true;
}

// Only pixels are copied; position, opacity and the hidden flag come through GetLayerState.
bool CLayerSnapshotCommand::CopyLayerImage(int id, CImageLayer* layer) const
{
    const CImageLayer* stored = FindLayer(id);
    if (!stored || !layer)
        return false;
    return layer->CopyPixels(&stored->m_kImage);
}

bool CLayerSnapshotCommand::GetStoredCurrentId(int& id) const
{
    id = m_iCurrentId;
    return true;
}

// Appends in stack order, bottom first, without clearing ids.
void CLayerSnapshotCommand::GetStoredLayerIds(std::vector<int>& ids) const
{
    for (const auto& layer : m_kLayers)
        ids.push_back(layer->m_iId);
}

void CLayerSnapshotCommand::OnDropped()
{
    if (CUndoHistory* history = GetHistory())
        history->SwapWithFirst(this);
}

bool CLayerSnapshotCommand::Restore(std::vector<std::unique_ptr<CImageLayer>> layers, int width,
                                    int height, int currentId)
{
    CLayerCanvas* canvas = m_pkHost->GetCanvas();
    if (!canvas)
        return false;
    // RemoveAll sets the current index to 0, so the first layer appended, the background, is
    // current until SelectLayer runs below.
    canvas->RemoveAll();
    for (auto& layer : layers)
        canvas->AppendLayer(std::move(layer));

    // Recording is off while the window applies size and selection, so that these steps do not
    // enter the history as new commands.
    CUndoHistory* history = GetHistory();
    if (history)
        history->SetRecording(false);
    m_pkHost->SetCanvasSize(width, height, 0);
    m_pkHost->SelectLayer(currentId);
    m_pkHost->Redraw(nullptr);
    if (history)
        history->SetRecording(true);
    return true;
}

bool CLayerSnapshotCommand::Redo()
{
    if (!m_pkHost || !m_bComplete)
        return false;
    // Every clone is made before the canvas is touched, so a failed copy
    // leaves the canvas as it was.
    std::vector<std::unique_ptr<CImageLayer>> layers;
    // The stored layers are cloned rather than moved, so the command can be redone again later.
    for (const auto& stored : m_kLayers)
    {
        std::unique_ptr<CImageLayer> clone = stored->Clone();
        if (!clone)
            return false;
        layers.push_back(std::move(clone));
    }
    return Restore(std::move(layers), m_iWidth, m_iHeight, m_iCurrentId);
}

bool CLayerSnapshotCommand::Undo()
{
    // With no earlier command there is nothing to rebuild the canvas from.
    if (!m_pkHost || !GetPrevious())
        return false;
    CLayerCanvas* canvas = m_pkHost->GetCanvas();
    if (!canvas)
        return false;

    // The commands before this one, oldest first.
    std::vector<const CUndoCommand*> earlier;
    // The chain runs from newest to oldest. It is turned round so that, in the loops below, later
    // commands overwrite what earlier ones stored.
    for (const CUndoCommand* p = GetPrevious(); p; p = p->GetPrevious())
        earlier.push_back(p);
    std::reverse(earlier.begin(), earlier.end());

    // A snapshot that lost a layer while it was built cannot be a base.
    for (const CUndoCommand* p : earlier)
    {
        auto* snapshot = dynamic_cast<const CLayerSnapshotCommand*>(p);
        if (snapshot && !snapshot->IsComplete())
            return false;
    }

    std::vector<int> ids;
    // The canvas's present values are the starting point and stay if no earlier command stores its
    // own.
    int currentId = canvas->GetCurrentLayerId();
    int width = canvas->GetWidth(), height = canvas->GetHeight();
    for (const CUndoCommand* p : earlier)
    {
        std::vector<int> stored;
        p->GetStoredLayerIds(stored);
        // Each id enters once, at its first appearance, which fixes the stack order: stored lists
        // -1, 5 and then -1, 5, 7 give -1, 5, 7.
        for (int id : stored)
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        p->GetStoredCurrentId(currentId);
        p->GetStoredSize(width, height);
    }

    std::vector<std::unique_ptr<CImageLayer>> layers;
    for (int id : ids)
    {
        std::unique_ptr<CImageLayer> layer;
        // A negative id stands for the background layer.
        if (id < 0)
            layer = std::make_unique<CBackgroundLayer>(canvas->GetStorage());
        else
            layer = std::make_unique<CImageLayer>(canvas->GetStorage());
        layer->m_iId = id;
        // Every command that knows the layer overwrites the state, so the latest one decides.
        for (const CUndoCommand* p : earlier)
        {
            SLayerState state;
            if (!p->GetLayerState(id, state))
                continue;
            layer->m_iX = state.iX;
            layer->m_iY = state.iY;
            layer->m_bHidden = state.bHidden;
            layer->m_ucOpacity = state.ucOpacity;
        }
        // The pixels: the latest snapshot holding the layer, then the pixel
        // changes recorded after it.
        size_t start = 0;
        // Counts down from the newest command; testing before the decrement lets the unsigned
        // index end at 0. For three commands it visits 2, 1, 0.
        for (size_t i = earlier.size(); i-- > 0;)
        {
            if (earlier[i]->GetType() == TYPE && earlier[i]->RefersToLayer(id))
            {
                // Giving up here leaves the canvas as it was, since Restore has not run yet.
                if (!earlier[i]->CopyLayerImage(id, layer.get()))
                    return false;
                // If the snapshot is at index 2, changes are applied from index 3 on. If no
                // snapshot holds the layer, start stays 0 and the pixel changes are applied from
                // the oldest.
                start = i + 1;
                break;
            }
        }
        for (size_t i = start; i < earlier.size(); i++)
            if (earlier[i]->GetType() == 1 && earlier[i]->RefersToLayer(id) &&
                !earlier[i]->CopyLayerImage(id, layer.get()))
                return false;
        layers.push_back(std::move(layer));
    }
    return Restore(std::move(layers), width, height, currentId);
}
