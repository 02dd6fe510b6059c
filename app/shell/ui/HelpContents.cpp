/*
 * Tries the help window first and falls back to a warning box when HtmlHelp answers null. The
 * box's texts are looked up by key with English stand-bys, so it can be shown without a table too.
 */
#include "app/shell/ui/HelpContents.h"

#include "localization/Localization.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/ModuleFolderPath.h"

namespace
{
constexpr const char* MISSING_KEY = "ID_MESSAGE_HELP_MISSING";
constexpr const char* MISSING_TEXT =
    "The help pages were not found in:\n%s\nReinstall the program to restore them.";
constexpr const char* CAPTION_KEY = "ID_TITTLE_NAME";
constexpr const char* CAPTION_TEXT = "Plennix";

std::string Text(CKDLocalization* table, const char* key, const char* english)
{
    // A key for which the table answers an empty text is treated like a missing table.
    const std::string text = table ? table->GetString(key) : std::string();
    return text.empty() ? std::string(english) : text;
}
} // namespace

CHelpWindow* ShowHelpContents(CWnd* frameWindow, CKDLocalization* table,
                              const std::string& programFolder)
{
    // Plain joining: "app/" gives "app/help", while "app" would give "apphelp".
    const std::string folder = programFolder + HELP_FOLDER_NAME;
    if (CHelpWindow* window =
            HtmlHelp(frameWindow, folder + "/" + HELP_INDEX_PAGE, HH_DISPLAY_TOPIC, 0))
        return window;
    std::string message = Text(table, MISSING_KEY, MISSING_TEXT);
    // The first %s is replaced as text, not by a format call, so other percent signs stay as they
    // are. A translation without it gets the folder on a line of its own.
    const size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, folder);
    else
        message += "\n" + folder;
    MessageBox(frameWindow, message, Text(table, CAPTION_KEY, CAPTION_TEXT),
               MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
}

CHelpWindow* ShowHelpContents(CWnd* frameWindow, CKDLocalization* table)
{
    return ShowHelpContents(frameWindow, table, GetModuleFolderPath());
}
