#pragma once
// Where a file named inside an object stream is looked for. Names may come
// from either kind of system: a name is absolute when it has a drive,
// starts with two backslashes or with '/'.

#include <string>

// The folder and the name joined with one separator; the name alone for no folder.
std::string JoinStreamFolder(const std::string& kFolder, const std::string& kName);

// Relative names lie below the stream's folder (past their first separator
// when they have one); absolute names stay as they are when that file
// exists, else their last part is looked for beside the stream. Backslashes
// become '/' in the result.
std::string ResolveStreamName(const std::string& kFolder, const std::string& kName);
