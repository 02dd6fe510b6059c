#pragma once
// The program's menus and accelerator tables are written in a small script
// of our own and registered by id, so that CMenu::LoadMenu and
// LoadAccelerators find them as Win32 finds resources:
//
//     # a comment runs to the end of the line
//     MENU 131
//         POPUP "&File"
//             ITEM "&Open...\tCtrl+O" 57601
//             SEPARATOR
//             ITEM "E&xit" 57665
//         END
//     END
//     ACCELERATORS 124
//         CHAR "*" 32780          # the typed character, from any key
//         KEY Ctrl+O 57601        # a virtual key with Ctrl, Shift, Alt
//         KEY Shift+F1 32782
//     END
//
// ITEM and POPUP may add GRAYED, DISABLED (and ITEM CHECKED); CHAR may add
// ALT. Texts are UTF-8 in double quotes with the escapes \t, \" and \\.
// Key names: A-Z, 0-9, F1-F24, Backspace, Tab, Enter, Escape, Space,
// PageUp, PageDown, End, Home, Left, Up, Right, Down, Insert, Delete.
// Resource and command ids run from 1 to 65535.

#include "platform/ui/Accelerator.h"
#include "platform/ui/Menu.h"

#include <map>
#include <string>
#include <vector>

struct SResourceScript
{
    std::map<UINT, std::vector<SMenuItemTemplate>> mapMenus;
    std::map<UINT, std::vector<ACCEL>> mapAccelerators;
};

// FALSE with "line N: what is wrong" in strError for a script with any
// fault; script then holds nothing.
bool ParseResourceScript(const std::string& strText, SResourceScript& rkScript,
                         std::string& strError);
// Parses the script and registers all its menus and tables, or nothing when
// it has a fault.
bool LoadResourceScript(const std::string& strText, std::string* pError = nullptr);
