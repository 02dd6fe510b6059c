#pragma once
// Help Contents: the help pages' index, from the "help" folder in the
// program's folder, in the help window over the frame. A missing folder or
// index page gives a message that names the folder instead.

#include <string>

class CHelpWindow;
class CKDLocalization;
class CWnd;

constexpr const char* HELP_FOLDER_NAME = "help";
constexpr const char* HELP_INDEX_PAGE = "index.html";

// programFolder ends with '/' (GetModuleFolderPath); the texts come from
// the table (English when there is none). Answers the help window, or null
// after the message.
CHelpWindow* ShowHelpContents(CWnd* frameWindow, CKDLocalization* table,
                              const std::string& programFolder);
// The same from the running program's folder.
CHelpWindow* ShowHelpContents(CWnd* frameWindow, CKDLocalization* table);
