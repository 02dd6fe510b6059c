/*
 * Builds the hand-over message, takes it apart again piece by piece and judges the path it
 * carried. The reader fills its header first, checks tag, version and length, and only then
 * gathers the path; once it has left READING its state no longer changes. The path check is a
 * separate step for the caller to run on a complete message.
 */
#include "platform/win/HandOverMessage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

std::string EncodeHandOver(const std::string& kPath)
{
    std::string kMessage(HANDOVER_TAG, sizeof(HANDOVER_TAG));
    kMessage += (char)HANDOVER_VERSION;
    uint32_t nLength = (uint32_t)kPath.size();
    // A path of 300 bytes has the length 0x012C, written as 2C 01 00 00 whatever the machine's
    // byte order.
    for (int i = 0; i < 4; ++i)
        kMessage += (char)((nLength >> (8 * i)) & 0xFF);
    return kMessage + kPath;
}

bool IsHandOverAnswer(char cAnswer)
{
    switch (cAnswer)
    {
    case HANDOVER_ACCEPTED:
    case HANDOVER_REFUSED_USER:
    case HANDOVER_REFUSED_LENGTH:
    case HANDOVER_REFUSED_PATH:
    case HANDOVER_REFUSED_FORMAT:
    case HANDOVER_REFUSED_BUSY:
    case HANDOVER_REFUSED_TOLD:
        return true;
    default:
        return false;
    }
}

// One piece may end the header and begin the path: after a first piece of 5 bytes, a second of 7
// gives 4 to the header and 3 to the path.
CHandOverReader::EState CHandOverReader::Feed(const char* pcData, size_t nBytes)
{
    size_t nPos = 0;
    if (m_eState == READING && m_kHeader.size() < HANDOVER_HEADER_BYTES)
    {
        size_t nTake = std::min(HANDOVER_HEADER_BYTES - m_kHeader.size(), nBytes);
        m_kHeader.append(pcData, nTake);
        nPos = nTake;
        if (m_kHeader.size() < HANDOVER_HEADER_BYTES)
            return m_eState;
        if (memcmp(m_kHeader.data(), HANDOVER_TAG, sizeof(HANDOVER_TAG)) != 0 ||
            (BYTE)m_kHeader[4] != HANDOVER_VERSION)
            return m_eState = BAD_FORMAT;
        uint32_t nLength = 0;
        // The cast to BYTE keeps a byte of 0x80 or more from being sign-extended over the higher
        // bytes.
        for (int i = 0; i < 4; ++i)
            nLength |= (uint32_t)(BYTE)m_kHeader[5 + i] << (8 * i);
        if (nLength > HANDOVER_MAX_PATH_BYTES)
            return m_eState = TOO_LONG;
        m_nLength = nLength;
    }
    if (m_eState == READING)
    {
        size_t nTake = std::min(m_nLength - m_kPath.size(), nBytes - nPos);
        m_kPath.append(pcData + nPos, nTake);
        // A length of 0 is met at once, so an empty path is complete with the last header byte.
        if (m_kPath.size() == m_nLength)
            m_eState = COMPLETE;
    }
    return m_eState;
}

char CheckHandOverPath(const std::string& kPath)
{
    if (kPath.empty())
        return HANDOVER_ACCEPTED;
    if (kPath.size() > HANDOVER_MAX_PATH_BYTES)
        return HANDOVER_REFUSED_LENGTH;
    // stat stops at a zero byte and would check a shorter name than the one handed on.
    if (kPath[0] != '/' || kPath.find('\0') != std::string::npos)
        return HANDOVER_REFUSED_FORMAT;
    // A device or a pipe would hang or harm the loader; only a picture file
    // or a folder to open at is something a user hands over.
    struct stat st;
    if (stat(kPath.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return HANDOVER_REFUSED_PATH;
    return HANDOVER_ACCEPTED;
}
