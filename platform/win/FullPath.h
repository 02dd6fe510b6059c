#pragma once
// A path made absolute against the current folder, as the system's full-path
// helper does: purely on the text ("." and ".." folded, repeated '/'
// collapsed), without following links or asking whether it exists.

#include <string>

namespace Platform
{
// An empty path stays empty; "/.." is "/".
std::string GetFullPath(const std::string& kPath);
} // namespace Platform
