#pragma once
// The source manager over SANE, which runs in the scanner helper. The
// manager's selection dialog and the source's own interface are ours, shown
// by the owner window; the device list comes from the process's SANE
// session. Opening a source answers at once; the device's answer, like a
// finished scan, comes as an event. One source is open at a time; one scan
// makes one picture.

#include "platform/twain/SaneSession.h"
#include "platform/twain/SaneSource.h"
#include "platform/twain/TwainManager.h"

#include <memory>
#include <mutex>

class CSaneManager : public ITwainManager
{
public:
    // Every scan is bounded by kLimits.
    explicit CSaneManager(const SScanLimits& kLimits);
    ~CSaneManager() override;
    CSaneManager(const CSaneManager&) = delete;
    CSaneManager& operator=(const CSaneManager&) = delete;

    TW_UINT16 OpenManager(const STwIdentity& kApp, ITwainWindow* pkOwner) override;
    TW_UINT16 CloseManager() override;
    TW_UINT16 GetDefaultSource(STwIdentity& kSource) override;
    TW_UINT16 UserSelectSource(STwIdentity& kSource) override;
    TW_UINT16 OpenSource(STwIdentity& kSource) override;
    TW_UINT16 CloseSource(STwIdentity& kSource) override;
    TW_UINT16 SetTransferCount(TW_INT16 sCount) override;
    TW_UINT16 GetStatus(STwStatus& kStatus) override;
    TW_UINT16 EnableSource(const STwUserInterface& kUI) override;
    TW_UINT16 DisableSource(STwUserInterface& kUI) override;
    TW_UINT16 ProcessEvent(TW_UINT16& usAnswer) override;
    TW_UINT16 GetImageInfo(STwImageInfo& kInfo) override;
    TW_UINT16 NativeTransfer(std::vector<uint8_t>& rkDib) override;
    TW_UINT16 EndTransfer(STwPendingXfers& kPending) override;
    TW_UINT16 ResetTransfers(STwPendingXfers& kPending) override;
    bool TakeSourcesChanged() override;

    // The open source, for tests and tools; null when none is open.
    CSaneSource* GetOpenSource() { return m_spSource.get(); }

private:
    struct SWake;

    TW_UINT16 Fail(TW_UINT16 usCondition);
    SScanDevice FindDevice(const std::string& kName) const;
    void FillIdentity(const SScanDevice& kDevice, uint32_t uiId, STwIdentity& rkSource) const;

    SScanLimits m_kLimits;
    ITwainWindow* m_pkOwner = nullptr;
    CSaneSession* m_pkSession = nullptr;
    std::shared_ptr<SWake> m_spWake;
    int m_iListener = 0;
    uint64_t m_uiSeenGeneration = 0;
    std::unique_ptr<CSaneSource> m_spSource;
    bool m_bOpen = false;
    bool m_bEnabled = false;
    bool m_bShowingUI = false;
    bool m_bAnnounced = false;
    bool m_bOpenTold = false;
    TW_UINT16 m_usCondition = TWCC_SUCCESS;
};
