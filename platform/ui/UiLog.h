#pragma once
// Errors of the window layer that the user does not see at once (a missing
// template or bitmap, a resource module that will not load): written to the
// standard error stream, or to a sink that tests and the program install.
// The operation that failed still answers its own failure value.

#include <functional>
#include <string>

using UiErrorSink = std::function<void(const std::string& strText)>;

void UiLogError(const std::string& strText);
// Answers the sink it replaces; an empty sink goes back to the error stream.
UiErrorSink SetUiErrorSink(UiErrorSink fnSink);
