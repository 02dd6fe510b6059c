#pragma once
// The source-manager calls the acquisition makes, one typed call per
// operation in place of one entry point with untyped data. Each answers a
// return code (TWRC_*); after a failure GetStatus tells the condition.

#include "platform/twain/ScanReader.h"
#include "platform/twain/TwainTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class ITwainWindow;

class ITwainManager
{
public:
    virtual ~ITwainManager() = default;

    // The manager itself, opened for one owner window.
    virtual TW_UINT16 OpenManager(const STwIdentity& kApp, ITwainWindow* pkOwner) = 0;
    virtual TW_UINT16 CloseManager() = 0;

    // Sources.
    virtual TW_UINT16 GetDefaultSource(STwIdentity& kSource) = 0;
    virtual TW_UINT16 UserSelectSource(STwIdentity& kSource) = 0;
    // Answers at once; a source whose device could not be opened asks to
    // be closed later (ProcessEvent), GetStatus telling why.
    virtual TW_UINT16 OpenSource(STwIdentity& kSource) = 0;
    virtual TW_UINT16 CloseSource(STwIdentity& kSource) = 0;
    // The number of pictures the application takes (-1: any number).
    virtual TW_UINT16 SetTransferCount(TW_INT16 sCount) = 0;
    virtual TW_UINT16 GetStatus(STwStatus& kStatus) = 0;
    virtual TW_UINT16 EnableSource(const STwUserInterface& kUI) = 0;
    virtual TW_UINT16 DisableSource(STwUserInterface& kUI) = 0;
    // Hands a window event to the source; TWRC_DSEVENT with its answer
    // (MSG_XFERREADY, MSG_CLOSEDSREQ ...) when it was the source's,
    // TWRC_NOTDSEVENT otherwise. After MSG_CLOSEDSREQ GetStatus tells why
    // the source asks to close: TWCC_SUCCESS for the user's own close.
    virtual TW_UINT16 ProcessEvent(TW_UINT16& usAnswer) = 0;

    // Transfers.
    virtual TW_UINT16 GetImageInfo(STwImageInfo& kInfo) = 0;
    // TWRC_XFERDONE with the device-independent bitmap (header, colour
    // table, rows) in rkDib; TWRC_CANCEL or TWRC_FAILURE otherwise.
    virtual TW_UINT16 NativeTransfer(std::vector<uint8_t>& rkDib) = 0;
    virtual TW_UINT16 EndTransfer(STwPendingXfers& kPending) = 0;
    virtual TW_UINT16 ResetTransfers(STwPendingXfers& kPending) = 0;

    // True once when the list of devices changed since the last ask (a
    // background look-up came in), so that the default source is worth
    // asking for again.
    virtual bool TakeSourcesChanged() = 0;
};

// The manager over SANE, its scans bounded by kLimits (the caller knows the
// largest picture the program takes).
std::unique_ptr<ITwainManager> CreateSaneManager(const SScanLimits& kLimits);
