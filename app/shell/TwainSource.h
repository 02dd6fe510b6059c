#pragma once
// The scanner acquisition of the main frame: opens the source manager for
// the frame, finds or lets the user choose a source, runs one scan through
// our scan dialog, writes the picture as a BMP file in the process's private
// temporary folder and tells the frame, in this order: the transfer ended,
// the frame's menus and bars enabled again, the source closed, the picture
// ready. Every failure ends with the frame enabled again and a message.

#include "app/shell/TwainFrame.h"
#include "platform/twain/TwainManager.h"
#include "platform/win/WinTypes.h"

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The bound of every scan: the largest picture the view opens, its pixels
// and its longest side, as the view itself takes them.
SScanLimits ScannerLimits();
// The source manager over SANE, its scans bounded by ScannerLimits().
std::unique_ptr<ITwainManager> CreateScannerManager();

class CTwainSource
{
public:
    typedef std::function<std::unique_ptr<ITwainManager>()> ManagerFactory;

    // The manager comes from the factory at Init; SANE's by default.
    explicit CTwainSource(ManagerFactory factory = CreateScannerManager);
    virtual ~CTwainSource();
    CTwainSource(const CTwainSource&) = delete;
    CTwainSource& operator=(const CTwainSource&) = delete;

    // Whether to take a pending picture: 0 take it, 1 skip it, 2 stop.
    virtual int AcceptImage(const STwImageInfo& info);

    // Loads and opens the manager for the frame; FALSE when there is no
    // frame or the manager cannot be loaded or opened.
    BOOL Init(ITwainFrame* owner);
    BOOL HasDefaultSource();
    BOOL SelectSource();
    // Opens the source and shows its dialog; FALSE when it could not (the
    // cancelled flag tells a cancel from a failure). A failed acquisition
    // leaves no source open.
    BOOL Acquire();
    // Every message of the frame passes here first; TRUE when it was the
    // source's (a finished scan, a close request, which tells why when the
    // source's device could not be opened).
    BOOL ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Unload();

    const std::string& GetScanPath() const { return m_kScanPath; }
    bool IsLoaded() const { return m_spManager != nullptr; }
    bool IsManagerOpen() const { return IsLoaded() && m_bManagerOpen; }
    bool IsSourceOpen() const { return IsManagerOpen() && m_bSourceOpen; }
    bool IsSourceEnabled() const { return IsSourceOpen() && m_bSourceEnabled; }
    bool IsCancelled() const { return m_bCancelled; }
    TW_UINT16 GetReturnCode() const { return m_usReturnCode; }
    // The condition of the last failure, read from the manager when it
    // happened; TWCC_SUCCESS when there was none.
    TW_UINT16 GetCondition() const { return m_usCondition; }
    // True once when the manager's device list changed.
    bool TakeSourcesChanged();

    // The file a scan is written to: "untitled.bmp" in the process's
    // private temporary folder; empty when that folder cannot be made.
    static std::string GetScanFilePath();
    // The message that tells the user why a scan failed, and the values for
    // its "%s": a picture refused as too large names the limit that refused
    // it (ScannerLimits()).
    static const char* GetConditionTextKey(TW_UINT16 condition);
    static std::vector<std::string> GetConditionTextArgs(TW_UINT16 condition);

    // Writes a BMP file from a device-independent bitmap held in a block of
    // dibSize bytes: the 40-byte header, the colour table (colours used, else
    // 2^bits for up to 8 bits) and the rows. 1, 4, 8 and 24 bits per pixel,
    // uncompressed; anything else, or a block too short for what its header
    // announces, is refused. The file is made beside the target and renamed
    // over it, readable by the user only, so a failed write leaves no half
    // file and a link at the path is replaced, never followed.
    static BOOL WriteBitmapFile(const BYTE* dib, size_t dibSize, const std::string& path);

private:
    template <class F> BOOL Call(F call);
    void ReadCondition();
    void TransferImages();
    void CloseSource();
    void Fail(const char* textKey);

    ManagerFactory m_kFactory;
    std::unique_ptr<ITwainManager> m_spManager;
    ITwainFrame* m_pkOwner = nullptr;
    STwIdentity m_kApp;
    STwIdentity m_kSource;
    std::string m_kScanPath;
    // The file this object wrote, so that it removes that file and no other.
    dev_t m_kScanDevice = 0;
    ino_t m_kScanInode = 0;
    TW_UINT16 m_usReturnCode = TWRC_SUCCESS;
    TW_UINT16 m_usCondition = TWCC_SUCCESS;
    bool m_bManagerOpen = false;
    bool m_bSourceOpen = false;
    bool m_bHaveSource = false;
    bool m_bSourceEnabled = false;
    bool m_bCancelled = false;
    bool m_bTransferring = false;
};
