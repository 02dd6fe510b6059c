#pragma once
// The text type of the language table and of every text read from it. Texts
// are UTF-8; keeping the type in one place lets the UI choose another later.

#include <string>

typedef std::string KDString;
