#pragma once
// The private folder of the user's running instances: their locks and the
// socket a second start hands its file over through. It must be reachable by
// this user only, or another user could pose as the running instance and be
// handed the user's files.

#include <string>

namespace Platform
{
// $XDG_RUNTIME_DIR/plennix/ when that variable names an absolute folder,
// else a folder plennix-<uid> under the temporary folder. The folder is made
// with mode 0700 when missing; when it exists it must be a real folder (not a
// link), owned by this user and closed to everyone else. False, with the
// reason in rkError, when it cannot be made so.
bool GetPrivateRuntimeFolder(std::string& rkFolder, std::string& rkError);

// The checks above on one folder, which is made when missing.
bool MakePrivateFolder(const std::string& kFolder, std::string& rkError);
} // namespace Platform
