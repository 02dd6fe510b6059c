/*
 * Sends each error text to the installed sink, or to standard error while the sink is empty.
 */
#include "platform/ui/UiLog.h"

#include <cstdio>
#include <utility>

namespace
{
UiErrorSink& Sink()
{
    // Built on first use, so an error logged during static initialisation finds it ready.
    static UiErrorSink fnSink;
    return fnSink;
}
} // namespace

void UiLogError(const std::string& strText)
{
    if (Sink())
        Sink()(strText);
    else
        std::fprintf(stderr, "plennix: %s\n", strText.c_str());
}

UiErrorSink SetUiErrorSink(UiErrorSink fnSink)
{
    return std::exchange(Sink(), std::move(fnSink));
}
