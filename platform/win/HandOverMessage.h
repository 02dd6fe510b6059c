#pragma once
// What a second start sends to the running instance of its mode, and what it
// gets back. The message is a header of a tag, a version and the length,
// then the path in UTF-8 (empty: only bring the window forward):
//
//   'P' 'L' 'H' 'O' | version 1 | length, 4 bytes low first | path
//
// The answer is one byte: HANDOVER_ACCEPTED or the reason of the refusal.
// It comes from the other end of a socket: a byte that is none of these is
// no answer of ours (IsHandOverAnswer).

#include "platform/win/WinTypes.h"

#include <string>

constexpr char HANDOVER_TAG[4] = {'P', 'L', 'H', 'O'};
constexpr BYTE HANDOVER_VERSION = 1;
constexpr size_t HANDOVER_HEADER_BYTES = 9;
// The longest path a file system call takes.
constexpr size_t HANDOVER_MAX_PATH_BYTES = 4096;

constexpr char HANDOVER_ACCEPTED = 'A';
constexpr char HANDOVER_REFUSED_USER = 'U';   // the peer is another user
constexpr char HANDOVER_REFUSED_LENGTH = 'L'; // over HANDOVER_MAX_PATH_BYTES
constexpr char HANDOVER_REFUSED_PATH = 'N';   // no such file or folder
constexpr char HANDOVER_REFUSED_FORMAT = 'B'; // not a message of ours
// The running instance cannot take a file now (a dialog of it is up, or it
// is in the middle of work); the second start tells the user so.
constexpr char HANDOVER_REFUSED_BUSY = 'Y';
// The running instance cannot take a file now and tells its user why in its
// own window; the second start ends without a box of its own.
constexpr char HANDOVER_REFUSED_TOLD = 'T';

// Whether a byte is one of the answers above.
bool IsHandOverAnswer(char cAnswer);

std::string EncodeHandOver(const std::string& kPath);

// Takes a message in however many pieces it arrives. The length is judged
// from the header alone, so an over-long message is refused before its body
// is read.
class CHandOverReader
{
public:
    enum EState
    {
        READING,
        COMPLETE,
        BAD_FORMAT,
        TOO_LONG,
    };

    // Bytes after a complete message, or after a refusal, are ignored.
    EState Feed(const char* pcData, size_t nBytes);
    EState GetState() const { return m_eState; }
    // The path once COMPLETE.
    const std::string& GetPath() const { return m_kPath; }

private:
    EState m_eState = READING;
    std::string m_kHeader;
    size_t m_nLength = 0;
    std::string m_kPath;
};

// The answer to a complete message's path: accepted when it is empty or
// names an existing regular file or folder by an absolute path; a relative
// path would be read against the wrong current folder and is refused as
// malformed, and so is one holding a zero byte.
char CheckHandOverPath(const std::string& kPath);
