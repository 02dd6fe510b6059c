#include "app/shell/LayerSnapshotCommand.h"

#include "app/shell/LayerCanvas.h"

#include <algorithm>

CLayerSnapshotCommand::CLayerSnapshotCommand(ILayerCanvasHost* pHost) : m_pkHost(pHost)
{
    CLayerCanvas* pCanvas = pHost ? pHost->GetCanvas() : nullptr;
    if (!pCanvas)
    {
        m_bComplete = false;
        return;
    }
    m_iWidth = pCanvas->GetWidth();
    m_iHeight = pCanvas->GetHeight();
    for (int i = 0; i < pCanvas->GetLayerCount(); i++)
    {
        std::unique_ptr<CImageLayer> pClone = pCanvas->GetLayer(i)->Clone();
        if (!pClone)
        {
            m_bComplete = false;
            continue;
        }
        m_kLayers.push_back(std::move(pClone));
    }
    m_iCurrentId = pCanvas->GetCurrentLayerId();
}

const CImageLayer* CLayerSnapshotCommand::GetLayer(int iIndex) const
{
    if (iIndex < 0 || iIndex >= (int)m_kLayers.size())
        return nullptr;
    return m_kLayers[iIndex].get();
}

const CImageLayer* CLayerSnapshotCommand::FindLayer(int iId) const
{
    for (const auto& pLayer : m_kLayers)
        if (pLayer->m_iId == iId)
            return pLayer.get();
    return nullptr;
}

bool CLayerSnapshotCommand::RefersToLayer(int iId) const
{
    return FindLayer(iId) != nullptr;
}

bool CLayerSnapshotCommand::GetStoredSize(int& iWidth, int& iHeight) const
{
    iWidth = m_iWidth;
    iHeight = m_iHeight;
    return true;
}

bool CLayerSnapshotCommand::GetLayerState(int iId, SLayerState& kState) const
{
    const CImageLayer* pLayer = FindLayer(iId);
    if (!pLayer)
        return false;
    kState.iX = pLayer->m_iX;
    kState.iY = pLayer->m_iY;
    kState.bHidden = pLayer->m_bHidden;
    kState.ucOpacity = pLayer->m_ucOpacity;
    kState.iCanvasWidth = m_iWidth;
    kState.iCanvasHeight = m_iHeight;
    return true;
}

bool CLayerSnapshotCommand::CopyLayerImage(int iId, CImageLayer* pLayer) const
{
    const CImageLayer* pStored = FindLayer(iId);
    if (!pStored || !pLayer)
        return false;
    if (!PixelBufferHasPixels(&pStored->m_kImage))
    {
        PixelBufferDestroy(&pLayer->m_kImage);
        return true;
    }
    return PixelBufferCopy(&pLayer->m_kImage, &pStored->m_kImage);
}

bool CLayerSnapshotCommand::GetStoredCurrentId(int& iId) const
{
    iId = m_iCurrentId;
    return true;
}

void CLayerSnapshotCommand::GetStoredLayerIds(std::vector<int>& kIds) const
{
    for (const auto& pLayer : m_kLayers)
        kIds.push_back(pLayer->m_iId);
}

void CLayerSnapshotCommand::OnDropped()
{
    if (CUndoHistory* pHistory = GetHistory())
        pHistory->SwapWithFirst(this);
}

bool CLayerSnapshotCommand::Restore(std::vector<std::unique_ptr<CImageLayer>> kLayers, int iWidth,
                                    int iHeight, int iCurrentId)
{
    CLayerCanvas* pCanvas = m_pkHost->GetCanvas();
    if (!pCanvas)
        return false;
    pCanvas->RemoveAll();
    for (auto& pLayer : kLayers)
        pCanvas->AppendLayer(std::move(pLayer));

    CUndoHistory* pHistory = GetHistory();
    if (pHistory)
        pHistory->SetRecording(false);
    m_pkHost->SetCanvasSize(iWidth, iHeight, 0);
    m_pkHost->SelectLayer(iCurrentId);
    m_pkHost->Redraw(nullptr);
    if (pHistory)
        pHistory->SetRecording(true);
    return true;
}

bool CLayerSnapshotCommand::Redo()
{
    if (!m_pkHost || !m_bComplete)
        return false;
    // Every clone is made before the canvas is touched, so a failed copy
    // leaves the canvas as it was.
    std::vector<std::unique_ptr<CImageLayer>> kLayers;
    for (const auto& pStored : m_kLayers)
    {
        std::unique_ptr<CImageLayer> pClone = pStored->Clone();
        if (!pClone)
            return false;
        kLayers.push_back(std::move(pClone));
    }
    return Restore(std::move(kLayers), m_iWidth, m_iHeight, m_iCurrentId);
}

bool CLayerSnapshotCommand::Undo()
{
    if (!m_pkHost || !GetPrevious())
        return false;
    CLayerCanvas* pCanvas = m_pkHost->GetCanvas();
    if (!pCanvas)
        return false;

    // The commands before this one, oldest first.
    std::vector<const CUndoCommand*> kEarlier;
    for (const CUndoCommand* p = GetPrevious(); p; p = p->GetPrevious())
        kEarlier.push_back(p);
    std::reverse(kEarlier.begin(), kEarlier.end());

    // A snapshot that lost a layer while it was built cannot be a base.
    for (const CUndoCommand* p : kEarlier)
    {
        auto* pSnapshot = dynamic_cast<const CLayerSnapshotCommand*>(p);
        if (pSnapshot && !pSnapshot->IsComplete())
            return false;
    }

    std::vector<int> kIds;
    int iCurrentId = pCanvas->GetCurrentLayerId();
    int iWidth = pCanvas->GetWidth(), iHeight = pCanvas->GetHeight();
    for (const CUndoCommand* p : kEarlier)
    {
        std::vector<int> kStored;
        p->GetStoredLayerIds(kStored);
        for (int iId : kStored)
            if (std::find(kIds.begin(), kIds.end(), iId) == kIds.end())
                kIds.push_back(iId);
        p->GetStoredCurrentId(iCurrentId);
        p->GetStoredSize(iWidth, iHeight);
    }

    std::vector<std::unique_ptr<CImageLayer>> kLayers;
    for (int iId : kIds)
    {
        std::unique_ptr<CImageLayer> pLayer;
        if (iId < 0)
            pLayer = std::make_unique<CBackgroundLayer>(pCanvas->GetStorage());
        else
            pLayer = std::make_unique<CImageLayer>(pCanvas->GetStorage());
        pLayer->m_iId = iId;
        for (const CUndoCommand* p : kEarlier)
        {
            SLayerState kState;
            if (!p->GetLayerState(iId, kState))
                continue;
            pLayer->m_iX = kState.iX;
            pLayer->m_iY = kState.iY;
            pLayer->m_bHidden = kState.bHidden;
            pLayer->m_ucOpacity = kState.ucOpacity;
        }
        // The pixels: the latest snapshot holding the layer, then the pixel
        // changes recorded after it.
        size_t uiStart = 0;
        for (size_t i = kEarlier.size(); i-- > 0;)
        {
            if (kEarlier[i]->GetType() == TYPE && kEarlier[i]->RefersToLayer(iId))
            {
                if (!kEarlier[i]->CopyLayerImage(iId, pLayer.get()))
                    return false;
                uiStart = i + 1;
                break;
            }
        }
        for (size_t i = uiStart; i < kEarlier.size(); i++)
            if (kEarlier[i]->GetType() == 1 && kEarlier[i]->RefersToLayer(iId) &&
                !kEarlier[i]->CopyLayerImage(iId, pLayer.get()))
                return false;
        kLayers.push_back(std::move(pLayer));
    }
    return Restore(std::move(kLayers), iWidth, iHeight, iCurrentId);
}
