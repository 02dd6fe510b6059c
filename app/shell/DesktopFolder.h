#pragma once
// The user's desktop folder, where a scanned picture is proposed for saving,
// found as desktop sessions find it: an exported XDG_DESKTOP_DIR, else the
// XDG_DESKTOP_DIR line of user-dirs.dirs in the user's configuration folder
// (Platform::GetConfigFolder), else ~/Desktop, else the home folder. Only an
// existing folder counts at each step.

#include <string>

// user-dirs.dirs is written by the desktop's tools and is a few lines long;
// anything larger is not that file.
constexpr size_t USER_DIRS_MAX_BYTES = 64 * 1024;

// The XDG_DESKTOP_DIR of a user-dirs.dirs text: a quoted "$HOME/..." (made
// absolute under home) or a quoted absolute path, backslash escapes taken
// as the shell takes them; the last such line counts. Empty when none.
std::string ParseUserDirsDesktop(const std::string& text, const std::string& home);

// False when not even the home folder exists.
bool FindDesktopFolder(std::string& folder);
