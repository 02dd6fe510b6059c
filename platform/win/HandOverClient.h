#pragma once
// The second start's end of the hand-over: one attempt to give a path to the
// running instance of the mode and read its answer.

#include <string>

enum EHandOverResult
{
    HANDOVER_DELIVERED,   // accepted; the running instance takes it from here
    HANDOVER_REFUSED,     // answered with a refusal (the reason is its byte)
    HANDOVER_NO_LISTENER, // nobody listens yet (or any more): worth trying again
    HANDOVER_NO_ANSWER,   // connected, but no answer in time
};

// kPath is sent as given (empty: only bring the window forward). Waits at
// most nTimeoutMs for the connection and the answer together. pcAnswer, when
// given, receives the answer byte (0 when there was none); a byte that is no
// answer of the protocol's is taken as HANDOVER_REFUSED_FORMAT, so that the
// caller never reads success or silence into it. A path the receiver would
// refuse for its length is refused here without sending.
EHandOverResult SendHandOver(const std::string& kSocketPath, const std::string& kPath,
                             int nTimeoutMs, char* pcAnswer = nullptr);
