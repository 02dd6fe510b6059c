#pragma once
// The one question the system's font rules ask of the Windows version:
// whether it is major version 5, minor version 0 (Windows 2000), where the
// Japanese fonts differ. This platform is no Windows, so the answer is no;
// tests replace it to reach the other branch.

#include <functional>

bool IsSystemVersion50();
// Answers in place of the platform while set; answers the query it replaces.
using SystemVersionQuery = std::function<bool()>;
SystemVersionQuery SetSystemVersion50Query(SystemVersionQuery fnQuery);
