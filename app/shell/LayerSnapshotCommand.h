#pragma once
// An undo command holding a full copy of a canvas: its size, a clone of
// every layer and the current layer's id, all taken when it is built. The
// display window pushes one after every new picture as the history's base.

#include "app/shell/ImageLayer.h"
#include "app/shell/LayerCanvasHost.h"
#include "app/shell/UndoHistory.h"

#include <memory>
#include <vector>

class CLayerSnapshotCommand : public CUndoCommand
{
public:
    static constexpr int TYPE = 2;

    explicit CLayerSnapshotCommand(ILayerCanvasHost* host);

    const char* GetName() const override { return "Layer snapshot"; }
    int GetType() const override { return TYPE; }
    bool RefersToLayer(int id) const override;
    // Rebuilds the canvas from the commands before this one.
    bool Undo() override;
    // Puts the stored layers back on the canvas.
    bool Redo() override;
    // Becomes the history's base in place of the first command.
    void OnDropped() override;

    const CImageLayer* FindLayer(int id) const override;
    bool GetStoredSize(int& width, int& height) const override;
    bool GetLayerState(int id, SLayerState& state) const override;
    bool CopyLayerImage(int id, CImageLayer* layer) const override;
    bool GetStoredCurrentId(int& id) const override;
    void GetStoredLayerIds(std::vector<int>& ids) const override;

    // False when a layer's pixels could not be copied while building; such
    // a snapshot refuses to restore a canvas.
    bool IsComplete() const { return m_bComplete; }
    int GetLayerCount() const { return (int)m_kLayers.size(); }
    const CImageLayer* GetLayer(int index) const;

private:
    // Puts the layers on the canvas, then has the window apply size, current
    // layer and redraw with recording off.
    bool Restore(std::vector<std::unique_ptr<CImageLayer>> layers, int width, int height,
                 int currentId);

    ILayerCanvasHost* m_pkHost;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::unique_ptr<CImageLayer>> m_kLayers;
    int m_iCurrentId = -1;
    bool m_bComplete = true;
};
