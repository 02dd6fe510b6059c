#pragma once
// The framing of what the program and its scanner helper (plennix-scanner)
// say to each other over their socket: each message is a header of three
// little-endian 32-bit words (payload size, type, the request's id), then
// its payload. The helper answers each request but the cancel, in the order
// it was asked, with the request's id. What the other side sends is outside
// input: a message is taken only whole and with a sane header, and the
// reader never holds more than one message's bound beyond what it read.
// Before any answer the helper says hello, unasked, as soon as it runs: a
// helper that ends before its hello could not be started at all. The hello
// tells the protocol's version and keeps its shape in every version, so a
// helper of another build is told apart before it is asked anything.

#include <cstddef>
#include <cstdint>
#include <vector>

// The helper's file name, beside the program.
constexpr const char* SCAN_HELPER_NAME = "plennix-scanner";
// The helper's end of the socket, as the helper finds it.
constexpr int SCAN_HELPER_SOCKET_FD = 3;
// The version of what the two sides say, told by the hello; raised whenever
// a message changes. A hello without payload is the first version's.
constexpr uint32_t SCAN_PROTOCOL_VERSION = 2;

enum EScanMessageType : uint16_t
{
    // Requests, program to helper.
    SCAN_LOOKUP = 1, // the device list
    SCAN_OPEN,       // a device by name
    SCAN_SET_OPTION, // an option of the open device, by name, the value as text
    SCAN_START,      // the next frame of a scan
    SCAN_READ,       // at most n bytes of the frame under way
    SCAN_END,        // the scan is over (sane_cancel)
    SCAN_CLOSE,      // the open device
    SCAN_CANCEL,     // out of band, no answer: stop the read under way at once

    // Helper to program: the first message, unasked, id 0, the protocol's
    // version as its payload.
    SCAN_HELLO = 0x100,

    // Answers, helper to program.
    SCAN_DEVICES = 0x101, // to SCAN_LOOKUP
    SCAN_SETTINGS,        // to SCAN_OPEN and SCAN_SET_OPTION
    SCAN_FRAME,           // to SCAN_START
    SCAN_DATA,            // to SCAN_READ
    SCAN_DONE,            // to SCAN_END and SCAN_CLOSE
};

constexpr size_t SCAN_MESSAGE_HEADER = 12;
// The largest payload either side sends: a device list of the most devices
// with the longest texts fits (ScanReplies.cpp checks it), and so does a read
// of a whole chunk.
constexpr size_t SCAN_MAX_PAYLOAD = (size_t)2 << 20;

struct SScanMessage
{
    uint16_t m_usType = 0;
    uint32_t m_uiId = 0;
    std::vector<uint8_t> m_kPayload;
};

// The answer a request gets; 0 for the cancel and for what is no request.
uint16_t ScanAnswerType(uint16_t usRequest);

// The hello's payload, as this build's helper sends it.
std::vector<uint8_t> ScanHelloPayload();
// Whether a message is a hello of any version, and which.
bool ReadScanHello(const SScanMessage& kMessage, uint32_t& ruiVersion);
// Whether a message is the hello of this build's protocol.
bool IsScanHello(const SScanMessage& kMessage);

// Appends one framed message to rkOut.
void AppendScanMessage(std::vector<uint8_t>& rkOut, uint16_t usType, uint32_t uiId,
                       const std::vector<uint8_t>& kPayload);

// Cuts a byte stream into messages as its bytes come in.
class CScanMessageReader
{
public:
    explicit CScanMessageReader(size_t uiMaxPayload = SCAN_MAX_PAYLOAD);

    // Adds bytes read from the stream.
    void Feed(const uint8_t* pucBytes, size_t uiLength);
    // The next whole message; false when there is none yet, or the stream
    // is broken (a header no message may have): IsBroken tells.
    bool Take(SScanMessage& rkMessage);
    bool IsBroken() const { return m_bBroken; }
    // No part of a message is waiting: the stream may end here.
    bool IsEmpty() const { return m_kBuffer.size() == m_uiStart; }

private:
    size_t m_uiMaxPayload;
    std::vector<uint8_t> m_kBuffer;
    size_t m_uiStart = 0;
    bool m_bBroken = false;
};
