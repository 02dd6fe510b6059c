// Feeds arbitrary bytes to the reader of the update service's reply.

#include "platform/kestrup/UpdateReply.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SUpdateReply reply;
    if (!ParseUpdateReply((const char*)data, size, "KTMQ", reply))
    {
        if (!reply.m_kVersion.empty() || !reply.m_kPage.empty())
            __builtin_trap();
        return 0;
    }
    // What is taken is a version that compares and at most an https page.
    std::vector<uint32_t> parts;
    if (!ParseVersion(reply.m_kVersion, parts) ||
        (!reply.m_kPage.empty() && reply.m_kPage.rfind("https://", 0) != 0) ||
        reply.m_kPage.size() > UPDATE_MAX_ADDRESS)
        __builtin_trap();
    return 0;
}
