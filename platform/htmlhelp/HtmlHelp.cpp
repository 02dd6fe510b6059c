/*
 * Maps help commands onto static calls of CHelpWindow, which does the work; no state is kept here.
 */
#include "platform/htmlhelp/HtmlHelp.h"

#include "platform/ui/HelpWindow.h"

CHelpWindow* HtmlHelp(CWnd* pCaller, const std::string& strFile, UINT uCommand, DWORD_PTR)
{
    switch (uCommand)
    {
    case HH_DISPLAY_TOPIC:
        return CHelpWindow::ShowPage(pCaller, strFile);
    case HH_CLOSE_ALL:
        CHelpWindow::CloseAll();
        return nullptr;
    default:
        return nullptr;
    }
}
