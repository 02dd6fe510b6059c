// A stand-in for the program in the scanner helper's tests, so that a test
// can kill the program outright mid-scan: it starts the helper as the
// program does, opens the device in it, starts a scan, reads the first
// answer to a read and asks for one more, which a stalling device never
// answers. Then it says "helper <pid>" on its standard output and waits for
// the end of its standard input.
//
//   scanning_program <helper> <device> [NAME=value...]
//
// The entries after the device go to the helper's environment. Exit codes:
// 0 at the end of its input, 1 when the helper did not start or answer as
// asked, 2 bad use.
#include "platform/twain/ScanMessage.h"
#include "platform/twain/ScanReplies.h"
#include "platform/twain/ScannerProcess.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The next message from the helper, within a minute.
bool Receive(int iSocket, CScanMessageReader& rkReader, SScanMessage& rkMessage)
{
    while (!rkReader.Take(rkMessage))
    {
        pollfd kWatch{iSocket, POLLIN, 0};
        uint8_t aucBlock[4096];
        if (poll(&kWatch, 1, 60000) <= 0)
            return false;
        const ssize_t iGot = recv(iSocket, aucBlock, sizeof aucBlock, MSG_DONTWAIT);
        if (iGot < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (iGot <= 0)
            return false;
        rkReader.Feed(aucBlock, (size_t)iGot);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    SScannerProcess kProcess;
    if (!StartScannerHelper(argv[1], std::vector<std::string>(argv + 3, argv + argc), kProcess))
        return 1;
    const uint16_t ausAsked[] = {SCAN_OPEN, SCAN_START, SCAN_READ, SCAN_READ};
    std::vector<uint8_t> kOut;
    AppendScanMessage(kOut, SCAN_OPEN, 1, EncodeScanOpen(argv[2]));
    AppendScanMessage(kOut, SCAN_START, 2, {});
    AppendScanMessage(kOut, SCAN_READ, 3, EncodeScanRead(64 * 1024));
    AppendScanMessage(kOut, SCAN_READ, 4, EncodeScanRead(64 * 1024));
    if (send(kProcess.m_iSocket, kOut.data(), kOut.size(), MSG_NOSIGNAL) != (ssize_t)kOut.size())
        return 1;
    CScanMessageReader kReader;
    SScanMessage kMessage;
    if (!Receive(kProcess.m_iSocket, kReader, kMessage) || !IsScanHello(kMessage))
        return 1;
    // The answers to all but the last read.
    for (uint32_t uiId = 1; uiId < 4; uiId++)
    {
        if (!Receive(kProcess.m_iSocket, kReader, kMessage) || kMessage.m_uiId != uiId ||
            kMessage.m_usType != ScanAnswerType(ausAsked[uiId - 1]))
            return 1;
        TW_UINT16 usCondition = TWCC_BUMMER;
        SScanSettings kSettings;
        if (uiId == 1 && (!DecodeScanSettings(kMessage.m_kPayload, usCondition, kSettings) ||
                          usCondition != TWCC_SUCCESS))
            return 1;
    }
    printf("helper %d\n", (int)kProcess.m_iPid);
    fflush(stdout);
    for (;;)
    {
        char c;
        const ssize_t iRead = read(STDIN_FILENO, &c, 1);
        if (iRead == 0 || (iRead < 0 && errno != EINTR))
            return 0;
    }
}
